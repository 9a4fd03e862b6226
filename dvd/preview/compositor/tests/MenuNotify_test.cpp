// Edits of the menu tree reaching an observing menu compositor and its button items: items added,
// changed and removed, a moved button, palette and contrast edits, and a new entry-point time.
#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/preview/compositor/CompositorItem.h"
#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/tests/MenuTestSupport.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/tree/undo/LoggedEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TesmarCompositor;

// On a 720 x 480 canvas: the background, button A at (72, 48, 72, 48) and button B at
// (360, 240, 72, 48). The menu and its PGC stand where a project keeps them, so that the tree's
// notification knows their classes.
const char kNotifyProject[] =
    "DR = { sessionFiles = { S = { menu = { MenuItems = [ "
    "Bg = { Bounds = { Right = 1.0; Bottom = 1.0; }; }, "
    "A = { Bounds = { Left = 0.1; Top = 0.1; Right = 0.2; Bottom = 0.2; }; SubpictureLayer = { On = true; "
    "SubRect = { Right = 1.0; Bottom = 1.0; }; }; }, "
    "B = { Bounds = { Left = 0.5; Top = 0.5; Right = 0.6; Bottom = 0.6; }; ThumbLayer = { On = true; }; "
    "HLILayer = { Commands = [ Go = { components = { commandType = 3; specificCommand = 2147483647; "
    "mainDestination = \"P\"; subDestination = \"E1\"; }; } ]; }; } ]; }; }; }; "
    "PGC = [ P = { UseGlobalPalette = false; entryPoint = [ E0 = { }, E1 = { } ]; } ]; }";

// Counts what the compositor tells its registrants.
class Listener : public CompositorRegistrant {
public:
    void Refresh() override { ++refreshes; }
    void Notify(int32_t code, int32_t, int32_t) override { codes.push_back(code); }
    int refreshes = 0;
    std::vector<int32_t> codes;
};

// A button that records the coded notifications it sends itself.
class ProbeButton : public MenuItem {
public:
    using MenuItem::MenuItem;
    void Notify(int32_t code, int32_t first, int32_t second) override {
        codes.push_back(code);
        MenuItem::Notify(code, first, second);
    }
    std::vector<int32_t> codes;
};

class MenuNotifyTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        LoadSessionProject(kNotifyProject);
        if (HasFatalFailure()) return;
        for (int32_t i = 0; i < 16; ++i) pgc_.SetPaletteEntry(i, 16, 128, 128);
        compositor_->SetSize(720, 480);
        compositor_->SetMenu(menu_, pgc_, true, true);
        compositor_->AddRegistrant(&listener_);
        // The first delivery after registering reports every present child as added.
        Deliver();
        compositor_->RedrawAll(); // the items take their places
        Forget();
    }
    void TearDown() override {
        probe_.reset();
        MenuFixture::TearDown();
    }
    void Deliver() { Root().NotifySubtree(); }
    void Forget() {
        compositor_->TakeInvalid();
        listener_.refreshes = 0;
        listener_.codes.clear();
    }
    CompositorItem* Item(const char* name) { return compositor_->FindItemByName(name); }
    static bool Watches(const CompositorItem* item, const EditorBase& node) {
        return std::any_of(item->watchList.begin(), item->watchList.end(), [&](const auto& watcher) {
            return watcher->GetNode() && watcher->GetNode()->IsSameNode(node);
        });
    }
    // A button of its own for the menu item, watching its nodes.
    ProbeButton& Probe(const char* name) {
        probe_ = std::make_unique<ProbeButton>(99, compositor_);
        probe_->BindEditors(menu_.GetMenuItems().FindByName(name), pgc_, true);
        probe_->OnValuesChanged(nullptr, {}); // first placement
        probe_->codes.clear();
        return *probe_;
    }

    Listener listener_;
    std::unique_ptr<ProbeButton> probe_;
};

TEST_F(MenuNotifyTest, RegistersWithTheMenuItsListAndThePGCUntilUnregistered) {
    MenuCore::MenuItemArray list = menu_.GetMenuItems();
    EXPECT_TRUE(compositor_->IsObserving());
    EXPECT_TRUE(menu_.IsNotifyRegistered(compositor_));
    EXPECT_TRUE(list.IsNotifyRegistered(compositor_));
    EXPECT_TRUE(pgc_.IsNotifyRegistered(compositor_));
    EXPECT_TRUE(Item("A")->observing);
    EXPECT_FALSE(Item("A")->watchList.empty());
    // The first delivery found no item to add and deleted none.
    EXPECT_EQ(compositor_->GetItemCount(), 3u);

    compositor_->UnregisterNotify();
    EXPECT_FALSE(compositor_->IsObserving());
    EXPECT_FALSE(menu_.IsNotifyRegistered(compositor_));
    EXPECT_FALSE(list.IsNotifyRegistered(compositor_));
    EXPECT_FALSE(pgc_.IsNotifyRegistered(compositor_));
    compositor_->UnregisterNotify(); // a second time does nothing

    // Without observing, edits do not reach the compositor.
    list.InsertNamed(3, "C");
    Deliver();
    EXPECT_EQ(compositor_->GetItemCount(), 3u);
    EXPECT_EQ(listener_.refreshes, 0);

    // Releasing the menu stops observing too.
    compositor_->RegisterNotify();
    EXPECT_TRUE(menu_.IsNotifyRegistered(compositor_));
    compositor_->ClearItems(true);
    EXPECT_FALSE(compositor_->IsObserving());
    EXPECT_FALSE(menu_.IsNotifyRegistered(compositor_));
    EXPECT_FALSE(pgc_.IsNotifyRegistered(compositor_));
}

TEST_F(MenuNotifyTest, AnAddedItemIsMadeAndTheStructureChangeRedrawsAndBroadcasts) {
    MenuCore::MenuItemEditor added = menu_.GetMenuItems().InsertNamed(3, "C");
    added.StoreBounds(DoubleRect{0.0, 0.5, 0.1, 0.1});
    Deliver();
    ASSERT_EQ(compositor_->GetItemCount(), 4u);
    CompositorItem* item = Item("C");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->index, 3);
    EXPECT_NE(dynamic_cast<MenuItem*>(item), nullptr);
    EXPECT_TRUE(item->observing);
    EXPECT_TRUE(Watches(item, added));
    // Dirty with a structure change: registrants refreshed once, the dirty area drawn and
    // cleared, code 1 broadcast.
    EXPECT_EQ(listener_.refreshes, 1);
    EXPECT_EQ(listener_.codes, std::vector<int32_t>{1});
    EXPECT_FALSE(compositor_->IsDirty());
    EXPECT_EQ(compositor_->GetDirtyRect(), PixelRect{});
    EXPECT_FALSE(compositor_->IsStructureChanged());
}

TEST_F(MenuNotifyTest, ARemovedItemIsDeletedAndItsAreaInvalidated) {
    const PixelRect place = Item("A")->GetPixelRectInt();
    ASSERT_EQ(place, (PixelRect{72, 48, 72, 48}));
    menu_.GetMenuItems().Erase(1);
    Deliver();
    EXPECT_EQ(compositor_->GetItemCount(), 2u);
    EXPECT_EQ(Item("A"), nullptr);
    const std::vector<PixelRect> invalid = compositor_->TakeInvalid();
    EXPECT_NE(std::find(invalid.begin(), invalid.end(), place), invalid.end());
    EXPECT_EQ(listener_.refreshes, 1);
    EXPECT_EQ(listener_.codes, std::vector<int32_t>{1});
}

TEST_F(MenuNotifyTest, ReorderedItemsOnlyMarkTheCompositorDirty) {
    menu_.GetMenuItems().Move(2, 1); // Bg, B, A
    Deliver();
    // The items kept in the list are reported as changed: dirty, no structure change, so the
    // registrants are refreshed but nothing is redrawn or broadcast.
    EXPECT_EQ(compositor_->GetItemCount(), 3u);
    EXPECT_EQ(listener_.refreshes, 1);
    EXPECT_TRUE(listener_.codes.empty());
    EXPECT_FALSE(compositor_->IsDirty());
}

TEST_F(MenuNotifyTest, AMovedButtonInvalidatesItsOldAndNewPlace) {
    ProbeButton& probe = Probe("A");
    MenuCore::MenuItemEditor a = menu_.GetMenuItems().FindByName("A");
    MenuCore::SubRectEditor bounds;
    EXPECT_TRUE(Watches(&probe, a.GetBounds(bounds)));
    Forget();
    ASSERT_TRUE(a.SetBounds(DoubleRect{0.2, 0.1, 0.1, 0.1}));
    Deliver();
    // Same size, new place: code 6 and both rectangles invalidated, by the probe and by the
    // compositor's own item.
    EXPECT_EQ(probe.codes, std::vector<int32_t>{kNotifyMoved});
    const std::vector<PixelRect> invalid = compositor_->TakeInvalid();
    const PixelRect oldPlace{72, 48, 72, 48}, newPlace{144, 48, 72, 48};
    EXPECT_EQ(std::count(invalid.begin(), invalid.end(), oldPlace), 2);
    EXPECT_EQ(std::count(invalid.begin(), invalid.end(), newPlace), 2);
    // Dirty but no structure change: a refresh, no broadcast.
    EXPECT_EQ(listener_.refreshes, 1);
    EXPECT_TRUE(listener_.codes.empty());
}

TEST_F(MenuNotifyTest, PaletteAndContrastEditsReachTheButtonAsANodeChange) {
    ProbeButton& probe = Probe("A");
    ColorPaletteArray palette = pgc_.GetPGC_PLTArray();
    ASSERT_EQ(palette.GetCount(), 16u);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_TRUE(Watches(&probe, palette.GetAt(i))) << i;
    MenuCore::ColorInfoEditor info;
    menu_.GetColorInfo(info);
    Stream::HLIColorEditor contrasts;
    EXPECT_TRUE(Watches(&probe, info.GetSPUContrast(contrasts)));
    Stream::HLIButtonColorEditor colours;
    info.GetButtonColor1(colours);
    EXPECT_TRUE(Watches(&probe, colours.GetSelectionContrast(contrasts)));
    EXPECT_TRUE(Watches(&probe, colours.GetActionContrast(contrasts)));
    MenuCore::SubpictureLayerEditor layer;
    menu_.GetMenuItems().FindByName("A").GetSubpictureLayer(layer);
    EXPECT_TRUE(Watches(&probe, layer));
    MenuCore::SubRectEditor sub;
    EXPECT_TRUE(Watches(&probe, layer.GetSubRect(sub)));
    StreamRefEditor stream;
    EXPECT_TRUE(Watches(&probe, layer.GetStream(stream)));
    // Layers that are off are not watched.
    MenuCore::ImageLayerEditor image;
    menu_.GetMenuItems().FindByName("A").GetImageLayer(image);
    EXPECT_FALSE(Watches(&probe, image));

    struct Row {
        const char* what;
        std::function<void()> edit;
    } rows[] = {
        {"palette entry 2", [&] { pgc_.SetPaletteEntry(2, 235, 128, 128); }},
        {"SPUContrast", [&] { info.GetSPUContrast(contrasts).SetE1(9); }},
        {"selectionContrast", [&] { colours.GetSelectionContrast(contrasts).SetPat(4); }},
        {"actionContrast", [&] { colours.GetActionContrast(contrasts).SetE2(6); }},
    };
    for (Row& row : rows) {
        Forget();
        probe.codes.clear();
        row.edit();
        Deliver();
        // The button's bounds did not change: code 10, nothing invalidated, nothing refreshed.
        EXPECT_EQ(probe.codes, std::vector<int32_t>{kNotifyNodeChanged}) << row.what;
        EXPECT_TRUE(compositor_->TakeInvalid().empty()) << row.what;
        EXPECT_EQ(listener_.refreshes, 0) << row.what;
    }
}

TEST_F(MenuNotifyTest, ANewTimeOnTheLinkedEntryPointDropsTheThumbnailAndInvalidatesTheButton) {
    // B's thumbnail layer is on and its command links to P's entry point E1: B watches E1 only.
    EntryPointEditor target = pgc_.GetEntryPointByName("E1");
    EntryPointEditor other = pgc_.GetEntryPointByName("E0");
    ASSERT_TRUE(target.IsValid());
    CompositorItem* item = Item("B");
    EXPECT_TRUE(Watches(item, target));
    EXPECT_FALSE(Watches(item, other));
    EXPECT_FALSE(Watches(Item("A"), target));
    auto* button = dynamic_cast<MenuItem*>(item);
    ASSERT_NE(button, nullptr);
    button->SetThumbSource(CreateCompositorPixmap(8, 8, 0).release());
    ASSERT_TRUE(button->HasThumbSource());
    button->UpdateLayerRectForCanvas(kLayerBounds, 720, 480);
    Deliver();
    Forget();

    struct Row {
        const char* what;
        std::function<void()> edit;
        bool dropped;
    } rows[] = {
        {"another field of the target", [&] { target.SetSelected(true); }, false},
        {"the time of another entry point", [&] { other.SetPgcRelativeTime(1.0); }, false},
        {"the time of the target", [&] { target.SetPgcRelativeTime(2.5); }, true},
    };
    for (Row& row : rows) {
        Forget();
        row.edit();
        Deliver();
        EXPECT_EQ(button->HasThumbSource(), !row.dropped) << row.what;
        const std::vector<PixelRect> invalid = compositor_->TakeInvalid();
        if (row.dropped) {
            EXPECT_EQ(invalid, (std::vector<PixelRect>{PixelRect{360, 240, 72, 48}})) << row.what;
            // Once by the button, once more at the end of the PGC's update, which the
            // invalidation left dirty.
            EXPECT_EQ(listener_.refreshes, 2) << row.what;
        } else {
            EXPECT_TRUE(invalid.empty()) << row.what;
            EXPECT_EQ(listener_.refreshes, 0) << row.what;
        }
    }
}

TEST_F(MenuNotifyTest, ARemovedMenuNodeLeavesNothingToUnregister) {
    AVUndo::LogSetChild(*roottest::NodeAt(project_, {"sessionFiles", "S"}), InternName("menu"), AVTreeRef(),
                        &accessor_);
    Deliver();
    compositor_->UnregisterNotify();
    EXPECT_FALSE(compositor_->IsObserving());
    EXPECT_FALSE(pgc_.IsNotifyRegistered(compositor_));
}

} // namespace
