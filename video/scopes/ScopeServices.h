// What both scopes share: the target bitmap's pixels and size, clipping of the scope area to it, the
// dimmed or black background, label fonts, scale label texts, and the luma and chroma lookup tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/Pens.h"
#include "video/scopes/Pruvel.h"

namespace pruvel {

// Luma weights: entry k is round(0.299 k), entry 256 + k round(0.587 k), entry 512 + k round(0.114 k);
// red, 256 + green and 512 + blue add up to the full-range luma code of a pixel.
const uint8_t* LumaTable();
// Entry 160 a + b is round(sqrt(a a + b b)) for a and b below 160.
const uint8_t* ChromaMagnitudeTable();

// The luma weight table's entries as integer arithmetic, (k x M + K) >> s, equal to the table for every
// k of 0 to 255 (ScopeServices.cpp checks it when compiled): the form several pixels are worked out in
// at once.
constexpr int32_t LumaOfRed(int32_t k) {
    return (k * 1225 + 1988) >> 12;
}
constexpr int32_t LumaOfGreen(int32_t k) {
    return (k * 601 + 523) >> 10;
}
constexpr int32_t LumaOfBlue(int32_t k) {
    return (k * 467 + 2034) >> 12;
}
// The luma codes (the table sums) of count pixels with bytes blue, green, red and alpha in memory.
void LumaCodes(const uint32_t* pixels, int32_t count, uint8_t* codes);

// The pixel memory of a 32-bit DIB section (null for another bitmap or a bad handle), its row length
// (width x 4) and its rectangle (0, 0, width, height; all zero for a bad handle).
uint8_t* ScopeBitmapBits(gdi::HBITMAP bitmap);
int32_t ScopeBitmapRowBytes(gdi::HBITMAP bitmap);
void ScopeBitmapRect(gdi::HBITMAP bitmap, ScopeRect* rect);
inline int32_t RectHeight(const ScopeRect& rect) {
    return rect.bottom - rect.top;
}

// The 32-bit pixels of a bitmap as the scopes write them: bottom-up rows, the row of y at height - 1 - y.
// `pixels` is null when the bitmap is not a 32-bit section.
struct ScopeSurface {
    uint8_t* pixels = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The word at (x, y) of the bitmap, y downward; the caller keeps (x, y) inside.
    uint32_t* At(int32_t x, int32_t y) const {
        return reinterpret_cast<uint32_t*>(pixels + int64_t(height - 1 - y) * rowBytes) + x;
    }
};
ScopeSurface SurfaceOf(gdi::HBITMAP bitmap);

// The part of `area` inside the bitmap (empty: right <= left or bottom <= top).
ScopeRect ClipToSurface(const ScopeRect& area, const ScopeSurface& surface);
// The bitmap's pixels and the part of area inside them; false when there is nothing to draw on (not a
// 32-bit section, or no part of the area inside it).
bool OpenScopeArea(gdi::HBITMAP bitmap, const ScopeRect& area, ScopeSurface& surface, ScopeRect& clip);
// Scope areas wider or higher than this draw nothing: their fonts and loops would be unbounded.
inline constexpr int32_t kMaxScopeExtent = 65535;

inline bool IsEmpty(const ScopeRect& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}
inline bool Contains(const ScopeRect& rect, int32_t x, int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The background of a scope area (already clipped to the surface): 0 fills it black through the dc
// (which has the bitmap selected); otherwise each pixel keeps a part of every 8-bit channel and loses its
// top byte: 0x2000 one eighth, 0x4000 a quarter, 0x6000 both together, 0x8000 a half, any other value
// an eighth.
void DrawBackground(gdi::HDC dc, const ScopeSurface& surface, const ScopeRect& clipped, int32_t background);

// A new font (owned by the caller) of the face at size tenths of a point, on the dc's physical resolution
// (logicalResolution false) or its logical one; width 0 keeps the face's proportions, else tenths of a
// point of average character width. Style bit 0 bold, 1 italic, 2 underline, 3 strike-out. Null when
// no font can be made. The dc's state is saved and restored around it.
gdi::HFONT CreateScaledFont(gdi::HDC dc, const char* face, int32_t size, int32_t width, uint32_t style,
                            bool logicalResolution);

// The scale label of value with decimals places (0 to 6; more count as 6) followed by unit:
// (-2, 1) "-0.2", (105, 2) "1.05".
std::string FormatScaleLabel(int32_t value, int32_t decimals, const char* unit);

// A colour as the scopes take it: three 16-bit channels, 0xFFFF full.
struct RGB16 {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};
// The colour reference (0x00BBGGRR) of pens and text: each channel / 257.
uint32_t PenColour(const RGB16& colour);

// How the scopes draw on the caller's bitmap: a memory dc with the bitmap selected and its drawing cut
// to the scope area (clipped), given back at the end with every object it made deleted.
class ScopeDc {
public:
    ScopeDc(gdi::HBITMAP bitmap, const ScopeRect& clipped);
    ~ScopeDc();
    ScopeDc(const ScopeDc&) = delete;
    ScopeDc& operator=(const ScopeDc&) = delete;

    gdi::HDC Get() const { return dc_; }
    // Whether the dc could be made with the bitmap selected.
    bool Ready() const { return selected_ != nullptr; }
    // Selects a solid pen of the width and colour, deleting the one selected by the last call.
    void SelectPen(int32_t width, const RGB16& colour);
    // Selects the font (null: none could be made), deleting the one selected by the last call.
    void SelectFont(gdi::HFONT font);
    // Text in the colour on a transparent background.
    void SetTextColour(const RGB16& colour) const;
    // Puts back the pen and font the dc had and deletes the ones selected here.
    void RestoreObjects();
    // The size of "Tj" in the selected font.
    gdi::Size MeasureTj() const;
    // Draws text right-aligned (or left) in the box (left, top, right, bottom), cut to the box.
    void Label(const std::string& text, const ScopeRect& box, bool right) const;
    // A horizontal or vertical line with the pen from the first point to the second (left out). Its ends
    // are first brought to within the pen's width of the scope area, which draws the same pixels.
    void Segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

private:
    ScopeRect clip_;
    int32_t penWidth_ = 1;
    gdi::HDC dc_ = nullptr;
    gdi::HBITMAP selected_ = nullptr;
    gdi::HPEN pen_ = nullptr;
    gdi::HPEN firstPen_ = nullptr;
    bool penChanged_ = false;
    gdi::HFONT font_ = nullptr;
    gdi::HFONT firstFont_ = nullptr;
    bool fontChanged_ = false;
};

// The source lines a scope measures: from line 0 (or singleLine for lineCount -1), step 1 for lineCount
// 0, 32767 for -1, (height + n/2) / n (at least 1) for n > 0. The pixel pointer always starts at the
// source; first is past the end when no line is measured.
struct LineWalk {
    int32_t first = 0;
    int32_t step = 1;
};
LineWalk WalkLines(int32_t lineCount, int32_t singleLine, int32_t sourceHeight);

// Storage of a counted form (the scopes' faster forms, which count samples before drawing them): count
// zeroed elements in storage, or false with storage left empty when memory is short, so that the caller
// draws sample by sample instead, which needs none. Any storage is taken before anything is drawn.
void ThrowWhenCountStorageRefused(); // std::bad_alloc while RefuseCountStorage(true) holds
template <typename T> [[nodiscard]] bool TakeCountStorage(std::vector<T>& storage, size_t count) {
    try {
        ThrowWhenCountStorageRefused();
        storage.assign(count, T{});
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(storage);
        return false;
    }
}
// For tests: while refused, every counted form finds memory short (as a failed allocation would), on
// every thread. Never set by the library itself.
void RefuseCountStorage(bool refused);

// Colour-difference values of red, green, blue (each 0 to 255): the 8-bit coefficients with black level
// 16, the full-range ones otherwise; both lie within -112 to 111. Inline: the scopes call it per sample.
inline void ColourDifferences(int32_t red, int32_t green, int32_t blue, bool studio, int32_t& cb,
                              int32_t& cr) {
    if (studio) {
        cb = (112 * blue - 38 * red - 74 * green) >> 8;
        cr = (112 * red - 94 * green - 18 * blue) >> 8;
    } else {
        cb = (28784 * blue - 9714 * red - 19070 * green) >> 16;
        cr = (28784 * red - 24103 * green - 4681 * blue) >> 16;
    }
}

} // namespace pruvel
