// Debian's Ardour as an outside VST 2 host for tests: its plug-in scanner and its Lua interpreter,
// run as child programs with a home folder of their own.
#pragma once

#include <string>
#include <vector>

namespace vst2 {

struct ArdourRun {
    std::string home;       // HOME of the child: a fresh temporary folder the caller removes
    std::string preload;    // LD_PRELOAD for sanitised modules ("" none)
    std::string pluginPath; // LXVST_PATH ("" none)
};

// The file of the installed package whose path ends with "/name"; "" when there is none.
std::string PackageFile(const char* package, const char* name);

// A fresh folder below /tmp; "" when none could be made.
std::string MakeTemporaryFolder();

// Runs the program and gathers its standard output and error until the marker appears or the output
// ends, then ends the program (Ardour's programs may hang in a library's exit handler when a
// sanitizer runtime is preloaded, after their work is done). When the output ends before the marker, a
// last line in brackets says how the program ended: its exit status or signal; a program that prints
// nothing for two minutes before the marker is stopped, and the line says so.
std::string RunUntil(const std::vector<std::string>& arguments, const ArdourRun& run,
                     const std::string& marker);

// "ardour-vst-scanner -f -v module": what it printed, up to its report of the saved cache file.
std::string ScanWithArdour(const std::string& module, const ArdourRun& run);

// Ardour's scanner over a module of the build in a home folder of its own, removed after: the module
// with the sanitizer runtime preloaded, or, under ThreadSanitizer (whose runtime the scanner cannot
// start with), its copy built without sanitizers. The scanner's report.
std::string ScanBuiltModule(const std::string& module, const std::string& plainModule,
                            const std::string& sanitizerRuntime);

// A home for Ardour's Lua interpreter in a fresh temporary folder: the plug-in folder "<home>/vst" (the
// run's plug-in path) with a copy of the module named moduleFile, dated a day back (Ardour takes a cache
// record no newer than its module, to the second, for stale); the Lua DSP script under the user's
// script folder as scriptFile; and the folder "out" for exports. The run's home is "" when the folder
// could not be made. copiedModule receives the copy's path.
ArdourRun MakeLuaHome(const std::string& module, const std::string& moduleFile, const std::string& scriptFile,
                      const std::string& script, std::string* copiedModule);

// A Lua DSP script named name for the user's script folder: for every sample of a block it runs
// statement with t the session's transport position, then writes the block a to every output.
std::string LuaSourceScript(const std::string& name, const std::string& description,
                            const std::string& statement);

// Lua lines after LuaSessionStart: the Lua source named source in the track's first slot as "source"
// and the VST effect named effect in its second as "effect", printing "source false" and
// "effect false" when both were made.
std::string LuaSourceAndEffect(const std::string& source, const std::string& effect);

// What a Lua session with a module gave: the scanner's report, the interpreter's output up to "done",
// and the home with the exports in "<home>/out" (the caller removes it; "" when none was made).
struct LuaSessionRun {
    std::string scan;
    std::string output;
    std::string home;
};

// The whole road of a Lua session test: a home of MakeLuaHome with the module and the source script,
// the session script session makes for that home, Ardour's scanner over the module's copy and the
// interpreter over the session until it prints "done".
LuaSessionRun RunLuaSession(const std::string& module, const std::string& moduleFile,
                            const std::string& scriptFile, const std::string& script,
                            std::string (*session)(const std::string& home));

// Runs the Lua script with ardour7-lua; answers what it printed up to the marker line. A run that dies of
// a signal or is stopped silent before the marker is made again (twice at most) on a fresh
// "<home>/session" and "<home>/out"; the answer then starts with a line for each such run.
std::string RunArdourLua(const std::string& script, const ArdourRun& run, const std::string& marker);

// The start of a Lua session script: the Dummy backend's silent device (with a cycle of blockSize
// frames; 0 keeps the backend's), a 48 kHz session below the home folder as "s", and a mono track on
// it as "track".
std::string LuaSessionStart(const std::string& home, int blockSize = 0);

// Lua lines that export the session's samples 0 .. samples-1 to "<home>/out/<name>.wav" with the
// "WAV @ session-rate" preset and print "export <name> true" when that succeeded.
std::string LuaExport(const std::string& home, const std::string& name, long samples);

// What an automated session gave: the scanner's report, the interpreter's output up to "done", the
// effect's number of parameters (-1 when the output names none), the interpreter's resident memory in
// kB just before and just after the export (-1 when not printed), and the export's samples, interleaved
// 32-bit floats, with their channel count (none when it could not be read).
struct AutomationRun {
    std::string scan;
    std::string output;
    int parameters = -1;
    long residentBefore = -1;
    long residentAfter = -1;
    int channels = 0;
    std::vector<float> samples;
};

// Ardour's Lua interpreter on a 48 kHz session plays a 220 Hz sine of 0.02 through the effect named
// effect (the module's copy, as MakeLuaHome makes it) while every one of its parameters follows an
// automation lane with a point every half second (linear ramps between values spread over the whole
// range, a different order for each parameter; the held ones keep their values), and exports seconds
// of it as 32-bit float WAV. The home is removed after.
AutomationRun RunAutomatedSession(const std::string& module, const std::string& moduleFile,
                                  const std::string& effect, int seconds, const std::vector<int>& held = {});

// Stepped automation lines: each named parameter jumps between its range's ends every stepFrames
// samples (discrete lines, no ramp between the points), played in cycles of blockSize frames.
struct SteppedLines {
    std::vector<int> parameters;
    long stepFrames = 3;
    int blockSize = 8;
};

// Ardour's Lua interpreter on a 48 kHz session plays a 220 Hz and a 3 kHz sine of 0.25 each through
// the effect named effect (the module's copy, as MakeLuaHome makes it) while the lines step its
// parameters, and exports seconds of it as 32-bit float WAV; the output prints "stepped <index>
// <points>" for each line. The home is removed after.
AutomationRun RunSteppedSession(const std::string& module, const std::string& moduleFile,
                                const std::string& effect, double seconds, const SteppedLines& lines);

// The interleaved samples of a 32-bit float WAV file and its channel count; none when the file is no
// such WAV or its data chunk claims more bytes than the file holds.
std::vector<float> ReadFloatWav(const std::string& path, int* channels);

// sox's "RMS amplitude" of the first channel of an export from its second second on (its stat report
// goes to "<wav>.stat"); -1 when sox cannot read the export.
double SoxRms(const std::string& wav);
// The same over length seconds from start (seconds); -1 when sox fails.
double SoxRms(const std::string& wav, double start, double length);

} // namespace vst2
