// Buttons added to a menu description: sizes and layers of each kind, the 36-button limit and its
// rollback, the highlighted button after a jump and the reset of item layers.
#include "dvd/operations/engine/MenuButtons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/tests/MotionSourceProject.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace menu_buttons_test {

// Menu chain P plays the menu of entry "M" (a background item with a subpicture overlay); entry
// "S" holds a 200 x 100 still (1), a video clip (2) in T:\proj\clip.m2v and a video without data
// file (3); movie T plays clip 2 from 0, clip 3 from 4 s and still 1 from 8 s, with chapters at 0, 4 and 8 s.
// The root editor records into an undo log, so an operation that fails is rolled back.
class MenuButtons : public filespectest::FileSpecDrive {
protected:
    // The order matters: the streams and the still's frame size go in through the project's own
    // editor first, and the root is then rebound with the undo log. The menu, the chains and the
    // palette entries are taken from that rebound root, so they come after it.
    void SetUp() override {
        FileSpecDrive::SetUp();
        MakeHostFile("proj/clip.m2v", std::string(100, 'v'));
        // Chain Q is the broken case: its highlight stream names session file "Lost", which the
        // project does not hold. M's default font, Arial 30, is what the text checks are measured
        // against.
        project = std::make_unique<motionsource::TextProject>(
            "DR = { sessionFiles = { M = { SFType = 1; menu = { MenuItems = [ bg = { SubpictureLayer = { On "
            "= "
            "true; Source = 4; }; ImageLayer = { On = true; }; } ]; Defaults = { Font = { Face = \"Arial\"; "
            "Size "
            "= 30; }; }; }; }; S = { }; }; PGC = [ P = { domain = \"VTSM\"; entryPoint = [ pe = { } ]; track "
            "= "
            "[ H = { trackType = \"HILITE\"; Stream = [ hs = { streamRef = { SFRef = \"M\"; StreamID = 3; }; "
            "} ]; } ]; }, Q = { domain = \"VTSM\"; track = [ H = { trackType = \"HILITE\"; Stream = [ hs = { "
            "streamRef = { SFRef = \"Lost\"; }; } ]; } ]; }, T = { domain = \"VTS\"; entryPoint = [ t0 = { "
            "}, t4 = { pgcRelativeTime = 4.0; }, t8 = { pgcRelativeTime = 8.0; } ]; "
            "track = [ V = { trackType = \"VIDEO\"; Stream = [ a = { pgcRelativeStartTime = 0.0; "
            "pgcRelativePlayTime = 4.0; streamRef = { SFRef = \"S\"; StreamID = 2; }; }, b = { "
            "pgcRelativeStartTime = 4.0; pgcRelativePlayTime = 4.0; streamRef = { SFRef = \"S\"; StreamID = "
            "3; "
            "}; }, c = { pgcRelativeStartTime = 8.0; pgcRelativePlayTime = 4.0; streamRef = { SFRef = \"S\"; "
            "StreamID = 1; }; } ]; } ]; } ]; }");
        // A fatal failure here ends SetUp and the test body is not run, so the steps below can
        // rely on a parsed project.
        ASSERT_TRUE(project->root);
        // Streams are added in the order of their ids, so the file at index n, counted from 0,
        // belongs to stream id n + 1. The lookups by index here and in the frame rate test depend
        // on this.
        ASSERT_TRUE(project->AddStream("S", 1, 0x20009, 0.0, {}));
        ASSERT_TRUE(project->AddStream("S", 2, 0x10001, 8.0, {"T:\\proj\\clip.m2v"}));
        ASSERT_TRUE(project->AddStream("S", 3, 0x10001, 8.0, {}));
        Stream::SessionFileEditor session;
        project->editor.GetSessionFileByName("S").GetSession(session);
        Stream::StreamFileEditor file;
        session.GetStreamFile(0, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        // These two values are where the 200 x 100 of the image button comes from; the call that
        // adds the button passes a position and no size.
        info.SetFrameRight(200);
        info.SetFrameBottom(100);
        root = DREditor(project->root->AsMultiNode(), AVUndoAccessor(undo.Get()));
        root.GetSessionFileByName("M").GetMenu(menu);
        menuPGC = root.GetPGCByName("P");
        movie = root.GetPGCByName("T");
        root.GetPalette().GetPaletteEntry().AddStreamEntry(still, "S", 1);
        root.GetPalette().GetPaletteEntry().AddStreamEntry(video, "S", 2);
        // The frame source is set through a static call and captures this fixture, so it must be
        // cleared before the fixture goes away. Each request is logged as session file, stream id
        // and time; std::to_string prints six decimals, so stream 3 at 4 s reads "S 3 4.000000".
        DREditorMacros::SetFrameSource(
            [this](const std::string& sf, uint32_t id, double time, WinPIPixmap* target) {
                grabs.push_back(sf + " " + std::to_string(id) + " " + std::to_string(time));
                // The caller gets a small real pixmap, so making a thumbnail needs no decoder.
                target->Allocate(8, 8, 24, nullptr, false, false);
            });
    }
    void TearDown() override {
        // Drops the callback that holds this fixture's address; otherwise a later grab would call
        // into a destroyed object.
        DREditorMacros::SetFrameSource(nullptr);
        project.reset();
        FileSpecDrive::TearDown();
    }

    // Relies on new items going to the end of the menu. The count is at least 1 because the
    // background item is there from SetUp; on an empty menu the unsigned subtraction would wrap.
    MenuCore::MenuItemEditor LastItem() { return menu.GetMenuItem(menu.GetMenuItemCount() - 1); }
    static MenuCore::SubRectEditor Sub(MenuCore::SubRectEditor&& rect) { return rect; }
    // The item's layer rectangle as "left top right bottom".
    static std::string Corners(MenuCore::SubRectEditor rect) {
        // Large enough for any four numbers: %.7g gives at most 14 characters, as in
        // -1.234567e-308, so four of them with three spaces and the terminator take 60.
        char text[80];
        // Seven significant digits hide float noise and drop trailing zeros, so a full rectangle
        // reads "0 0 1 1", yet they still tell 0.7916666 from 0.79167.
        std::snprintf(text, sizeof text, "%.7g %.7g %.7g %.7g", rect.GetLeft(), rect.GetTop(),
                      rect.GetRight(), rect.GetBottom());
        return text;
    }
    // `count` highlight buttons, numbered 1 up.
    void AddButtons(uint32_t count) {
        // All buttons share one rectangle, so overlap is no reason for refusal. A refused button
        // throws out of the loop and ends it early.
        for (uint32_t i = 0; i < count; ++i) AddHighlightButton(root, menu, menuPGC, PixelRect{10, 10, 8, 8});
    }

    std::unique_ptr<motionsource::TextProject> project;
    // Declared before the editors: members are destroyed in reverse order, so the log outlives the
    // root editor that records into it.
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor root;
    MenuCore::MenuEditor menu;
    PGCEditor menuPGC, movie;
    PaletteEntryEditor still, video;
    std::vector<std::string> grabs;
};

TEST_F(MenuButtons, TheButtonCountAllowsThirtySixButtons) {
    MenuCore::MenuEditor unbound;
    EXPECT_EQ(CheckMenuButtonCount(unbound), -37003);
    EXPECT_EQ(CheckMenuButtonCount(menu), 0);
    AddButtons(36);
    EXPECT_EQ(CheckMenuButtonCount(menu), 0);
    // The number counts buttons and not menu items: the background is item 0, so the menu holds 37
    // items by now while the last button is number 36.
    EXPECT_EQ(LastItem().GetButtonNumber(), 36u);
    // The 37th fails and leaves the menu as it was.
    const std::string before = roottest::TreeText(menu.AsTree());
    EXPECT_EQ(roottest::Outcome([&] { AddButtons(1); }), "KV_X DVer -37011");
    EXPECT_TRUE(roottest::TreeText(menu.AsTree()) == before);
    // A 37th button made some other way is over the limit.
    MenuCore::MenuItemEditor extra = menu.AddMenuItem(PixelRect{0, 0, 8, 8}, false);
    MenuCore::HLILayerEditor hli;
    // A command in the highlight layer is what makes a plain item count as a button. Adding it by
    // hand goes round the check made when a button is added, so the menu can reach 37.
    extra.GetHLILayer(hli).GetCommands().Append();
    EXPECT_EQ(CheckMenuButtonCount(menu), -37011);
    // Disabled items are left out of the count, which brings it back to 36.
    extra.SetDisabled(true);
    EXPECT_EQ(CheckMenuButtonCount(menu), 0);
}

TEST_F(MenuButtons, SizesAndLayersOfEachKind) {
    // Each empty argument gets a default: a 0 x 0 size becomes 64 x 20, the empty text becomes
    // "Text", and the face comes out as Arial, the same as in the menu's defaults. The position is
    // kept.
    AddTextButton(root, menu, u"", "", PixelRect{40, 50, 0, 0});
    MenuCore::MenuItemEditor text = LastItem();
    EXPECT_EQ(text.GetPixelBounds(), (PixelRect{40, 50, 64, 20}));
    EXPECT_EQ(text.GetText(), u"Text");
    EXPECT_TRUE(text.IsTextLayerOn());
    EXPECT_EQ(text.GetTextFace(), "Arial");
    AddTextButton(root, menu, u"Go", "Verdana", PixelRect{40, 50, 100, 30});
    EXPECT_EQ(LastItem().GetPixelBounds(), (PixelRect{40, 50, 100, 30}));
    EXPECT_EQ(LastItem().GetText(), u"Go");
    EXPECT_EQ(LastItem().GetTextFace(), "Verdana");

    const uint32_t count = menu.GetMenuItemCount();
    // A rectangle that is too small is ignored without an error, whether the width or the height
    // is at fault. 3 is refused and 4, tried below, is accepted.
    AddHighlightButton(root, menu, movie, PixelRect{0, 0, 3, 100});
    AddHighlightButton(root, menu, movie, PixelRect{0, 0, 100, -3});
    EXPECT_EQ(menu.GetMenuItemCount(), count);
    AddHighlightButton(root, menu, movie, PixelRect{100, 100, 4, 4});
    ASSERT_EQ(menu.GetMenuItemCount(), count + 1);
    MenuCore::MenuItemEditor highlight = LastItem();
    EXPECT_EQ(highlight.GetPixelBounds(PixelRect{0, 0, 720, 480}, PixelSize{1, 1}),
              (PixelRect{100, 100, 4, 4}));
    // The two text buttons added earlier have taken no number, so this one is the first.
    EXPECT_EQ(highlight.GetButtonNumber(), 1u);
    EXPECT_FALSE(highlight.IsImageLayerOn());
    MenuCore::HLILayerEditor hli;
    CommandEditor link = highlight.GetHLILayer(hli).GetCommands().GetAt(0);
    // Given a chain, the button links to it by name and to its first entry point, here t0 of T.
    EXPECT_EQ(link.GetComponents().GetMainDestination(), "T");
    EXPECT_EQ(link.GetComponents().GetSubDestination(), "t0");

    std::vector<PaletteEntryEditor> entries{still};
    AddImageButton(root, menu, entries, PixelPoint{20, 30});
    MenuCore::MenuItemEditor image = LastItem();
    EXPECT_EQ(image.GetPixelBounds(), (PixelRect{20, 30, 200, 100}));
    MenuCore::ImageLayerEditor imageLayer;
    image.GetImageLayer(imageLayer);
    StreamRefEditor ref;
    imageLayer.GetStream(ref);
    EXPECT_EQ(ref.GetSFRef() + " " + std::to_string(ref.GetStreamID()), "S 1");
    MenuCore::SubRectEditor sub;
    EXPECT_EQ(Corners(imageLayer.GetSubRect(sub)), "0 0 1 1");
    EXPECT_TRUE(image.IsImageLayerOn());
    // Neither a video entry nor an empty list can supply the still image, and both end in the same
    // error.
    std::vector<PaletteEntryEditor> moving{video}, none;
    EXPECT_EQ(roottest::Outcome([&] { AddImageButton(root, menu, moving, PixelPoint{}); }),
              "KV_X DVer -37000");
    EXPECT_EQ(roottest::Outcome([&] { AddImageButton(root, menu, none, PixelPoint{}); }), "KV_X DVer -37000");

    // No menu is passed: it is found through the highlight stream of chain P, which refers to
    // session file M. The new item therefore shows up in the fixture's menu.
    AddChapterStillButton(menuPGC, still, PixelPoint{300, 200});
    MenuCore::MenuItemEditor chapter = LastItem();
    EXPECT_EQ(chapter.GetLabel(), "CHAPTER 2 J");
    EXPECT_FALSE(chapter.IsImageLayerOn());
    // The still is shown in the thumbnail layer here, while an image button uses the image layer.
    EXPECT_TRUE(chapter.IsThumbLayerOn());
    EXPECT_TRUE(chapter.IsSubpictureLayerOn());
    CommandEditor self = chapter.GetHLILayer(hli).GetCommands().GetAt(0);
    EXPECT_EQ(self.GetComponents().GetMainDestination(), "P");
    // The two failures differ: an unbound chain gives -37002, while Q is a real chain whose
    // highlight stream leads to no menu and gives -37003.
    PGCEditor unbound, lost = root.GetPGCByName("Q");
    EXPECT_EQ(roottest::Outcome([&] { AddChapterStillButton(unbound, still, PixelPoint{}); }),
              "KV_X DVer -37002");
    EXPECT_EQ(roottest::Outcome([&] { AddChapterStillButton(lost, still, PixelPoint{}); }),
              "KV_X DVer -37003");
}

TEST_F(MenuButtons, ThumbnailButtonsShowTheirChapter) {
    const struct {
        uint32_t entryPoint;
        bool withLabel;
        // A caption adds 30 pixels below the 114 of the plain button. 114 / 144 is about 0.79167,
        // which is both the bottom of the picture and the top of the caption text.
        int32_t height;
        const char* thumbRect;
        const char* caption;
        // Whether the frame source is asked for a picture, once, while the button is made.
        bool grabbed;
    } rows[] = {
        {0, false, 114, "0 0 1 1", "", true},
        {0, true, 144, "0.1 0.1 0.9 0.7916666", "clip", true},
        // The segment at 4 s plays a video that has no data file: no frame, a stock caption.
        {1, true, 144, "0.1 0.1 0.9 0.7916666", "Video Clip 1", true},
        // A still chapter: the button is made without a frame.
        {2, false, 114, "0 0 1 1", "", false},
    };
    // Runs on across the rows, since they all add to the same menu: the four buttons are numbered
    // 1 to 4.
    uint32_t button = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.entryPoint) + (row.withLabel ? " label" : ""));
        grabs.clear();
        EntryPointEditor chapter = movie.GetEntryPointAt(row.entryPoint);
        AddThumbnailButton(root, menu, chapter, PixelPoint{10, 20}, row.withLabel);
        MenuCore::MenuItemEditor item = LastItem();
        EXPECT_EQ(item.GetPixelBounds(), (PixelRect{10, 20, 152, row.height}));
        EXPECT_EQ(item.GetButtonNumber(), ++button);
        MenuCore::ThumbLayerEditor thumb;
        item.GetThumbLayer(thumb);
        MenuCore::SubRectEditor rect;
        EXPECT_EQ(Corners(thumb.GetThumbRect(rect)), row.thumbRect);
        EXPECT_TRUE(thumb.GetOn());
        // The range constructor widens each char to a char16_t, which is correct for these ASCII
        // captions.
        EXPECT_EQ(item.GetText(), std::u16string(row.caption, row.caption + std::strlen(row.caption)));
        MenuCore::HLILayerEditor hli;
        CommandEditor link = item.GetHLILayer(hli).GetCommands().GetAt(0);
        // The link goes to the chapter's own entry point, so the second and third rows lead to t0
        // and t4.
        EXPECT_EQ(link.GetComponents().GetSubDestination(), chapter.GetName());
        MenuCore::SubpictureLayerEditor subpicture;
        EXPECT_EQ(item.GetSubpictureLayer(subpicture).GetSource(), row.withLabel ? 2u : 0u);
        if (row.withLabel) {
            MenuCore::TextLayerEditor text;
            item.GetTextLayer(text);
            MenuCore::FontEditor font;
            // The caption has its own size of 18 and does not take the 30 of the menu's default
            // font.
            EXPECT_EQ(text.GetFont(font).GetSize(), 18u);
            EXPECT_EQ(font.GetFace(), "Arial");
            EXPECT_EQ(text.GetTextAlignment(), 1u);
            EXPECT_EQ(Corners(text.GetSubRect(rect)), "0 0.79167 1 1");
        }
        EXPECT_EQ(grabs.size(), row.grabbed ? 1u : 0u);
    }
}

// "StreamPos" is the grabbed frame's start less the chapter time: the frame the cache keys the time
// by (truncated over the stream's rate), so it is 0 when the chapter starts a frame and up to one
// frame back otherwise; a stream without a rate is taken at the time asked.
TEST_F(MenuButtons, ThumbnailStreamPosIsTheGrabbedFramesOffsetFromTheChapter) {
    const struct {
        double frameRate;
        // Zero or negative, in seconds. At 30000/1001 frames a second, frame 119 starts at
        // 3.970633 s, so the value is -0.029367; at 25, 4 s is exactly frame 100 and the value is
        // 0.
        double streamPos;
    } rows[] = {
        {0.0, 0.0},
        {25.0, 0.0},
        // 4 s x 30000/1001 = 119.88: frame 119 starts at 119 x 1001 / 30000 s.
        {30000.0 / 1001.0, 119.0 * 1001.0 / 30000.0 - 4.0},
        // 4 s x 24000/1001 = 95.904: frame 95.
        {24000.0 / 1001.0, 95.0 * 1001.0 / 24000.0 - 4.0},
    };
    Stream::SessionFileEditor session;
    root.GetSessionFileByName("S").GetSession(session);
    Stream::StreamFileEditor file;
    // Index 2 is stream 3, the one that segment b plays from 4 s.
    session.GetStreamFile(2, file);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frameRate);
        // Set before the button is added, because the offset is worked out from the rate at that
        // moment and stored in the thumbnail layer.
        info.SetFrameRate(row.frameRate);
        grabs.clear();
        EntryPointEditor chapter = movie.GetEntryPointAt(1);
        AddThumbnailButton(root, menu, chapter, PixelPoint{10, 20}, false);
        MenuCore::ThumbLayerEditor thumb;
        LastItem().GetThumbLayer(thumb);
        EXPECT_NEAR(thumb.GetStreamPos(), row.streamPos, 1e-9);
        // The frame is fetched at the chapter's own time.
        EXPECT_EQ(grabs, std::vector<std::string>{"S 3 4.000000"});
    }
}

TEST_F(MenuButtons, HighlightedButtonAndLayerReset) {
    AddButtons(1);
    MenuCore::MenuItemEditor item = LastItem();
    // The 5 is stored as given, although the menu has a single button: the number is not checked
    // against the button count.
    SetHighlightedButton(item, 5);
    MenuCore::HLILayerEditor hli;
    EXPECT_EQ(item.GetHLILayer(hli).GetCommands().GetAt(0).GetComponents().GetSetSysHL_BTNN(), 5u);

    AddChapterStillButton(menuPGC, still, PixelPoint{300, 200});
    // Layers are reset by item and not all alike: the background loses its image but keeps its
    // subpicture overlay, while the chapter button loses both its subpicture and its thumbnail.
    ClearMenuLayers(menu);
    MenuCore::MenuItemEditor background = menu.GetMenuItem(0);
    EXPECT_TRUE(background.IsSubpictureLayerOn());
    EXPECT_FALSE(background.IsImageLayerOn());
    MenuCore::MenuItemEditor chapter = LastItem();
    EXPECT_FALSE(chapter.IsSubpictureLayerOn());
    EXPECT_FALSE(chapter.IsThumbLayerOn());
    // The button keeps its link and number.
    EXPECT_TRUE(chapter.HasCommands());
    EXPECT_EQ(chapter.GetButtonNumber(), 2u);
}

} // namespace menu_buttons_test
