// The callback side of a two-disc cutting master: what a target does when the image reaches the
// layer break, so that the second layer goes onto a second disc.
#pragma once

#include <cstdint>

class DVD_DDPPackage;
class layer_brk_rt_stream;

// Mixed into an ImageTarget that is also a DeviceTarget; the break stream calls LayerBreakReached
// on the build's thread, between the two parts of the write that crosses the break.
class MasterTarget {
public:
    // The package of the build; not owned, must outlive the target.
    explicit MasterTarget(DVD_DDPPackage* package) noexcept : package_(package) {}
    MasterTarget(const MasterTarget&) = delete;
    MasterTarget& operator=(const MasterTarget&) = delete;

    virtual ~MasterTarget();
    // Slot 1: called by the break stream in front of the target's ring. The bytes before the break
    // are flushed through the ring onto the first disc, then ChangeDiscs runs with the stream's
    // break position and total. A break position of 0 throws 'DVer' -19024.
    virtual void LayerBreakReached(layer_brk_rt_stream& stream);
    // Slot 2: tells the user the second disc is being loaded.
    virtual void AnnounceSecondDisc() = 0;
    // Slot 3: nothing.
    virtual void Reserved();
    // The package of the build.
    DVD_DDPPackage* GetPackage() const noexcept { return package_; }

protected:
    // Closes the first disc and opens the second: Finalize; the package's current layer moves on by
    // one; AnnounceSecondDisc; the user is asked for the second disc ('DVer' -27205), which is then
    // prepared for the rest of the image (totalBytes - breakPos bytes, 2048-byte sectors) and
    // prerolled. The status text is restored at the end. Every byte before the break must have
    // reached the first disc. A break position of 0, or a target that is not an ImageTarget and a
    // DeviceTarget, throws 'DVer' -19024 "Internal Software Error"; a user cancel and the target's
    // failures pass through.
    void ChangeDiscs(uint64_t breakPos, uint64_t totalBytes);

private:
    DVD_DDPPackage* package_;
};
