// Time lines: tolerant time comparisons, ranges and the recorder, queries from a search position,
// points, the entry log, factories and binding. Every line starts at a stream time other than 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/TimelineParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/undo/UndoLog.h"

namespace timeline_params_test {

using Entries = std::vector<std::pair<double, uint32_t>>;

constexpr uint32_t A = 1, B = 2, C = 3, D = 4, E = 5;

// A document root with an undo log; each test makes its time lines below it, dynamic or bound.
class TimelineDoc : public ::testing::Test {
protected:
    void SetUp() override { Stream::RegisterTimelinePrototypes(); }

    AVTreeMultiNode* NewNode(const SchemaClass& schema, bool bound) {
        const std::string name = "line" + std::to_string(made++);
        AVTreeMultiNode* node =
            root->AsMultiNode()->AddChild(new AVTree(InternName(name.c_str()))).AsMultiNode();
        if (bound) schema.BindSchema(node, 0);
        return node;
    }
    EditorLocator At(AVTreeMultiNode* node) const {
        return EditorLocator{node, root->AsMultiNode(), accessor, nullptr};
    }

    // A continuous line at `start` of `duration` seconds holding the entries (relative times).
    Stream::TLCONTPARAMSEditor NewLine(double start, double duration, const Entries& entries,
                                       bool bound = false) {
        Stream::TLCONTPARAMSEditor line(At(NewNode(Stream::TLCONTPARAMSEditorBase::kSchema, bound)));
        Fill(line, start, duration, entries);
        return line;
    }
    Stream::TLPOINTPARAMSEditor NewPoints(double start, double duration, const Entries& entries,
                                          bool bound = false) {
        Stream::TLPOINTPARAMSEditor line(At(NewNode(Stream::TLPOINTPARAMSEditorBase::kSchema, bound)));
        Fill(line, start, duration, entries);
        return line;
    }
    template <class Line>
    static void Fill(Line& line, double start, double duration, const Entries& entries) {
        line.SetTLSTART(start);
        line.SetTLDURATION(duration);
        Stream::TLPARAMArray list = line.GetParamArray();
        for (const auto& [time, value] : entries) list.InsertEntry(list.GetCount(), time, value);
    }
    template <class Line> static Entries Read(Line& line) {
        const Stream::TLPARAMArray list = line.GetParamArray();
        Entries out;
        for (uint32_t i = 0; i < list.GetCount(); ++i) out.emplace_back(list.TimeAt(i), list.ValueAt(i));
        return out;
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }

    uint32_t made = 0;
    NodePtr root{new AVTree(InternName("SessionFile"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

// ---- Time comparisons.

TEST(TimelineCompare, FourComparisonsAtTheToleranceInBothDirections) {
    struct Row {
        double difference; // a - b
        bool greater, greaterOrEqual, less, equal;
    };
    const Row rows[] = {
        {0.0, false, true, false, true},       {1.9e-06, false, true, false, true},
        {-1.9e-06, false, true, false, true},  {2.1e-06, true, true, false, false},
        {-2.1e-06, false, false, true, false},
    };
    const double b = 1234.5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.difference);
        const double a = b + row.difference;
        EXPECT_EQ(Stream::TimeGreater(a, b), row.greater);
        EXPECT_EQ(Stream::TimeGreaterOrEqual(a, b), row.greaterOrEqual);
        EXPECT_EQ(Stream::TimeLess(a, b), row.less);
        EXPECT_EQ(Stream::TimeEqual(a, b), row.equal);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(Stream::TimeGreater(nan, b) || Stream::TimeGreaterOrEqual(nan, b) ||
                 Stream::TimeLess(nan, b) || Stream::TimeEqual(nan, b));
}

// ---- Ranges and the recorder.

struct RangeRow {
    const char* name;
    Entries before;
    uint32_t value;
    double start; // relative to the line's start
    double length;
    Entries after;
};

const double kLineStart = 100.0;
const double kLineDuration = 20.0;

std::vector<RangeRow> RangeRows() {
    return {
        {"between two entries", {{0, A}, {3, B}, {10, D}}, C, 2, 3, {{0, A}, {2, C}, {5, B}, {10, D}}},
        {"before a later entry", {{0, A}, {10, B}}, C, 2, 3, {{0, A}, {2, C}, {10, B}}},
        {"after the only entry", {{0, A}}, C, 2, 3, {{0, A}, {2, C}}},
        {"empty line", {}, C, 4, 3, {{0, C}}},
        {"out at the duration", {{0, A}, {10, B}}, C, 5, 15, {{0, A}, {5, C}}},
        {"start beyond the duration", {{0, A}, {10, B}}, C, 25, 3, {{0, A}, {10, B}}},
        {"at an entry", {{0, A}, {3, B}}, C, 3, 2, {{0, A}, {3, C}, {5, B}}},
        {"over two entries", {{0, A}, {3, B}, {4, E}, {10, D}}, C, 2, 3, {{0, A}, {2, C}, {5, E}, {10, D}}},
        {"the only entry", {{0, A}}, C, 0, 5, {{0, C}}},
        {"before the line's start", {{0, A}, {10, B}}, C, -5, 8, {{0, C}, {3, A}, {10, B}}},
        {"ending at an entry", {{0, A}, {3, B}, {10, D}}, C, 1, 9, {{0, A}, {1, C}, {10, D}}},
    };
}

TEST_F(TimelineDoc, InsertRangeGivesTheListsOfTheTable) {
    for (const bool bound : {false, true}) {
        for (const RangeRow& row : RangeRows()) {
            SCOPED_TRACE(std::string(row.name) + (bound ? " (bound)" : " (dynamic)"));
            Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, row.before, bound);
            line.InsertRange(static_cast<int32_t>(row.value), kLineStart + row.start, row.length);
            EXPECT_EQ(Read(line), row.after);
        }
    }
}

TEST_F(TimelineDoc, TheRecorderGivesTheSameLists) {
    for (const RangeRow& row : RangeRows()) {
        SCOPED_TRACE(row.name);
        const double from = kLineStart + row.start;
        Stream::TLCONTPARAMSEditor byChange = NewLine(kLineStart, kLineDuration, row.before);
        byChange.BeginRecording(static_cast<int32_t>(row.value), from);
        byChange.RecordValue(static_cast<int32_t>(row.value), from + row.length / 2); // no change
        byChange.RecordValue(99, from + row.length);
        EXPECT_EQ(Read(byChange), row.after);

        Stream::TLCONTPARAMSEditor byFlush = NewLine(kLineStart, kLineDuration, row.before);
        byFlush.BeginRecording(static_cast<int32_t>(row.value), from);
        byFlush.FlushRecording(from + row.length);
        EXPECT_EQ(Read(byFlush), row.after);
    }
}

TEST_F(TimelineDoc, AnIdleRecorderOnlyBeginsAndFlushesNothing) {
    Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, {{0, A}});
    const uint32_t changes = ChangeCount();
    line.FlushRecording(kLineStart + 4); // never begun: nothing
    line.RecordValue(7, kLineStart + 2); // begins recording 7 at +2
    EXPECT_EQ(ChangeCount(), changes);
    EXPECT_EQ(Read(line), (Entries{{0, A}}));
    line.RecordValue(8, kLineStart + 6);
    EXPECT_EQ(Read(line), (Entries{{0, A}, {2, 7}}));

    // A copy carries the recorder state; a new editor over the same node starts idle.
    Stream::TLCONTPARAMSEditor copy(line);
    copy.FlushRecording(kLineStart + 9);
    EXPECT_EQ(Read(line), (Entries{{0, A}, {2, 7}, {6, 8}}));
    Stream::TLCONTPARAMSEditor fresh(line.GetLocator());
    fresh.FlushRecording(kLineStart + 1);
    EXPECT_EQ(Read(line), (Entries{{0, A}, {2, 7}, {6, 8}}));
}

TEST_F(TimelineDoc, ResetToValueLeavesOneEntryAtZero) {
    Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, {{0, A}, {3, B}, {10, D}});
    line.ResetToValue(9);
    EXPECT_EQ(Read(line), (Entries{{0, 9}}));
}

// ---- Queries.

TEST_F(TimelineDoc, ValueInForceAndEntryAtRespectStartEndAndTolerance) {
    Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, {{0, A}, {5, B}, {12, C}});
    struct Row {
        double time;
        bool found;
        uint32_t value;
    };
    const Row rows[] = {
        {kLineStart + 20.0, true, C},        {kLineStart + 20.000003, false, 0},
        {kLineStart - 1.5e-06, true, A},     {kLineStart - 0.001, false, 0},
        {kLineStart + 5 - 1.9e-06, true, B}, {kLineStart + 5 - 2.1e-06, true, A},
        {kLineStart + 11.99, true, B},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        uint32_t value = 77;
        EXPECT_EQ(line.GetValueAt(value, row.time), row.found);
        EXPECT_EQ(value, row.found ? row.value : 77u);
    }

    uint32_t value = 0;
    double entryStart = 0.0;
    double entryLength = 42.0;
    ASSERT_TRUE(line.GetEntryAt(value, kLineStart + 15, entryStart, entryLength));
    EXPECT_EQ(value, C);
    EXPECT_DOUBLE_EQ(entryStart, kLineStart + 12);
    EXPECT_EQ(entryLength, 42.0); // the last entry has no length
    ASSERT_TRUE(line.GetEntryAt(value, kLineStart + 6, entryStart, entryLength));
    EXPECT_DOUBLE_EQ(entryStart, kLineStart + 5);
    EXPECT_DOUBLE_EQ(entryLength, 7.0);
}

TEST_F(TimelineDoc, NeighbourQueries) {
    Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, {{0, A}, {5, B}, {12, C}});
    struct Row {
        const char* query;
        double time;
        bool found;
        double answer; // relative
    };
    const Row rows[] = {
        {"after", 5, true, 12},     {"after", 5 - 1.9e-06, true, 12},  {"after", 12, false, 0},
        {"atOrAfter", 5, true, 5},  {"atOrAfter", 5.0000019, true, 5}, {"atOrAfter", 12.1, false, 0},
        {"before", 5, true, 0},     {"before", 0, false, 0},           {"before", 30, true, 12},
        {"atOrBefore", 5, true, 5}, {"atOrBefore", -1, false, 0},      {"atOrBefore", 4.99, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.query) + " " + std::to_string(row.time));
        Stream::TLCONTPARAMSEditor fresh(line.GetLocator());
        double answer = -7.0;
        const std::string query = row.query;
        const double time = kLineStart + row.time;
        const bool found = query == "after"       ? fresh.GetTimeAfter(time, answer)
                           : query == "atOrAfter" ? fresh.GetTimeAtOrAfter(time, answer)
                           : query == "before"    ? fresh.GetTimeBefore(time, answer)
                                                  : fresh.GetTimeAtOrBefore(time, answer);
        EXPECT_EQ(found, row.found);
        if (row.found) {
            EXPECT_DOUBLE_EQ(answer, kLineStart + row.answer);
        } else {
            EXPECT_EQ(answer, -7.0);
        }
    }

    Stream::TLCONTPARAMSEditor empty = NewLine(kLineStart, kLineDuration, {});
    double answer = 0.0;
    uint32_t value = 0;
    EXPECT_FALSE(empty.GetTimeAfter(kLineStart, answer) || empty.GetTimeAtOrAfter(kLineStart, answer) ||
                 empty.GetTimeBefore(kLineStart, answer) || empty.GetTimeAtOrBefore(kLineStart, answer) ||
                 empty.GetValueAt(value, kLineStart));
    EXPECT_EQ(empty.GetInvalidTime(), -1.0);
    EXPECT_EQ(NewPoints(kLineStart, kLineDuration, {}).GetInvalidTime(), -1.0);
}

TEST_F(TimelineDoc, OneEditorAtIncreasingTimesAnswersAsAFreshEditorAlsoAfterAnotherErased) {
    Entries entries;
    for (uint32_t i = 0; i < 300; ++i) entries.emplace_back(i * 0.03, i);
    Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, entries);
    const auto check = [&](double time) {
        SCOPED_TRACE(time);
        Stream::TLCONTPARAMSEditor fresh(line.GetLocator());
        uint32_t kept = 0, once = 0;
        const bool keptFound = line.GetValueAt(kept, time);
        ASSERT_EQ(keptFound, fresh.GetValueAt(once, time));
        EXPECT_EQ(kept, once);
        double keptAfter = 0, onceAfter = 0;
        ASSERT_EQ(line.GetTimeAfter(time, keptAfter), fresh.GetTimeAfter(time, onceAfter));
        EXPECT_EQ(keptAfter, onceAfter);
    };
    for (double t = 0.0; t < 6.0; t += 0.041) check(kLineStart + t);

    // Another editor on the same node erases the last 200 entries: the kept position is stale.
    Stream::TLCONTPARAMSEditor other(line.GetLocator());
    Stream::TLPARAMArray list = other.GetParamArray();
    for (uint32_t i = 0; i < 200; ++i) list.Erase(list.GetCount() - 1);
    ASSERT_EQ(line.GetEntryCount(), 100u);
    for (double t = 6.0; t < 20.0; t += 0.5) check(kLineStart + t);
    for (double t = 3.1; t > 0.0; t -= 0.07) check(kLineStart + t);
}

// ---- Points.

TEST_F(TimelineDoc, InsertPointReplacesWithinToleranceClampsAndDrops) {
    Stream::TLPOINTPARAMSEditor points = NewPoints(50.0, 10.0, {});
    points.InsertPoint(7, 52.0);
    points.InsertPoint(8, 52.0000015); // the same instant: replaced
    EXPECT_EQ(Read(points), (Entries{{2, 8}}));
    points.InsertPoint(9, 45.0); // before the start: stored at 0
    points.InsertPoint(3, 61.0); // beyond the duration: dropped
    points.InsertPoint(4, 51.0);
    points.InsertPoint(6, 60.0); // the end itself is inside
    EXPECT_EQ(Read(points), (Entries{{0, 9}, {1, 4}, {2, 8}, {10, 6}}));

    points.AppendPoint(5, 50.5); // out of order, as asked
    points.AppendPoint(2, 40.0); // negative relative time: 0
    EXPECT_EQ(Read(points), (Entries{{0, 9}, {1, 4}, {2, 8}, {10, 6}, {0.5, 5}, {0, 2}}));
}

TEST_F(TimelineDoc, PointQueriesAnswerOnlyAtAPoint) {
    Stream::TLPOINTPARAMSEditor points = NewPoints(50.0, 10.0, {{1, 7}, {4, 8}});
    uint32_t value = 0;
    EXPECT_TRUE(points.GetValueAt(value, 54.0000015));
    EXPECT_EQ(value, 8u);
    value = 0;
    EXPECT_FALSE(points.GetValueAt(value, 53.0));
    EXPECT_EQ(value, 7u); // the earlier point's value is written all the same
    value = 0;
    EXPECT_FALSE(points.GetValueAt(value, 50.5)); // no point at or before
    EXPECT_EQ(value, 0u);
    double pointTime = 0.0;
    EXPECT_FALSE(points.GetPointAt(value, 53.0, pointTime));
    EXPECT_DOUBLE_EQ(pointTime, 51.0);
    EXPECT_TRUE(points.GetPointAt(value, 51.0, pointTime));
    EXPECT_EQ(value, 7u);
}

TEST_F(TimelineDoc, EraseTakesThePointAtInAndKeepsThePointAtOut) {
    Stream::TLPOINTPARAMSEditor points = NewPoints(50.0, 10.0, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    points.Erase(52.0, 54.0);
    EXPECT_EQ(Read(points), (Entries{{1, 1}, {4, 4}}));

    debugcapture::Start();
    points.Erase(58.0, 59.0);
    points.Erase(50.0, 50.5);
    EXPECT_EQ(debugcapture::Take(), "TLPOINTPARAMSEditor::Erase - Did not find the inTime 58 to erase.\n"
                                    "TLPOINTPARAMSEditor::Erase - Did not find the outTime 50.5 to erase.\n");
    EXPECT_EQ(Read(points), (Entries{{1, 1}, {4, 4}}));
}

TEST_F(TimelineDoc, LogEntriesWritesTheTwoHeaderLinesAndOneLinePerEntry) {
    Stream::TLCONTPARAMSEditor empty = NewLine(kLineStart, kLineDuration, {});
    debugcapture::Start();
    empty.LogEntries();
    EXPECT_EQ(debugcapture::Take(), "--------------------------\nTL Log\n");

    Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, {{0, 1}, {2.5, 7}});
    debugcapture::Start();
    line.LogEntries();
    EXPECT_EQ(debugcapture::Take(), "--------------------------\nTL Log\n"
                                    "Time : 0  Val : 1\n"
                                    "Time : 2.5  Val : 7\n"
                                    "--------------------------\n");
}

TEST_F(TimelineDoc, UserValueAndSearchPositionLiveInTheEditorOnly) {
    Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, {{0, A}});
    line.SetUserValue(0xCAFEu);
    EXPECT_EQ(Stream::TLCONTPARAMSEditor(line).GetUserValue(), 0xCAFEu);
    EXPECT_EQ(Stream::TLCONTPARAMSEditor(line.GetLocator()).GetUserValue(), 0u);
    std::unique_ptr<EditorBase> clone(line.Clone());
    EXPECT_EQ(dynamic_cast<Stream::TLCONTPARAMSEditor&>(*clone).GetUserValue(), 0xCAFEu);
}

// ---- Names, factories and binding.

TEST_F(TimelineDoc, FactoriesNamesAndRecursiveBinding) {
    const SchemaClass& cont = Stream::TLCONTPARAMSEditorBase::kSchema;
    const SchemaClass& point = Stream::TLPOINTPARAMSEditorBase::kSchema;
    EXPECT_STREQ(Stream::TLCONTPARAMSEditor().GetClassName(), "Stream::TLCONTPARAMSEditorBase");
    EXPECT_STREQ(Stream::TLPOINTPARAMSEditor().GetClassName(), "Stream::TLPOINTPARAMSEditorBase");
    EXPECT_STREQ(Stream::TLPARAMEditor().GetClassName(), "Stream::TLPARAMEditorBase");
    EXPECT_EQ(cont.FindEditor(""), cont.GetPrototype());
    EXPECT_NE(cont.GetPrototype(), nullptr);
    EXPECT_EQ(cont.FindEditor("TLPARAM_ARRAY"),
              GetElementPrototype(Stream::TLCONTPARAMSKeys::TLPARAM_ARRAYElement));
    EXPECT_NE(dynamic_cast<Stream::TLPARAMArray*>(point.FindEditor("TLPARAM_ARRAY")), nullptr);
    EXPECT_EQ(point.FindEditor("TLPARAM_ARRAY/3"), Stream::TLPARAMEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(cont.FindEditor("TLSTART"), nullptr);
    EXPECT_EQ(Stream::TLPARAMEditorBase::kSchema.FindEditor("TIME"), nullptr);

    // A dynamic line with entries, bound with the recursive flag: the entries are bound too.
    Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, {{0, A}, {4, B}});
    line.BindSchema(8);
    EXPECT_TRUE(line.GetNode()->HasStaticContainer());
    EXPECT_TRUE(line.GetParamArray().GetAt(1).GetNode()->HasStaticContainer());
    EXPECT_EQ(Read(line), (Entries{{0, A}, {4, B}}));
    EXPECT_DOUBLE_EQ(line.GetTimeLineStart(), kLineStart);
}

TEST_F(TimelineDoc, EveryInsertedEntryIsAnUndoableChange) {
    Stream::TLCONTPARAMSEditor line = NewLine(kLineStart, kLineDuration, {{0, A}, {10, B}});
    const uint32_t before = ChangeCount();
    line.InsertRange(C, kLineStart + 2, 3);
    EXPECT_GT(ChangeCount(), before);
    EXPECT_EQ(line.GetParamArray().GetAt(1).GetName(), ""); // entries are unnamed
}

} // namespace timeline_params_test
