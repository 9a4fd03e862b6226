// Tests of the GDI stand-in's fonts: the default face of an all-zero record on a memory dc, a named
// face with its weight, metrics scaled from the face's own, the packed record bytes and bad handles.
#include "outside/gdi/FontFiles.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/win32/LastError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Deletes the dc in the destructor, so it also goes when a failed ASSERT returns early from a
// test.
struct MemoryDc {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ~MemoryDc() { gdi::DeleteDC(dc); }
};

// The count answered leaves out the closing zero, hence the comparison with strlen.
std::string Face(gdi::HDC dc) {
    char name[32] = {};
    const int32_t copied = gdi::GetTextFaceA(dc, sizeof name, name);
    EXPECT_EQ(copied, int32_t(std::strlen(name)));
    return name;
}

TEST(GdiFonts, AllZeroRecordGivesTheConfigurationsDefaultFace) {
    gdi::fonts::InstalledFace expected;
    // The expected face is looked up at run time instead of being named here, so the test does not
    // depend on which default font is installed.
    ASSERT_TRUE(gdi::fonts::MatchFace("", 0, false, &expected));
    ASSERT_FALSE(expected.families.empty());
    MemoryDc memory;
    const gdi::LogFontA zero{};
    gdi::HFONT font = gdi::CreateFontIndirectA(&zero);
    ASSERT_NE(font, nullptr);
    gdi::HFONT previous = gdi::SelectObject(memory.dc, font);
    ASSERT_NE(previous, nullptr);
    // Face reads into 32 bytes, which hold 31 characters and the closing zero; a longer family
    // name arrives cut.
    EXPECT_EQ(Face(memory.dc), expected.families.front().substr(0, 31));
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(memory.dc, &metrics));
    EXPECT_EQ(metrics.weight, gdi::fonts::LogFontWeight(expected.weight));
    EXPECT_EQ(metrics.charSet, gdi::fonts::CharacterSet(expected));
    EXPECT_GT(metrics.height, 16); // 16 pixels per em and the face's line gap
    EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
    // The stock font comes back and cannot be deleted; the made one can.
    EXPECT_EQ(gdi::SelectObject(memory.dc, previous), font);
    EXPECT_FALSE(gdi::DeleteObject(previous));
    EXPECT_TRUE(gdi::DeleteObject(font));
    // The second deletion must fail, and it is the call whose error code the next line checks.
    EXPECT_FALSE(gdi::DeleteObject(font));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
}

TEST(GdiFonts, TheDefaultGuiFontIsTheDefaultFaceAtElevenPixels) {
    gdi::fonts::InstalledFace expected;
    ASSERT_TRUE(gdi::fonts::MatchFace("", 0, false, &expected));
    MemoryDc memory;
    gdi::HFONT gui = gdi::GetDefaultGuiFont();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gdi::GetDefaultGuiFont(), gui) << "one object";
    ASSERT_NE(gdi::SelectObject(memory.dc, gui), nullptr);
    EXPECT_EQ(Face(memory.dc), expected.families.front().substr(0, 31));
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(memory.dc, &metrics));
    // A range, because the exact height depends on the line metrics of the installed face.
    EXPECT_GE(metrics.height, 11);
    EXPECT_LT(metrics.height, 16) << "smaller than the stock font's 16 pixels per em";
    // Every caller gets the same object, so no caller may delete it.
    EXPECT_FALSE(gdi::DeleteObject(gui));
}

TEST(GdiFonts, NamedBoldFaceAndPixelHeight) {
    MemoryDc memory;
    gdi::LogFontA request{};
    // A negative height sets the em size, a positive one the cell height. At 2048 units per em the
    // scale is 1, so the metrics below are the font file's own numbers.
    request.height = -2048; // one pixel per font unit of DejaVu Sans
    request.weight = 700;
    std::strcpy(request.faceName, "DejaVu Sans");
    gdi::HFONT font = gdi::CreateFontIndirectA(&request);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(gdi::SelectObject(memory.dc, font), nullptr);
    EXPECT_EQ(Face(memory.dc), "DejaVu Sans");
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(memory.dc, &metrics));
    EXPECT_EQ(metrics.weight, 700);
    EXPECT_EQ(metrics.ascent, 1901); // DejaVu Sans Bold: ascender 1901, descender -483
    EXPECT_EQ(metrics.descent, 483);
    // Six bytes take five characters and the closing zero: the name is cut to fit, and the answer
    // counts only the characters.
    char shortName[6];
    EXPECT_EQ(gdi::GetTextFaceA(memory.dc, sizeof shortName, shortName), 5);
    EXPECT_STREQ(shortName, "DejaV");
    EXPECT_TRUE(gdi::DeleteObject(font));
    // Still selected: the dc keeps using it.
    EXPECT_EQ(Face(memory.dc), "DejaVu Sans");
}

TEST(GdiFonts, PackedRecordBytes) {
    gdi::LogFontA font{};
    font.height = -1;
    font.weight = 400;
    font.italic = 1;
    font.charSet = 128;
    std::strcpy(font.faceName, "Ab");
    uint8_t bytes[gdi::kLogFontSize];
    // Filled with a value that is not expected anywhere, so a byte PackLogFont fails to write,
    // such as the padding after the name, shows up as a difference.
    std::memset(bytes, 0xEE, sizeof bytes);
    gdi::PackLogFont(font, bytes);
    std::vector<uint8_t> expected(60, 0);
    expected[0] = expected[1] = expected[2] = expected[3] = 0xFF;
    // The weight 400 is 0x190, stored low byte first. The height -1 above gives four 0xFF bytes,
    // and the name field starts at 28 and fills the 32 bytes up to 60.
    expected[16] = 0x90, expected[17] = 0x01;
    expected[20] = 1, expected[23] = 128;
    expected[28] = 'A', expected[29] = 'b';
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 60), expected);
}

TEST(GdiFonts, BadHandlesAndArguments) {
    MemoryDc memory;
    EXPECT_EQ(gdi::CreateFontIndirectA(nullptr), nullptr);
    // A made-up handle value: it has to be looked up and refused, not followed as a pointer.
    EXPECT_EQ(gdi::SelectObject(memory.dc, reinterpret_cast<gdi::HFONT>(uintptr_t{12345})), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
    char name[8];
    EXPECT_EQ(gdi::GetTextFaceA(reinterpret_cast<gdi::HDC>(uintptr_t{12345}), 8, name), 0);
    EXPECT_EQ(gdi::GetTextFaceA(memory.dc, 0, name), 0);
    EXPECT_FALSE(gdi::GetTextMetricsA(memory.dc, nullptr));
    // A dc without a selected font answers for the stock font.
    gdi::TextMetricA metrics;
    EXPECT_TRUE(gdi::GetTextMetricsA(memory.dc, &metrics));
}

} // namespace

namespace {

// Collects what the callback saw, in order. The default stopAfter is high enough to let an
// enumeration run to its end.
struct Enumerated {
    std::vector<std::pair<std::string, int>> sets;
    int stopAfter = 1000;
};

// The data argument carries the address of the test's Enumerated. The set is recorded before the
// limit is tested, so stopAfter = 1 records one set and then answers 0 to stop.
int32_t Collect(const gdi::LogFontA* font, const gdi::TextMetricA* metrics, uint32_t type, intptr_t data) {
    auto& seen = *reinterpret_cast<Enumerated*>(data);
    EXPECT_EQ(metrics->charSet, font->charSet);
    EXPECT_EQ(type, gdi::kTrueTypeFontType);
    seen.sets.emplace_back(font->faceName, font->charSet);
    return int32_t(seen.sets.size()) < seen.stopAfter ? 1 : 0;
}

TEST(GdiFonts, FamiliesAreEnumeratedWithTheSetsOfTheirLanguages) {
    MemoryDc memory;
    gdi::LogFontA filter{};
    // Asks for all character sets of the named family; set 128 alone is requested further down.
    filter.charSet = gdi::kDefaultCharSet;
    std::strcpy(filter.faceName, "IPAGothic");
    Enumerated seen;
    // The enumeration answers the callback's last value: 1 here as it ran through, 0 below where
    // the callback stopped it.
    EXPECT_EQ(gdi::EnumFontFamiliesExA(memory.dc, &filter, Collect, reinterpret_cast<intptr_t>(&seen), 0), 1);
    // An ASSERT, because the next lines index the first two entries.
    ASSERT_GE(seen.sets.size(), 2u);
    EXPECT_EQ(seen.sets[0], (std::pair<std::string, int>{"IPAGothic", 0}));
    EXPECT_EQ(seen.sets[1], (std::pair<std::string, int>{"IPAGothic", 128}));
    // One set only, and a callback that stops.
    filter.charSet = 128;
    seen = Enumerated{};
    seen.stopAfter = 1;
    EXPECT_EQ(gdi::EnumFontFamiliesExA(memory.dc, &filter, Collect, reinterpret_cast<intptr_t>(&seen), 0), 0);
    EXPECT_EQ(seen.sets, (std::vector<std::pair<std::string, int>>{{"IPAGothic", 128}}));
    // A null filter or dc must be refused before any callback: Collect would turn the data value 0
    // into a reference to nothing.
    EXPECT_EQ(gdi::EnumFontFamiliesExA(memory.dc, nullptr, Collect, 0, 0), 0);
    EXPECT_EQ(gdi::EnumFontFamiliesExA(nullptr, &filter, Collect, 0, 0), 0);
}

} // namespace
