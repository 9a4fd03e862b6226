// Volume device control of the Windows stand-in: lock, unlock, dismount on "\\.\X:" handles.
#pragma once

#include "outside/win32/files/Files.h"

#include <cstdint>
#include <vector>

namespace win32 {

// Control codes taken (others fail with kErrorInvalidFunction).
inline constexpr uint32_t kFsctlLockVolume = 0x00090018;
inline constexpr uint32_t kFsctlUnlockVolume = 0x0009001C;
inline constexpr uint32_t kFsctlDismountVolume = 0x00090020;

// Sends a control code to a volume handle of CreateFile("\\.\X:"). The three codes take no
// buffers (they are not read) and store 0 in *bytesReturned (may be null); overlapped is not read.
// - lock: fails with kErrorAccessDenied while a file of the drive is open or another volume
//   handle holds the lock; the lock ends with unlock or when its handle closes. While a drive is
//   locked, opening its files fails with kErrorAccessDenied.
// - unlock: kErrorNotLocked unless this handle holds the lock.
// - dismount: succeeds; nothing is cached here, so there is nothing to drop.
// Another kind of handle gives kErrorInvalidFunction, a bad one kErrorInvalidHandle.
bool DeviceIoControl(Handle device, uint32_t controlCode, const void* inBuffer, uint32_t inSize,
                     void* outBuffer, uint32_t outSize, uint32_t* bytesReturned, Overlapped* overlapped);

// One DeviceIoControl call on a volume handle, as recorded for tests.
struct DeviceControlCall {
    char driveLetter = 0; // upper case
    uint32_t access = 0;  // the access the volume handle was opened with
    uint32_t controlCode = 0;
    bool succeeded = false;
    uint32_t error = 0; // the last error it set; 0 on success
};

// The calls since the start or the last clear, oldest first.
std::vector<DeviceControlCall> GetDeviceControlLog();
void ClearDeviceControlLog();

} // namespace win32
