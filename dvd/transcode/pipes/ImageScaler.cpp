// The image scaler filter.
#include "dvd/transcode/pipes/ImageScaler.h"

#include <cstring>
#include <memory>
#include <new>

#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace TesmarPipes {

void ImageScalerFilter::Start() {
    ComputeCrop();
}

void ImageScalerFilter::Stop() {}

void ImageScalerFilter::ComputeCrop() {
    const FrameCrop crop = ComputeFrameCrop(sourceWidth, sourceHeight, targetWidth, targetHeight);
    sameSize = crop.sameSize && !letterbox;
    cropRows = crop.cropRows && !letterbox;
    cropTop = crop.cropTop;
    cropBottom = crop.cropBottom;
}

void ImageScalerFilter::DrawFrame(WinPIPixmap* source, WinPIPixmap* destination) {
    if (letterbox) {
        // The band keeps the source's 16:9 shape on the 4:3 picture: three quarters of the rows,
        // an even number of them, starting on an even row.
        const int32_t band = (targetHeight * 3 / 4) & ~1;
        const int32_t top = ((targetHeight - band) / 2) & ~1;
        destination->Lock();
        for (int32_t y = 0; y < destination->GetHeight(); ++y)
            std::memset(destination->GetRowPointer(uint16_t(y)), 0, size_t(destination->GetWidth()) * 3);
        destination->Unlock();
        destination->Draw(source, PixelRect::FromEdges(0, top, targetWidth, top + band),
                          PixelRect::FromEdges(0, 0, sourceWidth, sourceHeight), 0);
        return;
    }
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
