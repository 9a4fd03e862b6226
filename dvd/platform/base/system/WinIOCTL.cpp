// Volume lock, unlock and dismount of a removable or CD/DVD drive over the device-control stand-in.
#include "dvd/platform/base/system/WinIOCTL.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

#include "outside/win32/Threads.h"
#include "outside/win32/files/DeviceControl.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr int kLockAttempts = 20;
constexpr uint32_t kLockRetryMs = 500;

void RealRetrySleep(uint32_t milliseconds) {
    win32::Sleep(milliseconds);
}

std::atomic<WinIOCTL::RetrySleep> g_retrySleep{&RealRetrySleep};

} // namespace

WinIOCTL::WinIOCTL(char driveLetter) : device_(win32::kInvalidHandleValue), driveLetter_(driveLetter) {
    char root[8];
    std::snprintf(root, sizeof root, "%c:\\", driveLetter_);
    const uint32_t type = win32::GetDriveTypeA(root);
    if (type != win32::kDriveRemovable && type != win32::kDriveCdrom) {
        DebugWrite("Cannot eject.  Drive type is incorrect.\n");
        return;
    }
    const uint32_t access =
        type == win32::kDriveRemovable ? win32::kGenericRead | win32::kGenericWrite : win32::kGenericRead;
    char device[16];
    std::snprintf(device, sizeof device, "\\\\.\\%c:", driveLetter_);
    device_ = win32::CreateFileA(device, access, win32::kFileShareRead | win32::kFileShareWrite, nullptr,
                                 win32::kOpenExisting, 0, nullptr);
}

WinIOCTL::~WinIOCTL() {
    if (device_ != win32::kInvalidHandleValue) win32::CloseHandle(device_);
    device_ = win32::kInvalidHandleValue;
}

bool WinIOCTL::Control(uint32_t controlCode) {
    if (device_ == win32::kInvalidHandleValue) {
        error_ = static_cast<int32_t>(win32::kErrorInvalidHandle);
        return false;
    }
    uint32_t returned = 0;
    if (win32::DeviceIoControl(device_, controlCode, nullptr, 0, nullptr, 0, &returned, nullptr)) return true;
    error_ = static_cast<int32_t>(win32::GetLastError());
    return false;
}

bool WinIOCTL::LockVolume() {
    if (device_ == win32::kInvalidHandleValue) return Control(win32::kFsctlLockVolume);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (Control(win32::kFsctlLockVolume)) return true;
        g_retrySleep.load()(kLockRetryMs);
    }
    return false;
}

bool WinIOCTL::UnlockVolume() {
    return Control(win32::kFsctlUnlockVolume);
}

bool WinIOCTL::DismountVolume() {
    return Control(win32::kFsctlDismountVolume);
}

void WinIOCTL::SetRetrySleep(RetrySleep sleep) {
    g_retrySleep.store(sleep != nullptr ? sleep : &RealRetrySleep);
}
