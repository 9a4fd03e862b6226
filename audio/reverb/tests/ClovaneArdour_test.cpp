// Clovane in a real host: Ardour's scanner reads the module, and Ardour's Lua interpreter plays a
// 200 ms noise burst through it and exports the tail; sox's stat, read in 100 ms windows, finds the
// tail falling steadily at the rate of the plate's own impulse response (Schroeder integral). Automated,
// and with its dampings stepped in small cycles, it exports clean sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/framework/tests/AutomatedSession.h"
#include "audio/reverb/PlateReverb.h"
#include "outside/vst2/ArdourHosts.h"

namespace {

constexpr int kSessionRate = 48000;
constexpr int kSeconds = 4;
constexpr double kBurst = 0.2;

// The least-squares slope of y over x.
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The decay rate in dB per second of the plate's energy decay curve (backward integral of the
// squared impulse response) between -5 and -35 dB, with the settings the session gives the effect.
double ImpulseDecayRate() {
    audio::CPlateReverb plate(kSessionRate, 2, 2, 512);
    plate.setPreDelay(0);
    plate.setAbsorption(0.5f);
    plate.setSize(80);
    plate.setDensity(100);
    plate.setLowDamping(0);
    plate.setHighDamping(0);
    plate.setMix(100);
    const size_t n = static_cast<size_t>(kSeconds) * kSessionRate;
    std::vector<float> left(n, 0.0f), right(n, 0.0f), outLeft(n), outRight(n);
    left[0] = right[0] = 1.0f;
    for (size_t at = 0; at < n; at += 512) {
        float* in[] = {left.data() + at, right.data() + at};
        float* out[] = {outLeft.data() + at, outRight.data() + at};
        plate.process(in, out, 512);
    }
    std::vector<double> energy(n);
    double sum = 0;
    for (size_t i = n; i-- > 1;) {
        sum += static_cast<double>(outLeft[i]) * outLeft[i];
        energy[i] = sum;
    }
    std::vector<double> t, db;
    for (size_t i = 1; i < n; i += 48) {
        const double level = 10 * std::log10(energy[i] / energy[1]);
        if (level > -5 || level < -35) continue;
        t.push_back(static_cast<double>(i) / kSessionRate);
        db.push_back(level);
    }
    return Slope(t, db);
}

TEST(ClovaneArdour, ArdoursScannerReadsIt) {
    const std::string output =
        vst2::ScanBuiltModule(PLUGIN_CLOVANE, CLOVANE_FOR_LUA, CORVANE_SANITIZER_RUNTIME);
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    for (const char* field : {"name=\"Reverb\"", "creator=\"Orvelle GmbH\"", "n_inputs=\"2\"",
                              "n_outputs=\"2\"", "can_process_replace=\"1\""})
        EXPECT_NE(output.find(field), std::string::npos) << field << "\n" << output;
}

// Noise of 0.25 for the first 200 ms of the session, then silence.
std::string LuaBurst() {
    return vst2::LuaSourceScript("CorvaneBurst", "200 ms noise burst",
                                 "if t < 9600 then a[s] = 0.5 * math.random () - 0.25 else a[s] = 0 end");
}

// The effect as the host's normalised values of the skin's ranges: no pre-delay, absorption 0.5,
// size 80 %, density 100 %, no damping, mix 100 %.
std::string LuaSession(const std::string& home) {
    const long samples = static_cast<long>(kSeconds) * kSessionRate;
    return vst2::LuaSessionStart(home) + vst2::LuaSourceAndEffect("CorvaneBurst", "Reverb") +
           R"lua(local values = {0, 0.5, 0.8, 1, 1, 1, 1}
for i, v in ipairs (values) do ARDOUR.LuaAPI.set_processor_param (effect, i - 1, v) end
)lua" + vst2::LuaExport(home, "wet", samples) +
           "print (\"done\")\n";
}

TEST(ClovaneArdour, ArdoursExportedTailFallsAtTheImpulseResponsesRate) {
    const double expected = ImpulseDecayRate();
    ASSERT_LT(expected, -5.0);
    const vst2::LuaSessionRun run =
        vst2::RunLuaSession(CLOVANE_FOR_LUA, "Clovane.so", "corvane_burst.lua", LuaBurst(), LuaSession);
    ASSERT_FALSE(run.home.empty());
    const std::filesystem::path home = run.home;
    const std::string& scan = run.scan;
    const std::string& output = run.output;
    const std::string wav = (home / "out/wet.wav").string();
    // Windows of 100 ms from 100 ms after the burst, while the tail stays within 40 dB of the first.
    std::vector<double> t, db;
    for (double start = kBurst + 0.1; start + 0.1 <= kSeconds; start += 0.1) {
        const double rms = vst2::SoxRms(wav, start, 0.1);
        ASSERT_GT(rms, 0) << "sox must be installed and read the export at " << start;
        const double level = 20 * std::log10(rms);
        if (!db.empty() && level < db.front() - 40) break;
        t.push_back(start);
        db.push_back(level);
    }
    std::filesystem::remove_all(home);
    ASSERT_NE(scan.find("Found Plugin"), std::string::npos) << scan;
    for (const char* line : {"source false", "effect false", "export wet true"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    ASSERT_GE(t.size(), 5u);
    for (size_t i = 1; i < db.size(); ++i) EXPECT_LT(db[i], db[i - 1]) << "window at " << t[i] << " s";
    const double measured = Slope(t, db);
    std::printf("Ardour export: tail %.1f dB/s, impulse response %.1f dB/s\n", measured, expected);
    EXPECT_NEAR(measured, expected, std::fabs(expected) * 0.1);
}

// Every one of the 7 parameters automated for ten seconds in Ardour: a clean export, and memory that
// stays put.
TEST(ClovaneArdour, EveryParameterAutomatedForTenSecondsExportsCleanly) {
    audio::testing::ExpectAutomatedSessionClean(CLOVANE_FOR_LUA, "Clovane.so", "Reverb", 7);
}

// Both dampings on stepped lines jumping between their ends every 16 samples (Ardour keeps no points
// closer than about 12), for a second in Ardour's cycles of 8 frames: the export is finite and bounded.
TEST(ClovaneArdour, SteppedDampingsInSmallCyclesExportFiniteSound) {
    audio::testing::ExpectSteppedSessionFinite(CLOVANE_FOR_LUA, "Clovane.so", "Reverb",
                                               vst2::SteppedLines{{4, 5}, 16, 8}, 1.0);
}

} // namespace
