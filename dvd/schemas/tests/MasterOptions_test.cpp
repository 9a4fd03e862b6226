// Master options, layer options and T5 text: defaults, values kept as given, recursive binding.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

// The parser hands back a raw pointer, and wrapping it at once gives the tree an owner for the
// length of the test.
NodePtr ParseMaster(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// The same node fills both node places of the locator, and the accessor is a default one with no
// log behind it. The locator is built from raw pointers, so callers hold on to the NodePtr while
// they use the editor.
Image::MasterOptions MasterOver(const NodePtr& node) {
    return Image::MasterOptions(
        EditorLocator{node->AsMultiNode(), node->AsMultiNode(), AVUndoAccessor(), nullptr});
}

TEST(MasterOptions, NewMasterAnswersItsDefaults) {
    const NodePtr node(new AVTree(InternName("master")));
    // The node is empty, so after binding the values read below can come from nowhere but the
    // schema's defaults.
    Image::MasterOptionsEditorBase::kSchema.BindSchema(node->AsMultiNode(), 0);
    Image::MasterOptions master = MasterOver(node);
    // The enumeration is converted to its number so that the stored value itself is compared.
    EXPECT_EQ(static_cast<uint32_t>(master.GetDiscSide()), 1u);
    EXPECT_EQ(static_cast<uint32_t>(master.GetDiscSize()), 2u);
    EXPECT_EQ(FieldKey::Get<uint32_t>(Image::MasterOptionsKeys::protocol_version, *node), 1u);
    EXPECT_EQ(master.GetLayerCount(), 1u);
    EXPECT_EQ(master.GetSideCount(), 1u);
    EXPECT_EQ(master.GetPlayableRegions(), 192u);
    EXPECT_FALSE(master.GetCreateDdpReport());
    EXPECT_EQ(master.GetMasterId(), "");
    EXPECT_STREQ(master.GetClassName(), "Image::MasterOptionsEditorBase");

    Image::LayerOptions layers;
    // GetLayers points the passed editor at the nested record. It works here although the test
    // never added a "layers" child, and GetT5Text below does the same for the text.
    master.GetLayers(layers);
    EXPECT_FALSE(layers.GetIsOppositeTrackPath());
    EXPECT_EQ(layers.GetLayerBreakLogicalBlock(), 0u);
    EXPECT_STREQ(layers.GetClassName(), "Image::LayerOptionsEditorBase");
    Image::T5Text text;
    master.GetT5Text(text);
    EXPECT_EQ(text.GetContentId(), "");
    EXPECT_EQ(text.GetDiscSetNumber(), 0u);
    EXPECT_STREQ(text.GetClassName(), "Image::T5TextEditorBase");
}

TEST(MasterOptions, ValuesAreStoredWithoutChecks) {
    const NodePtr node(new AVTree(InternName("master")));
    // This node is never bound, so the setters and getters are exercised on a plain tree.
    Image::MasterOptions master = MasterOver(node);
    master.SetLayerCount(3); // the DDP writer refuses it, the schema does not
    master.SetDiscSide(static_cast<DDPMasterDefs::eDiscSide>(7));
    master.SetPlayableRegions(0xFFFFFFFFu);
    // The value has just the top bit set, which shows that the full 32 bits survive being stored
    // and read back as unsigned.
    master.SetProtocolVersion(static_cast<DDPMasterDefs::eDDVVersion>(0x80000000u));
    EXPECT_EQ(master.GetLayerCount(), 3u);
    EXPECT_EQ(static_cast<uint32_t>(master.GetDiscSide()), 7u);
    EXPECT_EQ(master.GetPlayableRegions(), 0xFFFFFFFFu);
    EXPECT_EQ(FieldKey::Get<uint32_t>(Image::MasterOptionsKeys::protocol_version, *node), 0x80000000u);

    Image::T5Text text;
    master.GetT5Text(text);
    const std::string memo(500, 'm'); // the writer cuts it, the schema keeps it whole
    // The memo is written through its key and read back through the editor, so both have to reach
    // the same field.
    FieldKey::Set<std::string>(Image::T5TextKeys::memo, *text.GetNode(), memo, nullptr, 0);
    EXPECT_EQ(text.GetMemo(), memo);
    text.SetDiskId("VOLUME_LABEL");
    EXPECT_EQ(text.GetDiskId(), "VOLUME_LABEL");
}

TEST(MasterOptions, RecursiveBindingReachesLayersAndText) {
    const NodePtr node = ParseMaster(
        R"(master = { layer_count = 2; layers = { layer_break_logical_block = 1234; }; t5Text = { disc_set_number = 12; }; })");
    // Flag 8 makes the binding descend, so this one call on the master also binds the nested
    // records. The checks on HasStaticContainer below prove that, and the values parsed from the
    // text must survive it.
    Image::MasterOptionsEditorBase::kSchema.BindSchema(node->AsMultiNode(), 8);
    Image::MasterOptions master = MasterOver(node);
    EXPECT_EQ(master.GetLayerCount(), 2u);
    Image::LayerOptions layers;
    master.GetLayers(layers);
    EXPECT_TRUE(layers.GetNode()->HasStaticContainer());
    EXPECT_EQ(layers.GetLayerBreakLogicalBlock(), 1234u);
    Image::T5Text text;
    master.GetT5Text(text);
    EXPECT_TRUE(text.GetNode()->HasStaticContainer());
    EXPECT_EQ(text.GetDiscSetNumber(), 12u);
}

// A path that names a nested record finds that record's prototype, while a path that names a
// single value finds nothing.
TEST(MasterOptions, FactoryAnswersTheThreePrototypes) {
    Image::RegisterMasterOptionsPrototypes();
    const SchemaClass& schema = Image::MasterOptionsEditorBase::kSchema;
    // The cast yields null both for a missing prototype and for one of another class, so one check
    // covers the two cases.
    EXPECT_NE(dynamic_cast<const Image::MasterOptions*>(schema.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::LayerOptions*>(schema.FindEditor("layers")), nullptr);
    EXPECT_NE(dynamic_cast<const Image::T5Text*>(schema.FindEditor("t5Text")), nullptr);
    // The path passes through a known record but ends at a plain value, for which there is no
    // editor.
    EXPECT_EQ(schema.FindEditor("layers/is_opposite_track_path"), nullptr);
    EXPECT_EQ(schema.FindEditor("t5Text/memo"), nullptr);
    EXPECT_EQ(schema.FindEditor("user_info"), nullptr);
}

} // namespace
