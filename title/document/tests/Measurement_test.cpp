// Measuring characters of DejaVu Sans through the font engine, checked against the font file itself
// (read here with FreeType, unscaled), the line layout cache built from those measurements, and the
// placement of runs at tab stops.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/LogoImages.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/Placement.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/imagecache/Lathen.h"

namespace {

using restrel::TabDefaults;
using restrel::TabRun;
using restrel::TabStop;
using restrel::TE_RECORD;
using restrel::TextCharacter;

// The font file's own values, in its 2048-unit em.
class DejaVuTruth {
public:
    // Failure leaves no exception or message behind: face_ simply stays null and Ready() reports
    // it. The accessors below dereference face_ without a check, so callers must test Ready()
    // first, as SetUp does.
    DejaVuTruth() {
        if (FT_Init_FreeType(&library_) != 0) return;
        if (FT_New_Face(library_, ruskade_test::kDejaVuSans, 0, &face_) != 0) face_ = nullptr;
    }
    // The face goes before the library, because FT_Done_FreeType also destroys the faces that
    // belong to it and face_ would then dangle. Each handle is tested on its own, since the
    // constructor can stop between the two.
    ~DejaVuTruth() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    bool Ready() const { return face_ != nullptr; }
    // FT_LOAD_NO_SCALE returns the metrics in font units, so no character size has to be set on
    // the face. A code the font does not map loads glyph 0 and gives that glyph's advance; -1
    // means that the load itself failed.
    int32_t Advance(uint32_t code) const {
        if (FT_Load_Char(face_, code, FT_LOAD_NO_SCALE) != 0) return -1;
        return int32_t(face_->glyph->metrics.horiAdvance);
    }
    // Takes a glyph index, not a character code. The tests use it with index 0 to get the advance
    // of the .notdef glyph.
    int32_t GlyphAdvance(uint32_t glyph) const {
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0) return -1;
        return int32_t(face_->glyph->metrics.horiAdvance);
    }
    // The vector starts at zero, so a failed call reads as no kerning. The result is in font units
    // and negative where the pair moves together, such as -131 for A and V.
    int32_t Kerning(uint32_t left, uint32_t right) const {
        FT_Vector k{};
        FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right),
                       FT_KERNING_UNSCALED, &k);
        return int32_t(k.x);
    }
    // The engine's ascent: the font box's height less the descent.
    int32_t Ascent() const { return int32_t(face_->bbox.yMax - face_->bbox.yMin + face_->descender); }
    // FreeType gives the descender as a negative number below the baseline; the sign is turned
    // here so that ascent and descent are both positive distances.
    int32_t Descent() const { return int32_t(-face_->descender); }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Counts the character-metric requests of tabs that reach the engine.
int g_tabRequests = 0;
// The engine's own call table. The counting lambda in SetUp captures nothing, so it finds the real
// getCharMetrics through this global.
restrel::FontEngineCalls g_engine;

// Starts the module with a font engine whose metric requests pass through a counter, and makes one
// layout with two text descriptions in DejaVu Sans. Tests change the description td_, measure a
// line with it, and compare the result with values worked out from truth_ by H(), Sx() and
// Advance(), which hold for the size of 100 that NewDescription sets.
class MeasurementTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        ASSERT_TRUE(truth_.Ready()) << ruskade_test::kDejaVuSans << " (fonts-dejavu-core) cannot be read";
        // The counter is a global that outlives each fixture object, so it starts again at zero
        // for every test.
        g_tabRequests = 0;
        g_engine = restrel::TirrelEngineCalls();
        restrel::FontEngineCalls counted = g_engine;
        counted.getCharMetrics = [](tirrel::FontHandle* font, uint32_t code, uint8_t* out) {
            if (code == 9) ++g_tabRequests;
            return g_engine.getCharMetrics(font, code, out);
        };
        // The counting table goes in before the module starts, so requests made during the start
        // pass through it too. TearDown works in the reverse order: it stops the module first and
        // then puts the previous table back.
        previous_ = restrel::SetEngineCalls(counted);
        StartedModule::SetUp();
        layout_ = NewLayout();
        ASSERT_NE(layout_, nullptr);
        const int32_t dejavu = document_test::ModuleFontIndex(u"DejaVu Sans");
        ASSERT_GE(dejavu, 0);
        td_ = NewDescription(dejavu);
        // Same font and same values as td_, but another id. A test that gives one character other_
        // therefore changes nothing but the identity of its description.
        other_ = NewDescription(dejavu);
    }
    void TearDown() override {
        StartedModule::TearDown();
        restrel::SetEngineCalls(previous_);
    }
    // Gives the description plain values, so that a test needs to set only the field it is about.
    // The small capitals' size of 75 is already there, but has no effect until txSCapsOn is set.
    uint32_t NewDescription(int32_t font) {
        const uint32_t id = restrel::CreateTextDescription(layout_, 0);
        restrel::TextDescriptionRecord* td = Td(id);
        td->fontKey = restrel::FontNumberOfIndex(*layout_, font);
        td->txWidth = 100.0;
        td->txHeight = 100.0;
        td->txKern = 0.0;
        td->txSlant = 0.0;
        td->txSCaps = 75.0;
        td->txSCapsOn = 0;
        td->bold = td->italic = 0;
        return id;
    }
    // Looks the record up by id at each use, so tests hold ids rather than pointers into the
    // table.
    restrel::TextDescriptionRecord* Td(uint32_t id) { return layout_->tables.textDescriptions.Find(id); }
    // Builds a free-standing line, gives every character td_, and measures it. The record is
    // returned by value and is not entered in the layout. Edits made to td_ beforehand take part
    // in the measurement; later ones need remeasure set again.
    TE_RECORD Measured(const std::u16string& text) {
        TE_RECORD line = document_test::Line(text, false);
        for (TextCharacter& c : line.characters) c.textDescription = td_;
        line.remeasure = 1;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(restrel::RemeasureTextObject(*layout_, line));
        return line;
    }
    // The expected values in layout units.
    double H() const { return double(truth_.Ascent() + truth_.Descent() + 1); }
    // Layout units for one font unit across the line at size 100. Only the horizontal scale
    // carries the screen aspect pSCREENAR; the vertical one is plainly 100 / H().
    double Sx() const { return layout_->pSCREENAR * 100.0 / H(); }
    // Repeats the engine's rounding: the product with 3.84f is cut to an integer, then multiplied
    // by 25 and divided by 96 in integers. The factors cancel (3.84 x 25 / 96 = 1), so what
    // remains is the loss from cutting twice. The scale is applied after that, so a reduced size
    // does not change the cut value.
    double Advance(uint32_t code, double scale = 1.0) const {
        return double(int32_t(float(truth_.Advance(code)) * 3.84f) * 25 / 96) * Sx() * scale;
    }

    DejaVuTruth truth_;
    LDLayout layout_ = nullptr;
    uint32_t td_ = 0, other_ = 0;
    restrel::FontEngineCalls previous_{};
};

TEST_F(MeasurementTest, TheFontFileAgreesWithTheEngine) {
    // These four literals pin the font itself. If they fail while the comparisons below hold, the
    // installed font differs and the engine does not.
    EXPECT_EQ(truth_.Ascent(), 2989);
    EXPECT_EQ(truth_.Descent(), 483);
    EXPECT_EQ(truth_.Advance('A'), 1401);
    EXPECT_EQ(truth_.Kerning('A', 'V'), -131);
    // Opening the font fills fontAscent and fontDescent in the layout's state, so it has to come
    // before they are read.
    ASSERT_TRUE(restrel::OpenLayoutFont(*layout_, Td(td_), false));
    EXPECT_EQ(layout_->state->fontAscent, truth_.Ascent());
    EXPECT_EQ(layout_->state->fontDescent, truth_.Descent());
    const restrel::FontUnitScales scales = restrel::GetFontUnitScales(*layout_, *Td(td_));
    EXPECT_DOUBLE_EQ(scales.x, Sx());
    EXPECT_DOUBLE_EQ(scales.y, 100.0 / 3473.0);
    // A character's top lies 2989 / 3473 of the size above its baseline.
    EXPECT_DOUBLE_EQ(restrel::GetAscentShare(*layout_, *Td(td_)), 100.0 * 2989.0 / 3473.0);
}

// ftdump (freetype2-demos) reads the face's box and descender: the engine's ascent is the box's height
// less the descent, not the ascender of the horizontal header.
TEST_F(MeasurementTest, FtdumpShowsTheFontValuesTheEngineUses) {
    // The error stream is joined to the output, so that a shell message about a missing command
    // ends up in dump and is shown by the assertion below.
    const std::string dump =
        ruskade_test::CommandOutput(std::string("ftdump '") + ruskade_test::kDejaVuSans + "' 2>&1");
    const size_t box = dump.find("global BBox:");
    const size_t descender = dump.find("descender:");
    const size_t em = dump.find("EM size:");
    ASSERT_TRUE(box != std::string::npos && descender != std::string::npos && em != std::string::npos)
        << "ftdump (freetype2-demos) is missing or changed its report:\n"
        << dump;
    // sscanf returns the number of values it converted, so 4 means that both corners of the box
    // were read. The offsets were checked against npos before they are added to the pointer.
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    ASSERT_EQ(std::sscanf(dump.c_str() + box, "global BBox: (%d,%d):(%d,%d)", &xMin, &yMin, &xMax, &yMax), 4);
    // atoi skips the blanks after the label and keeps the minus sign, so down is negative.
    const int down = std::atoi(dump.c_str() + descender + std::strlen("descender:"));
    EXPECT_EQ(std::atoi(dump.c_str() + em + std::strlen("EM size:")), 2048);
    ASSERT_TRUE(restrel::OpenLayoutFont(*layout_, Td(td_), false));
    // Adding the negative descender takes the descent off the box height: 3472 - 483 = 2989.
    EXPECT_EQ(layout_->state->fontAscent, yMax - yMin + down);
    EXPECT_EQ(layout_->state->fontDescent, -down);
}

TEST_F(MeasurementTest, AdvancesMeetTheEnginesScaleInIntegerSteps) {
    TE_RECORD line = Measured(u"AVa");
    // 'A': 1401 units, x 3.84 gives 5379, x 25 / 96 gives 1400.
    EXPECT_EQ(int32_t(float(1401) * 3.84f) * 25 / 96, 1400);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(line.characters[i].advance, Advance(line.characters[i].code)) << i;
        // With no tracking set, nothing is added to the natural advance, so the adjustment is
        // exactly zero and can be compared without a tolerance.
        EXPECT_EQ(line.characters[i].advanceAdjustment, 0.0);
        EXPECT_GT(line.characters[i].glyphWidth, 0.0);
    }
    EXPECT_FALSE(restrel::RemeasureTextObject(*layout_, line)) << "nothing changed";

    // A reader's measurement records the line's change in its own batch.
    LDClearChangedObjects(layout_);
    // This record belongs to the layout under the id 401, unlike the free-standing line above. The
    // id is what the change list reports further down.
    TE_RECORD& read = *restrel::CreateTextObjectRecord(*layout_, 401);
    read.characters = line.characters;
    read.remeasure = 1;
    ASSERT_TRUE(restrel::RemeasureTextObjectRecorded(*layout_, read));
    document_test::CollectVisitor changed;
    LDVisitChangedObjects(layout_, &changed);
    // The record is both created and measured after the list was cleared, and together that leaves
    // a single entry.
    ASSERT_EQ(changed.entries.size(), 1u);
    EXPECT_EQ(changed.entries[0].first, 401u);

    // An edit at a character: the layout from there on is made again at its next use.
    const double before = restrel::CharacterX(*layout_, line, 2, false);
    line.characters[1].advance += 10.0;
    // The CharacterX call above has already built the layout, so the new advance shows only once
    // the layout is invalidated. Character 2 starts after character 1, hence it moves by the whole
    // 10 units.
    restrel::InvalidateLineLayoutFrom(line, 1);
    EXPECT_DOUBLE_EQ(restrel::CharacterX(*layout_, line, 2, false), before + 10.0);
}

TEST_F(MeasurementTest, MissingCodesAndLoneSurrogatesMeasureAsNotdef) {
    // The expected value goes through the same integer steps as Advance(), but starts from glyph 0
    // instead of a character code.
    const double notdef = double(int32_t(float(truth_.GlyphAdvance(0)) * 3.84f) * 25 / 96) * Sx();
    TE_RECORD line = Measured(u"\xFFFF");
    // The lone surrogate is written straight into the record, so the result does not depend on how
    // Line would read one from a string. The line was already measured with its first code, which
    // is why remeasure is set again.
    line.characters[0].code = 0xD800;
    line.remeasure = 1;
    ASSERT_TRUE(restrel::RemeasureTextObject(*layout_, line));
    EXPECT_DOUBLE_EQ(line.characters[0].advance, notdef);
    TE_RECORD missing = Measured(u"\xFFFF");
    EXPECT_DOUBLE_EQ(missing.characters[0].advance, notdef);
}

TEST_F(MeasurementTest, TrackingAndItsFloor) {
    struct Case {
        double tracking;
        double advance, adjustment;
    };
    const double d = Advance('A');
    // Tracking is in hundredths of the 2048-unit em: 10 gives 204.8 font units, turned into layout
    // units by Sx().
    const double t = 10.0 * 0.01 * Sx() * 2048.0;
    // A tracking of -1000 would take 20480 units off an advance of 1400, so the advance stops at
    // 1/1024 instead of going to zero or below. The adjustment then holds floor minus natural
    // advance, and advance - advanceAdjustment still gives the natural width d in both cases.
    for (const Case& c : {Case{10.0, d + t, t}, Case{-1000.0, 1.0 / 1024, 1.0 / 1024 - d}}) {
        Td(td_)->txKern = c.tracking;
        TE_RECORD line = Measured(u"A");
        EXPECT_DOUBLE_EQ(line.characters[0].advance, c.advance) << c.tracking;
        EXPECT_DOUBLE_EQ(line.characters[0].advanceAdjustment, c.adjustment) << c.tracking;
    }
}

TEST_F(MeasurementTest, SmallCapitalsMeasureTheCapitalAtTheirSize) {
    Td(td_)->txSCapsOn = 1;
    TE_RECORD line = Measured(u"aA");
    // The record holds the code of a small a but is measured as a capital at 75 percent: 1400
    // units x 0.75 = 1050. The real capital beside it keeps its full size.
    EXPECT_DOUBLE_EQ(line.characters[0].advance, Advance('A', 0.75));
    EXPECT_DOUBLE_EQ(line.characters[1].advance, Advance('A'));
}

TEST_F(MeasurementTest, ATabNeverReachesTheEngineAndCarriesNoMetrics) {
    TE_RECORD line = document_test::Line(u"a\tb", false);
    for (TextCharacter& c : line.characters) c.textDescription = td_;
    // Leftover metrics are put into the tab on purpose. Measuring must reset advance and width to
    // zero, not merely skip the character, while the style has to survive.
    line.characters[1].advance = 55.0;
    line.characters[1].glyphWidth = 3.0;
    line.characters[1].style = 77;
    line.remeasure = 2;
    ASSERT_TRUE(restrel::RemeasureTextObject(*layout_, line));
    EXPECT_EQ(g_tabRequests, 0);
    EXPECT_EQ(line.characters[1].advance, 0.0);
    EXPECT_EQ(line.characters[1].glyphWidth, 0.0);
    EXPECT_EQ(line.characters[1].style, 77u);
    restrel::CharacterMetrics tab;
    // Asked for directly, the tab still succeeds and gets fixed metrics without a request to the
    // engine; the counter is checked again after this call.
    ASSERT_TRUE(restrel::GetCharacterMetrics(*layout_, 9, tab));
    EXPECT_EQ(tab, (restrel::CharacterMetrics{0, -1, 0, 0, 0, 0}));
    EXPECT_EQ(g_tabRequests, 0);
}

TEST_F(MeasurementTest, KerningOnlyWithinOneDescriptionWithoutLogosAndWhileSwitchedOn) {
    TE_RECORD line = Measured(u"AV");
    // The expected kerning is the font's unscaled value times the horizontal scale. It does not
    // pass through the integer steps that advances take.
    const double kern = -131.0 * Sx();
    EXPECT_DOUBLE_EQ(restrel::GetKerningAt(*layout_, line, 0), kern);
    EXPECT_EQ(restrel::GetKerningAt(*layout_, line, 1), 0.0) << "the terminator has no pair";

    // Copies, so the cases below can change one field at a time without touching the line or its
    // layout.
    TextCharacter a = line.characters[0], v = line.characters[1];
    v.textDescription = other_;
    EXPECT_EQ(restrel::GetKerning(*layout_, false, a, v), 0.0) << "across descriptions";
    v.textDescription = td_;
    // The test creates no logo with this number. The reference being non-zero is enough to drop
    // the kerning.
    v.logoReference = 4096;
    EXPECT_EQ(restrel::GetKerning(*layout_, false, a, v), 0.0) << "a logo";
    v.logoReference = 0;
    // The switch belongs to the whole module, not to a line or description. It is set back below,
    // and the pair is measured once more to show that the zero came from the switch.
    restrel::Module().settings->pairKerning = 0;
    EXPECT_EQ(restrel::GetKerning(*layout_, false, a, v), 0.0) << "switched off";
    restrel::Module().settings->pairKerning = 1;
    EXPECT_DOUBLE_EQ(restrel::GetKerning(*layout_, false, a, v), kern);
}

TEST_F(MeasurementTest, ExtentsTakeKerningFieldsAndTracking) {
    Td(td_)->txKern = 2.0;
    TE_RECORD line = Measured(u"AVA");
    line.characters[1].postKerning = 7.0; // after V
    line.characters[2].kerning = 5.0;     // before the second A
    // Writing the kerning fields does not tell the cached layout anything, so the line is marked
    // stale before any position is read.
    restrel::MarkLineLayoutStale(line);
    const double t = 2.0 * 0.01 * Sx() * 2048.0;
    const double a = Advance('A'), v = Advance('V');
    const double kav = truth_.Kerning('A', 'V') * Sx(), kva = truth_.Kerning('V', 'A') * Sx();
    // Each start adds up everything before it: advances, pair kerning, and tracking once per
    // character passed. The third start also has the 7 after V and the 5 before A, so both fields
    // add 12 to the same gap.
    const double starts[] = {0.0, a + kav + t, a + kav + v + kva + 2 * t + 7.0 + 5.0};
    // The widths leave the tracking out. A character's right edge is its start plus its natural
    // advance, and the tracking lies between that edge and the next start.
    const double widths[] = {a, v, a};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(restrel::CharacterX(*layout_, line, i, false), starts[i], 1e-9) << i;
        EXPECT_NEAR(restrel::CharacterX(*layout_, line, i, true), starts[i] + widths[i], 1e-9) << i;
    }
    // An index after the last character gives the right edge of that character, again without its
    // tracking.
    EXPECT_NEAR(restrel::CharacterX(*layout_, line, 3, false), starts[2] + a, 1e-9) << "past the end";
    // Hit tests by the characters' midpoints.
    const double middle1 = starts[1] + v / 2;
    // The result is an insertion position, from 0 to the number of characters. Left of the line
    // gives 0, and far beyond it gives 3. Crossing the middle of V moves the answer from before V
    // to after it.
    EXPECT_EQ(restrel::CharacterIndexAt(*layout_, line, -50.0), 0u);
    EXPECT_EQ(restrel::CharacterIndexAt(*layout_, line, middle1 - 0.01), 1u);
    EXPECT_EQ(restrel::CharacterIndexAt(*layout_, line, middle1 + 0.01), 2u);
    EXPECT_EQ(restrel::CharacterIndexAt(*layout_, line, 1e9), 3u);
}

int32_t PlainPixels(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                    int32_t height, void*) {
    // Rows are addressed by the stride in bytes, which need not equal width x 4, so each row is
    // filled on its own and any padding stays untouched.
    for (int32_t y = 0; y < height; ++y) std::memset(pixels + y * stride, 0xFF, size_t(width) * 4);
    return 0;
}

// A logo character is its image at the description's width per image height, from the ascent line down
// over the description's size; an image the cache cannot size counts as 600 x 600, and a logo that is
// not there leaves the character measured as its glyph.
TEST_F(MeasurementTest, LogoCharactersMeasureAsTheirImage) {
    static_cast<void>(IMComeback()); // the image cache, made when no test made it before
    // The name given here is the one the file reference below uses to find the image.
    ASSERT_TRUE(IMRegisterImage("title-logo-300x150", &PlainPixels, 300, 150, nullptr));
    const uint32_t sized = restrel::CreateLogo(layout_), unsized = restrel::CreateLogo(layout_);
    restrel::FindLogo(layout_, sized)->fileReference =
        restrel::AddFileReference(layout_, u"title-logo-300x150", 1);
    // Nothing is registered under this name, so this logo exists but its image has no known size,
    // which is a different case from the missing logo at the end of the test.
    restrel::FindLogo(layout_, unsized)->fileReference =
        restrel::AddFileReference(layout_, u"no-such-image", 1);
    EXPECT_EQ(restrel::LogoPixelSize(*layout_, sized, false), (restrel::LogoSize{300, 150}));
    EXPECT_EQ(restrel::LogoPixelSize(*layout_, unsized, false), (restrel::LogoSize{600, 600}));

    // The ascent share of the size, about 86.06 of 100. Logos hang from the same line as the
    // glyphs' ascent.
    const double top = 2989.0 * 100.0 / 3473.0;
    const double t = 10.0 * 0.01 * Sx() * 2048.0;
    struct Case {
        uint32_t logo;
        double tracking;
        double width, advance;
    };
    // The width is pixels across x 100 / pixels down: 300 x 100 / 150 = 200, and 600 x 100 / 600 =
    // 100 for the image without a size. Strong negative tracking stops at 0 here, whereas a
    // glyph's advance stops at 1/1024.
    const Case cases[] = {
        {sized, 0.0, 200.0, 200.0},      // 100 / 150 per pixel
        {sized, 10.0, 200.0, 200.0 + t}, // tracking adds to the advance
        {unsized, 0.0, 100.0, 100.0},
        {sized, -1000.0, 200.0, 0.0}, // never below 0
    };
    for (const Case& c : cases) {
        Td(td_)->txKern = c.tracking;
        TE_RECORD line = document_test::Line(u"A", false);
        line.characters[0].textDescription = td_;
        line.characters[0].logoReference = int32_t(c.logo);
        line.remeasure = 1;
        ASSERT_TRUE(restrel::RemeasureTextObject(*layout_, line));
        const TextCharacter& logo = line.characters[0];
        EXPECT_DOUBLE_EQ(logo.glyphWidth, c.width) << c.tracking;
        EXPECT_DOUBLE_EQ(logo.glyphHeight, 100.0);
        EXPECT_DOUBLE_EQ(logo.ascent, top);
        EXPECT_EQ(logo.leftOffset, 0.0);
        EXPECT_DOUBLE_EQ(logo.advance, c.advance) << c.tracking;
        // Holds even where the advance was stopped at 0: the adjustment is then -200, and 0 + 200
        // is the image's width.
        EXPECT_DOUBLE_EQ(logo.advance - logo.advanceAdjustment, c.width)
            << "the cell stays the image's width";
    }
    // The last case left a tracking of -1000 in the shared description. Without this reset the
    // fallback glyph would measure at the floor instead of at its own advance.
    Td(td_)->txKern = 0.0;
    TE_RECORD gone = document_test::Line(u"A", false);
    gone.characters[0].textDescription = td_;
    // No logo has this number, so the character falls back to its code, A.
    gone.characters[0].logoReference = 31337;
    gone.remeasure = 1;
    ASSERT_TRUE(restrel::RemeasureTextObject(*layout_, gone));
    EXPECT_DOUBLE_EQ(gone.characters[0].advance, Advance('A'));
    // The image cache lives outside the fixture, so the test itself removes its image and then
    // pairs the IMComeback from its start.
    IMUnregisterImage("title-logo-300x150");
    IMGoAway();
}

// Vertical text is measured unslanted in the font opened for columns, then the slant of its description
// raises the glyph and shifts it along the column by q = tan |slant| / (width / size).
TEST_F(MeasurementTest, VerticalTextTakesTheSlantAsAShiftAlongTheColumn) {
    // A width of 80 at a size of 100 makes the ratio 0.8 that divides the tangent below. With
    // equal width and height a wrong or missing division would not show.
    Td(td_)->txWidth = 80.0;
    // Measures a new line each time and returns a copy of its character, so the upright result is
    // still there for comparison after the slant has changed.
    auto column = [this](double slant) {
        Td(td_)->txSlant = slant;
        TE_RECORD line = document_test::Line(u"A", false);
        line.verticalText = 1;
        line.characters[0].textDescription = td_;
        line.remeasure = 1;
        EXPECT_TRUE(restrel::RemeasureTextObject(*layout_, line));
        return line.characters[0];
    };
    const TextCharacter upright = column(0.0);
    EXPECT_EQ(upright.verticalShift, 0.0);
    const double aspect = layout_->pSCREENAR;
    // Taking the adjustment off gives the natural advance, which is the length the slant's shift
    // is proportional to.
    const double d = upright.advance - upright.advanceAdjustment;
    const double w = upright.glyphWidth, left = upright.leftOffset;
    for (double slant : {12.0, -12.0}) {
        const TextCharacter v = column(slant);
        // The degree factor is 3.141592 / 180, slightly less than the exact pi / 180. The exact
        // constant would change q by about two parts in ten million, which is more than the 1e-9
        // tolerance allows. For 12 degrees q is about 0.2657.
        const double q = std::tan(std::fabs(slant) * 0.01745328888888889) / 0.8;
        EXPECT_DOUBLE_EQ(v.glyphWidth, w) << slant;
        EXPECT_DOUBLE_EQ(v.leftOffset, left) << "no slant offset across a column";
        EXPECT_NEAR(v.glyphHeight, upright.glyphHeight + q * w / aspect, 1e-9) << slant;
        // A positive slant lifts by the distance from the glyph's left edge to the end of the
        // advance; a negative one uses what remains to the right of the glyph, with the sign
        // turned. The shift along the column is opposite in sign to the slant.
        const double rise = slant > 0.0 ? q * (d - left) / aspect : -q * (d - (w + left)) / aspect;
        EXPECT_NEAR(v.ascent, upright.ascent + rise, 1e-9) << slant;
        EXPECT_NEAR(v.verticalShift, (slant > 0 ? -1.0 : 1.0) * q / aspect * d, 1e-9) << slant;
    }
}

// Stretching a line to a width scales its kept layout; the next build leaves the scaled state. Lines of
// a box chain stretch together.
TEST_F(MeasurementTest, AScaledLineStretchesItsLayoutUntilItIsBuiltAgain) {
    const int32_t key = restrel::CreateChain(*layout_, 0, 1);
    restrel::TextChain& chain = *restrel::FindChainOfObject(*layout_, key);
    // Holds pointers to records owned by the layout. The first is used after the second has been
    // created, so the test counts on records staying where they are.
    std::vector<TE_RECORD*> lines;
    for (uint16_t id : {uint16_t(201), uint16_t(202)}) {
        TE_RECORD* line = restrel::CreateTextObjectRecord(*layout_, id);
        line->characters = document_test::Line(u"AVA", false).characters;
        for (TextCharacter& c : line->characters) c.textDescription = td_;
        // The key and the entry in chain.lines tie the line to the chain from both sides. Through
        // that link a stretch of the first line reaches the second.
        line->chainKey = key;
        line->enclosingType = restrel::kBoxText;
        line->remeasure = 1;
        ASSERT_TRUE(restrel::RemeasureTextObject(*layout_, *line));
        chain.lines.push_back(line);
        lines.push_back(line);
    }
    std::vector<double> unscaled;
    for (uint32_t i = 0; i <= 3; ++i) unscaled.push_back(restrel::CharacterX(*layout_, *lines[1], i, false));
    const int32_t values[4] = {200, 0, 0, 0};
    // ScaleLineLayout works only between EnterScaledLineLayout and the next build. Before that it
    // must leave the positions alone.
    restrel::ScaleLineLayout(*layout_, *lines[0], 300.0); // not scaled yet: nothing
    EXPECT_EQ(restrel::CharacterX(*layout_, *lines[0], 2, false), unscaled[2]);
    // The first value, 200, is the width the stretch starts from, so scaling to 300 gives the
    // factor 300 / 200 = 1.5 that is checked for both lines.
    restrel::EnterScaledLineLayout(*layout_, *lines[0], values);
    restrel::ScaleLineLayout(*layout_, *lines[0], 300.0);
    for (TE_RECORD* line : lines)
        for (uint32_t i = 0; i <= 3; ++i)
            EXPECT_NEAR(restrel::CharacterX(*layout_, *line, i, false), 1.5 * unscaled[i], 1e-9) << i;
    // The hit test follows the stretched midpoints.
    const double middle = 1.5 * (unscaled[1] + restrel::CharacterX(*layout_, *lines[0], 1, true) / 1.5) / 2;
    // CharacterX already returns stretched positions for this line, so its right edge is divided
    // by 1.5 before being averaged with the unscaled start and stretched as a whole.
    EXPECT_EQ(restrel::CharacterIndexAt(*layout_, *lines[0], middle - 0.01), 1u);
    EXPECT_EQ(restrel::CharacterIndexAt(*layout_, *lines[0], middle + 0.01), 2u);
    // The build forced here starts from the measured advances, so the positions return to the
    // unscaled ones with no separate call to leave the scaled state.
    restrel::MarkLineLayoutStale(*lines[0]);
    EXPECT_EQ(restrel::CharacterX(*layout_, *lines[0], 2, false), unscaled[2]);
}

// A build that changes the line's layout asks its chain for a new layout; one that changes nothing, or
// a quiet one, does not.
TEST_F(MeasurementTest, ARebuildThatChangesTheLayoutLaysTheChainOutAgain) {
    const int32_t key = restrel::CreateChain(*layout_, 0, 1);
    restrel::TextChain& chain = *restrel::FindChainOfObject(*layout_, key);
    TE_RECORD& line = *restrel::CreateTextObjectRecord(*layout_, 301);
    line.characters = Measured(u"AV").characters;
    line.chainKey = key;
    chain.lines.push_back(&line);
    restrel::MarkLineLayoutStale(line);
    EXPECT_TRUE(restrel::RefreshLineLayout(*layout_, line)) << "the first build";
    // Set by hand to zero before each step, so the next check sees only what that one build asked
    // for.
    chain.relayout = 0;
    restrel::MarkLineLayoutStale(line);
    // The result tells whether the positions changed, not whether a build took place: the line was
    // stale and was built, but came out the same.
    EXPECT_FALSE(restrel::RefreshLineLayout(*layout_, line));
    EXPECT_EQ(chain.relayout, 0);
    EXPECT_FALSE(restrel::RefreshLineLayout(*layout_, line)) << "not stale: nothing to build";
    line.characters[1].kerning = 5.0;
    restrel::MarkLineLayoutStale(line);
    EXPECT_TRUE(restrel::RefreshLineLayout(*layout_, line));
    EXPECT_EQ(chain.relayout, 1);
    chain.relayout = 0;
    // The flag sits in the cached layout and has to survive the line being marked stale. It holds
    // back only the request to the chain; RefreshLineLayout still reports the change.
    restrel::LineLayout(*layout_, line).quiet = true;
    line.characters[1].kerning = 9.0;
    restrel::MarkLineLayoutStale(line);
    EXPECT_TRUE(restrel::RefreshLineLayout(*layout_, line));
    EXPECT_EQ(chain.relayout, 0) << "quiet";
}

TEST_F(MeasurementTest, ALeadingTabMovesTheTextToTheFirstImplicitStop) {
    TE_RECORD line = document_test::Line(u"\tA", false);
    // The tab has no advance of its own, so the 100 found below comes entirely from placing the
    // run at a stop.
    for (TextCharacter& c : line.characters) c.textDescription = td_;
    line.remeasure = 1;
    ASSERT_TRUE(restrel::RemeasureTextObject(*layout_, line));
    // No chain: the plain chain's implicit stops every 100.
    EXPECT_DOUBLE_EQ(restrel::CharacterX(*layout_, line, 1, false), 100.0);
}

TEST_F(MeasurementTest, PathLinesKeepNeighboursClearAndStopAtThePathsEnd) {
    // The type and control points are set before anything reads a position, so the first layout
    // built is already that of a path. The points are taken as given; the callers below divide x
    // by the aspect.
    auto line = [this](std::vector<restrel::Point2> points, size_t count) {
        TE_RECORD made = document_test::Line(std::u16string(count, u'A'), false);
        made.enclosingType = restrel::kSplineText;
        for (restrel::Point2 p : points) {
            restrel::ControlPoint c;
            c.point = p;
            made.controlPoints.push_back(c);
        }
        for (TextCharacter& c : made.characters) c.textDescription = td_;
        made.remeasure = 1;
        EXPECT_TRUE(restrel::RemeasureTextObject(*layout_, made));
        return made;
    };
    const double a = Advance('A');
    const double k = truth_.Kerning('A', 'A') * Sx();
    // Control points keep x divided by the aspect: the paths below are 1000 and 400 wide.
    const double aspect = layout_->pSCREENAR;
    // The start of the eighth character less seven plain advances with kerning leaves the sum of
    // the seven spacings the layout added.
    auto spacingOf = [&](TE_RECORD& made) {
        return restrel::CharacterX(*layout_, made, 7, false) - 7 * (a + k);
    };
    // Every spacing grows in steps of 0.25, so their sum must be a multiple of 0.25 too. The small
    // tolerance is for rounding in the sums.
    auto quarters = [](double spacing) {
        return std::fabs(spacing * 4.0 - std::round(spacing * 4.0)) < 1e-6;
    };
    // Straight: at most a quarter between neighbours that touch.
    TE_RECORD straight = line({{0, 0}, {1000 / aspect, 0}}, 8);
    const double flat = spacingOf(straight);
    EXPECT_GE(flat, -1e-9);
    EXPECT_LE(flat, 7 * 0.25 + 1e-9);
    EXPECT_TRUE(quarters(flat)) << flat;
    // Into a V whose tops close in: more spacing, in steps of 0.25, where the tops would meet.
    TE_RECORD bent = line({{0, 0}, {200 / aspect, 200}, {400 / aspect, 0}}, 8);
    const double spacing = spacingOf(bent);
    // The straight line with the same text is the reference: more than a full unit beyond it can
    // only come from the bend.
    EXPECT_GT(spacing, flat + 1.0);
    EXPECT_TRUE(quarters(spacing)) << spacing;
    // A path two and a half advances long: the cells that start on it are placed, the others not.
    const double length = 2.5 * a;
    // Leaving kerning and added spacing aside, cells start at 0, a, 2a, 3a and 4a on a path 2.5a
    // long, so the first three start on it and the others do not. CharacterX itself goes on past
    // the path's end, which lets the loop below find the limit.
    TE_RECORD shortLine = line({{0, 0}, {length / aspect, 0}}, 5);
    uint32_t starting = 0;
    while (restrel::CharacterX(*layout_, shortLine, starting, false) <= length) ++starting;
    // If all five cells started on the path, the check of the count would prove nothing about
    // stopping at the end.
    ASSERT_LT(starting, 5u);
    std::vector<restrel::PathCharacter> records;
    EXPECT_EQ(restrel::SetPathCharacters(*layout_, shortLine, records), starting);
    EXPECT_NEAR(records[1].anchor.x, restrel::CharacterX(*layout_, shortLine, 1, false), 1e-9);
    EXPECT_NEAR(records[1].pathAngle, 0.0, 1e-4);
}

// A character's anchor on a spline: at s + (a - w) / 2 along the path, lifted by k + e across it and
// moved by the origin; its foot half of a - w back along the path; the angle out is the path's negated.
TEST(SplineAnchors, AnchorFootAndAngle) {
    struct Case {
        restrel::Point2 to;
        restrel::LineTrace::Point anchor, foot;
        double angle;
    };
    // With s = 10, a = 8 and w = 2 the anchor is at 10 + 3 = 13 along the path and the foot at 10.
    // The lift is 3 + 1 = 4 across, then the origin adds 1 to each axis: (14, 5) and (11, 5). On
    // the path along y the lift goes to negative x, giving -4 + 1 = -3.
    const Case cases[] = {{{100, 0}, {14, 5}, {11, 5}, 0.0}, {{0, 100}, {-3, 14}, {-3, 11}, -90.0}};
    for (const Case& c : cases) {
        restrel::LineTrace::Pathv path;
        restrel::ControlPathFrame frame;
        // Two points make a line with two ends, so the path must not be closed back to its start.
        frame.open = true;
        restrel::ControlPoints points(2);
        points[1].point = c.to;
        restrel::TraceControlPointPath(path, points, frame);
        restrel::SplineAnchor out;
        ASSERT_TRUE(restrel::GetCharacterAnchorOnSpline(path.flattened, 10, 8, 2, 3, {1, 1}, 1, out));
        EXPECT_NEAR(out.anchor.x, c.anchor.x, 1e-5);
        EXPECT_NEAR(out.anchor.y, c.anchor.y, 1e-5);
        EXPECT_NEAR(out.foot.x, c.foot.x, 1e-5);
        EXPECT_NEAR(out.foot.y, c.foot.y, 1e-5);
        EXPECT_NEAR(out.angle, c.angle, 1e-4);
        // At 98 the anchor would fall at 98 + 3 = 101, beyond the path's length of 100, so no
        // anchor is given.
        EXPECT_FALSE(restrel::GetCharacterAnchorOnSpline(path.flattened, 98, 8, 2, 3, {}, 0, out));
    }
}

// The placement of a spline character is its cell's start on the line's own points (its middle moved
// back by half its advance), on the path's direction.
TEST_F(MeasurementTest, PlacementOnTheLinesOwnSpline) {
    const double aspect = layout_->pSCREENAR;
    TE_RECORD line = document_test::Line(u"HH", false);
    line.enclosingType = restrel::kSplineText;
    // Only the second point is set; the first keeps its default position as the start of the path.
    line.controlPoints.resize(2);
    line.controlPoints[1].point = {400.0 / aspect, 0.0};
    line.size = {400.0 / aspect, 1.0};
    for (TextCharacter& c : line.characters) c.textDescription = td_;
    line.remeasure = 1;
    ASSERT_TRUE(restrel::RemeasureTextObject(*layout_, line));
    restrel::Point2 point;
    // Starts away from zero, so the check for 0 further down shows that the call really wrote the
    // angle.
    double angle = 1.0;
    ASSERT_EQ(restrel::GetCharacterPlacementOnSpline(*layout_, line, 1, point, angle), 1);
    EXPECT_NEAR(point.x, restrel::CharacterX(*layout_, line, 1, false), 1e-9);
    EXPECT_NEAR(point.y, 0.0, 1e-9);
    EXPECT_NEAR(angle, 0.0, 1e-6);
    EXPECT_EQ(restrel::GetCharacterPlacementOnSpline(*layout_, line, 7, point, angle), 0);
}

// On a path each character's anchor stands off the path by its description's baseline shift, turned
// with the path; vertical text is drawn a quarter turn further. A turned spline places its characters
// on the spline turned back.
TEST_F(MeasurementTest, PathCharactersTakeTheirAnglesBaselinesAndBoxes) {
    const double aspect = layout_->pSCREENAR;
    // Unlike the lambda in the test of neighbours on a path, this one divides x by the aspect
    // itself, so the points passed in are in layout units and {400, 400} really runs at 45
    // degrees.
    auto pathLine = [this, aspect](std::vector<restrel::Point2> points) {
        TE_RECORD made = document_test::Line(u"HH", false);
        made.enclosingType = restrel::kSplineText;
        for (restrel::Point2 p : points) {
            restrel::ControlPoint c;
            c.point = {p.x / aspect, p.y};
            made.controlPoints.push_back(c);
        }
        made.size = {400.0 / aspect, 400.0};
        for (TextCharacter& c : made.characters) c.textDescription = td_;
        made.remeasure = 1;
        EXPECT_TRUE(restrel::RemeasureTextObject(*layout_, made));
        return made;
    };
    Td(td_)->baselineShift = 6.0;
    struct Case {
        std::vector<restrel::Point2> points;
        bool vertical;
        double angle;
        restrel::Point2 anchor; // of the first character
    };
    // On the 45 degree path the lift of 6 splits evenly over both axes, 6 / sqrt(2) = 4.243, and
    // points to negative x and positive y.
    const double r = 6.0 / std::sqrt(2.0);
    const Case cases[] = {
        {{{0, 0}, {400, 0}}, false, 0.0, {0, 6}},
        {{{0, 0}, {400, 400}}, false, 45.0, {-r, r}},
        {{{0, 0}, {400, 0}}, true, 0.0, {0, 6}},
    };
    for (const Case& c : cases) {
        TE_RECORD made = pathLine(c.points);
        // Set after pathLine has measured the line, so the metrics are still those of horizontal
        // text and the case is about the angles and the anchor only.
        made.verticalText = c.vertical ? 1 : 0;
        std::vector<restrel::PathCharacter> records;
        ASSERT_EQ(restrel::SetPathCharacters(*layout_, made, records), 2u);
        EXPECT_NEAR(records[0].pathAngle, c.angle, 1e-3);
        EXPECT_NEAR(records[0].drawingAngle, c.angle + (c.vertical ? 90.0 : 0.0), 1e-3);
        // The lift across the path turns by the path's angle less the quarter turn 1.570796.
        EXPECT_NEAR(records[0].anchor.x, c.anchor.x, 1e-5);
        EXPECT_NEAR(records[0].anchor.y, c.anchor.y, 1e-5);
    }
    // The glyph box of an unturned character: its ink from the anchor.
    TE_RECORD flat = pathLine({{0, 0}, {400, 0}});
    std::vector<restrel::PathCharacter> records;
    ASSERT_EQ(restrel::SetPathCharacters(*layout_, flat, records), 2u);
    const TextCharacter& h = flat.characters[1];
    const restrel::PathCharacter& second = records[1];
    EXPECT_EQ(second.box.valid, 1u);
    EXPECT_NEAR(second.box.left, second.anchor.x + h.leftOffset, 1e-9);
    EXPECT_NEAR(second.box.top, second.anchor.y - h.ascent, 1e-9);
    EXPECT_NEAR(second.box.right - second.box.left, h.glyphWidth, 1e-9);
    EXPECT_NEAR(second.box.bottom - second.box.top, h.glyphHeight, 1e-9);
    // Kept corners turn with the path, about where the character stood.
    const restrel::Point2 was = records[0].anchor;
    // The corner is placed 10 units to the right of the old anchor. The same records go into the
    // next call, which needs their previous anchor and angle to know how far to turn the corner.
    records[0].corners[0] = {was.x + 10.0, was.y};
    flat.controlPoints[1].point = {400 / aspect, 400};
    restrel::MarkLineLayoutStale(flat);
    ASSERT_EQ(restrel::SetPathCharacters(*layout_, flat, records), 2u);
    // The path changes from 0 to 45 degrees, and atan2(1, 1) is that turn in radians. The corner
    // ends 10 x 0.7071 = 7.071 to the right of the old anchor, and the vertical part is divided by
    // the aspect.
    const double turn = std::atan2(1.0, 1.0);
    EXPECT_NEAR(records[0].corners[0].x, was.x + 10.0 * std::cos(turn), 1e-4);
    EXPECT_NEAR(records[0].corners[0].y, was.y + 10.0 * std::sin(turn) / aspect, 1e-4);

    // Turned by 90 degrees about its middle, the spline sets its characters where the unturned one does.
    TE_RECORD straight = pathLine({{0, 0}, {400, 0}});
    TE_RECORD turned = pathLine({{0, 0}, {400, 0}});
    restrel::RotateControlPoints(turned.controlPoints, turned.size, 90.0);
    // Turning the points alone would leave a path that runs down the page. The rotation tells the
    // placement to turn them back first, which is why the path angle below is 0 and not 90.
    turned.rotation = 90.0;
    std::vector<restrel::PathCharacter> a, b;
    ASSERT_EQ(restrel::SetPathCharacters(*layout_, straight, a), 2u);
    ASSERT_EQ(restrel::SetPathCharacters(*layout_, turned, b), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(b[i].anchor.x, a[i].anchor.x, 1e-6) << i;
        EXPECT_NEAR(b[i].anchor.y, a[i].anchor.y, 1e-6) << i;
        EXPECT_NEAR(b[i].pathAngle, 0.0, 1e-3) << i;
    }
}

// On a straight path the cells of a run of characters join into one band: the outline covers the run's
// width by the description's size, moved by the line's position.
TEST_F(MeasurementTest, ASelectionOnAPathIsOneOutline) {
    const double aspect = layout_->pSCREENAR;
    TE_RECORD line = document_test::Line(u"HHH", false);
    line.enclosingType = restrel::kSplineText;
    for (restrel::Point2 p : {restrel::Point2{0, 0}, restrel::Point2{600 / aspect, 0}}) {
        restrel::ControlPoint c;
        c.point = p;
        line.controlPoints.push_back(c);
    }
    for (TextCharacter& c : line.characters) c.textDescription = td_;
    line.remeasure = 1;
    ASSERT_TRUE(restrel::RemeasureTextObject(*layout_, line));
    // A position away from the origin on both axes, so that a forgotten or swapped offset shows in
    // the bounds below.
    line.cursor = {30, 40};
    const double h = Advance('H');
    // A precondition for comparing with 3 x h below: kerning between the letters would change the
    // width of the run.
    ASSERT_EQ(truth_.Kerning('H', 'H'), 0);
    const std::vector<restrel::Point2> outline = restrel::PathSelectionOutline(*layout_, line, 0, 3);
    ASSERT_GE(outline.size(), 4u);
    double twice = 0.0, left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (size_t i = 0; i < outline.size(); ++i) {
        const restrel::Point2 p = outline[i], q = outline[(i + 1) % outline.size()];
        // Adds up twice the signed area over all edges, including the closing one that the modulo
        // brings in. The sign depends on the direction of the outline, hence the fabs below.
        twice += p.x * q.y - q.x * p.y;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // The path keeps neighbours a quarter apart at most; the band bridges such gaps.
    const double end = restrel::CharacterX(*layout_, line, 2, true);
    // Three characters have two gaps of at most 0.25 each, which gives the 0.5.
    EXPECT_NEAR(end, 3.0 * h, 0.5 + 1e-9);
    // Together with the bounds below this proves a plain rectangle: an area equal to that of the
    // bounding box leaves no room for notches, gaps or parts counted twice.
    EXPECT_NEAR(std::fabs(twice) / 2.0, end * 100.0, 1e-6);
    EXPECT_NEAR(left, 30.0, 1e-9);
    EXPECT_NEAR(right, 30.0 + end, 1e-9);
    EXPECT_NEAR(top, 40.0 - 100.0 * 2989.0 / 3473.0, 1e-9);
    EXPECT_NEAR(bottom - top, 100.0, 1e-9);

    // Over a hump the cells' feet crowd together below the path: their edges meet where they cross, and
    // the outline never runs over itself.
    line.controlPoints[0].point = {0, 60};
    line.controlPoints[1].point = {60 / aspect, 0};
    restrel::ControlPoint far;
    far.point = {120 / aspect, 60};
    line.controlPoints.push_back(far);
    restrel::MarkLineLayoutStale(line);
    const std::vector<restrel::Point2> bent = restrel::PathSelectionOutline(*layout_, line, 0, 3);
    ASSERT_GE(bent.size(), 4u);
    // Two edges cross when the ends of each lie strictly on opposite sides of the other. Products
    // of zero do not count, so edges that only touch or lie on one line are accepted.
    auto crosses = [](restrel::Point2 a, restrel::Point2 b, restrel::Point2 c, restrel::Point2 d) {
        auto side = [](restrel::Point2 p, restrel::Point2 q, restrel::Point2 r) {
            return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        };
        return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
    };
    const size_t n = bent.size();
    // Neighbouring edges share a corner and are left out by starting at i + 2. The first and last
    // edge are neighbours as well, through the closing corner, and need the extra condition.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
            if (!(i == 0 && j == n - 1)) {
                EXPECT_FALSE(crosses(bent[i], bent[(i + 1) % n], bent[j], bent[(j + 1) % n]))
                    << i << " " << j;
            }

    // A vertical character's cell stands a quarter turn from the path: its top lies beside its foot.
    line.controlPoints.pop_back();
    line.controlPoints[0].point = {0, 0};
    line.controlPoints[1].point = {600 / aspect, 0};
    line.verticalText = 1;
    // Unlike the changes to the points, switching to vertical text changes the glyph metrics
    // themselves, so the line is measured again and not just marked stale.
    line.remeasure = 1;
    ASSERT_TRUE(restrel::RemeasureTextObject(*layout_, line));
    restrel::LineTrace::Pathv path;
    restrel::TracePathOfLine(*layout_, line, path);
    restrel::CharacterQuad quad;
    ASSERT_TRUE(restrel::PathCharacterQuad(*layout_, line, path, 0, quad));
    // For horizontal text on this path these two corners would be the cell's height apart. The
    // quarter turn puts them side by side.
    EXPECT_NEAR(quad[0].y, quad[3].y, 1e-9) << "top and bottom on one horizontal";
}

// A character on a straight line: its x from the line's origin, its baseline moved by its description
// and its own shift, its top the description's ascent share above.
TEST_F(MeasurementTest, ACharacterOnAStraightLine) {
    Td(td_)->baselineShift = 6.0;
    TE_RECORD line = Measured(u"AV");
    line.XPos = 10.0;
    line.txBase = 50.0;
    line.characters[1].baselineShift = 2.0;
    const restrel::CharacterPlace v = restrel::PlaceCharacter(*layout_, line, 1);
    EXPECT_DOUBLE_EQ(v.x, 10.0 + restrel::CharacterX(*layout_, line, 1, false));
    // The line's base and both shifts add up: 50 + 6 + 2 = 58. The top is then about 86.06 above
    // that.
    EXPECT_DOUBLE_EQ(v.baseline, 58.0);
    EXPECT_DOUBLE_EQ(v.top, 58.0 - 100.0 * 2989.0 / 3473.0);
    // No record exists at this index, so no shift of its own applies, but the description's still
    // does: 50 + 6 = 56.
    EXPECT_DOUBLE_EQ(restrel::PlaceCharacter(*layout_, line, 5).baseline, 56.0) << "past the records";
}

TEST(PathQuads, SegmentsAndQuads) {
    using P = restrel::LineTrace::Point;
    struct SegmentCase {
        const char* name;
        P p1, p2, p3, p4;
        int expected;
    };
    // The result is 0 for no contact, 1 for a single common point and 2 for a shared stretch.
    // Segments on one line that share just an end give 0, while the same contact at an angle gives
    // 1. A segment of no length is allowed and counts as 2 when both points are the same.
    const SegmentCase segments[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, 1},
        {"apart", {0, 0}, {10, 0}, {0, 5}, {10, 5}, 0},
        {"one line, sharing a stretch", {0, 0}, {10, 0}, {5, 0}, {15, 0}, 2},
        {"one line, one after the other", {0, 0}, {10, 0}, {10, 0}, {20, 0}, 0},
        {"touching at an end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, 1},
        {"two points together", {3, 3}, {3, 3}, {3, 3}, {3, 3}, 2},
        {"two points apart", {3, 3}, {3, 3}, {4, 4}, {4, 4}, 0},
    };
    for (const SegmentCase& c : segments)
        EXPECT_EQ(restrel::SegmentTest(c.p1, c.p2, c.p3, c.p4), c.expected) << c.name;

    // The first corner is repeated as the fifth point, so the quad's four edges are simply the
    // pairs of consecutive points.
    auto box = [](double x0, double y0, double x1, double y1) {
        restrel::PathQuad q;
        q.points = {P{x0, y1}, P{x0, y0}, P{x1, y0}, P{x1, y1}, P{x0, y1}};
        return q;
    };
    struct QuadCase {
        const char* name;
        restrel::PathQuad a, b;
        bool overlap;
    };
    // The test looks for edges that meet, not for common area, so a box wholly inside another does
    // not count as overlapping. Boxes that merely touch do, and a gap of a quarter is enough to
    // end it.
    const QuadCase quads[] = {
        {"crossing", box(0, 0, 10, 10), box(5, 5, 15, 15), true},
        {"apart", box(0, 0, 10, 10), box(20, 0, 30, 10), false},
        {"neighbours touching", box(0, 0, 10, 10), box(10, 0, 20, 10), true}, // their corners meet
        {"neighbours a quarter apart", box(0, 0, 10, 10), box(10.25, 0, 20, 10), false},
        {"one inside the other", box(0, 0, 10, 10), box(2, 2, 4, 4), false},
        {"the same", box(0, 0, 10, 10), box(0, 0, 10, 10), true},
    };
    for (const QuadCase& c : quads) EXPECT_EQ(restrel::QuadsOverlap(c.a, c.b), c.overlap) << c.name;
}

TEST(CharacterSurfaces, AreMadeOnFirstUseOnly) {
    std::vector<uint32_t> pixels(16 * 8, 0);
    GRSurfaceRecord description;
    description.pixels = pixels.data();
    description.width = 16;
    description.height = 8;
    // The stride is in bytes, four for each pixel.
    description.stride = 16 * 4;
    GRSurface slot = nullptr;
    restrel::EnsureCharacterSurface(slot, description);
    ASSERT_NE(slot, nullptr);
    const GRSurface made = slot;
    // With the slot already filled, the call must leave it alone. Replacing the surface would lose
    // the first one, which the test closes through the slot at the end.
    restrel::EnsureCharacterSurface(slot, description);
    EXPECT_EQ(slot, made);
    GRCloseSurface(slot);
}

TEST(TabStops, RunsAtStops) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The largest double serves as no limit, so the cases using it are about the stops alone.
    const double far = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        std::vector<TabStop> stops;
        std::vector<TabRun> runs;
        TabDefaults defaults;
        double limit;
        std::vector<double> starts;
    };
    const TabDefaults every100{100, 100, 0, false, 0};
    const TabDefaults gap5{100, 100, 5, true, 0};
    const TabDefaults gap5Off{100, 100, 5, false, 0};
    // A stop is {kind, position}, a run {width, width before the decimal point, start}. Centre
    // gives 200 - 40 / 2 = 180, right 300 - 60 = 240, decimal 400 - 25 = 375. With the gap on, the
    // first run starts at 5 and ends at 105, so the second moves to 110; with it off, it stays at
    // 120 - 50 = 70 and overlaps. An end exactly on an implicit stop goes to the next one, and a
    // spacing that is zero, negative or NaN places the run directly at 30.
    const Case cases[] = {
        {"left", {{0, 0}, {0, 100}}, {{50, 50, 0}, {30, 30, 0}}, every100, far, {0, 100}},
        {"centre", {{0, 0}, {1, 200}}, {{150, 150, 0}, {40, 40, 0}}, every100, far, {0, 180}},
        {"right", {{0, 0}, {2, 300}}, {{10, 10, 0}, {60, 60, 0}}, every100, far, {0, 240}},
        {"decimal", {{0, 0}, {3, 400}}, {{10, 10, 0}, {60, 25, 0}}, every100, far, {0, 375}},
        {"unknown kind keeps the start",
         {{0, 0}, {7, 400}},
         {{10, 10, 0}, {60, 60, 33}},
         every100,
         far,
         {0, 33}},
        {"right stop behind, gap on", {{0, 0}, {2, 120}}, {{100, 100, 0}, {50, 50, 0}}, gap5, far, {5, 110}},
        {"right stop behind, gap off",
         {{0, 0}, {2, 120}},
         {{100, 100, 0}, {50, 50, 0}},
         gap5Off,
         far,
         {0, 70}},
        {"implicit stops", {{0, 0}}, {{30, 30, 0}, {80, 80, 0}, {10, 10, 0}}, every100, far, {0, 100, 200}},
        {"exactly on an implicit stop", {{0, 0}}, {{100, 100, 0}, {10, 10, 0}}, every100, far, {0, 200}},
        {"a run of no width", {{0, 0}}, {{0, 0, 0}, {10, 10, 0}}, every100, far, {0, 100}},
        {"implicit centre", {{0, 0}}, {{30, 30, 0}, {20, 20, 0}}, {100, 100, 0, false, 1}, far, {0, 90}},
        {"spacing 0", {{0, 0}}, {{30, 30, 0}, {20, 20, 0}}, {0, 0, 0, true, 0}, far, {0, 30}},
        {"spacing negative", {{0, 0}}, {{30, 30, 0}, {20, 20, 0}}, {-5, -5, 0, false, 0}, far, {0, 30}},
        {"spacing NaN", {{0, 0}}, {{30, 30, 0}, {20, 20, 0}}, {nan, nan, 0, false, 0}, far, {0, 30}},
        {"the limit", {{0, 0}}, {{100, 100, 0}, {100, 100, 0}, {5, 5, 0}}, every100, 150, {0, 200, 150}},
    };
    for (const Case& c : cases) {
        // PlaceTabbedRuns writes each start into the runs it is given, so it gets a copy of the
        // constant case.
        std::vector<TabRun> runs = c.runs;
        restrel::PlaceTabbedRuns(c.stops, runs, 0.0, c.limit, c.defaults);
        std::vector<double> starts;
        for (const TabRun& run : runs) starts.push_back(run.start);
        EXPECT_EQ(starts, c.starts) << c.name;
    }
}

} // namespace
