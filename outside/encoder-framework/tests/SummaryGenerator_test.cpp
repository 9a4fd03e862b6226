// Tests of preset summaries: the default lines, values of every type, and overridden callbacks.
#include "outside/encoder-framework/SummaryGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tondrel {
namespace {

// Checks summaries of one preset by two routes. SummaryPreset builds a preset with an integer, a
// real, a text and a bytes value, and a last component with no values. The first test reads the
// text that the generator builds itself, the second swaps in callbacks that log what they are
// given.
Preset SummaryPreset() {
    Preset preset;
    PresetValue rate;
    // The type is left unset, so the expected -25 also proves that a PresetValue starts out as an
    // integer.
    rate.integer = -25;
    PresetValue ratio;
    ratio.type = PresetType::kDouble;
    ratio.real = 1.0 / 3;
    PresetValue codec;
    codec.type = PresetType::kText;
    codec.text = "MCAu";
    PresetValue raw;
    raw.type = PresetType::kBytes;
    raw.bytes = {0x0A, 0xFF};
    preset.components = {{"Video", {{"rate", rate}, {"ratio", ratio}}},
                         {"Audio", {{"codec", codec}, {"raw", raw}}},
                         {"Writer", {}}};
    return preset;
}

TEST(FrameworkSummary, DefaultLinesHoldEveryValueType) {
    CSummaryGenerator generator;
    ASSERT_EQ(generator.SummarizePreset(SummaryPreset()), kVOk);
    // The third comes out with six decimals, the bytes 0A and FF as 0AFF, and Writer keeps its
    // heading though nothing follows it.
    EXPECT_EQ(
        generator.Summary(),
        "[Video]\r\nrate: -25\r\nratio: 0.333333\r\n[Audio]\r\ncodec: MCAu\r\nraw: 0AFF\r\n[Writer]\r\n");
    ASSERT_EQ(generator.SummarizePreset(Preset()), kVOk); // a new summary replaces the last
    EXPECT_EQ(generator.Summary(), "");
}

class ListingSummary : public CSummaryGenerator {
public:
    std::vector<std::string> calls;

protected:
    void OnHeading(const std::string& heading) override { calls.push_back("H " + heading); }
    void OnNameAndValue(const std::string& name, const std::string& value) override {
        calls.push_back("V " + name + "=" + value);
    }
};

TEST(FrameworkSummary, OverriddenCallbacksSeeThePresetsOrder) {
    ListingSummary generator;
    ASSERT_EQ(generator.SummarizePreset(SummaryPreset()), kVOk);
    EXPECT_EQ(generator.calls,
              (std::vector<std::string>{"H Video", "V rate=-25", "V ratio=0.333333", "H Audio",
                                        "V codec=MCAu", "V raw=0AFF", "H Writer"}));
    // The overrides don't call the base class, so no text gathers.
    EXPECT_EQ(generator.Summary(), "");
}

} // namespace
} // namespace Tondrel
