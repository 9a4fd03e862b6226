// Debian's Ardour as an outside host: package look-up and the child programs.
#include "outside/vst2/ArdourHosts.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace vst2 {

std::string PackageFile(const char* package, const char* name) {
    const std::string command = std::string("dpkg -L ") + package + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string found;
    char line[4096];
    const std::string suffix = std::string("/") + name + "\n";
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string path = line;
        if (found.empty() && path.size() > suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            found = path.substr(0, path.size() - 1);
    }
    pclose(pipe);
    return found;
}

std::string MakeTemporaryFolder() {
    char folder[] = "/tmp/corvane-vst-XXXXXX";
    return mkdtemp(folder) != nullptr ? folder : "";
}

ArdourRun MakeLuaHome(const std::string& module, const std::string& moduleFile, const std::string& scriptFile,
                      const std::string& script, std::string* copiedModule) {
    ArdourRun run;
    run.home = MakeTemporaryFolder();
    if (run.home.empty()) return run;
    const std::filesystem::path home = run.home;
    run.pluginPath = run.home + "/vst";
    std::error_code error;
    std::filesystem::create_directories(home / ".config/ardour7/scripts", error);
    std::filesystem::create_directories(home / "out", error);
    std::filesystem::create_directories(run.pluginPath, error);
    const std::filesystem::path copy = std::filesystem::path(run.pluginPath) / moduleFile;
    std::filesystem::copy_file(module, copy, error);
    if (!error)
        std::filesystem::last_write_time(
            copy, std::filesystem::last_write_time(copy) - std::chrono::hours(24), error);
    std::ofstream(home / ".config/ardour7/scripts" / scriptFile) << script;
    if (copiedModule != nullptr) *copiedModule = copy.string();
    return run;
}

namespace {

// The note RunUntil appends when the child ended by a signal before the marker.
constexpr const char* kEndedBySignal = " ended before its last line, signal ";

} // namespace

std::string RunUntil(const std::vector<std::string>& arguments, const ArdourRun& run,
                     const std::string& marker) {
    if (arguments.empty()) return {};
    std::vector<std::string> environment = {"HOME=" + run.home, "ASAN_OPTIONS=detect_leaks=0"};
    const std::string folder = arguments[0].substr(0, arguments[0].rfind('/'));
    environment.push_back("LD_LIBRARY_PATH=" + folder);
    if (!run.preload.empty()) environment.push_back("LD_PRELOAD=" + run.preload);
    if (!run.pluginPath.empty()) environment.push_back("LXVST_PATH=" + run.pluginPath);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        const std::string key = text.substr(0, text.find('=') + 1);
        if (key != "HOME=" && key != "ASAN_OPTIONS=" && key != "LD_LIBRARY_PATH=" && key != "LD_PRELOAD=" &&
            key != "LXVST_PATH=")
            environment.push_back(text);
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "pipe failed";
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    if (!run.home.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.home.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return "spawn failed";
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, static_cast<size_t>(got));
        if (output.find(marker) != std::string::npos) break;
    }
    close(pipeFds[0]);
    const bool marked = output.find(marker) != std::string::npos;
    int status = 0;
    pid_t ended = 0;
    // A child whose output ended before the marker is ending: given a second to do so, its status says
    // how (one that hangs in an exit handler is stopped as after the marker).
    for (int tries = 0; !marked && ended == 0 && tries < 100; ++tries) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) usleep(10000);
    }
    if (ended != child) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    if (!marked && ended == child && WIFEXITED(status))
        output += "\n[" + arguments[0] + " ended before its last line, exit status " +
                  std::to_string(WEXITSTATUS(status)) + "]\n";
    else if (!marked && ended == child && WIFSIGNALED(status))
        output += "\n[" + arguments[0] + kEndedBySignal + std::to_string(WTERMSIG(status)) + "]\n";
    else if (!marked)
        output += "\n[" + arguments[0] + " ended its output before its last line and was stopped]\n";
    return output;
}

std::string ScanWithArdour(const std::string& module, const ArdourRun& run) {
    const std::string scanner = PackageFile("ardour", "ardour-vst-scanner");
    if (scanner.empty()) return "ardour-vst-scanner is not installed";
    return RunUntil({scanner, "-f", "-v", module}, run, "Saved VST2 plugin cache");
}

std::string ScanBuiltModule(const std::string& module, const std::string& plainModule,
                            const std::string& sanitizerRuntime) {
    ArdourRun run;
    run.home = MakeTemporaryFolder();
    if (run.home.empty()) return "no temporary folder";
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    (void)module;
    (void)sanitizerRuntime;
    const std::string output = ScanWithArdour(plainModule, run);
#define CORVANE_SCAN_DONE 1
#endif
#endif
#ifndef CORVANE_SCAN_DONE
    (void)plainModule;
    run.preload = sanitizerRuntime;
    const std::string output = ScanWithArdour(module, run);
#endif
#undef CORVANE_SCAN_DONE
    std::error_code error;
    std::filesystem::remove_all(run.home, error);
    return output;
}

std::string RunArdourLua(const std::string& script, const ArdourRun& run, const std::string& marker) {
    const std::string lua = PackageFile("ardour", "ardour7-lua");
    if (lua.empty()) return "ardour7-lua is not installed";
    // On a busy machine Ardour's interpreter now and then corrupts its own heap and dies of it (in malloc
    // or free, during or after an export; as often with no plug-in on the track at all). Such a run is
    // made again, twice at most, on a fresh session folder and exports; the answer is the last run's
    // output after a line for each run that died.
    std::string died;
    for (int run_count = 1;; ++run_count) {
        const std::string output = RunUntil({lua, script}, run, marker);
        const size_t signal = output.rfind(kEndedBySignal);
        if (signal == std::string::npos || output.find(marker) != std::string::npos || run_count == 3)
            return died + output;
        const size_t line = output.rfind('[', signal);
        died += output.substr(line, output.find('\n', signal) - line) + " (run again)\n";
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(run.home) / "session", error);
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(run.home) / "out", error))
            std::filesystem::remove(entry.path(), error);
    }
}

std::string LuaSessionStart(const std::string& home) {
    return "io.stdout:setvbuf (\"no\")\n"
           "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
           "AudioEngine:set_device_name (\"Silence\")\n"
           "AudioEngine:start (false)\n"
           "local s = create_session (\"" +
           home +
           "/session\", \"session\", 48000)\n"
           "local track = s:new_audio_track (1, 1, nil, 1, \"t\", ARDOUR.PresentationInfo.max_order, "
           "ARDOUR.TrackMode.Normal, true):front ()\n";
}

std::string LuaSourceScript(const std::string& name, const std::string& description,
                            const std::string& statement) {
    return "ardour { [\"type\"] = \"dsp\", name = \"" + name +
           "\", category = \"Utility\", license = \"MIT\",\n"
           "  author = \"Corvane\", description = [[" +
           description +
           "]] }\n"
           "function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end\n"
           "function dsp_run (ins, outs, n)\n"
           "  local a = {}\n"
           "  local t = Session:transport_sample ()\n"
           "  for s = 1, n do\n"
           "    " +
           statement +
           "\n"
           "    t = t + 1\n"
           "  end\n"
           "  for c = 1, #outs do outs[c]:set_table (a, n) end\n"
           "end\n";
}

std::string LuaSourceAndEffect(const std::string& source, const std::string& effect) {
    return "local source = ARDOUR.LuaAPI.new_luaproc (s, \"" + source +
           "\")\n"
           "print (\"source\", source:isnil ())\n"
           "track:add_processor_by_index (source, 0, nil, true)\n"
           "local effect = ARDOUR.LuaAPI.new_plugin (s, \"" +
           effect +
           "\", ARDOUR.PluginType.LXVST, \"\")\n"
           "print (\"effect\", effect:isnil ())\n"
           "track:add_processor_by_index (effect, 1, nil, true)\n";
}

LuaSessionRun RunLuaSession(const std::string& module, const std::string& moduleFile,
                            const std::string& scriptFile, const std::string& script,
                            std::string (*session)(const std::string& home)) {
    LuaSessionRun result;
    std::string copied;
    const ArdourRun ardour = MakeLuaHome(module, moduleFile, scriptFile, script, &copied);
    result.home = ardour.home;
    if (result.home.empty()) return result;
    const std::filesystem::path home = result.home;
    std::ofstream(home / "session.lua") << session(result.home);
    result.scan = ScanWithArdour(copied, ardour);
    result.output = RunArdourLua((home / "session.lua").string(), ardour, "done\n");
    return result;
}

std::string LuaExport(const std::string& home, const std::string& name, long samples) {
    return "do\n"
           "  local export = s:simple_export ()\n"
           "  export:set_folder (\"" +
           home + "/out\")\n  export:set_name (\"" + name + "\")\n  export:set_range (0, " +
           std::to_string(samples) +
           ")\n"
           "  export:set_preset (\"75969a1c-3133-4694-864b-a1fa50e43348\")\n"
           "  print (\"export " +
           name + "\", export:run_export ())\nend\n";
}

namespace {

// The RMS amplitude of the first channel from sox's stat over the trim arguments' range.
double SoxStatRms(const std::string& wav, const std::string& trim, const std::string& report) {
    const std::string command = "sox " + wav + " -n remix 1 trim " + trim + " stat 2>" + report;
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream text(report);
    std::string line;
    while (std::getline(text, line))
        if (line.rfind("RMS     amplitude:", 0) == 0) return std::stod(line.substr(18));
    return -1;
}

} // namespace

double SoxRms(const std::string& wav) {
    return SoxStatRms(wav, "1", wav + ".stat");
}

double SoxRms(const std::string& wav, double start, double length) {
    char trim[64];
    std::snprintf(trim, sizeof trim, "%.6f %.6f", start, length);
    return SoxStatRms(wav, trim, wav + ".window.stat");
}

} // namespace vst2
