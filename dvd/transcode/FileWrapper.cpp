// A buffered C file opened by engine path.
#include "dvd/transcode/FileWrapper.h"

#include "outside/win32/CRuntime.h"

FileWrapper::FileWrapper(const char* path, const char* mode) : file_(win32::OpenFileA(path, mode)) {}

FileWrapper::~FileWrapper() {
    Close();
}

int FileWrapper::Close() {
    if (file_ == nullptr) return 0;
    std::FILE* file = file_;
    file_ = nullptr;
    return std::fclose(file);
}
