// The software raster under the GDI stand-in: pixel layouts, format conversion and nearest-pixel copies onto
// axis-aligned parallelograms (stretches, mirrors and quarter turns).
#pragma once

#include "outside/gdi/Gdi.h"

#include <cstdint>

namespace gdi {

// How the pixels of one row are stored.
enum class PixelLayout : uint8_t {
    None,     // no usable pixels: every copy from or to it draws nothing
    Index1,   // colour-table indexes, most significant bits first
    Index2,   //
    Index4,   //
    Index8,   //
    Rgb555,   // 16-bit: blue bits 0-4, green 5-9, red 10-14, bit 15 unused (written 0)
    Rgb565,   // 16-bit: blue bits 0-4, green 5-10, red 11-15
    Argb1555, // 16-bit 5-5-5 with alpha in bit 15 (set: opaque)
    Masks16,  // 16-bit with the image's three masks
    Bgr24,    // bytes blue, green, red
    Bgrx32,   // bytes blue, green, red, unused (written 255)
    Bgra32,   // bytes blue, green, red, alpha
    Masks32,  // 32-bit with the image's three masks; bits outside them are written 0
};

// Bits per pixel of a layout; 0 for None.
uint32_t LayoutBits(PixelLayout layout);
bool LayoutIsIndexed(PixelLayout layout);
bool LayoutHasAlpha(PixelLayout layout);

// A picture in memory as the raster sees it: rows top to bottom. The image does not own its
// memory or colour table.
struct PixelImage {
    uint8_t* top = nullptr; // first byte of the top row
    int32_t stride = 0;     // bytes from a row to the one below it; negative when rows run upward
    int32_t width = 0;
    int32_t height = 0;
    PixelLayout layout = PixelLayout::None;
    const RgbQuad* colours = nullptr; // colour table of an indexed layout
    uint32_t colourCount = 0;
    uint32_t masks[3] = {}; // red, green, blue masks of Masks16 and Masks32
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// How pixels are combined with the target. The fourth byte of a 32-bit target with alpha takes
// the source's alpha, or 0 from a source without alpha.
struct RasterMode {
    uint32_t rop = kSrcCopy;       // ternary raster operation on target pixel values
    uint32_t pattern = 0x00FFFFFF; // brush colour 0x00RRGGBB
};

// The index of the colour-table entry nearest to a colour: least sum of squared differences of
// red, green and blue, the first of equals; 0 for an empty table.
uint32_t NearestColourIndex(const RgbQuad* colours, uint32_t count, uint8_t red, uint8_t green, uint8_t blue);

// Copies the source rectangle (x, y, width, height in the source's rows, top down) onto the
// parallelogram of the target whose corners the source's upper-left, upper-right and lower-left
// corners go to. Each target pixel whose centre lies inside takes the source pixel under the
// matching point (nearest pixel, computed exactly in integers). Only parallelograms with
// horizontal and vertical sides are supported: stretches, mirrors, quarter and half turns.
// Target pixels outside the target, or whose source point lies outside the source image, are
// left alone. False (nothing drawn) for a layout of None, a slanted parallelogram, or images
// without memory; true otherwise, also when nothing was in reach.
bool DrawPixels(const PixelImage& target, const PixelImage& source, int32_t srcX, int32_t srcY,
                int32_t srcWidth, int32_t srcHeight, const Point corners[3], const RasterMode& mode);

// The pixels of the bitmap selected into a memory dc, for drawing code that writes them in place
// (the 2-D graphics stand-in). The image stays valid while that bitmap is selected and alive.
// False with the last error kErrorInvalidHandle for a bad dc.
bool GetDCImage(HDC dc, PixelImage& image);

// Region kinds of GetClipBox.
inline constexpr int32_t kNullRegion = 1;
inline constexpr int32_t kSimpleRegion = 2;
// The box drawing is clipped to, in logical coordinates: the selected bitmap's bounds cut to the
// dc's clip region when it has one (SelectClipRgn), moved by the window origin; all zeros and
// kNullRegion when nothing is left. Block transfers and lines clip to the clip region. 0 with
// the last error kErrorInvalidHandle for a bad dc.
int32_t GetClipBox(HDC dc, Rect* rect);
// The dc's origin on the screen: (0, 0) for the memory dcs of this stand-in. False for a bad dc.
bool GetDCOrgEx(HDC dc, Point* origin);
// The logical point that maps to the dc's device point (0, 0); a new dc has (0, 0). Drawing calls of
// this stand-in do not apply it yet; LPtoDP does. Set answers the previous origin (previous may be
// null). False with kErrorInvalidHandle for a bad dc.
bool SetWindowOrgEx(HDC dc, int32_t x, int32_t y, Point* previous);
bool GetWindowOrgEx(HDC dc, Point* origin);
// The device point that logical window origin maps to; a new dc has (0, 0). As the window origin, it
// is applied by LPtoDP and DPtoLP only. Set answers the previous origin (previous may be null).
bool SetViewportOrgEx(HDC dc, int32_t x, int32_t y, Point* previous);
// Logical to device points in place: minus the window origin, times the viewport extent over the
// window extent (rounded to the nearest), plus the viewport origin; and back. False with
// kErrorInvalidHandle for a bad dc.
bool LPtoDP(HDC dc, Point* points, int32_t count);
bool DPtoLP(HDC dc, Point* points, int32_t count);
// The mapping mode: kMmText (one logical unit a device pixel, extents 1 by 1, which setting it puts
// back) or kMmAnisotropic, whose window and viewport extents scale logical to device units for
// LPtoDP, DPtoLP and the code that lays out and draws through them (the rich-edit control); the
// other drawing calls of this stand-in take device pixels moved by the window origin. Set answers
// the mode before; 0 with kErrorInvalidHandle for a bad dc, kErrorInvalidParameter for another mode.
inline constexpr int32_t kMmText = 1;
inline constexpr int32_t kMmAnisotropic = 8;
int32_t SetMapMode(HDC dc, int32_t mode);
int32_t GetMapMode(HDC dc);
// The extents; in kMmText setting them changes nothing and still answers true. A zero extent is
// refused with kErrorInvalidParameter. Set answers the extent before through previous (may be null).
bool SetWindowExtEx(HDC dc, int32_t x, int32_t y, Point* previous);
bool SetViewportExtEx(HDC dc, int32_t x, int32_t y, Point* previous);
bool GetWindowExtEx(HDC dc, Point* extent);
bool GetViewportExtEx(HDC dc, Point* extent);

// Graphics modes: only the advanced one takes a world transform. Set answers the previous mode; 0 for a
// bad dc (kErrorInvalidHandle) or another mode (kErrorInvalidParameter).
inline constexpr int32_t kGmCompatible = 1;
inline constexpr int32_t kGmAdvanced = 2;
int32_t SetGraphicsMode(HDC dc, int32_t mode);
// A transform: x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct XForm {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};
// A dc's world transform; a new dc has the identity. It is kept and answered; the drawing calls of
// this stand-in draw as with the identity. Set fails with kErrorInvalidParameter outside the advanced
// mode or for a null transform.
bool SetWorldTransform(HDC dc, const XForm* transform);
bool GetWorldTransform(HDC dc, XForm* transform);
// Pushes the dc's colours, modes, origins, alignment and transform (not its selected objects or clip)
// and answers the depth reached (1 for the first), 0 for a bad dc. RestoreDC takes back the state
// saved at that depth (negative: counted back from the latest, -1 the latest) and drops it and every
// one after it; false for a bad dc or a depth not saved.
int32_t SaveDC(HDC dc);
bool RestoreDC(HDC dc, int32_t saved);

} // namespace gdi
