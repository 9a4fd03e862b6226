// What both scopes share: lookup tables, scale labels, fonts, bitmap access; and the deliverable's
// exports.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "outside/gdi/Raster.h"
#include "outside/win32/tests/DynamicSymbols.h"
#include "video/scopes/ScopeServices.h"
#include "video/scopes/tests/ScopeTestSupport.h"

namespace {

TEST(ScopeTables, LumaWeights) {
    const uint8_t* luma = pruvel::LumaTable();
    EXPECT_EQ(luma[255], 76);
    EXPECT_EQ(luma[511], 150);
    EXPECT_EQ(luma[767], 29);
    EXPECT_EQ(luma[0] + luma[256] + luma[512], 0);
    EXPECT_EQ(luma[255] + luma[511] + luma[767], 255);
    EXPECT_EQ(luma[128], 38); // 0.299 x 128 = 38.27
    EXPECT_EQ(luma[256 + 128], 75);
    EXPECT_EQ(luma[512 + 128], 15);
}

// The luma codes a line of words is converted to at once are the table sums of each word: words in
// which every channel takes every value (the alpha byte changing too), at every start and length up to
// the last whole group of eight and past it.
TEST(ScopeTables, LumaCodesOfWordsAreTheTableSums) {
    const uint8_t* luma = pruvel::LumaTable();
    std::vector<uint32_t> words(256 * 3 + 7);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t(i * 29 % 256) << 24 | uint32_t(i % 256) << 16 | uint32_t((i * 7 + 3) % 256) << 8 |
                   uint32_t((i * 13 + 5) % 256);
    const auto sum = [luma](uint32_t s) {
        return luma[(s >> 16) & 0xFF] + luma[256 + ((s >> 8) & 0xFF)] + luma[512 + (s & 0xFF)];
    };
    for (const size_t start : {size_t(0), size_t(1), size_t(5)})
        for (const size_t count : {size_t(0), size_t(3), size_t(8), size_t(17), words.size() - start}) {
            std::vector<uint8_t> codes(count + 1, 0xEE);
            pruvel::LumaCodes(words.data() + start, int32_t(count), codes.data());
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(codes[i], sum(words[start + i])) << "word " << start + i << " of " << count;
            EXPECT_EQ(codes[count], 0xEE) << "past the end, " << count;
        }
}

TEST(ScopeTables, ChromaMagnitudes) {
    const uint8_t* chroma = pruvel::ChromaMagnitudeTable();
    EXPECT_EQ(chroma[0 * 160 + 159], 159);
    EXPECT_EQ(chroma[100 * 160 + 100], 141);
    EXPECT_EQ(chroma[159 * 160 + 159], 225);
    EXPECT_EQ(chroma[0], 0);
    EXPECT_EQ(chroma[3 * 160 + 4], 5);
}

TEST(ScopeLabels, ValuesWithDecimalsAndUnits) {
    struct Case {
        int32_t value, decimals;
        const char* unit;
        const char* text;
    };
    const Case cases[] = {
        {75, 0, "", "75"},
        {-20, 0, "", "-20"},
        {7, 1, "", "0.7"},
        {-2, 1, "", "-0.2"},
        {105, 2, "", "1.05"},
        {0, 1, "", "0.0"},
        {5, 3, " V", "0.005 V"},
        {-1, 2, "%", "-0.01%"},
        {1234567, 9, "", "1.234567"}, // decimals above 6 count as 6
    };
    for (const Case& c : cases)
        EXPECT_EQ(pruvel::FormatScaleLabel(c.value, c.decimals, c.unit), c.text) << c.text;
}

// The metrics of a font selected into a fresh memory dc.
gdi::TextMetricA MetricsOf(gdi::HFONT font) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HFONT old = gdi::SelectObject(dc, font);
    gdi::TextMetricA metrics;
    EXPECT_TRUE(gdi::GetTextMetricsA(dc, &metrics));
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    return metrics;
}

// The width of a long text in the font: it tells em sizes a pixel apart.
int32_t WidthOf(gdi::HFONT font) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HFONT old = gdi::SelectObject(dc, font);
    gdi::Size size;
    const char* text = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz";
    EXPECT_TRUE(gdi::GetTextExtentPoint32A(dc, text, int32_t(std::strlen(text)), &size));
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    return size.cx;
}

gdi::HFONT Plain(int32_t height, int32_t weight, uint8_t italic) {
    gdi::LogFontA description;
    description.height = height;
    description.weight = weight;
    description.italic = italic;
    std::strcpy(description.faceName, "Arial");
    return gdi::CreateFontIndirectA(&description);
}

TEST(ScopeFonts, SizeInTenthsOfAPointOnThePhysicalResolution) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    // The screen's 96 pixels per inch: 85 tenths give y = 85 x 96 / 72 = 113 and a height of -11.
    ASSERT_TRUE(gdi::SetWindowOrgEx(dc, 5, 7, nullptr));
    gdi::HFONT font = pruvel::CreateScaledFont(dc, "Arial", 85, 0, 0, false);
    ASSERT_NE(font, nullptr);
    gdi::HFONT eleven = Plain(-11, 0, 0), twelve = Plain(-12, 0, 0), ten = Plain(-10, 0, 0);
    const gdi::TextMetricA got = MetricsOf(font), want = MetricsOf(eleven);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.ascent, want.ascent);
    EXPECT_EQ(WidthOf(font), WidthOf(eleven));
    EXPECT_NE(WidthOf(font), WidthOf(twelve));
    EXPECT_NE(WidthOf(font), WidthOf(ten));
    EXPECT_EQ(got.weight, 400) << "default weight";
    EXPECT_EQ(got.italic, 0);
    // The dc's state is back as it was.
    gdi::Point origin;
    ASSERT_TRUE(gdi::GetWindowOrgEx(dc, &origin));
    EXPECT_EQ(origin.x, 5);
    EXPECT_EQ(origin.y, 7);
    EXPECT_EQ(gdi::SetGraphicsMode(dc, gdi::kGmCompatible), gdi::kGmCompatible);
    for (gdi::HFONT f : {font, eleven, twelve, ten}) gdi::DeleteObject(f);
    gdi::DeleteDC(dc);
}

TEST(ScopeFonts, StyleBits) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HFONT boldItalic = pruvel::CreateScaledFont(dc, "Arial", 120, 0, 3, false);
    gdi::HFONT bold = pruvel::CreateScaledFont(dc, "Arial", 120, 0, 1, false);
    ASSERT_NE(boldItalic, nullptr);
    ASSERT_NE(bold, nullptr);
    const gdi::TextMetricA a = MetricsOf(boldItalic), b = MetricsOf(bold);
    EXPECT_EQ(a.weight, 700);
    EXPECT_EQ(a.italic, 1);
    EXPECT_EQ(b.weight, 700);
    EXPECT_EQ(b.italic, 0);
    gdi::DeleteObject(boldItalic);
    gdi::DeleteObject(bold);
    gdi::DeleteDC(dc);
}

TEST(ScopeBitmaps, PixelsRowLengthAndSize) {
    scopetest::Canvas canvas(500, 40);
    EXPECT_EQ(pruvel::ScopeBitmapRowBytes(canvas.Bitmap()), 2000);
    ScopeRect rect;
    pruvel::ScopeBitmapRect(canvas.Bitmap(), &rect);
    EXPECT_EQ(rect.right, 500);
    EXPECT_EQ(rect.bottom, 40);
    EXPECT_EQ(pruvel::RectHeight(rect), 40);
    // The memory's first row is the bottom one.
    uint8_t* bits = pruvel::ScopeBitmapBits(canvas.Bitmap());
    ASSERT_NE(bits, nullptr);
    canvas.At(3, 39) = 0x11223344;
    EXPECT_EQ(reinterpret_cast<uint32_t*>(bits)[3], 0x11223344u);
    EXPECT_EQ(pruvel::ScopeBitmapBits(nullptr), nullptr);
}

TEST(PruvelDeliverable, ShowsOnlyItsTwoExports) {
    std::set<std::string> shown;
    for (const auto& [name, kind] : win32_test::DefinedDynamicSymbols(PRUVEL_FILE)) {
        EXPECT_EQ(kind, "T") << name;
        shown.insert(name);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"BRTIWFMonitor", "BRTIVectorscope"}));
}

} // namespace
