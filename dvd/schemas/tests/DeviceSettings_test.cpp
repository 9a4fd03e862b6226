// Audio and video device settings of the preferences: the "IOSetup" factory answers no editor for any
// path, its rows lead to the three parameter nodes, and their keys read their defaults.
#include <gtest/gtest.h>

#include <string>

#include "dvd/model/EditorPrototypes.h"
#include "dvd/schemas/DeviceSettings.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/AVSetupKeys.h"

namespace {

TEST(DeviceSettingsFactory, EveryPathAnswersNull) {
    RegisterProjectEditorPrototypes();
    for (const char* path : {"", "AVSetupParams", "InputPatchParams", "OutputPatchParams",
                             "AVSetupParams/SetName", "InputPatchParams/Line1", "OutputPatchParams/Ch7/x",
                             "avsetupparams", "Unknown", "AVSetupParams/AVSetupParams/AVSetupParams"}) {
        EXPECT_EQ(GrenwickPrefs::kIOSetupSchema.FindEditor(path), nullptr) << path;
    }
    for (const SchemaClass* schema :
         {&GrenwickPrefs::kAVSetupIOParamsSchema, &GrenwickPrefs::kIpPatchMapParamsSchema,
          &GrenwickPrefs::kOpPatchMapParamsSchema}) {
        EXPECT_EQ(schema->FindEditor(""), nullptr) << schema->className;
        EXPECT_EQ(schema->firstChild, schema->lastChild) << schema->className; // no tree keys
    }
}

TEST(DeviceSettingsRows, TheSetupLeadsToItsThreeParameterNodes) {
    const SchemaClass& setup = GrenwickPrefs::kIOSetupSchema;
    ASSERT_EQ(setup.lastChild - setup.firstChild, 3);
    struct Row {
        const char* key;
        const SchemaClass* schema;
        const char* nodeName;
    };
    const Row rows[] = {
        {"AVSetupParams", &GrenwickPrefs::kAVSetupIOParamsSchema, "AVSetupIOParams"},
        {"InputPatchParams", &GrenwickPrefs::kIpPatchMapParamsSchema, "IpPatchMapParams"},
        {"OutputPatchParams", &GrenwickPrefs::kOpPatchMapParamsSchema, "OpPatchMapParams"},
    };
    for (const Row& row : rows) {
        const SchemaChild* child = setup.FindExactChildRow(row.key);
        ASSERT_NE(child, nullptr) << row.key;
        EXPECT_EQ(child->kind, SchemaChildKind::Tree);
        EXPECT_EQ(child->schema, row.schema);
        EXPECT_EQ(child->schema->keys->nodeName->Text(), row.nodeName);
    }
}

// An "AVSetup" subtree as a file may hold it: values absent read their defaults, present ones as
// stored, with no binding.
TEST(DeviceSettingsRows, KeysReadTheirDefaultsInADynamicSubtree) {
    NodePtr params(new AVTree(InternName("AVSetupParams")));
    namespace K = GrenwickPrefs::AVSetupIOParamsKeys;
    EXPECT_EQ(FieldKey::Get<int32_t>(K::TimeCodeFormat, *params), 19);
    EXPECT_EQ(FieldKey::Get<int32_t>(K::VideoInputType, *params), 7);
    EXPECT_TRUE(FieldKey::Get<bool>(K::VideoDropFrame, *params));
    EXPECT_EQ(FieldKey::Get<std::string>(K::SetName, *params), "AVSetupParams");
    EXPECT_EQ(FieldKey::Get<int32_t>(GrenwickPrefs::OpPatchMapParamsKeys::Right_Surround, *params), 0);
    params->AsMultiNode()->AddChild(new AVTreeLeaf(InternName("DeviceType"), int32_t{5}));
    EXPECT_EQ(FieldKey::Get<int32_t>(K::DeviceType, *params), 5);
}

} // namespace
