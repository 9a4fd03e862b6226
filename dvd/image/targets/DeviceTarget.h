// The device part of an output target: its own copy of the recorder or tape drive, the wait for a
// ready medium with a prompt, and the exclusive drive lock through the outside device-lock library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TesmarMessage;

namespace Image {
class ImageSink;
} // namespace Image

namespace block_device {
class device;
} // namespace block_device

// A mix-in of the targets that drive a device of their own; the imager reaches it from an
// ImageTarget by a dynamic cast. Driven by the build's thread only.
class DeviceTarget {
public:
    // Keeps a copy of the device (its address and inquiry data, a transport of its own). When no
    // copy can be made: KV_X 'KVer' 1.
    explicit DeviceTarget(block_device::device& device);
    DeviceTarget(const DeviceTarget&) = delete;
    DeviceTarget& operator=(const DeviceTarget&) = delete;

    virtual ~DeviceTarget();
    // The copy; owned by the target.
    virtual block_device::device* GetDevice();
    // Returns 0 once the device reports ready. It asks up to ten times, yielding the processor in
    // between; while it is still not ready it beeps and asks the user, with the prompt and "Hit OK
    // to continue." (-27232), to make it ready, and asks the device again after each OK. Cancel
    // (or a box that cannot be shown) raises "User cancel" (-19012, 'DVer').
    virtual int32_t WaitForMedia(const TesmarMessage& prompt);
    // Takes (lock true) or releases the exclusive lock of the device's drive through VXBLOCK.dll.
    // Taking: true with owner kept when the lock is held for owner (the first 255 characters of it),
    // false with owner := the name of the program that holds the drive. Releasing: true, owner
    // emptied. Without VXBLOCK, or when the module lacks either function, nothing is locked and the
    // answer is true with owner unchanged; likewise (owner emptied on a release) when the recording
    // module knows no drive letter of the device, so that no other drive is ever locked. The
    // module, once loaded, stays loaded for the process. The recording module's failures to find
    // the device raise as GetOstrelDriveLetter raises them.
    virtual bool LockDevice(const Image::ImageSink& script, bool lock, std::string& owner);

    // Unloads VXBLOCK so that the next LockDevice loads it again; for tests that install or remove it.
    static void ForgetLockModuleForTesting();

protected:
    // Beeps and shows the prompt joined with "Hit OK to continue." (-27232); returns on OK, raises
    // "User cancel" (-19012, 'DVer') on Cancel or when the box cannot be shown.
    static void AskToContinue(const TesmarMessage& prompt);

private:
    std::unique_ptr<block_device::device> device_;
};
