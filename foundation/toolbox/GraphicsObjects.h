// Creation of the platform's graphics objects with one purge and one retry: when the system refuses
// an object, purgeable memory is purged ("PurgeBytesForExhaustedGDIObjects") and the same call is
// made once more. One template serves every creation the emulation makes. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Gdi.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/Palettes.h"
#include "outside/gdi/Pens.h"
#include "outside/gdi/Regions.h"

// True while an old-style purge ("NewLowGDIHandling" 0) runs.
ELVAST_C Boolean EMUL_OutOfGDIResources();
ELVAST_C gdi::HDC EMUL_CreateCompatibleDC(gdi::HDC dc);
ELVAST_C gdi::HRGN EMUL_CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
ELVAST_C gdi::HBRUSH EMUL_CreateSolidBrush(uint32_t colour);
ELVAST_C gdi::HPALETTE EMUL_CreatePalette(const void* logPalette);
ELVAST_C gdi::HBITMAP EMUL_CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel,
                                        const void* bits);
ELVAST_C gdi::HBITMAP EMUL_CreateCompatibleBitmap(gdi::HDC dc, int32_t width, int32_t height);
ELVAST_C gdi::HBITMAP EMUL_CreateDIBitmap(gdi::HDC dc, const gdi::BitmapInfoHeader* header, uint32_t init,
                                          const void* bits, const void* info, uint32_t usage);

namespace elvast::toolbox {

// Purges for a refused creation; whether a purge was made (false when the purge amount is 0).
bool PurgeForGraphicsObject();
// The purge amount in bytes (the graphics start-up reads it from the profile; 4000000 until then).
void SetGraphicsPurgeBytes(uint32_t bytes);
// Tests only: "NewLowGDIHandling" is read again on the next purge.
void ResetGraphicsPurgeForTesting();

// Calls create; when it gives no object, purges and calls it once more with the same arguments.
template <typename Object, typename... Parameters, typename... Arguments>
Object CreateWithRetry(Object (*create)(Parameters...), Arguments... arguments) {
    Object object = create(arguments...);
    if (object || !PurgeForGraphicsObject()) return object;
    return create(arguments...);
}

inline gdi::HBITMAP CreateDIBSectionRetrying(gdi::HDC dc, const void* bitmapInfo, uint32_t usage, void** bits,
                                             void* section, uint32_t offset) {
    return CreateWithRetry(gdi::CreateDIBSection, dc, bitmapInfo, usage, bits, section, offset);
}

inline gdi::HPEN CreatePenRetrying(int32_t style, int32_t width, uint32_t colour) {
    return CreateWithRetry(gdi::CreatePen, style, width, colour);
}

inline gdi::HBRUSH CreateBrushIndirectRetrying(const gdi::LogBrush* brush) {
    return CreateWithRetry(gdi::CreateBrushIndirect, brush);
}

inline gdi::HBRUSH CreatePatternBrushRetrying(gdi::HBITMAP bitmap) {
    return CreateWithRetry(gdi::CreatePatternBrush, bitmap);
}

inline gdi::HRGN CreateRectRgnIndirectRetrying(const gdi::Rect* rect) {
    return CreateWithRetry(gdi::CreateRectRgnIndirect, rect);
}

inline gdi::HRGN CreatePolygonRgnRetrying(const gdi::Point* points, int32_t count, int32_t fillMode) {
    return CreateWithRetry(gdi::CreatePolygonRgn, points, count, fillMode);
}

inline gdi::HRGN ExtCreateRegionRetrying(const gdi::XForm* transform, uint32_t size, const void* data) {
    return CreateWithRetry(gdi::ExtCreateRegion, transform, size, data);
}

inline gdi::HBITMAP CreateBitmapIndirectRetrying(const gdi::BitmapDescription* description) {
    return CreateWithRetry(gdi::CreateBitmapIndirect, description);
}

inline gdi::HRGN CreateRoundRectRgnRetrying(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                            int32_t width, int32_t height) {
    return CreateWithRetry(gdi::CreateRoundRectRgn, left, top, right, bottom, width, height);
}

// Whether the system is Windows 95 (version code 0), asked of the system's version each time.
bool RunningOnWindows95();

// On Windows 95 the system is asked once, without the retry.
inline gdi::HPEN ExtCreatePenRetrying(uint32_t style, uint32_t width, const gdi::LogBrush* brush,
                                      uint32_t count, const uint32_t* styles) {
    if (RunningOnWindows95()) return gdi::ExtCreatePen(style, width, brush, count, styles);
    return CreateWithRetry(gdi::ExtCreatePen, style, width, brush, count, styles);
}

inline gdi::HFONT CreateFontIndirectRetrying(const gdi::LogFontA* font) {
    return CreateWithRetry(gdi::CreateFontIndirectA, font);
}

inline gdi::HDC CreateDCRetrying(const char* driver, const char* device, const char* output,
                                 const void* mode) {
    return CreateWithRetry(gdi::CreateDCA, driver, device, output, mode);
}

} // namespace elvast::toolbox
