// Tests of the parameter store in its registry and profile forms, and of single registry value reads.
#include "dvd/platform/base/system/RegistryValue.h"
#include "dvd/platform/io/ParmDB.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Registry.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A private registry and a drive P: in a temporary folder.
class ParametersTest : public ::testing::Test {
protected:
    // Runs before each test, so every case starts with an empty registry and an empty drive of its
    // own. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place and the result is then read
        // from the same buffer.
        char pattern[] = "/tmp/corvane-parameters-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top_ = pattern;
        std::filesystem::create_directory(top_ / "registry");
        std::filesystem::permissions(top_ / "registry", std::filesystem::perms::owner_all); // private
        std::filesystem::create_directory(top_ / "drive");
        setenv("CORVANE_WIN32_REGISTRY", (top_ / "registry").c_str(), 1);
        win32::DriveConfig drive;
        drive.hostFolder = (top_ / "drive").string();
        ASSERT_TRUE(win32::MapDrive('P', drive));
    }

    // The drive is unmapped before the folder behind it is deleted. The error code keeps a failed
    // clean-up from throwing out of the fixture.
    void TearDown() override {
        win32::UnmapDrive('P');
        unsetenv("CORVANE_WIN32_REGISTRY");
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }

    // Sets a value below HKEY_CURRENT_USER, creating the key.
    static void PutValue(const char* key, const char* name, uint32_t type, const std::vector<uint8_t>& data) {
        win32::HKey handle = nullptr;
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the value.
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyCurrentUser, key, &handle), 0u);
        EXPECT_EQ(win32::RegSetValueExA(handle, name, 0, type, data.data(), uint32_t(data.size())), 0u);
        EXPECT_EQ(win32::RegCloseKey(handle), 0u);
    }

    // Opens for reading and never creates, so the question itself cannot bring the key into being.
    static bool KeyExists(const char* key) {
        win32::HKey handle = nullptr;
        if (win32::RegOpenKeyExA(win32::kHKeyCurrentUser, key, 0, win32::kKeyRead, &handle) != 0)
            return false;
        win32::RegCloseKey(handle);
        return true;
    }

    void WriteHostFile(const char* name, const std::string& contents) {
        // The stream is a temporary that closes at the end of the statement, so the contents are
        // in the file before the function returns.
        std::ofstream(top_ / "drive" / name, std::ios::binary) << contents;
    }

    std::filesystem::path top_;
};

// The full path of the key that the tests open as "Tesmar\Grenwick\Debug": the store puts
// "Software\Tesmar\" in front of the name it is given, which is why Tesmar stands here twice.
constexpr const char* kDebugKey = "Software\\Tesmar\\Tesmar\\Grenwick\\Debug";

// ---- Registry form.

TEST_F(ParametersTest, OpeningTheRegistryFormCreatesTheKey) {
    // The key has to be absent first, or finding it afterwards would not show that the constructor
    // made it.
    ASSERT_FALSE(KeyExists(kDebugKey));
    const CParmDB store("Tesmar\\Grenwick\\Debug", false);
    EXPECT_TRUE(KeyExists(kDebugKey));
    EXPECT_TRUE(KeyExists("Software\\Tesmar\\Tesmar\\Grenwick"));
    EXPECT_EQ(store.GetInt("StackCrawl", 0), 0u);
    // GetInt answers unsigned, so a default of -1 comes back as 2^32 - 1.
    EXPECT_EQ(store.GetInt("StackCrawl", -1), 4294967295u);
}

TEST_F(ParametersTest, RegistryDwordIsRead) {
    PutValue(kDebugKey, "StackCrawl", win32::kRegDword, {1, 0, 0, 0});
    // The bytes are little-endian, lowest first: 78 56 34 12 reads as 0x12345678.
    PutValue(kDebugKey, "Big", win32::kRegDword, {0x78, 0x56, 0x34, 0x12});
    const CParmDB store("Tesmar\\Grenwick\\Debug", false);
    EXPECT_EQ(store.GetInt("StackCrawl", 0), 1u);
    EXPECT_EQ(store.GetInt("stackcrawl", 0), 1u); // names ignore letter case
    EXPECT_EQ(store.GetInt("Big", 0), 0x12345678u);
}

// Only a DWORD of exactly four bytes counts. Several rows hold a 1 in some form, and the default
// of 7 tells a value that was wrongly accepted from one that was turned down.
TEST_F(ParametersTest, RegistryValuesOfAnyOtherTypeOrSizeGiveTheDefault) {
    const struct {
        uint32_t type;
        std::vector<uint8_t> data;
    } rows[] = {
        {win32::kRegSz, {'1', 0}},
        {win32::kRegSz, {}},
        {win32::kRegBinary, {1, 0, 0, 0}},
        {win32::kRegDwordBigEndian, {0, 0, 0, 1}},
        {win32::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}},
        {win32::kRegDword, {1, 0}},                   // too short
        {win32::kRegDword, {1, 0, 0, 0, 0, 0, 0, 0}}, // too long
        {win32::kRegNone, {}},
        {0xDEADBEEF, {1, 0, 0, 0}},
        {win32::kRegBinary, std::vector<uint8_t>(4096, 0xAB)},
    };
    for (const auto& row : rows) {
        // Each row replaces the type and data of the same value, and a new store is opened after
        // the write, so no row depends on what an earlier store has read.
        PutValue(kDebugKey, "StackCrawl", row.type, row.data);
        const CParmDB store("Tesmar\\Grenwick\\Debug", false);
        EXPECT_EQ(store.GetInt("StackCrawl", 7), 7u) << "type " << row.type << " size " << row.data.size();
    }
}

TEST_F(ParametersTest, UnusableRegistryGivesDefaults) {
    // The store folder is a file: nothing can be created.
    std::filesystem::remove_all(top_ / "registry");
    // A plain file now stands where the registry folder was. Opening the store must not throw, and
    // reads fall back to the default.
    std::ofstream(top_ / "registry") << "not a folder";
    const CParmDB store("Tesmar\\Grenwick\\Debug", false);
    EXPECT_EQ(store.GetInt("StackCrawl", 3), 3u);
    // A bad key name cannot be opened either.
    const CParmDB badName("a\\\\b", false);
    EXPECT_EQ(badName.GetInt("x", -2), 0xFFFFFFFEu);
}

// ---- Profile form.

TEST_F(ParametersTest, MissingProfileGivesDefaultsWithoutLookingAgain) {
    // Opened while the file does not exist. The file written next holds Level=5, yet the answer
    // must stay 9: a store that found no profile at opening does not look for it later.
    const CParmDB store("P:\\settings.ini", true);
    WriteHostFile("settings.ini", "[]\nLevel=5\n"); // appears after opening
    EXPECT_EQ(store.GetInt("Level", 9), 9u);
    EXPECT_EQ(store.GetInt("Level", -1), 4294967295u);
}

// The store reads the section with the empty name. Level=1 stands before any section and Level=2
// in another, so both are passed over, and of the two entries in the empty section the first, 42,
// wins over 43.
TEST_F(ParametersTest, ProfileIntegersOfTheEmptySection) {
    WriteHostFile("settings.ini",
                  "Level=1\n" // before any section: not in the empty one
                  "[Other]\nLevel=2\n"
                  "[]\r\n"
                  "; comment\n"
                  "Level = 42 frames\r\n"
                  "Negative=-3\n"
                  "Word=abc\n"
                  "Huge=99999999999\n"
                  "Level=43\n");
    // The letter case differs from the host file's name on purpose: paths on the mapped drive must
    // be found regardless of case.
    const CParmDB store("P:\\Settings.INI", true);
    // Blanks around the equals sign are skipped and reading stops at the first character that is
    // no digit, so "42 frames" gives 42.
    EXPECT_EQ(store.GetInt("Level", 0), 42u);
    EXPECT_EQ(store.GetInt("LEVEL", 0), 42u);
    // An entry that is present but holds no usable number gives 0, not the default; the default is
    // for missing entries. A number above 32 bits, such as 99999999999, is held at 0xFFFFFFFF.
    EXPECT_EQ(store.GetInt("Negative", 7), 0u);
    EXPECT_EQ(store.GetInt("Word", 7), 0u);
    EXPECT_EQ(store.GetInt("Huge", 7), 0xFFFFFFFFu);
    EXPECT_EQ(store.GetInt("Missing", -1), 4294967295u);
}

// ---- Single registry values.

TEST_F(ParametersTest, ReadRegistryValueTakesTheFirstFourBytes) {
    PutValue("Software\\Probe", "Long", win32::kRegBinary, {1, 2, 3, 4, 5, 6, 7, 8});
    PutValue("Software\\Probe", "Dword", win32::kRegDword, {9, 0, 0, 0});
    PutValue("Software\\Probe", "Short", win32::kRegBinary, {0x34, 0x12});
    PutValue("Software\\Probe", "Text", win32::kRegSz, {'a', 'b', 'c', 'd', 'e', 0});
    const struct {
        const char* name;
        uint32_t value;
    } rows[] = {{"Long", 0x04030201u}, {"Dword", 9u}, {"Short", 0x1234u}, {"Text", 0x64636261u}};
    for (const auto& row : rows) {
        // A filler that shows up bytes left unwritten: the two-byte value must come out as
        // 0x00001234, with its upper half cleared.
        uint32_t value = 0xEEEEEEEE;
        EXPECT_TRUE(ReadRegistryValue(win32::kHKeyCurrentUser, "Software\\Probe", row.name, value))
            << row.name;
        EXPECT_EQ(value, row.value) << row.name;
    }
}

TEST_F(ParametersTest, ReadRegistryValueAnswersFalseForMissingOrUnreadable) {
    PutValue("Software\\Probe", "Dword", win32::kRegDword, {9, 0, 0, 0});
    uint32_t value = 5;
    EXPECT_FALSE(ReadRegistryValue(win32::kHKeyCurrentUser, "Software\\Absent", "Dword", value)); // 2: key
    EXPECT_FALSE(ReadRegistryValue(win32::kHKeyCurrentUser, "Software\\Probe", "Absent", value)); // 2: value
    // A missing key or value leaves the caller's variable as it was.
    EXPECT_EQ(value, 5u);
    // 1011: the hive cannot be read.
    std::filesystem::remove_all(top_ / "registry");
    // A folder stands where the hive file is expected, so the hive exists but cannot be read as a
    // file.
    std::filesystem::create_directories(top_ / "registry" / "HKEY_CURRENT_USER.hive");
    std::filesystem::permissions(top_ / "registry", std::filesystem::perms::owner_all);
    EXPECT_FALSE(ReadRegistryValue(win32::kHKeyCurrentUser, "Software\\Probe", "Dword", value));
}

TEST_F(ParametersTest, ReadRegistryValueThrowsOtherFailures) {
    // 300 bytes are more than the function takes in, while the 8-byte value in the earlier test is
    // cut to four without complaint. Being too long is an exception, not a false answer.
    PutValue("Software\\Probe", "Huge", win32::kRegBinary, std::vector<uint8_t>(300, 1));
    uint32_t value = 0;
    try {
        ReadRegistryValue(win32::kHKeyCurrentUser, "Software\\Probe", "Huge", value);
        // Reached only when the call returns normally, so a missing exception fails the test
        // instead of passing unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), FourCharCode("OSer"));
        EXPECT_EQ(error.GetError(), 234); // more data
    }
    try {
        ReadRegistryValue(nullptr, "Software\\Probe", "Huge", value);
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 6); // invalid handle
    }
}

} // namespace
