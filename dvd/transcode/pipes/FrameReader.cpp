// The frame record and the frame reader base: time range checks, the row crop and frame delivery.
#include "dvd/transcode/pipes/FrameReader.h"

#include <cmath>
#include <new>

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Holds the video frame record, the crop arithmetic and the part of a frame reader that doesn't
// depend on the media. A concrete reader supplies GetNextFrame, MoreToDeliver and
// DeliveryPosition; DeliverFrames drives them, wraps each picture in a frame record and pushes it
// into the output queue. ComputeCrop stores its result in the reader's fields and DrawFrame only
// reads them, so ComputeCrop has to run again after a size changes and before the next drawing.
constexpr int32_t kReaderTimeOutOfRange = -19004;
constexpr int32_t kReaderNoSource = -19005;
constexpr int32_t kReaderUnsupported = -19010;
// A source taller than the target by fewer rows than this is cropped, not scaled.
constexpr int32_t kCropRowLimit = 32;

} // namespace

PluginEncoderPUBitmap::PluginEncoderPUBitmap(WinPIPixmap* picture, int32_t number, int32_t frameKind) noexcept
    : frameNumber(number), kind(frameKind), pixmap(picture) {}

PluginEncoderPUBitmap::~PluginEncoderPUBitmap() {
    delete pixmap;
}

// The record points into this frame and its locked pixels, so it is valid only while the frame
// lives and until the next call replaces it. The lock taken here isn't released here.
PluginHostPicture* PluginEncoderPUBitmap::MakeHostPicture() {
    if (pixmap == nullptr) ThrowKVErr(1);
    if (!pixmap->IsLocked()) pixmap->Lock();
    auto record = std::make_unique<PluginHostPicture>();
    record->released = &released;
    record->pixels = pixmap->GetBits();
    record->frameNumber = frameNumber;
    record->kind = kind;
    record->width = pixmap->GetWidth();
    record->height = pixmap->GetHeight();
    record->bitsPerPixel = 24;
    // Stored only once filled, so an exception on the way leaves the earlier record in place.
    hostPicture = std::move(record);
    return hostPicture.get();
}

namespace TesmarPipes {

FrameCrop ComputeFrameCrop(int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight) {
    FrameCrop crop;
    if (targetHeight == height && targetWidth == width) {
        crop.sameSize = true;
        return crop;
    }
    // Width plays no part: if it differs as well, the kept rows are stretched sideways. A
    // difference of 31 rows is cropped, 32 is scaled.
    crop.cropRows = targetHeight < height && height - targetHeight < kCropRowLimit;
    if (crop.cropRows) {
        // Clearing the lowest bit makes the first row even. From 1102 to 1080 rows, half of 22 is
        // 11, which becomes 10, so rows 10 to 1089 are kept.
        crop.cropTop = ((height - targetHeight) / 2) & ~1;
        crop.cropBottom = crop.cropTop + targetHeight;
    }
    return crop;
}

void DrawCroppedFrame(WinPIPixmap* source, WinPIPixmap* destination, const FrameCrop& crop, int32_t width,
                      int32_t height, int32_t targetWidth, int32_t targetHeight) {
    const PixelRect from = crop.cropRows ? PixelRect::FromEdges(0, crop.cropTop, width, crop.cropBottom)
                                         : PixelRect::FromEdges(0, 0, width, height);
    const PixelRect to = PixelRect::FromEdges(0, 0, targetWidth, targetHeight);
    const int32_t mode = dynamic_cast<WinGDIPIPixmap*>(destination) != nullptr ? 8 : 0;
    destination->Draw(source, to, from, mode);
}

FrameReaderFilterSyncBase::FrameReaderFilterSyncBase() : output(this) {}
FrameReaderFilterSyncBase::~FrameReaderFilterSyncBase() = default;

void FrameReaderFilterSyncBase::Unsupported() {
    ThrowDVDErr(kReaderUnsupported);
}

void FrameReaderFilterSyncBase::SetStartTime(double t) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // limits are the source's own; the selected end isn't consulted.
    if (!(start <= t && t < end)) ThrowDVDErr(kReaderTimeOutOfRange);
    selectedStart = t;
}

void FrameReaderFilterSyncBase::SetEndTime(double t) {
    // Mirrors SetStartTime with the open side swapped: the source's end is allowed, its start is
    // not.
    if (!(start < t && t <= end)) ThrowDVDErr(kReaderTimeOutOfRange);
    selectedEnd = t;
}

void FrameReaderFilterSyncBase::SetLoop(bool loopFlag) {
    loop = loopFlag;
}
void FrameReaderFilterSyncBase::CountFrame() {
    ++frameCount;
}
void FrameReaderFilterSyncBase::ResetFrameCount() {
    frameCount = 0;
}
void FrameReaderFilterSyncBase::SetFrameRate(double rate) {
    frameRate = rate;
}

int64_t FrameReaderFilterSyncBase::GetFrameCount() {
    // Derived from the selected range and unrelated to the frameCount field that CountFrame
    // raises. For example, 2.5 seconds at 29.97 is 74.925 and gives 74.
    return int64_t(std::trunc((selectedEnd - selectedStart) * frameRate));
}

double FrameReaderFilterSyncBase::GetDuration() {
    return end - start;
}
std::string FrameReaderFilterSyncBase::GetName() {
    return name;
}
void FrameReaderFilterSyncBase::Abort() {
    Close();
}
void FrameReaderFilterSyncBase::Reserved15() {}
void FrameReaderFilterSyncBase::Reserved17() {}
void FrameReaderFilterSyncBase::Reserved18() {}
bool FrameReaderFilterSyncBase::IsStopped() {
    return stopped;
}
void FrameReaderFilterSyncBase::SetStopped(bool stoppedFlag) {
    stopped = stoppedFlag;
}

void FrameReaderFilterSyncBase::ComputeCrop() {
    const FrameCrop crop = ComputeFrameCrop(width, height, targetWidth, targetHeight);
    sameSize = crop.sameSize;
    if (sameSize) return;
    cropRows = crop.cropRows;
    if (cropRows) {
        cropTop = crop.cropTop;
        cropBottom = crop.cropBottom;
    }
}

void FrameReaderFilterSyncBase::DrawFrame(WinPIPixmap* sourcePicture, WinPIPixmap* destination) {
    FrameCrop crop;
    crop.sameSize = sameSize;
    crop.cropRows = cropRows;
    crop.cropTop = cropTop;
    crop.cropBottom = cropBottom;
    DrawCroppedFrame(sourcePicture, destination, crop, width, height, targetWidth, targetHeight);
}

void FrameReaderFilterSyncBase::OpenSource(const FileSpec& spec) {
    if (!spec.IsSet()) ThrowDVDErr(kReaderNoSource);
    FileSpec resolved = spec.IsAlias() ? spec.ResolveAlias() : spec;
    // Tested again because resolving an alias may give an unset or missing target. The fields are
    // assigned only after this, so a refused source leaves the former one in place.
    if (!resolved.IsSet() || !resolved.Exists()) ThrowDVDErr(kReaderNoSource);
    source = resolved;
    path = resolved.GetPath();
}

// Answers how many frames were queued, which is below count when the reader runs out or is
// cancelled. If a later frame throws, those already queued stay in the queue.
int64_t FrameReaderFilterSyncBase::DeliverFrames(OpenTickler progress, int64_t count,
                                                 int32_t& nextFrameNumber) {
    if (!output.IsConnected() || count <= 0) return 0;
    int64_t done = 0;
    while (MoreToDeliver()) {
        progress.Tickle(DeliveryPosition());
        if (progress.IsCancelled()) break;
        std::unique_ptr<WinPIPixmap> picture(GetNextFrame());
        if (!picture) ThrowKVErr(1);
        // Both objects briefly hold the picture. If the allocation fails, picture still deletes
        // it; once the frame exists, the release below leaves the frame as sole owner.
        std::unique_ptr<PluginEncoderPUBitmap> frame(
            new (std::nothrow) PluginEncoderPUBitmap(picture.get(), nextFrameNumber, 1));
        if (!frame) ThrowKVErr(1);
        picture.release();
        // Pushed before the release because push_front can throw, and then the frame must still be
        // deleted here.
        output.queue->push_front(frame.get());
        frame.release();
        // Belongs to the caller, so numbering continues from one call to the next.
        ++nextFrameNumber;
        if (++done == count) break;
    }
    return done;
}

} // namespace TesmarPipes
