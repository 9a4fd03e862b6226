// FileError: the engine exception that names the file an operation failed on, and its raise functions.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

class FileSpec;
class TesmarMessage;

// Always in the file-error domain 'MFer'; the code is a result code of the file-system layer
// (-16019 "File not found", -16037 "No room on disk", ...) or the code of a TesmarMessage record.
// Besides the base it carries the full path of the file concerned ("" when the file is unknown or
// its path could not be read) and the byte position at which the operation failed (0 when that
// does not apply). The engine's C interface reports these two with the message.
//
// Construction writes the base's "EXCEPTION: " debug line and never throws because of the path.
// A FileError has a message text only when built from one; otherwise its text is looked up by
// domain and code like that of any KV_X.
class FileError : public KV_X {
public:
    FileError(const FileError& other);
    // The path is the file specification's full path when the file specification is set, else ""; a KV_X
    // raised while reading it is swallowed and leaves the path empty.
    FileError(int32_t code, const FileSpec& spec, uint32_t positionLow = 0, uint32_t positionHigh = 0);
    FileError(int32_t code, const std::string& path, uint32_t positionLow = 0, uint32_t positionHigh = 0);
    // As above, with the message text in the base.
    FileError(int32_t code, const std::string& message, const FileSpec& spec, uint32_t positionLow,
              uint32_t positionHigh);
    FileError(int32_t code, const std::string& message, const std::string& path, uint32_t positionLow,
              uint32_t positionHigh);
    ~FileError() override;

    void SetPath(const std::string& path);
    const std::string& GetPath() const noexcept { return path_; }
    // Low word, then high word, as given.
    uint32_t GetPositionLow() const noexcept { return static_cast<uint32_t>(position_); }
    uint32_t GetPositionHigh() const noexcept { return static_cast<uint32_t>(position_ >> 32); }
    uint64_t GetPosition() const noexcept { return position_; }

private:
    std::string path_;
    uint64_t position_ = 0;
};

// A file-system result: 0 returns; any other code is thrown as KV_X in the 'MFer' domain.
void ThrowIfFileSystemError(int32_t code);

// Each builds the error and throws it.
[[noreturn]] void ThrowFileError(int32_t code, const FileSpec& spec, uint32_t positionLow = 0,
                                 uint32_t positionHigh = 0);
[[noreturn]] void ThrowFileErrorForPath(int32_t code, const std::string& path, uint32_t positionLow = 0,
                                        uint32_t positionHigh = 0);
// The record's code and default text (a null text counts as empty); the record's own domain is
// not used, the error stays in 'MFer'.
[[noreturn]] void ThrowFileErrorMessage(const TesmarMessage& record, const FileSpec& spec,
                                        uint32_t positionLow = 0, uint32_t positionHigh = 0);
[[noreturn]] void ThrowFileErrorMessageForPath(const TesmarMessage& record, const std::string& path,
                                               uint32_t positionLow = 0, uint32_t positionHigh = 0);

// A disk file whose name the ANSI code page cannot hold: opened again later by its narrow name, where
// question marks stand for what the code page lacks, it would name no file. Raises FileError 1113 (the
// system's "no mapping for the Unicode character exists in the target multi-byte code page"), its text
// saying so, with the file's real path in UTF-8; nothing for a name the code page holds. The file
// layer's errors while reading the names pass on.
void RefuseNameOutsideCodePage(const FileSpec& file);
