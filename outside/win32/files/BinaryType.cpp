// The executable test of the Windows file stand-in: a program file's "MZ" and "PE" headers.
#include "outside/win32/Modules.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"

#include <cstdint>

namespace win32 {
namespace {

// Reads exactly length bytes at offset; false on a short read or a failure.
bool ReadAt(Handle file, uint32_t offset, unsigned char* buffer, uint32_t length) {
    if (SetFilePointer(file, static_cast<int32_t>(offset), nullptr, kFileBegin) == kInvalidSetFilePointer)
        return false;
    uint32_t read = 0;
    return ReadFile(file, buffer, length, &read, nullptr) && read == length;
}

} // namespace

bool GetBinaryTypeA(const char* path, uint32_t* binaryType) {
    const Handle file =
        CreateFileA(path, kGenericRead, kFileShareRead | kFileShareWrite, nullptr, kOpenExisting, 0, nullptr);
    if (file == kInvalidHandleValue) return false;
    unsigned char dos[64] = {};
    unsigned char signature[4] = {};
    bool program = ReadAt(file, 0, dos, sizeof dos) && dos[0] == 'M' && dos[1] == 'Z';
    if (program) {
        // The new header's offset; one past the file's end simply fails the read.
        const uint32_t at = uint32_t(dos[0x3C]) | uint32_t(dos[0x3D]) << 8 | uint32_t(dos[0x3E]) << 16 |
                            uint32_t(dos[0x3F]) << 24;
        program = at <= 0x7FFFFFFF - 4 && ReadAt(file, at, signature, sizeof signature) &&
                  signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 && signature[3] == 0;
    }
    CloseHandle(file);
    if (!program) {
        SetLastError(kErrorBadExeFormat);
        return false;
    }
    if (binaryType != nullptr) *binaryType = kScs32BitBinary;
    return true;
}

} // namespace win32
