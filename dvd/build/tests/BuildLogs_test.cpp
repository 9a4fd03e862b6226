// Debug channels: which channels write, nesting and restoring of scopes, the log file's first line.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "dvd/build/BuildLogs.h"
#include "outside/win32/Process.h"

namespace {

std::bitset<kDebugChannelCount> ChannelsOn(std::initializer_list<int> channels) {
    std::bitset<kDebugChannelCount> bits;
    for (int c : channels) bits.set(static_cast<std::size_t>(c));
    return bits;
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "debuglogXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SetDebugChannels({});
    }
    void TearDown() override {
        CloseDebugLog();
        SetDebugChannels({});
        std::filesystem::remove_all(folder_);
    }
    void Open() { OpenDebugLog(win32::HostPathToDriveC(folder_.string())); }
    std::string LogText() {
        CloseDebugLog();
        std::ifstream in(folder_ / "debug.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
};

struct ChannelCase {
    int channel;
    bool withChannel3On;
    bool enabled;
};

TEST(DebugChannels, EnabledByTheSwitchesWithSilentAndAnyChannel) {
    const ChannelCase cases[] = {
        {3, true, true},  {3, false, false},  {4, true, false},  {0, true, false},  {67, false, false},
        {69, true, true}, {69, false, false}, {68, true, false}, {70, true, false}, {-1, true, false},
    };
    for (const ChannelCase& c : cases) {
        SetDebugChannels(c.withChannel3On ? ChannelsOn({3}) : std::bitset<kDebugChannelCount>{});
        EXPECT_EQ(IsChannelEnabled(c.channel), c.enabled) << c.channel << " " << c.withChannel3On;
    }
    SetDebugChannels(ChannelsOn({67}));
    EXPECT_TRUE(IsChannelEnabled(67));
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
    EXPECT_EQ(LogText(), "Debug Log opened...\nvobu line\nphase\n");
}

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
        EXPECT_FALSE(silent.IsEnabled());
        silent.Stream() << "never" << std::endl;
    }
    EXPECT_EQ(LogText(), "Debug Log opened...\ntwo\none again\n");
}

TEST_F(DebugLogTest, NoOpenLogMeansNotEnabledAndTheConsoleStream) {
    SetDebugChannels(ChannelsOn({25}));
    LogChannelScope scope(25);
    EXPECT_FALSE(scope.IsEnabled());
    EXPECT_EQ(&scope.Stream(), &std::cout);
}

TEST_F(DebugLogTest, LogInAMissingFolderDropsItsLines) {
    SetDebugChannels(ChannelsOn({25}));
    OpenDebugLog(win32::HostPathToDriveC((folder_ / "missing").string()));
    LogChannelScope scope(25);
    EXPECT_FALSE(scope.IsEnabled());
    scope.Stream() << "lost" << std::endl;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

} // namespace
