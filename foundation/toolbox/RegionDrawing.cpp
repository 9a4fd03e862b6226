// Region frames, fills, erasing and inversion in the current port's dc.
#include "foundation/toolbox/RegionDrawing.h"
#include "foundation/toolbox/GraphicsObjects.h"

#include "outside/gdi/Brushes.h"

namespace {

// The current port's dc and the region's platform region, or false when either is missing.
bool DrawTarget(RgnHandle region, gdi::HDC& dc, gdi::HRGN& system) {
    if (qd.thePort == nullptr || region == nullptr || *region == nullptr) return false;
    dc = elvast::toolbox::PortDc(*qd.thePort);
    system = (*region)->systemRegion;
    return dc != nullptr && system != nullptr;
}

} // namespace

void MacFrameRgn(RgnHandle region) {
    gdi::HDC dc;
    gdi::HRGN system;
    if (!DrawTarget(region, dc, system) || qd.thePort->patternBrush == nullptr) return;
    gdi::FrameRgn(dc, system, static_cast<gdi::HBRUSH>(qd.thePort->patternBrush), qd.thePort->pnSize.h,
                  qd.thePort->pnSize.v);
}

void MacPaintRgn(RgnHandle region) {
    gdi::HDC dc;
    gdi::HRGN system;
    if (!DrawTarget(region, dc, system) || qd.thePort->patternBrush == nullptr) return;
    gdi::FillRgn(dc, system, static_cast<gdi::HBRUSH>(qd.thePort->patternBrush));
}

void _FillRgn(RgnHandle region, const Pattern* pattern) {
    gdi::HDC dc;
    gdi::HRGN system;
    gdi::HBITMAP bitmap = elvast::toolbox::PatternBitmap();
    if (pattern == nullptr || bitmap == nullptr || !DrawTarget(region, dc, system)) return;
    uint8_t words[16] = {}; // each row a 16-bit word, the pattern byte first
    for (int32_t row = 0; row < 8; ++row) words[2 * row] = pattern->pat[row];
    gdi::SetBitmapBits(bitmap, sizeof words, words);
    gdi::HBRUSH brush = elvast::toolbox::CreatePatternBrushRetrying(bitmap);
    if (brush == nullptr) return;
    gdi::FillRgn(dc, system, brush);
    gdi::DeleteObject(brush);
}

void EraseRgn(RgnHandle region) {
    gdi::HDC dc;
    gdi::HRGN system;
    if (!DrawTarget(region, dc, system)) return;
    gdi::HBRUSH brush = EMUL_CreateSolidBrush(gdi::GetBkColor(dc));
    if (brush == nullptr) return; // the window class's brush is not one this stand-in can paint with
    gdi::FillRgn(dc, system, brush);
    gdi::DeleteObject(brush);
}

void MacInvertRgn(RgnHandle region) {
    gdi::HDC dc;
    gdi::HRGN system;
    if (DrawTarget(region, dc, system)) gdi::InvertRgn(dc, system);
}
