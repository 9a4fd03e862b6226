// Style sets and style projects through the exports: the committed style set (dvd/api/styles)
// found through the registry or a folder, listed by TV standard, selected and applied; the settings
// of a style project; menus, movies, buttons, trims and audio of a style project; and a style project
// built into a volume that lsdvd, libdvdread and libdvdnav read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include "base/StreamRest.h"
#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"
#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/win32/Registry.h"
#include "outside/win32/tests/RegistryFolder.h"

extern "C" {
bool ParvaneTestStyleState(void* handle, double shadow[7], char* styleName, char* firstPlay, bool flags[3]);
bool ParvaneTestFirstSegment(void* handle, const char* pgcName, int32_t type, double* start,
                             double* playTime);
}

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

constexpr const char* kInstalledStyles = "SOFTWARE\\Tesmar\\Talquor\\Installed Styles";

std::string Quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

// libdvdnav on the volume (a folder or an image): first play leads to a menu of one button, and the
// button plays title 1.
void ExpectMenuPlaysTitleOne(const fs::path& volume) {
    int32_t buttons = -1, title = 0;
    const std::string played = dvdnavplay::Run(volume, 200000, [&](dvdnav_t* nav, int event, const uint8_t*) {
        if (event == DVDNAV_STOP) return true;
        if (event != DVDNAV_NAV_PACKET) return false;
        if (buttons < 0 && dvdnavplay::InMenu(nav) && dvdnavplay::ButtonCount(nav) > 0) {
            buttons = dvdnavplay::ButtonCount(nav);
            EXPECT_TRUE(dvdnavplay::ActivateButton(nav, 1));
            return false;
        }
        if (buttons > 0 && !dvdnavplay::InMenu(nav) && dvdnavplay::CurrentTitle(nav) != 0) {
            title = dvdnavplay::CurrentTitle(nav);
            return true;
        }
        return false;
    });
    EXPECT_EQ(played, "");
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(title, 1);
}

// A record of `units` UTF-16 units of `text` (ASCII), made by DR_NewString.
struct WideText {
    DR_String* record;
    explicit WideText(const std::u16string& text) : record(DR_NewString(2, int32_t(text.size()))) {
        std::memcpy(record->data, text.data(), text.size() * sizeof(char16_t));
    }
    ~WideText() { DR_FreeString(record); }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
};

// What ParvaneTestStyleState reads.
struct StyleState {
    double shadow[7] = {};
    char styleName[64] = {};
    char firstPlay[64] = {};
    bool flags[3] = {};
};

// EngineFolder with a registry of its own and, after MakeStyleProject, a style project; the
// committed style set lies in kStyles, and copies of it can be laid out below base_.
class StyleFolder : public apitest::EngineFolder {
protected:
    void SetUp() override {
        ASSERT_FALSE(registry_.path().empty());
        EngineFolder::SetUp();
    }
    void MakeStyleProject(int32_t standard = 1, int32_t type = 0) {
        fs::create_directories(base_ / "projects");
        Text name("style"), folder(OnDriveC(base_ / "projects"));
        project_ = DR_StyleNewDR(name.record, folder.record, standard, type);
        ASSERT_NE(project_, nullptr) << apitest::LastErrorText();
    }
    static void Install(const std::string& folder) {
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, kInstalledStyles, &key), 0u);
        ASSERT_EQ(win32::RegSetValueExA(key, "Styles", 0, win32::kRegSz,
                                        reinterpret_cast<const uint8_t*>(folder.c_str()),
                                        uint32_t(folder.size() + 1)),
                  0u);
        win32::RegCloseKey(key);
    }
    // The committed set copied to <root>/<standard>/<name>/<name>.dvd below base_, with its picture;
    // answers <root>. (Opening a template makes folders beside it, so the tests never open the
    // committed one in place.)
    fs::path CopySet(const std::string& root, const std::string& standard, const std::string& name) {
        const fs::path folder = base_ / root / standard / name;
        const fs::path committed = fs::path(PARVANE_STYLES_PATH) / "NTSC" / "Basic";
        fs::create_directories(folder);
        fs::copy_file(committed / "Basic.dvd", folder / (name + ".dvd"),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(committed / "Basic.jpg", folder / "Basic.jpg", fs::copy_options::overwrite_existing);
        return base_ / root;
    }
    bool Load(const std::string& folder) {
        Text text(folder);
        return DR_LoadStyleSets(project_, text.record);
    }
    bool SelectSet(const std::string& name) {
        Text text(name);
        return DR_SelectStyleSet(project_, text.record);
    }
    bool SelectStyle(const std::string& name) {
        Text text(name);
        return DR_SelectStyle(project_, text.record);
    }
    // The committed set loaded and its style `style` selected; the main menu's name in mainMenu_.
    void UseStyle(const std::string& style = "Classic") {
        ASSERT_TRUE(Load(OnDriveC(CopySet("installed", "NTSC", "Basic")))) << apitest::LastErrorText();
        ASSERT_TRUE(SelectSet("Basic")) << apitest::LastErrorText();
        ASSERT_TRUE(SelectStyle(style)) << apitest::LastErrorText();
        ASSERT_TRUE(DR_StyleGetMenu(project_, 0, mainMenu_)) << apitest::LastErrorText();
    }
    StyleState State() {
        StyleState state;
        EXPECT_TRUE(
            ParvaneTestStyleState(project_, state.shadow, state.styleName, state.firstPlay, state.flags));
        return state;
    }

    win32_test::RegistryFolder registry_;
    char mainMenu_[DR_MENU_NAME_SIZE] = {};
};

// ---- Style sets

TEST_F(StyleFolder, NoFolderAndNoRegistryValueFindsNoSetThenTheInstalledOneIsFound) {
    MakeStyleProject();
    EXPECT_FALSE(Load(""));
    EXPECT_EQ(DR_StyleSetCount(project_), 0);
    DR_String* name = DR_NewString(2, 16);
    EXPECT_FALSE(DR_GetStyleSet(project_, 0, name));
    EXPECT_EQ(name->kind, 2);

    Install(OnDriveC(CopySet("installed", "NTSC", "Basic")));
    ASSERT_TRUE(Load("")) << apitest::LastErrorText();
    ASSERT_EQ(DR_StyleSetCount(project_), 1);
    // The name goes in as 8-bit text, the record becoming kind 0; its length field stays.
    ASSERT_TRUE(DR_GetStyleSet(project_, 0, name));
    EXPECT_EQ(name->kind, 0);
    EXPECT_EQ(name->length, 16u);
    EXPECT_STREQ(static_cast<const char*>(name->data), "Basic");
    EXPECT_FALSE(DR_GetStyleSet(project_, 1, name));
    DR_FreeString(name);
    // A record too short for the name is refused, nothing written.
    DR_String* small = DR_NewString(0, 2);
    EXPECT_FALSE(DR_GetStyleSet(project_, 0, small));
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(static_cast<const char*>(small->data)[0], '\0');
    DR_FreeString(small);
}

TEST_F(StyleFolder, SetsAreListedFromNTSCElseFromPALAndFilesAreNoSets) {
    MakeStyleProject();
    const fs::path both = CopySet("both", "NTSC", "Winter");
    CopySet("both", "PAL", "Summer");
    std::ofstream(both / "NTSC" / "notes.txt") << "no set";
    ASSERT_TRUE(Load(OnDriveC(both)));
    ASSERT_EQ(DR_StyleSetCount(project_), 1);
    DR_String* name = DR_NewString(0, 32);
    ASSERT_TRUE(DR_GetStyleSet(project_, 0, name));
    EXPECT_STREQ(static_cast<const char*>(name->data), "Winter");
    const fs::path pal = CopySet("pal", "PAL", "Summer");
    ASSERT_TRUE(Load(OnDriveC(pal)));
    ASSERT_TRUE(DR_GetStyleSet(project_, 0, name));
    EXPECT_STREQ(static_cast<const char*>(name->data), "Summer");
    DR_FreeString(name);
    // A root with neither folder lists nothing.
    fs::create_directories(base_ / "empty");
    EXPECT_FALSE(Load(OnDriveC(base_ / "empty")));
    EXPECT_EQ(DR_StyleSetCount(project_), 0);
}

TEST_F(StyleFolder, APALProjectLoadsTheSetFromThePALFolder) {
    MakeStyleProject(0);
    const fs::path root = CopySet("styles", "NTSC", "Basic");
    ASSERT_TRUE(Load(OnDriveC(root)));
    EXPECT_FALSE(SelectSet("Basic")); // only under NTSC
    EXPECT_EQ(DR_StyleCount(project_), -1);
    CopySet("styles", "PAL", "Basic");
    EXPECT_TRUE(SelectSet("Basic")) << apitest::LastErrorText();
    EXPECT_EQ(DR_StyleCount(project_), 2);
}

TEST_F(StyleFolder, ASelectedSetIsNotReloadedAndUnknownOrMissingSetsAreRefused) {
    MakeStyleProject();
    const fs::path root = CopySet("styles", "NTSC", "Basic");
    fs::create_directories(root / "NTSC" / "Empty"); // listed, but without a template
    ASSERT_TRUE(Load(OnDriveC(root)));
    EXPECT_EQ(DR_StyleSetCount(project_), 2);
    EXPECT_FALSE(SelectSet("Empty"));
    EXPECT_FALSE(SelectSet("basic")); // names are compared exactly
    EXPECT_FALSE(SelectSet("Unknown"));
    EXPECT_EQ(DR_GetLastError(), 0);
    ASSERT_TRUE(SelectSet("Basic"));
    EXPECT_FALSE(SelectSet("Basic"));
    // Reloading the list keeps the selection and its template.
    fs::remove(root / "NTSC" / "Basic" / "Basic.dvd");
    ASSERT_TRUE(Load(OnDriveC(root)));
    EXPECT_FALSE(SelectSet("Basic"));
    EXPECT_EQ(DR_StyleCount(project_), 2);
}

TEST_F(StyleFolder, StylesNeedASelectedSetAndAreNamedExactly) {
    MakeStyleProject();
    char name[DR_STYLE_NAME_SIZE];
    std::memset(name, 'x', sizeof name);
    // Before a set is selected there are no styles to list or select: an error, not a crash.
    EXPECT_EQ(DR_StyleCount(project_), -1);
    EXPECT_FALSE(DR_GetStyle(project_, 0, name));
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_FALSE(SelectStyle("Classic"));
    EXPECT_EQ(DR_GetLastError(), -1);

    ASSERT_TRUE(Load(OnDriveC(CopySet("installed", "NTSC", "Basic"))));
    ASSERT_TRUE(SelectSet("Basic"));
    ASSERT_EQ(DR_StyleCount(project_), 2);
    ASSERT_TRUE(DR_GetStyle(project_, 0, name));
    EXPECT_STREQ(name, "Classic");
    ASSERT_TRUE(DR_GetStyle(project_, 1, name));
    EXPECT_STREQ(name, "Modern");
    std::memset(name, 'x', sizeof name);
    EXPECT_FALSE(DR_GetStyle(project_, 2, name));
    EXPECT_EQ(name[0], 'x');
    EXPECT_FALSE(SelectStyle("classic"));
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(DR_StyleMenuCount(project_), 0);
}

TEST_F(StyleFolder, LongStyleNamesAndUnreadableTemplatesFailCleanly) {
    MakeStyleProject();
    const fs::path root = CopySet("styles", "NTSC", "Basic");
    const fs::path file = root / "NTSC" / "Basic" / "Basic.dvd";
    std::ifstream in(file);
    std::string text(streamrest::ReadRest(in));
    in.close();
    const std::string longName(300, 'L');
    const size_t at = text.find("userName = \"Modern\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen("userName = \"Modern\""), "userName = \"" + longName + "\"");
    std::ofstream(file) << text;
    CopySet("styles", "NTSC", "Broken");
    std::ofstream(root / "NTSC" / "Broken" / "Broken.dvd") << "this is no project";
    ASSERT_TRUE(Load(OnDriveC(root)));
    EXPECT_FALSE(SelectSet("Broken"));
    EXPECT_NE(DR_GetLastError(), 0);
    ASSERT_TRUE(SelectSet("Basic")) << apitest::LastErrorText();
    // A name longer than the buffer is refused, nothing written; it can still be selected.
    char name[DR_STYLE_NAME_SIZE];
    std::memset(name, 'x', sizeof name);
    EXPECT_FALSE(DR_GetStyle(project_, 1, name));
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(name[0], 'x');
    EXPECT_TRUE(SelectStyle(longName)) << apitest::LastErrorText();
    EXPECT_EQ(DR_StyleMenuCount(project_), 1);
    EXPECT_TRUE(DR_StyleGetDropShadow(project_));
}

TEST_F(StyleFolder, ASelectedStyleBecomesTheMainMenuWithTheDefaultShadow) {
    MakeStyleProject();
    UseStyle();
    const StyleState state = State();
    EXPECT_EQ(state.shadow[0], 0.75);
    EXPECT_EQ(state.shadow[1], 4.0);
    EXPECT_DOUBLE_EQ(state.shadow[2], 1.0 / 240.0);
    EXPECT_DOUBLE_EQ(state.shadow[3], 1.0 / 3.0);
    EXPECT_EQ(state.shadow[4], 0.0);
    EXPECT_EQ(state.shadow[5], 0.0);
    EXPECT_EQ(state.shadow[6], 0.0);
    EXPECT_TRUE(state.flags[0]);
    EXPECT_TRUE(DR_StyleGetDropShadow(project_));
    EXPECT_STREQ(state.styleName, "Classic");
    EXPECT_STREQ(state.firstPlay, mainMenu_);
    EXPECT_TRUE(state.flags[2]); // marked selected
    EXPECT_EQ(DR_StyleMenuCount(project_), 1);
}

// ---- Settings

TEST_F(StyleFolder, PlayAllIsOnWithoutAMainMenuAndFollowsTheMainMenu) {
    MakeStyleProject();
    EXPECT_EQ(DR_StyleGetPlayAll(project_), 1);
    DR_StyleSetPlayAll(project_, 0);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(DR_StyleGetPlayAll(project_), 1); // nothing to change
    UseStyle();
    DR_StyleSetPlayAll(project_, 1);
    EXPECT_EQ(DR_StyleGetPlayAll(project_), 1);
    DR_StyleSetPlayAll(project_, 0x100); // only the low byte counts: off
    EXPECT_EQ(DR_StyleGetPlayAll(project_), 0);
}

TEST_F(StyleFolder, MotionIsHeldToAMinuteAndFollowsTheMainMenuWithoutFlags) {
    MakeStyleProject();
    UseStyle();
    bool motion = false;
    double duration = 0.0;
    char entry[64];
    ASSERT_TRUE(DR_StyleEnableMotionMenu(project_, mainMenu_, 1, 0, 75.0)) << apitest::LastErrorText();
    ASSERT_TRUE(ParvaneTestMenuState(project_, mainMenu_, &motion, &duration, entry));
    EXPECT_TRUE(motion);
    EXPECT_EQ(duration, 60.0);
    // Both flags off: the main menu moves, so its own motion is kept.
    ASSERT_TRUE(DR_StyleEnableMotionMenu(project_, mainMenu_, 0, 0, 10.0));
    ASSERT_TRUE(ParvaneTestMenuState(project_, mainMenu_, &motion, &duration, entry));
    EXPECT_TRUE(motion);
    EXPECT_EQ(duration, 60.0);
    // Unknown names change nothing; a duration that is no number is refused.
    EXPECT_FALSE(DR_StyleEnableMotionMenu(project_, "nothing", 1, 1, 5.0));
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_FALSE(DR_StyleEnableMotionMenu(project_, mainMenu_, 1, 1, std::nan("")));
    EXPECT_EQ(DR_GetLastError(), -1);
}

TEST_F(StyleFolder, MotionOffEverywhereWhenTheMainMenuDoesNotMove) {
    MakeStyleProject();
    UseStyle();
    bool motion = true;
    double duration = 0.0;
    char entry[64];
    ASSERT_TRUE(DR_StyleEnableMotionMenu(project_, mainMenu_, 0, 0, 10.0)) << apitest::LastErrorText();
    ASSERT_TRUE(ParvaneTestMenuState(project_, mainMenu_, &motion, &duration, entry));
    EXPECT_FALSE(motion);
    EXPECT_EQ(duration, 10.0);
}

TEST_F(StyleFolder, TapeNavigationIsForDVDProjectsOnly) {
    MakeStyleProject(1, 1);
    EXPECT_FALSE(DR_StyleEnableVHSNavigation(project_, 1));
    EXPECT_FALSE(State().flags[1]);
    DR_DisposeProject(project_);
    project_ = nullptr;
    MakeStyleProject(1, 0);
    EXPECT_TRUE(DR_StyleEnableVHSNavigation(project_, 1));
    EXPECT_TRUE(State().flags[1]);
}

TEST_F(StyleFolder, DropShadowsComeOnWithTheDefaultShadowWhenThereIsNone) {
    MakeStyleProject();
    EXPECT_FALSE(DR_StyleGetDropShadow(project_));
    EXPECT_EQ(State().shadow[2], 0.0); // no distance: no shadow of its own
    DR_StyleSetDropShadow(project_, 1);
    EXPECT_EQ(DR_GetLastError(), 0) << apitest::LastErrorText();
    EXPECT_TRUE(DR_StyleGetDropShadow(project_));
    StyleState state = State();
    EXPECT_EQ(state.shadow[0], 0.75);
    EXPECT_EQ(state.shadow[1], 4.0);
    EXPECT_DOUBLE_EQ(state.shadow[2], 1.0 / 240.0);
    DR_StyleSetDropShadow(project_, 0x100); // the low byte: off
    EXPECT_FALSE(DR_StyleGetDropShadow(project_));
    EXPECT_DOUBLE_EQ(State().shadow[2], 1.0 / 240.0); // the shadow stays for the next switch
    // A project without a document.
    Text bad(".."), folder(OnDriveC(base_));
    DR_Project unmade = DR_NewDR(bad.record, folder.record, 1, 0);
    ASSERT_NE(unmade, nullptr);
    DR_StyleSetDropShadow(unmade, 1);
    EXPECT_EQ(DR_GetLastError(), -43047);
    DR_DisposeProject(unmade);
}

// ---- Style projects

TEST_F(StyleFolder, AFailedStyleProjectGivesNoHandle) {
    Text bad("a\\b"), folder(OnDriveC(base_));
    EXPECT_EQ(DR_StyleNewDR(bad.record, folder.record, 1, 0), nullptr);
    EXPECT_EQ(DR_GetLastError(), -43025);
    MakeStyleProject();
    uint32_t kind = 0, date = 0;
    char application[64];
    ASSERT_GT(ParvaneTestLastEdit(project_, &kind, &date, application), 0);
    EXPECT_EQ(kind, 1u);
    EXPECT_STREQ(application, "Dravel");
}

// A style project with one movie linked to its main menu, built into a volume: lsdvd lists the
// title, libdvdread finds the menu, and libdvdnav starts in the menu, whose one button plays title 1.
TEST_F(StyleFolder, AStyleProjectBuildsAVolumeWhoseMenuPlayersRead) {
    MakeStyleProject();
    UseStyle();
    const fs::path clip = base_ / "holiday.trip.mpg";
    ASSERT_TRUE(apitest::MakeDVDClip(clip, 3)) << "ffmpeg is required (scripts/packages.txt)";
    Text file(OnDriveC(clip)), none("");
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_TRUE(DR_StyleCreateMovie(project_, file.record, movie, nullptr, 0)) << apitest::LastErrorText();
    EXPECT_EQ(ParvaneTestTrackCount(project_, movie, 2), 1);
    ASSERT_TRUE(DR_StyleLinkMovieToMenu(project_, movie, mainMenu_, none.record, 0))
        << apitest::LastErrorText();
    EXPECT_EQ(DR_StyleButtonCount(project_, 0), 1u);
    // Without a caption the button shows the source's name up to its last point.
    DR_String* caption = DR_NewString(0, 32);
    ASSERT_TRUE(DR_StyleGetButtonName(project_, 0, 0, caption));
    EXPECT_STREQ(static_cast<const char*>(caption->data), "holiday.trip");
    DR_FreeString(caption);
    char target[DR_MENU_NAME_SIZE] = {};
    uint32_t chapter = 9;
    ASSERT_TRUE(DR_StyleGetButtonLinkTo(project_, 0, 0, target, &chapter));
    EXPECT_STREQ(target, movie);
    EXPECT_EQ(chapter, 0u);

    const fs::path out = base_ / "out";
    Text folder(OnDriveC(out));
    ASSERT_EQ(DR_BuildVolume(project_, folder.record, nullptr, 0), 0) << apitest::LastErrorText();
    // The build marks the style's main menu selected and records a kind-1 edit.
    EXPECT_TRUE(State().flags[2]);
    uint32_t kind = 0, date = 0;
    char application[64];
    ASSERT_GT(ParvaneTestLastEdit(project_, &kind, &date, application), 0);
    EXPECT_EQ(kind, 1u);
    fs::path volume;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.is_directory() && entry.path().filename() == "VIDEO_TS")
            volume = entry.path().parent_path();
    ASSERT_FALSE(volume.empty()) << "no VIDEO_TS";

    ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is required (scripts/packages.txt)";
    const std::string listing = outsidetool::Run("lsdvd " + Quote(volume) + " 2>/dev/null");
    EXPECT_NE(listing.find("Title: 01"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Title: 02"), std::string::npos) << listing;

    // libdvdread: the menu is a program chain of the manager's or the title set's menu table.
    dvd_reader_t* dvd = DVDOpen(volume.c_str());
    ASSERT_NE(dvd, nullptr);
    int menus = 0;
    for (int set = 0; set <= 1; ++set) {
        ifo_handle_t* ifo = ifoOpen(dvd, set);
        ASSERT_NE(ifo, nullptr) << set;
        if (ifo->pgci_ut != nullptr)
            for (int unit = 0; unit < ifo->pgci_ut->nr_of_lus; ++unit)
                menus += ifo->pgci_ut->lu[unit].pgcit->nr_of_pgci_srp;
        ifoClose(ifo);
    }
    DVDClose(dvd);
    EXPECT_GE(menus, 1);

    ExpectMenuPlaysTitleOne(volume);
}

// Makes a program stream of NTSC DVD test media with ffmpeg (one thread): `inputs` and `maps` are
// ffmpeg's own arguments; false when ffmpeg fails or is missing.
bool MakeMedia(const fs::path& file, const std::string& inputs, const std::string& maps) {
    const std::string command = "ffmpeg -nostdin -v error -y " + inputs + " " + maps +
                                " -threads 1 -target ntsc-dvd -aspect 4:3 -slices 1 -bitexact " +
                                Quote(file) + " 2>&1";
    return std::system(command.c_str()) == 0;
}
constexpr const char* kVideoInput = "-f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=3";

// A style project on the style `Style` with a clip ffmpeg makes ("a.b.mpg", 3 s of video and audio).
class StyleMovies : public StyleFolder {
protected:
    void SetUp() override {
        StyleFolder::SetUp();
        if (HasFatalFailure()) return;
        clip_ = base_ / "a.b.mpg";
        ASSERT_TRUE(apitest::MakeDVDClip(clip_, 3)) << "ffmpeg is required (scripts/packages.txt)";
        MakeStyleProject();
        if (HasFatalFailure()) return;
    }
    // A movie made by DR_StyleCreateMovie of the clip.
    std::string CreateMovie() {
        Text file(OnDriveC(clip_));
        char movie[DR_MOVIE_NAME_SIZE] = {};
        EXPECT_TRUE(DR_StyleCreateMovie(project_, file.record, movie, nullptr, 0))
            << apitest::LastErrorText();
        return movie;
    }
    bool Link(const std::string& movie, const std::string& caption = "") {
        Text text(caption);
        return DR_StyleLinkMovieToMenu(project_, movie.c_str(), mainMenu_, text.record, 0);
    }
    std::string ButtonName(uint32_t menu, uint32_t button) {
        DR_String* record = DR_NewString(0, 64);
        EXPECT_TRUE(DR_StyleGetButtonName(project_, menu, button, record));
        const std::string name(static_cast<const char*>(record->data));
        DR_FreeString(record);
        return name;
    }

    fs::path clip_;
};

// Saving a style project, in its place or under a new name, marks the style's main menu selected
// again after a new menu took the selection.
TEST_F(StyleMovies, SavingMarksTheMainMenuSelectedAgain) {
    UseStyle();
    const fs::path still = base_ / "still.bmp";
    ASSERT_TRUE(apitest::MakeStill(still)) << "ffmpeg is required (scripts/packages.txt)";
    const DR_MediaStream picture = apitest::AddFirstStream(project_, still);
    char menu[DR_MENU_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMenu(project_, picture, nullptr, menu), 0) << apitest::LastErrorText();
    ASSERT_FALSE(State().flags[2]) << "the new menu is selected";
    Text folder(OnDriveC(base_ / "saved")), name("copy");
    fs::create_directories(base_ / "saved");
    ASSERT_EQ(DR_SaveAsDR(project_, folder.record, name.record, false), 0) << apitest::LastErrorText();
    EXPECT_TRUE(State().flags[2]);
    ASSERT_EQ(DR_CreateMenu(project_, picture, nullptr, menu), 0) << apitest::LastErrorText();
    ASSERT_FALSE(State().flags[2]);
    ASSERT_EQ(DR_SaveDR(project_), 0) << apitest::LastErrorText();
    EXPECT_TRUE(State().flags[2]);
}

TEST_F(StyleMovies, TheMenuListIsFilledOnDemandAndGrowsOnlyWhenCounted) {
    UseStyle();
    char sub[DR_MENU_NAME_SIZE] = {}, name[DR_MENU_NAME_SIZE] = {};
    // An empty title: "Untitled Menu", on a new button after the parent's last.
    Text empty("");
    ASSERT_TRUE(DR_StyleNewMenu(project_, empty.record, mainMenu_, sub)) << apitest::LastErrorText();
    EXPECT_STRNE(sub, mainMenu_);
    EXPECT_FALSE(DR_StyleGetMenu(project_, 1, name)); // listed only once counted
    EXPECT_EQ(DR_StyleMenuCount(project_), 2);
    EXPECT_EQ(DR_StyleMenuCount(project_), 2);
    ASSERT_TRUE(DR_StyleGetMenu(project_, 1, name));
    EXPECT_STREQ(name, sub);
    ASSERT_EQ(DR_StyleButtonCount(project_, 0), 1u);
    EXPECT_EQ(ButtonName(0, 0), "Untitled Menu");
    char target[DR_MENU_NAME_SIZE] = {};
    uint32_t chapter = 7;
    ASSERT_TRUE(DR_StyleGetButtonLinkTo(project_, 0, 0, target, &chapter));
    EXPECT_STREQ(target, sub);
    EXPECT_EQ(chapter, 0u);
    // Renaming the button retitles the submenu; a title is set on every page of a menu.
    WideText bonus(u"Bonus");
    ASSERT_TRUE(DR_StyleSetButtonName(project_, 0, 0, bonus.record)) << apitest::LastErrorText();
    EXPECT_EQ(ButtonName(0, 0), "Bonus");
    WideText extras(u"Extras");
    EXPECT_TRUE(DR_StyleSetMenuTitle(project_, sub, extras.record));
    EXPECT_FALSE(DR_StyleSetMenuTitle(project_, "nothing", extras.record));
    EXPECT_EQ(DR_GetLastError(), 0);
    // Indexes beyond the list do nothing.
    DR_String* record = DR_NewString(0, 8);
    EXPECT_EQ(DR_StyleButtonCount(project_, 2), 0u);
    EXPECT_FALSE(DR_StyleGetButtonName(project_, 2, 0, record));
    EXPECT_FALSE(DR_StyleSetButtonName(project_, 2, 0, bonus.record));
    EXPECT_FALSE(DR_StyleGetMenu(project_, 2, name));
    EXPECT_EQ(DR_GetLastError(), 0);
    // A button beyond the menu's count: an empty name, and no link to rename.
    ASSERT_TRUE(DR_StyleGetButtonName(project_, 0, 5, record));
    EXPECT_EQ(record->length, 0u);
    EXPECT_FALSE(DR_StyleSetButtonName(project_, 0, 5, bonus.record));
    EXPECT_EQ(DR_GetLastError(), -37020);
    DR_FreeString(record);
    // A movie is no parent menu.
    const std::string movie = CreateMovie();
    EXPECT_FALSE(DR_StyleNewMenu(project_, empty.record, movie.c_str(), name));
    EXPECT_EQ(DR_GetLastError(), -37003);
}

TEST_F(StyleMovies, ButtonsOverTwoPagesAreCountedAndNamedInBytesOrUnits) {
    UseStyle("Modern"); // three buttons a page
    std::vector<std::string> movies;
    for (int i = 0; i < 4; ++i) {
        movies.push_back(CreateMovie());
        ASSERT_TRUE(Link(movies.back(), "Clip " + std::to_string(i + 1))) << apitest::LastErrorText();
    }
    EXPECT_EQ(DR_StyleButtonCount(project_, 0), 4u);
    EXPECT_EQ(DR_StyleMenuCount(project_), 1); // the second page belongs to the same menu
    char target[DR_MENU_NAME_SIZE] = {};
    uint32_t chapter = 7;
    ASSERT_TRUE(DR_StyleGetButtonLinkTo(project_, 0, 3, target, &chapter));
    EXPECT_EQ(target, movies[3]);
    EXPECT_EQ(ButtonName(0, 3), "Clip 4");
    chapter = 7;
    EXPECT_FALSE(DR_StyleGetButtonLinkTo(project_, 0, 4, target, &chapter));
    EXPECT_EQ(chapter, 0u);

    WideText cafe(u"Caf\u00e9 \u00e0 la carte");
    ASSERT_TRUE(DR_StyleSetButtonName(project_, 0, 1, cafe.record)) << apitest::LastErrorText();
    DR_String* wide = DR_NewString(2, 32);
    ASSERT_TRUE(DR_StyleGetButtonName(project_, 0, 1, wide));
    EXPECT_EQ(wide->kind, 2);
    EXPECT_EQ(wide->length, 15u);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(wide->data)), u"Caf\u00e9 \u00e0 la carte");
    DR_FreeString(wide);
    DR_String* narrow = DR_NewString(0, 32);
    ASSERT_TRUE(DR_StyleGetButtonName(project_, 0, 1, narrow));
    EXPECT_EQ(narrow->kind, 0);
    EXPECT_EQ(narrow->length, 15u); // one byte a character in the ANSI code page (1252)
    EXPECT_STREQ(static_cast<const char*>(narrow->data), "Caf\xe9 \xe0 la carte");
    DR_FreeString(narrow);
    // A record too short for the text is refused, nothing written.
    DR_String* small = DR_NewString(2, 4);
    EXPECT_FALSE(DR_StyleGetButtonName(project_, 0, 1, small));
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(small->length, 4u);
    EXPECT_EQ(static_cast<const char16_t*>(small->data)[0], u'\0');
    DR_FreeString(small);
}

TEST_F(StyleMovies, TrimsStayInsideTheSegmentAndNeedALinkingButton) {
    UseStyle();
    const std::string linked = CreateMovie(), alone = CreateMovie();
    ASSERT_TRUE(Link(linked));
    double start = -1, length = -1, start0 = -1, length0 = -1;
    ASSERT_TRUE(ParvaneTestFirstSegment(project_, alone.c_str(), 1, &start0, &length0));
    EXPECT_FALSE(DR_StyleTrimMovie(project_, alone.c_str(), 1.0, 1.0));
    EXPECT_EQ(DR_GetLastError(), 0);
    ASSERT_TRUE(ParvaneTestFirstSegment(project_, alone.c_str(), 1, &start, &length));
    EXPECT_EQ(start, start0);
    EXPECT_EQ(length, length0);

    ASSERT_TRUE(DR_StyleTrimMovie(project_, linked.c_str(), 1.0, 1.0)) << apitest::LastErrorText();
    double trimmedStart = -1, trimmedLength = -1;
    ASSERT_TRUE(ParvaneTestFirstSegment(project_, linked.c_str(), 1, &trimmedStart, &trimmedLength));
    EXPECT_GT(trimmedStart, 0.0);
    EXPECT_LT(trimmedLength, length0);
    // Before the segment's start and past its end: the trim keeps to the segment.
    ASSERT_TRUE(DR_StyleTrimMovie(project_, linked.c_str(), 0.0, 100.0)) << apitest::LastErrorText();
    ASSERT_TRUE(ParvaneTestFirstSegment(project_, linked.c_str(), 1, &start, &length));
    EXPECT_NEAR(start, trimmedStart, 1e-9);
    EXPECT_NEAR(length, trimmedLength, 1e-9);
    EXPECT_FALSE(DR_StyleTrimMovie(project_, "nothing", 0.0, 1.0));
    EXPECT_FALSE(DR_StyleTrimMovie(project_, mainMenu_, 0.0, 1.0));
    EXPECT_EQ(DR_GetLastError(), -37002);
    EXPECT_FALSE(DR_StyleTrimMovie(project_, linked.c_str(), std::nan(""), 1.0));
    EXPECT_EQ(DR_GetLastError(), -1);
}

// Play all ties each linked movie's end to the next button's movie; off, each goes back to its menu.
TEST_F(StyleMovies, PlayAllChainsTheLinkedMovies) {
    UseStyle();
    const std::string first = CreateMovie(), second = CreateMovie();
    ASSERT_TRUE(Link(first));
    ASSERT_TRUE(Link(second));
    char target[64] = {};
    DR_StyleSetPlayAll(project_, 1);
    ASSERT_EQ(DR_GetLastError(), 0) << apitest::LastErrorText();
    EXPECT_EQ(DR_StyleGetPlayAll(project_), 1);
    ASSERT_GE(ParvaneTestEndAction(project_, first.c_str(), target), 0);
    EXPECT_EQ(target, second);
    DR_StyleSetPlayAll(project_, 0);
    EXPECT_EQ(DR_StyleGetPlayAll(project_), 0);
    ASSERT_GE(ParvaneTestEndAction(project_, first.c_str(), target), 0);
    EXPECT_STREQ(target, mainMenu_);
}

TEST_F(StyleMovies, ALinkWithoutCaptionNamesTheButtonAfterTheSource) {
    UseStyle();
    const std::string movie = CreateMovie();
    ASSERT_TRUE(Link(movie));
    EXPECT_EQ(ButtonName(0, 0), "a.b");
    EXPECT_FALSE(Link("nothing"));
    EXPECT_NE(DR_GetLastError(), 0);
    Text none("");
    EXPECT_FALSE(DR_StyleLinkMovieToMenu(project_, movie.c_str(), movie.c_str(), none.record, 0));
    EXPECT_EQ(DR_GetLastError(), -37003);
    EXPECT_FALSE(DR_StyleLinkMovieToMenu(project_, mainMenu_, mainMenu_, none.record, 0));
    EXPECT_EQ(DR_GetLastError(), -43028);
}

TEST_F(StyleMovies, AMenuBackgroundIsImportedOntoTheMenu) {
    UseStyle();
    const fs::path still = base_ / "back.bmp";
    ASSERT_TRUE(apitest::MakeStill(still)) << "ffmpeg is required (scripts/packages.txt)";
    bool motion = false;
    double duration = 0.0;
    char before[64] = {}, after[64] = {};
    ASSERT_TRUE(ParvaneTestMenuState(project_, mainMenu_, &motion, &duration, before));
    Text file(OnDriveC(still));
    ASSERT_TRUE(DR_StyleSetMenuBackground(project_, mainMenu_, file.record)) << apitest::LastErrorText();
    ASSERT_TRUE(ParvaneTestMenuState(project_, mainMenu_, &motion, &duration, after));
    EXPECT_STRNE(after, before);
    EXPECT_STRNE(after, "");
    const std::string movie = CreateMovie();
    EXPECT_FALSE(DR_StyleSetMenuBackground(project_, movie.c_str(), file.record));
    EXPECT_EQ(DR_GetLastError(), -37003);
}

using apitest::CancelAtOnce;

TEST_F(StyleMovies, MoviesTakeTheFirstVideoAndAudioAndAudioOnlyMakesNone) {
    UseStyle();
    const fs::path twoTracks = base_ / "two.mpg", audioOnly = base_ / "audio.mpg",
                   videoOnly = base_ / "video.mpg";
    ASSERT_TRUE(MakeMedia(twoTracks,
                          std::string(kVideoInput) + " -f lavfi -i sine=frequency=440:duration=3 -f lavfi -i "
                                                     "sine=frequency=880:duration=1",
                          "-map 0:v -map 1:a -map 2:a"));
    ASSERT_TRUE(MakeMedia(audioOnly, "-f lavfi -i sine=frequency=440:duration=2", "-map 0:a"));
    ASSERT_TRUE(MakeMedia(videoOnly, kVideoInput, "-map 0:v"));
    char movie[DR_MOVIE_NAME_SIZE] = {};
    Text audioFile(OnDriveC(audioOnly));
    EXPECT_FALSE(DR_StyleCreateMovie(project_, audioFile.record, movie, nullptr, 0));
    EXPECT_EQ(DR_GetLastError(), 0) << apitest::LastErrorText();
    EXPECT_EQ(DR_MovieCount(project_), 0);
    Text twoFile(OnDriveC(twoTracks));
    ASSERT_TRUE(DR_StyleCreateMovie(project_, twoFile.record, movie, nullptr, 0)) << apitest::LastErrorText();
    EXPECT_EQ(DR_MovieCount(project_), 1);
    ASSERT_EQ(ParvaneTestTrackCount(project_, movie, 2), 1);
    double end = 0.0;
    ASSERT_EQ(ParvaneTestTrackSegments(project_, movie, 2, 0, &end), 1);
    EXPECT_NEAR(end, 3.0, 0.1); // the first audio stream, not the one of 1 s
    // A cancel at the first report: false, nothing reported.
    char cancelled[DR_MOVIE_NAME_SIZE] = {};
    EXPECT_FALSE(DR_StyleCreateMovie(project_, twoFile.record, cancelled, &CancelAtOnce, 0));
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_STREQ(cancelled, "");
    // Audio for a chain: none in a video-only file; the first audio stream otherwise.
    Text videoFile(OnDriveC(videoOnly));
    EXPECT_FALSE(DR_StyleSetAudio(project_, videoFile.record, mainMenu_));
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(ParvaneTestTrackSegments(project_, mainMenu_, 2, 0, &end) > 0, false);
    ASSERT_TRUE(DR_StyleSetAudio(project_, audioFile.record, mainMenu_)) << apitest::LastErrorText();
    ASSERT_EQ(ParvaneTestTrackSegments(project_, mainMenu_, 2, 0, &end), 1);
    EXPECT_NEAR(end, 2.0, 0.1);
    // Again: the track plays the stream in place of what it held, and no track is added.
    ASSERT_TRUE(DR_StyleSetAudio(project_, audioFile.record, mainMenu_)) << apitest::LastErrorText();
    EXPECT_EQ(ParvaneTestTrackSegments(project_, mainMenu_, 2, 0, &end), 1);
    EXPECT_EQ(ParvaneTestTrackCount(project_, mainMenu_, 2), 1);
    EXPECT_FALSE(DR_StyleSetAudio(project_, audioFile.record, "nothing"));
    EXPECT_NE(DR_GetLastError(), 0);
}

// A style project built straight to a simulated recorder: the disc's bridge image holds the menu
// that leads to the movie.
class StyleRecorded : public StyleFolder {
protected:
    void SetUp() override {
        sim_.Start();
        if (HasFatalFailure()) return;
        StyleFolder::SetUp();
    }
    void TearDown() override {
        StyleFolder::TearDown();
        sim_.Stop();
    }
    apitest::SimRecorders sim_;
};

TEST_F(StyleRecorded, AStyleProjectIsBuiltStraightToTheDisc) {
    sim_.AddDvdRecorder(1);
    ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    MakeStyleProject();
    UseStyle();
    const fs::path clip = base_ / "clip.mpg";
    ASSERT_TRUE(apitest::MakeDVDClip(clip, 3)) << "ffmpeg is required (scripts/packages.txt)";
    Text file(OnDriveC(clip)), none(""), label("STYLE");
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_TRUE(DR_StyleCreateMovie(project_, file.record, movie, nullptr, 0)) << apitest::LastErrorText();
    ASSERT_TRUE(DR_StyleLinkMovieToMenu(project_, movie, mainMenu_, none.record, 0));
    ASSERT_EQ(DR_DirectBuildToDisc(project_, label.record, nullptr, 0), 0) << apitest::LastErrorText();
    DR_UnSelectDevice();
    EXPECT_TRUE(State().flags[2]);
    const fs::path image = sim_.ImagePath(1);
    ASSERT_TRUE(fs::is_regular_file(image));
    ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is required (scripts/packages.txt)";
    const std::string listing = outsidetool::Run("lsdvd " + Quote(image) + " 2>/dev/null");
    EXPECT_NE(listing.find("Title: 01"), std::string::npos) << listing;
    ExpectMenuPlaysTitleOne(image);
}

} // namespace
