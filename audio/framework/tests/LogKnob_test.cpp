// The log knobs: value and position mapping, the scripted mouse in each mode, and the animated strip.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "audio/framework/LogKnob.h"
#include "audio/framework/tests/ControlFixture.h"

namespace {

using audio::CLogAnimKnob;
using audio::CLogKnob;
using audio::testing::ControlTest;
using audio::testing::Rgb;
using vstgui::CPoint;
using vstgui::CRect;
using vstgui::kAlt;
using vstgui::kControl;
using vstgui::kLButton;
using vstgui::kShift;
using vstgui::MouseStep;

// The fixed tag 7 is what the drag tests look for in "begin 7" and "end 7". The base is 2 here
// unless given, while the class's own constructor takes 10 when the base is left out. The result
// is a raw pointer from new, so the caller has to hand it on, as add() does by giving it to the
// frame.
CLogKnob* MakeKnob(const CRect& size, vstgui::CControlListener* listener, float base = 2) {
    return new CLogKnob(size, listener, 7, nullptr, nullptr, CPoint{}, base);
}

// The knob stores a position and converts on the way in and out, so a value must survive the round
// trip: 0.5 becomes log2(1.5) = 0.585 and reads back as 0.5. Input outside 0..1 ends at the nearer
// end, and NaN ends at 0.
TEST(LogKnob, ValuesMapOntoLogarithmicPositions) {
    CLogKnob knob({0, 0, 40, 40}, nullptr, 1, nullptr, nullptr, {}, 2);
    struct Row {
        float value;
        float position; // log2(value + 1) on 0..1
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Row row : {Row{0.5f, 0.5849625f}, Row{0, 0}, Row{1, 1}, Row{0.25f, 0.3219281f}, Row{-3, 0},
                          Row{7, 1}, Row{nan, 0}}) {
        knob.setValue(row.value);
        EXPECT_NEAR(knob.getPosition(), row.position, 1e-6) << row.value;
        // The value expected back is the input clamped to 0..1, with NaN spelled out as 0, so -3
        // reads back as 0 and 7 as 1.
        const float back = std::isnan(row.value) ? 0 : std::fmin(1.0f, std::fmax(0.0f, row.value));
        EXPECT_NEAR(knob.getValue(), back, 1e-6) << row.value;
    }
    // Old and default values are kept as positions too.
    knob.setOldValue(0.5f);
    knob.setDefaultValue(0.5f);
    EXPECT_NEAR(knob.getOldValue(), 0.5f, 1e-6);
    EXPECT_NEAR(knob.getDefaultValue(), 0.5f, 1e-6);
    // The qualified call goes round the conversion of CLogKnob and reads the stored number itself,
    // which shows that the default of 0.5 is held as position 0.585.
    EXPECT_NEAR(knob.vstgui::CKnob::getDefaultValue(), 0.5849625f, 1e-6);
}

// The older build's knob has the base 10: on 0..1, value (10^p - 1) / 9.
TEST(LogKnob, TheOlderBuildsKnobHasTheBaseTen) {
    CLogKnob knob({0, 0, 40, 40}, nullptr, 1, nullptr, nullptr, {});
    EXPECT_FLOAT_EQ(knob.getBase(), 10);
    knob.setValue(0.5f);
    EXPECT_NEAR(knob.getPosition(), std::log10(5.5), 1e-6);
    // Positions run over the same range as values, here 0..2, so a position above 1 is normal.
    // With base 10 the curve spans 10^2 - 10^0 = 99, and value 1 gives 1 x 99 / 2 + 1 = 50.5,
    // whose log10 is about 1.70.
    knob.setMax(2);
    knob.setValue(1.0f);
    EXPECT_NEAR(knob.getPosition(), std::log10(1.0 + 99.0 / 2.0), 1e-5) << "the scale follows the new end";
}

// A logarithm needs a positive base other than 1, since log(1) = 0 would be a divisor. NaN is in
// the list because it compares false with every number, so a plain test for "base <= 1" would let
// it through.
TEST(LogKnob, BaseOfOneOrBelowActsAsTwo) {
    for (const float base : {1.0f, 0.5f, -4.0f, std::numeric_limits<float>::quiet_NaN()}) {
        CLogKnob knob({0, 0, 40, 40}, nullptr, 1, nullptr, nullptr, {}, base);
        EXPECT_FLOAT_EQ(knob.getBase(), 2) << base;
        knob.setValue(0.5f);
        EXPECT_NEAR(knob.getPosition(), 0.5849625f, 1e-6) << base;
    }
}

// What is stored is a position, and its meaning depends on the base. A change of base must
// therefore read the values under the old base and store them again under the new one: for 0.5 the
// position moves from 0.585 to 0.740 while the value stays.
TEST(LogKnob, NewBaseKeepsValueAndDefault) {
    CLogKnob knob({0, 0, 40, 40}, nullptr, 1, nullptr, nullptr, {}, 2);
    knob.setValue(0.5f);
    knob.setDefaultValue(0.25f);
    knob.setBase(10);
    EXPECT_NEAR(knob.getValue(), 0.5f, 1e-6);
    EXPECT_NEAR(knob.getDefaultValue(), 0.25f, 1e-6);
    EXPECT_NEAR(knob.getPosition(), std::log10(5.5f), 1e-6); // log10(0.5 x 9 + 1)
    // An unusable base falls back to 2 here just as in the constructor, and the value is carried
    // over in this case too.
    knob.setBase(0);
    EXPECT_FLOAT_EQ(knob.getBase(), 2);
    EXPECT_NEAR(knob.getValue(), 0.5f, 1e-6);
}

// Both ends enter the scale factor k and the offset base^min, so setMin and setMax must each
// refresh them before the next conversion. A stale factor would show up in the positions checked
// after each call.
TEST(LogKnob, NewEndsRecomputeTheFactors) {
    CLogKnob knob({0, 0, 40, 40}, nullptr, 1, nullptr, nullptr, {}, 2);
    knob.setMax(2);
    // k = 2 / (2^2 - 2^0) = 2/3: value 1 sits at log2(1 x 3/2 + 1).
    knob.setValue(1);
    EXPECT_NEAR(knob.getPosition(), std::log2(2.5f), 1e-6);
    knob.setMin(1);
    // k = 1 / (4 - 2), base^min = 2: value 1.5 sits at log2(0.5 x 2 + 2).
    knob.setValue(1.5f);
    EXPECT_NEAR(knob.getPosition(), std::log2(3.0f), 1e-6);
    // The ends of the range map onto themselves: (2^2 - 2) / 2 + 1 = 2 and (2^1 - 2) / 2 + 1 = 1.
    EXPECT_NEAR(knob.toValue(2), 2, 1e-6);
    EXPECT_NEAR(knob.toValue(1), 1, 1e-6);
}

// Fixture for knobs that live in a frame, because the drag mode is read from there. The knob
// reports to the fixture's log, which keeps the told values in one list and the calls by name in
// another.
class LogKnobMouse : public ControlTest {
protected:
    CLogKnob* add(const CRect& size) {
        CLogKnob* knob = MakeKnob(size, &log);
        frame.addView(knob);
        return knob;
    }
};

// A Control click is dealt with before a drag starts, so the listener hears a bare "value" without
// begin and end. The setValue and setDefaultValue calls before it leave no entry, which is why the
// log holds just one.
TEST_F(LogKnobMouse, ControlClickRestoresTheDefaultOnce) {
    CLogKnob* knob = add({0, 0, 40, 40});
    knob->setValue(0.2f);
    knob->setDefaultValue(0.5f);
    CPoint where{20, 20};
    knob->mouse(&screen, where, kLButton | kControl);
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-6);
    ASSERT_EQ(log.entries, (std::vector<std::string>{"value"})) << "no drag, no edit bracket";
    knob->mouse(&screen, where, kLButton | kControl);
    EXPECT_EQ(log.entries.size(), 1u) << "an unchanged value is not told";
    // Other buttons do nothing at all.
    knob->mouse(&screen, where, vstgui::kRButton | kControl);
    EXPECT_EQ(log.entries.size(), 1u);
}

// A move counts up and right as plus, at 200 pixels for the whole range, or 200 x 1.5 = 300 with
// Shift and this zoom factor. The step in which Shift changes is still measured at the old rate,
// and the new rate counts from there, so the knob does not jump.
TEST_F(LogKnobMouse, LinearDragCoversTheRangeIn200PixelsWithoutJumpOnShift) {
    frame.setKnobMode(vstgui::kLinearMode);
    CLogKnob* knob = add({0, 0, 40, 40});
    knob->setZoomFactor(1.5f);
    knob->setValue(0);
    CPoint where{20, 20};
    // 10 up (+0.05), Shift pressed at 20 up (0.1, no jump), 30 more up at 300 pixels per range (+0.1),
    // then Shift let go 10 further right (0.1 + 10/300), then 20 more right at 200 pixels (+0.1).
    vstgui::SetMouseScriptForTesting({{{20, 10}, kLButton},
                                      {{20, 0}, kLButton | kShift},
                                      {{20, -30}, kLButton | kShift},
                                      {{30, -30}, kLButton},
                                      {{50, -30}, kLButton}});
    knob->mouse(&screen, where, kLButton);
    const std::vector<float> positions = {0.05f, 0.1f, 0.2f, 0.2f + 10.0f / 300, 0.3f + 10.0f / 300};
    ASSERT_EQ(log.values.size(), positions.size());
    // The log receives values, not positions, so the expected positions go through toValue first:
    // position 0.1 is told as 2^0.1 - 1, about 0.072.
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_NEAR(log.values[i], knob->toValue(positions[i]), 1e-5) << i;
    EXPECT_EQ(log.entries.front(), "begin 7");
    EXPECT_EQ(log.entries.back(), "end 7");
    EXPECT_EQ(frame.idleCount(), 5) << "idle processing after every read with the button held";
    EXPECT_EQ(vstgui::MouseStepsLeftForTesting(), 0u);
}

TEST_F(LogKnobMouse, LinearDragStaysWithinTheRange) {
    frame.setKnobMode(vstgui::kLinearMode);
    CLogKnob* knob = add({0, 0, 40, 40});
    knob->setValue(1);
    CPoint where{20, 20};
    // Both moves go far past an end: 480 pixels down is -2.4 ranges and the way back up is 5. The
    // results must be exactly 0 and 1, not merely near them.
    vstgui::SetMouseScriptForTesting({{{20, 500}, kLButton}, {{20, -500}, kLButton}});
    knob->mouse(&screen, where, kLButton);
    ASSERT_EQ(log.values.size(), 2u);
    EXPECT_FLOAT_EQ(log.values[0], 0);
    EXPECT_FLOAT_EQ(log.values[1], 1);
}

// The frame starts in circular mode, since no mode is set before the first drag. The second half
// changes the mode and keeps Alt held, which must then give the opposite result.
TEST_F(LogKnobMouse, AltSwapsTheModes) {
    // Circular frame mode with Alt drags linearly: 20 pixels right from the centre is +0.1.
    CLogKnob* knob = add({0, 0, 100, 100});
    knob->setValue(0);
    CPoint where{50, 50};
    vstgui::SetMouseScriptForTesting({{{70, 50}, kLButton | kAlt}});
    knob->mouse(&screen, where, kLButton | kAlt);
    ASSERT_EQ(log.values.size(), 1u);
    EXPECT_NEAR(knob->getPosition(), 0.1f, 1e-6);
    // Linear frame mode with Alt turns around the centre: the top is the middle of the range.
    frame.setKnobMode(vstgui::kLinearMode);
    vstgui::SetMouseScriptForTesting({{{50, 0}, kLButton | kAlt}});
    where = {50, 50};
    knob->mouse(&screen, where, kLButton | kAlt);
    EXPECT_NEAR(knob->getPosition(), 0.5f, 1e-6);
}

// The arc starts at the lower left and runs clockwise over 270 degrees, with the dead zone at the
// bottom. The left is 45 / 270 = 1/6, the top 1/2 and the right 225 / 270 = 0.833.
TEST_F(LogKnobMouse, CircularDragSticksToAnEndInsteadOfJumping) {
    CLogKnob* knob = add({0, 0, 100, 100});
    // Sets the position directly, without the logarithm. At 0.8 it lies close to the 0.833 under
    // the click, so the click itself is a small move and not a jump that would stick.
    knob->vstgui::CKnob::setValue(0.8f);
    // The click at the right is 225 of 270 degrees round; then near the lower right end; then across
    // the dead zone (which would be 0) and on to the left (1/6): both stick to max.
    CPoint where{100, 50};
    vstgui::SetMouseScriptForTesting({{{95, 85}, kLButton}, {{40, 100}, kLButton}, {{0, 50}, kLButton}});
    knob->mouse(&screen, where, kLButton);
    // The point (95, 85) is 45 right of and 35 below the centre, about 37.9 degrees past the
    // right, which gives 262.9 / 270 = 0.974.
    const float nearEnd = float((225 + std::atan(35.0 / 45) * 180 / 3.14159265358979) / 270);
    // The click and three moves make four readings but three told values: the last reading leaves
    // the knob at max, and an unchanged value is not told.
    ASSERT_EQ(log.values.size(), 3u);
    EXPECT_NEAR(log.values[0], knob->toValue(225.0f / 270), 1e-5);
    EXPECT_NEAR(log.values[1], knob->toValue(nearEnd), 1e-5);
    EXPECT_FLOAT_EQ(log.values[2], 1) << "stuck at max";
    EXPECT_FLOAT_EQ(knob->getPosition(), 1);
    EXPECT_EQ(log.entries.front(), "begin 7");
    EXPECT_EQ(log.entries.back(), "end 7");
    // From min, a jump up to the lower right end sticks to min.
    log.entries.clear();
    log.values.clear();
    knob->setValue(0);
    where = {10, 90};
    vstgui::SetMouseScriptForTesting({{{90, 90}, kLButton}});
    knob->mouse(&screen, where, kLButton);
    EXPECT_TRUE(log.values.empty());
    EXPECT_FLOAT_EQ(knob->getPosition(), 0);
}

class LogAnimKnob : public ControlTest {};

// The frame number is the position times 30, the last frame's index, cut down to a whole number:
// 0.51 x 30 = 15.3 picks frame 15, at row 750. Inverted it is 0.49 x 30 = 14.7, so frame 14 at row
// 700. Since both directions cut down, the two offsets need not add up to 1500. A negative
// position gives 0 either way.
TEST_F(LogAnimKnob, PositionPicksTheFrame) {
    CLogAnimKnob knob({0, 0, 40, 50}, nullptr, 1, 31, 50, nullptr, {}, 2);
    struct Row {
        float position;
        int32_t offset;
        int32_t inverse;
    };
    for (const Row row : {Row{0.5f, 750, 750}, Row{0.51f, 750, 700}, Row{1.0f, 1500, 0}, Row{0, 0, 1500},
                          Row{0.999f, 1450, 0}, Row{-0.2f, 0, 0}}) {
        knob.vstgui::CKnob::setValue(row.position);
        // The knob is shared by the rows, and the row before left the inverse setting on.
        knob.setInverseBitmap(false);
        EXPECT_EQ(knob.frameOffset(), row.offset) << row.position;
        knob.setInverseBitmap(true);
        EXPECT_EQ(knob.frameOffset(), row.inverse) << row.position;
    }
}

TEST_F(LogAnimKnob, DrawsItsFrameThroughTheOffscreen) {
    // A strip of 31 frames of 50 rows, frame i in colour (i, 100, 200).
    auto* strip = new vstgui::CBitmap(40, 31 * 50);
    for (int32_t y = 0; y < 31 * 50; ++y)
        for (int32_t x = 0; x < 40; ++x) strip->pixels()[y * 40 + x] = Rgb(uint8_t(y / 50), 100, 200);
    auto* knob = new CLogAnimKnob({10, 20, 50, 70}, nullptr, 1, 31, 50, strip, {}, 2);
    // The knob holds its own reference to the strip, so the test can drop the one from new before
    // anything is drawn.
    strip->forget();
    knob->vstgui::CKnob::setValue(0.5f);
    knob->draw(&screen);
    EXPECT_EQ(pixel(10, 20), 0u) << "no offscreen before attached: nothing drawn";
    frame.addView(knob);
    ASSERT_TRUE(knob->hasOffscreen());
    knob->draw(&screen);
    EXPECT_FALSE(knob->isDirty());
    // The red part of the colour is the frame number, so the pixel itself tells which frame was
    // copied: 0.5 x 30 = 15.
    EXPECT_EQ(pixel(10, 20), Rgb(15, 100, 200));
    EXPECT_EQ(pixel(49, 69), Rgb(15, 100, 200));
    EXPECT_EQ(pixel(50, 70), 0u) << "only the control's rectangle";
    // The frame gives up its reference on removal. Without this extra one the knob could be gone
    // before it is asked about its offscreen.
    knob->remember();
    frame.removeView(knob);
    EXPECT_FALSE(knob->hasOffscreen());
    knob->forget();
}

TEST_F(LogAnimKnob, FramesMatchGoldenPicture) {
    // Three knobs at positions 0, 0.5 and 1 over a strip whose frames are bands of their own colour;
    // ImageMagick draws the expected picture from the frame geometry alone.
    auto* strip = new vstgui::CBitmap(30, 31 * 20);
    // Red is 8 times the frame number, which keeps the last frame, 8 x 30 = 240, within a byte.
    // Frames 0, 15 and 30 come out as 0, 120 and 240.
    for (int32_t y = 0; y < 31 * 20; ++y)
        for (int32_t x = 0; x < 30; ++x) strip->pixels()[y * 30 + x] = Rgb(uint8_t(8 * (y / 20)), 255, 0);
    const float positions[3] = {0, 0.5f, 1};
    for (int32_t i = 0; i < 3; ++i) {
        auto* knob = new CLogAnimKnob({10 + 40 * i, 10, 40 + 40 * i, 30}, nullptr, i, 31, 20, strip, {}, 2);
        frame.addView(knob);
        knob->vstgui::CKnob::setValue(positions[i]);
        knob->draw(&screen);
    }
    strip->forget();
    const audio::testing::PictureFolder pictures;
    const std::string dir = pictures.Path("");
    writeScreen(dir + "knobs.ppm");
    const std::string golden = dir + "knobs-golden.png";
    // A rectangle in ImageMagick includes its second corner, while right and bottom of a CRect lie
    // outside it. A knob from 10 to 40 is therefore drawn as 10 to 39.
    Run("/usr/bin/convert -size 160x140 xc:black -fill 'rgb(0,255,0)' -draw 'rectangle 10,10 39,29' "
        "-fill 'rgb(120,255,0)' -draw 'rectangle 50,10 79,29' -fill 'rgb(240,255,0)' "
        "-draw 'rectangle 90,10 119,29' " +
        golden);
    // The AE metric counts the pixels that differ, so "0" means that the pictures are equal, and
    // null: discards the difference image.
    const std::string differing =
        Run("/usr/bin/compare -metric AE " + dir + "knobs.ppm " + golden + " null:");
    EXPECT_EQ(differing, "0") << differing;
}

} // namespace
