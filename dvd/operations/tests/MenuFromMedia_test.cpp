// Menus made from palette media: the layers of a layered still by name, a plain still, a motion
// background, the menu's tracks, colours and user operations, its place among the chains, and the
// rollback when no background is found.
#include "dvd/operations/engine/MenuFromMedia.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/MotionSourceProject.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace menu_from_media_test {

// Session "S": the layers of a layered still (ids 1 to 8) named as the table says, a plain still
// (20), a 12 s video (21) and audio (22). The project has one movie T, one title set and the
// global palette of a new project.
class MenuFromMedia : public filespectest::FileSpecDrive {
protected:
    // The base drive is set up first because the clip file is made on it. Each stream is then
    // added to session "S", and the root editor is opened last, over a tree that already holds all
    // of them. A fatal assertion in here also keeps the test body from running.
    void SetUp() override {
        FileSpecDrive::SetUp();
        MakeHostFile("proj/clip.m2v", std::string(100, 'v'));
        project = std::make_unique<motionsource::TextProject>(
            "DR = { sessionFiles = { S = { }; }; VTS = [ V1 = { } ]; PGC = [ T = { domain = \"VTS\"; "
            "vtsIDReference = \"V1\"; entryPoint = [ t0 = { } ]; } ]; }");
        ASSERT_TRUE(project->root);
        // The last four integers of a frame are edges, not sizes: 100, 100, 200, 150 is a frame
        // 100 wide and 50 high. The names mix upper and lower case so that the tests also cover
        // how case is treated.
        const struct {
            uint32_t id, classType;
            const char* name;
            int32_t left, top, right, bottom;
            double duration;
        } streams[] = {
            {1, 0x20002, "BACKGROUND", 0, 0, 720, 480, 0},
            {2, 0x20002, "overlay", 0, 0, 720, 480, 0},
            {3, 0x20002, "chapter 1 J", 100, 100, 200, 150, 0},
            {4, 0x20002, "chapter 1 t", 100, 160, 200, 180, 0},
            {5, 0x20002, "next j", 600, 400, 680, 440, 0},
            {6, 0x20002, "button", 10, 10, 20, 20, 0},
            {7, 0x20002, "chapterx", 10, 10, 20, 20, 0},
            {8, 0x20002, "highlight", 10, 10, 20, 20, 0},
            {20, 0x20001, "still", 0, 0, 720, 480, 0},
            {21, 0x10001, "clip", 0, 0, 720, 480, 12.0},
            {22, 0x30003, "sound", 0, 0, 0, 0, 30.0},
        };
        Stream::SessionFileEditor session;
        for (const auto& s : streams) {
            // Only stream 21 names a media file, the clip made above; the others get an empty file
            // list.
            ASSERT_TRUE(project->AddStream("S", s.id, s.classType, s.duration,
                                           s.id == 21 ? std::vector<std::string>{"T:\\proj\\clip.m2v"}
                                                      : std::vector<std::string>{}));
            project->editor.GetSessionFileByName("S").GetSession(session);
            Stream::StreamFileEditor file;
            // The stream just added is the last in the session, so its index is the count less
            // one, whatever its id. The session editor is fetched again on each pass, after the
            // add.
            session.GetStreamFile(session.GetStreamFileCount() - 1, file);
            Stream::StreamInfoEditor info;
            file.GetStreamInfo(info);
            RectEditor frame;
            info.GetFrameRect(frame).SetRect(PixelRect::FromEdges(s.left, s.top, s.right, s.bottom));
            info.SetName(s.name);
        }
        // The root editor carries an accessor over the undo tree, so the tests edit the project
        // through it and not through the plain editor used to fill the session.
        root = DREditor(project->root->AsMultiNode(), AVUndoAccessor(undo.Get()));
        root.GetOverview().SetIsNTSC(true);
        root.GetGlobalPaletteArray().SetNewProjectEntries();
    }
    void TearDown() override {
        // The project goes before the base fixture takes the drive down, the reverse of the order
        // in SetUp.
        project.reset();
        FileSpecDrive::TearDown();
    }

    // Adds one palette entry for each id, in the order given, and an id listed twice gives two
    // entries. The one entry editor is refilled on each pass and copied into the result.
    std::vector<PaletteEntryEditor> Entries(const std::vector<int32_t>& ids) {
        std::vector<PaletteEntryEditor> out;
        PaletteEntryEditor top = root.GetPalette().GetPaletteEntry(), entry;
        for (int32_t id : ids) {
            top.AddStreamEntry(entry, "S", id);
            out.push_back(entry);
        }
        return out;
    }
    MenuCore::MenuEditor MenuOf(PGCEditor& pgc) {
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        return menu;
    }
    // Nothing is caught here, so a refusal would end the test. Cases that expect one call
    // CreateMenuFromMedia themselves inside Outcome.
    PGCEditor Create(const std::vector<int32_t>& ids, uint32_t position = 0) {
        std::vector<PaletteEntryEditor> entries = Entries(ids);
        PGCEditor pgc;
        CreateMenuFromMedia(root, position, FileSpec(), Tickler(), entries, pgc);
        return pgc;
    }
    // Joins the four values into one string, so a single comparison checks them all and a failure
    // shows the whole set.
    static std::string Values(Stream::HLIColorEditor& colours) {
        uint32_t b = 0, p = 0, e1 = 0, e2 = 0;
        colours.GetValues(b, p, e1, e2);
        return std::to_string(b) + " " + std::to_string(p) + " " + std::to_string(e1) + " " +
               std::to_string(e2);
    }

    std::unique_ptr<motionsource::TextProject> project;
    // Declared before the root editor, so it is destroyed after the editor whose accessor was
    // built on it.
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor root;
};

TEST_F(MenuFromMedia, TheLayersOfALayeredStillMakeTheMenu) {
    PGCEditor pgc = Create({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(pgc.IsValid());
    EXPECT_TRUE(pgc.IsMenu());
    MenuCore::MenuEditor menu = MenuOf(pgc);
    ASSERT_TRUE(menu.IsValid());
    // The background item, then chapter 1 j, chapter 1 t and next j; "button" alone is skipped.
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);
    // Layers 1 and 2 share item 0, one as its image and the other as its subpicture. That is why
    // six layers give four items: two merge into one, three get their own, and one is skipped.
    MenuCore::MenuItemEditor background = menu.GetMenuItem(0);
    MenuCore::ImageLayerEditor image;
    StreamRefEditor ref;
    background.GetImageLayer(image).GetStream(ref);
    EXPECT_EQ(ref.GetStreamID(), 1u);
    MenuCore::SubpictureLayerEditor subpicture;
    background.GetSubpictureLayer(subpicture).GetStream(ref);
    EXPECT_EQ(ref.GetStreamID(), 2u);

    // The stream is named "chapter 1 J", yet the label is found and read back in lower case.
    MenuCore::MenuItemEditor chapter = menu.GetItemByLabel("chapter 1 j");
    EXPECT_EQ(chapter.GetLabel(), "chapter 1 j");
    EXPECT_TRUE(chapter.IsSubpictureLayerOn());
    EXPECT_EQ(chapter.GetSubpictureLayer(subpicture).GetSource(), 4u);
    EXPECT_EQ(chapter.GetButtonNumber(), 1u);
    MenuCore::HLILayerEditor hli;
    CommandEditor link = chapter.GetHLILayer(hli).GetCommands().GetAt(0);
    // The new button's first command leads back to the menu it sits in, so it has a valid target
    // from the start.
    EXPECT_EQ(link.GetComponents().GetMainDestination(), pgc.GetName());
    EXPECT_EQ(chapter.GetPixelBounds(PixelRect{0, 0, 720, 480}, PixelSize{1, 1}),
              (PixelRect{100, 100, 100, 50}));

    // The layer ending in "t" becomes a text item with a stock text and no commands, unlike the
    // "j" layers.
    MenuCore::MenuItemEditor text = menu.GetItemByLabel("chapter 1 t");
    EXPECT_EQ(text.GetText(), u"Text");
    EXPECT_FALSE(text.HasCommands());
    MenuCore::MenuItemEditor next = menu.GetItemByLabel("next j");
    EXPECT_TRUE(next.IsImageLayerOn());
    next.GetImageLayer(image).GetStream(ref);
    EXPECT_EQ(ref.GetStreamID(), 5u);

    MenuCore::ColorInfoEditor info;
    menu.GetColorInfo(info);
    Stream::HLIColorEditor colours;
    EXPECT_EQ(Values(info.GetSPUContrast(colours)), "0 15 15 15");
    EXPECT_EQ(Values(info.GetSPUColors(colours)), "0 1 2 3");
    // The colour numbers of the sets don't overlap: the subpicture uses 0 to 3, scheme 1 takes 4
    // to 9 and scheme 2 takes 10 to 15. Within a scheme the selection has the lower three, and
    // both schemes share the same contrasts.
    const struct {
        int32_t scheme;
        const char *action, *selection;
    } schemes[] = {{1, "0 7 8 9", "0 4 5 6"}, {2, "0 13 14 15", "0 10 11 12"}};
    for (const auto& scheme : schemes) {
        Stream::HLIButtonColorEditor button;
        info.GetButtonColor(scheme.scheme, button);
        EXPECT_EQ(Values(button.GetActionColor(colours)), scheme.action);
        EXPECT_EQ(Values(button.GetSelectionColor(colours)), scheme.selection);
        EXPECT_EQ(Values(button.GetActionContrast(colours)), "0 7 7 7");
        EXPECT_EQ(Values(button.GetSelectionContrast(colours)), "0 7 7 7");
    }
    EXPECT_TRUE(pgc.GetUOP(6));
    EXPECT_TRUE(pgc.GetUOP(7));
    // Shows that just the chosen operations are set, not a whole run of them.
    EXPECT_FALSE(pgc.GetUOP(5));
    EXPECT_EQ(root.GetOverview().GetSelectionFocus(), 1);
}

TEST_F(MenuFromMedia, StillAndMotionMenusGetTheirSegmentsAndEndActions) {
    // A frame above 0 marks a still row. Its video lasts one frame while the menu lasts longer: 12
    // frames of 1001/30000 s make 0.4004 s in NTSC, and 10 frames of 0.04 s make 0.4 s otherwise.
    // The motion row takes the 12 s of the video, not the 30 s of the sound.
    const struct {
        bool ntsc;
        std::vector<int32_t> ids;
        double frame, length;
        uint32_t endAction;
    } rows[] = {
        {true, {20}, 1001.0 / 30000, 0.4004, 0},
        {false, {20}, 0.04, 0.4, 0},
        {true, {21, 22}, 0, 12.0, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ids.front());
        // Set before the menu is made, since the frame length of a still follows from it.
        root.GetOverview().SetIsNTSC(row.ntsc);
        PGCEditor pgc = Create(row.ids);
        TrackEditor video = pgc.GetVideoTrack();
        SegmentEditor first = video.GetFirstSegment();
        if (row.frame > 0) {
            EXPECT_EQ(first.GetStreamName(), "MenuStill");
            EXPECT_NEAR(first.GetPgcRelativePlayTime(), row.frame, 1e-9);
            EXPECT_NEAR(first.GetStreamDuration(), row.frame, 1e-9);
            EXPECT_EQ(first.GetStreamRef().GetStreamID(), 1u);
        } else {
            EXPECT_EQ(first.GetStreamRef().GetStreamID(), 21u);
        }
        // The subpicture and highlight segments must span the full menu length, even where the
        // still's video segment is a single frame.
        for (int32_t type : {3, 4}) {
            TrackEditor track;
            ASSERT_TRUE(pgc.FindTrackOfType(type, track));
            SegmentEditor segment = track.GetFirstSegment();
            EXPECT_EQ(segment.GetStreamName(), type == 3 ? "MenuSPU" : "MenuHLI");
            EXPECT_NEAR(segment.GetPgcRelativePlayTime(), row.length, 1e-9);
        }
        double extra = 0.0;
        EXPECT_EQ(GetMenuEndAction(pgc, extra), row.endAction);
        // Holds for the still rows too, though they are given no audio.
        EXPECT_TRUE(pgc.GetAudioTrack().IsValid());
    }
}

TEST_F(MenuFromMedia, PlaceRollbackAndRepeatedLayers) {
    PGCEditor a = Create({20});
    // Position 0 puts the next menu before the first one; a position past the menus after all chains.
    PGCEditor b = Create({20}, 0);
    // Both indexes are read after the insertion, which has already moved the first menu up by one.
    EXPECT_EQ(b.GetIndexInParent(), a.GetIndexInParent() - 1);
    PGCEditor c = Create({20}, 9);
    // The last index means the menu also comes after the title T, not just after the other menus.
    EXPECT_EQ(static_cast<uint32_t>(c.GetIndexInParent()), root.GetPGCArray().GetCount() - 1);

    // The chains and the number of session files are the state a failed call must restore. Palette
    // entries are not compared, so Entries may add more between the checks.
    const std::string before = roottest::TreeText(*root.GetPGCArray().GetNode());
    const uint32_t entries = root.GetSessionFilesSet().GetCount();
    PGCEditor none;
    // Two button layers and a sound: none of them can serve as a background.
    std::vector<PaletteEntryEditor> layers = Entries({3, 5, 22});
    EXPECT_EQ(roottest::Outcome([&] { CreateMenuFromMedia(root, 0, FileSpec(), Tickler(), layers, none); }),
              "KV_X DVer -37007");
    EXPECT_TRUE(roottest::TreeText(*root.GetPGCArray().GetNode()) == before);
    EXPECT_EQ(root.GetSessionFilesSet().GetCount(), entries);

    // A 37th highlight layer fails at its button number and leaves the project as it was.
    Stream::SessionFileEditor session;
    root.GetSessionFileByName("S").GetSession(session);
    // Stream 1 supplies the background, so the call gets past the earlier error and on to the
    // buttons.
    std::vector<int32_t> many{1};
    for (uint32_t n = 1; n <= 37; ++n) {
        const uint32_t id = 100 + n;
        ASSERT_TRUE(project->AddStream("S", id, 0x20002, 0.0, {}));
        Stream::StreamFileEditor file;
        session.GetStreamFile(session.GetStreamFileCount() - 1, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        // Each name is different, so every layer needs an item and a button number of its own; a
        // repeated label would reuse an item.
        info.SetName("chapter " + std::to_string(n) + " J");
        many.push_back(static_cast<int32_t>(id));
    }
    std::vector<PaletteEntryEditor> tooMany = Entries(many);
    EXPECT_EQ(roottest::Outcome([&] { CreateMenuFromMedia(root, 0, FileSpec(), Tickler(), tooMany, none); }),
              "KV_X DVer -37011");
    EXPECT_TRUE(roottest::TreeText(*root.GetPGCArray().GetNode()) == before);
    EXPECT_EQ(root.GetSessionFilesSet().GetCount(), entries);

    // The same layer twice: the item of that label is emptied and used again.
    PGCEditor d = Create({1, 5, 5});
    MenuCore::MenuEditor menu = MenuOf(d);
    // One background item and one for "next j", although three entries were passed.
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    // A layer of none of the item kinds ("button" alone) is refused.
    std::vector<PaletteEntryEditor> bare = Entries({6});
    BasicSessionFileMgr mgr(root, "S", 6);
    Stream::StreamInfoEditor info = mgr.GetStream().GetStreamInfo();
    // Called directly, the function throws for this layer, whereas making a whole menu passes over
    // it, as the first test shows.
    EXPECT_EQ(roottest::Outcome([&] { AddMenuItemFromLayer(bare.front(), info, menu, d); }),
              "KV_X DVer -37003");
}

} // namespace menu_from_media_test
