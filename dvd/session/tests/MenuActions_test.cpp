// The menu actions: the generated default background judged by ImageMagick, language units of
// title-set menus, the count of real menus, the settled motion-menu durations and the menu frame.
#include "dvd/session/engine/MenuActions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/preview/decoders/tests/DapplorWriter.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/session/engine/MediaActions.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/tests/MediaActionsSupport.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

namespace menu_actions_test {

// Adds two ImageMagick readings to the decoder-set project fixture and returns the shared menu
// frame to its start value after each test. Tests build a menu through root, then judge the
// written picture by its file and the menu by its tree.
class MenuActionsWithDecoders : public decoderproject::DecoderSetProjectTest {
protected:
    // The engine-wide menu frame goes back to its start value whatever a test left.
    void TearDown() override {
        // The frame is state shared by the whole process, so the 576 lines a PAL menu sets would
        // otherwise reach the next test in the same run.
        SetDefaultFrameRect(PixelRect{0, 0, 720, 480});
        DecoderSetProjectTest::TearDown();
    }
    // ImageMagick's account of the picture in the format.
    std::string Magick(const std::string& path, const std::string& format) {
        // The single quotes keep the shell away from the braces and brackets in the format and
        // from spaces in the path; neither argument may hold a single quote itself. Sending stderr
        // into the pipe puts convert's error text into the failure message instead of an empty
        // string.
        const std::string command = "convert '" + HostOf(path) + "' -format '" + format + "' info: 2>&1";
        // pclose as the deleter ends the pipe on each way out. If popen fails the pointer is null,
        // the loop below does not run and the result is an empty string.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string out;
        // fgets takes at most 255 characters a round, so longer output is joined from several
        // rounds.
        char buffer[256];
        while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
        return out;
    }
    // "width height depth colours" of the picture.
    std::string Identify(const std::string& path) { return Magick(path, "%w %h %z %k"); }
    // Reads the top left pixel alone. That stands for the whole picture when Identify has reported
    // one colour.
    std::string Colour(const std::string& path) { return Magick(path, "%[pixel:p{0,0}]"); }
};

TEST_F(MenuActionsWithDecoders, APalProjectGetsABluePictureInSourcesVideoAndAMenuOfIt) {
    root.GetGlobalPaletteArray().SetNewProjectEntries();
    root.GetOverview().SetIsNTSC(false);
    PGCEditor menu;
    ASSERT_TRUE(MenuActions::CreateMenuWithDefaultBackground(root, 1, 10, "PGCDefaultMenuBkgd.bmp", menu));
    const std::string file = File("Sources/Video/PGCDefaultMenuBkgd.bmp");
    // Width, height, 8 bits of depth and one distinct colour. PAL gives 576 lines; the NTSC
    // picture further down gives 480.
    EXPECT_EQ(Identify(file), "720 576 8 1");
    EXPECT_EQ(Colour(file), "srgb(0,0,255)");
    ASSERT_TRUE(menu.IsMenu());
    MenuCore::MenuEditor description;
    MenuPGC::GetMenu(menu, description);
    EXPECT_TRUE(description.IsValid());
    double extra = 0.0;
    // The 10 passed at creation comes back through extra, together with end action 1. The black
    // menu, made with kNoExtraTime, reports 0 instead.
    EXPECT_EQ(GetMenuEndAction(menu, extra), 1u);
    EXPECT_NEAR(extra, 10.0, 1e-6);

    // The same project changes its standard, so the picture size has to be taken from the overview
    // at each call and not from the first menu.
    root.GetOverview().SetIsNTSC(true);
    PGCEditor black;
    ASSERT_TRUE(
        MenuActions::CreateMenuWithDefaultBackground(root, 0, MenuActions::kNoExtraTime, "Black.bmp", black));
    EXPECT_EQ(Identify(File("Sources/Video/Black.bmp")), "720 480 8 1");
    EXPECT_EQ(Colour(File("Sources/Video/Black.bmp")), "srgb(0,0,0)");
    EXPECT_EQ(GetMenuEndAction(black, extra), 0u);
    // The menu frame follows the project's picture when a menu is made from the selection.
    std::vector<PaletteEntryEditor> selected, media;
    CollectSelectedEntries(root, selected, media);
    root.GetOverview().SetIsNTSC(false);
    PGCEditor fromSelection;
    // What this call returns is not checked, only the frame it leaves. PAL goes first because 480
    // lines is also the start value: the NTSC call alone would pass even if nothing updated the
    // frame.
    MenuActions::CreateMenuFromSelection(root, 0, FileSpec(), Tickler(), selected, fromSelection);
    EXPECT_EQ(GetDefaultFrameRect(), (PixelRect{0, 0, 720, 576}));
    root.GetOverview().SetIsNTSC(true);
    MenuActions::CreateMenuFromSelection(root, 0, FileSpec(), Tickler(), selected, fromSelection);
    EXPECT_EQ(GetDefaultFrameRect(), (PixelRect{0, 0, 720, 480}));
}

// Follows one picture from file to palette entry, to a selection of five, to a menu of four items,
// and checks that layer names decide what the items become.
TEST_F(MenuActionsWithDecoders, ALayeredPictureImportedIntoItsSessionFolderMakesTheMenuOfItsLayers) {
    root.GetGlobalPaletteArray().SetNewProjectEntries();
    root.GetOverview().SetIsNTSC(true);
    dapplortest::DapplorSpec spec;
    spec.width = 720;
    spec.height = 480;
    // Three planes of one byte a pixel, 720 * 480 = 345600 bytes each. Their length has to follow
    // the width and height set above.
    spec.merged = {std::vector<uint8_t>(720 * 480, 0x30), std::vector<uint8_t>(720 * 480, 0x20),
                   std::vector<uint8_t>(720 * 480, 0x10)};
    // The names matter more than the pixels: they become the item labels, and the endings j and t
    // separate image buttons from text. The first two layers fill the frame, while the other three
    // have rectangles of their own.
    const struct {
        const char* name;
        int32_t left, top, width, height;
    } layers[] = {{"background", 0, 0, 720, 480},
                  {"overlay", 0, 0, 720, 480},
                  {"chapter 1 J", 100, 100, 80, 40},
                  {"chapter 1 t", 100, 150, 80, 20},
                  {"next j", 600, 400, 60, 30}};
    for (const auto& layer : layers) {
        dapplortest::LayerSpec record = dapplortest::SolidLayer(layer.left, layer.top, layer.width,
                                                                layer.height, 0x10, 0x20, 0x30, 0xFF, true);
        record.name = layer.name;
        spec.layers.push_back(record);
    }
    // The writer opens the file by its host path, while FileSpec below takes the project's form of
    // the same path.
    ASSERT_TRUE(dapplortest::SaveFile(HostOf(File("art.qzv")), dapplortest::Write(spec)));
    const FileSpec art(File("art.qzv"));
    uint32_t index = 0, count = 0;
    // Returns the reference of the imported entry, and count receives the number of layers. An
    // empty reference would leave nothing to select, hence the assertion.
    const std::string entry = mediaactions::AddAndFind(root, art, index, count);
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(count, 5u);
    SelectPaletteEntriesByRef(root, entry);
    std::vector<PaletteEntryEditor> selected, media;
    CollectSelectedEntries(root, selected, media);
    // One reference selects all five layers, and the menu is made from this list.
    ASSERT_EQ(selected.size(), 5u);
    PGCEditor pgc;
    MenuActions::CreateMenuFromSelection(root, 0, FileSpec(), Tickler(), selected, pgc);
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(pgc, menu);
    // Five layers give four items, as the background becomes the menu's picture and not an item.
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);
    // The layer is named with a capital J and is still found under the small letter.
    MenuCore::MenuItemEditor chapter = menu.GetItemByLabel("chapter 1 j");
    EXPECT_EQ(chapter.GetButtonNumber(), 1u);
    // With a frame of the picture's own size and a pixel size of 1 x 1 nothing is scaled, so the
    // layer's rectangle must come back unchanged.
    EXPECT_EQ(chapter.GetPixelBounds(PixelRect{0, 0, 720, 480}, PixelSize{1, 1}),
              (PixelRect{100, 100, 80, 40}));
    EXPECT_EQ(menu.GetItemByLabel("chapter 1 t").GetText(), u"Text");
    EXPECT_TRUE(menu.GetItemByLabel("next j").IsImageLayerOn());
    MenuCore::ColorInfoEditor info;
    Stream::HLIColorEditor contrast;
    // back starts at 9 so that the 0 expected below must have been written by GetValues.
    uint32_t back = 9, pattern = 0, e1 = 0, e2 = 0;
    menu.GetColorInfo(info).GetSPUContrast(contrast).GetValues(back, pattern, e1, e2);
    // Joins the four values in one comparison: a back of 0 and 15 for the others give 1500 + 150 +
    // 15 = 1665.
    EXPECT_EQ(back * 1000 + pattern * 100 + e1 * 10 + e2, 15u * 100 + 15u * 10 + 15u);
}

// Menus M1 and M2 of title set V1 have search pointers in its English unit; M3 is a dummy movie;
// each motion menu Dn plays a clip of play time given in its video segment.
std::string MenuProject(const std::vector<std::pair<double, double>>& motion) {
    std::string chains =
        "M1 = { domain = \"VTSM\"; vtsIDReference = \"V1\"; srpIDReference = \"s1\"; track = [ v = { "
        "trackType "
        "= \"VIDEO\"; Stream = [ a = { streamClassType = 131081; pgcRelativePlayTime = 0.4; } ]; } ]; }, M2 "
        "= { "
        "domain = \"VTSM\"; vtsIDReference = \"V1\"; srpIDReference = \"s2\"; }, M3 = { domain = \"VTSM\"; "
        "vtsIDReference = \"V1\"; isDummyMovie = true; track = [ v = { trackType = \"VIDEO\"; Stream = [ a = "
        "{ "
        "} ]; } ]; }";
    std::string sessions;
    // Each row adds a menu Dn and a session file Fn, tied together by the name in the highlight
    // stream's streamRef. An empty list leaves just M1 to M3.
    for (size_t i = 0; i < motion.size(); ++i) {
        const std::string n = std::to_string(i);
        // Stream a stands first in the list but starts at 1.0 and plays for 100; b starts at 0.0
        // and carries the row's play time. Code that took the first listed stream instead of the
        // earliest would work with 100.
        chains +=
            ", D" + n +
            " = { domain = \"VTSM\"; track = [ v = { trackType = \"VIDEO\"; Stream = [ a = { "
            "streamClassType = 65537; pgcRelativeStartTime = 1.0; pgcRelativePlayTime = 100.0; }, b = { "
            "streamClassType = 65537; pgcRelativeStartTime = 0.0; pgcRelativePlayTime = " +
            std::to_string(motion[i].second) +
            "; } ]; }, h = { trackType = \"HILITE\"; Stream = [ c = { "
            "streamRef = { SFRef = \"F" +
            n + "\"; }; } ]; } ]; }";
        // The row's first number becomes the stored motion duration. std::to_string writes six
        // decimals, enough for each value in the rows.
        sessions += "F" + n +
                    " = { SFType = 1; menu = { motionDuration = " + std::to_string(motion[i].first) +
                    "; }; }; ";
    }
    // 25966 is 0x656E, the letters "en". The unit holds pointers to M1 and M2 but none to M3 or
    // the motion menus.
    return "DR = { sessionFiles = { " + sessions +
           "}; VTS = [ V1 = { VTSM = { VTSM_LU = [ en = { LCD = 25966; LU_PGCI_SRP = [ s1 = { MenuID = 3; "
           "bpIDReference = \"M1\"; }, s2 = { MenuID = 3; bpIDReference = \"M2\"; } ]; } ]; }; } ]; PGC = "
           "[ " +
           chains + " ]; }";
}

TEST(MenuLanguageUnits, MenusMoveToTheirLanguageAndTheEmptyEnglishUnitGoes) {
    roottest::EnsurePrototypes();
    NodePtr tree = roottest::ReadProject(MenuProject({}));
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    PGCEditor m1 = root.GetPGCByName("M1"), m2 = root.GetPGCByName("M2");
    VTSEditor titleSet = root.GetVTSByName("V1");
    std::string name = "none";
    // The string starts as "none", so "English" can only come from the unit that holds M1's
    // pointer.
    EXPECT_EQ(MenuActions::GetMenuLanguageName(m1, name), "English");

    // English and a name the table does not hold leave the menu where it is.
    for (const char* language : {"English", "Klingon"}) {
        MenuActions::PlaceMenuInLanguageUnit(m1, language);
        EXPECT_EQ(titleSet.GetMenuLUCount(), 1u) << language;
    }
    // M2 moves first and makes the French unit while s1 still keeps the English one in use. Moving
    // M1 empties the English unit, which then goes, so the count is 1 again. The order of the
    // moves is also the order of the pointers checked below.
    MenuActions::PlaceMenuInLanguageUnit(m2, "French");
    MenuActions::PlaceMenuInLanguageUnit(m1, "French");
    ASSERT_EQ(titleSet.GetMenuLUCount(), 1u);
    LUEditor french = titleSet.GetMenuLUAt(0);
    // 0x66 and 0x72 are the letters "fr".
    EXPECT_EQ(french.GetLCD(), 0x6672u);
    ASSERT_EQ(french.GetSRPCount(), 2u);
    EXPECT_EQ(french.GetSRPAt(0).GetBpIDReference(), "M2");
    EXPECT_EQ(french.GetSRPAt(1).GetBpIDReference(), "M1");
    EXPECT_EQ(french.GetSRPAt(1).GetMenuID(), 3u);
    // Pointer and menu name each other, so a move has to renew both sides. The menu's reference is
    // compared with the pointer's present name because the move may have given it a new one.
    EXPECT_EQ(m1.GetSrpIDReference(), french.GetSRPAt(1).GetName());
    EXPECT_EQ(MenuActions::GetMenuLanguageName(m1, name), "French");
    // M3 belongs to V1 but has no srpIDReference, so no language can be found and the caller's
    // string comes back as it was.
    PGCEditor dummy = root.GetPGCByName("M3");
    name = "kept";
    EXPECT_EQ(MenuActions::GetMenuLanguageName(dummy, name), "kept");
    // Of the three menus M1 alone has a video segment with a play time and no dummy mark: M2 has
    // no track at all and M3 is marked as a dummy.
    EXPECT_EQ(MenuActions::CountRealMenus(root), 1);
}

TEST(MotionMenuDurations, TheFirstClipSettlesEachDuration) {
    roottest::EnsurePrototypes();
    // Each pair is the stored motion duration, where 0 means none is set, and the play time of the
    // clip that starts first.
    const std::vector<std::pair<double, double>> rows = {
        {0, 0.03}, {0, 90}, {0, 12.5}, {20, 0.2}, {20, 8}, {20, 30},
    };
    // With nothing stored the clip decides, held between 5 and 60: 0.03 gives 5, 90 gives 60 and
    // 12.5 stays. With 20 stored, a clip of 8 shortens it to 8, one of 30 leaves 20, and one of
    // 0.2 is too short to count and leaves 20 as well.
    const double settled[] = {5, 60, 12.5, 20, 8, 20};
    NodePtr tree = roottest::ReadProject(MenuProject(rows));
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    // One call settles all the menus of the project; the loop then reads each result back through
    // the menu description.
    MenuActions::SettleMotionMenuDurations(root);
    for (size_t i = 0; i < rows.size(); ++i) {
        PGCEditor pgc = root.GetPGCByName("D" + std::to_string(i));
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        EXPECT_DOUBLE_EQ(menu.GetMotionDuration(), settled[i]) << rows[i].first << " over " << rows[i].second;
    }
}

} // namespace menu_actions_test
