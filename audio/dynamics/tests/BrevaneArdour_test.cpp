// Brevane in a real host: Ardour's scanner reads the module, and Ardour's Lua interpreter plays a
// -10 dBFS square wave through it on a track with the compressor at -20 dB, ratio 4, and exports it;
// sox's stat reads the export 7.5 dB down, on the compressor's curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/framework/tests/AutomatedSession.h"
#include "outside/vst2/ArdourHosts.h"

namespace {

constexpr int kSessionRate = 48000;
constexpr int kSeconds = 4;

TEST(BrevaneArdour, ArdoursScannerReadsIt) {
    const std::string output =
        vst2::ScanBuiltModule(PLUGIN_BREVANE, BREVANE_FOR_LUA, CORVANE_SANITIZER_RUNTIME);
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    for (const char* field : {"name=\"Dynamics\"", "creator=\"Orvelle GmbH\"", "n_inputs=\"6\"",
                              "n_outputs=\"6\"", "can_process_replace=\"1\"", "has_editor=\"1\""})
        EXPECT_NE(output.find(field), std::string::npos) << field << "\n" << output;
}

// A square wave of exactly +-0.31623 (-10 dBFS, constant magnitude), 100 Hz.
std::string LuaSquare() {
    return vst2::LuaSourceScript("CorvaneSquare", "100 Hz square of 0.31623",
                                 "if (t % 480) < 240 then a[s] = 0.31623 else a[s] = -0.31623 end");
}

// The track with the square source and the effect (gate off; compressor threshold -20 dB in -60..0,
// ratio 4 in 1..20, as the host's normalised values), exported with the effect, then without.
std::string LuaSession(const std::string& home) {
    const long samples = static_cast<long>(kSeconds) * kSessionRate;
    return vst2::LuaSessionStart(home) + vst2::LuaSourceAndEffect("CorvaneSquare", "Dynamics") +
           R"lua(ARDOUR.LuaAPI.set_processor_param (effect, 0, 0)
ARDOUR.LuaAPI.set_processor_param (effect, 6, 40 / 60)
ARDOUR.LuaAPI.set_processor_param (effect, 7, 3 / 19)
)lua" + vst2::LuaExport(home, "wet", samples) +
           "effect:deactivate ()\n" + vst2::LuaExport(home, "dry", samples) + "print (\"done\")\n";
}

TEST(BrevaneArdour, ArdoursLuaHostCompressesOnTheCurve) {
    const vst2::LuaSessionRun run =
        vst2::RunLuaSession(BREVANE_FOR_LUA, "Brevane.so", "corvane_square.lua", LuaSquare(), LuaSession);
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
    // The dry export is the -10 dBFS square at the gain of the track's panner and master; the wet one
    // is judged against it.
    const double square = 20 * std::log10(dry);
    const double compressed = -10.0 + 20 * std::log10(wet / dry);
    std::printf("Ardour export: dry %.2f dBFS, compressed %.2f dB of a -10 dBFS square\n", square,
                compressed);
    EXPECT_NEAR(compressed, -17.50, 0.05);
}

// Every one of the 19 parameters automated for ten seconds in Ardour: a clean export, and memory that
// stays put.
TEST(BrevaneArdour, EveryParameterAutomatedForTenSecondsExportsCleanly) {
    audio::testing::ExpectAutomatedSessionClean(BREVANE_FOR_LUA, "Brevane.so", "Dynamics", 19);
}

} // namespace
