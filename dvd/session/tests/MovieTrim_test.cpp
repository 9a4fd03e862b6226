// Movie trimming: in and out times onto the frame grid or GOP starts of the movie's video, the
// minimum length, chapter points dropped and moved, the chapter button's thumbnail, and the errors.
#include "dvd/session/engine/MovieTrim.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/engine/StyleActions.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/StyleTemplate.h"
#include "dvd/sessions/tests/GOPClipSupport.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace movie_trim_test {

class MovieTrimTest : public gopclip::MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        InstallTemplateMapFactory();
    }
    // A style page of six chapter buttons, the first leading to the movie's first entry point.
    void LinkMovieToPage() {
        styletemplate::Layout layout;
        layout.folders.clear();
        page = styletemplate::AddPage(project->editor, layout);
        EntryPointEditor first = movie.GetEntryPointAt(0);
        MenuPGC::LinkButton(movie, first, page, 1, false);
    }
    // A PAL movie over a 20 s stream without readable data, playing all of it.
    void UseStreamWithoutData() {
        project->editor.GetOverview().SetIsNTSC(false);
        project->AddStream({.id = 1, .classType = 0x10003, .tvSystem = 2, .duration = 20.0, .partFile = ""});
        segment = project->AddSegment(video, 1, 0.0, 20.0, 0.0);
        segment.SetStreamDuration(20.0);
    }
    std::vector<double> EntryPointTimes() {
        std::vector<double> times;
        for (uint32_t i = 0; i < movie.GetEntryPointCount(); ++i)
            times.push_back(movie.GetEntryPointAt(i).GetPgcRelativeTime());
        return times;
    }

    PGCEditor page;
    SegmentEditor segment;
};

TEST_F(MovieTrimTest, WithoutStreamDataTheRangeLiesOnThePALFrameGridAndLastsTheMinimumAtLeast) {
    UseStreamWithoutData();
    LinkMovieToPage();
    struct Row {
        double in, length;
        double start, play; // the segment afterwards
    };
    const Row rows[] = {
        {5.0, 0.1, 5.0, 0.4},    // out 5.1 lengthened to in + 0.4: 5.4
        {2.01, 3.0, 2.0, 3.0},   // both ends to the nearest frame
        {18.0, 10.0, 18.0, 2.0}, // out held at the stream's end
        {19.9, 1.0, 19.6, 0.4},  // no room after the in time: the in time moves back
        {-3.0, 4.0, 0.0, 4.0},   // before the start: from the start
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        segment.SetEsRelativeStart(0.0);
        segment.SetPgcRelativePlayTime(20.0);
        ASSERT_TRUE(StyleActions::TrimStyleMovie(movie, row.in, row.length));
        EXPECT_NEAR(segment.GetEsRelativeStart(), row.start, 1e-9);
        EXPECT_NEAR(segment.GetPgcRelativePlayTime(), row.play, 1e-9);
        bool userEdited = false;
        EXPECT_NEAR(MenuPGC::GetChapterThumbPosition(page, 1, userEdited), row.in < 0 ? 0.0 : row.in, 1e-9);
        EXPECT_TRUE(userEdited);
    }
}

TEST_F(MovieTrimTest, ChapterPointsOutsideTheRangeGoAndTheRestFollowTheNewStart) {
    UseStreamWithoutData();
    LinkMovieToPage();
    for (double time : {1.0, 2.0, 3.0, 4.5, 6.0}) movie.InsertEntryPointAtTime(time);
    ASSERT_TRUE(StyleActions::TrimStyleMovie(movie, 2.0, 3.0));
    // 1.0 and 2.0 lay before the new start, 6.0 after the end; 3.0 and 4.5 move back by 2.
    const std::vector<double> expected = {0.0, 1.0, 2.5};
    const std::vector<double> times = EntryPointTimes();
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 1e-9) << i;
}

TEST_F(MovieTrimTest, AMovieNoButtonLeadsToIsLeftAlone) {
    UseStreamWithoutData();
    movie.InsertEntryPointAtTime(8.0);
    EXPECT_FALSE(StyleActions::TrimStyleMovie(movie, 5.0, 2.0));
    EXPECT_EQ(segment.GetEsRelativeStart(), 0.0);
    EXPECT_EQ(segment.GetPgcRelativePlayTime(), 20.0);
    EXPECT_EQ(EntryPointTimes(), (std::vector<double>{0.0, 8.0}));
}

TEST_F(MovieTrimTest, ARangeThatFallsBackOntoItsOwnGOPFailsBeforeAnyChange) {
    MakeClip(30); // a GOP every 1.001 s
    segment = project->AddSegment(video, clip.id, 0.0, clip.duration, 0.0);
    segment.SetStreamDuration(clip.duration);
    project->editor.GetOverview().SetIsNTSC(true);
    LinkMovieToPage();
    ASSERT_GE(clip.gops.size(), 2u);
    ASSERT_NEAR(clip.gops[1], 1.001, 1e-3);
    // In 1.1 and out 1.2 both go to 1.001; so does 1.001 + 0.4004, nearer it than the next GOP.
    try {
        StyleActions::TrimStyleMovie(movie, 1.1, 0.1);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -43011);
        EXPECT_EQ(error.GetContext(), "Can't create any legal chapter point");
    }
    EXPECT_EQ(segment.GetEsRelativeStart(), 0.0);
    EXPECT_EQ(segment.GetPgcRelativePlayTime(), clip.duration);
    // A range of a GOP and more is cut on GOP starts.
    ASSERT_TRUE(StyleActions::TrimStyleMovie(movie, 1.1, 2.0));
    EXPECT_NEAR(segment.GetEsRelativeStart(), clip.gops[1], 1e-6);
    EXPECT_NEAR(segment.GetEsRelativeStart() + segment.GetPgcRelativePlayTime(), clip.gops[3], 1e-6);
}

TEST_F(MovieTrimTest, BadEditorsAndAMissingVideoSegmentRaiseTheirErrors) {
    UseStreamWithoutData();
    LinkMovieToPage();
    PGCEditor unbound;
    PGCEditor menu = page;
    PGCEditor bare = project->editor.GetPGCArray().Append();
    bare.SetDomainType(4);
    bare.InsertEntryPointAtTime(0.0);
    const struct {
        const char* what;
        std::function<void()> call;
        const char* outcome;
    } rows[] = {
        {"unbound movie", [&] { MovieTrim::TrimMovieToLegalTimes(unbound, 1, 0, 2, 20, 1, menu); },
         "KV_X DVer -37002"},
        {"menu as movie", [&] { MovieTrim::TrimMovieToLegalTimes(menu, 1, 0, 2, 20, 1, menu); },
         "KV_X DVer -37002"},
        {"movie as menu", [&] { MovieTrim::TrimMovieToLegalTimes(movie, 1, 0, 2, 20, 1, movie); },
         "KV_X DVer -37003"},
        {"no video", [&] { MovieTrim::TrimMovieToLegalTimes(bare, 1, 0, 2, 20, 1, menu); },
         "KV_X DVer -43001"},
        {"not in the menu", [&] { StyleActions::UpdateChapterThumbnail(bare, menu, 1.0); },
         "KV_X DVer -37010"},
        {"style trim of nothing", [&] { StyleActions::TrimStyleMovie(unbound, 1, 1); }, "KV_X DVer -37002"},
    };
    for (const auto& row : rows) EXPECT_EQ(mgrtest::Outcome(row.call), row.outcome) << row.what;
    // A NaN length keeps the present end.
    ASSERT_TRUE(StyleActions::TrimStyleMovie(movie, 4.0, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_NEAR(segment.GetEsRelativeStart(), 4.0, 1e-9);
    EXPECT_NEAR(segment.GetPgcRelativePlayTime(), 16.0, 1e-9);
}

} // namespace movie_trim_test
