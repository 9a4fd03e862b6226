// Tests of the rate-control and motion-search rules: search windows from speed and display size,
// bit-rate ranges across format and level changes, the bitrate adjustments and the Quality steps.
#include "encoder/gildane/rules/RateRules.h"

#include "encoder/gildane/properties/BooleanProperty.h"
#include "encoder/gildane/tests/RulesTree.h"

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace vz = vivezudadev;
namespace field = vivezudadev::field;

// Builds a settings tree from the encoder library's defaults, applies one rule or handler to it
// and reads back ranges, selected values and flags. Rules are called straight through Direct(),
// while handlers run through Change or ChangeList, which first alter the property and then pass
// its old and new state. Flags are compared under the mask 13, where 8 is the state of a hidden
// property. Cases that depend on the start values rebuild the tree, because rules leave their
// results in it.
class RateRulesTest : public RulesTreeTest {
protected:
    std::pair<double, double> RealRange(uint32_t key) {
        std::pair<double, double> range;
        Real(key)->GetMinimum(&range.first);
        Real(key)->GetMaximum(&range.second);
        return range;
    }
};

TEST_F(RateRulesTest, SearchWindowsFollowSpeedDisplaySizeAndM) {
    struct Case {
        SearchInputs in;
        int32_t x, y;             // base step
        uint32_t pWidth, pHeight; // P frames
    };
    // The P window is the base step times M, the last input, up to a limit. For the first case 25
    // * 3 = 75 and 17 * 3 = 51. For MPEG-1 59 * 3 = 177 is cut to 63, and for MPEG-2 at level 8 59
    // * 8 = 472 is cut to 127.
    const Case cases[] = {
        {{vz::kDvd, 8, 0, 16, 720, 480, 3}, 25, 17, 75, 51},
        {{vz::kDvd, 8, 1, 20, 720, 576, 3}, 9, 8, 27, 24},
        {{vz::kMpeg1, 0, 0, 31, 720, 480, 3}, 59, 40, 63, 63},
        {{vz::kDvd, 8, 1, 7, 720, 480, 3}, 1, 1, 3, 3},
        {{vz::kMpeg2, 8, 0, 31, 720, 480, 8}, 59, 40, 127, 127},
        {{vz::kMpeg2, 10, 0, 31, 352, 240, 8}, 30, 22, 63, 63},
    };
    for (const Case& c : cases) {
        const SearchStep step = SearchBaseStep(c.in);
        EXPECT_EQ(step.x, c.x) << c.in.encodingLevel;
        EXPECT_EQ(step.y, c.y) << c.in.encodingLevel;
        // The standard is 0 even for the 576-line case, because the rule receives the display size
        // in c.in.
        Build(c.in.format, 0);
        SearchRangesRule(Direct(), c.in);
        EXPECT_EQ(Selected(452), c.pWidth);
        EXPECT_EQ(Selected(453), c.pHeight);
    }
}

TEST_F(RateRulesTest, BFramesBelowMAreSearchedBothWaysAndTheRestHidden) {
    Build(vz::kDvd, 0);
    SearchRangesRule(Direct(), {vz::kDvd, 8, 0, 16, 720, 480, 3});
    // Each row is the step 25 x 17 times the distance to the two reference frames, b and M - b.
    // With M = 3, frame 1 gets 25, 17 and 50, 34, and frame 2 the reverse. The rows for b from 3
    // to 7 are zero-filled, so the rule must also clear those values.
    const uint32_t expected[7][4] = {{25, 17, 50, 34}, {50, 34, 25, 17}};
    for (uint32_t b = 1; b <= 7; ++b) {
        // Each of the four settings has its own run of keys, one per B frame: b = 1 gives 5557,
        // 5658, 5759 and 5860.
        const uint32_t keys[4] = {5556 + b, 5657 + b, 5758 + b, 5859 + b};
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Selected(keys[i]), expected[b - 1][i]) << keys[i];
            EXPECT_EQ(Flags(keys[i]) & 13, b < 3 ? 13u : 8u) << keys[i];
        }
    }
}

TEST_F(RateRulesTest, BitrateRangesNarrowOrWidenAndResetOnlyAValueOutsideTheOldMaximum) {
    struct Case {
        const char* name;
        uint32_t format;
        uint32_t level;
        double start;
        double minimum, maximum, value;
    };
    // All cases start from the range 0.192 to 14. A value may change even if the new range could
    // hold it: DVD turns 8 into 6 within 3 to 9. Low cuts 8 to its maximum of 4, SVCD goes to
    // 2.325, a little under its maximum, and the wider High ranges keep 8.
    const Case cases[] = {
        {"Main to DVD", vz::kDvd, 8, 8, 3, 9, 6},
        {"Main to High", vz::kMpeg2, 4, 8, 0.192, 80, 8},
        {"Main to Low", vz::kMpeg2, 10, 8, 0.192, 4, 4},
        {"Main to High 1440", vz::kMpeg2, 6, 8, 0.192, 60, 8},
        {"Main to SVCD", vz::kSvcd, 8, 8, 0.192, 2.646848, 2.325},
        {"Main to MPEG-1", vz::kMpeg1, 0, 1.2, 0.192, 14, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(vz::kMpeg2, 0, [](vz::SettingsRecord& r) {
            r.SetU32(field::kLevel, 8);
            r.SetU32(field::kBitrateMode, 1);
        });
        // Checks the starting point first, as the expected values only make sense for a move away
        // from this range.
        ASSERT_EQ(RealRange(30), (std::pair<double, double>(0.192, 14)));
        ASSERT_EQ(Real(30)->StoreValue(c.start), kVOk);
        BitrateRangesRule(Direct(), c.format, 1, c.level);
        const auto range = RealRange(30);
        EXPECT_DOUBLE_EQ(range.first, c.minimum);
        EXPECT_DOUBLE_EQ(range.second, c.maximum);
        EXPECT_NEAR(RealValue(30), c.value, 1e-6);
        // In constant-rate mode the constant rate, key 30, is shown and the maximum rate, key 9,
        // is hidden.
        EXPECT_EQ(Flags(30) & 13, 9u);
        EXPECT_EQ(Flags(9) & 13, 8u);
    }
}

TEST_F(RateRulesTest, VariableRatesAtHighLevelKeepFourteenAndHiddenOnesKeepTheirRange) {
    Build(vz::kMpeg2, 0, [](vz::SettingsRecord& r) {
        r.SetU32(field::kLevel, 8);
        r.SetU32(field::kBitrateMode, 0);
    });
    BitrateRangesRule(Direct(), vz::kMpeg2, 0, 4);
    // The same format and level raise key 30 to 80 in constant-rate mode; the variable rates stay
    // at 14.
    EXPECT_EQ(RealRange(9).second, 14);
    EXPECT_EQ(RealRange(10).second, 14);
    EXPECT_EQ(RealRange(30).second, 14) << "hidden in VBR: range kept";
    EXPECT_EQ(Flags(30) & 13, 8u);
}

TEST_F(RateRulesTest, BitrateHandlersKeepMinimumTargetAndMaximumInOrder) {
    struct Case {
        uint32_t key;
        double value;
        double maximum, target, minimum;
    };
    // Every case starts from maximum 6, target 4.2 and minimum 1.5. The edited value stands and
    // the others give way: a target of 1.0 pulls the minimum down to 1.0, and a maximum of 1.2
    // pulls down both target and minimum.
    const Case cases[] = {
        {9, 3, 3, 3, 1.5},  // maximum under the target lowers it
        {11, 5, 6, 5, 5},   // minimum over the target raises it
        {10, 7, 7, 7, 1.5}, // target over the maximum raises it
        {10, 1.0, 6, 1.0, 1.0}, {9, 1.2, 1.2, 1.2, 1.2},
    };
    for (const Case& c : cases) {
        Build(vz::kMpeg2, 0, [](vz::SettingsRecord& r) {
            r.SetU32(field::kLevel, 8);
            r.SetU32(field::kBitrateMode, 0);
        });
        ASSERT_EQ(Real(9)->StoreValue(6), kVOk);
        ASSERT_EQ(Real(10)->StoreValue(4.2), kVOk);
        ASSERT_EQ(Real(11)->StoreValue(1.5), kVOk);
        // The edit is a lambda returning void because ASSERT_EQ leaves its function with a plain
        // return.
        ASSERT_EQ(Change(
                      c.key, [&](IVProperty*) { ASSERT_EQ(Real(c.key)->StoreValue(c.value), kVOk); }, 0),
                  kVOk);
        EXPECT_NEAR(RealValue(9), c.maximum, 1e-6) << c.key << " " << c.value;
        EXPECT_NEAR(RealValue(10), c.target, 1e-6) << c.key << " " << c.value;
        EXPECT_NEAR(RealValue(11), c.minimum, 1e-6) << c.key << " " << c.value;
    }
}

TEST_F(RateRulesTest, QualityStepsChooseOnlineOrOfflineAndTheirSearchSettings) {
    struct Case {
        double quality;
        uint32_t step, online, level, rateMode, motionType;
        uint8_t halfPel;
        uint32_t noise, pWidth;
    };
    // The encoding level fits step + 2 online (14 gives 16) and step - 19 offline (30 gives 11, 50
    // gives 31). The P widths are again three base steps: (752 * 12 + 511) >> 9 is 18, giving 54,
    // and (9 * 11 + 15) >> 4 is 7, giving 21.
    const Case cases[] = {
        {1.0, 0, 1, 2, 1, 0, 0, 9, 3},
        {3.4, 30, 0, 11, 0, 6, 1, 7, 3 * ((752 * 12 + 511) >> 9)},
        {0.2, 0, 1, 2, 1, 0, 0, 9, 3},
        {5.0, 50, 0, 31, 1, 11, 1, 5, 127},
        {2.1, 14, 1, 16, 1, 4, 0, 12, 3 * ((9 * 11 + 15) >> 4)},
    };
    for (const Case& c : cases) {
        // A quality of 0.2 tests the lower limit of QualityStep alone; the property below is given
        // 1 in its place.
        EXPECT_EQ(QualityStep(c.quality), c.step) << c.quality;
        Build(vz::kDvd, 0, [](vz::SettingsRecord& r) { r.SetU32(field::kBitrateMode, 1); });
        ASSERT_EQ(
            Change(
                5, [&](IVProperty*) { ASSERT_EQ(Real(5)->StoreValue(c.quality < 1 ? 1 : c.quality), kVOk); },
                0),
            kVOk);
        EXPECT_EQ(Selected(240), c.online) << c.quality;
        EXPECT_EQ(Selected(241), c.level) << c.quality;
        uint32_t minimum = 0;
        Integer(241)->GetMinimum(&minimum);
        EXPECT_EQ(minimum, c.online != 0 ? 2u : 11u);
        EXPECT_EQ(Selected(413), c.rateMode) << c.quality;
        EXPECT_EQ(Selected(460), c.motionType) << c.quality;
        void* out = nullptr;
        ASSERT_EQ(Find(461)->QueryInterface(kIID_IVBooleanProperty, &out), kVOk);
        // Starts at 9 so that a getter that wrote nothing could not pass for 0 or 1.
        uint8_t halfPel = 9;
        static_cast<IVBooleanProperty*>(out)->GetValue(&halfPel);
        static_cast<IVBooleanProperty*>(out)->Release();
        EXPECT_EQ(halfPel, c.halfPel) << c.quality;
        EXPECT_EQ(Selected(414), c.noise) << c.quality;
        EXPECT_EQ(Selected(452), c.pWidth) << c.quality;
    }
}

TEST_F(RateRulesTest, RateModeSwitchesPassesRateControlAndFramePercentages) {
    Build(vz::kDvd, 0, [](vz::SettingsRecord& r) { r.SetU32(field::kBitrateMode, 0); });
    ASSERT_EQ(Flags(413) & 13, 8u);
    // Starting from variable rate, the change to constant rate has to swap the visible rate keys,
    // drop to one pass and hide the pass count, all from the one handler.
    ASSERT_EQ(ChangeList(31, 1), kVOk);
    EXPECT_EQ(Flags(30) & 13, 9u);
    EXPECT_EQ(Flags(9) & 13, 8u);
    EXPECT_EQ(Flags(27) & 13, 8u);
    EXPECT_EQ(Selected(27), 1u) << "one pass";
    EXPECT_EQ(Flags(413) & 13, 13u);
    EXPECT_EQ(Texts(415), std::vector<std::u16string>{u"Computed by the Encoder"});
    EXPECT_EQ(Flags(448) & 13, 9u);
    EXPECT_EQ(Flags(449) & 13, 9u);
    // Going back must undo the first change, including the second pass, so the handler may not
    // rely on the tree's defaults still being in place.
    ASSERT_EQ(ChangeList(31, 0), kVOk);
    EXPECT_EQ(Selected(27), 2u) << "two passes";
    EXPECT_EQ(Flags(27) & 13, 9u);
    EXPECT_EQ(Selected(415), 1u);
    EXPECT_EQ(Flags(448) & 13, 8u);
}

TEST_F(RateRulesTest, VbvBufferTakesTheMaximumOfItsFormatAndLevel) {
    struct Case {
        uint32_t format, level, minimum, maximum, state;
    };
    // Where minimum and maximum are equal, as with 20 for VCD or 112 for DVD, there is nothing to
    // choose and the expected state is 13 instead of 9.
    const Case cases[] = {{vz::kMpeg1, 0, 10, 1023, 9}, {vz::kVcd, 0, 20, 20, 13},
                          {vz::kMpeg2, 4, 10, 597, 9},  {vz::kMpeg2, 6, 10, 448, 9},
                          {vz::kMpeg2, 8, 10, 112, 9},  {vz::kMpeg2, 10, 10, 29, 9},
                          {vz::kSvcd, 8, 112, 112, 13}, {vz::kDvd, 8, 112, 112, 13}};
    // One tree serves all cases, so the range has to move both ways: from 20 up to 597, down to
    // 29, and up again to 112.
    Build(vz::kMpeg2, 0);
    for (const Case& c : cases) {
        // The rule returns the maximum and also selects it, whatever value the previous case left.
        EXPECT_EQ(VbvBufferRule(Direct(), c.format, c.level), c.maximum);
        uint32_t minimum = 0, maximum = 0;
        Integer(408)->GetMinimum(&minimum);
        Integer(408)->GetMaximum(&maximum);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(Selected(408), c.maximum);
        EXPECT_EQ(Flags(408) & 13, c.state);
    }
}

} // namespace
} // namespace gildane
