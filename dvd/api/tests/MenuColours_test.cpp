// Menu colour exports on a menu made from a still ffmpeg makes: the palette as RGB over stored
// studio-range YCrCb, and the subpicture and button colour sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

// Which colour set ParvaneTestMenuColourSet reads.
constexpr int32_t kSPUColors = 0, kSPUContrast = 1;
constexpr int32_t ButtonSet(int32_t set, int32_t member) {
    return 2 + 4 * (set - 1) + member;
}
constexpr int32_t kSelectionColor = 0, kSelectionContrast = 1, kActionColor = 2, kActionContrast = 3;

// An NTSC DVD project with one menu made from a 320x240 still.
class MenuColours : public apitest::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        if (HasFatalFailure()) return;
        const fs::path still = base_ / "still.bmp";
        ASSERT_TRUE(apitest::MakeStill(still)) << "ffmpeg is required (scripts/packages.txt)";
        Text name("colours"), folder(OnDriveC(base_));
        project_ = DR_NewDR(name.record, folder.record, 1, 0);
        ASSERT_EQ(DR_GetLastError(), 0);
        const DR_MediaStream stream = apitest::AddFirstStream(project_, still);
        ASSERT_EQ(DR_CreateMenu(project_, stream, nullptr, menu_), 0);
    }
    void TearDown() override {
        DR_DisposeProject(project_);
        EngineFolder::TearDown();
    }
    void ExpectSet(int32_t which, uint32_t back, uint32_t pat, uint32_t e1, uint32_t e2) {
        uint32_t values[4] = {99, 99, 99, 99};
        ASSERT_TRUE(ParvaneTestMenuColourSet(project_, menu_, which, values)) << which;
        EXPECT_EQ(values[0], back) << which;
        EXPECT_EQ(values[1], pat) << which;
        EXPECT_EQ(values[2], e1) << which;
        EXPECT_EQ(values[3], e2) << which;
    }

    DR_Project project_ = nullptr;
    char menu_[DR_MENU_NAME_SIZE] = {};
};

TEST_F(MenuColours, PaletteEntriesGoInAsStudioRangeAndComeBackWithinAStep) {
    struct Case {
        DR_RGBColor written;
        DR_RGBColor read;
    };
    // Red is stored as Y 81, Cr 240, Cb 90 and read back one step darker; black and white exactly.
    const Case cases[] = {
        {{255, 0, 0}, {254, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 255, 255}}};
    for (const Case& c : cases) {
        ASSERT_EQ(DR_SetColorPaletteEntry(project_, menu_, 5, c.written), 0);
        DR_RGBColor read{1, 2, 3};
        ASSERT_EQ(DR_GetColorPaletteEntry(project_, menu_, 5, &read), 0);
        EXPECT_EQ(read.red, c.read.red);
        EXPECT_EQ(read.green, c.read.green);
        EXPECT_EQ(read.blue, c.read.blue);
    }
}

TEST_F(MenuColours, ReadingAnEmptyPaletteFillsItFromTheGlobalOne) {
    bool useGlobal = false;
    ASSERT_EQ(ParvaneTestOwnPalette(project_, menu_, 0, &useGlobal), 0);
    EXPECT_TRUE(useGlobal);
    DR_RGBColor read{};
    ASSERT_EQ(DR_GetColorPaletteEntry(project_, menu_, 3, &read), 0);
    EXPECT_EQ(ParvaneTestOwnPalette(project_, menu_, -1, &useGlobal), 16);
    EXPECT_FALSE(useGlobal);
    // The colour is the global colour 3 as the menu itself took it when it was made.
    DR_RGBColor again{};
    ASSERT_EQ(DR_GetColorPaletteEntry(project_, menu_, 3, &again), 0);
    EXPECT_EQ(std::memcmp(&read, &again, sizeof read), 0);
}

// A short own palette reads its missing entries as Y, Cr, Cb = 0 and is not extended by reading.
TEST_F(MenuColours, AShortPaletteReadsZeroesPastItsEnd) {
    bool useGlobal = true;
    ASSERT_EQ(DR_SetColorPaletteEntry(project_, menu_, 0, DR_RGBColor{0, 0, 0}), 0);
    ASSERT_EQ(ParvaneTestOwnPalette(project_, menu_, 4, &useGlobal), 4);
    DR_RGBColor read{};
    ASSERT_EQ(DR_GetColorPaletteEntry(project_, menu_, 9, &read), 0);
    EXPECT_EQ(read.red, 0);
    EXPECT_EQ(read.green, 136);
    EXPECT_EQ(read.blue, 0);
    EXPECT_EQ(ParvaneTestOwnPalette(project_, menu_, -1, &useGlobal), 4);
}

TEST_F(MenuColours, IndexesOutsideThePaletteFailAfterTheSwitch) {
    for (const int32_t index : {16, -1}) {
        bool before = false;
        ASSERT_EQ(ParvaneTestOwnPalette(project_, menu_, 0, &before), 0);
        DR_RGBColor read{7, 7, 7};
        EXPECT_EQ(DR_SetColorPaletteEntry(project_, menu_, index, DR_RGBColor{1, 2, 3}), -53000) << index;
        bool useGlobal = true;
        EXPECT_EQ(ParvaneTestOwnPalette(project_, menu_, -1, &useGlobal), 16) << index;
        EXPECT_FALSE(useGlobal);
        EXPECT_EQ(DR_GetColorPaletteEntry(project_, menu_, index, &read), -53000) << index;
        EXPECT_EQ(read.red, 7);
    }
    EXPECT_EQ(DR_SetColorPaletteEntry(project_, "no such menu", 0, DR_RGBColor{}), -1);
    DR_RGBColor read{};
    EXPECT_EQ(DR_GetColorPaletteEntry(project_, "no such menu", 0, &read), -1);
}

TEST_F(MenuColours, ColourSetsReachOnlyTheirMembers) {
    // A new menu's sets.
    ExpectSet(kSPUColors, 0, 1, 2, 3);
    ExpectSet(ButtonSet(1, kSelectionColor), 0, 4, 5, 6);
    ExpectSet(ButtonSet(2, kActionColor), 0, 13, 14, 15);
    uint32_t third[4][4] = {};
    for (int32_t member = 0; member < 4; ++member)
        ASSERT_TRUE(ParvaneTestMenuColourSet(project_, menu_, ButtonSet(3, member), third[member]));

    ASSERT_EQ(DR_SetButtonActionColorAndContrast(project_, menu_, {0, 1, 2, 3}, {0, 15, 15, 15}), 0);
    for (const int32_t set : {1, 2}) {
        ExpectSet(ButtonSet(set, kActionColor), 0, 1, 2, 3);
        ExpectSet(ButtonSet(set, kActionContrast), 0, 15, 15, 15);
        ExpectSet(ButtonSet(set, kSelectionContrast), 0, 7, 7, 7);
    }
    ExpectSet(ButtonSet(1, kSelectionColor), 0, 4, 5, 6);
    ExpectSet(ButtonSet(2, kSelectionColor), 0, 10, 11, 12);

    ASSERT_EQ(DR_SetButtonSelectionColorAndContrast(project_, menu_, {1, 2, 3, 4}, {5, 6, 7, 8}), 0);
    for (const int32_t set : {1, 2}) {
        ExpectSet(ButtonSet(set, kSelectionColor), 1, 2, 3, 4);
        ExpectSet(ButtonSet(set, kSelectionContrast), 5, 6, 7, 8);
        ExpectSet(ButtonSet(set, kActionColor), 0, 1, 2, 3);
    }

    for (int32_t member = 0; member < 4; ++member)
        ExpectSet(ButtonSet(3, member), third[member][0], third[member][1], third[member][2],
                  third[member][3]);

    // Values are stored as given, a contrast of 200 included.
    ASSERT_EQ(DR_SetSubpictureColorAndContrast(project_, menu_, {3, 2, 1, 0}, {200, 15, 0, 15}), 0);
    ExpectSet(kSPUColors, 3, 2, 1, 0);
    ExpectSet(kSPUContrast, 200, 15, 0, 15);
    EXPECT_EQ(DR_SetSubpictureColorAndContrast(project_, "no such menu", {}, {}), -1);
}

} // namespace
