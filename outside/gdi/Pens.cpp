// Pens and lines of the GDI stand-in: the pen table, each dc's pen, mix mode and position, and line
// drawing onto the dc's bitmap.
#include "outside/gdi/Pens.h"

#include "outside/gdi/DcTable.h"
#include "outside/gdi/Fail.h"
#include "outside/gdi/PixelValues.h"
#include "outside/win32/LastError.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gdi {
namespace {

// Keeps pens and per-dc line state in one table behind one mutex, and rasterises lines and shapes
// onto a dc's bitmap. Pen handles are table ids cast to pointers, looked up and not dereferenced.
// Line calls lock the table and fetch the dc's state through StateOf; LineTo gets its pixels from
// LinePixels and combines them with the target through Mix. Closed shapes become regions for
// PaintShape, which copies pen and mode under the lock and paints with the same Mix. The mutex is
// not recursive, so code that calls other public functions here, such as Polyline, must not hold
// it.
struct Pen {
    int32_t width = 1;
    uint32_t colour = 0;        // 0x00BBGGRR
    bool patterned = false;     // draws with rows instead of colour
    bool null = false;          // draws nothing
    uint8_t rows[8] = {};       // most significant bit leftmost; 1 bits in the background colour
    // Keeps a pen in one dc at a time. It mirrors LineState::pen, so both sides have to change
    // together under the lock.
    uintptr_t selectedInto = 0; // id of the dc it is selected into, 0 for none
};

// What a dc keeps for lines; a dc gets its entry on first use.
struct LineState {
    uintptr_t pen = 0; // 0: the initial black pen
    int32_t mode = kR2CopyPen;
    Point position;
};

// Pens by id and the line state of dcs by their handle's id. Pen ids count up and are never
// reused. The dcs' own table belongs to Gdi.cpp; entries of deleted dcs are dropped now and then.
class PenTable {
public:
    std::mutex mutex;
    // Ids start above 0, so 0 is never a key and can stand for the initial pen.
    uintptr_t next = 0x10000;
    std::unordered_map<uintptr_t, Pen> pens;
    std::unordered_map<uintptr_t, LineState> dcs;

    // The line state of a live dc, made on first use; null for a bad dc. Holds the lock.
    LineState* StateOf(HDC dc) {
        PixelImage image;
        if (!dc || !GetDCImage(dc, image)) return nullptr;
        const uintptr_t id = reinterpret_cast<uintptr_t>(dc);
        auto found = dcs.find(id);
        if (found != dcs.end()) return &found->second;
        // The sweep runs just before a new entry is added to a table of 64 or more. If all those
        // dcs are live nothing is dropped and the table simply grows.
        if (dcs.size() >= 64) DropDeletedDcs();
        return &dcs[id];
    }

private:
    void DropDeletedDcs() {
        for (auto it = dcs.begin(); it != dcs.end();) {
            PixelImage image;
            if (GetDCImage(reinterpret_cast<HDC>(it->first), image)) {
                ++it;
                continue;
            }
            // A pen left selected in a deleted dc is released here, so that it can be selected
            // elsewhere. The lookup fails harmlessly for id 0 or a pen deleted earlier.
            auto pen = pens.find(it->second.pen);
            if (pen != pens.end()) pen->second.selectedInto = 0;
            // erase answers the next iterator, which is why the loop header has no increment.
            it = dcs.erase(it);
        }
    }
};

PenTable& Table() {
    static PenTable table;
    return table;
}

// The binary mix of pen and target values: mode - 1 is a truth table indexed by pen bit * 2 +
// target bit.
uint32_t Mix(int32_t mode, uint32_t pen, uint32_t target) {
    const uint32_t table = uint32_t(mode - 1);
    uint32_t result = 0;
    if (table & 1) result |= ~pen & ~target;
    if (table & 2) result |= ~pen & target;
    if (table & 4) result |= pen & ~target;
    if (table & 8) result |= pen & target;
    return result;
}

// The pixels of a line, each once, within the image.
std::vector<Point> LinePixels(Point from, Point to, int32_t width, int32_t imageWidth, int32_t imageHeight) {
    std::vector<Point> pixels;
    // Widened to 64 bits because the difference of two int32_t coordinates can overflow 32 bits.
    const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    if (width <= 1) {
        // One pixel per step along the longer axis; the end point is left out.
        const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
        // With from equal to to, steps is 0 and the loop never runs, so the division by 2 * steps
        // cannot divide by zero.
        for (int64_t i = 0; i < steps; ++i) {
            // Adding steps with the sign of dx before the truncating division rounds to the
            // nearest pixel, halves away from the start. From (0, 0) to (4, 2), steps is 4 and y
            // runs 0, 1, 1, 2, giving (0, 0), (1, 1), (2, 1), (3, 2).
            const int64_t x = from.x + (2 * i * dx + (dx >= 0 ? steps : -steps)) / (2 * steps);
            const int64_t y = from.y + (2 * i * dy + (dy >= 0 ? steps : -steps)) / (2 * steps);
            if (x >= 0 && y >= 0 && x < imageWidth && y < imageHeight)
                pixels.push_back({int32_t(x), int32_t(y)});
        }
        return pixels;
    }
    // Centres within half the width of the segment: a band with round ends.
    const double half = width / 2.0;
    const double length = std::hypot(double(dx), double(dy));
    // A segment of length 0 has no direction; (1, 0) is used instead, which avoids dividing by
    // zero and still yields a dot.
    const double ux = length > 0 ? dx / length : 1.0, uy = length > 0 ? dy / length : 0.0;
    double nx = -uy, ny = ux;
    // The band test below includes one edge and excludes the other. Turning the normal to point
    // down, or right for a vertical line, makes the result the same whichever end the line starts
    // from. With width 2 along y = 5, rows 4 and 5 are covered in both directions.
    if (ny < 0.0 || (ny == 0.0 && nx < 0.0)) {
        nx = -nx;
        ny = -ny;
    }
    // The segment's bounding box grown by half the width, cut to the image; x1 and y1 are
    // exclusive. Visiting the box once keeps each pixel single, which XOR modes depend on.
    const int64_t x0 = std::max<int64_t>(0, int64_t(std::floor(std::min(from.x, to.x) - half)));
    const int64_t x1 = std::min<int64_t>(imageWidth, int64_t(std::ceil(std::max(from.x, to.x) + half)) + 1);
    const int64_t y0 = std::max<int64_t>(0, int64_t(std::floor(std::min(from.y, to.y) - half)));
    const int64_t y1 = std::min<int64_t>(imageHeight, int64_t(std::ceil(std::max(from.y, to.y) + half)) + 1);
    for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
            const double px = double(x - from.x), py = double(y - from.y);
            // t is the distance along the segment and s the signed distance across it.
            const double t = px * ux + py * uy, s = px * nx + py * ny;
            bool inside = t >= 0.0 && t <= length && s >= -half && s < half;
            if (!inside) {
                const double ex = double(x - to.x), ey = double(y - to.y);
                // Pixels outside the band still count within half a width of either end, which
                // makes the round ends. Squared distances avoid a square root.
                inside = px * px + py * py < half * half || ex * ex + ey * ey < half * half;
            }
            if (inside) pixels.push_back({int32_t(x), int32_t(y)});
        }
    }
    return pixels;
}

} // namespace

HPEN CreatePen(int32_t style, int32_t width, uint32_t colour) {
    if ((style != kPsSolid && style != kPsNull) || width < 0)
        return Fail<HPEN>(win32::kErrorInvalidParameter, nullptr);
    if (CreationRefused()) return nullptr;
    PenTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t id = table.next++;
    Pen made;
    made.width = width;
    // The top byte is dropped so that only the three colour bytes are kept.
    made.colour = colour & 0x00FFFFFFu;
    made.null = style == kPsNull;
    table.pens.emplace(id, made);
    return reinterpret_cast<HPEN>(id);
}

HPEN ExtCreatePen(uint32_t style, uint32_t width, const LogBrush* brush, uint32_t count,
                  const uint32_t* styles) {
    // The other style bits are ignored: 0x00010200 passes, since its type bits are 0x00010000 and
    // its low four bits are 0. A negative width arrives as a value above INT32_MAX and is refused.
    // The null test on brush must come before its style is read.
    if ((style & 0x000F0000u) != kPsGeometric || (style & 0xFu) != uint32_t(kPsSolid) || !brush ||
        count != 0 || styles || width > uint32_t(INT32_MAX) ||
        (brush->style != kBsSolid && brush->style != kBsPattern))
        return Fail<HPEN>(win32::kErrorInvalidParameter, nullptr);
    Pen made;
    made.width = int32_t(width);
    made.colour = brush->colour & 0x00FFFFFFu;
    if (brush->style == kBsPattern) {
        // A temporary brush is made only to read the pattern as eight rows, and is deleted whether
        // or not that worked. The pen keeps its own copy of the rows, so it does not depend on the
        // caller's brush afterwards.
        HBRUSH copy = CreateBrushIndirect(brush);
        BrushDescription description;
        const bool described = copy && DescribeBrush(copy, &description);
        if (copy) DeleteObject(copy);
        if (!described) return nullptr;
        made.patterned = true;
        std::copy(std::begin(description.rows), std::end(description.rows), made.rows);
    } else if (CreationRefused()) {
        return nullptr;
    }
    PenTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t id = table.next++;
    table.pens.emplace(id, made);
    return reinterpret_cast<HPEN>(id);
}

HPEN SelectObject(HDC dc, HPEN pen) {
    PenTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    LineState* state = table.StateOf(dc);
    const uintptr_t id = reinterpret_cast<uintptr_t>(pen);
    auto found = table.pens.find(id);
    const uintptr_t dcId = reinterpret_cast<uintptr_t>(dc);
    // A null pen is accepted and goes back to the initial pen; an unknown non-null one is refused.
    // The checks come before any change, so a failure leaves the selection as it was.
    if (!state || (pen && found == table.pens.end())) return Fail<HPEN>(win32::kErrorInvalidHandle, nullptr);
    if (found != table.pens.end() && found->second.selectedInto != 0 && found->second.selectedInto != dcId)
        return Fail<HPEN>(win32::kErrorInvalidParameter, nullptr);
    const uintptr_t previous = state->pen;
    auto old = table.pens.find(previous);
    // The old pen is released before the new one is marked. When the same pen is selected again,
    // the opposite order would leave it marked as free while still in use.
    if (old != table.pens.end()) old->second.selectedInto = 0;
    state->pen = pen ? id : 0;
    if (found != table.pens.end()) found->second.selectedInto = dcId;
    return reinterpret_cast<HPEN>(previous);
}

bool DeleteObject(HPEN pen) {
    PenTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.pens.find(reinterpret_cast<uintptr_t>(pen));
    if (found == table.pens.end()) return Fail(win32::kErrorInvalidHandle, false);
    if (found->second.selectedInto != 0) {
        // Still selected: refused unless that dc is gone.
        PixelImage image;
        // The entry of a deleted dc can linger until the next sweep, so the mark alone does not
        // prove the pen is in use; the dc itself is asked. The lingering entry may keep this id,
        // which is harmless because ids are not reused.
        if (GetDCImage(reinterpret_cast<HDC>(found->second.selectedInto), image))
            return Fail(win32::kErrorInvalidParameter, false);
    }
    table.pens.erase(found);
    return true;
}

int32_t SetROP2(HDC dc, int32_t mode) {
    PenTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    LineState* state = table.StateOf(dc);
    if (!state) return Fail(win32::kErrorInvalidHandle, 0);
    // Mix reads mode - 1 as a four-bit table, so modes outside 1 to 16 must not be stored.
    if (mode < kR2Black || mode > kR2White) return Fail(win32::kErrorInvalidParameter, 0);
    const int32_t previous = state->mode;
    state->mode = mode;
    return previous;
}

int32_t GetROP2(HDC dc) {
    PenTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    LineState* state = table.StateOf(dc);
    if (!state) return Fail(win32::kErrorInvalidHandle, 0);
    return state->mode;
}

bool MoveToEx(HDC dc, int32_t x, int32_t y, Point* previous) {
    PenTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    LineState* state = table.StateOf(dc);
    if (!state) return Fail(win32::kErrorInvalidHandle, false);
    if (previous) *previous = state->position;
    state->position = {x, y};
    return true;
}

bool LineTo(HDC dc, int32_t x, int32_t y) {
    PenTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    LineState* state = table.StateOf(dc);
    PixelImage image;
    if (!state || !GetDCImage(dc, image)) return Fail(win32::kErrorInvalidHandle, false);
    Pen pen;
    // Id 0 is not in the table, so the initial pen is simply the default Pen: black and one pixel
    // wide.
    if (auto found = table.pens.find(state->pen); found != table.pens.end()) pen = found->second;
    const Point from = state->position;
    // The position moves before the layout is checked, so it advances even when nothing can be
    // drawn.
    state->position = {x, y};
    const detail::PixelValues values(image);
    if (!values.Drawable()) return true;
    const uint32_t penValue = values.FromColour(pen.colour);
    const uint32_t zeros = pen.patterned ? values.FromColour(GetTextColor(dc)) : penValue;
    const uint32_t ones = pen.patterned ? values.FromColour(GetBkColor(dc)) : penValue;
    const uint32_t mask = values.ColourMask();
    // A dc with a clip region draws only the line's pixels inside it.
    std::vector<Rect> clip;
    // A dc without a clip region differs from one whose region is empty: the first draws
    // everywhere, the second has no rectangles and draws nothing.
    const bool clipped = detail::ClipDeviceRectangles(dc, clip);
    const auto visible = [&](const Point& p) {
        return !clipped || std::any_of(clip.begin(), clip.end(), [&](const Rect& r) {
            return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
        });
    };
    for (const Point& p : LinePixels(from, {x, y}, pen.width, image.width, image.height)) {
        if (!visible(p)) continue;
        const uint32_t old = values.Read(p.x, p.y);
        // The pattern is tied to device coordinates, not to the line's start, so neighbouring
        // lines match up. A row of 0x80 gives the ones value at x = 0, 8, 16 and zeros between.
        const uint32_t value = pen.patterned && ((pen.rows[p.y & 7] >> (7 - (p.x & 7))) & 1) ? ones : zeros;
        const uint32_t mixed = Mix(state->mode, value, old) & mask;
        // Bits outside the mask, such as alpha, keep the target's value. For kR2Not on a 4-bit
        // index 3, the inverted value is cut to 12.
        values.Write(p.x, p.y, (old & ~mask) | mixed);
    }
    return true;
}

// One-pixel segments leave out their end point and the next one starts there, so a joint is drawn
// once: (0, 0), (3, 0), (3, 3) draws (3, 0) once and leaves out (3, 3).
bool Polyline(HDC dc, const Point* points, int32_t count) {
    if (!points || count < 2) return Fail(win32::kErrorInvalidParameter, false);
    Point kept;
    if (!MoveToEx(dc, points[0].x, points[0].y, &kept)) return false;
    for (int32_t i = 1; i < count; ++i) LineTo(dc, points[i].x, points[i].y);
    MoveToEx(dc, kept.x, kept.y, nullptr);
    return true;
}

namespace {

// Paints a shape region: its inside with the brush and its outline band with the pen, both through
// the dc's mix.
bool PaintShape(HDC dc, HRGN shape) {
    PixelImage image;
    if (!shape || !GetDCImage(dc, image)) return Fail(win32::kErrorInvalidHandle, false);
    Pen pen;
    int32_t mode = kR2CopyPen;
    {
        PenTable& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        LineState* state = table.StateOf(dc);
        if (!state) return Fail(win32::kErrorInvalidHandle, false);
        if (auto found = table.pens.find(state->pen); found != table.pens.end()) pen = found->second;
        mode = state->mode;
    }
    // With band 0 the inner region stays a full copy of the shape, so the brush fills it to the
    // edge.
    const int32_t band = pen.null || pen.width == 0 ? 0 : std::max(pen.width, 1);
    HRGN inner = CreateRectRgn(0, 0, 0, 0);
    HRGN moved = CreateRectRgn(0, 0, 0, 0);
    bool made = inner && moved && CombineRgn(inner, shape, nullptr, kRgnCopy) != 0;
    // Intersecting the shape with copies of itself shifted by the band in four directions shrinks
    // it from every side. A rectangle 0 to 10 with band 2 meets 2 to 12 and -2 to 8, leaving 2 to
    // 8. With band 5 nothing is left and the outline covers the whole shape.
    const int32_t moves[4][2] = {{band, 0}, {-band, 0}, {0, band}, {0, -band}};
    for (const auto& move : moves) {
        if (!made || band == 0) break;
        CombineRgn(moved, shape, nullptr, kRgnCopy);
        OffsetRgn(moved, move[0], move[1]);
        CombineRgn(inner, inner, moved, kRgnAnd);
    }
    std::vector<Rect> insideRects, outlineRects;
    if (made) {
        CombineRgn(moved, shape, inner, kRgnDiff);
        made = detail::DeviceRectangles(dc, inner, insideRects) &&
               detail::DeviceRectangles(dc, moved, outlineRects);
    }
    if (inner) DeleteObject(inner);
    if (moved) DeleteObject(moved);
    if (!made) return false;
    const detail::PixelValues values(image);
    if (!values.Drawable()) return true;
    BrushDescription brush;
    DescribeBrush(SelectedBrush(dc), &brush);
    const uint32_t solid = values.FromColour(brush.colour);
    const uint32_t zeros = values.FromColour(GetTextColor(dc));
    const uint32_t ones = values.FromColour(GetBkColor(dc));
    const uint32_t penValue = values.FromColour(pen.patterned ? GetTextColor(dc) : pen.colour);
    const uint32_t mask = values.ColourMask();
    const auto each = [&](const std::vector<Rect>& rectangles, auto value) {
        // Rectangles are cut to the image here because Read and Write do no bounds checks.
        for (const Rect& r : rectangles)
            for (int32_t y = std::max(0, r.top); y < std::min(image.height, r.bottom); ++y)
                for (int32_t x = std::max(0, r.left); x < std::min(image.width, r.right); ++x) {
                    const uint32_t old = values.Read(x, y);
                    values.Write(x, y, (old & ~mask) | (Mix(mode, value(x, y), old) & mask));
                }
    };
    if (brush.style != kBsNull)
        each(insideRects, [&](int32_t x, int32_t y) {
            if (brush.style != kBsPattern) return solid;
            return (brush.rows[y & 7] >> (7 - (x & 7))) & 1 ? ones : zeros;
        });
    if (band > 0) each(outlineRects, [&](int32_t, int32_t) { return penValue; });
    return true;
}

} // namespace

bool Ellipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Corners as wide and high as the whole rectangle meet in the middle and leave no straight
    // edges, which makes the ellipse.
    HRGN shape = CreateRoundRectRgn(left, top, right, bottom, right - left, bottom - top);
    const bool done = PaintShape(dc, shape);
    if (shape) DeleteObject(shape);
    return done;
}

bool RoundRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
               int32_t height) {
    HRGN shape = CreateRoundRectRgn(left, top, right, bottom, width, height);
    const bool done = PaintShape(dc, shape);
    if (shape) DeleteObject(shape);
    return done;
}

bool Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    HRGN shape = CreateRectRgn(left, top, right, bottom);
    const bool done = PaintShape(dc, shape);
    if (shape) DeleteObject(shape);
    return done;
}

} // namespace gdi
