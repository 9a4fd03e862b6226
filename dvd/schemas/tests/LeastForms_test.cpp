// Least forms of the stream, menu and image classes: names, binding and prototype registration.
#include <gtest/gtest.h>

#include <string>

#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/MenuKeys.h"

namespace {

// Each schema is checked through its own prototype: the class name must agree, the empty path must
// lead to that same object, and an unknown path must give null.
TEST(LeastForms, RegistrationGivesOnePrototypeOfEachClassAndMayRunTwice) {
    const SchemaClass* const classes[] = {
        &Stream::SessionFileEditorBase::kSchema,
        &Stream::StreamInfoEditorBase::kSchema,
        &Stream::AudioEncParamsEditorBase::kSchema,
        &Stream::MPVEPARAMEditorBase::kSchema,
        &MenuCore::MenuEditorBase::kSchema,
        &MenuCore::HSLEditorBase::kSchema,
        &MenuCore::DefaultsEffectsEditorBase::kSchema,
        &MenuCore::FontEditorBase::kSchema,
        &MenuCore::ShadowEditorBase::kSchema,
        &MenuCore::RectEditorBase::kSchema,
        &Image::ImageScriptEditorBase::kSchema,
    };
    // The second round registers again and repeats the same checks, so a repeated call that lost
    // or mixed up a prototype would show here.
    for (int run = 0; run < 2; ++run) {
        RegisterStreamEditorPrototypes();
        RegisterMenuEditorPrototypes();
        RegisterImageEditorPrototypes();
        for (const SchemaClass* schema : classes) {
            SCOPED_TRACE(schema->className);
            EditorBase* prototype = schema->GetPrototype();
            // This is an assertion because the next line dereferences the prototype.
            ASSERT_NE(prototype, nullptr);
            EXPECT_STREQ(prototype->GetClassName(), schema->className);
            EXPECT_EQ(schema->FindEditor(""), prototype);
            EXPECT_EQ(schema->FindEditor("anything"), nullptr); // no rows yet
        }
    }
    EXPECT_STREQ(MenuCore::HSLEditorBase::kSchema.className, "MenuCore::HSLEditorBase");
    EXPECT_STREQ(Image::ImageScriptEditorBase::kSchema.className, "Image::ImageScriptEditorBase");
}

TEST(LeastForms, BindingKeepsKnownKeysAndDropsOthersWithFlag2) {
    // The NodePtr keeps the tree alive while the test works through the plain pointer taken from
    // it.
    NodePtr owner(new AVTree(InternName("CP")));
    AVTreeMultiNode* node = owner->AsMultiNode();
    node->AddChild(new AVTreeLeaf(InternName("Hue"), 0.5));
    node->AddChild(new AVTreeLeaf(InternName("tint"), 3));
    // With flag 2 the known key "Hue" moves into the static container with its 0.5, while "tint",
    // which the schema does not know, is discarded.
    MenuCore::HSLEditorBase::kSchema.BindSchema(node, 2);
    EXPECT_TRUE(node->HasStaticContainer());
    EXPECT_DOUBLE_EQ(FieldKey::Get<double>(MenuCore::HSLKeys::Hue, *node), 0.5);
    // Unbinding turns the bound fields back into ordinary children. Hue differs from its default
    // and so reappears, which makes the child count one.
    node->SetStatic(nullptr, nullptr, 0); // back to plain: values other than the defaults stay
    EXPECT_FALSE(node->GetChild(std::string("Hue")).IsEmpty());
    EXPECT_EQ(node->ChildCount(), 1u); // "tint" was dropped
}

} // namespace
