// Segment list of a track: time lookups in both modes, ordering of insertions, selection, end time,
// session-file references, captions, and lookups over segments out of order or with odd times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "PgcTestSupport.h"
#include "dvd/files/FileRef.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/TrackKeys.h"

using namespace pgctest;

namespace {

constexpr double kSegNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSegInf = std::numeric_limits<double>::infinity();
constexpr int kNoSegment = -1;

struct SegSpan {
    double start, play;
};

// A video track of the document whose segments are appended in the given order (not sorted).
TrackEditor TrackWith(PgcDocument& doc, const std::vector<SegSpan>& spans) {
    TrackEditor track = doc.Tracks().AddTrack(1, false);
    for (const SegSpan& span : spans) {
        SegmentEditor segment = track.AppendSegment();
        segment.SetPgcRelativeStartTime(span.start);
        segment.SetPgcRelativePlayTime(span.play);
    }
    return track;
}

// The index of the segment in its list, or kNoSegment for an unbound editor.
int IndexOf(const SegmentEditor& segment) {
    return segment.IsValid() ? segment.GetIndexInParent() : kNoSegment;
}

std::vector<std::string> Names(TrackEditor& track) {
    std::vector<std::string> names;
    for (const SegmentEditor& segment : track.GetStreamArray()) names.push_back(segment.GetName());
    return names;
}

} // namespace

// Containing mode on [0, 10), [10, 20), a gap, [25, 30).
TEST(SegmentFindByTime, ContainingModeTable) {
    struct Row {
        double time, tolerance;
        int expected;
    };
    const Row rows[] =
        {
            {0.0, 0.0, 0},           {5.0, 0.0, 0},
            {10.0, 0.0, 1},                                   // an end belongs to the next segment
            {19.999, 0.0, 1},        {20.0, 0.0, kNoSegment}, // the gap
            {22.0, 0.0, kNoSegment}, {25.0, 0.0, 2},
            {30.0, 0.0, kNoSegment}, {-1.0, 0.0, kNoSegment},
            {24.5, 1.0, 2},                          // |t - s| < tolerance
            {24.0, 1.0, kNoSegment},                 // |t - s| == tolerance is not enough
            {21.0, 2.0, 1},          {20.5, 1.0, 1}, // nearest midpoint in the window
            {22.5, 0.4, kNoSegment},                 // nothing reaches into [22.1, 22.9]
            {-0.5, 1.0, 0},                          // before the first start, within tolerance
        };
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {{0, 10}, {10, 10}, {25, 5}});
    for (const Row& row : rows) {
        EXPECT_EQ(IndexOf(track.FindSegmentByTime(row.time, 0.0, row.tolerance)), row.expected)
            << row.time << " tol " << row.tolerance;
    }
}

// Two segments reaching into the window with equal midpoint distance: the earlier wins in either
// order; a strictly nearer one wins wherever it stands.
TEST(SegmentFindByTime, NearestMidpointTiesGoToTheEarlier) {
    struct Row {
        std::vector<SegSpan> spans;
        int expected;
    };
    const Row rows[] = {
        {{{0.5, 9.5}, {0.0, 10.5}}, 0},              // midpoints 5.25 and 5.25
        {{{0.0, 10.5}, {0.5, 9.5}}, 0},              // the same, other order
        {{{0.5, 9.5}, {0.0, 10.5}, {8.0, 2.25}}, 2}, // midpoint 9.125 is nearer to 10.75
        {{{8.0, 2.25}, {0.5, 9.5}}, 0},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        TrackEditor track = TrackWith(doc, row.spans);
        EXPECT_EQ(IndexOf(track.FindSegmentByTime(10.75, 0.0, 1.0)), row.expected) << row.spans.size();
    }
}

// Exact mode on [0, 10), [10, 20), [20, 25) and, out of order at the end, [5, 10).
TEST(SegmentFindByTime, ExactModeTable) {
    struct Row {
        double time, play, tolerance;
        int expected;
    };
    const Row rows[] = {
        {10.0, 10.0, 0.01, 1},
        {10.015, 10.0, 0.01, 1},         // within 2 x tolerance
        {10.0, 10.019, 0.01, 1},         // play time within 2 x tolerance
        {10.03, 10.0, 0.01, kNoSegment}, // start too far; the scan stops at the start 20
        {20.0, 5.0, 0.0, 2},
        {0.0, 10.0, 0.0, 0},
        {0.0, 9.0, 0.01, kNoSegment}, // play time differs
        {5.0, 5.0, 0.01, kNoSegment}, // stops at the start 10 before the matching last segment
        {30.0, 5.0, 0.01, kNoSegment},
    };
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {{0, 10}, {10, 10}, {20, 5}, {5, 5}});
    for (const Row& row : rows) {
        EXPECT_EQ(IndexOf(track.FindSegmentByTime(row.time, row.play, row.tolerance)), row.expected)
            << row.time << " play " << row.play << " tol " << row.tolerance;
    }
}

TEST(SegmentFindByTime, EmptyTrackAndUnboundList) {
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {});
    EXPECT_FALSE(track.FindSegmentByTime(0.0, 0.0, 1.0).IsValid());
    EXPECT_FALSE(track.FindSegmentByTime(0.0, 1.0, 1.0).IsValid());
    const SegmentArray unbound;
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)unbound.FindByTime(0.0, 0.0, 0.0); }),
              "Use of invalid editor : "); // a list made without element kind
}

TEST(SegmentGetSegmentAtTime, LastSegmentStartingAtOrBeforeTheTime) {
    struct Row {
        double time;
        int expected;
    };
    const Row rows[] = {{0.0, 0}, {5.0, 0}, {10.0, 1}, {25.0, 2}, {1000.0, 2}, {kSegInf, 2}};
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {{0, 10}, {10, 10}, {20, 10}});
    for (const Row& row : rows)
        EXPECT_EQ(IndexOf(track.GetSegmentAtTime(row.time)), row.expected) << row.time;
}

TEST(SegmentGetSegmentAtTime, BeforeTheFirstSegmentRaisesAndChangesNothing) {
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {{5, 10}, {15, 10}});
    const uint32_t logged = doc.undoRoot->AsMultiNode()->ChildCount();
    for (const double time : {1.0, 4.999, -kSegInf, kSegNaN}) {
        EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)track.GetSegmentAtTime(time); }),
                  "Use of invalid editor : Not multi-node in container.")
            << time;
    }
    EXPECT_EQ(track.GetSegmentCount(), 2u);
    EXPECT_EQ(doc.undoRoot->AsMultiNode()->ChildCount(), logged);
    PgcDocument empty;
    TrackEditor none = TrackWith(empty, {});
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)none.GetSegmentAtTime(0.0); }),
              "Use of invalid editor : Not multi-node in container.");
}

TEST(SegmentOrdering, InsertAtTimeGoesBeforeAnEqualStart) {
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {});
    track.InsertSegmentAtTime(10.0); // Astrm
    track.InsertSegmentAtTime(0.0);  // Bstrm
    track.InsertSegmentAtTime(20.0); // Cstrm
    const SegmentEditor added = track.InsertSegmentAtTime(10.0);
    EXPECT_EQ(added.GetName(), "Dstrm");
    EXPECT_EQ(Names(track), (std::vector<std::string>{"Bstrm", "Dstrm", "Astrm", "Cstrm"}));
    EXPECT_EQ(added.GetPgcRelativeStartTime(), 10.0);
    EXPECT_EQ(track.InsertSegmentAtTime(99.0).GetIndexInParent(), 4);
}

TEST(SegmentOrdering, FirstAndLastByStartTimeTakeTheLastOfEqualStarts) {
    struct Row {
        std::vector<SegSpan> spans;
        int first, last;
    };
    const Row rows[] = {
        {{}, kNoSegment, kNoSegment},
        {{{3, 1}}, 0, 0},
        {{{5, 1}, {5, 2}}, 1, 1},
        {{{20, 1}, {5, 1}, {5, 1}, {30, 1}, {30, 1}, {10, 1}}, 2, 4},
        {{{-4, 1}, {kSegInf, 1}, {-kSegInf, 1}}, 2, 1},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        TrackEditor track = TrackWith(doc, row.spans);
        EXPECT_EQ(IndexOf(track.GetFirstSegment()), row.first) << row.spans.size();
        EXPECT_EQ(IndexOf(track.GetLastSegment()), row.last) << row.spans.size();
    }
}

TEST(SegmentOrdering, EraseSelectedKeepsTheOthersInOrder) {
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    track.GetSegmentAt(0).GetOverview().SetSelected(true);
    track.GetSegmentAt(2).GetOverview().SetSelected(true);
    track.EraseSelectedSegments();
    EXPECT_EQ(Names(track), (std::vector<std::string>{"Bstrm", "Dstrm"}));
    track.SetAllSegmentsSelected(true);
    track.EraseSelectedSegments();
    EXPECT_EQ(track.GetSegmentCount(), 0u);
}

TEST(SegmentEndTime, GreatestEndOverAllSegments) {
    struct Row {
        std::vector<SegSpan> spans;
        double end;
    };
    const Row rows[] = {
        {{}, 0.0},
        {{{0, 10}, {10, 5}}, 15.0},
        {{{0, 40}, {10, 5}}, 40.0}, // the last segment does not end last
        {{{-10, 5}}, -5.0},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        TrackEditor track = TrackWith(doc, row.spans);
        EXPECT_EQ(track.GetEndTime(), row.end) << row.spans.size();
    }
}

// Project files may hold segments in any order, overlapping, or with times that are not finite:
// every lookup ends with an answer (or the documented error) and never indexes outside the list.
TEST(SegmentBadTimes, LookupsEndOnAnyTimes) {
    struct Row {
        std::vector<SegSpan> spans;
        double time;
        int containing; // FindByTime(time, 0, 0)
        int nearest;    // FindByTime(time, 0, 1)
        int exact;      // FindByTime(time, 1, 0.01)
        int atTime;     // GetSegmentAtTime(time); kNoSegment: raises
    };
    const Row rows[] = {
        {{{kSegNaN, 1}, {5, 1}}, 5.0, 1, 1, kNoSegment, kNoSegment}, // a NaN start stops the scans
        {{{0, kSegNaN}, {5, 1}}, 5.0, 1, 1, 1, 1},
        {{{0, 1}, {5, 1}}, kSegNaN, kNoSegment, kNoSegment, kNoSegment, kNoSegment},
        {{{-kSegInf, kSegInf}, {5, 1}}, 5.0, 1, 1, 1, 1}, // end inf - inf is not a number
        {{{0, kSegInf}}, 1e300, 0, 0, kNoSegment, 0},
        // |inf - inf| is not a number and the end is not above inf: only the interval test matches.
        {{{kSegInf, 1}}, kSegInf, kNoSegment, kNoSegment, 0, 0},
        {{{-5, 1}, {-10, 20}}, 2.0, 1, 1, kNoSegment, 1}, // out of order and overlapping
        {{{10, 5}, {0, 20}}, 2.0, 1, 1, kNoSegment, kNoSegment},
        {{{0, 10}, {2, 10}}, 2.0, 0, 0, kNoSegment, 1},                             // play times 10, not 1
        {{{0, -5}, {10, 1}}, -2.0, kNoSegment, kNoSegment, kNoSegment, kNoSegment}, // negative play time
        {{{0, -5}, {10, 1}}, 0.0, kNoSegment, 0, kNoSegment, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        PgcDocument doc;
        TrackEditor track = TrackWith(doc, row.spans);
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(IndexOf(track.FindSegmentByTime(row.time, 0.0, 0.0)), row.containing);
        EXPECT_EQ(IndexOf(track.FindSegmentByTime(row.time, 0.0, 1.0)), row.nearest);
        EXPECT_EQ(IndexOf(track.FindSegmentByTime(row.time, 1.0, 0.01)), row.exact);
        if (row.atTime == kNoSegment) {
            EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)track.GetSegmentAtTime(row.time); }),
                      "Use of invalid editor : Not multi-node in container.");
        } else {
            EXPECT_EQ(IndexOf(track.GetSegmentAtTime(row.time)), row.atTime);
        }
        (void)track.GetFirstSegment();
        (void)track.GetLastSegment();
        (void)track.GetEndTime();
        EXPECT_EQ(track.GetSegmentCount(), row.spans.size());
    }
}

TEST(SegmentAdd, AddSegmentFillsReferenceAndTimes) {
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {{0, 10}, {20, 5}});
    const auto video = static_cast<Stream::eStreamClassType>(0x00010002u);
    SegmentEditor segment = track.AddSegment("Asf", 7, "movie.m2v", video, 10.0, 4.5);
    EXPECT_EQ(segment.GetIndexInParent(), 1);
    EXPECT_EQ(segment.GetPgcRelativeStartTime(), 10.0);
    EXPECT_EQ(segment.GetPgcRelativePlayTime(), 4.5);
    EXPECT_EQ(segment.GetStreamName(), "movie.m2v");
    EXPECT_EQ(segment.GetStreamClassType(), video);
    EXPECT_EQ(segment.GetStreamRef().GetSFRef(), "Asf");
    EXPECT_EQ(segment.GetStreamRef().GetStreamID(), 7u);
    EXPECT_TRUE(track.FindSegmentByName(segment.GetName()).IsSameNode(segment));
    EXPECT_FALSE(track.FindSegmentByName("nostrm").IsValid());
    EXPECT_EQ(RaisedText<std::runtime_error>([&] { (void)track.FindSegmentByName(""); }),
              "Node name is empty");
}

TEST(SegmentAdd, NewSegmentsAreBoundOnlyUnderABoundTrack) {
    for (const bool bound : {false, true}) {
        PgcDocument doc(bound);
        TrackEditor track = TrackWith(doc, {});
        const SegmentEditor inserted = track.InsertSegmentAt(0);
        const SegmentEditor appended = track.AppendSegment();
        EXPECT_EQ(inserted.AsTree().HasStaticContainer(), bound);
        EXPECT_EQ(appended.AsTree().HasStaticContainer(), bound);
        EXPECT_EQ(appended.GetIndexInParent(), 1);
    }
}

TEST(SegmentTrackOps, RemoveAllAndReplaceSegments) {
    PgcDocument doc;
    TrackEditor source = TrackWith(doc, {{0, 1}, {1, 2}});
    TrackEditor target = TrackWith(doc, {{5, 5}});
    target.ReplaceSegments(source.GetStreamArray());
    ASSERT_EQ(target.GetSegmentCount(), 2u);
    EXPECT_EQ(target.GetSegmentAt(1).GetPgcRelativePlayTime(), 2.0);
    EXPECT_EQ(source.GetSegmentCount(), 2u); // copies; the source keeps its segments
    target.RemoveAllSegments();
    EXPECT_EQ(target.GetSegmentCount(), 0u);
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)target.GetSegmentAt(0); }),
              "Use of invalid editor : Not multi-node in container.");
}

TEST(SegmentLine21, OnlyVideoAndStillSegmentsCarryCaptions) {
    struct Row {
        uint32_t streamClass;
        int32_t captionField; // the field whose reference is set
        bool field1, field2;
    };
    const Row rows[] = {
        {0x00010000u, 1, true, false},  {0x00010003u, 2, false, true},
        {0x00020001u, 1, true, false},  {0x00030000u, 1, false, false}, // audio family
        {0x00000001u, 1, false, false}, {0x00010000u, 0, false, false}, // no reference set
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        TrackEditor track = TrackWith(doc, {{0, 1}, {1, 1}});
        SegmentEditor segment = track.GetSegmentAt(1);
        segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(row.streamClass));
        if (row.captionField != 0) {
            FileRef caption = segment.GetLine21Field(row.captionField);
            caption.SetVersion(1);
            caption.SetFullPathName("captions.scc");
        }
        SCOPED_TRACE(std::to_string(row.streamClass) + " field " + std::to_string(row.captionField));
        EXPECT_EQ(segment.HasLine21Data(1), row.field1);
        EXPECT_EQ(segment.HasLine21Data(2), row.field2);
        EXPECT_EQ(track.HasLine21Data(1), row.field1);
        EXPECT_EQ(track.HasLine21Data(7), row.field2); // any field but 1 is field 2
    }
    PgcDocument doc;
    EXPECT_FALSE(TrackWith(doc, {}).HasLine21Data(1));
}

TEST(SegmentReferences, CollectOnceEachAndRemapExactly) {
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {{0, 1}, {1, 1}, {2, 1}});
    track.GetSegmentAt(0).GetStreamRef().SetSFRef("Asf");
    track.GetSegmentAt(1).GetStreamRef().SetSFRef("Asf");
    // Segment 2 keeps an empty stream reference; its slide and transition name other files, as a
    // project file brings them.
    SegmentEditor third = track.GetSegmentAt(2);
    AVTree* slideStream = third.AsTree().NewChildTree("Slide")->NewChildTree("TranscodedStream");
    FieldKey::Set<std::string>(DravelCore::StreamRefKeys::SFRef, *slideStream, "Dsf");
    AVTree* transitionStream = third.AsTree().NewChildTree("Transition")->NewChildTree("TransitionStream");
    FieldKey::Set<std::string>(DravelCore::StreamRefKeys::SFRef, *transitionStream, "Asf");
    SFReferenceSet references;
    track.GetStreamArray().CollectSFReferences(references);
    EXPECT_EQ(references, (SFReferenceSet{"", "Asf", "Dsf"}));

    SFReferenceMap remap{{"Asf", "Bsf"}, {"", "Csf"}, {"asf", "never"}, {"Dsf", "Esf"}};
    track.GetStreamArray().RemapSFReferences(remap);
    EXPECT_EQ(track.GetSegmentAt(0).GetStreamRef().GetSFRef(), "Bsf");
    EXPECT_EQ(track.GetSegmentAt(1).GetStreamRef().GetSFRef(), "Bsf");
    EXPECT_EQ(third.GetStreamRef().GetSFRef(), "Csf"); // the segment's own empty reference is looked up
    EXPECT_EQ(FieldKey::Get<std::string>(DravelCore::StreamRefKeys::SFRef, *slideStream), "Esf");
    EXPECT_EQ(FieldKey::Get<std::string>(DravelCore::StreamRefKeys::SFRef, *transitionStream), "Bsf");
    // The segments without slide or transition references keep theirs empty: "" is not remapped there.
    SFReferenceSet after;
    track.GetStreamArray().CollectSFReferences(after);
    EXPECT_EQ(after, (SFReferenceSet{"Bsf", "Csf", "Esf"}));
}

// A damaged file: an array where a segment should be, or a start time stored as text. The lookups
// raise the editors' errors instead of reading outside the nodes.
TEST(SegmentBadTimes, MalformedSegmentsRaiseEditorErrors) {
    PgcDocument doc;
    TrackEditor track = TrackWith(doc, {{0, 10}});
    SegmentArray segments = track.GetStreamArray();
    segments.AsArray().NewChildArray("oddstrm");
    EXPECT_EQ(IndexOf(track.FindSegmentByTime(5.0, 0.0, 0.0)), 0);
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)track.FindSegmentByTime(50.0, 0.0, 0.0); }),
              "Use of invalid editor : Using an array as a tree.");
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)track.GetEndTime(); }),
              "Use of invalid editor : Using an array as a tree.");

    PgcDocument textual;
    TrackEditor other = TrackWith(textual, {{0, 10}});
    const AVTreeKey textStart = AVTreeKey::MakeString("pgcRelativeStartTime", "", 0, 0);
    FieldKey::Set<std::string>(textStart, other.GetSegmentAt(0).AsTree(), "soon");
    EXPECT_THROW((void)other.GetSegmentAtTime(1.0), std::bad_cast);
    EXPECT_THROW((void)other.FindSegmentByTime(1.0, 0.0, 0.0), std::bad_cast);
    EXPECT_EQ(other.GetSegmentCount(), 1u);
}
