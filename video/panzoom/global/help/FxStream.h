// Byte streams of the help resource files: the abstract stream, a stream over an anonymous temporary
// file, and the error codes every stream and the help file keep of their last operation.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {
struct KernelHandle;
}

namespace morvith {

enum FxFileError : int32_t {
    FxFileErrorNone = 0,
    FxFileErrorNotInitialized = 1,
    FxFileErrorFileNotFound = 2,
    FxFileErrorInvalidFile = 3,
    FxFileErrorWriteFile = 4,
    FxFileErrorReadFile = 5,
    FxFileErrorTmpFile = 6,
    FxFileErrorReadOnly = 7,
    FxFileErrorInvalidOffset = 8,
    FxFileErrorEof = 9,
    FxFileErrorIndexInvalid = 10,
    FxFileErrorCreateTag = 11,
    FxFileErrorTagExist = 12,
    FxFileErrorOutOfMemory = 13,
    FxFileErrorLinked = 14,
    FxFileErrorUnknown = 15,
};

// The largest piece streams copy at once.
inline constexpr int32_t kFxCopyChunk = 1024;

// The name of an error code ("FXFILE_ERROR_NONE" ...); null for a code outside 0 to 15.
const char* FxFileErrorName(int32_t code);

// A stream of bytes addressed by position; every operation leaves its error code in `error`.
class CFxStream {
public:
    virtual ~CFxStream() = default;
    // Reads at `position` and moves it on by the bytes read.
    virtual int32_t Read(void* buffer, int32_t count);
    virtual int32_t ReadAt(int32_t at, void* buffer, int32_t count) = 0;
    // Writes at `position` and moves it on by the bytes written.
    virtual int32_t Write(const void* buffer, int32_t count);
    virtual int32_t WriteAt(int32_t at, const void* buffer, int32_t count) = 0;
    // Copies count bytes from the source (at sourceAt) to here (at at) in chunks of at most 1024
    // bytes, stopping at a short read (taking the source's error) or a short write; the bytes written.
    virtual int32_t CopyFrom(int32_t at, CFxStream* source, int32_t sourceAt, int32_t count);
    virtual int32_t GetSize() = 0;

    int32_t error = FxFileErrorNone;
    int32_t position = 0;
};

// A stream over a temporary file of this process (in a folder named after the process id below the
// user's temporary folder), not shared and deleted when the stream is destroyed (the folder too,
// once the process's last such file is gone). Error 6 while the
// file could not be made.
class CFxTempStream : public CFxStream {
public:
    CFxTempStream();
    ~CFxTempStream() override;
    CFxTempStream(const CFxTempStream&) = delete;
    CFxTempStream& operator=(const CFxTempStream&) = delete;

    int32_t ReadAt(int32_t at, void* buffer, int32_t count) override;
    int32_t WriteAt(int32_t at, const void* buffer, int32_t count) override;
    int32_t GetSize() override { return size_; }
    bool IsOpen() const { return file_ != nullptr; }

private:
    bool MoveTo(int32_t at);

    int32_t size_ = 0; // the end of the furthest write
    int64_t filePosition_ = 0;
    win32::KernelHandle* file_ = nullptr;
    char path_[260] = {};
    std::string folder_;
};

} // namespace morvith
