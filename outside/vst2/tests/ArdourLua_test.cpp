// The stand-in's halving effect in Debian's Ardour: scanned by its plug-in scanner, then run on a
// mono track after a 0.25 sine of a Lua DSP source and exported; sox measures the exported file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "outside/vst2/ArdourHosts.h"

namespace {

constexpr char kSine[] =
    R"lua(ardour { ["type"] = "dsp", name = "CorvaneSine", category = "Utility", license = "MIT",
  author = "Corvane", description = [[0.25 sine of 441 Hz]] }
function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
local rate = 48000
local phase = 0
function dsp_init (r) rate = r end
function dsp_run (ins, outs, n)
  local a = {}
  for s = 1, n do
    phase = phase + 441 / rate
    a[s] = 0.25 * math.sin (phase * 2 * math.pi)
  end
  for c = 1, #outs do outs[c]:set_table (a, n) end
end
)lua";

// A session with a mono track, the sine and the effect on it, and one second exported.
std::string Script(const std::string& home) {
    return vst2::LuaSessionStart(home) + R"lua(local sine = ARDOUR.LuaAPI.new_luaproc (s, "CorvaneSine")
print ("sine", sine:isnil ())
track:add_processor_by_index (sine, 0, nil, true)
local effect = ARDOUR.LuaAPI.new_plugin (s, "Halving", ARDOUR.PluginType.LXVST, "")
print ("effect", effect:isnil ())
track:add_processor_by_index (effect, 1, nil, true)
)lua" + vst2::LuaExport(home, "probe", 48000) +
           "print (\"done\")\n";
}

std::string Read(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) output += line;
    pclose(pipe);
    return output;
}

TEST(ArdourLua, HalvesASineOnATrack) {
    vst2::ArdourRun run;
    run.home = vst2::MakeTemporaryFolder();
    ASSERT_FALSE(run.home.empty());
    run.pluginPath = run.home + "/vst";
    const std::string module = run.pluginPath + "/Halving.so";
    ASSERT_EQ(std::system(("mkdir -p " + run.home + "/.config/ardour7/scripts " + run.home + "/out " +
                           run.pluginPath + " && cp " + HALVING_FOR_LUA + " " + module +
                           // Ardour takes a cache record older than its module (to the second) for stale.
                           " && touch -d '2020-01-01 00:00:00' " + module)
                              .c_str()),
              0);
    std::ofstream(run.home + "/.config/ardour7/scripts/corvane_sine.lua") << kSine;
    std::ofstream(run.home + "/run.lua") << Script(run.home);

    const std::string scan = vst2::ScanWithArdour(module, run);
    ASSERT_NE(scan.find("Found Plugin"), std::string::npos) << scan;
    const std::string output = vst2::RunArdourLua(run.home + "/run.lua", run, "done\n");
    EXPECT_NE(output.find("sine false"), std::string::npos) << output;
    EXPECT_NE(output.find("effect false"), std::string::npos) << output;
    EXPECT_NE(output.find("export probe true"), std::string::npos) << output;
    const std::string stat = Read("sox " + run.home + "/out/probe.wav -n stat 2>&1");
    std::system(("rm -rf " + run.home).c_str());
    const size_t at = stat.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat;
    const double peak = std::atof(stat.c_str() + at + std::strlen("Maximum amplitude:"));
    EXPECT_NEAR(peak, 0.125, 0.001) << stat;
}

} // namespace
