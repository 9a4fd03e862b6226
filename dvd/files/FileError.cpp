// FileError: construction from a spec or a path, and the raise functions.
#include "dvd/files/FileError.h"

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"

namespace {

// Widening `high` before the shift matters, since shifting a 32-bit value by 32 is undefined. Low
// 0x10 with high 1 gives 0x100000010, which GetPositionLow and GetPositionHigh split back into the
// same two words.
uint64_t JoinPosition(uint32_t low, uint32_t high) {
    return (uint64_t{high} << 32) | low;
}

// The file specification's full path, or "" when it is unset or cannot tell it.
std::string PathOfSpec(const FileSpec& spec) {
    // This runs while another error is being built, so a KV_X from GetPath must not escape: it
    // would reach the caller in place of the failure being reported. Exceptions of other types
    // still pass through.
    try {
        return spec.IsSet() ? spec.GetPath() : std::string();
    } catch (const KV_X&) {
        return std::string();
    }
}

std::string DefaultText(const TesmarMessage& record) {
    // A null text has to be caught here, because constructing a std::string from a null pointer is
    // undefined.
    const char* text = record.GetDefaultText();
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

FileError::FileError(const FileError& other) = default;

// The path is read once, during construction, so the error keeps its own text and no reference to
// `spec`.
FileError::FileError(int32_t code, const FileSpec& spec, uint32_t positionLow, uint32_t positionHigh)
    : KV_X(kDomainFile, code), path_(PathOfSpec(spec)), position_(JoinPosition(positionLow, positionHigh)) {}

FileError::FileError(int32_t code, const std::string& path, uint32_t positionLow, uint32_t positionHigh)
    : KV_X(kDomainFile, code), path_(path), position_(JoinPosition(positionLow, positionHigh)) {}

FileError::FileError(int32_t code, const std::string& message, const FileSpec& spec, uint32_t positionLow,
                     uint32_t positionHigh)
    : KV_X(kDomainFile, code, message), path_(PathOfSpec(spec)),
      position_(JoinPosition(positionLow, positionHigh)) {}

FileError::FileError(int32_t code, const std::string& message, const std::string& path, uint32_t positionLow,
                     uint32_t positionHigh)
    : KV_X(kDomainFile, code, message), path_(path), position_(JoinPosition(positionLow, positionHigh)) {}

FileError::~FileError() = default;

void FileError::SetPath(const std::string& path) {
    // Code, message and position stay as they were built.
    path_ = path;
}

void ThrowFileError(int32_t code, const FileSpec& spec, uint32_t positionLow, uint32_t positionHigh) {
    throw FileError(code, spec, positionLow, positionHigh);
}

void ThrowFileErrorForPath(int32_t code, const std::string& path, uint32_t positionLow,
                           uint32_t positionHigh) {
    throw FileError(code, path, positionLow, positionHigh);
}

void ThrowFileErrorMessage(const TesmarMessage& record, const FileSpec& spec, uint32_t positionLow,
                           uint32_t positionHigh) {
    throw FileError(record.GetCode(), DefaultText(record), spec, positionLow, positionHigh);
}

void ThrowFileErrorMessageForPath(const TesmarMessage& record, const std::string& path, uint32_t positionLow,
                                  uint32_t positionHigh) {
    throw FileError(record.GetCode(), DefaultText(record), path, positionLow, positionHigh);
}

void ThrowIfFileSystemError(int32_t code) {
    // Throws a plain KV_X with neither path nor position, so a handler for FileError does not
    // catch it.
    if (code != 0) throw KV_X(kDomainFile, code);
}

void RefuseNameOutsideCodePage(const FileSpec& file) {
    constexpr int32_t kNameOutsideCodePage = 1113;
    const std::u16string wide = file.GetNameW();
    // Round trip through the narrow name: a character replaced by a question mark comes back as a
    // question mark, differs from the wide name and leads to the throw.
    if (NarrowToWide(file.GetName()) == wide) return;
    // Passing the path as a string bypasses PathOfSpec, which would store GetPath's text instead
    // of the UTF-8 form.
    throw FileError(kNameOutsideCodePage, "the name holds characters the ANSI code page lacks",
                    WideToUtf8(file.GetPathW()), 0, 0);
}
