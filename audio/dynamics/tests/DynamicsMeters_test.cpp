// The gain-reduction meter and the auto-gate indicator: the dB table, the per-redraw ballistics, peak
// hold on the process clock, the split of every style, and the indicator's cells, drawn pixel by pixel
// against pictures ImageMagick makes from the same geometry.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/dynamics/DynamicsEditor.h"
#include "audio/dynamics/DynamicsMeters.h"
#include "audio/framework/tests/ControlFixture.h"

namespace {

using audio::CGateLed;
using audio::CReductionMeter;
using audio::testing::ControlTest;
using audio::testing::Rgb;
using vstgui::CRect;

class ReductionMeter : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        freezeClock();
    }
    // Draws until the shown value stops moving toward value; answers the redraws that moved it.
    static int Settle(CReductionMeter& meter, vstgui::CDrawContext* context, float value) {
        meter.setValue(value);
        int moved = 0;
        for (int i = 0; i < 100; ++i) {
            const float before = meter.ballistics().last;
            meter.draw(context);
            if (meter.ballistics().last == before) break;
            ++moved;
        }
        return moved;
    }
    // ImageMagick's picture of the screen's black ground with the given rectangles filled, against
    // ours: the number of differing pixels.
    std::string Differing(const std::string& name,
                          const std::vector<std::pair<CRect, std::string>>& rectangles) const {
        const std::string dir = pictures.Path("");
        const std::string ours = dir + name + ".ppm", golden = dir + name + "-golden.png";
        writeScreen(ours);
        std::string draw = "/usr/bin/convert -size 160x140 xc:black";
        for (const auto& [r, colour] : rectangles) {
            if (r.isEmpty()) continue;
            draw += " -fill '" + colour + "' -draw 'rectangle " + std::to_string(r.left) + "," +
                    std::to_string(r.top) + " " + std::to_string(r.right - 1) + "," +
                    std::to_string(r.bottom - 1) + "'";
        }
        Run(draw + " " + golden);
        return Run("/usr/bin/compare -metric AE " + ours + " " + golden + " null:");
    }
    // The pictures of the test, kept when it fails.
    audio::testing::PictureFolder pictures;
};

TEST_F(ReductionMeter, ConstructionGivesAnIdentityTableAndTheDefaults) {
    CReductionMeter meter({0, 0, 100, 10}, nullptr, nullptr, 100, audio::kReductionToRight);
    EXPECT_EQ(meter.tableSize(), 101);
    EXPECT_FALSE(meter.useTable());
    EXPECT_TRUE(meter.peakHold());
    EXPECT_FLOAT_EQ(meter.holdTime(), 1.0f);
    EXPECT_FLOAT_EQ(meter.peakDecay(), 0.707f);
    EXPECT_FLOAT_EQ(meter.ballistics().rise, 0.05f);
    EXPECT_FLOAT_EQ(meter.ballistics().fall, 0.1f);
    meter.setValue(0.3f);
    EXPECT_FLOAT_EQ(meter.getValue(), 0.3f) << "no table in use";
    meter.setTable(audio::kReductionTable, 101); // longer than the steps: ignored
    EXPECT_FALSE(meter.useTable());
    EXPECT_FLOAT_EQ(audio::CMeterBallistics(0.2f, -9999999.0f).fall, 0.2f);
}

// The editor's table: -10 dB sits at 0.51, beyond -40 dB at 0, between entries linearly.
TEST_F(ReductionMeter, TheTableMapsDecibelsToPositions) {
    CReductionMeter meter({0, 0, 100, 10}, nullptr, nullptr, 100, audio::kReductionToRight);
    meter.setTable(audio::kReductionTable, audio::kReductionTableSize);
    ASSERT_TRUE(meter.useTable());
    EXPECT_EQ(meter.tableSize(), 28);
    const std::pair<float, float> cases[] = {
        {-10, 0.51f}, {-50, 0},          {-40, 0},          {0, 1},         {3, 1},
        {-6, 0.695f}, {-11.25f, 0.485f}, {-38.75f, 0.019f}, {-0.25f, 0.98f}};
    for (const auto& [db, position] : cases) {
        meter.setValue(db);
        EXPECT_NEAR(meter.getValue(), position, 1e-6) << db;
    }
}

// A jump from 1.0 to 0.51 takes five redraws at 0.1 each, the way back ten at 0.05.
TEST_F(ReductionMeter, BallisticsFallFastAndRecoverSlowly) {
    vstgui::CBitmap* lit = Filled(100, 10, Rgb(255, 0, 0));
    CReductionMeter meter({0, 0, 100, 10}, lit, nullptr, 100, audio::kReductionToRight);
    lit->forget();
    meter.setTable(audio::kReductionTable, audio::kReductionTableSize);
    EXPECT_EQ(Settle(meter, &screen, 0), 20) << "from the start at 0 up to 1.0";
    EXPECT_EQ(Settle(meter, &screen, -10), 5);
    EXPECT_FLOAT_EQ(meter.ballistics().last, 0.51f);
    EXPECT_EQ(Settle(meter, &screen, 0), 10);
    EXPECT_FLOAT_EQ(meter.ballistics().last, 1.0f);
}

TEST_F(ReductionMeter, PeakHoldAgesByTheProcessClock) {
    vstgui::CBitmap* lit = Filled(100, 10, Rgb(255, 0, 0));
    CReductionMeter meter({0, 0, 100, 10}, lit, nullptr, 100, audio::kReductionToRight);
    lit->forget();
    meter.setPeakDecay(0.5f);
    meter.setValue(0.8f);
    meter.draw(&screen);
    meter.setValue(0.2f);
    advanceClock(1500);
    meter.draw(&screen);
    EXPECT_FLOAT_EQ(meter.peak(), 0.8f) << "aged 1.5 s, not yet past the hold time when drawn";
    advanceClock(500);
    meter.draw(&screen);
    EXPECT_NEAR(meter.peak(), 0.8 * std::pow(0.5, 0.5), 1e-6) << "past it: decay^dt";
    meter.setValue(0.9f);
    meter.draw(&screen);
    EXPECT_FLOAT_EQ(meter.peak(), 0.9f);
    meter.setPeakHold(false);
    EXPECT_EQ(meter.peak(), 0.0f);
}

struct SplitRow {
    const char* name;
    int32_t style;
    bool table;
    float value; // set (dB with the table), then settled
    CRect size;
    CRect lit, unlit, peak;
};

class ReductionMeterSplit : public ReductionMeter, public ::testing::WithParamInterface<SplitRow> {};

// The split at trunc(trunc(v x steps + 0.5) / steps x width), one step per pixel; the peak mark is the
// lit bitmap's two pixels beside the peak's split; the meter fills its surface with the button face
// first (covered here by the two parts).
TEST_P(ReductionMeterSplit, PixelExactParts) {
    const SplitRow& row = GetParam();
    const int32_t w = row.size.width(), h = row.size.height();
    vstgui::CBitmap* lit = Filled(w, h, Rgb(255, 0, 0));
    vstgui::CBitmap* unlit = Filled(w, h, Rgb(0, 0, 255));
    const int32_t steps = row.style == 0 ? h : w;
    auto* meter = new CReductionMeter(row.size, lit, unlit, steps, row.style);
    lit->forget();
    unlit->forget();
    frame.addView(meter);
    if (row.table) meter->setTable(audio::kReductionTable, audio::kReductionTableSize);
    Settle(*meter, &screen, row.table ? 0.0f : 1.0f); // the peak at full position
    meter->setPeakDecay(1.0f);
    Settle(*meter, &screen, row.value);
    EXPECT_EQ(meter->parts().lit, row.lit);
    EXPECT_EQ(meter->parts().unlit, row.unlit);
    EXPECT_EQ(meter->parts().peak, row.peak);
    // A mark beside the right edge lies outside the control and is cut away.
    const CRect mark{row.peak.left, row.peak.top, std::min(row.peak.right, row.size.right), row.peak.bottom};
    const std::string differing =
        Differing(row.name, {{row.unlit, "rgb(0,0,255)"}, {row.lit, "rgb(255,0,0)"}, {mark, "rgb(255,0,0)"}});
    EXPECT_EQ(differing, "0") << differing;
}

INSTANTIATE_TEST_SUITE_P(Styles, ReductionMeterSplit,
                         ::testing::Values(
                             // -10 dB: 0.51 of 100 pixels; the lit part from the split to the right edge.
                             SplitRow{"toright",
                                      audio::kReductionToRight,
                                      true,
                                      -10,
                                      {10, 20, 110, 30},
                                      {61, 20, 110, 30},
                                      {10, 20, 61, 30},
                                      {110, 20, 112, 30}},
                             // Without the table the distance from the top counts: 0.3 splits at 70.
                             SplitRow{"toright-plain",
                                      audio::kReductionToRight,
                                      false,
                                      0.3f,
                                      {10, 20, 110, 30},
                                      {80, 20, 110, 30},
                                      {10, 20, 80, 30},
                                      {10, 20, 12, 30}},
                             SplitRow{"fromleft",
                                      audio::kReductionFromLeft,
                                      true,
                                      -10,
                                      {10, 20, 110, 30},
                                      {10, 20, 61, 30},
                                      {61, 20, 110, 30},
                                      {108, 20, 110, 30}},
                             SplitRow{"vertical",
                                      0,
                                      false,
                                      0.25f,
                                      {10, 20, 20, 120},
                                      {10, 95, 20, 120},
                                      {10, 20, 20, 95},
                                      {10, 20, 20, 22}}),
                         [](const ::testing::TestParamInfo<SplitRow>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST_F(ReductionMeter, NothingDrawnWithoutTheLitBitmap) {
    vstgui::CBitmap* unlit = Filled(100, 10, Rgb(0, 0, 255));
    auto* meter = new CReductionMeter({10, 20, 110, 30}, nullptr, unlit, 100, 16);
    unlit->forget();
    frame.addView(meter);
    meter->setValue(0.5f);
    meter->draw(&screen);
    EXPECT_EQ(pixel(50, 25), 0u);
}

class GateLed : public ReductionMeter {};

// Three 21-pixel cells of one strip over the background: the state's cell at its own place, only
// while lit.
TEST_F(GateLed, DrawsTheStatesCellOnlyWhileLit) {
    vstgui::CBitmap* strip = Filled(63, 21, 0);
    const uint32_t cells[] = {Rgb(255, 0, 0), Rgb(255, 255, 0), Rgb(0, 255, 0)};
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 63; ++x) strip->pixels()[y * 63 + x] = cells[x / 21];
    vstgui::CBitmap* background = Filled(63, 21, Rgb(40, 40, 40));
    auto* led = new CGateLed({20, 30, 83, 51}, strip, background);
    strip->forget();
    background->forget();
    frame.addView(led);
    EXPECT_EQ(led->cellWidth(), 21);
    EXPECT_TRUE(led->isLit());
    const char* colours[] = {"rgb(255,0,0)", "rgb(255,255,0)", "rgb(0,255,0)"};
    for (int32_t state = 0; state < 3; ++state) {
        led->setValue(float(state) + 0.9f);
        EXPECT_EQ(led->state(), state);
        led->draw(&screen);
        const CRect cell{20 + 21 * state, 30, 20 + 21 * (state + 1), 51};
        const std::string differing =
            Differing("gate" + std::to_string(state),
                      {{CRect{20, 30, 83, 51}, "rgb(40,40,40)"}, {cell, colours[state]}});
        EXPECT_EQ(differing, "0") << state << ": " << differing;
    }
    led->unlight();
    led->draw(&screen);
    const std::string differing = Differing("gate-unlit", {{CRect{20, 30, 83, 51}, "rgb(40,40,40)"}});
    EXPECT_EQ(differing, "0") << differing;
    led->setValue(std::nanf(""));
    led->light();
    led->draw(&screen);
    EXPECT_EQ(pixel(25, 35), Rgb(40, 40, 40)) << "no number: no lamp";
}

} // namespace
