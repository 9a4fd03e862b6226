// The selection tools through the host: the rubber band in both directions and its stored rectangle,
// toggling at release, and a double-click that selects a word and a drag that then extends by words.
#include "title/editing/tools/SelectionTools.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/ToolTesting.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

class SelectionToolsTest : public ToolFixture {
protected:
    // The text of [start, end) of a text object.
    std::u16string TextOf(uint16_t id, int32_t start, int32_t end) {
        std::u16string text(4096, u'\0');
        const int32_t length = LDGetLineText(doc_, id, text.data(), uint32_t(text.size()));
        // A negative length is treated as empty text. Cast to size_t unchanged, it would ask for
        // an enormous string.
        text.resize(size_t(std::max(length, 0)));
        // A bad range gives a recognisable text, so the comparison in the test fails with a
        // readable message. Without this check, substr would throw for a start beyond the end.
        if (start < 0 || end > int32_t(text.size()) || start > end) return u"<out of range>";
        return text.substr(size_t(start), size_t(end - start));
    }
    // A point a quarter into the character at the index, halfway up its caret line; checked by the
    // text hit test, which gives the index there.
    bool PointAt(uint16_t id, int32_t index, double* x, double* y) {
        Point top, bottom, nextTop, nextBottom;
        if (!state_->GetCaretLine(id, index, &top, &bottom) ||
            !state_->GetCaretLine(id, index + 1, &nextTop, &nextBottom))
            return false;
        // With caret lines at x = 100 and 108 the point is at 102, clearly nearer to the caret at
        // the index than to the next one.
        const Point at{top.x + (nextTop.x - top.x) * 0.25, (top.y + bottom.y) / 2};
        int32_t hit = -1;
        // The outputs are written only once the hit test has confirmed the index, so callers have
        // to check the result before they use the point.
        if (!state_->HitTestText(id, at, &hit) || hit != index) return false;
        *x = at.x;
        *y = at.y;
        return true;
    }
};

TEST_F(SelectionToolsTest, ARubberBandDraggedUpLeftSelectsWhatItsMirrorSelects) {
    const uint16_t a = Rectangle(100, 100, 40, 40);
    const uint16_t b = Rectangle(200, 100, 40, 40);
    Rectangle(400, 300, 40, 40);
    Press(80, 80);
    ASSERT_EQ(Tools().CapturedId(), kSelectBoxTool);
    // The band from (80, 80) to (260, 160) encloses the rectangles at 100 and 200 but ends well
    // short of the one at 400, which must stay unselected.
    DragTo(260, 160);
    const std::vector<uint16_t> down = Selected();
    const Lumaret::Box band = state_->GetRubberBand();
    EXPECT_EQ(band.x, 80);
    EXPECT_EQ(band.y, 80);
    EXPECT_EQ(band.width, 180);
    EXPECT_EQ(band.height, 80);
    Release(260, 160);
    EXPECT_EQ(state_->GetRubberBand().width, 0) << "the band goes at release";

    // The selection is emptied first, so that the second drag cannot pass on what the first one
    // left selected.
    SelectOnly({});
    Press(260, 160);
    ASSERT_EQ(Tools().CapturedId(), kSelectBoxTool);
    DragTo(80, 80);
    const Lumaret::Box mirrored = state_->GetRubberBand();
    // The drag began at (260, 160), yet the stored rectangle has its origin at the upper left and
    // a positive size: 260 - 80 = 180 by 160 - 80 = 80.
    EXPECT_EQ(mirrored.x, 80);
    EXPECT_EQ(mirrored.y, 80);
    EXPECT_EQ(mirrored.width, 180);
    EXPECT_EQ(mirrored.height, 80);
    Release(80, 80);
    EXPECT_EQ(Selected(), down);
    EXPECT_EQ(down, (std::vector<uint16_t>{a, b}));
}

TEST_F(SelectionToolsTest, APressWithoutMovementSelectsWhatIsUnderItOrNothing) {
    const uint16_t a = Rectangle(100, 100, 40, 40);
    SetCurrentTool(kSelectTool);
    Press(120, 120);
    Release(120, 120);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{a});
    // The object selected before is still selected at this press, so the empty result shows that a
    // click on nothing clears the selection.
    Press(600, 400);
    Release(600, 400);
    EXPECT_TRUE(Selected().empty());
}

// The user pointer is the address of the test's counter, which must be an int.
void CountChanges(LayoutStateSelection*, void* user) {
    ++*static_cast<int*>(user);
}

TEST_F(SelectionToolsTest, TheBandIsStoredOnlyWhenItMovesByAMillionthOrMore) {
    int changes = 0;
    state_->AddSelectionObserver(CountChanges, &changes);
    state_->SetRubberBand({10, 20, 30, 40});
    state_->Validate();
    EXPECT_EQ(changes, 1);
    // Two values differ by 9e-7 each, together more than a millionth. Nothing is stored, so the
    // limit applies to each value by itself and not to the sum of the changes.
    state_->SetRubberBand({10 + 9e-7, 20, 30, 40 - 9e-7});
    state_->Validate();
    EXPECT_EQ(changes, 1) << "below a millionth: nothing stored, nothing told";
    EXPECT_EQ(state_->GetRubberBand().x, 10);
    // A single value that moves by a millionth is enough for the whole rectangle to be stored.
    state_->SetRubberBand({10, 20, 30 + 1e-6, 40});
    state_->Validate();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(state_->GetRubberBand().width, 30 + 1e-6);
}

TEST_F(SelectionToolsTest, ShiftTogglesTheObjectAtRelease) {
    const uint16_t a = Rectangle(100, 100, 40, 40);
    const uint16_t b = Rectangle(200, 100, 40, 40);
    SelectOnly({a});
    SetCurrentTool(kSelectTool);
    Press(220, 120, {kShift});
    EXPECT_EQ(Tools().CapturedId(), kSelectToggleTool);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{a}) << "nothing happens at the press";
    Release(220, 120, {kShift});
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, b}));
    // The object pressed now is already selected, so the same gesture removes it and leaves b
    // alone.
    Press(120, 120, {kShift});
    Release(120, 120, {kShift});
    EXPECT_EQ(Selected(), std::vector<uint16_t>{b});
    Press(600, 400, {kShift});
    EXPECT_EQ(Tools().CapturedId(), kSelectExtendBoxTool) << "Shift over empty space";
    Release(600, 400, {kShift});
}

TEST_F(SelectionToolsTest, CtrlRoutesToTheBandEvenOverText) {
    const uint16_t text = Text(100, 100, u"words");
    SelectOnly({text});
    SetCurrentTool(kSelectTool);
    double x = 0, y = 0;
    ASSERT_TRUE(PointAt(text, 2, &x, &y));
    Press(x, y, {kCtrl});
    EXPECT_EQ(Tools().CapturedId(), kSelectBoxTool);
    Release(x, y, {kCtrl});
    // The point is the same as for the press with Ctrl, so the key alone decides between the band
    // and the text range.
    Press(x, y);
    EXPECT_EQ(Tools().CapturedId(), kSelectRangeTool);
    Release(x, y);
}

TEST_F(SelectionToolsTest, ADoubleClickSelectsAWordAndADragExtendsByWholeWords) {
    const uint16_t text = Text(100, 100, u"alpha beta gamma delta");
    SelectOnly({text});
    // A text tool current that hands presses to Select: ranges are then edited text (mode 2).
    recordA_.routeTo = kSelectTool;
    Tools().SetToolForTesting(103, &recordA_);
    SetCurrentTool(103);
    double x = 0, y = 0;
    ASSERT_TRUE(PointAt(text, 7, &x, &y)); // inside "beta"
    // The button is still down after the double-click, so the drags below continue this gesture
    // without a press of their own.
    DoubleClick(x, y);
    ASSERT_EQ(Tools().CapturedId(), kSelectRangeTool);
    EXPECT_EQ(state_->GetCaretMode(), 2);
    ObjectTextPosition start, end;
    ASSERT_TRUE(state_->GetTextRange(&start, &end));
    // In the text, "alpha" starts at 0, "beta" at 6, "gamma" at 11 and "delta" at 17, and the end
    // is 22.
    EXPECT_EQ(start.index, 6);
    const std::u16string word = TextOf(text, start.index, end.index);
    EXPECT_TRUE(word == u"beta" || word == u"beta ") << "the word around the click";

    double right = 0, left = 0, ry = 0, ly = 0;
    ASSERT_TRUE(PointAt(text, 19, &right, &ry)); // inside "delta"
    // Index 19 is in the middle of "delta", which runs from 17 to 22. The range has to grow past
    // the pointer to 22.
    DragTo(right, ry);
    ASSERT_TRUE(state_->GetTextRange(&start, &end));
    EXPECT_EQ(start.index, 6) << "the word clicked stays whole";
    EXPECT_EQ(end.index, 22) << "to the end of the word reached";

    ASSERT_TRUE(PointAt(text, 2, &left, &ly)); // inside "alpha"
    // The pointer is now to the left of the word first clicked, so the range grows at its start,
    // while "beta" must remain in it.
    DragTo(left, ly);
    ASSERT_TRUE(state_->GetTextRange(&start, &end));
    EXPECT_EQ(start.index, 0) << "back to the start of the word reached";
    // The end may be 10 or, with the space after "beta", 11. Cutting it at 10 accepts both, while
    // an end before 10 still fails.
    EXPECT_EQ(TextOf(text, start.index, std::min(end.index, 10)), u"alpha beta");
    Release(left, ly);
    EXPECT_FALSE(Tools().IsCapturing());
}

} // namespace
} // namespace tools_tests

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

class ZOrderTest : public ToolFixture {
protected:
    // The layer's objects from the bottom of the stacking order up (each in a group of its own).
    std::vector<uint16_t> Stack() {
        std::vector<uint16_t> ids;
        state_->GetObjectsInLayer(0, &ids);
        // The order in which the layer lists its objects is not relied on. Sorting by group index
        // is exact as long as no two objects share a group, since std::sort leaves the order of
        // equal elements open.
        std::sort(ids.begin(), ids.end(), [&](uint16_t x, uint16_t y) {
            return state_->GetGroupIndex(state_->GetObjectGroup(x)) <
                   state_->GetGroupIndex(state_->GetObjectGroup(y));
        });
        return ids;
    }
};

TEST_F(ZOrderTest, EveryFortyUnitsOfVerticalDragIsOneStep) {
    const uint16_t a = Rectangle(100, 100, 40, 40);
    const uint16_t b = Rectangle(160, 100, 40, 40);
    const uint16_t c = Rectangle(220, 100, 40, 40);
    const uint16_t d = Rectangle(280, 100, 40, 40);
    // Objects created later lie higher. The steps counted below start from this order, so the test
    // stops here if it does not hold.
    ASSERT_EQ(Stack(), (std::vector<uint16_t>{a, b, c, d}));
    SelectOnly({a});
    SetCurrentTool(kChangeZOrderTool);
    Press(120, 120);
    ASSERT_EQ(Tools().CapturedId(), kChangeZOrderTool);
    // From 120 to 160 is exactly 40, and a step needs more than that.
    DragTo(120, 160);
    EXPECT_EQ(Stack(), (std::vector<uint16_t>{a, b, c, d})) << "exactly 40 gives no step";
    // The pointer is 205 - 120 = 85 below the press. Two steps use up 80 of it, so the next
    // distance is measured from y = 200.
    DragTo(120, 205);
    EXPECT_EQ(Stack(), (std::vector<uint16_t>{b, c, a, d})) << "85 down: two steps forward";
    // The last step was taken at 80: from there 80 up is one step back.
    DragTo(120, 125);
    // From 200 up to 125 is 75, enough for one step but not two, and the reference moves to 160.
    EXPECT_EQ(Stack(), (std::vector<uint16_t>{b, a, c, d}));
    // From 160 up to 80 is 80. One step is taken and exactly 40 remain, which gives no second one,
    // so a returns to the bottom.
    Release(120, 80);
    EXPECT_EQ(Stack(), (std::vector<uint16_t>{a, b, c, d})) << "the release drags too";
    // A pointer far below the layout steps no further than the layer's end, and at once.
    Press(120, 120);
    // This distance amounts to some 25 billion steps, more than a 32-bit integer can hold, while
    // three steps already bring a to the top. The count has to be limited by the size of the layer
    // before it is used.
    DragTo(120, 1e12);
    Release(120, 1e12);
    EXPECT_EQ(Stack(), (std::vector<uint16_t>{b, c, d, a}));
}

} // namespace
} // namespace tools_tests
