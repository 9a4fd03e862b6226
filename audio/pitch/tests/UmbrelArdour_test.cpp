// Umbrel in a real host: Ardour's scanner reads the module, and Ardour's Lua interpreter plays a
// 440 Hz sine through it on a track at +12 semitones (switch off) and exports it; sox's frequency
// statistics find 880 Hz within one bin, and the export is as long as the session asked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "audio/framework/tests/AutomatedSession.h"
#include "audio/pitch/tests/Signals.h"
#include "outside/vst2/ArdourHosts.h"

namespace {

constexpr int kSessionRate = 48000;
constexpr int kSeconds = 3;

TEST(UmbrelArdour, ArdoursScannerReadsIt) {
    const std::string output =
        vst2::ScanBuiltModule(PLUGIN_UMBREL, UMBREL_FOR_LUA, CORVANE_SANITIZER_RUNTIME);
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    for (const char* field : {"name=\"Pitch Shifter\"", "creator=\"Orvelle GmbH\"", "n_inputs=\"6\"",
                              "n_outputs=\"6\"", "can_process_replace=\"1\"", "has_editor=\"1\""})
        EXPECT_NE(output.find(field), std::string::npos) << field << "\n" << output;
}

// A 440 Hz sine of level 0.5 from the session's transport position.
std::string LuaSine() {
    return vst2::LuaSourceScript("CorvaneSine", "440 Hz sine of 0.5",
                                 "a[s] = 0.5 * math.sin (2 * math.pi * 440 * t / 48000)");
}

// The track with the sine source and the effect at +12 semitones (range -12..12, so normalised 1),
// fine tuning 0 (normalised 0.5) and the switch off, exported.
std::string LuaSession(const std::string& home) {
    const long samples = static_cast<long>(kSeconds) * kSessionRate;
    return vst2::LuaSessionStart(home) + vst2::LuaSourceAndEffect("CorvaneSine", "Pitch Shifter") +
           R"lua(ARDOUR.LuaAPI.set_processor_param (effect, 0, 1)
ARDOUR.LuaAPI.set_processor_param (effect, 1, 0.5)
ARDOUR.LuaAPI.set_processor_param (effect, 2, 0)
)lua" + vst2::LuaExport(home, "wet", samples) +
           "print (\"done\")\n";
}

// The frequency of sox's largest statistics bin of the first channel over half a second from 1 s on.
double SoxDominant(const std::string& wav) {
    const std::string report = wav + ".freq";
    const std::string command = "sox " + wav + " -n remix 1 trim 1 0.5 stat -freq 2>" + report;
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream text(report);
    std::stringstream whole;
    whole << text.rdbuf();
    return pitch_test::LargestBin(whole.str());
}

long SoxSamples(const std::string& wav) {
    const std::string report = wav + ".len";
    if (std::system(("soxi -s " + wav + " >" + report).c_str()) != 0) return -1;
    std::ifstream text(report);
    long samples = -1;
    text >> samples;
    return samples;
}

TEST(UmbrelArdour, ArdoursLuaHostHearsAnOctaveUp) {
    const vst2::LuaSessionRun run =
        vst2::RunLuaSession(UMBREL_FOR_LUA, "Umbrel.so", "corvane_sine.lua", LuaSine(), LuaSession);
    ASSERT_FALSE(run.home.empty());
    const std::filesystem::path home = run.home;
    const std::string& scan = run.scan;
    const std::string& output = run.output;
    const double dominant = SoxDominant((home / "out/wet.wav").string());
    const long samples = SoxSamples((home / "out/wet.wav").string());
    std::filesystem::remove_all(home);
    ASSERT_NE(scan.find("Found Plugin"), std::string::npos) << scan;
    for (const char* line : {"source false", "effect false", "export wet true"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    ASSERT_GT(dominant, 0) << "sox must be installed and read the export";
    // sox's bins are rate / 4096 wide (11.7 Hz at 48 kHz).
    EXPECT_NEAR(dominant, 880.0, kSessionRate / 4096.0);
    EXPECT_EQ(samples, static_cast<long>(kSeconds) * kSessionRate);
}

// Every one of the 3 parameters automated for ten seconds in Ardour: a clean export, and memory that
// stays put.
TEST(UmbrelArdour, EveryParameterAutomatedForTenSecondsExportsCleanly) {
    audio::testing::ExpectAutomatedSessionClean(UMBREL_FOR_LUA, "Umbrel.so", "Pitch Shifter", 3);
}

} // namespace
