// Menu schema: defaults of new menus and highlight layers, the item and layer accessors, child paths
// through items, layers and commands at any depth, recursive binding, and stored values of the wrong
// kind.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/formats/tests/DeepTreeSupport.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

// The result goes straight into a NodePtr, which holds the tree for the caller. Most callers
// dereference it at once, so the text they pass has to parse; only the deep nesting test checks
// the pointer first.
NodePtr ParseMenuSchemaText(const std::string& text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// A node of its own whose edits are recorded in an undo log.
class MenuSchema : public ::testing::Test {
protected:
    // The node fills both of the first two locator slots, and the fixture's accessor goes in
    // beside it. Editors built here on different nodes therefore write to one shared log.
    EditorLocator At(const NodePtr& at) {
        return EditorLocator{at->AsMultiNode(), at->AsMultiNode(), accessor, nullptr};
    }
    // The total covers every node edited through the accessor since the test began, so an absolute
    // number can be expected only where the test has made no other edits.
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }

    NodePtr node{new AVTree(InternName("Node"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    // Built from undoRoot, so it must stay declared after it: members are initialised in
    // declaration order.
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(MenuSchema, NewHighlightLayerReadsItsDefaultsAndAutoRemovesTheNeighbour) {
    MenuCore::HLILayerEditor layer(At(node));
    EXPECT_EQ(layer.GetButtonNumber(), 256u);
    EXPECT_FALSE(layer.GetAutoActivate());
    // The two colours are read by key straight from the node, with no layer getter in between.
    EXPECT_EQ(FieldKey::Get<int32_t>(MenuCore::HLILayerKeys::ActivateColor, *node), 1);
    EXPECT_EQ(FieldKey::Get<int32_t>(MenuCore::HLILayerKeys::SelectColor, *node), 1);
    EXPECT_EQ(layer.GetUpItem(), "auto");
    EXPECT_EQ(layer.GetDownItem(), "auto");
    EXPECT_EQ(layer.GetLeftItem(), "auto");
    EXPECT_EQ(layer.GetRightItem(), "auto");
    // The reads above left the node empty: a default comes from the field's key and is not stored
    // by asking for it.
    EXPECT_EQ(node->AsMultiNode()->ChildCount(), 0u);

    layer.SetUpItem("BMenuItem");
    EXPECT_EQ(layer.GetUpItem(), "BMenuItem");
    EXPECT_EQ(node->AsMultiNode()->ChildCount(), 1u);
    // Writing the default removes the stored child instead of storing "auto". The removal is an
    // edit too, so the log holds two changes: the value set and the value taken away.
    layer.SetUpItem("auto");
    EXPECT_EQ(node->AsMultiNode()->ChildCount(), 0u);
    EXPECT_EQ(ChangeCount(), 2u);
    layer.SetUpItem("auto"); // unchanged: nothing recorded
    EXPECT_EQ(ChangeCount(), 2u);

    // A bound layer reads the same defaults from its slots.
    NodePtr bound(new AVTree(InternName("HLILayer")));
    // Binding comes before the editor is built. Only this node's own fields are read afterwards,
    // so 0 is enough as the second argument.
    MenuCore::HLILayerEditorBase::kSchema.BindSchema(bound->AsMultiNode(), 0);
    const MenuCore::HLILayerEditor boundLayer(At(bound));
    EXPECT_EQ(boundLayer.GetButtonNumber(), 256u);
    EXPECT_EQ(boundLayer.GetRightItem(), "auto");
    EXPECT_EQ(FieldKey::Get<int32_t>(MenuCore::HLILayerKeys::SelectColor, *bound), 1);
}

TEST_F(MenuSchema, NewMenuReadsItsDefaults) {
    MenuCore::MenuEditor menu(At(node));
    EXPECT_TRUE(menu.GetAutoRouteAllButtons());
    EXPECT_TRUE(menu.GetWrapButtonsDuringAutoRoute());
    EXPECT_FALSE(menu.GetCompiled());
    EXPECT_EQ(menu.GetForceSelect(), 0u);
    EXPECT_FALSE(menu.GetIsMotionThumb());
    EXPECT_FALSE(menu.GetLocked());
    EXPECT_DOUBLE_EQ(menu.GetMotionDuration(), 0.0);
    EXPECT_EQ(static_cast<int32_t>(menu.GetTemplateLayout()), 0);

    // Writing the default back stores nothing; other values are stored.
    StdFieldEditor<bool>(menu, MenuCore::MenuKeys::autoRouteAllButtons).Set(true);
    EXPECT_EQ(node->AsMultiNode()->ChildCount(), 0u);
    EXPECT_EQ(ChangeCount(), 0u);
    // The field's default is true, so false differs from it and has to be stored to be read back.
    StdFieldEditor<bool>(menu, MenuCore::MenuKeys::autoRouteAllButtons).Set(false);
    EXPECT_FALSE(menu.GetAutoRouteAllButtons());
    menu.SetIsMotionBkgd(true);
    // Reading by key checks what the setter left in the node itself, under the key isMotionBkgd.
    EXPECT_TRUE(FieldKey::Get<bool>(MenuCore::MenuKeys::isMotionBkgd, *node));
    menu.SetMotionDuration(12.5);
    EXPECT_DOUBLE_EQ(menu.GetMotionDuration(), 12.5);

    // Any integer is a template layout.
    for (const int32_t layout : {1, -7, 123456}) {
        // The write goes through a plain int32_t field editor, because the point is to store
        // numbers without regard to the layout type. The getter hands back -7 and 123456
        // unchanged, so code that switches on a layout must expect values it does not know.
        StdFieldEditor<int32_t>(menu, MenuCore::MenuKeys::TemplateLayout).Set(layout);
        EXPECT_EQ(static_cast<int32_t>(menu.GetTemplateLayout()), layout);
    }
}

TEST_F(MenuSchema, ItemAndLayerAccessorsReadWhatTheyWrite) {
    MenuCore::MenuEditor menu(At(node));
    // Appending to a menu that has no items yet also creates the MenuItems container. The new
    // item's name is a letter followed by the element name, here "A" and "MenuItem"; commands
    // become "Acmd" in the same way.
    MenuCore::MenuItemEditor item = menu.GetMenuItems().AppendNew();
    EXPECT_EQ(item.GetName(), "AMenuItem");
    EXPECT_TRUE(menu.GetMenuItem(0).IsSameNode(item));
    try {
        // Index 1 is one past the only item. The lookup raises an error and does not append, and a
        // try block is used because the message text is checked as well as the type.
        menu.GetMenuItem(1);
        ADD_FAILURE() << "no error";
    } catch (const BadEditorExcept& e) {
        EXPECT_STREQ(e.what(), "Use of invalid editor : Not multi-node in container.");
    }
    EXPECT_FALSE(item.GetDisabled());
    EXPECT_EQ(item.GetNotifyID(), 0u);
    // 4000000000 is above 2147483647, the largest int32_t, so the round trip shows that
    // identifiers beyond the signed range survive.
    item.SetNotifyID(4000000000u);
    EXPECT_EQ(item.GetNotifyID(), 4000000000u);
    item.SetLabel("play");
    item.SetLocked(true);
    item.SetSelected(true);
    item.SetDisabled(true);
    EXPECT_EQ(item.GetLabel(), "play");
    EXPECT_TRUE(item.GetLocked() && item.GetSelected() && item.GetDisabled());

    MenuCore::SubRectEditor bounds;
    // The getter points the passed editor at the child and also returns it, so the call can be
    // chained and `bounds` stays usable afterwards. SetRect takes a position and a size: the right
    // edge becomes 0.1 + 0.3.
    item.GetBounds(bounds).SetRect(0.1, 0.2, 0.3, 0.4);
    EXPECT_DOUBLE_EQ(bounds.GetRight(), 0.1 + 0.3);

    MenuCore::HLILayerEditor hli;
    // `hli` is attached by this call and used again below for the button number, so the call must
    // come before those lines.
    CommandArray commands = item.GetHLILayer(hli).GetCommands();
    EXPECT_EQ(commands.AppendNew().GetName(), "Acmd");
    hli.SetButtonNumber(3);
    EXPECT_EQ(hli.GetButtonNumber(), 3u);

    MenuCore::TextLayerEditor text;
    // The text is UTF-16, and the accented letter shows that characters outside ASCII come back
    // intact.
    item.GetTextLayer(text).SetText(u"Chapter \u00e9");
    EXPECT_EQ(text.GetText(), u"Chapter \u00e9");
    text.SetTextAlignment(2);
    EXPECT_EQ(text.GetTextAlignment(), 2u);
    MenuCore::FontEditor font;
    text.GetFont(font).SetSize(30);
    NodePtr otherFont(new AVTree(InternName("Font")));
    // This font lives on a node of its own, outside the menu, and stores nothing but the face set
    // on the next line.
    MenuCore::FontEditor given(At(otherFont));
    given.SetFace("Courier");
    // The whole font is replaced, not merged. The size of 30 set earlier is gone afterwards, and
    // since the given font stores no size, the default 12 is read.
    text.SetFont(given);
    EXPECT_EQ(text.GetFont(font).GetFace(), "Courier");
    EXPECT_EQ(font.GetSize(), 12u);
    text.SetFont(MenuCore::FontEditor()); // an unbound editor empties the font instead of failing
    EXPECT_EQ(text.GetFont(font).GetFace(), "Arial");

    MenuCore::ShadowLayerEditor shadowLayer;
    NodePtr shadowNode(new AVTree(InternName("Shadow")));
    MenuCore::ShadowEditor shadow(At(shadowNode));
    shadow.SetDistance(0.5);
    item.GetShadowLayer(shadowLayer).SetParameters(shadow);
    // The path shows where the value landed: SetParameters created the Parameters child under the
    // shadow layer and copied Distance into it.
    EXPECT_EQ(
        node->AsMultiNode()->FindConstPath("MenuItems/AMenuItem/ShadowLayer/Parameters/Distance").IsValid(),
        true);

    MenuCore::ImageLayerEditor image;
    StreamRefEditor stream;
    item.GetImageLayer(image).GetStream(stream).SetSFRef("Asf");
    image.SetIsMotion(true);
    // The stream reference is looked up from the menu's root by path, so this checks the stored
    // tree and not just the editor that wrote it.
    EXPECT_EQ(FieldKey::Get<std::string>(
                  DravelCore::StreamRefKeys::SFRef,
                  *node->AsMultiNode()->FindConstPath("MenuItems/AMenuItem/ImageLayer/Stream").AsMultiNode()),
              "Asf");

    MenuCore::SubpictureLayerEditor subpicture;
    item.GetSubpictureLayer(subpicture).SetSource(5);
    EXPECT_EQ(subpicture.GetSource(), 5u);
    // ColorMode was not written, so setting the source leaves it at its default of 0.
    EXPECT_EQ(subpicture.GetColorMode(), 0u);

    MenuCore::ThumbLayerEditor thumb;
    item.GetThumbLayer(thumb).SetStreamPos(2.5);
    thumb.SetUserEditedSreamPos(true);
    EXPECT_DOUBLE_EQ(thumb.GetStreamPos(), 2.5);
    // The mask can be edited like any other child, although the factory test below gets no editor
    // for a path that ends at AlphaMask.
    MenuCore::AlphaMaskEditor mask;
    EXPECT_FALSE(thumb.GetAlphaMask(mask).GetOn());

    // Grouped items are items too, named after their own element class.
    MenuCore::MenuItemEditor grouped = item.GetGroupedItems().AppendNew();
    // The container decides the element name, "item" here against "MenuItem" in the menu, while
    // the editor class is the same for both.
    EXPECT_EQ(grouped.GetName(), "Aitem");
    EXPECT_STREQ(grouped.GetClassName(), "MenuCore::MenuItemEditorBase");
}

// Stored values of the wrong kind raise the tree's bad cast on reading; nothing else breaks.
TEST_F(MenuSchema, StoredValuesOfTheWrongKind) {
    // The text reader knows no schema, so a string under ButtonNumber and a number under UpItem
    // parse without complaint. The mismatch shows up only when a typed getter asks for the value.
    node = ParseMenuSchemaText(R"(Menu = {
        MenuItems = [ AMenuItem = { HLILayer = { ButtonNumber = "seven"; UpItem = 3; }; notifyID = "x";
                                    Bounds = { Left = 1.0e30; }; } ];
    })");
    MenuCore::MenuEditor menu(At(node));
    MenuCore::MenuItemEditor item = menu.GetMenuItem(0);
    MenuCore::HLILayerEditor hli;
    // Attaching an editor does not look at the field values, so this succeeds even though two of
    // the layer's fields cannot be read.
    item.GetHLILayer(hli);
    EXPECT_THROW(hli.GetButtonNumber(), std::bad_cast);
    EXPECT_THROW(hli.GetUpItem(), std::bad_cast);
    EXPECT_THROW(item.GetNotifyID(), std::bad_cast);
    MenuCore::SubRectEditor bounds;
    // Left holds a number of the right kind. Its size is no obstacle, because reading a bound
    // applies no range check.
    EXPECT_DOUBLE_EQ(item.GetBounds(bounds).GetLeft(), 1e30);
    // A write compares with the stored value first, so it raises the same error and keeps the text.
    EXPECT_THROW(hli.SetButtonNumber(2), std::bad_cast);
    // Still failing after the attempted write, which proves that 2 did not replace the stored
    // "seven".
    EXPECT_THROW(hli.GetButtonNumber(), std::bad_cast);
}

// Rows: the class asked, the child path, the class name of the answer (null: no editor).
struct MenuPathRow {
    // Points at one of the static schema objects; the row does not own it.
    const SchemaClass* schema;
    std::string path;
    const char* expected;
};

TEST(MenuSchemaFactory, ChildPathsThroughMenusItemsAndLayers) {
    // FindEditor answers with registered prototypes, so registration has to come first. Several
    // tests call this in one process, so repeated calls must do no harm.
    RegisterProjectEditorPrototypes();
    const SchemaClass& menu = MenuCore::MenuEditorBase::kSchema;
    const SchemaClass& item = MenuCore::MenuItemEditorBase::kSchema;
    // A node on the way needs no prototype for the path to go on. AlphaMask itself gives null, yet
    // AlphaMask/Stream gives an editor, and the same holds for Commands and Commands/Acmd. Names
    // are matched with their case: "MenuItems" leads on, "menuItems" gives null.
    const MenuPathRow rows[] = {
        {&menu, "", "MenuCore::MenuEditorBase"},
        {&menu, "ArtSize", "MenuCore::SizeEditorBase"},
        {&menu, "Defaults/Shadow/Color", "MenuCore::HSLEditorBase"},
        {&menu, "MenuItems/AMenuItem", "MenuCore::MenuItemEditorBase"},
        {&menu, "MenuItems/AMenuItem/TextLayer/Font", "MenuCore::FontEditorBase"},
        {&menu, "MenuItems/AMenuItem/TextLayer/Color", "MenuCore::HSLEditorBase"},
        {&menu, "MenuItems/AMenuItem/ImageLayer/Color", "MenuCore::DeltaHSLEditorBase"},
        {&menu, "MenuItems/AMenuItem/ImageLayer/Stream", "DravelCore::StreamRefEditorBase"},
        {&menu, "MenuItems/AMenuItem/ShadowLayer/Parameters/Color", "MenuCore::HSLEditorBase"},
        {&menu, "MenuItems/AMenuItem/SubpictureLayer/BoundingRect", "MenuCore::SubRectEditorBase"},
        {&menu, "MenuItems/AMenuItem/ThumbLayer/ThumbRect", "MenuCore::SubRectEditorBase"},
        {&menu, "MenuItems/AMenuItem/ThumbLayer/AlphaMask", nullptr},
        {&menu, "MenuItems/AMenuItem/ThumbLayer/AlphaMask/Stream", "DravelCore::StreamRefEditorBase"},
        {&menu, "MenuItems/AMenuItem/HLILayer/Commands/Acmd", "DravelCore::CommandEditorBase"},
        {&menu, "MenuItems/AMenuItem/HLILayer/Commands/Acmd/components", "DravelCore::ComponentsEditorBase"},
        {&menu, "MenuItems/AMenuItem/HLILayer/Commands", nullptr}, // no container prototype
        {&menu, "MenuItems/AMenuItem/GroupedItems", nullptr},
        {&menu, "MenuItems/AMenuItem/Label", nullptr},
        {&menu, "menuItems", nullptr},
        {&menu, "ColorInfo", nullptr},
        {&menu, "ColorInfo/buttonColor1", nullptr},
        {&menu, "ColorInfo/buttonColor3/selectionContrast", nullptr},
        {&menu, "ColorInfo/SPUColors", nullptr},
        {&menu, "ColorInfo/SPUContrast", nullptr},
        {&menu, "ColorInfo/nothing/at/all", nullptr},
        {&item, "", "MenuCore::MenuItemEditorBase"},
        {&item, "Bounds", "MenuCore::SubRectEditorBase"},
        {&item, "TrueBounds", "MenuCore::SubRectEditorBase"},
        {&item, "HLILayer", "MenuCore::HLILayerEditorBase"},
        {&item, "ShadowLayer", "MenuCore::ShadowLayerEditorBase"},
        {&item, "GroupedItems/Aitem/GroupedItems/Bitem/HLILayer/Commands/Ccmd",
         "DravelCore::CommandEditorBase"},
        {&item, "GroupedItems/Aitem/GroupedItems/Bitem/TextLayer", "MenuCore::TextLayerEditorBase"},
        {&DravelCore::SFEditorBase::kSchema, "menu/MenuItems/AMenuItem/GroupedItems/Aitem/HLILayer",
         "MenuCore::HLILayerEditorBase"},
        {&DravelCore::SFEditorBase::kSchema, "menu/ColorInfo/buttonColor2", nullptr},
    };
    for (const MenuPathRow& row : rows) {
        // Every row fails on the same source line, so the trace names the class and the path that
        // were asked.
        SCOPED_TRACE(std::string(row.schema->className) + " '" + row.path + "'");
        // No tree is built in this test; the path is resolved through the schemas alone. An
        // element name such as "Bitem" therefore needs no matching node.
        const EditorBase* editor = row.schema->FindEditor(row.path);
        if (row.expected == nullptr) {
            EXPECT_EQ(editor, nullptr);
        } else {
            // Must be an ASSERT, because the next line dereferences the pointer.
            ASSERT_NE(editor, nullptr);
            EXPECT_STREQ(editor->GetClassName(), row.expected);
        }
    }
    // The rows compare class names, and those stop at the generated base. The casts check the real
    // C++ type of the answer: an array editor for MenuItems and a full HLILayerEditor for the
    // layer.
    EXPECT_NE(dynamic_cast<const MenuCore::MenuItemArray*>(menu.FindEditor("MenuItems")), nullptr);
    EXPECT_NE(dynamic_cast<const MenuCore::HLILayerEditor*>(item.FindEditor("HLILayer")), nullptr);
}

TEST(MenuSchemaBinding, RecursiveBindingReachesNestedItemsLayersAndCommands) {
    // The tree starts out unbound, with values at several depths, so that binding has something to
    // keep. Two grouped levels make the item schema recurse into itself.
    NodePtr menu = ParseMenuSchemaText(R"(Menu = {
        ArtSize = { Width = 720; };
        ColorInfo = { buttonColor1 = { selectionColor = { back = 2; }; }; };
        Defaults = { Shadow = { Color = { Hue = 0.5; }; }; };
        MenuItems = [ AMenuItem = { GroupedItems = [ Aitem = { GroupedItems = [ Bitem = {
            HLILayer = { ButtonNumber = 4; Commands = [ Acmd = { components = { }; } ]; };
            TextLayer = { Font = { Color = { Lightness = 1.0; }; }; Text = "x"; }; } ]; } ]; } ];
    })");
    // The deepest node checked below lies ten path components under the root, so the 8 passed here
    // cannot be a cap on path components.
    MenuCore::MenuEditorBase::kSchema.BindSchema(menu->AsMultiNode(), 8);
    // ColorInfo and its children are expected to be bound although the factory test finds no
    // editor for them: binding follows the schema and does not need a prototype.
    const char* const bound[] = {
        "ArtSize",
        "ColorInfo",
        "ColorInfo/buttonColor1",
        "ColorInfo/buttonColor1/selectionColor",
        "Defaults/Shadow/Color",
        "MenuItems/AMenuItem",
        "MenuItems/AMenuItem/GroupedItems/Aitem/GroupedItems/Bitem",
        "MenuItems/AMenuItem/GroupedItems/Aitem/GroupedItems/Bitem/HLILayer",
        "MenuItems/AMenuItem/GroupedItems/Aitem/GroupedItems/Bitem/HLILayer/Commands/Acmd",
        "MenuItems/AMenuItem/GroupedItems/Aitem/GroupedItems/Bitem/HLILayer/Commands/Acmd/components",
        "MenuItems/AMenuItem/GroupedItems/Aitem/GroupedItems/Bitem/TextLayer/Font/Color",
    };
    for (const char* path : bound) {
        SCOPED_TRACE(path);
        const AVTreeBase::ConstChildIterator it = menu->AsMultiNode()->FindConstPath(path);
        ASSERT_TRUE(it.IsValid());
        // The iterator is checked first and its node second, since the last check dereferences
        // both. A failure ends the test instead of moving on to the next path.
        ASSERT_NE(it.AsMultiNode(), nullptr);
        EXPECT_TRUE(it.AsMultiNode()->HasStaticContainer());
    }
    // The values stay; a new grouped item of a bound item is bound.
    MenuCore::MenuEditor editor(EditorLocator{menu->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    // The same node as MenuItems/AMenuItem/GroupedItems/Aitem/GroupedItems/Bitem above, reached by
    // index instead of by name.
    MenuCore::MenuItemEditor inner =
        editor.GetMenuItem(0).GetGroupedItems().GetAt(0).GetGroupedItems().GetAt(0);
    MenuCore::HLILayerEditor hli;
    // 4 comes from the parsed text and has moved into the bound layer. UpItem was absent from the
    // text, so its slot gives the default.
    EXPECT_EQ(inner.GetHLILayer(hli).GetButtonNumber(), 4u);
    EXPECT_EQ(hli.GetUpItem(), "auto");
    MenuCore::TextLayerEditor text;
    EXPECT_EQ(inner.GetTextLayer(text).GetText(), u"x");
    // The parsed innermost item has no GroupedItems, so this creates the array as well as its
    // first element.
    EXPECT_TRUE(inner.GetGroupedItems().AppendNew().GetNode()->HasStaticContainer());
}

// Items nested as deep as the text reader allows: bound, and the innermost command's editor class
// found along its path, on an engine thread's stack.
TEST(MenuSchemaBinding, DeepestGroupedItemsOnASmallStack) {
    // An item and its "GroupedItems" array per level, then the innermost item, its highlight layer,
    // the commands array and one command.
    constexpr uint32_t kLevels = (kMaxTreeTextNesting - 4) / 2;
    // Each level opens two brackets and the innermost part four more, so the nesting is 2 *
    // kLevels + 4. With a limit of 100 that gives 48 levels and a depth of exactly 100; an odd
    // limit leaves one to spare.
    std::string text;
    for (uint32_t i = 0; i < kLevels; ++i) text += "{GroupedItems=[";
    // The four innermost brackets are the item, its layer, the commands array and one command.
    text += "{HLILayer={Commands=[{}];};}";
    for (uint32_t i = 0; i < kLevels; ++i) text += "]}";
    // Parsing, binding, lookup and the release of the tree all happen inside the lambda, so each
    // of them has to fit the small stack. The text is captured by reference and must outlive the
    // thread's run.
    deeptree::OneMegabyteThread thread([&text] {
        NodePtr root = ParseMenuSchemaText(text);
        // On failure this returns from the lambda only; the test body still goes on to RunToEnd.
        ASSERT_TRUE(root);
        MenuCore::MenuItemEditorBase::kSchema.BindSchema(root->AsMultiNode(), kStaticRecursive);
        std::string path;
        // The elements were written without names, so the path addresses them by position, and
        // both the tree lookup and the schema lookup accept "0" as an element.
        for (uint32_t i = 0; i < kLevels; ++i) path += "GroupedItems/0/";
        path += "HLILayer/Commands/0";
        const AVTreeBase::ConstChildIterator command = root->AsMultiNode()->FindConstPath(path);
        ASSERT_TRUE(command.IsValid());
        EXPECT_TRUE(command.AsMultiNode()->HasStaticContainer());
        RegisterProjectEditorPrototypes();
        // Pointers are compared, not class names: FindEditor returns the registered prototype
        // itself and not a copy of it.
        EXPECT_EQ(MenuCore::MenuItemEditorBase::kSchema.FindEditor(path),
                  DravelCore::CommandEditorBase::kSchema.GetPrototype());
    });
    thread.RunToEnd();
}

} // namespace
