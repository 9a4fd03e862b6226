// Segment editor: end time, line-21 offsets by field, the way up to the segment list and track.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "PgcTestSupport.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/TrackKeys.h"

using namespace pgctest;

namespace {

// A segment appended to a new track of the document's program chain.
SegmentEditor NewSegment(PgcDocument& doc) {
    SegmentArray segments = doc.Tracks().AddTrack(1, true).GetStreamArray();
    return SegmentEditor(segments.InsertChildAt(AVTree::GetEmpty(), segments.GetChildCount()));
}

} // namespace

TEST(SegmentEditorTimes, NewSegmentReadsZeroAndEndsAtItsStart) {
    PgcDocument doc;
    const SegmentEditor segment = NewSegment(doc);
    EXPECT_EQ(segment.GetPgcRelativeStartTime(), 0.0);
    EXPECT_EQ(segment.GetPgcRelativePlayTime(), 0.0);
    EXPECT_EQ(segment.GetEsRelativeStart(), 0.0);
    EXPECT_EQ(segment.GetStreamDuration(), 0.0);
    EXPECT_EQ(static_cast<uint32_t>(segment.GetStreamClassType()), 0u);
    EXPECT_EQ(segment.GetPgcRelativeEndTime(), 0.0);
}

TEST(SegmentEditorTimes, EndIsStartPlusPlayTime) {
    struct Row {
        double start, play, end;
    };
    const Row rows[] = {{10.0, 2.5, 12.5}, {0.0, 3.0, 3.0}, {7.25, 0.0, 7.25}};
    for (const Row& row : rows) {
        PgcDocument doc;
        SegmentEditor segment = NewSegment(doc);
        segment.SetPgcRelativeStartTime(row.start);
        segment.SetPgcRelativePlayTime(row.play);
        EXPECT_EQ(segment.GetPgcRelativeEndTime(), row.end);
    }
}

TEST(SegmentEditorTimes, Line21OffsetByField) {
    PgcDocument doc;
    SegmentEditor segment = NewSegment(doc);
    // The offsets have no setter: the project file brings them.
    FieldKey::Set<double>(DravelCore::SegmentKeys::line21_Offset_field1, segment.AsTree(), 1.5);
    FieldKey::Set<double>(DravelCore::SegmentKeys::line21_Offset_field2, segment.AsTree(), -0.25);
    struct Row {
        int32_t field;
        double offset;
    };
    const Row rows[] = {{1, 1.5}, {2, -0.25}, {0, -0.25}, {-1, -0.25}, {3, -0.25}};
    for (const Row& row : rows) EXPECT_EQ(segment.GetLine21Offset(row.field), row.offset) << row.field;
}

TEST(SegmentEditorParent, SegmentOfATrackFindsListAndTrack) {
    PgcDocument doc;
    TrackArray tracks = doc.WithTracks({1, 2});
    SegmentArray segments = tracks.GetAt(1).GetStreamArray();
    const SegmentEditor segment(segments.InsertChildAt(AVTree::GetEmpty(), 0));
    EXPECT_EQ(segment.GetName(), "Astrm");
    SegmentArray* list = segment.GetParentSegmentArray();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsSameNode(segments));
    TrackEditor* track = segment.GetParentTrack();
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->IsSameNode(tracks.GetAt(1)));
    EXPECT_EQ(SegmentEditor::GetParentTrackEditor(segments), track);
    EXPECT_EQ(SegmentEditor::GetParentTrackEditor(segment), nullptr); // a segment list is no track
}

TEST(SegmentEditorParent, SegmentOutsideASegmentListHasNoTrack) {
    ForeignDocument doc;
    const SegmentEditor segment(doc.On(doc.root->AsTree()->NewChildTree("strm1")));
    EXPECT_EQ(segment.GetParentSegmentArray(), nullptr);
    EXPECT_EQ(segment.GetParentTrack(), nullptr);
    NodePtr alone(new AVTree(InternName("strm")));
    const SegmentEditor orphan(
        EditorLocator{alone->AsMultiNode(), alone->AsMultiNode(), AVUndoAccessor(), nullptr});
    EXPECT_EQ(RaisedText<std::runtime_error>([&] { (void)orphan.GetParentTrack(); }), "Tree has no parent.");
}

TEST(SegmentEditorRegistration, TrackFactoryHandsOutSegmentClasses) {
    PGCEditor::RegisterPrototypes();
    const SchemaClass& track = DravelCore::TrackEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<SegmentArray*>(track.FindEditor("Stream")), nullptr);
    EXPECT_NE(dynamic_cast<SegmentEditor*>(track.FindEditor("Stream/Astrm")), nullptr);
    EXPECT_NE(dynamic_cast<SegmentEditor::Overview*>(track.FindEditor("Stream/Astrm/overview")), nullptr);
    EXPECT_NE(dynamic_cast<ButtonActionArray*>(track.FindEditor("Stream/Astrm/buttons")), nullptr);
    EXPECT_NE(dynamic_cast<TrackEditor::Overview*>(track.FindEditor("overview")), nullptr);
    EXPECT_NE(dynamic_cast<TrackEditor*>(track.FindEditor("")), nullptr);
    EXPECT_EQ(track.FindEditor("Effect"), nullptr);
}

TEST(SegmentEditorBinding, BindNodeBindsTheSegmentAndCreatesNothing) {
    PgcDocument doc;
    SegmentEditor segment = NewSegment(doc);
    segment.SetPgcRelativeStartTime(4.0);
    segment.GetOverview().SetSelected(true);
    EXPECT_FALSE(segment.AsTree().HasStaticContainer());
    segment.BindNode(8);
    EXPECT_TRUE(segment.AsTree().HasStaticContainer());
    EXPECT_EQ(segment.GetPgcRelativeStartTime(), 4.0);
    EXPECT_TRUE(segment.GetOverview().GetSelected());
    // The absent slide, transition, stream reference and caption children stay absent.
    for (const auto* key : {&DravelCore::SegmentKeys::Slide, &DravelCore::SegmentKeys::Transition,
                            &DravelCore::SegmentKeys::streamRef, &DravelCore::SegmentKeys::line21_field1}) {
        EXPECT_EQ(FieldKey::FindSubtree(*key, segment.AsTree()), nullptr) << key->GetNameText();
    }
    const SegmentEditor unbound;
    SegmentEditor copy = unbound;
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { copy.BindNode(0); }),
              "Use of invalid editor : DravelCore::SegmentEditorBase");
}
