// Menu item operations: features and visibility, the change counter, selection, locked items, the text
// layer and its font face under one undo step, and the stream references an item counts.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <typeinfo>

#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

// A dynamic menu parsed from text whose edits go to an undo log.
class MenuItemOps : public ::testing::Test {
protected:
    // The parsed tree belongs to the fixture's menu pointer, and the returned editor works on that
    // tree. Loading again replaces the pointer, so the tests stop using earlier editors once they
    // load another menu. The undo accessor is not replaced: changes recorded in one menu still
    // count after the next load.
    MenuCore::MenuEditor Load(const char* text) {
        std::istringstream in(text);
        menu = NodePtr(ParseAVTreeText(in));
        return MenuCore::MenuEditor(
            EditorLocator{menu->AsMultiNode(), menu->AsMultiNode(), accessor, nullptr});
    }
    // Wraps the body in a list of one item and returns the item at index 0. An empty body gives a
    // bare item with no fields stored.
    MenuCore::MenuItemEditor LoadItem(const char* itemBody) {
        const std::string text = std::string("Menu = { MenuItems = [ AMenuItem = { ") + itemBody + " } ]; }";
        return Load(text.c_str()).GetMenuItem(0);
    }
    // Prints the whole tree, so comparing two results also reveals nodes that were added, not just
    // values that changed.
    std::string Text() const {
        std::ostringstream out;
        out << *menu;
        return out.str();
    }
    // Parsing records nothing, so a test that has only loaded and read a menu sees 0 here.
    uint32_t Changes() const { return accessor.GetLog().Changes().Count(); }

    NodePtr menu;
    // Must stay declared before accessor: members are initialized in declaration order, and
    // accessor takes this node's pointer in its initializer.
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(MenuItemOps, NewItemHasNoFeaturesAndReadingCreatesNothing) {
    MenuCore::MenuItemEditor item = LoadItem("");
    const std::string before = Text();
    EXPECT_EQ(item.GetFeatureFlags(), 0u);
    EXPECT_FALSE(item.IsShown());
    EXPECT_FALSE(item.HasCommands());
    EXPECT_FALSE(item.HasGroupedItems());
    EXPECT_FALSE(item.IsImageLayerOn() || item.IsShadowLayerOn() || item.IsSubpictureLayerOn() ||
                 item.IsTextLayerOn() || item.IsThumbLayerOn());
    EXPECT_TRUE(item.GetText().empty());
    EXPECT_EQ(item.GetButtonNumber(), MenuCore::kNoButtonNumber);
    EXPECT_EQ(item.GetExtent(), PixelRect{});
    // The text comparison would show a default node created by a getter even if it never reached
    // the undo log, which the count below could not.
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Changes(), 0u);
}

struct ItemFeatureRow {
    const char* body;
    uint32_t flags;
    bool shown;
};

TEST_F(MenuItemOps, FeatureFlagsNameTheLayersThatAreOn) {
    // The single-layer rows fix the bits: grouped items 1, image 4, shadow 8, subpicture 16,
    // thumbnail 64. In the first row 38 = 2 + 4 + 32, so commands and text share out 2 and 32. An
    // empty Commands list adds no bit, and Disabled hides an item without clearing its image bit.
    const ItemFeatureRow rows[] = {
        {"HLILayer = { Commands = [ Acmd = { } ]; }; ImageLayer = { On = true; }; TextLayer = { On = true; "
         "};",
         38, true},
        {"GroupedItems = [ Aitem = { } ];", 1, false},
        {"HLILayer = { Commands = [ ]; }; ShadowLayer = { On = true; };", 8, false}, // shadow alone: hidden
        {"SubpictureLayer = { On = true; };", 16, true},
        {"ThumbLayer = { On = true; };", 64, true},
        {"Disabled = true; ImageLayer = { On = true; };", 4, false},
        {"ImageLayer = { On = false; };", 0, false},
    };
    for (const ItemFeatureRow& row : rows) {
        SCOPED_TRACE(row.body);
        MenuCore::MenuItemEditor item = LoadItem(row.body);
        EXPECT_EQ(item.GetFeatureFlags(), row.flags);
        EXPECT_EQ(item.IsShown(), row.shown);
    }
    MenuCore::MenuItemEditor button = LoadItem(rows[0].body);
    // The argument is a mask and the result is the number of the item's bits inside it. With flags
    // 38, mask 36 (4 + 32) matches two, and the full mask matches 2, 4 and 32.
    EXPECT_EQ(button.CountFeatures(36), 2u);
    EXPECT_EQ(button.CountFeatures(0), 0u);
    EXPECT_EQ(button.CountFeatures(0xFFFFFFFFu), 3u);
    EXPECT_TRUE(MenuCore::MenuItemEditor::HasHLIMenuItem()(button));
    // This predicate accepts even a bare item, while the command predicate below rejects the same
    // one.
    EXPECT_TRUE(MenuCore::HasSomething()(LoadItem("")));
    EXPECT_FALSE(MenuCore::MenuItemEditor::HasHLIMenuItem()(LoadItem("")));
}

TEST_F(MenuItemOps, TextIsHiddenWhileTheTextLayerIsOffButStillWritten) {
    MenuCore::MenuItemEditor item = LoadItem(R"(TextLayer = { Text = "Play"; UserEdited = true; };)");
    // The item's getters answer as if nothing were stored while the layer is off, although the
    // tree holds "Play" and UserEdited.
    EXPECT_TRUE(item.GetText().empty());
    EXPECT_FALSE(item.IsTextUserEdited());
    EXPECT_TRUE(item.SetText(u"Chapters"));
    MenuCore::TextLayerEditor layer;
    // GetTextLayer binds the editor passed in, so layer can be used afterwards. Reading through it
    // skips the on/off check and shows that SetText did write.
    EXPECT_EQ(item.GetTextLayer(layer).GetText(), u"Chapters");
    layer.SetOn(true);
    EXPECT_EQ(item.GetText(), u"Chapters");
    EXPECT_TRUE(item.IsTextUserEdited());
}

// Each setter is called twice with the same value; the repeat leaves the counter alone. Locking
// does not advance it even when the lock really changes.
TEST_F(MenuItemOps, ChangeCounterCountsRealChangesOnly) {
    MenuCore::MenuItemEditor item = LoadItem("ImageLayer = { On = true; };");
    item.SetSelected(true);
    item.SetSelected(true);
    EXPECT_EQ(item.GetNotifyID(), 1u);
    item.SetDisabled(true);
    item.SetDisabled(true);
    EXPECT_EQ(item.GetNotifyID(), 2u);
    item.SetShadowLayerOn(true);
    item.SetShadowLayerOn(true);
    EXPECT_EQ(item.GetNotifyID(), 3u);
    item.SetLocked(true);
    EXPECT_EQ(item.GetNotifyID(), 3u);
}

TEST_F(MenuItemOps, DisablingCountsBeforeItWritesSelectingAfter) {
    // A counter stored as text cannot be read: the step that reads it first fails first.
    MenuCore::MenuItemEditor item = LoadItem(R"(notifyID = "x"; ImageLayer = { On = true; };)");
    EXPECT_THROW(item.SetDisabled(true), std::bad_cast);
    EXPECT_FALSE(item.GetDisabled()); // the counter came first: nothing written
    // The exception does not undo the write, so the item stays selected although its change was
    // never counted.
    EXPECT_THROW(item.SetSelected(true), std::bad_cast);
    EXPECT_TRUE(item.GetSelected()); // written before the counter
}

TEST_F(MenuItemOps, SelectLeavesOneSelectedShownItem) {
    MenuCore::MenuEditor editor = Load(R"(Menu = { MenuItems = [
        AMenuItem = { selected = true; ImageLayer = { On = true; }; },
        BMenuItem = { selected = true; TextLayer = { On = true; }; },
        CMenuItem = { selected = true; Disabled = true; ImageLayer = { On = true; }; },
        DMenuItem = { ThumbLayer = { On = true; }; }
    ]; })");
    // Selecting D clears A and B, which are shown. C has its image on but is disabled, so it is
    // not shown and is passed over, which also keeps its counter at 0.
    editor.GetMenuItem(3).Select();
    EXPECT_FALSE(editor.GetMenuItem(0).GetSelected());
    EXPECT_FALSE(editor.GetMenuItem(1).GetSelected());
    EXPECT_TRUE(editor.GetMenuItem(2).GetSelected()); // not shown: untouched
    EXPECT_TRUE(editor.GetMenuItem(3).GetSelected());
    EXPECT_EQ(editor.GetMenuItem(0).GetNotifyID(), 1u);
    EXPECT_EQ(editor.GetMenuItem(2).GetNotifyID(), 0u);
    // Selecting the selected item again changes nothing.
    const uint32_t changes = Changes();
    editor.GetMenuItem(3).Select();
    EXPECT_EQ(Changes(), changes);
    // A grouped item selects among its own list only.
    EXPECT_TRUE(editor.GetMenuItem(3).GetMenu().IsSameNode(editor));
    EXPECT_EQ(editor.GetMenuItem(3).GetParentArray().GetCount(), 4u);
}

TEST_F(MenuItemOps, GroupedItemsSelectWithinTheirGroup) {
    MenuCore::MenuEditor editor = Load(R"(Menu = { MenuItems = [
        AMenuItem = { selected = true; ImageLayer = { On = true; }; GroupedItems = [
            Aitem = { selected = true; ImageLayer = { On = true; }; },
            Bitem = { ImageLayer = { On = true; }; } ]; }
    ]; })");
    MenuCore::MenuItemArray group = editor.GetMenuItem(0).GetGroupedItems();
    MenuCore::MenuItemEditor second = group.GetAt(1);
    // A grouped item has no menu to reach, so Select has to work from the item's parent array.
    EXPECT_FALSE(second.GetMenu().IsValid());
    second.Select();
    EXPECT_FALSE(group.GetAt(0).GetSelected());
    EXPECT_TRUE(second.GetSelected());
    EXPECT_TRUE(editor.GetMenuItem(0).GetSelected()); // the top-level list is not touched
}

TEST_F(MenuItemOps, LockedItemRefusesTextAndGeometryChanges) {
    MenuCore::MenuItemEditor item = LoadItem(R"(locked = true; TextLayer = { On = true; Text = "Play"; };)");
    const std::string before = Text();
    EXPECT_FALSE(item.SetText(u"Stop"));
    EXPECT_FALSE(item.SetTextAlignment(2, false));
    EXPECT_FALSE(item.SetTextFace("Courier"));
    // The mask decides which fields of the record are written. Only the size is flagged here, so
    // once the item is unlocked the size becomes 30 and the face keeps its default.
    MenuCore::FontRecord font;
    font.size = 30;
    font.mask = MenuCore::kFontSetSize;
    EXPECT_FALSE(item.SetTextFont(font));
    // No result is checked for this setter; the unchanged text and the zero change count below
    // show that it was refused too.
    item.SetTextUserEdited(true);
    EXPECT_FALSE(item.SetBounds(DoubleRect{0.1, 0.1, 0.1, 0.1}));
    EXPECT_FALSE(item.SetPixelBounds(PixelRect{1, 1, 10, 10}));
    EXPECT_FALSE(item.SetPixelBounds(PixelRect{1, 1, 10, 10}, PixelRect{0, 0, 100, 100}));
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Changes(), 0u);
    // Forced, the alignment is written.
    EXPECT_TRUE(item.SetTextAlignment(2, true));
    EXPECT_EQ(item.GetTextAlignment(), 2u);
    // Unlocked, the setters work.
    item.SetLocked(false);
    EXPECT_TRUE(item.SetText(u"Stop"));
    EXPECT_EQ(item.GetText(), u"Stop");
    EXPECT_TRUE(item.SetTextFont(font));
    MenuCore::TextLayerEditor layer;
    MenuCore::FontEditor written;
    EXPECT_EQ(item.GetTextLayer(layer).GetFont(written).GetSize(), 30u);
    EXPECT_EQ(written.GetFace(), "Arial"); // not in the mask
}

TEST_F(MenuItemOps, SetTextFaceIsOneUndoStepOfCode67) {
    MenuCore::MenuItemEditor item = LoadItem("TextLayer = { On = true; };");
    const std::string before = Text();
    ASSERT_TRUE(item.SetTextFace("Courier"));
    EXPECT_EQ(item.GetTextFace(), "Courier");
    const AVUndoAccessor log = accessor.GetLog();
    // However many tree changes the new face needs, they must form a single action, so that one
    // Undo restores the exact earlier text, including any nodes added on the way.
    ASSERT_EQ(log.Actions().Count(), 1u);
    EXPECT_EQ(log.Actions().Last().GetType(), MenuCore::kUndoSetTextFace);
    EXPECT_EQ(MenuCore::kUndoSetTextFace, 67u);
    accessor.Undo(menu.Get(), false);
    EXPECT_EQ(Text(), before);
}

TEST_F(MenuItemOps, StreamRefsCountOnlyLiveNonEmptyReferences) {
    // Each reference is dead for a different reason: the image's name is empty, the subpicture
    // layer is off, and the alpha mask is off although its thumbnail layer is on. Remapping skips
    // all three, even with an entry for the empty name, so no change is recorded.
    MenuCore::MenuItemEditor item = LoadItem(R"(
        ImageLayer = { On = true; Stream = { SFRef = ""; }; };
        SubpictureLayer = { On = false; Stream = { SFRef = "Asf"; }; };
        ThumbLayer = { On = true; AlphaMask = { On = false; Stream = { SFRef = "Bsf"; }; }; };)");
    std::set<std::string> refs;
    item.CollectStreamRefs(&refs);
    EXPECT_TRUE(refs.empty());
    item.CollectStreamRefs(nullptr); // nothing to fill: nothing happens
    item.RemapStreamRefs({{"Asf", "Csf"}, {"Bsf", "Dsf"}, {"", "Esf"}});
    EXPECT_EQ(Changes(), 0u);

    MenuCore::MenuItemEditor live = LoadItem(R"(
        ImageLayer = { On = true; Stream = { SFRef = "Asf"; }; };
        SubpictureLayer = { On = true; Stream = { SFRef = "Asf"; }; };
        ThumbLayer = { On = true; AlphaMask = { On = true; Stream = { SFRef = "Bsf"; }; }; };)");
    live.CollectStreamRefs(&refs);
    // Image and subpicture both name "Asf", which the set holds once. Remapping only "Bsf" then
    // has to leave both of them as they were.
    EXPECT_EQ(refs, (std::set<std::string>{"Asf", "Bsf"}));
    live.RemapStreamRefs({{"Bsf", "Dsf"}});
    // Emptied first so that "Bsf" from the earlier call cannot linger and hide the result of the
    // remap.
    refs.clear();
    live.CollectStreamRefs(&refs);
    EXPECT_EQ(refs, (std::set<std::string>{"Asf", "Dsf"}));
    MenuCore::ThumbLayerEditor thumb;
    EXPECT_TRUE(live.GetThumbLayer(thumb).IsAlphaMaskOn());
}

TEST_F(MenuItemOps, UnboundItemRaisesTheEditorError) {
    // A default-constructed editor is bound to no node. Flag reads, setters and geometry must all
    // raise the same exception type instead of returning defaults.
    MenuCore::MenuItemEditor item;
    EXPECT_THROW(item.IsShown(), BadEditorExcept);
    EXPECT_THROW(item.SetSelected(true), BadEditorExcept);
    EXPECT_THROW(item.GetPixelBounds(), BadEditorExcept);
}

} // namespace
