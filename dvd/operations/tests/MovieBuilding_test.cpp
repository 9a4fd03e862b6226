// Movie building over an ffmpeg clip: the chapter kind a movie takes, where a second movie goes
// under each title policy, chapter points moved and shifted onto GOP starts ffprobe lists, audio
// tracks of a title set, languages, and the errors of chains without video.
#include "dvd/operations/engine/MovieBuilding.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/compilation/FirstPlay.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/operations/engine/PGCDeletion.h"
#include "dvd/operations/media/TrackContent.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/session/streams/LanguageTable.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/GOPClipSupport.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace movie_building_test {

using namespace MovieBuilding;

class MovieBuildingTest : public gopclip::MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        project->editor.GetPGCArray().Erase(0); // the fixture's chain: the tests build their own
        movie = PGCEditor();
        video = TrackEditor();
        MakeClip();
        ASSERT_EQ(clip.gops.size(), 10u);
        PaletteEntryEditor entry;
        project->editor.GetPalette().GetPaletteEntry().AddStreamEntry(entry, project->sfName,
                                                                      static_cast<int32_t>(clip.id));
        entries.push_back(entry);
    }
    void AddStreamChapter(double time, uint32_t kind) {
        BasicSessionFileMgr manager(project->editor, project->sfName, clip.id);
        DVDChapterPoint point;
        point.time = time;
        point.type = kind;
        manager.GetStream().AddChapterPoint(point);
    }
    PGCEditor Build() {
        PGCEditor built;
        BuildMovie(project->editor, entries, FileSpec(), Tickler(), built, false);
        return built;
    }
    std::vector<double> Chapters(PGCEditor& pgc) {
        std::vector<double> times;
        for (uint32_t i = 1; i < pgc.GetEntryPointCount(); ++i)
            times.push_back(pgc.GetEntryPointAt(i).GetPgcRelativeTime());
        return times;
    }

    std::vector<PaletteEntryEditor> entries;
};

TEST_F(MovieBuildingTest, AMovieTakesTheStreamsChapterPointsOfOneKind) {
    const std::vector<double>& g = clip.gops;
    AddStreamChapter(g[2], 2);
    AddStreamChapter(g[4], 1);
    AddStreamChapter(g[6], 1);
    PGCEditor first = Build();
    ASSERT_TRUE(first.IsValid());
    EXPECT_TRUE(first.IsTitle());
    EXPECT_TRUE(first.IsSelected());
    EXPECT_EQ(first.GetUserName(), "Movie 1");
    ASSERT_EQ(first.GetVideoTrack().GetSegmentCount(), 1u);
    EXPECT_DOUBLE_EQ(first.GetVideoTrack().GetSegmentAt(0).GetPgcRelativePlayTime(), clip.duration);
    const std::vector<double> kind1 = Chapters(first);
    ASSERT_EQ(kind1.size(), 2u);
    EXPECT_NEAR(kind1[0], g[4], 1e-6);
    EXPECT_NEAR(kind1[1], g[6], 1e-6);
    AddStreamChapter(g[8], 0);
    PGCEditor second = Build();
    const std::vector<double> kind0 = Chapters(second);
    ASSERT_EQ(kind0.size(), 1u);
    EXPECT_NEAR(kind0[0], g[8], 1e-6);
    // Navigation only: no chain.
    const uint32_t chains = project->editor.GetPGCArray().GetCount();
    PGCEditor none;
    BuildMovie(project->editor, entries, FileSpec(), Tickler(), none, true);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(project->editor.GetPGCArray().GetCount(), chains);
    std::vector<PaletteEntryEditor> empty;
    EXPECT_EQ(
        testsupport::Raised([&] { BuildMovie(project->editor, empty, FileSpec(), Tickler(), none, false); }),
        "KV_X DVer -43000");
}

// Each movie is named from the titles there are and the names they bear, and is the one selected
// title, also after a movie was deleted or renamed between two movies.
TEST_F(MovieBuildingTest, NamesAndSelectionFollowDeletedAndRenamedMovies) {
    PGCArray pgcs = project->editor.GetPGCArray();
    const auto names = [&] {
        std::string text;
        for (auto it = pgcs.TitleBegin(); !(it == pgcs.TitleEnd()); ++it) {
            PGCEditor title = *it;
            text += title.GetUserName() + (title.IsSelected() ? "* " : " ");
        }
        return text;
    };
    for (int i = 0; i < 3; ++i) Build();
    EXPECT_EQ(names(), "Movie 1 Movie 2 Movie 3* ");
    PGCDeletion::DeleteMovie(project->editor, 2);
    EXPECT_EQ(pgcs.CountTitlePGCs(), 2u);
    // Three titles with the new one, and "Movie 3" is free again.
    Build();
    EXPECT_EQ(names(), "Movie 1 Movie 2 Movie 3* ");
    pgcs.GetAt(0).SetUserName("Movie 4");
    PGCDeletion::DeleteMovie(project->editor, 1);
    // Three titles again, "Movie 3" and "Movie 4" taken.
    Build();
    EXPECT_EQ(names(), "Movie 4 Movie 3 Movie 5* ");
}

// A clip whose every picture starts a GOP, so that its stream can hold a chapter point per picture.
class ManyChapterMovieTest : public MovieBuildingTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        project->editor.GetPGCArray().Erase(0);
        movie = PGCEditor();
        video = TrackEditor();
        MakeClip(1);
        PaletteEntryEditor entry;
        project->editor.GetPalette().GetPaletteEntry().AddStreamEntry(entry, project->sfName,
                                                                      static_cast<int32_t>(clip.id));
        entries.push_back(entry);
    }
};

// A stream of 120 chapter points makes no movie of 121 chapters: the movie is refused, naming the
// stream and the count, before a chain is made.
TEST_F(ManyChapterMovieTest, AStreamOfMoreChaptersThanATitleHoldsMakesNoMovie) {
    ASSERT_GT(clip.gops.size(), 120u);
    for (size_t i = 1; i <= 120; ++i) AddStreamChapter(clip.gops[i], 2);
    const uint32_t chains = project->editor.GetPGCArray().GetCount();
    const auto refused = [&] { Build(); };
    EXPECT_EQ(testsupport::Raised(refused), "KV_X DVer -43018");
    const std::string text = mgrtest::Message(refused);
    EXPECT_NE(text.find("Maxium number of chapter points reached"), std::string::npos) << text;
    EXPECT_NE(text.find("would have 121 chapters"), std::string::npos) << text;
    EXPECT_EQ(project->editor.GetPGCArray().GetCount(), chains);
}

TEST_F(MovieBuildingTest, ASecondMovieGoesToTheFirstTitleSetOnlyUnderSubProjectType2) {
    for (uint32_t subProject : {2u, 0u}) {
        SCOPED_TRACE(subProject);
        project->editor.GetOverview().SetSubProjectType(static_cast<eSubProjectType>(subProject));
        while (project->editor.GetPGCArray().GetCount() != 0) project->editor.GetPGCArray().Erase(0);
        while (project->editor.GetVTSCount() != 0) project->editor.RemoveVTS(0);
        PGCEditor first = Build();
        PGCEditor second = Build();
        EXPECT_EQ(second.GetUserName(), "Movie 2");
        const std::string set = second.GetVtsIDReference();
        if (subProject == 2) {
            EXPECT_EQ(project->editor.GetVTSCount(), 1u);
            EXPECT_EQ(set, first.GetVtsIDReference());
            EXPECT_EQ(project->editor.GetTitleNumberInVTSOfPGC(set, second.GetName()), 2u);
        } else {
            EXPECT_EQ(project->editor.GetVTSCount(), 2u);
            EXPECT_EQ(set, project->editor.GetVTSAt(1).GetName());
            EXPECT_EQ(project->editor.GetTitleNumberInVTSOfPGC(set, second.GetName()), 1u);
        }
    }
}

TEST_F(MovieBuildingTest, SelectedChaptersShiftOntoGOPStartsTheLastFirst) {
    const std::vector<double>& g = clip.gops;
    PGCEditor pgc = Build();
    for (double t : {g[2], g[4], g[8]}) TrackContent::AddChapterPoint(pgc, t);
    pgc.GetEntryPointAt(1).SetSelected(true);
    pgc.GetEntryPointAt(2).SetSelected(true);
    double actual = 0.0;
    // Under half a frame of the GOP the first selected chapter stands on: nothing moves.
    EXPECT_FALSE(ShiftEntryPoints(pgc, 0.01, actual));
    EXPECT_NEAR(actual, 0.0, 1e-9);
    EXPECT_EQ(Chapters(pgc), (std::vector<double>{g[2], g[4], g[8]}));
    // 0.5 s asked: the legal amount is one GOP (0.5005 s); the unselected chapter stays.
    EXPECT_FALSE(ShiftEntryPoints(pgc, 0.5, actual));
    EXPECT_NEAR(actual, g[3] - g[2], 1e-6);
    std::vector<double> moved = Chapters(pgc);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_NEAR(moved[0], g[3], 1e-6);
    EXPECT_NEAR(moved[1], g[5], 1e-6);
    EXPECT_NEAR(moved[2], g[8], 1e-6);
    // A chapter that would land on the unselected one cannot follow.
    EXPECT_EQ(testsupport::Raised([&] { ShiftEntryPoints(pgc, g[8] - g[5], actual); }), "KV_X DVer -43013");
    // Nothing selected: the amount asked, true.
    pgc.SetAllEntryPointsSelected(false);
    EXPECT_TRUE(ShiftEntryPoints(pgc, 0.7, actual));
    EXPECT_DOUBLE_EQ(actual, 0.7);
    PGCEditor unbound;
    EXPECT_EQ(testsupport::Raised([&] { ShiftEntryPoints(unbound, 1.0, actual); }), "KV_X DVer -37002");
}

TEST_F(MovieBuildingTest, AShiftThatCannotMoveEveryChapterIsRolledBack) {
    const std::vector<double>& g = clip.gops;
    NodePtr undo(new AVTree(InternName("undo")));
    DREditor logged(project->root->AsMultiNode(), AVUndoAccessor(undo.Get()));
    PGCEditor pgc;
    BuildMovie(logged, entries, FileSpec(), Tickler(), pgc, false);
    {
        AVUndo::Action chapters(logged, 12);
        for (double t : {g[1], g[3], g[4], g[6]}) TrackContent::AddChapterPoint(pgc, t);
        chapters.Commit();
    }
    for (uint32_t i : {1u, 2u, 4u}) pgc.GetEntryPointAt(i).SetSelected(true);
    const std::vector<double> before = Chapters(pgc);
    // One GOP on: the last selected chapter moves, then the middle one finds the unselected one
    // where it should go and lands a GOP further.
    double actual = -1.0;
    EXPECT_EQ(testsupport::Raised([&] { ShiftEntryPoints(pgc, g[2] - g[1], actual); }), "KV_X DVer -43013");
    const std::vector<double> after = Chapters(pgc);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-9) << i;
    for (uint32_t i = 1; i < pgc.GetEntryPointCount(); ++i)
        EXPECT_EQ(pgc.GetEntryPointAt(i).GetSelected(), i != 3) << i;
}

TEST_F(MovieBuildingTest, AVideoCDStillPlaysTheNextStreamOnTheSecondVideoTrack) {
    // Two still pictures of a Video CD still, streams 5 and 6 of the clip's session file.
    project->AddStream({.id = 5, .classType = 0x20001, .tvSystem = 2, .duration = 3.0, .partFile = ""});
    project->AddStream({.id = 6, .classType = 0x20001, .tvSystem = 2, .duration = 3.0, .partFile = ""});
    PaletteEntryEditor still;
    project->editor.GetPalette().GetPaletteEntry().AddStreamEntry(still, project->sfName, 5);
    const std::vector<PaletteEntryEditor> stills{still};
    const struct {
        uint32_t projectType;
        uint32_t secondTrackSegments;
    } rows[] = {{2, 1}, {1, 0}, {0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.projectType);
        project->editor.SetProjectType(static_cast<eProjectType>(row.projectType));
        PGCEditor pgc;
        BuildMovie(project->editor, stills, FileSpec(), Tickler(), pgc, false);
        ASSERT_TRUE(pgc.IsValid());
        TrackEditor first = pgc.GetTrackOfType(1, 0);
        ASSERT_EQ(first.GetSegmentCount(), 1u);
        EXPECT_EQ(first.GetSegmentAt(0).GetStreamRef().GetStreamID(), 5u);
        if (row.secondTrackSegments == 0) {
            EXPECT_EQ(pgc.CountTracksOfType(1), 1u);
            continue;
        }
        ASSERT_EQ(pgc.CountTracksOfType(1), 2u);
        TrackEditor second = pgc.GetTrackOfType(1, 1);
        ASSERT_EQ(second.GetSegmentCount(), 1u);
        EXPECT_EQ(second.GetSegmentAt(0).GetStreamRef().GetStreamID(), 6u);
        // Adding the still again appends the pair after what each track plays.
        AddVideoToMovie(project->editor, first, stills);
        ASSERT_EQ(first.GetSegmentCount(), 2u);
        ASSERT_EQ(second.GetSegmentCount(), 2u);
        EXPECT_EQ(second.GetSegmentAt(1).GetStreamRef().GetStreamID(), 6u);
        EXPECT_DOUBLE_EQ(second.GetSegmentAt(1).GetPgcRelativeStartTime(), 3.0);
        EXPECT_EQ(pgc.CountTracksOfType(1), 2u);
    }
    // A video stream of a Video CD project has no second picture.
    PGCEditor movie;
    BuildMovie(project->editor, entries, FileSpec(), Tickler(), movie, false);
    EXPECT_EQ(movie.CountTracksOfType(1), 1u);
}

TEST_F(MovieBuildingTest, MovingAChapterTakesTheNearestFreeGOPStart) {
    const std::vector<double>& g = clip.gops;
    PGCEditor pgc = Build();
    TrackContent::AddChapterPoint(pgc, g[2]);
    TrackContent::AddChapterPoint(pgc, g[6]);
    EntryPointEditor point = pgc.GetEntryPointAt(1);
    double out = 0.0;
    EXPECT_FALSE(MoveEntryPoint(point, g[2] + 0.001, out)); // under half a frame
    EXPECT_DOUBLE_EQ(out, g[2]);
    EXPECT_TRUE(MoveEntryPoint(point, g[2], out));
    EXPECT_FALSE(MoveEntryPoint(point, g[6], out)); // occupied: the later free one
    EXPECT_NEAR(out, g[7], 1e-6);
    EXPECT_EQ(Chapters(pgc).size(), 2u);
    EXPECT_NEAR(Chapters(pgc)[1], g[7], 1e-6);
    SegmentEditor segment;
    EntryPointEditor start = pgc.GetEntryPointAt(0);
    EXPECT_TRUE(SegmentAtEntryPoint(pgc, start, segment).IsValid());
    PGCEditor bare = project->editor.GetPGCArray().Append();
    EXPECT_EQ(testsupport::Raised([&] { SegmentAtEntryPoint(bare, start, segment); }), "KV_X DVer -43006");
    try {
        SegmentAtEntryPoint(bare, start, segment);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetContext(), "Couldn't find a video track");
    }
}

TEST_F(MovieBuildingTest, AnAudioTrackGoesToEveryTitleOfTheTitleSetOnly) {
    // Two titles of one title set (sub-project type 2), then one of a title set of its own.
    project->editor.GetOverview().SetSubProjectType(static_cast<eSubProjectType>(2));
    PGCEditor first = Build();
    PGCEditor second = Build();
    project->editor.GetOverview().SetSubProjectType(static_cast<eSubProjectType>(0));
    PGCEditor apart = Build();
    ASSERT_EQ(first.GetVtsIDReference(), second.GetVtsIDReference());
    ASSERT_NE(first.GetVtsIDReference(), apart.GetVtsIDReference());
    const uint32_t before[] = {first.CountTracksOfType(2), second.CountTracksOfType(2),
                               apart.CountTracksOfType(2)};
    AddAudioTrackToPGC(second);
    EXPECT_EQ(first.CountTracksOfType(2), before[0] + 1);
    EXPECT_EQ(second.CountTracksOfType(2), before[1] + 1);
    EXPECT_EQ(apart.CountTracksOfType(2), before[2]);
    VTSEditor set = project->editor.GetVTSByName(first.GetVtsIDReference());
    EXPECT_EQ(set.GetTitleStreamAttributes().GetAudio().GetStreamCount(), before[0] + 1);
}

TEST_F(MovieBuildingTest, AudioTracksAndLanguagesFollowTheTitleSet) {
    PGCEditor pgc = Build();
    VTSEditor set = project->editor.GetVTSByName(pgc.GetVtsIDReference());
    ASSERT_TRUE(set.IsValid());
    AudioSPUAttributeEditor audio = set.GetTitleStreamAttributes().GetAudio();
    const uint32_t count = audio.GetStreamCount();
    const uint32_t tracks = pgc.CountTracksOfType(2);
    AddAudioTrackToPGC(pgc);
    EXPECT_EQ(audio.GetStreamCount(), count + 1);
    EXPECT_EQ(pgc.CountTracksOfType(2), tracks + 1);
    TrackEditor track = pgc.GetTrackOfType(2, tracks);
    SetAudioLanguageCode(pgc, track, LanguageTable::IndexOfCode(0x656E));
    uint32_t type = 0, code = 0, extension = 9;
    audio.GetStreamAttributes(track.GetLogicalSequence() - 1, type, code, extension);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(code, 0x656Eu);
    EXPECT_EQ(extension, 0u);
}

} // namespace movie_building_test

namespace movie_building_test {

// One chain through the group on a logged project: a movie from the imported clip, two chapters on
// free GOP starts, first play to it and an end action; each edit is one undo action, and undoing
// them gives back the chains and the manager's first-play reference as they were.
TEST_F(MovieBuildingTest, EveryEditOfAMovieChainIsOneUndoActionAndUndoRestoresTheTree) {
    NodePtr undo(new AVTree(InternName("undo")));
    DREditor logged(project->root->AsMultiNode(), AVUndoAccessor(undo.Get()));
    const auto text = [&] {
        std::ostringstream out;
        out << *logged.GetPGCArray().GetNode() << logged.GetVMG().GetBpIDFirstPlayReference();
        return out.str();
    };
    const auto lastAction = [&] { return logged.GetAccessor().GetLog().LastActionID(); };
    const std::string before = text();
    uint32_t actions = lastAction();
    PGCEditor built;
    BuildMovie(logged, entries, FileSpec(), Tickler(), built, false);
    EXPECT_EQ(lastAction(), ++actions);
    {
        AVUndo::Action chapters(logged, 12);
        for (double asked : {1.2, 3.4}) {
            double legal = 0.0;
            ASSERT_TRUE(FindLegalEntryPointTime(built, asked, legal));
            EXPECT_NEAR(legal, gopclip::Nearest(clip.gops, asked), 1e-6);
            TrackContent::AddChapterPoint(built, legal);
        }
        chapters.Commit();
    }
    EXPECT_EQ(lastAction(), ++actions);
    NavigationLinks::SetFirstPlay(logged, built);
    EXPECT_EQ(lastAction(), ++actions);
    EntryPointEditor start = built.GetEntryPointAt(0);
    NavigationLinks::SetEndAction(built, built, start);
    EXPECT_EQ(lastAction(), ++actions);
    PGCEditor target;
    GetFirstPlayTarget(logged, target);
    EXPECT_EQ(target.GetName(), built.GetName());
    EXPECT_EQ(built.GetEntryPointCount(), 3u);
    for (int i = 0; i < 4; ++i) logged.GetAccessor().Undo(project->root.Get(), false);
    EXPECT_EQ(text(), before);
}

} // namespace movie_building_test
