// Volume lock, unlock and dismount of the Windows stand-in, recorded for tests.
#include "outside/win32/files/DeviceControl.h"

#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/OpenFiles.h"

#include <mutex>

namespace win32 {
namespace {

// Carries out control codes on volume handles and keeps a log of them. DeviceIoControl finds the
// object behind the handle, changes the drive's lock state under the namespace lock, then hands
// the outcome to Record. The log has its own mutex, taken only after the namespace lock is
// released, so the two are never nested here.
std::mutex g_logMutex;
std::vector<DeviceControlCall> g_log;

void Record(const detail::VolumeObject& volume, uint32_t controlCode, uint32_t error) {
    DeviceControlCall call;
    call.driveLetter = volume.letter();
    call.access = volume.access();
    call.controlCode = controlCode;
    call.succeeded = error == 0;
    call.error = error;
    std::lock_guard lock(g_logMutex);
    g_log.push_back(call);
}

} // namespace

bool DeviceIoControl(Handle device, uint32_t controlCode, const void*, uint32_t, void*, uint32_t,
                     uint32_t* bytesReturned, Overlapped*) {
    const std::shared_ptr<detail::KernelObject> object = detail::FindObject(device);
    const auto volume = std::dynamic_pointer_cast<detail::VolumeObject>(object);
    if (!volume) {
        // The cast gives null both for an unknown handle and for an object of another kind; object
        // tells them apart. Neither case reaches the log.
        SetLastError(object ? kErrorInvalidFunction : kErrorInvalidHandle);
        return false;
    }
    uint32_t error = 0;
    {
        auto lock = detail::LockNamespace();
        switch (controlCode) {
        case kFsctlLockVolume:
            error = detail::LockDriveLocked(volume->letter(), volume.get());
            break;
        case kFsctlUnlockVolume:
            error = detail::UnlockDriveLocked(volume->letter(), volume.get());
            break;
        case kFsctlDismountVolume:
            break;
        default:
            error = kErrorInvalidFunction;
            break;
        }
    }
    // Failed calls are logged too, including unknown codes on a volume handle.
    Record(*volume, controlCode, error);
    if (bytesReturned != nullptr) *bytesReturned = 0;
    if (error != 0) {
        SetLastError(error);
        return false;
    }
    return true;
}

std::vector<DeviceControlCall> GetDeviceControlLog() {
    std::lock_guard lock(g_logMutex);
    // The copy is made before the lock is released, so the caller's list doesn't change with later
    // calls.
    return g_log;
}

void ClearDeviceControlLog() {
    std::lock_guard lock(g_logMutex);
    g_log.clear();
}

} // namespace win32
