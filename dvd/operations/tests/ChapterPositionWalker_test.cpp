// Legal chapter positions over an ffmpeg-made clip with a GOP every 0.5005 s: GOP steps against
// ffprobe's key pictures, entry points and segment cuts that rule positions out, field steps, and
// streams that cannot be opened.
#include "dvd/operations/media/ChapterPositionWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/sessions/tests/GOPClipSupport.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"

namespace chapter_walker_test {

constexpr double kWalkTolerance = 1e-6;

class ChapterWalkerTest : public gopclip::MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        MakeClip();
        ASSERT_EQ(clip.gops.size(), 10u);
    }
    void AddSegment(double start, double play, double esStart) {
        project->AddSegment(video, clip.id, start, play, esStart);
    }
    // Every position Next reaches from `from` (GOP mode), the start included.
    std::vector<double> WalkForward(double from) {
        ChapterPositionWalker walker(movie);
        std::vector<double> times;
        if (!walker.Seek(from, 0, ChapterPositionWalker::kStepGOPs)) return times;
        times.push_back(walker.GetTime());
        while (walker.Next() && times.size() < 100) times.push_back(walker.GetTime());
        return times;
    }
    static void ExpectTimes(const std::vector<double>& got, const std::vector<double>& expected) {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], kWalkTolerance) << i;
    }
};

TEST_F(ChapterWalkerTest, GOPStepsVisitEveryKeyPictureAndSkipThoseJustAfterAnEntryPoint) {
    AddSegment(0.0, clip.duration, 0.0);
    ExpectTimes(WalkForward(0.0), clip.gops); // 0 stays 0; the last GOP has no next
    // An entry point 0.2 s before a GOP start rules that GOP out.
    const double ruledOut = clip.gops[5];
    movie.InsertEntryPointAtTime(ruledOut - 0.2);
    std::vector<double> expected;
    for (double start : clip.gops)
        if (start != ruledOut) expected.push_back(start);
    ExpectTimes(WalkForward(0.0), expected);
    // Backward from the end gives the same positions in reverse.
    ChapterPositionWalker walker(movie);
    ASSERT_TRUE(walker.Seek(clip.gops.back(), 0, ChapterPositionWalker::kStepGOPs));
    std::vector<double> back{walker.GetTime()};
    while (walker.Previous() && back.size() < 100) back.push_back(walker.GetTime());
    ExpectTimes(back, std::vector<double>(expected.rbegin(), expected.rend()));
    EXPECT_FALSE(walker.Previous());
    EXPECT_DOUBLE_EQ(walker.GetTime(), 0.0);
}

TEST_F(ChapterWalkerTest, AtTheLastGOPNextAnswersFalseAndTheTimeStays) {
    AddSegment(0.0, clip.duration, 0.0);
    ChapterPositionWalker walker(movie);
    ASSERT_TRUE(walker.Seek(4.6, 0, ChapterPositionWalker::kStepGOPs));
    EXPECT_NEAR(walker.GetTime(), gopclip::Nearest(clip.gops, 4.6), kWalkTolerance);
    EXPECT_FALSE(walker.Next());
    EXPECT_NEAR(walker.GetTime(), clip.gops.back(), kWalkTolerance);
    // The seek reaches the nearest GOP; direction 1 then steps forward from a GOP before the time
    // asked, direction 2 back from one after it, direction 0 stays.
    struct Row {
        double time;
        int32_t direction;
        double expected;
    };
    const Row rows[] = {
        {3.2, 0, clip.gops[6]}, {3.2, 1, clip.gops[7]}, {3.2, 2, clip.gops[6]},
        {3.4, 2, clip.gops[6]}, {3.4, 1, clip.gops[7]}, {clip.gops[7], 1, clip.gops[7]},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(walker.Seek(row.time, row.direction, 0)) << row.time;
        EXPECT_NEAR(walker.GetTime(), row.expected, kWalkTolerance) << row.time << " " << row.direction;
    }
}

TEST_F(ChapterWalkerTest, SegmentCutsRuleOutPositionsNearThemUnlessTheSegmentsAreContiguous) {
    struct Row {
        double secondStart; // the second segment plays the stream from 0 from here on
        double time;
        bool legal;
    };
    const Row rows[] = {
        {1.8, 0.3, false},    // the first 0.4 s of the first segment
        {1.8, 1.5015, true},  // 0.3 s before a contiguous second segment
        {1.8, 1.8, true},     // the second segment's start
        {1.8, 2.1, false},    // 0.3 s into the second segment, which restarts its stream
        {1.8, 2.3, true},     // 0.5 s into it
        {1.9, 1.5015, false}, // 0.3985 s before a second segment that starts after a gap
        {1.9, 1.9, true},     {1.9, 2.2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.secondStart) + " " + std::to_string(row.time));
        video.RemoveAllSegments();
        AddSegment(0.0, 1.8, 0.0);
        AddSegment(row.secondStart, 2.0, 0.0);
        ChapterPositionWalker walker(movie);
        ASSERT_TRUE(walker.FindSegmentAt(row.time));
        EXPECT_EQ(walker.IsChapterPosition(row.time), row.legal);
    }
    // Stepping across the contiguous cut lands on the second segment's start, then skips its GOP at
    // 0.5005 s of the stream less 0.2 s of the in point (0.3005 s after the cut).
    video.RemoveAllSegments();
    AddSegment(0.0, clip.gops[4], 0.0);
    AddSegment(clip.gops[4], 3.0, 0.2);
    const std::vector<double> walked = WalkForward(clip.gops[3]);
    ASSERT_GE(walked.size(), 3u);
    EXPECT_NEAR(walked[1], clip.gops[4], kWalkTolerance);
    EXPECT_NEAR(walked[2], clip.gops[4] + clip.gops[2] - 0.2, kWalkTolerance);
}

TEST_F(ChapterWalkerTest, FieldStepsSnapToTheGridAndStopAtTheEnd) {
    AddSegment(0.0, clip.duration, 0.0);
    const double rate = 60000.0 / 1001.0;
    ChapterPositionWalker walker(movie);
    EXPECT_TRUE(walker.IsNTSC());
    ASSERT_TRUE(walker.Seek(10.5 / rate, 0, ChapterPositionWalker::kStepFields));
    EXPECT_NEAR(walker.GetTime(), 11.0 / rate, kWalkTolerance); // half-way goes to the later field
    ASSERT_TRUE(walker.Seek(10.5 / rate, 0, ChapterPositionWalker::kStepFrames));
    EXPECT_NEAR(walker.GetTime(), 10.0 / rate, kWalkTolerance); // frame grid: 5.25 frames -> 5
    ASSERT_TRUE(walker.Next());
    EXPECT_NEAR(walker.GetTime(), 12.0 / rate, kWalkTolerance);
    ASSERT_TRUE(walker.Seek(clip.duration, 0, ChapterPositionWalker::kStepFields));
    const double end = walker.GetTime();
    EXPECT_FALSE(walker.Next());
    EXPECT_DOUBLE_EQ(walker.GetTime(), end);
}

TEST_F(ChapterWalkerTest, BadTimesAndStreamsThatCannotBeOpenedAnswerFalse) {
    AddSegment(0.0, 2.0, 0.0);
    ChapterPositionWalker walker(movie);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), 2.5, -1.0, 2.0})
        EXPECT_FALSE(walker.Seek(bad, 0, ChapterPositionWalker::kStepGOPs)) << bad;
    video.RemoveAllSegments();
    project->AddSegment(video, clip.id + 9, 0.0, 2.0);
    ChapterPositionWalker missing(movie); // NTSC assumed
    EXPECT_TRUE(missing.IsNTSC());
    EXPECT_FALSE(missing.Seek(1.0, 0, ChapterPositionWalker::kStepGOPs));
    EXPECT_FALSE(missing.Next());
    PGCEditor empty = project->editor.GetPGCArray().Append();
    empty.SetDomainType(4);
    ChapterPositionWalker none(empty);
    EXPECT_FALSE(none.Seek(0.0, 0, ChapterPositionWalker::kStepGOPs));
    EXPECT_FALSE(none.Next());
}

} // namespace chapter_walker_test
