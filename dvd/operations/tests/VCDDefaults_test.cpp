// (S)VCD program-chain queries on chains built in the test: menus and slideshows with video, slides
// under the audio, slide counts and times; the dummy movie of a disc without a movie.
#include "dvd/operations/compilation/VCDDefaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"

namespace {

// A project with one chain of the domain; video segments start at the given times (each lasting to
// the next, the last 5 s), one audio segment [0, audioEnd) when audioEnd > 0.
struct QueryChain {
    roottest::Project project;
    PGCEditor pgc;
    QueryChain(int32_t domain, bool slideshow, const std::vector<double>& starts, double audioEnd,
               double userPlayTime = 0.0) {
        roottest::EnsurePrototypes();
        project.editor.BindSchema(8);
        pgc = project.editor.GetPGCArray().Append();
        pgc.SetDomainType(domain);
        if (slideshow) {
            AVTree* node = FieldKey::Locate(DravelCore::PGCKeys::slideshow, pgc.AsTree());
            FieldKey::Set<bool>(DravelCore::SlideshowKeys::isSlideshow, *node, true);
        }
        pgc.SetUserPlayTime(userPlayTime);
        TrackEditor video = pgc.InsertTrackOfType(1, true);
        for (size_t i = 0; i < starts.size(); ++i) {
            SegmentEditor s = video.AppendSegment();
            s.SetPgcRelativeStartTime(starts[i]);
            s.SetPgcRelativePlayTime(i + 1 < starts.size() ? starts[i + 1] - starts[i] : 5.0);
        }
        TrackEditor audio = pgc.InsertTrackOfType(2, true);
        if (audioEnd > 0) {
            SegmentEditor s = audio.AppendSegment();
            s.SetPgcRelativeStartTime(0.0);
            s.SetPgcRelativePlayTime(audioEnd);
        }
    }
};

TEST(VCDQueries, MenusAndSlideshowsWithVideo) {
    const struct {
        const char* name;
        int32_t domain;
        bool slideshow;
        std::vector<double> starts;
        double audioEnd;
        bool withVideo, audio, silent;
    } rows[] = {
        {"VTSM menu", 3, false, {0.0}, 0.0, true, false, false},
        {"VTSM menu without video", 3, false, {}, 4.0, false, true, false},
        {"VMGM menu", 2, false, {0.0}, 0.0, false, false, false},
        {"slideshow title", 4, true, {0.0, 5.0}, 0.0, true, false, true},
        {"slideshow title with audio", 4, true, {0.0, 5.0}, 3.0, true, true, false},
        {"motion title", 4, false, {0.0}, 2.0, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QueryChain c(row.domain, row.slideshow, row.starts, row.audioEnd);
        EXPECT_EQ(HasVideoMenuOrSlideshow(c.pgc), row.withVideo);
        EXPECT_EQ(HasAudioSegments(c.pgc), row.audio);
        EXPECT_EQ(IsSilentSlideshow(c.pgc), row.silent);
    }
}

TEST(VCDQueries, SlidesUnderTheAudio) {
    const struct {
        bool slideshow;
        std::vector<double> starts;
        double audioEnd;
        uint32_t count;
    } rows[] = {
        {true, {0, 5, 10, 15}, 12.0, 3}, {true, {0, 5, 10, 15}, 10.0, 3},  {true, {0, 5, 10, 15}, 100.0, 4},
        {true, {0, 5, 10, 15}, 0.0, 0},  {false, {0, 5, 10, 15}, 12.0, 0}, {true, {1, 5}, 0.5, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.audioEnd);
        QueryChain c(4, row.slideshow, row.starts, row.audioEnd);
        EXPECT_EQ(CountSlidesUnderAudio(c.pgc), row.count);
    }
}

TEST(VCDQueries, SlideCountsAndTimes) {
    QueryChain show(4, true, {0, 4, 8, 12}, 0.0, 20.0);
    EXPECT_EQ(GetSlideCount(show.pgc), 4u);
    EXPECT_DOUBLE_EQ(GetAverageSlideTime(show.pgc), 5.0);
    QueryChain movie(4, false, {0, 4}, 0.0, 20.0);
    EXPECT_EQ(GetSlideCount(movie.pgc), 0u);
    EXPECT_DOUBLE_EQ(GetAverageSlideTime(movie.pgc), 0.0);
    QueryChain empty(4, true, {}, 0.0, 20.0);
    EXPECT_DOUBLE_EQ(GetAverageSlideTime(empty.pgc), 0.0);
}

// Compliance; a VideoCD with a title of motion video gets no dummy movie, and without the engine's
// default-menu builder installed no default menu either.
TEST(VCDQueries, ComplianceAndAProjectWithAMovieKeepsItsChains) {
    QueryChain c(4, false, {0.0}, 0.0);
    c.project.editor.GetSVCD().SetVCDCompliance(false);
    EXPECT_FALSE(IsVCDCompliant(c.project.editor));
    c.project.editor.GetSVCD().SetVCDCompliance(true);
    EXPECT_TRUE(IsVCDCompliant(c.project.editor));
    c.project.editor.SetProjectType(static_cast<eProjectType>(2));
    const uint32_t chains = c.project.editor.GetPGCCount();
    MakeDefaultVCDMenu(c.project.editor);
    MakeDefaultVCDMovie(c.project.editor);
    EXPECT_EQ(c.project.editor.GetPGCCount(), chains);
}

} // namespace

namespace {

// A project file in T:\proj with a "Sources" folder beside it; one title chain of the kind asked.
class VCDDummyMovie : public mgrtest::SessionMgrTest {
protected:
    void SetUp() override {
        SessionMgrTest::SetUp();
        MakeHostFile("proj/Sources/readme.txt", "sources");
    }
    PGCEditor Title(bool slideshow) {
        PGCEditor pgc = project->editor.GetPGCArray().Append();
        pgc.SetDomainType(4);
        if (slideshow) {
            AVTree* node = FieldKey::Locate(DravelCore::PGCKeys::slideshow, pgc.AsTree());
            FieldKey::Set<bool>(DravelCore::SlideshowKeys::isSlideshow, *node, true);
        }
        SegmentEditor segment = pgc.InsertTrackOfType(1, true).AppendSegment();
        segment.SetPgcRelativePlayTime(5.0);
        return pgc;
    }
    std::string Probe(const std::filesystem::path& file) {
        return outsidetool::Run(
            "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height "
            "-of csv=p=0 '" +
            file.string() + "' 2>&1");
    }
};

// A VideoCD or Super VideoCD whose only title is a slideshow gets a dummy movie: a black still of the
// kind's size (ffprobe reads it) as the whole video of a new title chain marked as the dummy movie.
// A title with motion video, or a DVD project, gets nothing.
TEST_F(VCDDummyMovie, ASlideshowOnlyDiscGetsADummyMovie) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is missing";
    const struct {
        uint32_t type;
        bool slideshow;
        const char* probed; // empty: no dummy movie
    } rows[] = {
        {2, true, "mpeg1video,352,240"},
        {1, true, "mpeg2video,480,480"},
        {2, false, ""},
        {0, true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + (row.slideshow ? " slideshow" : " movie"));
        TearDown();
        SetUp();
        project->editor.SetProjectType(static_cast<eProjectType>(row.type));
        project->editor.GetOverview().SetIsNTSC(true);
        Title(row.slideshow);
        const uint32_t chains = project->editor.GetPGCCount();
        MakeDefaultVCDMovie(project->editor);
        const std::filesystem::path file = Host() / "proj" / "Sources" / "Video" / "defaultVCDDummyMovie.m2v";
        if (row.probed[0] == 0) {
            EXPECT_EQ(project->editor.GetPGCCount(), chains);
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        ASSERT_EQ(project->editor.GetPGCCount(), chains + 1);
        const std::string probed = Probe(file);
        EXPECT_EQ(probed.rfind(row.probed, 0), 0u) << probed; // codec, width, height first
        PGCEditor dummy = project->editor.GetPGCAt(chains);
        EXPECT_TRUE(dummy.GetIsDummyMovie());
        EXPECT_TRUE(dummy.GetUseGlobalPalette());
        EXPECT_TRUE(dummy.IsTitle());
        ASSERT_EQ(dummy.GetVideoTrack().GetSegmentCount(), 1u);
        SegmentEditor segment = dummy.GetVideoTrack().GetFirstSegment();
        EXPECT_EQ(static_cast<uint32_t>(segment.GetStreamClassType()), 0x20009u);
        BasicSessionFileMgr manager(project->editor, segment.GetStreamRef().GetSFRef(),
                                    uint32_t(segment.GetStreamRef().GetStreamID()));
        EXPECT_EQ(manager.GetStream().GetStreamClassType(), 0x20009u);
    }
}

} // namespace
