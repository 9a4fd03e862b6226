// What every effect's test program asks of its effect in Debian's Ardour: a session whose every
// parameter is automated for ten seconds exports a file with no sample that is no number, no click over
// -20 dBFS (a jump of the signal beyond its own curve, measured by the second difference: the sine the
// session plays bends by 0.00002 a sample, and a 40 dB boost of it by 0.002), and the interpreter's
// memory after the export within 64 MB of what it was before; and a session whose named parameters
// follow stepped lines, jumping end to end at every few samples in small cycles, exports only finite
// samples below +24 dBFS.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outside/vst2/ArdourHosts.h"

namespace audio::testing {

inline constexpr int kAutomatedSeconds = 10;

// The session over the module's copy made for Ardour's interpreter, its export judged; the held
// parameters keep their values, and without judgeClicks the largest jump is printed instead of held to
// -20 dBFS.
inline void ExpectAutomatedSessionClean(const std::string& module, const std::string& moduleFile,
                                        const std::string& effect, int parameters,
                                        const std::vector<int>& held = {}, bool judgeClicks = true) {
    const vst2::AutomationRun run =
        vst2::RunAutomatedSession(module, moduleFile, effect, kAutomatedSeconds, held);
    ASSERT_NE(run.scan.find("Found Plugin"), std::string::npos) << run.scan;
    for (const char* line : {"effect false", "export automated true"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    EXPECT_EQ(run.parameters, parameters) << run.output;
    ASSERT_GT(run.channels, 0) << "the export is no 32-bit float WAV\n" << run.output;
    const auto channels = static_cast<size_t>(run.channels);
    ASSERT_EQ(run.samples.size(), static_cast<size_t>(kAutomatedSeconds) * 48000 * channels);
    float largest = 0;
    size_t at = 0;
    for (size_t i = 0; i < run.samples.size(); ++i) {
        ASSERT_TRUE(std::isfinite(run.samples[i]))
            << "sample " << i / channels << " of channel " << i % channels;
        if (i < 2 * channels) continue;
        const float bend =
            std::fabs(run.samples[i] - 2 * run.samples[i - channels] + run.samples[i - 2 * channels]);
        if (bend > largest) largest = bend, at = i;
    }
    const double seconds = static_cast<double>(at / channels) / 48000;
    if (judgeClicks)
        EXPECT_LT(largest, 0.1f) << "a click at " << seconds << " s, channel " << at % channels;
    else
        std::printf("%s: the largest jump %.3f at %.3f s\n", effect.c_str(), static_cast<double>(largest),
                    seconds);
    ASSERT_GT(run.residentBefore, 0) << run.output;
    ASSERT_GT(run.residentAfter, 0) << run.output;
    EXPECT_LT(run.residentAfter - run.residentBefore, 64 * 1024) << "kB grown during the export";
}

// The stepped session of the lines over the module's copy for Ardour's interpreter, seconds long: every
// line holds a point at every step, and every exported sample is finite and below +24 dBFS.
inline void ExpectSteppedSessionFinite(const std::string& module, const std::string& moduleFile,
                                       const std::string& effect, const vst2::SteppedLines& lines,
                                       double seconds) {
    const vst2::AutomationRun run = vst2::RunSteppedSession(module, moduleFile, effect, seconds, lines);
    ASSERT_NE(run.scan.find("Found Plugin"), std::string::npos) << run.scan;
    for (const char* line : {"effect false", "export stepped true"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    const auto samples = static_cast<long>(seconds * 48000);
    for (const int index : lines.parameters) {
        const std::string key = "stepped " + std::to_string(index) + " ";
        const size_t at = run.output.find(key);
        ASSERT_NE(at, std::string::npos) << key << "\n" << run.output;
        EXPECT_GE(std::strtol(run.output.c_str() + at + key.size(), nullptr, 10), samples / lines.stepFrames)
            << "the line of parameter " << index << " keeps every step";
    }
    ASSERT_GT(run.channels, 0) << "the export is no 32-bit float WAV\n" << run.output;
    const auto channels = static_cast<size_t>(run.channels);
    ASSERT_EQ(run.samples.size(), static_cast<size_t>(samples) * channels);
    for (size_t i = 0; i < run.samples.size(); ++i)
        ASSERT_TRUE(std::isfinite(run.samples[i]) && std::fabs(run.samples[i]) < 15.848932f)
            << "sample " << i / channels << " of channel " << i % channels << " is " << run.samples[i];
}

} // namespace audio::testing
