// Image information: defaults and stored values, 64-bit byte counts, VOB table rows, factory and binding.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"

namespace image_info_test {

// Gives each test a fresh, unbound ImageInfo tree of its own and an editor on it, with a default
// undo accessor. Tests that need a bound node call BindSchema themselves.
class ImageInfoDoc : public ::testing::Test {
protected:
    void SetUp() override { Image::RegisterImageInfoPrototypes(); }

    // Must come before info, whose locator is built from this node while the fixture is
    // constructed.
    NodePtr root{new AVTree(InternName("ImageInfo"))};
    Image::ImageInfo info{EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr}};
};

// Defaults are answered from the field definitions while the node is still empty. Storing a
// default in a dynamic node leaves no child behind, so HasChild tells a stored value from a
// default one, which the getter alone cannot do.
TEST_F(ImageInfoDoc, NewInformationReadsItsDefaults) {
    EXPECT_EQ(info.GetSectorSize(), 2048u);
    EXPECT_EQ(info.GetFirstLayerSectorCount(), 0u);
    EXPECT_EQ(info.GetMetaDataStartSector(), 0u);
    EXPECT_EQ(info.GetSectorCountForAdp(), 0u);
    EXPECT_EQ(info.GetTransferByteCount(), 0u);
    EXPECT_STREQ(info.GetClassName(), "Image::ImageInfoEditorBase");

    info.SetSectorSize(2048); // the default: nothing stored in a dynamic node
    EXPECT_FALSE(info.HasChild("sector_size"));
    info.SetSectorSize(2054);
    EXPECT_TRUE(info.HasChild("sector_size"));
    EXPECT_EQ(info.GetSectorSize(), 2054u);
}

// 9000000000 is above the 32-bit limit of 4294967295; cut to 32 bits it would read back as
// 410065408. The value is checked before and after binding, because binding must carry a stored
// value over unchanged, and then once more at the upper end of the range.
TEST_F(ImageInfoDoc, TransferByteCountKeepsSixtyFourBits) {
    const uint64_t nineGigabytes = 9000000000u;
    info.SetTransferByteCount(nineGigabytes);
    EXPECT_EQ(info.GetTransferByteCount(), nineGigabytes);
    info.BindSchema(0);
    EXPECT_EQ(info.GetTransferByteCount(), nineGigabytes);
    info.SetTransferByteCount(UINT64_MAX);
    EXPECT_EQ(info.GetTransferByteCount(), UINT64_MAX);
}

// Rows are written through one editor and read through another, fetched anew from info, so the
// values have to come from the tree and not from the state of the row editor.
TEST_F(ImageInfoDoc, VobTableRows) {
    Image::VobTableArray table = info.GetVobTable();
    Image::VobTable row = table.AppendNew();
    EXPECT_EQ(row.GetName(), "Avob");
    row.SetFileName("VTS_01_1.VOB");
    row.SetVTSNumber(1);
    row.SetVCPRMAI(0x1FF); // stored whole; readers use the low 8 bits
    row.SetStartAddress(272);
    row.SetEndAddress(UINT32_MAX);
    // A second look-up of the table reaches the same row, which shows that GetVobTable gives
    // access to the stored array and not to a detached copy.
    const Image::VobTable back = info.GetVobTable().GetAt(0);
    EXPECT_EQ(back.GetVTSNumber(), 1u);
    EXPECT_EQ(back.GetVCPRMAI(), 0x1FFu);
    EXPECT_EQ(back.GetStartAddress(), 272u);
    EXPECT_EQ(back.GetEndAddress(), UINT32_MAX);
    EXPECT_EQ(FieldKey::Get<std::string>(Image::VobTableKeys::file_name, back.AsTree()), "VTS_01_1.VOB");
    EXPECT_STREQ(back.GetClassName(), "Image::VobTableEditorBase");
    // Node names count on by letter in the order of appending: Avob for the first row, Bvob for
    // the second. They are independent of the file name set above.
    EXPECT_EQ(table.AppendNew().GetName(), "Bvob");
}

// A path is followed one segment at a time: vob_table gives the array editor and vob_table/Avob
// the row editor. A path that ends at a plain field, such as css/audio or sector_size, answers
// null, because fields have no editor class.
TEST(ImageInfoSchema, FactoryFindsEveryClass) {
    Image::RegisterImageInfoPrototypes();
    const SchemaClass& schema = Image::ImageInfoEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<Image::ImageInfo*>(schema.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<Image::VobTableArray*>(schema.FindEditor("vob_table")), nullptr);
    const EditorBase* row = schema.FindEditor("vob_table/Avob");
    ASSERT_NE(dynamic_cast<const Image::VobTable*>(row), nullptr);
    EXPECT_STREQ(row->GetClassName(), "Image::VobTableEditorBase");
    EXPECT_EQ(schema.FindEditor("vob_table/Avob/file_name"), nullptr);
    const EditorBase* css = schema.FindEditor("css");
    ASSERT_NE(dynamic_cast<const Image::CssInfo*>(css), nullptr);
    EXPECT_STREQ(css->GetClassName(), "Image::CssInfoEditorBase");
    EXPECT_EQ(schema.FindEditor("css/audio"), nullptr);
    EXPECT_EQ(schema.FindEditor("sector_size"), nullptr);
    EXPECT_EQ(schema.FindEditor("Vob_Table"), nullptr); // heads are matched exactly
}

// One call on the root has to bind the nested css node and the rows inside the array too. The
// values true and 2 are read afterwards to show that binding keeps what was parsed.
TEST(ImageInfoSchema, RecursiveBindingReachesTheMarksAndRows) {
    std::istringstream text(
        R"(ImageInfo = { css = { video = true; }; vob_table = [ Avob = { VTS_Number = 2; } ]; })");
    NodePtr root(ParseAVTreeText(text));
    // A failed parse must stop the test here, since the next line already uses the root.
    ASSERT_TRUE(root);
    Image::ImageInfoEditorBase::kSchema.BindSchema(root->AsMultiNode(), kStaticRecursive);
    const AVTree* css = FieldKey::FindSubtree(Image::ImageInfoKeys::css, *root->AsTree());
    ASSERT_NE(css, nullptr);
    EXPECT_TRUE(css->HasStaticContainer());
    EXPECT_TRUE(FieldKey::Get<bool>(Image::CssInfoKeys::video, *css));
    Image::ImageInfo info(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
    const Image::VobTable row = info.GetVobTable().GetAt(0);
    EXPECT_TRUE(row.GetNode()->HasStaticContainer());
    EXPECT_EQ(row.GetVTSNumber(), 2u);
}

} // namespace image_info_test
