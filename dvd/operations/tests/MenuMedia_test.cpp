// Palette media put into a menu: cascading image items, layered buttons, background positions,
// menu sound with its end action and play time, and the checks of background media.
#include "dvd/operations/engine/MenuMedia.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/MotionSourceProject.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace menu_media_test {

// One stream of the fixture's session "S": its class, frame size and name.
struct Layer {
    uint32_t id, classType;
    int32_t width, height;
    const char* name;
    // Seconds; the stills and layers use 0, and only the sound (30) and the clip (12) have a
    // length.
    double duration;
};

// Menu chain P of title set V1 plays the menu of "M" (its background item only) through a highlight segment
// of 0.4 s. Session "S": plain stills 1 to 3, the layers 4 "button", 5 "overlay", 6 "background", 30 s of
// audio (7) and a video (8). Palette groups: "G" (1, 2, 3), "L" (4, 5), "X" (4, 1).
class MenuMedia : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        // Stands behind T:\proj\clip.m2v, the data file of stream 8. Its 100 bytes are no real
        // video, so pictures have to come from the frame source set below.
        MakeHostFile("proj/clip.m2v", std::string(100, 'v'));
        // The menu starts with the single item bg at index 0, so whatever a test adds begins at
        // index 1. Chain P has a highlight track and neither a video nor an audio track.
        project = std::make_unique<motionsource::TextProject>(
            "DR = { sessionFiles = { M = { SFType = 1; menu = { MenuItems = [ bg = { } ]; }; }; S = { }; }; "
            "VTS = [ V1 = { } ]; PGC = [ P = { domain = \"VTSM\"; vtsIDReference = \"V1\"; entryPoint = [ pe "
            "= { stillTime = 255; } ]; track = [ H = { "
            "trackType = \"HILITE\"; Stream = [ hs = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = "
            "0.4; "
            "streamRef = { SFRef = \"M\"; StreamID = 3; }; } ]; } ]; }, T = { domain = \"VTS\"; entryPoint = "
            "[ t0 = { } "
            "]; track = [ V = { trackType = \"VIDEO\"; Stream = [ a = { pgcRelativePlayTime = 12.0; "
            "streamRef = { "
            "SFRef = \"S\"; StreamID = 8; }; } ]; } ]; } ]; }");
        ASSERT_TRUE(project->root);
        // Streams 4 to 6 share one class, so besides id and size only the name tells button,
        // overlay and background apart. The ids must run from 1 without gaps, because the loop
        // below turns them into file indexes.
        const Layer layers[] = {
            {1, 0x20009, 200, 100, "one", 0},   {2, 0x20001, 100, 50, "two", 0},
            {3, 0x20001, 100, 50, "three", 0},  {4, 0x20002, 80, 40, "button", 0},
            {5, 0x20002, 80, 40, "Overlay", 0}, {6, 0x20002, 720, 480, "background", 0},
            {7, 0x30003, 0, 0, "sound", 30.0},  {8, 0x10001, 720, 480, "clip", 12.0},
        };
        Stream::SessionFileEditor session;
        for (const Layer& layer : layers) {
            ASSERT_TRUE(project->AddStream("S", layer.id, layer.classType, layer.duration,
                                           layer.id == 8 ? std::vector<std::string>{"T:\\proj\\clip.m2v"}
                                                         : std::vector<std::string>{}));
            project->editor.GetSessionFileByName("S").GetSession(session);
            Stream::StreamFileEditor file;
            // Files are indexed from 0 and ids from 1: stream 4 is file 3. With a gap in the ids,
            // size and name would go to the wrong stream.
            session.GetStreamFile(layer.id - 1, file);
            Stream::StreamInfoEditor info;
            file.GetStreamInfo(info);
            info.SetFrameRight(layer.width);
            info.SetFrameBottom(layer.height);
            info.SetName(layer.name);
        }
        // The tests work through this root, which carries the undo tree, and not through
        // project->editor. The menu, the chains and the palette entries are all reached from it.
        root = DREditor(project->root->AsMultiNode(), AVUndoAccessor(undo.Get()));
        root.GetSessionFileByName("M").GetMenu(menu);
        menuPGC = root.GetPGCByName("P");
        PaletteEntryEditor top = root.GetPalette().GetPaletteEntry(), entry;
        // The order of the ids is the order inside the group, and it matters for "X": a layer
        // first, then a plain still that cannot complete a button.
        for (const auto& [name, ids] : std::vector<std::pair<std::string, std::vector<int32_t>>>{
                 {"G", {1, 2, 3}}, {"L", {4, 5}}, {"X", {4, 1}}}) {
            PaletteEntryEditor& group = groups[name];
            top.AddGroup(group, name);
            for (int32_t id : ids) group.AddStreamEntry(entry, "S", id);
        }
        // These entries lie beside the groups at the top level. The variable is filled anew in
        // each round, so the map keeps its own editor for each id.
        for (int32_t id : {1, 6, 7, 8}) {
            top.AddStreamEntry(entry, "S", id);
            single[id] = entry;
        }
        // A static hook that gives every request the same 8 x 8 pixmap, whatever file or time is
        // asked for.
        DREditorMacros::SetFrameSource([](const std::string&, uint32_t, double, WinPIPixmap* target) {
            target->Allocate(8, 8, 24, nullptr, false, false);
        });
    }
    void TearDown() override {
        // The hook outlives the fixture object, so it is cleared here; otherwise later tests in
        // the same process would still get these pixmaps.
        DREditorMacros::SetFrameSource(nullptr);
        project.reset();
        FileSpecDrive::TearDown();
    }

    // SetMenuMedia receives no entry: it works on the palette selection in root, so the entry has
    // to be selected first. The drop point is fixed at 100, 100.
    void Put(PaletteEntryEditor& entry, bool asButton, bool asBackground, bool chapters = false) {
        SelectOnlyPaletteEntry(root, entry);
        SetMenuMedia(root, menuPGC, PixelPoint{100, 100}, asButton, asBackground, FileSpec(), Tickler(),
                     chapters);
    }
    // Pixel box in a 720 x 480 frame with square pixels, given as x, y, width and height.
    PixelRect Bounds(uint32_t item) {
        return menu.GetMenuItem(item).GetPixelBounds(PixelRect{0, 0, 720, 480}, PixelSize{1, 1});
    }
    // Gives session name and stream id, such as "S 4". The function shares its name with the
    // namespace Stream; that works because a lookup before :: ignores functions.
    std::string Stream(MenuCore::MenuItemEditor item, bool subpicture) {
        StreamRefEditor ref;
        if (subpicture) {
            MenuCore::SubpictureLayerEditor layer;
            item.GetSubpictureLayer(layer).GetStream(ref);
        } else {
            MenuCore::ImageLayerEditor layer;
            item.GetImageLayer(layer).GetStream(ref);
        }
        return ref.GetSFRef() + " " + std::to_string(ref.GetStreamID());
    }
    // The background's stream position is kept in the thumbnail layer of item 0, even though its
    // picture is read from the image layer.
    double BackgroundPos() {
        MenuCore::ThumbLayerEditor layer;
        menu.GetMenuItem(0).GetThumbLayer(layer);
        return layer.GetStreamPos();
    }

    std::unique_ptr<motionsource::TextProject> project;
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor root;
    MenuCore::MenuEditor menu;
    PGCEditor menuPGC;
    std::map<std::string, PaletteEntryEditor> groups;
    std::map<int32_t, PaletteEntryEditor> single;
};

TEST_F(MenuMedia, PlainStillsCascadeAsImageItems) {
    Put(groups["G"], false, false);
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_EQ(Bounds(1), (PixelRect{100, 100, 200, 100}));
    // The step is not constant: 10 pixels after the 200 x 100 still, then 5 after the 100 x 50
    // one, in both cases a tenth of the height of the item before.
    EXPECT_EQ(Bounds(2), (PixelRect{110, 110, 100, 50}));
    EXPECT_EQ(Bounds(3), (PixelRect{115, 115, 100, 50}));
    EXPECT_EQ(Stream(menu.GetMenuItem(3), false), "S 3");
    EXPECT_TRUE(menu.GetMenuItem(3).IsSubpictureLayerOn());
}

TEST_F(MenuMedia, AButtonLayerAndAnOverlayLayerMakeOneButton) {
    Put(groups["L"], false, false);
    // The background plus one item: two layers went in, and asButton was false, yet a single
    // numbered button with commands comes out.
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    MenuCore::MenuItemEditor button = menu.GetMenuItem(1);
    EXPECT_EQ(Bounds(1), (PixelRect{100, 100, 80, 40}));
    EXPECT_EQ(Stream(button, false), "S 4");
    EXPECT_EQ(Stream(button, true), "S 5");
    EXPECT_EQ(button.GetButtonNumber(), 1u);
    EXPECT_TRUE(button.HasCommands());

    // A layer followed by a plain still: everything the call made is undone, without error.
    const std::string before = roottest::TreeText(menu.AsTree());
    // The snapshot already holds the button made above, so the comparison also shows that a failed
    // call leaves earlier items alone. Comparing inside EXPECT_TRUE keeps both full trees out of
    // the failure text.
    AddLayeredButton(menuPGC, groups["X"], PixelPoint{10, 10});
    EXPECT_TRUE(roottest::TreeText(menu.AsTree()) == before);
    PGCEditor unbound;
    EXPECT_EQ(roottest::Outcome([&] { AddLayeredButton(unbound, groups["L"], PixelPoint{}); }),
              "KV_X DVer -37002");
}

TEST_F(MenuMedia, BackgroundPositionsAndMediaChecks) {
    // A plain still becomes the background only because asBackground is set, and it gets position
    // 1.0.
    Put(single[1], false, true);
    EXPECT_EQ(Stream(menu.GetMenuItem(0), false), "S 1");
    EXPECT_DOUBLE_EQ(BackgroundPos(), 1.0);
    // Here asBackground is false: the layer named "background" replaces the picture of item 0
    // anyway, and the position returns to 0.0.
    Put(single[6], false, false);
    EXPECT_EQ(Stream(menu.GetMenuItem(0), false), "S 6");
    EXPECT_DOUBLE_EQ(BackgroundPos(), 0.0);
    SetMenuBackgroundFromEntry(menuPGC, single[1], 2.5);
    EXPECT_DOUBLE_EQ(BackgroundPos(), 2.5);
    // Audio is no background: nothing changes.
    SetMenuBackgroundFromEntry(menuPGC, single[7], 0.0);
    EXPECT_EQ(Stream(menu.GetMenuItem(0), false), "S 1");

    EXPECT_EQ(CheckBackgroundMedia(single[1]), 0);
    EXPECT_EQ(CheckBackgroundMedia(single[8]), 0);
    // Audio is reported as a return value, while the unbound entry below raises the same number as
    // an exception.
    EXPECT_EQ(CheckBackgroundMedia(single[7]), -37000);
    PaletteEntryEditor unbound;
    EXPECT_EQ(roottest::Outcome([&] { CheckBackgroundMedia(unbound); }), "KV_X DVer -37000");
    EXPECT_EQ(roottest::Outcome([&] { SetMenuBackgroundFromEntry(menuPGC, unbound, 0); }),
              "KV_X DVer -37000");

    // The movie's source is the data file of the video segment at its first entry point.
    PGCEditor movie = root.GetPGCByName("T");
    EXPECT_EQ(GetMovieSourceName(movie), "clip.m2v");
    // Chain P has no video track, so there is no segment to take a name from and the call raises
    // an error.
    EXPECT_EQ(roottest::Outcome([&] { GetMovieSourceName(menuPGC); }), "KV_X DVer -43006");

    // Starting at 9 makes a counter that the call leaves unwritten show up in the sum below.
    uint32_t backgrounds = 9, overlays = 9, buttons = 9;
    EXPECT_EQ(CountLayerKinds(root, groups["L"], backgrounds, overlays, buttons), 2u);
    // The three counts as decimal digits: 0 backgrounds, 1 overlay and 1 button give 11. Stream 5
    // counts as an overlay although its name is written "Overlay".
    EXPECT_EQ(backgrounds * 100 + overlays * 10 + buttons, 11u);
}

TEST_F(MenuMedia, SoundOnAStillMenuEndsPlainAfterTheSound) {
    double extra = 0.0;
    EXPECT_FALSE(menuPGC.IsMotionMenu());
    Put(single[7], false, false);
    // P had no audio track before, so a valid one here was made by the call.
    TrackEditor audio = menuPGC.GetAudioTrack();
    ASSERT_TRUE(audio.IsValid());
    EXPECT_EQ(audio.GetFirstSegment().GetStreamRef().GetStreamID(), 7u);
    EXPECT_EQ(GetMenuEndAction(menuPGC, extra), 2u);
    // Track 0 is still the highlight track. Its segment ended at 0.4 s and must now reach the end
    // of the 30 s sound; only the sum of start and play time is checked.
    SegmentEditor highlight = menuPGC.GetTrackAt(0).GetFirstSegment();
    EXPECT_NEAR(highlight.GetPgcRelativeStartTime() + highlight.GetPgcRelativePlayTime(), 30.0, 1e-6);
}

} // namespace menu_media_test
