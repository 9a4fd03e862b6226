// Tests of the motion and opacity renderers through the exports: defaults, setters, the point mapping
// and its inverse, which path a motion takes (against direct calls of the compositing and the warp),
// the opacity multiplication and the host's bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "host/nostrel/Compositing.h"
#include "host/nostrel/Nostrel.h"
#include "host/nostrel/Renderers.h"
#include "host/nostrel/tests/NostrelTesting.h"

namespace {

using nostrel_testing::kBgra;
using nostrel_testing::kVuya;
using nostrel_testing::Picture;

// The handle is the address of the base class part, so it is cast back to that type first and only
// then down to the derived one. Going straight from void* would give a wrong address if the base
// did not lie at the start. Nothing checks the kind, so the caller must know it.
nostrel::MotionRenderer& Motion(void* renderer) {
    return *static_cast<nostrel::MotionRenderer*>(static_cast<nostrel::FilterRenderer*>(renderer));
}
// The same two steps as for the motion renderer; the handle must come from the opacity
// constructor.
nostrel::OpacityRenderer& Opacity(void* renderer) {
    return *static_cast<nostrel::OpacityRenderer*>(static_cast<nostrel::FilterRenderer*>(renderer));
}

// Disposes of the renderer when the test ends, also when a failed assertion leaves it early. The
// guard owns the handle, and a copy of it would dispose of the same renderer twice.
struct RendererGuard {
    void* renderer;
    // Has to match the export that created the handle, since it alone selects the dispose call.
    bool motion;
    ~RendererGuard() {
        if (motion)
            ExportedDisposeMotionRenderer(renderer);
        else
            ExportedDisposeOpacityRenderer(renderer);
    }
};

// Shared by the checks after creation and after a reset. Frame size and pixel format are left out
// because they belong to set-up; the format is checked separately to survive a reset.
void ExpectMotionDefaults(const nostrel::MotionRenderer& m) {
    EXPECT_EQ(m.translateX, 0.0);
    EXPECT_EQ(m.translateY, 0.0);
    EXPECT_EQ(m.anchorX, 0.5);
    EXPECT_EQ(m.anchorY, 0.5);
    EXPECT_EQ(m.scaleX, 1.0);
    EXPECT_EQ(m.scaleY, 1.0);
    EXPECT_EQ(m.rotation, 0.0);
    for (double crop : m.crop) EXPECT_EQ(crop, 0.0);
    EXPECT_EQ(m.globalAlpha, 255);
    EXPECT_EQ(m.doCompositeOver, 0);
    EXPECT_EQ(m.sourceHasAlpha, 0);
    EXPECT_EQ(m.sourceIsProgressive, 0);
    EXPECT_EQ(m.plainBlend, 0);
    EXPECT_EQ(m.fieldRenderOffset, 0);
}

TEST(MotionRenderer, DefaultsAfterCreationAndAfterReset) {
    RendererGuard guard{ExportedNewMotionRenderer(), true};
    ASSERT_NE(guard.renderer, nullptr);
    ExpectMotionDefaults(Motion(guard.renderer));
    EXPECT_EQ(Motion(guard.renderer).pixelFormat, 0u) << "a render before set-up composites nothing";
    // The values from here on differ from the defaults, so the second check cannot pass merely
    // because a field was never touched.
    ExportedMotionSetupFilter(guard.renderer, 720, 576, kVuya);
    ExportedMotionSetScale(guard.renderer, 2, 3);
    ExportedMotionSetTranslate(guard.renderer, 0.25, 0.75);
    ExportedMotionSetAnchorPoint(guard.renderer, 0.1, 0.2);
    ExportedMotionSetRotate(guard.renderer, 45);
    ExportedMotionSetCrop(guard.renderer, 1, 2, 3, 4);
    ExportedMotionSetAlphaGain(guard.renderer, 100);
    ExportedMotionSetSourceIsProgressive(guard.renderer, 1);
    ExportedMotionSetDoCompositeOver(guard.renderer, 1);
    ExportedMotionSetSrcHasAlpha(guard.renderer, 1);
    ExportedMotionSetFieldRenderOffset(guard.renderer, 2);
    // A reference into the live renderer, so the same name shows the state after the reset further
    // down.
    const nostrel::MotionRenderer& m = Motion(guard.renderer);
    EXPECT_EQ(m.frameWidth, 720.0);
    EXPECT_EQ(m.frameHeight, 576.0);
    EXPECT_EQ(m.scaleY, 3.0);
    EXPECT_EQ(m.translateX, 0.25);
    EXPECT_EQ(m.anchorY, 0.2);
    EXPECT_EQ(m.globalAlpha, 100);
    EXPECT_EQ(m.fieldRenderOffset, 2);
    // The second value goes to the third field and the third to the second.
    EXPECT_EQ(m.crop[0], 1.0);
    EXPECT_EQ(m.crop[1], 3.0);
    EXPECT_EQ(m.crop[2], 2.0);
    EXPECT_EQ(m.crop[3], 4.0);
    ExportedMotionDefaultParameters(guard.renderer);
    ExpectMotionDefaults(m);
    EXPECT_EQ(m.pixelFormat, kVuya) << "only set-up sets the format";
}

TEST(OpacityRenderer, ResetAndSetUpLeaveOpacityZero) {
    RendererGuard guard{ExportedNewOpacityRenderer(), false};
    ASSERT_NE(guard.renderer, nullptr);
    ExportedOpacitySetOpacity(guard.renderer, 0.7);
    EXPECT_EQ(Opacity(guard.renderer).opacity, 0.7);
    ExportedOpacityDefaultParameters(guard.renderer);
    EXPECT_EQ(Opacity(guard.renderer).opacity, 0.0);
    // Set again because the reset has just cleared it; without this the next check could not tell
    // whether set-up does anything.
    ExportedOpacitySetOpacity(guard.renderer, 0.7);
    // Set-up also puts opacity back to 0, so a host has to set the opacity after set-up, never
    // before.
    ExportedOpacitySetupFilter(guard.renderer, 720, 480, kBgra);
    EXPECT_EQ(Opacity(guard.renderer).opacity, 0.0);
    EXPECT_EQ(Opacity(guard.renderer).frameWidth, 720.0);
    EXPECT_EQ(Opacity(guard.renderer).frameHeight, 480.0);
}

TEST(Renderers, BothKindsOfferTwoFormatsAndOneInput) {
    RendererGuard motion{ExportedNewMotionRenderer(), true};
    RendererGuard opacity{ExportedNewOpacityRenderer(), false};
    // Each kind is asked through the motion and the opacity names alike, so these queries may
    // depend only on what both kinds share.
    for (void* renderer : {motion.renderer, opacity.renderer}) {
        // Starts as null for each renderer, so a list left over from the previous one cannot
        // satisfy the check.
        const uint32_t* types = nullptr;
        ASSERT_EQ(ExportedMotionSupportedTypes(renderer, &types), 2);
        ASSERT_NE(types, nullptr);
        // The lowest byte is the first letter: 0x62 is 'b', then 0x67 'g', 0x72 'r' and 0x61 'a'.
        // The order of the list is checked too.
        EXPECT_EQ(types[0], 0x61726762u); // 'bgra'
        EXPECT_EQ(types[1], 0x61797576u); // 'vuya'
        EXPECT_EQ(ExportedOpacitySupportedTypes(renderer, &types), 2);
        EXPECT_EQ(ExportedMotionGetNumberOfInputs(renderer), 1);
        EXPECT_EQ(ExportedOpacityGetNumberOfInputs(renderer), 1);
    }
    // Disposing of null must be harmless; the test passes by not crashing.
    ExportedDisposeMotionRenderer(nullptr);
    ExportedDisposeOpacityRenderer(nullptr);
    // One function under both names.
    EXPECT_EQ(reinterpret_cast<void*>(&ExportedOpacityRenderOneInput),
              reinterpret_cast<void*>(&ExportedMotionRenderOneInput));
    EXPECT_EQ(reinterpret_cast<void*>(&ExportedOpacitySetupFilter),
              reinterpret_cast<void*>(&ExportedMotionSetupFilter));
}

// A 720 × 480 source and a 640 × 480 destination starting at (10, 20). The sizes and offsets
// differ, so taking one rectangle for the other would change the result. Translation and anchor
// are fractions, not pixels.
MotionMapping Mapping(double scaleX, double scaleY, double rotation, double numerator, double denominator) {
    MotionMapping m{};
    m.sourceRight = 720;
    m.sourceBottom = 480;
    m.destinationLeft = 10;
    m.destinationTop = 20;
    m.destinationRight = 650;
    m.destinationBottom = 500;
    m.aspectNumerator = numerator;
    m.aspectDenominator = denominator;
    m.translateX = 0.4;
    m.translateY = 0.55;
    m.scaleX = scaleX;
    m.scaleY = scaleY;
    m.rotation = rotation;
    m.anchorX = 0.5;
    m.anchorY = 0.5;
    return m;
}

TEST(MotionMapping, DefaultMotionPutsTheSourceCentreAtTheTopLeft) {
    MotionMapping m = Mapping(1, 1, 0, 1, 1);
    m.translateX = m.translateY = 0;
    // Starts at -1, so an output that is never written fails the check.
    double x = -1;
    double y = -1;
    // (360, 240) is the anchor, 0.5 × 720 and 0.5 × 480, so scale and rotation leave it alone and
    // translation alone decides where it lands. With zero translation that is (0, 0), not the
    // rectangle's corner (10, 20).
    ExportedMapToMotion(&m, 360, 240, &x, &y, 1);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

TEST(MotionMapping, MappingBackGivesTheStartPoint) {
    struct Row {
        double scaleX, scaleY, rotation, numerator, denominator;
    };
    // The rows combine unequal scales, negative and large angles and aspect ratios other than 1,
    // because an inverse that undoes the steps in the wrong order can still pass when only one of
    // them is active.
    const Row rows[] = {
        {1, 1, 0, 1, 1},          {0.5, 0.5, 0, 1, 1},     {2, 3, 0, 10, 11},       {1, 1, 90, 1, 1},
        {0.75, 1.25, 30, 10, 11}, {1.5, 0.5, -45, 59, 54}, {0.25, 0.25, 180, 4, 3}, {3, 2, 271.5, 16, 15},
    };
    // The last point lies outside the source: the mapping must not clamp to the rectangle.
    const int points[][2] = {{0, 0}, {719, 479}, {360, 240}, {17, 400}, {900, 600}};
    for (const Row& row : rows) {
        const MotionMapping m = Mapping(row.scaleX, row.scaleY, row.rotation, row.numerator, row.denominator);
        for (const auto& point : points) {
            double x = 0;
            double y = 0;
            ExportedMapToMotion(&m, point[0], point[1], &x, &y, 1);
            int32_t backX = 0;
            int32_t backY = 0;
            // The return value repeats the y output. The macro takes its arguments by reference,
            // so backY is read only after the call has written it.
            EXPECT_EQ(ExportedMapFromMotion(&m, x, y, &backX, &backY, 1), backY);
            EXPECT_EQ(backX, point[0]) << "scale " << row.scaleX << " rotation " << row.rotation;
            EXPECT_EQ(backY, point[1]) << "scale " << row.scaleY << " rotation " << row.rotation;
        }
    }
}

TEST(MotionMapping, ZeroScaleAndHugeValuesAnswerDefinedPoints) {
    // A zero scale squeezes the whole source into one point, so no inverse exists. The answer is
    // the anchor, (360, 240), whatever point is asked for.
    MotionMapping m = Mapping(0, 0, 30, 1, 1);
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_EQ(ExportedMapFromMotion(&m, 100, 200, &x, &y, 1), 240);
    EXPECT_EQ(x, 360) << "a zero scale answers the anchor";
    m = Mapping(1e-300, 1e-300, 0, 1, 1);
    // 1e10 / 1e-300 is beyond the range of a double and becomes infinite, so the result must be
    // clamped before it is converted to an integer.
    ExportedMapFromMotion(&m, 1e10, -1e10, &x, &y, 0);
    EXPECT_EQ(x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(y, std::numeric_limits<int32_t>::min());
    m = Mapping(1, 1, 0, 1, 1);
    // Not-a-number passes through every comparison as false, so clamping alone would not catch it;
    // the answer is 0.
    ExportedMapFromMotion(&m, std::nan(""), 0, &x, &y, 0);
    EXPECT_EQ(x, 0);
}

// Both sizes are divisible by four, so the half-scale picture, its centred position and the
// half-height fields all fall on whole pixels.
constexpr int32_t kWidth = 24;
constexpr int32_t kHeight = 16;

// One motion render of a random picture over a random destination, and the same destination for a
// direct call to compare with.
struct MotionCase : ::testing::Test {
    // Its padding differs from that of the other two: rows are 96 + 8 = 104 bytes here and 96 + 4
    // = 100 there, so using one picture's stride for another spoils the result.
    Picture source{kWidth, kHeight, 8};
    Picture rendered{kWidth, kHeight, 4};
    Picture expected{kWidth, kHeight, 4};
    RendererGuard guard{ExportedNewMotionRenderer(), true};

    void SetUp() override {
        ASSERT_NE(guard.renderer, nullptr);
        source.Randomise(11);
        rendered.Randomise(12);
        // Both start from the same background, padding included, so the complete storages can be
        // compared after each has been drawn on.
        expected.storage = rendered.storage;
        ExportedMotionSetupFilter(guard.renderer, kWidth, kHeight, kBgra);
    }
    // Renders the source at the renderer's current settings and returns the status. The two 1s
    // before the quality are the aspect numerator and denominator.
    int32_t Render(int32_t quality) {
        return ExportedMotionRenderOneInput(guard.renderer, source.rowBytes, kWidth, kHeight, source.Top(), 0,
                                            0, 0, rendered.rowBytes, kWidth, kHeight, rendered.Top(), 0, 1, 1,
                                            quality);
    }
    // The renderer's own corner mapping, for the direct calls.
    std::vector<double> MappedCorners() {
        const nostrel::MotionRenderer& r = Motion(guard.renderer);
        // Filled by position, so the values must stay in the order of the structure's fields:
        // source rectangle, destination rectangle, aspect, then the motion. The settings are read
        // at the moment of the call, so they must be set first.
        MotionMapping m{0,
                        0,
                        kWidth,
                        kHeight,
                        0,
                        0,
                        kWidth,
                        kHeight,
                        1,
                        1,
                        r.translateX,
                        r.translateY,
                        r.scaleX,
                        r.scaleY,
                        std::fmod(r.rotation, 360.0),
                        r.anchorX,
                        r.anchorY};
        std::vector<double> corners{0, 0, kWidth, 0, kWidth, kHeight, 0, kHeight};
        // Each corner is replaced in place. That works because its coordinates are converted to
        // integers as arguments before the call writes the new ones.
        for (int k = 0; k < 4; ++k)
            ExportedMapToMotion(&m, int32_t(corners[2 * k]), int32_t(corners[2 * k + 1]), &corners[2 * k],
                                &corners[2 * k + 1], 1);
        return corners;
    }
    // Draws the expected picture by calling the warp directly. A failed assertion in here leaves
    // only this helper, not the test that called it.
    void Warp(Picture& target, int32_t quality, float feather) {
        // The corners run clockwise from the top left, in the same order as the mapped ones;
        // another order would twist or mirror the picture.
        const double quad[8] = {0, 0, kWidth, 0, kWidth, kHeight, 0, kHeight};
        const std::vector<double> mapped = MappedCorners();
        ASSERT_EQ(ExportedIR_WarpAffineQuad(kWidth, kHeight, source.Top(), source.rowBytes, 0, 0, kWidth,
                                            kHeight, quad, target.Top(), target.rowBytes, 0, 0, kWidth,
                                            kHeight, mapped.data(), quality, 255, 0, 0, kBgra, 0, 0, 0,
                                            feather),
                  0);
    }
    // The expected picture is passed in both places after the source, so the composite works in
    // place on the background it already holds. The four arguments are the destination rectangle.
    void Scaled(int32_t x, int32_t y, int32_t width, int32_t height) {
        nostrel::CompositeScaledRect(source.Top(), kWidth, kHeight, source.rowBytes, 0, 0, kWidth, kHeight, x,
                                     y, width, height, expected.Top(), kWidth, kHeight, expected.rowBytes,
                                     expected.Top(), kWidth, kHeight, expected.rowBytes, kBgra, 255, false);
    }
};

TEST_F(MotionCase, FullTurnIsNoRotation) {
    ExportedMotionSetScale(guard.renderer, 0.5, 0.5);
    ExportedMotionSetRotate(guard.renderer, 360);
    ExportedMotionSetTranslate(guard.renderer, 0.5, 0.5);
    ASSERT_EQ(Render(1), 0);
    // Half scale gives 12 × 8 pixels, and with the centre at (12, 8) the left edge is 12 − 6 = 6
    // and the top is 8 − 4 = 4.
    Scaled(6, 4, 12, 8);
    EXPECT_EQ(rendered.storage, expected.storage);
    // Shows that the comparison above can tell the paths apart; if both drew the same pixels, it
    // would prove nothing about which one ran.
    Picture warped = expected;
    Warp(warped, 1, 1.5f);
    EXPECT_NE(warped.storage, expected.storage) << "the warp would have drawn something else";
}

TEST_F(MotionCase, QuarterTurnWarpsWithFeatherAndNearestSampling) {
    ExportedMotionSetRotate(guard.renderer, 90);
    ExportedMotionSetTranslate(guard.renderer, 0.5, 0.5);
    ASSERT_EQ(Render(1), 0);
    // A rotated picture gets feathered edges of 1.5, whereas the unrotated warp at quality 3 in
    // the next test gets 0.
    Warp(expected, 1, 1.5f);
    EXPECT_EQ(rendered.storage, expected.storage);
    Picture unfeathered{kWidth, kHeight, 4};
    // The seed of the fixture's background is repeated, so that the feather is the only difference
    // between the two warps.
    unfeathered.Randomise(12);
    Warp(unfeathered, 1, 0);
    EXPECT_NE(unfeathered.storage, expected.storage);
}

TEST_F(MotionCase, WholePixelTranslationWarpsAtQualityThreeAndTakesTheFastPathAtTwo) {
    // The centre (12, 8) moves to (14, 11): two pixels right, three down.
    ExportedMotionSetTranslate(guard.renderer, 14.0 / kWidth, 11.0 / kHeight);
    // At quality 3 even a shift by whole pixels goes through the warp.
    ASSERT_EQ(Render(3), 0);
    Warp(expected, 3, 0);
    EXPECT_EQ(rendered.storage, expected.storage);

    // The first render has already drawn here, so both pictures get a fresh common background for
    // the second.
    rendered.Randomise(12);
    expected.storage = rendered.storage;
    ASSERT_EQ(Render(2), 0);
    // The top left moves by the same (2, 3) as the centre. The rectangle reaches 26 × 19 in a 24 ×
    // 16 picture, so the composite has to clip it.
    Scaled(2, 3, kWidth, kHeight);
    EXPECT_EQ(rendered.storage, expected.storage);
}

// The picture is left in place at full size, and this is drawn by the scaled composite even at
// quality 3, unlike the whole-pixel shift in the test above.
TEST_F(MotionCase, IdentityFieldRenderDrawsEveryOtherRow) {
    ExportedMotionSetTranslate(guard.renderer, 0.5, 0.5);
    for (int32_t offset : {1, 2}) {
        rendered.Randomise(12 + offset);
        expected.storage = rendered.storage;
        Picture before = rendered;
        ExportedMotionSetFieldRenderOffset(guard.renderer, offset);
        ASSERT_EQ(Render(3), 0);
        // Offset 1 draws rows 0, 2, 4 and so on, offset 2 the rows 1, 3, 5.
        const int32_t skip = offset == 2 ? 1 : 0;
        // A field is described as a picture of its own: it starts at the first row to draw, with
        // twice the stride and half the height, so the composite steps over the other field.
        nostrel::CompositeScaledRect(source.Row(skip), kWidth, kHeight / 2, source.rowBytes * 2, 0, 0, kWidth,
                                     kHeight / 2, 0, 0, kWidth, kHeight / 2, expected.Row(skip), kWidth,
                                     kHeight / 2, expected.rowBytes * 2, expected.Row(skip), kWidth,
                                     kHeight / 2, expected.rowBytes * 2, kBgra, 255, false);
        EXPECT_EQ(rendered.storage, expected.storage) << "offset " << offset;
        // The other field keeps the destination's own rows.
        for (int32_t row = 1 - skip; row < kHeight; row += 2)
            EXPECT_EQ(0, std::memcmp(rendered.Row(row), before.Row(row), kWidth * 4)) << "row " << row;
    }
}

TEST_F(MotionCase, BadValuesAnswerStatusesAndDrawNothing) {
    // Before set-up the format is 0: a defined render, the scaled composite's with format 0.
    RendererGuard fresh{ExportedNewMotionRenderer(), true};
    ExportedMotionSetTranslate(fresh.renderer, 0.5, 0.5);
    ExportedMotionSetAlphaGain(fresh.renderer, 128);
    EXPECT_EQ(ExportedMotionRenderOneInput(fresh.renderer, source.rowBytes, kWidth, kHeight, source.Top(), 0,
                                           0, 0, rendered.rowBytes, kWidth, kHeight, rendered.Top(), 0, 1, 1,
                                           2),
              0);
    // The direct call brings the expected picture to the same state, and the later checks rely on
    // that: each compares with this picture to show that nothing more was drawn.
    nostrel::CompositeScaledRect(source.Top(), kWidth, kHeight, source.rowBytes, 0, 0, kWidth, kHeight, 0, 0,
                                 kWidth, kHeight, expected.Top(), kWidth, kHeight, expected.rowBytes,
                                 expected.Top(), kWidth, kHeight, expected.rowBytes, 0, 128, false);
    EXPECT_EQ(rendered.storage, expected.storage);

    EXPECT_EQ(ExportedMotionRenderOneInput(nullptr, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 0, 1, 1, 2),
              -8);
    // The two rounds cover both paths: quality 1 without rotation uses the scaled composite,
    // quality 3 at 30 degrees uses the warp. The statuses must be the same from either.
    for (int32_t quality : {1, 3}) {
        ExportedMotionSetRotate(guard.renderer, quality == 3 ? 30 : 0);
        EXPECT_EQ(ExportedMotionRenderOneInput(guard.renderer, source.rowBytes, kWidth, kHeight, nullptr, 0,
                                               0, 0, rendered.rowBytes, kWidth, kHeight, rendered.Top(), 0, 1,
                                               1, quality),
                  -8);
        EXPECT_EQ(ExportedMotionRenderOneInput(guard.renderer, source.rowBytes, kWidth, kHeight, source.Top(),
                                               0, 0, 0, 0, kWidth, kHeight, rendered.Top(), 0, 1, 1, quality),
                  -14);
        // This lands far outside the range of a 32-bit coordinate. It counts as a picture that is
        // out of view, so the status is 0 and not an error.
        ExportedMotionSetTranslate(guard.renderer, 1e300, -1e300);
        EXPECT_EQ(Render(quality), 0);
        // 1e7 × 24 = 2.4e8 still fits in 32 bits, so this position survives the conversion and has
        // to be clipped instead.
        ExportedMotionSetTranslate(guard.renderer, 1e7, -1e7);
        EXPECT_EQ(Render(quality), 0);
        EXPECT_EQ(rendered.storage, expected.storage) << "quality " << quality;
    }
    // A zero aspect denominator with a rotation maps the corners to no number.
    ExportedMotionSetTranslate(guard.renderer, 0.5, 0.5);
    ExportedMotionSetRotate(guard.renderer, 30);
    // The 0 before the quality is the denominator. The warp's path refuses such corners with -5
    // and leaves the destination alone.
    EXPECT_EQ(ExportedMotionRenderOneInput(guard.renderer, source.rowBytes, kWidth, kHeight, source.Top(), 0,
                                           0, 0, rendered.rowBytes, kWidth, kHeight, rendered.Top(), 0, 1, 0,
                                           3),
              -5);
    EXPECT_EQ(rendered.storage, expected.storage);
}

TEST(OpacityRenderer, FullOpacityTurnsWhiteInto254) {
    RendererGuard guard{ExportedNewOpacityRenderer(), false};
    Picture source{5, 3, 4};
    source.Randomise(5);
    source.SetPixel(0, 0, 255, 255, 255, 255);
    Picture rendered{5, 3, 4};
    // Rendered and expected are compared as whole storages without being randomised, so two new
    // pictures of the same shape must begin with the same bytes.
    Picture expected{5, 3, 4};
    // Zero comes last because the alpha check after the loop looks at the final render.
    for (double opacity : {1.0, 0.5, 0.0}) {
        ExportedOpacitySetOpacity(guard.renderer, opacity);
        ASSERT_EQ(ExportedOpacityRenderOneInput(guard.renderer, source.rowBytes, 5, 3, source.Top(), 0, 0, 0,
                                                rendered.rowBytes, 5, 3, rendered.Top(), 0, 1, 1, 0),
                  0);
        // The conversion cuts off the fraction: 0.5 × 255 = 127.5 becomes 127. The renderer has to
        // do the same to match.
        const uint8_t constant[4] = {255, 255, 255, uint8_t(opacity * 255)};
        ASSERT_EQ(ExportedIR_MultiplyByConstant(5, 3, source.Top(), source.rowBytes, expected.Top(),
                                                expected.rowBytes, constant, 8),
                  0);
        EXPECT_EQ(rendered.storage, expected.storage) << "opacity " << opacity;
        // 255 × 255 / 256 = 254.004. The colour is scaled by this fixed factor at every opacity,
        // even 0; opacity itself acts on alpha alone.
        EXPECT_EQ(rendered.Pixel(0, 0)[0], 254);
        EXPECT_EQ(rendered.Pixel(0, 0)[2], 254);
    }
    EXPECT_EQ(rendered.Pixel(0, 0)[3], 0) << "opacity 0 clears alpha";
    // Infinity has no byte value, so it needs handling before the conversion. Only the status is
    // checked here, not the pixels.
    ExportedOpacitySetOpacity(guard.renderer, std::numeric_limits<double>::infinity());
    EXPECT_EQ(ExportedOpacityRenderOneInput(guard.renderer, source.rowBytes, 5, 3, source.Top(), 0, 0, 0,
                                            rendered.rowBytes, 5, 3, rendered.Top(), 0, 1, 1, 0),
              0);
}

} // namespace
