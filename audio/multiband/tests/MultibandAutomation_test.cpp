// The multiband compressor under a host that splits its cycles at every automation point: a crossover
// stepped between its ends every few frames, and every parameter random at every call of 1 to 16
// frames, at the rates hosts run; the output the host gets stays finite and below +24 dBFS, dies away
// once the changes stop, and nothing allocates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/framework/tests/AllocationCounter.h"
#include "audio/framework/tests/EffectHarness.h"
#include "audio/multiband/MultibandEffect.h"

namespace {

using audio::CMultibandEffect;
using audio::testing::ChannelRows;

// +24 dBFS.
constexpr float kCeiling = 15.848932f;

struct AutomationCase {
    std::string name;
    float rate;
    int32_t announced; // the block size the host announces
    int32_t shortest;  // its calls' lengths, drawn between these
    int32_t longest;
    bool everyParameter; // every parameter random at every call; else CrossoverFreq2 stepped 0, 1, 0 ...
    float peak;          // the noise's peak: the make-up and a band's gain raise it by 48 dB at most
};

// The crossover stepped at calls of 3, 4, 7 and 12 frames (each announced) and of 3 to 12 frames (12
// announced, or 512) at 44.1, 48 and 96 kHz; every parameter random at calls of 1, 2, 4 and 8 frames
// (each announced) at 48 kHz and of 1 to 16 frames (16 announced, or 512) at the three rates.
std::vector<AutomationCase> Cases() {
    std::vector<AutomationCase> cases;
    for (const int rate : {44100, 48000, 96000}) {
        const std::string at = std::to_string(rate);
        const auto hertz = static_cast<float>(rate);
        for (const int32_t block : {3, 4, 7, 12})
            cases.push_back({"CrossoverAt" + std::to_string(block) + "Frames" + at, hertz, block, block,
                             block, false, 0.25f});
        cases.push_back({"CrossoverAt3To12Frames" + at, hertz, 12, 3, 12, false, 0.25f});
        cases.push_back({"EveryParameterAt1To16Frames" + at, hertz, 16, 1, 16, true, 0.0158f});
    }
    for (const int32_t block : {1, 2, 4, 8})
        cases.push_back({"EveryParameterAt" + std::to_string(block) + "Frames48000", 48000, block, block,
                         block, true, 0.0158f});
    cases.push_back({"CrossoverAt3To12FramesOf512", 48000, 512, 3, 12, false, 0.25f});
    cases.push_back({"EveryParameterAt1To16FramesOf512", 48000, 512, 1, 16, true, 0.0158f});
    return cases;
}

class MultibandAutomation : public ::testing::TestWithParam<AutomationCase> {};

// Two seconds of noise through the effect as the host drives it, then a second of the last values held
// over silence: every sample finite and below +24 dBFS, the held silence dying away, no call allocating.
TEST_P(MultibandAutomation, TheHostGetsFiniteBoundedSound) {
    const AutomationCase& c = GetParam();
    audio::testing::HostedEffect<CMultibandEffect> hosted;
    hosted.make();
    hosted.start(c.announced, c.rate);
    ASSERT_TRUE(hosted.effect->isPrepared());
    const auto second = static_cast<int32_t>(c.rate);
    ChannelRows in(2, static_cast<size_t>(c.longest)), out(2, static_cast<size_t>(c.longest));
    uint32_t random = 4711u + static_cast<uint32_t>(c.rate) + static_cast<uint32_t>(c.announced);
    auto next = [&random] {
        random = random * 1664525u + 1013904223u;
        return static_cast<float>(random >> 8) / static_cast<float>(1 << 24);
    };
    audio::testing::AllocationCounter allocations;
    float heldStart = 0, heldEnd = 0;
    bool high = false;
    for (int32_t at = 0; at < 3 * second;) {
        const bool changing = at < 2 * second;
        const auto frames = std::min(
            c.shortest + static_cast<int32_t>(next() * static_cast<float>(c.longest - c.shortest + 1)),
            c.longest);
        for (auto& row : in.data)
            for (int32_t i = 0; i < frames; ++i)
                row[static_cast<size_t>(i)] = changing ? c.peak * (2.0f * next() - 1.0f) : 0.0f;
        allocations.start();
        if (changing && c.everyParameter) {
            for (int32_t p = 0; p < audio::kMultibandVstParameters; ++p) {
                const float pick = next();
                hosted.host.setParameter(p, pick < 0.1f ? 0.0f : pick < 0.2f ? 1.0f : next());
            }
        } else if (changing) {
            high = !high;
            hosted.host.setParameter(audio::kMultibandCrossover2, high ? 1.0f : 0.0f);
        }
        hosted.host.processReplacing(in.table(), out.table(), frames);
        allocations.stop();
        ASSERT_EQ(allocations.count(), 0) << c.name << ": the call at frame " << at << " allocated";
        for (size_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < frames; ++i) {
                const float v = out.data[ch][static_cast<size_t>(i)];
                ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < kCeiling)
                    << c.name << ": frame " << at + i << " of channel " << ch << " is " << v;
                if (!changing && at + i < 2 * second + second / 4)
                    heldStart = std::max(heldStart, std::fabs(v));
                if (at + i >= 3 * second - second / 4) heldEnd = std::max(heldEnd, std::fabs(v));
            }
        at += frames;
    }
    EXPECT_TRUE(heldEnd <= 0.1f * heldStart || heldEnd < 1e-4f * c.peak)
        << c.name << ": the held silence ends at " << heldEnd << " after starting at " << heldStart;
}

std::string CaseName(const ::testing::TestParamInfo<AutomationCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(HostSplits, MultibandAutomation, ::testing::ValuesIn(Cases()), CaseName);

} // namespace
