// TV-format presets read from the installation's preset file, and the lookup by frame size.
#include "video/panzoom/global/presets/TvFormats.h"

#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include "video/panzoom/global/tests/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using morvith::CheckVideoFormat;

// Packs a frame size as the lookup expects it: width in the low 16 bits, height in the high 16.
// 720 x 576 gives 0x024002D0, from 0x240 above 0x2D0. Both must stay below 65536, or the width
// would run into the height and the height would lose its top bits.
constexpr uint32_t FrameSize(uint32_t width, uint32_t height) {
    return width | height << 16;
}

// An installation folder named in the machine registry, with a preset file the test writes.
class TvFormatsTest : public testing::Test {
protected:
    void SetUp() override {
        // Checked before the path is used: with an empty one, "install" would be created in the
        // working folder.
        ASSERT_FALSE(registry_.path().empty());
        install_ = registry_.path() / "install";
        fs::create_directories(install_ / "Presets");
    }
    // The loaded presets belong to the library, not to the fixture, and would otherwise still be
    // there for the next test.
    void TearDown() override { morvith::FreeTvFormats(); }

    // Kept out of SetUp so that a test can also load while the registry names no installation.
    void NameInstallation() { morvith_test::NameInstallation(install_); }
    void WritePresets(const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before a load reads it. Earlier content is replaced.
        std::ofstream(install_ / "Presets" / "TvFormats.cfg") << text;
    }

    win32_test::RegistryFolder registry_;
    fs::path install_;
};

TEST_F(TvFormatsTest, TheFirstPresetOfAFrameSizeGivesItsAspectAndUnderscan) {
    NameInstallation();
    WritePresets("[PAL]\n"
                 "Frame=720x576\nPAspect=1.067\nUnderscan=36, 29, 684, 547\n"
                 "[Later PAL]\n"
                 "Frame=720x576\nPAspect=2\nUnderscan=1, 1, 2, 2\n"
                 "[No aspect]\n"
                 "Frame=640x480\nUnderscan=0,0,639,479\n"
                 "[Letters]\n"
                 "Frame=320x240\nPAspect=abc\nUnderscan=1,2,3,4\n"
                 "[Octal]\n"
                 "Frame=0720x0576\nPAspect=0.9\nUnderscan=0x10,010,  20,30\n"
                 "[Three]\n"
                 "Frame=100x100\nPAspect=1.5\nUnderscan=1,2,3\n"
                 "[Spaced]\n"
                 "Frame=200x100\nUnderscan=1 ,2,3,4\n"
                 "[No frame]\n"
                 "PAspect=1.5\nUnderscan=1,2,3,4\n");
    morvith::LoadTvFormats();

    struct Case {
        uint32_t width, height;
        bool found;
        float aspect;
        uint16_t underscan[4];
    };
    // Rows that are not found expect 7 and 9, the values the outputs are filled with before the
    // call, so they also check that a miss leaves both outputs alone. The fourth row is 0720x0576
    // read as octal: 7 x 64 + 2 x 8 = 464 and 5 x 64 + 7 x 8 + 6 = 382.
    const Case cases[] = {
        {720, 576, true, 1.067f, {36, 29, 684, 547}}, // the first of two with this size
        {640, 480, true, 1.0f, {0, 0, 639, 479}},
        {320, 240, true, 1.0f, {1, 2, 3, 4}},
        {464, 382, true, 0.9f, {16, 8, 20, 30}}, // octal and hexadecimal numbers
        {100, 100, false, 7.0f, {9, 9, 9, 9}},   // three underscan values drop the section
        {200, 100, false, 7.0f, {9, 9, 9, 9}},   // a blank before the comma too
        {0, 0, false, 7.0f, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        float aspect = 7.0f;
        uint16_t underscan[4] = {9, 9, 9, 9};
        EXPECT_EQ(CheckVideoFormat(FrameSize(c.width, c.height), &aspect, underscan), c.found) << c.width;
        // An exact comparison: the parsed aspect must be the very float that the literal gives. A
        // missing aspect and one made of letters both come out as 1.
        EXPECT_EQ(aspect, c.aspect) << c.width;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(underscan[i], c.underscan[i]) << c.width << " " << i;
    }
    // Eight sections are written and three dropped: Three, Spaced and the one without a frame. The
    // second 720x576 section is kept in the list, though the lookup stops at the first.
    EXPECT_EQ(morvith::ReadTvFormats(
                  win32::HostPathToDriveC((install_ / "Presets" / "TvFormats.cfg").string()).c_str())
                  .size(),
              5u);
}

TEST_F(TvFormatsTest, WithoutAnInstallationOrAFileNothingMatches) {
    WritePresets("[PAL]\nFrame=720x576\nPAspect=1.067\nUnderscan=36, 29, 684, 547\n");
    morvith::LoadTvFormats(); // no "DestDir"
    float aspect = 7.0f;
    uint16_t underscan[4] = {9, 9, 9, 9};
    EXPECT_FALSE(CheckVideoFormat(FrameSize(720, 576), &aspect, underscan));
    // Outputs stay as the caller set them, so a caller can put its own defaults there before
    // asking.
    EXPECT_EQ(aspect, 7.0f);
    EXPECT_EQ(underscan[0], 9);
    NameInstallation();
    // Now the installation is named but the file is gone, the opposite of the first case.
    fs::remove(install_ / "Presets" / "TvFormats.cfg");
    morvith::LoadTvFormats();
    EXPECT_FALSE(CheckVideoFormat(FrameSize(720, 576), &aspect, underscan));
    WritePresets("Frame=720x576\nPAspect=1.067\nUnderscan=36, 29, 684, 547\n"); // no section
    // The lookup uses what was last loaded, so each change to the file needs a new load before it
    // is checked.
    morvith::LoadTvFormats();
    EXPECT_FALSE(CheckVideoFormat(FrameSize(720, 576), &aspect, underscan));
}

} // namespace
