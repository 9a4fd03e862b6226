// Menu operations: adding items and the background, button ranges, sorting, counting, deleting and
// renumbering, look-up by label, and the undo steps that keep or roll back each operation.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

// A button item named `name`: commands, an image layer on, and a "ButtonNumber" (text as given, so
// a quoted value stores a text). `extra` goes into the item.
std::string OpsButton(const std::string& name, const std::string& number, const std::string& extra = "") {
    return name + " = { " + extra + " HLILayer = { ButtonNumber = " + number +
           "; Commands = [ Acmd = { } ]; }; ImageLayer = { On = true; }; }";
}

std::string OpsMenuText(const std::vector<std::string>& items, const std::string& menuFields = "") {
    std::string text = "Menu = { " + menuFields + " MenuItems = [ ";
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + items[i];
    return text + " ]; }";
}

// Sets the menu frame for one test and restores it; a dynamic menu edited through an undo log.
class MenuOps : public ::testing::Test {
protected:
    void SetUp() override {
        savedFrame = GetDefaultFrameRect();
        SetDefaultFrameRect(PixelRect{0, 0, 720, 480});
    }
    void TearDown() override { SetDefaultFrameRect(savedFrame); }

    MenuCore::MenuEditor Load(const std::string& text) {
        std::istringstream in(text);
        menu = NodePtr(ParseAVTreeText(in));
        return Editor();
    }
    MenuCore::MenuEditor Editor() {
        return MenuCore::MenuEditor(
            EditorLocator{menu->AsMultiNode(), menu->AsMultiNode(), accessor, nullptr});
    }
    std::string Text() const {
        std::ostringstream out;
        out << *menu;
        return out.str();
    }
    uint32_t Changes() const { return accessor.GetLog().Changes().Count(); }
    uint32_t Actions() const { return accessor.GetLog().Actions().Count(); }
    uint32_t LastActionType() const { return accessor.GetLog().Actions().Last().GetType(); }
    std::vector<std::string> Names(MenuCore::MenuItemArray items) const {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < items.GetCount(); ++i) names.push_back(items.GetAt(i).GetName());
        return names;
    }
    std::vector<uint32_t> Numbers(MenuCore::MenuItemArray items) const {
        std::vector<uint32_t> numbers;
        for (uint32_t i = 0; i < items.GetCount(); ++i) numbers.push_back(items.GetAt(i).GetButtonNumber());
        return numbers;
    }

    PixelRect savedFrame;
    NodePtr menu;
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(MenuOps, AddMenuItemGivesASelectedItemAtItsPlaceAsOneUndoStep) {
    MenuCore::MenuEditor editor =
        Load(OpsMenuText({"Old = { selected = true; ImageLayer = { On = true; }; }"}));
    const std::string before = Text();
    MenuCore::MenuItemEditor item = editor.AddMenuItem(PixelRect{0, 0, 0, 0}, false);
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{0, 0, 32, 32}));
    EXPECT_TRUE(item.GetSelected());
    EXPECT_FALSE(editor.GetMenuItem(0).GetSelected());
    EXPECT_EQ(editor.GetMenuItemCount(), 2u);
    ASSERT_EQ(Actions(), 1u);
    EXPECT_EQ(LastActionType(), 33u);
    accessor.Undo(menu.Get(), false);
    // Everything is back but the name counter, which never goes back.
    menu->AsMultiNode()->RemoveChild("uniqueCounts");
    EXPECT_EQ(Text(), before);

    // A rectangle with a size of 0 x 1 is stored as it is and reads back at the minimum size.
    MenuCore::MenuItemEditor thin = editor.AddMenuItem(PixelRect{0, 0, 0, 1}, false);
    EXPECT_DOUBLE_EQ(thin.GetBounds().height, 1.0 / 480.0);
    EXPECT_EQ(thin.GetPixelBounds(), (PixelRect{0, 0, 6, 6}));
}

TEST_F(MenuOps, AddMenuItemWithShadowCopiesTheMenuDefaults) {
    MenuCore::MenuEditor editor =
        Load("Menu = { Defaults = { Shadow = { Blur = 3.0; Distance = 0.25; }; }; }");
    MenuCore::MenuItemEditor item = editor.AddMenuItem(PixelRect{10, 10, 50, 50}, true);
    EXPECT_TRUE(item.IsShadowLayerOn());
    const AVTreeBase::ConstChildIterator blur =
        menu->AsMultiNode()->FindConstPath("MenuItems/AMenuItem/ShadowLayer/Parameters/Blur");
    ASSERT_TRUE(blur.IsValid());
    EXPECT_EQ(
        FieldKey::Get<double>(
            MenuCore::ShadowKeys::Blur,
            *menu->AsMultiNode()->FindConstPath("MenuItems/AMenuItem/ShadowLayer/Parameters").AsMultiNode()),
        3.0);
    EXPECT_EQ(Actions(), 1u);
}

TEST_F(MenuOps, BackgroundItemCoversTheFrameLockedAndIsSkippedBySelectAll) {
    MenuCore::MenuEditor editor = Load("Menu = { }");
    ASSERT_TRUE(editor.AddBackgroundItem());
    MenuCore::MenuItemEditor background = editor.GetMenuItem(0);
    EXPECT_EQ(background.GetPixelBounds(), (PixelRect{0, 0, 720, 480}));
    EXPECT_TRUE(background.GetLocked());
    EXPECT_FALSE(background.GetSelected());
    MenuCore::ImageLayerEditor image;
    background.GetImageLayer(image).SetOn(true); // shown, and still skipped
    for (int i = 0; i < 2; ++i) {
        MenuCore::MenuItemEditor item = editor.AddMenuItem(PixelRect{100, 100, 40, 40}, false);
        item.GetImageLayer(image).SetOn(true);
    }
    editor.SetAllSelected(true);
    EXPECT_FALSE(editor.GetMenuItem(0).GetSelected());
    EXPECT_TRUE(editor.GetMenuItem(1).GetSelected());
    EXPECT_TRUE(editor.GetMenuItem(2).GetSelected());
    editor.SetAllSelected(false);
    EXPECT_FALSE(editor.GetMenuItem(2).GetSelected());
}

TEST_F(MenuOps, ScaledItemOfTheProjectPictureSizeFillsThePalFrame) {
    SetDefaultFrameRect(PixelRect{0, 0, 720, 576});
    // A project root with a PAL overview holding the menu.
    std::istringstream in("DR = { overview = { isNTSC = false; }; menu = { }; }");
    NodePtr root(ParseAVTreeText(in));
    AVTreeMultiNode* menuNode = root->AsMultiNode()->GetChild("menu").AsMultiNode();
    ASSERT_NE(menuNode, nullptr);
    MenuCore::MenuEditor pal(EditorLocator{menuNode, root->AsMultiNode(), AVUndoAccessor(), nullptr});
    MenuCore::MenuItemEditor item = pal.AddMenuItemScaled(PixelRect{0, 0, 1, 1}, PixelSize{720, 576}, false);
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{0, 0, 720, 576}));
    // A half-size picture at (360, 288) fills the bottom right quarter.
    item = pal.AddMenuItemScaled(PixelRect{360, 288, 1, 1}, PixelSize{360, 288}, false);
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{360, 288, 360, 288}));

    // An NTSC project's full picture also fills the frame, whatever its height.
    MenuCore::MenuEditor ntsc = Load("Menu = { }");
    item = ntsc.AddMenuItemScaled(PixelRect{0, 0, 0, 0}, PixelSize{720, 480}, false);
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{0, 0, 720, 576}));
    EXPECT_EQ(LastActionType(), 33u);
}

struct OpsRangeRow {
    const char* name;
    std::vector<std::string> items;
    bool consecutive;
    uint32_t first, last;
};

TEST_F(MenuOps, ButtonNumberRangeTellsWhetherTheNumbersRunOnAndLeavesTheMenuAlone) {
    const OpsRangeRow rows[] = {
        {"3 1 2", {OpsButton("A", "3"), OpsButton("B", "1"), OpsButton("C", "2")}, true, 1, 3},
        {"1 2 4", {OpsButton("A", "1"), OpsButton("B", "2"), OpsButton("C", "4")}, false, 1, 2},
        {"1 256", {OpsButton("A", "1"), OpsButton("B", "256")}, true, 1, 1},
        {"none", {"A = { ImageLayer = { On = true; }; }"}, true, 0, 0},
        {"disabled top level", {OpsButton("A", "1"), OpsButton("B", "2", "Disabled = true;")}, true, 1, 1},
        {"disabled in a group",
         {OpsButton("A", "1"), "G = { GroupedItems = [ " + OpsButton("Ba", "2", "Disabled = true;") + ", " +
                                   OpsButton("Bb", "3") + " ]; }"},
         true,
         1,
         3},
    };
    for (const OpsRangeRow& row : rows) {
        SCOPED_TRACE(row.name);
        MenuCore::MenuEditor editor = Load(OpsMenuText(row.items));
        const std::string before = Text();
        NodePtr scratchNode(new AVTreeArray(InternName("scratch")));
        MenuCore::MenuItemArray scratch(
            EditorLocator{scratchNode->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
        bool consecutive = false;
        uint32_t first = 99, last = 99;
        editor.GetButtonNumberRange(scratch, consecutive, first, last);
        EXPECT_EQ(consecutive, row.consecutive);
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(last, row.last);
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(Changes(), 0u);
    }
}

TEST_F(MenuOps, SortByButtonNumberIsStable) {
    MenuCore::MenuEditor editor = Load(
        OpsMenuText({OpsButton("A", "2"), OpsButton("B", "256"), OpsButton("C", "1"), OpsButton("D", "2")}));
    MenuCore::MenuItemArray items = editor.GetMenuItems();
    items.SortByButtonNumber();
    EXPECT_EQ(Numbers(items), (std::vector<uint32_t>{1, 2, 2, 256}));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"C", "A", "D", "B"}));
    EXPECT_EQ(Changes(), 2u); // two recorded moves: C to the front, then D before B
}

TEST_F(MenuOps, DeleteSelectedButtonsKeepsLockedItemsAndRenumbers) {
    MenuCore::MenuEditor editor =
        Load(OpsMenuText({"Bg = { locked = true; selected = true; ImageLayer = { On = true; }; }",
                          OpsButton("A", "1"), OpsButton("B", "2", "selected = true;"), OpsButton("C", "3"),
                          OpsButton("L", "4", "selected = true; locked = true;")}));
    editor.GetMenuItems().DeleteSelectedButtons();
    EXPECT_EQ(Names(editor.GetMenuItems()), (std::vector<std::string>{"Bg", "A", "C", "L"}));
    EXPECT_EQ(Numbers(editor.GetMenuItems()), (std::vector<uint32_t>{256, 1, 2, 3}));
    ASSERT_EQ(Actions(), 1u);
    EXPECT_EQ(LastActionType(), 35u);
}

TEST_F(MenuOps, DeleteSelectedButtonsRollsBackWhenANumberIsText) {
    MenuCore::MenuEditor editor = Load(OpsMenuText(
        {OpsButton("A", "1"), OpsButton("B", "2", "selected = true;"), OpsButton("C", "\"three\"")}));
    const std::string before = Text();
    // The text number cannot be read as a number: the tree's bad cast.
    EXPECT_THROW(editor.GetMenuItems().DeleteSelectedButtons(), std::bad_cast);
    EXPECT_EQ(Text(), before); // B is back
    EXPECT_EQ(Actions(), 0u);
}

TEST_F(MenuOps, CountButtonsCountsDisabledButtonsRecursiveCountDoesNot) {
    MenuCore::MenuEditor editor = Load(
        OpsMenuText({OpsButton("A", "1", "Disabled = true;"), OpsButton("B", "2"),
                     "G = { GroupedItems = [ " + OpsButton("Ga", "3") + ", " + OpsButton("Gb", "4") + " ]; }",
                     "T = { TextLayer = { On = true; }; }"}));
    MenuCore::MenuItemArray items = editor.GetMenuItems();
    EXPECT_EQ(items.CountButtons(), 2u);
    EXPECT_EQ(items.CountButtonsRecursive(), 3u);
    std::vector<std::string> buttons;
    for (auto it = items.ButtonsBegin(); !(it == items.ButtonsEnd()); ++it)
        buttons.push_back((*it).GetName());
    EXPECT_EQ(buttons, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(editor.GetHighestButtonNumber(), 4u);
    EXPECT_EQ(editor.FindButton(3).GetName(), "Ga");
    EXPECT_FALSE(editor.FindButton(1).IsValid()); // disabled
    EXPECT_EQ(editor.FindButton(256).GetName(), "T");
}

TEST_F(MenuOps, RenumberButtonsKeepsTheLowestNumber) {
    MenuCore::MenuEditor editor = Load(
        OpsMenuText({OpsButton("A", "5"), OpsButton("B", "9"), OpsButton("C", "7"), OpsButton("D", "256")}));
    editor.RenumberButtons();
    EXPECT_EQ(Numbers(editor.GetMenuItems()), (std::vector<uint32_t>{5, 7, 6, 256}));
}

TEST_F(MenuOps, ItemsAreFoundByLabelIgnoringCase) {
    MenuCore::MenuEditor editor =
        Load(OpsMenuText({"A = { Label = \"Play\"; }",
                          "B = { Label = \"Chapters\"; GroupedItems = [ C = { Label = \"Deep\"; } ]; }"}));
    EXPECT_TRUE(editor.HasItemWithLabel("chapters"));
    EXPECT_EQ(editor.GetItemByLabel("PLAY").GetName(), "A");
    EXPECT_FALSE(editor.HasItemWithLabel("Deep")); // grouped items are not searched
    try {
        editor.GetItemByLabel("Deep");
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -19024);
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_NE(std::string(error.what()).find("Internal Software Error"), std::string::npos)
            << error.what();
    }
}

TEST_F(MenuOps, SetBackgroundShowsTheStreamAsOneUndoStep) {
    MenuCore::MenuEditor editor = Load(OpsMenuText({"Bg = { locked = true; notifyID = 4; }"}));
    ASSERT_TRUE(editor.SetBackground("Asf", 3, 1.5, false));
    MenuCore::MenuItemEditor background = editor.GetMenuItem(0);
    EXPECT_EQ(background.GetPixelBounds(), (PixelRect{0, 0, 720, 480}));
    EXPECT_TRUE(background.IsImageLayerOn());
    EXPECT_EQ(background.GetNotifyID(), 5u);
    std::set<std::string> refs;
    editor.CollectStreamRefs(&refs);
    EXPECT_EQ(refs, (std::set<std::string>{"Asf"}));
    MenuCore::ThumbLayerEditor thumb;
    EXPECT_EQ(background.GetThumbLayer(thumb).GetStreamPos(), 1.5);
    EXPECT_EQ(background.GetImagePixelRect(GetDefaultFrameRect()), (PixelRect{0, 0, 720, 480}));
    ASSERT_EQ(Actions(), 1u);
    EXPECT_EQ(LastActionType(), 24u);
}

TEST_F(MenuOps, SetBackgroundRefusesOrFailsWithoutChangingAnything) {
    // A locked menu, not forced.
    MenuCore::MenuEditor editor = Load(OpsMenuText({"Bg = { }"}, "locked = true;"));
    std::string before = Text();
    EXPECT_FALSE(editor.SetBackground("Asf", 1, 0.0, false));
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Changes(), 0u);
    EXPECT_TRUE(editor.SetBackground("Asf", 1, 0.0, true));

    // A menu without items, with and without an item array.
    for (const char* text : {"Menu = { }", "Menu = { MenuItems = [ ]; }"}) {
        editor = Load(text);
        before = Text();
        try {
            editor.SetBackground("Asf", 1, 0.0, false);
            ADD_FAILURE() << "no exception";
        } catch (const BadEditorExcept& error) {
            EXPECT_STREQ(error.what(), "Use of invalid editor : Not multi-node in container.");
        }
        EXPECT_EQ(Text(), before);
    }

    // A counter stored as text fails the last step: everything before it is rolled back.
    editor = Load(OpsMenuText({"Bg = { notifyID = \"x\"; }"}));
    before = Text();
    const uint32_t actions = Actions();
    EXPECT_THROW(editor.SetBackground("Asf", 1, 0.0, false), std::bad_cast);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Actions(), actions);
}

TEST_F(MenuOps, MotionSwitchesOfBackgroundAndThumbnails) {
    MenuCore::MenuEditor editor =
        Load(OpsMenuText({"Bg = { ImageLayer = { On = true; }; }", "A = { ThumbLayer = { On = true; }; }",
                          "B = { ThumbLayer = { }; }"}));
    EXPECT_FALSE(editor.IsMotionMenu());
    editor.SetBackgroundMotion(true);
    EXPECT_TRUE(editor.IsBackgroundMotion());
    editor.SetBackgroundMotion(false);
    editor.SetMotionThumbs(true);
    EXPECT_TRUE(editor.HasMotionThumbs());
    EXPECT_TRUE(editor.IsMotionMenu());
    EXPECT_EQ(menu->AsMultiNode()->FindConstPath("MenuItems/B/ThumbLayer/IsMotion").IsValid(), false);
}

TEST_F(MenuOps, GroupsNestedTenThousandDeepAreWalkedWithoutRecursion) {
    MenuCore::MenuEditor editor = Load("Menu = { MenuItems = [ Top = { } ]; }");
    AVTree* item = AVTree::GetChildTreeAt(*menu->AsMultiNode()->GetChild("MenuItems").AsMultiNode(), 0);
    for (int depth = 0; depth < 10000; ++depth)
        item = item->NewChildArray("GroupedItems")->NewChildTree("Ditem");
    AVTree* layer = item->NewChildTree("HLILayer");
    layer->AddChild(new AVTreeLeaf(InternName("ButtonNumber"), uint32_t{1}));
    layer->NewChildArray("Commands")->NewChildTree("Acmd");

    MenuCore::MenuItemArray items = editor.GetMenuItems();
    EXPECT_EQ(items.CountButtonsRecursive(), 1u);
    EXPECT_EQ(items.GetHighestButtonNumber(), 1u);
    EXPECT_TRUE(editor.FindButton(1).IsValid());
    NodePtr scratchNode(new AVTreeArray(InternName("scratch")));
    MenuCore::MenuItemArray scratch(
        EditorLocator{scratchNode->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    bool consecutive = false;
    uint32_t first = 0, last = 0;
    editor.GetButtonNumberRange(scratch, consecutive, first, last);
    EXPECT_TRUE(consecutive);
    EXPECT_EQ(first, 1u);
    editor.RenumberButtons();
    EXPECT_EQ(editor.FindButton(1).GetFeatureFlags(), MenuCore::kFeatureCommands);
}

} // namespace

namespace {

// The same operations on a menu bound to its key tables, as a project read from a file holds it.
TEST_F(MenuOps, OperationsWorkOnABoundMenu) {
    Load(OpsMenuText({"Bg = { locked = true; ImageLayer = { On = true; }; }", OpsButton("A", "2"),
                      OpsButton("B", "3", "selected = true;"), OpsButton("C", "4")}));
    MenuCore::MenuEditorBase::kSchema.BindSchema(menu->AsMultiNode(), 10);
    // A bound menu has no key for the name counters: no document root.
    MenuCore::MenuEditor editor(EditorLocator{menu->AsMultiNode(), nullptr, accessor, nullptr});
    ASSERT_TRUE(menu->AsMultiNode()->HasStaticContainer());

    NodePtr scratchNode(new AVTreeArray(InternName("scratch")));
    MenuCore::MenuItemArray scratch(
        EditorLocator{scratchNode->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    bool consecutive = false;
    uint32_t first = 0, last = 0;
    editor.GetButtonNumberRange(scratch, consecutive, first, last);
    EXPECT_TRUE(consecutive);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 4u);
    EXPECT_EQ(Changes(), 0u);

    editor.GetMenuItems().DeleteSelectedButtons();
    EXPECT_EQ(Numbers(editor.GetMenuItems()), (std::vector<uint32_t>{256, 1, 2}));
    EXPECT_TRUE(editor.SetBackground("Asf", 1, 0.0, false));
    EXPECT_EQ(editor.GetMenuItem(0).GetNotifyID(), 1u);

    MenuCore::MenuItemEditor item = editor.AddMenuItem(PixelRect{10, 20, 30, 40}, false);
    EXPECT_TRUE(item.GetNode()->HasStaticContainer());
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{10, 20, 30, 40}));
    EXPECT_TRUE(item.GetSelected());
    MenuCore::MenuItemEditor hit;
    int32_t handle = 0;
    MenuCore::ImageLayerEditor image;
    item.GetImageLayer(image).SetOn(true);
    MenuCore::SubRectEditor rect;
    image.GetSubRect(rect).SetRect(0.0, 0.0, 1.0, 1.0);
    ASSERT_TRUE(editor.HitTest(PixelPoint{12, 22}, hit, handle, 0));
    EXPECT_TRUE(hit.IsSameNode(item));
    EXPECT_EQ(handle, MenuCore::kHandleTopLeft);
}

} // namespace
