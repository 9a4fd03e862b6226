// The pen of the current port (pattern with its brush, size, mode, location), lines, rectangles,
// ovals and polygons drawn into the port's dc. Coordinates are local to the port and clamped to
// -32000 to 32000 before they reach the platform. Nothing here reports an error: a shape whose
// platform objects cannot be made (after one purge and retry) is not drawn. Main thread only.
#pragma once

#include "foundation/toolbox/Ports.h"

// Stores the pattern as the current port's pen pattern (a 1-bit offscreen world takes light gray
// for gray) and, when it changed or the port has no pattern brush yet, builds the brush from the
// shared pattern bitmap (one purge and retry when the system refuses it), selects it into the
// port's dc and deletes the old one. Before graphics start-up (no pattern bitmap) only the pattern
// is stored. Null pattern or no current port: nothing.
ELVAST_C void PenPat(const Pattern* pattern);

// The pen-state record: location, size, mode, pattern; 18 bytes, packed.
#pragma pack(push, 2)
struct PenState {
    Point pnLoc;
    Point pnSize;
    int16_t pnMode;
    Pattern pnPat;
};
#pragma pack(pop)
static_assert(sizeof(PenState) == 18, "packed");

ELVAST_C void PenSize(int16_t width, int16_t height);
// Stores the mode and sets the dc's line mix: 0 and 8 copy, 1 and 9 or, 2 and 10 not-xor (with
// "UseSafeXorMode" on: xor, or invert on Windows 95), 3 and 11 not-mask, 4 and 12 not-copy; other
// modes leave the mix. In modes 2 and 10 an all-zero (black) pen pattern becomes its inverse.
ELVAST_C void PenMode(int16_t mode);
ELVAST_C void PenNormal(); // mode 8, size 1 x 1, pattern black
// The visibility counter: Hide raises it, Show lowers it while above 0. Drawing does not read it.
ELVAST_C void HidePen();
ELVAST_C void ShowPen();
ELVAST_C void GetPen(Point* location);
ELVAST_C void GetPenState(PenState* state);
// Size, location, then mode before pattern.
ELVAST_C void SetPenState(const PenState* state);
// While a region is recorded the point goes to the recording; otherwise the pen and the dc's position
// move there.
ELVAST_C void _MoveTo(int16_t h, int16_t v);
ELVAST_C void Move(int16_t dh, int16_t dv);
// Horizontal and vertical lines (and points) are pen-sized pattern blocks covering both ends; other
// lines a geometric pen of the pen width with the pattern brush (modes 2 and 10: the dc's own pen,
// xor mixed). While a polygon is recorded the point is added to it and nothing is drawn.
ELVAST_C void _LineTo(int16_t h, int16_t v);
ELVAST_C void Line(int16_t dh, int16_t dv);
// Lines through count points given as (v, h) pairs with the pattern pen, then MoveTo the last. Every
// point is drawn (count <= 0 or null points: nothing).
ELVAST_C void EMUL_PolyLine(int16_t count, const Point* points);

// Four pattern blocks of the pen's width and height along the edges.
ELVAST_C void MacFrameRect(const Rect* rect);
// Fills with the pen's pattern brush; pen modes 3 (clear where the pattern is set), 9 (and) and 32
// go through a 32-bit offscreen world copied in, the pattern kept in phase with the destination.
ELVAST_C void PaintRect(const Rect* rect);
ELVAST_C void MacFillRect(const Rect* rect, const Pattern* pattern);
// With a solid brush of the dc's background colour; a basic port's rectangle is first moved by minus
// its port rectangle's top-left. An empty rectangle: nothing.
ELVAST_C void EraseRect(const Rect* rect);
ELVAST_C void MacInvertRect(const Rect* rect);
// The outline as pen-sized dots of the midpoint ellipse inside the rectangle.
ELVAST_C void FrameOval(const Rect* rect);
// The ellipse with the dc's selected pen and brush (the pattern brush) by the dc's line mix.
ELVAST_C void PaintOval(const Rect* rect);
ELVAST_C void FillOval(const Rect* rect, const Pattern* pattern);
// Pen mode 2 over the rectangle grown by one on every side; the pen state is kept.
ELVAST_C void InvertOval(const Rect* rect);
// FillOval with the background pattern under a null pen; the pen state is kept.
ELVAST_C void EraseOval(const Rect* rect);
// A round rectangle outlined with a black pen of the pen width, nothing filled.
ELVAST_C void FrameRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight);
// Moves the pixels inside the rectangle (cut to the port rectangle) by (dh, dv); the uncovered part
// becomes the update region's box and is erased to the background.
ELVAST_C void ScrollRect(const Rect* rect, int16_t dh, int16_t dv, RgnHandle update);
// A round-rectangle region over the rectangle grown by one at the right and bottom, inverted.
ELVAST_C void InvertRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight);

// A polygon: size (10 + 4 x points), bounding box, then the (v, h) points in recording order.
struct MacPolygon {
    int16_t polySize;
    Rect polyBBox;
    Point polyPoints[1];
};
typedef MacPolygon** PolyHandle;

// Starts recording lines into a new polygon (box left and top 32767, right and bottom -32768) and
// hides the pen; null while the port records one already or without memory.
ELVAST_C PolyHandle OpenPoly();
ELVAST_C void ClosePoly();
ELVAST_C void KillPoly(PolyHandle polygon);
// Moves every point; the bounding box stays.
ELVAST_C void OffsetPoly(PolyHandle polygon, int16_t dh, int16_t dv);
// Through a polygon region of the points (alternate fill): framed with the pattern brush at the pen
// size, filled with it, or inverted.
ELVAST_C void FramePoly(PolyHandle polygon);
ELVAST_C void PaintPoly(PolyHandle polygon);
ELVAST_C void InvertPoly(PolyHandle polygon);
ELVAST_C void FillPoly(PolyHandle polygon, const Pattern* pattern);

// Fixed results: these draw nothing.
ELVAST_C void EraseRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight);
ELVAST_C void FillRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight, const Pattern* pattern);
ELVAST_C void PaintRoundRect(const Rect* rect, int16_t ovalWidth, int16_t ovalHeight);
ELVAST_C void SetCPixel(int16_t h, int16_t v, const RGBColor* colour);
ELVAST_C void CalcMask(const void* source, void* mask, int16_t sourceRowBytes, int16_t maskRowBytes,
                       int16_t height, int16_t words);
