// Track content and chapter points: whole streams into tracks, selected tracks cleared with the
// title set's attribute lists following, stream languages, and chapter points added, marked,
// deleted and placed on free legal positions of an ffmpeg clip whose GOP starts ffprobe lists.
#include "dvd/operations/media/TrackContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/GOPClipSupport.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"

namespace track_content_test {

using namespace TrackContent;

// Adds helpers to the movie fixture, whose project, movie and video track the tests change
// directly.
class TrackContentTest : public gopclip::MovieTest {
protected:
    // A stream record of `seconds` without data (ids from 1).
    DVDStream Proxy(uint32_t id, double seconds) {
        project->AddStream(
            {.id = id, .classType = 0x10003, .tvSystem = 2, .duration = seconds, .partFile = ""});
        BasicSessionFileMgr manager(project->editor, project->sfName, id);
        return manager.GetStream();
    }
    // Lists the times in index order, so comparing with a sorted list also checks the order. The
    // first entry is the movie's own entry point at 0, which is why expected lists begin with 0.0.
    std::vector<double> EntryTimes() {
        std::vector<double> times;
        for (uint32_t i = 0; i < movie.GetEntryPointCount(); ++i)
            times.push_back(movie.GetEntryPointAt(i).GetPgcRelativeTime());
        return times;
    }
    // Adds the chapters one by one in the order given, which need not be time order.
    void AddChapters(const std::vector<double>& times) {
        for (double t : times) AddChapterPoint(movie, t);
    }
};

TEST_F(TrackContentTest, ReplacingVideoClearsChaptersAndAppendsFollowTheTrack) {
    DVDStream ten = Proxy(1, 10.0);
    DVDStream five = Proxy(2, 5.0);
    SFEditor entry = project->Entry();
    AddChapters({1.0, 2.0, 3.0, 4.0, 5.0});
    // The five chapters and the movie's own entry point at 0.
    ASSERT_EQ(movie.GetEntryPointCount(), 6u);
    // Replacing the video track's content takes the chapters with it, since they marked places in
    // the old video. The entry point at 0 stays.
    ReplaceTrackContent(video, entry, ten);
    EXPECT_EQ(EntryTimes(), std::vector<double>{0.0});
    ASSERT_EQ(video.GetSegmentCount(), 1u);
    SegmentEditor segment = video.GetSegmentAt(0);
    EXPECT_EQ(segment.GetStreamRef().GetSFRef(), project->sfName);
    EXPECT_EQ(segment.GetStreamRef().GetStreamID(), 1u);
    EXPECT_EQ(segment.GetStreamName(), "clip1");
    EXPECT_EQ(static_cast<uint32_t>(segment.GetStreamClassType()), 0x10003u);
    EXPECT_DOUBLE_EQ(segment.GetPgcRelativeStartTime(), 0.0);
    // The whole stream is placed, so the play time equals the stream's duration.
    EXPECT_DOUBLE_EQ(segment.GetPgcRelativePlayTime(), 10.0);
    EXPECT_DOUBLE_EQ(segment.GetStreamDuration(), 10.0);
    TrackEditor audio = movie.InsertTrackOfType(2, true);
    AppendStreamToTrack(audio, entry, ten);
    AppendStreamToTrack(audio, entry, five);
    // The same stream may be appended again and gets a segment of its own. Each segment starts
    // where the track ended before: 0, then 10, then 10 + 5 = 15.
    AppendStreamToTrack(audio, entry, five);
    ASSERT_EQ(audio.GetSegmentCount(), 3u);
    EXPECT_DOUBLE_EQ(audio.GetSegmentAt(0).GetPgcRelativeStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(audio.GetSegmentAt(1).GetPgcRelativeStartTime(), 10.0);
    EXPECT_DOUBLE_EQ(audio.GetSegmentAt(2).GetPgcRelativeStartTime(), 15.0);
    // Replacing an audio track leaves the chapters alone.
    AddChapterPoint(movie, 3.0);
    ReplaceTrackContent(audio, entry, five);
    EXPECT_EQ(audio.GetSegmentCount(), 1u);
    EXPECT_EQ(movie.GetEntryPointCount(), 2u);
}

TEST_F(TrackContentTest, ChapterPointsAreMarkedAndDeletedInHalfOpenRangesNeverTheFirst) {
    AddChapters({20.0, 5.0, 15.0, 10.0});
    EXPECT_EQ(EntryTimes(), (std::vector<double>{0.0, 5.0, 10.0, 15.0, 20.0}));
    EntryPointEditor added = movie.GetEntryPointAt(1);
    EXPECT_EQ(added.GetBPointType(), "PGENTRY");
    EXPECT_TRUE(added.GetUserSeamlessFlag());
    EXPECT_TRUE(added.GetIsPTT());
    // The range includes its start and excludes its end. Of 0, 5, 10 and 15 the first is protected
    // and 15 is the excluded end, which leaves 5 and 10.
    EXPECT_EQ(MarkChapterPointsInRange(movie, 0.0, 15.0), 2u); // not the first at 0
    EXPECT_FALSE(movie.GetEntryPointAt(0).GetSelected());
    EXPECT_TRUE(MarkChapterPointAt(movie, 20.0));
    EXPECT_FALSE(MarkChapterPointAt(movie, 0.0));
    EXPECT_FALSE(MarkChapterPointAt(movie, 20.0000001)); // exact times only
    // Removes 10 and 15. The point at 20 is the excluded end and stays.
    DeleteChapterPointsInRange(movie, 10.0, 20.0);
    EXPECT_EQ(EntryTimes(), (std::vector<double>{0.0, 5.0, 20.0}));
    // Comparisons with NaN are false, so no time falls in this range and nothing is deleted.
    DeleteChapterPointsInRange(movie, std::numeric_limits<double>::quiet_NaN(), 100.0);
    EXPECT_EQ(EntryTimes().size(), 3u);
    // Even a range that covers the whole movie from 0 spares the first entry point. Later tests
    // use this call to reset the chapters.
    DeleteChapterPointsInRange(movie, 0.0, std::numeric_limits<double>::infinity());
    EXPECT_EQ(EntryTimes(), std::vector<double>{0.0});
    // Moving puts an entry point back into time order.
    AddChapters({4.0, 8.0});
    EntryPointEditor first = movie.GetEntryPointAt(1);
    // The chapter at 4 moves past the one at 8, so the two change places and index 1 now belongs
    // to the one at 8.
    MoveChapterPoint(movie, first, 9.0);
    EXPECT_EQ(EntryTimes(), (std::vector<double>{0.0, 8.0, 9.0}));
}

// A chapter at the movie's start, on another entry point or at or past the end of its video is
// refused when it is added, with an error naming the movie and the time, and nothing is added; so is
// a chapter past the 99 a title can hold.
TEST_F(TrackContentTest, ChaptersThatWouldHoldNoVideoOrPassTheLimitAreRefusedNamingTheMovie) {
    DVDStream ten = Proxy(1, 10.0);
    SFEditor entry = project->Entry();
    ReplaceTrackContent(video, entry, ten);
    // The user name is set because the errors are expected to show it next to the movie's internal
    // name.
    movie.SetUserName("Holiday");
    AddChapters({4.0});
    // NaN is neither after the start nor before it, and it is expected to be refused like a time
    // that is not after the start.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double time;
        const char* outcome;
        const char* names;
    } rows[] = {
        {0.0, "KV_X DVer -43009", "chapter at 0.000 s is not after the movie's start"},
        {-1.0, "KV_X DVer -43009", "chapter at -1.000 s is not after the movie's start"},
        {nan, "KV_X DVer -43009", "is not after the movie's start"},
        {10.0, "KV_X DVer -43009", "chapter at 10.000 s is not before the end of its video"},
        {12.5, "KV_X DVer -43009", "chapter at 12.500 s is not before the end of its video"},
        {4.0, "KV_X DVer -43011", "chapter at 4.000 s is where an entry point already is"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.time);
        // The call runs twice, once for the error code and once for the message. Both attempts
        // must add nothing, which the check of the entry times confirms.
        const auto added = [&] { AddChapterPoint(movie, row.time); };
        EXPECT_EQ(mgrtest::Outcome(added), row.outcome);
        const std::string text = mgrtest::Message(added);
        EXPECT_NE(text.find("movie \"Holiday\" (" + movie.GetName() + ")"), std::string::npos) << text;
        EXPECT_NE(text.find(row.names), std::string::npos) << text;
        EXPECT_EQ(EntryTimes(), (std::vector<double>{0.0, 4.0}));
    }
    // 97 more make 99 with the start and the one at 4 s; the next is refused.
    for (int i = 1; i <= 97; ++i) AddChapterPoint(movie, 4.0 + i * 0.05);
    ASSERT_EQ(movie.GetEntryPointCount(), 99u);
    // 9.5 s is free and inside the video, so the limit is the one remaining ground for refusal.
    const auto refused = [&] { AddChapterPoint(movie, 9.5); };
    EXPECT_EQ(mgrtest::Outcome(refused), "KV_X DVer -43018");
    const std::string text = mgrtest::Message(refused);
    EXPECT_NE(text.find("Maxium number of chapter points reached"), std::string::npos) << text;
    EXPECT_NE(text.find("movie \"Holiday\""), std::string::npos) << text;
    EXPECT_EQ(movie.GetEntryPointCount(), 99u);
}

TEST_F(TrackContentTest, FreePositionsAreLegalAndTheLaterOfTwoEquallyNearIsTaken) {
    MakeClip();
    ASSERT_EQ(clip.gops.size(), 10u);
    // The clip is placed whole, from its start to its duration, so its GOP times serve directly as
    // movie times.
    project->AddSegment(video, clip.id, 0.0, clip.duration);
    const std::vector<double>& g = clip.gops;
    struct Row {
        const char* what;
        std::vector<double> chapters;
        double asked;
        int replaceable; // index of the entry point that may be replaced, -1 none
        double expected;
    };
    // The search snaps the asked time to a GOP start and, if that is taken, looks outward on both
    // sides. With g[6] taken, g[5] and g[7] are the neighbours and the later wins; with g[7] taken
    // too, g[5] is the answer.
    const Row rows[] = {
        {"free: the GOP the time snaps to", {}, 3.2, -1, gopclip::Nearest(g, 3.2)},
        {"occupied: the later of two equally near", {g[6]}, g[6], -1, g[7]},
        {"occupied by the one that may move", {g[6]}, g[6], 1, g[6]},
        {"occupied after it too: the one before", {g[6], g[7]}, g[6], -1, g[5]},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one movie, so the chapters of the row before must go first.
        DeleteChapterPointsInRange(movie, 0.0, std::numeric_limits<double>::infinity());
        AddChapters(row.chapters);
        // A default editor means that no entry point may be replaced. Index 1 is the row's first
        // chapter, because index 0 is the movie's start.
        const EntryPointEditor replaceable =
            row.replaceable < 0 ? EntryPointEditor() : movie.GetEntryPointAt(uint32_t(row.replaceable));
        // No expected position is negative, so a search that succeeds without setting the result
        // would fail the comparison.
        double out = -1.0;
        ASSERT_TRUE(FindFreeChapterPosition(movie, row.asked, out, replaceable));
        EXPECT_NEAR(out, row.expected, 1e-6);
    }
    double out = -1.0;
    // A time that is no number and one past the end of the clip have no legal position to start
    // from.
    EXPECT_FALSE(FindFreeChapterPosition(movie, std::numeric_limits<double>::quiet_NaN(), out, {}));
    EXPECT_FALSE(FindFreeChapterPosition(movie, clip.duration + 1.0, out, {}));
    // Every position taken: no free one in either direction.
    DeleteChapterPointsInRange(movie, 0.0, std::numeric_limits<double>::infinity());
    // The first GOP start is left out because the movie's own entry point already holds the start,
    // where adding a chapter is refused.
    AddChapters(std::vector<double>(g.begin() + 1, g.end()));
    EXPECT_FALSE(FindFreeChapterPosition(movie, g[4], out, {}));
}

TEST_F(TrackContentTest, ClearingSelectedTracksShrinksTheTitleSetsAttributeListsInOneAction) {
    VTSEditor vts = project->editor.AppendVTS();
    // The reference ties the movie to the title set whose attribute lists must follow its tracks.
    movie.SetVtsIDReference(vts.GetName());
    StreamAttributesEditor attributes = vts.GetTitleStreamAttributes();
    attributes.GetAudio().ResizeStreams(2);
    attributes.GetSubpicture().ResizeStreams(1);
    DVDStream five = Proxy(1, 5.0);
    SFEditor entry = project->Entry();
    ReplaceTrackContent(video, entry, five);
    AddChapterPoint(movie, 2.0);
    TrackEditor first = movie.InsertTrackOfType(2, true);
    TrackEditor second = movie.InsertTrackOfType(2, true);
    AppendStreamToTrack(first, entry, five);
    AppendStreamToTrack(second, entry, five);
    // One of two audio tracks is selected, so the test can tell a selective clear from a clear of
    // all.
    first.GetOverview().SetSelected(true);
    // Nothing without a selected movie.
    ClearSelectedTracks(project->editor, true);
    EXPECT_EQ(movie.CountTracksOfType(2), 2u);
    movie.SetSelected(true);
    ClearSelectedTracks(project->editor, true);
    EXPECT_EQ(movie.CountTracksOfType(2), 1u);
    // The lists are cut to the number of tracks the movie has left. The audio list goes from 2 to
    // 1, and the subpicture list drops to 0 because the movie has no such track, although none was
    // deleted.
    EXPECT_EQ(attributes.GetAudio().GetStreams().GetCount(), 1u);
    EXPECT_EQ(attributes.GetSubpicture().GetStreams().GetCount(), 0u);
    // The remaining audio track moves up to logical sequence 1, so the numbering has no gap.
    EXPECT_EQ(movie.GetTrackOfType(2, 0).GetLogicalSequence(), 1u);
    EXPECT_EQ(movie.GetEntryPointCount(), 2u); // the video track was not selected
    // A selected video track kept (not erased) loses its segments and the chapter points.
    movie.GetVideoTrack().GetOverview().SetSelected(true);
    // With false the track itself stays and loses its content. The movie is still selected from
    // the step above, and its first entry point survives.
    ClearSelectedTracks(project->editor, false);
    EXPECT_EQ(movie.GetVideoTrack().GetSegmentCount(), 0u);
    EXPECT_EQ(movie.GetEntryPointCount(), 1u);
}

TEST_F(TrackContentTest, StreamLanguagesGoToTheTracksAttributeRecord) {
    VTSEditor vts = project->editor.AppendVTS();
    StreamAttributesEditor attributes = vts.GetTitleStreamAttributes();
    attributes.GetAudio().ResizeStreams(2);
    TrackEditor audio1 = movie.InsertTrackOfType(2, true);
    TrackEditor audio2 = movie.InsertTrackOfType(2, true);
    // Logical sequences count from 1 and attribute records from 0, so this track's language
    // belongs in record 1.
    ASSERT_EQ(audio2.GetLogicalSequence(), 2u);
    SetTrackStreamLanguage(audio2, attributes, 1, 0x656E, 0);
    // The start values differ from the expected ones, so the checks cannot pass on variables that
    // were left unset.
    uint32_t type = 9, code = 9, extension = 9;
    attributes.GetAudio().GetStreamAttributes(1, type, code, extension);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(code, 0x656Eu);
    EXPECT_EQ(extension, 0u);
    // The first audio track's record must not have received the language meant for the second.
    attributes.GetAudio().GetStreamAttributes(0, type, code, extension);
    EXPECT_NE(code, 0x656Eu);
    // A video track is refused with an exception, as the language is for the other stream types'
    // attribute records.
    EXPECT_ANY_THROW(SetTrackStreamLanguage(video, attributes, 1, 0x656E, 0));
    (void)audio1;
}

} // namespace track_content_test
