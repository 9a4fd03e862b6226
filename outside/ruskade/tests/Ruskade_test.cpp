// Tests of the font library stand-in on a test font configuration: the listing and technologies against
// fc-list, names and metrics against ftdump, the lock check, outline paths and text conversion.
#include "outside/ruskade/Ruskade.h"
#include "outside/ruskade/tests/TestFontFolder.h"

#include "outside/belvin/Belvin.h"
#include "outside/gdi/FontFiles.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Sync.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ruskade;

// Fixture that holds Belvin's critical section around a test body: SetUp enters it and TearDown
// leaves it, so the library calls in a TEST_F are made inside the lock. The lock test at the end
// uses plain TEST because it has to start outside it.
class RuskadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ruskade_test::InstallTestFontFolderWithHostileFaces().Ready())
            << "the test faces of scripts/packages.txt are not installed";
        belvin::GetBelvinInitializerCriticalSection()->Enter();
    }
    void TearDown() override { belvin::GetBelvinInitializerCriticalSection()->Leave(); }

    // Asks for the size first, then fetches into a buffer of exactly that size. An absent
    // attribute (size 0) comes back as "", which an attribute holding empty text would give too; a
    // test that must tell them apart asks RuskadeAttributeSize itself.
    static std::string Text(Font* font, const char* key) {
        const int32_t size = RuskadeAttributeSize(font, key);
        if (size == 0) return "";
        std::string text(size_t(size), '\0');
        EXPECT_NE(RuskadeGetAttribute(font, key, text.data(), size), 0) << key;
        // The size counts the terminator, so a three-letter name arrives as four characters.
        // Cutting at the first zero makes the result compare equal to an ordinary string.
        text.resize(text.find('\0'));
        return text;
    }
    // Reads a four-byte attribute. A failed read is recorded without ending the test, and the
    // caller then gets the starting -1.
    static int32_t Word(Font* font, const char* key) {
        int32_t value = -1;
        EXPECT_NE(RuskadeGetAttribute(font, key, &value, 4), 0) << key;
        return value;
    }
    // Every readable face by its PostScript name.
    static std::map<std::string, Font*> Faces() {
        std::map<std::string, Font*> faces;
        // The count lists the families afresh, so it is taken once before the loop and the indices
        // below refer to that one listing.
        const int32_t families = RuskadeCountList(nullptr, "familyname");
        for (int32_t i = 0; i < families; ++i) {
            Family* family = RuskadeGetListEntry(nullptr, "familyname", i, nullptr);
            // Faces that cannot be read come back null and are skipped. The map is keyed by
            // PostScript name, so of two faces with the same name the later one stays.
            for (int32_t d = 0; d < RuskadeCountFaces(nullptr, family); ++d)
                if (Font* font = RuskadeGetFace(nullptr, family, d)) faces[Text(font, "fontname")] = font;
        }
        return faces;
    }
};

TEST_F(RuskadeTest, ListingAndTechnologiesMatchFcList) {
    const std::map<std::string, Font*> faces = Faces();
    const std::map<std::string, int32_t> technologies = {{"DejaVuSans", 1},
                                                         {"DejaVuSans-Bold", 1},
                                                         {"NimbusSans-Regular", 0},
                                                         {"C059-Roman", 2},
                                                         {"IPAGothic", 1}};
    for (const auto& [name, technology] : technologies) {
        // Ends the test with the name in the message when a face is missing; at() on the next line
        // would throw instead.
        ASSERT_EQ(faces.count(name), 1u) << name;
        EXPECT_EQ(Word(faces.at(name), "technology"), technology) << name;
    }
    int32_t bitmaps = 0;
    for (const auto& [name, font] : faces) bitmaps += Word(font, "technology") == 3 ? 1 : 0;
    EXPECT_EQ(bitmaps, 1); // the BDF face
    // fc-list over the same configuration lists every face we could open, and the truncated copy at most.
    const std::string listed = ruskade_test::CommandOutput(
        "FONTCONFIG_FILE=" + ruskade_test::InstallTestFontFolderWithHostileFaces().ConfFile() +
        " fc-list : file");
    // With ten names in the map, ten or eleven lines pass: the extra one allows for the truncated
    // copy, which fc-list may list although RuskadeGetFace gives null for it.
    const size_t lines = size_t(std::count(listed.begin(), listed.end(), '\n'));
    EXPECT_GE(lines, faces.size());
    EXPECT_LE(lines, faces.size() + 1);
    // Compares pointers: the lookup by name has to return the same font object as the walk through
    // families and faces, not an equal second one.
    EXPECT_EQ(RuskadeFindFont(nullptr, "IPAGothic", -1), faces.at("IPAGothic"));
    EXPECT_EQ(RuskadeFindFont(nullptr, "NoSuchFace", -1), nullptr);
}

TEST_F(RuskadeTest, NamesAndMetricsMatchFtdump) {
    const std::map<std::string, Font*> faces = Faces();
    for (const std::string& file : ruskade_test::LinkedFaces()) {
        const std::string dump = ruskade_test::CommandOutput("ftdump '" + file + "' 2>&1");
        std::smatch m;
        // Takes the value of an indented "name: value" line of the dump, up to the line's end; the
        // first match wins. A line "   EM size: 2048" gives "2048", and a missing field gives "?",
        // which fails the comparisons and makes stoi throw. The match is copied out as a string
        // because the next call overwrites m.
        auto field = [&](const char* name) {
            const std::regex pattern(std::string("\\n +") + name + ": +([^\\n]*)");
            return std::regex_search(dump, m, pattern) ? m[1].str() : std::string("?");
        };
        const std::string postscript = field("postscript");
        ASSERT_EQ(faces.count(postscript), 1u) << file << "\n" << dump;
        Font* font = faces.at(postscript);
        EXPECT_EQ(Text(font, "familyname"), field("family")) << file;
        EXPECT_EQ(Text(font, "stylename"), field("style")) << file;
        const int32_t upem = std::stoi(field("EM size"));
        EXPECT_EQ(Word(font, "unitsPerEm"), upem) << file;
        const std::string box = field("global BBox");
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_EQ(std::sscanf(box.c_str(), "(%d,%d):(%d,%d)", &x0, &y0, &x1, &y1), 4) << box;
        int32_t fixedBox[4] = {};
        ASSERT_NE(RuskadeGetAttribute(font, "fontbbox", fixedBox, 16), 0);
        const int32_t expected[4] = {x0, y0, x1, y1};
        // Turns 16.16 em back into font units: at 2048 units per em, 49792 / 65536 * 2048 = 1556.
        // One fixed-point step is about 0.031 units there and about 0.015 at 1000 units per em, so
        // the tolerance is less than one step in both cases.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(fixedBox[i] / 65536.0 * upem, expected[i], 0.01) << file << i;
        int32_t horizontal[3] = {};
        ASSERT_NE(RuskadeGetAttribute(font, "horizontalmetrics", horizontal, 12), 0);
        // The second of the three values is the descender, signed as ftdump prints it; the other
        // two are not compared.
        EXPECT_NEAR(horizontal[1] / 65536.0 * upem, std::stoi(field("descender")), 0.01) << file;
    }
}

TEST_F(RuskadeTest, JapaneseFaceHasNativeNamesAndWritingScript) {
    const std::map<std::string, Font*> faces = Faces();
    Font* gothic = faces.at("IPAGothic");
    EXPECT_EQ(Word(gothic, "writingscript"), 1);
    EXPECT_EQ(Text(gothic, "familynameNative"), "IPAゴシック");
    Font* dejaVu = faces.at("DejaVuSans");
    EXPECT_EQ(Word(dejaVu, "writingscript"), 0);
    EXPECT_EQ(RuskadeAttributeSize(dejaVu, "familynameNative"), 0);
    // UTF-8 to UTF-16 through a converter, cut at the capacity.
    Encoding* utf8 = RuskadeCreateEncoding(kEncodingUtf8);
    Converter* converter = RuskadeCreateConverter(gothic, utf8);
    ASSERT_NE(converter, nullptr);
    const std::string native = Text(gothic, "familynameNative");
    char16_t out[16] = {};
    int32_t count = 0;
    // The length is in UTF-8 bytes while the capacity and the count are in UTF-16 units: this name
    // is 3 + 4 * 3 = 15 bytes and becomes 7 units.
    RuskadeConvertText(converter, native.c_str(), int32_t(native.size()), utf8, out, 16, &count, 4);
    EXPECT_EQ(std::u16string(out, size_t(count)), u"IPAゴシック");
    // The same converter is used again with room for 4 of the 7 units. The count must be the units
    // written, not the units the whole text would need.
    RuskadeConvertText(converter, native.c_str(), int32_t(native.size()), utf8, out, 4, &count, 4);
    EXPECT_EQ(count, 4);
    RuskadeReleaseConverter(converter);
    EXPECT_EQ(Word(dejaVu, "stylebits"), 0);
    EXPECT_EQ(Word(faces.at("DejaVuSans-Bold"), "stylebits"), 2);
}

TEST_F(RuskadeTest, PathOfLowercaseL) {
    Font* font = RuskadeFindFont(nullptr, "DejaVuSans", -1);
    ASSERT_NE(font, nullptr);
    const Fixed identity[4] = {65536, 0, 0, 65536};
    Encoding* unicode = RuskadeCreateEncoding(kEncodingUnicode);
    GlyphContext* context = RuskadeCreateGlyphContext(font, identity, 0, unicode, 0);
    ASSERT_NE(context, nullptr);
    const uint8_t code[2] = {'l', 0};
    GlyphRecord record;
    record.glyph = RuskadeMapCode(context, code, 2, 0);
    ASSERT_NE(record.glyph, 0u);
    Path* path = nullptr;
    RuskadeBuildPath(font, &path, identity, 0, &record, 1, 0);
    ASSERT_NE(path, nullptr);
    std::vector<std::vector<int32_t>> elements;
    Fixed v[6];
    // Keeps the kind and the first point of an element. At 2048 units per em one font unit is
    // 65536 / 2048 = 32, so 6176 becomes 193 and 49792 becomes 1556. The kind 0 that ends the path
    // is not stored.
    for (int32_t kind; (kind = RuskadeNextPathElement(path, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])) != 0;)
        elements.push_back({kind, int32_t(std::lround(v[0] / 32.0)), int32_t(std::lround(v[1] / 32.0))});
    // Path and context are given back before the checks below, since a failing ASSERT leaves the
    // test at once.
    RuskadeEndPath(path);
    RuskadeReleaseGlyphContext(context);
    // A rectangle from (193, 1556) in font units (16.16 em / 32 at 2048 units per em): move, three lines,
    // close; the fourth side back to the start is left to the format.
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0], (std::vector<int32_t>{kPathMove, 193, 1556}));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(elements[size_t(i)][0], kPathLine);
    EXPECT_EQ(elements[4][0], kPathClose);
}

// The library opens its faces through the GDI stand-in's one FreeType library and store of faces, and
// leaves the shared face's character map as it found it (the GDI stand-in maps codes through it).
TEST_F(RuskadeTest, FacesAreTheSharedStoresAndKeepTheirCharacterMap) {
    const std::map<std::string, Font*> faces = Faces();
    // The listing names the configuration's paths (links in the test folder).
    auto listedFile = [](const std::string& name) {
        // Compares the end of the path. The size check comes first because the subtraction would
        // wrap around for a path shorter than the name. The callers' leading slash makes the whole
        // file name match, not just its tail.
        for (const gdi::fonts::InstalledFace& face : gdi::fonts::ListFaces())
            if (face.file.size() >= name.size() &&
                face.file.compare(face.file.size() - name.size(), name.size(), name) == 0)
                return face.file;
        return std::string();
    };
    Font* dejaVu = faces.at("DejaVuSans");
    FT_Face shared = gdi::fonts::OpenFace(listedFile("/DejaVuSans.ttf"), 0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(FaceForTesting(dejaVu), shared);
    EXPECT_EQ(FaceForTesting(faces.at("C059-Roman")), gdi::fonts::OpenFace(listedFile("/C059-Roman.otf"), 0));
    const FT_CharMap before = shared->charmap;
    // Without a selected map to begin with, the comparisons below could pass as null against null.
    ASSERT_NE(before, nullptr);
    const Fixed identity[4] = {65536, 0, 0, 65536};
    for (int32_t kind : {kEncodingSymbol, kEncodingUnicode}) {
        GlyphContext* context =
            RuskadeCreateGlyphContext(dejaVu, identity, 0, RuskadeCreateEncoding(kind), 0);
        ASSERT_NE(context, nullptr);
        const uint8_t code[2] = {0xE9, 0}; // é: not in every map
        (void)RuskadeMapCode(context, code, 2, 0);
        // Choosing an encoding for the font is the second way that could switch the shared face's
        // map, so it is tried along with the lookup through a context before the pointer is
        // compared.
        RuskadeUseEncoding(dejaVu, RuskadeCreateEncoding(kind));
        RuskadeReleaseGlyphContext(context);
        EXPECT_EQ(shared->charmap, before) << kind;
    }
}

// Hostile faces: a table count far past the end of the file is refused before any listing, and glyphs
// whose composites refer to themselves or to each other give no path and no metrics, at once, while the
// face's plain glyph still draws.
TEST_F(RuskadeTest, HostileFacesAreRefusedCleanly) {
    const std::string folder =
        std::filesystem::path(ruskade_test::InstallTestFontFolderWithHostileFaces().ConfFile())
            .parent_path() /
        "faces";
    // The refusal is checked twice: opening the file directly gives null, and the listing does not
    // name it.
    EXPECT_EQ(gdi::fonts::OpenFaceAsIs(folder + "/hugetables.ttf", 0), nullptr);
    for (const gdi::fonts::InstalledFace& face : gdi::fonts::ListFaces())
        EXPECT_EQ(face.file.find("hugetables"), std::string::npos);
    // The map is a temporary that ends with this statement; the pointer stays good because font
    // objects live as long as the process.
    Font* font = Faces().at("CorvaneCyclic");
    const Fixed identity[4] = {65536, 0, 0, 65536};
    GlyphContext* context =
        RuskadeCreateGlyphContext(font, identity, 0, RuskadeCreateEncoding(kEncodingUnicode), 0);
    ASSERT_NE(context, nullptr);
    // The codes A to D map to glyphs 1 to 4 in order, for example 'C' - 'A' + 1 = 3. The cases
    // below rely on this numbering.
    for (uint8_t code = 'A'; code <= 'D'; ++code) {
        const uint8_t bytes[2] = {code, 0};
        EXPECT_EQ(RuskadeMapCode(context, bytes, 2, 0), uint32_t(code - 'A' + 1));
    }
    struct Case {
        uint32_t glyph;
        bool drawn;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{4, true}}) {
        GlyphRecord record;
        record.glyph = c.glyph;
        Path* path = nullptr;
        RuskadeBuildPath(font, &path, identity, 0, &record, 1, 0);
        // Starts at a value that is neither zero nor the expected advance, so an output left
        // untouched can be told from one set to 0.
        Fixed advance = -1;
        RuskadeGlyphMetrics(context, c.glyph, &advance, nullptr, nullptr, nullptr, nullptr);
        if (!c.drawn) {
            EXPECT_EQ(path, nullptr) << c.glyph;
            EXPECT_EQ(advance, -1) << c.glyph; // nothing written
            continue;
        }
        ASSERT_NE(path, nullptr);
        std::vector<int32_t> kinds;
        Fixed v[6];
        for (int32_t kind;
             (kind = RuskadeNextPathElement(path, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])) != 0;)
            kinds.push_back(kind);
        RuskadeEndPath(path);
        // A contour of three corners: a move and two lines, with the third side back to the start
        // supplied by the close.
        EXPECT_EQ(kinds, (std::vector<int32_t>{kPathMove, kPathLine, kPathLine, kPathClose}));
        EXPECT_EQ(advance, 32768); // 500 of 1000 units
    }
    RuskadeReleaseGlyphContext(context);
}

TEST(RuskadeLock, CallsOutsideTheLockAreCounted) {
    ASSERT_TRUE(ruskade_test::InstallTestFontFolderWithHostileFaces().Ready());
    // The counter belongs to the whole process and may already be above zero, so the test looks at
    // the increase.
    const int32_t before = UnlockedCallsForTesting();
    std::vector<std::string> log;
    win32::SetDebugOutputSink([&log](const std::string& text) { log.push_back(text); });
    testing::internal::CaptureStderr();
    RuskadeCreateEncoding(kEncodingUnicode);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The sink refers to the local log, so it is removed before the first ASSERT that could return
    // and destroy that vector.
    win32::SetDebugOutputSink(nullptr);
    EXPECT_EQ(UnlockedCallsForTesting(), before + 1);
    // The note goes to the debug log, not to the caller's standard error.
    EXPECT_EQ(errors, "");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("RuskadeCreateEncoding"), std::string::npos);
    win32::CriticalSection* section = belvin::GetBelvinInitializerCriticalSection();
    // The same call made while holding the section must leave the counter where the first call put
    // it, at before + 1.
    section->Enter();
    RuskadeCreateEncoding(kEncodingUnicode);
    section->Leave();
    EXPECT_EQ(UnlockedCallsForTesting(), before + 1);
}

} // namespace
