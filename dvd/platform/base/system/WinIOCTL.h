// Volume lock, unlock and dismount of a removable or CD/DVD drive, by drive letter.
#pragma once

#include <cstdint>

namespace win32 {
struct KernelHandle;
} // namespace win32

// Opens the volume of a removable or CD-ROM drive at construction and sends it volume-control
// requests. The file-system layer makes one around an eject or a write, calls one or two
// requests and deletes it. Nothing throws; a wrong drive type or a failed open leaves the device
// closed, and every request then answers false. One thread at a time.
class WinIOCTL {
public:
    // Pause between two lock attempts, in milliseconds.
    using RetrySleep = void (*)(uint32_t milliseconds);

    // Opens "\\.\X:" for the letter: read and write for a removable drive, read only for a
    // CD-ROM drive. Any other drive type writes "Cannot eject.  Drive type is incorrect.\n" to
    // standard output and opens nothing.
    explicit WinIOCTL(char driveLetter);
    WinIOCTL(const WinIOCTL&) = delete;
    WinIOCTL& operator=(const WinIOCTL&) = delete;
    // Closes the device when it is open.
    virtual ~WinIOCTL();

    // True once the volume is locked: up to 20 attempts, with a 500 ms pause after each failed
    // one (about 10 s in all when another program keeps the volume in use).
    bool LockVolume();
    // One request each; true when it succeeded.
    bool UnlockVolume();
    bool DismountVolume();

    // The error the callers report when a request fails: 0 until one fails, then the Windows
    // error of the last failed request (kErrorInvalidHandle, 6, when the device is not open).
    int32_t Error() const { return error_; }

    // Replaces the pause between lock attempts (process-wide; null restores the real sleep), so
    // that tests of the retries take no time.
    static void SetRetrySleep(RetrySleep sleep);

private:
    bool Control(uint32_t controlCode);

    win32::KernelHandle* device_; // the opened volume; the invalid-handle value when none
    char driveLetter_;
    int32_t error_ = 0;
};
