// The pen, lines, rectangles, ovals and polygons of the current port.
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/CopyBits.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/RegionDrawing.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Pens.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Draws lines, rectangles, ovals and polygons into the current port, qd.thePort, through GDI. The
// pen setters store their state in the port and mirror it into the dc: PenPat selects a brush,
// PenMode sets the line mix and _MoveTo the position. Level and upright lines become pattern
// blocks, slanted ones use a short-lived geometric pen, and polygons are painted through a
// temporary region. The Fill routines borrow the pen pattern for one call of the matching Paint
// routine. While a region or polygon is being recorded, _LineTo hands its points to the record and
// draws nothing.
constexpr int32_t kFarthestCoordinate = 32000;
// The 16-bit size and the four 16-bit sides of the box come before the first point: 2 + 8 bytes.
constexpr int16_t kPolygonHeaderBytes = 10;
// Room for ten more points of 4 bytes.
constexpr Size kPolygonGrowth = 40;

int32_t ClampCoordinate(int32_t value) {
    return std::clamp(value, -kFarthestCoordinate, kFarthestCoordinate);
}

bool IsXorMode(int16_t mode) {
    return mode == 2 || mode == 10;
}

// The block-transfer operation of pattern fills: pattern invert for modes 2 and 10, else copy.
uint32_t PatternOperation(int16_t mode) {
    return IsXorMode(mode) ? gdi::kPatInvert : gdi::kPatCopy;
}

// The line mix of the xor modes.
int32_t XorMix() {
    if (!elvast::toolbox::UseSafeXorMode()) return gdi::kR2NotXorPen;
    return elvast::toolbox::RunningOnWindows95() ? gdi::kR2Not : gdi::kR2XorPen;
}

// A pattern block of the pen's mode with the port's pattern brush, its corners clamped.
void PatternBlock(GrafPort& port, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    gdi::HDC dc = elvast::toolbox::PortDc(port);
    if (dc == nullptr) return;
    left = ClampCoordinate(left);
    top = ClampCoordinate(top);
    right = ClampCoordinate(right);
    bottom = ClampCoordinate(bottom);
    // Right and bottom are exclusive, so a pen of width or height 0 gives an empty block and draws
    // nothing. The test follows the clamping, which can bring two far edges together: 33000 and
    // 34000 both become 32000.
    if (right <= left || bottom <= top) return;
    gdi::PatBlt(dc, left, top, right - left, bottom - top, PatternOperation(port.pnMode));
}

// The pen pattern in the shared pattern bitmap, as the descriptor of a pattern brush.
bool PatternDescriptor(const GrafPort& port, gdi::LogBrush& descriptor) {
    gdi::HBITMAP bitmap = elvast::toolbox::PatternBitmap();
    if (bitmap == nullptr) return false;
    // SetBitmapBits takes rows padded to 16 bits, so the second byte of each row stays zero.
    uint8_t words[16] = {};
    for (int32_t row = 0; row < 8; ++row) words[2 * row] = port.pnPat.pat[row];
    gdi::SetBitmapBits(bitmap, sizeof words, words);
    descriptor.style = gdi::kBsPattern;
    descriptor.colour = 0;
    descriptor.pattern = bitmap;
    return true;
}

// A geometric pen of the pen width with the pattern brush selected into dc for the lifetime of the
// object (modes 2 and 10 keep the dc's own pen). On Windows 95 a refused pen is made once more for
// the stroke; without one nothing is drawn.
class PatternPen {
public:
    PatternPen(GrafPort& port, gdi::HDC dc) : dc_(dc) {
        // In the xor modes the object is usable with pen_ still null, which also tells the
        // destructor that there is nothing to put back.
        if (IsXorMode(port.pnMode)) {
            usable_ = true;
            return;
        }
        gdi::LogBrush descriptor;
        if (!PatternDescriptor(port, descriptor)) return;
        // Only the horizontal pen size sets the width of a slanted line; a negative one becomes 0.
        const uint32_t width = uint32_t(std::max<int16_t>(port.pnSize.h, 0));
        pen_ = elvast::toolbox::ExtCreatePenRetrying(gdi::kPsGeometric | gdi::kPsSolid, width, &descriptor, 0,
                                                     nullptr);
        if (pen_ == nullptr && elvast::toolbox::RunningOnWindows95())
            pen_ = gdi::ExtCreatePen(gdi::kPsGeometric | gdi::kPsSolid, width, &descriptor, 0, nullptr);
        if (pen_ == nullptr) return;
        previous_ = gdi::SelectObject(dc_, pen_);
        usable_ = true;
    }
    ~PatternPen() {
        if (pen_ == nullptr) return;
        // The former pen goes back first, because GDI does not delete a pen that is still selected
        // in a dc.
        gdi::SelectObject(dc_, previous_);
        gdi::DeleteObject(pen_);
    }
    // A copy would put the former pen back and delete the same pen a second time.
    PatternPen(const PatternPen&) = delete;
    PatternPen& operator=(const PatternPen&) = delete;
    bool Usable() const { return usable_; }

private:
    // Borrowed from the port; it has to stay valid until the destructor has run.
    gdi::HDC dc_;
    gdi::HPEN pen_ = nullptr;
    gdi::HPEN previous_ = nullptr;
    bool usable_ = false;
};

// Appends (v, h) to the polygon being recorded, growing it by 40 bytes when it is full, and widens
// its box. False without memory.
bool RecordPolygonPoint(Handle polygon, int16_t h, int16_t v) {
    auto* record = reinterpret_cast<MacPolygon*>(*polygon);
    const Size used = record->polySize;
    // A polygon from OpenPoly has 14 bytes, 10 of them used, so the first point fits. The second
    // finds 14 used, needs 18 and grows the handle to 54, enough for 11 points in all.
    if (GetHandleSize(polygon) < used + Size(sizeof(Point))) {
        SetHandleSize(polygon, GetHandleSize(polygon) + kPolygonGrowth);
        if (GetHandleSize(polygon) < used + Size(sizeof(Point))) return false;
        // Resizing may move the block, so the address taken before it can no longer be used.
        record = reinterpret_cast<MacPolygon*>(*polygon);
    }
    const Point point{v, h};
    // polySize doubles as the offset of the next free byte and moves on by 4 with each point.
    std::memcpy(reinterpret_cast<uint8_t*>(record) + used, &point, sizeof point);
    record->polySize = int16_t(used + Size(sizeof point));
    record->polyBBox.top = std::min(record->polyBBox.top, v);
    record->polyBBox.left = std::min(record->polyBBox.left, h);
    record->polyBBox.bottom = std::max(record->polyBBox.bottom, v);
    record->polyBBox.right = std::max(record->polyBBox.right, h);
    return true;
}

int32_t PolygonPointCount(PolyHandle polygon) {
    if (polygon == nullptr || *polygon == nullptr) return 0;
    // A polySize of 22 gives (22 - 10) / 4 = 3 points; a size below the header gives 0, not a
    // negative count.
    return std::max(0, ((*polygon)->polySize - kPolygonHeaderBytes) / int32_t(sizeof(Point)));
}

// The polygon's points as a platform region (alternate fill), through a point array from NewPtr;
// null when either cannot be made.
gdi::HRGN PolygonRegion(PolyHandle polygon) {
    const int32_t count = PolygonPointCount(polygon);
    if (count < 2) return nullptr;
    Ptr memory = NewPtr(Size(count * sizeof(gdi::Point)));
    if (memory == nullptr) return nullptr;
    auto* points = reinterpret_cast<gdi::Point*>(memory);
    // Read after NewPtr, so that the address holds even if the allocation moved the polygon's
    // block.
    const uint8_t* from = reinterpret_cast<const uint8_t*>(*polygon) + kPolygonHeaderBytes;
    for (int32_t i = 0; i < count; ++i) {
        Point point;
        std::memcpy(&point, from + i * sizeof point, sizeof point);
        points[i] = gdi::Point{ClampCoordinate(point.h), ClampCoordinate(point.v)};
    }
    gdi::HRGN region = elvast::toolbox::CreatePolygonRgnRetrying(points, count, gdi::kAlternate);
    // The region keeps its own outline, so the array can go at once, whether or not the region was
    // made.
    DisposePtr(memory);
    return region;
}

// Runs draw with the pen state saved and the pattern set, then puts the state back.
template <typename Draw> void WithPattern(const Pattern* pattern, Draw draw) {
    if (qd.thePort == nullptr || pattern == nullptr) return;
    // The saved state covers location, size, mode and pattern, so draw may change any of these. It
    // has to return normally, since the state is put back by a plain call and not by a destructor.
    PenState saved;
    GetPenState(&saved);
    PenPat(pattern);
    draw();
    SetPenState(&saved);
}

} // namespace

void PenPat(const Pattern* pattern) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || pattern == nullptr) return;
    // A local copy, so that the substitution below leaves the caller's pattern alone.
    Pattern chosen = *pattern;
    // A 1-bit offscreen colour port gets light gray in place of gray. The port stores the
    // substitute, so GetPenState reports light gray as well.
    if (elvast::toolbox::IsColourPort(*port) && port->notAWindow && port->colour.portPixMap != nullptr &&
        (*port->colour.portPixMap)->pixelSize == 1 && std::memcmp(&chosen, &qd.gray, sizeof chosen) == 0)
        chosen = qd.ltGray;
    const bool changed = std::memcmp(&port->pnPat, &chosen, sizeof chosen) != 0;
    port->pnPat = chosen;
    // An unchanged pattern keeps its brush. A port that has no brush yet goes on, so that one is
    // made even when pnPat already held these bytes.
    if (!changed && port->patternBrush != nullptr) return;
    gdi::HBITMAP bitmap = elvast::toolbox::PatternBitmap();
    if (bitmap == nullptr) return;
    uint8_t words[16] = {}; // each row a 16-bit word, the pattern byte first
    for (int32_t row = 0; row < 8; ++row) words[2 * row] = chosen.pat[row];
    gdi::SetBitmapBits(bitmap, sizeof words, words);
    gdi::LogBrush descriptor;
    descriptor.style = gdi::kBsPattern;
    descriptor.pattern = bitmap;
    gdi::HBRUSH brush = elvast::toolbox::CreateBrushIndirectRetrying(&descriptor);
    if (brush == nullptr) return;
    gdi::HBRUSH old = static_cast<gdi::HBRUSH>(port->patternBrush);
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    // Selecting the new brush takes the old one out of the dc, which has to happen before the
    // delete, as GDI does not delete a selected brush.
    gdi::HBRUSH displaced = dc != nullptr ? gdi::SelectObject(dc, brush) : nullptr;
    if (old != nullptr) gdi::DeleteObject(old);
    // What the first pattern brush displaces is the dc's own brush: kept to be given back when the
    // port lets go of the dc, not deleted.
    if (displaced != nullptr && displaced != old) {
        if (port->savedBrush == kNoSavedObject)
            port->savedBrush = displaced;
        else
            gdi::DeleteObject(displaced);
    }
    port->patternBrush = brush;
}

void PenSize(int16_t width, int16_t height) {
    if (qd.thePort == nullptr) return;
    // Point holds the vertical value first, so the height comes before the width.
    qd.thePort->pnSize = Point{height, width};
}

// Modes 0 to 4 share their mix with 8 to 12. Another mode, such as 32, leaves the dc's mix as it
// was but is still stored in pnMode, where PaintRect looks for it.
void PenMode(int16_t mode) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    int32_t mix = 0;
    switch (mode) {
    case 0:
    case 8:
        mix = gdi::kR2CopyPen;
        break;
    case 1:
    case 9:
        mix = gdi::kR2MergePen;
        break;
    case 2:
    case 10:
        mix = XorMix();
        break;
    case 3:
    case 11:
        mix = gdi::kR2NotMaskPen;
        break;
    case 4:
    case 12:
        mix = gdi::kR2NotCopyPen;
        break;
    default:
        break;
    }
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (mix != 0 && dc != nullptr) gdi::SetROP2(dc, mix);
    port->pnMode = mode;
    if (IsXorMode(mode)) {
        const Pattern black{};
        // With GDI's default colours zero bits paint black, and a pattern invert with black
        // changes nothing on the screen. An all-zero pattern is therefore replaced by eight bytes
        // of 0xFF. PenPat does not call back into PenMode, so this ends after one round.
        if (std::memcmp(&port->pnPat, &black, sizeof black) == 0) {
            Pattern inverse;
            for (int32_t i = 0; i < 8; ++i) inverse.pat[i] = uint8_t(~port->pnPat.pat[i]);
            PenPat(&inverse);
        }
    }
}

void PenNormal() {
    PenMode(8);
    PenSize(1, 1);
    PenPat(&qd.black);
}

void HidePen() {
    // pnVis counts the hides still open; OpenPoly adds one and ClosePoly takes it away again.
    if (qd.thePort != nullptr) ++qd.thePort->pnVis;
}

void ShowPen() {
    // The count stops at 0, so a surplus ShowPen cannot cancel a later HidePen.
    if (qd.thePort != nullptr && qd.thePort->pnVis > 0) --qd.thePort->pnVis;
}

void GetPen(Point* location) {
    if (qd.thePort != nullptr && location != nullptr) *location = qd.thePort->pnLoc;
}

void GetPenState(PenState* state) {
    const GrafPort* port = qd.thePort;
    if (port == nullptr || state == nullptr) return;
    state->pnLoc = port->pnLoc;
    state->pnSize = port->pnSize;
    state->pnMode = port->pnMode;
    state->pnPat = port->pnPat;
}

void SetPenState(const PenState* state) {
    if (qd.thePort == nullptr || state == nullptr) return;
    const PenState copy = *state;
    PenSize(copy.pnSize.h, copy.pnSize.v);
    _MoveTo(copy.pnLoc.h, copy.pnLoc.v);
    // The pattern has to come after the mode: PenMode may invert an all-zero pattern when it
    // enters an xor mode, and the last call then puts the saved one back.
    PenMode(copy.pnMode);
    PenPat(&copy.pnPat);
}

void _MoveTo(int16_t h, int16_t v) {
    // During region recording the point goes to the recorder alone; pnLoc and the dc stay where
    // they were.
    if (elvast::toolbox::IsRecordingRegion()) {
        elvast::toolbox::RecordRegionPoint(h, v);
        return;
    }
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    // The port keeps the exact location and only the dc's position is clamped: h = 32500 is stored
    // as 32500 while the dc moves to 32000.
    port->pnLoc = Point{v, h};
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc != nullptr) gdi::MoveToEx(dc, ClampCoordinate(h), ClampCoordinate(v), nullptr);
}

void Move(int16_t dh, int16_t dv) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    // The step is added to pnLoc and not to the dc's position, which may have been clamped.
    port->pnLoc = Point{int16_t(port->pnLoc.v + dv), int16_t(port->pnLoc.h + dh)};
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc != nullptr)
        gdi::MoveToEx(dc, ClampCoordinate(port->pnLoc.h), ClampCoordinate(port->pnLoc.v), nullptr);
}

void _LineTo(int16_t h, int16_t v) {
    if (elvast::toolbox::IsRecordingRegion()) {
        elvast::toolbox::RecordRegionPoint(h, v);
        return;
    }
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    const int32_t fromH = port->pnLoc.h, fromV = port->pnLoc.v;
    const int32_t dh = h - fromH, dv = v - fromV;
    // Line drawing in an xor mode sets its mix afresh. An oldMix of 0 means that there is nothing
    // to restore, as SetROP2 also returns 0 when it fails.
    const int32_t oldMix = IsXorMode(port->pnMode) && dc != nullptr ? gdi::SetROP2(dc, XorMix()) : 0;
    // Only the end point is recorded, so a triangle made of one move and three lines gives three
    // points.
    if (port->polySave != nullptr) {
        RecordPolygonPoint(port->polySave, h, v);
    } else if (dh == 0 || dv == 0) {
        // The pen hangs to the right of and below its location, so a straight line is a block
        // longer by the pen's size. From (10, 20) to (50, 20) with a pen 2 wide and 3 high it
        // covers 10 to 52 across and 20 to 23 down. Starting at the smaller end gives the same
        // block when the line runs backwards.
        const int32_t width = port->pnSize.h, height = port->pnSize.v;
        // A line of no length paints one dot of the pen's size; FrameOval builds its outline from
        // these.
        if (dh == 0 && dv == 0)
            PatternBlock(*port, fromH, fromV, fromH + width, fromV + height);
        else if (dh == 0)
            PatternBlock(*port, fromH, std::min<int32_t>(fromV, v), fromH + width,
                         std::min<int32_t>(fromV, v) + std::abs(dv) + height);
        else
            PatternBlock(*port, std::min<int32_t>(fromH, h), fromV,
                         std::min<int32_t>(fromH, h) + std::abs(dh) + width, fromV + height);
        // PatBlt does not move the dc's position, so it is done by hand here; LineTo in the other
        // branch moves it by itself.
        if (dc != nullptr) gdi::MoveToEx(dc, ClampCoordinate(h), ClampCoordinate(v), nullptr);
    } else if (dc != nullptr) {
        // The pen is selected for this branch only and is gone again before the mix is restored.
        const PatternPen pen(*port, dc);
        if (pen.Usable()) {
            gdi::MoveToEx(dc, ClampCoordinate(fromH), ClampCoordinate(fromV), nullptr);
            gdi::LineTo(dc, ClampCoordinate(h), ClampCoordinate(v));
        }
    }
    port->pnLoc = Point{v, h};
    if (oldMix != 0) gdi::SetROP2(dc, oldMix);
}

void Line(int16_t dh, int16_t dv) {
    if (qd.thePort == nullptr) return;
    // Going through _LineTo makes relative lines follow the same recording rules as absolute ones.
    _LineTo(int16_t(qd.thePort->pnLoc.h + dh), int16_t(qd.thePort->pnLoc.v + dv));
}

void EMUL_PolyLine(int16_t count, const Point* points) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || points == nullptr || count <= 0) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    // A single point draws nothing but still moves the pen.
    if (dc != nullptr && count >= 2) {
        // Every point, in an array sized to the count.
        std::vector<gdi::Point> line(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            line[size_t(i)] = gdi::Point{ClampCoordinate(points[i].h), ClampCoordinate(points[i].v)};
        // The line starts at the first point of the array, not at the pen's location.
        const PatternPen pen(*port, dc);
        if (pen.Usable()) gdi::Polyline(dc, line.data(), count);
    }
    // Polyline neither uses nor moves the dc's position, so the port and the dc are both brought
    // to the last point here.
    _MoveTo(points[count - 1].h, points[count - 1].v);
}

void MacFrameRect(const Rect* rect) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr) return;
    const int32_t left = ClampCoordinate(rect->left), top = ClampCoordinate(rect->top);
    const int32_t right = ClampCoordinate(rect->right), bottom = ClampCoordinate(rect->bottom);
    const int32_t w = port->pnSize.h, h = port->pnSize.v;
    // The top and bottom strips take the corners and the side strips lie between them. In a
    // rectangle at least two pens wide and high no pixel is painted twice, which matters in the
    // xor modes, where a second pass would undo the first. For 0 to 10 with a 1 by 1 pen the sides
    // cover rows 1 to 9.
    PatternBlock(*port, left, top, right, top + h);
    PatternBlock(*port, right - w, top + h, right, bottom - h);
    PatternBlock(*port, left, bottom - h, right, bottom);
    PatternBlock(*port, left, top + h, left + w, bottom - h);
}

void PaintRect(const Rect* rect) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr) return;
    const int16_t mode = port->pnMode;
    // PatternBlock knows only pattern copy and pattern invert, so these three modes are painted
    // into an offscreen world first and then combined with the port by CopyBits.
    if (mode != 3 && mode != 9 && mode != 32) {
        PatternBlock(*port, rect->left, rect->top, rect->right, rect->bottom);
        return;
    }
    const Rect clamped{int16_t(ClampCoordinate(rect->top)), int16_t(ClampCoordinate(rect->left)),
                       int16_t(ClampCoordinate(rect->bottom)), int16_t(ClampCoordinate(rect->right))};
    const int32_t width = clamped.right - clamped.left, height = clamped.bottom - clamped.top;
    if (width <= 0 || height <= 0) return;
    // The eight extra columns leave room for the phase shift of 0 to 7 in the copy below.
    const Rect worldBounds{0, 0, int16_t(height), int16_t(width + 8)};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &worldBounds, nullptr, nullptr, 0) != 0) return;
    GWorldPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    // The world is the current port by now, so this gives it a brush of its own with the
    // destination's pattern.
    PenPat(&port->pnPat);
    // Mode 3 is transferred as 1 and the others as 7, unless the colour branch below turns mode 32
    // into a transfer of the same number.
    int16_t transfer = mode == 3 ? 1 : 7;
    gdi::HDC worldDc = elvast::toolbox::PortDc(*world);
    if (mode == 32 && port->colour.grafVars != nullptr && *port->colour.grafVars != nullptr &&
        elvast::toolbox::IsColourPort(*port)) {
        uint16_t colour[3];
        // The first three 16-bit words are taken as red, green and blue, and each is complemented:
        // 0x4000 becomes 0xBFFF and, after the shift, 0xBF.
        std::memcpy(colour, *port->colour.grafVars, sizeof colour);
        const uint32_t inverse =
            gdi::MakeColourRef(uint8_t((0xFFFF - colour[0]) >> 8), uint8_t((0xFFFF - colour[1]) >> 8),
                               uint8_t((0xFFFF - colour[2]) >> 8));
        gdi::HBRUSH solid = EMUL_CreateSolidBrush(inverse);
        if (solid != nullptr && worldDc != nullptr) {
            gdi::HBRUSH previous = gdi::SelectObject(worldDc, solid);
            gdi::PatBlt(worldDc, 0, 0, worldBounds.right, height, gdi::kPatCopy);
            gdi::SelectObject(worldDc, previous);
        }
        if (solid != nullptr) gdi::DeleteObject(solid);
        transfer = 32;
    } else if (worldDc != nullptr) {
        gdi::PatBlt(worldDc, 0, 0, worldBounds.right, height, gdi::kPatCopy);
    }
    // The former port is made current before the world is disposed of, so that qd.thePort does not
    // go on pointing at the world.
    SetGWorld(savedPort, savedDevice);
    // Moved right by left mod 8, so that the pattern keeps its phase with the destination.
    const int16_t phase = int16_t(((clamped.left % 8) + 8) % 8);
    const Rect from{0, phase, int16_t(height), int16_t(phase + width)};
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &from, &clamped, transfer,
             nullptr);
    DisposeGWorld(world);
}

void MacFillRect(const Rect* rect, const Pattern* pattern) {
    WithPattern(pattern, [&] { PaintRect(rect); });
}

void EraseRect(const Rect* rect) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return;
    int32_t left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    // In a port that is not a colour port the rectangle is made relative to portRect: with a
    // portRect.left of 100, a left of 110 becomes 10.
    if (!elvast::toolbox::IsColourPort(*port)) {
        left -= port->portRect.left;
        right -= port->portRect.left;
        top -= port->portRect.top;
        bottom -= port->portRect.top;
    }
    // The fill is a solid brush of the dc's background colour, so the pen's pattern and mode play
    // no part and need no saving.
    gdi::HBRUSH solid = EMUL_CreateSolidBrush(gdi::GetBkColor(dc));
    if (solid == nullptr) return; // (windows' class brushes come with the Window Manager)
    gdi::HBRUSH previous = gdi::SelectObject(dc, solid);
    left = ClampCoordinate(left);
    top = ClampCoordinate(top);
    gdi::PatBlt(dc, left, top, ClampCoordinate(right) - left, ClampCoordinate(bottom) - top, gdi::kPatCopy);
    if (previous != nullptr) gdi::SelectObject(dc, previous);
    gdi::DeleteObject(solid);
}

void MacInvertRect(const Rect* rect) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return;
    const int32_t left = ClampCoordinate(rect->left), top = ClampCoordinate(rect->top);
    // Inverting the destination uses no brush and no pen state, so a second call with the same
    // rectangle brings the pixels back.
    gdi::PatBlt(dc, left, top, ClampCoordinate(rect->right) - left, ClampCoordinate(rect->bottom) - top,
                gdi::kDstInvert);
}

void FrameOval(const Rect* rect) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr) return;
    // The pen size is taken off before halving, so that dots hanging right and down stay inside.
    // For 0 to 20 with a pen 2 wide the centre is 9 and the radius 9: dots start at 0 to 18 and
    // cover 0 to 20.
    const int32_t cx = (rect->left + rect->right - port->pnSize.h) >> 1;
    const int32_t cy = (rect->top + rect->bottom - port->pnSize.v) >> 1;
    const double rx = cx - rect->left, ry = cy - rect->top;
    const double rx2 = rx * rx, ry2 = ry * ry;
    // One offset from the centre gives four dots, mirrored about both axes, so the loops below
    // trace only a quarter of the outline.
    const auto plot = [&](double x, double y) {
        const int32_t ix = int32_t(x), iy = int32_t(y);
        const int32_t points[4][2] = {
            {cx + ix, cy + iy}, {cx - ix, cy + iy}, {cx + ix, cy - iy}, {cx - ix, cy - iy}};
        for (const auto& point : points) {
            _MoveTo(int16_t(point[0]), int16_t(point[1]));
            Line(0, 0);
        }
    };
    double x = 0, y = ry;
    plot(x, y);
    // The midpoint ellipse method. In this part x grows by 1 each time and the sign of decision
    // tells whether y drops too. A 9 by 9 rectangle with a 1 by 1 pen has both radii 4: decision
    // starts at 16 - 64 + 4 = -44, and the offsets are (0, 4), (1, 4) and (2, 3).
    double decision = ry2 - rx2 * ry + rx2 / 4;
    while (ry2 * (x + 1) < rx2 * (y - 0.5)) {
        const bool step = decision >= 0;
        // Both corrections are worked out from x and y before the step, so they have to come ahead
        // of the changes to y and x.
        decision += ry2 * (2 * x + 3);
        if (step) {
            decision += 2 * rx2 * (1 - y);
            y -= 1;
        }
        x += 1;
        plot(x, y);
    }
    // Where the outline turns steep the roles change: y falls each time and decision tells whether
    // x grows. The example restarts at 100 + 64 - 256 = -92 and goes on with (3, 2), (4, 1) and
    // (4, 0) until y reaches 0.
    decision = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1) * (y - 1) - rx2 * ry2;
    while (y > 0) {
        const bool step = decision < 0;
        decision += rx2 * (3 - 2 * y);
        if (step) {
            decision += 2 * ry2 * (x + 1);
            x += 1;
        }
        y -= 1;
        plot(x, y);
    }
}

void PaintOval(const Rect* rect) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    // Ellipse fills with the brush that PenPat selected and outlines with whatever pen the dc
    // holds, both through the mix set by PenMode. Callers steer the result through that state.
    if (dc != nullptr)
        gdi::Ellipse(dc, ClampCoordinate(rect->left), ClampCoordinate(rect->top),
                     ClampCoordinate(rect->right), ClampCoordinate(rect->bottom));
}

void FillOval(const Rect* rect, const Pattern* pattern) {
    WithPattern(pattern, [&] { PaintOval(rect); });
}

void InvertOval(const Rect* rect) {
    if (qd.thePort == nullptr || rect == nullptr) return;
    PenState saved;
    GetPenState(&saved);
    PenNormal();
    // This has to follow PenNormal, because PenMode inspects the pattern in force when it enters
    // the xor mode.
    PenMode(2);
    // Each side moves out by one, so 10 to 20 becomes 9 to 21.
    const Rect grown{int16_t(rect->top - 1), int16_t(rect->left - 1), int16_t(rect->bottom + 1),
                     int16_t(rect->right + 1)};
    PaintOval(&grown);
    SetPenState(&saved);
}

void EraseOval(const Rect* rect) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr) return;
    PenState saved;
    GetPenState(&saved);
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    // A null pen keeps Ellipse from drawing an outline, so that only the background pattern is
    // painted.
    gdi::HPEN none = elvast::toolbox::CreatePenRetrying(gdi::kPsNull, std::max(0, port->pnSize.h - 1), 0);
    gdi::HPEN previous = none != nullptr && dc != nullptr ? gdi::SelectObject(dc, none) : nullptr;
    const Pattern background = port->bkPat;
    FillOval(rect, &background);
    if (none != nullptr) {
        // The null pen has to leave the dc before it can be deleted.
        if (dc != nullptr) gdi::SelectObject(dc, previous);
        gdi::DeleteObject(none);
    }
    SetPenState(&saved);
}

void FrameRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return;
    // Colour 0 is black: the frame is a solid black line as thick as the horizontal pen size,
    // whatever the pen pattern.
    gdi::HPEN black = elvast::toolbox::CreatePenRetrying(gdi::kPsSolid, port->pnSize.h, 0);
    if (black == nullptr) return;
    // RoundRect also fills its shape; with the null brush the inside stays as it was.
    gdi::HBRUSH previousBrush = gdi::SelectObject(dc, gdi::GetStockNullBrush());
    gdi::HPEN previousPen = gdi::SelectObject(dc, black);
    gdi::RoundRect(dc, ClampCoordinate(rect->left), ClampCoordinate(rect->top), ClampCoordinate(rect->right),
                   ClampCoordinate(rect->bottom), ovalWidth, ovalHeight);
    gdi::SelectObject(dc, previousPen);
    if (previousBrush != nullptr) gdi::SelectObject(dc, previousBrush);
    gdi::DeleteObject(black);
}

void ScrollRect(const Rect* rect, int16_t dh, int16_t dv, RgnHandle update) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr || update == nullptr || *update == nullptr) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return;
    gdi::Point origin;
    gdi::GetWindowOrgEx(dc, &origin);
    // The visible area starts at the dc's window origin and has the size of portRect, which puts
    // it in the same logical coordinates as rect.
    const gdi::Rect visible{origin.x, origin.y, origin.x + (port->portRect.right - port->portRect.left),
                            origin.y + (port->portRect.bottom - port->portRect.top)};
    const gdi::Rect scroll{rect->left, rect->top, rect->right, rect->bottom};
    // The overlap of the rectangle and the visible area limits what ScrollDC may paint.
    const gdi::Rect clip{std::max(scroll.left, visible.left), std::max(scroll.top, visible.top),
                         std::min(scroll.right, visible.right), std::min(scroll.bottom, visible.bottom)};
    gdi::Rect uncovered;
    gdi::ScrollDC(dc, dh, dv, &scroll, &clip, (*update)->systemRegion, &uncovered);
    // ScrollDC reports the box around the uncovered area, and update becomes that box. Moving rows
    // 0 to 100 up by 10 leaves 90 to 100.
    const Rect box{int16_t(uncovered.top), int16_t(uncovered.left), int16_t(uncovered.bottom),
                   int16_t(uncovered.right)};
    RectRgn(update, &box);
    // The uncovered part is erased under the plain copy mix, whatever mix the pen mode had left in
    // the dc.
    const int32_t mix = gdi::SetROP2(dc, gdi::kR2CopyPen);
    EraseRgn(update);
    if (mix != 0) gdi::SetROP2(dc, mix);
}

void InvertRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    // Right and bottom are raised by 1 because a GDI round-rectangle region leaves out the last
    // column and row.
    gdi::HRGN region = elvast::toolbox::CreateRoundRectRgnRetrying(rect->left, rect->top, rect->right + 1,
                                                                   rect->bottom + 1, ovalWidth, ovalHeight);
    if (region == nullptr) return;
    if (dc != nullptr) gdi::InvertRgn(dc, region);
    gdi::DeleteObject(region);
}

PolyHandle OpenPoly() {
    GrafPort* port = qd.thePort;
    // A port records one polygon at a time: a second call gets null and the first recording goes
    // on.
    if (port == nullptr || port->polySave != nullptr) return nullptr;
    Handle polygon = NewHandleClear(kPolygonHeaderBytes + Size(sizeof(Point)));
    if (polygon == nullptr) return nullptr;
    auto* record = reinterpret_cast<MacPolygon*>(*polygon);
    record->polySize = kPolygonHeaderBytes;
    // The box starts inside out, so that the first point sets all four sides: h = 30, v = 40 gives
    // top and bottom 40, left and right 30.
    record->polyBBox = Rect{32767, 32767, -32768, -32768};
    // The port and the caller now hold the same handle. The caller frees it with KillPoly, but
    // only after ClosePoly, or _LineTo would go on writing into released memory.
    port->polySave = polygon;
    HidePen();
    return reinterpret_cast<PolyHandle>(polygon);
}

void ClosePoly() {
    if (qd.thePort == nullptr) return;
    // The port merely forgets the handle; the polygon stays with the caller of OpenPoly.
    qd.thePort->polySave = nullptr;
    ShowPen();
}

void KillPoly(PolyHandle polygon) {
    if (polygon != nullptr) DisposeHandle(reinterpret_cast<Handle>(polygon));
}

void OffsetPoly(PolyHandle polygon, int16_t dh, int16_t dv) {
    const int32_t count = PolygonPointCount(polygon);
    uint8_t* at = reinterpret_cast<uint8_t*>(*polygon) + kPolygonHeaderBytes;
    // Point i lies 10 + 4 * i bytes into the record and is copied out and back as bytes, which
    // asks no alignment of it.
    for (int32_t i = 0; i < count; ++i, at += sizeof(Point)) {
        Point point;
        std::memcpy(&point, at, sizeof point);
        point.h = int16_t(point.h + dh);
        point.v = int16_t(point.v + dv);
        std::memcpy(at, &point, sizeof point);
    }
}

namespace {

// Lends paint a region that lives for this one call, so paint must not keep or delete it. Without
// a port, a dc or at least two points paint is not called.
template <typename Paint> void WithPolygonRegion(PolyHandle polygon, Paint paint) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return;
    gdi::HRGN region = PolygonRegion(polygon);
    if (region == nullptr) return;
    paint(*port, dc, region);
    gdi::DeleteObject(region);
}

} // namespace

void FramePoly(PolyHandle polygon) {
    WithPolygonRegion(polygon, [](GrafPort& port, gdi::HDC dc, gdi::HRGN region) {
        // The border needs the brush PenPat made; it is pnSize.h thick along upright edges and
        // pnSize.v along level ones.
        if (port.patternBrush != nullptr)
            gdi::FrameRgn(dc, region, static_cast<gdi::HBRUSH>(port.patternBrush), port.pnSize.h,
                          port.pnSize.v);
    });
}

void PaintPoly(PolyHandle polygon) {
    WithPolygonRegion(polygon, [](GrafPort& port, gdi::HDC dc, gdi::HRGN region) {
        if (port.patternBrush != nullptr)
            gdi::FillRgn(dc, region, static_cast<gdi::HBRUSH>(port.patternBrush));
    });
}

void InvertPoly(PolyHandle polygon) {
    // InvertRgn needs no brush, so this works in a port where no pattern has been set, and a
    // second call undoes the first.
    WithPolygonRegion(polygon, [](GrafPort&, gdi::HDC dc, gdi::HRGN region) { gdi::InvertRgn(dc, region); });
}

void FillPoly(PolyHandle polygon, const Pattern* pattern) {
    // PaintPoly looks up patternBrush when it runs, so it finds the brush that PenPat has just
    // made for this pattern.
    WithPattern(pattern, [&] { PaintPoly(polygon); });
}
