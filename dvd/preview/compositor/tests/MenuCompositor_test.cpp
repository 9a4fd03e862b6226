// The menu compositor: item kinds, names, drawing passes and overlap, canvas clearing on switch
// changes, drop shadow and subpicture switches, kept pictures, and menus with bad values.
#include "dvd/model/SchemaEnums.h"
#include "dvd/preview/compositor/ImageTextItems.h"
#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/tests/MenuTestSupport.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorErrors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace TesmarCompositor;

// The array order Bg, T, B, C gives the indexes 0 to 3 and the ids 1 to 4. Edges left out count as
// 0. T alone has a text layer, and Bg and B alone have labels, which differ from their node names.
const char kThreeItems[] = "M = { MenuItems = [ "
                           "Bg = { Label = \"back\"; Bounds = { Right = 1.0; Bottom = 1.0; }; }, "
                           "T = { Bounds = { Left = 0.25; Right = 0.5; Bottom = 0.125; }; "
                           "TextLayer = { On = true; Text = \"Hi\"; }; }, "
                           "B = { Label = \"Play\"; Bounds = { Right = 0.125; Bottom = 0.125; }; ImageLayer "
                           "= { SubRect = { Right = 1.0; Bottom = 1.0; }; };  }, "
                           "C = { Bounds = { Left = 0.1875; Right = 0.25; Bottom = 0.125; }; ImageLayer = { "
                           "SubRect = { Right = 1.0; Bottom = 1.0; }; };  } ]; }; P = { }";

// SetMenu builds the compositor's items from the array, after which the tests change either the
// items or the tree behind them. MenuFixture has to be set up first, since it provides the
// compositor and the project loader.
class MenuCompositorTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        LoadProject(kThreeItems);
        compositor_->SetMenu(menu_, pgc_, false, false);
    }
    // Looks up by node name, not by label: B is found as "B" although its label is "Play".
    CompositorItem* Item(const char* name) { return compositor_->FindItemByName(name); }
    std::vector<std::string> Names(const std::vector<CompositorItem*>& items) {
        std::vector<std::string> names;
        for (CompositorItem* item : items) names.push_back(item->name);
        return names;
    }
};

TEST_F(MenuCompositorTest, ItemKindsFollowTheTextLayerAndStayWhenItChanges) {
    ASSERT_EQ(compositor_->GetItemCount(), 4u);
    EXPECT_NE(dynamic_cast<GDITextItem*>(Item("T")), nullptr);
    EXPECT_EQ(dynamic_cast<GDITextItem*>(Item("B")), nullptr);
    EXPECT_NE(dynamic_cast<MenuItem*>(Item("B")), nullptr);
    EXPECT_EQ(Item("Bg")->index, 0);
    EXPECT_EQ(Item("T")->index, 1);
    EXPECT_EQ(Item("C")->index, 3);
    EXPECT_TRUE(Item("T")->shadowModeSwitch);
    EXPECT_TRUE(Item("B")->shadowModeSwitch);

    MenuCore::TextLayerEditor layer;
    // Binds the editor to T's text layer, so SetOn changes the node that T's item was built from.
    menu_.GetMenuItems().FindByName("T").GetTextLayer(layer);
    layer.SetOn(false);
    // The rebuild keeps the item that exists for a node, so T stays a text item even though its
    // text layer is now off.
    compositor_->RebuildItems();
    EXPECT_EQ(compositor_->GetItemCount(), 4u);
    EXPECT_NE(dynamic_cast<GDITextItem*>(Item("T")), nullptr);

    // Image and overlay items exist only when asked for; they get no shadow mode.
    CompositorItem* image = compositor_->GetItem(compositor_->CreateItem(kItemImage));
    // CreateItem returns an id, which GetItem turns into the item.
    CompositorItem* overlay = compositor_->GetItem(compositor_->CreateItem(kItemOverlay));
    EXPECT_NE(dynamic_cast<ImageItem*>(image), nullptr);
    EXPECT_NE(dynamic_cast<OverlayItem*>(overlay), nullptr);
    EXPECT_FALSE(image->shadowModeSwitch);
    // The menu's four items hold the ids 1 to 4, so the first one made by hand gets 5.
    EXPECT_EQ(image->id, 5);
    EXPECT_THROW(compositor_->CreateItem(9), KV_X);
}

TEST_F(MenuCompositorTest, AnUnknownNameIsNotFoundInTheArray) {
    try {
        compositor_->UpdateItem(menu_.GetMenuItems(), "Nope", false);
        FAIL() << "no error";
    } catch (const NamedItemNotFound& error) {
        EXPECT_STREQ(error.what(), "Item Nope not found in array.");
    }
    // The failed update must leave the list as it was, with no half-made item in it.
    EXPECT_EQ(compositor_->GetItemCount(), 4u);
}

TEST_F(MenuCompositorTest, PassesDrawBackgroundThenButtonsThenTexts) {
    // T comes last in spite of its index 1, because texts have a pass of their own after the
    // buttons. Within a pass the array order holds.
    EXPECT_EQ(Names(compositor_->DrawingOrder()), (std::vector<std::string>{"Bg", "B", "C", "T"}));
    // A text item at index 0 is the background and is drawn again with the texts; a second
    // index-0 item that is not text is never drawn.
    Item("Bg")->index = 5;
    // Bg has just moved to index 5, so it now draws as an ordinary button after C, while T fills
    // both the background pass and the text pass.
    Item("T")->index = 0;
    EXPECT_EQ(Names(compositor_->DrawingOrder()), (std::vector<std::string>{"T", "B", "C", "Bg", "T"}));
    // T and B now both have index 0. T comes first and is taken as the background; the button pass
    // leaves out index 0, so B drops out altogether.
    Item("B")->index = 0;
    EXPECT_EQ(Names(compositor_->DrawingOrder()), (std::vector<std::string>{"T", "C", "Bg", "T"}));
    // Hidden and disabled items take no part.
    Item("C")->SetVisibleSwitch(false);
    menu_.GetMenuItems().FindByName("Bg").SetDisabled(true);
    EXPECT_EQ(Names(compositor_->DrawingOrder()), (std::vector<std::string>{"T", "T"}));
}

// With content switched off a drawn item shows up as a FillRect whose depth is its index, so the
// list of depths tells which items were drawn: 2.0 means B.
TEST_F(MenuCompositorTest, RenderRectDrawsAnItemTouchingItsLeftEdgeFromOutside) {
    compositor_->SetSize(1024, 512);
    compositor_->SetContentSwitch(false);
    menutest::RecordingBot bot;
    for (const char* name : {"Bg", "T", "B", "C"}) Item(name)->renderBot = &bot;
    // The background covers the whole canvas and would be drawn for this rectangle too.
    Item("Bg")->SetVisibleSwitch(false);
    // B covers x 0..128, C starts at 192: R = (128, 0, 64, 64) touches B and ends where C starts.
    Item("B")->UpdateLayerRectForCanvas(kLayerImage, 1024, 512);
    // The pixel rectangles have to be worked out for the 1024 x 512 canvas before RenderRect can
    // compare them: C starts at 0.1875 x 1024 = 192 and is 64 wide.
    Item("C")->UpdateLayerRectForCanvas(kLayerImage, 1024, 512);
    ASSERT_EQ(Item("B")->GetPixelRectInt(), (PixelRect{0, 0, 128, 64}));
    ASSERT_EQ(Item("C")->GetPixelRectInt(), (PixelRect{192, 0, 64, 64}));
    // The rectangle spans x 128 to 192. B's right edge at 128 counts as a touch, but C's left edge
    // at 192 does not, so the test for overlap is not the same on both sides.
    EXPECT_EQ(compositor_->RenderRect(PixelRect{128, 0, 64, 64}), (PixelRect{128, 0, 64, 64}));
    std::vector<float> depths;
    for (const menutest::BotCall& call : bot.Named("FillRect")) depths.push_back(call.depth);
    EXPECT_EQ(depths, (std::vector<float>{2.0f}));
    bot.calls.clear();
    // An empty rectangle draws nothing, not even items that would touch it at the origin.
    compositor_->RenderRect(PixelRect{});
    EXPECT_TRUE(bot.calls.empty());
    // The bot is a local of this test while the items live on until TearDown, so they must not
    // keep pointing at it.
    for (const char* name : {"Bg", "T", "B", "C"}) Item(name)->renderBot = nullptr;
}

TEST_F(MenuCompositorTest, SwitchesClearTheCanvasAsTheyChange) {
    // White is the test's own fill and black is what a clear leaves, so a pixel that is still
    // white means that the canvas was not cleared.
    const uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u;
    WinPIPixmap* canvas = compositor_->GetPixmap();
    // The rows run in order on one compositor and each starts from the switches the rows before it
    // left. Content, subpicture, frames and numbers clear when switched off. Opaque highlights and
    // shadows clear in both directions, and a shadow switch set to the value it has clears
    // nothing.
    struct Row {
        const char* name;
        void (MenuCompositor::*set)(bool);
        bool value;
        uint32_t expected;
    } rows[] = {
        {"content off", &MenuCompositor::SetContentSwitch, false, black},
        {"content on", &MenuCompositor::SetContentSwitch, true, white},
        {"content on again", &MenuCompositor::SetContentSwitch, true, white},
        {"subpicture on", &MenuCompositor::SetSubpictureSwitch, true, white},
        {"subpicture off", &MenuCompositor::SetSubpictureSwitch, false, black},
        {"frames on", &MenuCompositor::SetFrameSwitch, true, white},
        {"frames off", &MenuCompositor::SetFrameSwitch, false, black},
        {"numbers on", &MenuCompositor::SetButtonNumberSwitch, true, white},
        {"numbers off", &MenuCompositor::SetButtonNumberSwitch, false, black},
        {"opaque on", &MenuCompositor::SetOpaqueHighlightSwitch, true, black},
        {"opaque off", &MenuCompositor::SetOpaqueHighlightSwitch, false, black},
        {"shadow off", &MenuCompositor::SetDropShadowSwitch, false, black},
        {"shadow on", &MenuCompositor::SetDropShadowSwitch, true, black},
        {"shadow on again", &MenuCompositor::SetDropShadowSwitch, true, white},
    };
    // The canvas is refilled for each row; otherwise a clear from an earlier row would pass for
    // one by this row.
    for (const Row& row : rows) {
        FillCanvas(white);
        (compositor_->*row.set)(row.value);
        EXPECT_EQ(PixelAt(canvas, 300, 200), row.expected) << row.name;
    }
    // The switches also reach the items: the last content row switched it on and the last opaque
    // row switched it off.
    EXPECT_FALSE(Item("T")->contentSwitch == false);
    EXPECT_TRUE(Item("B")->opaqueHighlightSwitch == false);
}

TEST_F(MenuCompositorTest, DropShadowSwitchSkipsTheBackground) {
    for (const char* name : {"Bg", "T", "B"}) EXPECT_TRUE(Item(name)->dropShadowSwitch) << name;
    // The compositor passes the switch on to its items but leaves out index 0, so Bg keeps the
    // value it started with.
    compositor_->SetDropShadowSwitch(false);
    EXPECT_TRUE(Item("Bg")->dropShadowSwitch);
    EXPECT_FALSE(Item("T")->dropShadowSwitch);
    EXPECT_FALSE(Item("B")->dropShadowSwitch);
}

TEST_F(MenuCompositorTest, BuildCompositorKeepsTheSubpictureOffForVideoCDProjects) {
    MenuCompositor* build = manager_->GetBuildCompositor();
    // The build compositor has items of its own, so it needs the menu too before B can be looked
    // up in it.
    build->SetMenu(menu_, pgc_, false, false);
    for (uint32_t type : {0u, 1u, 2u, 3u}) {
        // The type is changed after SetMenu and still counts, so SetSubpictureSwitch reads it from
        // the project root when called.
        Root().SetProjectType(eProjectType(type));
        // Switching off first makes the next call a real change and clears what the previous type
        // left behind.
        build->SetSubpictureSwitch(false);
        build->SetSubpictureSwitch(true);
        // Types 1 and 2 refuse the switch, for the compositor as well as for its items. The
        // ordinary compositor accepts it for all four types.
        const bool expected = type != 1 && type != 2;
        EXPECT_EQ(build->GetSubpictureSwitch(), expected) << type;
        EXPECT_EQ(build->FindItemByName("B")->subpictureSwitch, expected) << type;
        compositor_->SetSubpictureSwitch(false);
        compositor_->SetSubpictureSwitch(true);
        EXPECT_TRUE(compositor_->GetSubpictureSwitch()) << type;
    }
}

TEST_F(MenuCompositorTest, SavedSourcesAreKeyedByTheUpperCasedLabel) {
    auto* button = dynamic_cast<MenuItem*>(Item("B"));
    // release() gives the pixmap to the item, and the test does not delete it.
    button->SetImageSource(CreateCompositorPixmap(4, 4, 32).release());
    auto* background = dynamic_cast<MenuItem*>(Item("Bg"));
    background->SetSubpictureSource(CreateCompositorPixmap(2, 2, 32).release());
    compositor_->SaveItemSources();
    // Saving moves the pictures out of the items. T and C have no source to save, so two entries
    // remain: "Play" is kept as "PLAY" and "back" as "BACK".
    EXPECT_EQ(compositor_->GetSavedSourceCount(), 2u);
    EXPECT_TRUE(compositor_->HasSavedSources("PLAY"));
    EXPECT_TRUE(compositor_->HasSavedSources("BACK"));
    EXPECT_FALSE(button->HasImageSource());

    // Another compositor takes them over; the items of the same labels get them back.
    MenuCompositor* other = manager_->GetCompositor(manager_->NewCompositor(kCompositorPlain));
    other->SetCanvasSize(720, 480);
    // The items must exist before RestoreItemSources can match them to the saved labels.
    other->SetMenu(menu_, pgc_, false, false);
    other->TakeSavedSources(*compositor_);
    // The entries are moved, not copied, so one compositor at a time holds the pictures. Restoring
    // then empties the second store as well.
    EXPECT_EQ(compositor_->GetSavedSourceCount(), 0u);
    other->RestoreItemSources();
    EXPECT_EQ(other->GetSavedSourceCount(), 0u);
    auto* restored = dynamic_cast<MenuItem*>(other->FindItemByName("B"));
    ASSERT_TRUE(restored->HasImageSource());
    // The width of 4 shows that B got its own image back and not the 2-pixel subpicture saved for
    // Bg.
    EXPECT_EQ(restored->GetImageCache()->GetSource()->GetWidth(), 4);
    EXPECT_TRUE(dynamic_cast<MenuItem*>(other->FindItemByName("Bg"))->HasSubpictureSource());
}

TEST_F(MenuCompositorTest, ButtonsAreFoundByTheirLinkTarget) {
    auto* b = dynamic_cast<MenuItem*>(Item("B"));
    auto* c = dynamic_cast<MenuItem*>(Item("C"));
    // Every button starts with "": the first in id order answers for it; text items are buttons too.
    EXPECT_EQ(compositor_->FindButtonByLinkTarget(""), Item("Bg"));
    c->SetLinkTarget("Chapter 2");
    b->SetLinkTarget("Chapter 2");
    // C was given the target first, but B has the lower id, 3 against 4, and the search goes by
    // id. The comparison is exact, so a different case finds nothing.
    EXPECT_EQ(compositor_->FindButtonByLinkTarget("Chapter 2"), b);
    EXPECT_EQ(compositor_->FindButtonByLinkTarget("chapter 2"), nullptr);
    EXPECT_EQ(compositor_->FindButtonByLinkTarget("Chapter 3"), nullptr);
    // Overlay items are no buttons.
    compositor_->CreateItem(kItemOverlay);
    // B and C already have other targets. With these two changed no button has "" any more, and a
    // match could come from the overlay item alone.
    dynamic_cast<MenuItem*>(Item("Bg"))->SetLinkTarget("?");
    dynamic_cast<MenuItem*>(Item("T"))->SetLinkTarget("?");
    EXPECT_EQ(compositor_->FindButtonByLinkTarget(""), nullptr);
}

TEST_F(MenuCompositorTest, ItemPicturesGoToTheButtonOfTheNodeName) {
    MenuCore::MenuItemArray list = menu_.GetMenuItems();
    auto* b = dynamic_cast<MenuItem*>(Item("B"));
    // The layer's own geometry update may invalidate too; the compositor adds the item's rectangle last.
    auto invalidatedLast = [&] {
        // TakeInvalid empties the list as it returns it. The lambda keeps what the call under test
        // left, then has b invalidated by itself to learn its rectangle and compares that with the
        // last entry. Both reads leave the list empty for the next step.
        const std::vector<PixelRect> rects = compositor_->TakeInvalid();
        compositor_->InvalidateItem(b);
        const PixelRect item = compositor_->TakeInvalid().back();
        return !rects.empty() && rects.back() == item;
    };
    // Drops whatever setting the menu has invalidated, so that it cannot be taken for the result
    // of the next call.
    compositor_->TakeInvalid();
    ASSERT_TRUE(compositor_->SetItemThumbSource(list.FindByName("B"), CreateCompositorPixmap(6, 4, 32)));
    ASSERT_TRUE(b->HasThumbSource());
    EXPECT_EQ(b->GetThumbCache()->GetSource()->GetWidth(), 6);
    EXPECT_TRUE(invalidatedLast());
    // A finished thumbnail becomes the cache's picture.
    ASSERT_TRUE(
        compositor_->SetItemThumbPicture(list.FindByName("B"), std::make_unique<WinPIPixmap>(8, 2, 32)));
    ASSERT_NE(b->GetThumbCache()->GetPicture(), nullptr);
    EXPECT_EQ(b->GetThumbCache()->GetPicture()->GetWidth(), 8);
    EXPECT_TRUE(invalidatedLast());
    // The image source is handed over and the compositor adds nothing to what the item invalidates.
    b->SetImageSource(CreateCompositorPixmap(5, 3, 32).release());
    // The item already has an image source at this point and its own rectangles are taken away
    // here, so anything found below would come from SetItemImageSource.
    compositor_->TakeInvalid();
    compositor_->SetItemImageSource(list.FindByName("B"), CreateCompositorPixmap(5, 3, 32));
    ASSERT_TRUE(b->HasImageSource());
    EXPECT_NE(b->GetImageCache()->GetSource(), nullptr);
    EXPECT_TRUE(compositor_->TakeInvalid().empty());

    // No button of that name (an unbound editor, a deleted item): false, the pixmap deleted, nothing
    // invalidated (the sanitizer's leak check sees the pixmaps).
    EXPECT_FALSE(
        compositor_->SetItemThumbSource(MenuCore::MenuItemEditor(), CreateCompositorPixmap(2, 2, 32)));
    // Deleting the item leaves node C in the tree, so the editor below is valid but no button
    // answers to its name.
    compositor_->DeleteItem(Item("C")->id);
    compositor_->TakeInvalid();
    EXPECT_FALSE(
        compositor_->SetItemThumbPicture(list.FindByName("C"), std::make_unique<WinPIPixmap>(2, 2, 32)));
    compositor_->SetItemImageSource(list.FindByName("C"), CreateCompositorPixmap(2, 2, 32));
    // With no item of that name this does nothing: it neither throws nor invalidates.
    compositor_->RememberItemNotifyID(list.FindByName("C"));
    EXPECT_TRUE(compositor_->TakeInvalid().empty());
}

TEST_F(MenuCompositorTest, RememberItemNotifyIDTakesTheNodesCurrentId) {
    MenuCore::MenuItemEditor node = menu_.GetMenuItems().FindByName("B");
    CompositorItem* b = Item("B");
    b->RememberNotifyID();
    // The node's id is now one ahead of what the item remembered. RememberItemNotifyID makes the
    // item take the new one, so CheckNotifyID has no difference to report.
    node.SetNotifyID(node.GetNotifyID() + 1);
    compositor_->RememberItemNotifyID(node);
    EXPECT_FALSE(b->CheckNotifyID());
}

// Menus with values out of their ranges draw what they can and never crash or read astray.
TEST(MenuCompositorBadInput, OutOfRangeValuesDrawNothingOrAreHeld) {
    // The menus hold in turn huge and negative bounds, a subpicture with bounds, mode and SubRect
    // out of range, an unknown source number, an enormous font size, and two nodes of the same
    // name.
    const char* items[] = {
        "A = { Bounds = { Left = -1.0e308; Right = 1.0e300; Bottom = -5.0; }; ImageLayer = { On = true; }; }",
        "A = { Bounds = { Left = -3.0; Top = 2.0; Right = 9.0; Bottom = 1.0e30; }; SubpictureLayer = { On = "
        "true; Source = 4; ColorMode = 9; SubRect = { Left = -1.0; Right = 7.0; Bottom = 1.0e308; }; }; }",
        "A = { Bounds = { Right = 0.5; Bottom = 0.5; }; SubpictureLayer = { On = true; Source = 77; }; }",
        "A = { Bounds = { Right = 0.5; Bottom = 0.5; }; TextLayer = { On = true; Text = \"x\"; Font = { Size "
        "= "
        "4000000000; Face = \"Arial\"; }; }; }",
        "A = { }, A = { Bounds = { Right = 0.5; Bottom = 0.5; }; }",
    };
    // Each menu needs a fresh fixture inside one loop, which TEST_F cannot give. The struct fills
    // in the TestBody that gtest requires and makes the fixture's members reachable from here.
    struct Fixture : menutest::MenuFixture {
        void TestBody() override {}
        using MenuFixture::compositor_;
        using MenuFixture::LoadProject;
        using MenuFixture::menu_;
        using MenuFixture::pgc_;
        using MenuFixture::SetUp;
        using MenuFixture::TearDown;
    };
    // Answers each request with a 16 x 16 picture, so a subpicture layer gets past retrieval and
    // the drawing code has to cope with its values.
    DREditorMacros::SetFrameSource([](const std::string&, uint32_t, double, WinPIPixmap* target) {
        target->Allocate(16, 16, 32, nullptr, false, false);
    });
    for (const char* item : items) {
        Fixture fixture;
        fixture.SetUp();
        fixture.LoadProject(std::string("M = { MenuItems = [ ") + item +
                            " ]; }; P = { UseGlobalPalette = false; }");
        try {
            fixture.compositor_->SetMenu(fixture.menu_, fixture.pgc_, false, false);
            fixture.compositor_->RedrawAll();
            // The first redraw uses the switches as the fixture leaves them; the second takes the
            // subpicture path with content off, so both see the bad values.
            fixture.compositor_->SetContentSwitch(false);
            fixture.compositor_->SetSubpictureSwitch(true);
            fixture.compositor_->RedrawAll();
        } catch (const KV_X&) {
            // The engine's own error is an acceptable answer.
        }
        // Holds whether the menu was drawn or refused with an error: the two nodes named A may
        // give one item at most.
        EXPECT_LE(fixture.compositor_->GetItemCount(), 1u) << item;
        // gtest does not know this fixture, so nothing else would call TearDown.
        fixture.TearDown();
    }
    DREditorMacros::SetFrameSource(nullptr);
}

} // namespace
