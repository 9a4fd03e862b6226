// Image additions: look-ups by name, the protection and sector-header tests, unbound arrays, factory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/ImageScriptKeys.h"

namespace image_additions_test {

// The "additions" array of an image script that is its own document.
class ImageAdditionsDoc : public ::testing::Test {
protected:
    // Runs after the members below are constructed and before the test body, so the prototypes are
    // registered by the time a test appends its first record.
    void SetUp() override { Image::RegisterImageInfoPrototypes(); }
    // Appends one record and fills its three fields in one call. The returned editor stands for
    // the node inside the array, so a test can change the record later or compare it with what a
    // look-up found.
    Image::FileInfo Add(const std::string& name, uint32_t type = 0, bool headers = false) {
        Image::FileInfo record = additions.AppendNew();
        record.SetName(name);
        record.SetCssType(static_cast<Image::ProtectionSystemTypes>(type));
        record.SetHasSectorHeaders(headers);
        return record;
    }

    // Has to stay declared before additions: members are built in declaration order, and the
    // locator below is made from this tree.
    NodePtr script{new AVTree(InternName("ImageScript"))};
    Image::ImageAdditions additions{
        EditorLocator{FieldKey::LocateArray(Image::ImageScriptKeys::additions, *script->AsTree()),
                      script->AsMultiNode(), AVUndoAccessor(), &Image::ImageScriptKeys::additionsElement}};
};

// The search compares the name field, not the node name: nodes are called Afi, Bfi and so on in
// the order of appending. Two of the three records differ only in case, which tells the exact
// search from the one that ignores case.
TEST_F(ImageAdditionsDoc, FindByNameExactOrIgnoringCase) {
    Image::FileInfo found;
    EXPECT_FALSE(additions.FindByName("VIDEO_TS.VOB", found, false)); // empty
    const Image::FileInfo ifo = Add("VIDEO_TS.IFO");
    const Image::FileInfo vob = Add("VIDEO_TS.VOB");
    Add("video_ts.vob");
    EXPECT_EQ(vob.GetName(), "Bfi");
    // No record is stored in this mixed spelling, so the exact search misses, although two records
    // match once case is ignored.
    EXPECT_FALSE(additions.FindByName("video_ts.VOB", found, true));
    EXPECT_FALSE(found.IsValid()); // untouched
    EXPECT_TRUE(additions.FindByName("video_ts.VOB", found, false));
    EXPECT_TRUE(found.IsSameNode(vob)); // the first match in index order
    EXPECT_TRUE(additions.FindByName("VIDEO_TS.IFO", found, true));
    EXPECT_TRUE(found.IsSameNode(ifo));
    // A miss after a hit leaves found on the earlier record, so a caller has to go by the returned
    // bool and not by found being valid.
    EXPECT_FALSE(additions.FindByName("VTS_01_0.IFO", found, false));
    EXPECT_TRUE(found.IsSameNode(ifo));
}

// One matching record is enough for a query to answer true, so the rows put the type in the first
// record, the second or both. Protection is type 1 or type 2: the row 0, 2 gives false, true,
// true.
TEST_F(ImageAdditionsDoc, ProtectionAndSectorHeaderTests) {
    struct Case {
        uint32_t firstType, secondType;
        bool type1, type2, protection;
    };
    const Case cases[] = {
        {0, 0, false, false, false}, {1, 0, true, false, true}, // only type 1: protected although no type 2
        {0, 2, false, true, true},   {2, 1, true, true, true},
        {3, 0, false, false, false}, // any other value is stored but is neither type
    };
    for (const Case& c : cases) {
        // The rows share one array. Without this, the type 1 record of the second row would still
        // be found in the row 0, 2.
        additions.Clear();
        Add("VIDEO_TS.VOB", c.firstType);
        Add("VTS_01_1.VOB", c.secondType);
        EXPECT_EQ(additions.HasCssType1(), c.type1) << c.firstType << "," << c.secondType;
        EXPECT_EQ(additions.HasCssType2(), c.type2) << c.firstType << "," << c.secondType;
        EXPECT_EQ(additions.HasCssProtection(), c.protection) << c.firstType << "," << c.secondType;
    }
    EXPECT_FALSE(additions.HasSectorHeaders());
    // The protection type is 0 here, so the header query is seen to depend on its own flag.
    Add("VTS_01_0.BUP", 0, true);
    EXPECT_TRUE(additions.HasSectorHeaders());
    additions.Clear();
    EXPECT_FALSE(additions.HasSectorHeaders());
}

TEST_F(ImageAdditionsDoc, RecordFieldsAndDefaults) {
    Image::FileInfo record = Add("VTS_01_1.VOB", 1);
    EXPECT_STREQ(record.GetClassName(), "Image::ImageAdditionsEditorBase");
    EXPECT_EQ(record.GetCgms(), 0u);
    record.SetCgms(3);
    record.SetIsCopyright(true);
    EXPECT_EQ(record.GetCgms(), 3u);
    EXPECT_TRUE(FieldKey::Get<bool>(Image::ImageAdditionsKeys::is_copyright, record.AsTree()));
    // A value other than the default has a child node of its own; going back to the default takes
    // that child away again.
    EXPECT_TRUE(record.HasChild("css_type"));
    record.SetCssType(static_cast<Image::ProtectionSystemTypes>(0)); // back to the default
    EXPECT_FALSE(record.HasChild("css_type"));
    record.SetCssType(static_cast<Image::ProtectionSystemTypes>(UINT32_MAX)); // every integer is taken
    EXPECT_EQ(static_cast<uint32_t>(record.GetCssType()), UINT32_MAX);
}

// An editor without a node has a count of 0 and answers the queries with false instead of raising
// an error. The record passed to the search is bound to a scratch node beforehand, so that a
// change to it would show.
TEST(ImageAdditionsUnbound, EveryLookUpAnswersFalse) {
    const Image::ImageAdditions unbound;
    NodePtr scratch(new AVTree(InternName("fi")));
    Image::FileInfo record(EditorLocator{scratch->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    EXPECT_EQ(unbound.GetCount(), 0u);
    EXPECT_FALSE(unbound.HasSectorHeaders());
    EXPECT_FALSE(unbound.HasCssType1());
    EXPECT_FALSE(unbound.HasCssType2());
    EXPECT_FALSE(unbound.HasCssProtection());
    EXPECT_FALSE(unbound.FindByName("VIDEO_TS.VOB", record, false));
    EXPECT_TRUE(record.GetNode() == scratch->AsMultiNode()); // untouched
}

// The empty path answers the prototype of the record class itself. A plain field such as name has
// no editor, so its path answers null. The array's own prototype is reached through the element
// key of additions, not through this schema.
TEST(ImageAdditionsSchema, FactoryAndContainerPrototype) {
    Image::RegisterImageInfoPrototypes();
    const EditorBase* prototype = Image::ImageAdditionsEditorBase::kSchema.FindEditor("");
    ASSERT_NE(dynamic_cast<const Image::FileInfo*>(prototype), nullptr);
    EXPECT_STREQ(prototype->GetClassName(), "Image::ImageAdditionsEditorBase");
    EXPECT_EQ(Image::ImageAdditionsEditorBase::kSchema.FindEditor("name"), nullptr);
    EXPECT_NE(
        dynamic_cast<Image::ImageAdditions*>(GetElementPrototype(Image::ImageScriptKeys::additionsElement)),
        nullptr);
}

} // namespace image_additions_test
