// A pixel block that a painter reads: a bevel's two-byte distance image, a soft shadow's blurred
// coverage, a stack painter's mask. Owns its pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyphs {

class CImage {
public:
    CImage() = default;
    // width × height pixels of bytesPerPixel bytes, zero-filled. Throws std::bad_alloc.
    CImage(int32_t w, int32_t h, int32_t bytes)
        : pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0) * size_t(bytes > 0 ? bytes : 0)),
          byteSize(uint32_t(pixels.size())), width(w), height(h), bytesPerPixel(bytes) {}
    virtual ~CImage() = default;
    CImage(const CImage&) = default;
    CImage& operator=(const CImage&) = default;

    std::vector<uint8_t> pixels; // rows of width × bytesPerPixel bytes, top row first
    uint32_t byteSize = 0;
    int32_t width = 0, height = 0; // margins included
    int32_t keep = 0;              // 1 once a character cache holds it: painters do not delete it
    int32_t bytesPerPixel = 1;
    int32_t marginX = 0, marginY = 0;
};

// Deletes the image unless a cache keeps it.
inline void ReleaseImage(CImage* image) {
    if (image != nullptr && image->keep == 0) delete image;
}

} // namespace glyphs
