// The editing state's text and object operations: the delete keys and their flags, deleting ranges,
// creating, keeping and duplicating objects.
#include <algorithm>

#include "title/editing/tests/EditingTesting.h"

namespace editing_tests {
namespace {

class TextEditing : public EditingFixture {};

// The flag separates the first keystroke from the following ones. With the flag clear, backspace
// in an empty object deletes the object and sets the flag; with it set, the object stays.
TEST_F(TextEditing, BackspaceInAnEmptyObjectDeletesItOnTheFirstKeystrokeOnly) {
    const uint16_t first = state_->CreateTextObject(0, 100, 100);
    ASSERT_NE(first, 0);
    EXPECT_EQ(Caret(), (ObjectTextPosition{first, 0}));
    // Starts a new run of keystrokes. Without a clear flag the backspace below would leave the
    // empty object in place.
    state_->ResetDeletePreviousFlag();
    EXPECT_TRUE(MarksChange([&] { state_->DeletePreviousCharacter(); }));
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(state_->DeletePreviousFlag());

    // A second backspace of the same run (flag set) deletes a character instead of the object.
    const uint16_t second = state_->CreateTextObject(0, 100, 200);
    ASSERT_NE(second, 0);
    // The flag is deliberately not reset since the first deletion, so this counts as the same run
    // and the new empty object survives.
    state_->DeletePreviousCharacter();
    EXPECT_TRUE(Exists(second));
    EXPECT_TRUE(state_->DeletePreviousFlag());
}

TEST_F(TextEditing, BackspaceAndDeleteTakeTheCharacterBeforeAndAfterTheCaret) {
    const uint16_t id = Text(100, 100, u"abc");
    // Caret positions count from 1: position 1 is before a, and 4 would be after c. Backspace at 3
    // takes b and moves the caret to 2; Delete then takes c, now to its right, and the caret need
    // not move.
    ASSERT_TRUE(state_->SetCaret(id, 3)); // between b and c
    state_->DeletePreviousCharacter();
    EXPECT_EQ(ChainText(id), u"ac");
    EXPECT_EQ(Caret(), (ObjectTextPosition{id, 2}));
    state_->DeleteNextCharacter();
    EXPECT_EQ(ChainText(id), u"a");
    EXPECT_TRUE(state_->DeleteNextFlag());
}

TEST_F(TextEditing, DeleteAtTheEndChangesNothingAndLeavesItsFlag) {
    const uint16_t id = Text(100, 100, u"ab");
    // Two characters give the positions 1, 2 and 3, so 3 is the end and nothing follows it. With
    // nothing to delete, neither the change mark nor the flag may be set.
    ASSERT_EQ(state_->GetTextEnd(id), 3);
    ASSERT_TRUE(state_->SetCaret(id, 3));
    state_->ResetDeleteNextFlag();
    EXPECT_FALSE(MarksChange([&] { state_->DeleteNextCharacter(); }));
    EXPECT_EQ(ChainText(id), u"ab");
    EXPECT_FALSE(state_->DeleteNextFlag());
}

TEST_F(TextEditing, BackspaceWithARangeDeletesTheRangeAndSetsItsFlag) {
    const uint16_t id = Text(100, 100, u"abcdef");
    // Positions 5 and 2 enclose b, c and d. With a range, backspace removes exactly that: a, the
    // character before the range, must stay, and the caret goes to the lower end, 2.
    ASSERT_TRUE(state_->SetTextRange({id, 5}, {id, 2})); // b to d, given back to front
    ASSERT_EQ(state_->GetKind(), 2);
    state_->DeletePreviousCharacter();
    EXPECT_EQ(ChainText(id), u"aef");
    EXPECT_EQ(Caret(), (ObjectTextPosition{id, 2}));
    EXPECT_TRUE(state_->DeletePreviousFlag());
}

// After the deletion both positions must name the same place. That place can be written as the
// start in the first object or as index 0 of the second, and the state settles on the first form.
TEST_F(TextEditing, ARangeEndingAtTheStartOfTheNextObjectCollapsesToItsStart) {
    // One line object per character of the chain.
    const std::vector<uint16_t> chain = Chain(u"ab\ncd");
    ASSERT_GE(chain.size(), 2u);
    // The case needs two objects that follow each other directly in the layer, so this is checked
    // before the range is built across them.
    ASSERT_EQ(state_->GetNextObjectInLayer(chain[0]), chain[1]);
    ObjectTextPosition start{chain[0], 1};
    ObjectTextPosition end{chain[1], 1};
    // Both positions are passed by pointer and rewritten by the call. The earlier one is kept as
    // it was, and the later one is set equal to it.
    state_->DeleteTextRange(doc_, &end, &start); // out of order: put in order first
    EXPECT_EQ(start, (ObjectTextPosition{chain[0], 1}));
    EXPECT_EQ(end, start); // the library gave (second object, 0)
}

TEST_F(TextEditing, DeletingTheSelectedRangeLeavesACaretAtItsStart) {
    const uint16_t id = Text(100, 100, u"abcdef");
    // Positions 3 to 6 enclose c, d and e, which leaves a, b and f. Kind 1 is a caret, where kind
    // 2 was a range.
    ASSERT_TRUE(state_->SetTextRange({id, 6}, {id, 3}));
    EXPECT_TRUE(MarksChange([&] { state_->DeleteSelectedText(); }));
    EXPECT_EQ(ChainText(id), u"abf");
    EXPECT_EQ(state_->GetKind(), 1);
    EXPECT_EQ(Caret(), (ObjectTextPosition{id, 3}));
}

TEST_F(TextEditing, LineBreakWithARangeDeletesItThenBreaksAtTheCaret) {
    const uint16_t id = Text(100, 100, u"abcd");
    // Removing b and c leaves "ad" with the caret at 2, and the break goes in there. Breaking
    // first and deleting afterwards would not give the expected text.
    ASSERT_TRUE(state_->SetTextRange({id, 2}, {id, 4}));
    EXPECT_TRUE(MarksChange([&] { state_->InsertLineBreak(false); }));
    EXPECT_EQ(ChainText(id), u"a\nd");
    // The caret went to the start of the new line: typing lands before d.
    ASSERT_TRUE(state_->InsertText(u"x", 1));
    EXPECT_EQ(ChainText(id), u"a\nxd");
}

// The id 0 stands for no object. The layer is listed before and after, because a return of 0 alone
// would not show that nothing was left behind.
TEST_F(TextEditing, CreateObjectOfKindZeroMakesNothing) {
    std::vector<uint16_t> before;
    ASSERT_TRUE(state_->GetObjectsInLayer(0, &before));
    EXPECT_FALSE(MarksChange([&] { EXPECT_EQ(state_->CreateObject(0, {10, 10}, 0), 0); }));
    std::vector<uint16_t> after;
    ASSERT_TRUE(state_->GetObjectsInLayer(0, &after));
    EXPECT_EQ(after, before);
}

// The kind of object decides what follows its creation. A graphic stays selected as an object,
// which is state kind 6; a text object gets a caret at once, state kind 1, so that typing can
// begin.
TEST_F(TextEditing, CreateObjectSelectsItAndEntersALoneTextObject) {
    const uint16_t graphic = state_->CreateObject(0, {10, 10}, 10);
    ASSERT_NE(graphic, 0);
    EXPECT_EQ(state_->GetSingleSelectedObject(), graphic);
    EXPECT_EQ(state_->GetKind(), 6);
    const uint16_t text = state_->CreateObject(0, {10, 100}, 100);
    ASSERT_NE(text, 0);
    EXPECT_EQ(state_->GetKind(), 1);
    EXPECT_EQ(Caret().id, text);
}

TEST_F(TextEditing, KeepOnlySelectedObjectsWithNothingSelectedRemovesOnlyEmptyObjects) {
    // Plain lines (kind 13): an empty one is an empty object, a box is a box even without text.
    const uint16_t full = Text(100, 100, u"kept");
    const uint16_t empty = LDCreateObject(doc_, 0, 100, 200, 13);
    const uint16_t emptyToo = LDCreateObject(doc_, 0, 100, 300, 13);
    const uint16_t graphic = Rectangle(10, 10, 20, 20);
    // Selecting an empty list clears the selection. What goes is then decided by emptiness alone:
    // the two lines without text are deleted, while the text and the rectangle stay.
    ASSERT_TRUE(state_->SelectObjects({}));
    EXPECT_TRUE(MarksChange([&] { state_->KeepOnlySelectedObjects(); }));
    EXPECT_TRUE(Exists(full));
    EXPECT_TRUE(Exists(graphic));
    EXPECT_FALSE(Exists(empty));
    EXPECT_FALSE(Exists(emptyToo));

    const uint16_t another = LDCreateObject(doc_, 0, 100, 200, 13);
    const uint16_t selected = LDCreateObject(doc_, 0, 100, 300, 13);
    // Both lines are empty this time, but one is selected. Being selected outweighs being empty,
    // so it is kept and the other goes.
    ASSERT_TRUE(state_->SelectObject(selected));
    state_->KeepOnlySelectedObjects();
    EXPECT_FALSE(Exists(another));
    EXPECT_TRUE(Exists(selected));
}

TEST_F(TextEditing, DeleteSelectionDeletesEachSelectedObject) {
    const uint16_t a = Rectangle(10, 10, 20, 20);
    const uint16_t b = Text(100, 100, u"b");
    const uint16_t c = Rectangle(50, 50, 20, 20);
    // A graphic and a text object are selected together, so the deletion has to handle both kinds
    // and still leave the unselected rectangle alone.
    ASSERT_TRUE(state_->SelectObjects({a, b}));
    state_->DeleteSelection();
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_TRUE(Exists(c));
}

TEST_F(TextEditing, DuplicateObjectLiesExactlyOverItsSource) {
    const uint16_t a = Rectangle(30, 40, 20, 10);
    // The copy is not shifted to make it visible: its position must equal the source's exactly. An
    // id that names no object yields 0.
    const uint16_t copy = state_->DuplicateObject(a);
    ASSERT_NE(copy, 0);
    const Lumaret::Box source = Bounds(a);
    const Lumaret::Box box = Bounds(copy);
    EXPECT_EQ(box.x, source.x);
    EXPECT_EQ(box.y, source.y);
    EXPECT_EQ(box.width, source.width);
    EXPECT_EQ(state_->DuplicateObject(999), 0);
}

TEST_F(TextEditing, DuplicatingTwoOfOneGroupAndOneOfAnotherMakesANewTopGroupAndMovesTheOther) {
    const uint16_t a = Rectangle(10, 10, 20, 20);
    const uint16_t b = Rectangle(40, 10, 20, 20);
    const uint16_t c = Rectangle(70, 10, 20, 20);
    const uint16_t d = Rectangle(100, 10, 20, 20); // keeps the copies' groups from being on top already
    // Sets up a and b in one group and c in another, with d in a group different from c's. The
    // copies then have two source groups to follow.
    ASSERT_TRUE(state_->GroupObjectsAt({a, b}, 0));
    const uint32_t abGroup = state_->GetObjectGroup(a);
    ASSERT_EQ(state_->GetObjectGroup(b), abGroup);
    ASSERT_TRUE(state_->GroupObjectsAt({c}, 1));
    ASSERT_NE(state_->GetObjectGroup(d), state_->GetObjectGroup(c));

    std::vector<uint16_t> out;
    // The sources are given in the order c, b, a, but the result comes back ascending. The copies
    // of a and b are made first and take the two lower places; the copy of c is last.
    ASSERT_TRUE(state_->DuplicateObjects({c, b, a}, &out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
    // Groups are handled bottom first: the copies of a and b went into one new group on top, then the
    // copy of c's group was moved to the front above it.
    const uint32_t copiesOfAB = state_->GetObjectGroup(out[0]);
    EXPECT_EQ(state_->GetObjectGroup(out[1]), copiesOfAB);
    EXPECT_NE(copiesOfAB, abGroup);
    const int32_t top = state_->GetTopGroupIndex(0);
    const uint32_t copyOfC = state_->GetObjectGroup(out[2]);
    // The order of the sources is kept among the copies: c's group was above that of a and b, so
    // its copy takes the top index and theirs the one below.
    EXPECT_EQ(state_->GetGroupIndex(copyOfC), top);
    EXPECT_EQ(state_->GetGroupIndex(copiesOfAB), top - 1);
}

TEST_F(TextEditing, DuplicateSelectionAndSelectSelectsExactlyTheCopies) {
    const uint16_t a = Rectangle(10, 10, 20, 20);
    const uint16_t b = Rectangle(40, 10, 20, 20);
    ASSERT_TRUE(state_->SelectObjects({a, b}));
    ASSERT_TRUE(state_->DuplicateSelectionAndSelect());
    std::vector<uint16_t> selected;
    // Two selected ids, with the original a not among them, show that the selection has moved from
    // the sources to the copies.
    ASSERT_TRUE(state_->CopySelectedObjects(&selected));
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_TRUE(std::find(selected.begin(), selected.end(), a) == selected.end());
    EXPECT_TRUE(std::is_sorted(selected.begin(), selected.end()));
}

TEST_F(TextEditing, OperationsFailWithoutAnEditedLayout) {
    const uint16_t a = Rectangle(10, 10, 20, 20);
    // With no layout being edited, the calls answer 0 or false and the object stays in the
    // document. The output list must also stay empty, so a caller cannot take leftover ids for
    // copies.
    ASSERT_TRUE(state_->SetEditedLayout(nullptr));
    EXPECT_EQ(state_->CreateTextObject(0, 1, 1), 0);
    EXPECT_EQ(state_->DuplicateObject(a), 0);
    state_->DeleteObject(a);
    EXPECT_TRUE(Exists(a));
    std::vector<uint16_t> out;
    EXPECT_FALSE(state_->DuplicateObjects({a}, &out));
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace editing_tests
