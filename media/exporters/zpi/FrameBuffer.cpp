// Frame buffers of the host's video callback and the frame time of an output description.
#include "media/exporters/zpi/FrameBuffer.h"

#include <cstdint>

namespace zpi {

int64_t BottomUpRowBytes(int32_t bitsPerPixel, int32_t width) {
    return (int64_t{bitsPerPixel} / 8 * width + 3) / 4 * 4;
}

bool BottomUpFrameFits(int32_t bitsPerPixel, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    const int64_t rowBytes = BottomUpRowBytes(bitsPerPixel, width);
    return rowBytes <= INT32_MAX && rowBytes <= kLargestFrameBuffer / height;
}

bool LayOutBottomUp(int32_t pixelFormat, int32_t bitsPerPixel, int32_t width, int32_t height,
                    FrameBuffer& frame) {
    if (!BottomUpFrameFits(bitsPerPixel, width, height)) return false;
    const int64_t rowBytes = BottomUpRowBytes(bitsPerPixel, width);
    frame.pixels.assign(static_cast<size_t>(rowBytes * height), 0);
    ZPIFrameRecord& record = frame.record;
    record = ZPIFrameRecord{};
    record.pixelFormat = pixelFormat;
    record.width = width;
    record.height = height;
    record.stride = -static_cast<int32_t>(rowBytes);
    record.bitsPerPixel = bitsPerPixel;
    record.topRow = frame.pixels.data() + rowBytes * (height - 1);
    record.frame = 0;
    return true;
}

int64_t FrameTime(const ZPIOutputDesc& desc) {
    if (desc.timeScale <= 0 || desc.frameDuration <= 0) return 0;
    return int64_t{10'000'000} * desc.frameDuration / desc.timeScale;
}

} // namespace zpi
