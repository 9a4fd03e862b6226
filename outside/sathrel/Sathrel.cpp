// The software DV codec over the DV codec module's encoding, with wider pictures scaled to 720
// pixels by the scaler library.
#include "outside/sathrel/Sathrel.h"

#include "outside/tembrel/Tembrel.h"
#include "outside/vivezudadev/mcdvd/Mcdvd.h"

#include <cstddef>
#include <new>
#include <vector>

namespace {

constexpr int32_t kDvWidth = 720;

int32_t RowBytes(int32_t width) {
    return (2 * width + 3) & ~3;
}

} // namespace

extern "C" int32_t SoftCodecEncodeDV(const gdi::BitmapInfoHeader* header, const void* pixels, void* frame) {
    if (header == nullptr || pixels == nullptr || frame == nullptr) return sathrel::kErrorNullArgument;
    const int32_t width = header->width;
    const int32_t height = header->height;
    if ((header->size & 0xFFFF) < sizeof(gdi::BitmapInfoHeader)) return sathrel::kErrorPictureSize;
    if (header->compression != sathrel::kCompressionYuy2 || header->bitCount != 16)
        return sathrel::kErrorPictureFormat;
    if ((width != 720 && width != 856 && width != 1024) || (height != 480 && height != 576))
        return sathrel::kErrorPictureSize;
    const int32_t frameBytes = height == 480 ? mcdvd::kFrameBytes525 : mcdvd::kFrameBytes625;
    const void* picture = pixels;
    std::vector<uint8_t> scaled;
    if (width != kDvWidth) {
        try {
            scaled.resize(std::size_t(RowBytes(kDvWidth)) * std::size_t(height));
        } catch (const std::bad_alloc&) {
            return mcdvd::kErrorCodec;
        }
        const int32_t result =
            Tembrel(0, tembrel::kCodeYuyv, pixels, RowBytes(width), width, height, tembrel::kCodeYuyv,
                    scaled.data(), RowBytes(kDvWidth), kDvWidth, height, 0, 1);
        if (result != 0) return mcdvd::kErrorCodec;
        picture = scaled.data();
    }
    return mcdvd_compress(picture, RowBytes(kDvWidth), frame, frameBytes, kDvWidth, height, 0, 0,
                          tembrel::kCodeYuyv, 0, 0);
}
