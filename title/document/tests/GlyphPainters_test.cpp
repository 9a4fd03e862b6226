// Glyph parameter objects, the render and painter contexts of a pass, and the painters and fragments a
// style becomes, read back as Valdric calls through the recording table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "title/document/model/Bytes.h"
#include "title/document/rendering/Painters.h"
#include "title/document/tests/GlyphRecorder.h"

namespace {

using document_test::Num;
using document_test::RecordingGlyphCalls;
using restrel::ColorSpec;
using restrel::Fragment;
using restrel::GlyphLineParameters;
using restrel::GlyphRenderContext;
using restrel::LayoutRecord;
using restrel::PainterContext;
using restrel::ShaderRecord;
using restrel::StyleRecord;
using Calls = std::vector<std::string>;

// The value is 3.141592 / 180, a little below π / 180. At 90 degrees it falls short by about
// 3.3e-7 radians, so 20 × cos gives about 6.5e-6 instead of 0, well inside the 1e-4 tolerance of
// the ramp test.
constexpr double kDegrees = 0.01745328888888889;

// units is a whole number and scale = units / height. A 40000 x 40 line gets 32 units, so the
// scale is 0.8 and the length becomes 32000, which fits a signed 16-bit coordinate; 33 units would
// make it 33000 and overflow.
TEST(GlyphParameters, UnderlineUnitsKeepTheOutlineWithinSixteenBits) {
    struct Case {
        double length, height;
        int32_t units;
    };
    const std::vector<Case> cases = {
        {100.0, 20.0, 20},      // small: the height rounded up
        {100.0, 19.5, 20},      //
        {100.0, 20.000001, 20}, // within 0.00001 of a whole number
        {40000.0, 40.0, 32},    // floor(32767 / 40000 × 40 + 0.00001)
        {40000.0, 1000.0, 819}, // floor(32767 / 40000 × 1000 + 0.00001)
        {100.0, 0.0, 0},
        {100.0, -3.0, 0},
        // Read from a file: NaN or infinite lengths and heights give no units.
        {100.0, std::nan(""), 0},
        {INFINITY, 20.0, 0},
        {100.0, INFINITY, 0},
    };
    for (const Case& c : cases) {
        const restrel::UnderlineGlyphParameters p(nullptr, c.length, c.height);
        EXPECT_EQ(p.units, c.units) << c.length << " x " << c.height;
        // An infinite length also comes here, with 0 units and scale 0 / 20 = 0. A height of 0 or
        // NaN takes the other branch, because units / height would be NaN there while the scale
        // must be 0.
        if (c.height > 0.00001 && std::isfinite(c.height)) {
            EXPECT_DOUBLE_EQ(p.scale, c.units / c.height);
            // Infinity × 0 is NaN and NaN <= 32767 is false, so the infinite length is replaced by
            // 0.
            EXPECT_LE(std::isfinite(c.length) ? c.length * p.scale : 0.0, 32767.0);
        } else {
            EXPECT_EQ(p.scale, 0.0);
        }
    }
}

TEST(GlyphParameters, ConstructorsClearTheLogoAndFontFields) {
    LayoutRecord layout;
    const restrel::CharacterGlyphParameters character(&layout);
    EXPECT_EQ(character.layout, &layout);
    EXPECT_EQ(character.logoId, 0u);
    EXPECT_EQ(character.flipX, 0);
    EXPECT_EQ(character.flipY, 0);
    EXPECT_EQ(character.typeSpec, nullptr);
    EXPECT_EQ(character.outlineFlag, 0);
    EXPECT_EQ(character.vertical, 0);
    EXPECT_EQ(character.fontUnits, 0);
    restrel::GE_RECORD graphic;
    const restrel::GraphicGlyphParameters drawn(&layout, &graphic);
    EXPECT_EQ(drawn.graphic, &graphic);
    EXPECT_EQ(drawn.logoId, 0u);
    const restrel::SplineUnderlineGlyphParameters spline(&layout);
    EXPECT_TRUE(spline.points.empty());
}

TEST(RenderContext, LineParametersOfTextAndGraphics) {
    LayoutRecord layout;
    restrel::TextDescriptionRecord* wide = layout.tables.textDescriptions.Insert(4096);
    wide->id = 4096;
    wide->txHeight = 40.0;
    wide->txWidth = 60.0;
    GlyphLineParameters text = restrel::TextLineParameters(layout, 7, 4096, true, 12.0);
    EXPECT_EQ(text.style, 7u);
    EXPECT_EQ(text.typeSpec, wide);
    EXPECT_EQ(text.size, 40.0);
    EXPECT_EQ(text.size2, 40.0);
    EXPECT_EQ(text.width, 60.0);
    EXPECT_EQ(text.ratio, 1.5);
    EXPECT_EQ(text.angleBase, -90.0);
    EXPECT_EQ(text.angle, 12.0);
    wide->txWidth = 20.0;
    text = restrel::TextLineParameters(layout, 7, 4096, false, 0.0);
    // The ratio is width over height, 60 / 40 = 1.5 above. Here 20 / 40 would be 0.5, but a
    // description narrower than it is tall still gets 1.
    EXPECT_EQ(text.ratio, 1.0);
    EXPECT_EQ(text.angleBase, 0.0);

    struct Case {
        uint32_t primitive, attributes;
        double size, size2;
        uint8_t flipX, flipY;
    };
    // A 30 x 40 graphic with line width 3: lines take the width, shapes the diagonal; bits 6 and 5 flip.
    const std::vector<Case> cases = {{1, 0, 50.0, 40.0, 0, 0},
                                     {16, 0x40, 3.0, 40.0, 1, 0},
                                     {17, 0x20, 3.0, 40.0, 0, 1},
                                     {18, 0x60, 50.0, 40.0, 1, 1}};
    // size2 and width stay 40 and 30 for these primitives. What changes is size: the diagonal
    // √(30² + 40²) = 50 for shapes, the line width 3 for primitives 16 and 17.
    for (const Case& c : cases) {
        restrel::GE_RECORD graphic;
        graphic.primitive = c.primitive;
        graphic.attributes = c.attributes;
        graphic.size = {30.0, 40.0};
        graphic.lineWidth = 3.0;
        graphic.rotation = 15.0;
        graphic.style = 4100;
        const GlyphLineParameters g = restrel::GraphicLineParameters(graphic);
        EXPECT_EQ(g.size, c.size) << c.primitive;
        EXPECT_EQ(g.size2, c.size2);
        EXPECT_EQ(g.width, 30.0);
        EXPECT_EQ(g.angle, 15.0);
        EXPECT_EQ(g.style, 4100u);
        EXPECT_EQ(g.flipX, c.flipX);
        EXPECT_EQ(g.flipY, c.flipY);
    }
}

TEST(RenderContext, LayerAccessOfOneAndTwoLayers) {
    PLLayer first = PLCreateLayer(160, 48);
    PLLayer second = PLCreateLayer(100, 20);
    ASSERT_NE(first, nullptr);
    restrel::LayerAccessContext access;
    // A missing context or a missing first layer is refused, and the failed call leaves the width
    // at 0.
    EXPECT_FALSE(restrel::BeginLayerAccessContext(nullptr, first, nullptr));
    EXPECT_FALSE(restrel::BeginLayerAccessContext(&access, nullptr, second));
    EXPECT_EQ(access.width, 0);

    ASSERT_TRUE(restrel::BeginLayerAccessContext(&access, first, nullptr));
    EXPECT_EQ(access.first.layer, first);
    EXPECT_NE(access.first.address, nullptr);
    EXPECT_EQ(access.first.stride, 160 * 4);
    EXPECT_EQ(access.left, 0);
    EXPECT_EQ(access.top, 0);
    EXPECT_EQ(access.right, 160);
    EXPECT_EQ(access.bottom, 48);
    EXPECT_EQ(access.width, 160);
    EXPECT_EQ(access.height, 48);
    EXPECT_EQ(access.second.layer, nullptr);
    // Ending clears the layer pointers, and the same context can then begin again with two layers.
    EXPECT_TRUE(restrel::EndLayerAccessContext(&access));
    EXPECT_EQ(access.first.layer, nullptr);
    EXPECT_EQ(access.pair.first.layer, nullptr);

    // Two layers meet over their common rectangle.
    ASSERT_TRUE(restrel::BeginLayerAccessContext(&access, first, second));
    EXPECT_EQ(access.second.layer, second);
    EXPECT_EQ(access.width, 100);
    EXPECT_EQ(access.height, 20);
    EXPECT_TRUE(restrel::EndLayerAccessContext(&access));
    EXPECT_FALSE(restrel::EndLayerAccessContext(nullptr));
    PLReleaseLayer(second);
    PLReleaseLayer(first);
}

TEST(RenderContext, EndOfPassDestroysWhatThePassMade) {
    // Declared before the pass, so the recording table is still installed when the pass is
    // destroyed.
    RecordingGlyphCalls recorder;
    PLLayer target = PLCreateLayer(16, 16);
    {
        GlyphRenderContext pass;
        EXPECT_EQ(pass.opacity, 1.0);
        const double rect[4] = {0, 0, 16, 16};
        ASSERT_TRUE(pass.BindTarget(target, rect));
        EXPECT_EQ(pass.layer, target);
        EXPECT_EQ(pass.targetRect[2], 16.0);
        // The middle entry keeps an empty surface, which the end of the pass must skip: three
        // entries, two destroy calls.
        pass.surfaces.resize(3);
        pass.surfaces[0].surface = restrel::GlyphCalls().createSurface(&pass.surfaces[0].record);
        pass.surfaces[2].surface = restrel::GlyphCalls().createSurface(&pass.surfaces[2].record);
        pass.parameters.push_back(std::make_unique<restrel::CharacterGlyphParameters>(nullptr));
        pass.shadowColours.push_back(1);
        pass.EndOfPass();
        EXPECT_TRUE(pass.surfaces.empty());
        EXPECT_TRUE(pass.parameters.empty());
        EXPECT_TRUE(pass.shadowColours.empty());
        EXPECT_EQ(pass.access.first.layer, nullptr);
    } // a second end (the destructor's) does nothing more
    const Calls calls = recorder.Take();
    ASSERT_EQ(calls.size(), 4u);
    // rfind at position 0 tests for a prefix. The surface number is not checked, because the
    // recorder's counter runs on across tests in the same process.
    EXPECT_EQ(calls[2].rfind("destroySurface ", 0), 0u);
    EXPECT_EQ(calls[3].rfind("destroySurface ", 0), 0u);
    PLReleaseLayer(target);
}

// A layout with one style and the shaders a case sets up, a pass over no layer and a painter context
// of a 40-pixel glyph in the box (10, 20, 110, 70) on a surface at (-5, -8).
class Painters : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so layout already exists when Style()
    // inserts into it. Declaring context above layout would make Style() use an object that is not
    // built yet.
    Painters() : context(&layout, &pass, &entry, Style(), Line()) {
        context.box[0] = 10;
        context.box[1] = 20;
        context.box[2] = 110;
        context.box[3] = 70;
        // The origin is added to box coordinates, so on the surface the box runs from (15, 28) to
        // (115, 78) with its centre at (65, 53). These numbers return in the ramp and glint cases.
        context.origin[0] = 5;
        context.origin[1] = 8;
        entry.surface = reinterpret_cast<GRSurface>(uintptr_t(1));
    }
    StyleRecord* Style() {
        StyleRecord* s = layout.tables.styles.Insert(4096);
        s->id = 4096;
        return s;
    }
    static GlyphLineParameters Line() {
        GlyphLineParameters line;
        line.size = line.size2 = 40.0;
        line.width = 40.0;
        return line;
    }
    StyleRecord& style() { return *layout.tables.styles.Find(4096); }
    // Asking for an id again returns the same record with the values it already had, so a test
    // that reuses 5000 must reset whatever it depends on. A negative painter leaves the style's
    // painter slots alone, as for a shader used through shadowShader.
    ShaderRecord& Shader(uint32_t id, int32_t painter) {
        ShaderRecord* s = layout.tables.shaders.Find(id);
        if (!s) s = layout.tables.shaders.Insert(id);
        s->id = id;
        if (painter >= 0) style().painterShaders[size_t(painter)] = id;
        return *s;
    }
    Calls Run() {
        restrel::SetPaintersAndFragments(context);
        return recorder.Take();
    }

    // The first member is destroyed last, so what the pass destroys on its way out still goes to
    // the recording table.
    RecordingGlyphCalls recorder;
    LayoutRecord layout;
    GlyphRenderContext pass;
    restrel::SurfaceEntry entry;
    PainterContext context;
};

TEST_F(Painters, ShaderSwitchedOffPaintsTransparentBlack) {
    ShaderRecord& s = Shader(5000, 2);
    s.shaderOn = 0;
    s.colors[0] = {200, 100, 50, 0};
    EXPECT_EQ(Run(), (Calls{"createSetRGBA 0 0 0 0 0", "setStackPainter 2 0", "addPainterShader 2"}));
}

TEST_F(Painters, ColourOptionsTwoAndThreeLeaveThePainter) {
    Shader(5000, 3).colorOption = 3;
    Shader(5001, 4).colorOption = 2;
    // Painters 0 and 1 are never set from the style.
    Shader(5002, 0).colorOption = 4;
    Shader(5003, 1).colorOption = 4;
    EXPECT_EQ(Run(), Calls{});
}

TEST_F(Painters, FlatColoursAndTheirSingleColourForms) {
    struct Case {
        const char* name;
        uint32_t colorOption, rampType;
        ColorSpec c0, c2;
        double opacity;
        Calls calls;
    };
    // The fourth member is a transparency: 0 is opaque, and alpha is 255 minus it.
    const ColorSpec teal{32, 64, 128, 0};
    const std::vector<Case> cases = {
        {"flat",
         4,
         0,
         teal,
         teal,
         1.0,
         {"createSetRGBA 0 32 64 128 255", "setStackPainter 2 0", "addPainterShader 2"}},
        // alpha 255 at opacity 0.5: t = 32512, (t + 1 + 127) / 256 = 127
        {"half",
         4,
         0,
         teal,
         teal,
         0.5,
         {"createSetRGBA 0 32 64 128 127", "setStackPainter 2 0", "addPainterShader 2"}},
        {"invisible", 4, 0, {32, 64, 128, 255}, teal, 1.0, {"setNullColor 2"}},
        // a two-colour ramp whose colours are equal is painted flat
        {"equal ramp",
         0,
         0xFFFFFFFFu,
         teal,
         teal,
         1.0,
         {"createSetRGBA 0 32 64 128 255", "setStackPainter 2 0", "addPainterShader 2"}},
    };
    for (const Case& c : cases) {
        // One shader record and one pass serve the cases in turn, so colours, options and opacity
        // are set afresh; otherwise the 0.5 of the second case would carry over. In the invisible
        // case colour 2 stays visible, yet the flat painter goes by colour 0 and becomes null.
        ShaderRecord& s = Shader(5000, 2);
        s.colorOption = c.colorOption;
        s.rampType = c.rampType;
        s.colors[0] = c.c0;
        s.colors[1] = c.c0;
        s.colors[2] = c.c2;
        s.colors[3] = c.c0;
        pass.opacity = c.opacity;
        EXPECT_EQ(Run(), c.calls) << c.name;
    }
}

// The results fit t = trunc(alpha × opacity × 255) followed by (t + 1 + t / 256) / 256 in whole
// numbers. For 200 at 0.25, t = 12750 and (12750 + 1 + 49) / 256 = 50. At opacity 1 the sum is 256
// × alpha, so nothing is lost.
TEST(PainterColours, OpacityOneKeepsEveryAlpha) {
    for (uint32_t alpha = 0; alpha < 256; ++alpha) EXPECT_EQ(restrel::ScaledAlpha(alpha, 1.0), alpha);
    struct Case {
        uint32_t alpha;
        double opacity;
        uint32_t scaled;
    };
    // Opacities outside 0 to 1 are held to that range and NaN counts as 0, so the result stays
    // within a byte.
    const std::vector<Case> cases = {{255, 0.5, 127}, {200, 0.25, 50}, {255, 0.0, 0},
                                     {255, 2.0, 255}, {255, -1.0, 0},  {255, std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(restrel::ScaledAlpha(c.alpha, c.opacity), c.scaled) << c.opacity;
    EXPECT_EQ(restrel::ColourWord(ColorSpec{1, 2, 3, 55}), 0xC8010203u);
}

TEST_F(Painters, FourCornerRampTakesTheBoxCornersInSurfaceCoordinates) {
    ShaderRecord& s = Shader(5000, 5);
    s.colorOption = 0;
    s.rampType = 0;
    s.colors[0] = {255, 0, 0, 0};
    s.colors[1] = {0, 255, 0, 0};
    s.colors[2] = {0, 0, 255, 0};
    s.colors[3] = {255, 255, 255, 55};
    // Top-left colour 0, top-right 1, bottom-right 3, bottom-left 2; corners moved by the origin.
    EXPECT_EQ(Run(),
              (Calls{"createFourCornerRamp 0 0 15 28 FFFF0000 115 28 FF00FF00 115 78 C8FFFFFF 15 78 FF0000FF",
                     "setStackPainter 5 0", "addPainterShader 5"}));
}

TEST_F(Painters, LinearRampPointsAndTheirSameXNudge) {
    ShaderRecord& s = Shader(5000, 2);
    s.colorOption = 0;
    s.rampType = 0xFFFFFFFFu;
    s.colors[0] = {10, 20, 30, 0};
    s.colors[2] = {40, 50, 60, 0};
    s.rampPosTop = 75;
    s.rampPosBottom = 25;
    s.rampCycle = 2;
    // Unturned: p1 = (left + w/2, bottom - h (25 + 75) 0.005) + origin = (65, 53), p2 20 to the right;
    // length h (75 - 25) 0.005 = 12.5.
    EXPECT_EQ(Run(), (Calls{"createLinearRamp 0 0 2 12.5 65 53 85 53 FF0A141E FF28323C",
                            "setStackPainter 2 0", "addPainterShader 2"}));
    // Turned by 90 degrees the two points share their x: the second moves 0.01 to the right.
    s.rampAngle = 90.0;
    restrel::SetPaintersAndFragments(context);
    const Calls calls = recorder.Take();
    ASSERT_EQ(calls.size(), 3u);
    double x1, y1, x2, y2;
    // The literal part of the format must match as well, so a result of 4 also proves that turning
    // the ramp left cycle 2 and length 12.5 unchanged. The points are parsed and compared with a
    // tolerance, since the cosine of the turned angle is not exactly 0.
    ASSERT_EQ(
        std::sscanf(calls[0].c_str(), "createLinearRamp 0 0 2 12.5 %lf %lf %lf %lf", &x1, &y1, &x2, &y2), 4);
    EXPECT_NEAR(x2 - x1, 0.01 + 20.0 * std::cos(90.0 * kDegrees), 1e-4);
    EXPECT_NEAR(std::fabs(y2 - y1), 20.0, 1e-4);
}

TEST_F(Painters, RadialRampAroundTheBoxCentre) {
    ShaderRecord& s = Shader(5000, 2);
    s.colorOption = 0;
    s.rampType = 0xFFFFFFFFu;
    // rampType is the same as in the linear case; with this field set the ramp is radial. The
    // positions keep the record's defaults, which give 50 × 0.75 = 37.5 and 50 × 0.25 = 12.5.
    s.classicStyle = 1;
    s.colors[0] = {10, 20, 30, 0};
    s.colors[2] = {40, 50, 60, 0};
    // Radii h (100 - 25) 0.01 and h (100 - 75) 0.01 with h = 50.
    EXPECT_EQ(Run(), (Calls{"createRadialRamp 0 0 0 65 53 37.5 12.5 FF0A141E FF28323C", "setStackPainter 2 0",
                            "addPainterShader 2"}));
}

TEST_F(Painters, GlintGoesToSlotZeroOverTheMainShaderInSlotOne) {
    ShaderRecord& s = Shader(5000, 2);
    s.colorOption = 4;
    s.colors[0] = {10, 20, 30, 0};
    s.colors[4] = {250, 250, 250, 5};
    // The shine names slot 1 as its input, so the main shader moves there from its usual slot 0.
    // The painter then has two shaders, hence two addPainterShader calls after one
    // setStackPainter.
    s.sheenOn = 1;
    s.glintSize = 45.0;  // 45 × 40 / 225 = 8
    s.glintOffset = 0.0; // at the box centre
    s.glintAngle = 0.0;
    EXPECT_EQ(Run(), (Calls{"createShine 0 1 0 8 65 53 85 53 250 250 250 250", "createSetRGBA 1 10 20 30 255",
                            "setStackPainter 2 0", "addPainterShader 2", "addPainterShader 2"}));
    // An invisible face with a visible glint is still painted.
    s.colors[0].xpar = 255;
    EXPECT_EQ(Run().size(), 5u);
    // Without the sheen the glint is neither made nor visible.
    s.sheenOn = 0;
    EXPECT_EQ(Run(), Calls{"setNullColor 2"});
}

TEST_F(Painters, BevelsWithTheirParameterBlock) {
    ShaderRecord& s = Shader(5000, 3);
    s.colorOption = 1;
    s.colors[0] = {255, 255, 255, 0};
    s.colors[1] = {0, 0, 0, 0};
    s.bevelShape = 1.5;
    s.bevelBalance = 0.25;
    s.bevelPipe = 1;
    s.bevelSize = 32.0; // 32 × 40 / 640 = 2
    s.bevelDirection = 1;
    s.bevelMerge = 1;
    s.bevelLight = 0;
    Calls calls = Run();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "createDepthBevel 0 0 1.5 0.25 1 FFFFFFFF FF000000");
    EXPECT_EQ(calls[1], "setStackPainter 3 1"); // merged, unlit
    EXPECT_EQ(calls[2], "addPainterShader 3");
    // Kind 2 (direction 1, unlit), size 2.0, angle 0.
    EXPECT_EQ(calls[3], "setPainterParameters 3 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 64 0 0 0 0 0 0 0 0");

    // bevelMerge is still 1 from above, so the flag 0 of setStackPainter below shows that a lit
    // bevel is not merged.
    s.bevelLight = 1;
    s.bevelShining = 0.75;
    s.bevelAngle = 30.0;
    s.bevelDirection = 0;
    context.rotation = 10.0;
    context.glyphAngle = 40.0;
    calls = Run();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "createDepthLightBevel 0 0 1.5 0.25 0.75 1 FFFFFFFF FF000000");
    EXPECT_EQ(calls[1], "setStackPainter 3 0");
    // The first 24 of these 32 bytes hold the word and both doubles, the stretch that the recorder
    // prints. The angle comes to 180.
    uint8_t block[32] = {};
    restrel::SetWord(block, 0, 3); // lit, direction 0
    restrel::SetDouble(block, 8, 2.0);
    restrel::SetDouble(block, 16, 10.0 - 40.0 + 30.0 + 180.0);
    std::string want = "setPainterParameters 3 0";
    for (int i = 0; i < 24; ++i) want += " " + std::to_string(block[i]);
    EXPECT_EQ(calls[3], want);
}

TEST_F(Painters, MixersByTheTexturesKeys) {
    struct Case {
        double rk, tk, mix;
        int32_t slot;
        std::string call;
    };
    // A key of 0 gives the alpha form for that input, a key of 0.5 the key form. The weight is
    // twice the mix, 0.4. The keyed input comes second in an alpha-key mix, so when the ramp in
    // slot 2 has the key, the inputs swap to 3, 2 and the weight becomes 1 - 0.4 = 0.6.
    const std::vector<Case> cases = {
        {0.5, 0.5, 0.2, 0, "createMixKeyKey 0 2 3 0.4"},
        {0.0, 0.0, 0.2, 1, "createMixAlphaAlpha 1 2 3 0.4"},
        {0.5, 0.0, 0.2, 0, "createMixAlphaKey 0 3 2 0.6"},
        {0.0, 0.5, 0.2, 0, "createMixAlphaKey 0 2 3 0.4"},
    };
    for (const Case& c : cases) {
        restrel::TextureSource texture;
        texture.rampAlphavsKey = c.rk;
        texture.textureAlphavsKey = c.tk;
        texture.textureMix = c.mix;
        EXPECT_NE(restrel::MakeTextureMixer(texture, c.slot), nullptr);
        EXPECT_EQ(recorder.Take(), Calls{c.call});
    }
}

TEST_F(Painters, SoftShadowsShareTheirColour) {
    // The -1 keeps this shader out of the painter slots, so the recorded calls come from the
    // fragments alone.
    ShaderRecord& shadow = Shader(5100, -1);
    shadow.colors[0] = {0, 0, 0, 128};
    style().shadowShader = 5100;
    style().shadow_softness = 2.0;
    Fragment f;
    f.isExtendedShadowFragment = 1;
    f.offset = 10.0;
    f.angle = 0.0;
    style().fragments = {f, f};
    Fragment off = f;
    off.fragmentOff = 1;
    style().fragments.push_back(off);
    // dx = trunc((cos 0 × 1 × 10 + 0.5) × 4) × 0.25 = 10.5, dy = trunc(0.5 × 4) × 0.25 = 0.5 (passed as
    // -0.5); softness (2 + 1) × 18 / (√40 + 0.5 × ⁴√40).
    const std::string one = "setSoftShadowColor 0 " +
                            Num(3.0 * 18.0 / (std::sqrt(40.0) + 0.5 * std::sqrt(std::sqrt(40.0)))) +
                            " 7F000000 10.5 -0.5 0 3FF00000";
    // The softness is 54 / (6.3246 + 1.2574), about 7.122. Both shadows have alpha 255 - 128 = 127
    // and the same colour, so the pass stores that colour once.
    EXPECT_EQ(Run(), (Calls{one, one}));
    EXPECT_EQ(pass.shadowColours, std::vector<uint32_t>{0x7F000000u});
    EXPECT_EQ(pass.shadowColourIndex, 1);
    // A glyph of size 1 or less has softness 1.
    context.line.size2 = 1.0;
    style().fragments.resize(1);
    // The formula would give 54 / 1.5 = 36 for size 1, so the expected 1 shows that it is
    // bypassed.
    EXPECT_EQ(Run(), Calls{"setSoftShadowColor 0 1 7F000000 10.5 -0.5 0 3FF00000"});
}

TEST_F(Painters, FragmentsScaledToTheGlyphUnlessAbsolute) {
    Fragment face;
    face.eFragmentType = 1;
    face.size = 64.0;   // × 40 / 640 = 4
    face.offset = 32.0; // × 40 / 320 = 4
    face.angle = 30.0;  // 0 + 90 − 30
    face.painterMix[0] = 2;
    face.painterMix[15] = 9;
    Fragment skipped = face;
    skipped.placeHolder = 1;
    Fragment shadow = face;
    shadow.isExtendedShadowFragment = 1;
    style().fragments = {face, skipped, shadow};
    const std::string mix = "2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9";
    EXPECT_EQ(Run(), Calls{"setFragment " + mix + " kind 1 4 60 4"});
    style().EmbellishmentSizeRule = 1;
    // The angle follows the line under this size rule too: -90 + 90 - 30 = -30. Size and offset
    // pass through unscaled as 64 and 32.
    context.line.angleBase = -90.0;
    EXPECT_EQ(Run(), Calls{"setFragment " + mix + " kind 1 64 -30 32"});
}

} // namespace
