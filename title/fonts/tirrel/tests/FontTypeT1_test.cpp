// Tests of the technology handler over the font library on the test font configuration: the catalog it
// lists against fc-list, metric blocks against ftdump, character metrics, kerning, glyph outlines (golden
// bytes, FreeType's own render), vertical glyphs, the default and Japanese faces and the lock rule.
#include "title/fonts/tirrel/FontTypeT1.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outside/gdi/GdiFonts.h"
#include "outside/ruskade/Ruskade.h"
#include "outside/ruskade/tests/TestFontFolder.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/DebuggerOutput.h"
#include "title/fonts/tirrel/FontCatalog.h"
#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/FontRecords.h"
#include "title/fonts/tirrel/OpenFonts.h"

namespace {

using namespace tirrel;

// Runs the technology handler on real installed faces and judges its answers by other means:
// ftdump, fc-list, fc-match and direct FreeType calls. The fixture makes the test fonts current,
// swaps in the handler factory, creates an engine and rebuilds its list; after that a test can
// open a face by its PostScript name, and it hands the handle back before the engine is destroyed.
// The tests share catalog_ and the table of expected faces. A derived fixture repeats the setup
// over the system's own configuration, and a few tests call outline building or enumeration
// without an engine.
struct Face {
    std::string file;
    std::u16string fontName; // the PostScript name: the full name and the reference's name
    uint32_t technology;     // 5 for TrueType, 6 for Type 1 and CFF
};

// The order matters: the test of 1000-unit faces takes entries 2 and 3 by position. The length
// matters too, because the catalog must list exactly this many faces.
const Face kFaces[] = {
    {ruskade_test::kDejaVuSans, u"DejaVuSans", 5},
    {ruskade_test::kDejaVuSansBold, u"DejaVuSans-Bold", 5},
    {ruskade_test::kNimbusSansType1, u"NimbusSans-Regular", 6},
    {ruskade_test::kC059Cff, u"C059-Roman", 6},
    {ruskade_test::kIpaGothic, u"IPAGothic", 5},
};

class FontTypeT1Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready())
            << "the test faces of scripts/packages.txt are not installed";
        // The factory is set before FECreateEngine so that the new engine gets this handler; the
        // former one is kept for TearDown.
        previous_ = SetHandlerFactory(MakeFontTypeT1);
        catalog_ = FECreateEngine(0, 0);
        ASSERT_NE(catalog_, nullptr);
        ASSERT_EQ(FERebuildFontList(catalog_, 0), 1);
    }
    void TearDown() override {
        // The engine goes first, while the factory it was created under is still in place.
        FEDestroyEngine(catalog_);
        SetHandlerFactory(std::move(previous_));
    }

    // The registered descriptions by full name.
    std::map<std::u16string, FontDescription> Listed() const {
        std::map<std::u16string, FontDescription> listed;
        // Descriptions are copied, so the map stays usable after a rebuild of the catalog. A full
        // name that occurs twice keeps its first entry.
        for (const auto& [key, face] : catalog_->keyMap) listed.emplace(face->FullName(), *face);
        return listed;
    }
    // The name is what finds the face: slant and weight are fixed here, and DejaVuSans-Bold is
    // opened with weight 400 as well. A name that is not listed still gives a handle, but an
    // unbound one.
    FontHandle* Open(std::u16string_view name, uint32_t style = 0, uint16_t technology = 5) {
        uint8_t reference[kFontReferenceSize] = {};
        reference::WriteLong(reference, technology, reference::kUprightSlant, 400, name);
        return FEOpenFont(catalog_, reference, 2048, style);
    }
    std::vector<uint8_t> Outline(FontHandle* font, uint32_t code, GlyphMetrics* metrics = nullptr) {
        uint8_t measured[kGlyphMetricsSize] = {};
        // The first call passes no buffer and gets the length needed; the second fills a buffer of
        // that size and must report the same length.
        const int32_t length = FEGetGlyphOutline(catalog_, font, code, 0, measured, 0, nullptr, 0);
        // A zero or negative length gives an empty vector, which callers take as no outline.
        std::vector<uint8_t> bytes(size_t(std::max(length, 0)));
        if (length > 0) {
            EXPECT_EQ(FEGetGlyphOutline(catalog_, font, code, 0, measured, length, bytes.data(), 0), length);
        }
        if (metrics) {
            auto word = [&](size_t at) {
                // The top byte is made unsigned before the shift, so a negative value keeps its
                // bits: FD FF FF FF reads back as -3.
                return int32_t(measured[at] | measured[at + 1] << 8 | measured[at + 2] << 16 |
                               uint32_t(measured[at + 3]) << 24);
            };
            metrics->width = word(0), metrics->height = word(4), metrics->left = word(8),
            metrics->rise = word(12);
            // The last two values have 16 bits, and the cast to int16_t restores their sign.
            metrics->advance = int16_t(measured[16] | measured[17] << 8);
            metrics->sixth = int16_t(measured[18] | measured[19] << 8);
        }
        return bytes;
    }

    FontCatalog* catalog_ = nullptr;
    HandlerFactory previous_;
};

std::string Dump(const std::string& file) {
    return ruskade_test::CommandOutput("ftdump '" + file + "' 2>&1");
}
std::string Field(const std::string& dump, const char* name) {
    std::smatch m;
    // The field must start a line after the first and be indented. The name goes into the pattern
    // as it stands, so characters special to a regular expression would act as such.
    const std::regex pattern(std::string("\\n +") + name + ": +([^\\n]*)");
    // The "?" for a missing field fails a text comparison visibly, and std::stoi throws on it.
    return std::regex_search(dump, m, pattern) ? m[1].str() : std::string("?");
}

TEST_F(FontTypeT1Test, CatalogListsTheConfigurationsOutlineFaces) {
    const auto listed = Listed();
    // fc-list counts every face of the configuration: the bitmap face (technology 3) is not listed.
    const std::string fcList = ruskade_test::CommandOutput(
        "FONTCONFIG_FILE=" + ruskade_test::InstallTestFontFolder().ConfFile() + " fc-list : file");
    const size_t bitmapFaces = fcList.find("bitmap.bdf") != std::string::npos ? 1 : 0;
    // The cut-off file is subtracted just when fontconfig lists it, whereas the bitmap face is
    // required to be there.
    const size_t truncated = fcList.find("truncated.ttf") != std::string::npos ? 1 : 0;
    EXPECT_EQ(size_t(std::count(fcList.begin(), fcList.end(), '\n')) - bitmapFaces - truncated, listed.size())
        << fcList;
    EXPECT_EQ(bitmapFaces, 1u);
    ASSERT_EQ(listed.size(), std::size(kFaces));
    for (const Face& face : kFaces) {
        ASSERT_EQ(listed.count(face.fontName), 1u) << face.file;
        const FontDescription& description = listed.at(face.fontName);
        const std::string dump = Dump(face.file);
        // The names are widened byte by byte below, which is right for ASCII, so the faces in the
        // table need ASCII family and style names here.
        const std::string family = Field(dump, "family"), style = Field(dump, "style");
        EXPECT_EQ(description.FamilyName(), std::u16string(family.begin(), family.end())) << face.file;
        EXPECT_EQ(description.StyleName(), std::u16string(style.begin(), style.end())) << face.file;
        EXPECT_EQ(description.technology(), face.technology) << face.file;
        EXPECT_EQ(description.verticalCompanion(), 0u);
        // The reference: technology, slant 7 (upright), weight 400, reserved 200, the PostScript name.
        const uint8_t* ref = description.reference();
        EXPECT_EQ(reference::Technology(ref), face.technology);
        EXPECT_EQ(reference::SlantCode(ref), 7);
        // This holds for DejaVuSans-Bold as well: its weight shows in the description's bold flag
        // and in the opened font's metrics, not in the reference.
        EXPECT_EQ(reference::Weight(ref), 400);
        EXPECT_EQ(ref[6] | ref[7] << 8, 200);
        EXPECT_EQ(reference::Name(ref), face.fontName);
    }
    EXPECT_EQ(listed.at(u"DejaVuSans-Bold").bold(), 1u);
    // Only the low byte is compared, because bit 31 of the same value marks the default face.
    EXPECT_EQ(listed.at(u"IPAGothic").writingScript() & 0xFF, 1u);
    EXPECT_EQ(ruskade::UnlockedCallsForTesting(), 0);
}

TEST_F(FontTypeT1Test, MetricBlockMatchesFtdump) {
    for (const Face& face : kFaces) {
        FontHandle* font = Open(face.fontName);
        ASSERT_NE(font, nullptr);
        const std::string dump = Dump(face.file);
        // Faces are opened at size 2048, yet the metrics are expected in the face's own units, so
        // the em size from ftdump is the yardstick.
        const int32_t upem = std::stoi(Field(dump, "EM size"));
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_EQ(std::sscanf(Field(dump, "global BBox").c_str(), "(%d,%d):(%d,%d)", &x0, &y0, &x1, &y1), 4);
        // The descender is a signed value below the baseline, while the metric block holds a
        // positive descent.
        const int32_t descent = std::abs(std::stoi(Field(dump, "descender")));
        // Fractions of a 2048-unit em are exact in binary, so no difference is allowed there;
        // thousandths are not, and those faces may be off by one unit.
        const int32_t tolerance = upem == 2048 ? 0 : 1;
        EXPECT_NEAR(font->metrics.descent, descent, tolerance) << face.file;
        // The ascent is what the bounding box leaves above the descent, not ftdump's ascender. A
        // box from -200 to 900 with a descender of -250 would give 1100 - 250 = 850.
        EXPECT_NEAR(font->metrics.ascent, (y1 - y0) - descent, tolerance) << face.file;
        EXPECT_EQ(font->metrics.height, font->metrics.ascent + font->metrics.descent);
        EXPECT_EQ(font->metrics.averageWidth, upem) << face.file; // a one-em square
        EXPECT_EQ(font->metrics.maximumWidth, upem);
        EXPECT_EQ(font->metrics.lastChar, 255);
        // Unlike the reference, the opened font tells the bold face apart.
        EXPECT_EQ(font->metrics.weight, face.fontName == u"DejaVuSans-Bold" ? 700 : 400);
        FEReleaseFont(catalog_, font);
    }
}

// FreeType's own unscaled metrics of a character.
FT_Glyph_Metrics ReferenceMetrics(const char* file, uint32_t code) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Glyph_Metrics metrics{};
    // A step runs only if the one before it succeeded; after a failure the metrics stay zero,
    // which a caller can detect by a zero advance. FT_LOAD_NO_SCALE gives plain font units without
    // hinting.
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file, 0, &face) == 0 &&
        FT_Load_Char(face, code, FT_LOAD_NO_SCALE) == 0)
        metrics = face->glyph->metrics;
    // The face must go before the library, because FT_Done_FreeType frees the faces that still
    // belong to it.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    return metrics;
}

TEST_F(FontTypeT1Test, CharacterMetricsRows) {
    FontHandle* font = Open(u"DejaVuSans");
    ASSERT_NE(font, nullptr);
    const int32_t ascent = font->metrics.ascent;
    for (uint32_t code : {uint32_t('l'), uint32_t('g'), uint32_t('A'), uint32_t(' ')}) {
        const FT_Glyph_Metrics m = ReferenceMetrics(ruskade_test::kDejaVuSans, code);
        uint8_t out[kCharMetricsSize];
        ASSERT_EQ(FEGetCharMetrics(font, code, out), 1);
        const CharMetrics got = CharMetrics::Read(out);
        const int32_t height = m.height != 0 ? int32_t(m.height) : 0;
        // A blank glyph such as the space has no width of its own and takes its advance instead.
        const int32_t width = m.width != 0 ? int32_t(m.width) : int32_t(m.horiAdvance);
        // Rows count downwards from the ascent. For "l", 1556 units high and standing on the
        // baseline, an ascent of 1900 gives first row 1900 - 1556 + 1 = 345 and last row 345 +
        // 1556 - 1 = 1900. A space has height 0, so its last row lies one before its first.
        const int32_t first = std::max(0, ascent - int32_t(m.horiBearingY) + 1);
        EXPECT_EQ(got.firstRow, first) << code;
        EXPECT_EQ(got.lastRow, first + height - 1) << code;
        EXPECT_EQ(got.width, width) << code;
        EXPECT_EQ(got.left, m.horiBearingX) << code;
        // The product is cut towards zero and then stored in 16 bits. The float factor and the
        // order of the casts must match the handler's arithmetic, or results near a whole number
        // differ by one.
        EXPECT_EQ(got.advance, int16_t(int32_t(float(m.horiAdvance) * 3.84f))) << code;
    }
    // DEL always takes the em width x 3.84.
    uint8_t out[kCharMetricsSize];
    ASSERT_EQ(FEGetCharMetrics(font, 127, out), 1);
    // 2048 * 3.84 is 7864.32, stored as 7864.
    EXPECT_EQ(CharMetrics::Read(out).advance, int16_t(int32_t(2048 * 3.84f)));
    FEReleaseFont(catalog_, font);
}

// In faces of 1000 units per em (the Type 1 and the CFF face) every glyph's advance, width, height,
// left bearing and rise come out as FreeType's unscaled metrics give them, to the unit: the font
// library's 16.16 em values are truncated back once, not rounded and then truncated.
TEST_F(FontTypeT1Test, GlyphMetricsOfThousandUnitFacesAreExact) {
    // These are the Type 1 and the CFF entry of the table, both opened with technology 6.
    for (const Face& face : {kFaces[2], kFaces[3]}) {
        FontHandle* font = Open(face.fontName, 0, 6);
        ASSERT_NE(font, nullptr);
        size_t checked = 0;
        for (uint32_t code = 33; code < 256; ++code) {
            // Skips the control codes from 127 on and the no-break space at 160.
            if (code >= 127 && code < 161) continue;
            const FT_Glyph_Metrics m = ReferenceMetrics(face.file.c_str(), code);
            if (m.horiAdvance == 0) continue; // no glyph for the code
            GlyphMetrics got;
            Outline(font, code, &got);
            EXPECT_EQ(got.advance, m.horiAdvance) << face.file << " " << code;
            EXPECT_EQ(got.width, m.width != 0 ? m.width : m.horiAdvance) << face.file << " " << code;
            EXPECT_EQ(got.height, m.height) << face.file << " " << code;
            EXPECT_EQ(got.left, m.horiBearingX) << face.file << " " << code;
            EXPECT_EQ(got.rise, m.horiBearingY) << face.file << " " << code;
            ++checked;
        }
        // Guards against a loop that skipped nearly everything and so proved nothing. Codes 33 to
        // 126 and 161 to 255 make 189 candidates, of which more than 150 must have a glyph.
        EXPECT_GT(checked, 150u) << face.file;
        FEReleaseFont(catalog_, font);
    }
}

TEST_F(FontTypeT1Test, UnknownReferenceOpensUnbound) {
    FontHandle* font = Open(u"NoSuchFace");
    ASSERT_NE(font, nullptr);
    uint8_t line[kFontLineMetricsSize];
    // The fill shows that the zeros expected below were written by the call and not simply left
    // there.
    std::memset(line, 0xEE, sizeof line);
    FEGetFontMetrics(font, line);
    EXPECT_EQ(std::vector<uint8_t>(line, line + sizeof line), std::vector<uint8_t>(sizeof line, 0));
    uint8_t out[kCharMetricsSize];
    ASSERT_EQ(FEGetCharMetrics(font, 'A', out), 1);
    // The 1 agrees with the row formula for an empty font: max(0, 0 - 0 + 1) is 1, and the last
    // row is 1 + 0 - 1 = 0.
    EXPECT_EQ(CharMetrics::Read(out), (CharMetrics{1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Outline(font, 'A').empty());
    EXPECT_EQ(FEGetKerning(font, 'A', 'V'), 0);
    FEReleaseFont(catalog_, font);
}

TEST_F(FontTypeT1Test, Kerning) {
    FontHandle* dejaVu = Open(u"DejaVuSans");
    // The value is in font units, and a negative one moves the pair closer together.
    EXPECT_EQ(FEGetKerning(dejaVu, 'A', 'V'), -131);
    EXPECT_EQ(FEGetKerning(dejaVu, 'l', 'l'), 0);
    FEReleaseFont(catalog_, dejaVu);
    FontHandle* cff = Open(u"C059-Roman", 0, 6); // no kerning table
    EXPECT_EQ(FEGetKerning(cff, 'A', 'V'), 0);
    FEReleaseFont(catalog_, cff);
}

TEST_F(FontTypeT1Test, GoldenOutlineOfLowercaseL) {
    FontHandle* font = Open(u"DejaVuSans");
    ASSERT_NE(font, nullptr);
    // Without a place for the metrics the call gives 0, even when just the length is wanted, so
    // callers must pass one on the measuring call too.
    EXPECT_EQ(FEGetGlyphOutline(catalog_, font, 'l', 0, nullptr, 0, nullptr, 0), 0); // metrics out null
    uint8_t metrics[kGlyphMetricsSize];
    const int32_t length = FEGetGlyphOutline(catalog_, font, 'l', 0, metrics, 0, nullptr, 0);
    // A contour head takes 16 bytes: length, type word and start point. A line segment takes 12:
    // two bytes of type, two of count and one point of eight bytes.
    ASSERT_EQ(length, 16 + 3 * 12);
    uint8_t one[1] = {};
    // A buffer that is too small gives 0 rather than part of the outline.
    EXPECT_EQ(FEGetGlyphOutline(catalog_, font, 'l', 0, metrics, 1, one, 0), 0);
    const std::vector<uint8_t> bytes = Outline(font, 'l');
    // One contour: length 52, the word 24, start (193, -1556) stored as fraction then integer, then three
    // lines of one point each; y grows downwards.
    auto point = [](int32_t x, int32_t y) {
        const uint32_t ux = uint32_t(x), uy = uint32_t(y);
        // A coordinate is 16.16 with a zero fraction word in front: -1556 is 0xF9EC, so its bytes
        // are 0, 0, 0xEC, 0xF9.
        return std::vector<uint8_t>{0, 0, uint8_t(ux), uint8_t(ux >> 8), 0, 0, uint8_t(uy), uint8_t(uy >> 8)};
    };
    std::vector<uint8_t> expected = {52, 0, 0, 0, 24, 0, 0, 0};
    for (uint8_t b : point(193, -1556)) expected.push_back(b);
    // The edge from (193, 0) back to the start is not stored; closing the contour implies it.
    for (auto [x, y] : {std::pair{377, -1556}, std::pair{377, 0}, std::pair{193, 0}}) {
        for (uint8_t b : {1, 0, 1, 0}) expected.push_back(b);
        for (uint8_t b : point(x, y)) expected.push_back(b);
    }
    EXPECT_EQ(bytes, expected);
    FEReleaseFont(catalog_, font);
}

TEST(FontTypeT1Outline, RestartDropsEarlierContours) {
    // The first contour is closed but then dropped by the restart, and the last is dropped because
    // it lacks a close. Just the curve in between remains.
    const std::vector<PathStep> steps = {
        {ruskade::kPathMove, {1, 2}}, {ruskade::kPathLine, {3, 4}},
        {ruskade::kPathClose, {}},    {ruskade::kPathRestart, {}},
        {ruskade::kPathMove, {5, 6}}, {ruskade::kPathCurve, {7, 8, 9, 10, 11, 12}},
        {ruskade::kPathClose, {}},    {ruskade::kPathMove, {0, 0}},
        {ruskade::kPathLine, {1, 1}}, // never closed
    };
    // The mapping turns y over, so the point (5, 6) arrives as (5, -6).
    const Outline outline = BuildOutline(steps, [](int32_t x, int32_t y) { return OutlinePoint{x, -y}; });
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].start, (OutlinePoint{5, -6}));
    ASSERT_EQ(outline[0].segments.size(), 1u);
    EXPECT_EQ(outline[0].segments[0].type, kCubicSegment);
    // The third point of a cubic is its end point; the first two are control points.
    EXPECT_EQ(outline[0].segments[0].points[2], (OutlinePoint{11, -12}));
}

// Fills a GlyphOutline at 64 pixels per em (2048 units) into an 8-bit coverage bitmap.
std::vector<uint8_t> FillOutline(const std::vector<uint8_t>& bytes, int width, int height, int originX,
                                 int originY) {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    auto fixed = [&](size_t at) {
        // The fraction is the low half and the integer the high half. The halves are joined as
        // unsigned and converted at the end, so that negative coordinates come out right.
        return int32_t(uint32_t(bytes[at] | bytes[at + 1] << 8) | uint32_t(bytes[at + 2] | bytes[at + 3] << 8)
                                                                      << 16);
    };
    // 16.16 font units to 26.6 pixels at 64 / 2048 pixels per unit, y back up.
    auto add = [&](size_t at, char tag) {
        // At 64 pixels for 2048 units, one font unit is two 26.6 units: x 377 becomes 754 and y
        // -1556 becomes 3112, before the origin is added in whole pixels.
        points.push_back(
            {FT_Pos(std::lround(fixed(at) / 65536.0 * 64.0 / 2048.0 * 64.0)) + originX * 64,
             FT_Pos(std::lround(-fixed(at + 4) / 65536.0 * 64.0 / 2048.0 * 64.0)) + originY * 64});
        tags.push_back(tag);
    };
    for (size_t at = 0; at + 16 <= bytes.size();) {
        // The length word is a plain 32-bit count that covers the contour's own head, so adding it
        // leads straight to the next contour.
        const size_t length = size_t(fixed(at) & 0xFFFFFFFF);
        const size_t end = at + length;
        add(at + 8, FT_CURVE_TAG_ON);
        for (size_t s = at + 16; s < end;) {
            const int type = bytes[s], count = bytes[s + 2];
            // For type 3 the points come in threes: two control points, then one on the curve.
            // Points of other types are taken as lying on the curve.
            for (int i = 0; i < count; ++i)
                add(s + 4 + 8 * size_t(i), type == 3 && i % 3 != 2 ? FT_CURVE_TAG_CUBIC : FT_CURVE_TAG_ON);
            s += 4 + 8 * size_t(count);
        }
        // FreeType wants the index of a contour's last point, not a count.
        ends.push_back(short(points.size() - 1));
        at = end;
    }
    FT_Outline outline{};
    outline.n_points = short(points.size());
    outline.n_contours = short(ends.size());
    // The outline borrows the vectors' memory, so the pointers are taken after the last push_back,
    // and the outline is not freed through FreeType.
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    std::vector<uint8_t> pixels(size_t(width * height), 0);
    FT_Bitmap bitmap{};
    bitmap.rows = unsigned(height);
    bitmap.width = unsigned(width);
    // A positive pitch stores the top row first. The reference bitmap uses the same pitch, so the
    // two can be compared index by index.
    bitmap.pitch = width;
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Outline_Get_Bitmap(library, &outline, &bitmap);
    FT_Done_FreeType(library);
    return pixels;
}

TEST_F(FontTypeT1Test, OutlinesFillAsFreeTypeRendersThem) {
    FontHandle* font = Open(u"DejaVuSans");
    ASSERT_NE(font, nullptr);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, ruskade_test::kDejaVuSans, 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 64), 0);
    constexpr int kSize = 96, kOriginX = 16, kOriginY = 24; // the baseline 24 pixels above the bottom
    for (uint32_t code : {uint32_t('g'), uint32_t('Q'), uint32_t('&')}) {
        const std::vector<uint8_t> ours = FillOutline(Outline(font, code), kSize, kSize, kOriginX, kOriginY);
        // Hinting would move the points to the pixel grid, while the handler's outline is built
        // from unhinted font units.
        ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_HINTING), 0);
        // The shift is in 26.6 units and must equal the origin given to FillOutline, or the two
        // pictures are offset.
        FT_Outline_Translate(&face->glyph->outline, kOriginX * 64, kOriginY * 64);
        std::vector<uint8_t> theirs(kSize * kSize, 0);
        FT_Bitmap bitmap{};
        bitmap.rows = bitmap.width = kSize;
        bitmap.pitch = kSize;
        bitmap.buffer = theirs.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        ASSERT_EQ(FT_Outline_Get_Bitmap(library, &face->glyph->outline, &bitmap), 0);
        int32_t worst = 0, inked = 0, total = 0;
        for (size_t i = 0; i < theirs.size(); ++i) {
            const int32_t difference = std::abs(int32_t(ours[i]) - int32_t(theirs[i]));
            worst = std::max(worst, difference);
            total += difference;
            inked += theirs[i] > 0 ? 1 : 0;
        }
        // Two empty bitmaps would agree perfectly, so a minimum of ink is required first.
        EXPECT_GT(inked, 200) << code;
        // Bounds from a first run (worst 30 to 32 grey levels, 1 to 2.2 per inked pixel): the cubics flatten
        // a little apart from FreeType's own quadratics along the edges; a shifted or mis-scaled outline
        // differs by hundreds.
        EXPECT_LE(worst, 40) << "code " << code;
        // The limit grows with the glyph: with 1000 inked pixels the differences may add up to
        // 3000 grey levels.
        EXPECT_LE(total, 3 * inked) << "code " << code;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    FEReleaseFont(catalog_, font);
}

TEST_F(FontTypeT1Test, VerticalGlyphs) {
    FontHandle* cff = Open(u"C059-Roman", kStyleVertical, 6);
    FontHandle* gothic = Open(u"IPAGothic", kStyleVertical);
    ASSERT_TRUE(cff && gothic);
    GlyphMetrics dash;
    Outline(cff, 0x30FC, &dash);
    // In the CFF face this character reports a fixed 1500-unit square with both advances at 1501,
    // while IPAGothic below must give a real outline with another width.
    EXPECT_EQ(dash.width, 1500);
    EXPECT_EQ(dash.height, 1500);
    EXPECT_EQ(dash.advance, 1501);
    EXPECT_EQ(dash.sixth, 1501);
    GlyphMetrics computed;
    EXPECT_FALSE(Outline(gothic, 0x30FC, &computed).empty());
    EXPECT_NE(computed.width, 1500);
    // A turned ideographic comma is placed by its table row; an ellipsis is turned but not placed.
    GlyphMetrics comma;
    const std::vector<uint8_t> placed = Outline(gothic, 0x3001, &comma);
    EXPECT_FALSE(placed.empty());
    FontHandle* upright = Open(u"IPAGothic");
    const std::vector<uint8_t> plain = Outline(upright, 0x3001);
    // Turning and placing a glyph moves its points without adding or removing any, so the byte
    // count stays the same while the contents differ.
    EXPECT_EQ(placed.size(), plain.size());
    EXPECT_NE(placed, plain);
    FEReleaseFont(catalog_, upright);
    FEReleaseFont(catalog_, cff);
    FEReleaseFont(catalog_, gothic);
    EXPECT_EQ(ruskade::UnlockedCallsForTesting(), 0);
}

TEST_F(FontTypeT1Test, DefaultFaceCarriesBit31) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    // A zeroed LogFontA asks for nothing in particular, so GDI chooses the face, and GetTextFaceA
    // then tells its family.
    const gdi::LogFontA zero{};
    gdi::HFONT font = gdi::CreateFontIndirectA(&zero);
    gdi::HFONT previous = gdi::SelectObject(dc, font);
    char name[32] = {};
    gdi::GetTextFaceA(dc, 32, name);
    // The old font is selected back first because GDI does not delete a font properly while it is
    // selected into a device context.
    gdi::SelectObject(dc, previous);
    gdi::DeleteObject(font);
    gdi::DeleteDC(dc);
    const std::string family(name);
    const std::u16string wanted(family.begin(), family.end());
    int32_t marked = 0;
    for (const auto& [full, description] : Listed()) {
        const bool isDefault = (description.writingScript() & 0x80000000u) != 0;
        marked += isDefault ? 1 : 0;
        if (isDefault) {
            EXPECT_EQ(description.FamilyName(), wanted) << std::string(full.begin(), full.end());
        }
    }
    // Other faces may share the default family's name, so the count makes sure that exactly one
    // carries the mark.
    EXPECT_EQ(marked, 1) << family;
}

TEST_F(FontTypeT1Test, JapaneseNamesOnlyUnderJapaneseSystemLanguage) {
    EXPECT_EQ(Listed().at(u"IPAGothic").FamilyName(), u"IPAGothic");
    // 0x0411 is Japanese and 0x0409 US English. Names are chosen while the catalog is built, so
    // the change takes effect with the rebuild that follows.
    win32::SetSystemDefaultLangIDForTesting(0x0411);
    ASSERT_EQ(FERebuildFontList(catalog_, 0), 1);
    const auto listed = Listed();
    // The language can go back before the checks because listed holds copies of the descriptions.
    win32::SetSystemDefaultLangIDForTesting(0x0409);
    EXPECT_EQ(listed.at(u"IPAGothic").FamilyName(), u"IPAゴシック");
    EXPECT_EQ(listed.at(u"IPAGothic").FullName(), u"IPAGothic"); // always the PostScript name
    EXPECT_EQ(listed.at(u"DejaVuSans").FamilyName(), u"DejaVu Sans");
}

// The handler over the system's own font configuration (every installed face) for the test's life; the
// test configuration comes back after it. The handler takes the system's default face once a process,
// as GDI gives it: a catalog is built first under the test configuration, whose default face the
// other tests of this program expect, also when this test runs before them.
class FontTypeT1SystemTest : public FontTypeT1Test {
protected:
    void SetUp() override {
        FontTypeT1Test::SetUp(); // makes the test configuration before it is replaced
        // A failed ASSERT inside the base SetUp returns from that function alone, so the failure
        // has to be checked here to stop this one as well.
        if (HasFatalFailure()) return;
        FontTypeT1Test::TearDown();
        // The engine is already destroyed; the null keeps a later TearDown from handing the old
        // pointer over again if a check below fails.
        catalog_ = nullptr;
        // Takes a reference to the current configuration, so it outlives being replaced and can be
        // made current again in TearDown.
        previousConfig_ = FcConfigReference(nullptr);
        FcConfig* system = FcInitLoadConfigAndFonts();
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(FcConfigSetCurrent(system));
        // FcConfigSetCurrent holds its own reference, so this drops just the local one.
        FcConfigDestroy(system);
        FontTypeT1Test::SetUp();
    }
    void TearDown() override {
        // The engine over the system's faces is taken down while their configuration is still
        // current; the old one comes back afterwards.
        FontTypeT1Test::TearDown();
        if (previousConfig_) {
            FcConfigSetCurrent(previousConfig_);
            FcConfigDestroy(previousConfig_);
        }
    }

    FcConfig* previousConfig_ = nullptr;
};

// Latin-1 units (the catalog's 8-bit names widened) as UTF-8, with the characters a fontconfig pattern
// gives a meaning escaped.
std::string PatternName(const std::u16string& name) {
    std::string out;
    for (char16_t unit : name) {
        if (unit == u'-' || unit == u':' || unit == u',' || unit == u'\\') out += '\\';
        if (unit < 0x80) {
            out += char(unit);
        } else {
            // Two bytes are enough up to U+07FF, and Latin-1 ends at U+00FF. U+00E9 becomes 0xC0 |
            // 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out += char(0xC0 | (unit >> 6));
            out += char(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

// For every installed family and each of the four styles, FEMapFont picks the face fc-match picks for
// the family at that weight and slant (a family without an italic gives its upright face, marked to be
// slanted, where fc-match gives the same upright face).
TEST_F(FontTypeT1SystemTest, MappedFacesAreTheOnesFcMatchPicks) {
    struct Ask {
        std::u16string family;
        bool bold, italic;
    };
    std::vector<Ask> asks;
    std::string script;
    for (const auto& [name, family] : catalog_->familyMap) {
        // Leaves out the unnamed family, names that begin with @, and names with a single quote,
        // which would end the quoting in the shell script.
        if (name.empty() || name[0] == u'@' || name.find(u'\'') != std::u16string::npos) continue;
        for (int style = 0; style < 4; ++style) {
            // Bit 1 of the style is bold and bit 0 italic, so 3 asks for both.
            asks.push_back({name, (style & 2) != 0, (style & 1) != 0});
            // The queries run as one script, each printing one line, so the answers come back in
            // the order of asks. Both lists must be extended together.
            script += "fc-match -f '%{postscriptname}\\n' '" + PatternName(name) +
                      (style & 2 ? ":weight=bold" : ":weight=regular") +
                      (style & 1 ? ":slant=italic" : ":slant=roman") + "';";
        }
    }
    // With four asks to a family, more than 40 means at least 11 families.
    ASSERT_GT(asks.size(), 40u); // the packages' families
    std::istringstream answers(ruskade_test::CommandOutput(script));
    size_t mismatches = 0;
    for (const Ask& ask : asks) {
        std::string expected;
        ASSERT_TRUE(std::getline(answers, expected));
        FontDescription desc;
        // Full name, style name and key stay empty or zero, so the family and the two flags decide
        // the match.
        desc.Initialise();
        desc.SetFamilyName(ask.family);
        desc.set(description::kBold, ask.bold ? 1 : 0);
        desc.set(description::kItalic, ask.italic ? 1 : 0);
        ASSERT_EQ(FEMapFont(catalog_, desc.data(), nullptr), 1);
        const std::u16string got = desc.FullName();
        if (std::string(got.begin(), got.end()) != expected) {
            ++mismatches;
            // The failure is recorded without ending the test, so one run shows the other
            // mismatching faces too.
            ADD_FAILURE() << std::string(ask.family.begin(), ask.family.end()) << (ask.bold ? " bold" : "")
                          << (ask.italic ? " italic" : "") << ": " << std::string(got.begin(), got.end())
                          << ", fc-match " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(FontTypeT1Enumeration, EightBitNamesWidenAsLatin1) {
    FontCatalog catalog;
    EnumeratedFace face;
    face.catalog = &catalog;
    // A hex escape swallows the hex digits that follow it; here a space, an S or a g ends it, so
    // the string does not need to be split.
    face.familyName8 = "Caf\xE9 Sans";
    face.styleName8 = "R\xE9gulier";
    face.fontName8 = "Caf\xE9Sans-R\xE9gulier";
    face.technology = 6;
    face.italic = 1;
    AddEnumeratedFace(face);
    // The first face added to a new catalog gets index 1, which is also its key below; key 0 is
    // left to mean no key.
    EXPECT_EQ(face.index, 1);
    const FontFamily* family = catalog.FindFamily(u"Caf\u00E9 Sans"); // not U+FFE9, as sign extension gave
    ASSERT_NE(family, nullptr);
    const FontDescription& description = family->faces.begin()->second;
    EXPECT_EQ(description.StyleName(), u"R\u00E9gulier");
    EXPECT_EQ(description.FullName(), u"Caf\u00E9Sans-R\u00E9gulier");
    EXPECT_EQ(description.key(), 1u);
    EXPECT_EQ(reference::SlantCode(description.reference()), reference::kItalicSlant);
    // Without names: empty family and style, the full name from the font name only.
    EnumeratedFace bare;
    bare.catalog = &catalog;
    bare.fontName8 = "Bare";
    AddEnumeratedFace(bare);
    // A face without a family name is registered under the empty one, so it can still be found.
    EXPECT_NE(catalog.FindFamily(u""), nullptr);
}

TEST_F(FontTypeT1Test, GlyphCodeFontsAnswerLowercaseWithoutADialog) {
    FontHandle* font = Open(u"DejaVuSans", kStyleGlyphCodes);
    ASSERT_NE(font, nullptr);
    GlyphRun run;
    // A separate handler serves as well as the engine's own, because the call receives the opened
    // font and the run it fills as arguments.
    FontTypeT1 handler;
    std::vector<std::string> log;
    win32::SetDebugOutputSink([&log](const std::string& text) { log.push_back(text); });
    testing::internal::CaptureStderr();
    handler.GetStringGlyphs(*font, u"amz", 3, run);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The sink refers to the local log, so it must be removed before the test returns.
    win32::SetDebugOutputSink(nullptr);
    // The note that this path was not meant to be taken goes to the debug log, not to standard error.
    EXPECT_EQ(errors, "");
    EXPECT_EQ(log, std::vector<std::string>{"You should not be here."});
    ASSERT_NE(run.codes[0], 0);
    EXPECT_EQ(FEIsLowercase(font, run.codes[1]), 1); // the glyph of "m" lies between those of "a" and "z"
    EXPECT_EQ(FEIsLowercase(font, 'm'), 0);          // a character code is not a glyph code here
    FEReleaseFont(catalog_, font);
}

TEST_F(FontTypeT1Test, LongStringsStayWithinTheRun) {
    FontHandle* font = Open(u"DejaVuSans");
    ASSERT_NE(font, nullptr);
    // 300 characters exceed the 256 places of a run.
    std::u16string text(300, u'a');
    GlyphRun run;
    FontTypeT1 handler;
    const int32_t total = handler.GetStringGlyphs(*font, text.c_str(), 300, run);
    EXPECT_EQ(run.count, 256);
    EXPECT_GT(total, 0);
    EXPECT_NE(run.codes[255], 0);
    // Positions add up along the run, so the last kept one equals the returned total: it covers
    // the 256 glyphs stored, not the 300 characters passed.
    EXPECT_EQ(run.positions[255], total);
    FEReleaseFont(catalog_, font);
}

TEST_F(FontTypeT1Test, RestrelsOrderOfCalls) {
    // Map a stored description, open at 2048, read line metrics, character metrics, kerning and outlines.
    FontDescription stored;
    stored.Initialise();
    stored.SetFamilyName(u"DejaVu Sans");
    stored.SetStyleName(u"Book");
    stored.SetFullName(u"DejaVuSans");
    // Initialise does not touch the reference, so it has to be written separately before the
    // record is used.
    reference::WriteLong(stored.reference(), 5, reference::kUprightSlant, 400, u"DejaVuSans");
    ASSERT_NE(FEMapFont(catalog_, stored.data(), nullptr), 0);
    // The font is opened from the mapped record's reference, so mapping must come first and
    // succeed.
    FontHandle* font = FEOpenFont(catalog_, stored.reference(), 2048, 0);
    ASSERT_NE(font, nullptr);
    uint8_t line[kFontLineMetricsSize];
    FEGetFontMetrics(font, line);
    // Compares the low 16 bits of the first value in the line record, which is enough while the
    // ascent stays within 0 to 65535.
    EXPECT_EQ(line[0] | line[1] << 8, font->metrics.ascent);
    for (char16_t c : std::u16string(u"Ag")) {
        uint8_t chars[kCharMetricsSize];
        EXPECT_EQ(FEGetCharMetrics(font, c, chars), 1);
        EXPECT_FALSE(Outline(font, c).empty());
    }
    EXPECT_EQ(FEGetKerning(font, 'A', 'V'), -131);
    FEReleaseFont(catalog_, font);
    EXPECT_EQ(ruskade::UnlockedCallsForTesting(), 0);
}

} // namespace
