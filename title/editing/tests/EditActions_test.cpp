// The "delete", "render groups" and "spline" actions fired through the catalogue: what goes, where the
// objects stand in the stack afterwards, and when each is available.
#include <gtest/gtest.h>

#include "title/editing/tests/ActionTesting.h"

namespace action_tests {
namespace {

// Fires editing actions by category and key and judges them by what they leave behind. The tests
// build objects, select some of them, ask Available whether an action applies, run it with Fire
// and read the outcome back from state_ or the document. Layer gives the ids in layer 0, while
// Stack shows the order that moving and grouping change. Fire also returns 0 for an action that
// Available refuses, so its result proves nothing alone, and the state has to be compared
// afterwards.
class EditActions : public ActionFixture {
protected:
    std::vector<uint16_t> Layer() {
        std::vector<uint16_t> ids;
        EXPECT_TRUE(state_->GetObjectsInLayer(0, &ids));
        return ids;
    }
    std::vector<uint16_t> Stack() {
        std::vector<uint16_t> ids;
        // The ids come bottom first: once c has been moved to the back, a stack made in the order
        // a, b, c reads c, a, b.
        EXPECT_TRUE(state_->GetGroupedObjects(0, &ids));
        return ids;
    }
    // The chain's text up to its first line end.
    std::u16string TextOf(uint16_t id) {
        const std::u16string text = ChainText(id);
        // Without a line end find gives npos, and substr then returns the whole text.
        return text.substr(0, text.find(u'\n'));
    }
};

TEST_F(EditActions, DeletingTheSelectionTakesARangesTextOrTheObjects) {
    const uint16_t text = Text(10, 10, u"hello world");
    const uint16_t box = Rectangle(200, 0, 10, 10);
    // Offsets 2 to 6 span four characters, so the eleven of "hello world" become seven.
    ASSERT_TRUE(state_->SetTextRange({text, 2}, {text, 6}));
    EXPECT_TRUE(Available("delete", "selected text range"));
    EXPECT_EQ(Fire("delete", "selection"), 0);
    EXPECT_EQ(Layer(), (std::vector<uint16_t>{text, box})) << "no object went";
    EXPECT_EQ(TextOf(text).size(), 7u) << "the range's four characters went";
    // Selecting objects ends the text range, so the same "selection" key now removes whole objects
    // instead of characters.
    Select({text, box});
    EXPECT_FALSE(Available("delete", "selected text range"));
    EXPECT_EQ(Fire("delete", "selection"), 0);
    EXPECT_TRUE(Layer().empty());
    EXPECT_FALSE(Available("delete", "selection")) << "nothing selected";
}

TEST_F(EditActions, EachDeleteTakesItsObjectSet) {
    struct Case {
        const char* key;
        bool selectBoth;
        int kept; // 0: none, 1: the text, 2: the graphic, 3: both
    };
    const Case cases[] = {{"selected objects", true, 0},         {"selected text objects", true, 2},
                          {"selected graphic objects", true, 1}, {"all objects", false, 0},
                          {"all text objects", false, 2},        {"all graphic objects", false, 1}};
    for (const Case& row : cases) {
        const uint16_t text = Text(10, 10, u"a");
        const uint16_t box = Rectangle(200, 0, 10, 10);
        // The "all" rows run with nothing selected, which shows that their availability does not
        // depend on a selection.
        if (row.selectBoth) Select({text, box});
        EXPECT_TRUE(Available("delete", row.key)) << row.key;
        EXPECT_EQ(Fire("delete", row.key), 0);
        std::vector<uint16_t> expected;
        // kept is read as two bits. For "selected text objects" it is 2, so the first test fails,
        // the second holds and only the box is expected. The text goes in first because it was
        // created first.
        if (row.kept & 1) expected.push_back(text);
        if (row.kept & 2) expected.push_back(box);
        EXPECT_EQ(Layer(), expected) << row.key;
        // Layer returns a copy, so deleting from the document does not disturb the loop. The next
        // row must start with an empty layer and no selection, or its expected list would be
        // wrong.
        for (const uint16_t id : Layer()) LDDeleteObject(doc_, id);
        Deselect();
    }
    EXPECT_FALSE(Available("delete", "all objects"));
    EXPECT_FALSE(Available("delete", "selected graphic objects"));
}

TEST_F(EditActions, DeletingTheSelectedControlPointSelectsThePreviousOne) {
    const uint16_t spline = Spline(4);
    const int32_t count = LDGetControlPointCount(doc_, spline);
    // The first row selects point 2, which needs at least three points.
    ASSERT_GE(count, 3);
    struct Case {
        int32_t selected;
        int32_t expected; // of the remaining points
    };
    // Both rows work on the same spline, so the second starts one point shorter. With four points,
    // deleting point 2 leaves three and selects 1; deleting point 0 then leaves two and selects
    // the last, index 4 - 3 = 1.
    for (const Case& row : {Case{2, 1}, Case{0, count - 3}}) {
        Select({spline});
        ASSERT_TRUE(state_->SelectControlPoint(spline, row.selected));
        const int32_t before = LDGetControlPointCount(doc_, spline);
        EXPECT_TRUE(Available("delete", "selected control point"));
        EXPECT_EQ(Fire("delete", "selected control point"), 0);
        EXPECT_EQ(LDGetControlPointCount(doc_, spline), before - 1);
        uint16_t id = 0;
        int32_t index = -1;
        ASSERT_TRUE(state_->GetSelectedControlPoint(&id, &index));
        // Point 0 hands the selection to the last point, which is the last one still.
        EXPECT_EQ(index, row.selected == 0 ? before - 2 : row.expected) << "from " << row.selected;
    }
}

TEST_F(EditActions, GroupingAllObjectsPutsTheGroupAtTheBottom) {
    const uint16_t a = Rectangle(0, 0, 10, 10);
    const uint16_t b = Rectangle(20, 0, 10, 10);
    const uint16_t c = Rectangle(40, 0, 10, 10);
    // Moving c to the back first makes the stack differ from the order of creation before the
    // grouping.
    Select({c});
    EXPECT_EQ(Fire("render groups", "move selection to back"), 0);
    EXPECT_EQ(Stack(), (std::vector<uint16_t>{c, a, b}));
    EXPECT_TRUE(Available("render groups", "group all objects"));
    EXPECT_EQ(Fire("render groups", "group all objects"), 0);
    const uint32_t group = state_->GetObjectGroup(a);
    // Without this check, three objects that all answered 0 would pass the comparisons below.
    ASSERT_NE(group, 0u);
    EXPECT_EQ(state_->GetObjectGroup(b), group);
    EXPECT_EQ(state_->GetObjectGroup(c), group);
    EXPECT_EQ(state_->GetGroupIndex(group), 0);
}

TEST_F(EditActions, MovingAllTextWithoutTextIsUnavailableAndChangesNothing) {
    const uint16_t a = Rectangle(0, 0, 10, 10);
    const uint16_t b = Rectangle(20, 0, 10, 10);
    const std::vector<uint16_t> before = Stack();
    EXPECT_FALSE(Available("render groups", "move all text forward"));
    // The call reports 0 although the action is unavailable; only the unchanged stack shows that
    // nothing happened.
    EXPECT_EQ(Fire("render groups", "move all text forward"), 0);
    EXPECT_EQ(Stack(), before);
    EXPECT_TRUE(Available("render groups", "move all graphics to front"));
    // a starts at the bottom of the stack, so moving it to the front swaps the two.
    Select({a});
    EXPECT_EQ(Fire("render groups", "move selected graphics to front"), 0);
    EXPECT_EQ(Stack(), (std::vector<uint16_t>{b, a}));
}

TEST_F(EditActions, OpeningNeedsOneClosedSpline) {
    const uint16_t spline = Spline(4);
    const uint16_t other = Rectangle(0, 0, 10, 10);
    Select({spline});
    ASSERT_TRUE(state_->IsOpenSpline(spline));
    EXPECT_FALSE(Available("spline", "open spline")) << "already open";
    EXPECT_TRUE(Available("spline", "close spline"));
    EXPECT_EQ(Fire("spline", "close spline"), 0);
    EXPECT_TRUE(state_->IsClosedSpline(spline));
    EXPECT_TRUE(Available("spline", "open spline"));
    // The spline is closed now and could be opened by itself. The second selected object is what
    // makes the action unavailable, and firing it anyway leaves the spline closed.
    Select({spline, other});
    EXPECT_FALSE(Available("spline", "open spline")) << "two objects";
    EXPECT_EQ(Fire("spline", "open spline"), 0);
    EXPECT_TRUE(state_->IsClosedSpline(spline));
}

} // namespace
} // namespace action_tests
