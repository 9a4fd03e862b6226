// Volume parameters: empty defaults, texts stored as given, no factory answer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/VolumeParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/DirEntryKeys.h"

namespace {

class VolumeParamsDoc : public ::testing::Test {
protected:
    Image::VolumeParams Params() {
        return Image::VolumeParams(
            EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
    }

    NodePtr root{new AVTree(InternName("volume_params"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(VolumeParamsDoc, TextsAreEmptyAndStoredOnlyWhenSet) {
    Image::VolumeParams params = Params();
    EXPECT_EQ(params.GetVolumeId(), u"");
    EXPECT_EQ(params.GetApplicationId(), u"");
    EXPECT_EQ(params.GetVolumeCreationDate(), "");
    EXPECT_EQ(params.GetVolumeExpirationDate(), "");
    EXPECT_STREQ(params.GetClassName(), "Image::VolumeParamsEditorBase");

    const std::u16string longId(100, u'V'); // no setter cuts: the descriptor writer fits it
    params.SetVolumeId(longId);
    params.SetPublisherId(u"Publisher \u00e9");
    EXPECT_EQ(params.GetVolumeId(), longId);
    EXPECT_EQ(params.GetPublisherId(), u"Publisher \u00e9");
    EXPECT_EQ(root->AsMultiNode()->ChildCount(), 2u);
    params.SetVolumeId(u"");
    EXPECT_FALSE(params.HasChild("volume_id"));
    EXPECT_EQ(root->AsMultiNode()->ChildCount(), 1u);
}

TEST_F(VolumeParamsDoc, DatesAreKeptAsGiven) {
    Image::VolumeParams params = Params();
    const char* dates[] = {"2026121717203400+04", "yesterday", "0", "2026121717203400+0400"};
    for (const char* date : dates) {
        params.SetVolumeModificationDate(date);
        params.SetVolumeEffectiveDate(date);
        EXPECT_EQ(params.GetVolumeModificationDate(), date);
        EXPECT_EQ(params.GetVolumeEffectiveDate(), date);
    }
}

TEST(VolumeParamsFactory, AnswersNothing) {
    const SchemaClass& schema = Image::VolumeParamsEditorBase::kSchema;
    EXPECT_EQ(schema.FindEditor(""), nullptr);
    EXPECT_EQ(schema.FindEditor("volume_id"), nullptr);
    EXPECT_EQ(schema.FindEditor("a/b"), nullptr);
}

} // namespace

namespace {

TEST(VolumeParamsBinding, TheDirectoryEntryBindsItsVolumeParameters) {
    std::istringstream in(
        R"(root = { volume_params = { volume_id = "DISC"; volume_creation_date = "x"; }; })");
    const NodePtr entry(ParseAVTreeText(in));
    Image::DirEntryEditorBase::kSchema.BindSchema(entry->AsMultiNode(), 8);
    AVTree* params = FieldKey::FindSubtree(Image::DirEntryKeys::volume_params, *entry);
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(params->HasStaticContainer());
    const Image::VolumeParams editor(EditorLocator{params, entry->AsMultiNode(), AVUndoAccessor(), nullptr});
    EXPECT_EQ(editor.GetVolumeId(), u"DISC");
    EXPECT_EQ(editor.GetVolumeCreationDate(), "x");

    std::istringstream bare("root = { };");
    const NodePtr plain(ParseAVTreeText(bare));
    Image::DirEntryEditorBase::kSchema.BindSchema(plain->AsMultiNode(), 8);
    EXPECT_EQ(FieldKey::FindSubtree(Image::DirEntryKeys::volume_params, *plain), nullptr);
}

} // namespace
