// The callback side of a two-disc cutting master: what a target does when the image reaches the
// layer break, so that the second layer goes onto a second disc.
#pragma once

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
    // Slot 1: closes the first disc and opens the second. The data before the break reaches the
    // first disc before it is closed; the package's current layer moves on by one; the user is asked
    // for the second disc ('DVer' -27205), which is then prepared for the rest of the image (total
    // minus break bytes, 2048-byte sectors) and prerolled. The status text is restored at the end.
    // A break position of 0, or a target that is not an ImageTarget and DeviceTarget, throws 'DVer'
    // -19024 "Internal Software Error"; a user cancel and the target's failures pass through.
    virtual void LayerBreakReached(layer_brk_rt_stream& stream);
    // Slot 2: tells the user the second disc is being loaded.
    virtual void AnnounceSecondDisc() = 0;
    // Slot 3: nothing.
    virtual void Reserved();

protected:
    DVD_DDPPackage* GetPackage() const noexcept { return package_; }

private:
    DVD_DDPPackage* package_;
};
