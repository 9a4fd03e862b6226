// Brevane in a real host: Ardour's scanner reads the module, and Ardour's Lua interpreter plays a
// -10 dBFS square wave through it on a track with the compressor at -20 dB, ratio 4, and exports it;
// sox's stat reads the export 7.5 dB down, on the compressor's curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "outside/vst2/ArdourHosts.h"

namespace {

constexpr int kSessionRate = 48000;
constexpr int kSeconds = 4;

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_THREAD_SANITIZER 1
#endif
#endif

TEST(BrevaneArdour, ArdoursScannerReadsIt) {
    vst2::ArdourRun run;
    run.home = vst2::MakeTemporaryFolder();
    ASSERT_FALSE(run.home.empty());
#ifdef CORVANE_THREAD_SANITIZER
    // The scanner crashes with the ThreadSanitizer runtime preloaded: it reads the module's copy built
    // without sanitizers.
    const std::string module = BREVANE_FOR_LUA;
#else
    run.preload = CORVANE_SANITIZER_RUNTIME;
    const std::string module = PLUGIN_BREVANE;
#endif
    const std::string output = vst2::ScanWithArdour(module, run);
    std::filesystem::remove_all(run.home);
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    for (const char* field : {"name=\"Dynamics\"", "creator=\"Orvelle GmbH\"", "n_inputs=\"6\"",
                              "n_outputs=\"6\"", "can_process_replace=\"1\"", "has_editor=\"1\""})
        EXPECT_NE(output.find(field), std::string::npos) << field << "\n" << output;
}

// A square wave of exactly +-0.31623 (-10 dBFS, constant magnitude), 100 Hz.
constexpr char kLuaSquare[] =
    R"lua(ardour { ["type"] = "dsp", name = "CorvaneSquare", category = "Utility", license = "MIT",
  author = "Corvane", description = [[100 Hz square of 0.31623]] }
function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
function dsp_run (ins, outs, n)
  local a = {}
  local t = Session:transport_sample ()
  for s = 1, n do
    if (t % 480) < 240 then a[s] = 0.31623 else a[s] = -0.31623 end
    t = t + 1
  end
  for c = 1, #outs do outs[c]:set_table (a, n) end
end
)lua";

// The track with the square source and the effect (gate off; compressor threshold -20 dB in -60..0,
// ratio 4 in 1..20, as the host's normalised values), exported with the effect, then without.
std::string LuaSession(const std::string& home) {
    const long samples = static_cast<long>(kSeconds) * kSessionRate;
    return vst2::LuaSessionStart(home) +
           R"lua(local source = ARDOUR.LuaAPI.new_luaproc (s, "CorvaneSquare")
print ("source", source:isnil ())
track:add_processor_by_index (source, 0, nil, true)
local effect = ARDOUR.LuaAPI.new_plugin (s, "Dynamics", ARDOUR.PluginType.LXVST, "")
print ("effect", effect:isnil ())
track:add_processor_by_index (effect, 1, nil, true)
ARDOUR.LuaAPI.set_processor_param (effect, 0, 0)
ARDOUR.LuaAPI.set_processor_param (effect, 6, 40 / 60)
ARDOUR.LuaAPI.set_processor_param (effect, 7, 3 / 19)
)lua" + vst2::LuaExport(home, "wet", samples) +
           "effect:deactivate ()\n" + vst2::LuaExport(home, "dry", samples) + "print (\"done\")\n";
}

// sox's "RMS amplitude" of the first channel of an export from its second second on; -1 without one.
double SoxRms(const std::string& wav) {
    const std::string report = wav + ".stat";
    const std::string command = "sox " + wav + " -n remix 1 trim 1 stat 2>" + report;
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream text(report);
    std::string line;
    while (std::getline(text, line))
        if (line.rfind("RMS     amplitude:", 0) == 0) return std::stod(line.substr(18));
    return -1;
}

TEST(BrevaneArdour, ArdoursLuaHostCompressesOnTheCurve) {
    std::string module;
    const vst2::ArdourRun ardour =
        vst2::MakeLuaHome(BREVANE_FOR_LUA, "Brevane.so", "corvane_square.lua", kLuaSquare, &module);
    ASSERT_FALSE(ardour.home.empty());
    const std::filesystem::path home = ardour.home;
    std::ofstream(home / "session.lua") << LuaSession(ardour.home);

    const std::string scan = vst2::ScanWithArdour(module, ardour);
    const std::string output = vst2::RunArdourLua((home / "session.lua").string(), ardour, "done\n");
    const double wet = SoxRms((home / "out/wet.wav").string());
    const double dry = SoxRms((home / "out/dry.wav").string());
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

} // namespace
