// Colour information of a menu: the button colour schemes by number, the subpicture colours and
// contrasts created with their defaults, binding, and no editor for any path below it.
#include <gtest/gtest.h>

#include <string>

#include "dvd/model/EditorPrototypes.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

class ColorInfo : public ::testing::Test {
protected:
    MenuCore::ColorInfoEditor Colors() {
        MenuCore::MenuEditor menu(EditorLocator{node->AsMultiNode(), node->AsMultiNode(), accessor, nullptr});
        MenuCore::ColorInfoEditor colors;
        return menu.GetColorInfo(colors);
    }

    NodePtr node{new AVTree(InternName("Menu"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(ColorInfo, SchemesOneToThreeByNumberOthersLeaveTheEditor) {
    MenuCore::ColorInfoEditor colors = Colors();
    EXPECT_STREQ(colors.GetClassName(), "MenuCore::ColorInfoEditorBase");
    Stream::HLIColorEditor color;
    for (int32_t kind = 1; kind <= 3; ++kind) {
        Stream::HLIButtonColorEditor scheme;
        colors.GetButtonColor(kind, scheme);
        ASSERT_TRUE(scheme.IsValid());
        EXPECT_EQ(scheme.GetName(), "buttonColor" + std::to_string(kind));
        scheme.GetSelectionColor(color).SetBack(static_cast<uint32_t>(kind));
    }
    Stream::HLIButtonColorEditor second;
    colors.GetButtonColor2(second);
    EXPECT_EQ(second.GetSelectionColor(color).GetBack(), 2u);

    for (const int32_t kind : {0, 4, -1}) {
        Stream::HLIButtonColorEditor kept;
        colors.GetButtonColor(kind, kept);
        EXPECT_FALSE(kept.IsValid()) << kind;
        colors.GetButtonColor(1, kept);
        colors.GetButtonColor(kind, kept);
        EXPECT_EQ(kept.GetName(), "buttonColor1") << kind; // left as it was
    }
}

TEST_F(ColorInfo, SubpictureContrastIsCreatedWithItsDefaults) {
    MenuCore::ColorInfoEditor colors = Colors();
    const uint32_t before = accessor.GetLog().Changes().Count();
    Stream::HLIColorEditor contrast;
    colors.GetSPUContrast(contrast);
    EXPECT_GT(accessor.GetLog().Changes().Count(), before); // created: a logged change
    EXPECT_TRUE(node->AsMultiNode()->FindConstPath("ColorInfo/SPUContrast").IsValid());
    uint32_t back = 9, pat = 9, e1 = 9, e2 = 9;
    contrast.GetValues(back, pat, e1, e2);
    EXPECT_EQ(back, 0u); // the highlight colour record's defaults
    EXPECT_EQ(pat, 0u);
    EXPECT_EQ(e1, 0u);
    EXPECT_EQ(e2, 0u);
    EXPECT_EQ(contrast.GetChildCount(), 0u);
    Stream::HLIColorEditor colorsOfSubpicture;
    colors.GetSPUColors(colorsOfSubpicture).SetValues(1, 2, 3, 4);
    colorsOfSubpicture.GetValues(back, pat, e1, e2);
    EXPECT_EQ(back, 1u);
    EXPECT_EQ(e2, 4u);
}

TEST(ColorInfoFactory, NothingAtOrBelowColorInfoHasAnEditor) {
    RegisterProjectEditorPrototypes();
    const SchemaClass& schema = MenuCore::ColorInfoEditorBase::kSchema;
    for (const char* path : {"", "buttonColor1", "buttonColor2", "buttonColor3", "SPUColors", "SPUContrast",
                             "buttonColor1/selectionColor", "buttonColor2/actionContrast", "SPUColors/back",
                             "unknown", "buttonColor3/selectionColor/x/y"}) {
        EXPECT_EQ(schema.FindEditor(path), nullptr) << path;
    }
}

TEST(ColorInfoBinding, RecursiveBindingReachesTheColourRecords) {
    NodePtr info(new AVTree(InternName("ColorInfo")));
    MenuCore::ColorInfoEditor colors(EditorLocator{info->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    Stream::HLIButtonColorEditor scheme;
    Stream::HLIColorEditor color;
    colors.GetButtonColor3(scheme).GetActionColor(color).SetE1(7);
    colors.GetSPUColors(color).SetPat(5);
    MenuCore::ColorInfoEditorBase::kSchema.BindSchema(info->AsMultiNode(), 8);
    for (const char* path : {"buttonColor3", "buttonColor3/actionColor", "SPUColors"}) {
        EXPECT_TRUE(info->AsMultiNode()->FindConstPath(path).AsMultiNode()->HasStaticContainer()) << path;
    }
    EXPECT_EQ(colors.GetButtonColor3(scheme).GetActionColor(color).GetE1(), 7u);
    EXPECT_EQ(colors.GetSPUColors(color).GetPat(), 5u);
}

} // namespace
