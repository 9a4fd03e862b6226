// Tests of the GDI stand-in's text: extents and widths through the font's code page (double-byte
// characters, a lone lead byte), the overhang of a drawn bold, and text drawn onto a 1-bit section in
// both background modes and clipped.
#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/Raster.h"
#include "outside/gdi/tests/GdiTestDibs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct SelectedFont {
    gdi::HDC dc;
    gdi::HFONT font = nullptr, previous = nullptr;
    SelectedFont(gdi::HDC target, const char* face, int32_t height, int32_t weight = 0) : dc(target) {
        gdi::LogFontA request{};
        request.height = height;
        request.weight = weight;
        std::strncpy(request.faceName, face, sizeof request.faceName - 1);
        font = gdi::CreateFontIndirectA(&request);
        previous = gdi::SelectObject(dc, font);
    }
    ~SelectedFont() {
        gdi::SelectObject(dc, previous);
        gdi::DeleteObject(font);
    }
};

gdi::Size Extent(gdi::HDC dc, const std::string& text) {
    gdi::Size size;
    EXPECT_TRUE(gdi::GetTextExtentPoint32A(dc, text.data(), int32_t(text.size()), &size));
    return size;
}

const gditest::TestDib kMono(64, 32, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});

// Pixels set to index 0 (black) in a 1-bit top-down-read section of 64 x 32 (rows stored bottom up).
int32_t BlackIn(const gditest::SectionDc& target, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t count = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint8_t byte = target.Bits()[size_t(31 - y) * 8 + size_t(x) / 8];
            if ((byte & (0x80 >> (x % 8))) == 0) ++count;
        }
    return count;
}

TEST(GdiText, ExtentsAndWidthsOfSingleBytes) {
    gditest::SectionDc target(kMono);
    SelectedFont font(target.Dc(), "DejaVu Sans", -2048); // one pixel per font unit
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(target.Dc(), &metrics));
    EXPECT_EQ(metrics.overhang, 0);
    int32_t widths[3] = {};
    ASSERT_TRUE(gdi::GetCharWidthA(target.Dc(), 'A', 'C', widths));
    EXPECT_EQ(widths[0], 1401); // DejaVu Sans' own advance of 'A'
    const gdi::Size abc = Extent(target.Dc(), "ABC");
    EXPECT_EQ(abc.cx, widths[0] + widths[1] + widths[2]);
    EXPECT_EQ(abc.cy, metrics.height);
    EXPECT_EQ(Extent(target.Dc(), "").cx, 0);
    // 0xE9 is e acute in the Western page, not '?'.
    int32_t acute = 0, question = 0;
    ASSERT_TRUE(gdi::GetCharWidthA(target.Dc(), 0xE9, 0xE9, &acute));
    ASSERT_TRUE(gdi::GetCharWidthA(target.Dc(), '?', '?', &question));
    int32_t e = 0;
    ASSERT_TRUE(gdi::GetCharWidthA(target.Dc(), 'e', 'e', &e));
    EXPECT_EQ(acute, e);
}

TEST(GdiText, DoubleByteTextThroughTheFontsCodePage) {
    gditest::SectionDc target(kMono);
    SelectedFont font(target.Dc(), "IPAGothic", -24);
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(target.Dc(), &metrics));
    ASSERT_EQ(metrics.charSet, 128);
    // Shift-JIS hiragana a and the ideographic space: full width, one em each.
    EXPECT_EQ(Extent(target.Dc(), "\x82\xA0").cx, 24);
    EXPECT_EQ(Extent(target.Dc(), "\x81\x40\x82\xA0").cx, 48);
    // A lone lead byte at the end is one '?'.
    int32_t question = 0;
    ASSERT_TRUE(gdi::GetCharWidthA(target.Dc(), '?', '?', &question));
    EXPECT_EQ(Extent(target.Dc(), "\x82\xA0\x82").cx, 24 + question);
    int32_t lead = 0;
    ASSERT_TRUE(gdi::GetCharWidthA(target.Dc(), 0x82, 0x82, &lead));
    EXPECT_EQ(lead, question);
}

TEST(GdiText, BoldOfARegularFaceHasAnOverhang) {
    gditest::SectionDc target(kMono);
    SelectedFont regular(target.Dc(), "IPAGothic", -24);
    const int32_t plain = Extent(target.Dc(), "\x82\xA0").cx;
    SelectedFont bold(target.Dc(), "IPAGothic", -24, 700);
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(target.Dc(), &metrics));
    EXPECT_EQ(metrics.overhang, 1);
    EXPECT_EQ(metrics.weight, 700);
    EXPECT_EQ(Extent(target.Dc(), "\x82\xA0").cx, plain + 1);
}

TEST(GdiText, DrawsInTheCellInBothBackgroundModes) {
    gditest::SectionDc target(kMono);
    std::memset(target.Bits(), 0xFF, 8 * 32); // white
    SelectedFont font(target.Dc(), "DejaVu Sans", -20);
    const gdi::Size cell = Extent(target.Dc(), "H");
    gdi::SetTextColor(target.Dc(), 0x000000);
    gdi::SetBkColor(target.Dc(), 0xFFFFFF);
    gdi::SetBkMode(target.Dc(), gdi::kTransparent);
    ASSERT_TRUE(gdi::TextOutA(target.Dc(), 10, 4, "H", 1));
    const int32_t inked = BlackIn(target, 10, 4, 10 + cell.cx, 4 + cell.cy);
    EXPECT_GT(inked, 20);
    EXPECT_EQ(BlackIn(target, 0, 0, 64, 32), inked); // nothing outside the cell
    // Opaque, in white on black: the cell is filled black, then the glyph's pixels made white.
    gdi::SetBkMode(target.Dc(), gdi::kOpaque);
    gdi::SetTextColor(target.Dc(), 0xFFFFFF);
    gdi::SetBkColor(target.Dc(), 0x000000);
    ASSERT_TRUE(gdi::TextOutA(target.Dc(), 10, 4, "H", 1));
    EXPECT_EQ(BlackIn(target, 10, 4, 10 + cell.cx, 4 + cell.cy), cell.cx * cell.cy - inked);
    EXPECT_EQ(BlackIn(target, 0, 0, 64, 32), cell.cx * cell.cy - inked);
}

TEST(GdiText, ClippedAndOpaqueRectangles) {
    gditest::SectionDc target(kMono);
    std::memset(target.Bits(), 0xFF, 8 * 32);
    SelectedFont font(target.Dc(), "DejaVu Sans", -20);
    gdi::SetBkMode(target.Dc(), gdi::kTransparent);
    const gdi::Rect left{0, 0, 14, 32};
    ASSERT_TRUE(gdi::ExtTextOutA(target.Dc(), 2, 2, gdi::kEtoClipped, &left, "HHHH", 4, nullptr));
    EXPECT_GT(BlackIn(target, 0, 0, 14, 32), 0);
    EXPECT_EQ(BlackIn(target, 14, 0, 64, 32), 0);
    // Opaque rectangle in black, clipped, and advances of 0: the glyphs pile up at one place.
    gdi::SetBkColor(target.Dc(), 0x000000);
    const gdi::Rect band{40, 0, 50, 32};
    const int32_t zero[2] = {0, 0};
    ASSERT_TRUE(
        gdi::ExtTextOutA(target.Dc(), 40, 2, gdi::kEtoOpaque | gdi::kEtoClipped, &band, "HH", 2, zero));
    EXPECT_EQ(BlackIn(target, 40, 0, 50, 32), 10 * 32);
    EXPECT_EQ(BlackIn(target, 50, 0, 64, 32), 0);
}

TEST(GdiText, BaselineAlignmentAndWindowOrigin) {
    gditest::SectionDc top(kMono), moved(kMono);
    std::memset(top.Bits(), 0xFF, 8 * 32);
    std::memset(moved.Bits(), 0xFF, 8 * 32);
    SelectedFont a(top.Dc(), "DejaVu Sans", -20), b(moved.Dc(), "DejaVu Sans", -20);
    gdi::SetBkMode(top.Dc(), gdi::kTransparent);
    gdi::SetBkMode(moved.Dc(), gdi::kTransparent);
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(top.Dc(), &metrics));
    ASSERT_TRUE(gdi::TextOutA(top.Dc(), 10, 4, "Hg", 2));
    EXPECT_EQ(gdi::SetTextAlign(moved.Dc(), gdi::kTaBaseline), gdi::kTaTop);
    EXPECT_EQ(gdi::SetTextAlign(moved.Dc(), 7), gdi::kGdiError);
    ASSERT_TRUE(gdi::SetWindowOrgEx(moved.Dc(), 5, -3, nullptr));
    ASSERT_TRUE(gdi::TextOutA(moved.Dc(), 15, 4 + metrics.ascent - 3, "Hg", 2));
    EXPECT_GT(BlackIn(top, 0, 0, 64, 32), 0);
    EXPECT_EQ(std::memcmp(top.Bits(), moved.Bits(), 8 * 32), 0);
}

TEST(GdiText, BadArguments) {
    gditest::SectionDc target(kMono);
    gdi::Size size;
    const auto bad = reinterpret_cast<gdi::HDC>(uintptr_t{12345});
    EXPECT_FALSE(gdi::GetTextExtentPoint32A(bad, "a", 1, &size));
    EXPECT_FALSE(gdi::GetTextExtentPoint32A(target.Dc(), "a", 1, nullptr));
    EXPECT_FALSE(gdi::GetTextExtentPoint32A(target.Dc(), nullptr, 1, &size));
    EXPECT_FALSE(gdi::GetTextExtentPoint32A(target.Dc(), "a", -1, &size));
    int32_t widths[2];
    EXPECT_FALSE(gdi::GetCharWidthA(target.Dc(), 2, 1, widths));
    EXPECT_FALSE(gdi::GetCharWidthA(target.Dc(), 255, 256, widths));
    EXPECT_FALSE(gdi::TextOutA(bad, 0, 0, "a", 1));
    EXPECT_FALSE(gdi::TextOutA(target.Dc(), 0, 0, nullptr, 1));
    EXPECT_TRUE(gdi::TextOutA(target.Dc(), -500, -500, "a", 1)); // off the bitmap: nothing drawn
}

} // namespace
