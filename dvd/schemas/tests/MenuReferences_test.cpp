// Menus: the session-file references of their items' layers collected and renamed, the item and layer
// classes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

// Four items: references in every layer that has one (layers and mask on), an empty reference, a
// grouped item below the third item (not one of the menu's own items), layers without references.
const char* const kMenuText = R"(Menu = {
    isMotionThumb = true;
    MenuItems = [
        AMenuItem = { ImageLayer = { On = true; Stream = { SFRef = "Asf"; StreamID = 3; }; }; SubpictureLayer = { On = true; Stream = { SFRef = "Bsf"; }; }; },
        BMenuItem = { ImageLayer = { On = true; Stream = { SFRef = ""; }; }; ThumbLayer = { On = true; AlphaMask = { On = true; Stream = { SFRef = "Csf"; }; }; }; },
        CMenuItem = { ThumbLayer = { On = true; }; TextLayer = { On = true; }; GroupedItems = [ Aitem = { ImageLayer = { On = true; Stream = { SFRef = "Dsf"; }; }; } ]; },
        DMenuItem = { Label = "last"; ImageLayer = { On = true; Stream = { SFRef = "Asf"; }; }; }
    ];
})";

std::string MenuText(const NodePtr& menu) {
    std::ostringstream out;
    out << *menu;
    return out.str();
}

// The menu plain (as a menu editor sees it under a plain entry) and bound as a read project binds it.
class MenuReferences : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::istringstream in(kMenuText);
        menu = NodePtr(ParseAVTreeText(in));
        if (GetParam()) MenuCore::MenuEditorBase::kSchema.BindSchema(menu->AsMultiNode(), 10);
    }
    MenuCore::MenuEditor Menu() {
        return MenuCore::MenuEditor(
            EditorLocator{menu->AsMultiNode(), menu->AsMultiNode(), accessor, nullptr});
    }
    // The SFRef at the path below the menu; "(none)" when the reference is absent.
    std::string RefAt(const char* path) const {
        const AVTreeBase::ConstChildIterator it = menu->AsMultiNode()->FindConstPath(path);
        if (!it.IsValid() || it.AsMultiNode() == nullptr) return "(none)";
        return FieldKey::Get<std::string>(DravelCore::StreamRefKeys::SFRef, *it.AsMultiNode());
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }

    NodePtr menu;
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_P(MenuReferences, CollectAddsTheNonEmptyReferencesOfTheItemsAndCreatesNothing) {
    const std::string before = MenuText(menu);
    std::set<std::string> names{"Zsf"};
    Menu().CollectStreamRefs(&names);
    EXPECT_EQ(names, (std::set<std::string>{"Asf", "Bsf", "Csf", "Zsf"}));
    EXPECT_EQ(MenuText(menu), before);
    EXPECT_EQ(ChangeCount(), 0u);
}

TEST_P(MenuReferences, RenameRewritesTheMappedReferencesOnly) {
    const std::map<std::string, std::string> renames{
        {"Asf", "Xsf"}, {"Csf", "Ysf"}, {"Dsf", "Wsf"}, {"", "Esf"}};
    {
        AVUndo::Action action(accessor, 1, menu.Get());
        Menu().RemapStreamRefs(renames);
        action.Commit();
    }
    EXPECT_EQ(RefAt("MenuItems/AMenuItem/ImageLayer/Stream"), "Xsf");
    EXPECT_EQ(RefAt("MenuItems/AMenuItem/SubpictureLayer/Stream"), "Bsf"); // not in the map: kept
    EXPECT_EQ(RefAt("MenuItems/BMenuItem/ImageLayer/Stream"), "");         // empty: never renamed
    EXPECT_EQ(RefAt("MenuItems/BMenuItem/ThumbLayer/AlphaMask/Stream"), "Ysf");
    EXPECT_EQ(RefAt("MenuItems/CMenuItem/GroupedItems/Aitem/ImageLayer/Stream"),
              "Dsf"); // grouped: not visited
    EXPECT_EQ(RefAt("MenuItems/DMenuItem/ImageLayer/Stream"), "Xsf");
    EXPECT_EQ(RefAt("MenuItems/CMenuItem/ThumbLayer/AlphaMask/Stream"), "(none)"); // nothing created
    EXPECT_EQ(ChangeCount(), 3u);

    accessor.Undo(menu.Get(), false);
    EXPECT_EQ(RefAt("MenuItems/AMenuItem/ImageLayer/Stream"), "Asf");
    EXPECT_EQ(RefAt("MenuItems/BMenuItem/ThumbLayer/AlphaMask/Stream"), "Csf");
    EXPECT_EQ(RefAt("MenuItems/DMenuItem/ImageLayer/Stream"), "Asf");
}

INSTANTIATE_TEST_SUITE_P(PlainAndBound, MenuReferences, ::testing::Bool());

TEST(MenuReferencesEmpty, AMenuWithoutItemsHasNoReferences) {
    NodePtr menu(new AVTree(InternName("menu")));
    MenuCore::MenuEditor editor(EditorLocator{menu->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    std::set<std::string> names;
    editor.CollectStreamRefs(&names);
    editor.RemapStreamRefs({{"Asf", "Bsf"}});
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(menu->AsMultiNode()->ChildCount(), 0u);
    EXPECT_THROW(MenuCore::MenuEditor().CollectStreamRefs(&names), BadEditorExcept);
}

TEST(MenuItems, ItemsAndLayersThroughTheirClasses) {
    RegisterMenuEditorPrototypes();
    std::istringstream in(kMenuText);
    NodePtr menu(ParseAVTreeText(in));
    MenuCore::MenuEditorBase::kSchema.BindSchema(menu->AsMultiNode(), 10);
    // No document root: a bound menu has no key for the name counters a project root keeps.
    MenuCore::MenuEditor editor(EditorLocator{menu->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});

    MenuCore::MenuItemArray items = editor.GetMenuItems();
    ASSERT_EQ(items.GetChildCount(), 4u);
    MenuCore::MenuItemEditor last = items.GetAt(3);
    EXPECT_EQ(last.GetLabel(), "last");
    EXPECT_TRUE(MenuCore::ImageLayerEditor(items.GetAt(0).GetImageLayerNode()).GetOn());
    // Binding the menu bound its items, their layers and their grouped items.
    EXPECT_TRUE(items.GetAt(2).GetNode()->HasStaticContainer());
    EXPECT_TRUE(menu->AsMultiNode()
                    ->FindConstPath("MenuItems/CMenuItem/GroupedItems/Aitem/ImageLayer/Stream")
                    .AsMultiNode()
                    ->HasStaticContainer());
    MenuCore::ThumbLayerEditor thumb(items.GetAt(2).GetThumbLayerNode());
    EXPECT_TRUE(thumb.GetOn());
    EXPECT_STREQ(thumb.GetClassName(), "MenuCore::ThumbLayerEditorBase");
    MenuCore::AlphaMaskEditor mask(thumb.GetAlphaMaskNode()); // created, bound under a bound layer
    EXPECT_FALSE(mask.GetOn());
    EXPECT_TRUE(mask.GetNode()->HasStaticContainer());
    EXPECT_EQ(MenuCore::MenuItemArray(items.GetAt(2).GetGroupedItemsNode()).GetAt(0).GetName(), "Aitem");
    EXPECT_TRUE(items.Append().GetNode()->HasStaticContainer()); // a new item of a bound menu is bound

    // The item's factory: its layers, its grouped items, and no prototype of the alpha mask.
    const SchemaClass& schema = MenuCore::MenuItemEditorBase::kSchema;
    EXPECT_STREQ(schema.FindEditor("")->GetClassName(), "MenuCore::MenuItemEditorBase");
    EXPECT_STREQ(schema.FindEditor("SubpictureLayer")->GetClassName(), "MenuCore::SubpictureLayerEditorBase");
    EXPECT_STREQ(schema.FindEditor("GroupedItems/x/ImageLayer")->GetClassName(),
                 "MenuCore::ImageLayerEditorBase");
    EXPECT_EQ(schema.FindEditor("ThumbLayer/AlphaMask"), nullptr);
    EXPECT_STREQ(schema.FindEditor("TextLayer")->GetClassName(), "MenuCore::TextLayerEditorBase");
    EXPECT_NE(GetElementPrototype(MenuCore::MenuKeys::MenuItemsElement), nullptr);
}

} // namespace
