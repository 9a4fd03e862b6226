// The selection over a real layout document: its kinds in both caret modes, ranges across chains,
// the lists that validation derives, control-point neighbours, layers and observers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "title/editing/tests/SelectionTesting.h"

namespace selection_tests {
namespace {

using Lumaret::Implementation::ChainTextPosition;
using Lumaret::Implementation::LayoutStateSelection;
using Lumaret::Implementation::ObjectTextPosition;

class Selection : public SelectionFixture {};

TEST_F(Selection, KindsInBothCaretModes) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t b = Text(40, 160, u"World");
    const uint16_t g = Spline(3);
    struct Case {
        const char* name;
        std::function<void()> select;
        int32_t mode0, mode1, base;
    };
    const std::vector<Case> cases = {
        {"nothing", [&] { selection_.Clear(); }, 0, 0, 0},
        {"caret", [&] { ASSERT_TRUE(selection_.SetCaret(a, 2)); }, 3, 1, 1},
        {"range",
         [&] {
             ASSERT_TRUE(selection_.SetTextRange({a, 2}, {a, 5}));
         },
         3, 2, 2},
        {"text objects",
         [&] {
             ASSERT_TRUE(selection_.SelectObjects({b, a}));
         },
         3, 3, 3},
        {"graphics", [&] { ASSERT_TRUE(selection_.SelectObject(g)); }, 6, 6, 6},
        {"text and graphics",
         [&] {
             ASSERT_TRUE(selection_.SelectObjects({g, a}));
         },
         7, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        selection_.SetCaretMode(0);
        EXPECT_EQ(selection_.GetKind(), c.mode0);
        EXPECT_EQ(selection_.GetBaseKind(), c.base);
        selection_.SetCaretMode(1);
        EXPECT_EQ(selection_.GetKind(), c.mode1);
        EXPECT_EQ(selection_.GetBaseKind(), c.base);
    }
    // A range reads as one only in a text editing mode.
    ASSERT_TRUE(selection_.SetTextRange({a, 2}, {a, 5}));
    ChainTextPosition start;
    ChainTextPosition end;
    EXPECT_TRUE(selection_.GetTextRangeEnds(&start, &end));
    EXPECT_EQ(end.offset - start.offset, 3);
    selection_.SetCaretMode(0);
    EXPECT_FALSE(selection_.GetTextRangeEnds(&start, &end));
    EXPECT_TRUE(selection_.IsKind(3));
}

TEST_F(Selection, RangeEndsInTwoChainsAreRefusedAndEqualEndsGiveACaret) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t b = Text(40, 160, u"World");
    ASSERT_NE(selection_.GetChainOfObject(a), selection_.GetChainOfObject(b));
    ASSERT_TRUE(selection_.SelectObject(b));
    EXPECT_FALSE(selection_.SetTextRange({a, 1}, {b, 2}));
    EXPECT_EQ(selection_.GetBaseKind(), 3); // unchanged
    EXPECT_TRUE(selection_.SetTextRange({a, 2}, {a, 2}));
    EXPECT_EQ(selection_.GetBaseKind(), 1);
    ObjectTextPosition caret;
    ASSERT_TRUE(selection_.GetCaret(&caret));
    EXPECT_EQ(caret, (ObjectTextPosition{a, 2}));
}

TEST_F(Selection, ValidateDropsVanishedObjectsThenCallsObserversInIdOrder) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t b = Text(40, 160, u"World");
    const uint16_t g = Spline(3);
    struct Log {
        LayoutStateSelection* selection;
        std::vector<int> calls;
        int32_t removeId = 0;
    } log{&selection_, {}, 0};
    static Log* current = nullptr;
    current = &log;
    const int32_t first = selection_.AddSelectionObserver(
        [](LayoutStateSelection*, void*) { current->calls.push_back(1); }, nullptr);
    // The second removes itself while the walk runs: the walk goes on over its copy.
    const int32_t second = selection_.AddSelectionObserver(
        [](LayoutStateSelection* s, void*) {
            current->calls.push_back(2);
            s->RemoveSelectionObserver(current->removeId);
        },
        nullptr);
    const int32_t third = selection_.AddSelectionObserver(
        [](LayoutStateSelection*, void*) { current->calls.push_back(3); }, nullptr);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 3);
    log.removeId = second;

    ASSERT_TRUE(selection_.SelectObjects({g, b, a}));
    ASSERT_EQ(LDDeleteObject(doc_, b), 1);
    selection_.Validate();
    std::vector<uint16_t> ids;
    ASSERT_TRUE(selection_.CopySelectedObjects(&ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{std::min(a, g), std::max(a, g)}));
    EXPECT_FALSE(selection_.IsObjectSelected(b));
    EXPECT_EQ(log.calls, (std::vector<int>{1, 2, 3}));
    // Unchanged: nothing runs; changed again: the removed observer is gone.
    selection_.Validate();
    EXPECT_EQ(log.calls.size(), 3u);
    ASSERT_TRUE(selection_.SetCaret(a, 1));
    ASSERT_EQ(LDDeleteObject(doc_, a), 1);
    const uint16_t changed[] = {a};
    selection_.DropChangedObjects(changed, changed + 1);
    EXPECT_EQ(log.calls, (std::vector<int>{1, 2, 3, 1, 3}));
    ObjectTextPosition caret;
    EXPECT_FALSE(selection_.GetCaret(&caret)); // the caret lost its object
    EXPECT_EQ(selection_.GetBaseKind(), 0);
    EXPECT_EQ(selection_.AddHighlightObserver([](LayoutStateSelection*, void*) {}, nullptr), 4);
}

TEST_F(Selection, ControlPointNeighboursWrapAndAreKeptInsideTheObject) {
    const uint16_t g = Spline(5);
    ASSERT_EQ(selection_.GetControlPointCount(g), 5);
    ASSERT_TRUE(selection_.SelectControlPoint(g, 0));
    selection_.Validate();
    EXPECT_TRUE(selection_.IsControlPointSelected(g, 4, 2));
    EXPECT_TRUE(selection_.IsControlPointSelected(g, 1, 3));
    EXPECT_FALSE(selection_.IsControlPointSelected(g, 1, 2));
    EXPECT_TRUE(selection_.IsControlPointSelected(g, 3, 1));
    EXPECT_FALSE(selection_.IsControlPointSelected(g, 0, 5));
    // Past the last point in a text editing mode: brought back to the last.
    selection_.SetCaretMode(1);
    ASSERT_TRUE(selection_.SelectControlPoint(g, 9));
    selection_.Validate();
    uint16_t id = 0;
    int32_t index = -1;
    ASSERT_TRUE(selection_.GetSelectedControlPoint(&id, &index));
    EXPECT_EQ(id, g);
    EXPECT_EQ(index, 4);
    EXPECT_TRUE(selection_.IsKind(4));
    EXPECT_EQ(selection_.GetKind(), 6);
}

TEST_F(Selection, ALoneTextObjectGetsTheCaretAtItsEndInTextMode) {
    const uint16_t a = Text(40, 60, u"Hello");
    selection_.SetCaretMode(1);
    ASSERT_TRUE(selection_.SelectObject(a));
    selection_.Validate();
    ObjectTextPosition caret;
    ASSERT_TRUE(selection_.GetCaret(&caret));
    EXPECT_EQ(caret.id, a);
    EXPECT_EQ(caret.index, selection_.GetTextEnd(a));
    EXPECT_GT(caret.index, 0);
}

TEST_F(Selection, CurrentLayerBeyondTheLayersIsRefused) {
    LDSetLayerCount(doc_, 3);
    const int32_t count = selection_.GetLayerCount();
    ASSERT_EQ(count, 3);
    EXPECT_FALSE(selection_.SetCurrentLayer(count));
    EXPECT_EQ(selection_.GetCurrentLayer(), 0);
    EXPECT_FALSE(selection_.SetCurrentLayer(0)); // unchanged
    EXPECT_TRUE(selection_.SetCurrentLayer(count - 1));
    EXPECT_EQ(selection_.GetCurrentLayer(), count - 1);
}

TEST_F(Selection, ResetPutsTheCaretAtTheStartOfTheFirstTextObject) {
    const uint16_t a = Text(40, 60, u"Hello");
    selection_.Reset();
    ObjectTextPosition caret;
    ASSERT_TRUE(selection_.GetCaret(&caret));
    EXPECT_EQ(caret, (ObjectTextPosition{a, 0}));
}

TEST_F(Selection, WithoutALayoutEveryQueryFails) {
    selection_.SetNavigationLayout(nullptr);
    EXPECT_FALSE(selection_.SetCaret(1, 0));
    EXPECT_FALSE(selection_.SelectObject(1));
    EXPECT_EQ(selection_.GetKind(), 0);
    EXPECT_EQ(selection_.AddSelectionObserver([](LayoutStateSelection*, void*) {}, nullptr), 0);
    uint32_t size = 0;
    EXPECT_EQ(selection_.GetSelectionStateSize(&size), -1);
}

} // namespace
} // namespace selection_tests
