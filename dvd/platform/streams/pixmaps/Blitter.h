// The blitter: copies a rectangle of one surface into a rectangle of another, scaled, flipped or turned;
// draws a surface into a device context; fills a media sample from a surface.
#pragma once

#include "dvd/platform/base/geometry/Rectangles.h"
#include "outside/gdi/Gdi.h"

#include <cstdint>

namespace dshow {
struct MediaType;
class MediaSample;
} // namespace dshow

namespace gdiplus {
class Graphics;
}

namespace TesmarSurface {

class BaseSurface;

// Transforms: where the source's upper-left, upper-right and lower-left corners go in a target
// rectangle (x, y, w, h).
inline constexpr int32_t kBlitNone = 0;                 // (x, y), (x + w, y), (x, y + h)
inline constexpr int32_t kBlitFlipVertical = 1;         // (x, y + h), (x + w, y + h), (x, y)
inline constexpr int32_t kBlitQuarterClockwise = 2;     // (x + w, y), (x + w, y + h), (x, y)
inline constexpr int32_t kBlitHalfTurn = 3;             // (x + w, y + h), (x, y + h), (x + w, y)
inline constexpr int32_t kBlitQuarterAnticlockwise = 4; // (x, y + h), (x, y), (x + w, y + h)

// Holds a transform (0 at construction) and an interpolation quality (1 at construction). A
// blitter is a short-lived object of one thread; callers make one on the stack per operation.
class BaseBlitter {
public:
    BaseBlitter() = default;
    BaseBlitter(const BaseBlitter&) = delete;
    BaseBlitter& operator=(const BaseBlitter&) = delete;
    virtual ~BaseBlitter();

    // Blit with this transform and quality for the one call; both are restored afterwards, also
    // when the blit throws (the exception passes on).
    virtual void BlitWith(BaseSurface* target, BaseSurface* source, const PixelRect& targetRect,
                          const PixelRect& sourceRect, int32_t transform, int32_t quality) = 0;
    // The same with the transform only.
    virtual void BlitTransformed(BaseSurface* target, BaseSurface* source, const PixelRect& targetRect,
                                 const PixelRect& sourceRect, int32_t transform) = 0;
    // Copies the source rectangle into the target rectangle with the current transform.
    virtual void Blit(BaseSurface* target, BaseSurface* source, const PixelRect& targetRect,
                      const PixelRect& sourceRect) = 0;

    int32_t GetTransform() const { return transform_; }
    int32_t GetQuality() const { return quality_; }

protected:
    int32_t transform_ = kBlitNone;
    int32_t quality_ = 1;
};

// The blitter over the 2-D graphics stand-in: the target surface's graphics draws the source
// surface's bitmap (both WinSurface views of their memory), so pixels are resampled and laid over
// the target as that graphics does. A surface without such a view (no memory, or a format the
// graphics has no counterpart for) draws nothing and reports nothing. (The fast software scaler
// that a flag could enable is not here: nothing ever sets the flag.)
class WinBlitter : public BaseBlitter {
public:
    WinBlitter();
    ~WinBlitter() override;

    void BlitWith(BaseSurface* target, BaseSurface* source, const PixelRect& targetRect,
                  const PixelRect& sourceRect, int32_t transform, int32_t quality) override;
    void BlitTransformed(BaseSurface* target, BaseSurface* source, const PixelRect& targetRect,
                         const PixelRect& sourceRect, int32_t transform) override;
    // Both surfaces are locked for the call; the source rectangle is in source pixels. Transforms
    // other than 0 to 4 draw nothing. Surfaces that are null or not WinSurfaces throw KV_X 'KVer' 1.
    void Blit(BaseSurface* target, BaseSurface* source, const PixelRect& targetRect,
              const PixelRect& sourceRect) override;
    // Draws the source's (left, top, right - left, bottom - top) into the target rectangle of the
    // bitmap selected into dc, with the default interpolation. A bad dc draws nothing.
    virtual void BlitToDC(gdi::HDC dc, BaseSurface* source, const PixelRect& targetRect,
                          const gdi::Rect& sourceRect);
    // Fills the sample from the source, in the media type's size, format and row order (see the
    // source file). Throws KV_X 'KVer' 1 for a null argument, a media type without a readable
    // video header, or a sample whose buffer is missing or smaller than width x bytes per pixel
    // x height.
    virtual void CopyToMediaSample(dshow::MediaSample* sample, const dshow::MediaType* type,
                                   BaseSurface* source);
    // Sets the graphics' interpolation mode from the quality (InterpolationForQuality of the GDI+
    // pixmaps: 2 low quality ... 8 high-quality bicubic, any other the default).
    virtual void SetInterpolation(gdiplus::Graphics* graphics, int32_t quality) const;
};

} // namespace TesmarSurface
