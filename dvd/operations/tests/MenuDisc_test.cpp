// The first DVD with a menu: two ffmpeg movies (the first with three chapters) and a still menu made
// from a BMP with a button per chapter and one for the second movie, first play to the menu, built
// to a folder; libdvdnav plays it, selecting and activating every button and pressing the menu key
// in each title, and the outside tools read the menu VOBs, the buttons and the information files;
// also a tape-like disc and a looping motion menu.
#include "dvd/operations/engine/BuildDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/image/formatters/DVDFormatter.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/engine/MenuBuildSteps.h"
#include "dvd/operations/engine/MenuButtons.h"
#include "dvd/operations/engine/MenuFromMedia.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/operations/engine/VHSNavigation.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/operations/tests/MenuDiscProject.h"
#include "dvd/operations/tests/OneTitleProject.h"
#include "dvd/operations/tests/VideoTranscoderHold.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/engine/MediaActions.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/sessions/SessionFileBuildHook.h"

namespace menu_disc_test {

using menudisc::MenuDiscBytes;
using MenuDiscTest = menudisc::MenuDiscProjectTest;

TEST_F(MenuDiscTest, EveryButtonReachesItsTargetAndTheMenuKeyComesBack) {
    PGCEditor first = Movie("one.mpg", "6");
    PGCEditor second = Movie("two.mpg", "2");
    if (HasFailure()) return;
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    for (double at : {1.8, 3.6}) {
        double legal = 0.0;
        ASSERT_TRUE(MovieBuilding::FindLegalEntryPointTime(first, at, legal));
        MediaActions::AddChapterEntryPoint(first, legal);
    }
    ASSERT_EQ(first.GetEntryPointCount(), 3u);

    // The menu: a BMP of ffmpeg's pattern, a button per chapter of the first movie and one for the
    // second, in a row.
    PGCEditor menuPGC = StillMenu();
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    ASSERT_TRUE(menu.IsValid());
    struct Target {
        PGCEditor pgc;
        uint32_t entry;
        int32_t title, part;
    };
    const std::vector<Target> targets = {
        {first, 0, 1, 1}, {first, 1, 1, 2}, {first, 2, 1, 3}, {second, 0, 2, 1}};
    for (size_t b = 0; b < targets.size(); ++b) {
        PGCEditor target = targets[b].pgc;
        AddHighlightButton(root, menu, target, PixelRect{64 + int32_t(b) * 160, 320, 128, 64});
        MenuCore::MenuItemEditor item = menu.GetMenuItem(menu.GetMenuItemCount() - 1);
        EntryPointEditor entryPoint = target.GetEntryPointAt(targets[b].entry);
        NavigationLinks::LinkButtonToEntryPoint(menu, item, entryPoint);
    }
    NavigationLinks::SetFirstPlay(root, menuPGC);
    EntryPointEditor menuStart = menuPGC.GetEntryPointAt(0);
    for (PGCEditor movie : {first, second}) NavigationLinks::SetRemoteKeyLink(movie, menuPGC, menuStart);

    const std::string outcome = filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); });
    ASSERT_EQ(outcome, "no error");
    const std::filesystem::path disc = Host() / "out" / "DISC";
    ASSERT_TRUE(std::filesystem::is_directory(disc / "VIDEO_TS"));

    // libdvdnav: in the menu, each button in turn; in the title, the menu key.
    std::vector<std::pair<int32_t, int32_t>> reached;
    size_t button = 0;
    bool waitingForTitle = false;
    int32_t menuButtons = -1;
    // The buttons as libdvdread reads them from the menu's first navigation packet: rectangle
    // (left, top, right, bottom) and neighbours (up, down, left, right).
    std::vector<std::vector<uint32_t>> buttonRecords;
    const std::string played = dvdnavplay::Run(disc, 200000, [&](dvdnav_t* nav, int event, const uint8_t*) {
        if (event == DVDNAV_STOP) return true;
        if (event != DVDNAV_NAV_PACKET) return false;
        if (!waitingForTitle && dvdnavplay::InMenu(nav) && dvdnavplay::ButtonCount(nav) > 0) {
            if (button == targets.size()) return true;
            menuButtons = dvdnavplay::ButtonCount(nav);
            if (buttonRecords.empty()) {
                const pci_t* pci = dvdnav_get_current_nav_pci(nav);
                for (int32_t b = 0; b < menuButtons; ++b) {
                    const btni_t& record = pci->hli.btnit[b];
                    buttonRecords.push_back({record.x_start, record.y_start, record.x_end, record.y_end,
                                             record.up, record.down, record.left, record.right});
                }
            }
            EXPECT_TRUE(dvdnavplay::ActivateButton(nav, int32_t(button + 1))) << button + 1;
            waitingForTitle = true;
            return false;
        }
        if (waitingForTitle && !dvdnavplay::InMenu(nav) && dvdnavplay::CurrentTitle(nav) != 0) {
            reached.emplace_back(dvdnavplay::CurrentTitle(nav), dvdnavplay::CurrentPart(nav));
            waitingForTitle = false;
            ++button;
            EXPECT_TRUE(dvdnavplay::PressMenuKey(nav));
        }
        return false;
    });
    EXPECT_EQ(played, "");
    EXPECT_EQ(menuButtons, 4);
    // Each button covers its item's rectangle (right = left + width, bottom = top + height); the
    // automatic routing makes the one row a ring from left to right (the menu wraps by default),
    // and a button with no neighbour above or below names itself there.
    const std::vector<std::vector<uint32_t>> expectedButtons = {{64, 320, 192, 384, 1, 1, 4, 2},
                                                                {224, 320, 352, 384, 2, 2, 1, 3},
                                                                {384, 320, 512, 384, 3, 3, 2, 4},
                                                                {544, 320, 672, 384, 4, 4, 3, 1}};
    EXPECT_EQ(buttonRecords, expectedButtons);
    // Which title each movie became is the engine's numbering: the three chapters of the first movie
    // share one title, the second movie is another title, each reached at its own chapter.
    ASSERT_EQ(reached.size(), targets.size());
    const int32_t firstTitle = reached[0].first;
    EXPECT_NE(reached[3].first, firstTitle);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {firstTitle, 1}, {firstTitle, 2}, {firstTitle, 3}, {reached[3].first, 1}};
    EXPECT_EQ(reached, expected);

    // Every menu VOB (the still menu, the blank stills of the generated menus) decodes strictly, as
    // I pictures only: one a chain.
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
    int menus = 0;
    for (const auto& file : std::filesystem::directory_iterator(disc / "VIDEO_TS")) {
        const std::string name = file.path().filename().string();
        if (name != "VIDEO_TS.VOB" && !name.ends_with("_0.VOB")) continue;
        ++menus;
        int status = -1;
        const std::string pictures = outsidetool::Run(
            "ffprobe -v error -err_detect explode -threads 1 -select_streams v:0 -show_entries "
            "frame=pict_type -of csv=p=0 '" +
                file.path().string() + "' 2>&1",
            &status);
        EXPECT_EQ(status, 0) << name;
        std::string types;
        for (char c : pictures)
            if (c != ',' && c != '\n') types += c;
        EXPECT_FALSE(types.empty()) << name;
        EXPECT_EQ(types, std::string(types.size(), 'I')) << name << ": " << pictures;
    }
    EXPECT_GE(menus, 2);

    // spuunmux reads the menu's one subpicture unit whole (its packs carry the size its head
    // declares), forced on as the button overlay.
    ASSERT_TRUE(outsidetool::InUsrBin("spuunmux"))
        << "spuunmux (dvdauthor) is required (scripts/packages.txt)";
    const std::filesystem::path spu = Host() / "spu";
    std::filesystem::create_directories(spu);
    std::string units;
    for (const auto& file : std::filesystem::directory_iterator(disc / "VIDEO_TS")) {
        const std::string name = file.path().filename().string();
        if (name != "VIDEO_TS.VOB" && !name.ends_with("_0.VOB")) continue;
        int status = -1;
        const std::string said = outsidetool::Run("cd '" + spu.string() + "' && spuunmux -F NTSC -o '" +
                                                      name + "' '" + file.path().string() + "' 2>&1",
                                                  &status);
        EXPECT_EQ(status, 0) << said;
        const std::string xml = MenuDiscBytes(spu / (name + ".xml"));
        for (size_t at = xml.find("<spu "); at != std::string::npos; at = xml.find("<spu ", at + 1))
            units += name + ": " + xml.substr(at, xml.find("/>", at) - at) + "\n";
    }
    EXPECT_EQ(std::count(units.begin(), units.end(), '\n'), 1) << units;
    EXPECT_NE(units.find("force=\"yes\""), std::string::npos) << units;

    // dvdunauthor lists the menu's four buttons, each with its command.
    const std::string xml = Unauthored(disc);
    size_t buttons = 0;
    for (size_t at = xml.find("<button name="); at != std::string::npos;
         at = xml.find("<button name=", at + 1))
        ++buttons;
    EXPECT_EQ(buttons, targets.size()) << xml;
    // The buttons are live from the menu's first picture: the highlight starts with its VOBU.
    EXPECT_NE(xml.find("<buttons start=\"0:00:00.000\">"), std::string::npos) << xml;
    for (const char* command :
         {"jump title 1 chapter 1;", "jump title 1 chapter 2;", "jump title 1 chapter 3;"})
        EXPECT_NE(xml.find(command), std::string::npos) << command;

    // Every information file equals its backup.
    for (const auto& file : std::filesystem::directory_iterator(disc / "VIDEO_TS")) {
        if (file.path().extension() != ".IFO") continue;
        std::filesystem::path backup = file.path();
        backup.replace_extension(".BUP");
        EXPECT_EQ(MenuDiscBytes(file.path()), MenuDiscBytes(backup)) << file.path().filename();
    }
}

// The button overlay as spuunmux draws it: two buttons whose subpicture layers show a black
// picture, one starting on an odd line. Pixel for pixel, the overlay's one visible colour covers
// exactly the two item rectangles and nothing else is visible.
TEST_F(MenuDiscTest, TheOverlayShowsEachButtonsPictureAtItsRectangle) {
    // The compositor fetches the overlay pictures through the retrieval the engine installs at
    // start-up.
    DREditorMacros::InstallStreamFrameRetrieval(&DREditorMacros::RetrieveProjectStreamFrame);
    struct RetrievalGuard {
        ~RetrievalGuard() { DREditorMacros::InstallStreamFrameRetrieval(nullptr); }
    } retrievalGuard;
    PGCEditor movie = Movie("one.mpg", "2");
    if (HasFailure()) return;
    PGCEditor menuPGC = StillMenu();
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    ASSERT_TRUE(menu.IsValid());
    Ffmpeg("-f lavfi -i color=c=black:size=128x64 -frames:v 1 -threads 1 overlay.bmp");
    MediaActions::AddMediaFile(root, FileSpec(File("overlay.bmp")), FileSpec(), Tickler());
    uint32_t index = 0, count = 0;
    const std::string overlay =
        MediaActions::FindAddedMediaFile(root, FileSpec(File("overlay.bmp")), index, count);
    std::vector<PaletteEntryEditor> entries = MediaActions::SelectStream(root, overlay, index);
    ASSERT_EQ(entries.size(), 1u);
    const std::vector<PixelRect> rects = {PixelRect{64, 320, 128, 64}, PixelRect{400, 101, 128, 64}};
    // The overlay shows on its own (not only under a highlight): its pattern and emphasis inks opaque.
    MenuCore::ColorInfoEditor colourInfo;
    menu.GetColorInfo(colourInfo);
    Stream::HLIColorEditor contrasts;
    colourInfo.GetSPUContrast(contrasts).SetValues(0, 15, 15, 15);
    EntryPointEditor start = movie.GetEntryPointAt(0);
    for (const PixelRect& rect : rects) {
        AddHighlightButton(root, menu, movie, rect);
        MenuCore::MenuItemEditor item = menu.GetMenuItem(menu.GetMenuItemCount() - 1);
        NavigationLinks::LinkButtonToEntryPoint(menu, item, start);
        MenuCore::SubpictureLayerEditor subpicture;
        item.GetSubpictureLayer(subpicture);
        ShowEntryInLayer(subpicture, entries[0]);
        subpicture.SetSource(4);
    }
    NavigationLinks::SetFirstPlay(root, menuPGC);
    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    const std::filesystem::path disc = Host() / "out" / "DISC";

    ASSERT_TRUE(outsidetool::InUsrBin("spuunmux"))
        << "spuunmux (dvdauthor) is required (scripts/packages.txt)";
    ASSERT_TRUE(outsidetool::InUsrBin("convert")) << "ImageMagick is required (scripts/packages.txt)";
    const std::filesystem::path spu = Host() / "spu";
    std::filesystem::create_directories(spu);
    std::filesystem::path menuVob;
    for (const auto& file : std::filesystem::directory_iterator(disc / "VIDEO_TS")) {
        const std::string name = file.path().filename().string();
        if (name.ends_with("_0.VOB") && name != "VIDEO_TS.VOB" && std::filesystem::file_size(file) > 0)
            menuVob = file.path();
    }
    ASSERT_FALSE(menuVob.empty());
    int status = -1;
    const std::string said = outsidetool::Run(
        "cd '" + spu.string() + "' && spuunmux -F NTSC -o unit '" + menuVob.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << said;
    std::vector<std::filesystem::path> pictures;
    for (const auto& file : std::filesystem::directory_iterator(spu))
        if (file.path().extension() == ".png") pictures.push_back(file.path());
    ASSERT_EQ(pictures.size(), 1u) << said << MenuDiscBytes(spu / "unit.xml");
    const std::string xml = MenuDiscBytes(spu / "unit.xml");
    // The picture covers the frame from the unit's offsets; its pixels as RGBA bytes.
    auto attribute = [&](const std::string& key) {
        const size_t at = xml.find(key + "=\"");
        return at == std::string::npos ? -1 : std::stoi(xml.substr(at + key.size() + 2));
    };
    const int32_t xOffset = attribute("xoffset"), yOffset = attribute("yoffset");
    ASSERT_GE(xOffset, 0) << xml;
    ASSERT_GE(yOffset, 0) << xml;
    const std::string size = outsidetool::Run("identify -format '%w %h' '" + pictures[0].string() + "'");
    int32_t width = 0, height = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &width, &height), 2) << size;
    const std::filesystem::path raw = spu / "unit.rgba";
    outsidetool::Run("convert '" + pictures[0].string() + "' -depth 8 rgba:'" + raw.string() + "'");
    const std::string rgba = MenuDiscBytes(raw);
    ASSERT_EQ(rgba.size(), size_t(width) * size_t(height) * 4);
    // Visible: an alpha above 0. Every visible pixel has one colour; a frame pixel is visible exactly
    // when it lies in an item's rectangle.
    size_t wrong = 0, visible = 0;
    std::string colour;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 720; ++x) {
            bool inside = false;
            for (const PixelRect& r : rects)
                inside =
                    inside || (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height);
            const int32_t px = x - xOffset, py = y - yOffset;
            bool shown = false;
            if (px >= 0 && py >= 0 && px < width && py < height) {
                const std::string pixel = rgba.substr((size_t(py) * size_t(width) + size_t(px)) * 4, 4);
                shown = uint8_t(pixel[3]) != 0;
                if (shown) {
                    ++visible;
                    if (colour.empty()) colour = pixel;
                    wrong += pixel != colour ? 1 : 0;
                }
            }
            wrong += shown != inside ? 1 : 0;
        }
    EXPECT_EQ(visible, size_t(2 * 128 * 64));
    EXPECT_EQ(wrong, 0u);
}

// A tape-like disc: one movie and a main menu (the title key's target) with a button to it, the
// "VHSNavigation" flag set, built through the engine's step. libdvdnav plays first black, the title,
// second black and then stays on the blue screen; dvdunauthor shows the register-6 commands.
TEST_F(MenuDiscTest, TapeNavigationPlaysBlackTitleBlackBlue) {
    Image::InstallVHSNavigationStep(&VHSNavigation::AddVHSNavigation);
    InstallTemplateMapFactory(); // the menu chains the step plays all through
    struct StepGuard {
        ~StepGuard() { Image::InstallVHSNavigationStep(nullptr); }
    } guard;
    PGCEditor movie = Movie("one.mpg", "2");
    if (HasFailure()) return;
    PGCEditor menuPGC = StillMenu();
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    AddHighlightButton(root, menu, movie, PixelRect{64, 320, 128, 64});
    MenuCore::MenuItemEditor item = menu.GetMenuItem(menu.GetMenuItemCount() - 1);
    EntryPointEditor start = movie.GetEntryPointAt(0);
    NavigationLinks::LinkButtonToEntryPoint(menu, item, start);
    EntryPointEditor start0 = menuPGC.GetEntryPointAt(0);
    CommandEditor titleKey = root.GetRemoteCommand().GetTitleCommandArray().Append();
    CommandLinks::SetJumpAnywhere(titleKey, menuPGC.GetName(), menuPGC.GetEntryPointAt(0).GetName());
    NavigationLinks::SetEndAction(movie, menuPGC, start0);
    root.GetOverview().SetVHSNavigation(true);

    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    const std::filesystem::path disc = Host() / "out" / "DISC";

    // The viewer presses "go up" in the main menu once; the rest plays by itself.
    std::vector<std::string> seen;
    bool pressed = false;
    const std::string played = dvdnavplay::Run(disc, 20000, [&](dvdnav_t* nav, int event, const uint8_t*) {
        if (event == DVDNAV_STOP) return true;
        if (event == DVDNAV_NAV_PACKET && !pressed && dvdnavplay::InMenu(nav) &&
            dvdnavplay::ButtonCount(nav) > 0) {
            pressed = true;
            EXPECT_EQ(dvdnav_go_up(nav), DVDNAV_STATUS_OK);
            return false;
        }
        if (event != DVDNAV_CELL_CHANGE) return false;
        int32_t title = 0, pgc = 0, program = 0;
        (void)dvdnav_current_title_program(nav, &title, &pgc, &program);
        const std::string where =
            (dvdnavplay::InMenu(nav) ? std::string(dvdnav_is_domain_vmgm(nav) ? "vmgm " : "vtsm ")
                                     : "title " + std::to_string(title) + " ") +
            std::to_string(pgc);
        if (seen.empty() || seen.back() != where) seen.push_back(where);
        return seen.size() > 8;
    });
    std::string order;
    for (const std::string& where : seen) order += where + "; ";
    // Menus 3 (main), 6 (first black), 5 (second black) and 4 (blue) of title set 1, as dvdunauthor
    // numbers them below: the main menu goes up to the first black and tests register 6.
    EXPECT_EQ(order, "vtsm 3; vtsm 6; title 1 1; vtsm 5; vtsm 4; ") << played;

    std::string xml;
    for (char c : Unauthored(disc))
        if (c != ' ' && c != '\n') xml += c;
    for (const char* fragment :
         {"<!--Menu3/6--><pgcup=\"6\"><subpictureid=\"0\"/><pre>if(g6ge1){jumppgc5;}</pre>",
          "<!--Menu4/6--><pgc><subpictureid=\"0\"/><pre>g6=0;</pre>",
          "<post>jumppgc4;</post></pgc><!--Menu6/6-->",
          "<post>g6=1;jumptitle1chapter1;</post></pgc></menus>"})
        EXPECT_NE(xml.find(fragment), std::string::npos) << fragment << "\nin: " << xml;
}

// The engine's renderer, counting the jobs it is given.
class MenuDiscCountingRenderer final : public MotionMenu::Renderer {
public:
    void Select(const PGCEditor& pgc, const MenuCore::MenuEditor& menu) override {
        ++jobs;
        engine_.Select(pgc, menu);
    }
    void StopCurrent() override { engine_.StopCurrent(); }
    void Step() override { engine_.Step(); }
    bool IsDone() override { return engine_.IsDone(); }
    bool IsBuilding() override { return engine_.IsBuilding(); }
    bool IsCancelled() override { return engine_.IsCancelled(); }
    double GetProgress() override { return engine_.GetProgress(); }
    bool IsPaused() override { return engine_.IsPaused(); }
    void Pause() override { engine_.Pause(); }
    void Resume() override { engine_.Resume(); }
    void Invalidate(const std::string& chainName) override { engine_.Invalidate(chainName); }
    void Forget(const std::string& chainName) override { engine_.Forget(chainName); }
    void SetTickler(Tickler* tickler) override { engine_.SetTickler(tickler); }

    int jobs = 0;

private:
    MotionMenu::Renderer& engine_ = MotionMenu::EngineRenderer();
};

// A motion menu: a 5 s ffmpeg clip as the moving background and a text button to a movie, first
// play to the menu. The render pass renders it once (the build's own pass finds it compiled), the
// built menu VOB decodes strictly with the menu's play time in pictures, and libdvdnav, pressing
// nothing, comes back to the menu's first cell after it plays through.
TEST_F(MenuDiscTest, AMotionMenuRendersOncePlaysItsTimeAndLoops) {
    buildtranscoder::VideoTranscoder transcoder(Host());
    ASSERT_EQ(transcoder.code, 0);
    PGCEditor movie = Movie("one.mpg", "1");
    Ffmpeg("-f lavfi -i testsrc=size=720x480:rate=30000/1001 -t 5 -threads 1 -target ntsc-dvd -aspect 4:3 "
           "-slices 1 -bitexact motion.mpg");
    if (HasFailure()) return;
    PGCEditor menuPGC = MenuFromMedia("motion.mpg");
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    ASSERT_TRUE(menu.IsValid());
    // The clip is the chain's video; the menu moves for its length.
    const double seconds = menuPGC.GetVideoTrack().GetEndTime();
    EXPECT_NEAR(seconds, 5.0, 0.1);
    menu.SetBackgroundMotion(true);
    menu.SetMotionDuration(seconds);
    AddHighlightButton(root, menu, movie, PixelRect{64, 320, 192, 64});
    MenuCore::MenuItemEditor item = menu.GetMenuItem(menu.GetMenuItemCount() - 1);
    ASSERT_TRUE(item.SetText(u"Play"));
    MenuCore::TextLayerEditor text;
    item.GetTextLayer(text).SetOn(true);
    ASSERT_TRUE(item.IsTextLayerOn());
    EntryPointEditor start = movie.GetEntryPointAt(0);
    NavigationLinks::LinkButtonToEntryPoint(menu, item, start);
    NavigationLinks::SetFirstPlay(root, menuPGC);
    MotionMenu::SetupFromTrack(menuPGC, menu, false);
    ASSERT_TRUE(menu.IsBackgroundMotion());

    MenuDiscCountingRenderer renderer;
    ASSERT_EQ(filespectest::RaisedBy([&] { RenderMotionMenus(root, Tickler(), renderer); }), "no error");
    EXPECT_EQ(renderer.jobs, 1);
    ASSERT_EQ(filespectest::RaisedBy([&] { RenderMotionMenus(root, Tickler(), renderer); }), "no error");
    EXPECT_EQ(renderer.jobs, 1);
    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    const std::filesystem::path disc = Host() / "out" / "DISC";
    ASSERT_TRUE(std::filesystem::is_directory(disc / "VIDEO_TS"));

    // The title set's menu VOB: strict decoding, the menu's pictures at 30000/1001.
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
    int status = -1;
    const std::string frames = outsidetool::Run(
        "ffprobe -v error -err_detect explode -threads 1 -select_streams v:0 -count_frames -show_entries "
        "stream=nb_read_frames -of csv=p=0 '" +
            (disc / "VIDEO_TS" / "VTS_01_0.VOB").string() + "' 2>&1",
        &status);
    EXPECT_EQ(status, 0) << frames;
    const long pictures = std::strtol(frames.c_str(), nullptr, 10);
    EXPECT_NEAR(double(pictures), std::round(seconds * 30000.0 / 1001.0), 1.0) << frames;

    // libdvdnav: the menu's first cell, then, after the menu's play time (the presentation span of
    // the navigation packets between, 90 kHz), the same cell again.
    std::vector<std::string> cells;
    std::vector<double> spans;
    uint32_t firstStart = 0, lastEnd = 0;
    bool fresh = true;
    const std::string played = dvdnavplay::Run(disc, 200000, [&](dvdnav_t* nav, int event, const uint8_t*) {
        if (event == DVDNAV_STOP) return true;
        if (event == DVDNAV_NAV_PACKET) {
            const pci_t* pci = dvdnav_get_current_nav_pci(nav);
            if (fresh) firstStart = pci->pci_gi.vobu_s_ptm;
            lastEnd = pci->pci_gi.vobu_e_ptm;
            fresh = false;
            return false;
        }
        if (event != DVDNAV_CELL_CHANGE) return false;
        if (!cells.empty()) spans.push_back(double(lastEnd - firstStart) / 90000.0);
        fresh = true;
        int32_t title = 0, pgc = 0, program = 0;
        (void)dvdnav_current_title_program(nav, &title, &pgc, &program);
        cells.push_back(std::string(dvdnavplay::InMenu(nav) ? "menu " : "title ") + std::to_string(pgc) +
                        "/" + std::to_string(program));
        return cells.size() >= 3;
    });
    std::string order;
    for (const std::string& cell : cells) order += cell + "; ";
    ASSERT_GE(cells.size(), 2u) << played << order;
    EXPECT_EQ(cells[0].rfind("menu ", 0), 0u) << order;
    EXPECT_EQ(cells[1], cells[0]) << order;
    ASSERT_FALSE(spans.empty());
    EXPECT_NEAR(spans[0], seconds, 0.1) << order;
}

// Two menus of one session over backgrounds of different colours and a chain of three pages of
// three more colours, each reached by a button: the menu VOBs, decoded by ffmpeg, hold one picture
// of each colour (the build compositor used to draw every menu after the first with the first menu's
// items of the same names).
TEST_F(MenuDiscTest, EveryMenuAndEveryPageOfAChainIsDrawnWithItsOwnItems) {
    // The compositor fetches the background pictures, and the chain's page buttons are found, through
    // what engine start-up installs.
    DREditorMacros::InstallStreamFrameRetrieval(&DREditorMacros::RetrieveProjectStreamFrame);
    struct RetrievalGuard {
        ~RetrievalGuard() { DREditorMacros::InstallStreamFrameRetrieval(nullptr); }
    } retrievalGuard;
    InstallTemplateMapFactory();
    PGCEditor movie = Movie("one.mpg", "1");
    if (HasFailure()) return;
    struct Colour {
        const char* name;
        uint8_t r, g, b;
    };
    const std::vector<Colour> colours = {{"black", 0, 0, 0},
                                         {"blue", 0, 0, 255},
                                         {"red", 255, 0, 0},
                                         {"green", 0, 128, 0},
                                         {"yellow", 255, 255, 0}};
    std::vector<PGCEditor> menus;
    for (const Colour& colour : colours) {
        const std::string file = std::string(colour.name) + ".bmp";
        Ffmpeg(std::string("-f lavfi -i color=c=") + colour.name + ":size=720x480 -frames:v 1 -threads 1 " +
               file);
        if (HasFailure()) return;
        menus.push_back(MenuFromMedia(file));
        ASSERT_TRUE(menus.back().IsValid()) << colour.name;
    }
    // Black leads to blue, blue to the chain's first page; the pages (red, green, yellow) are linked by
    // their NEXT and PREVIOUS buttons, and every page also leads to the movie.
    const auto button = [&](PGCEditor& page, const std::u16string& text, int32_t left) {
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(page, menu);
        AddTextButton(root, menu, text, "", PixelRect{left, 380, 96, 48});
        MenuCore::MenuItemEditor item = menu.GetMenuItem(menu.GetMenuItemCount() - 1);
        FinishMenuButton(page, menu, false, false);
        return std::make_pair(menu, item);
    };
    for (size_t m = 0; m + 1 < 2; ++m) {
        auto [menu, item] = button(menus[m], u"Go", 300);
        NavigationLinks::LinkButtonToPGC(menu, item, menus[m + 1]);
    }
    auto [into, intoItem] = button(menus[1], u"Pages", 100);
    NavigationLinks::LinkButtonToPGC(into, intoItem, menus[2]);
    for (size_t p = 2; p < menus.size(); ++p) {
        auto [menu, item] = button(menus[p], u"Play", 300);
        NavigationLinks::LinkButtonToPGC(menu, item, movie);
        auto [toNext, next] = button(menus[p], u">", 500);
        next.SetLabel("NEXT J");
        auto [toPrevious, previous] = button(menus[p], u"<", 100);
        previous.SetLabel("PREVIOUS J");
    }
    for (size_t p = 2; p + 1 < menus.size(); ++p) {
        MenuPGC::SetButtonLinkToPGC(menus[p + 1], menus[p], MenuTemplate::kNext, 0);
        MenuPGC::SetButtonLinkToPGC(menus[p], menus[p + 1], MenuTemplate::kPrevious, 0);
    }
    PGCEditor walk = menus[2];
    MenuPGC::AdvanceToLastPage(walk);
    ASSERT_TRUE(walk.IsSameNode(menus[4])) << "the pages do not form one chain";
    NavigationLinks::SetFirstPlay(root, menus[0]);

    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    const std::filesystem::path disc = Host() / "out" / "DISC";
    ASSERT_TRUE(std::filesystem::is_directory(disc / "VIDEO_TS"));

    // The mean colour of every picture of the menu VOBs, as ffmpeg decodes them (every menu's cell
    // starts at the same time: ffmpeg keeps pictures of equal times only when told to pass them).
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
    constexpr size_t kPicture = size_t(720) * 480 * 3;
    std::vector<std::array<double, 3>> means;
    for (const auto& file : std::filesystem::directory_iterator(disc / "VIDEO_TS")) {
        const std::string name = file.path().filename().string();
        if (name != "VIDEO_TS.VOB" && !name.ends_with("_0.VOB")) continue;
        int status = -1;
        const std::string raw =
            outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -i '" + file.path().string() +
                                 "' -fps_mode passthrough -pix_fmt rgb24 -f rawvideo - 2>/dev/null",
                             &status);
        EXPECT_EQ(status, 0) << name;
        for (size_t at = 0; at + kPicture <= raw.size(); at += kPicture) {
            std::array<double, 3> sum{};
            for (size_t i = 0; i < kPicture; ++i) sum[i % 3] += uint8_t(raw[at + i]);
            for (double& channel : sum) channel /= double(kPicture / 3);
            means.push_back(sum);
        }
    }
    // Each colour has a picture near it (the buttons and the coding move the mean a little).
    for (const Colour& colour : colours) {
        double nearest = 1e9;
        for (const auto& mean : means)
            nearest = std::min(nearest, std::fabs(mean[0] - colour.r) + std::fabs(mean[1] - colour.g) +
                                            std::fabs(mean[2] - colour.b));
        std::string all;
        for (const auto& mean : means)
            all += std::to_string(int(mean[0])) + "," + std::to_string(int(mean[1])) + "," +
                   std::to_string(int(mean[2])) + "; ";
        EXPECT_LT(nearest, 40.0) << "no menu picture is " << colour.name << ": " << all;
    }
}

} // namespace menu_disc_test
