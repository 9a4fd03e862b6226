// Tests of the painters: the installers' slot rules, the shine angle, the classic ramp's stripes (and a
// stripe count that must not hang), the texture tint and alpha mix, the bevel's balance, the stack
// painter's shader lists, and painters that need an image they do not have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "title/glyphs/paint/Painter.h"

namespace {

using namespace glyphs;

TEST(Painters, SlotRulesOfTheInstallers) {
    CPainter set;
    // A colour painter may ask for slots 0 to 15; the larger requests fall back to slot 1. Since
    // 16 and 200 share that slot, the check runs inside the loop, right after the install it
    // belongs to.
    const struct Row { int32_t asked, used; } rows[] = {{0, 0}, {15, 15}, {16, 1}, {200, 1}};
    for (const Row& row : rows) {
        CColorApplicator* p = set.InstallColour(row.asked, 0xFF102030);
        EXPECT_EQ(set.slots[row.used], p) << row.asked;
    }
    EXPECT_EQ(set.InstallNull(-3), nullptr) << "a negative slot is ignored";
    // EXPECT_EQ takes its arguments by reference, so the slot is read during the comparison, after
    // the install has filled it, in whichever order the two arguments are evaluated.
    EXPECT_EQ(set.InstallStack(16, true), set.slots[16]) << "the stack painter takes 16";
    EXPECT_EQ(set.InstallStack(17, false), set.slots[1]);
    for (int32_t casting : {0, 5, 255}) {
        CSoftShadow* shadow = set.InstallSoftShadow(uint8_t(casting), 3.7, 0x80FFFFFF, 2.0, 1.0f);
        EXPECT_EQ(set.slots[16], shadow) << "the soft shadow always takes 16";
        // The softness 3.7 is cut to a whole number, not rounded to 4.
        EXPECT_EQ(shadow->softness, 3);
        EXPECT_NEAR(shadow->colour.a, 128.0 / 255.0, 1e-6) << "its alpha on 0..1";
    }
    // Slot 0 still holds the painter of the first row, 0xFF102030. Its channels stay on 0..255,
    // red 0x10 = 16 and blue 0x30 = 48, unlike the shadow's alpha above.
    EXPECT_EQ(set.slots[0]->colour.r, 16.0f) << "blue in the low byte";
    EXPECT_EQ(set.slots[0]->colour.b, 48.0f);
}

TEST(Painters, ShineAngleNearZeroIsOneThousandth) {
    // The small negative angle also becomes plus 0.001, so the sign is lost inside this band;
    // 0.002 below lies outside it and is kept.
    for (double g : {0.0, 0.0009, -0.0009}) {
        ShineLine shine;
        shine.angle = g;
        shine.Prepare(10.0, 5.0, false);
        EXPECT_EQ(shine.angle, 0.001) << g;
        EXPECT_NEAR(shine.slope, std::tan(0.001), 1e-15) << g;
    }
    ShineLine wide;
    wide.angle = 0.002;
    wide.Prepare(10.0, 5.0, true);
    EXPECT_EQ(wide.angle, 0.002);
    // The last argument of Prepare turns the sign of the slope while the stored angle keeps its
    // own.
    EXPECT_NEAR(wide.slope, std::tan(-0.002), 1e-15);
}

// A linear classic ramp over a box of half extents 10 x 10 centred at (10, 10), colour A red, B blue.
CClassicPainter& Classic(CPainter& set, int32_t stripes, double start = 50.0, double end = 0.0) {
    GRClassicRampRecord ramp;
    ramp.colourA = 0xFFFF0000;
    ramp.colourB = 0xFF0000FF;
    ramp.startPercent = start;
    ramp.endPercent = end;
    ramp.stripes = stripes;
    CClassicPainter* p = set.InstallClassic(2, &ramp, nullptr, nullptr);
    // The box has to be set before PreparePainters, because the ramp's start and end are worked
    // out from its half extents.
    set.boxHalfWidth = set.boxHalfHeight = 10.0;
    set.boxCentreX = set.boxCentreY = 10.0;
    set.PreparePainters(0, 0);
    return *p;
}

TEST(Painters, ClassicRampColourBeforeTheStart) {
    CPainter set;
    // Start 50%: S = 2 · 0.5 · 0.01 · 100 · H = 10, E = 20; the distance is the row (v) here.
    CClassicPainter& plain = Classic(set, 0);
    EXPECT_EQ(plain.start, 10.0f);
    EXPECT_EQ(plain.end, 20.0f);
    plain.Apply(10, 4);
    EXPECT_EQ(plain.colour.r, 255.0f) << "stripes 0: A up to S";
    EXPECT_EQ(plain.colour.b, 0.0f);
    CPainter other;
    CClassicPainter& striped = Classic(other, 2);
    striped.Apply(10, 4);
    EXPECT_EQ(striped.colour.b, 255.0f) << "stripes: B up to S";
    EXPECT_EQ(striped.colour.r, 0.0f);
    // Row 25 is past the end at 20, where the stripes stop and the colour stays B.
    striped.Apply(10, 25);
    EXPECT_EQ(striped.colour.b, 255.0f) << "beyond E: B";
}

// The stripe weight as the subtracting loop gives it.
float LoopWeight(float d, float start, float band, int32_t n, bool* toggleOut) {
    // One colour pair covers two periods. With a band of 10 and n = 1 the period is 5.
    const float period = band / (2.0f * float(n));
    float t = d - start;
    bool toggle = true;
    // The comparison is strict, so a distance exactly on a period's edge still belongs to the
    // stripe before it. For n = 1, t = 5 stays put with toggle true, while t = 6 becomes 1 with
    // toggle false.
    while (t > period) {
        t -= period;
        toggle = !toggle;
    }
    t = t / period;
    *toggleOut = toggle;
    // The weight eases from 1 at t = 0 through 0.5 at t = 0.5 to 0 at t = 1. The divisor cannot be
    // 0, as t and 1 - t are not both 0.
    return (1.0f - t) * (1.0f - t) / (t * t + (1.0f - t) * (1.0f - t));
}

TEST(Painters, StripesFromTheStripeIndex) {
    for (int32_t n : {1, 3, 7}) {
        CPainter set;
        CClassicPainter& p = Classic(set, n);
        // Rows 11 to 19 lie strictly between the start at 10 and the end at 20, so the flat parts
        // of the ramp do not enter the comparison.
        for (int32_t y = 11; y < 20; ++y) {
            bool toggle = true;
            const float d = float(y - 10) * 1.0f + 10.0f; // v = y - 10 + 10; d = H + (v - H) = v
            const float w = LoopWeight(d, p.start, p.band, n, &toggle);
            // Flipping the weight in alternate stripes keeps the colour continuous: a stripe
            // ending at 0 is followed by 1 - 1 = 0. For n = 1 and y = 16, t = 0.2 gives w = 0.941,
            // wb = 0.059 and a blue of about 15.
            const float wb = toggle ? w : 1.0f - w;
            p.Apply(10, y);
            EXPECT_NEAR(p.colour.b, wb * 255.0f, 0.01f) << n << " " << y;
        }
    }
    // A billion stripes take one step, not one per stripe.
    CPainter set;
    // The period is about 5e-9 here, less than half the spacing of floats near 5, so subtracting
    // it would leave t unchanged and the loop above would not end. The painter has to compute its
    // stripe index directly.
    CClassicPainter& many = Classic(set, 1000000000);
    const float alpha = many.Apply(10, 15);
    EXPECT_TRUE(std::isfinite(alpha));
    // Such fine stripes cannot be resolved in a float, so just the range of the colour is checked.
    EXPECT_GE(many.colour.b, 0.0f);
    EXPECT_LE(many.colour.b, 255.0f);
}

TEST(Painters, TintAndSplit) {
    // The integer formula can lose one at the top: t = 255 gives 65152 >> 8 = 254, t = 128 gives
    // 127, while 77 stays 77.
    for (int32_t t : {0, 1, 77, 128, 255}) EXPECT_EQ(Tint(128, t), (255 * t + 127) >> 8) << t;
    EXPECT_EQ(Tint(0, 0), 0);
    const struct Row {
        double v, e, first, second;
    } rows[] = {{0.5, 1.0, 0.5, 1.0}, {0.5, 3.0, 0.5, 1.0}, {0.25, 0.5, 0.5, 0.5},
                {0.0, 0.5, 0.0, 0.0}, {0.5, 0.0, 1.0, 0.5}, {0.5, -2.0, 1.0, 0.5}};
    // The rows agree with first = v^e and second = v^(1 - e), with e held to 0..1, so the two
    // factors multiply back to v. An exponent of 3 counts as 1, and -2 counts as 0.
    for (const Row& row : rows) {
        const SplitFactors f = Split(row.v, row.e);
        EXPECT_DOUBLE_EQ(f.first, row.first) << row.v << " ^ " << row.e;
        EXPECT_DOUBLE_EQ(f.second, row.second) << row.v << " ^ " << row.e;
    }
}

uint32_t Transparent(int32_t, int32_t, void*) {
    // The alpha byte is 0 while the colour is grey, so any trace of grey in the result would come
    // from a texel that should not contribute.
    return 0x00808080;
}

void PutDouble(uint8_t* p, double v) {
    // Copying the bytes avoids writing a double through a byte pointer, which need not be aligned
    // for it.
    std::memcpy(p, &v, 8);
}

TEST(Painters, AlphaMixWithNothingLeftClearsAllChannels) {
    uint8_t block[32] = {};
    PutDouble(block + 8, 1.0);   // all texture
    PutDouble(block + 16, -1.0); // texture alpha in the second factor
    GRRampRecord ramp;
    for (uint32_t& c : ramp.corners) c = 0xFF204060;
    CPainter set;
    CRamp* p = set.InstallRamp(2, ramp, &Transparent, block, nullptr);
    set.boxHalfWidth = set.boxHalfHeight = 8.0;
    set.boxCentreX = set.boxCentreY = 8.0;
    set.PreparePainters(0, 0);
    // Full weight on a transparent texture leaves no alpha to share out among the colours. The
    // exact comparisons with 0 also fail on a NaN.
    EXPECT_EQ(p->Apply(8, 8), 0.0f);
    EXPECT_EQ(p->colour.b, 0.0f);
    EXPECT_EQ(p->colour.r, 0.0f);
    // Without a texture the ramp keeps its corner colour.
    CPainter plain;
    CRamp* q = plain.InstallRamp(2, ramp, nullptr, nullptr, nullptr);
    plain.boxHalfWidth = plain.boxHalfHeight = 8.0;
    plain.PreparePainters(0, 0);
    // The four corners are equal, so interpolation gives the same colour at whichever pixel is
    // tried: alpha 255 and red 0x20 = 32.
    EXPECT_NEAR(q->Apply(3, 3), 255.0f, 0.01f);
    EXPECT_NEAR(q->colour.r, 32.0f, 0.01f);
}

TEST(Painters, BevelBalanceZeroAndMissingImage) {
    GRBevelRecord record;
    record.colourA = 0xFFFFFFFF;
    record.colourB = 0xFF000000;
    record.offset = 0.25;
    CPainter set;
    CBevel* bevel = set.InstallBevel(3, record, nullptr, nullptr, nullptr);
    EXPECT_EQ(bevel->needsImage, 1);
    // A null grid with a size of 4 x 4 gives the painter its dimensions and nothing to make an
    // image from.
    set.AttachGrid(nullptr, 4, 4);
    set.PreparePainters(0, 0);
    EXPECT_EQ(bevel->Apply(1, 1), 0.0f) << "no image: nothing painted";
    EXPECT_EQ(bevel->CoverageAt(1, 1), 0);
    auto* image = new CImage(4, 4, 2);
    // The product wraps at a byte, so 37 x 7 = 259 is stored as 3. The uneven values would show up
    // in the colour if the balance depended on them.
    for (size_t i = 0; i < image->pixels.size(); ++i) image->pixels[i] = uint8_t(37 * i);
    bevel->AttachImage(image);
    set.PreparePainters(0, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            bevel->Apply(x, y);
            // Colour A is white and B black, so red shows A's share directly: 0.75 x 255 = 191.25.
            EXPECT_NEAR(bevel->colour.r, 0.75f * 255.0f, 0.01f) << "t = 1 - offset whatever the image holds";
        }
    EXPECT_EQ(bevel->Apply(4, 0), 0.0f) << "outside its image";
    EXPECT_EQ(bevel->CoverageAt(-1, 2), 0);
    CSoftShadow* shadow = set.InstallSoftShadow(2, 1.0, 0xFF000000, 0.0, 0.0f);
    EXPECT_EQ(shadow->CoverageAt(0, 0), 0) << "a shadow without its image";
}

// A shader that counts what it is asked and writes register 0.
struct CountingShader final : CShaderMixer {
    // The counters belong to the test, not to the shader, so they can still be read after Release
    // has deleted it.
    int32_t* binds;
    int32_t* shades;
    int32_t* releases;
    CountingShader(int32_t* b, int32_t* s, int32_t* r) : binds(b), shades(s), releases(r) {}
    void Bind(ShaderContext*) override { ++*binds; }
    void Shade(ShaderContext* c) override {
        ++*shades;
        // The register order is blue, green, red, alpha: the painter later reports 30 as red and
        // returns 200 as its alpha.
        c->registers[0] = {10.0f, 20.0f, 30.0f, 200.0f};
    }
    void Release() override {
        ++*releases;
        // The shader deletes itself, so it must come from new, and a second Release on the same
        // shader would be a double delete.
        delete this;
    }
};

TEST(Painters, ShaderAddedTwiceIsBoundAndReleasedOnceShadedTwice) {
    int32_t binds = 0, shades = 0, releases = 0;
    {
        // The inner scope destroys the set before the release count is checked.
        CPainter set;
        set.InstallStack(4, false);
        auto* shader = new CountingShader(&binds, &shades, &releases);
        EXPECT_EQ(set.AddShader(4, shader), 0);
        // Adding the same shader again returns its existing index 0 but still adds a second
        // shading step; the next distinct shader gets index 1.
        EXPECT_EQ(set.AddShader(4, shader), 0);
        auto* once = new CountingShader(&binds, &shades, &releases);
        once->onceOnly = 1;
        EXPECT_EQ(set.AddShader(4, once), 1);
        EXPECT_EQ(set.AddShader(5, shader), -1) << "no stack painter there";
        set.PreparePainters(0, 0);
        EXPECT_EQ(binds, 2);
        EXPECT_EQ(set.slots[4]->Apply(1, 1), 200.0f);
        EXPECT_EQ(shades, 2) << "the once-only shader is not shaded";
        EXPECT_EQ(set.slots[4]->colour.r, 30.0f);
        uint8_t block[32] = {1};
        // The result is the byte offset of the block: index 2 x 32 bytes = 64. Index 4 is refused
        // because the blocks run from 0 to 3.
        EXPECT_EQ(set.SetParameterBlock(4, 2, block), 64);
        EXPECT_EQ(set.SetParameterBlock(4, 4, block), -1);
    }
    EXPECT_EQ(releases, 2);
}

} // namespace
