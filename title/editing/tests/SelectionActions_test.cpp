// The "select", "navigate" and "select navigate" actions fired through the catalogue: what ends up
// selected, where the caret goes, and when each is available.
#include <gtest/gtest.h>

#include "title/editing/tests/ActionTesting.h"

namespace action_tests {
namespace {

using Lumaret::Implementation::ObjectTextPosition;

// The tests build objects through the fixture's helpers, ask Available whether an action can run,
// fire it by its catalogue and key, and read the outcome back from state_ through Selected, Caret
// or GetTextRange.
class SelectionActions : public ActionFixture {};

// Creation order is stacking order: the first rectangle is the bottom and the third the top. The
// "select bottom object" and "select top object" rows pin that down, and the wrap rows rest on it.
TEST_F(SelectionActions, NextAndPreviousObjectWrapAroundTheLayersStack) {
    const uint16_t bottom = Rectangle(0, 0, 10, 10);
    const uint16_t middle = Rectangle(20, 0, 10, 10);
    const uint16_t top = Rectangle(40, 0, 10, 10);
    struct Case {
        const char* key;
        std::vector<uint16_t> selected;
        uint16_t expected;
    };
    // With two objects selected the step back starts from the lower one: {middle, top} gives
    // bottom, whereas a step back from top would give middle. With nothing selected, the step
    // forward gives bottom.
    const Case cases[] = {
        {"select next object", {top}, bottom},      {"select next object", {bottom}, middle},
        {"select next object", {}, bottom},         {"select previous object", {bottom}, top},
        {"select previous object", {top}, middle},  {"select previous object", {middle, top}, bottom},
        {"select bottom object", {middle}, bottom}, {"select top object", {middle}, top},
        {"default object", {top}, bottom},
    };
    for (const Case& row : cases) {
        // Clearing first keeps a row from inheriting the previous row's result. The row with an
        // empty list stops here and fires with nothing selected.
        Deselect();
        if (!row.selected.empty()) Select(row.selected);
        EXPECT_TRUE(Available("select", row.key)) << row.key;
        EXPECT_EQ(Fire("select", row.key), 0);
        EXPECT_EQ(Selected(), std::vector<uint16_t>{row.expected}) << row.key;
    }
}

TEST_F(SelectionActions, ControlPointStepsWrapAtBothEnds) {
    const uint16_t spline = Spline(4);
    // The count is read back instead of assuming the 4 passed to Spline, so the wrap rows hold for
    // whatever number of points the object has.
    const int32_t count = LDGetControlPointCount(doc_, spline);
    // With a single point the row that steps from 0 to 1 would expect an index that does not
    // exist.
    ASSERT_GE(count, 2);
    struct Case {
        const char* key;
        int32_t from;
        int32_t expected;
    };
    // If the count is 4, next from 3 gives 0 and previous from 0 gives 3; the other two rows are
    // plain steps away from those ends.
    const Case cases[] = {{"select next control point", count - 1, 0},
                          {"select next control point", 0, 1},
                          {"select previous control point", 0, count - 1},
                          {"select previous control point", 1, 0}};
    for (const Case& row : cases) {
        Select({spline});
        ASSERT_TRUE(state_->SelectControlPoint(spline, row.from));
        EXPECT_TRUE(Available("select", row.key));
        EXPECT_EQ(Fire("select", row.key), 0);
        uint16_t id = 0;
        // No row expects -1, so an index left unwritten cannot pass for a result.
        int32_t index = -1;
        ASSERT_TRUE(state_->GetSelectedControlPoint(&id, &index)) << row.key;
        EXPECT_EQ(id, spline);
        EXPECT_EQ(index, row.expected) << row.key << " from " << row.from;
    }
    Deselect();
    EXPECT_FALSE(Available("select", "select next control point")) << "no control point selected";
}

// The caret lands on an end of the range, not one step beyond it: left gives 2 and not 1, right
// gives 6 and not 7. The word move stops there too, at 2 and not at the start of "hello".
TEST_F(SelectionActions, AMoveAgainstARangeCollapsesItTowardTheMovement) {
    const uint16_t text = Text(50, 50, u"hello world");
    struct Case {
        const char* key;
        int32_t expected;
    };
    // The range runs rightward from 2 to 6.
    const Case cases[] = {{"left next character", 2},
                          {"right next character", 6},
                          {"backward next word", 2},
                          {"forward next character", 6}};
    for (const Case& row : cases) {
        // Firing turns the range into a caret, so every row has to set the range again.
        ASSERT_TRUE(state_->SetTextRange({text, 2}, {text, 6}));
        state_->Validate();
        EXPECT_TRUE(Available("navigate", row.key));
        EXPECT_EQ(Fire("navigate", row.key), 0);
        ASSERT_TRUE(state_->IsKind(1)) << row.key;
        EXPECT_EQ(Caret(), (ObjectTextPosition{text, row.expected})) << row.key;
    }
    // A caret moves; the select-navigate twin extends a range from its anchor.
    ASSERT_TRUE(state_->SetCaret(text, 3));
    EXPECT_EQ(Fire("navigate", "right next character"), 0);
    EXPECT_EQ(Caret(), (ObjectTextPosition{text, 4}));
    // The plain move left the caret at 4. That place becomes the anchor, and only the end steps
    // on, to 5.
    EXPECT_EQ(Fire("select navigate", "right next character"), 0);
    ObjectTextPosition anchor, end;
    ASSERT_TRUE(state_->GetTextRange(&anchor, &end));
    EXPECT_EQ(anchor, (ObjectTextPosition{text, 4}));
    EXPECT_EQ(end, (ObjectTextPosition{text, 5}));
}

// The same lone selection is tried in both caret modes. Mode 0 refuses to enter the text, mode 1
// offers it for a line end move, and single character moves become available only once a caret
// stands in the text.
TEST_F(SelectionActions, ALineEndMoveEntersALoneTextObjectOnlyInCaretMode) {
    const uint16_t text = Text(50, 50, u"hello");
    // One write bracket around it all: the validation at its end would enter the lone object itself.
    const Lumaret::Implementation::WriteLock bracket(static_cast<Lumaret::TransactionSafety*>(state_));
    state_->SetCaretMode(0);
    ASSERT_TRUE(state_->SelectObjects({text}));
    EXPECT_FALSE(Available("navigate", "forward line end"));
    EXPECT_FALSE(Available("select", "editable text"));
    state_->SetCaretMode(1);
    // Turning the mode on does not enter the text by itself: kind 1, the kind reported while a
    // caret stands in text, comes only with the fired move.
    ASSERT_FALSE(state_->IsKind(1));
    EXPECT_TRUE(Available("navigate", "forward line end"));
    EXPECT_TRUE(Available("select navigate", "forward line end"));
    EXPECT_FALSE(Available("navigate", "right next character")) << "only the four ends enter the text";
    EXPECT_TRUE(Available("select", "editable text"));
    EXPECT_EQ(Fire("navigate", "forward line end", nullptr, false), 0);
    ASSERT_TRUE(state_->IsKind(1));
    // The caret went to the object's end first, then to the end of the line it stands on there.
    ObjectTextPosition lineEnd;
    // The expected place comes from the state's own text movement, started at the object's end, so
    // the check follows wherever that line end lies instead of fixing a number.
    ASSERT_TRUE(state_->MoveTextPosition({text, state_->GetTextEnd(text)}, &lineEnd, 4, 3));
    EXPECT_EQ(Caret(), lineEnd);
    EXPECT_TRUE(Available("navigate", "right next character"));
    EXPECT_EQ(Fire("navigate", "backward chain start", nullptr, false), 0);
    EXPECT_EQ(Caret(), (ObjectTextPosition{text, 0}));
}

TEST_F(SelectionActions, NoneDeselectsTheCurrentLayersObjects) {
    LDSetLayerCount(doc_, 2);
    const uint16_t here = Rectangle(0, 0, 10, 10);
    const uint16_t other = Rectangle(20, 0, 10, 10);
    // Created straight on layer 1 while the other layer is still current, so "all" can find it
    // only after SetCurrentLayer(1).
    const uint16_t there = LDCreateObject(doc_, 1, 50, 50, 10);
    ASSERT_NE(there, 0);
    EXPECT_FALSE(Available("select", "none"));
    Select({here, other});
    EXPECT_TRUE(Available("select", "none"));
    EXPECT_EQ(Fire("select", "none"), 0);
    EXPECT_TRUE(Selected().empty());
    // On the other layer, "all" takes that layer's object only.
    ASSERT_TRUE(state_->SetCurrentLayer(1));
    EXPECT_EQ(Fire("select", "all"), 0);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{there});
}

TEST_F(SelectionActions, SwappingTheAnchorNeedsARangeWithTwoEnds) {
    const uint16_t text = Text(50, 50, u"hello");
    ASSERT_TRUE(state_->SetCaret(text, 2));
    EXPECT_FALSE(Available("select", "swap text range anchor"));
    // Fire gives 0 for an unavailable action too, so its result does not tell whether anything
    // ran. The caret still standing at 2 does.
    EXPECT_EQ(Fire("select", "swap text range anchor"), 0);
    EXPECT_TRUE(state_->IsKind(1));
    EXPECT_EQ(Caret(), (ObjectTextPosition{text, 2}));
    ASSERT_TRUE(state_->SetTextRange({text, 2}, {text, 4}));
    EXPECT_TRUE(Available("select", "swap text range anchor"));
    EXPECT_EQ(Fire("select", "swap text range anchor"), 0);
    ObjectTextPosition anchor, end;
    ASSERT_TRUE(state_->GetTextRange(&anchor, &end));
    // Only the roles change: 2 to 4 becomes anchor 4 and end 2. An anchor may therefore lie after
    // its end.
    EXPECT_EQ(anchor, (ObjectTextPosition{text, 4}));
    EXPECT_EQ(end, (ObjectTextPosition{text, 2}));
}

TEST_F(SelectionActions, SelectionsByKindAndTheirInversions) {
    // Text and graphics alternate, so the expected lists show that Selected follows creation
    // order: adding all text to {g1} gives t1, g1, t2, with g1 in the middle and not in front.
    const uint16_t t1 = Text(10, 10, u"one");
    const uint16_t g1 = Rectangle(100, 0, 10, 10);
    const uint16_t t2 = Text(10, 100, u"two");
    const uint16_t g2 = Rectangle(200, 0, 10, 10);
    struct Case {
        const char* key;
        std::vector<uint16_t> selected;
        std::vector<uint16_t> expected;
    };
    // The inversions by kind leave the other kind as it was. From {t1, g1}, inverting text drops
    // t1, takes t2 and keeps g1, while the plain inversion flips all four objects.
    const Case cases[] = {
        {"all text", {g1}, {t1, t2}},
        {"add all text", {g1}, {t1, g1, t2}},
        {"all graphics", {t1}, {g1, g2}},
        {"add all graphics", {t1}, {t1, g1, g2}},
        {"deselect all text", {t1, g1}, {g1}},
        {"deselect all graphics", {t1, g1}, {t1}},
        {"invert selection", {t1, g1}, {t2, g2}},
        {"invert text selection", {t1, g1}, {g1, t2}},
        {"invert graphic selection", {t1, g1}, {t1, g2}},
    };
    for (const Case& row : cases) {
        Deselect();
        Select(row.selected);
        EXPECT_TRUE(Available("select", row.key)) << row.key;
        EXPECT_EQ(Fire("select", row.key), 0);
        EXPECT_EQ(Selected(), row.expected) << row.key;
    }
    Deselect();
    EXPECT_FALSE(Available("select", "none"));
    // Two unselected text objects exist, yet the inversion is not offered: it needs something
    // selected to start from.
    EXPECT_FALSE(Available("select", "invert text selection"));
}

TEST_F(SelectionActions, NothingIsAvailableOnceTheStateEditsNoLayout) {
    Rectangle(0, 0, 10, 10);
    // The rectangle stays in the document, so what makes the actions unavailable is the missing
    // layout and not an empty one.
    ASSERT_TRUE(state_->SetEditedLayout(nullptr));
    for (const char* key : {"all", "select next object", "none", "select current word"}) {
        EXPECT_FALSE(Available("select", key)) << key;
        EXPECT_EQ(Fire("select", key), 0);
    }
    EXPECT_FALSE(Available("navigate", "forward line end"));
    EXPECT_EQ(Fire("navigate", "forward line end"), 0);
}

} // namespace
} // namespace action_tests
