// Typing at the caret and pasting a text range or objects out of another layout.
#include <algorithm>
#include <cstring>

#include "title/editing/tests/EditingTesting.h"
#include "title/framework/DataBlocks.h"

namespace editing_tests {
namespace {

using Lumaret::Implementation::LayoutStateSelection;

// Holds two layouts: the one the editing state edits, from the base fixture, and a source with a
// selection of its own. A test selects something in the source, saves that selection with
// SourceState, and passes the source layout and the block to PasteFrom.
class TextInsertion : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        source_ = Lumaret::Implementation::CreateLayoutRec(720, 486, 1.0, 0);
        ASSERT_NE(source_, nullptr);
        sourceDoc_ = source_->GetLayoutRec();
        sourceSelection_.SetNavigationLayout(source_);
        sourceSelection_.SetCaretMode(1);
    }
    void TearDown() override {
        // The selection lets go of the source before the source is released, so it is not left
        // pointing at a layout that may be gone. The null checks matter because the tear-down also
        // runs when the set-up stopped early.
        sourceSelection_.SetNavigationLayout(nullptr);
        if (block_ != nullptr) block_->Release();
        if (source_ != nullptr) source_->Release();
        EditingFixture::TearDown();
    }
    // The source selection's XML, as the clipboard carries it.
    HeapDataBlock* SourceState() {
        // The selection is validated before its size is asked, so that size and content describe
        // the same state. The block belongs to the fixture: callers do not release it, and the
        // next call gives up the previous one.
        sourceSelection_.Validate();
        uint32_t size = 0;
        EXPECT_EQ(sourceSelection_.GetSelectionStateSize(&size), 0);
        if (block_ != nullptr) block_->Release();
        block_ = new HeapDataBlock(size);
        EXPECT_EQ(sourceSelection_.SaveSelectionState(block_), 0);
        return block_;
    }
    uint16_t SourceText(double x, double y, const std::u16string& text) {
        const uint16_t id = LDCreateObject(sourceDoc_, 0, x, y, 100);
        restrel::TextCaret caret{id, 0, 0, 0};
        EXPECT_NE(LDInsertText(sourceDoc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
        return id;
    }
    uint16_t SourceRectangle(double x, double y, double width, double height) {
        const uint16_t id = LDCreateObject(sourceDoc_, 0, x, y, 10);
        EXPECT_NE(LDSetObjectWidth(sourceDoc_, id, width), 0);
        EXPECT_NE(LDSetObjectHeight(sourceDoc_, id, height), 0);
        return id;
    }
    // Listing the layer before and after a paste is how the tests tell new objects from those
    // already there.
    std::vector<uint16_t> ObjectsOfLayer() {
        std::vector<uint16_t> ids;
        EXPECT_TRUE(state_->GetObjectsInLayer(0, &ids));
        return ids;
    }
    std::vector<uint16_t> Selected() {
        std::vector<uint16_t> ids;
        EXPECT_TRUE(state_->CopySelectedObjects(&ids));
        return ids;
    }

    Lumaret::Implementation::LayoutRecInterface* source_ = nullptr;
    LDLayout sourceDoc_ = nullptr;
    LayoutStateSelection sourceSelection_;
    HeapDataBlock* block_ = nullptr;
};

TEST_F(TextInsertion, FlagsByLayoutKind) {
    struct Case {
        int16_t kind;
        uint32_t flags;
    };
    // The kind is set on the same document for each case, so the flags must be worked out from its
    // present kind on every call.
    for (const Case& c : {Case{0, 16}, Case{1, 17}, Case{2, 0}}) {
        LDSetEffectType(doc_, c.kind);
        EXPECT_EQ(Lumaret::Implementation::TextInsertionFlags(doc_), c.flags) << "kind " << c.kind;
    }
}

TEST_F(TextInsertion, TypingReplacesARangeAndAppendsToALoneObject) {
    const uint16_t id = Text(100, 100, u"abcd");
    // Positions 2 to 4 enclose b and c. X and Y take their place, and the caret ends behind them
    // at 2 + 2 = 4.
    ASSERT_TRUE(state_->SetTextRange({id, 2}, {id, 4})); // b and c
    EXPECT_TRUE(MarksChange([&] { EXPECT_TRUE(state_->InsertText(u"XY", 2)); }));
    EXPECT_EQ(ChainText(id), u"aXYd");
    EXPECT_EQ(Caret(), (ObjectTextPosition{id, 4}));

    const uint16_t lone = Text(100, 200, u"ab");
    // Here there is no caret, just one selected text object. Typing then goes to its end, so "ab"
    // becomes "abc".
    ASSERT_TRUE(state_->SelectObject(lone));
    EXPECT_TRUE(state_->InsertText(u"c", 1));
    EXPECT_EQ(ChainText(lone), u"abc");
    // Nothing to type into: a graphic.
    ASSERT_TRUE(state_->SelectObject(Rectangle(10, 10, 5, 5)));
    EXPECT_FALSE(state_->InsertText(u"z", 1));
}

// A zero character is not inserted, but the range it would replace is still deleted. False
// therefore means that nothing was typed, not that nothing changed.
TEST_F(TextInsertion, TheZeroCharacterOverARangeDeletesItAndAnswersFalse) {
    const uint16_t id = Text(100, 100, u"abcd");
    ASSERT_TRUE(state_->SetTextRange({id, 4}, {id, 2}));
    const char16_t zero = 0;
    EXPECT_FALSE(state_->InsertText(&zero, 1));
    EXPECT_EQ(ChainText(id), u"ad");
    EXPECT_EQ(state_->GetKind(), 1);
    EXPECT_EQ(Caret(), (ObjectTextPosition{id, 2}));
}

TEST_F(TextInsertion, TextPasteReplacesTheTargetRangeWithTheSourceTextAndItsAttributes) {
    const uint16_t from = SourceText(50, 50, u"hello");
    const uint32_t style = LDCreateStyle(sourceDoc_, 0);
    ASSERT_NE(style, 0u);
    ASSERT_NE(LDSetRangeStyle(sourceDoc_, from, style, 2, 3), 0); // e, l, l
    // Positions 2 to 5 enclose e, l and l, the same three characters that were just given the new
    // style.
    ASSERT_TRUE(sourceSelection_.SetTextRange({from, 2}, {from, 5}));
    HeapDataBlock* const block = SourceState();

    const uint16_t id = Text(100, 100, u"abcd");
    ASSERT_TRUE(state_->SetTextRange({id, 2}, {id, 4}));
    const std::vector<uint16_t> before = ObjectsOfLayer();
    // The target range covers b and c, so the result is a, then "ell", then d, with the caret at 2
    // + 3 = 5. The text goes into the existing object, so the layer's list of objects must not
    // change.
    ASSERT_EQ(state_->PasteFrom(source_, block, 7, 9, nullptr), 0);
    EXPECT_EQ(ChainText(id), u"aelld");
    EXPECT_EQ(ObjectsOfLayer(), before);
    EXPECT_EQ(Caret(), (ObjectTextPosition{id, 5}));
    // The pasted characters carry the source's style, the others the layout's default.
    uint32_t pasted = 0;
    uint32_t kept = 0;
    // Index 2 is the pasted e and index 5 the original d. Their styles must differ, since a paste
    // of bare characters would have left them the same.
    ASSERT_NE(LDGetCharStyle(doc_, id, &pasted, 2), 0);
    ASSERT_NE(LDGetCharStyle(doc_, id, &kept, 5), 0);
    EXPECT_NE(pasted, kept);
}

TEST_F(TextInsertion, ObjectPasteSelectsTheNewObjectsCentredOnThePlacement) {
    const uint16_t a = SourceRectangle(10, 10, 20, 20);
    const uint16_t b = SourceRectangle(50, 30, 20, 20);
    ASSERT_TRUE(sourceSelection_.SelectObjects({b, a}));
    HeapDataBlock* const block = SourceState();
    Rectangle(400, 400, 5, 5); // the target's own object keeps its id

    const std::vector<uint16_t> before = ObjectsOfLayer();
    // The centre of this box is 200 + 100 / 2 = 250 across and 100 + 60 / 2 = 130 down. The
    // sources span 10 to 70 across, a width of 60, and the copies keep that width: they are moved
    // to the centre, not stretched to the box's 100.
    const Lumaret::Box placement{200, 100, 100, 60};
    ASSERT_EQ(state_->PasteFrom(source_, block, 0, 0, &placement), 0);
    std::vector<uint16_t> created;
    for (const uint16_t id : ObjectsOfLayer())
        if (std::find(before.begin(), before.end(), id) == before.end()) created.push_back(id);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(Selected(), created); // exactly the new ids, ascending
    Lumaret::Box box;
    ASSERT_TRUE(state_->GetSelectionBounds(created, &box));
    EXPECT_NEAR(box.x + box.width / 2, 250, 1e-9);
    EXPECT_NEAR(box.y + box.height / 2, 130, 1e-9);
    EXPECT_NEAR(box.width, 60, 1e-9);

    // Without a placement the copies keep the source positions.
    ASSERT_EQ(state_->PasteFrom(source_, block, 0, 0, nullptr), 0);
    // The second paste replaces the selection, so these are the newest copies. Their order is that
    // of a and b, although b was selected first: the first copy lies at a's x of 10, the second at
    // b's y of 30.
    const std::vector<uint16_t> second = Selected();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(Bounds(second[0]).x, 10);
    EXPECT_EQ(Bounds(second[1]).y, 30);
}

// A caret in the source selects no characters, so there is no range to paste. The object holding
// the caret is pasted as a new one with its full text, and is selected.
TEST_F(TextInsertion, ACaretOnlyRecordPastesItsObject) {
    const uint16_t from = SourceText(50, 50, u"xy");
    ASSERT_TRUE(sourceSelection_.SetCaret(from, 1));
    HeapDataBlock* const block = SourceState();
    const std::vector<uint16_t> before = ObjectsOfLayer();
    ASSERT_EQ(state_->PasteFrom(source_, block, 0, 0, nullptr), 0);
    const std::vector<uint16_t> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(std::find(before.begin(), before.end(), selected[0]) == before.end());
    EXPECT_EQ(ChainText(selected[0]), u"xy");
}

TEST_F(TextInsertion, BadArgumentsAndHostileStatePasteNothing) {
    ASSERT_TRUE(sourceSelection_.SelectObject(SourceRectangle(10, 10, 20, 20)));
    HeapDataBlock* const block = SourceState();
    const std::vector<uint16_t> before = ObjectsOfLayer();
    EXPECT_EQ(state_->PasteFrom(source_, nullptr, 0, 0, nullptr), -30);
    EXPECT_EQ(state_->PasteFrom(nullptr, block, 0, 0, nullptr), -30);
    for (const auto& [name, bytes] : selection_tests::BadDocuments()) {
        // Each block is created and released within its own pass, apart from the fixture's block.
        // The source layout is valid here, so the answer of -30 comes from the bytes.
        auto* const hostile = new HeapDataBlock(uint32_t(bytes.size()));
        hostile->Write(bytes.data(), uint32_t(bytes.size()));
        EXPECT_EQ(state_->PasteFrom(source_, hostile, 0, 0, nullptr), -30) << name;
        hostile->Release();
    }
    // One comparison after all the refused calls is enough: an object left by any of them would
    // show in the list.
    EXPECT_EQ(ObjectsOfLayer(), before);
    // Without an edited layout nothing is pasted.
    ASSERT_TRUE(state_->SetEditedLayout(nullptr));
    // The arguments are valid this time and the edited layout is what is missing, which has its
    // own answer, -1 instead of -30.
    EXPECT_EQ(state_->PasteFrom(source_, block, 0, 0, nullptr), -1);
}

} // namespace
} // namespace editing_tests
