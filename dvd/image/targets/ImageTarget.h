// The destination of a disc image: the interface every output target implements, in slot order,
// with its status forwarding and the status thread that keeps a time-based progress moving.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/platform/base/system/Threads.h"

class TesmarMessage;
class TesmarStatus;
class rt_stream;
class universal_file_rt_stream;

namespace Image {
class ImageSink;
} // namespace Image

// One output of one copy of a build. The imager makes a target, then calls, on its own thread:
// BeginImage, Preroll, CheckCancel, writes transferBytes into GetStream, CheckCancel, EndImage,
// CheckCancel; Abort when the build is abandoned; then deletes it. Every further copy gets a new
// target. The virtual operations keep their slot order; subclasses add theirs behind WaitWhileBusy.
//
// The status object is not owned and may be null: then the status operations (SetProgress to
// SetStatus) do nothing and no status thread is ever started. The target is driven by one thread;
// the status thread is the only other one that touches the status object through it.
class ImageTarget {
public:
    // The status thread: every period (1000 ms) it calls the status object's Notify, so that a
    // percentage computed from an expected duration moves on its own. When Notify throws the user
    // cancel (KV_X -19012) it shows 'DVer' -27238 "Critical Operation in Progress... Please wait
    // for Cancel...." while an expected duration is set, else -27239 "Waiting for Cancel...", and
    // goes on: the running operation stops itself when it checks the cancel. Any other exception
    // ends the thread. It sleeps in WaitForStopRequest, so destroying it ends it at once.
    class StatusThread : public TesmarThread {
    public:
        explicit StatusThread(TesmarStatus* status);
        ~StatusThread() override;

    protected:
        void Run() override;

    private:
        TesmarStatus* status_;
    };

    // Stores the status pointer and an own copy of the sink editor; no status thread yet.
    ImageTarget(const Image::ImageSink& sink, TesmarStatus* status);
    ImageTarget(const ImageTarget&) = delete;
    ImageTarget& operator=(const ImageTarget&) = delete;

    // Slot 0: stops and deletes the status thread, then releases the sink editor.
    virtual ~ImageTarget();
    // Slot 1: identifies the medium of a device target into the sink's device information. Default:
    // nothing.
    virtual void UpdateTargetInfo();
    // Slot 2: opens the target for one image of transferBytes bytes whose layer 0 holds
    // firstLayerBytes (0 for a one-layer image), in logical sectors of sectorSize bytes.
    virtual void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) = 0;
    // Slot 3: starts writing; testMode 1 asks for a test write, speed is the device's speed.
    virtual void Preroll(int32_t testMode, uint32_t speed) = 0;
    // Slot 4: closes the medium after the data. Default: nothing.
    virtual void Finalize();
    // Slots 5 to 7: false (not supported) by default.
    virtual bool EraseDisc();
    virtual bool FormatDisc();
    virtual bool ReleaseDevice();
    // Slot 8: the stream the image is written into, byte 0 first; owned by the target.
    virtual rt_stream* GetStream() = 0;
    // Slot 9: flushes everything and waits until it has reached the destination.
    virtual void EndImage() = 0;
    // Slot 10: stops a transfer that will not be completed. Default: nothing.
    virtual void Abort();
    // Slot 11: locks or unlocks the drive. Default: nothing.
    virtual void SetExclusiveAccess(bool exclusive);
    // Slot 12: false; no target answers it otherwise.
    virtual bool ReservedQuery(int32_t a, int32_t b, int32_t c);
    // Slots 13 to 16: passed to the status object when there is one. CheckCancel throws the
    // status object's cancel exception when the user has cancelled.
    virtual void SetProgress(int64_t done);
    virtual void SetMessage(const TesmarMessage& message);
    virtual void SetMessageText(const std::string& text);
    virtual void CheckCancel();
    // Slot 17: starts the status thread unless there is no status object or one runs already.
    virtual void StartStatusThread();
    // Slot 18: stops and deletes the status thread, if any.
    virtual void StopStatusThread();
    // Slot 19: the status object's expected duration := milliseconds; a non-zero value then starts
    // the status thread, zero stops it. Nothing without a status object.
    virtual void SetStatus(int64_t milliseconds);
    // Slot 20: recorder targets poll the drive here during long operations. Default: nothing.
    virtual void WaitWhileBusy(int32_t pollMilliseconds, bool showProgress, int32_t expectedSeconds);

    // The status object's current text; "" without a status object.
    std::string GetMessageText() const;
    // Where the image goes, in words for an error that names it ("the image file C:\\x.iso", "the
    // disc in drive R: (recorder ...)"); "the target" by default.
    virtual std::string DescribeDestination() const;
    // The error with which the destination failed to take the image, 0 while it has not: by default
    // the error of the target's stream.
    virtual int32_t GetDestinationError();

    // True while a status thread exists.
    bool HasStatusThread() const noexcept { return statusThread_ != nullptr; }

    // The image's bytes from `position` (GetStream's write position) on are the first `bytes` bytes
    // of the open file `source`: a target whose destination is files of the host has the host's
    // kernel copy them straight from file to file (a clone of the extents where the file system
    // shares them), and GetStream's write position moves past them without a byte written into it.
    // True when that is done. False when this target cannot (the default: a recorder takes its
    // blocks through its transfers) or the copy fell short: nothing is left to undo, and the caller
    // writes the bytes into GetStream as it would have, over whatever part arrived. Called on the
    // target's thread between Preroll and EndImage. Not a slot.
    virtual bool PlaceFile(int64_t position, universal_file_rt_stream& source, int64_t bytes);

protected:
    TesmarStatus* GetStatusObject() const noexcept { return status_; }
    Image::ImageSink& GetSink() const noexcept { return *sink_; }

private:
    TesmarStatus* status_;
    std::unique_ptr<Image::ImageSink> sink_;
    std::unique_ptr<StatusThread> statusThread_;
};

// Replaces the status thread's period of 1000 ms for the whole process; 0 restores it. For tests,
// which must not wait seconds. Read when a status thread starts a round.
void SetStatusThreadPeriodForTesting(uint32_t milliseconds);
