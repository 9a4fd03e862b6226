// Tests of the text-data units and items, the audio-channel list and the menu rectangle editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dvd/model/SmallEditors.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/TextDataKeys.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

using roottest::ParseTree;
using roottest::TreeText;

EditorLocator TextDataAt(AVTreeMultiNode* node) {
    return EditorLocator{node, node, AVUndoAccessor(), nullptr};
}

TEST(TextData, AbsentKeysReadTheirDefaults) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        NodePtr unit = ParseTree("td = { }");
        if (bound) DravelCore::TextDataEditorBase::kSchema.BindSchema(unit->AsMultiNode(), 10);
        const TextDataEditor editor(TextDataAt(unit->AsMultiNode()));
        EXPECT_EQ(editor.GetCHRS(), 1u);
        EXPECT_EQ(editor.GetTXTDT_LCD(), 0u);
        EXPECT_STREQ(editor.GetClassName(), "DravelCore::TextDataEditorBase");
    }
}

// A unit as a project file holds it: language code, one item with its 16-bit text.
NodePtr TextDataUnitWithOneItem(const std::u16string& text) {
    NodePtr unit =
        ParseTree("td = { TXTDT_LCD = 25966; TXTDT_LU_SRP = [ srp = { IDCD = 48; ByteText = \"ab\" } ] }");
    AVTreeRef item = unit->AsMultiNode()->GetChild("TXTDT_LU_SRP").AsArray()->At(uint32_t{0});
    item.AsTree()->AddChild(new AVTreeLeaf(InternName("text"), text));
    return unit;
}

// The unit's language code, item count, first item's IDCD, ByteText and 16-bit text, read through
// the editors after binding the unit as a read project is bound.
std::string DescribeTextDataUnit(AVTreeMultiNode& unit) {
    DravelCore::TextDataEditorBase::kSchema.BindSchema(&unit, 10);
    TextDataEditor editor(TextDataAt(&unit));
    TextDataSRPArray items = editor.GetItems();
    std::string text = std::to_string(editor.GetTXTDT_LCD()) + " " + std::to_string(items.GetChildCount());
    if (items.GetChildCount() == 0) return text;
    const TextDataSRPEditor item = items.GetAt(0);
    const std::u16string wide =
        FieldKey::Get<std::u16string>(DravelCore::TextDataSRPKeys::text, *item.GetNode());
    return text + " " + std::to_string(item.GetIDCD()) + " " + item.GetByteText() + " " +
           std::to_string(wide.size()) + ":" + std::to_string(wide.empty() ? 0 : int(wide.back()));
}

TEST(TextData, LanguageCodeAndWideTextSurviveSaveAndReload) {
    // Two characters outside the 8-bit range, the second a surrogate pair.
    const std::u16string wide = u"\u00e9\u4e2d\U0001F600";
    NodePtr unit = TextDataUnitWithOneItem(wide);
    const std::string expected = "25966 1 48 ab 4:" + std::to_string(int(wide.back()));
    EXPECT_EQ(DescribeTextDataUnit(*unit->AsMultiNode()), expected);

    // Text file.
    NodePtr fromText = ParseTree(TreeText(*unit));
    ASSERT_TRUE(fromText);
    EXPECT_EQ(DescribeTextDataUnit(*fromText->AsMultiNode()), expected);

    // Binary project file.
    MemoryStream out;
    WriteAVTreeBinary(out, *unit);
    MemoryStream in(out.Data());
    NodePtr fromBinary(ReadAVTreeBinary(in));
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(DescribeTextDataUnit(*fromBinary->AsMultiNode()), expected);
}

TEST(TextData, ItemsWrittenThroughTheirAccessors) {
    NodePtr unit = ParseTree("td = { }");
    TextDataEditor editor(TextDataAt(unit->AsMultiNode()));
    TextDataSRPArray items = editor.GetItems();
    const EditorLocator added = items.InsertChildAt(AVTree::GetEmpty(), 0);
    TextDataSRPEditor item(added);
    item.SetIDCD(0x30);
    item.SetByteText("Title");
    EXPECT_EQ(items.GetAt(0).GetIDCD(), 0x30u);
    EXPECT_EQ(items.GetAt(0).GetByteText(), "Title");
    EXPECT_EQ(items.GetAt(0).GetName(), "Asrp");
}

TEST(SmallEditors, ClonedListsKeepBindingAndElementKind) {
    NodePtr track = ParseTree("trk = { AudioChannels = [ AudioChannel = { } ] }");
    AVTreeMultiNode* channels = track->AsMultiNode()->GetChild("AudioChannels").AsMultiNode();
    const AudioChannelArray list(EditorLocator{channels, track->AsMultiNode(), AVUndoAccessor(),
                                               &DravelCore::TrackKeys::AudioChannelsElement});
    std::unique_ptr<EditorBase> clone(list.Clone());
    auto* copy = dynamic_cast<EditorArray<AudioChannelEditor>*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSameNode(list));
    ASSERT_NE(copy->GetElementClass(), nullptr);
    EXPECT_EQ(copy->GetElementClass()->Text(), "AudioChannel");
    EXPECT_EQ(copy->GetRoot(), track->AsMultiNode());
    EXPECT_EQ(copy->GetAt(0).GetName(), "AudioChannel");
    EXPECT_STREQ(copy->GetAt(0).GetClassName(), "DravelCore::AudioChannelEditorBase");

    const TextDataArray units(
        EditorLocator{channels, nullptr, AVUndoAccessor(), &DravelCore::AudioChannelKeys::TXTDT_LUElement});
    std::unique_ptr<EditorBase> unitsClone(units.Clone());
    auto* unitsCopy = dynamic_cast<EditorContainerBase*>(unitsClone.get());
    ASSERT_NE(unitsCopy, nullptr);
    EXPECT_EQ(unitsCopy->GetElementClass()->Text(), "td");

    // An unbound list names its element kind in the invalid-use message.
    const AudioChannelArray unbound(
        EditorLocator{nullptr, nullptr, AVUndoAccessor(), &DravelCore::TrackKeys::AudioChannelsElement});
    EXPECT_EQ(roottest::Outcome([&] { unbound.CheckValid(); }), "Use of invalid editor : AudioChannel");
}

TEST(SmallEditors, RectEditorClonesItsBinding) {
    NodePtr rect = ParseTree("Rect = { Left = 1; Top = 2; Right = 30; Bottom = 40 }");
    const MenuCore::RectEditor editor(TextDataAt(rect->AsMultiNode()));
    std::unique_ptr<EditorBase> clone(editor.Clone());
    auto* copy = dynamic_cast<MenuCore::RectEditor*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSameNode(editor));
    EXPECT_STREQ(copy->GetClassName(), "MenuCore::RectEditorBase");
}

} // namespace
