// What both scopes share: bitmap access, the background, fonts, labels, line walks and lookup tables.
#include "video/scopes/ScopeServices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Pens.h"
#include "outside/gdi/Raster.h"
#include "outside/gdi/Regions.h"
#include "outside/win32-ui/OwnerDraw.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pruvel {
namespace {

// nearest(q): q + 0.5 truncated.
constexpr uint8_t Nearest(double q) {
    return uint8_t(int32_t(q + 0.5));
}

// Proves at compile time that the whole-number luma formulas give the rounded table value for each
// of the 256 inputs, so codes from LumaTable and from LumaOfWord agree.
constexpr bool LumaArithmeticIsTheTable() {
    for (int32_t k = 0; k < 256; ++k)
        if (LumaOfRed(k) != Nearest(0.299 * k) || LumaOfGreen(k) != Nearest(0.587 * k) ||
            LumaOfBlue(k) != Nearest(0.114 * k))
            return false;
    return true;
}
static_assert(LumaArithmeticIsTheTable());

// The three parts are rounded one by one, as in a sum of table entries, so grey 4 gives 1 + 2 + 0
// = 3. White gives 76 + 150 + 29 = 255, the largest sum, which still fits a byte.
int32_t LumaOfWord(uint32_t s) {
    return LumaOfRed(int32_t(s >> 16) & 0xFF) + LumaOfGreen(int32_t(s >> 8) & 0xFF) +
           LumaOfBlue(int32_t(s) & 0xFF);
}

// Luma holds three runs of 256 entries, for red, green and blue. Chroma is indexed 160 a + b with
// both from 0 to 159: a = 3, b = 4 is entry 484, value 5. Its largest value is 225, so a byte
// holds it.
struct Tables {
    std::array<uint8_t, 768> luma{};
    std::array<uint8_t, 160 * 160> chroma{};

    Tables() {
        for (int k = 0; k < 256; ++k) {
            luma[size_t(k)] = Nearest(0.299 * k);
            luma[size_t(256 + k)] = Nearest(0.587 * k);
            luma[size_t(512 + k)] = Nearest(0.114 * k);
        }
        for (int a = 0; a < 160; ++a)
            for (int b = 0; b < 160; ++b)
                chroma[size_t(160 * a + b)] = Nearest(std::sqrt(double(a * a + b * b)));
    }
};

const Tables& TheTables() {
    // Built by the first caller while other threads wait, as the language guarantees; the pointers
    // handed out stay valid until the process shuts down.
    static const Tables tables;
    return tables;
}

bool Describe(gdi::HBITMAP bitmap, gdi::BitmapDescription& description) {
    // GetObjectA answers the number of bytes it wrote, so anything but the full size counts as a
    // failure.
    return bitmap != nullptr && gdi::GetObjectA(reinterpret_cast<gdi::HGDIOBJ>(bitmap), sizeof description,
                                                &description) == int32_t(sizeof description);
}

} // namespace

const uint8_t* LumaTable() {
    return TheTables().luma.data();
}

const uint8_t* ChromaMagnitudeTable() {
    return TheTables().chroma.data();
}

void LumaCodes(const uint32_t* pixels, int32_t count, uint8_t* codes) {
    int32_t i = 0;
#if defined(__SSE2__)
    // Eight pixels at a time: each channel beside a 1 in a 32-bit lane, so that one multiply-add of
    // 16-bit pairs gives k x M + K.
    const __m128i low = _mm_set1_epi32(0xFF), one = _mm_set1_epi32(0x10000);
    // The low half multiplies the channel and the high half is the rounding term: red 255 gives
    // (255 x 1225 + 1988) >> 12 = 76. These must match LumaOfRed and its companions, which handle
    // the leftover pixels; the static_assert doesn't test them.
    const __m128i red = _mm_set1_epi32(1225 | 1988 << 16), green = _mm_set1_epi32(601 | 523 << 16),
                  blue = _mm_set1_epi32(467 | 2034 << 16);
    const auto four = [&](const uint32_t* at) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i r = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low), one);
        const __m128i g = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 8), low), one);
        const __m128i b = _mm_or_si128(_mm_and_si128(p, low), one);
        return _mm_add_epi32(_mm_add_epi32(_mm_srli_epi32(_mm_madd_epi16(r, red), 12),
                                           _mm_srli_epi32(_mm_madd_epi16(g, green), 10)),
                             _mm_srli_epi32(_mm_madd_epi16(b, blue), 12));
    };
    for (; i + 8 <= count; i += 8) {
        // Every code is at most 255, so both packs keep it.
        const __m128i words = _mm_packs_epi32(four(pixels + i), four(pixels + i + 4));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(codes + i), _mm_packus_epi16(words, words));
    }
#endif
    // The last 0 to 7 pixels, or the whole run without SSE2; a count of 0 or less writes nothing.
    for (; i < count; ++i) codes[i] = uint8_t(LumaOfWord(pixels[i]));
}

uint8_t* ScopeBitmapBits(gdi::HBITMAP bitmap) {
    gdi::BitmapDescription description;
    if (!Describe(bitmap, description) || description.bitsPixel != 32) return nullptr;
    return static_cast<uint8_t*>(description.bits);
}

int32_t ScopeBitmapRowBytes(gdi::HBITMAP bitmap) {
    gdi::BitmapDescription description;
    return Describe(bitmap, description) ? description.width * 4 : 0;
}

void ScopeBitmapRect(gdi::HBITMAP bitmap, ScopeRect* rect) {
    gdi::BitmapDescription description;
    if (!Describe(bitmap, description)) description = {};
    *rect = ScopeRect{0, 0, description.width, std::abs(description.height)};
}

ScopeSurface SurfaceOf(gdi::HBITMAP bitmap) {
    ScopeSurface surface;
    gdi::BitmapDescription description;
    // Only bottom-up 32-bit sections are drawn on: their rows are the width x 4 bytes the scopes step by.
    if (!Describe(bitmap, description) || description.bitsPixel != 32 || description.bits == nullptr ||
        description.height <= 0 || description.widthBytes != description.width * 4)
        return surface;
    // Filled in only once the tests above have passed, so callers can take null pixels as the sign
    // of an unusable bitmap.
    surface.pixels = static_cast<uint8_t*>(description.bits);
    surface.rowBytes = description.width * 4;
    surface.width = description.width;
    surface.height = description.height;
    return surface;
}

ScopeRect ClipToSurface(const ScopeRect& area, const ScopeSurface& surface) {
    // An area wholly outside can come back with crossed edges, such as left 700 and right 640 on a
    // 640-wide surface, so callers test the result with IsEmpty.
    return ScopeRect{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, surface.width),
                     std::min(area.bottom, surface.height)};
}

bool OpenScopeArea(gdi::HBITMAP bitmap, const ScopeRect& area, ScopeSurface& surface, ScopeRect& clip) {
    surface = SurfaceOf(bitmap);
    if (surface.pixels == nullptr) return false;
    clip = ClipToSurface(area, surface);
    return !IsEmpty(clip);
}

void DrawBackground(gdi::HDC dc, const ScopeSurface& surface, const ScopeRect& clipped, int32_t background) {
    if (IsEmpty(clipped)) return;
    if (background == 0) {
        const win32::Rect box{clipped.left, clipped.top, clipped.right, clipped.bottom};
        win32::FillRect(dc, &box, gdi::GetStockBrush(gdi::kBlackBrush));
        return;
    }
    // GDI may still hold drawing calls back; they must reach the bitmap before its pixels are read
    // directly.
    gdi::GdiFlush();
    // A channel of 200 becomes 50, 75 or 100 in the three named cases and 25 by default.
    const auto keep = [background](uint32_t channel) -> uint32_t {
        switch (background) {
        case 0x4000:
            return channel >> 2;
        case 0x6000:
            return (channel >> 3) + (channel >> 2);
        case 0x8000:
            return channel >> 1;
        default: // 0x2000 and every other value
            return channel >> 3;
        }
    };
    for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
        uint32_t* row = surface.At(clipped.left, y);
        for (int32_t x = 0; x < clipped.right - clipped.left; ++x) {
            const uint32_t p = row[x];
            row[x] = (keep((p >> 16) & 0xFF) << 16) | (keep((p >> 8) & 0xFF) << 8) | keep(p & 0xFF);
        }
    }
}

gdi::HFONT CreateScaledFont(gdi::HDC dc, const char* face, int32_t size, int32_t width, uint32_t style,
                            bool logicalResolution) {
    // The origins and the transform are reset for the conversion below, so the caller's settings
    // are saved here and brought back at the end.
    const int32_t saved = gdi::SaveDC(dc);
    gdi::SetGraphicsMode(dc, gdi::kGmAdvanced);
    const gdi::XForm identity;
    gdi::SetWorldTransform(dc, &identity);
    gdi::SetViewportOrgEx(dc, 0, 0, nullptr);
    gdi::SetWindowOrgEx(dc, 0, 0, nullptr);

    float horizontal = float(gdi::GetDeviceCaps(dc, gdi::kLogPixelsX));
    float vertical = float(gdi::GetDeviceCaps(dc, gdi::kLogPixelsY));
    const int32_t horzSize = gdi::GetDeviceCaps(dc, gdi::kHorzSize);
    const int32_t vertSize = gdi::GetDeviceCaps(dc, gdi::kVertSize);
    // A device that answers no physical size keeps its logical resolution.
    if (!logicalResolution && horzSize > 0 && vertSize > 0) {
        // Pixels per inch from the physical size in millimetres: 1920 pixels over 508 mm give 96.
        horizontal = float(gdi::GetDeviceCaps(dc, gdi::kHorzRes)) * 25.4f / float(horzSize);
        vertical = float(gdi::GetDeviceCaps(dc, gdi::kVertRes)) * 25.4f / float(vertSize);
    }
    gdi::Point point{int32_t(float(width) * horizontal / 72.0f), int32_t(float(size) * vertical / 72.0f)};
    gdi::DPtoLP(dc, &point, 1);

    gdi::LogFontA description;
    // Size counts tenths of a point: 90 at 96 pixels per inch makes point.y 120, hence height -12
    // under a one-to-one mapping. The minus sign asks GDI for character height rather than cell
    // height.
    description.height = -int32_t(std::abs(point.y) / 10.0 + 0.5);
    description.weight = (style & 1) != 0 ? 700 : 0;
    description.italic = (style & 2) != 0 ? 1 : 0;
    description.underline = (style & 4) != 0 ? 1 : 0;
    description.strikeOut = (style & 8) != 0 ? 1 : 0;
    description.charSet = gdi::kDefaultCharSet;
    std::strncpy(description.faceName, face, sizeof description.faceName - 1);
    gdi::HFONT font = gdi::CreateFontIndirectA(&description);

    if (font != nullptr && width != 0 && point.y != 0) {
        // A set width needs a second font: the first, of natural width, is measured and its
        // average width scaled by point.x over point.y. With point (60, 120) and an average of 6
        // the new width is 3. The old font goes back in first, since a selected font must not be
        // deleted.
        const gdi::HFONT previous = gdi::SelectObject(dc, font);
        gdi::TextMetricA metrics;
        const bool measured = gdi::GetTextMetricsA(dc, &metrics);
        gdi::SelectObject(dc, previous);
        gdi::DeleteObject(font);
        description.width =
            measured ? int32_t(double(std::abs(point.x)) * metrics.aveCharWidth / std::abs(point.y) + 0.5)
                     : 0;
        font = gdi::CreateFontIndirectA(&description);
    }
    if (saved != 0) gdi::RestoreDC(dc, -1);
    return font;
}

std::string FormatScaleLabel(int32_t value, int32_t decimals, const char* unit) {
    static constexpr int64_t kPowers[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    decimals = std::clamp(decimals, 0, 6);
    const int64_t p = kPowers[decimals];
    const int64_t magnitude = std::llabs(int64_t(value));
    // The sign is written apart because the whole part may be 0: -5 with one decimal gives -0.5.
    std::string text = value < 0 ? "-" : "";
    text += std::to_string(magnitude / p);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % p);
        text += '.';
        // Restores the zeros lost in the remainder: 1005 with three decimals leaves 5, padded to
        // 1.005.
        text.append(size_t(decimals) - std::min(fraction.size(), size_t(decimals)), '0');
        text += fraction;
    }
    if (unit != nullptr) text += unit;
    return text;
}

uint32_t PenColour(const RGB16& colour) {
    // Dividing by 257 maps 65535 to 255. It differs from the >> 8 of RampPixel: 0xFF00 gives 254
    // here and 255 there.
    return gdi::MakeColourRef(uint8_t(colour.red / 257), uint8_t(colour.green / 257),
                              uint8_t(colour.blue / 257));
}

ScopeDc::ScopeDc(gdi::HBITMAP bitmap, const ScopeRect& clipped)
    : clip_(clipped), dc_(gdi::CreateCompatibleDC(nullptr)) {
    if (dc_ == nullptr) return;
    selected_ = gdi::SelectObject(dc_, reinterpret_cast<gdi::HGDIOBJ>(bitmap));
    if (selected_ == nullptr) return;
    // Everything drawn through the dc stays inside the scope area.
    gdi::HRGN area = gdi::CreateRectRgn(clipped.left, clipped.top, std::max(clipped.left, clipped.right),
                                        std::max(clipped.top, clipped.bottom));
    if (area != nullptr) {
        gdi::SelectClipRgn(dc_, area);
        gdi::DeleteObject(area);
    }
}

ScopeDc::~ScopeDc() {
    if (dc_ == nullptr) return;
    // Pen and font must leave the dc before they are deleted, and the bitmap before the dc goes;
    // the flush completes pending drawing, so the pixels can then be read directly.
    RestoreObjects();
    gdi::GdiFlush();
    if (selected_ != nullptr) {
        gdi::SelectClipRgn(dc_, nullptr);
        gdi::SelectObject(dc_, selected_);
    }
    gdi::DeleteDC(dc_);
}

void ScopeDc::SelectPen(int32_t width, const RGB16& colour) {
    gdi::HPEN made = gdi::CreatePen(gdi::kPsSolid, std::max(width, 0), PenColour(colour));
    if (made == nullptr) return;
    // GDI draws a pen of width 0 one pixel wide; Segment uses this figure for its margin.
    penWidth_ = std::max(width, 1);
    const gdi::HPEN previous = gdi::SelectObject(dc_, made);
    // The first pen displaced came with the dc and is kept for RestoreObjects; later ones were
    // made here and are deleted, once the new pen has replaced them.
    if (!penChanged_) {
        firstPen_ = previous;
        penChanged_ = true;
    } else if (pen_ != nullptr) {
        gdi::DeleteObject(pen_);
    }
    pen_ = made;
}

void ScopeDc::SelectFont(gdi::HFONT font) {
    // A null font leaves the current one selected. Any other is taken over and deleted when
    // replaced or in RestoreObjects, so the caller must not delete it.
    if (font == nullptr) return;
    const gdi::HFONT previous = gdi::SelectObject(dc_, font);
    if (!fontChanged_) {
        firstFont_ = previous;
        fontChanged_ = true;
    } else if (font_ != nullptr) {
        gdi::DeleteObject(font_);
    }
    font_ = font;
}

void ScopeDc::SetTextColour(const RGB16& colour) const {
    gdi::SetTextColor(dc_, PenColour(colour));
    gdi::SetBkMode(dc_, gdi::kTransparent);
}

void ScopeDc::RestoreObjects() {
    // The flags are cleared with the objects, so the destructor can run this again without
    // deleting twice.
    if (penChanged_) {
        gdi::SelectObject(dc_, firstPen_);
        gdi::DeleteObject(pen_);
        pen_ = nullptr;
        penChanged_ = false;
    }
    if (fontChanged_) {
        gdi::SelectObject(dc_, firstFont_);
        gdi::DeleteObject(font_);
        font_ = nullptr;
        fontChanged_ = false;
    }
}

gdi::Size ScopeDc::MeasureTj() const {
    gdi::Size size;
    gdi::GetTextExtentPoint32A(dc_, "Tj", 2, &size);
    return size;
}

void ScopeDc::Label(const std::string& text, const ScopeRect& box, bool right) const {
    const win32::Rect rect{box.left, box.top, box.right, box.bottom};
    win32::DrawTextA(dc_, text.c_str(), int32_t(text.size()), &rect,
                     (right ? win32::kDtRight : win32::kDtLeft) | win32::kDtSingleLine | win32::kDtNoPrefix);
}

void ScopeDc::Segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    const auto bring = [this](int32_t& a, int32_t& b, int32_t low, int32_t high) {
        const int32_t lo = low - penWidth_, hi = high + penWidth_;
        a = std::clamp(a, lo, hi);
        b = std::clamp(b, lo, hi);
    };
    // Only level and upright segments are shortened; moving one end of a slanted one would change
    // its slope. With clip 0 to 100 and pen width 1, x from -5000 to 50 becomes -1 to 50, the
    // margin keeping the moved end out of sight.
    if (y0 == y1)
        bring(x0, x1, clip_.left, clip_.right);
    else if (x0 == x1)
        bring(y0, y1, clip_.top, clip_.bottom);
    gdi::MoveToEx(dc_, x0, y0, nullptr);
    gdi::LineTo(dc_, x1, y1);
}

LineWalk WalkLines(int32_t lineCount, int32_t singleLine, int32_t sourceHeight) {
    LineWalk walk;
    if (lineCount == -1) {
        walk.first = singleLine;
        walk.step = 32767;
    } else if (lineCount > 0) {
        // Rounded to the nearest: 480 rows with 100 lines asked for give (480 + 50) / 100 = 5.
        // Asking for more lines than there are rows still gives a step of 1.
        walk.step = std::max(1, int32_t((int64_t(sourceHeight) + lineCount / 2) / lineCount));
    }
    return walk;
}

namespace {
std::atomic<bool> countStorageRefused{false};
} // namespace

void ThrowWhenCountStorageRefused() {
    // While the switch is on, this acts like a failed allocation; if it reaches the library's
    // exports, they catch it and answer 0 as usual.
    if (countStorageRefused.load(std::memory_order_relaxed)) throw std::bad_alloc();
}

void RefuseCountStorage(bool refused) {
    // Relaxed order is enough, as no other data is published through the flag. It stays as set
    // until the next call.
    countStorageRefused.store(refused, std::memory_order_relaxed);
}

} // namespace pruvel
