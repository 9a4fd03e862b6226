// Tests of private profile integer reads over files of a mapped drive.
#include "outside/win32/Profile.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        win32::DriveConfig drive;
        drive.hostFolder = folder_.string();
        ASSERT_TRUE(win32::MapDrive('Q', drive));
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
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
};

TEST_F(ProfileTest, ReadsLeadingDecimalNumbers) {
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
    EXPECT_EQ(win32::GetPrivateProfileIntA("Video", "Width", 4, "Q:\\"), 4u);
    EXPECT_EQ(win32::GetPrivateProfileIntA("Video", "Width", 4, nullptr), 4u);
    EXPECT_EQ(win32::GetPrivateProfileIntA(nullptr, "Width", 4, "Q:\\app.ini"), 4u);
}

} // namespace
