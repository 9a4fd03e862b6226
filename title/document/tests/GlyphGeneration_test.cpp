// The Valdric calls that draw characters, logos, graphics, underlines and the background, read back
// through the recording table over DejaVu Sans; the font's unit count is checked against the font file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/document/model/Fonts.h"
#include "title/document/model/Outlines.h"
#include "title/document/model/References.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/GlyphGeneration.h"
#include "title/document/rendering/LogoImages.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/document/tests/FontFileGlyphs.h"
#include "title/document/tests/GlyphRecorder.h"

namespace {

using document_test::Hex;
using document_test::RecordingGlyphCalls;
using restrel::GE_RECORD;
using restrel::GlyphRenderContext;
using restrel::LaidOutCharacter;
using restrel::SurfaceEntry;
using Calls = std::vector<std::string>;

class GlyphGeneration : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout = NewLayout();
        ASSERT_NE(layout, nullptr);
        td = document_test::DejaVuDescription(layout, 40.0);
        ASSERT_NE(td, 0u);
        restrel::StyleRecord* s = layout->tables.styles.Insert(kStyle);
        s->id = kStyle;
        restrel::ShaderRecord* flat = layout->tables.shaders.Insert(kFlat);
        flat->id = kFlat;
        flat->colorOption = 4;
        flat->colors[0] = {229, 229, 229, 0};
        s->painterShaders[2] = kFlat;
        restrel::Fragment face;
        face.painterMix.fill(2);
        s->fragments.push_back(face);
        surface.surface = reinterpret_cast<GRSurface>(uintptr_t(1));
        pass.mode = 1;
    }
    restrel::TextDescriptionRecord* Td() { return layout->tables.textDescriptions.Find(td); }
    restrel::StyleRecord& Style() { return *layout->tables.styles.Find(kStyle); }
    LaidOutCharacter Character(char16_t code, double x, double y) {
        LaidOutCharacter c;
        c.character = restrel::TextCharacter(code, kStyle, td);
        c.position = {x, y};
        c.corner = {0.0, -30.0};
        c.width = 20.0;
        c.height = 40.0;
        return c;
    }
    // The painter and fragment lines every glyph of the style gets.
    static Calls Painted() {
        return {"createSetRGBA 0 229 229 229 255", "setStackPainter 2 0", "addPainterShader 2",
                "setFragment 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 kind 0 0 90 0"};
    }
    std::string FontFlags() {
        const uint32_t key =
            restrel::EngineCalls().getFontKey(restrel::Module().engine, layout->state->openFont);
        return Hex((key & 0xFFFF) * 65536u);
    }

    static constexpr uint32_t kStyle = 5000, kFlat = 5001;
    RecordingGlyphCalls recorder;
    LDLayout layout = nullptr;
    uint32_t td = 0;
    GlyphRenderContext pass;
    SurfaceEntry surface;
};

TEST_F(GlyphGeneration, CharacterSequenceWithTheFontsUnitCount) {
    document_test::FontFileGlyph a;
    ASSERT_TRUE(document_test::DejaVuGlyph('a', a)) << ruskade_test::kDejaVuSans;
    const int32_t units = int32_t(a.units);
    ASSERT_EQ(units, 3472);
    surface.originX = 4;
    surface.originY = -6;
    ASSERT_TRUE(restrel::DrawCharacterGlyph(*layout, Character(u'a', 12.5, 30.0), 0.0, pass, surface, 7));
    Calls want = {"newCharacter " + FontFlags() + " 3472 97", "setFace 40 1 1 0 0 0 8.5 36 0 0"};
    for (const std::string& line : Painted()) want.push_back(line);
    want.push_back("setOpacity 1");
    want.push_back("finishCharacter 1 0 7 0");
    EXPECT_EQ(recorder.Take(), want);
    EXPECT_EQ(pass.drawn, 1);
    EXPECT_EQ(pass.previousX, 12.5);
    ASSERT_EQ(pass.parameters.size(), 1u);
    const auto* p = dynamic_cast<const restrel::CharacterGlyphParameters*>(pass.parameters[0].get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->fontUnits, units);
    EXPECT_EQ(p->typeSpec, Td());
    EXPECT_EQ(p->logoId, 0u);
}

// The character's outline comes from the font engine in the stream's form; a glyph too large to
// rasterise gets none.
TEST_F(GlyphGeneration, CharacterOutlinesFromTheFont) {
    ASSERT_TRUE(restrel::DrawCharacterGlyph(*layout, Character(u'o', 0, 30), 0, pass, surface, 0));
    void* parameters = pass.parameters.back().get();
    uint8_t box[20] = {};
    const int32_t needed = restrel::CharacterOutline(parameters, u'o', box, 0, nullptr, nullptr);
    ASSERT_GT(needed, 16);
    std::vector<uint8_t> buffer(static_cast<size_t>(needed));
    ASSERT_EQ(restrel::CharacterOutline(parameters, u'o', box, needed, buffer.data(), nullptr), needed);
    EXPECT_EQ(buffer[4], 24);
    const uint32_t first = uint32_t(buffer[0] | buffer[1] << 8 | buffer[2] << 16 | uint32_t(buffer[3]) << 24);
    EXPECT_LT(first, uint32_t(needed)) << "the letter o has two contours";
    EXPECT_EQ(buffer[first + 4], 24);
    Td()->txHeight = 100000.0;
    EXPECT_EQ(restrel::CharacterOutline(parameters, u'o', box, 0, nullptr, nullptr), 0);
}

TEST_F(GlyphGeneration, SpacesTabsAndMissingStylesDrawNothing) {
    for (char16_t code : {u' ', u'\t'})
        EXPECT_FALSE(restrel::DrawCharacterGlyph(*layout, Character(code, 0, 30), 0, pass, surface, 0));
    LaidOutCharacter lost = Character(u'x', 0, 30);
    lost.character.style = 4999;
    EXPECT_FALSE(restrel::DrawCharacterGlyph(*layout, lost, 0, pass, surface, 0));
    lost = Character(u'x', 0, 30);
    lost.character.textDescription = 4999;
    EXPECT_FALSE(restrel::DrawCharacterGlyph(*layout, lost, 0, pass, surface, 0));
    EXPECT_EQ(recorder.Take(), Calls{});
    EXPECT_EQ(pass.drawn, 0);
    EXPECT_EQ(pass.hasPrevious, 0);
    EXPECT_TRUE(pass.parameters.empty());
}

TEST_F(GlyphGeneration, SmallCapitalsDrawTheCapitalSmaller) {
    Td()->txSCapsOn = 1;
    Td()->txSCaps = 70.0;
    struct Case {
        char16_t code;
        std::string character, face;
    };
    const std::vector<Case> cases = {{u'a', " 3472 65", "setFace 28 1 1 0 0 0 0 30 0 0"},
                                     {u'A', " 3472 65", "setFace 40 1 1 0 0 0 0 30 0 0"},
                                     {u'7', " 3472 55", "setFace 40 1 1 0 0 0 0 30 0 0"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(restrel::DrawCharacterGlyph(*layout, Character(c.code, 0, 30), 0, pass, surface, 0));
        const Calls calls = recorder.Take();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], "newCharacter " + FontFlags() + c.character) << char(c.code);
        EXPECT_EQ(calls[1], c.face) << char(c.code);
    }
}

TEST_F(GlyphGeneration, LaterCharactersGoBehindByPositionDominance) {
    struct Case {
        uint32_t dominance;
        std::vector<int> behind;
    };
    // x of 10, 30, 20 in turn; the first of the pass is never behind.
    const std::vector<Case> cases = {{0, {0, 0, 1}}, {1, {0, 1, 0}}, {2, {0, 1, 1}}};
    for (const Case& c : cases) {
        GlyphRenderContext fresh;
        Style().positionDominance = c.dominance;
        std::vector<int> behind;
        for (double x : {10.0, 30.0, 20.0}) {
            ASSERT_TRUE(restrel::DrawCharacterGlyph(*layout, Character(u'v', x, 30), 0, fresh, surface, 0));
            const std::string last = recorder.Take().back();
            behind.push_back(last[std::string("finishCharacter 0 ").size()] - '0');
        }
        EXPECT_EQ(behind, c.behind) << c.dominance;
    }
}

TEST_F(GlyphGeneration, LogoGraphicsFillTheirBox) {
    const uint32_t logo = restrel::CreateLogo(layout);
    restrel::FindLogo(layout, logo)->fileReference =
        restrel::AddFileReference(layout, u"no-such-logo-file", 1);
    struct Case {
        double w, h;
        std::string face;
    };
    // A 600 x 600 image (the size of an image the cache cannot size). The turn of 30 degrees reaches
    // Valdric negated (its pictures are mirrored twice onto the bottom-up surfaces).
    const std::vector<Case> cases = {{200, 100, "setFace 100 1 2 0 0 -0.523599 10 20 0 0"},
                                     {0, 0, "setFace 0.1 1 1 0 0 -0.523599 10 20 0 0"},
                                     {100, 200, "setFace 200 1 0.5 0 0 -0.523599 10 20 0 0"}};
    for (const Case& c : cases) {
        GE_RECORD graphic;
        graphic.primitive = 12;
        graphic.logo = logo;
        graphic.size = {c.w, c.h};
        graphic.rotation = 30.0;
        graphic.style = kStyle;
        graphic.attributes = 0x40;
        ASSERT_TRUE(restrel::DrawGraphicGlyph(*layout, graphic, {10, 20}, pass, surface, 3));
        const Calls calls = recorder.Take();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], "newCharacter 00000202 600 " +
                                std::to_string(restrel::LogoImageKey(u"no-such-logo-file", true, false)));
        EXPECT_EQ(calls[1], c.face) << c.w << " x " << c.h;
        EXPECT_EQ(calls.back(), "finishCharacter 1 0 3 0");
    }
}

TEST_F(GlyphGeneration, GraphicsStartWithTheirCacheKey) {
    struct Case {
        uint32_t primitive;
        double w, h;
        int32_t size;
        bool lineFlag;
    };
    const std::vector<Case> cases = {{1, 30.7, 20, 120, false},
                                     {16, 10, 50.2, 200, true},
                                     {17, 0.2, 0.1, 1, true},
                                     {2, 20000, 5, 32767, false}};
    for (const Case& c : cases) {
        GE_RECORD graphic;
        graphic.primitive = c.primitive;
        graphic.size = {c.w, c.h};
        graphic.style = kStyle;
        graphic.id = 300;
        ASSERT_TRUE(restrel::DrawGraphicGlyph(*layout, graphic, {0, 0}, pass, surface, 0));
        const restrel::GlyphCacheKey& key = pass.cacheKeys.back();
        uint32_t uses = 0, owner = 0;
        ASSERT_TRUE(restrel::FindGlyphCacheKey(key, uses, owner));
        const Calls calls = recorder.Take();
        const uint32_t flags = c.primitive >= 16 ? 0x5005 : 0x4005;
        EXPECT_EQ(calls[0],
                  "newCharacter " + Hex(flags) + " " + std::to_string(c.size) + " " + std::to_string(owner));
        EXPECT_EQ(calls[1] == "addCharacterFlags 00000001", c.lineFlag) << c.primitive;
    }
    GE_RECORD none;
    none.style = kStyle;
    EXPECT_FALSE(restrel::DrawGraphicGlyph(*layout, none, {0, 0}, pass, surface, 0));
    GE_RECORD unstyled;
    unstyled.primitive = 1;
    unstyled.style = 4999;
    EXPECT_FALSE(restrel::DrawGraphicGlyph(*layout, unstyled, {0, 0}, pass, surface, 0));
    EXPECT_EQ(recorder.Take(), Calls{});
}

TEST_F(GlyphGeneration, UnderlinesAreNewCharactersEachTime) {
    restrel::UnderlineRun run;
    run.style = kStyle;
    run.textDescription = td;
    run.start = {5, 40};
    run.length = 100;
    run.lineBox = {5, 10, 105, 50};
    ASSERT_TRUE(restrel::DrawUnderlineGlyph(*layout, run, 0, pass, surface, 0));
    ASSERT_TRUE(restrel::DrawUnderlineGlyph(*layout, run, 0, pass, surface, 0));
    const double rect[4] = {0, 0, 80.5, 12.2};
    const std::vector<double> points = {0, 0, 40, 5, 80, 0};
    ASSERT_TRUE(restrel::DrawSplineUnderlineGlyph(*layout, run, points, rect, {7, 9}, 0, pass, surface, 0));
    std::vector<std::string> starts;
    for (const std::string& line : recorder.Take())
        if (line.rfind("newCharacter", 0) == 0 || line.rfind("setFace", 0) == 0) starts.push_back(line);
    ASSERT_EQ(starts.size(), 6u);
    unsigned first = 0, second = 0, third = 0;
    ASSERT_EQ(std::sscanf(starts[0].c_str(), "newCharacter 0000C008 40 %u", &first), 1);
    ASSERT_EQ(std::sscanf(starts[2].c_str(), "newCharacter 0000C008 40 %u", &second), 1);
    ASSERT_EQ(std::sscanf(starts[4].c_str(), "newCharacter 0000D009 13 %u", &third), 1);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_EQ(starts[1], "setFace 40 1 1 0 0 0 5 40 0 0");
    // Across, one over the screen aspect.
    EXPECT_EQ(starts[5], "setFace 12.2 1 " + document_test::Num(1.0 / layout->pSCREENAR) + " 0 0 0 7 9 0 0");
    const auto* spline =
        dynamic_cast<const restrel::SplineUnderlineGlyphParameters*>(pass.parameters.back().get());
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->points, points);
    EXPECT_EQ(spline->y1, 12.2);
}

TEST_F(GlyphGeneration, BackgroundPaintsTheBackgroundShader) {
    restrel::ShaderRecord* background = layout->tables.shaders.Insert(5002);
    background->id = 5002;
    background->colorOption = 4;
    background->colors[0] = {32, 64, 128, 0};
    layout->tables.backgroundShader = 5002;
    GE_RECORD band;
    band.primitive = 1;
    band.size = {160, 48};
    const double rect[4] = {0, 0, 160, 48};
    ASSERT_TRUE(restrel::DrawBackgroundGlyph(*layout, band, rect, pass, surface));
    const Calls calls = recorder.Take();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].rfind("newCharacter 00004005 640 ", 0), 0u);
    EXPECT_EQ(calls[1], "setFace 160 1 1 0 0 0 0 0 0 0");
    EXPECT_EQ(calls[2], "createSetRGBA 0 32 64 128 255");
    EXPECT_EQ(calls[5], "setFragment 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 kind 0 0 90 0");
    EXPECT_EQ(calls[6], "finishCharacter 1 0 0 0");
}

} // namespace
