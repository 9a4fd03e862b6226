// Build diagnostics: which channels write, nesting and restoring of scopes, the dump files by kind, the
// levelled build log, the settings' defaults and the job texts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "dvd/build/BuildDebugSettings.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "outside/win32/Process.h"

namespace {

// An index of kDebugChannelCount or more makes bitset::set throw std::out_of_range, and so does a
// negative one, because the cast turns it into a huge value. An empty list gives a set with every
// channel off.
std::bitset<kDebugChannelCount> ChannelsOn(std::initializer_list<int> channels) {
    std::bitset<kDebugChannelCount> bits;
    for (int c : channels) bits.set(static_cast<std::size_t>(c));
    return bits;
}

// Channel switches, plan choices, log level and dump folder are set through free functions and
// outlive a test, so both SetUp and TearDown put state back. Each test writes into a temporary
// folder of its own.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string; afterwards it holds the name of the created folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "debuglogXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SetDebugChannels({});
    }
    void TearDown() override {
        // The logs are closed before their folder is deleted. This also runs after tests that
        // already closed them or never opened one, so closing must tolerate both.
        CloseDebugLog();
        CloseBuildLog();
        SetDebugChannels({});
        // Default settings have every choice at 0 and level 1, so arming them undoes whatever a
        // test armed.
        ArmPlanChoices(BuildDebugSettings());
        ArmLogLevel(BuildDebugSettings());
        SetDumpFolder("");
        std::filesystem::remove_all(folder_);
    }
    // The logs get the folder as HostPathToDriveC returns it, while the checks read the same files
    // through the host path in folder_.
    std::string Folder() const { return win32::HostPathToDriveC(folder_.string()); }
    // A file that is missing reads as an empty string, so comparing with a non-empty text also
    // fails when the file was never written. Binary mode keeps the line ends as they are on disk.
    std::string FileText(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ / name); }
    void Open() { OpenDebugLog(win32::HostPathToDriveC(folder_.string())); }
    // Closes the log first so that buffered lines reach the file. Scopes opened after this call
    // find no open log, so call it last.
    std::string LogText() {
        CloseDebugLog();
        std::ifstream in(folder_ / "debug.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
};

// When withChannel3On is false, no channel at all is on.
struct ChannelCase {
    int channel;
    bool withChannel3On;
    bool enabled;
};

// Channel 69 follows the others: it is enabled with channel 3 on and disabled with none on.
// Channels 0, 4, 68, 70 and -1 stay disabled even while channel 3 is on.
TEST(DebugChannels, EnabledByTheSwitchesWithSilentAndAnyChannel) {
    const ChannelCase cases[] = {
        {3, true, true},  {3, false, false},  {4, true, false},  {0, true, false},  {67, false, false},
        {69, true, true}, {69, false, false}, {68, true, false}, {70, true, false}, {-1, true, false},
    };
    for (const ChannelCase& c : cases) {
        SetDebugChannels(c.withChannel3On ? ChannelsOn({3}) : std::bitset<kDebugChannelCount>{});
        EXPECT_EQ(IsChannelEnabled(c.channel), c.enabled) << c.channel << " " << c.withChannel3On;
    }
    // Channel 67 was disabled in the table only because its own bit was clear; setting that bit
    // enables it.
    SetDebugChannels(ChannelsOn({67}));
    EXPECT_TRUE(IsChannelEnabled(67));
    // This test has no fixture, so it must clear the switches itself or they would leak into the
    // next test.
    SetDebugChannels({});
}

TEST_F(DebugLogTest, OpenedLogStartsWithItsLineAndTakesOnlyEnabledChannels) {
    SetDebugChannels(ChannelsOn({25}));
    Open();
    {
        LogChannelScope on(25);
        EXPECT_TRUE(on.IsEnabled());
        on.Stream() << "vobu line" << std::endl;
    }
    {
        LogChannelScope off(26);
        EXPECT_FALSE(off.IsEnabled());
        off.Stream() << "dropped" << std::endl; // silenced, not closed
    }
    { LogChannelScope any(kAnyChannel, "phase\n"); }
    { LogChannelScope quiet(26, "dropped too\n"); }
    // The first line comes from opening the log, and closing adds none. The any-channel text is
    // written because channel 25 is on, though nobody switched on the any channel itself.
    EXPECT_EQ(LogText(), "Debug Log opened...\nvobu line\nphase\n");
}

// The current channel goes silent, 1, 2, 1, silent. A silent outer scope does not mute the inner
// ones: each scope sets its own channel and its end brings back the one before it.
TEST_F(DebugLogTest, SilentChannelStaysSilentWhenInnerScopesRestoreIt) {
    SetDebugChannels(ChannelsOn({1, 2}));
    Open();
    {
        LogChannelScope silent(kSilentChannel);
        {
            LogChannelScope inner(1);
            { LogChannelScope deeper(2, "two\n"); }
            inner.Stream() << "one again\n"; // channel 1 is current again
        }
        // Asked after the inner scopes have ended, so it shows that the silent channel is current
        // again and not channel 1.
        EXPECT_FALSE(silent.IsEnabled());
        silent.Stream() << "never" << std::endl;
    }
    EXPECT_EQ(LogText(), "Debug Log opened...\ntwo\none again\n");
}

// Channel 25 is switched on here, so the missing log alone makes the scope report not enabled.
TEST_F(DebugLogTest, NoOpenLogMeansNotEnabledAndTheDebugOutputStream) {
    SetDebugChannels(ChannelsOn({25}));
    LogChannelScope scope(25);
    EXPECT_FALSE(scope.IsEnabled());
    EXPECT_EQ(&scope.Stream(), &DebugStream());
}

// Opening does not create the folder. The failed open leaves the channel disabled although its
// switch is on, and writing to the stream stays harmless.
TEST_F(DebugLogTest, LogInAMissingFolderDropsItsLines) {
    SetDebugChannels(ChannelsOn({25}));
    OpenDebugLog(win32::HostPathToDriveC((folder_ / "missing").string()));
    LogChannelScope scope(25);
    EXPECT_FALSE(scope.IsEnabled());
    scope.Stream() << "lost" << std::endl;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

// ---- Settings and opening for a build --------------------------------------------------------------------

TEST_F(DebugLogTest, DefaultSettingsLeaveEveryChannelOffAndOnlyLevelOneLines) {
    const BuildDebugSettings defaults;
    EXPECT_EQ(defaults.TicksPerMinute, 0);
    EXPECT_EQ(defaults.LogLevel, 1);
    EXPECT_FALSE(defaults.WriteToImage);
    for (uint8_t choice : defaults.DebugChoices) EXPECT_EQ(choice, 0);
    for (uint8_t choice : defaults.PlanChoices) EXPECT_EQ(choice, 0);

    // Channel 5 is switched on by hand to show that opening the logs for a build replaces the
    // switches with those of the settings, here all off.
    SetDebugChannels(ChannelsOn({5}));
    OpenLogsForBuild(Folder());
    for (int channel = 0; channel <= kAnyChannel; ++channel)
        EXPECT_FALSE(IsChannelEnabled(channel)) << channel;
    EXPECT_EQ(MaxLogLevel(), 1);
    {
        // Level 3 is above the limit of 1, so its line is dropped. The level 1 scope nested inside
        // it still writes.
        DebugLogLevel nav(3);
        EXPECT_FALSE(nav.IsEnabled());
        nav.Write(true, "level three\n");
        DebugLogLevel phase(1);
        EXPECT_TRUE(phase.IsEnabled());
        phase.Write(false, "level one\n");
    }
    { LogChannelScope any(kAnyChannel, "never\n"); }
    { LogFileScope dump(4, "After execution of VOBPlanner"); }
    CloseLogsForBuild();

    // With no channel on, not even an empty debug log is created; the same holds for the dump of
    // kind 4, whose choice is 0.
    EXPECT_FALSE(Exists("debug.log"));
    EXPECT_FALSE(Exists("VolumePlan_2.out"));
    const std::string text = FileText("build.log");
    // The times vary from run to run, so only their shape is matched. The day may start with a
    // blank, as in "Jan  1". regex_match must cover the whole text, so one extra line fails the
    // test.
    const std::regex shape("Log opened\\.\\.\\.\n"
                           "STARTING JOB at [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}\n\n\n"
                           "  Building project to:  \t[^\n]+\n\n"
                           "level one\n"
                           "\nEND OF JOB at [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}\n"
                           "Job elapsed Time = [0-9]{2}:[0-9]{2}:[0-9]{2}\n\n"
                           "Log closed\\.\\.\\.\n");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
    // The folder is searched as plain text because a path may hold characters that have a meaning
    // in a regular expression.
    EXPECT_NE(text.find("  Building project to:  \t" + Folder() + "\n"), std::string::npos);
}

// Level 0 is not enabled either, so a limit of 0 is no ordinary "up to this level" comparison but
// turns the build log off.
TEST_F(DebugLogTest, LevelZeroMakesNoBuildLogAndEveryLevelTestFails) {
    BuildDebugSettings settings;
    settings.LogLevel = 0;
    OpenLogsForBuild(Folder(), settings);
    for (int32_t level = 0; level <= 4; ++level) EXPECT_FALSE(DebugLogLevel(level).IsEnabled()) << level;
    CloseLogsForBuild();
    EXPECT_FALSE(Exists("build.log"));
}

// One switched-on channel is enough to have the debug log opened, and it enables the any channel
// with it.
TEST_F(DebugLogTest, OneChannelOnOpensTheDebugLogAndTheAnyChannelWrites) {
    BuildDebugSettings settings;
    settings.DebugChoices[46] = 1;
    settings.LogLevel = 3;
    OpenLogsForBuild(Folder(), settings);
    EXPECT_TRUE(IsChannelEnabled(46));
    EXPECT_TRUE(IsChannelEnabled(kAnyChannel));
    { LogChannelScope phase(kAnyChannel, "Starting BlockPlanner\n"); }
    { LogChannelScope silent(kSilentChannel, "never\n"); }
    {
        // The limit is inclusive: level 3 passes with a LogLevel of 3.
        DebugLogLevel nav(3);
        EXPECT_TRUE(nav.IsEnabled());
        DebugLogLevel quiet(kSilentLogLevel);
        EXPECT_FALSE(quiet.IsEnabled());
    }
    CloseLogsForBuild();
    EXPECT_EQ(LogText(), "Debug Log opened...\nStarting BlockPlanner\n");
}

// ---- Plan dump files
// ----------------------------------------------------------------------------------------

TEST_F(DebugLogTest, EveryDumpKindWritesItsFile) {
    // The index is the dump kind, so the order matters. Kinds 12 and 13 have the same name on
    // purpose.
    const char* const names[kPlanDumpKindCount] = {
        "SessionFileMgr_1.out", "SessionFileMgr_2.out", "SessionFileMgr_3.out", "VolumePlan_1.out",
        "VolumePlan_2.out",     "VolumePlan_3.out",     "VolumePlan_4.out",     "ESPlans_1.out",
        "ESPlans_2.out",        "AUList_1.out",         "AUList_2.out",         "PackList_1.out",
        "PackList_2.out",       "PackList_2.out",       "MuxPlan_1.out",        "NavStructure_1.out",
    };
    BuildDebugSettings settings;
    for (uint8_t& choice : settings.PlanChoices) choice = 1;
    ArmPlanChoices(settings);
    SetDumpFolder(Folder());
    for (int kind = 0; kind < kPlanDumpKindCount; ++kind) {
        {
            // The scope adds a line end to its opening text, unlike LogChannelScope, whose callers
            // pass their own.
            LogFileScope dump(kind, "kind " + std::to_string(kind));
            EXPECT_TRUE(dump.IsEnabled()) << kind;
            dump.Stream() << "body" << std::endl;
        }
        // Each file is read after its scope has ended and before the next kind runs, because kind
        // 13 replaces what kind 12 wrote.
        EXPECT_EQ(FileText(names[kind]), "kind " + std::to_string(kind) + "\nbody\n") << kind;
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 15U); // kinds 12 and 13 share one file
}

TEST_F(DebugLogTest, KindsSevenAndEightAppendAndTheOthersTruncate) {
    BuildDebugSettings settings;
    settings.PlanChoices[7] = settings.PlanChoices[8] = settings.PlanChoices[12] = settings.PlanChoices[13] =
        1;
    ArmPlanChoices(settings);
    SetDumpFolder(Folder());
    for (int round = 1; round <= 2; ++round) {
        // The scope is the whole loop body, so it ends and closes its file on every pass; the
        // second round therefore reopens each file.
        for (int kind : {7, 8, 12, 13}) LogFileScope dump(kind, "round " + std::to_string(round));
    }
    EXPECT_EQ(FileText("ESPlans_1.out"), "round 1\nround 2\n");
    EXPECT_EQ(FileText("ESPlans_2.out"), "round 1\nround 2\n");
    EXPECT_EQ(FileText("PackList_2.out"), "round 2\n"); // kind 13 truncated what 12 wrote
}

TEST_F(DebugLogTest, KindsSwitchedOffOrOutOfRangeOpenNothing) {
    BuildDebugSettings settings;
    settings.PlanChoices[3] = 1;
    ArmPlanChoices(settings);
    SetDumpFolder(Folder());
    // Kind 4 is a real kind that is switched off, while 17, -1 and 1000 lie outside the sixteen
    // kinds. All are treated alike: no file, and the stream is the debug output.
    for (int kind : {4, kNoDumpKind, 17, -1, 1000}) {
        LogFileScope dump(kind, "dropped");
        EXPECT_FALSE(dump.IsEnabled()) << kind;
        EXPECT_EQ(&dump.Stream(), &DebugStream()) << kind;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
    {
        LogFileScope outer(3, "outer");
        {
            LogFileScope none(kNoDumpKind);
            EXPECT_FALSE(outer.IsEnabled()); // the innermost kind governs
        }
        EXPECT_TRUE(outer.IsEnabled());
    }
    EXPECT_EQ(FileText("VolumePlan_1.out"), "outer\n");
}

TEST_F(DebugLogTest, ADumpFolderLongerThan255CharactersIsNeverCutShort) {
    // The whole folder is kept; the file layer refuses a path beyond 260 characters, so the dump is dropped
    // rather than written into a shortened folder.
    std::filesystem::path deep = folder_;
    while (deep.string().size() <= 300) deep /= std::string(40, 'd');
    // The folder really exists, so the refusal comes from the path's length and not from a missing
    // folder.
    std::filesystem::create_directories(deep);
    BuildDebugSettings settings;
    settings.PlanChoices[15] = 1;
    ArmPlanChoices(settings);
    SetDumpFolder(win32::HostPathToDriveC(deep.string()));
    {
        LogFileScope dump(15, "navigation");
        EXPECT_FALSE(dump.IsEnabled());
        dump.Stream() << "dropped" << std::endl;
    }
    // Walks every level, since a shortened path could have put the file into one of the parent
    // folders.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

// ---- Scopes and exceptions
// ----------------------------------------------------------------------------------

TEST_F(DebugLogTest, ScopesRestoreChannelKindAndLevelWhenAnExceptionPasses) {
    BuildDebugSettings settings;
    settings.DebugChoices[1] = 1;
    settings.PlanChoices[5] = 1;
    OpenLogsForBuild(Folder(), settings);
    {
        LogChannelScope channel(1);
        LogFileScope dump(5);
        DebugLogLevel level(1);
        // The reference is taken before the inner scopes exist, so the later write goes through
        // the same stream object that the inner level silenced.
        std::ostream& build = level.Stream();
        // The exception is caught inside the macro, so unwinding has already destroyed the three
        // inner scopes when the next lines run.
        EXPECT_THROW(
            {
                LogChannelScope inner(2);
                LogFileScope innerDump(kNoDumpKind);
                DebugLogLevel innerLevel(3);
                throw std::runtime_error("planner failed");
            },
            std::runtime_error);
        channel.Stream() << "channel one again\n";
        EXPECT_TRUE(dump.IsEnabled());
        dump.Stream() << "dump again\n";
        build << "level one again\n"; // the inner level silenced the log; its end enabled it again
    }
    CloseLogsForBuild();
    EXPECT_EQ(LogText(), "Debug Log opened...\nchannel one again\n");
    EXPECT_EQ(FileText("VolumePlan_3.out"), "dump again\n");
    // The two line ends close the log's heading, so the match also shows that nothing was written
    // between the heading and this line.
    EXPECT_NE(FileText("build.log").find("\n\nlevel one again\n"), std::string::npos);
}

TEST_F(DebugLogTest, WriteSwitchesTheScopeToItsLevel) {
    BuildDebugSettings settings;
    settings.LogLevel = 2;
    ArmLogLevel(settings);
    // Opened directly rather than for a build, so the expected text has no job lines.
    OpenBuildLog(Folder());
    {
        DebugLogLevel level(1);
        // Level 3 exceeds the limit of 2, so the line is dropped. The next call moves the scope to
        // level 2, and the last one, which names no level, stays there.
        level.Write(3, false, "three\n");
        EXPECT_FALSE(level.IsEnabled());
        level.Write(2, false, "two\n");
        level.Write(false, "still two\n");
    }
    CloseBuildLog();
    EXPECT_EQ(FileText("build.log"), "Log opened...\ntwo\nstill two\nLog closed...\n");
}

// ---- Texts
// --------------------------------------------------------------------------------------------------

TEST(BuildLogTexts, JobTextsAndElapsedTimeOfDay) {
    const char* saved = getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the pointer
    // is only tested for null.
    const std::string savedZone = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // The start text also remembers its time for the elapsed time below: 3725 seconds after 0 are
    // 1 hour, 2 minutes and 5 seconds.
    EXPECT_EQ(JobStartText(0), "STARTING JOB at Thu Jan  1 00:00:00 1970\n");
    EXPECT_EQ(JobEndText(3725), "\nEND OF JOB at Thu Jan  1 01:02:05 1970\nJob elapsed Time = 01:02:05\n");
    // Called only to set a new start time.
    JobStartText(1000000000);
    // The difference is 86459 seconds, one day and 59 seconds. Whole days are left out, so
    // 00:00:59 remains.
    EXPECT_EQ(JobEndText(1000000000 + 86400 + 59), "\nEND OF JOB at Mon Sep 10 01:47:39 2001\n"
                                                   "Job elapsed Time = 00:00:59\n");
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_TRUE(std::regex_match(TimeStamp(), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2} ")));
}

// Depth 26 gives the full 52 blanks and 27 gives no more; a negative depth gives none. Doubling 1
// << 30 would overflow a 32-bit int, so the depth has to be limited before it is doubled.
TEST(BuildLogTexts, IndentIsTwoBlanksPerLevelUpTo52) {
    const std::pair<int, std::size_t> cases[] = {{-3, 0},  {0, 0},   {1, 2},       {7, 14},
                                                 {26, 52}, {27, 52}, {1 << 30, 52}};
    for (const auto& [depth, blanks] : cases) EXPECT_EQ(IndentText(depth), std::string(blanks, ' ')) << depth;
}

} // namespace
