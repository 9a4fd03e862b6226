// Windows error codes of the file stand-in: translation from errno and the system message texts.
#include "outside/win32/files/FileErrors.h"

#include <cerrno>
#include <cstring>

namespace win32 {
namespace {

// Two constant tables turn a host errno into a Windows error code, and a Windows error code into a
// message text. ErrorFromErrno and FormatMessageA each scan their table from the top and stop at
// the first match, so a second row for a listed value would never be reached. The code is the one
// link between them: every code that ErrorFromErrno can answer also has a row in the message
// table, and a code added to the first needs one in the second to stay printable. The tables are
// constants, so threads can read them without a lock.
struct ErrnoRow {
    int errnoValue;
    uint32_t error;
};

// One row per errno value a host file call gives that has a closer Windows code than
// kErrorGenFailure.
constexpr ErrnoRow kErrnoRows[] = {
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {EXDEV, kErrorNotSameDevice},
    {EROFS, kErrorWriteProtect},
    {ETXTBSY, kErrorSharingViolation},
    {EEXIST, kErrorAlreadyExists},
    {EINVAL, kErrorInvalidParameter},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {EBUSY, kErrorBusy},
    {ENAMETOOLONG, kErrorFilenameExcedRange},
    {EFBIG, kErrorFileTooLarge},
    {EIO, kErrorIoDevice},
    {ELOOP, kErrorCantResolveFilename},
};

// The row points at a string literal and owns nothing. The length is not stored but measured at
// lookup, so a text can be edited without touching a count.
struct MessageRow {
    uint32_t code;
    const char* text;
};

// The system's texts for the codes this stand-in sets, in the system's form: one sentence and
// a line end.
constexpr MessageRow kMessages[] = {
    {0, "The operation succeeded.\r\n"},
    {kErrorInvalidFunction, "The function is not valid for this object.\r\n"},
    {kErrorFileNotFound, "The file could not be found.\r\n"},
    {kErrorPathNotFound, "The path could not be found.\r\n"},
    {kErrorTooManyOpenFiles, "Too many files are open.\r\n"},
    {kErrorAccessDenied, "Access was denied.\r\n"},
    {kErrorInvalidHandle, "The handle is not valid.\r\n"},
    {kErrorNotEnoughMemory, "There is not enough memory for this operation.\r\n"},
    {kErrorNotSameDevice, "The file cannot be moved to another disk drive.\r\n"},
    {kErrorNoMoreFiles, "No more files were found.\r\n"},
    {kErrorWriteProtect, "The medium is write-protected.\r\n"},
    {kErrorNotReady, "The drive is not ready.\r\n"},
    {kErrorBadLength, "A length given to the call is wrong.\r\n"},
    {kErrorGenFailure, "A device attached to the system failed.\r\n"},
    {kErrorSharingViolation, "The file is in use by another open of it.\r\n"},
    {kErrorHandleEof, "The end of the file was reached.\r\n"},
    {kErrorBadNetPath, "The network path could not be found.\r\n"},
    {kErrorFileExists, "The file already exists.\r\n"},
    {kErrorInvalidParameter, "A parameter is not valid.\r\n"},
    {kErrorDiskFull, "There is not enough space on the disk.\r\n"},
    {kErrorInsufficientBuffer, "The buffer given is too small.\r\n"},
    {kErrorInvalidName, "The file name, folder name or volume label syntax is not valid.\r\n"},
    {kErrorNegativeSeek, "The file pointer cannot be moved before the start of the file.\r\n"},
    {kErrorDirNotEmpty, "The folder is not empty.\r\n"},
    {kErrorNotLocked, "The region or volume is not locked.\r\n"},
    {kErrorBusy, "The resource is busy.\r\n"},
    {kErrorAlreadyExists, "The name already exists.\r\n"},
    {kErrorFilenameExcedRange, "The file name or path is too long.\r\n"},
    {kErrorFileTooLarge, "The file is too large.\r\n"},
    {kErrorDirectory, "The name is not a folder.\r\n"},
    {kErrorOperationAborted, "The operation was stopped on request.\r\n"},
    {kErrorIoIncomplete, "The overlapped operation has not completed.\r\n"},
    {kErrorIoPending, "The overlapped operation is in progress.\r\n"},
    {kErrorNoUnicodeTranslation, "A letter of the text has no form in the code page.\r\n"},
    {kErrorIoDevice, "The device reported an input or output error.\r\n"},
    {kErrorCantResolveFilename, "The name of the file cannot be resolved.\r\n"},
};

} // namespace

// Leaves the thread's last error alone, so the caller records the result itself. Several errno
// values share a code (EACCES, EPERM and EISDIR all give kErrorAccessDenied), so the way back is
// ambiguous. There is no row for 0, which therefore gives kErrorGenFailure: call it after a
// failure, not to test for one.
uint32_t ErrorFromErrno(int errnoValue) noexcept {
    for (const ErrnoRow& row : kErrnoRows) {
        if (row.errnoValue == errnoValue) return row.error;
    }
    return kErrorGenFailure;
}

uint32_t FormatMessageA(uint32_t flags, const void*, uint32_t messageId, uint32_t, char* buffer,
                        uint32_t size, void*) {
    // Other flag bits are ignored, so 0x1200 behaves like 0x1000.
    if ((flags & kFormatMessageFromSystem) == 0 || buffer == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    for (const MessageRow& row : kMessages) {
        if (row.code != messageId) continue;
        const size_t length = std::strlen(row.text);
        // The terminator needs room too: the text for code 0 has 26 characters, so a size of 26 is
        // refused and 27 is enough. A size of 0 fails for every text.
        if (length + 1 > size) {
            SetLastError(kErrorInsufficientBuffer);
            return 0;
        }
        // The copied bytes include the terminator, while the length answered leaves it out.
        // Success does not change the last error.
        std::memcpy(buffer, row.text, length + 1);
        return static_cast<uint32_t>(length);
    }
    SetLastError(kErrorMrMidNotFound);
    return 0;
}

} // namespace win32
