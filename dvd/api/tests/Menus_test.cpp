// Menu exports on media ffmpeg makes (DVD video with audio, a still picture), called as a C program
// calls them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"
#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

uint32_t LittleEndianAt(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

// A project of the standard and type with the media ffmpeg makes added: `clip` (DVD video and audio
// of that standard, 2 s) and a 320x240 still picture (in a VCD project with its second picture).
class MenuProject : public apitest::EngineFolder {
protected:
    void Open(bool ntsc, int32_t projectType, int seconds = 2) {
        const fs::path clip = base_ / "clip.mpg", still = base_ / "still.bmp";
        const std::string size = ntsc ? "720x480:rate=30000/1001" : "720x576:rate=25";
        const std::string target = ntsc ? "ntsc-dvd" : "pal-dvd";
        int status = 0;
        std::string log;
        outsidetool::MadeOnce("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=" + size +
                                  " -f lavfi -i sine=sample_rate=48000 -t " + std::to_string(seconds) +
                                  " -threads 1 -target " + target + " -slices 1 -bitexact",
                              clip, &status, &log);
        ASSERT_EQ(status, 0) << "ffmpeg is required (scripts/packages.txt)\n" << log;
        ASSERT_TRUE(apitest::MakeStill(still)) << "ffmpeg is required (scripts/packages.txt)";
        fs::create_directories(base_ / "projects");
        Text name("menus"), folder(OnDriveC(base_ / "projects"));
        project_ = DR_NewDR(name.record, folder.record, ntsc ? 1 : 0, projectType);
        ASSERT_EQ(DR_GetLastError(), 0);
        Add(clip, 2);
        for (DR_MediaStream& stream : streams_) (DR_IsVideo(project_, stream) ? video_ : audio_) = stream;
        streams_.clear();
        Add(still, projectType == 2 ? 2 : 1); // a VCD picture brings its second picture
        still_ = streams_.front();
    }
    void Add(const fs::path& file, uint32_t expectedStreams) {
        Text path(OnDriveC(file));
        DR_MediaFileInfo info{};
        ASSERT_EQ(DR_AddMediaFile(project_, path.record, &info, nullptr, 0), 0);
        ASSERT_EQ(info.streamCount, expectedStreams);
        for (uint32_t i = 0; i < info.streamCount; ++i) {
            DR_MediaStream stream{};
            std::memcpy(stream.name, info.name, sizeof stream.name);
            stream.stream = info.firstStream + i;
            streams_.push_back(stream);
        }
    }
    void TearDown() override {
        DR_DisposeProject(project_);
        EngineFolder::TearDown();
    }
    fs::path FindBelowBase(const std::string& fileName) const {
        for (const auto& item : fs::recursive_directory_iterator(base_))
            if (item.path().filename() == fileName) return item.path();
        return {};
    }

    DR_Project project_ = nullptr;
    std::vector<DR_MediaStream> streams_;
    DR_MediaStream video_{}, audio_{}, still_{};
};

TEST_F(MenuProject, VideoMenuInPalShowsTheVideoOverABlackPicture) {
    Open(false, 0);
    char menu[DR_MENU_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMenu(project_, video_, nullptr, menu), 0);
    ASSERT_GT(std::strlen(menu), 0u);
    EXPECT_EQ(DR_MenuCount(project_), 1);

    // The plain picture: a 24-bit BMP of 720 x 576 black pixels in the project's Sources/Video.
    const fs::path picture = FindBelowBase("PGCDefaultMenuBkgd.bmp");
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.parent_path().filename(), "Video");
    EXPECT_EQ(picture.parent_path().parent_path().filename(), "Sources");
    std::ifstream in(picture, std::ios::binary);
    const std::vector<uint8_t> bytes(streamrest::ReadRest(in));
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(LittleEndianAt(bytes, 18, 4), 720u);
    EXPECT_EQ(LittleEndianAt(bytes, 22, 4), 576u);
    EXPECT_EQ(LittleEndianAt(bytes, 28, 2), 24u);
    const uint32_t pixels = LittleEndianAt(bytes, 10, 4);
    ASSERT_EQ(bytes.size() - pixels, 720u * 576u * 3u);
    for (size_t i = pixels; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;

    // The menu's background is the video, moving.
    bool moving = false;
    double duration = -1;
    char entry[64] = {};
    ASSERT_TRUE(ParvaneTestMenuState(project_, menu, &moving, &duration, entry));
    EXPECT_TRUE(moving);
    EXPECT_STREQ(entry, video_.name);

    char found[DR_MENU_NAME_SIZE] = {};
    EXPECT_EQ(DR_GetMenu(project_, DR_MenuCount(project_) - 1, found), 0);
    EXPECT_STREQ(found, menu);
    for (const int32_t index : {-1, DR_MenuCount(project_)}) {
        char untouched[DR_MENU_NAME_SIZE];
        std::memset(untouched, 'x', sizeof untouched);
        EXPECT_EQ(DR_GetMenu(project_, index, untouched), 0) << index;
        EXPECT_EQ(untouched[0], 'x') << index;
        EXPECT_EQ(untouched[DR_MENU_NAME_SIZE - 1], 'x') << index;
    }
}

// A still menu sets the process-wide frame of button coordinates to the project's picture.
TEST_F(MenuProject, StillMenuSetsTheFrameOfItsStandard) {
    for (const bool ntsc : {true, false}) {
        SCOPED_TRACE(ntsc ? "NTSC" : "PAL");
        if (project_ != nullptr) {
            DR_DisposeProject(project_);
            project_ = nullptr;
            fs::remove_all(base_ / "projects");
        }
        Open(ntsc, 0);
        ParvaneTestSetDefaultFrame(0, 0, 1, 1);
        char menu[DR_MENU_NAME_SIZE] = {};
        ASSERT_EQ(DR_CreateMenu(project_, still_, nullptr, menu), 0);
        int32_t edges[4] = {};
        ParvaneTestGetDefaultFrame(edges);
        EXPECT_EQ(edges[0], 0);
        EXPECT_EQ(edges[1], 0);
        EXPECT_EQ(edges[2], 720);
        EXPECT_EQ(edges[3], ntsc ? 480 : 576);
        bool moving = true;
        double duration = -1;
        char entry[64] = {};
        ASSERT_TRUE(ParvaneTestMenuState(project_, menu, &moving, &duration, entry));
        EXPECT_FALSE(moving);
        EXPECT_STREQ(entry, still_.name);
    }
}

// Every menu of a language's unit reads that language back, the second one too (each search pointer
// of the unit is looked at); null and English leave the menu in the English unit.
TEST_F(MenuProject, MenusReadTheirLanguageBack) {
    Open(true, 0);
    const char* asked[] = {"French", "French", nullptr, "English"};
    const char* expected[] = {"French", "French", "English", "English"};
    for (size_t i = 0; i < 4; ++i) {
        char menu[DR_MENU_NAME_SIZE] = {};
        ASSERT_EQ(DR_CreateMenu(project_, still_, asked[i], menu), 0) << i;
        char language[DR_LANGUAGE_NAME_SIZE];
        std::memset(language, 'x', sizeof language);
        EXPECT_EQ(DR_GetMenuLanguageName(project_, menu, language), 0) << i;
        EXPECT_STREQ(language, expected[i]) << i;
    }
    // Both French menus are still found after the English ones were added.
    char first[DR_MENU_NAME_SIZE] = {}, language[DR_LANGUAGE_NAME_SIZE] = {};
    ASSERT_EQ(DR_GetMenu(project_, 1, first), 0);
    EXPECT_EQ(DR_GetMenuLanguageName(project_, first, language), 0);
    EXPECT_STREQ(language, "French");
    // A movie belongs to no menu language: empty text.
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    std::memset(language, 'x', sizeof language);
    EXPECT_EQ(DR_GetMenuLanguageName(project_, movie, language), 0);
    EXPECT_STREQ(language, "");
    EXPECT_EQ(DR_GetMenuLanguageName(project_, "no such menu", language), -1);
}

TEST_F(MenuProject, VideoCompactDiscsIgnoreTheLanguage) {
    Open(true, 2);
    char menu[DR_MENU_NAME_SIZE] = {}, language[DR_LANGUAGE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMenu(project_, still_, "French", menu), 0);
    EXPECT_EQ(DR_GetMenuLanguageName(project_, menu, language), 0);
    EXPECT_STREQ(language, "English");
    EXPECT_EQ(DR_CreateMenu(project_, still_, "Klingon", menu), 0);
}

TEST_F(MenuProject, AudioMakesNoMenu) {
    Open(true, 0);
    char menu[DR_MENU_NAME_SIZE];
    std::memset(menu, 'x', sizeof menu);
    EXPECT_EQ(DR_CreateMenu(project_, audio_, nullptr, menu), -37007);
    EXPECT_EQ(DR_GetLastError(), -37007);
    EXPECT_EQ(menu[0], 'x');
    EXPECT_EQ(DR_MenuCount(project_), 0);
}

// In a DVD project a language name the language table lacks makes no menu; an (S)VCD project has no
// language units and ignores the name.
TEST_F(MenuProject, AnUnknownLanguageMakesNoMenu) {
    Open(true, 0);
    char menu[DR_MENU_NAME_SIZE] = {};
    EXPECT_EQ(DR_CreateMenu(project_, still_, "Klingon", menu), -43049);
    EXPECT_NE(apitest::LastErrorText().find("An undefined language has been selected: Klingon"),
              std::string::npos)
        << apitest::LastErrorText();
    EXPECT_EQ(DR_CreateMenu(project_, video_, "", menu), -43049);
    EXPECT_EQ(menu[0], '\0');
    EXPECT_EQ(DR_MenuCount(project_), 0);
    EXPECT_EQ(DR_CreateMenu(project_, still_, "French", menu), 0);
    EXPECT_EQ(DR_MenuCount(project_), 1);
}

TEST_F(MenuProject, MotionDurationIsHeldToAMinute) {
    Open(true, 0);
    char menu[DR_MENU_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMenu(project_, still_, nullptr, menu), 0);
    bool moving = false;
    double duration = -1;
    char entry[64] = {};
    for (const double asked : {90.0, 60.0, 12.5, 12.5}) {
        EXPECT_EQ(DR_SetupMotionMenu(project_, menu, 0x100 | 1, 0, asked), 0) << asked;
        ASSERT_TRUE(ParvaneTestMenuState(project_, menu, &moving, &duration, entry));
        EXPECT_EQ(duration, asked > 60.0 ? 60.0 : asked) << asked;
        EXPECT_TRUE(moving) << asked;
    }
    // Only the flag's low byte is read: 0x100 is false.
    EXPECT_EQ(DR_SetupMotionMenu(project_, menu, 0x100, 0, 12.5), 0);
    ASSERT_TRUE(ParvaneTestMenuState(project_, menu, &moving, &duration, entry));
    EXPECT_FALSE(moving);
    // A duration that is no number is refused before anything changes.
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(DR_SetupMotionMenu(project_, menu, 1, 0, bad), -1);
        ASSERT_TRUE(ParvaneTestMenuState(project_, menu, &moving, &duration, entry));
        EXPECT_FALSE(moving);
        EXPECT_EQ(duration, 12.5);
    }
    EXPECT_EQ(DR_SetupMotionMenu(project_, "no such menu", 1, 0, 5.0), -1);
}

// A motion menu over a 30 s video loops for as long as asked, up to the video's length: the loop is cut
// at the end of a group of pictures (0.6 s here), so that the menu's VOB holds whole groups. Each
// volume decodes strictly, the menu lasts the loop (to within one group below it) and a player plays
// the menu again at its end.
TEST_F(MenuProject, MotionMenuLoopsOfAnyLengthBuild) {
    const fs::path clip = base_ / "thirty.mpg";
    ASSERT_TRUE(apitest::MakeDVDClip(clip, 30)) << "ffmpeg is required (scripts/packages.txt)";
    for (const char* tool : {"ffmpeg", "ffprobe"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    fs::create_directories(base_ / "projects");
    for (const double loop : {4.0, 9.0, 15.0, 25.0}) {
        SCOPED_TRACE(loop);
        Text name("loop" + std::to_string(int(loop))), folder(OnDriveC(base_ / "projects"));
        DR_Project project = DR_NewDR(name.record, folder.record, 1, 0);
        ASSERT_EQ(DR_GetLastError(), 0);
        const DR_MediaStream video = apitest::AddFirstStream(project, clip);
        ASSERT_TRUE(DR_IsVideo(project, video));
        char menu[DR_MENU_NAME_SIZE] = {}, movie[DR_MOVIE_NAME_SIZE] = {};
        ASSERT_EQ(DR_CreateMenu(project, video, nullptr, menu), 0);
        ASSERT_EQ(DR_CreateMovie(project, video, movie, nullptr, 0), 0);
        int32_t button = -1;
        ASSERT_EQ(DR_AddHighLightButton(project, menu, 100, 100, 300, 150, &button), 0);
        ASSERT_EQ(DR_LinkButtonToDst(project, menu, button, movie), 0);
        ASSERT_EQ(DR_SetFirstPlay(project, menu), 0);
        ASSERT_EQ(DR_SetupMotionMenu(project, menu, 1, 0, loop), 0);
        const fs::path out = base_ / ("out" + std::to_string(int(loop)));
        Text target(OnDriveC(out));
        ASSERT_EQ(DR_BuildVolume(project, target.record, nullptr, 0), 0) << apitest::LastErrorText();
        DR_DisposeProject(project);

        fs::path videoTS;
        for (const auto& item : fs::recursive_directory_iterator(out))
            if (item.is_directory() && item.path().filename() == "VIDEO_TS") videoTS = item.path();
        ASSERT_FALSE(videoTS.empty());
        const fs::path menuVOB = videoTS / "VTS_01_0.VOB";
        ASSERT_TRUE(fs::is_regular_file(menuVOB));
        int status = 0;
        const std::string decode = outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -xerror -i '" +
                                                        menuVOB.string() + "' -f null - 2>&1",
                                                    &status);
        EXPECT_EQ(status, 0) << decode;
        // Its pictures (NTSC frames) last the loop, less at most one group of pictures.
        const int frames =
            std::atoi(outsidetool::Run("ffprobe -v error -threads 1 -count_frames -select_streams v "
                                       "-show_entries stream=nb_read_frames -of csv=p=0 '" +
                                       menuVOB.string() + "'")
                          .c_str());
        const double seconds = frames * 1001.0 / 30000.0;
        EXPECT_LE(seconds, loop + 0.01) << frames;
        EXPECT_GT(seconds, loop - 0.61) << frames;
        // From first play into the menu, whose cell a player plays again when it ends.
        int menuCells = 0;
        const std::string played =
            dvdnavplay::Run(videoTS.parent_path(), 400000, [&](dvdnav_t* nav, int event, const uint8_t*) {
                if (event == DVDNAV_CELL_CHANGE && dvdnavplay::InMenu(nav)) ++menuCells;
                return menuCells >= 2;
            });
        EXPECT_EQ(played, "");
    }
}

TEST_F(MenuProject, BackgroundTakesVideoOrStillOnly) {
    Open(true, 0);
    char menu[DR_MENU_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMenu(project_, video_, nullptr, menu), 0);
    bool moving = false;
    double duration = -1;
    char entry[64] = {};
    // Audio changes nothing.
    EXPECT_EQ(DR_SetMenuBackground(project_, audio_, menu), 0);
    ASSERT_TRUE(ParvaneTestMenuState(project_, menu, &moving, &duration, entry));
    EXPECT_STREQ(entry, video_.name);
    // A still replaces the video and leaves the motion flag as it was.
    EXPECT_EQ(DR_SetMenuBackground(project_, still_, menu), 0);
    ASSERT_TRUE(ParvaneTestMenuState(project_, menu, &moving, &duration, entry));
    EXPECT_STREQ(entry, still_.name);
    EXPECT_TRUE(moving);
    EXPECT_EQ(DR_SetMenuBackground(project_, still_, "no such menu"), -37002);
    DR_MediaStream beyond = still_;
    beyond.stream = 99;
    EXPECT_NE(DR_SetMenuBackground(project_, beyond, menu), 0);
}

TEST_F(MenuProject, DeletingMenusOnlyTakesMenus) {
    Open(true, 0);
    char first[DR_MENU_NAME_SIZE] = {}, second[DR_MENU_NAME_SIZE] = {}, movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMenu(project_, still_, nullptr, first), 0);
    ASSERT_EQ(DR_CreateMenu(project_, still_, nullptr, second), 0);
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    ASSERT_EQ(DR_SetFirstPlay(project_, first), 0);
    EXPECT_EQ(DR_MenuCount(project_), 2);
    EXPECT_EQ(DR_DeleteMenu(project_, movie), -1);
    EXPECT_EQ(DR_MovieCount(project_), 1);
    EXPECT_EQ(DR_DeleteMenu(project_, "no such menu"), -1);
    EXPECT_EQ(DR_DeleteMenu(project_, first), 0);
    EXPECT_EQ(DR_MenuCount(project_), 1);
    char left[DR_MENU_NAME_SIZE] = {};
    ASSERT_EQ(DR_GetMenu(project_, 0, left), 0);
    EXPECT_STREQ(left, second);
    EXPECT_EQ(DR_SaveDR(project_), 0);
}

// A still menu of an NTSC DVD project, with what its items show.
class MenuButtons : public MenuProject {
protected:
    void SetUp() override {
        MenuProject::SetUp();
        if (HasFatalFailure()) return;
        Open(true, 0);
        if (HasFatalFailure()) return;
        ASSERT_EQ(DR_CreateMenu(project_, still_, nullptr, menu_), 0);
    }
    struct Item {
        int32_t bounds[4] = {};
        uint32_t number = 0;
        bool autoActivate = false, subpictureOn = false;
        char link[64] = {}, text[64] = {};
    };
    Item ItemAt(uint32_t index) {
        Item item;
        EXPECT_GT(ParvaneTestMenuItem(project_, menu_, index, item.bounds, &item.number, &item.autoActivate,
                                      item.link, item.text, &item.subpictureOn),
                  0);
        return item;
    }
    int32_t ItemCount() {
        Item item;
        return ParvaneTestMenuItem(project_, menu_, 0, item.bounds, &item.number, &item.autoActivate,
                                   item.link, item.text, &item.subpictureOn);
    }
    static void ExpectBounds(const Item& item, int32_t left, int32_t top, int32_t width, int32_t height) {
        EXPECT_EQ(item.bounds[0], left);
        EXPECT_EQ(item.bounds[1], top);
        EXPECT_EQ(item.bounds[2], width);
        EXPECT_EQ(item.bounds[3], height);
    }
    int32_t AddHighlight(int32_t left) {
        int32_t index = -100;
        EXPECT_EQ(DR_AddHighLightButton(project_, menu_, left, 50, left + 10, 70, &index), 0);
        return index;
    }

    char menu_[DR_MENU_NAME_SIZE] = {};
};

TEST_F(MenuButtons, NarrowHighlightAddsNothing) {
    const int32_t items = ItemCount();
    int32_t index = -100;
    EXPECT_EQ(DR_AddHighLightButton(project_, menu_, 100, 50, 102, 200, &index), 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(ItemCount(), items);
    // Right before left is width 0: nothing either.
    EXPECT_EQ(DR_AddHighLightButton(project_, menu_, 300, 50, 200, 200, &index), 0);
    EXPECT_EQ(ItemCount(), items);
    EXPECT_EQ(DR_ButtonCount(project_, menu_), 0);
}

TEST_F(MenuButtons, ButtonsAreNumberedAndRenumberedAfterADelete) {
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(AddHighlight(100 + 50 * i), i);
    EXPECT_EQ(DR_ButtonCount(project_, menu_), 3);
    for (uint32_t i = 1; i <= 3; ++i) {
        const Item item = ItemAt(i);
        EXPECT_EQ(item.number, i);
        EXPECT_STREQ(item.link, menu_); // each new button links to its own menu
        EXPECT_TRUE(item.subpictureOn);
    }
    EXPECT_TRUE(DR_DeleteButton(project_, menu_, 0));
    EXPECT_EQ(DR_ButtonCount(project_, menu_), 2);
    EXPECT_EQ(ItemAt(1).number, 1u);
    EXPECT_EQ(ItemAt(1).bounds[0], 150); // the former second button
    EXPECT_EQ(ItemAt(2).number, 2u);
    EXPECT_EQ(DR_SetButtonAutoActivation(project_, menu_, 0, 0x100 | 1), 0);
    EXPECT_TRUE(ItemAt(1).autoActivate);
    EXPECT_FALSE(ItemAt(2).autoActivate);
    EXPECT_EQ(AddHighlight(400), 2);
    EXPECT_EQ(ItemAt(3).number, 3u);

    // Index -1 is the locked background item: nothing goes, and the answer is still true.
    EXPECT_TRUE(DR_DeleteButton(project_, menu_, -1));
    EXPECT_EQ(DR_ButtonCount(project_, menu_), 3);
    EXPECT_FALSE(DR_DeleteButton(project_, menu_, 3));
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(DR_ButtonCount(project_, menu_), 3);
    for (const int32_t index : {3, -1, 2147483647})
        EXPECT_EQ(DR_SetButtonAutoActivation(project_, menu_, index, 1), -1) << index;
    EXPECT_EQ(DR_ButtonCount(project_, "no such menu"), 0);
    EXPECT_EQ(DR_GetLastError(), 0);
}

// A 37th button of any kind fails and leaves the menu with its 36.
TEST_F(MenuButtons, TheThirtySeventhButtonLeavesNothingBehind) {
    for (int32_t i = 0; i < 36; ++i) ASSERT_EQ(AddHighlight(10 * i), i);
    const int32_t items = ItemCount();
    int32_t index = -100;
    EXPECT_EQ(DR_AddHighLightButton(project_, menu_, 0, 300, 50, 350, &index), -37011);
    Text words("More"), face("");
    EXPECT_EQ(DR_AddTextButton(project_, menu_, words.record, 0, 0, face.record, 20, 0, 0, 300, 0, 300, 0, 9,
                               0, 0, 0, &index),
              -37011);
    EXPECT_EQ(DR_AddImageButton(project_, still_, 0, 300, 100, 400, menu_, &index), -37011);
    EXPECT_EQ(index, -100);
    EXPECT_EQ(DR_ButtonCount(project_, menu_), 36);
    EXPECT_EQ(ItemCount(), items);
}

TEST_F(MenuButtons, TextButtonTakesTheDefaultSizeTextAndNamedColour) {
    Text empty(""), face("Serif");
    int32_t index = -100;
    ASSERT_EQ(DR_AddTextButton(project_, menu_, empty.record, 0, 0, face.record, 24, 0, 120, 80, 120, 80, 0,
                               9, 0, 0, 0, &index),
              0);
    EXPECT_EQ(index, 0);
    const Item item = ItemAt(1);
    ExpectBounds(item, 120, 80, 64, 20);
    EXPECT_STREQ(item.text, "Text");
    EXPECT_EQ(item.number, 1u);
    EXPECT_STREQ(item.link, menu_);
    // Blue, 0x0000FF, is the menu's default font colour now.
    double hsl[3] = {};
    ASSERT_TRUE(ParvaneTestMenuFontColour(project_, menu_, hsl));
    EXPECT_NEAR(hsl[0], 2.0 / 3.0, 1e-9);
    EXPECT_EQ(hsl[1], 1.0);
    EXPECT_EQ(hsl[2], 0.5);
    // Colours past the table's 140 are refused before anything changes.
    const int32_t items = ItemCount();
    for (const uint32_t colour : {140u, 0xFFFFFFFFu})
        EXPECT_EQ(DR_AddTextButton(project_, menu_, empty.record, 0, 0, face.record, 24, 0, 0, 0, 0, 0, 0,
                                   colour, 0, 0, 0, &index),
                  -1);
    EXPECT_EQ(ItemCount(), items);
}

// A button is placed where the caller puts it or not at all: an edge outside the menu frame (720 x
// 480) is refused before anything changes, by each kind of button; the frame's own edges are in.
TEST_F(MenuButtons, ButtonsOutsideTheMenuFrameAreRefused) {
    int32_t frame[4] = {};
    ParvaneTestGetDefaultFrame(frame);
    ASSERT_EQ(frame[2], 720);
    ASSERT_EQ(frame[3], 480);
    const int32_t outside[][4] = {{-1, 50, 100, 100},      {100, 50, 721, 100},
                                  {100, -5, 200, 100},     {100, 400, 200, 481},
                                  {800, 500, 900, 600},    {-900, -900, -800, -800},
                                  {0, 0, 2147483647, 480}, {-2147483647 - 1, 0, 100, 100}};
    Text words("Out"), face("");
    const int32_t items = ItemCount();
    for (const auto& r : outside) {
        SCOPED_TRACE(testing::Message() << r[0] << ", " << r[1] << ", " << r[2] << ", " << r[3]);
        int32_t index = -100;
        EXPECT_EQ(DR_AddHighLightButton(project_, menu_, r[0], r[1], r[2], r[3], &index), -1);
        EXPECT_NE(apitest::LastErrorText().find("leaves the menu frame (0, 0, 720, 480)"), std::string::npos)
            << apitest::LastErrorText();
        EXPECT_EQ(DR_AddTextButton(project_, menu_, words.record, 0, 0, face.record, 20, 0, r[0], r[1], r[2],
                                   r[3], 0, 9, 0, 0, 0, &index),
                  -1);
        EXPECT_EQ(DR_AddImageButton(project_, still_, r[0], r[1], r[2], r[3], menu_, &index), -1);
        EXPECT_EQ(index, -100);
    }
    EXPECT_EQ(ItemCount(), items);
    int32_t index = -100;
    ASSERT_EQ(DR_AddHighLightButton(project_, menu_, 0, 0, 720, 480, &index), 0);
    ExpectBounds(ItemAt(uint32_t(items)), 0, 0, 720, 480);
}

TEST_F(MenuButtons, ImageButtonTakesTheCallersRectangle) {
    int32_t index = -100;
    ASSERT_EQ(DR_AddImageButton(project_, still_, 100, 100, 300, 200, menu_, &index), 0);
    EXPECT_EQ(index, 0);
    const Item item = ItemAt(1);
    ExpectBounds(item, 100, 100, 200, 100);
    EXPECT_TRUE(item.subpictureOn);
    EXPECT_STREQ(item.link, menu_);
    // Video is no still.
    const int32_t items = ItemCount();
    EXPECT_EQ(DR_AddImageButton(project_, video_, 100, 100, 300, 200, menu_, &index), -37000);
    EXPECT_EQ(ItemCount(), items);
    EXPECT_EQ(index, 0);
}

// A still menu with three highlight buttons and a 7 s movie with chapters at 0, about 2 and about 4 s.
class MenuLinks : public MenuButtons {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        if (HasFatalFailure()) return;
        Open(true, 0, 7);
        if (HasFatalFailure()) return;
        ASSERT_EQ(DR_CreateMenu(project_, still_, nullptr, menu_), 0);
        ASSERT_EQ(DR_CreateMovie(project_, video_, movie_, nullptr, 0), 0);
        const double times[] = {2.0, 4.0};
        ASSERT_EQ(DR_SetChapterPoints(project_, movie_, times, 2), 0);
        ASSERT_EQ(DR_ChapterCount(project_, movie_), 3);
        for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(AddHighlight(100 + 50 * i), i);
    }
    void ExpectLink(int32_t button, const char* target, int32_t chapter) {
        char name[DR_MENU_NAME_SIZE];
        std::memset(name, 'x', sizeof name);
        int32_t index = -100;
        EXPECT_EQ(DR_GetButtonLinkTo(project_, menu_, button, name, &index), 0) << button;
        EXPECT_STREQ(name, target) << button;
        EXPECT_EQ(index, chapter) << button;
    }

    char movie_[DR_MOVIE_NAME_SIZE] = {};
};

TEST_F(MenuLinks, LinksToMoviesAndChaptersLeadTheMenuKeyBack) {
    char key[64] = {};
    EXPECT_EQ(ParvaneTestMenuKey(project_, movie_, key), -1);
    ASSERT_EQ(DR_LinkButtonToDst(project_, menu_, 0, movie_), 0);
    uint32_t highlighted = 99;
    EXPECT_EQ(ParvaneTestButtonCommands(project_, menu_, 1, &highlighted), 1);
    EXPECT_STREQ(ItemAt(1).link, movie_);
    EXPECT_EQ(ItemAt(1).number, 1u);
    ExpectLink(0, movie_, 0);
    EXPECT_EQ(ParvaneTestMenuKey(project_, movie_, key), 1);
    EXPECT_STREQ(key, menu_);

    // Chapter 2, then chapter 1: the second link replaces the first and the number stays.
    ASSERT_EQ(DR_LinkButtonAndChapterPoint(project_, menu_, movie_, 1, 2), 0);
    ExpectLink(1, movie_, 2);
    ASSERT_EQ(DR_LinkButtonAndChapterPoint(project_, menu_, movie_, 1, 1), 0);
    ExpectLink(1, movie_, 1);
    EXPECT_EQ(ParvaneTestButtonCommands(project_, menu_, 2, &highlighted), 1);
    EXPECT_EQ(ItemAt(2).number, 2u);

    // A link to a menu touches no Menu key.
    char other[DR_MENU_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMenu(project_, still_, nullptr, other), 0);
    ASSERT_EQ(DR_LinkButtonToDst(project_, menu_, 2, other), 0);
    ExpectLink(2, other, 0);
    EXPECT_EQ(ParvaneTestMenuKey(project_, other, key), -1);
    EXPECT_EQ(ParvaneTestMenuKey(project_, movie_, key), 1);
    EXPECT_STREQ(key, menu_);

    EXPECT_EQ(DR_LinkButtonAndChapterPoint(project_, menu_, movie_, 1, 3), -1);
    EXPECT_EQ(DR_LinkButtonToDst(project_, menu_, 3, movie_), -1);
    EXPECT_EQ(DR_LinkButtonToDst(project_, menu_, 0, "no such movie"), -1);
    ExpectLink(0, movie_, 0);
}

TEST_F(MenuLinks, RemovedLinkKeepsTheNumberUntilTheButtonIsLinkedAgain) {
    EXPECT_TRUE(DR_RemoveButtonLink(project_, menu_, 0));
    uint32_t highlighted = 0;
    EXPECT_EQ(ParvaneTestButtonCommands(project_, menu_, 1, &highlighted), 0);
    EXPECT_EQ(ItemAt(1).number, 1u);
    ExpectLink(0, "", 0);
    ASSERT_EQ(DR_LinkButtonToDst(project_, menu_, 0, movie_), 0);
    EXPECT_EQ(ItemAt(1).number, 4u);
    EXPECT_FALSE(DR_RemoveButtonLink(project_, menu_, 0)); // no button is numbered 1 now
    EXPECT_EQ(DR_GetLastError(), -1);
    ExpectLink(3, movie_, 0);
}

TEST_F(MenuLinks, HighlightedButtonIsWrittenIntoItsLink) {
    ASSERT_EQ(DR_SetHighlightedButton(project_, menu_, 2), 0);
    uint32_t highlighted = 0;
    EXPECT_EQ(ParvaneTestButtonCommands(project_, menu_, 3, &highlighted), 1);
    EXPECT_EQ(highlighted, 3u);
    ASSERT_TRUE(DR_RemoveButtonLink(project_, menu_, 1));
    EXPECT_EQ(DR_SetHighlightedButton(project_, menu_, 1), -1);
}

TEST_F(MenuLinks, ThumbnailButtonIsPlacedAndReportedItself) {
    int32_t index = -100;
    ASSERT_EQ(DR_LinkThumbnailButtonAndChapterPoint(project_, menu_, movie_, 2, 100, 50, 251, 163, &index),
              0);
    EXPECT_EQ(index, 3);
    Item made = ItemAt(4);
    ExpectBounds(made, 100, 50, 152, 114);
    EXPECT_EQ(made.number, 4u);
    ExpectLink(3, movie_, 2);
    char key[64] = {};
    EXPECT_EQ(ParvaneTestMenuKey(project_, movie_, key), 1);
    EXPECT_STREQ(key, menu_);

    // After a gap in the numbers (button 1 unlinked and linked again as 5), the new button is still
    // the one placed and reported.
    ASSERT_TRUE(DR_RemoveButtonLink(project_, menu_, 0));
    ASSERT_EQ(DR_LinkButtonToDst(project_, menu_, 0, movie_), 0);
    ASSERT_EQ(DR_LinkThumbnailButtonAndChapterPoint(project_, menu_, movie_, 1, 300, 200, 399, 299, &index),
              0);
    EXPECT_EQ(index, 5);
    made = ItemAt(5);
    EXPECT_EQ(made.number, 6u);
    ExpectBounds(made, 300, 200, 100, 100);
    ExpectBounds(ItemAt(4), 100, 50, 152, 114);
}

TEST_F(MenuLinks, ThumbnailButtonNeedsVideoAndAFreeNumber) {
    // A second movie that loses its video track.
    char bare[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, bare, nullptr, 0), 0);
    ASSERT_EQ(DR_DeleteLastTrack(project_, bare, 0), 0);
    ASSERT_EQ(DR_GetNumOfTracks(project_, bare, 0), 0);
    const int32_t items = ItemCount();
    int32_t index = -100;
    EXPECT_EQ(DR_LinkThumbnailButtonAndChapterPoint(project_, menu_, bare, 0, 100, 50, 251, 163, &index),
              -43006);
    EXPECT_EQ(ItemCount(), items);
    EXPECT_EQ(index, -100);
    for (int32_t i = 3; i < 36; ++i) ASSERT_EQ(AddHighlight(10 * i), i);
    EXPECT_EQ(DR_LinkThumbnailButtonAndChapterPoint(project_, menu_, movie_, 0, 100, 50, 251, 163, &index),
              -37011);
    EXPECT_EQ(index, -100);
    EXPECT_EQ(ItemCount(), items + 33);
}

} // namespace
