// The diagnostics of a DVD build: "debug.log" with numbered channels, the plan dump files and the levelled
// "build.log", each written through a scope object that picks its channel, kind or level.
#pragma once

#include <bitset>
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <memory>
#include <string>

struct BuildDebugSettings;

// Channels 0 to 67 are switched one by one by the build preferences; 68 is silent (never written) and
// 69 is written whenever at least one channel is on.
inline constexpr int kDebugChannelCount = 68;
inline constexpr int kSilentChannel = 68;
inline constexpr int kAnyChannel = 69;

// Opens folder joined with "debug.log" (a Windows path) for writing, truncating it, and writes
// "Debug Log opened..." and a line end. A file that cannot be made leaves the log in a failed state:
// writes to it are dropped and the build goes on. A log already open is closed first.
void OpenDebugLog(const std::string& folder);
// Flushes and closes the debug log; Stream() then answers the console again. Nothing when none is open.
void CloseDebugLog();
// The channel switches of "DebugChoices" (bit i = channel i); the any-channel flag follows them.
void SetDebugChannels(const std::bitset<kDebugChannelCount>& choices);
// Channel 69: the any-channel flag; 68 and above, or below 0: false; else the channel's switch.
bool IsChannelEnabled(int channel);
// Copies the settings' "DebugChoices" into the channel switches (a byte other than 0 is on).
void ArmDebugChannels(const BuildDebugSettings& settings);
// Arms the channels from a fresh settings record (its defaults: every channel off).
void LoadDebugChannels();

// Makes a channel current for its lifetime and restores the one it found. While it is current the debug
// stream is enabled when the channel is enabled, and silenced (put in a failed state, never closed)
// otherwise. Scopes nest strictly and are used from one build thread at a time (the state is unguarded).
//   LogChannelScope log(25);
//   if (log.IsEnabled()) log.Stream() << "  one whole line" << std::endl;
class LogChannelScope {
public:
    explicit LogChannelScope(int channel);
    // Writes message (no line end) when the channel is enabled and a debug log is open.
    LogChannelScope(int channel, const std::string& message);
    ~LogChannelScope();
    LogChannelScope(const LogChannelScope&) = delete;
    LogChannelScope& operator=(const LogChannelScope&) = delete;

    // A debug log is open and the scope's channel is enabled.
    bool IsEnabled() const;
    // The debug stream, enabled or silenced by the scope's channel, or the console when no log is open.
    std::ostream& Stream() const;

private:
    int channel_;
    int previous_;
};

// ---- Plan dump files -----------------------------------------------------------------------------------

// Dump kinds 0 to 15 are switched by "PlanChoices"; 16 is no dump file.
inline constexpr int kPlanDumpKindCount = 16;
inline constexpr int kNoDumpKind = 16;

// The folder (a Windows path) in which the dump files are made. Kept whole whatever its length: a path the
// file layer refuses (beyond 260 characters) makes no file, and the dump is dropped.
void SetDumpFolder(const std::string& folder);
// Copies the settings' "PlanChoices" into the dump switches (a byte other than 0 is on).
void ArmPlanChoices(const BuildDebugSettings& settings);
// Arms the dump switches from a fresh settings record (its defaults: every kind off).
void LoadPlanChoices();

// Makes a dump kind current for its lifetime and restores the one it found (also when an exception passes).
// When the kind is switched on it opens the kind's file in the dump folder: "SessionFileMgr_1.out" to
// "NavStructure_1.out"; kinds 7 and 8 ("ESPlans_1.out", "ESPlans_2.out") append, every other kind truncates
// its file, so a kind dumped twice keeps only the last dump (12 and 13 share "PackList_2.out"). Kind 16, a
// kind outside 0 to 16 or a kind switched off opens nothing. A file that cannot be made drops its lines.
//   LogFileScope dump(4, "After execution of VOBPlanner");
//   if (dump.IsEnabled()) dump.Stream() << plan << std::endl;
class LogFileScope {
public:
    explicit LogFileScope(int kind);
    // Then writes the message and a line end when the scope has a file.
    LogFileScope(int kind, const std::string& message);
    ~LogFileScope();
    LogFileScope(const LogFileScope&) = delete;
    LogFileScope& operator=(const LogFileScope&) = delete;

    // The scope has a file and the current kind is switched on.
    bool IsEnabled() const;
    // The scope's file, or the console when it has none.
    std::ostream& Stream() const;

private:
    struct File; // the open dump file
    std::unique_ptr<File> file_;
    int previous_;
};

// ---- Build log ------------------------------------------------------------------------------------------

// Level 4 is the silent level: a scope of it never enables the build log.
inline constexpr int32_t kSilentLogLevel = 4;

// Copies the settings' "LogLevel" into the maximum level (0: no build log).
void ArmLogLevel(const BuildDebugSettings& settings);
// Arms the maximum level from a fresh settings record (its default: 1).
void LoadLogLevel();
int32_t MaxLogLevel();
// Opens folder joined with "build.log" for writing, truncating it, and writes "Log opened..." and a line
// end. A log already open is closed first; a file that cannot be made drops its lines.
void OpenBuildLog(const std::string& folder);
// When open: writes "Log closed..." and a line end, flushes and closes it. Nothing when none is open.
void CloseBuildLog();

// Makes a level current for its lifetime and restores the one it found (also when an exception passes).
// The build log takes lines while the current level is not 4, the maximum is not 0 and the maximum is at
// least the level; otherwise it is silenced (never closed).
class DebugLogLevel {
public:
    explicit DebugLogLevel(int32_t level);
    ~DebugLogLevel() { Set(); }
    DebugLogLevel(const DebugLogLevel&) = delete;
    DebugLogLevel& operator=(const DebugLogLevel&) = delete;

    // Makes the remembered level current again: the log is silenced when the maximum is below it.
    void Set();
    // A build log is open, the maximum is not 0 and it is at least the scope's level.
    bool IsEnabled() const;
    // The build log, enabled or silenced by IsEnabled, or the console when none is open.
    std::ostream& Stream() const;
    // Switches the scope to the level, then, when enabled, writes TimeStamp() when stamp is set and the text.
    void Write(int32_t level, bool stamp, const std::string& text);
    // The same at the scope's current level.
    void Write(bool stamp, const std::string& text);

private:
    int32_t level_;
    int32_t previous_;
};

// The local time as strftime's "%X " in the C locale ("hh:mm:ss ").
std::string TimeStamp();
// "STARTING JOB at " + the ctime text of now without its line end + "\n"; now becomes the job start.
std::string JobStartText();
std::string JobStartText(std::time_t now);
// "\nEND OF JOB at " + the ctime text of now without its line end + "\nJob elapsed Time = " + the seconds
// since the job start as a time of day ("%X" in the C locale, days dropped) + "\n".
std::string JobEndText();
std::string JobEndText(std::time_t now);
// Two blanks per depth level, at most 52; none for a depth of 0 or less.
std::string IndentText(int depth);

// The opening of a build's diagnostics in folder: the maximum level and "build.log" (unless the level is
// 0), the channels and "debug.log" (when some channel is on), the dump switches and folder; then at level 1
// the job-start lines. Channel, dump kind and level in force before are restored. The first form arms
// everything from a fresh settings record (its defaults), the second from the given one.
void OpenLogsForBuild(const std::string& folder);
void OpenLogsForBuild(const std::string& folder, const BuildDebugSettings& settings);
// At level 1 the job-end text, then CloseBuildLog. The debug log stays open.
void CloseLogsForBuild();
