// The blitter: surface-to-surface copies with transforms, drawing into a device context, and filling media
// samples, through the 2-D graphics stand-in.
#include "dvd/platform/streams/pixmaps/Blitter.h"

#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/MediaTypes.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/dshow/MediaSample.h"
#include "outside/dshow/MediaType.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace TesmarSurface {
namespace {

// Holds a surface locked for a scope.
class SurfaceLock {
public:
    explicit SurfaceLock(BaseSurface* surface) : surface_(surface) { surface_->Lock(); }
    ~SurfaceLock() { surface_->Unlock(); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    BaseSurface* surface_;
};

// The Windows views of a surface; KV_X 'KVer' 1 for a null surface or one without them.
WinSurface* Views(BaseSurface* surface) {
    auto* views = dynamic_cast<WinSurface*>(surface);
    if (!views) ThrowKVErr(kErrOutOfMemory);
    return views;
}

// Holds a source's bitmap and a target's graphics for a scope.
class DrawingViews {
public:
    DrawingViews(WinSurface* target, WinSurface* source)
        : target_(target), source_(source), graphics_(target->AcquireGraphics()),
          bitmap_(source->AcquireBitmap()) {}
    ~DrawingViews() {
        source_->ReleaseBitmap();
        target_->ReleaseGraphics();
    }
    DrawingViews(const DrawingViews&) = delete;
    DrawingViews& operator=(const DrawingViews&) = delete;

    gdiplus::Graphics* Graphics() const { return graphics_; }
    gdiplus::Bitmap* Bitmap() const { return bitmap_; }

private:
    WinSurface* target_;
    WinSurface* source_;
    gdiplus::Graphics* graphics_;
    gdiplus::Bitmap* bitmap_;
};

// The target corners of a transform; false for an unknown transform.
bool CornersFor(int32_t transform, const PixelRect& r, gdiplus::Point corners[3]) {
    const int32_t x = r.left, y = r.top, right = r.left + r.width, bottom = r.top + r.height;
    switch (transform) {
    case kBlitNone:
        corners[0] = {x, y}, corners[1] = {right, y}, corners[2] = {x, bottom};
        return true;
    case kBlitFlipVertical:
        corners[0] = {x, bottom}, corners[1] = {right, bottom}, corners[2] = {x, y};
        return true;
    case kBlitQuarterClockwise:
        corners[0] = {right, y}, corners[1] = {right, bottom}, corners[2] = {x, y};
        return true;
    case kBlitHalfTurn:
        corners[0] = {right, bottom}, corners[1] = {x, bottom}, corners[2] = {right, y};
        return true;
    case kBlitQuarterAnticlockwise:
        corners[0] = {x, bottom}, corners[1] = {x, y}, corners[2] = {right, bottom};
        return true;
    default:
        return false;
    }
}

// Sets members for one call and puts the old values back however the call ends.
class Restore {
public:
    Restore(int32_t& member, int32_t value) : member_(member), old_(member) { member_ = value; }
    ~Restore() { member_ = old_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    int32_t& member_;
    int32_t old_;
};

} // namespace

BaseBlitter::~BaseBlitter() = default;

WinBlitter::WinBlitter() = default;

WinBlitter::~WinBlitter() = default;

void WinBlitter::BlitWith(BaseSurface* target, BaseSurface* source, const PixelRect& targetRect,
                          const PixelRect& sourceRect, int32_t transform, int32_t quality) {
    Restore keepTransform(transform_, transform);
    Restore keepQuality(quality_, quality);
    Blit(target, source, targetRect, sourceRect);
}

void WinBlitter::BlitTransformed(BaseSurface* target, BaseSurface* source, const PixelRect& targetRect,
                                 const PixelRect& sourceRect, int32_t transform) {
    Restore keepTransform(transform_, transform);
    Blit(target, source, targetRect, sourceRect);
}

void WinBlitter::Blit(BaseSurface* target, BaseSurface* source, const PixelRect& targetRect,
                      const PixelRect& sourceRect) {
    WinSurface* to = Views(target);
    WinSurface* from = Views(source);
    SurfaceLock lockTarget(to);
    SurfaceLock lockSource(from);
    const DrawingViews views(to, from);
    if (!views.Graphics() || !views.Bitmap()) return;
    SetInterpolation(views.Graphics(), quality_);
    // Drawing statuses are recorded by the graphics and not acted on.
    if (transform_ == kBlitNone) {
        (void)views.Graphics()->DrawImage(
            views.Bitmap(),
            gdiplus::Rect{targetRect.left, targetRect.top, targetRect.width, targetRect.height},
            sourceRect.left, sourceRect.top, sourceRect.width, sourceRect.height, gdiplus::UnitPixel);
        return;
    }
    gdiplus::Point corners[3];
    if (!CornersFor(transform_, targetRect, corners)) return;
    (void)views.Graphics()->DrawImage(views.Bitmap(), corners, 3, sourceRect.left, sourceRect.top,
                                      sourceRect.width, sourceRect.height, gdiplus::UnitPixel);
}

void WinBlitter::BlitToDC(gdi::HDC dc, BaseSurface* source, const PixelRect& targetRect,
                          const gdi::Rect& sourceRect) {
    WinSurface* from = Views(source);
    std::unique_ptr<gdiplus::Graphics> graphics = gdiplus::Graphics::FromHDC(dc);
    gdiplus::Bitmap* bitmap = from->AcquireBitmap();
    if (graphics && bitmap) {
        (void)graphics->DrawImage(
            bitmap, gdiplus::Rect{targetRect.left, targetRect.top, targetRect.width, targetRect.height},
            sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left,
            sourceRect.bottom - sourceRect.top, gdiplus::UnitPixel);
    }
    from->ReleaseBitmap();
}

// The sample gets |height| rows of width x (media bit count / 8) bytes, packed without padding.
// A positive media height (rows bottom-up) fills the sample from its last row upward. The source
// is used as it is when its format is the media format (or a 32-bit source with alpha meets a
// 32-bit media type without); otherwise it is first blitted, whole, into a temporary top-down
// surface of the media size and format, turned upside down when the media height is positive
// (so such a sample holds the source's row k in its row k).
// Rows are copied as one block when the sample's step equals the picture's stride; otherwise row
// by row. At most the picture's row length and height are copied, and at most the sample's row.
void WinBlitter::CopyToMediaSample(dshow::MediaSample* sample, const dshow::MediaType* type,
                                   BaseSurface* source) {
    if (!sample || !type || !source) ThrowKVErr(kErrOutOfMemory);
    int32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    if (!GetMediaTypeVideoSize(*type, width, height, bitCount) || width < 0 || height == INT32_MIN)
        ThrowKVErr(kErrOutOfMemory);
    const int32_t working = -height;
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);

    const SurfaceFormat targetFormat = SurfaceFormatFromMediaType(type);
    BaseSurface* picture = source;
    std::unique_ptr<BaseSurface> temporary;
    const bool usable =
        targetFormat == source->GetFormat() ||
        (source->GetFormat() == SurfaceFormat::Bgra32 && targetFormat == SurfaceFormat::Bgrx32);
    if (!usable) {
        temporary = std::make_unique<WinSurface>(width, working, targetFormat, nullptr, 0, kSurfaceNew);
        const PixelRect to{0, 0, width, int32_t(rows)};
        const PixelRect from{0, 0, source->GetWidth(), source->GetHeight()};
        if (working < 0) {
            BlitTransformed(temporary.get(), source, to, from, kBlitFlipVertical);
        } else {
            Blit(temporary.get(), source, to, from);
        }
        picture = temporary.get();
    }

    uint8_t* buffer = nullptr;
    if (sample->GetPointer(&buffer) != dshow::kOk || !buffer) ThrowKVErr(kErrOutOfMemory);
    const int64_t step = int64_t(bitCount / 8) * width;
    const int64_t length = step * rows;
    if (length > sample->GetSize()) ThrowKVErr(kErrOutOfMemory);

    SurfaceLock lockPicture(picture);
    const int64_t stride = picture->GetStride();
    uint8_t* row0 = picture->GetRowPointer(0);
    const int64_t rowLength = int64_t(picture->GetWidth()) * (picture->GetBitsPerPixel() / 8);
    uint8_t* first = working < 0 ? buffer + (rows - 1) * step : buffer;
    const int64_t sampleStep = working < 0 ? -step : step;
    (void)sample->SetActualDataLength(int32_t(length));

    const int64_t copyRows = std::min<int64_t>(rows, picture->GetHeight());
    const int64_t copyBytes = std::min(rowLength, step);
    if (!row0 || copyRows <= 0 || copyBytes <= 0) return;
    if (sampleStep == stride) {
        const int64_t magnitude = stride < 0 ? -stride : stride;
        uint8_t* lowTarget = sampleStep < 0 ? first + (copyRows - 1) * sampleStep : first;
        const uint8_t* lowSource = stride < 0 ? row0 + (copyRows - 1) * stride : row0;
        std::memcpy(lowTarget, lowSource, size_t((copyRows - 1) * magnitude + copyBytes));
        return;
    }
    for (int64_t i = 0; i < copyRows; ++i)
        std::memcpy(first + i * sampleStep, row0 + i * stride, size_t(copyBytes));
}

void WinBlitter::SetInterpolation(gdiplus::Graphics* graphics, int32_t quality) const {
    if (graphics)
        (void)graphics->SetInterpolationMode(gdiplus::InterpolationMode(InterpolationForQuality(quality)));
}

} // namespace TesmarSurface
