// Tests of the Encoding page's size estimate and maximum bit rate: the fitted, floored and capped
// rates against the disc, the shown total, and the force-VBR box that follows the maximum box.
#include <gtest/gtest.h>

#include <string>

#include "encoder/korvel/ExportSettings.h"
#include "encoder/korvel/SizeEstimate.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/win32-ui/Windows.h"

namespace {

using korvel::kIdComputedRate;
using korvel::kIdForceVbr;
using korvel::kIdMaxBitrate;

// A parent window holding the three controls the computation uses.
class SizeEstimateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The parent is a bare static control, so no Korvel dialog procedure answers the boxes and
        // a test has to call ComputeBitRate itself after each change.
        dialog = win32::CreateWindowExA(0, "static", "", 0, 0, 0, 400, 300, 0, 0, nullptr, nullptr);
        maxBox = Child("button", win32::kBsAutoCheckBox, kIdMaxBitrate);
        forceBox = Child("button", win32::kBsAutoCheckBox, kIdForceVbr);
        // Its handle isn't kept: the tests find this text through its id, as they do in the
        // dialog.
        Child("static", 0, kIdComputedRate);
    }
    // Destroying the parent takes its child controls with it.
    void TearDown() override { win32::DestroyWindow(dialog); }

    win32::Hwnd Child(const char* className, uint32_t style, int32_t id) {
        return win32::CreateWindowExA(0, className, "", win32::kWsChild | style, 0, 0, 60, 10, dialog, id,
                                      nullptr, nullptr);
    }
    void Check(win32::Hwnd box, bool on) {
        // Setting the check this way only changes the box's state; unlike kBmClick it doesn't act
        // as a press by the user.
        win32::SendMessageA(box, win32::kBmSetCheck, on ? win32::kBstChecked : win32::kBstUnchecked, 0);
    }

    win32::Hwnd dialog = 0;
    win32::Hwnd maxBox = 0;
    win32::Hwnd forceBox = 0;
    korvel::PresetStream preset; // unreadable: the default rates, constant bit rate
};

TEST_F(SizeEstimateTest, TheRateFitsTheDiscWithinTheFloorAndTheCeiling) {
    // One setting of the range and the two boxes, with the rate, text and total that must follow
    // from it.
    struct Row {
        const char* what;
        double duration; // seconds
        bool maximum, forceVbr;
        double video;      // Mbit/s afterwards
        const char* shown; // 1043
        double estimate;   // MB
    };
    // With the maximum on, sound counts as rate x seconds / 8 and the picture gets 1 / 0.9375 on
    // top. One hour: 1.536 x 3600 / 8 = 691.2 MB of sound leaves 3380.8 of 4072, which gives 7.043
    // Mbit/s of video, and 8.58 is shown with the sound added. Thirty minutes would fit 15.5 and
    // stops at 7.464. At 9000 s only 1.953 fits, so the constant rate rises to 3.0 and the total,
    // 3600 + 1728 = 5328 MB, exceeds the disc.
    const Row rows[] = {
        {"one hour fills the disc", 3600, true, false, 3380.8 * 0.9375 / 3600 * 8, "8.58", 4072.0},
        {"thirty minutes is capped", 1800, true, false, 7.464, "9.00", 2136.96},
        {"two and a half hours constant: floor 3.0", 9000, true, false, 3.0, "4.54", 5328.0},
        {"two and a half hours forced variable: fitted", 9000, true, true, 2344.0 * 0.9375 / 9000 * 8, "3.49",
         4072.0},
        {"one hour maximum off: the preset's rates", 3600, false, false, 5.0, "", 2691.84},
        {"length 0 takes the cap", 0, true, false, 7.464, "9.00", 0.0},
        {"length 0 maximum off", 0, false, false, 5.0, "", 0.0},
    };
    for (const Row& row : rows) {
        // The state is new for each row but the windows are shared, so both boxes are set again
        // every time.
        korvel::SizeEstimateState state;
        state.entireDuration = row.duration;
        state.workAreaDuration = 99999; // not the range
        Check(maxBox, row.maximum);
        Check(forceBox, row.forceVbr);
        // Rows with the maximum off expect an empty text, which shows that the old one is cleared
        // and not just left alone.
        win32::SetDlgItemTextA(dialog, kIdComputedRate, "stale");
        korvel::ComputeBitRate(dialog, state, &preset, 4072);
        EXPECT_NEAR(state.videoBitrate, row.video, 1e-9) << row.what;
        EXPECT_EQ(win32::WindowText(win32::GetDlgItem(dialog, kIdComputedRate)), row.shown) << row.what;
        EXPECT_NEAR(state.estimatedSize, row.estimate, 1e-6) << row.what;
        EXPECT_EQ(state.maxBitrate, row.maximum ? 1 : 0) << row.what;
        EXPECT_EQ(state.forceVBR, row.forceVbr ? 1 : 0) << row.what;
        EXPECT_EQ(state.recomputed, 1) << row.what;
    }
}

TEST_F(SizeEstimateTest, UncheckingTheMaximumClearsAndDisablesForceVbr) {
    korvel::SizeEstimateState state;
    state.entireDuration = 3600;
    Check(maxBox, true);
    Check(forceBox, true);
    korvel::ComputeBitRate(dialog, state, &preset, 4072);
    EXPECT_TRUE(win32::IsWindowEnabled(forceBox));
    EXPECT_EQ(state.forceVBR, 1);

    // The click toggles the auto check box; the force box is still checked at this point, so the
    // next call has to clear it.
    win32::SendMessageA(maxBox, win32::kBmClick, 0, 0); // the user unchecks 1034
    korvel::ComputeBitRate(dialog, state, &preset, 4072);
    EXPECT_FALSE(win32::IsWindowEnabled(forceBox));
    EXPECT_EQ(win32::SendMessageA(forceBox, win32::kBmGetCheck, 0, 0), 0);
    EXPECT_EQ(state.forceVBR, 0);
    EXPECT_EQ(state.maxBitrate, 0);
    EXPECT_DOUBLE_EQ(state.videoBitrate, 5.0);
}

TEST_F(SizeEstimateTest, TheWorkAreaIsTheRangeWhenChosen) {
    korvel::SizeEstimateState state;
    state.exportRange = 1;
    state.entireDuration = 7200;
    state.workAreaDuration = 3600;
    // Half the timeline is chosen: the whole 7200 s would give twice this total.
    EXPECT_NEAR(korvel::EstimateRequiredSize(state, &preset), 2691.84, 1e-9);
    EXPECT_NEAR(korvel::EstimateRequiredSize(state, nullptr), 2691.84, 1e-9); // no preset: defaults
    Check(maxBox, true);
    korvel::ComputeBitRate(dialog, state, nullptr, 4072);
    // Taking 7200 s here would fit only 2.80 Mbit/s, rise to the 3.0 floor and total 4262.4 MB
    // instead of filling the disc.
    EXPECT_NEAR(state.estimatedSize, 4072.0, 1e-6);
}

TEST_F(SizeEstimateTest, AVariableRatePresetTakesTheLowerFloorWithoutForcing) {
    Tondrel::Preset variable;
    variable.name = "VBR";
    variable.components = {
        {"Video", {{"31", Tondrel::IntegerPresetValue(0)}, {"10", Tondrel::RealPresetValue(5.0)}}}};
    korvel::PresetStream stream;
    ASSERT_EQ(Tondrel::WritePreset(stream, variable), Tondrel::kVOk);
    // Writing moves the stream's position, so it goes back to the start before the preset is read.
    ASSERT_EQ(stream.Seek(0), Tondrel::kVOk);
    korvel::SizeEstimateState state;
    state.entireDuration = 9000;
    Check(maxBox, true);
    korvel::ComputeBitRate(dialog, state, &stream, 4072);
    // The same 1.953 Mbit/s as in the forced row above, below the constant rate's 3.0, though the
    // force box is unchecked.
    EXPECT_NEAR(state.videoBitrate, 2344.0 * 0.9375 / 9000 * 8, 1e-9);
    EXPECT_EQ(state.forceVBR, 0);
    EXPECT_EQ(win32::WindowText(win32::GetDlgItem(dialog, kIdComputedRate)), "3.49");
    // Off: the preset's own 5.0 Mbit/s target with the default audio.
    Check(maxBox, false);
    korvel::ComputeBitRate(dialog, state, &stream, 4072);
    // With the maximum off the sound carries the overhead too, and nothing holds the total to the
    // disc: 7843.2 MB against 4072.
    EXPECT_NEAR(state.estimatedSize, 9000 * (1.536 + 5.0) * 0.13333333333333333, 1e-6);
}

TEST(FitBitRate, ADiscSmallerThanTheAudioOrHugeDurationsTakeTheFloor) {
    // With no capacity the sound alone overdraws the disc, and the fit is -1.536 x 0.9375 = -1.44
    // Mbit/s at every length, so the floor must replace it.
    for (const double duration : {1.0, 3600.0, 1e12}) {
        const korvel::FittedRate fit = korvel::FitBitRate(duration, 1.536, 0, false);
        EXPECT_DOUBLE_EQ(fit.video, 3.0) << duration;
    }
    EXPECT_DOUBLE_EQ(korvel::FitBitRate(0, 1.536, 0, true).video, 7.464); // 0 / 0 fits anything
}

} // namespace
