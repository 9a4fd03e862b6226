// The byte streams of the help resource files.
#include "video/panzoom/global/help/FxStream.h"

#include "outside/win32/Process.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <unistd.h>

#include <string>

namespace morvith {

// Turns error codes into names and moves bytes between streams. The base class builds sequential
// reads, writes and copying on the positional ReadAt and WriteAt that a subclass supplies. The
// temporary stream implements those two over a Windows file, seeking through MoveTo, which shares
// a cached file position with both. Its constructor either leaves an open file or a null handle,
// and every read, write and cleanup tests that handle first.
const char* FxFileErrorName(int32_t code) {
    static constexpr const char* kNames[] = {
        "FXFILE_ERROR_NONE",         "FXFILE_ERROR_NOT_INITIALIZED", "FXFILE_ERROR_FILE_NOT_FOUND",
        "FXFILE_ERROR_INVALID_FILE", "FXFILE_ERROR_WRITE_FILE",      "FXFILE_ERROR_READ_FILE",
        "FXFILE_ERROR_TMP_FILE",     "FXFILE_ERROR_READ_ONLY",       "FXFILE_ERROR_INVALID_OFFSET",
        "FXFILE_ERROR_EOF",          "FXFILE_ERROR_INDEX_INVALID",   "FXFILE_ERROR_CREATE_TAG",
        "FXFILE_ERROR_TAG_EXIST",    "FXFILE_ERROR_OUT_OF_MEMORY",   "FXFILE_ERROR_LINKED",
        "FXFILE_ERROR_UNKNOWN",
    };
    return code >= 0 && code <= 15 ? kNames[code] : nullptr;
}

int32_t CFxStream::Read(void* buffer, int32_t count) {
    const int32_t got = ReadAt(position, buffer, count);
    position += got;
    return got;
}

int32_t CFxStream::Write(const void* buffer, int32_t count) {
    const int32_t put = WriteAt(position, buffer, count);
    position += put;
    return put;
}

int32_t CFxStream::CopyFrom(int32_t at, CFxStream* source, int32_t sourceAt, int32_t count) {
    uint8_t chunk[kFxCopyChunk];
    int32_t done = 0;
    while (done < count) {
        // A copy of 2500 bytes runs as pieces of 1024, 1024 and 452.
        const int32_t want = count - done < kFxCopyChunk ? count - done : kFxCopyChunk;
        const int32_t got = source->ReadAt(sourceAt + done, chunk, want);
        const int32_t put = got > 0 ? WriteAt(at + done, chunk, got) : 0;
        done += put;
        // The bytes of a short read have already been written and counted by now, so the result
        // covers them too.
        if (got < want) {
            error = source->error;
            break;
        }
        // Here `error` keeps whatever WriteAt left, since the source delivered all that was asked.
        if (put < got) break;
    }
    return done;
}

CFxTempStream::CFxTempStream() {
    // Set before anything can fail, so each early return below leaves this code standing; only the
    // last line clears it.
    error = FxFileErrorTmpFile;
    char folder[win32::kMaxPath] = {};
    std::string base = win32::GetTempPathA(sizeof folder, folder) != 0 ? folder : ".\\";
    if (!base.empty() && base.back() != '\\') base += '\\';
    base += "RFX" + std::to_string(getpid());
    win32::CreateDirectoryA(base.c_str(), nullptr); // there already from an earlier stream is fine
    folder_ = base;
    // Passing 0 makes Windows pick a unique name and create the empty file, which is why a failed
    // open below has to delete it.
    if (win32::GetTempFileNameA(base.c_str(), "RFX", 0, path_) == 0) return;
    // The name was made empty and is ours alone: opened again not shared, for reading and writing.
    win32::Handle file = win32::CreateFileA(path_, win32::kGenericRead | win32::kGenericWrite, 0, nullptr,
                                            win32::kCreateAlways, win32::kFileFlagRandomAccess, nullptr);
    if (file == win32::kInvalidHandleValue) {
        win32::DeleteFileA(path_);
        return;
    }
    file_ = file;
    error = FxFileErrorNone;
}

CFxTempStream::~CFxTempStream() {
    if (file_ == nullptr) return;
    // The handle must be closed first: Windows refuses to delete a file held open without delete
    // sharing, and the folder can only go once it is empty.
    win32::CloseHandle(file_);
    win32::DeleteFileA(path_);
    win32::RemoveDirectoryA(folder_.c_str()); // refused while another stream's file is in it
}

bool CFxTempStream::MoveTo(int32_t at) {
    // Sequential calls skip the seek, because ReadAt and WriteAt advance the cached position by
    // the bytes they moved.
    if (at == filePosition_) return true;
    if (at < 0 || !win32::SetFilePointerEx(file_, at, nullptr, win32::kFileBegin)) {
        error = FxFileErrorInvalidOffset;
        return false;
    }
    filePosition_ = at;
    return true;
}

int32_t CFxTempStream::ReadAt(int32_t at, void* buffer, int32_t count) {
    if (file_ == nullptr) {
        error = FxFileErrorTmpFile;
        return 0;
    }
    if (count <= 0) return 0;
    if (!MoveTo(at)) return 0;
    uint32_t got = 0;
    if (!win32::ReadFile(file_, buffer, static_cast<uint32_t>(count), &got, nullptr)) {
        error = FxFileErrorReadFile;
        filePosition_ = -1; // unknown now: the next call moves first
        return 0;
    } else {
        // Only a read that yields nothing counts as the end. With 10 bytes stored, reading 8 at
        // position 6 returns 4 without error, and the next read at 10 returns 0 with the
        // end-of-file code.
        error = got == 0 ? FxFileErrorEof : FxFileErrorNone;
    }
    filePosition_ += got;
    return static_cast<int32_t>(got);
}

int32_t CFxTempStream::WriteAt(int32_t at, const void* buffer, int32_t count) {
    if (file_ == nullptr) {
        error = FxFileErrorTmpFile;
        return 0;
    }
    if (count <= 0) return 0;
    if (!MoveTo(at)) return 0;
    uint32_t put = 0;
    if (!win32::WriteFile(file_, buffer, static_cast<uint32_t>(count), &put, nullptr)) {
        error = FxFileErrorWriteFile;
        filePosition_ = -1;
        return 0;
    } else {
        error = FxFileErrorNone;
    }
    filePosition_ += put;
    // Overwriting inside the file leaves the size alone: with 10 bytes stored, 4 bytes at 3 keep
    // it at 10, while 4 bytes at 8 raise it to 12.
    if (at + static_cast<int32_t>(put) > size_) size_ = at + static_cast<int32_t>(put);
    return static_cast<int32_t>(put);
}

} // namespace morvith
