// Tests of the subtitle-import parameters: colour-group reset after a preference load, Contrast binding,
// factory.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "dvd/session/model/SubImportParam.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"

namespace {

// Checks the subtitle-import parameter editor on small trees parsed from text: the colour group
// after a reset, schema binding of the parameters and their Contrast child, and cloning. The
// returned NodePtr owns the tree while editors and bindings work on plain pointers into it, so a
// test must keep it as long as its editors are in use.
NodePtr ParsePreferences(const std::string& text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

TEST(SubImportParam, ColorGroupReadsOneAfterAPreferenceLoad) {
    // Covers a missing value, another number, 1 itself and 0; each must read 1 after the reset,
    // while TextAlignment keeps its stored 2.
    for (const char* stored : {"", "ColorGroup = 5;", "ColorGroup = 1;", "ColorGroup = 0;"}) {
        SCOPED_TRACE(stored);
        NodePtr prefs = ParsePreferences(std::string("GrenwickPrefs = { SubtitleImportParameters = { ") +
                                         stored + " TextAlignment = 2 } }");
        ASSERT_TRUE(prefs);
        AVTreeMultiNode* node = prefs->AsMultiNode()->GetChild("SubtitleImportParameters").AsMultiNode();
        SubImportParam::SubImportParamEditorBase::BindSchema(node, 10);
        SubImportParamEditor editor(EditorLocator{node, prefs->AsMultiNode(), AVUndoAccessor(), nullptr});
        editor.ResetColorGroup();
        EXPECT_EQ(editor.GetColorGroup(), 1u);
        EXPECT_EQ(editor.GetTextAlignment(), 2u);
    }
    // The setter takes any value.
    NodePtr plain = ParsePreferences("SubImportParam = { }");
    SubImportParamEditor editor(EditorLocator{plain->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    // The largest 32-bit value comes back unchanged, so the 1 above is the work of ResetColorGroup
    // and not a limit in the setter.
    editor.SetColorGroup(4294967295u);
    EXPECT_EQ(editor.GetColorGroup(), 4294967295u);
}

TEST(SubImportParam, ContrastBindingOfANullNodeDoesNothing) {
    // The null calls have no expectation of their own; they pass by returning.
    SubImportParam::BindContrast(nullptr, 0);
    SubImportParam::BindContrast(nullptr, 8);
    NodePtr contrast = ParsePreferences("Contrast = { TextBody = 3; bogus = 1 }");
    SubImportParam::BindContrast(contrast->AsMultiNode(), 2);
    EXPECT_TRUE(contrast->AsMultiNode()->HasStaticContainer());
    // Binding keeps the unknown child bogus beside TextBody and adds no others.
    EXPECT_EQ(contrast->AsMultiNode()->ChildCount(), 2u);
}

TEST(SubImportParam, DeepBindingReachesContrastFontAndRect) {
    NodePtr node =
        ParsePreferences("SubImportParam = { Contrast = { TextOutline = 2 }; SubtitleRect = { Left = 4 } }");
    SubImportParam::SubImportParamEditorBase::BindSchema(node->AsMultiNode(), 10);
    SubImportParamEditor editor(EditorLocator{node->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    // The text gives only two children, so index 3 can exist only in the bound layout; these
    // positions are not those of the text.
    EXPECT_TRUE(AVTree::GetChildTreeAt(*node->AsMultiNode(), 1)->HasStaticContainer());
    EXPECT_TRUE(AVTree::GetChildTreeAt(*node->AsMultiNode(), 3)->HasStaticContainer());
    EXPECT_STREQ(editor.GetClassName(), "SubImportParam::SubImportParamEditorBase");
    // Clone hands over a raw pointer that the caller must delete.
    std::unique_ptr<EditorBase> clone(editor.Clone());
    // The copy has the derived type, although GetClassName reports the base's name.
    EXPECT_NE(dynamic_cast<SubImportParamEditor*>(clone.get()), nullptr);
    // Contrast has no structured children (the registered prototypes: EngineSession_test).
    EXPECT_EQ(SubImportParam::SubImportParamEditorBase::kSchema.FindEditor("Contrast/x"), nullptr);
    // An editor built without a locator has no node and reports itself invalid.
    const SubImportParamEditor unbound;
    EXPECT_FALSE(unbound.IsValid());
}

} // namespace
