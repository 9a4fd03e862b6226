// Tests of the stack painter's shaders: the factories by ordinal of the loaded deliverable, the
// once-only shaders, the shine's untouched pixels, the two-colour ramps' sides and inner disc, the mixes
// at zero alpha, and the debug shaders drawing into the surface when their painter goes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "title/glyphs/Valdric.h"
#include "title/glyphs/paint/Shaders.h"
#include "title/glyphs/tests/LoadedValdric.h"

namespace shaders_test {

using namespace glyphs;

class ShaderFactories : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/corvane-shaders-XXXXXX";
        // mkdtemp writes the generated name over the X's, so the path has to be a writable array
        // and not a pointer to a literal. Each test gets a folder of its own.
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::string root_;
};

TEST_F(ShaderFactories, EachOrdinalMakesItsClass) {
    // The shaders' code lives in the loaded module, so it must stay loaded until the last shader
    // is released. Declared first, this object is destroyed after everything else in the test.
    glyphs_test::LoadedValdric valdric(root_);
    ASSERT_NE(valdric.Module(), nullptr);
    using Colour = uint32_t;
    struct Row {
        uint16_t ordinal;
        GRShader shader;
        const char* type;
        uint8_t once;
    };
    // The second argument is a null pointer passed only for its type: the lambda takes the
    // function signature from it and returns the export of that ordinal as a pointer to such a
    // function, which the rows call at once.
    auto get = [&](uint16_t ordinal, auto* signature) {
        return valdric.Get<std::remove_pointer_t<decltype(signature)>*>(ordinal);
    };
    using Rgba = GRShader(int32_t, double, double, double, double);
    using OneColour = GRShader(Colour);
    // The factories run while the table is being initialised, so all the shaders exist before the
    // first check. The arguments only need to be acceptable to the constructors, as nothing here
    // is bound or shaded.
    const Row rows[] = {
        {230, get(230, (GRShader(*)()) nullptr)(), typeid(CTestShader).name(), 0},
        {250, get(250, (Rgba*)nullptr)(1, 10, 20, 30, 40), typeid(CSetRGBA).name(), 1},
        {251, get(251, (OneColour*)nullptr)(7), typeid(CPaintOryginPoint).name(), 1},
        {252, get(252, (OneColour*)nullptr)(7), typeid(CPaintFaceExtendsPoints).name(), 1},
        {253, get(253, (OneColour*)nullptr)(7), typeid(CPaintExtendsPoints).name(), 1},
        {255, get(255, (GRShader(*)(int32_t, int32_t, Colour)) nullptr)(1, 2, 7), typeid(CPaintPoint).name(),
         1},
        {256, get(256, (GRShader(*)(int32_t, int32_t, int32_t, int32_t, Colour)) nullptr)(1, 2, 3, 4, 7),
         typeid(CPaintLine).name(), 1},
        {262, get(262, (OneColour*)nullptr)(7), typeid(CPaintFaceExtendsLines).name(), 1},
        {263, get(263, (OneColour*)nullptr)(7), typeid(CPaintExtendsLines).name(), 1},
        {270,
         get(270, (GRShader(*)(int32_t, int32_t, double, double, Colour, double, double, Colour, double,
                               double, Colour, double, double, Colour)) nullptr)(0, 0, 0, 0, 1, 9, 0, 2, 9, 9,
                                                                                 3, 0, 9, 4),
         typeid(CClassicFourCornerRamp).name(), 0},
        {271,
         get(271, (GRShader(*)(int32_t, int32_t, int32_t, double, double, double, double, double, double,
                               double, double, double)) nullptr)(0, 1, 0, 2, 0, 0, 9, 9, 255, 255, 255, 255),
         typeid(CClassicShine).name(), 0},
        {272,
         get(272, (GRShader(*)(int32_t, int32_t, int32_t, double, double, double, double, double, Colour,
                               Colour)) nullptr)(0, 0, 0, 3, 0, 0, 9, 9, 1, 2),
         typeid(CClassicTwoColorLineralRamp).name(), 0},
        {273,
         get(273, (GRShader(*)(int32_t, int32_t, int32_t, double, double, double, double, Colour,
                               Colour)) nullptr)(0, 0, 0, 5, 5, 4, 1, 1, 2),
         typeid(CClassicTwoColorRadialRamp).name(), 0},
        {274, get(274, (GRShader(*)(int32_t, GRTextureCallback, void*)) nullptr)(0, nullptr, nullptr),
         typeid(CClassicTexture).name(), 0},
        {281, get(281, (GRShader(*)(int32_t, int32_t, int32_t)) nullptr)(0, 1, 2),
         typeid(CClassicMixTint).name(), 0},
        {282, get(282, (GRShader(*)(int32_t, int32_t, int32_t, double)) nullptr)(0, 1, 2, 0.5),
         typeid(CClassicMixKeyKey).name(), 0},
        {283, get(283, (GRShader(*)(int32_t, int32_t, int32_t, double)) nullptr)(0, 1, 2, 0.5),
         typeid(CClassicMixAlphaKey).name(), 0},
        {284, get(284, (GRShader(*)(int32_t, int32_t, int32_t, double)) nullptr)(0, 1, 2, 0.5),
         typeid(CClassicMixAlphaAlpha).name(), 0},
        {290, get(290, (GRShader(*)(int32_t, int32_t, Colour, Colour)) nullptr)(0, 0, 1, 2),
         typeid(CBevelSimple).name(), 0},
        {291, get(291, (GRShader(*)(int32_t, int32_t)) nullptr)(3, 4), typeid(CTranslateShadow).name(), 1},
        {292,
         get(292, (GRShader(*)(int32_t, int32_t, double, double, int32_t, Colour, Colour)) nullptr)(
             0, 0, 0.5, 0, 0, 1, 2),
         typeid(CDepthBevel).name(), 0},
        {293,
         get(293, (GRShader(*)(int32_t, int32_t, double, double, double, int32_t, Colour, Colour)) nullptr)(
             0, 0, 0.5, 0, 0.5, 0, 1, 2),
         typeid(CDepthLightBevel).name(), 0},
        {300, get(300, (GRShader(*)(int32_t, double)) nullptr)(0, 0.5), typeid(CScaleAlpha).name(), 0},
    };
    // This ordinal is callable like the others but hands back a null shader.
    EXPECT_EQ(get(221, (GRShader(*)()) nullptr)(), nullptr);
    for (const Row& row : rows) {
        ASSERT_NE(row.shader, nullptr) << row.ordinal;
        // Names are compared as strings because the module and the test can each carry their own
        // type_info object for one class, so the addresses need not match.
        EXPECT_STREQ(typeid(*row.shader).name(), row.type) << row.ordinal;
        EXPECT_EQ(row.shader->onceOnly, row.once) << row.ordinal;
        row.shader->Release(); // unbound: the debug shaders draw nothing
    }
}

// A context over an 8 × 8 surface with its integer origin at (0, 0), face points on the unit square
// scaled to 8 pixels.
struct Context {
    Context() : pixels(64, 0) {
        // The context points into this object's own vector, so a copy of a Context would still
        // draw into the pixels of the first one. The stride is in bytes: 8 pixels · 4 = 32.
        c.pixels = pixels.data();
        c.surfaceWidth = c.surfaceHeight = 8;
        c.pixelStride = 32;
        c.aspectRatio = 1.0;
        const PainterPoint square[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
        for (int32_t i = 0; i < 4; ++i) c.facePoints[i] = c.extentPoints[i] = square[i];
    }
    // Shades one pixel and returns the register by value, so a later call cannot change a result
    // already taken. Registers are not cleared between calls: what one shader leaves is the input
    // of the next, and tests that need a known input must set it first.
    Colour4 At(CShaderMixer& s, int32_t x, int32_t y, int32_t reg = 0) {
        c.x = x;
        c.y = y;
        s.Shade(&c);
        return c.registers[reg];
    }
    std::vector<uint32_t> pixels;
    ShaderContext c;
};

// Exact comparison, meant for colours that are passed through or unpacked from bytes, which floats
// hold without error. Blended results are compared with a tolerance instead. A NaN in either
// colour makes this false.
bool Same(const Colour4& a, const Colour4& b) {
    return a.b == b.b && a.g == b.g && a.r == b.r && a.a == b.a;
}

TEST(Shaders, OnceOnlyShadersActWhenBound) {
    Context k;
    CSetRGBA set(3, 10, 20, 30, 40);
    // Bind alone does the work of a once-only shader; Shade is not called in this test.
    set.Bind(&k.c);
    // The constructor takes red, green, blue, alpha, but Colour4 starts with blue, so 10, 20, 30
    // comes back as 30, 20, 10.
    EXPECT_TRUE(Same(k.c.registers[3], Colour4{30, 20, 10, 40}));
    CTranslateShadow shadow(-2, 5);
    shadow.Bind(&k.c);
    EXPECT_EQ(k.c.shadowOffsetX, -2);
    EXPECT_EQ(k.c.shadowOffsetY, 5);
}

// What the texture callback was asked: position and context.
struct TextureAsk {
    int32_t x = 0, y = 0;
    void* user = nullptr;
};

uint32_t RecordingTexture(int32_t x, int32_t y, void* user) {
    auto* ask = static_cast<TextureAsk*>(user);
    *ask = {x, y, user};
    return 0x80402010u; // B 0x10, G 0x20, R 0x40, A 0x80
}

TEST(Shaders, ClassicTextureAsksAtItsPositionPlusTheOriginAndUnpacksBgra) {
    Context k;
    // The two origins differ, so swapped axes would show: pixel (3, 4) is asked for as (100 + 3,
    // 200 + 4).
    k.c.originX = 100;
    k.c.originY = 200;
    TextureAsk ask;
    CClassicTexture texture(5, &RecordingTexture, &ask);
    texture.Bind(&k.c);
    EXPECT_TRUE(Same(k.At(texture, 3, 4, 5), Colour4{16, 32, 64, 128}));
    EXPECT_EQ(ask.x, 103);
    EXPECT_EQ(ask.y, 204);
    EXPECT_EQ(ask.user, &ask);
    // Without a callback the register keeps what it held.
    CClassicTexture none(5, nullptr, nullptr);
    // Overwrites the result of the first texture, so that the check below proves this value was
    // kept and not merely left from before.
    k.c.registers[5] = {1, 2, 3, 4};
    EXPECT_TRUE(Same(k.At(none, 3, 4, 5), Colour4{1, 2, 3, 4}));
}

TEST(Shaders, ShineLeavesPixelsBeyondItsWidth) {
    // The shine line runs along y = x (points given in surface pixels), 1.5 pixels wide.
    Context k;
    const Colour4 input{100, 110, 120, 200};
    // Run once in place, register 2 to 2, and once from register 2 to 4. In the second case an
    // unlit pixel must still be copied across, or register 4 would show its filler 1, 2, 3, 4.
    for (bool same : {true, false}) {
        CClassicShine shine(same ? 2 : 4, 2, 0, 1.5, 0, 0, 7, 7, 255, 255, 255, 255);
        shine.Bind(&k.c);
        // Refilled in each round because the in-place round brightens register 2 at its near
        // pixel.
        k.c.registers[2] = input;
        k.c.registers[4] = {1, 2, 3, 4};
        // Pixel (6, 0) lies 6 / √2 = 4.24 from the line y = x, well beyond the width of 1.5.
        const Colour4 far = k.At(shine, 6, 0, same ? 2 : 4);
        EXPECT_TRUE(Same(far, input)) << same;
        // Pixel (3, 3) is on the line itself, so it is brightened; alpha has to stay as it was.
        const Colour4 near = k.At(shine, 3, 3, same ? 2 : 4);
        EXPECT_GT(near.r, input.r) << same;
        EXPECT_EQ(near.a, input.a) << same;
    }
}

TEST(Shaders, LinearRampPaintsEachSideBeyondItsHalfWidth) {
    Context k;
    const uint32_t x = 0xFF0000FF, y = 0xFFFF0000;
    // A horizontal line at y = 4 from left to right, half width 1.
    CClassicTwoColorLineralRamp plain(0, 0, 0, 1.0, 0, 4, 8, 4, x, y);
    plain.Bind(&k.c);
    // b = k·x + c − y > 0 above the line (smaller y).
    EXPECT_TRUE(Same(k.At(plain, 4, 1), UnpackColour(x)));
    // Three pixels below the line, beyond the half width of 1, so the colour is pure Y with no
    // blending.
    EXPECT_TRUE(Same(k.At(plain, 4, 7), UnpackColour(y)));
    // On the line the two colours meet half and half: blue is 255 in X and 0 in Y, hence 127.5.
    // The held slope shifts the line by about 4 · 0.00001 pixels here, which changes blue by
    // roughly 0.005 and stays within the tolerance.
    const Colour4 middle = k.At(plain, 4, 4);
    EXPECT_NEAR(middle.b, 127.5f, 0.05f); // the flat line's slope is held at 0.00001
    // With stripes every pixel beyond the half width is colour Y, on both sides.
    CClassicTwoColorLineralRamp striped(0, 0, 2, 1.0, 0, 4, 8, 4, x, y);
    striped.Bind(&k.c);
    EXPECT_TRUE(Same(k.At(striped, 4, 1), UnpackColour(y)));
    EXPECT_TRUE(Same(k.At(striped, 4, 7), UnpackColour(y)));
}

TEST(Shaders, RadialRampInsideTheInnerRadius) {
    Context k;
    const uint32_t p = 0xFF00FF00, q = 0xFF000080;
    // Both ramps are centred on (4, 4) with radius 3 and width 1. The centre is inside the inner
    // radius, and pixel (0, 0), at 4 · √2 = 5.66, is beyond even 3 + 1.
    CClassicTwoColorRadialRamp plain(0, 0, 0, 4, 4, 3, 1, p, q);
    CClassicTwoColorRadialRamp striped(0, 0, 3, 4, 4, 3, 1, p, q);
    plain.Bind(&k.c);
    striped.Bind(&k.c);
    EXPECT_TRUE(Same(k.At(plain, 4, 4), UnpackColour(p)));
    // Stripes change the inner disc from P to Q, while the outside is Q for both ramps.
    EXPECT_TRUE(Same(k.At(striped, 4, 4), UnpackColour(q)));
    EXPECT_TRUE(Same(k.At(plain, 0, 0), UnpackColour(q)));
    EXPECT_TRUE(Same(k.At(striped, 0, 0), UnpackColour(q)));
}

// Stripe counts beyond any loop's patience, zero radii and widths: every channel stays a number.
TEST(Shaders, DegenerateRampsGiveNumbers) {
    Context k;
    // A loop over the stripes would run a billion times for each of the 64 pixels, so the stripe
    // has to be found by arithmetic.
    CClassicTwoColorLineralRamp lines(0, 0, 1000000000, 3.0, 0, 0, 8, 8, 0xFF112233, 0xFF445566);
    CClassicTwoColorLineralRamp flat(0, 0, 0, 0.0, 0, 0, 8, 8, 0xFF112233, 0xFF445566);
    CClassicTwoColorRadialRamp rings(0, 0, 2000000000, 4, 4, 4, 0, 0xFF112233, 0xFF445566);
    // With radius and width both 0, pixel (4, 4) sits exactly on the centre, where a plain ratio
    // would be 0 / 0.
    CClassicTwoColorRadialRamp point(0, 0, 0, 4, 4, 0, 0, 0xFF112233, 0xFF445566);
    // All four corners fall on (2, 2), so the ramp has no extent to divide by. Both vectors are
    // temporaries that end with this declaration, so shading can use only what the constructor
    // took out of them.
    CClassicFourCornerRamp corners(0, 0, std::vector<double>(8, 2.0).data(),
                                   std::vector<uint32_t>(4, 7).data());
    CShaderMixer* all[] = {&lines, &flat, &rings, &point, &corners};
    for (CShaderMixer* s : all) {
        s->Bind(&k.c);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const Colour4 c = k.At(*s, x, y);
                // Rejects infinities as well as NaN. The assertion ends the test at the first bad
                // pixel, and the message gives its position.
                ASSERT_TRUE(std::isfinite(c.b) && std::isfinite(c.g) && std::isfinite(c.r) &&
                            std::isfinite(c.a))
                    << x << "," << y;
            }
    }
}

TEST(Shaders, MixesAtZeroAlphaGiveTransparentBlack) {
    Context k;
    const Colour4 black{0, 0, 0, 0};
    // The colours are not zero although the alphas are, so a colour leaking through the zero alpha
    // would be noticed.
    k.c.registers[1] = {50, 60, 70, 0};
    k.c.registers[2] = {80, 90, 100, 0};
    CClassicMix alphaAlpha(CClassicMix::Kind::AlphaAlpha, 3, 1, 2, 0.5);
    alphaAlpha.Bind(&k.c);
    EXPECT_TRUE(Same(k.At(alphaAlpha, 0, 0, 3), black));
    // Register 1 transparent and mixed in whole: the division by its alpha has nothing to show.
    k.c.registers[2].a = 200;
    // Register 1 at weight 1.0 brings alpha 0 and register 2 gets no weight, so the mixed alpha is
    // 0 despite register 2's 200.
    CClassicMix alphaKey(CClassicMix::Kind::AlphaKey, 3, 1, 2, 1.0);
    alphaKey.Bind(&k.c);
    EXPECT_TRUE(Same(k.At(alphaKey, 0, 0, 3), black));
    // Half mixed it keeps register 2's colour at half its alpha.
    CClassicMix half(CClassicMix::Kind::AlphaKey, 3, 1, 2, 0.5);
    half.Bind(&k.c);
    const Colour4 mixed = k.At(half, 0, 0, 3);
    // Blue stays at register 2's 80 and is not the mean of 50 and 80, since a transparent colour
    // carries no weight. Alpha is 0.5 · 200 = 100.
    EXPECT_NEAR(mixed.b, 80.0f, 1e-3f);
    EXPECT_NEAR(mixed.a, 100.0f, 1e-3f);
}

TEST(Shaders, DebugShadersDrawWhenReleasedSkippingPointsOffTheSurface) {
    Context k;
    k.c.originX = 2;
    k.c.originY = 1;
    // Face points are relative to the origin (2, 1): (1, 1) becomes surface pixel (3, 2) and (3,
    // 1) becomes (5, 2). The other two land on (32, 31) and (-3, 3), outside the 8 × 8 pixels.
    k.c.facePoints[0] = {1, 1};
    k.c.facePoints[1] = {3, 1};
    k.c.facePoints[2] = {30, 30}; // off the surface
    k.c.facePoints[3] = {-5, 2};  // off the surface
    // Made with new because Release gives the shader up; it must not be touched afterwards.
    auto* points = new CPaintFaceExtendsPoints(0xAABBCCDD);
    points->Bind(&k.c);
    EXPECT_EQ(std::count(k.pixels.begin(), k.pixels.end(), 0xAABBCCDDu), 0) << "nothing before release";
    // Release takes no argument, so the shader draws through the context it was given by Bind.
    // That context and its pixels must therefore still exist at this point.
    points->Release();
    std::vector<uint32_t> expected(64, 0);
    expected[2 * 8 + 3] = expected[2 * 8 + 5] = 0xAABBCCDD;
    EXPECT_EQ(k.pixels, expected);
    // A line given in surface pixels from (1, 6) to (4, 6).
    auto* line = new CPaintLine(1, 6, 4, 6, 0x11);
    // Unlike the face points, these coordinates get no origin added.
    line->Bind(&k.c);
    line->Release();
    // Both ends belong to the line, so four pixels are set in row 6. The two earlier points remain
    // in the expected picture, which also shows that the line touches nothing else.
    for (int32_t x = 1; x <= 4; ++x) expected[6 * 8 + size_t(x)] = 0x11;
    EXPECT_EQ(k.pixels, expected);
}

} // namespace shaders_test
