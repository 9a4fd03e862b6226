// The diagnostics of a DVD build: the process-wide channel, dump and level state, the three kinds of log
// file and their scopes, and the job texts of the build log.
#include "dvd/build/BuildLogs.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>
#include <streambuf>
#include <time.h>

#include "dvd/build/BuildDebugSettings.h"
#include "dvd/files/PathText.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

// Keeps one process-wide state record and lets short-lived scope objects decide which of its
// streams accept text. A scope saves the current channel, kind or level, sets its own and puts the
// old one back when destroyed, so scopes must end in reverse order of creation. Muting sets the
// stream's failbit, which makes later output a no-op while the file stays open. Debug and build
// log files live in the shared state, whereas a plan dump file belongs to its scope. Text passes
// through a 4096-byte buffer to the Win32-style file calls.
static_assert(kBuildDebugChannels == kDebugChannelCount, "one switch per debug channel");
// The arming loops index the settings arrays with the log's own counts, so a mismatch would read
// past an array or leave switches unset.
static_assert(kBuildPlanChoices == kPlanDumpKindCount, "one switch per plan dump kind");

namespace {

// An output buffer over a file of the file layer, so that the logs take the engine's Windows paths. The
// file is truncated, or opened at its end when appending. A file that could not be opened drops what is
// written to it.
class LogFileBuf : public std::streambuf {
public:
    LogFileBuf(const std::string& path, bool append)
        : file_(win32::CreateFileA(path.c_str(), win32::kGenericWrite, win32::kFileShareRead, nullptr,
                                   append ? win32::kOpenAlways : win32::kCreateAlways,
                                   win32::kFileAttributeNormal, win32::kInvalidHandleValue)) {
        // The whole array is the put area; overflow drains it before storing the extra character,
        // so no spare slot is kept.
        setp(buffer_, buffer_ + sizeof(buffer_));
        // Opening an existing file leaves the position at its start, so without this seek an
        // appending dump would overwrite earlier text.
        if (append && IsOpen()) win32::SetFilePointerEx(file_, 0, nullptr, win32::kFileEnd);
    }
    ~LogFileBuf() override {
        // The base class destructor does not flush, so the remaining characters must go out while
        // the handle is still open.
        sync();
        if (IsOpen()) win32::CloseHandle(file_);
    }
    LogFileBuf(const LogFileBuf&) = delete;
    LogFileBuf& operator=(const LogFileBuf&) = delete;

    bool IsOpen() const { return file_ != win32::kInvalidHandleValue; }

protected:
    int_type overflow(int_type ch) override {
        // A successful drain leaves the put area empty, so there is room for ch below. A failure
        // returns eof, which makes the stream set badbit.
        if (Drain() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        // Returns something other than eof even when ch is eof, since eof would signal failure.
        return traits_type::not_eof(ch);
    }
    int sync() override { return Drain(); }

private:
    int Drain() {
        const auto length = static_cast<uint32_t>(pptr() - pbase());
        // Resets only the pointers; the bytes stay in buffer_ for the write below. Resetting first
        // means a failed chunk is dropped rather than retried. The length must be taken before
        // this.
        setp(buffer_, buffer_ + sizeof(buffer_));
        // An unopened file counts as success here, so its text vanishes without an error.
        if (length == 0 || !IsOpen()) return 0;
        uint32_t written = 0;
        // A short write counts as a failure too.
        return win32::WriteFile(file_, buffer_, length, &written, nullptr) && written == length ? 0 : -1;
    }

    win32::Handle file_;
    char buffer_[4096];
};

// One log file with its stream. The stream is silenced by putting it into a failed state, never by closing.
struct LogFile {
    LogFile(const std::string& path, bool append) : buffer(path, append), stream(&buffer) {}
    bool IsOpen() const { return buffer.IsOpen(); }
    // Clears the stream when on and the file is open; else puts it into a failed state.
    void Enable(bool on) {
        if (on && IsOpen())
            stream.clear();
        else
            stream.setstate(std::ios::failbit);
    }

    // Declared before stream, which holds its address, so it is built first and destroyed last.
    LogFileBuf buffer;
    std::ostream stream;
};

// Process-wide state of the diagnostics (one build at a time, unguarded).
struct BuildLogState {
    // "debug.log"
    std::unique_ptr<LogFile> debug; // none until OpenDebugLog
    std::bitset<kDebugChannelCount> channels;
    // Remembered even while no debug log is open, so that OpenDebugLog can apply it to the new
    // stream.
    int currentChannel = kSilentChannel;
    // Plan dump files
    std::bitset<kPlanDumpKindCount> planChoices;
    // Read when a LogFileScope opens its file; changing it later does not move a dump already
    // open.
    std::string dumpFolder;
    int currentKind = kNoDumpKind;
    // "build.log"
    std::unique_ptr<LogFile> build; // none until OpenBuildLog
    int32_t maxLevel = 1;
    int32_t currentLevel = kSilentLogLevel;
    std::time_t jobStart = 0;
};

BuildLogState& TheLogs() {
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static BuildLogState state;
    return state;
}

// Enables or silences the debug stream by the rule of the given channel.
void ApplyChannel(int channel) {
    if (TheLogs().debug) TheLogs().debug->Enable(IsChannelEnabled(channel));
}

// The dump files by kind; kinds 7 and 8 append.
struct PlanDumpFile {
    const char* name;
    bool append;
};
// The position is the dump kind: entry 3 is "VolumePlan_1.out" and entry 15 "NavStructure_1.out".
// Reordering entries changes which switch drives which file, and a missing entry would leave a
// null name.
constexpr PlanDumpFile kPlanDumpFiles[kPlanDumpKindCount] = {
    {"SessionFileMgr_1.out", false}, {"SessionFileMgr_2.out", false}, {"SessionFileMgr_3.out", false},
    {"VolumePlan_1.out", false},     {"VolumePlan_2.out", false},     {"VolumePlan_3.out", false},
    {"VolumePlan_4.out", false},     {"ESPlans_1.out", true},         {"ESPlans_2.out", true},
    {"AUList_1.out", false},         {"AUList_2.out", false},         {"PackList_1.out", false},
    {"PackList_2.out", false},       {"PackList_2.out", false},       {"MuxPlan_1.out", false},
    {"NavStructure_1.out", false},
};

bool IsDumpKindOn(int kind) {
    return kind >= 0 && kind < kPlanDumpKindCount &&
           TheLogs().planChoices.test(static_cast<std::size_t>(kind));
}

// The build log's rule for a level: not the silent level, a maximum other than 0 and at least the level.
bool LevelWritten(int32_t level) {
    const int32_t max = TheLogs().maxLevel;
    // With a maximum of 1, level 1 is written and level 2 is not. Level 4 is refused even when the
    // maximum is 4 or more.
    return level != kSilentLogLevel && max != 0 && max >= level;
}

// Local or universal broken-down time; a time the C library cannot break down reads as the epoch.
std::tm BrokenDown(std::time_t time, bool local) {
    std::tm parts{};
    if ((local ? localtime_r(&time, &parts) : gmtime_r(&time, &parts)) == nullptr) parts = std::tm{};
    return parts;
}

// strftime's text of a format in the C locale, whatever the process locale.
std::string CLocaleTimeText(const std::tm& parts, const char* format) {
    std::ostringstream text;
    // A new string stream takes the global locale, which could change the day and month names and
    // the form of %X.
    text.imbue(std::locale::classic());
    text << std::put_time(&parts, format);
    return text.str();
}

// The ctime text of a time without its line end ("Thu Jan  1 00:00:00 1970").
std::string CTimeText(std::time_t time) {
    return CLocaleTimeText(BrokenDown(time, true), "%a %b %e %H:%M:%S %Y");
}

} // namespace

// ---- Debug log --------------------------------------------------------------------------------------------

void OpenDebugLog(const std::string& folder) {
    CloseDebugLog();
    BuildLogState& logs = TheLogs();
    logs.debug = std::make_unique<LogFile>(JoinPath(folder, "debug.log"), false);
    // Written before ApplyChannel, which may silence the stream; the heading thus appears whatever
    // channel is current.
    if (logs.debug->IsOpen()) logs.debug->stream << "Debug Log opened..." << std::endl;
    ApplyChannel(logs.currentChannel);
}

void CloseDebugLog() {
    BuildLogState& logs = TheLogs();
    if (!logs.debug) return;
    // The current channel may have left the stream failed, and flush does nothing on a failed
    // stream.
    logs.debug->stream.clear();
    logs.debug->stream.flush();
    logs.debug.reset();
}

void SetDebugChannels(const std::bitset<kDebugChannelCount>& choices) {
    TheLogs().channels = choices;
    // Applies the new switches to the open stream at once instead of at the next scope change.
    ApplyChannel(TheLogs().currentChannel);
}

void ArmDebugChannels(const BuildDebugSettings& settings) {
    std::bitset<kDebugChannelCount> choices;
    for (int channel = 0; channel < kDebugChannelCount; ++channel)
        choices.set(static_cast<std::size_t>(channel), settings.DebugChoices[channel] != 0);
    SetDebugChannels(choices);
}

void LoadDebugChannels() {
    ArmDebugChannels(BuildDebugSettings());
}

bool IsChannelEnabled(int channel) {
    const BuildLogState& logs = TheLogs();
    // Must come before the range check, which would reject 69.
    if (channel == kAnyChannel) return logs.channels.any();
    // bitset::test throws for a position out of range, so channel 68 and stray numbers stop here.
    if (channel < 0 || channel >= kDebugChannelCount) return false;
    return logs.channels.test(static_cast<std::size_t>(channel));
}

// The previous channel is read in the initialiser list, before the body replaces it.
LogChannelScope::LogChannelScope(int channel) : channel_(channel), previous_(TheLogs().currentChannel) {
    TheLogs().currentChannel = channel;
    ApplyChannel(channel);
}

// Once the delegated constructor returns, the object counts as constructed, so the destructor
// restores the channel even if writing the message throws.
LogChannelScope::LogChannelScope(int channel, const std::string& message) : LogChannelScope(channel) {
    if (IsEnabled()) Stream() << message;
}

LogChannelScope::~LogChannelScope() {
    TheLogs().currentChannel = previous_;
    ApplyChannel(previous_);
}

bool LogChannelScope::IsEnabled() const {
    const BuildLogState& logs = TheLogs();
    // Asks about the scope's own channel, whereas the stream itself follows the current one. While
    // an inner scope is alive the two can differ.
    return logs.debug && logs.debug->IsOpen() && IsChannelEnabled(channel_);
}

std::ostream& LogChannelScope::Stream() const {
    BuildLogState& logs = TheLogs();
    // Without an open log the text reaches DebugStream() unfiltered, so callers test IsEnabled
    // first.
    if (!logs.debug) return DebugStream();
    return logs.debug->stream;
}

// ---- Plan dump files --------------------------------------------------------------------------------------

struct LogFileScope::File : LogFile {
    using LogFile::LogFile;
};

void SetDumpFolder(const std::string& folder) {
    TheLogs().dumpFolder = folder;
}

void ArmPlanChoices(const BuildDebugSettings& settings) {
    std::bitset<kPlanDumpKindCount> choices;
    for (int kind = 0; kind < kPlanDumpKindCount; ++kind)
        choices.set(static_cast<std::size_t>(kind), settings.PlanChoices[kind] != 0);
    TheLogs().planChoices = choices;
}

void LoadPlanChoices() {
    ArmPlanChoices(BuildDebugSettings());
}

LogFileScope::LogFileScope(int kind) : previous_(TheLogs().currentKind) {
    if (IsDumpKindOn(kind)) {
        // IsDumpKindOn has already checked the range, so kind is a valid index here.
        const PlanDumpFile& dump = kPlanDumpFiles[kind];
        file_ = std::make_unique<File>(JoinPath(TheLogs().dumpFolder, dump.name), dump.append);
        // The new stream is already usable; this matters when the file could not be opened, as it
        // then sets the failbit.
        file_->Enable(true);
    }
    // Set even when no file was opened, so a scope of kind 16 also takes effect on the scopes
    // around it.
    TheLogs().currentKind = kind;
}

LogFileScope::LogFileScope(int kind, const std::string& message) : LogFileScope(kind) {
    if (file_) file_->stream << message << std::endl;
}

LogFileScope::~LogFileScope() {
    // Destroying the file drains its buffer and closes the handle, so the dump is complete on disk
    // once the scope ends.
    file_.reset();
    TheLogs().currentKind = previous_;
}

bool LogFileScope::IsEnabled() const {
    // Tests the current kind, not the scope's own. An inner scope of a kind that is off therefore
    // makes the outer one report false until it ends.
    return file_ && file_->IsOpen() && IsDumpKindOn(TheLogs().currentKind);
}

std::ostream& LogFileScope::Stream() const {
    if (!file_) return DebugStream();
    return file_->stream;
}

// ---- Build log --------------------------------------------------------------------------------------------

void ArmLogLevel(const BuildDebugSettings& settings) {
    TheLogs().maxLevel = settings.LogLevel;
}

void LoadLogLevel() {
    ArmLogLevel(BuildDebugSettings());
}

int32_t MaxLogLevel() {
    return TheLogs().maxLevel;
}

void OpenBuildLog(const std::string& folder) {
    CloseBuildLog();
    BuildLogState& logs = TheLogs();
    logs.build = std::make_unique<LogFile>(JoinPath(folder, "build.log"), false);
    if (logs.build->IsOpen()) logs.build->stream << "Log opened..." << std::endl;
    // The heading is already out; from here the stream obeys the level in force, which is the
    // silent one when OpenLogsForBuild calls this.
    logs.build->Enable(LevelWritten(logs.currentLevel));
}

void CloseBuildLog() {
    BuildLogState& logs = TheLogs();
    if (!logs.build) return;
    // The level in force may have silenced the stream, which would lose the closing line.
    logs.build->Enable(true);
    logs.build->stream << "Log closed..." << std::endl;
    logs.build.reset();
}

DebugLogLevel::DebugLogLevel(int32_t level) : level_(level), previous_(TheLogs().currentLevel) {
    TheLogs().currentLevel = level;
    if (TheLogs().build) TheLogs().build->Enable(LevelWritten(level));
}

void DebugLogLevel::Set() {
    BuildLogState& logs = TheLogs();
    logs.currentLevel = previous_;
    if (logs.build) logs.build->Enable(logs.maxLevel >= previous_);
}

bool DebugLogLevel::IsEnabled() const {
    const BuildLogState& logs = TheLogs();
    return logs.build && logs.build->IsOpen() && logs.maxLevel != 0 && logs.maxLevel >= level_;
}

std::ostream& DebugLogLevel::Stream() const {
    BuildLogState& logs = TheLogs();
    if (!logs.build) return DebugStream();
    // Sets the stream by this scope's level on each call, so a log opened after the scope was
    // made, or muted since, is brought into line.
    logs.build->Enable(IsEnabled());
    return logs.build->stream;
}

void DebugLogLevel::Write(int32_t level, bool stamp, const std::string& text) {
    // Only the scope's level changes; previous_ stays, so the destructor still restores the level
    // found at construction.
    level_ = level;
    TheLogs().currentLevel = level;
    if (TheLogs().build) TheLogs().build->Enable(LevelWritten(level));
    Write(stamp, text);
}

void DebugLogLevel::Write(bool stamp, const std::string& text) {
    // Stops here when no log is open, so the text does not fall through to the console.
    if (!IsEnabled()) return;
    std::ostream& out = Stream();
    if (stamp) out << TimeStamp();
    out << text;
}

std::string TimeStamp() {
    return CLocaleTimeText(BrokenDown(std::time(nullptr), true), "%X ");
}

std::string JobStartText() {
    return JobStartText(std::time(nullptr));
}

std::string JobStartText(std::time_t now) {
    // JobEndText subtracts this value, so the start text has to be made first; otherwise the
    // elapsed time counts from 1970.
    TheLogs().jobStart = now;
    return "STARTING JOB at " + CTimeText(now) + "\n";
}

std::string JobEndText() {
    return JobEndText(std::time(nullptr));
}

std::string JobEndText(std::time_t now) {
    const std::time_t elapsed = now - TheLogs().jobStart;
    // The elapsed seconds are broken down as universal time, since a local conversion would add
    // the zone offset. 3725 seconds give "01:02:05", and 90000 seconds, or 25 hours, give
    // "01:00:00".
    return "\nEND OF JOB at " + CTimeText(now) +
           "\nJob elapsed Time = " + CLocaleTimeText(BrokenDown(elapsed, false), "%X") + "\n";
}

std::string IndentText(int depth) {
    constexpr int kMaxDepth = 26; // 52 blanks
    // Clamping comes before the multiplication and the cast, so a negative depth cannot turn into
    // a huge size. Depth 3 gives 6 blanks, depth 30 gives 52 and depth -1 gives none.
    return std::string(static_cast<std::size_t>(std::clamp(depth, 0, kMaxDepth) * 2), ' ');
}

// ---- Opening and closing for a build ----------------------------------------------------------------------

void OpenLogsForBuild(const std::string& folder) {
    OpenLogsForBuild(folder, BuildDebugSettings());
}

void OpenLogsForBuild(const std::string& folder, const BuildDebugSettings& settings) {
    {
        // Keeps the build log quiet while the logs are set up; the heading lines bypass it because
        // they are written before the level is applied.
        DebugLogLevel silent(kSilentLogLevel);
        // The maximum has to be armed before the test below, just as the channels are armed before
        // the any-channel test.
        ArmLogLevel(settings);
        if (MaxLogLevel() != 0) OpenBuildLog(folder);
        LogChannelScope quiet(kSilentChannel);
        ArmDebugChannels(settings);
        if (IsChannelEnabled(kAnyChannel)) OpenDebugLog(folder);
        {
            LogFileScope none(kNoDumpKind);
            ArmPlanChoices(settings);
            SetDumpFolder(folder);
        }
    }
    // Made after the setup scopes have ended, so it nests properly and switches the newly opened
    // log to level 1.
    DebugLogLevel level(1);
    if (level.IsEnabled())
        level.Stream() << JobStartText() << std::endl
                       << std::endl
                       << "  Building project to:  \t" << folder << std::endl
                       << std::endl;
}

void CloseLogsForBuild() {
    {
        // The inner block ends this scope before CloseBuildLog destroys the stream that its
        // destructor would adjust.
        DebugLogLevel level(1);
        if (level.IsEnabled()) level.Stream() << JobEndText() << std::endl;
    }
    CloseBuildLog();
}
