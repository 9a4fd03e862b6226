// Yarnel in a real host: Ardour's scanner reads the module, and Ardour's Lua interpreter plays a
// 1 kHz sine through it with one mid band at 1 kHz, +6 dB, one octave, and exports it; sox's stat
// reads the export 6.00 dB above the same track without the effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "audio/framework/tests/AutomatedSession.h"
#include "outside/vst2/ArdourHosts.h"

namespace {

constexpr int kSessionRate = 48000;
constexpr int kSeconds = 4;

TEST(YarnelArdour, ArdoursScannerReadsIt) {
    const std::string output =
        vst2::ScanBuiltModule(PLUGIN_YARNEL, YARNEL_FOR_LUA, CORVANE_SANITIZER_RUNTIME);
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    for (const char* field : {"name=\"EQ\"", "creator=\"Orvelle GmbH\"", "n_inputs=\"1\"", "n_outputs=\"1\"",
                              "can_process_replace=\"1\"", "has_editor=\"1\""})
        EXPECT_NE(output.find(field), std::string::npos) << field << "\n" << output;
}

std::string LuaSine() {
    return vst2::LuaSourceScript("CorvaneSine", "1 kHz sine of 0.25",
                                 "a[s] = 0.25 * math.sin (2 * math.pi * 1000 * t / 48000)");
}

// The effect as the host's normalised values of the skin's ranges: every band off but mid 1, output
// gain 0 dB in -20..20, mid 1 at 1000 Hz in 20..20000, +6 dB in -20..20, 1 octave in 0.1..10.
std::string LuaSession(const std::string& home) {
    const long samples = static_cast<long>(kSeconds) * kSessionRate;
    return vst2::LuaSessionStart(home) + vst2::LuaSourceAndEffect("CorvaneSine", "EQ") +
           R"lua(for _, off in ipairs ({1, 9, 13, 17}) do ARDOUR.LuaAPI.set_processor_param (effect, off, 0) end
ARDOUR.LuaAPI.set_processor_param (effect, 0, 0.5)
ARDOUR.LuaAPI.set_processor_param (effect, 5, 1)
ARDOUR.LuaAPI.set_processor_param (effect, 6, 980 / 19980)
ARDOUR.LuaAPI.set_processor_param (effect, 7, 26 / 40)
ARDOUR.LuaAPI.set_processor_param (effect, 8, 0.9 / 9.9)
)lua" + vst2::LuaExport(home, "wet", samples) +
           "effect:deactivate ()\n" + vst2::LuaExport(home, "dry", samples) + "print (\"done\")\n";
}

TEST(YarnelArdour, ArdoursLuaHostRaisesTheMidBandsCentre) {
    const vst2::LuaSessionRun run =
        vst2::RunLuaSession(YARNEL_FOR_LUA, "Yarnel.so", "corvane_sine.lua", LuaSine(), LuaSession);
    ASSERT_FALSE(run.home.empty());
    const std::filesystem::path home = run.home;
    const std::string& scan = run.scan;
    const std::string& output = run.output;
    const double wet = vst2::SoxRms((home / "out/wet.wav").string());
    const double dry = vst2::SoxRms((home / "out/dry.wav").string());
    std::filesystem::remove_all(home);
    ASSERT_NE(scan.find("Found Plugin"), std::string::npos) << scan;
    for (const char* line : {"source false", "effect false", "export wet true", "export dry true"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    ASSERT_GT(wet, 0) << "sox must be installed and read the export";
    ASSERT_GT(dry, 0);
    const double gain = 20 * std::log10(wet / dry);
    std::printf("Ardour export: the 1 kHz sine %.3f dB up\n", gain);
    EXPECT_NEAR(gain, 6.0, 0.05);
}

// Every one of the 21 parameters automated for ten seconds in Ardour: a clean export and memory that
// stays put. The band switches and modes act at once, as the effect's design has them (a section
// switched in starts from cleared states, the output gain moves at the next sub-block): switched
// over their whole range with their bands boosted they make jumps over -20 dBFS, which are printed.
// With the switches held, every other parameter automated makes no click.
TEST(YarnelArdour, EveryParameterAutomatedForTenSecondsExportsCleanly) {
    audio::testing::ExpectAutomatedSessionClean(YARNEL_FOR_LUA, "Yarnel.so", "EQ", 21, {}, false);
    audio::testing::ExpectAutomatedSessionClean(YARNEL_FOR_LUA, "Yarnel.so", "EQ", 21,
                                                {1, 4, 5, 9, 13, 17, 20});
}

} // namespace
