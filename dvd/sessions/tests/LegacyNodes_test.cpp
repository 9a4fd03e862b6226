// Subpicture, highlight and subtitle parameter nodes of older session files: defaults, recursive
// binding down to the current highlight table, class names and factories.
#include <gtest/gtest.h>

#include <sstream>

#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/sessions/LegacyOverlayNodes.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/formats/TreeText.h"

namespace legacy_nodes_test {

// Tests keep the returned NodePtr in a local for as long as they use raw node pointers taken from
// the tree.
NodePtr ParseNodes(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// An absent child gives null, and the node argument itself is dereferenced unchecked. Nested calls
// therefore need every outer name to exist in the parsed text.
AVTreeMultiNode* NodeChild(AVTreeBase* node, const char* name) {
    AVTreeBase* child = node->AsMultiNode()->GetChild(name).GetNode();
    return child != nullptr ? child->AsMultiNode() : nullptr;
}

TEST(LegacyNodes, AbsentValuesReadTheirDefaults) {
    const NodePtr spu = ParseNodes("SPUParams = { }");
    // Flag 8 makes the binding descend into stored children; with 0 only the node itself is bound.
    OldStreams::SPUParamsEditorBase::kSchema.BindSchema(spu->AsMultiNode(), 8);
    // The node stores nothing, so 720 and 480 can only come from the defaults of the keys.
    EXPECT_EQ(FieldKey::Get<uint32_t>(OldStreams::SPUParamsKeys::H_Size, *spu), 720u);
    EXPECT_EQ(FieldKey::Get<uint32_t>(OldStreams::SPUParamsKeys::V_Size, *spu), 480u);

    const NodePtr ogt = ParseNodes("OGTParams = { }");
    OldStreams::OGTParamsEditorBase::kSchema.BindSchema(ogt->AsMultiNode(), 8);
    EXPECT_EQ(FieldKey::Get<uint32_t>(OldStreams::OGTParamsKeys::H_Size, *ogt), 704u);
    EXPECT_TRUE(FieldKey::Get<bool>(OldStreams::OGTParamsKeys::clear_page_falg, *ogt));
    EXPECT_EQ(FieldKey::Get<uint32_t>(OldStreams::OGTParamsKeys::CLUT_type, *ogt), 2u);
}

TEST(LegacyNodes, RecursiveBindingReachesTheInnerNodes) {
    // Color holds a value while ImageOffset is empty, so the checks below show that an empty child
    // node is bound just like a filled one.
    const NodePtr spu = ParseNodes("SPUParams = { SPUTracks = { SP_DCMetaCmds = [ AData = { Color = { e1 = "
                                   "3; }; ImageOffset = { }; } ]; }; }");
    OldStreams::SPUParamsEditorBase::kSchema.BindSchema(spu->AsMultiNode(), 8);
    AVTreeMultiNode* commands = NodeChild(NodeChild(spu.Get(), "SPUTracks"), "SP_DCMetaCmds");
    // Array elements are fetched by position, so the element's own name, AData, plays no part
    // here.
    AVTreeMultiNode* data = commands->At(0).GetNode()->AsMultiNode();
    EXPECT_TRUE(data->HasStaticContainer());
    EXPECT_TRUE(NodeChild(data, "Color")->HasStaticContainer());
    EXPECT_TRUE(NodeChild(data, "ImageOffset")->HasStaticContainer());

    const NodePtr hli =
        ParseNodes("HLIParams = { HLITracks = { HL_Info = [ Ahli_info = { data = { }; time = 1.5; } ]; }; }");
    OldStreams::HLIParamsEditorBase::kSchema.BindSchema(hli->AsMultiNode(), 8);
    AVTreeMultiNode* info =
        NodeChild(NodeChild(hli.Get(), "HLITracks"), "HL_Info")->At(0).GetNode()->AsMultiNode();
    EXPECT_TRUE(info->HasStaticContainer());
    EXPECT_TRUE(NodeChild(info, "data")->HasStaticContainer());
    // Reading 1.5 back through the typed key shows that a value stored before the binding survives
    // it.
    EXPECT_EQ(FieldKey::Get<double>(OldStreams::hli_infoKeys::time, *info), 1.5);

    const NodePtr ogt =
        ParseNodes("OGTParams = { Areas = [ AArea = { BK = { Y_value = 16; }; SetRect = { }; } ]; }");
    OldStreams::OGTParamsEditorBase::kSchema.BindSchema(ogt->AsMultiNode(), 8);
    AVTreeMultiNode* area = NodeChild(ogt.Get(), "Areas")->At(0).GetNode()->AsMultiNode();
    EXPECT_TRUE(NodeChild(area, "BK")->HasStaticContainer());
    EXPECT_TRUE(NodeChild(area, "SetRect")->HasStaticContainer());
}

TEST(LegacyNodes, ClassNamesAndFactoryPaths) {
    // The editors are temporaries without a node: the class name belongs to the class and needs no
    // bound tree.
    EXPECT_STREQ(OldStreams::SPUParamsEditor().GetClassName(), "OldStreams::SPUParamsEditorBase");
    EXPECT_STREQ(OldStreams::HLIParamsEditor().GetClassName(), "OldStreams::HLIParamsEditorBase");
    EXPECT_STREQ(OldStreams::OGTParamsEditor().GetClassName(), "OldStreams::OGTParamsEditorBase");
    const SchemaChild* data = OldStreams::kHLIInfoSchema.FindExactChildRow("data");
    ASSERT_NE(data, nullptr);
    // The pointers are compared, so the row has to refer to this very descriptor in Stream, not to
    // an equal one in OldStreams.
    EXPECT_EQ(data->schema, &Stream::HLIEditorBase::kSchema);
    const SchemaChild* tapes = OldStreams::kTapeListSchema.FindExactChildRow("Tapes");
    ASSERT_NE(tapes, nullptr);
    EXPECT_EQ(tapes->schema, &OldStreams::kTapeSchema);
    // A name without a row gives null instead of an error, both here and in the tape list, which
    // does have a row for "Tapes".
    EXPECT_EQ(OldStreams::kCPNameSchema.FindEditor("Anything"), nullptr);
    EXPECT_EQ(OldStreams::kTapeListSchema.FindEditor("Unknown"), nullptr);
}

} // namespace legacy_nodes_test
