// Style operations on the selection over a real layout: the selection described, its styles
// collected, a range's runs given styles of their own, and embellishments moved.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "title/editing/StyleOperations.h"
#include "title/editing/tests/EditingTesting.h"
#include "title/editing/tests/SelectionTesting.h"
#include "title/editing/tests/StyleTesting.h"

namespace selection_tests {
namespace {

using namespace Lumaret::Implementation;
using Lumaret::SelectionSnapshot;
using style_tests::InitialStyle;
using style_tests::Use;

// A style whose twelve outer edges have the sizes 1 to 12 by number.
uint32_t NumberedStyle(LDLayout doc) {
    // Slot j gets size j + 1, so slot 0 holds 1 and slot 11 holds 12. A list of sizes read back
    // later therefore shows which slot each embellishment came from.
    StyleData d = InitialStyle();
    for (int j = 0; j < kEmbellishmentCount; ++j) Use(d, j, kEdgeEmbellishment, j + 1.0);
    return StoreStyle(d, doc, 0);
}

// The sizes come from the style as the document holds it now, loaded afresh on each call, in slot
// order. A style that cannot be loaded fails the expectation, but the function still returns a
// list.
std::vector<double> EmbellishmentSizes(LDLayout doc, uint32_t style) {
    StyleData d = InitialStyle();
    EXPECT_TRUE(LoadStyle(doc, style, &d));
    std::vector<double> out;
    for (const EmbellishmentData& e : d.embellishments) out.push_back(e.size);
    return out;
}

// Text is addressed here in two ways. ChainStyles and ChainRange take offsets into the whole
// chain, counted from 0, while StyleAt and Range take an object id and an index within that
// object. ChainRange translates from the first to the second. StyleCount, taken before and after
// an operation, tells how many styles the operation added.
class StyleOperations : public SelectionFixture {
protected:
    // Text in a box wide enough to hold it on one line: one object of its own chain.
    uint16_t Line(double x, double y, const std::u16string& text) {
        // The size matters to the tests that count styles. MakeRangeStylesUnique starts a new run
        // at an object boundary, so text that flowed into a second object would add copies and
        // upset the expected counts. The check at the end of this helper rules that out.
        const uint16_t id = LDCreateObject(doc_, 0, x, y, 100);
        LDSetObjectWidth(doc_, id, 600);
        LDSetObjectHeight(doc_, id, 200);
        restrel::TextCaret caret{id, 0, 0, 0};
        EXPECT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
        std::vector<uint16_t> objects;
        EXPECT_TRUE(selection_.GetChainObjects(selection_.GetChainOfObject(id), &objects));
        EXPECT_EQ(objects.size(), 1u);
        return id;
    }
    // The styles of the chain's first count characters, read by chain offset.
    std::vector<uint32_t> ChainStyles(uint16_t object, int32_t count) {
        // The list starts as zeros and the call must report exactly count characters, so a short
        // read fails here instead of passing zeros on unnoticed.
        std::vector<uint32_t> styles(size_t(count), 0);
        EXPECT_EQ(LDGetCharStyles(doc_, selection_.GetChainOfObject(object), 0, count, styles.data(), nullptr,
                                  nullptr),
                  count);
        return styles;
    }
    // The range between two chain offsets of the object's chain, by object position.
    SelectionSnapshot ChainRange(uint16_t object, int32_t from, int32_t to) {
        // The two ends are converted separately and may fall in different objects. Their order is
        // kept as given: from 5 to 2 yields a snapshot whose start lies after its end.
        const uint32_t chain = selection_.GetChainOfObject(object);
        ObjectTextPosition start;
        ObjectTextPosition end;
        EXPECT_TRUE(selection_.GetObjectTextPosition({chain, from}, &start));
        EXPECT_TRUE(selection_.GetObjectTextPosition({chain, to}, &end));
        return Range(start.id, start.index, end.id, end.index);
    }
    // An index that cannot be read fails the expectation, prints the index and yields 0.
    uint32_t StyleAt(uint16_t object, int32_t index) {
        uint32_t style = 0;
        EXPECT_NE(LDGetCharStyle(doc_, object, &style, index), 0) << index;
        return style;
    }
    std::vector<uint32_t> Styles(uint16_t object, int32_t first, int32_t last) {
        std::vector<uint32_t> out;
        for (int32_t i = first; i <= last; ++i) out.push_back(StyleAt(object, i));
        return out;
    }
    size_t StyleCount() {
        // The walk starts by asking for the style after 0 and stops when 0 comes back, so 0 cannot
        // be the id of a counted style. A style that disappears lowers the count just as a new one
        // raises it.
        size_t n = 0;
        for (uint32_t id = LDNextStyle(doc_, 0); id != 0; id = LDNextStyle(doc_, id)) ++n;
        return n;
    }
    uint32_t Numbered() { return NumberedStyle(doc_); }
    std::vector<double> Sizes(uint32_t style) { return EmbellishmentSizes(doc_, style); }
    // The ends are stored without being put in order. Setting hasRange is what makes the range
    // count: with the flag cleared, MakeRangeStylesUnique ignores the range fields.
    SelectionSnapshot Range(uint16_t a, int32_t from, uint16_t b, int32_t to) {
        SelectionSnapshot s;
        s.rangeStartId = a;
        s.rangeStartIndex = from;
        s.rangeEndId = b;
        s.rangeEndIndex = to;
        s.hasRange = 1;
        return s;
    }
};

TEST_F(StyleOperations, MovingAnEmbellishmentShiftsThoseBetween) {
    const uint32_t style = Numbered();
    // The move takes the embellishment out of slot 2 and puts it into slot 5. Size 3 lands in slot
    // 5, and sizes 4, 5 and 6 each step down one slot to fill the gap. Slots outside 2 to 5 stay
    // as they were.
    EXPECT_TRUE(MoveStyleEmbellishment(doc_, style, 2, 5));
    EXPECT_EQ(Sizes(style), (std::vector<double>{1, 2, 4, 5, 6, 3, 7, 8, 9, 10, 11, 12}));
    // Swapping the two arguments undoes the move exactly, which a plain exchange of two slots
    // would also do; the list checked before this is what tells a shift from an exchange.
    EXPECT_TRUE(MoveStyleEmbellishment(doc_, style, 5, 2));
    EXPECT_EQ(Sizes(style), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The longest move, from the last slot to the first: size 12 comes to the front and the eleven
    // others step up by one.
    EXPECT_TRUE(MoveStyleEmbellishment(doc_, style, 11, 0));
    EXPECT_EQ(Sizes(style), (std::vector<double>{12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Slots run from 0 to 11, so 12 is one too far and -1 one too low. The last call has valid
    // slots but an id that names no style of this document.
    EXPECT_FALSE(MoveStyleEmbellishment(doc_, style, 0, 12));
    EXPECT_FALSE(MoveStyleEmbellishment(doc_, style, -1, 3));
    EXPECT_FALSE(MoveStyleEmbellishment(doc_, 9999, 0, 3));
}

// Covers the two ways a selection is changed: a graphic's style is edited in place, while a text
// range is first given copies, so that text outside it is not affected.
TEST_F(StyleOperations, MovingOverTheSelection) {
    const uint16_t a = Line(40, 60, u"Hello");
    const uint16_t g = Spline(3);
    const uint32_t style = Numbered();
    ASSERT_NE(LDSetGraphicStyle(doc_, g, style), 0);
    SelectionSnapshot graphics;
    graphics.graphicObjects = {g};
    graphics.hasGraphicObjects = 1;
    // The own place and places outside 0 to 11 change nothing.
    const size_t styles = StyleCount();
    // Moving to the same slot counts as success here, unlike the editing state's method of the
    // same name, which answers false for it.
    EXPECT_TRUE(MoveSelectionEmbellishment(doc_, graphics, 4, 4));
    EXPECT_FALSE(MoveSelectionEmbellishment(doc_, graphics, 4, 12));
    EXPECT_FALSE(MoveSelectionEmbellishment(doc_, graphics, -1, 0));
    EXPECT_EQ(Sizes(style)[4], 5.0);
    EXPECT_EQ(StyleCount(), styles);
    // No copy is made for a graphic. The numbered style itself now begins 2, 1, 3, and the range
    // part below starts from that order.
    EXPECT_TRUE(MoveSelectionEmbellishment(doc_, graphics, 0, 1));
    EXPECT_EQ(Sizes(style)[1], 1.0);

    // A range gets copies first: the text outside it keeps the style and its order.
    ASSERT_NE(LDSetRangeStyle(doc_, a, style, 0, 5), 0);
    // The style begins 2, 1 at this point. Moving slot 1 to slot 0 in the copy gives 1, 2 there,
    // while the original must still read 2, 1. The two orders differ, so the size checks show
    // which of the styles was changed.
    EXPECT_TRUE(MoveSelectionEmbellishment(doc_, Range(a, 3, a, 5), 1, 0));
    EXPECT_EQ(StyleAt(a, 1), style);
    EXPECT_EQ(Sizes(style)[1], 1.0);
    // Index 4 lies inside the range from 3 to 5 and index 1 before it, so the two reads compare a
    // character that got the copy with one that kept the original.
    const uint32_t copy = StyleAt(a, 4);
    EXPECT_NE(copy, style);
    EXPECT_EQ(Sizes(copy)[0], 1.0);
    EXPECT_EQ(Sizes(copy)[1], 2.0);
}

TEST_F(StyleOperations, TheSecondHalfOfAWordGetsAStyleOfItsOwn) {
    const uint16_t a = Line(40, 60, u"Hello");
    const uint32_t style = ChainStyles(a, 1)[0];
    const size_t styles = StyleCount();
    // Offsets 2 up to but not including 5 are covered: l, l and o. The start is given as 5 to show
    // that the operation puts the ends in order itself.
    SelectionSnapshot range = ChainRange(a, 5, 2); // ends in either order
    MakeRangeStylesUnique(doc_, range);
    const std::vector<uint32_t> after = ChainStyles(a, 5);
    EXPECT_EQ(after[0], style);
    EXPECT_EQ(after[1], style);
    EXPECT_NE(after[2], style);
    EXPECT_EQ(after[3], after[2]);
    EXPECT_EQ(after[4], after[2]);
    // The three characters had one style in one object, so they form one run and share one copy. A
    // copy for each character would have added three.
    EXPECT_EQ(StyleCount(), styles + 1);
    // No range: nothing.
    range.hasRange = 0;
    // The snapshot still holds the old range ends, but its flags now say caret. The count must not
    // move, so the flag decides and not the leftover fields.
    range.hasCaret = 1;
    range.caretId = a;
    MakeRangeStylesUnique(doc_, range);
    EXPECT_EQ(StyleCount(), styles + 1);
}

// The run that ends the range is one character long. It begins at the last style change and no
// later change closes it, so it has to be handled when the range ends.
TEST_F(StyleOperations, ALastCharacterOfAnotherStyleIsARunOfItsOwn) {
    const uint16_t a = Line(40, 60, u"Hello");
    const uint32_t first = ChainStyles(a, 1)[0];
    const uint32_t other = Numbered();
    // The added hold keeps the count meaningful. The one character using this style is about to
    // get a copy, and if the style then vanished, the total would rise by one instead of two.
    ASSERT_NE(LDRetainStyle(doc_, other, restrel::kContentUse), 0); // kept when the text lets it go
    ASSERT_EQ(LDSetCharStyles(doc_, selection_.GetChainOfObject(a), 4, 1, &other, nullptr), 1);
    const size_t styles = StyleCount();
    // Offsets 1 to 4 are covered. Offsets 1 to 3 share the first style and make one run; offset 4
    // has the other style and makes the second. Offset 0 stays outside and keeps its style.
    MakeRangeStylesUnique(doc_, ChainRange(a, 1, 5));
    const std::vector<uint32_t> after = ChainStyles(a, 5);
    EXPECT_EQ(after[0], first);
    EXPECT_NE(after[1], first);
    EXPECT_EQ(after[2], after[1]);
    EXPECT_EQ(after[3], after[1]);
    EXPECT_NE(after[4], other);
    EXPECT_NE(after[4], after[1]);
    // The copy has a new id but the same twelve sizes as its source: making styles unique must not
    // change how the text is styled.
    EXPECT_EQ(Sizes(after[4]), Sizes(other));
    // Each run given its copy once: two new styles, no more.
    EXPECT_EQ(StyleCount(), styles + 2);
}

TEST_F(StyleOperations, ARangeOverTwoObjectsOfAChainMakesTwoRuns) {
    // A free line's chain, whose characters the document flows into objects of their own.
    const uint16_t a = LDCreateObject(doc_, 0, 40, 60, 13);
    restrel::TextCaret caret{a, 0, 0, 0};
    const std::u16string text = u"Hello";
    ASSERT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
    const uint32_t chain = selection_.GetChainOfObject(a);
    ObjectTextPosition third;
    ObjectTextPosition fourth;
    ASSERT_TRUE(selection_.GetObjectTextPosition({chain, 2}, &third));
    ASSERT_TRUE(selection_.GetObjectTextPosition({chain, 3}, &fourth));
    ASSERT_NE(third.id, fourth.id) << "the range must span two objects of the chain";
    const std::vector<uint32_t> before = ChainStyles(a, 5);
    // Both characters have the same style before the call, so the object boundary is the one thing
    // that can split the range into two runs.
    ASSERT_EQ(before[2], before[3]);
    const size_t styles = StyleCount();
    // Offsets 2 and 3 are covered, one in each object. Each gets a copy of its own, hence two new
    // styles, although one shared copy would have satisfied the style alone.
    MakeRangeStylesUnique(doc_, ChainRange(a, 2, 4));
    const std::vector<uint32_t> after = ChainStyles(a, 5);
    EXPECT_EQ(StyleCount(), styles + 2);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[4], before[4]);
    EXPECT_NE(after[2], before[2]);
    EXPECT_NE(after[3], before[3]);
    EXPECT_NE(after[2], after[3]);
}

// Runs one table of snapshots through CollectSelectionStyles. The result lists each style once, in
// ascending order of id. Which of the two text styles has the lower id is not assumed, so the
// expected pairs are built with min and max.
TEST_F(StyleOperations, CollectingTheSelectionsStyles) {
    const uint16_t a = Line(40, 60, u"Hello");
    const uint16_t g = Spline(3);
    const uint16_t h = Spline(4);
    const uint32_t style = Numbered();
    const uint32_t point = StoreStyle(InitialStyle(), doc_, 0);
    ASSERT_NE(LDSetRangeStyle(doc_, a, style, 2, 1), 0); // the third character
    const uint32_t text = StyleAt(a, 1);

    struct Case {
        const char* name;
        SelectionSnapshot snapshot;
        std::vector<uint16_t> styles;
    };
    // A caret takes the style of the character before it: at index 3 the expected style is the one
    // set at index 2. At index 0 nothing precedes it, and the style read at index 0 is expected.
    SelectionSnapshot caretAfterThird;
    caretAfterThird.caretId = a;
    caretAfterThird.caretIndex = 3;
    caretAfterThird.hasCaret = 1;
    SelectionSnapshot caretAtStart = caretAfterThird;
    caretAtStart.caretIndex = 0;
    SelectionSnapshot graphics;
    // Both graphics are given the same style below, so a list with the id twice would fail the
    // comparison.
    graphics.graphicObjects = {g, h};
    graphics.hasGraphicObjects = 1;
    SelectionSnapshot objects;
    objects.textObjects = {a};
    objects.hasTextObjects = 1;
    const std::vector<Case> cases = {
        {"caret after the third character", caretAfterThird, {uint16_t(style)}},
        {"caret at the start: the insertion point", caretAtStart, {uint16_t(StyleAt(a, 0))}},
        {"range over the third and fourth",
         Range(a, 2, a, 4),
         {uint16_t(std::min(text, style)), uint16_t(std::max(text, style))}},
        {"two graphics of one style", graphics, {uint16_t(point)}},
        {"a whole text object", objects, {uint16_t(std::min(text, style)), uint16_t(std::max(text, style))}},
    };
    // This may follow the building of the table because the snapshots hold object ids, not styles.
    // The styles are looked up when each case is collected.
    ASSERT_NE(LDSetGraphicStyle(doc_, g, point), 0);
    ASSERT_NE(LDSetGraphicStyle(doc_, h, point), 0);
    for (const Case& c : cases) {
        std::vector<uint16_t> out;
        CollectSelectionStyles(doc_, c.snapshot, &out);
        EXPECT_EQ(out, c.styles) << c.name;
    }
}

// One snapshot is filled four times over. Each description must therefore clear the flags of the
// kind of selection before it, which the checks for 0 after each change verify.
TEST_F(StyleOperations, DescribingTheSelection) {
    const uint16_t a = Line(40, 60, u"Hello");
    const uint16_t b = Line(40, 160, u"World");
    const uint16_t g = Spline(3);
    SelectionSnapshot s;
    ASSERT_TRUE(selection_.SetCaret(a, 2));
    selection_.SetCaretMode(1);
    DescribeSelection(selection_, &s);
    EXPECT_EQ(s.hasCaret, 1);
    EXPECT_EQ(s.caretId, a);
    EXPECT_EQ(s.caretIndex, 2);
    // The sum is 0 only if none of the other four flags is set, so a caret is described as a caret
    // and nothing else.
    EXPECT_EQ(s.hasRange + s.hasTextObjects + s.hasGraphicObjects + s.hasControlPoint, 0);

    ASSERT_TRUE(selection_.SetTextRange({a, 1}, {a, 4}));
    DescribeSelection(selection_, &s);
    ObjectTextPosition start;
    ObjectTextPosition end;
    // The expected indexes are asked of the selection rather than written as 1 and 4, so the
    // snapshot is compared with what the selection itself holds.
    ASSERT_TRUE(selection_.GetTextRange(&start, &end));
    EXPECT_EQ(s.hasCaret, 0);
    EXPECT_EQ(s.hasRange, 1);
    EXPECT_EQ(s.rangeStartId, a);
    EXPECT_EQ(s.rangeStartIndex, start.index);
    EXPECT_EQ(s.rangeEndIndex, end.index);
    EXPECT_LT(s.rangeStartIndex, s.rangeEndIndex);

    // Text objects and graphics selected together are sorted into two lists, and both flags are
    // set. The text list must have the order the selection reports, which need not be the order
    // given here.
    ASSERT_TRUE(selection_.SelectObjects({b, a, g}));
    DescribeSelection(selection_, &s);
    std::vector<uint16_t> texts;
    ASSERT_TRUE(selection_.GetSelectedTextObjects(&texts));
    EXPECT_EQ(s.hasRange, 0);
    EXPECT_EQ(s.hasTextObjects, 1);
    EXPECT_EQ(s.textObjects, texts);
    EXPECT_EQ(s.textObjects.size(), 2u);
    EXPECT_EQ(s.hasGraphicObjects, 1);
    EXPECT_EQ(s.graphicObjects, (std::vector<uint16_t>{g}));

    ASSERT_TRUE(selection_.SelectControlPoint(g, 1));
    DescribeSelection(selection_, &s);
    EXPECT_EQ(s.hasControlPoint, 1);
    EXPECT_EQ(s.controlPointId, g);
    EXPECT_EQ(s.controlPointIndex, 1);
    EXPECT_EQ(s.hasTextObjects, 0);
}

// Through the editing state: its write lock, the selection it holds, and the change reported as the
// style data's to whoever observes "text and graphics attributes".
class StateStyleOperations : public editing_tests::EditingFixture {};

TEST_F(StateStyleOperations, MovingAnEmbellishmentOfTheSelectionReportsTheStyleData) {
    // The observer is a lambda without captures, so it can be passed as a plain function; it can
    // reach the counter because the counter is static. The observer is not removed in this test,
    // and static storage keeps the counter valid however long it stays registered.
    static int heard = 0;
    Lumaret::Implementation::ObservationMaster* const master = state_->GetObservationMaster();
    // The observer is registered with the address of this text, so static storage keeps that
    // address valid beyond the call.
    static const char kKey[] = "text and graphics attributes";
    ASSERT_NE(master->AddObserver(
                  {reinterpret_cast<uintptr_t>(kKey)},
                  [](Lumaret::ReadOnlyStructure*, int32_t, uintptr_t) { ++heard; }, 12, 0),
              0);
    const uint16_t g = Spline(3);
    const uint32_t style = NumberedStyle(doc_);
    ASSERT_NE(LDSetGraphicStyle(doc_, g, style), 0);
    ASSERT_TRUE(state_->AddObjectToSelection(g));
    Lumaret::SelectionSnapshot described;
    state_->DescribeSelection(&described);
    EXPECT_EQ(described.graphicObjects, (std::vector<uint16_t>{g}));
    // What the set-up itself reported is delivered and forgotten.
    master->Deliver(state_->GetLayoutStructure());
    heard = 0;

    // Its own place, or a place outside 0 to 11: false, nothing changed, nothing reported.
    EXPECT_FALSE(state_->MoveSelectionEmbellishment(4, 4));
    EXPECT_FALSE(state_->MoveSelectionEmbellishment(4, 12));
    // Changes reach observers when they are delivered. Without this call the counter would stay 0
    // even if a refused move had reported something, and the next check would prove nothing.
    master->Deliver(state_->GetLayoutStructure());
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(EmbellishmentSizes(doc_, style)[4], 5.0);

    // Sizes 1 and 2 change places, and the one successful move is heard exactly once after
    // delivery.
    EXPECT_TRUE(state_->MoveSelectionEmbellishment(0, 1));
    EXPECT_EQ(EmbellishmentSizes(doc_, style)[1], 1.0);
    EXPECT_EQ(EmbellishmentSizes(doc_, style)[0], 2.0);
    master->Deliver(state_->GetLayoutStructure());
    EXPECT_EQ(heard, 1);

    // Editing no layout: false.
    ASSERT_TRUE(state_->SetEditedLayout(nullptr));
    EXPECT_FALSE(state_->MoveSelectionEmbellishment(0, 1));
}

} // namespace
} // namespace selection_tests
