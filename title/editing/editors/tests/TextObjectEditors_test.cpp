// The text object properties and text selection editors: a line's text as "contents" and its rewrite
// in place, the alignment of text that is not on a spline, and the selection's text handed to the
// sink that replaces it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "title/editing/editors/TextObjectEditors.h"
#include "title/editing/editors/tests/EditorTesting.h"
#include "title/layout/LayoutRec.h"

namespace text_object_tests {

using namespace editor_tests;
using Lumaret::Implementation::TextObjectPropertiesEditorImpl;
using Lumaret::Implementation::TextSelectionEditorImpl;

// Reads and writes of a wide-text key.
std::u16string Contents(Lumaret::Structure* structure, int32_t* code) {
    // The buffer is larger than either editor's capacity, so a text that comes back cut was cut by
    // the editor and not by this helper.
    std::u16string buffer(20490, u'\0');
    *code = static_cast<Lumaret::KeyAccess::Read::WString*>(structure)->Get("contents", buffer.data(),
                                                                            int32_t(buffer.size()));
    return buffer.substr(0, buffer.find(u'\0'));
}
int32_t WriteContents(Lumaret::Structure* structure, const std::u16string& text) {
    // The text is passed as a null-terminated string without a length, so it would end at a null
    // character inside it.
    return static_cast<Lumaret::KeyAccess::Write::WString*>(structure)->Set("contents", text.c_str());
}

class TextObjects : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(layout, nullptr);
        editor = std::make_unique<TextObjectPropertiesEditorImpl>(&state, &link);
        structure = editor->GetStructure();
        ASSERT_NE(structure, nullptr);
    }
    void TearDown() override {
        editor.reset();
        LDDestroyLayout(layout);
    }
    // A line of a block chain (kind 200), or of another kind, holding the text.
    uint32_t Line(const std::u16string& text, uint32_t kind = 200) {
        const uint16_t id = LDCreateObject(layout, 0, 40, 40 + 30.0 * made++, kind);
        EXPECT_NE(id, 0);
        restrel::TextCaret caret{id, 0, 0, 0};
        // An empty text skips the insertion, whose result would otherwise be checked. The spline
        // object is made this way.
        if (!text.empty()) {
            EXPECT_NE(LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0), 0);
        }
        return id;
    }
    std::u16string Text(uint32_t id) {
        char16_t buffer[2048] = {};
        const int32_t count = LDGetLineText(layout, id, buffer, 2048);
        // The count includes the terminator, so one is taken off: a line of "ab" answers 3 and
        // gives two characters. An answer of 0 or less gives an empty text instead of a huge size.
        return std::u16string(buffer, size_t(count > 0 ? count - 1 : 0));
    }
    void Target(std::vector<uint32_t> ids) {
        // Setting the targets does not load the keys, so each change of target is followed by a
        // refresh.
        editor->SetTargets(ids);
        ASSERT_TRUE(editor->Refresh(layout));
    }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
    int made = 0;
    std::unique_ptr<TextObjectPropertiesEditorImpl> editor;
    Lumaret::Structure* structure = nullptr;
};

TEST_F(TextObjects, EqualLinesShowTheirTextAndADifferingCharacterMixesIt) {
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 67856);
    EXPECT_EQ(structure->GetType("tabs"), Lumaret::ValueType::kStructure);
    // The third line has the same length as the others and differs in its last character alone, so
    // comparing lengths or first letters would not find it.
    const uint32_t a = Line(u"abc"), b = Line(u"abc"), c = Line(u"abd");
    Target({a, b});
    int32_t code = -1;
    EXPECT_EQ(Contents(structure, &code), u"abc");
    EXPECT_EQ(code, 0);
    Target({a, b, c});
    Contents(structure, &code);
    EXPECT_EQ(code, 120);
}

TEST_F(TextObjects, AShorterTextKeepsTheLengthInSpacesAndALongerOneIsInserted) {
    const uint32_t four = Line(u"abcd");
    Target({four});
    ASSERT_EQ(WriteContents(structure, u"xy"), 0);
    ASSERT_TRUE(editor->Commit(layout));
    // The line had four characters and the new text has two, so two spaces fill it up. A chain's
    // contents, by contrast, are replaced without padding.
    EXPECT_EQ(Text(four), u"xy  ");
    const uint32_t three = Line(u"abc");
    Target({three});
    // Six characters go into a line of three: there is no cut at the old length.
    ASSERT_EQ(WriteContents(structure, u"uvwxyz"), 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(Text(three), u"uvwxyz");
    // The commit before this one used up the write, so a second commit has nothing to do and
    // answers false.
    EXPECT_FALSE(editor->Commit(layout)) << "nothing written since";
}

TEST_F(TextObjects, SplineTextTakesNoPartInTheAlignment) {
    const uint32_t plain = Line(u"abc");
    ASSERT_NE(LDSetLineAlignment(layout, plain, 2), 0);
    const uint32_t spline = Line(u"", 14);
    int32_t enclosing = -1;
    ASSERT_NE(LDGetEnclosingObjectType(layout, spline, &enclosing), 0);
    // The test depends on kind 14 really being enclosed by a spline, type 3, so that is checked
    // first.
    ASSERT_EQ(enclosing, 3);
    // The spline comes first on purpose of order: an editor that took the alignment from its first
    // target would not show the plain line's "right".
    Target({spline, plain});
    int32_t code = -1;
    EXPECT_EQ(ReadName(structure, "alignment", &code), "right");
    EXPECT_EQ(code, 0);
    Target({spline});
    ReadName(structure, "alignment", &code);
    // With the spline as the sole target no line takes part, so the alignment has no value and
    // answers 150, not the 120 of differing lines.
    EXPECT_EQ(code, 150);
    Lumaret::Structure* tabs = nullptr;
    ASSERT_EQ(static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(structure)->GetStructure("tabs", &tabs),
              0);
    Lumaret::DynamicList* list = nullptr;
    ASSERT_EQ(tabs->GetDynamicList("list", &list), 0);
    EXPECT_EQ(list->GetCount(), 0) << "the tab list is emptied";
    // Both the list and the structure were handed out to the caller, who releases them, the inner
    // one first.
    list->Release();
    tabs->Release();
}

TEST_F(TextObjects, AnAlignmentWrittenAloneReachesTheLines) {
    const uint32_t a = Line(u"ab"), b = Line(u"cd");
    // Giving one line another alignment makes the key mixed at first. Writing it must then
    // override both lines' own values.
    ASSERT_NE(LDSetLineAlignment(layout, b, 1), 0);
    Target({a, b});
    int32_t code = -1;
    ReadName(structure, "alignment", &code);
    EXPECT_EQ(code, 120);
    ASSERT_EQ(WriteName(structure, "alignment", "right"), 0);
    ASSERT_TRUE(editor->Commit(layout));
    for (const uint32_t id : {a, b}) {
        int32_t alignment = -1;
        ASSERT_NE(LDGetLineAlignment(layout, id, &alignment), 0);
        EXPECT_EQ(alignment, 2);
    }
    EXPECT_EQ(Text(a), u"ab") << "the text is not rewritten";
}

TEST_F(TextObjects, ALineBeyondTheCapacityMixesTheContentsAndIsNotRewritten) {
    const std::u16string full(1024, u'q');
    const uint32_t longer = Line(full), shorter = Line(u"ab");
    // The document itself has to hold all 1024 characters, or the line would not be beyond the
    // editor's capacity of 1023.
    ASSERT_EQ(Text(longer), full);
    Target({longer, shorter});
    int32_t code = -1;
    Contents(structure, &code);
    EXPECT_EQ(code, 120);
    // Now the long line stands between two equal short ones. The mixed state must not depend on
    // where it stands, nor be undone by a matching line after it.
    Target({shorter, longer, Line(u"ab")});
    Contents(structure, &code);
    EXPECT_EQ(code, 120);
    ASSERT_EQ(WriteContents(structure, std::u16string(2000, u'z')), 0) << "cut to the capacity";
    // The 2000 characters written are held as 1023, so this is the text the commit has to work
    // with.
    EXPECT_EQ(Contents(structure, &code), std::u16string(1023, u'z'));
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(Text(longer), full);
    // The short line grows from 2 to 1023 characters, while the long one beside it among the
    // targets is passed over. The commit as a whole still succeeds.
    EXPECT_EQ(Text(shorter), std::u16string(1023, u'z'));
}

// ---- the text selection ----

// A sink that keeps what it was handed.
class RecordingSink final : public Lumaret::Implementation::LayoutStateTextInsert {
public:
    bool InsertText(const char16_t* text, uint32_t length) override {
        // The characters are copied into a string of the sink's own, so they can be checked after
        // the caller's buffer is gone.
        received.emplace_back(text, length);
        return true;
    }
    std::vector<std::u16string> received;
};

class TextSelection : public StartedEditors {
protected:
    void SetUp() override {
        rec = Lumaret::Implementation::CreateLayoutRec(720, 486, 1.0, 0);
        ASSERT_NE(rec, nullptr);
        // The layout belongs to rec, so this fixture never destroys it directly and releases rec
        // instead.
        layout = rec->GetLayoutRec();
        selection.SetNavigationLayout(rec);
        selection.SetCaretMode(1); // text editing: carets and ranges read as text
        editor = std::make_unique<TextSelectionEditorImpl>(&state, &link);
        structure = editor->GetStructure();
        id = LDCreateObject(layout, 0, 40, 40, 200);
        restrel::TextCaret caret{id, 0, 0, 0};
        ASSERT_NE(LDInsertText(layout, &caret, u"hello world", 11, 0), 0);
    }
    void TearDown() override {
        editor.reset();
        // The selection was pointed at rec, so it is detached before rec is released.
        selection.SetNavigationLayout(nullptr);
        rec->Release();
    }

    TestState state;
    TestReportLink link;
    Lumaret::Implementation::LayoutRecInterface* rec = nullptr;
    LDLayout layout = nullptr;
    Lumaret::Implementation::LayoutStateSelection selection;
    std::unique_ptr<TextSelectionEditorImpl> editor;
    Lumaret::Structure* structure = nullptr;
    uint16_t id = 0;
    RecordingSink sink;
};

TEST_F(TextSelection, ARangeInEitherOrderShowsItsText) {
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 67876);
    // The range is given end first. Put in order it covers positions 6 to 11 of "hello world",
    // which is the last word.
    ASSERT_TRUE(selection.SetTextRange({id, 11}, {id, 6}));
    ASSERT_TRUE(editor->Refresh(layout, &selection));
    int32_t code = -1;
    EXPECT_EQ(Contents(structure, &code), u"world");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(editor->Refresh(layout, nullptr)) << "no selection: nothing to show";
    Contents(structure, &code);
    // Refreshing without a selection succeeds but leaves the key without a value. The missing
    // layout below is a failure instead.
    EXPECT_EQ(code, 150);
    EXPECT_FALSE(editor->Refresh(nullptr, &selection));
}

TEST_F(TextSelection, ACaretShowsNothingAndAWrittenWordGoesToTheSink) {
    ASSERT_TRUE(selection.SetCaret(id, 5));
    ASSERT_TRUE(editor->Refresh(layout, &selection));
    int32_t code = -1;
    EXPECT_EQ(Contents(structure, &code), u"");
    // A caret is an empty text with code 0, which differs from the 150 of no selection at all.
    EXPECT_EQ(code, 0);
    // With nothing written this commit still answers true, where the editor of text objects
    // answers false. The empty sink is what shows that no work was done.
    ASSERT_TRUE(editor->Commit(layout, &sink));
    EXPECT_TRUE(sink.received.empty()) << "no write, no call";
    ASSERT_EQ(WriteContents(structure, u"there"), 0);
    ASSERT_TRUE(editor->Commit(layout, &sink));
    EXPECT_EQ(sink.received, (std::vector<std::u16string>{u"there"}));
    EXPECT_FALSE(editor->Commit(nullptr, &sink));
}

TEST_F(TextSelection, ASelectionBeyondTheCapacityIsMixedAndGoesNowhere) {
    // The line already has 11 characters, so this fill brings it to 20489, one more than the
    // editor holds.
    const std::u16string many(20489 - 11, u'm');
    restrel::TextCaret caret{id, 11, 0, 0};
    ASSERT_NE(LDInsertText(layout, &caret, many.data(), uint32_t(many.size()), 0), 0);
    ASSERT_TRUE(selection.SetTextRange({id, 0}, {id, 20489}));
    ASSERT_TRUE(editor->Refresh(layout, &selection));
    int32_t code = -1;
    Contents(structure, &code);
    EXPECT_EQ(code, 120);
    // Starting one character later selects 20489 - 1 = 20488, which just fits, so the contents are
    // shown in full.
    ASSERT_TRUE(selection.SetTextRange({id, 1}, {id, 20489}));
    ASSERT_TRUE(editor->Refresh(layout, &selection));
    EXPECT_EQ(Contents(structure, &code).size(), 20488u) << "20488 characters are held";
    EXPECT_EQ(code, 0);
}

} // namespace text_object_tests
