// Tests of the node kinds that are only carried in the project file (fades, effects, parameter sets,
// encode clips): a data-driven round trip of every key, bound defaults and the child factories.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/model/FadeEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/FadeEffectKeys.h"
#include "dvd/vocabulary/ProductionKeys.h"
#include "dvd/vocabulary/ProjectRootKeys.h"

namespace {

using roottest::ParseTree;
using roottest::TreeText;

// One schema-only kind as a project file holds it: the root's text for one node of the kind with
// every key at a value other than its default, the path from the root to that node, and the
// "key = value" texts that must come back after a read, a write and a second read. DVD-Audio kinds
// join as further rows.
struct SchemaOnlyRow {
    const char* kind;
    const char* rootText;          // the children of "DR"
    std::vector<const char*> path; // node names from the root to the node of the kind
    std::vector<const char*> keys; // "name = value" as the tree text writes them
};

const std::vector<SchemaOnlyRow>& SchemaOnlyRows() {
    static const std::vector<SchemaOnlyRow> rows = {
        {"Fade",
         R"(Fades = { Afade = { blindData = "bd"; borderColor = 7; borderSoftness = 2; borderWidth = 3;
              FadeStream = { SFRef = "Asf"; StreamID = 5; }; maskName = "mask"; maskNumber = 9; offsetX = 4294967292;
              offsetY = 6; OKForRandomPick = false;
              ParamSet = { BoolSet = { on = { bool = true; }; }; DoubleSet = { gain = { double = 2.5; }; };
                LongSet = { steps = { long = 4294967293; }; }; StringSet = { label = { string = "x"; }; };
                UInt32Set = { mask = { uint32 = 77; }; }; };
              replicateX = 2; replicateY = 3; scaleX = 50; scaleY = 60; transitionGUID = "{g}";
              transitionID = 12; }; };)",
         {"Fades", "Afade"},
         {"blindData = \"bd\"",
          "borderColor = 7",
          "borderSoftness = 2",
          "borderWidth = 3",
          "SFRef = \"Asf\"",
          "StreamID = 5",
          "maskName = \"mask\"",
          "maskNumber = 9",
          "offsetX = 4294967292",
          "offsetY = 6",
          "OKForRandomPick = false",
          "bool = true",
          "double = 2.5",
          "long = 4294967293",
          "string = \"x\"",
          "uint32 = 77",
          "replicateX = 2",
          "replicateY = 3",
          "scaleX = 50",
          "scaleY = 60",
          "transitionGUID = \"{g}\"",
          "transitionID = 12"}},
        {"FX",
         R"(FX = { Afx = { FXStream = { SFRef = "Bsf"; StreamID = 8; };
              ParamSet = { LongSet = { depth = { long = 4; }; }; }; }; };)",
         {"FX", "Afx"},
         {"SFRef = \"Bsf\"", "StreamID = 8", "long = 4"}},
        {"EncodeClip",
         R"(autoDVD = { encodeClips = [ AencodeClip = { encodedFilename = "a.m2v"; encodedLocation = "/x";
              encoder = "enc"; encoderJob = "job"; encoderJobDode = true; encoderName = "name";
              isAudioExternalDolby = true; sessionRef = "Asf"; } ]; };)",
         {"autoDVD", "encodeClips", "AencodeClip"},
         {"encodedFilename = \"a.m2v\"", "encodedLocation = \"/x\"", "encoder = \"enc\"",
          "encoderJob = \"job\"", "encoderJobDode = true", "encoderName = \"name\"",
          "isAudioExternalDolby = true", "sessionRef = \"Asf\""}},
    };
    return rows;
}

// A plain editor to read keys of any node through a field editor.
class SchemaOnlyProbe : public EditorBase {
public:
    explicit SchemaOnlyProbe(const EditorLocator& locator) : EditorBase(locator) {}
    EditorBase* Clone() const override { return new SchemaOnlyProbe(*this); }
};

template <class T> T ReadSchemaOnlyKey(AVTreeMultiNode* node, const NodePtr& root, const AVTreeKey& key) {
    const SchemaOnlyProbe probe(EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), nullptr});
    return StdFieldEditor<T>(probe, key).Get();
}

// A project read from a file: parsed and bound with flags 10.
NodePtr ReadProject(const std::string& text) {
    NodePtr root = ParseTree(text);
    EXPECT_TRUE(root);
    if (root) DravelCore::DREditorBase::kSchema.BindSchema(root->AsMultiNode(), 10);
    return root;
}

AVTreeMultiNode* NodeAt(const NodePtr& root, const std::vector<const char*>& path) {
    AVTreeMultiNode* node = root->AsMultiNode();
    for (const char* name : path) {
        EditorLocator child =
            SchemaOnlyProbe(EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), nullptr})
                .FindChild(name);
        if (child.node == nullptr) return nullptr;
        node = child.node;
    }
    return node;
}

TEST(SchemaOnlyRoundTrip, EveryKeyOfEveryKindSurvivesReadWriteRead) {
    for (const SchemaOnlyRow& row : SchemaOnlyRows()) {
        SCOPED_TRACE(row.kind);
        NodePtr first = ReadProject(std::string("DR = { ") + row.rootText + " }");
        ASSERT_TRUE(first);
        AVTreeMultiNode* node = NodeAt(first, row.path);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->HasStaticContainer()); // bound to the kind's table, not dropped
        const std::string written = TreeText(*first);
        for (const char* key : row.keys) EXPECT_NE(written.find(key), std::string::npos) << key << written;

        NodePtr second = ReadProject(written);
        ASSERT_TRUE(second);
        EXPECT_EQ(TreeText(*second), written);
    }
}

// The keys each kind's table holds, against the rows: a key added to a table without a row fails.
TEST(SchemaOnlyRoundTrip, RowsCoverEveryKeyOfTheirTables) {
    const struct {
        const KeyGroup* group;
        size_t keys;
    } tables[] = {
        {&DravelCore::FadeKeys::kGroup, 17},      {&DravelCore::FXKeys::kGroup, 2},
        {&DravelCore::ParamSetKeys::kGroup, 5},   {&DravelCore::psBoolKeys::kGroup, 1},
        {&DravelCore::psDoubleKeys::kGroup, 1},   {&DravelCore::psLongKeys::kGroup, 1},
        {&DravelCore::psStringKeys::kGroup, 1},   {&DravelCore::psUInt32Keys::kGroup, 1},
        {&DravelCore::EncodeClipKeys::kGroup, 8},
    };
    for (const auto& table : tables) {
        EXPECT_EQ(static_cast<size_t>(table.group->end() - table.group->begin()), table.keys);
    }
}

TEST(SchemaOnlyDefaults, BoundNodesReadTheirKeyDefaults) {
    NodePtr root = ReadProject(R"(DR = { Fades = { Afade = { ParamSet = { BoolSet = { x = {}; }; }; }; };
        autoDVD = { encodeClips = [ AencodeClip = {} ]; }; })");
    ASSERT_TRUE(root);
    // Bound defaults are not written out; the bound nodes answer them through the table.
    AVTreeMultiNode* clip = NodeAt(root, {"autoDVD", "encodeClips", "AencodeClip"});
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->HasStaticContainer());
    for (const AVTreeKey* key :
         {&DravelCore::EncodeClipKeys::encodedFilename, &DravelCore::EncodeClipKeys::encoder,
          &DravelCore::EncodeClipKeys::sessionRef}) {
        EXPECT_EQ(ReadSchemaOnlyKey<std::string>(clip, root, *key), "");
    }
    for (const AVTreeKey* key :
         {&DravelCore::EncodeClipKeys::encoderJobDode, &DravelCore::EncodeClipKeys::isAudioExternalDolby}) {
        EXPECT_FALSE(ReadSchemaOnlyKey<bool>(clip, root, *key));
    }
    AVTreeMultiNode* fade = NodeAt(root, {"Fades", "Afade"});
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(ReadSchemaOnlyKey<int32_t>(fade, root, DravelCore::FadeKeys::maskNumber), 1);
    EXPECT_TRUE(ReadSchemaOnlyKey<bool>(fade, root, DravelCore::FadeKeys::OKForRandomPick));
}

TEST(ParamSetBinding, Flag8BindsBothBoolEntriesWhateverTheirNames) {
    NodePtr set = ParseTree("ParamSet = { BoolSet = { first = {}; zz_9 = {}; }; UInt32Set = { n = {}; }; }");
    ASSERT_TRUE(set);
    DravelCore::ParamSetEditorBase::kSchema.BindSchema(set->AsMultiNode(), 8);
    for (const char* name : {"first", "zz_9"}) {
        SCOPED_TRACE(name);
        AVTreeMultiNode* entry = NodeAt(set, {"BoolSet", name});
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->HasStaticContainer());
        EXPECT_FALSE(ReadSchemaOnlyKey<bool>(entry, set, DravelCore::psBoolKeys::bool_));
    }
    EXPECT_TRUE(NodeAt(set, {"UInt32Set", "n"})->HasStaticContainer());
}

TEST(ParamSetBinding, FlagsZeroBindsTheSetNodeOnly) {
    NodePtr set = ParseTree("ParamSet = { BoolSet = { first = {}; }; }");
    ASSERT_TRUE(set);
    DravelCore::ParamSetEditorBase::kSchema.BindSchema(set->AsMultiNode(), 0);
    EXPECT_TRUE(set->AsMultiNode()->HasStaticContainer());
    EXPECT_FALSE(NodeAt(set, {"BoolSet", "first"})->HasStaticContainer());
}

// The factory paths of the kinds: the root's, the parameter set's and the auto-DVD node's.
TEST(SchemaOnlyFactory, PathsGiveThePrototypesTheirKindsRegister) {
    roottest::EnsurePrototypes();
    const EditorBase* encodeClip = DravelCore::EncodeClipEditorBase::kSchema.GetPrototype();
    ASSERT_NE(encodeClip, nullptr);
    EXPECT_EQ(typeid(*encodeClip), typeid(EncodeClipEditor));
    const EditorBase* clipList = DravelCore::AutoDVDKeys::encodeClipsElement.GetPrototype();
    ASSERT_NE(clipList, nullptr);
    struct Row {
        const SchemaClass* schema;
        const char* path;
        const EditorBase* expected;
    };
    const Row rows[] = {
        {&DravelCore::DREditorBase::kSchema, "Fades", DravelCore::DRKeys::FadesElement.GetPrototype()},
        {&DravelCore::DREditorBase::kSchema, "Fades/Afade", nullptr},
        {&DravelCore::DREditorBase::kSchema, "Fades/Afade/FadeStream",
         DravelCore::StreamRefEditorBase::kSchema.GetPrototype()},
        {&DravelCore::DREditorBase::kSchema, "FX/Bfx/FXStream",
         DravelCore::StreamRefEditorBase::kSchema.GetPrototype()},
        {&DravelCore::DREditorBase::kSchema, "FX/Bfx/FadeStream", nullptr},
        {&DravelCore::DREditorBase::kSchema, "Fades/Afade/ParamSet", nullptr},
        {&DravelCore::DREditorBase::kSchema, "Fades/Afade/ParamSet/UInt32Set/anyName", nullptr},
        {&DravelCore::ParamSetEditorBase::kSchema, "UInt32Set/anyName", nullptr},
        {&DravelCore::ParamSetEditorBase::kSchema, "NoSet", nullptr},
        {&DravelCore::DREditorBase::kSchema, "MMenuEncParms",
         DravelCore::MMenuEncParmsEditorBase::kSchema.GetPrototype()},
        {&DravelCore::DREditorBase::kSchema, "MMenuEncParms/x", nullptr},
        {&DravelCore::DREditorBase::kSchema, "autoDVD/encodeClips", clipList},
        {&DravelCore::DREditorBase::kSchema, "autoDVD/encodeClips/anyClip", encodeClip},
        {&DravelCore::DREditorBase::kSchema, "autoDVD/encodeClips/anyClip/more", nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.schema->FindEditor(row.path), row.expected) << row.path;
    }
    EXPECT_NE(DravelCore::StreamRefEditorBase::kSchema.GetPrototype(), nullptr);
    EXPECT_NE(DravelCore::MMenuEncParmsEditorBase::kSchema.GetPrototype(), nullptr);
    EXPECT_EQ(typeid(*clipList), typeid(EncodeClipArray));
}

// A new project as the session makes it: bound with flags 8, then the motion-menu bit rate.
TEST(FadeMotionMenu, NewProjectBitrateIsWrittenAndReadBack) {
    roottest::EnsurePrototypes();
    roottest::Project project(true);
    project.editor.BindSchema(8);
    project.editor.GetMMenuEncParms().SetBitrate(6000000);
    const std::string text = TreeText(project.Root());
    EXPECT_NE(text.find("Bitrate = 6000000"), std::string::npos) << text;
    NodePtr read = ReadProject(text);
    AVTreeMultiNode* parms = NodeAt(read, {"MMenuEncParms"});
    ASSERT_NE(parms, nullptr);
    EXPECT_EQ(ReadSchemaOnlyKey<uint32_t>(parms, read, DravelCore::MMenuEncParmsKeys::Bitrate), 6000000u);
}

} // namespace
