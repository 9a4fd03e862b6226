// Track list: grouped insertion, logical-sequence numbering, lookups by type, subpicture variants,
// durations, selection and iteration.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "PgcTestSupport.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/TrackKeys.h"

using namespace pgctest;

namespace {

std::vector<uint32_t> Sequences(const TrackArray& tracks) {
    std::vector<uint32_t> numbers;
    for (const TrackEditor& track : tracks) numbers.push_back(track.GetLogicalSequence());
    return numbers;
}

// Appends a segment [start, start + play) to the track.
void AddSegment(TrackEditor track, double start, double play) {
    // The track is passed by value, yet the segment reaches the caller's list, because the editor
    // refers to a node in the tree and does not hold the data itself.
    SegmentArray segments = track.GetStreamArray();
    // Inserting at the current child count appends, so segments keep the order of the calls.
    SegmentEditor segment(segments.InsertChildAt(AVTree::GetEmpty(), segments.GetChildCount()));
    segment.SetPgcRelativeStartTime(start);
    segment.SetPgcRelativePlayTime(play);
}

void Select(TrackEditor track, bool selected) {
    // Passing false still leaves an overview on the track. That differs from a track never passed
    // to this function, and the selection test uses both cases.
    track.GetOverview().SetSelected(selected);
}

} // namespace

TEST(TrackArrayInsert, AddTrackKeepsTypesGrouped) {
    struct Row {
        std::vector<int32_t> types;
        int32_t added;
        uint32_t index;
    };
    // A new track goes before the first track of a greater type, even in a list out of order.
    const Row rows[] = {
        {{1, 1, 3}, 2, 2}, {{1, 1, 3}, 1, 2}, {{1, 1, 3}, 4, 3}, {{1, 1, 3}, 3, 3},
        {{1, 1, 3}, 0, 0}, {{}, 2, 0},        {{2, 1, 2}, 1, 0}, {{1, 1, 3}, -1, 0},
    };
    for (const bool bound : {false, true}) {
        for (const Row& row : rows) {
            PgcDocument doc(bound);
            TrackArray tracks = doc.WithTracks(row.types);
            // Adding 2 to {1, 1, 3} stops at the 3 and lands at index 2. Adding 3 finds nothing
            // greater and goes to the end, behind its equal. In {2, 1, 2} an added 1 stops at the
            // very first 2, although another 1 follows later.
            const TrackEditor added = tracks.AddTrack(row.added, false);
            SCOPED_TRACE("add " + std::to_string(row.added) + (bound ? " bound" : " plain"));
            EXPECT_EQ(added.GetIndexInParent(), static_cast<int32_t>(row.index));
            // The returned editor must refer to the node in the list, so that changes made through
            // it are changes to the track.
            EXPECT_TRUE(tracks.GetAt(row.index).IsSameNode(added));
            EXPECT_EQ(tracks.GetChildCount(), row.types.size() + 1);
        }
    }
}

TEST(TrackArrayInsert, NewTracksFollowTheirOwnersBinding) {
    PgcDocument plain(false);
    // In a plain list the new track gets neither a static container nor children, while the bound
    // list below yields a track that already has its type and a name.
    const TrackEditor plainTrack = plain.Tracks().InsertNewAt(0);
    EXPECT_FALSE(plainTrack.AsTree().HasStaticContainer());
    EXPECT_EQ(plainTrack.GetChildCount(), 0u); // an empty node

    PgcDocument bound(true);
    const TrackEditor boundTrack = bound.Tracks().InsertTrackAt(0, 3, false);
    EXPECT_TRUE(boundTrack.AsTree().HasStaticContainer());
    EXPECT_EQ(boundTrack.GetTrackTypeCode(), 3);
    EXPECT_EQ(boundTrack.GetName(), "Atrk");
}

TEST(TrackArrayInsert, InsertionIsLoggedAndUndone) {
    PgcDocument doc;
    TrackArray tracks = doc.WithTracks({1});
    // The id from BeginAction has to be handed to EndAction. The insertion between the two is
    // logged as one action, which a single Undo takes back.
    const uint32_t action = doc.accessor.BeginAction(1);
    tracks.AddTrack(2, true);
    doc.accessor.EndAction(action);
    ASSERT_EQ(tracks.GetChildCount(), 2u);
    doc.accessor.Undo(doc.root.Get(), false);
    EXPECT_EQ(tracks.GetChildCount(), 1u);
    // The count alone would not tell which track went; the type shows that the original one
    // stayed.
    EXPECT_EQ(tracks.GetAt(0).GetTrackTypeCode(), 1);
}

TEST(TrackArrayNumbering, RenumberLogicalSequences) {
    struct Row {
        std::vector<int32_t> types;
        std::vector<uint32_t> old;
        std::vector<uint32_t> expected;
    };
    // In the first row the two audio tracks get 1 and 2. The subpictures start again at 1, which
    // the neighbours numbered 5 share, and the last one, numbered 0, gets 2. In the fifth row the
    // final 3 also had number 4, but the track of type 1 in between cuts it off from its group, so
    // it starts at 1 again.
    const Row rows[] = {
        {{1, 2, 2, 3, 3, 3}, {0, 0, 0, 5, 5, 0}, {1, 1, 2, 1, 1, 2}},
        {{2, 1, 2}, {0, 0, 0}, {1, 1, 1}}, // each change of type restarts the count
        {{3, 3, 3}, {1, 2, 1}, {1, 2, 3}}, // only neighbours with one number share it
        {{3, 3, 3}, {0, 0, 0}, {1, 2, 3}}, // zero never joins a group
        {{3, 3, 1, 3}, {4, 4, 9, 4}, {1, 1, 1, 1}},
        {{4, 4}, {7, 7}, {1, 2}}, // only subpictures share numbers
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        TrackArray tracks = doc.WithTracks(row.types);
        // The loop runs over the old numbers, so a row needs as many of them as it has types.
        for (uint32_t i = 0; i < row.old.size(); ++i) tracks.GetAt(i).SetLogicalSequence(row.old[i]);
        tracks.RenumberLogicalSequences();
        EXPECT_EQ(Sequences(tracks), row.expected);
    }
}

TEST(TrackArrayNumbering, EmptyListAndRenumberingInsertion) {
    PgcDocument doc;
    TrackArray tracks = doc.Tracks();
    tracks.RenumberLogicalSequences(); // nothing to do
    EXPECT_EQ(tracks.GetChildCount(), 0u);
    tracks.AddTrack(3, true);
    tracks.AddTrack(3, true);
    // The video track is added last but goes to the front by its type. The second subpicture gets
    // a number of its own and does not join the first one's group.
    tracks.AddTrack(1, true);
    EXPECT_EQ(PgcDocument::Types(tracks), (std::vector<int32_t>{1, 3, 3}));
    EXPECT_EQ(Sequences(tracks), (std::vector<uint32_t>{1, 1, 2}));
}

TEST(TrackArrayLookup, ByType) {
    PgcDocument doc;
    const TrackArray tracks = doc.WithTracks({1, 2, 2, 3});
    EXPECT_EQ(tracks.FindByType(2).GetIndexInParent(), 1);
    EXPECT_EQ(tracks.FindLastByType(2).GetIndexInParent(), 2);
    EXPECT_FALSE(tracks.FindByType(4).IsValid());
    EXPECT_FALSE(tracks.FindLastByType(4).IsValid());
    TrackEditor found;
    EXPECT_TRUE(tracks.FindFirstOfType(3, found));
    EXPECT_EQ(found.GetIndexInParent(), 3);
    // found still refers to the type 3 track here. A failed search has to unbind it, or a caller
    // who ignored the result would go on with the wrong track.
    EXPECT_FALSE(tracks.FindLastOfType(7, found));
    EXPECT_FALSE(found.IsValid());
    EXPECT_EQ(tracks.CountVideoTracks(), 1u);
    EXPECT_EQ(tracks.CountAudioTracks(), 2u);
    EXPECT_EQ(tracks.CountSubpictureTracks(), 1u);
    EXPECT_EQ(tracks.CountOfType(0), 0u);
}

TEST(TrackArrayLookup, NthOfType) {
    struct Row {
        std::vector<int32_t> types;
        int32_t type;
        uint32_t n;
        int32_t index; // -1: unbound
    };
    // n counts from zero among the tracks of the type asked for, while index is the position in
    // the whole list. In {1, 3, 2, 3}, type 3 with n = 1 is the second subpicture, at index 3.
    const Row rows[] = {
        {{3}, 3, 0, 0}, {{3}, 3, 1, -1}, {{1, 3, 2, 3}, 3, 1, 3}, {{1, 3, 2, 3}, 2, 0, 2}, {{}, 1, 0, -1},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        const TrackEditor track = doc.WithTracks(row.types).GetNthOfType(row.type, row.n);
        SCOPED_TRACE(std::to_string(row.type) + "," + std::to_string(row.n));
        EXPECT_EQ(track.IsValid(), row.index >= 0);
        if (row.index >= 0) {
            EXPECT_EQ(track.GetIndexInParent(), row.index);
        }
    }
}

TEST(TrackArrayLookup, UnboundListRaisesTheInvalidEditorError) {
    // A default-constructed list has no node behind it. It must raise an error and not count 0,
    // which is the answer for a bound list without a matching track.
    const TrackArray tracks;
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { (void)tracks.CountOfType(1); }), "Use of invalid editor : ");
    TrackArray unbound;
    EXPECT_THROW(unbound.AddTrack(1, true), BadEditorExcept);
}

TEST(TrackArraySubpictures, VariantsAndDecodeTypes) {
    PgcDocument doc;
    TrackArray tracks = doc.WithTracks({1, 3, 3, 3, 2});
    const int32_t decodes[] = {1, 1, 2, 3, 0};
    const uint32_t sequences[] = {1, 1, 1, 2, 1};
    for (uint32_t i = 0; i < 5; ++i) {
        tracks.GetAt(i).SetDecodeTypeCode(decodes[i]);
        tracks.GetAt(i).SetLogicalSequence(sequences[i]);
    }
    // Each flag starts as the opposite of what is expected, so an output that was never written
    // would be noticed.
    bool other = true, wide = false, letterbox = false;
    tracks.GetSubpictureVariants(1, other, wide, letterbox);
    // The audio track also has sequence 1, with decode type 0, and must not set this flag either.
    EXPECT_FALSE(other); // the video track's wide decode type does not count
    EXPECT_TRUE(wide);
    EXPECT_TRUE(letterbox);
    tracks.GetSubpictureVariants(2, other, wide, letterbox);
    EXPECT_TRUE(other);
    EXPECT_FALSE(wide);
    EXPECT_FALSE(letterbox);
    // No track has sequence 9, so all three flags must be cleared and not left at their old
    // values.
    other = wide = letterbox = true;
    tracks.GetSubpictureVariants(9, other, wide, letterbox);
    EXPECT_FALSE(other || wide || letterbox);

    EXPECT_EQ(tracks.CountSubpictureDecodeTypes(), 3); // 1, 2, 3
    tracks.GetAt(3).SetDecodeType("bogus");
    tracks.GetAt(2).SetDecodeType("other");
    // The unknown name and "other" both count as -1, so the tracks at 2 and 3 add one type between
    // them. With the 1 of the first subpicture that makes 2.
    EXPECT_EQ(tracks.CountSubpictureDecodeTypes(), 2); // 1 and -1
    PgcDocument empty;
    EXPECT_EQ(empty.WithTracks({1, 2}).CountSubpictureDecodeTypes(), 0);
}

TEST(TrackArrayDurations, GreatestEndTimeByType) {
    PgcDocument none;
    EXPECT_EQ(none.Tracks().GetDuration(), 0.0);

    PgcDocument doc;
    TrackArray tracks = doc.WithTracks({1, 1, 2, 3});
    AddSegment(tracks.GetAt(0), 0.0, 10.0);
    AddSegment(tracks.GetAt(0), 10.0, 2.5);
    AddSegment(tracks.GetAt(1), 3.0, 4.0);
    AddSegment(tracks.GetAt(2), 1.0, 20.0);
    // The first track ends at 10.0 + 2.5 = 12.5 and the second at 3.0 + 4.0 = 7.0, so the greater
    // end wins and nothing is added up across tracks. These values are exact in binary, which
    // allows an exact comparison.
    EXPECT_EQ(tracks.GetVideoDuration(), 12.5);
    // The duration is measured from zero, so the gap before the segment counts: 1.0 + 20.0.
    EXPECT_EQ(tracks.GetAudioDuration(), 21.0);
    EXPECT_EQ(tracks.GetSubpictureDuration(), 0.0); // a track without segments
    EXPECT_EQ(tracks.GetDuration(), 21.0);
    EXPECT_EQ(tracks.GetAt(3).GetEndTime(), 0.0);

    PgcDocument videoOnly;
    TrackArray video = videoOnly.WithTracks({1});
    AddSegment(video.GetAt(0), 2.0, 3.0);
    EXPECT_EQ(video.GetAudioDuration(), 0.0);
    EXPECT_EQ(video.GetDuration(), 5.0);
}

TEST(TrackArraySelection, EraseSelected) {
    PgcDocument all;
    TrackArray every = all.WithTracks({1, 2, 3});
    for (const TrackEditor& track : every) Select(track, true);
    // All tracks are selected and adjacent, so an erase loop that stepped past a track after each
    // removal would leave some behind.
    every.EraseSelected();
    EXPECT_EQ(every.GetChildCount(), 0u);

    PgcDocument doc;
    TrackArray tracks = doc.WithTracks({1, 2, 3, 4});
    Select(tracks.GetAt(0), true);
    Select(tracks.GetAt(1), false); // an overview that says no
    Select(tracks.GetAt(2), true);
    EXPECT_EQ(tracks.FindFirstSelected().GetIndexInParent(), 0);
    tracks.EraseSelected();
    EXPECT_EQ(PgcDocument::Types(tracks), (std::vector<int32_t>{2, 4}));
    // Index 1 is now the type 4 track, which never had an overview. Searching and erasing must
    // treat a missing overview as not selected, without adding one to the tree.
    EXPECT_FALSE(tracks.GetAt(1).HasChild("overview")); // asking created no overview
    EXPECT_FALSE(tracks.FindFirstSelected().IsValid());
}

TEST(TrackArrayIteration, TypeAndSelectedIterators) {
    PgcDocument doc;
    TrackArray tracks = doc.WithTracks({1, 2, 3, 2, 3, 4});
    Select(tracks.GetAt(1), true);
    Select(tracks.GetAt(5), true);
    const auto visit = [](auto begin, auto end) {
        std::vector<uint32_t> indexes;
        // Index() is the position in the whole list, not the rank among the matches. Only
        // operator== is used for the end test, so the same lambda serves the type iterators and
        // the selected iterators.
        for (auto it = begin; !(it == end); ++it) indexes.push_back(it.Index());
        return indexes;
    };
    EXPECT_EQ(visit(tracks.BeginAudio(), tracks.EndAudio()), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(visit(tracks.BeginSubpicture(), tracks.EndSubpicture()), (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(visit(tracks.BeginHilite(), tracks.EndHilite()), (std::vector<uint32_t>{5}));
    // Without a matching track, begin must already equal end.
    EXPECT_EQ(visit(tracks.BeginOfType(7), tracks.EndOfType(7)), (std::vector<uint32_t>{}));
    EXPECT_EQ(visit(tracks.BeginSelected(), tracks.EndSelected()), (std::vector<uint32_t>{1, 5}));
    EXPECT_EQ((*tracks.BeginHilite()).GetTrackTypeCode(), 4);
}
