// The image scaler filter.
#include "dvd/transcode/pipes/ImageScaler.h"

#include <memory>
#include <new>

#include "dvd/platform/pixmaps/Pixmap.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace TesmarPipes {

void ImageScalerFilter::Start() {
    ComputeCrop();
}

void ImageScalerFilter::Stop() {}

void ImageScalerFilter::ComputeCrop() {
    const FrameCrop crop = ComputeFrameCrop(sourceWidth, sourceHeight, targetWidth, targetHeight);
    sameSize = crop.sameSize;
    cropRows = crop.cropRows;
    cropTop = crop.cropTop;
    cropBottom = crop.cropBottom;
}

void ImageScalerFilter::DrawFrame(WinPIPixmap* source, WinPIPixmap* destination) {
    FrameCrop crop;
    crop.sameSize = sameSize;
    crop.cropRows = cropRows;
    crop.cropTop = cropTop;
    crop.cropBottom = cropBottom;
    DrawCroppedFrame(source, destination, crop, sourceWidth, sourceHeight, targetWidth, targetHeight);
}

int64_t ImageScalerFilter::Process(OpenTickler progress, int64_t count) {
    if (!input.IsConnected() || !output.IsConnected() || count <= 0) return 0;
    int64_t done = 0;
    while (!input.queue->empty()) {
        progress.Tickle(done);
        if (progress.IsCancelled()) break;
        PluginEncoderPUBitmap* frame = input.queue->back();
        PluginEncoderPUBitmap* result = frame;
        if (!sameSize) {
            std::unique_ptr<WinPIPixmap> picture(new (std::nothrow)
                                                     WinPIPixmap(targetWidth, targetHeight, 24));
            if (!picture || picture->GetBits() == nullptr) ThrowKVErr(1);
            if (frame->pixmap == nullptr) ThrowKVErr(1);
            DrawFrame(frame->pixmap, picture.get());
            std::unique_ptr<PluginEncoderPUBitmap> scaled(
                new (std::nothrow) PluginEncoderPUBitmap(picture.get(), frame->frameNumber, frame->kind));
            if (!scaled) ThrowKVErr(1);
            picture.release();
            result = scaled.release();
        }
        // The input frame leaves its queue before anything else can fail, so it is owned here alone.
        input.queue->pop_back();
        std::unique_ptr<PluginEncoderPUBitmap> taken(result == frame ? nullptr : frame);
        output.queue->push_front(result);
        if (++done == count) break;
    }
    return done;
}

} // namespace TesmarPipes
