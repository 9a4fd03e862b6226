// The frame record carried by video queues and the base of every frame reader: source, sizes, time
// range, output frame rate, stop and loop flags, the centred row crop and the drawing of a decoded
// picture at another size.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/transcode/pipes/Filters.h"
#include "outside/transcoder-plugin/PluginAbi.h"

class WinPIPixmap;

// One video frame in a queue. Whoever takes it out of a queue owns it and deletes it (with its
// pixmap and host record). A frame handed to a plug-in stays alive until the plug-in sets released.
class PluginEncoderPUBitmap {
public:
    // Takes ownership of the pixmap (may be null).
    PluginEncoderPUBitmap(WinPIPixmap* picture, int32_t number, int32_t frameKind = 1) noexcept;
    PluginEncoderPUBitmap(const PluginEncoderPUBitmap&) = delete;
    PluginEncoderPUBitmap& operator=(const PluginEncoderPUBitmap&) = delete;
    virtual ~PluginEncoderPUBitmap();

    // Builds a new host picture record (replacing an earlier one) for the pixmap, locking the pixmap
    // when it is not locked. A frame without pixmap is engine error 1 ('KVer').
    PluginHostPicture* MakeHostPicture();

    int32_t released = 0;
    std::unique_ptr<PluginHostPicture> hostPicture;
    int32_t frameNumber;
    int32_t kind;
    WinPIPixmap* pixmap;
};

namespace TesmarPipes {

// Queue of video frames (front: newest).
using FrameQueue = std::list<PluginEncoderPUBitmap*>;

// Which source rows a picture of another size is drawn from: with the same size nothing is drawn;
// a source taller by 1 to 31 rows keeps rows cropTop .. cropBottom - 1 (centred, first row even);
// any other difference is scaled.
struct FrameCrop {
    bool sameSize = false;
    bool cropRows = false;
    int32_t cropTop = 0;
    int32_t cropBottom = 0;
};
FrameCrop ComputeFrameCrop(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight);
// Stretch-draws the kept source rectangle (crop rows, or the whole width x height source) into the
// whole destination (target size). A GDI+ destination draws with its own mode 8, others with 0.
void DrawCroppedFrame(WinPIPixmap* source, WinPIPixmap* destination, const FrameCrop& crop, int32_t width,
                      int32_t height, int32_t targetWidth, int32_t targetHeight);

// The base of frame readers. Calling order: construct; Open; Load; optionally the frame rate, start
// and end times, loop flag and target size; connect the output pin; Start; Process (one frame per
// call in the transcoders); Stop; destroy. Times are seconds; failures are exceptions.
class FrameReaderFilterSyncBase : public FilterSync {
public:
    FrameReaderFilterSyncBase();
    ~FrameReaderFilterSyncBase() override;

    // Throws DVD error -19010.
    [[noreturn]] virtual void Unsupported();
    // Takes the source (an alias is resolved first); DVD error -19005 when it is unset or missing.
    virtual void Open(const FileSpec& source) = 0;
    // start <= t < end, else DVD error -19004; sets the selected start.
    virtual void SetStartTime(double t);
    // start < t <= end, else DVD error -19004; sets the selected end.
    virtual void SetEndTime(double t);
    virtual void SetLoop(bool loop);
    virtual void CountFrame();
    virtual void ResetFrameCount();
    virtual void SetFrameRate(double rate);
    // (selected end - selected start) x frame rate, truncated toward zero.
    virtual int64_t GetFrameCount();
    virtual double GetDuration();
    virtual std::string GetName();
    // Opens the media and fills sizes, times and name.
    virtual void Load() = 0;
    // Ends decoding and sets stopped.
    virtual void Close() = 0;
    virtual void Abort();
    virtual void Reserved15();
    // Keeps the decoder going (meaning per reader).
    virtual void Pump() = 0;
    virtual void Reserved17();
    virtual void Reserved18();
    // The next decoded picture at target size, new and owned by the caller.
    virtual WinPIPixmap* GetNextFrame() = 0;
    // How many frames can be taken without waiting (0 = none).
    virtual int32_t FramesReady() = 0;
    virtual bool IsStopped();
    virtual void SetStopped(bool stopped);
    // Same size, crop rows and crop rows from the source and target sizes (ComputeFrameCrop).
    virtual void ComputeCrop();
    // Draws the source picture into destination (target size) by the crop computed last.
    virtual void DrawFrame(WinPIPixmap* source, WinPIPixmap* destination);

    // Target size of the delivered pictures (set before Start).
    void SetTargetSize(int32_t targetWidthPixels, int32_t targetHeightPixels) noexcept {
        targetWidth = targetWidthPixels;
        targetHeight = targetHeightPixels;
    }

    OMetaDataPin<FrameQueue> output;
    FileSpec source;
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    double start = 0.0;
    double end = 0.0;
    double selectedStart = 0.0;
    double selectedEnd = 0.0;
    double frameRate = 0.0;
    std::string name = " ";
    int32_t targetHeight = 0;
    int32_t targetWidth = 0;
    bool sameSize = false;
    bool cropRows = false;
    int32_t cropTop = 0;
    int32_t cropBottom = 0;
    bool stopped = false;
    bool loop = false;
    int32_t frameCount = 0;

protected:
    // Open's common part: resolves an alias and keeps source and full path, or DVD error -19005.
    void OpenSource(const FileSpec& spec);
    // The common form of Process: nothing when the output pin is unconnected or count <= 0; else
    // while MoreToDeliver: report DeliveryPosition, stop when cancelled, GetNextFrame, queue it at the
    // front numbered nextFrameNumber (then incremented), until count frames are done.
    int64_t DeliverFrames(OpenTickler progress, int64_t count, int32_t& nextFrameNumber);
    // Whether another frame is due before the reader's last deliverable time.
    virtual bool MoreToDeliver() = 0;
    // The frame position reported as progress before each frame.
    virtual int64_t DeliveryPosition() = 0;
};

} // namespace TesmarPipes
