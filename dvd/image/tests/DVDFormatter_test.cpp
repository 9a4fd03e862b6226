// DVD formatter steps: the folder sink's two questions and what OK and Cancel do, a volume name that would
// leave the output folder, the session file estimate and the printed size table.
#include "dvd/image/formatters/DVDFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/tests/RaisedText.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

constexpr const char* kNotAFolderText = "Target is not a folder. Hit OK if you'd like to delete it.";
constexpr const char* kExistingText =
    "There is already a VIDEO_TS folder at this location. Hit OK if you'd like to delete it.";

// Drive T: on a temporary folder; message boxes answered from the queue.
class DVDFolderSink : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        win32::ResetMessageBoxes();
    }
    void TearDown() override {
        win32::ResetMessageBoxes();
        FileSpecDrive::TearDown();
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const auto& call : win32::MessageBoxCalls()) texts.push_back(call.text);
        return texts;
    }
    void MakeFolder(const std::string& relative) const {
        std::filesystem::create_directories(Host() / relative);
    }
    bool Has(const std::string& relative) const { return std::filesystem::exists(Host() / relative); }
};

TEST_F(DVDFolderSink, AMissingFolderIsMadeWithoutAQuestion) {
    EXPECT_EQ(imagetest::RaisedText([] { Image::PrepareFolderSink("T:\\a\\b\\out", "DISC"); }), "no error");
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "a" / "b" / "out"));
    EXPECT_TRUE(Questions().empty());
}

TEST_F(DVDFolderSink, AFileInThePlaceIsReplacedOnOkAndKeptOnCancel) {
    std::ofstream(Host() / "out") << "not a folder";
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    EXPECT_EQ(imagetest::RaisedText([] { Image::PrepareFolderSink("T:\\out", ""); }), "-19012 User cancel");
    EXPECT_TRUE(std::filesystem::is_regular_file(Host() / "out"));
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    EXPECT_EQ(imagetest::RaisedText([] { Image::PrepareFolderSink("T:\\out", ""); }), "no error");
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out"));
    ASSERT_EQ(Questions().size(), 2u);
    for (const std::string& text : Questions()) EXPECT_EQ(text.rfind(kNotAFolderText, 0), 0u) << text;
}

struct ExistingCase {
    const char* volumeName;
    std::vector<const char*> made; // folders under out
    int32_t answer;                // 0: no question expected
    const char* raised;
    std::vector<const char*> left; // folders under out afterwards
};

TEST_F(DVDFolderSink, ExistingVolumeFoldersAreAskedAboutUnderTheVolumeName) {
    const ExistingCase cases[] = {
        {"DISC", {"DISC/VIDEO_TS/x", "DISC/AUDIO_TS"}, win32::kIdOk, "no error", {"DISC"}},
        {"DISC", {"DISC/AUDIO_TS", "keep"}, win32::kIdOk, "no error", {"DISC", "keep"}},
        {"DISC", {"DISC/VIDEO_TS"}, win32::kIdCancel, "-19012 User cancel", {"DISC", "DISC/VIDEO_TS"}},
        {"DISC", {"VIDEO_TS", "AUDIO_TS"}, 0, "no error", {"VIDEO_TS", "AUDIO_TS"}}, // not under DISC
        {"", {"VIDEO_TS", "AUDIO_TS", "DISC/VIDEO_TS"}, win32::kIdOk, "no error", {"DISC", "DISC/VIDEO_TS"}},
        {"..\\up", {"VIDEO_TS"}, 0, "-1 Volume folder outside the output folder.", {"VIDEO_TS"}},
        {"\\rooted", {"VIDEO_TS"}, 0, "-1 Volume folder outside the output folder.", {"VIDEO_TS"}},
    };
    for (const ExistingCase& c : cases) {
        std::filesystem::remove_all(Host() / "out");
        MakeFolder("out");
        for (const char* folder : c.made) MakeFolder(std::string("out/") + folder);
        win32::ResetMessageBoxes();
        if (c.answer != 0) win32::QueueMessageBoxAnswer(c.answer);
        const std::string name = c.volumeName;
        EXPECT_EQ(imagetest::RaisedText([&] { Image::PrepareFolderSink("T:\\out", name); }), c.raised)
            << name;
        const std::vector<std::string> asked = Questions();
        ASSERT_EQ(asked.size(), c.answer != 0 ? 1u : 0u) << name;
        if (!asked.empty()) EXPECT_EQ(asked[0].rfind(kExistingText, 0), 0u) << asked[0];
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Host() / "out"))
            if (entry.is_directory())
                left.push_back(entry.path().lexically_relative(Host() / "out").string());
        std::sort(left.begin(), left.end());
        std::vector<std::string> expected(c.left.begin(), c.left.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected) << name;
    }
}

TEST(DVDSessionFile, EstimateIsAHalfPercentOfTheVobsPlusEight) {
    const struct {
        uint64_t vobSectors;
        uint32_t sectors;
    } rows[] = {{250000, 1258}, {3, 9}, {0, 8}, {200, 9}, {201, 10}, {4718448, 23601}};
    for (const auto& row : rows)
        EXPECT_EQ(Image::SessionFileSectors(row.vobSectors), row.sectors) << row.vobSectors;
}

TEST(DVDSizeTable, TwoTitleSetsPrintTwoSixTwoLinesOf28Characters) {
    Image::VolumeSizeTable sizes;
    sizes.managerIfo = 3;
    sizes.managerMenuVobs = 0;
    sizes.titleSets = {{5, 120, 48000}, {7, 0, 2294912}};
    sizes.total = 2343047;
    sizes.totalWithFileSystem = 2343347;
    std::ostringstream out;
    Image::PrintSizeTable(out, sizes);
    EXPECT_EQ(out.str(), "\n"
                         "VMGM_IFO                   3\n"
                         "VMGM_VOBS                  0\n"
                         "VTS_IFO     0              5\n"
                         "VTSM_VOBS   0            120\n"
                         "VTS_TT_VOBS 0          48000\n"
                         "VTS_IFO     1              7\n"
                         "VTSM_VOBS   1              0\n"
                         "VTS_TT_VOBS 1        2294912\n"
                         "Total:               2343047\n"
                         "Total+FS:            2343347\n"
                         "\n");
    std::istringstream lines(out.str());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        EXPECT_EQ(line.size(), 28u) << line;
        ++count;
    }
    EXPECT_EQ(count, 2 + 6 + 2);
}

} // namespace
