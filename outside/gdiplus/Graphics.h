// Drawing surface of the 2-D graphics stand-in: a graphics on a bitmap or on a device context
// draws images, lines, rectangles and fills into the pixels it targets, and measures text.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gdiplus {

class Bitmap;
class Brush;
class CachedBitmap;
class Font;
class GraphicsPath;
class Pen;
class Region;
class StringFormat;
namespace detail {
struct RasterView;
}

// Coordinates are device pixels. The world transform (a scale) applies to text and paths only;
// shapes and images are placed in device pixels. Aliased shapes are sampled without anti-aliasing at
// pixel centres, which lie on integer coordinates: a fill of (x, y, w, h) covers the pixels
// whose centres lie in [x, x + w) x [y, y + h). Images map whole pixel areas, so that drawing a
// picture at its own size copies it pixel for pixel. Colours are laid over the target by their
// alpha. Every operation answers a status and records a status other than Ok as the last
// status. A graphics draws into memory it does not own: the bitmap (or the device context's
// bitmap) must outlive it. The clip rectangle (when set) bounds every drawing call, Clear
// included. Text and paths are rendered as FreeType outlines to coverage (anti-aliased) and laid
// over the target by the brush's alpha times the coverage. One thread at a time.
class Graphics {
public:
    // A graphics on the bitmap's pixels. Null (status InvalidParameter) for a null bitmap.
    // Indexed bitmaps are drawn into by the nearest colour-table entry.
    static std::unique_ptr<Graphics> FromImage(Bitmap* image, Status* status = nullptr);

    // A graphics on the pixels of the bitmap selected into a memory dc, drawn in place (a DIB
    // section's 32-bit pixels are taken as blue, green, red, alpha). Whatever bitmap the dc holds
    // at each call is drawn into; one whose layout cannot be drawn (2 bits, bit-field masks)
    // makes drawing answer WrongState. Null (status InvalidParameter) for a bad dc.
    static std::unique_ptr<Graphics> FromHDC(gdi::HDC dc, Status* status = nullptr);

    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    // Sets every pixel to the colour, alpha included, without blending.
    Status Clear(ARGB colour);

    // Draws the source rectangle of `image` (in its pixels; srcUnit must be UnitPixel or
    // UnitWorld, else NotImplemented) into the destination rectangle, resampled with the
    // interpolation mode. A negative source width or height mirrors the picture. The parts of
    // the source rectangle outside the image are not drawn.
    Status DrawImage(Bitmap* image, const Rect& dest, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, Unit srcUnit);
    Status DrawImage(Bitmap* image, const RectF& dest, float srcX, float srcY, float srcWidth,
                     float srcHeight, Unit srcUnit);
    // As above into the parallelogram whose first three corners are the destinations of the
    // source's upper-left, upper-right and lower-left corners; `count` must be 3.
    Status DrawImage(Bitmap* image, const Point* destPoints, int32_t count, int32_t srcX, int32_t srcY,
                     int32_t srcWidth, int32_t srcHeight, Unit srcUnit);
    Status DrawImage(Bitmap* image, const PointF* destPoints, int32_t count, float srcX, float srcY,
                     float srcWidth, float srcHeight, Unit srcUnit);
    // The whole image at its own size with its upper-left corner at (x, y).
    Status DrawImage(Bitmap* image, int32_t x, int32_t y);
    // The cached picture at its own size with its upper-left corner at (x, y).
    Status DrawCachedBitmap(const CachedBitmap* cached, int32_t x, int32_t y);

    // A straight line between the points, both ends included, with flat ends; dashed when the
    // pen has a dash pattern.
    Status DrawLine(const Pen* pen, float x1, float y1, float x2, float y2);
    // The outline of the rectangle: the pen is centred on its edges, which run from x to
    // x + width and y to y + height (so a one-pixel pen covers width + 1 columns).
    Status DrawRectangle(const Pen* pen, float x, float y, float width, float height);
    Status FillRectangle(const Brush* brush, float x, float y, float width, float height);
    Status FillRectangle(const Brush* brush, const RectF& rect);

    // Lays the text out in the layout rectangle as drawing would and gives the box it fills.
    // `length` -1 means up to the terminating zero. A layout width of 0 means no wrapping and a
    // layout height of 0 no height limit. See Fonts.h for the layout rules.
    Status MeasureString(const char16_t* text, int32_t length, const Font* font, const RectF& layout,
                         const StringFormat* format, RectF* box, int32_t* codepointsFitted = nullptr,
                         int32_t* linesFilled = nullptr);

    // Draws the text laid out as MeasureString lays it out; each line is placed in the layout
    // width by the alignment, its start and baseline on whole device pixels (so a glyph at an
    // integer origin has the coverage FreeType's own gray render of it gives), then the
    // advances follow without rounding. Glyph outlines are scaled by the world transform about
    // the device origin. Without StringFormatFlagsNoClip, a layout rectangle of some width and
    // height also clips the text. Unpaired surrogates draw the face's missing glyph; no unit past
    // `length` is read.
    Status DrawString(const char16_t* text, int32_t length, const Font* font, const RectF& layout,
                      const StringFormat* format, const Brush* brush);
    // One region per measurable character range of the format (regionCount must equal their
    // count, else InvalidParameter): the cells (advance x line height) of the range's units as
    // DrawString places them, in device pixels. Ranges past the text give empty regions.
    Status MeasureCharacterRanges(const char16_t* text, int32_t length, const Font* font, const RectF& layout,
                                  const StringFormat* format, int32_t regionCount, Region* regions);
    // Fills the path's outlines (non-zero winding) with coverage, through the world transform.
    Status FillPath(const Brush* brush, const GraphicsPath* path);

    // Replaces the clip by the rectangle (other modes answer NotImplemented). A rectangle of no
    // width or height clips everything away; one beyond the target is cut to it.
    Status SetClipRectI(int32_t x, int32_t y, int32_t width, int32_t height,
                        CombineMode mode = CombineModeReplace);
    // No clip: the whole target.
    Status ResetClip();
    bool IsClipped() const { return clipped_; }
    Rect GetClipRect() const { return clip_; }
    // Multiplies the world transform by a scale (non-finite or zero factors: InvalidParameter).
    Status ScaleTransform(float scaleX, float scaleY);
    Status ResetTransform();
    float GetScaleX() const { return scaleX_; }
    float GetScaleY() const { return scaleY_; }
    // AntiAlias (and HighQuality) makes DrawLine cover the line's rectangle with anti-aliasing;
    // the other modes keep the aliased pixel-centre sampling.
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return smoothing_; }

    // A GDI device context for drawing into the same pixels with GDI calls, until ReleaseHDC;
    // meanwhile every other drawing call of this graphics answers ObjectBusy. A graphics on a dc
    // hands out that dc. A graphics on a bitmap hands out a memory dc holding a 32-bit copy of
    // the picture; ReleaseHDC writes back the pixels GDI changed (as opaque colours) and deletes
    // the dc. ObjectBusy when a dc is already out, OutOfMemory when none can be made.
    Status GetHDC(gdi::HDC* dc);
    // Gives back the dc of GetHDC; InvalidParameter for any other dc. The destructor gives back
    // a dc still out.
    Status ReleaseHDC(gdi::HDC dc);

    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return interpolation_; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return textHint_; }
    Status SetCompositingQuality(CompositingQuality quality);
    CompositingQuality GetCompositingQuality() const { return compositing_; }

    // The pixel format of the pixels drawn into.
    PixelFormat GetTargetFormat() const;
    Status GetLastStatus() const { return lastStatus_; }

private:
    Graphics() = default;
    Status Record(Status status) const;
    detail::RasterView Target() const;
    Status DrawImageParallelogram(Bitmap* image, const double corners[6], double srcX, double srcY,
                                  double srcWidth, double srcHeight, Unit srcUnit);
    Status Stroke(const Pen* pen, const double* points, int32_t count, bool closed);

    Status Busy() const;
    void GiveBackDc();

    bool clipped_ = false;
    Rect clip_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    SmoothingMode smoothing_ = SmoothingModeDefault;

    Bitmap* image_ = nullptr;             // the bitmap drawn into, or null for a graphics on a dc
    gdi::HDC dc_ = nullptr;               // the dc drawn into, or null for a graphics on a bitmap
    mutable std::vector<ARGB> dcPalette_; // the colour table of the dc's bitmap as ARGB
    gdi::HDC heldDc_ = nullptr;           // the dc handed out by GetHDC
    gdi::HBITMAP heldSection_ = nullptr;  // its bitmap, for a graphics on a bitmap
    gdi::HGDIOBJ heldPrevious_ = nullptr; // what the held dc had selected before
    std::vector<ARGB> handedOut_;         // the picture as it was handed out
    InterpolationMode interpolation_ = InterpolationModeBilinear;
    TextRenderingHint textHint_ = TextRenderingHintSystemDefault;
    CompositingQuality compositing_ = CompositingQualityDefault;
    mutable Status lastStatus_ = Ok;
};

} // namespace gdiplus
