// Compositor item base: binding, the codes and invalidations of node changes, notify ids, layer
// rectangles and switches.
#include "dvd/preview/compositor/CompositorItem.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace TesmarCompositor;

// An item that records what the base asks of it.
class ProbeItem : public CompositorItem {
public:
    using CompositorItem::CompositorItem;
    void UpdateGeometry() override { ++geometryCalls; }
    void Draw() override {}
    bool Detach() override {
        ++detaches;
        return true;
    }
    void Attach() override { ++attaches; }
    // Only the code is kept, in call order, so a test can compare the whole sequence of
    // notifications and not just the last one.
    void Notify(int32_t code, int32_t, int32_t) override { codes.push_back(code); }
    void ResetCaches() override { ++resets; }

    std::vector<int32_t> codes;
    int attaches = 0, detaches = 0, resets = 0, geometryCalls = 0;
};

// Gives each test a new manager and a compositor whose canvas has the same 720 x 480 size as the
// default frame. Edges stored as fractions therefore turn into pixels by a factor of 720 across
// and 480 down.
class CompositorItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default frame is shared by the whole process, so it is saved here and put back in
        // TearDown; otherwise later tests would inherit 720 x 480.
        savedFrame_ = GetDefaultFrameRect();
        SetDefaultFrameRect(PixelRect{0, 0, 720, 480});
        manager_ = std::make_unique<CompositorMgr>();
        manager_->Initialize();
        compositor_ = manager_->GetCompositor(manager_->NewCompositor(0));
        compositor_->SetCanvasSize(720, 480);
    }
    void TearDown() override {
        // Probes are locals of the test bodies and are already destroyed here, so no item outlives
        // the compositor it points to.
        manager_.reset();
        SetDefaultFrameRect(savedFrame_);
    }

    // The fields are pasted between the item's braces, so each one must bring its own semicolon,
    // as in "notifyID = 7;". The parsed tree is kept in menu_ because the returned editor goes on
    // working on it; a second call replaces that tree.
    MenuCore::MenuItemEditor NewItem(const char* fields = "") {
        std::string text = "Menu = { MenuItems = [ AMenuItem = { ";
        text += fields;
        text += " } ]; }";
        std::istringstream in(text);
        menu_ = NodePtr(ParseAVTreeText(in));
        MenuCore::MenuEditor menu(
            EditorLocator{menu_->AsMultiNode(), menu_->AsMultiNode(), accessor_, nullptr});
        return menu.GetMenuItem(0);
    }
    // Writes the edges straight into the node, as fractions of the frame. The probe hears nothing
    // from this, which is why the tests call OnValuesChanged themselves afterwards.
    static void StoreEdges(MenuCore::MenuItemEditor& item, double left, double top, double right,
                           double bottom) {
        AVTree* bounds = FieldKey::Locate(MenuCore::MenuItemKeys::Bounds, item.AsTree());
        FieldKey::Set<double>(MenuCore::SubRectKeys::Left, *bounds, left);
        FieldKey::Set<double>(MenuCore::SubRectKeys::Top, *bounds, top);
        FieldKey::Set<double>(MenuCore::SubRectKeys::Right, *bounds, right);
        FieldKey::Set<double>(MenuCore::SubRectKeys::Bottom, *bounds, bottom);
    }

    PixelRect savedFrame_;
    std::unique_ptr<CompositorMgr> manager_;
    MenuCompositor* compositor_ = nullptr;
    NodePtr menu_;
    // Must stay declared before accessor_: members are initialized in order of declaration, and
    // the accessor is built from this node's pointer.
    NodePtr undoRoot_{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor_{undoRoot_.Get()};
};

TEST_F(CompositorItemTest, NodeChangesGiveCodesAndInvalidations) {
    MenuCore::MenuItemEditor item = NewItem();
    ProbeItem probe(1, compositor_);
    EXPECT_EQ(probe.renderBot, manager_->GetRegistry().GetCurrentBot());
    probe.BindEditors(item, PGCEditor(), true);
    EXPECT_TRUE(probe.observing);
    EXPECT_EQ(probe.attaches, 1);
    // Taking the list also empties it, so whatever binding invalidated is not counted in the first
    // step.
    compositor_->TakeInvalid();

    struct Step {
        double left, top, right, bottom;
        std::vector<int32_t> codes;
        size_t invalidated;
    };
    const double px = 1.0 / 720.0;
    // The rows depend on their order, since each is compared with the rectangle left by the one
    // before. The base is 0.1 * 720 = 72 pixels from the left and 0.2 * 720 = 144 wide. In the
    // fourth row the width grows by 0.9 to 144.9 and still counts as a move only; in the fifth,
    // 144.9 to 145.1 crosses a whole pixel and still gives no code.
    const Step steps[] = {
        {0.1, 0.1, 0.3, 0.2, {}, 0},                          // first placement: nothing
        {0.1, 0.1, 0.3, 0.2, {kNotifyNodeChanged}, 0},        // same pixels
        {0.1 + px, 0.1, 0.3 + px, 0.2, {kNotifyMoved}, 2},    // one pixel right, same size
        {0.1, 0.1, 0.1 + 144.9 * px, 0.2, {kNotifyMoved}, 2}, // back, 144.9 wide
        {0.1, 0.1, 0.1 + 145.1 * px, 0.2, {}, 0},             // 0.2 px wider: not reported
        {0.1, 0.1, 0.1 + 150.0 * px, 0.2, {kNotifyResized}, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.right);
        probe.codes.clear();
        StoreEdges(item, step.left, step.top, step.right, step.bottom);
        probe.OnValuesChanged(nullptr, {});
        EXPECT_EQ(probe.codes, step.codes);
        EXPECT_EQ(compositor_->TakeInvalid().size(), step.invalidated);
    }
    // Huge and NaN bounds neither crash nor report nonsense sizes.
    StoreEdges(item, -1e300, std::nan(""), 1e300, 2.0);
    // Converting NaN or a value like 1e300 to an integer is undefined in C++, so the item has to
    // bound such edges before it makes pixels of them. Only the sizes are checked here, not the
    // codes.
    probe.OnValuesChanged(nullptr, {});
    for (const PixelRect& r : compositor_->TakeInvalid()) {
        EXPECT_GE(r.width, 0);
        EXPECT_GE(r.height, 0);
    }
}

TEST_F(CompositorItemTest, DisabledItemsAreBoundWithoutWatching) {
    MenuCore::MenuItemEditor item = NewItem("Disabled = true;");
    ProbeItem probe(1, compositor_);
    probe.BindEditors(item, PGCEditor(), true);
    // The last argument of BindEditors asked for observing, but the node's Disabled field wins:
    // the item is neither observing nor attached.
    EXPECT_FALSE(probe.observing);
    EXPECT_EQ(probe.attaches, 0);
    EXPECT_FALSE(probe.IsVisible());
    // Without editors there is no node to read, so each query answers false and the layer update
    // returns without a code.
    ProbeItem unbound(2, compositor_);
    EXPECT_FALSE(unbound.IsVisible());
    EXPECT_FALSE(unbound.CheckNotifyID());
    unbound.UpdateLayerRect(kLayerBounds);
    EXPECT_TRUE(unbound.codes.empty());
}

TEST_F(CompositorItemTest, NotifyIdsAndLayerRectangles) {
    MenuCore::MenuItemEditor item = NewItem("notifyID = 7;");
    StoreEdges(item, 0.25, 0.5, 0.5, 0.75);
    ProbeItem probe(1, compositor_);
    probe.BindEditors(item, PGCEditor(), false);
    // Makes 7 the remembered id. The check that follows finds the same number and so neither
    // resets the caches nor invalidates anything.
    probe.RememberNotifyID();
    compositor_->TakeInvalid();
    EXPECT_FALSE(probe.CheckNotifyID());
    EXPECT_EQ(probe.resets, 0);
    EXPECT_TRUE(compositor_->TakeInvalid().empty());

    // With scaling off, a layer update leaves the item alone; the same call reports a resize once
    // the switch is on.
    probe.SetScalingSwitch(false);
    probe.UpdateLayerRect(kLayerBounds);
    EXPECT_TRUE(probe.codes.empty());
    probe.SetScalingSwitch(true);
    probe.UpdateLayerRect(kLayerBounds);
    EXPECT_EQ(probe.codes, std::vector<int32_t>{kNotifyResized});
    // Left 0.25 * 720 = 180, top 0.5 * 480 = 240, width 0.25 * 720 = 180 and height 0.25 * 480 =
    // 120.
    EXPECT_EQ(probe.GetPixelRectInt(), (PixelRect{180, 240, 180, 120}));
    probe.codes.clear();
    probe.UpdateLayerRect(kLayerBounds); // unchanged: nothing
    EXPECT_TRUE(probe.codes.empty());
    // The given canvas size replaces the compositor's own, so at 360 x 240 each number is half of
    // the one before.
    probe.UpdateLayerRectForCanvas(kLayerBounds, 360.0, 240.0);
    EXPECT_EQ(probe.GetPixelRectInt(), (PixelRect{90, 120, 90, 60}));
    EXPECT_EQ(probe.codes, std::vector<int32_t>{kNotifyResized});

    item.SetNotifyID(8);
    compositor_->TakeInvalid();
    // The node now holds 8 against the remembered 7. The check resets the caches, invalidates one
    // rectangle and remembers 8, which is why asking again gives false.
    EXPECT_TRUE(probe.CheckNotifyID());
    EXPECT_EQ(probe.resets, 1);
    EXPECT_EQ(compositor_->TakeInvalid().size(), 1u);
    EXPECT_FALSE(probe.CheckNotifyID());
}

TEST_F(CompositorItemTest, SettersInvalidateEvenWithTheSameValue) {
    MenuCore::MenuItemEditor item = NewItem("notifyID = 3;");
    ProbeItem probe(1, compositor_);
    probe.BindEditors(item, PGCEditor(), false);
    // Set by hand so that the setters have a real area to invalidate without a layer update.
    probe.pixelRect = FloatRect{10.0f, 10.0f, 20.0f, 20.0f};
    compositor_->TakeInvalid();
    probe.SetContentSwitch(false);
    probe.SetContentSwitch(false);
    probe.SetVisibleSwitch(true);
    probe.SetButtonState(0);
    probe.SetFrameSwitch(false);
    // Five calls give five rectangles: a repeated value is not skipped, and equal rectangles are
    // not merged.
    EXPECT_EQ(compositor_->TakeInvalid().size(), 5u);
    // The drop-shadow switch also turns the node's shadow layer on, counting notifyID up once.
    probe.SetDropShadowSwitch(true);
    EXPECT_TRUE(item.IsShadowLayerOn());
    EXPECT_EQ(item.GetNotifyID(), 4u);
    // The shadow layer is already on, so the node is not changed again and notifyID stays at 4.
    probe.SetDropShadowSwitch(true);
    EXPECT_EQ(item.GetNotifyID(), 4u);
    EXPECT_TRUE(probe.dropShadowSwitch);
}

TEST_F(CompositorItemTest, WatchedNodesReachTheItem) {
    MenuCore::MenuItemEditor item = NewItem();
    StoreEdges(item, 0.1, 0.1, 0.2, 0.2);
    ProbeItem probe(1, compositor_);
    probe.BindEditors(item, PGCEditor(), false);
    // Places the item first. A first placement gives no code, so without this call the watched
    // change below would not be reported.
    probe.OnValuesChanged(nullptr, {});
    probe.AddWatch(item);
    ASSERT_EQ(probe.watchList.size(), 1u);
    EXPECT_TRUE(item.IsNotifyRegistered(probe.watchList[0].get()));
    probe.codes.clear();
    // Calls the watcher directly, as the tree would, to show that it passes the change on to the
    // item. The pixels are unchanged, hence the plain node-changed code.
    probe.watchList[0]->OnValueChanged(&item, {"Label"});
    EXPECT_EQ(probe.codes, std::vector<int32_t>{kNotifyNodeChanged});
    probe.ClearWatch();
    EXPECT_TRUE(probe.watchList.empty());
}

} // namespace
