// Drawing surface of the 2-D graphics stand-in: set-up, clearing, lines, outlines and fills.
#include "outside/gdiplus/Graphics.h"

#include "outside/gdi/Raster.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Brushes.h"
#include "outside/gdiplus/Fonts.h"
#include "outside/gdiplus/Outlines.h"
#include "outside/gdiplus/Paths.h"
#include "outside/gdiplus/Raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gdiplus {
namespace {

// A pixel coordinate, held within 32 bits (coordinates far outside any bitmap stay outside).
int32_t ToPixel(double v) {
    // The clamp comes before the cast because converting a double beyond the int32_t range is
    // undefined in C++. A coordinate of 1e12 becomes INT32_MAX, which is still to the right of any
    // bitmap.
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// Pixels a stroke covers, over a box of the target, so that each is painted once.
class CoverageMask {
public:
    // The box is half open: x1 and y1 lie one past the last column and row. A box whose end is not
    // beyond its start gets a size of 0, so the product never works on a negative size and Empty()
    // reports it.
    CoverageMask(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
        : x0_(x0), y0_(y0), width_(std::max(0, x1 - x0)), height_(std::max(0, y1 - y0)),
          bits_(size_t(width_) * size_t(height_), 0) {}

    int32_t Left() const { return x0_; }
    int32_t Top() const { return y0_; }
    int32_t Right() const { return x0_ + width_; }
    int32_t Bottom() const { return y0_ + height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Points outside the box are dropped silently, and the stroking functions rely on this for
    // pixels that fall just off the target. Setting a pixel twice has no further effect, so
    // segments may overlap.
    void Set(int32_t x, int32_t y) {
        if (x < x0_ || y < y0_ || x >= x0_ + width_ || y >= y0_ + height_) return;
        bits_[size_t(y - y0_) * size_t(width_) + size_t(x - x0_)] = 1;
    }
    // Unlike Set, this does no bounds check; the caller must stay inside the box, as the loops in
    // Paint do.
    bool Get(int32_t x, int32_t y) const {
        return bits_[size_t(y - y0_) * size_t(width_) + size_t(x - x0_)] != 0;
    }

    // Lays the brush over every covered pixel, run by run.
    void Paint(const detail::RasterView& target, const Brush& brush) const {
        // One buffer serves all the runs; it is cleared, not freed, between them.
        std::vector<ARGB> run;
        for (int32_t y = y0_; y < y0_ + height_; ++y) {
            int32_t x = x0_;
            while (x < x0_ + width_) {
                if (!Get(x, y)) {
                    ++x;
                    continue;
                }
                // Gathers neighbouring covered pixels so that one BlendRow call lays them down.
                // With columns 3, 4 and 7 covered, the row gives a run of two from 3 and a run of
                // one from 7. Each colour is asked for at its own pixel, so a patterned brush
                // stays in place across gaps.
                const int32_t start = x;
                run.clear();
                while (x < x0_ + width_ && Get(x, y)) run.push_back(brush.ColourAt(x++, y));
                detail::BlendRow(target, start, y, int32_t(run.size()), run.data());
            }
        }
    }

private:
    int32_t x0_, y0_, width_, height_;
    std::vector<uint8_t> bits_;
};

// Dash and gap lengths in pixels along a figure; an empty pattern is a solid line.
class DashWalker {
public:
    // The pattern is given in multiples of unit, for which Stroke passes the pen width (1 for thin
    // pens). A pattern of 3 and 1 with a unit of 2 gives a dash of 6 pixels, a gap of 2 and a
    // period of 8.
    DashWalker(const std::vector<float>& pattern, double unit) {
        for (float length : pattern) lengths_.push_back(double(length) * unit);
        // An odd pattern is taken twice, so that dashes and gaps alternate over the repeats.
        if (lengths_.size() % 2 == 1) lengths_.insert(lengths_.end(), lengths_.begin(), lengths_.end());
        for (double length : lengths_) period_ += length;
    }
    // True when the point at distance t from the start of the figure lies on a dash.
    bool On(double t) const {
        // The negated comparison also catches a period that is NaN, so fmod never divides by zero
        // and such a pattern draws as solid.
        if (lengths_.empty() || !(period_ > 0.0)) return true;
        double phase = std::fmod(t, period_);
        if (phase < 0.0) phase += period_;
        // Walks the lengths, taking each off the phase; even entries are dashes and odd ones gaps.
        // With lengths 6 and 2, t = 7 leaves 1 after the dash and falls in the gap, while t = 8
        // wraps to phase 0 and starts a new dash. A point exactly on a boundary belongs to the
        // entry that begins there.
        for (size_t i = 0; i < lengths_.size(); ++i) {
            if (phase < lengths_[i]) return i % 2 == 0;
            phase -= lengths_[i];
        }
        // Reached when rounding in the subtractions leaves the phase at or past the last length;
        // that point counts as gap.
        return false;
    }

private:
    std::vector<double> lengths_;
    double period_ = 0.0;
};

// One-pixel-wide segment by steps along its longer axis; `dropLast` leaves out the end pixel
// (the next segment of a closed figure starts there).
void ThinSegment(CoverageMask& mask, const DashWalker& dashes, double ax, double ay, double bx, double by,
                 double startDistance, bool dropLast) {
    // Takes one pixel per step of the longer axis, so the line has no holes. From (2, 5) to (6, 7)
    // the slope is 0.5 along x, and with dropLast the pixels are (2, 5), (3, 6), (4, 6) and (5,
    // 7). startDistance is the length of the figure before this segment, which carries the dash
    // pattern on from the previous one.
    const double dx = bx - ax, dy = by - ay;
    const double length = std::hypot(dx, dy);
    // A segment of no length has no direction and draws nothing; leaving here also keeps the slope
    // from being 0 / 0.
    if (!(length > 0.0) || !std::isfinite(length)) return;
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    const double a0 = alongX ? ax : ay, a1 = alongX ? bx : by;
    const double b0 = alongX ? ay : ax;
    const double slope = alongX ? dy / dx : dx / dy;
    const double major = std::fabs(alongX ? dx : dy);
    // Steps along the major axis, from the first pixel to the last (left out when dropLast),
    // limited to the mask.
    const double first = std::floor(a0 + 0.5), last = std::floor(a1 + 0.5);
    // The mask's right and bottom are one past its end, while the loop below includes its upper
    // limit, hence the - 1.
    const double lo = alongX ? mask.Left() : mask.Top(), hi = (alongX ? mask.Right() : mask.Bottom()) - 1;
    double from = std::min(first, last), to = std::max(first, last);
    // The end pixel is the highest step when the segment runs forwards and the lowest when it runs
    // backwards, so the side to shorten depends on the direction. A segment that starts and ends
    // on the same pixel is left with no steps.
    if (dropLast) {
        if (last >= first)
            to -= 1.0;
        else
            from += 1.0;
    }
    // Limiting the steps first keeps the loop no longer than the mask, even for a line that
    // reaches far outside the bitmap.
    from = std::max(from, lo);
    to = std::min(to, hi);
    for (double m = from; m <= to; m += 1.0) {
        const double minor = std::floor(b0 + (m - a0) * slope + 0.5);
        // Turns the step along the major axis into distance along the segment, which is what
        // dashes are measured in. On a 45 degree line each step counts about 1.414 pixels. The
        // clamp covers the first and last pixels, whose rounded centres can lie slightly beyond
        // the ends.
        const double t = std::clamp(std::fabs(m - a0) * length / major, 0.0, length);
        if (!dashes.On(startDistance + t)) continue;
        // Keeps the value within int32_t for the cast. Stroke's mask never starts below 0, so -1
        // is outside it and Set drops the pixel.
        const double clampedMinor = std::clamp(minor, -1.0, double(INT32_MAX));
        if (alongX)
            mask.Set(int32_t(m), int32_t(clampedMinor));
        else
            mask.Set(int32_t(clampedMinor), int32_t(m));
    }
}

// The normal of a direction, turned so that it points down (or right for vertical normals):
// ties at band edges then fall the same way whichever way the segment runs.
void CanonicalNormal(double ux, double uy, double& nx, double& ny) {
    // A segment running right has the normal (0, 1); one running left gets (0, -1), which is
    // turned to (0, 1). Vertical segments end up with (1, 0) in both directions.
    nx = -uy;
    ny = ux;
    if (ny < 0.0 || (ny == 0.0 && nx < 0.0)) {
        nx = -nx;
        ny = -ny;
    }
}

// A wide segment: centres within half the width of the segment, from its start up to (and for
// `includeEnd` including) its end.
void WideSegment(CoverageMask& mask, const DashWalker& dashes, double ax, double ay, double bx, double by,
                 double width, double startDistance, bool includeEnd) {
    // Tests each pixel of the segment's bounding box by its distance t along the segment and s
    // across it. The band is half open across, so a horizontal line of width 2 at y = 5 covers
    // rows 4 and 5 but not 6, which makes it exactly two pixels thick.
    const double dx = bx - ax, dy = by - ay;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0)) return;
    const double ux = dx / length, uy = dy / length;
    double nx, ny;
    CanonicalNormal(ux, uy, nx, ny);
    const double half = width / 2.0;
    // The box is grown by half the width and cut to the mask, so pixels that cannot be set are not
    // visited. The + 1 on the far sides makes those limits exclusive.
    const int32_t x0 = std::max(mask.Left(), ToPixel(std::floor(std::min(ax, bx) - half)));
    const int32_t x1 = std::min(mask.Right(), ToPixel(std::ceil(std::max(ax, bx) + half) + 1));
    const int32_t y0 = std::max(mask.Top(), ToPixel(std::floor(std::min(ay, by) - half)));
    const int32_t y1 = std::min(mask.Bottom(), ToPixel(std::ceil(std::max(ay, by) + half) + 1));
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            const double px = x - ax, py = y - ay;
            const double t = px * ux + py * uy;
            const double s = px * nx + py * ny;
            // The end is left out for inner segments because the next segment covers t = 0 at the
            // same point and decides there by its own place in the dash pattern.
            if (s < -half || s >= half || t < 0.0 || t > length || (t == length && !includeEnd)) continue;
            if (dashes.On(startDistance + t)) mask.Set(x, y);
        }
    }
}

// The square joint of a wide pen where two segments of a closed figure meet, in the frame of the
// incoming segment.
void WideCorner(CoverageMask& mask, double vx, double vy, double ux, double uy, double width) {
    // WideSegment stops square at its ends, so two sides meeting at a right angle would leave a
    // notch on the outside of the corner; this square of the pen's width around (vx, vy) fills it.
    // (ux, uy) must be a unit vector.
    double nx, ny;
    CanonicalNormal(ux, uy, nx, ny);
    double tx = ux, ty = uy;
    // The direction is turned by the same rule as the normal, so that the half-open edges of the
    // square agree with those of the bands whichever way the figure runs.
    if (ty < 0.0 || (ty == 0.0 && tx < 0.0)) {
        tx = -tx;
        ty = -ty;
    }
    const double half = width / 2.0;
    // A search distance of the full width is enough at any angle: the square's corners lie about
    // 0.71 of the width from its centre.
    const int32_t x0 = std::max(mask.Left(), ToPixel(std::floor(vx - width)));
    const int32_t x1 = std::min(mask.Right(), ToPixel(std::ceil(vx + width) + 1));
    const int32_t y0 = std::max(mask.Top(), ToPixel(std::floor(vy - width)));
    const int32_t y1 = std::min(mask.Bottom(), ToPixel(std::ceil(vy + width) + 1));
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            const double px = x - vx, py = y - vy;
            const double a = px * tx + py * ty, b = px * nx + py * ny;
            if (a >= -half && a < half && b >= -half && b < half) mask.Set(x, y);
        }
    }
}

} // namespace

// A device context still on loan is returned here, which copies its pixels back into the bitmap.
// The bitmap must therefore still exist at this point.
Graphics::~Graphics() {
    if (heldDc_) GiveBackDc();
}

// The device context stays the caller's: it is stored but not deleted by the destructor. Its image
// is looked up here just to validate it; Target() looks it up again for each drawing call.
std::unique_ptr<Graphics> Graphics::FromHDC(gdi::HDC dc, Status* status) {
    gdi::PixelImage image;
    if (!dc || !gdi::GetDCImage(dc, image)) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    std::unique_ptr<Graphics> graphics(new Graphics);
    graphics->dc_ = dc;
    detail::SetStatus(status, Ok);
    return graphics;
}

// While a device context is on loan, drawing is refused. For a bitmap, the loan is a copy whose
// changed pixels are written back later and would overwrite anything drawn meanwhile.
Status Graphics::Busy() const {
    return heldDc_ ? Record(ObjectBusy) : Ok;
}

// Lends a device context for GDI drawing until ReleaseHDC or the destructor. A surface made from a
// device context lends that one itself; a bitmap lends a memory device context holding a 32-bit
// copy of its pixels. One loan at a time is allowed, and *dc is null after any failure that gets
// past the null check.
Status Graphics::GetHDC(gdi::HDC* dc) {
    if (!dc) return Record(InvalidParameter);
    *dc = nullptr;
    if (heldDc_) return Record(ObjectBusy);
    if (dc_) {
        heldDc_ = dc_;
        *dc = dc_;
        return Ok;
    }
    const detail::RasterView view = image_->View();
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = view.width;
    // A negative height makes the section's rows run from the top down, so the copy's first row is
    // at bits and its stride is positive.
    header.height = -view.height;
    header.planes = 1;
    header.bitCount = 32;
    void* bits = nullptr;
    gdi::HBITMAP section = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    if (!section || !bits) return Record(OutOfMemory);
    gdi::HDC memoryDc = gdi::CreateCompatibleDC(nullptr);
    if (!memoryDc) {
        gdi::DeleteObject(section);
        return Record(OutOfMemory);
    }
    // handedOut_ keeps the pixels as they were lent, so that GiveBackDc can tell which ones were
    // changed.
    handedOut_.resize(size_t(view.width) * size_t(view.height));
    const detail::RasterView copy{static_cast<uint8_t*>(bits), view.width, view.height, view.width * 4,
                                  PixelFormat32bppARGB};
    for (int32_t y = 0; y < view.height; ++y) {
        ARGB* row = handedOut_.data() + size_t(y) * size_t(view.width);
        detail::ReadRow(view, 0, y, view.width, row);
        detail::WriteRow(copy, 0, y, view.width, row);
    }
    // The held members are set once every allocation has succeeded, so a failed call leaves no
    // loan behind. The bitmap that was selected before is remembered because it has to be put back
    // before the clean-up.
    heldPrevious_ = gdi::SelectObject(memoryDc, section);
    heldSection_ = section;
    heldDc_ = memoryDc;
    *dc = memoryDc;
    return Ok;
}

// Accepts just the device context now on loan; a second release of it finds heldDc_ null and
// fails.
Status Graphics::ReleaseHDC(gdi::HDC dc) {
    if (!heldDc_ || dc != heldDc_) return Record(InvalidParameter);
    GiveBackDc();
    return Ok;
}

// Ends the loan and must be called with heldDc_ set. For a bitmap it copies the changed pixels
// back, then frees the GDI objects and the snapshot.
void Graphics::GiveBackDc() {
    if (dc_) {
        heldDc_ = nullptr;
        return;
    }
    const detail::RasterView view = image_->View();
    gdi::PixelImage image;
    // The pixels are read back if the image now in the device context still has the bitmap's size;
    // otherwise the rows would not match the snapshot, and the bitmap is left as it was.
    if (gdi::GetDCImage(heldDc_, image) && image.top && image.width == view.width &&
        image.height == view.height) {
        const detail::RasterView copy{image.top, image.width, image.height, image.stride,
                                      PixelFormat32bppARGB};
        std::vector<ARGB> row(static_cast<size_t>(view.width));
        for (int32_t y = 0; y < view.height; ++y) {
            detail::ReadRow(copy, 0, y, view.width, row.data());
            const ARGB* before = handedOut_.data() + size_t(y) * size_t(view.width);
            for (int32_t x = 0; x < view.width; ++x) {
                // Pixels equal to the snapshot are skipped, which preserves the alpha of what was
                // not drawn on. GDI commonly leaves the alpha byte at 0, so changed pixels are
                // made opaque: 0x00000080 is written as 0xFF000080, while an untouched 0x80102030
                // stays half transparent.
                if (row[size_t(x)] == before[x]) continue;
                const ARGB opaque = row[size_t(x)] | 0xFF000000u;
                detail::WriteRow(view, x, y, 1, &opaque);
            }
        }
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a device
    // context, so the earlier one is selected back first.
    gdi::SelectObject(heldDc_, heldPrevious_);
    gdi::DeleteDC(heldDc_);
    gdi::DeleteObject(heldSection_);
    heldDc_ = nullptr;
    heldSection_ = nullptr;
    heldPrevious_ = nullptr;
    handedOut_.clear();
    handedOut_.shrink_to_fit();
}

// Keeps the pointer without taking ownership; the bitmap must outlive the graphics object, since
// each drawing call goes back to it for its pixels.
std::unique_ptr<Graphics> Graphics::FromImage(Bitmap* image, Status* status) {
    if (!image) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    std::unique_ptr<Graphics> graphics(new Graphics);
    graphics->image_ = image;
    detail::SetStatus(status, Ok);
    return graphics;
}

// Passes the status through so that callers can return it in one step. Success does not overwrite
// the stored value, so an earlier failure remains readable after later calls succeed.
Status Graphics::Record(Status status) const {
    if (status != Ok) lastStatus_ = status;
    return status;
}

// Describes the pixels to draw on, looked up afresh each time because another bitmap may have been
// selected into the device context. A view without scan0 means there is nothing to draw on.
detail::RasterView Graphics::Target() const {
    if (image_) return image_->View();
    detail::RasterView view;
    gdi::PixelImage image;
    if (!gdi::GetDCImage(dc_, image) || !image.top) return view;
    switch (image.layout) {
    case gdi::PixelLayout::Index1:
        view.format = PixelFormat1bppIndexed;
        break;
    case gdi::PixelLayout::Index4:
        view.format = PixelFormat4bppIndexed;
        break;
    case gdi::PixelLayout::Index8:
        view.format = PixelFormat8bppIndexed;
        break;
    case gdi::PixelLayout::Rgb555:
        view.format = PixelFormat16bppRGB555;
        break;
    case gdi::PixelLayout::Rgb565:
        view.format = PixelFormat16bppRGB565;
        break;
    case gdi::PixelLayout::Argb1555:
        view.format = PixelFormat16bppARGB1555;
        break;
    case gdi::PixelLayout::Bgr24:
        view.format = PixelFormat24bppRGB;
        break;
    case gdi::PixelLayout::Bgrx32:
        view.format = PixelFormat32bppRGB;
        break;
    case gdi::PixelLayout::Bgra32:
        view.format = PixelFormat32bppARGB;
        break;
    default:
        return view; // no scan0: drawing answers WrongState
    }
    // The view points into dcPalette_, so its palette is good until the next call of Target(),
    // which refills the list. The entries are made opaque, and an image without colours gets a
    // null palette.
    dcPalette_.clear();
    for (uint32_t i = 0; i < image.colourCount; ++i)
        dcPalette_.push_back(
            MakeARGB(255, image.colours[i].red, image.colours[i].green, image.colours[i].blue));
    view.scan0 = image.top;
    view.width = image.width;
    view.height = image.height;
    view.stride = image.stride;
    view.palette = dcPalette_.empty() ? nullptr : dcPalette_.data();
    view.paletteCount = int32_t(dcPalette_.size());
    return view;
}

PixelFormat Graphics::GetTargetFormat() const {
    return Target().format;
}

// A value out of range, InterpolationModeInvalid included, is refused and the current mode stays.
Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return Record(InvalidParameter);
    interpolation_ = mode;
    return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
    if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
        return Record(InvalidParameter);
    textHint_ = hint;
    return Ok;
}

Status Graphics::SetCompositingQuality(CompositingQuality quality) {
    if (quality < CompositingQualityDefault || quality > CompositingQualityAssumeLinear)
        return Record(InvalidParameter);
    compositing_ = quality;
    return Ok;
}

// Replaces pixels instead of blending, so a transparent colour really makes an ARGB bitmap
// transparent. The rows are written at full width without looking at the clip; keep is what the
// clip is handed to.
Status Graphics::Clear(ARGB colour) {
    if (heldDc_) return Busy();
    const detail::RasterView target = Target();
    if (!target.scan0) return Record(WrongState);
    const detail::ClipKeeper keep(target, clipped_, clip_);
    if (keep.Nothing()) return Ok;
    std::vector<ARGB> row(size_t(target.width), colour);
    for (int32_t y = 0; y < target.height; ++y) detail::WriteRow(target, 0, y, target.width, row.data());
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
    return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status Graphics::FillRectangle(const Brush* brush, float x, float y, float width, float height) {
    if (!brush || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height))
        return Record(InvalidParameter);
    // A brush that has already failed passes its own status on to this surface.
    if (brush->GetLastStatus() != Ok) return Record(brush->GetLastStatus());
    if (heldDc_) return Busy();
    const detail::RasterView target = Target();
    if (!target.scan0) return Record(WrongState);
    // An empty or negative size is not an error; it just paints nothing.
    if (!(width > 0.0f) || !(height > 0.0f)) return Ok;
    const detail::ClipKeeper keep(target, clipped_, clip_);
    if (keep.Nothing()) return Ok;
    x *= scaleX_;
    y *= scaleY_;
    width *= scaleX_;
    height *= scaleY_;
    // Centres i with x <= i < x + width.
    const int32_t left = int32_t(std::clamp<double>(std::ceil(double(x)), 0, target.width));
    const int32_t right = int32_t(std::clamp<double>(std::ceil(double(x) + width), 0, target.width));
    const int32_t top = int32_t(std::clamp<double>(std::ceil(double(y)), 0, target.height));
    const int32_t bottom = int32_t(std::clamp<double>(std::ceil(double(y) + height), 0, target.height));
    // Also keeps the size of the run below from wrapping round to a huge unsigned number.
    if (right <= left) return Ok;
    // One run of the row's colours, made once; a solid brush's colour is the same everywhere, so
    // its run is filled once for every row.
    std::vector<ARGB> run(size_t(right - left));
    const bool solid = brush->GetType() == BrushTypeSolidColor;
    if (solid) std::fill(run.begin(), run.end(), brush->ColourAt(left, top));
    for (int32_t row = top; row < bottom; ++row) {
        if (!solid)
            for (int32_t column = left; column < right; ++column)
                run[size_t(column - left)] = brush->ColourAt(column, row);
        detail::BlendRow(target, left, row, int32_t(run.size()), run.data());
    }
    return Ok;
}

// Chooses between two ways of drawing: a smoothing mode with a solid pen fills the line's outline,
// and everything else, a null pen included, goes to Stroke, which also reports the null. The end
// points are scaled but the pen width is taken in device pixels.
Status Graphics::DrawLine(const Pen* pen, float x1, float y1, float x2, float y2) {
    const double points[4] = {double(x1) * scaleX_, double(y1) * scaleY_, double(x2) * scaleX_,
                              double(y2) * scaleY_};
    const bool smooth = smoothing_ == SmoothingModeAntiAlias || smoothing_ == SmoothingModeHighQuality;
    if (!smooth || !pen || !pen->DashPattern().empty()) return Stroke(pen, points, 2, false);
    for (double v : points)
        if (!std::isfinite(v)) return Record(InvalidParameter);
    const double width = double(pen->GetWidth());
    if (!std::isfinite(width) || width < 0.0) return Record(InvalidParameter);
    if (heldDc_) return Busy();
    const detail::RasterView target = Target();
    if (!target.scan0) return Record(WrongState);
    const detail::ClipKeeper keep(target, clipped_, clip_);
    if (keep.Nothing()) return Ok;
    detail::PathOutline outline;
    // A pen thinner than one pixel is widened to one for the outline.
    detail::AppendLineOutline(outline, points[0], points[1], points[2], points[3], std::max(1.0, width));
    detail::FillOutline(target, pen->GetBrush(), outline);
    return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, float x, float y, float width, float height) {
    // Written as a negation so that NaN is refused too. A size of 0 is allowed on one side and
    // gives a line, drawn by the two opposite sides that still have length.
    if (!(width >= 0.0f) || !(height >= 0.0f)) return Record(InvalidParameter);
    const double left = double(x) * scaleX_, top = double(y) * scaleY_;
    const double right = (double(x) + width) * scaleX_, bottom = (double(y) + height) * scaleY_;
    // The corners run from the top left through the top right, which is also the order in which a
    // dash pattern travels.
    const double points[8] = {left, top, right, top, right, bottom, left, bottom};
    return Stroke(pen, points, 4, true);
}

// Common path for lines and rectangles: points holds count pairs of x and y in device pixels, at
// least one pair. The segments are first gathered in a mask and painted at the end, so a
// translucent brush is not laid twice where they overlap.
Status Graphics::Stroke(const Pen* pen, const double* points, int32_t count, bool closed) {
    if (!pen) return Record(InvalidParameter);
    for (int32_t i = 0; i < 2 * count; ++i)
        if (!std::isfinite(points[i])) return Record(InvalidParameter);
    const double width = double(pen->GetWidth());
    if (!std::isfinite(width) || width < 0.0) return Record(InvalidParameter);
    if (pen->GetBrush().GetLastStatus() != Ok) return Record(pen->GetBrush().GetLastStatus());
    if (heldDc_) return Busy();
    const detail::RasterView target = Target();
    if (!target.scan0) return Record(WrongState);
    const detail::ClipKeeper keep(target, clipped_, clip_);
    if (keep.Nothing()) return Ok;

    const bool thin = !(width > 1.0);
    // How far from the points pixels may be covered, with a pixel to spare for rounding. A pen of
    // width 4 over x from 10 to 20 reaches 3 and gives the columns 7 to 23.
    const double reach = thin ? 1.0 : width / 2.0 + 1.0;
    double minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
    for (int32_t i = 1; i < count; ++i) {
        minX = std::min(minX, points[2 * i]);
        maxX = std::max(maxX, points[2 * i]);
        minY = std::min(minY, points[2 * i + 1]);
        maxY = std::max(maxY, points[2 * i + 1]);
    }
    auto clampTo = [](double v, int32_t hi) { return int32_t(std::clamp<double>(v, 0.0, double(hi))); };
    // The box is cut to the target, which is why Paint can write its runs without any check of its
    // own.
    CoverageMask mask(clampTo(std::floor(minX - reach), target.width),
                      clampTo(std::floor(minY - reach), target.height),
                      clampTo(std::ceil(maxX + reach) + 1, target.width),
                      clampTo(std::ceil(maxY + reach) + 1, target.height));
    if (mask.Empty()) return Ok;

    const DashWalker dashes(pen->DashPattern(), thin ? 1.0 : width);
    // A closed figure has one more segment, from the last point back to the first: with four
    // points, i = 3 gives j = 0.
    const int32_t segments = closed ? count : count - 1;
    double distance = 0.0;
    for (int32_t i = 0; i < segments; ++i) {
        const double ax = points[2 * i], ay = points[2 * i + 1];
        const int32_t j = (i + 1) % count;
        const double bx = points[2 * j], by = points[2 * j + 1];
        const double length = std::hypot(bx - ax, by - ay);
        // Inner end points are left to the following segment; just the last segment of an open
        // line draws its own end.
        const bool lastOfOpen = !closed && i == segments - 1;
        if (thin)
            ThinSegment(mask, dashes, ax, ay, bx, by, distance, !lastOfOpen);
        else
            WideSegment(mask, dashes, ax, ay, bx, by, width, distance, lastOfOpen);
        // Added before the corner test, so that the dash is judged at the corner itself. Running
        // on over the whole figure, it lets a dash bend round a corner instead of restarting
        // there.
        distance += length;
        if (!thin && closed && length > 0.0 && dashes.On(distance))
            WideCorner(mask, bx, by, (bx - ax) / length, (by - ay) / length, width);
    }
    mask.Paint(target, pen->GetBrush());
    return Ok;
}

Status Graphics::DrawString(const char16_t* text, int32_t length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush) {
    // A length of -1 is accepted here and handed on to the text layout; anything lower is an
    // error.
    if (!text || !font || !brush || length < -1) return Record(InvalidParameter);
    if (heldDc_) return Busy();
    const detail::RasterView target = Target();
    if (!target.scan0) return Record(WrongState);
    detail::PathOutline outline;
    const Status status =
        detail::AppendTextOutlines(text, length, *font, layout, format, scaleX_, scaleY_, outline);
    if (status != Ok) return Record(status);
    // Without NoClip, a layout rectangle of some width and height also bounds the text.
    bool clipped = clipped_;
    Rect clip = clip_;
    const int32_t flags = format ? format->GetFormatFlags() : 0;
    if (!(flags & StringFormatFlagsNoClip) && layout.Width > 0.0f && layout.Height > 0.0f) {
        // The bounds are rounded outwards, so a layout from 1.2 to 4.2 keeps the pixels 1 to 4
        // whole.
        const double x0 = std::floor(double(layout.X) * scaleX_), y0 = std::floor(double(layout.Y) * scaleY_);
        const double x1 = std::ceil((double(layout.X) + layout.Width) * scaleX_);
        const double y1 = std::ceil((double(layout.Y) + layout.Height) * scaleY_);
        int64_t left = ToPixel(std::min(x0, x1)), top = ToPixel(std::min(y0, y1));
        int64_t right = ToPixel(std::max(x0, x1)), bottom = ToPixel(std::max(y0, y1));
        // Intersects with the clip that was set, working on local copies so that clip_ itself does
        // not change. The sums use 64 bits because a position plus a size can exceed 32.
        if (clipped) {
            left = std::max<int64_t>(left, clip.X);
            top = std::max<int64_t>(top, clip.Y);
            right = std::min<int64_t>(right, int64_t(clip.X) + clip.Width);
            bottom = std::min<int64_t>(bottom, int64_t(clip.Y) + clip.Height);
        }
        clipped = true;
        // Rectangles that do not meet give a negative difference, which becomes a size of 0 and so
        // an empty clip.
        clip = Rect{int32_t(left), int32_t(top), int32_t(std::clamp<int64_t>(right - left, 0, INT32_MAX)),
                    int32_t(std::clamp<int64_t>(bottom - top, 0, INT32_MAX))};
    }
    const detail::ClipKeeper keep(target, clipped, clip);
    if (keep.Nothing()) return Ok;
    detail::FillOutline(target, *brush, outline);
    return Ok;
}

Status Graphics::MeasureCharacterRanges(const char16_t* text, int32_t length, const Font* font,
                                        const RectF& layout, const StringFormat* format, int32_t regionCount,
                                        Region* regions) {
    if (!text || !font || !format || length < -1 || regionCount < 0 || (regionCount > 0 && !regions))
        return Record(InvalidParameter);
    const std::vector<CharacterRange>& ranges = format->MeasurableRanges();
    // The caller must pass exactly as many regions as the format has ranges; region r receives the
    // cells of range r.
    if (size_t(regionCount) != ranges.size()) return Record(InvalidParameter);
    std::vector<detail::PlacedGlyph> placed;
    const Status status = detail::PlaceText(text, length, *font, layout, format, scaleX_, scaleY_, &placed);
    if (status != Ok) return Record(status);
    for (int32_t r = 0; r < regionCount; ++r) {
        // The end is computed in 64 bits, since a first unit plus a length may pass INT32_MAX.
        const int64_t first = ranges[size_t(r)].First, end = first + ranges[size_t(r)].Length;
        std::vector<RectF> cells;
        for (const detail::PlacedGlyph& glyph : placed) {
            // Keeps glyphs that share at least one text unit with the range. A glyph of two units
            // starting at 4 is included by a range that holds just unit 5.
            if (glyph.firstUnit + glyph.units <= first || glyph.firstUnit >= end) continue;
            // World coordinates: the placement is in device pixels under the scale.
            cells.push_back(RectF{float(glyph.x / scaleX_), float(glyph.lineTop / scaleY_),
                                  float(glyph.advance / scaleX_), float(glyph.lineHeight / scaleY_)});
        }
        regions[r].SetRects(std::move(cells));
    }
    return Ok;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
    if (!brush || !path) return Record(InvalidParameter);
    if (heldDc_) return Busy();
    const detail::RasterView target = Target();
    if (!target.scan0) return Record(WrongState);
    const detail::ClipKeeper keep(target, clipped_, clip_);
    if (keep.Nothing()) return Ok;
    // Without a scale the path's own outline is used and no copy is made.
    if (scaleX_ == 1.0f && scaleY_ == 1.0f) {
        detail::FillOutline(target, *brush, path->Outline());
        return Ok;
    }
    detail::PathOutline scaled = path->Outline();
    for (detail::OutlinePiece& piece : scaled.pieces) {
        // Scales a copy, leaving the path as it is for later use under another scale. Coordinates
        // are rounded to the nearest whole number, halves away from zero: 5 at a scale of 1.5
        // becomes 8.
        for (int64_t& x : piece.xs) x = int64_t(std::llround(double(x) * scaleX_));
        for (int64_t& y : piece.ys) y = int64_t(std::llround(double(y) * scaleY_));
    }
    detail::FillOutline(target, *brush, scaled);
    return Ok;
}

// The rectangle is stored as given, in device pixels, so ScaleTransform does not affect it. A
// negative size becomes 0, which clips everything away; clipped_ is what tells such an empty clip
// from having none.
Status Graphics::SetClipRectI(int32_t x, int32_t y, int32_t width, int32_t height, CombineMode mode) {
    if (mode != CombineModeReplace) return Record(NotImplemented);
    clipped_ = true;
    clip_ = Rect{x, y, std::max(0, width), std::max(0, height)};
    return Ok;
}

Status Graphics::ResetClip() {
    clipped_ = false;
    clip_ = Rect{};
    return Ok;
}

// Multiplies into the current scale, so 2 followed by 1.5 gives 3. The product is what gets
// checked, before either factor is stored, so a refused call changes nothing. Zero is refused
// because MeasureCharacterRanges divides by the scale.
Status Graphics::ScaleTransform(float scaleX, float scaleY) {
    const float x = scaleX_ * scaleX, y = scaleY_ * scaleY;
    if (!std::isfinite(x) || !std::isfinite(y) || x == 0.0f || y == 0.0f) return Record(InvalidParameter);
    scaleX_ = x;
    scaleY_ = y;
    return Ok;
}

// Setting the factors to exactly 1 also brings back FillPath's direct route.
Status Graphics::ResetTransform() {
    scaleX_ = 1.0f;
    scaleY_ = 1.0f;
    return Ok;
}

// DrawLine reads this mode; Stroke and the outline fills of text and paths do not depend on it.
Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return Record(InvalidParameter);
    smoothing_ = mode;
    return Ok;
}

} // namespace gdiplus
