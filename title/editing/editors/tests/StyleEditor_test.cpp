// The style editor: a refresh and a commit of nothing, a default style made where the layout has none,
// the default style followed over the stored id, "style ref" alone written, a failed write, a style
// that is gone, an editor without style data, and what the saved title holds after a commit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/editing/editors/StyleEditor.h"
#include "title/editing/editors/tests/StyleEditorsTesting.h"
#include "title/layout/LayoutRec.h"

namespace style_tests {
namespace {

class StyleEditorTest : public EditedStyles {
protected:
    // Hands over an editor that has not been refreshed: it has the initial values and no style
    // yet.
    std::unique_ptr<StyleEditor> Make() {
        std::unique_ptr<StyleEditor> editor(CreateStyleEditor(&state_, &link_));
        EXPECT_NE(editor, nullptr);
        EXPECT_NE(editor->GetStructure(), nullptr);
        return editor;
    }
    // A style of its own look: the shadow's softness.
    uint32_t Distinct(double softness) {
        // The initial softness is 0, so another value tells whether an editor shows this style or
        // just its defaults. The 0 passed to Write names no existing style, and the id of the new
        // one comes back.
        StyleRecord record = Initial();
        record.shadow.softness = softness;
        return Write(record, 0);
    }
    Lumaret::Structure* Shadow(StyleEditor& editor) { return At(editor.GetStructure(), {"shadow"}); }
    // The start value of -1 keeps a failed read from looking like the initial softness of 0.
    double Softness(StyleEditor& editor) {
        double softness = -1.0;
        EXPECT_EQ(Shadow(editor)->GetReal("softness", &softness), 0);
        return softness;
    }
};

TEST_F(StyleEditorTest, CommitRightAfterRefreshTouchesNothing) {
    const uint32_t style = Distinct(30.0);
    auto editor = Make();
    // Setting an id counts as a write of the style ref. The refresh has to take that back, which
    // the two flag checks below confirm.
    editor->SetStyleId(style);
    ASSERT_TRUE(editor->Refresh(doc_));
    EXPECT_EQ(Softness(*editor), 30.0);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_FALSE(editor->IsStyleIdWritten());
    // Making the style has itself caused changes. They are taken away first, so the count after
    // the commit holds only what the commit did.
    TakeStyleChanges();
    // Having nothing to write is a success, not a failure.
    EXPECT_TRUE(editor->Commit(doc_));
    EXPECT_EQ(TakeStyleChanges(), 0);
}

TEST_F(StyleEditorTest, WriteAndCommitWithoutDefaultStyleMakesOneAndTheDefault) {
    // Cleared straight in the table, to reach a state without any default style.
    doc_->tables.defaultStyle = 0; // as a layout made elsewhere may be
    auto editor = Make();
    editor->EditDefaultStyle();
    EXPECT_TRUE(editor->EditsDefaultStyle());
    EXPECT_FALSE(editor->Refresh(doc_)) << "no default style: the defaults, and false";
    EXPECT_EQ(editor->GetStyleId(), 0u);
    EXPECT_EQ(Softness(*editor), 0.0);
    ASSERT_EQ(Shadow(*editor)->SetReal("softness", 40.0), 0);
    EXPECT_TRUE(editor->IsModified());
    ASSERT_TRUE(editor->Commit(doc_));
    // The id was 0 before the commit. The commit gives the editor the id of the style it made, so
    // a later commit goes to the same style.
    const uint32_t made = editor->GetStyleId();
    EXPECT_GE(made, 4096u);
    EXPECT_EQ(LDGetDefaultStyle(doc_), made);
    EXPECT_EQ(Read(made).shadow.softness, 40.0);
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(StyleEditorTest, DefaultStyleEditorRefreshLoadsTheDefaultOverTheStoredId) {
    const uint32_t defaultStyle = LDGetDefaultStyle(doc_);
    ASSERT_NE(defaultStyle, 0u);
    const uint32_t other = Distinct(50.0);
    auto editor = Make();
    editor->EditDefaultStyle();
    // The stored id would load a softness of 50. An editor of the default style must ignore it and
    // look the default up in the layout, which gives 0.
    editor->SetStyleId(other);
    ASSERT_TRUE(editor->Refresh(doc_));
    EXPECT_EQ(editor->GetStyleId(), defaultStyle);
    EXPECT_EQ(Softness(*editor), 0.0);
    EXPECT_FALSE(editor->IsStyleIdWritten());
}

TEST_F(StyleEditorTest, StyleIdAloneIsWrittenAndOnADefaultEditorBecomesTheDefault) {
    const uint32_t other = Distinct(50.0);
    auto editor = Make();
    editor->EditDefaultStyle();
    ASSERT_TRUE(editor->Refresh(doc_)); // the layout's default: softness 0
    // The id is set after the refresh, so it stays marked as written. The editor counts as
    // modified although no value was touched.
    editor->SetStyleId(other);
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(editor->IsStyleIdWritten());
    ASSERT_TRUE(editor->Commit(doc_));
    EXPECT_EQ(LDGetDefaultStyle(doc_), other);
    EXPECT_EQ(Read(other).shadow.softness, 0.0) << "the editor's values went into the chosen style";
    // The flag is not cleared by a commit; a successful refresh does that.
    EXPECT_TRUE(editor->IsStyleIdWritten()) << "the commit keeps the flag";

    // Without the default-style flag the style is written and the default stays.
    const uint32_t third = Distinct(60.0);
    // This editor is never refreshed, so it holds the initial softness of 0, and its commit
    // replaces the 60 of the chosen style.
    auto plain = Make();
    plain->SetStyleId(third);
    ASSERT_TRUE(plain->Commit(doc_));
    EXPECT_EQ(Read(third).shadow.softness, 0.0);
    EXPECT_EQ(LDGetDefaultStyle(doc_), other);
}

TEST_F(StyleEditorTest, FailedWriteAnswersFalseAndStaysModified) {
    const uint32_t style = Distinct(30.0);
    auto editor = Make();
    editor->SetStyleId(style);
    ASSERT_TRUE(editor->Refresh(doc_));
    ASSERT_EQ(Shadow(*editor)->SetReal("softness", 70.0), 0);
    // A null layout makes the write fail. The edit, the modified flag and the id have to survive,
    // or the second commit would have nothing left to store.
    EXPECT_FALSE(editor->Commit(nullptr));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(editor->GetStyleId(), style);
    ASSERT_TRUE(editor->Commit(doc_)) << "the next commit tries again";
    EXPECT_EQ(Read(style).shadow.softness, 70.0);
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(StyleEditorTest, StyleThatIsGoneKeepsTheValuesAndIsMadeAgainUnderItsId) {
    const uint32_t gone = 7777;
    ASSERT_EQ(LDStyleExists(doc_, gone), 0);
    auto editor = Make();
    // The value is written before the refresh, so a refresh that fell back to the defaults would
    // be seen as 0 instead of 20.
    ASSERT_EQ(Shadow(*editor)->SetReal("softness", 20.0), 0);
    editor->SetStyleId(gone);
    EXPECT_FALSE(editor->Refresh(doc_));
    EXPECT_EQ(Softness(*editor), 20.0);
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(editor->IsStyleIdWritten());
    ASSERT_TRUE(editor->Commit(doc_));
    // The style is created under the id that was asked for, not under a fresh one, so whatever
    // refers to 7777 finds it again.
    EXPECT_EQ(editor->GetStyleId(), gone);
    EXPECT_EQ(Read(gone).shadow.softness, 20.0);
}

TEST_F(StyleEditorTest, WithoutStyleDataNothingIsReadOrWritten) {
    StyleEditorImpl editor(&state_, &link_, false);
    // An editor without data reports itself as modified from the start, so this answer alone does
    // not mean that a commit can succeed.
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(editor.GetStructure(), nullptr);
    // There is nowhere to keep the id, so the call has no effect and the id reads as 0.
    editor.SetStyleId(LDGetDefaultStyle(doc_));
    EXPECT_EQ(editor.GetStyleId(), 0u);
    EXPECT_FALSE(editor.Refresh(doc_));
    TakeStyleChanges();
    EXPECT_FALSE(editor.Commit(doc_));
    EXPECT_EQ(TakeStyleChanges(), 0);
    EXPECT_FALSE(editor.ReservedQuery());
}

// The default style edited and committed, then the title saved: xmllint counts in the XML the
// fragments the writer lays out (embellishment 0, the face, the shadow) with their annotations.
TEST_F(StyleEditorTest, TheSavedTitleHoldsTheCommittedStyle) {
    LayoutRecFactory factory;
    Lumaret::Layout* layout = nullptr;
    ASSERT_EQ(factory.Create(&layout, 160, 90, 1.0, 0), 0);
    LDLayout rec = dynamic_cast<HasLayoutRec*>(layout)->GetLayoutRec();
    auto editor = Make();
    editor->EditDefaultStyle();
    ASSERT_TRUE(editor->Refresh(rec));
    Lumaret::Structure* const top = editor->GetStructure();
    // Embellishments start as unused, so this one has to be switched on before its edge size means
    // anything in the saved file. The shadow below is off by default too.
    ASSERT_EQ(editor_tests::WriteName(At(top, {"embellishment  0"}), "existence", "exists"), 0);
    ASSERT_EQ(At(top, {"embellishment  0", "geometry", "edge"})->SetReal("size", 2.0), 0);
    ASSERT_EQ(At(top, {"shadow"})->SetBoolean("on", true), 0);
    ASSERT_TRUE(editor->Commit(rec));
    const uint32_t style = editor->GetStyleId();
    ASSERT_EQ(LDGetDefaultStyle(rec), style);
    // The layout is still needed while it is saved, so it is released only after this call. In the
    // result the count of 3 comes first, then one annotation for each fragment. A pair is packed
    // as the first number times 65536 plus the second: the face's 1 and 2 give 65538, the shadow's
    // 1 and 1 give 65537.
    const std::vector<std::string> saved = SavedFragmentAnnotations(factory, layout, style);
    layout->Release();
    // Embellishment 0 (number + 1), face (1, 2), shadow (1, 1).
    EXPECT_EQ(saved, (std::vector<std::string>{"3\n", "1\n", "65538\n", "65537\n"}))
        << "iconv (libc-bin) and xmllint (libxml2-utils) must be installed and read the file";
}

} // namespace
} // namespace style_tests
