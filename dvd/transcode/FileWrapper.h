// A buffered C file opened by engine path and closed when the wrapper dies.
#pragma once

#include <cstdio>

class FileWrapper {
public:
    // Opens the file at the engine path (drive letters as mapped) with the stdio mode ("wb" for the
    // still encoder's output); GetFile answers null when it could not be opened.
    FileWrapper(const char* path, const char* mode);
    FileWrapper(const FileWrapper&) = delete;
    FileWrapper& operator=(const FileWrapper&) = delete;
    ~FileWrapper();

    std::FILE* GetFile() const { return file_; }
    // Closes the file now (the destructor then does nothing); 0, or EOF when flushing failed.
    int Close();

private:
    std::FILE* file_ = nullptr;
};
