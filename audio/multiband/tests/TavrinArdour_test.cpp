// Tavrin in a real host: Ardour's scanner reads the module, and Ardour's Lua interpreter plays a 1 kHz
// sine through it with every band compressor transparent (threshold 0 dB, ratio 1) and exports it;
// sox's stat reads the export at the sine's level, and Ardour learns the effect's latency. Automated,
// and with its crossovers stepped in small cycles, it exports clean sound.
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

TEST(TavrinArdour, ArdoursScannerReadsIt) {
    const std::string output =
        vst2::ScanBuiltModule(PLUGIN_TAVRIN, TAVRIN_FOR_LUA, CORVANE_SANITIZER_RUNTIME);
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    for (const char* field : {"name=\"Multiband\"", "creator=\"Orvelle GmbH\"", "n_inputs=\"2\"",
                              "n_outputs=\"2\"", "can_process_replace=\"1\"", "has_editor=\"1\""})
        EXPECT_NE(output.find(field), std::string::npos) << field << "\n" << output;
}

// A 1 kHz sine of amplitude 0.5 on every channel.
std::string LuaSine() {
    return vst2::LuaSourceScript(
        "CorvaneSine", "1 kHz sine of 0.5",
        "a[s] = 0.5 * math.sin (2 * math.pi * 1000 * t / Session:nominal_sample_rate ())");
}

// The track with the sine source and the effect, every band's threshold at 0 dB (normalised 1 of
// -60..0) and ratio 1 (normalised 0 of 1..20), exported with the effect, then without.
std::string LuaSession(const std::string& home) {
    const long samples = static_cast<long>(kSeconds) * kSessionRate;
    std::string session = vst2::LuaSessionStart(home) + vst2::LuaSourceAndEffect("CorvaneSine", "Multiband") +
                          R"lua(for band = 0, 2 do
  ARDOUR.LuaAPI.set_processor_param (effect, 5 + 5 * band, 1)
  ARDOUR.LuaAPI.set_processor_param (effect, 6 + 5 * band, 0)
end
local ok, latency = pcall (function () return effect:signal_latency () end)
print ("latency", ok and latency or -1)
)lua";
    return session + vst2::LuaExport(home, "wet", samples) + "effect:deactivate ()\n" +
           vst2::LuaExport(home, "dry", samples) + "print (\"done\")\n";
}

TEST(TavrinArdour, IdentitySettingsLeaveTheSineAtItsLevel) {
    const vst2::LuaSessionRun run =
        vst2::RunLuaSession(TAVRIN_FOR_LUA, "Tavrin.so", "corvane_sine.lua", LuaSine(), LuaSession);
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
    // The latency Ardour read from the effect: L - 1 + 2 trunc(N / 2) + N at 48 kHz (L - 1 = 95) for
    // Ardour's block of N frames, a power of two.
    const size_t at = output.find("latency ");
    ASSERT_NE(at, std::string::npos) << output;
    const long latency = std::strtol(output.c_str() + at + 8, nullptr, 10);
    const long block = (latency - 95) / 2;
    EXPECT_EQ(95 + 2 * block, latency);
    EXPECT_GE(block, 32);
    EXPECT_EQ(block & (block - 1), 0) << latency;
    ASSERT_GT(wet, 0) << "sox must be installed and read the export";
    ASSERT_GT(dry, 0);
    EXPECT_NEAR(20 * std::log10(wet / dry), 0.0, 0.05);
}

// Every one of the 20 parameters automated for ten seconds in Ardour: a clean export, and memory that
// stays put.
TEST(TavrinArdour, EveryParameterAutomatedForTenSecondsExportsCleanly) {
    audio::testing::ExpectAutomatedSessionClean(TAVRIN_FOR_LUA, "Tavrin.so", "Multiband", 20);
}

// Both crossovers on stepped lines jumping between their ends every 16 samples (Ardour keeps no points
// closer than about 12), for a second in Ardour's cycles of 8 frames (its Dummy backend takes cycles down
// to one frame, but exports a second of them in minutes): the export is finite and bounded.
TEST(TavrinArdour, SteppedCrossoversInSmallCyclesExportFiniteSound) {
    audio::testing::ExpectSteppedSessionFinite(TAVRIN_FOR_LUA, "Tavrin.so", "Multiband",
                                               vst2::SteppedLines{{3, 4}, 16, 8}, 1.0);
}

} // namespace
