// The needle meter's geometry and steps, and the bar meter's ballistics, mapping and rectangles, drawn
// pixel by pixel against pictures ImageMagick makes from the geometry.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include "audio/framework/Meters.h"
#include "audio/framework/tests/ControlFixture.h"

namespace {

using audio::CAnalogMeter;
using audio::CLedMeter;
using audio::testing::ControlTest;
using audio::testing::Rgb;
using vstgui::CPoint;
using vstgui::CRect;

// Fixture for the needle meter. It adds nothing to ControlTest but gives these tests their own
// suite name, and its screen is what the meters draw on.
class AnalogMeter : public ControlTest {};

// The radius is that of the circle through both lower corners and the top middle of the control.
// The inner division is done in integers, so 2500 / 30 counts as 83 and R is 56.5, where exact
// arithmetic would give 56.67. The last halving keeps its fraction.
TEST_F(AnalogMeter, GeometryFollowsTheIntegerFormulas) {
    // 100 x 60: c = 50, b = 30, R = (2500 / 30 + 30) / 2 = (83 + 30) / 2.
    CAnalogMeter meter({0, 0, 100, 60}, nullptr);
    ASSERT_TRUE(meter.hasNeedle());
    EXPECT_FLOAT_EQ(meter.radius(), 56.5f);
    EXPECT_EQ(meter.pivot(), (CPoint{49, 56}));
    // The sweep uses 49, one less than the half width, so the needle covers about 60 degrees to
    // either side of upright.
    EXPECT_NEAR(meter.sweep(), 2 * std::asin(49 / 56.5), 1e-6);
    EXPECT_NEAR(meter.needleLength(), 0.85 * 56.5, 1e-5);
}

// The needle moves per drawing and not per time: up by at most 0.2 and down by at most 0.05, which
// gives 1 / 0.2 = 5 and 1 / 0.05 = 20 drawings. It has to land exactly on the value, because the
// loops end on a comparison with 1 and 0.
TEST_F(AnalogMeter, NeedleRisesInFiveDrawingsAndFallsInTwenty) {
    CAnalogMeter meter({0, 0, 100, 60}, nullptr);
    meter.setValue(1);
    int drawings = 0;
    // The limit of 100 keeps a needle that stops short of its value from hanging the test; the
    // count below would then fail instead.
    while (meter.displayed() < 1 && drawings < 100) {
        meter.draw(&screen);
        ++drawings;
    }
    EXPECT_EQ(drawings, 5);
    // Full scale: the needle ends right of the pivot, mirrored from the start
    // (sin(asin(49/56.5)) x 48.025 = 41.65, cos x 48.025 = 23.9).
    EXPECT_EQ(meter.needleEnd(), (CPoint{90, 33}));
    meter.setValue(0);
    drawings = 0;
    while (meter.displayed() > 0 && drawings < 100) {
        meter.draw(&screen);
        ++drawings;
    }
    EXPECT_EQ(drawings, 20);
    // The offsets lose their fractions before they are added to the pivot (49, 56): 49 - 41 = 8
    // and 56 - 23 = 33. Cutting the sum 49 - 41.65 = 7.35 instead would give 7, and the two ends
    // would not mirror each other.
    EXPECT_EQ(meter.needleEnd(), (CPoint{8, 33}));
}

TEST_F(AnalogMeter, DrawsTheNeedleOverItsBackground) {
    vstgui::CBitmap* background = Filled(100, 60, Rgb(0, 0, 80));
    auto* meter = new CAnalogMeter({20, 30, 120, 90}, background);
    frame.addView(meter);
    meter->setNeedleColour(vstgui::CColor{255, 255, 255, 255});
    // Half scale after three drawings (0.2, 0.4, then 0.5): the needle stands upright, its end 48
    // pixels above the pivot.
    meter->setValue(0.5f);
    for (int i = 0; i < 3; ++i) meter->draw(&screen);
    // The needle end is counted from the control's own corner, while pixel() takes screen
    // coordinates, hence the 20 and 30 added below.
    EXPECT_EQ(meter->needleEnd(), (CPoint{49, 8}));
    EXPECT_EQ(pixel(20 + 49, 30 + 8), Rgb(255, 255, 255));
    EXPECT_EQ(pixel(20 + 49, 30 + 55), Rgb(255, 255, 255));
    // One row above the needle's end the background must show again, which pins the length to the
    // pixel.
    EXPECT_EQ(pixel(20 + 49, 30 + 7), Rgb(0, 0, 80));
    EXPECT_EQ(pixel(20 + 10, 30 + 50), Rgb(0, 0, 80));
    EXPECT_EQ(pixel(19, 29), 0u) << "only the control's rectangle";
    background->forget();
}

// Drawing clears the dirty mark even though the needle is still on its way, so a second update
// changes nothing. Setting the same value again marks the meter dirty once more and brings the
// next step, so the needle travels as long as values keep coming in.
TEST_F(AnalogMeter, UpdateDrawsOnlyWhenDirty) {
    CAnalogMeter meter({0, 0, 100, 60}, nullptr);
    meter.setValue(1);
    meter.update(&screen);
    EXPECT_FLOAT_EQ(meter.displayed(), 0.2f);
    meter.update(&screen);
    EXPECT_FLOAT_EQ(meter.displayed(), 0.2f) << "clean after drawing";
    meter.setValue(1);
    meter.update(&screen);
    EXPECT_FLOAT_EQ(meter.displayed(), 0.4f);
}

// The clamp is applied when the value is stored, so getValue already returns the limited number.
// NaN has no nearer end and becomes 0.
TEST_F(AnalogMeter, ValuesAreClampedToTheUnitRange) {
    CAnalogMeter meter({0, 0, 100, 60}, nullptr);
    struct Row {
        float given;
        float kept;
    };
    for (const Row row :
         {Row{1.5f, 1}, Row{-0.5f, 0}, Row{std::numeric_limits<float>::quiet_NaN(), 0}, Row{0.25f, 0.25f}}) {
        meter.setValue(row.given);
        EXPECT_FLOAT_EQ(meter.getValue(), row.kept) << row.given;
    }
}

// With a height of 1 the integer half height is 0 and would be the divisor in the radius. The
// meter then goes without a needle but still draws its background, so setting a colour and a value
// must do no harm.
TEST_F(AnalogMeter, FlatControlHasNoNeedle) {
    // Less than 2 pixels high would divide by a half height of 0; less than 2 wide has no sweep.
    for (const CRect size : {CRect{0, 0, 100, 1}, CRect{0, 0, 1, 60}, CRect{0, 0, 0, 0}}) {
        vstgui::CBitmap* background = Filled(100, 60, Rgb(0, 90, 0));
        CAnalogMeter meter(size, background);
        EXPECT_FALSE(meter.hasNeedle());
        meter.setNeedleColour(vstgui::CColor{255, 0, 0, 255});
        meter.setValue(1);
        meter.draw(&screen);
        // The size of 0 x 0 covers no pixel, so there is nothing to look at; that round just has
        // to get through the drawing.
        if (size.width() > 0) {
            EXPECT_EQ(pixel(0, 0), Rgb(0, 90, 0)) << "the background alone";
        }
        background->forget();
    }
}

// Fixture for the bar meter, whose fall depends on the time between drawings. The clock is frozen
// after the base set-up and moves only through advanceClock, which takes milliseconds, so the
// expected levels can be worked out exactly.
class LedMeter : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        freezeClock();
    }
};

// The bar falls by a factor of 0.5 per second: 1, 0.5, 0.25. The peak still shows 1 in the
// drawings at 1000 and 2000 ms and reads 0.707 at 3000 ms. From there two more seconds multiply it
// by 0.707 twice, to about 0.353.
TEST_F(LedMeter, DefaultBallisticsFallHoldAndDropThePeak) {
    vstgui::CBitmap* lit = Filled(100, 10, Rgb(255, 0, 0));
    CLedMeter meter({0, 0, 100, 10}, lit, nullptr, 100, audio::kLedHorizontal);
    lit->forget();
    meter.setValue(1);
    meter.draw(&screen);
    EXPECT_FLOAT_EQ(meter.shownValue(), 1);
    EXPECT_FLOAT_EQ(meter.peak(), 1);
    meter.setValue(0);
    advanceClock(1000);
    meter.draw(&screen);
    EXPECT_NEAR(meter.shownValue(), 0.5f, 1e-6) << "half in one second";
    EXPECT_FLOAT_EQ(meter.peak(), 1) << "held";
    advanceClock(1000);
    meter.draw(&screen);
    EXPECT_NEAR(meter.shownValue(), 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(meter.peak(), 1) << "held for the whole second";
    advanceClock(1000);
    meter.draw(&screen);
    EXPECT_NEAR(meter.peak(), 0.707f, 1e-6) << "then lowered by 0.707 per second";
    advanceClock(2000);
    meter.draw(&screen);
    EXPECT_NEAR(meter.peak(), 0.707f * 0.707f * 0.707f, 1e-6);
    // A higher value takes the peak at once.
    meter.setValue(0.9f);
    meter.draw(&screen);
    EXPECT_FLOAT_EQ(meter.peak(), 0.9f);
    EXPECT_FLOAT_EQ(meter.shownValue(), 0.9f) << "rising is immediate";
}

// Every one of the three settings has its own fallback: 0 for the bar's factor brings back 0.5, -1
// for the peak's factor brings back 0.707, and 0 for the hold brings back one second. Other values
// are set first, so that the defaults really have to be restored.
TEST_F(LedMeter, BallisticsOfZeroOrBelowRestoreTheDefaults) {
    vstgui::CBitmap* lit = Filled(100, 10, Rgb(255, 0, 0));
    CLedMeter meter({0, 0, 100, 10}, lit, nullptr, 100, audio::kLedHorizontal);
    lit->forget();
    meter.setBallistics(0.25f, 0.5f, 2);
    meter.setValue(1);
    meter.draw(&screen);
    meter.setValue(0);
    advanceClock(1000);
    meter.draw(&screen);
    EXPECT_NEAR(meter.shownValue(), 0.25f, 1e-6);
    meter.setBallistics(0, -1, 0);
    meter.setValue(1);
    meter.draw(&screen);
    meter.setValue(0);
    advanceClock(1000);
    meter.draw(&screen);
    EXPECT_NEAR(meter.shownValue(), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(meter.peak(), 1);
    advanceClock(1500);
    meter.draw(&screen);
    // The first drawing in which the peak falls counts the whole time since the drawing before it,
    // here 1.5 seconds: 0.707^1.5 is about 0.594.
    EXPECT_NEAR(meter.peak(), std::pow(0.707f, 1.5f), 1e-6) << "held one second, then falling";
}

// A fall step per drawing instead of the fall factor: 1 follows every value at once, 0.25 takes four
// drawings from 1 to 0 whatever time passes; 0 goes back to the factor.
TEST_F(LedMeter, DecreaseStepFallsPerDrawing) {
    vstgui::CBitmap* lit = Filled(100, 10, Rgb(255, 0, 0));
    CLedMeter meter({0, 0, 100, 10}, lit, nullptr, 100, audio::kLedHorizontal);
    lit->forget();
    const struct {
        float step;
        int drawings;
    } cases[] = {{1.0f, 1}, {0.25f, 4}};
    for (const auto& c : cases) {
        meter.setDecreaseStepValue(c.step);
        meter.setValue(1);
        meter.draw(&screen);
        meter.setValue(0);
        int drawings = 0;
        while (meter.shownValue() > 0 && drawings < 100) {
            // Ten milliseconds would hardly move a bar that falls by its factor, so reaching 0 in
            // 1 or 4 drawings proves that the step is at work.
            advanceClock(10);
            meter.draw(&screen);
            ++drawings;
        }
        EXPECT_EQ(drawings, c.drawings) << c.step;
    }
    // A step of 0 turns the per-drawing fall off, and one second halves the bar again.
    meter.setDecreaseStepValue(0);
    meter.setValue(1);
    meter.draw(&screen);
    meter.setValue(0);
    advanceClock(1000);
    meter.draw(&screen);
    EXPECT_NEAR(meter.shownValue(), 0.5f, 1e-6);
}

TEST_F(LedMeter, MappingTable) {
    CLedMeter meter({0, 0, 100, 10}, nullptr, nullptr, 100, audio::kLedHorizontal);
    EXPECT_FALSE(meter.mappingOn());
    meter.setValue(0.3f);
    EXPECT_FLOAT_EQ(meter.getValue(), 0.3f);
    // (output, input) by falling input.
    const float pairs[] = {1, 1, 0.8f, 0.5f, 0.2f, 0.1f, 0, 0.05f};
    // The count is in pairs, not in floats: the eight numbers are four pairs.
    meter.setMapping(pairs, 4);
    EXPECT_TRUE(meter.mappingOn());
    struct Row {
        float input;
        float output;
    };
    for (const Row row : {Row{2, 1}, Row{1, 1}, Row{0.75f, 0.9f}, Row{0.5f, 0.8f}, Row{0.3f, 0.5f},
                          Row{0.075f, 0.1f}, Row{0.05f, 0}, Row{-1, 0}})
        EXPECT_NEAR(meter.mapValue(row.input), row.output, 1e-6) << row.input;
    meter.setValue(0.75f);
    EXPECT_NEAR(meter.getValue(), 0.9f, 1e-6) << "stored through the mapping";
    // A table longer than the segment count is ignored.
    CLedMeter small({0, 0, 3, 10}, nullptr, nullptr, 3, audio::kLedHorizontal);
    small.setMapping(pairs, 4);
    EXPECT_FALSE(small.mappingOn());
    small.setValue(0.3f);
    EXPECT_FLOAT_EQ(small.getValue(), 0.3f);
    // As many pairs as segments is still accepted. The same array is used, but just its first
    // three pairs are read.
    small.setMapping(pairs, 3);
    EXPECT_TRUE(small.mappingOn());
}

// The lit bitmap decides whether the meter draws. With the unlit one alone the screen stays black
// and the lit rectangle is empty, even at a value of 0.5.
TEST_F(LedMeter, NothingDrawnWithoutALitBitmap) {
    vstgui::CBitmap* unlit = Filled(100, 10, Rgb(0, 0, 255));
    CLedMeter meter({0, 0, 100, 10}, nullptr, unlit, 100, audio::kLedHorizontal);
    unlit->forget();
    meter.setValue(0.5f);
    meter.update(&screen);
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(99, 9), 0u);
    EXPECT_TRUE(meter.litRect().isEmpty());
}

TEST_F(LedMeter, EmptyControlsAndOddValuesDrawNothingAmiss) {
    // A meter of no size, with no segments, fed NaN and values beyond its range.
    vstgui::CBitmap* lit = Filled(10, 10, Rgb(255, 0, 0));
    auto* empty = new CLedMeter({5, 5, 5, 5}, lit, lit, 0, audio::kLedHorizontal);
    auto* vertical = new CLedMeter({20, 0, 30, 10}, lit, nullptr, 10, 2);
    lit->forget();
    frame.addView(empty);
    frame.addView(vertical);
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), 5.0f, -5.0f}) {
        empty->setValue(value);
        empty->draw(&screen);
        vertical->setValue(value);
        vertical->draw(&screen);
        EXPECT_GE(vertical->shownValue(), 0) << value;
        EXPECT_LE(vertical->shownValue(), 1) << value;
    }
    EXPECT_EQ(pixel(5, 5), 0u);
    // Values beyond the range were clamped to it: 5 lit the whole bar.
    EXPECT_EQ(pixel(20, 0), Rgb(255, 0, 0));
    vertical->resetMeter();
    EXPECT_FLOAT_EQ(vertical->shownValue(), 0);
    EXPECT_FLOAT_EQ(vertical->peak(), 0);
}

// One style with the rectangles expected for it, in screen coordinates with right and bottom
// outside. The name becomes part of both the picture files and the test's name, so it must consist
// of letters and digits.
struct LedRow {
    const char* name;
    int32_t style;
    CRect size;
    CRect lit, unlit, peak;
};

class LedMeterGeometry : public LedMeter, public ::testing::WithParamInterface<LedRow> {};

// Value 0.5 with a peak of 0.8 held, one segment per pixel.
TEST_P(LedMeterGeometry, PixelExactRectangles) {
    const LedRow& row = GetParam();
    const int32_t w = row.size.width(), h = row.size.height();
    vstgui::CBitmap* lit = Filled(w, h, Rgb(255, 0, 0));
    vstgui::CBitmap* unlit = Filled(w, h, Rgb(0, 0, 255));
    // The segments run along the direction in which the bar moves, so their count is the width for
    // the two sideways styles and the height otherwise. With 100 pixels and 100 segments a value
    // of 0.5 fills exactly 50 pixels.
    const int32_t segments =
        (row.style & audio::kLedHorizontal) != 0 || row.style == audio::kLedFromRight ? w : h;
    auto* meter = new CLedMeter(row.size, lit, unlit, segments, row.style);
    lit->forget();
    unlit->forget();
    frame.addView(meter);
    meter->setValue(0.8f);
    meter->update(&screen);
    advanceClock(1000);
    // After one second the bar alone would have fallen from 0.8 to 0.4. The new value 0.5 is above
    // that, so the bar shows 0.5 while the peak still holds 0.8.
    meter->setValue(0.5f);
    meter->update(&screen);
    EXPECT_EQ(meter->litRect(), row.lit);
    EXPECT_EQ(meter->unlitRect(), row.unlit);
    EXPECT_EQ(meter->peakRect(), row.peak);
    // Turns a CRect into the two corners ImageMagick expects; the second one is included there,
    // hence the -1.
    const auto box = [](const CRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - 1) +
               "," + std::to_string(r.bottom - 1);
    };
    const audio::testing::PictureFolder pictures;
    const std::string dir = pictures.Path("");
    const std::string ours = dir + row.name + ".ppm", golden = dir + row.name + "-golden.png";
    writeScreen(ours);
    // The order matters: the unlit part comes first, then the lit part, then the peak on top. The
    // peak has no fill of its own and takes the red of the lit part.
    Run("/usr/bin/convert -size 160x140 xc:black -fill 'rgb(0,0,255)' -draw 'rectangle " + box(row.unlit) +
        "' -fill 'rgb(255,0,0)' -draw 'rectangle " + box(row.lit) + "' -draw 'rectangle " + box(row.peak) +
        "' " + golden);
    const std::string differing = Run("/usr/bin/compare -metric AE " + ours + " " + golden + " null:");
    EXPECT_EQ(differing, "0") << differing;
}

// The peak of 0.8 is 80 pixels from the start of the bar and marks the last two of them: 10 + 78 =
// 88 to 90 from the left, 110 - 80 = 30 to 32 from the right, and 120 - 80 = 40 to 42 from the
// bottom.
INSTANTIATE_TEST_SUITE_P(
    Styles, LedMeterGeometry,
    ::testing::Values(
        LedRow{"horizontal",
               audio::kLedHorizontal,
               {10, 20, 110, 30},
               {10, 20, 60, 30},
               {60, 20, 110, 30},
               {88, 20, 90, 30}},
        LedRow{"fromright",
               audio::kLedFromRight,
               {10, 20, 110, 30},
               {60, 20, 110, 30},
               {10, 20, 60, 30},
               {30, 20, 32, 30}},
        LedRow{"vertical", 2, {10, 20, 20, 120}, {10, 70, 20, 120}, {10, 20, 20, 70}, {10, 40, 20, 42}}),
    [](const ::testing::TestParamInfo<LedRow>& info) { return std::string(info.param.name); });

} // namespace
