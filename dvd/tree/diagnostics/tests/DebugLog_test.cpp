// Tests of the debug log ring, the debug switches and one-value registry reads.
#include "dvd/tree/diagnostics/DebugLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/StreamRest.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "outside/win32/Registry.h"
#include "outside/win32/SystemTime.h"

namespace {

constexpr char kMark[] = "----end of log----";

// Drive T: with a fixed UTC clock: every line prefix reads "07/08:09:10.011: ".
class DebugLog : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        win32::SystemTime fixed;
        fixed.year = 2003;
        fixed.month = 5;
        fixed.day = 7;
        fixed.hour = 8;
        fixed.minute = 9;
        fixed.second = 10;
        fixed.milliseconds = 11;
        win32::SetSystemTimeForTesting(&fixed);
        std::filesystem::create_directories(Host() / "logs");
    }
    void TearDown() override {
        win32::SetSystemTimeForTesting(nullptr);
        FileSpecDrive::TearDown();
    }
    std::string HostBytes(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
};

// A line of exactly 50 bytes: 17 of prefix, 32 of text, the line end.
std::string Text(int n) {
    std::string text = "line " + std::to_string(n);
    text.resize(32, '.');
    return text;
}

TEST_F(DebugLog, TheLogIsARingThatWrapsToTheStartOffset) {
    CDebugLogFile log("T:\\logs\\tesmar.log", 256, 1000, true);
    std::string bytes = HostBytes(Host() / "logs/tesmar.log");
    EXPECT_EQ(bytes, std::string(256, '\0') + kMark);

    // Line k fills [256 + 50k, 306 + 50k); after line 14 the position, 1006, is past the limit.
    for (int k = 0; k <= 14; ++k) ASSERT_EQ(LogLine(Text(k).c_str()), 1);
    bytes = HostBytes(Host() / "logs/tesmar.log");
    ASSERT_EQ(bytes.size(), 1006u);
    EXPECT_EQ(bytes.substr(956, 50), "07/08:09:10.011: " + Text(14) + "\n");
    EXPECT_EQ(bytes.substr(256, 18), kMark); // wrapped: the mark stands before the oldest line
    EXPECT_EQ(bytes.substr(274, 32), Text(0).substr(1) + "\n");

    // The next line overwrites the oldest one, and the mark follows it.
    ASSERT_EQ(LogLine(Text(15).c_str()), 1);
    bytes = HostBytes(Host() / "logs/tesmar.log");
    EXPECT_EQ(bytes.substr(256, 50), "07/08:09:10.011: " + Text(15) + "\n");
    EXPECT_EQ(bytes.substr(306, 18), kMark);
    EXPECT_EQ(bytes.substr(324, 32), Text(1).substr(1) + "\n");
    EXPECT_EQ(bytes.substr(0, 256), std::string(256, '\0'));
}

TEST_F(DebugLog, CallersMayPrintTheRestOfALineThemselves) {
    {
        CDebugLogFile log("T:\\logs\\tesmar.log", 0, 0, true);
        std::FILE* file = GetDebugLogFile();
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "Writing %d sectors\n", 42);
        EXPECT_EQ(LogMarkEnd(), 1);
    }
    EXPECT_EQ(HostBytes(Host() / "logs/tesmar.log"),
              std::string("07/08:09:10.011: Writing 42 sectors\n") + kMark);
    // Destroying the object closed the log.
    EXPECT_EQ(GetDebugLogFile(), nullptr);
    EXPECT_EQ(LogLine("gone"), 0);
    EXPECT_EQ(LogMarkEnd(), 0);
}

// While the log is open the engine's debug output goes into it, each line with its prefix, a line
// written in pieces with one; once it is closed the debug output goes nowhere again.
TEST_F(DebugLog, TheDebugOutputGoesIntoTheOpenLog) {
    const DebugOutputSink before = SetDebugOutputSink(nullptr);
    {
        CDebugLogFile log("T:\\logs\\tesmar.log", 0, 0, true);
        DebugPrintf("EXCEPTION: %s\n", "first");
        DebugStream() << "in "
                      << "pieces" << std::endl;
        DebugWrite("two\nlines\n");
    }
    EXPECT_EQ(HostBytes(Host() / "logs/tesmar.log"),
              std::string("07/08:09:10.011: EXCEPTION: first\n07/08:09:10.011: in pieces\n") +
                  "07/08:09:10.011: two\n07/08:09:10.011: lines\n" + kMark);
    EXPECT_EQ(SetDebugOutputSink(before), nullptr);
}

TEST_F(DebugLog, AMissingFileIsNotCreatedWithoutTheCreateFlag) {
    CDebugLogFile log("T:\\logs\\tesmar.log", 256, 1000, false);
    EXPECT_EQ(LogLine("nothing"), 0);
    EXPECT_FALSE(std::filesystem::exists(Host() / "logs/tesmar.log"));
    // An existing one is opened and started afresh.
    MakeHostFile("logs/old.log", "old contents");
    CDebugLogFile old("T:\\logs\\old.log", 0, 0, false);
    EXPECT_EQ(LogLine("fresh"), 1);
    EXPECT_EQ(HostBytes(Host() / "logs/old.log"), std::string("07/08:09:10.011: fresh\n") + kMark);
}

TEST_F(DebugLog, TooLittleFreeSpaceEndsTheLogAtOnce) {
    win32::DriveConfig config = Config();
    config.capacityBytes = 50000;
    MapExtraDrive('S', config, "small");
    {
        CDebugLogFile log("S:\\tesmar.log", 256, 1000, true);
        EXPECT_EQ(GetDebugLogFile(), nullptr);
        EXPECT_EQ(LogLine("not written"), 0);
    }
    EXPECT_EQ(
        HostBytes(top_ / "small/tesmar.log"),
        std::string(256, '\0') +
            "\nNot enough disk space, 101000 bytes required for proper tesmar log file, log terminated\n" +
            kMark);
}

TEST_F(DebugLog, SwitchesAreReadOnlyWhenAskedAndRegistryReadsAnswerMissingKeys) {
    const std::filesystem::path hives = top_ / "registry";
    std::filesystem::create_directories(hives);
    std::filesystem::permissions(hives, std::filesystem::perms::owner_all); // a private folder
    const char* old = std::getenv("CORVANE_WIN32_REGISTRY");
    const std::string saved = old != nullptr ? old : "";
    setenv("CORVANE_WIN32_REGISTRY", hives.c_str(), 1);

    win32::HKey key = nullptr;
    ASSERT_EQ(
        win32::RegCreateKeyA(win32::kHKeyCurrentUser, "Software\\Tesmar\\Tesmar\\Grenwick\\Debug", &key), 0u);
    const uint8_t one[4] = {1, 0, 0, 0};
    ASSERT_EQ(win32::RegSetValueExA(key, "StackCrawl", 0, win32::kRegDword, one, 4), 0u);
    win32::RegCloseKey(key);

    SetStackCrawl(false);
    LoadDebugSwitches(false);
    EXPECT_FALSE(IsStackCrawlOn());
    // Turning it on also loads symbols for the whole process: checked in a child process.
    EXPECT_EXIT(
        {
            LoadDebugSwitches(true);
            std::exit(IsStackCrawlOn() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Only exactly 1 turns it on.
    const uint8_t two[4] = {2, 0, 0, 0};
    ASSERT_EQ(
        win32::RegCreateKeyA(win32::kHKeyCurrentUser, "Software\\Tesmar\\Tesmar\\Grenwick\\Debug", &key), 0u);
    ASSERT_EQ(win32::RegSetValueExA(key, "StackCrawl", 0, win32::kRegDword, two, 4), 0u);
    win32::RegCloseKey(key);
    LoadDebugSwitches(true);
    EXPECT_FALSE(IsStackCrawlOn());

    uint32_t value = 7;
    EXPECT_TRUE(ReadRegistryDword("Software\\Tesmar\\Tesmar\\Grenwick\\Debug", win32::kHKeyCurrentUser,
                                  "StackCrawl", value));
    EXPECT_EQ(value, 2u);
    value = 7;
    EXPECT_FALSE(ReadRegistryDword("Software\\Nobody", win32::kHKeyCurrentUser, "PrefSplitter", value));
    EXPECT_FALSE(ReadRegistryDword("Software\\Tesmar\\Tesmar\\Grenwick\\Debug", win32::kHKeyCurrentUser,
                                   "PrefSplitter", value));
    EXPECT_EQ(value, 7u);

    if (old != nullptr) {
        setenv("CORVANE_WIN32_REGISTRY", saved.c_str(), 1);
    } else {
        unsetenv("CORVANE_WIN32_REGISTRY");
    }
}

TEST(PreferredDecoders, OneProcessWideRecordStartingZeroed) {
    PreferredDecoderSettings* record = GetPreferredDecoderSettings();
    ASSERT_EQ(record, GetPreferredDecoderSettings());
    EXPECT_EQ(record->videoDecoder, DecoderChoice::Automatic);
    EXPECT_EQ(record->audioDecoder, DecoderChoice::Automatic);
    EXPECT_EQ(record->splitter, DecoderChoice::Automatic);
    EXPECT_FALSE(record->required);
}

} // namespace
