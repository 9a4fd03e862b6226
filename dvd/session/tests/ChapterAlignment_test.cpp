// Cut times kept on GOP starts: entry points and segment in and out points over an ffmpeg-made clip
// whose GOP starts ffprobe lists, the frame-grid snap of streams without data, and the minimum
// movie length.
#include "dvd/session/streams/ChapterAlignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/sessions/tests/GOPClipSupport.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"

namespace chapter_alignment_test {

using namespace ChapterAlignment;

// Places segments and entry points on a movie's video track, runs the alignment functions on them
// and compares the resulting times with the clip's GOP starts. A test that needs real GOPs calls
// ImportedClip first, because that call fills the list and the duration which GOPNearest and
// AddSegment read. Most expected times are computed from that list, so they follow the clip that
// was really made. The frame-grid test uses a bare stream record instead, and the last two tests
// need no stream at all.
constexpr double kAlignTolerance = 1e-6;

class ChapterAlignmentTest : public gopclip::MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        // Each test starts as an NTSC project; those that check the other frame rate switch it
        // themselves.
        project->editor.GetOverview().SetIsNTSC(true);
    }
    // Imports the clip; its stream's unique id (0 when it could not be made).
    uint32_t ImportedClip() {
        // The results are copied into the fixture so that the helpers below can use them; before
        // this call the GOP list is empty and the duration is 0.
        MakeClip();
        gops = clip.gops;
        duration = clip.duration;
        return clip.id;
    }
    double GOPNearest(double seconds) const { return gopclip::Nearest(gops, seconds); }
    // `start` and `play` are movie times, while `esStart` is the time inside the stream at which
    // the segment begins. The stream duration comes from the fixture, so it is 0 in a test that
    // has not imported the clip.
    SegmentEditor AddSegment(uint32_t streamID, double start, double play, double esStart) {
        SegmentEditor segment = project->AddSegment(video, streamID, start, play, esStart);
        segment.SetStreamDuration(duration);
        return segment;
    }

    std::vector<double> gops;
    double duration = 0.0;
};

TEST_F(ChapterAlignmentTest, TheClipHasAGOPEveryHalfSecond) {
    ASSERT_NE(ImportedClip(), 0u);
    ASSERT_EQ(gops.size(), 10u);
    // GOP start i lies at i x 0.5005 s, so index 6 gives 3.003 s and ten GOPs give the 5.005 s
    // duration.
    EXPECT_NEAR(gops[6], 3.003, 1e-3);
    EXPECT_NEAR(duration, 5.005, 1e-3);
}

TEST_F(ChapterAlignmentTest, EntryPointsMoveToTheStartOfTheirGOPAndThoseOutsideStay) {
    const uint32_t id = ImportedClip();
    ASSERT_NE(id, 0u);
    AddSegment(id, 0.0, 4.0, 0.0);
    AddSegment(id, 4.0, 3.0, 1.0); // plays stream time 1.0 .. 4.0 at movie time 4.0 .. 7.0
    struct Row {
        double time;
        double expected;
    };
    // In the third row, movie time 6.3 is 2.3 s into the second segment, so stream time 3.3. The
    // nearest GOP start is 3.5035, which maps back to movie time 6.5035: a point can move later as
    // well as earlier.
    const Row rows[] = {
        {3.2, GOPNearest(3.2)},             // 3.003: the GOP start before it
        {3.003, GOPNearest(3.003)},         // on a GOP start already
        {6.3, GOPNearest(3.3) - 1.0 + 4.0}, // stream time 3.3 in the second segment: 3.5035
        {8.5, 8.5},                         // after every segment
    };
    for (const Row& row : rows) movie.InsertEntryPointAtTime(row.time);
    AlignEntryPointsToGOPs(movie);
    EXPECT_DOUBLE_EQ(movie.GetEntryPointAt(0).GetPgcRelativeTime(), 0.0);
    std::vector<double> times;
    // Counting starts at 1 because entry point 0 is the movie's own point at time 0, already
    // checked above and not among the rows.
    for (uint32_t i = 1; i < movie.GetEntryPointCount(); ++i)
        times.push_back(movie.GetEntryPointAt(i).GetPgcRelativeTime());
    std::vector<double> expected;
    for (const Row& row : rows) expected.push_back(row.expected);
    std::sort(expected.begin(), expected.end());
    std::sort(times.begin(), times.end());
    // The first two rows both end at 3.003, so equal counts also show that points landing on the
    // same time are not merged.
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], kAlignTolerance) << i;
    // Checks the expectation itself: 3.2 is 0.197 s from 3.003 but 0.3035 s from the next start at
    // 3.5035.
    EXPECT_NEAR(GOPNearest(3.2), 3.003, 1e-3);
}

TEST_F(ChapterAlignmentTest, OutPointsNearTheEndGoToItAndOthersAreCutOnAGOP) {
    const uint32_t id = ImportedClip();
    ASSERT_NE(id, 0u);
    struct Row {
        double esStart;
        double beforeEnd; // seconds from the out point to the stream's end
        double alignedIn;
        double alignedPlay;
    };
    // In the first row the out point at 4.705 is closer to the GOP start at 4.5045 than to the end
    // at 5.005, yet it goes to the end. In the second, in point 0.7 moves to 0.5005 and out point
    // 4.505 to 4.5045, which leaves 4.004 s of play.
    const Row rows[] = {
        {0.2, 0.3, 0.0, duration},                                                 // extended to the end
        {0.7, 0.5, GOPNearest(0.7), GOPNearest(duration - 0.5) - GOPNearest(0.7)}, // cut on a GOP
        {1.0, -1.0, GOPNearest(1.0), duration - GOPNearest(1.0)},                  // past the end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.beforeEnd);
        // The play length is chosen so that the out point falls `beforeEnd` seconds before the
        // stream's end: 5.005 - 0.3 - 0.2 gives 4.505 s of play from 0.2, so the out point is at
        // 4.705. The negative value of the last row puts it at 6.005, past the end.
        SegmentEditor segment = AddSegment(id, 0.0, duration - row.beforeEnd - row.esStart, row.esStart);
        AlignSegmentToGOPs(segment, project->editor);
        EXPECT_NEAR(segment.GetEsRelativeStart(), row.alignedIn, kAlignTolerance);
        EXPECT_NEAR(segment.GetPgcRelativePlayTime(), row.alignedPlay, kAlignTolerance);
    }
}

TEST_F(ChapterAlignmentTest, ASegmentOfAMissingStreamRaisesTheSessionsErrorAndStays) {
    const uint32_t id = ImportedClip();
    ASSERT_NE(id, 0u);
    // Only one stream was imported, so this ID names none in the session.
    SegmentEditor missing = AddSegment(id + 7, 0.0, 1.0, 0.0);
    EXPECT_EQ(mgrtest::Outcome([&] { AlignSegmentToGOPs(missing, project->editor); }), "KV_X DVer -19803");
    // The play length is still the one given above, so the error came before any change to it.
    EXPECT_DOUBLE_EQ(missing.GetPgcRelativePlayTime(), 1.0);
}

TEST_F(ChapterAlignmentTest, LegalCutTimesLieOnGOPStartsOrTheStreamEnd) {
    const uint32_t id = ImportedClip();
    ASSERT_NE(id, 0u);
    AddSegment(id, 0.0, duration, 0.0);
    double legal = -1.0;
    ASSERT_TRUE(FindLegalCutTime(movie, 2.7, legal));
    EXPECT_NEAR(legal, GOPNearest(2.7), kAlignTolerance);
    // Time 4.905 lies after the last GOP start at 4.5045, and the legal cut there is the stream's
    // end, not that start.
    ASSERT_TRUE(FindLegalCutTime(movie, duration - 0.1, legal));
    EXPECT_DOUBLE_EQ(legal, duration);
    // Reset so that the check below can tell an untouched output from the result of the previous
    // call.
    legal = -1.0;
    EXPECT_FALSE(FindLegalCutTime(movie, std::numeric_limits<double>::quiet_NaN(), legal));
    EXPECT_DOUBLE_EQ(legal, -1.0);
}

TEST_F(ChapterAlignmentTest, WithoutDataTimesSnapToTheFrameGridOfTheProject) {
    project->AddStream({.id = 1, .classType = 0x10003, .tvSystem = 2, .duration = 20.0, .partFile = ""});
    AddSegment(1, 0.0, 20.0, 0.0);
    SegmentEditor segment = video.GetSegmentAt(0);
    struct Row {
        bool ntsc;
        double time;
        double snapped;
    };
    // At 25 frames per second, 10.01 s is frame 250.25 and snaps to 250, which is 10.0 s; 10.02 s
    // is frame 250.5 and goes up to 251, which is 10.04 s.
    const Row rows[] = {
        {true, 10.01, 300 * 1001.0 / 30000.0}, // frame 300
        {false, 10.01, 10.0},
        {false, 10.02, 10.04}, // half-way goes to the later frame
    };
    for (const Row& row : rows) {
        // The grid follows the project's setting and not the stream's, so changing it here is
        // enough to change the result for the same segment.
        project->editor.GetOverview().SetIsNTSC(row.ntsc);
        double snapped = -1.0;
        ASSERT_TRUE(SnapSegmentTime(segment, project->editor, row.time, snapped));
        EXPECT_NEAR(snapped, row.snapped, 1e-9) << row.time;
    }
    // Both refused calls below share this variable, and the last check shows that neither wrote to
    // it.
    double untouched = -1.0;
    EXPECT_FALSE(
        SnapSegmentTime(segment, project->editor, std::numeric_limits<double>::infinity(), untouched));
    segment.GetStreamRef().SetSFRef("");
    EXPECT_FALSE(SnapSegmentTime(segment, project->editor, 1.0, untouched));
    EXPECT_DOUBLE_EQ(untouched, -1.0);
}

TEST_F(ChapterAlignmentTest, MinimumMovieLengthIsWholeFramesOfATitle) {
    project->editor.GetOverview().SetIsNTSC(true);
    // 0.4004 s is 12 frames of 1001/30000 s; the 0.4 s expected further down is 10 frames of 1/25
    // s.
    EXPECT_NEAR(GetMinimumMovieLength(movie), 0.4004, 1e-12);
    EXPECT_NEAR(GetFrameRate(project->editor), 30000.0 / 1001.0, 1e-12);
    project->editor.GetOverview().SetIsNTSC(false);
    EXPECT_DOUBLE_EQ(GetMinimumMovieLength(movie), 0.4);
    EXPECT_DOUBLE_EQ(GetFrameRate(project->editor), 25.0);
    PGCEditor menu = project->editor.GetPGCArray().Append();
    menu.SetDomainType(2);
    PGCEditor unbound;
    // A chain of another domain type and an unbound chain raise the same error, so a caller cannot
    // tell the two apart by its code.
    EXPECT_EQ(mgrtest::Outcome([&] { GetMinimumMovieLength(menu); }), "KV_X DVer -37002");
    EXPECT_EQ(mgrtest::Outcome([&] { GetMinimumMovieLength(unbound); }), "KV_X DVer -37002");
}

TEST_F(ChapterAlignmentTest, TheSelectedWalkStopsAtSelectedPointsAndPastTheEnd) {
    movie.InsertEntryPointAtTime(2.0).SetSelected(true);
    movie.InsertEntryPointAtTime(4.0);
    // Index 0 is the movie's own point at time 0, so the two inserted points are 1 and 2, and
    // index 3 equals the count. True for that index lets a walk over the points end without a
    // bounds test of its own.
    EntryPointArray points = movie.GetEntryPointArray();
    EXPECT_FALSE(IsEntryPointSelectedOrEnd(points, 0));
    EXPECT_TRUE(IsEntryPointSelectedOrEnd(points, 1));
    EXPECT_FALSE(IsEntryPointSelectedOrEnd(points, 2));
    EXPECT_TRUE(IsEntryPointSelectedOrEnd(points, 3));
}

} // namespace chapter_alignment_test
