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

// Tests change the selection with one of its setters, usually let Validate settle it, and then
// read back kinds, id lists, caret or range. Validation is where the parts depend on each other:
// it drops objects that are gone from the document, brings a control point index into range, gives
// a lone text object a caret in text mode, and tells the observers. The caret mode does not alter
// what is selected but how it reads, so it has to be set before a range or a caret kind is
// expected.
class Selection : public SelectionFixture {};

// Makes each sort of selection once and reads its kind in caret mode 0 and in mode 1, beside the
// base kind, which must not depend on the mode.
TEST_F(Selection, KindsInBothCaretModes) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t b = Text(40, 160, u"World");
    const uint16_t g = Spline(3);
    // mode0 and mode1 are the kinds expected in the two caret modes; base is expected in both. A
    // caret, for example, reads 3 and 1 with base 1.
    struct Case {
        const char* name;
        std::function<void()> select;
        int32_t mode0, mode1, base;
    };
    // The selections are made by functions so that each happens inside the loop, under the trace
    // of its own case. A failed ASSERT in one leaves that function alone, and the kind checks
    // still run.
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
        // Set before the kind is read, because the previous case leaves mode 1 behind. The
        // selection is not made again between the modes, so the two readings describe the same
        // state.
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
    // The loop ended in mode 1, which this reading relies on. The range from index 2 to 5 lies in
    // one object, hence the chain offsets differ by 3.
    EXPECT_TRUE(selection_.GetTextRangeEnds(&start, &end));
    EXPECT_EQ(end.offset - start.offset, 3);
    selection_.SetCaretMode(0);
    // The same range, untouched, is no longer given out in mode 0, where it reads as selected text
    // objects of kind 3.
    EXPECT_FALSE(selection_.GetTextRangeEnds(&start, &end));
    EXPECT_TRUE(selection_.IsKind(3));
}

// A range must lie within one chain. A refused range keeps the earlier selection, and a range
// without length turns into a caret.
TEST_F(Selection, RangeEndsInTwoChainsAreRefusedAndEqualEndsGiveACaret) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t b = Text(40, 160, u"World");
    // Two text objects created separately lie in different chains; without that the refusal below
    // would not be tested.
    ASSERT_NE(selection_.GetChainOfObject(a), selection_.GetChainOfObject(b));
    ASSERT_TRUE(selection_.SelectObject(b));
    EXPECT_FALSE(selection_.SetTextRange({a, 1}, {b, 2}));
    EXPECT_EQ(selection_.GetBaseKind(), 3); // unchanged
    // Equal ends succeed with base kind 1, a caret at index 2, and not kind 2 with an empty range.
    EXPECT_TRUE(selection_.SetTextRange({a, 2}, {a, 2}));
    EXPECT_EQ(selection_.GetBaseKind(), 1);
    ObjectTextPosition caret;
    ASSERT_TRUE(selection_.GetCaret(&caret));
    EXPECT_EQ(caret, (ObjectTextPosition{a, 2}));
}

// Follows the observers through two changes, with one of them removing itself during the first,
// and checks what validation leaves of a selection whose objects were deleted.
TEST_F(Selection, ValidateDropsVanishedObjectsThenCallsObserversInIdOrder) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t b = Text(40, 160, u"World");
    const uint16_t g = Spline(3);
    struct Log {
        LayoutStateSelection* selection;
        std::vector<int> calls;
        int32_t removeId = 0;
    } log{&selection_, {}, 0};
    // The observers are lambdas without captures, since they are passed as plain functions, and so
    // cannot reach log by themselves. A static pointer can be named in them without a capture.
    static Log* current = nullptr;
    current = &log;
    const int32_t first = selection_.AddSelectionObserver(
        [](LayoutStateSelection*, void*) { current->calls.push_back(1); }, nullptr);
    // The second removes itself while the walk runs: the walk goes on over its copy.
    const int32_t second = selection_.AddSelectionObserver(
        [](LayoutStateSelection* s, void*) {
            current->calls.push_back(2);
            // Takes the id from the log because the lambda exists before its own id is known; the
            // field is filled in after registration and before the first validation.
            s->RemoveSelectionObserver(current->removeId);
        },
        nullptr);
    const int32_t third = selection_.AddSelectionObserver(
        [](LayoutStateSelection*, void*) { current->calls.push_back(3); }, nullptr);
    // Ids count up from 1, which leaves 0 free as the answer for a failed registration.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 3);
    log.removeId = second;

    ASSERT_TRUE(selection_.SelectObjects({g, b, a}));
    ASSERT_EQ(LDDeleteObject(doc_, b), 1);
    // Selecting three objects and deleting one of them are two changes, but the log shows each
    // observer called once, here at validation.
    selection_.Validate();
    std::vector<uint16_t> ids;
    ASSERT_TRUE(selection_.CopySelectedObjects(&ids));
    // The ids were given as g, b, a and come back in rising order, without the deleted one.
    EXPECT_EQ(ids, (std::vector<uint16_t>{std::min(a, g), std::max(a, g)}));
    EXPECT_FALSE(selection_.IsObjectSelected(b));
    EXPECT_EQ(log.calls, (std::vector<int>{1, 2, 3}));
    // Unchanged: nothing runs; changed again: the removed observer is gone.
    selection_.Validate();
    EXPECT_EQ(log.calls.size(), 3u);
    ASSERT_TRUE(selection_.SetCaret(a, 1));
    ASSERT_EQ(LDDeleteObject(doc_, a), 1);
    const uint16_t changed[] = {a};
    // Takes a half-open range of ids and reports the change by itself: the log grows by 1 and 3
    // without a call to Validate.
    selection_.DropChangedObjects(changed, changed + 1);
    EXPECT_EQ(log.calls, (std::vector<int>{1, 2, 3, 1, 3}));
    ObjectTextPosition caret;
    EXPECT_FALSE(selection_.GetCaret(&caret)); // the caret lost its object
    EXPECT_EQ(selection_.GetBaseKind(), 0);
    // Highlight observers draw their ids from the same counter as selection observers, and the id
    // 2 of the removed one is not given out again.
    EXPECT_EQ(selection_.AddHighlightObserver([](LayoutStateSelection*, void*) {}, nullptr), 4);
}

// Selecting one control point also marks parts of the points on either side of it. The neighbours
// are counted round the ends, and an index beyond the last point is corrected by validation.
TEST_F(Selection, ControlPointNeighboursWrapAndAreKeptInsideTheObject) {
    const uint16_t g = Spline(5);
    ASSERT_EQ(selection_.GetControlPointCount(g), 5);
    ASSERT_TRUE(selection_.SelectControlPoint(g, 0));
    selection_.Validate();
    // The last argument picks the part. With point 0 of 0 to 4 selected, the point before it wraps
    // round to 4 and is marked for part 2; the point after it is 1 and is marked for part 3, not
    // for part 2.
    EXPECT_TRUE(selection_.IsControlPointSelected(g, 4, 2));
    EXPECT_TRUE(selection_.IsControlPointSelected(g, 1, 3));
    EXPECT_FALSE(selection_.IsControlPointSelected(g, 1, 2));
    // Part 1 is reported even for point 3, which is neither selected nor a neighbour, while part 5
    // is refused even for the selected point.
    EXPECT_TRUE(selection_.IsControlPointSelected(g, 3, 1));
    EXPECT_FALSE(selection_.IsControlPointSelected(g, 0, 5));
    // Past the last point in a text editing mode: brought back to the last.
    selection_.SetCaretMode(1);
    // The setter accepts index 9 and returns true although the points end at 4; the correction
    // waits for Validate, so an index read before that cannot be relied on to be in range.
    ASSERT_TRUE(selection_.SelectControlPoint(g, 9));
    selection_.Validate();
    uint16_t id = 0;
    int32_t index = -1;
    ASSERT_TRUE(selection_.GetSelectedControlPoint(&id, &index));
    EXPECT_EQ(id, g);
    EXPECT_EQ(index, 4);
    // IsKind can single out a selected control point as kind 4, while GetKind gives 6, the same as
    // for a whole graphic.
    EXPECT_TRUE(selection_.IsKind(4));
    EXPECT_EQ(selection_.GetKind(), 6);
}

// In caret mode 1 a single selected text object is turned into a caret by validation, placed
// behind its last character.
TEST_F(Selection, ALoneTextObjectGetsTheCaretAtItsEndInTextMode) {
    const uint16_t a = Text(40, 60, u"Hello");
    selection_.SetCaretMode(1);
    ASSERT_TRUE(selection_.SelectObject(a));
    selection_.Validate();
    ObjectTextPosition caret;
    ASSERT_TRUE(selection_.GetCaret(&caret));
    EXPECT_EQ(caret.id, a);
    EXPECT_EQ(caret.index, selection_.GetTextEnd(a));
    // Makes sure that the end is not simply 0, since a caret left at the start would then pass the
    // check above as well.
    EXPECT_GT(caret.index, 0);
}

// Layer indices run from 0 to count - 1, here 0 to 2, and the setter returns true only for an
// actual change.
TEST_F(Selection, CurrentLayerBeyondTheLayersIsRefused) {
    LDSetLayerCount(doc_, 3);
    const int32_t count = selection_.GetLayerCount();
    ASSERT_EQ(count, 3);
    EXPECT_FALSE(selection_.SetCurrentLayer(count));
    EXPECT_EQ(selection_.GetCurrentLayer(), 0);
    // False has two meanings, a refused layer and the layer that is already current, so it cannot
    // be read as an error.
    EXPECT_FALSE(selection_.SetCurrentLayer(0)); // unchanged
    EXPECT_TRUE(selection_.SetCurrentLayer(count - 1));
    EXPECT_EQ(selection_.GetCurrentLayer(), count - 1);
}

// The caret is there straight after Reset, without a selection setter or a call to Validate from
// the test.
TEST_F(Selection, ResetPutsTheCaretAtTheStartOfTheFirstTextObject) {
    const uint16_t a = Text(40, 60, u"Hello");
    selection_.Reset();
    ObjectTextPosition caret;
    ASSERT_TRUE(selection_.GetCaret(&caret));
    EXPECT_EQ(caret, (ObjectTextPosition{a, 0}));
}

// Without a layout the setters refuse, the kind is 0 for nothing selected, an observer gets 0 in
// place of an id, and the size query answers -1.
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

namespace selection_tests {
namespace {

using Lumaret::Implementation::ChainTextPosition;
using Lumaret::Implementation::ObjectTextPosition;

class SelectionMembers : public SelectionFixture {};

// Uses a chain of five objects with one character each, so that a chain offset tells directly
// which object it falls in, and checks the objects, inner ranges and boundary objects derived from
// a range.
TEST_F(SelectionMembers, ARangeOverAChainDerivesItsObjectsInDocumentOrder) {
    const std::vector<uint16_t> c = Chain(u"Hello");
    ASSERT_EQ(c.size(), 5u);
    const uint32_t chain = selection_.GetChainOfObject(c[0]);
    ASSERT_NE(chain, 0u);
    ASSERT_EQ(selection_.GetChainOfObject(c[4]), chain);
    // In mode 0 a range reads as kind 3, so the check for kind 2 in the lambda needs mode 1 first.
    selection_.SetCaretMode(1);
    // Chain offsets: object c[i] holds offsets i to i + 1.
    const auto range = [&](int32_t from, int32_t to) {
        // Both ends are given as offsets in the same chain and may come in either order. A failed
        // ASSERT here ends the lambda and not the test.
        ASSERT_TRUE(selection_.SetRangePositions({chain, from}, {chain, to}));
        selection_.Validate();
        ASSERT_EQ(selection_.GetKind(), 2);
    };

    // An end at index 0 of the following object leaves that object out.
    range(0, 1);
    ObjectTextPosition start;
    ObjectTextPosition end;
    EXPECT_EQ(selection_.EffectiveTextObjects(), (std::vector<uint16_t>{c[0]}));
    std::vector<uint16_t> ids;
    ASSERT_TRUE(selection_.CopySelectedObjects(&ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{c[0]}));

    // Ends given backwards: ordered, every object from the start one to the end one.
    range(4, 1);
    // Offsets 4 and 1 become 1 to 4. Offset 1 is the start of c[1], and offset 4 is the start of
    // c[4], which as an end leaves that object out, so three objects remain.
    EXPECT_EQ(selection_.EffectiveTextObjects(), (std::vector<uint16_t>{c[1], c[2], c[3]}));
    int32_t first = -1;
    int32_t last = -1;
    // An object in the middle of the range is covered from index 0 to the end of its text. For
    // c[4] the answer is false, although the range ends at its edge.
    ASSERT_TRUE(selection_.GetRangeInObject(c[2], &first, &last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, selection_.GetTextEnd(c[2]));
    EXPECT_FALSE(selection_.GetRangeInObject(c[4], &first, &last)); // not selected

    // The lines around the range are its boundary objects; none before the first line.
    uint32_t found = 0;
    // before and after start at 1 so that a 0 found later must have been written by the call.
    uint16_t before = 1;
    uint16_t after = 1;
    // Covers c[2] alone, so the line before it is in c[1] and there is also text after it. From 0
    // to 1 there is nothing in front, and before becomes 0.
    range(2, 3);
    ASSERT_TRUE(selection_.GetRangeBoundaryObjects(&found, &before, &after));
    EXPECT_EQ(found, chain);
    EXPECT_EQ(before, c[1]);
    EXPECT_NE(after, 0);
    EXPECT_NE(after, c[2]);
    range(0, 1);
    ASSERT_TRUE(selection_.GetRangeBoundaryObjects(&found, &before, &after));
    EXPECT_EQ(before, 0);
    // No range: nothing to answer.
    selection_.SelectObject(c[0]);
    // Switched before validation because in mode 1 a lone text object would be given a caret, as
    // the test of a lone text object shows.
    selection_.SetCaretMode(0);
    selection_.Validate();
    EXPECT_FALSE(selection_.GetRangeBoundaryObjects(&found, &before, &after));
    EXPECT_FALSE(selection_.GetTextRange(&start, &end));
}

// SetCaretIndex moves an existing caret and does not create one: it needs a caret selection, the
// object that holds it, and an index that differs from the current one.
TEST_F(SelectionMembers, CaretIndexMovesOnlyWithinTheSelectedCaretObject) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t b = Text(40, 160, u"World");
    ASSERT_TRUE(selection_.SetCaret(a, 1));
    selection_.Validate();
    EXPECT_TRUE(selection_.SetCaretIndex(a, 3));
    int32_t index = -1;
    ASSERT_TRUE(selection_.GetCaretIndexIn(a, &index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(selection_.SetCaretIndex(a, 3)); // the same index
    EXPECT_FALSE(selection_.SetCaretIndex(b, 1)); // not selected
    EXPECT_FALSE(selection_.GetCaretIndexIn(b, &index));
    // The failed query for b left the 3 from the earlier success in place, so callers must look at
    // the return value and not at the index.
    EXPECT_EQ(index, 3);
    // Not a caret selection: refused.
    ASSERT_TRUE(selection_.SelectObjects({a, b}));
    selection_.Validate();
    EXPECT_FALSE(selection_.SetCaretIndex(a, 2));
    EXPECT_FALSE(selection_.GetCaretIndexIn(a, &index));
}

// Reads one mixed selection in several ways, by single object, logos and chains, and reads it
// again after some of it has been deselected.
TEST_F(SelectionMembers, SingleObjectsLogosChainsAndDeselection) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t b = Text(40, 160, u"World");
    const uint16_t logo = Logo(300, 300);
    const uint16_t g = Spline(3);
    ASSERT_TRUE(selection_.IsLogoGraphic(logo));
    ASSERT_FALSE(selection_.IsLogoGraphic(g));

    ASSERT_TRUE(selection_.SelectObject(logo));
    selection_.Validate();
    EXPECT_EQ(selection_.GetSingleSelectedObject(), logo);
    // A logo is a graphic and lies in no chain; the answer becomes true once text objects are
    // among the selected ones.
    EXPECT_FALSE(selection_.IsChainSelected());

    ASSERT_TRUE(selection_.SelectObjects({g, b, logo, a}));
    selection_.Validate();
    // 0 stands for several selected objects, so a caller cannot take it to mean that nothing is
    // selected.
    EXPECT_EQ(selection_.GetSingleSelectedObject(), 0);
    std::vector<uint16_t> logos = {77};
    EXPECT_TRUE(selection_.GetSelectedLogoGraphics(&logos));
    EXPECT_EQ(logos, (std::vector<uint16_t>{77, logo})); // appended
    std::vector<uint32_t> chains;
    ASSERT_TRUE(selection_.GetSelectedChains(&chains));
    std::vector<uint32_t> wanted = {selection_.GetChainOfObject(a), selection_.GetChainOfObject(b)};
    // The chains come back sorted by id, whatever the order in which their objects were selected.
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(chains, wanted);
    EXPECT_TRUE(selection_.IsChainSelected());

    // An id that does not exist, such as 999, is passed over and does not stop the others from
    // being deselected.
    selection_.DeselectObjects({a, logo, 999});
    selection_.Validate();
    std::vector<uint16_t> ids;
    ASSERT_TRUE(selection_.CopySelectedObjects(&ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{std::min(b, g), std::max(b, g)}));
    logos.clear();
    // With no logo left the answer is false, and the array was cleared beforehand so that no
    // earlier entry could influence it.
    EXPECT_FALSE(selection_.GetSelectedLogoGraphics(&logos));
    // Unlike the logo list, the chain list is replaced: the array still held two chains, and only
    // the chain of b is left.
    ASSERT_TRUE(selection_.GetSelectedChains(&chains));
    EXPECT_EQ(chains, (std::vector<uint32_t>{selection_.GetChainOfObject(b)}));
}

} // namespace
} // namespace selection_tests
