// Timeline parameters of older session files: range writing, look-ups with the time tolerance,
// points, navigation, the trace and the range that ends before the first entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dvd/sessions/LegacyTimelineParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/tree/formats/TreeText.h"

namespace legacy_timeline_test {

using Entries = std::vector<std::pair<double, uint32_t>>;

class LegacyTimeline : public ::testing::Test {
protected:
    // A parameter node of the class, start and length, with the entries.
    template <class Editor> Editor Make(double start, double length, const Entries& entries) {
        std::istringstream in("P = { }");
        node = NodePtr(ParseAVTreeText(in));
        Editor::kSchema.BindSchema(node->AsMultiNode(), 0);
        Editor editor(EditorLocator{node->AsMultiNode(), docRoot->AsMultiNode(), accessor, nullptr});
        editor.SetTLSTART(start);
        editor.SetTLDURATION(length);
        OldStreams::TLPARAMArray array = editor.GetTLPARAMARRAY();
        for (const auto& [time, value] : entries) array.InsertEntry(array.GetCount(), time, value);
        return editor;
    }
    static Entries Read(OldStreams::TLPARAMArray array) {
        Entries out;
        for (uint32_t i = 0; i < array.GetCount(); ++i)
            out.emplace_back(array.At(i).GetTIME(), array.At(i).GetVAL());
        return out;
    }
    NodePtr node;
    // The document root (keeps the element-name counters); the node under test is bound.
    NodePtr docRoot{new AVTree(InternName("Doc"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(LegacyTimeline, RangesOverThreeEntries) {
    struct Case {
        double from, to;
        Entries expected;
    };
    const Case cases[] = {
        {2, 5, {{0, 1}, {2, 7}, {5, 2}, {6, 3}}},
        {2, 6, {{0, 1}, {2, 7}, {6, 3}}},
        {3, 4, {{0, 1}, {3, 7}, {4, 2}, {6, 3}}},
        {7, 9, {{0, 1}, {3, 2}, {6, 3}, {7, 7}}},         // after the last entry: appended, nothing at `to`
        {1, 1, {{0, 1}, {1, 7}, {1, 1}, {3, 2}, {6, 3}}}, // zero length between entries adds two
    };
    for (const Case& c : cases) {
        auto param = Make<OldStreams::TLCONTPARAMSEditor>(10, 20, {{0, 1}, {3, 2}, {6, 3}});
        param.GetTLPARAMARRAY().SetRange(7, c.from, c.to);
        EXPECT_EQ(Read(param.GetTLPARAMARRAY()), c.expected) << c.from << " " << c.to;
    }
}

TEST_F(LegacyTimeline, RangeEndingBeforeTheFirstEntryAddsNothingAtItsEnd) {
    // A stored parameter that does not start at 0, and a negative range from 0: nothing exists
    // before the first entry to resume at the range's end.
    auto param = Make<OldStreams::TLCONTPARAMSEditor>(0, 20, {{2, 5}, {4, 6}});
    param.GetTLPARAMARRAY().SetRange(9, 0.5, 1.0);
    EXPECT_EQ(Read(param.GetTLPARAMARRAY()), (Entries{{0.5, 9}, {2, 5}, {4, 6}}));

    auto negative = Make<OldStreams::TLCONTPARAMSEditor>(0, 20, {{0, 1}, {3, 2}});
    negative.GetTLPARAMARRAY().SetRange(9, 0.0, -1.0);
    EXPECT_EQ(Read(negative.GetTLPARAMARRAY()), (Entries{{0, 9}, {3, 2}}));
}

TEST_F(LegacyTimeline, WritingThroughTheEditor) {
    // The first range on an empty parameter is stored at 0.0.
    auto param = Make<OldStreams::TLCONTPARAMSEditor>(100, 10, {});
    param.SetValueOverRange(4, 100.4, 2.0);
    EXPECT_EQ(Read(param.GetTLPARAMARRAY()), (Entries{{0, 4}}));
    // From equal to the only entry: only its value changes, `to` is not used.
    param.SetValueOverRange(5, 100.0, 3.0);
    EXPECT_EQ(Read(param.GetTLPARAMARRAY()), (Entries{{0, 5}}));
    // A range starting after the end changes nothing; one reaching past it is cut.
    param.SetValueOverRange(6, 111.0, 1.0);
    EXPECT_EQ(Read(param.GetTLPARAMARRAY()), (Entries{{0, 5}}));

    // The pending pair: ChangeValue at the pending time writes a zero-length range.
    auto recorded = Make<OldStreams::TLCONTPARAMSEditor>(0, 10, {{0, 1}, {5, 2}});
    recorded.BeginValue(8, 3.0);
    recorded.ChangeValue(9, 3.0);
    EXPECT_EQ(Read(recorded.GetTLPARAMARRAY()), (Entries{{0, 1}, {3, 8}, {3, 1}, {5, 2}}));
    uint32_t value = 0;
    ASSERT_TRUE(recorded.GetValueAt(value, 3.0));
    EXPECT_EQ(value, 1u); // the earlier value still answers at t
    // The walk stops at the first entry not later than `from`: the second entry at 3 stays.
    recorded.EndValue(4.0);
    EXPECT_EQ(Read(recorded.GetTLPARAMARRAY()), (Entries{{0, 1}, {3, 9}, {3, 1}, {4, 1}, {5, 2}}));
}

TEST_F(LegacyTimeline, LookUpsUseTheTolerance) {
    auto param = Make<OldStreams::TLCONTPARAMSEditor>(10, 10, {{0, 1}, {1, 2}, {4, 3}});
    uint32_t value = 0;
    EXPECT_TRUE(param.GetValueAt(value, 11.0 - 1e-6)); // within 2e-6 of the entry at 1
    EXPECT_EQ(value, 2u);
    EXPECT_TRUE(param.GetValueAt(value, 11.0 - 3e-6)); // 3e-6 before: still the earlier step
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(param.GetValueAt(value, 20.0 + 1e-6));
    EXPECT_FALSE(param.GetValueAt(value, 20.0 + 3e-6));
    EXPECT_FALSE(param.GetValueAt(value, 10.0 - 3e-6));

    double start = -1, length = -1;
    ASSERT_TRUE(param.GetValueAndSpan(value, 12.0, start, length));
    EXPECT_EQ(value, 2u);
    EXPECT_DOUBLE_EQ(start, 11.0);
    EXPECT_DOUBLE_EQ(length, 3.0);
    length = -1;
    ASSERT_TRUE(param.GetValueAndSpan(value, 15.0, start, length)); // last entry: length untouched
    EXPECT_DOUBLE_EQ(start, 14.0);
    EXPECT_EQ(length, -1);

    double change = 0;
    ASSERT_TRUE(param.GetNextChange(11.0 - 1e-6, change));
    EXPECT_DOUBLE_EQ(change, 14.0);
    ASSERT_TRUE(param.GetChangeAtOrAfter(11.0 - 1e-6, change));
    EXPECT_DOUBLE_EQ(change, 11.0);
    ASSERT_TRUE(param.GetPreviousChange(11.0 + 1e-6, change));
    EXPECT_DOUBLE_EQ(change, 10.0);
    ASSERT_TRUE(param.GetChangeAtOrBefore(11.0 - 1e-6, change));
    EXPECT_DOUBLE_EQ(change, 11.0);
    EXPECT_FALSE(param.GetNextChange(14.0, change));
    EXPECT_FALSE(param.GetPreviousChange(10.0, change));
    EXPECT_EQ(param.GetEntryCount(), 3);

    auto empty = Make<OldStreams::TLCONTPARAMSEditor>(0, 10, {});
    EXPECT_FALSE(empty.GetValueAt(value, 1.0));
    EXPECT_FALSE(empty.GetNextChange(1.0, change));
    // A time before the first stored entry.
    auto late = Make<OldStreams::TLCONTPARAMSEditor>(0, 10, {{2, 5}});
    EXPECT_FALSE(late.GetValueAt(value, 1.0));
}

TEST_F(LegacyTimeline, PointsAnswerOnlyOnThePoint) {
    auto points = Make<OldStreams::TLPOINTPARAMSEditor>(0, 10, {});
    points.SetPoint(3, 1.0);
    points.SetPoint(4, 1.000001); // within the tolerance: replaces
    points.SetPoint(5, 0.5);
    points.SetPoint(6, -0.1); // before the start: ignored
    points.SetPoint(7, 10.1); // after the end: ignored
    EXPECT_EQ(Read(points.GetTLPARAMARRAY()), (Entries{{0.5, 5}, {1.000001, 4}}));

    auto one = Make<OldStreams::TLPOINTPARAMSEditor>(0, 10, {{1.0, 8}});
    uint32_t value = 0;
    double at = 0;
    EXPECT_FALSE(one.GetValueAt(value, 1.0000005));
    EXPECT_EQ(value, 8u);
    EXPECT_TRUE(one.GetPointAt(value, 1.0, at));
    EXPECT_EQ(at, 1.0);
    EXPECT_FALSE(one.GetValueAt(value, 0.5));
}

TEST_F(LegacyTimeline, TraceLinesAndClientWord) {
    auto param = Make<OldStreams::TLCONTPARAMSEditor>(0, 10, {});
    const std::string dashes(26, '-');
    debugcapture::Start();
    param.Log();
    EXPECT_EQ(debugcapture::Take(), dashes + "\nTL Log\n");
    param.GetTLPARAMARRAY().InsertEntry(0, 0.0, 3);
    param.GetTLPARAMARRAY().InsertEntry(1, 2.5, 4);
    debugcapture::Start();
    param.Log();
    EXPECT_EQ(debugcapture::Take(),
              dashes + "\nTL Log\nTime : 0  Val : 3\nTime : 2.5  Val : 4\n" + dashes + "\n");

    param.SetClientWord(42);
    const OldStreams::TLCONTPARAMSEditor copy(param);
    EXPECT_EQ(copy.GetClientWord(), 42u);
    EXPECT_STREQ(copy.GetClassName(), "OldStreams::TLCONTPARAMSEditorBase");
    const OldStreams::TLPOINTPARAMSEditor points;
    EXPECT_STREQ(points.GetClassName(), "OldStreams::TLPOINTPARAMSEditorBase");
    EXPECT_THROW(OldStreams::TLCONTPARAMSEditor().GetTLSTART(), BadEditorExcept);
}

} // namespace legacy_timeline_test
