// Tests of private profile reads and writes over files of a mapped drive: integers, texts, key lists
// and structures.
#include "base/StreamRest.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Profile.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Gives each test a temporary host folder mapped as drive Q: with a fresh app.ini in it, so the
// profile calls go through Windows paths while the tests can also inspect the same file from the
// host side. The derived write fixture adds a raw view of the file's bytes. Tests may change the
// file freely, because it is written again for each one. The expected values depend on the exact
// lines and line ends written in SetUp, so a change there affects many tests.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/corvane-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        win32::DriveConfig drive;
        drive.hostFolder = folder_.string();
        ASSERT_TRUE(win32::MapDrive('Q', drive));
        // The text gathers the awkward cases: a repeated key, a comment, blanks around names, a
        // section that appears twice, an unnamed section and a last line without a line end.
        std::ofstream(folder_ / "app.ini", std::ios::binary) << "Top=1\n"
                                                                "[Video]\n"
                                                                "Width=720\n"
                                                                ";Height=1\n"
                                                                "  Height  =  576 lines\n"
                                                                "Width=1\n"
                                                                "[ video ]\n"
                                                                "Depth=24\n"
                                                                "[Audio]\n"
                                                                "Rate=+48000\n"
                                                                "Bad=x1\n"
                                                                "Minus=-5\n"
                                                                "Big=4294967296\n"
                                                                "[]\n"
                                                                "Plain=7";
    }
    void TearDown() override {
        win32::UnmapDrive('Q');
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
};

TEST_F(ProfileTest, ReadsLeadingDecimalNumbers) {
    // A key that is found but has no usable number gives 0, not the default: Bad and Minus give 0
    // although 9 is passed. The default is for keys that are not found, and comes back unsigned,
    // so -1 reads as 0xFFFFFFFF. Big is 2^32, one past the range, and stops at 0xFFFFFFFF where
    // wrapping would give 0.
    const struct {
        const char* section;
        const char* key;
        int32_t defaultValue;
        uint32_t expected;
    } rows[] = {
        {"Video", "Width", 0, 720},  // first of two
        {"VIDEO", "height", 0, 576}, // letter case and blanks
        {"Video", ";Height", 3, 3},  // comment line
        {"Video", "Depth", 0, 24},   // a second section of the same name
        {"Audio", "Rate", 0, 48000},
        {"Audio", "Bad", 9, 0},
        {"Audio", "Minus", 9, 0},
        {"Audio", "Big", 9, 0xFFFFFFFF},
        {"Audio", "Width", 5, 5},
        {"", "Plain", 0, 7},
        {"", "Top", 8, 8}, // lines before the first section belong to none
        {"Missing", "Width", -1, 0xFFFFFFFF},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(win32::GetPrivateProfileIntA(row.section, row.key, row.defaultValue, "Q:\\app.ini"),
                  row.expected)
            << row.section << "/" << row.key;
    }
}

TEST_F(ProfileTest, UnreadableFilesGiveTheDefault) {
    EXPECT_EQ(win32::GetPrivateProfileIntA("Video", "Width", 4, "Q:\\missing.ini"), 4u);
    // This path names the drive's root folder, not a file.
    EXPECT_EQ(win32::GetPrivateProfileIntA("Video", "Width", 4, "Q:\\"), 4u);
    EXPECT_EQ(win32::GetPrivateProfileIntA("Video", "Width", 4, nullptr), 4u);
    EXPECT_EQ(win32::GetPrivateProfileIntA(nullptr, "Width", 4, "Q:\\app.ini"), 4u);
}

} // namespace

namespace {

class ProfileWriteTest : public ProfileTest {
protected:
    // Reads the bytes unchanged, because the write tests tell "\r\n" from "\n".
    std::string Text() const {
        std::ifstream file(folder_ / "app.ini", std::ios::binary);
        return std::string(streamrest::ReadRest(file));
    }
};

TEST_F(ProfileWriteTest, ReadsTrimmedTextsAndCutsToTheBuffer) {
    char value[8];
    // The count leaves out the closing zero, so a full buffer of 8 reports 7.
    EXPECT_EQ(win32::GetPrivateProfileStringA("Video", "Height", "d", value, sizeof value, "Q:\\app.ini"),
              7u);
    EXPECT_STREQ(value, "576 lin"); // "576 lines" cut to 7 characters
    EXPECT_EQ(win32::GetPrivateProfileStringA("video", "Depth", "d", value, sizeof value, "Q:\\app.ini"), 2u);
    EXPECT_STREQ(value, "24"); // the second section of that name
    // The default is trimmed just as a stored value is.
    EXPECT_EQ(win32::GetPrivateProfileStringA("Video", "None", " dflt ", value, sizeof value, "Q:\\app.ini"),
              4u);
    EXPECT_STREQ(value, "dflt");
    // A null default acts as an empty text, and the buffer is still terminated.
    EXPECT_EQ(win32::GetPrivateProfileStringA("Video", "None", nullptr, value, sizeof value, "Q:\\gone.ini"),
              0u);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(win32::GetPrivateProfileStringA("Video", "Width", "", value, 0, "Q:\\app.ini"), 0u);
}

TEST_F(ProfileWriteTest, WritesReplaceAddAndRemoveLeavingTheRestAlone) {
    const std::string before = Text();
    ASSERT_TRUE(win32::WritePrivateProfileStringA("video", "Width", "1920", "Q:\\app.ini"));
    // The expected text is edited in step with each write and compared whole, so a stray change to
    // any other line fails the test. Only the first Width is replaced, and only that line gets
    // "\r\n"; its neighbours keep "\n".
    std::string expected = before;
    expected.replace(expected.find("Width=720\n"), 10, "Width=1920\r\n");
    EXPECT_EQ(Text(), expected);
    ASSERT_TRUE(win32::WritePrivateProfileStringA("Audio", "Bits", "16", "Q:\\app.ini"));
    // A new key goes to the end of its section, which is just before the "[]" header.
    expected.insert(expected.find("[]"), "Bits=16\r\n");
    EXPECT_EQ(Text(), expected);
    ASSERT_TRUE(win32::WritePrivateProfileStringA("", "Plain", "8", "Q:\\app.ini")); // last line, no line end
    expected.replace(expected.find("Plain=7"), 7, "Plain=8");
    EXPECT_EQ(Text(), expected);
    ASSERT_TRUE(win32::WritePrivateProfileStringA("New", "Key", "v", "Q:\\app.ini"));
    // The leading "\r\n" ends the unterminated Plain=8 line, so that the new header starts on a
    // line of its own.
    expected += "\r\n[New]\r\nKey=v\r\n";
    EXPECT_EQ(Text(), expected);
    // A null value removes the key's whole line, line end included.
    ASSERT_TRUE(win32::WritePrivateProfileStringA("Audio", "Bad", nullptr, "Q:\\app.ini"));
    expected.erase(expected.find("Bad=x1\n"), 7);
    EXPECT_EQ(Text(), expected);
    // A null key removes the section from its header on; the line end added after Plain=8 stays.
    ASSERT_TRUE(win32::WritePrivateProfileStringA("New", nullptr, nullptr, "Q:\\app.ini"));
    expected.erase(expected.find("[New]"));
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(win32::GetPrivateProfileIntA("Video", "Width", 0, "Q:\\app.ini"), 1920u);
}

TEST_F(ProfileWriteTest, MissingFilesAreMadeAndBadPathsFail) {
    ASSERT_TRUE(win32::WritePrivateProfileStringA("S", "K", "1", "Q:\\fresh.ini"));
    std::ifstream file(folder_ / "fresh.ini", std::ios::binary);
    EXPECT_EQ(std::string(streamrest::ReadRest(file)), "[S]\r\nK=1\r\n");
    // A missing file is created, but a missing folder is not.
    EXPECT_FALSE(win32::WritePrivateProfileStringA("S", "K", "1", "Q:\\no\\such.ini"));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorPathNotFound);
    // A null section together with a key is an error, unlike the call with three nulls, which is
    // the flush.
    EXPECT_FALSE(win32::WritePrivateProfileStringA(nullptr, "K", "1", "Q:\\fresh.ini"));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
}

} // namespace

namespace {

TEST_F(ProfileWriteTest, KeyListsOfASection) {
    // [Video] twice in the file, names compared without regard to case: both sections' keys.
    char keys[64];
    // The filler makes sure that the zeros compared below were written by the call.
    std::memset(keys, 'x', sizeof keys);
    const uint32_t length =
        win32::GetPrivateProfileStringA("VIDEO", nullptr, "", keys, sizeof keys, "Q:\\app.ini");
    // The four names with their zeros take 6 + 7 + 6 + 6 = 25 bytes, which is the returned length;
    // one more byte takes in the zero that closes the list.
    EXPECT_EQ(std::string(keys, length + 1), std::string("Width\0Height\0Width\0Depth\0\0", 26));
    // Names that do not fit are left out whole.
    char small[10];
    // "Width" and its zero fill 6 of the 10 bytes; "Height" would need 7 more, so the list ends
    // there.
    EXPECT_EQ(win32::GetPrivateProfileStringA("Video", nullptr, "", small, sizeof small, "Q:\\app.ini"), 6u);
    EXPECT_EQ(std::string(small, 8), std::string("Width\0\0\0", 8));
    EXPECT_EQ(win32::GetPrivateProfileStringA("None", nullptr, "", keys, sizeof keys, "Q:\\app.ini"), 0u);
    EXPECT_EQ(keys[0], '\0');
    EXPECT_TRUE(win32::WritePrivateProfileStringA(nullptr, nullptr, nullptr, "Q:\\app.ini")) << "the flush";
}

TEST_F(ProfileWriteTest, SectionNameLists) {
    // Without a section: the section names, "[ video ]" being "[Video]" again and "[]" left out.
    char names[64];
    std::memset(names, 'x', sizeof names);
    const uint32_t length =
        win32::GetPrivateProfileStringA(nullptr, nullptr, "", names, sizeof names, "Q:\\app.ini");
    // Two names of 5 letters with their zeros make 12, and the list's closing zero is the 13th
    // byte.
    EXPECT_EQ(std::string(names, length + 1), std::string("Video\0Audio\0\0", 13));
    char small[8];
    EXPECT_EQ(win32::GetPrivateProfileStringA(nullptr, nullptr, "", small, sizeof small, "Q:\\app.ini"), 6u);
    EXPECT_EQ(std::string(small, 7), std::string("Video\0\0", 7));
    char text[8];
    // A key without a section is not searched for in any section, so the default comes back.
    EXPECT_EQ(win32::GetPrivateProfileStringA(nullptr, "Width", "dflt", text, sizeof text, "Q:\\app.ini"),
              4u);
    EXPECT_STREQ(text, "dflt");
}

TEST_F(ProfileWriteTest, StructuresCarryAChecksum) {
    const uint8_t data[3] = {0x01, 0xAB, 0xFF};
    ASSERT_TRUE(win32::WritePrivateProfileStructA("S", "K", data, sizeof data, "Q:\\s.ini"));
    char text[32] = {};
    win32::GetPrivateProfileStringA("S", "K", "", text, sizeof text, "Q:\\s.ini");
    // Each byte becomes two hex digits, followed by the low byte of the sum, AB, as the checksum.
    EXPECT_STREQ(text, "01ABFFAB"); // 0x01 + 0xAB + 0xFF = 0x1AB
    uint8_t back[3] = {};
    ASSERT_TRUE(win32::GetPrivateProfileStructA("S", "K", back, sizeof back, "Q:\\s.ini"));
    EXPECT_EQ(0, std::memcmp(back, data, sizeof data));
    uint8_t wrongSize[2] = {};
    EXPECT_FALSE(win32::GetPrivateProfileStructA("S", "K", wrongSize, sizeof wrongSize, "Q:\\s.ini"));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorBadLength);
    // Both texts have the right length, so they get past the length check: the first has a
    // checksum one too high, the second a G among its hex digits.
    for (const char* bad : {"01ABFFAC", "01ABFGAB"}) {
        ASSERT_TRUE(win32::WritePrivateProfileStringA("S", "K", bad, "Q:\\s.ini"));
        EXPECT_FALSE(win32::GetPrivateProfileStructA("S", "K", back, sizeof back, "Q:\\s.ini")) << bad;
        EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidData) << bad;
    }
    EXPECT_FALSE(win32::GetPrivateProfileStructA("S", "Missing", back, sizeof back, "Q:\\s.ini"));
}

// The system profile is the file win.ini of the Windows folder on C:.
TEST_F(ProfileWriteTest, TheSystemProfileIsWinIniOnTheSystemDrive) {
    // The folder has to exist first, since a profile write does not make folders.
    std::filesystem::create_directories(folder_ / "WINDOWS");
    win32::DriveConfig system;
    system.hostFolder = folder_.string();
    ASSERT_TRUE(win32::MapDrive('C', system));
    ASSERT_TRUE(win32::WriteProfileStringA("windows", "device", "Laser,winspool,LPT1:"));
    char text[64] = {};
    EXPECT_EQ(win32::GetProfileStringA("Windows", "Device", "", text, sizeof text), 20u);
    EXPECT_STREQ(text, "Laser,winspool,LPT1:");
    std::ifstream file(folder_ / "WINDOWS" / "win.ini", std::ios::binary);
    EXPECT_TRUE(file.good());
    EXPECT_EQ(win32::GetProfileStringA("windows", "missing", "none", text, sizeof text), 4u);
    // TearDown unmaps only Q:, so C: is pointed at the host's root here; otherwise later tests
    // would find it on a deleted folder.
    win32::DriveConfig root;
    root.hostFolder = "/";
    ASSERT_TRUE(win32::MapDrive('C', root));
}

} // namespace
