// The device part of an output target: device copy, media wait and drive lock.
#include "dvd/image/targets/DeviceTarget.h"

#include "dvd/image/targets/OstrelTarget.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "outside/win32/Modules.h"

#include <algorithm>
#include <cstring>

namespace {

// Gives a target its private device copy, holds the build until that device answers ready, and
// takes or drops a drive lock through a module loaded at run time. The wait first polls quietly,
// then alternates a prompt with one more test; AskToContinue either returns on OK or throws, and
// that throw is the user's way out of the wait. The module handle is shared by the targets of the
// process, while the drive letter is looked up anew for each lock or release.
constexpr int kDeviceReadyPolls = 10;
constexpr int32_t kDeviceHitOkToContinue = -27232;
constexpr size_t kDeviceOwnerBufferBytes = 256;
constexpr const char kDeviceLockModule[] = "VXBLOCK.dll";

using LockUnlockCdFunction = int32_t (*)(int32_t lock, char driveLetter, char* ownerBuffer);
using QueryCdFunction = void (*)(char driveLetter, char* ownerBuffer);

// VXBLOCK, loaded on first need; set and read by the build's thread only.
win32::HMODULE g_deviceLockModule = nullptr;

// Any result but 0 counts as not ready, whatever the cause.
bool DeviceIsReady(block_device::device& device) {
    return device.TestUnitReady() == 0;
}

} // namespace

DeviceTarget::DeviceTarget(block_device::device& device) {
    try {
        // Whatever the copy throws, from the allocation or from the device's copy constructor,
        // leaves as one KV_X code.
        device_ = std::make_unique<block_device::device>(device);
    } catch (...) {
        ThrowKVErr(kErrOutOfMemory);
    }
}

// Defined here because the header only declares block_device::device, and unique_ptr needs the
// complete type to delete it.
DeviceTarget::~DeviceTarget() = default;

block_device::device* DeviceTarget::GetDevice() {
    return device_.get();
}

int32_t DeviceTarget::WaitForMedia(const TesmarMessage& prompt) {
    bool ready = false;
    // A device that turns ready on the third poll costs two yields and no prompt; ten misses lead
    // to the prompt loop.
    for (int poll = 0; poll < kDeviceReadyPolls && !ready; ++poll) {
        ready = DeviceIsReady(*device_);
        if (!ready) Yield();
    }
    // Without a limit on rounds: each OK buys exactly one more test.
    while (!ready) {
        AskToContinue(prompt);
        ready = DeviceIsReady(*device_);
    }
    return 0;
}

void DeviceTarget::AskToContinue(const TesmarMessage& prompt) {
    TesmarSimpleAlert alert;
    alert.Beep();
    const std::string text =
        alert.FormatMessage(prompt, 0, 0) + "\n" +
        alert.FormatMessage(targetmessages::Find(ImageBuilderMessages::kMediaPrompts, kDeviceHitOkToContinue),
                            0, 0);
    if (alert.Show(text, 0, kAlertButtonsOkCancel, 0, 0) != kAlertAccepted)
        ThrowTesmarMessage(targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kErrUserCancel));
}

bool DeviceTarget::LockDevice(const Image::ImageSink& /*script*/, bool lock, std::string& owner) {
    if (g_deviceLockModule == nullptr) {
        // A failed load leaves the handle null, so the next call tries again.
        g_deviceLockModule = win32::LoadLibraryA(kDeviceLockModule);
        if (g_deviceLockModule == nullptr) return true;
    }
    // Only a name of the form "X:" names a drive; the first character of "UnknownDriveName" would
    // lock drive U.
    const char letter = DriveLetterOfName(GetOstrelDriveLetter(*device_));
    if (letter == 0) {
        if (!lock) owner.clear();
        return true;
    }
    char buffer[kDeviceOwnerBufferBytes] = {};
    // One byte is held back for the terminator: a 300-character owner is cut to 255, and the
    // zeroed buffer ends the text.
    const size_t length = std::min(owner.size(), kDeviceOwnerBufferBytes - 1);
    std::memcpy(buffer, owner.data(), length);
    const auto lockUnlock =
        reinterpret_cast<LockUnlockCdFunction>(win32::GetProcAddress(g_deviceLockModule, "LockUnlockCd"));
    const auto query =
        reinterpret_cast<QueryCdFunction>(win32::GetProcAddress(g_deviceLockModule, "QueryCd"));
    // Both functions are looked up before either is called, so a lock is not attempted when its
    // holder could not be asked for.
    if (lockUnlock == nullptr || query == nullptr) return true;
    buffer[kDeviceOwnerBufferBytes - 1] = '\0';
    if (!lock) {
        lockUnlock(0, letter, buffer);
        owner.clear();
        return true;
    }
    // Non-zero means the lock was taken. The module gets a writable buffer, so the end is set
    // again before the text is read back as a C string.
    if (lockUnlock(1, letter, buffer) != 0) {
        buffer[kDeviceOwnerBufferBytes - 1] = '\0';
        owner = buffer;
        return true;
    }
    // Asked only after a refused lock; the same buffer that carried the wanted owner now takes the
    // holder's name.
    query(letter, buffer);
    buffer[kDeviceOwnerBufferBytes - 1] = '\0'; // the text read back ends inside the buffer
    owner = buffer;
    return false;
}

void DeviceTarget::ForgetLockModuleForTesting() {
    if (g_deviceLockModule != nullptr) win32::FreeLibrary(g_deviceLockModule);
    // Cleared so that no later call uses the handle of an unloaded module; null is also what makes
    // LockDevice load it again.
    g_deviceLockModule = nullptr;
}
