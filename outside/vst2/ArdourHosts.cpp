// Debian's Ardour as an outside host: package look-up and the child programs.
#include "outside/vst2/ArdourHosts.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// Runs Ardour's own programs as child processes on a VST module and hands back what they printed,
// the samples they exported or a loudness measured with sox. A temporary folder serves as the
// child's HOME and holds the module copy, the scripts, the session and the exports. RunUntil does
// the process work; the scan and Lua functions above it find the program in the installed package
// and choose the text that marks success. The Lua helpers return fragments of one script that
// share the variables s, track and effect, so LuaSessionStart must come first, LuaSourceAndEffect
// next and the exports after them. A module is scanned before the session that loads it runs.
extern char** environ;

namespace vst2 {

// Answers the first path the package lists whose last component is exactly name, or an empty
// string when dpkg knows no such file or the pipe can't be opened. The package name goes into a
// shell command as it stands, so it has to be a plain word.
std::string PackageFile(const char* package, const char* name) {
    const std::string command = std::string("dpkg -L ") + package + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string found;
    char line[4096];
    // The slash and the newline anchor the match at both ends: for the name "tool" the line
    // "/usr/lib/x/tool" matches, while "/usr/lib/x/mytool" and "/usr/lib/x/tool.txt" do not.
    const std::string suffix = std::string("/") + name + "\n";
    // Reading goes on after a match so that dpkg can write its whole list and finish before pclose
    // waits for it.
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
    // mkdtemp writes the chosen letters over the X's, so this has to be a writable array and not a
    // pointer to a literal. Failure gives an empty string, which the callers test.
    char folder[] = "/tmp/corvane-vst-XXXXXX";
    return mkdtemp(folder) != nullptr ? folder : "";
}

// Builds the home a Lua session needs: Ardour's script folder, an "out" folder for exports and a
// plug-in folder with a copy of the module. An empty home in the answer means that no folder could
// be made, and copiedModule is then left as it was.
ArdourRun MakeLuaHome(const std::string& module, const std::string& moduleFile, const std::string& scriptFile,
                      const std::string& script, std::string* copiedModule) {
    ArdourRun run;
    run.home = MakeTemporaryFolder();
    if (run.home.empty()) return run;
    const std::filesystem::path home = run.home;
    run.pluginPath = run.home + "/vst";
    // Each call overwrites this code, so the test further down sees the result of copy_file alone.
    // The copy's time is set back only when there is a copy; files written later in the run are
    // then newer than the module.
    std::error_code error;
    std::filesystem::create_directories(home / ".config/ardour7/scripts", error);
    std::filesystem::create_directories(home / "out", error);
    std::filesystem::create_directories(run.pluginPath, error);
    const std::filesystem::path copy = std::filesystem::path(run.pluginPath) / moduleFile;
    std::filesystem::copy_file(module, copy, error);
    if (!error)
        std::filesystem::last_write_time(
            copy, std::filesystem::last_write_time(copy) - std::chrono::hours(24), error);
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk before a child is started.
    std::ofstream(home / ".config/ardour7/scripts" / scriptFile) << script;
    if (copiedModule != nullptr) *copiedModule = copy.string();
    return run;
}

namespace {

// The note RunUntil appends when the child ended by a signal before the marker.
constexpr const char* kEndedBySignal = " ended before its last line, signal ";
// The note it appends when the child printed nothing for kSilentSeconds before the marker (Ardour's
// interpreter now and then hangs in its allocator's lock, as it otherwise dies in it) and was stopped.
constexpr const char* kFellSilent = " fell silent before its last line and was stopped";
// Counted afresh for each wait for output, not for the whole run: a child that prints something
// every minute may run for as long as it likes.
constexpr int kSilentSeconds = 120;

} // namespace

// Starts arguments[0] with the home as HOME and working folder, and collects its standard output
// and error until the marker appears, the output ends or the child falls silent. In each case the
// child is reaped before the answer is given. Without the marker a bracketed note on how the child
// ended closes the output; RunArdourLua searches for the wording of two of these notes, so they
// must keep their form. arguments[0] needs a full path, since posix_spawn does not search PATH.
std::string RunUntil(const std::vector<std::string>& arguments, const ArdourRun& run,
                     const std::string& marker) {
    if (arguments.empty()) return {};
    std::vector<std::string> environment = {"HOME=" + run.home, "ASAN_OPTIONS=detect_leaks=0"};
    // The program's own folder becomes the library path: "/usr/lib/x/tool" gives "/usr/lib/x".
    const std::string folder = arguments[0].substr(0, arguments[0].rfind('/'));
    environment.push_back("LD_LIBRARY_PATH=" + folder);
    if (!run.preload.empty()) environment.push_back("LD_PRELOAD=" + run.preload);
    if (!run.pluginPath.empty()) environment.push_back("LXVST_PATH=" + run.pluginPath);
    // Everything else is inherited. The five names set here are filtered out even when no value
    // was pushed for them, so the caller's own LD_PRELOAD or LXVST_PATH does not reach the child,
    // and no name occurs twice.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        // The key keeps its "=", so HOMEPAGE=x is not taken for HOME. An entry without "=" gives
        // an empty key and is passed on.
        const std::string key = text.substr(0, text.find('=') + 1);
        if (key != "HOME=" && key != "ASAN_OPTIONS=" && key != "LD_LIBRARY_PATH=" && key != "LD_PRELOAD=" &&
            key != "LXVST_PATH=")
            environment.push_back(text);
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "pipe failed";
    // These arrays only point into the strings of arguments and environment, so both vectors must
    // be complete by now and stay unchanged until the spawn. Each array ends with a null pointer,
    // as exec demands.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error share one pipe, so error messages land in the same text as the
    // ordinary output, in the order they were written.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    if (!run.home.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.home.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its own write end; otherwise read would not report the end of
    // output after the child has gone.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return "spawn failed";
    }
    std::string output;
    char buffer[4096];
    bool silent = false;
    for (;;) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        // Zero is a timeout. A child that closes its output wakes poll as well, and the read below
        // then returns 0 and ends the loop.
        if (poll(&ready, 1, kSilentSeconds * 1000) == 0) {
            silent = true;
            break;
        }
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, static_cast<size_t>(got));
        // The search covers all the text so far and not just the new piece, because a marker can
        // be split between two reads, "do" in one and "ne\n" in the next.
        if (output.find(marker) != std::string::npos) break;
    }
    close(pipeFds[0]);
    const bool marked = output.find(marker) != std::string::npos;
    // A child that hung would not end by itself, so it is killed at once and then waited for,
    // which leaves no zombie behind.
    if (silent) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return output + "\n[" + arguments[0] + kFellSilent + "]\n";
    }
    int status = 0;
    // Stays 0 while the child is still running. After a marker the loop below is skipped, so the
    // child is stopped without delay; otherwise 100 tries of 10 ms make up the second.
    pid_t ended = 0;
    // A child whose output ended before the marker is ending: given a second to do so, its status says
    // how (one that hangs in an exit handler is stopped as after the marker).
    for (int tries = 0; !marked && ended == 0 && tries < 100; ++tries) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) usleep(10000);
    }
    // Reached with the marker seen or with a child that outlived its second. ended is deliberately
    // not updated by this second wait: the notes below test it, and so do not report this SIGKILL
    // as the way the child ended on its own.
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

// Has Ardour's scanner examine one module. The answer contains the marker text only when the
// scanner got as far as saving its cache; a missing scanner gives a plain sentence instead, so
// callers can tell the outcome from the text.
std::string ScanWithArdour(const std::string& module, const ArdourRun& run) {
    const std::string scanner = PackageFile("ardour", "ardour-vst-scanner");
    if (scanner.empty()) return "ardour-vst-scanner is not installed";
    return RunUntil({scanner, "-f", "-v", module}, run, "Saved VST2 plugin cache");
}

// Scans in a throwaway home that is removed before returning. Where the compiler reports
// ThreadSanitizer through __has_feature, the plain module is scanned without a preload; in all
// other builds it is the built module with the given runtime preloaded.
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
    // A sanitizer's runtime has to be in the process before an instrumented module is loaded into
    // a host that lacks it. An empty path leaves LD_PRELOAD out altogether.
    run.preload = sanitizerRuntime;
    const std::string output = ScanWithArdour(module, run);
#endif
#undef CORVANE_SCAN_DONE
    // The error code takes any failure to delete, so tidying up can't throw and lose the scan's
    // output.
    std::error_code error;
    std::filesystem::remove_all(run.home, error);
    return output;
}

std::string RunArdourLua(const std::string& script, const ArdourRun& run, const std::string& marker) {
    const std::string lua = PackageFile("ardour", "ardour7-lua");
    if (lua.empty()) return "ardour7-lua is not installed";
    // On a busy machine Ardour's interpreter now and then corrupts its own heap and dies of it (in malloc
    // or free, during or after an export; as often with no plug-in on the track at all, or with only
    // Ardour's own amplifier), or hangs in the allocator's lock. Such a run is made again, twice at most,
    // on a fresh session folder and exports; the answer is the last run's output after a line for each
    // run that died or was stopped.
    std::string died;
    for (int run_count = 1;; ++run_count) {
        const std::string output = RunUntil({lua, script}, run, marker);
        // Only a death by signal or a silence leads to another run. A script that ended with an
        // exit status is answered at once, since neither wording is found in its note.
        size_t signal = output.rfind(kEndedBySignal);
        if (signal == std::string::npos) signal = output.rfind(kFellSilent);
        if (signal == std::string::npos || output.find(marker) != std::string::npos || run_count == 3)
            return died + output;
        // Cuts the note out from its opening bracket up to the end of its line. Two crashes and a
        // good third run give two lines such as "[/usr/bin/x ended before its last line, signal
        // 11] (run again)" ahead of the third run's output.
        const size_t line = output.rfind('[', signal);
        died += output.substr(line, output.find('\n', signal) - line) + " (run again)\n";
        std::error_code error;
        // create_session starts in this folder again, and an export left over from the dead run
        // must not pass for the new run's. The rest of the home, with its scripts and the module
        // copy, stays for the next run.
        std::filesystem::remove_all(std::filesystem::path(run.home) / "session", error);
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(run.home) / "out", error))
            std::filesystem::remove(entry.path(), error);
    }
}

// Opens the script: a dummy audio engine, a new 48000 Hz session s and one mono track, the two
// variables later fragments build on. Standard output is made unbuffered so that lines printed
// before a crash, and the marker, reach the pipe at once. The buffer size is set before the engine
// starts; a blockSize of 0 or less leaves the engine's own. home is pasted into a Lua string, so
// it may hold no quotes or backslashes.
std::string LuaSessionStart(const std::string& home, int blockSize) {
    return "io.stdout:setvbuf (\"no\")\n"
           "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
           "AudioEngine:set_device_name (\"Silence\")\n" +
           (blockSize > 0 ? "AudioEngine:set_buffer_size (" + std::to_string(blockSize) + ")\n"
                          : std::string()) +
           "AudioEngine:start (false)\n"
           "local s = create_session (\"" +
           home +
           "/session\", \"session\", 48000)\n"
           "local track = s:new_audio_track (1, 1, nil, 1, \"t\", ARDOUR.PresentationInfo.max_order, "
           "ARDOUR.TrackMode.Normal, true):front ()\n";
}

// Wraps one Lua statement into an Ardour DSP script. The statement runs once per sample and must
// set a[s], with t as the sample's position on the transport. As t starts from the transport at
// each block, the signal carries on across blocks of any size. All outputs get the same table.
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

// Puts the generator at position 0 of the track and the plug-in at 1, so that the plug-in receives
// the generated signal. Needs s and track from LuaSessionStart and leaves effect for the lines
// that follow. The isnil prints show "false" for each one that was found.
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

// The session text comes from a function because it contains the home's path, which exists only
// once MakeLuaHome has run. The script must print "done" as its last line. The home is left in
// place, so the caller can read the exports and has to remove the folder.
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

// The do ... end block keeps export local, so one script can hold several exports. It needs s from
// LuaSessionStart and writes into the "out" folder that MakeLuaHome created.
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
    // sox prints its stat table to standard error, hence the redirection into report. Both paths
    // enter the shell unquoted and so must be free of spaces. The value follows the 18 characters
    // of the label; -1, which no amplitude can be, stands for a failed sox or a table without that
    // line.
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
    // A lone trim argument is a start, so the first second is skipped and the rest of the file
    // measured.
    return SoxStatRms(wav, "1", wav + ".stat");
}

// Measures length seconds from start: 2 and 0.5 become "2.000000 0.500000". The report has a name
// of its own, so it does not overwrite that of the whole-file measurement.
double SoxRms(const std::string& wav, double start, double length) {
    char trim[64];
    std::snprintf(trim, sizeof trim, "%.6f %.6f", start, length);
    return SoxStatRms(wav, trim, wav + ".window.stat");
}

namespace {

// Little-endian, whatever the host's order: 10 00 00 00 in hexadecimal is 16. Each byte is widened
// to unsigned first, since a top byte of 128 or more shifted by 24 would not fit a signed int.
constexpr uint32_t Word32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
constexpr uint16_t Word16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// An export format of 32-bit float WAV at the session's rate, and the preset that names it, for the
// user's export folder of a Lua home.
constexpr char kFloatFormatId[] = "6b0c2a51-7f1e-4d0a-9a1c-2f4e5c7d8e90";
// Written into the preset file and also passed to set_preset by LuaFloatExport; both use this
// constant, so the script asks for the very preset the home holds.
constexpr char kFloatPresetId[] = "1d3e5f70-2a4b-4c6d-8e9f-0a1b2c3d4e5f";

// Has to run before Ardour's interpreter is started in this home. The format keeps the session's
// rate and turns dither and normalising off, so that levels in the export can be compared with
// those of the session.
void WriteFloatExportPreset(const std::filesystem::path& home) {
    const std::filesystem::path folder = home / ".config/ardour7/export";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / "Corvane float.format")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ExportFormatSpecification name=\"Corvane float\" id=\""
        << kFloatFormatId
        << "\" with-cue=\"false\" with-toc=\"false\" analyse=\"false\">\n"
           "  <Encoding id=\"F_WAV\" type=\"T_Sndfile\" extension=\"wav\" name=\"WAV\" "
           "has-sample-format=\"true\" "
           "channel-limit=\"256\"/>\n"
           "  <SampleRate rate=\"SR_Session\"/>\n"
           "  <SRCQuality quality=\"SRC_SincBest\"/>\n"
           "  <EncodingOptions>\n"
           "    <Option name=\"sample-format\" value=\"SF_Float\"/>\n"
           "    <Option name=\"dithering\" value=\"D_None\"/>\n"
           "  </EncodingOptions>\n"
           "  <Processing>\n"
           "    <Normalize enabled=\"false\" loudness=\"no\" dbfs=\"0\" lufs=\"-23\" dbtp=\"-1\"/>\n"
           "  </Processing>\n"
           "</ExportFormatSpecification>\n";
    std::ofstream(folder / "corvane-float.preset")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExportPreset id=\"" << kFloatPresetId
        << "\" name=\"Corvane float\">\n  <ExportFormat id=\"" << kFloatFormatId
        << "\"/>\n  <ExportFilename>\n    <Folder relative=\"1\" path=\"export\"/>\n"
           "    <Field name=\"timespan\" enabled=\"1\"/>\n  </ExportFilename>\n</ExportPreset>\n";
}

// The number after the first occurrence of key in text; fallback when there is none.
long NumberAfter(const std::string& text, const std::string& key, long fallback) {
    // For the key "parameters " the line "parameters 12" gives 12; strtol stops at the first
    // character that is no digit. A fallback of -1 lets callers tell a line that was not printed
    // from a count of 0.
    const size_t at = text.find(key);
    if (at == std::string::npos) return fallback;
    return std::strtol(text.c_str() + at + key.size(), nullptr, 10);
}

} // namespace

// Answers the samples interleaved by channel. A file that can't be read, is no RIFF/WAVE, holds
// another sample format or is cut short gives an empty vector with channels at 0.
std::vector<float> ReadFloatWav(const std::string& path, int* channels) {
    *channels = 0;
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return {};
    int count = 0;
    bool isFloat = false;
    // Walks the chunks behind the 12-byte header, each an id of 4 bytes, a size of 4 and the body;
    // unknown chunks are stepped over.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = Word32(bytes.data() + at + 4);
        // The loop condition ensures that at + 8 is within the file, so the subtraction can't
        // wrap. A chunk that claims more than the bytes left ends the reading before its body is
        // touched.
        if (size > bytes.size() - at - 8) return {};
        const uint8_t* body = bytes.data() + at + 8;
        // The sizes guard the reads: the bit depth lies in bytes 14 and 15 of the body, hence 16,
        // and the extensible sub-format in bytes 24 and 25, hence 26.
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            const uint16_t format = Word16(body);
            count = Word16(body + 2);
            // IEEE float, or the extensible form whose sub-format starts with the float code 3.
            isFloat = Word16(body + 14) == 32 &&
                      (format == 3 || (format == 0xFFFE && size >= 26 && Word16(body + 24) == 3));
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The format chunk has to come before the data, because count and isFloat are known
            // only from it.
            if (!isFloat || count <= 0) return {};
            // Whole floats only: a body of 10 bytes gives 2 samples and the last 2 bytes are
            // dropped.
            std::vector<float> samples(size / 4);
            std::memcpy(samples.data(), body, samples.size() * 4);
            *channels = count;
            return samples;
        }
        // RIFF pads bodies to an even length without counting the pad: a size of 5 moves on by 8 +
        // 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

namespace {

// Lua lines that export the session's samples 0 .. samples-1 as 32-bit float WAV to
// "<home>/out/<name>.wav" and print "export <name> true" when that succeeded.
std::string LuaFloatExport(const std::string& home, const std::string& name, long samples) {
    // Relies on the preset from WriteFloatExportPreset. The result of set_preset is printed too,
    // so the output shows whether Ardour found it.
    return "do\n"
           "  local export = s:simple_export ()\n"
           "  export:set_folder (\"" +
           home +
           "/out\")\n"
           "  export:set_name (\"" +
           name +
           "\")\n"
           "  export:set_range (0, " +
           std::to_string(samples) +
           ")\n"
           "  print (\"preset\", export:set_preset (\"" +
           kFloatPresetId +
           "\"))\n"
           "  print (\"export " +
           name +
           "\", export:run_export ())\n"
           "end\n";
}

// A home of MakeLuaHome with the module and a sine source named CorvaneSine of the statement, with the
// float export preset; the copy's path in copied.
ArdourRun MakeSineHome(const std::string& module, const std::string& moduleFile,
                       const std::string& description, const std::string& statement, std::string* copied) {
    ArdourRun ardour = MakeLuaHome(module, moduleFile, "corvane_automation_sine.lua",
                                   LuaSourceScript("CorvaneSine", description, statement), copied);
    // With an empty home the preset's path would be relative and the files would land in the
    // current folder.
    if (!ardour.home.empty()) WriteFloatExportPreset(ardour.home);
    return ardour;
}

// Writes the session script into the home, scans the copy, runs the script until "done", reads the
// export "<home>/out/<name>.wav" and the parameter count into result, and removes the home.
void RunSessionInHome(const ArdourRun& ardour, const std::string& copied, const std::string& session,
                      const std::string& name, AutomationRun& result) {
    const std::filesystem::path home = ardour.home;
    // Order matters from here on: script on disk, scan, run, then the export read, and only then
    // the home removed with everything in it.
    std::ofstream(home / "session.lua") << session;
    result.scan = ScanWithArdour(copied, ardour);
    result.output = RunArdourLua((home / "session.lua").string(), ardour, "done\n");
    result.parameters = static_cast<int>(NumberAfter(result.output, "parameters ", -1));
    result.samples = ReadFloatWav((home / "out" / (name + ".wav")).string(), &result.channels);
    std::error_code error;
    std::filesystem::remove_all(home, error);
}

} // namespace

// Plays a quiet sine through the effect while its parameters move, exports the result and records
// the resident memory on either side of the export. Parameters listed in held get no automation.
// Without a home the result comes back in its initial state.
AutomationRun RunAutomatedSession(const std::string& module, const std::string& moduleFile,
                                  const std::string& effect, int seconds, const std::vector<int>& held) {
    AutomationRun result;
    std::string heldList;
    // Piece by piece: g++ 12 warns of an impossible length when a literal starts the sum.
    for (const int index : held) {
        // Builds the entries of a Lua table used as a set: 3 and 7 become "[3] = true, [7] = true,
        // ", and an empty list gives an empty table.
        heldList += '[';
        heldList += std::to_string(index);
        heldList += "] = true, ";
    }
    std::string copied;
    const ArdourRun ardour = MakeSineHome(module, moduleFile, "220 Hz sine of 0.02",
                                          "a[s] = 0.02 * math.sin (2 * math.pi * 220 * t / 48000)", &copied);
    if (ardour.home.empty()) return result;
    const long samples = static_cast<long>(seconds) * 48000;
    // Points lie 24000 samples apart, half a second, from k = 0 to 2 * seconds, so the last falls
    // on the end of the export. The value is a fraction of the parameter's range that differs by
    // point and index: k = 2 and i = 1 give 0.74 + 0.13 = 0.87. The inner do ... end is needed
    // because Lua forbids a goto into the scope of a local.
    const std::string session = LuaSessionStart(ardour.home) + LuaSourceAndEffect("CorvaneSine", effect) +
                                "local function resident ()\n"
                                "  local status = io.open (\"/proc/self/status\")\n"
                                "  for line in status:lines () do\n"
                                "    local kb = line:match (\"^VmRSS:%s+(%d+)\")\n"
                                "    if kb then status:close () return kb end\n"
                                "  end\n"
                                "  status:close ()\n"
                                "  return -1\n"
                                "end\n"
                                "local held = {" +
                                heldList +
                                "}\n"
                                "local insert = effect:to_insert ()\n"
                                "local count = insert:plugin (0):parameter_count ()\n"
                                "for i = 0, count - 1 do\n"
                                "  if held[i] then goto next end\n"
                                "  do\n"
                                "  local list, points, range = ARDOUR.LuaAPI.plugin_automation (effect, i)\n"
                                "  for k = 0, " +
                                std::to_string(2 * seconds) +
                                " do\n"
                                "    local v = (k * 0.37 + i * 0.13) % 1\n"
                                "    points:add (Temporal.timepos_t (k * 24000), range.lower + v * "
                                "(range.upper - range.lower), false, false)\n"
                                "  end\n"
                                "  effect:to_automatable ():automation_control (Evoral.Parameter "
                                "(ARDOUR.AutomationType.PluginAutomation, "
                                "0, i), false):set_automation_state (ARDOUR.AutoState.Play)\n"
                                "  end\n"
                                "  ::next::\n"
                                "end\n"
                                "print (\"parameters \" .. count)\n"
                                "print (\"resident before \" .. resident ())\n" +
                                LuaFloatExport(ardour.home, "automated", samples) +
                                "print (\"resident after \" .. resident ())\n"
                                "print (\"done\")\n";
    RunSessionInHome(ardour, copied, session, "automated", result);
    // Both are in kB as /proc reports them, or -1 when the script did not get that far.
    result.residentBefore = NumberAfter(result.output, "resident before ", -1);
    result.residentAfter = NumberAfter(result.output, "resident after ", -1);
    return result;
}

// Switches the listed parameters between the ends of their ranges at a fixed spacing, under two
// louder sines. Unlike RunAutomatedSession it moves only the parameters it is given, and it can
// set the engine's block size.
AutomationRun RunSteppedSession(const std::string& module, const std::string& moduleFile,
                                const std::string& effect, double seconds, const SteppedLines& lines) {
    AutomationRun result;
    std::string copied;
    const ArdourRun ardour = MakeSineHome(module, moduleFile, "220 Hz and 3 kHz sines of 0.25",
                                          "a[s] = 0.25 * math.sin (2 * math.pi * 220 * t / 48000) + "
                                          "0.25 * math.sin (2 * math.pi * 3000 * t / 48000)",
                                          &copied);
    if (ardour.home.empty()) return result;
    const auto samples = static_cast<long>(seconds * 48000);
    // Keeps the spacing at 1 or more, since it divides the sample count below.
    const long step = std::max(lines.stepFrames, 1L);
    std::string session = LuaSessionStart(ardour.home, lines.blockSize) +
                          LuaSourceAndEffect("CorvaneSine", effect) +
                          "print (\"parameters \" .. effect:to_insert ():plugin (0):parameter_count ())\n";
    for (const int index : lines.parameters) {
        const std::string i = std::to_string(index);
        // Even points take the lower end, odd ones the upper: 72000 samples with a step of 24000
        // give points at 0, 24000, 48000 and 72000, as lower, upper, lower, upper. Discrete
        // interpolation holds each value until the next point instead of ramping. The block keeps
        // its locals apart from those of the next parameter.
        session += "do\n"
                   "  local list, control, range = ARDOUR.LuaAPI.plugin_automation (effect, " +
                   i +
                   ")\n"
                   "  list:set_interpolation (Evoral.InterpolationStyle.Discrete)\n"
                   "  for k = 0, " +
                   std::to_string(samples / step) +
                   " do\n"
                   "    list:add (Temporal.timepos_t (k * " +
                   std::to_string(step) +
                   "), (k % 2 == 0) and range.lower or range.upper, false, false)\n"
                   "  end\n"
                   "  effect:to_automatable ():automation_control (Evoral.Parameter "
                   "(ARDOUR.AutomationType.PluginAutomation, 0, " +
                   i +
                   "), false):set_automation_state (ARDOUR.AutoState.Play)\n"
                   "  print (\"stepped " +
                   i +
                   " \" .. list:events ():size ())\n"
                   "end\n";
    }
    // "done" is the marker RunSessionInHome waits for. The child is killed as soon as it appears,
    // so nothing may follow it.
    session += LuaFloatExport(ardour.home, "stepped", samples) + "print (\"done\")\n";
    RunSessionInHome(ardour, copied, session, "stepped", result);
    return result;
}

} // namespace vst2
