// Cached bitmaps of the 2-D graphics stand-in: a picture prepared once for fast repeated drawing.
#pragma once

#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gdiplus {

class Bitmap;
class Graphics;

// A copy of a bitmap's pixels as straight ARGB, made for one graphics and drawn at its own size
// by Graphics::DrawCachedBitmap. Independent of the bitmap once made.
class CachedBitmap {
public:
    // Null (status InvalidParameter) without a bitmap or a graphics.
    static std::unique_ptr<CachedBitmap> Create(Bitmap* bitmap, Graphics* graphics, Status* status = nullptr);

    CachedBitmap(const CachedBitmap&) = delete;
    CachedBitmap& operator=(const CachedBitmap&) = delete;
    ~CachedBitmap();

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    // Row y of the picture, width pixels.
    const ARGB* Row(int32_t y) const { return pixels_.data() + size_t(y) * size_t(width_); }

private:
    CachedBitmap() = default;

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<ARGB> pixels_;
};

} // namespace gdiplus
