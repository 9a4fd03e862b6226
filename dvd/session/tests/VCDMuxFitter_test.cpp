// The (S)VCD multiplex fit check over ffmpeg-made titles: the smallest buffer allowance that fits,
// the transcoding mark when none does, and the formatter multiplexing with the allowance found.
#include "dvd/session/compilation/VCDMuxFitter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/session/compilation/ParamViolations.h"
#include "dvd/session/engine/TranscodePass.h"
#include "dvd/session/streams/Transcode.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// Payload bytes of one sector as the disc formats' packet headers leave them.
struct PayloadRow {
    bool svcd, video, first, flag;
    uint32_t bytes;
};
constexpr PayloadRow kPayloadRows[] = {
    {true, true, true, false, 2288},    {true, true, false, true, 2291},   {true, true, false, false, 2301},
    {true, false, true, true, 2293},    {true, false, false, true, 2296},  {false, true, true, false, 2294},
    {false, true, false, true, 2296},   {false, true, false, false, 2304}, {false, false, true, true, 2279},
    {false, false, false, false, 2279},
};

TEST(VCDMuxFitter, PayloadBytesBySectorKind) {
    for (const PayloadRow& row : kPayloadRows)
        EXPECT_EQ(VCDMuxFitter::PayloadBytes(row.svcd, row.video, row.first, row.flag), row.bytes)
            << "svcd " << row.svcd << " video " << row.video << " first " << row.first << " flag "
            << row.flag;
}

// One title source: ffmpeg's inputs and output options and the disc kind it is built for.
struct FitSource {
    const char* name;
    std::string ffmpeg;
    bool svcd;
};

// A regular VideoCD title, and the same picture as I-pictures at the finest quantiser (about 4 Mbit/s,
// far beyond what 75 sectors a second carry, whatever the buffer).
const FitSource kFitVcd = {
    "fitvcd.mpg",
    "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t 3 -threads 1 "
    "-c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 -g 18 -c:a mp2 -b:a 224k -ar 44100 -ac 2 "
    "-f vcd",
    false};
// Noisy pictures at a fine quantiser with 3-second groups: the rate fits, but the first I-picture
// needs more than the VideoCD's video buffer.
const FitSource kFitNoisy = {
    "fitnoisy.mpg",
    "-f lavfi -i testsrc=size=352x240:rate=30000/1001,noise=alls=60 -f lavfi -i sine=sample_rate=44100 -t 3 "
    "-threads 1 -c:v mpeg1video -g 90 -qmin 2 -qmax 2 -c:a mp2 -b:a 224k -ar 44100 -ac 2 -f vcd",
    false};
const FitSource kFitSvcd = {
    "fitsvcd.mpg",
    "-f lavfi -i testsrc=size=480x480:rate=30000/1001 -f lavfi -i "
    "sine=sample_rate=44100 -t 3 -threads 1 -target ntsc-svcd -scan_offset 0 -slices 1",
    true};
const FitSource kFitTooFast = {
    "fittoofast.mpg",
    "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t 2 -threads 1 "
    "-c:v mpeg1video -g 1 -qmin 1 -qmax 1 -c:a mp2 -b:a 224k -ar 44100 -ac 2 "
    "-f vcd",
    false};

class VCDMuxFitterTest : public mgrtest::SessionMgrTest {
protected:
    // A title chain of the source's video and audio in a project of its disc kind.
    void MakeTitle(const FitSource& source, double seconds) {
        EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
        // Several tests build on one source: ffmpeg makes each once a test run.
        int status = 0;
        const std::string path = (Host() / "proj" / source.name).string();
        outsidetool::MadeOnce("ffmpeg -nostdin -loglevel error -y " + source.ffmpeg, path, &status);
        ASSERT_EQ(status, 0) << "ffmpeg could not make " << source.name;
        BasicSessionFileMgr manager(project->editor, project->sfName);
        std::vector<DVDStream> imported;
        manager.GetSession().ImportFile(FileSpec("T:\\proj\\" + std::string(source.name)), 6, 0, imported,
                                        Tickler());
        ASSERT_EQ(imported.size(), 2u);
        made.insert(made.end(), imported.begin(), imported.end());
        // The video's encoder parameters, where a transcoding mark stores its target bit rate.
        Stream::StreamFileEditor file;
        manager.GetSession().GetSessionFile().FindStreamFileByID(imported[0].GetUniqueID(), file);
        Stream::MPVEPARAMEditor params;
        file.GetMPEGVideoParams(params).SetMeanBitRate(0);
        manager.GetSession().Save();
        project->editor.SetProjectType(static_cast<eProjectType>(source.svcd ? 1u : 2u));
        pgc = project->editor.GetPGCArray().Append();
        pgc.SetDomainType(4);
        pgc.SetUserPlayTime(seconds);
        AddSegment(pgc.InsertTrackOfType(1, true), imported[0].GetUniqueID(), seconds, 0x10001);
        AddSegment(pgc.InsertTrackOfType(2, true), imported[1].GetUniqueID(), seconds, 0x30003);
    }
    void AddSegment(TrackEditor track, uint32_t id, double seconds, uint32_t streamClass) {
        SegmentEditor segment = track.AppendSegment();
        segment.GetStreamRef().SetSFRef(project->sfName);
        segment.GetStreamRef().SetStreamID(id);
        segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(streamClass));
        segment.SetEsRelativeStart(0.0);
        segment.SetPgcRelativeStartTime(0.0);
        segment.SetPgcRelativePlayTime(seconds);
    }
    // The transcoding mark for the project's kind of the video of the title made `title`-th and its
    // target bit rate (0 unmarked).
    std::pair<bool, uint32_t> VideoMark(size_t title = 0) {
        BasicSessionFileMgr manager(project->editor, project->sfName, made[2 * title].GetUniqueID());
        DVDStream& stream = manager.GetStream();
        return {Transcode::IsForcedForProject(project->editor, stream),
                Transcode::GetTargetBitRate(project->editor, stream)};
    }
    // Whether one simulation with the allowance fits.
    bool FitsWith(uint32_t allowance) {
        VCDMuxFitter fitter;
        fitter.SetBufferAllowance(allowance);
        EXPECT_TRUE(fitter.Prepare(project->editor, pgc));
        return fitter.Simulate(project->editor, pgc, Tickler());
    }

    std::vector<DVDStream> made;
    PGCEditor pgc;
};

// A regular title fits: the search answers the smallest allowance (one step less does not fit),
// and nothing is marked; the largest allowance's single check marks nothing either.
TEST_F(VCDMuxFitterTest, SearchFindsTheSmallestFittingAllowance) {
    for (const FitSource* source : {&kFitVcd, &kFitNoisy, &kFitSvcd}) {
        SCOPED_TRACE(source->name);
        TearDown();
        SetUp();
        made.clear();
        MakeTitle(*source, 3.0);
        VCDMuxFitter fitter;
        const uint32_t found = fitter.FindBufferAllowance(project->editor, pgc, Tickler());
        EXPECT_EQ(found % 1024, 0u);
        EXPECT_LT(found, source->svcd ? 65536u : 188416u);
        EXPECT_EQ(fitter.GetBufferAllowance(), found);
        EXPECT_TRUE(FitsWith(found));
        if (source == &kFitNoisy) {
            EXPECT_GT(found, 0u);
        }
        if (found > 0) {
            EXPECT_FALSE(FitsWith(found - 1024));
        }
        EXPECT_EQ(VideoMark(), std::make_pair(false, 0u));

        VCDMuxFitter check;
        check.CheckOrTranscode(project->editor, pgc, Tickler());
        EXPECT_EQ(check.GetBufferAllowance(), source->svcd ? 65536u : 188416u);
        EXPECT_EQ(VideoMark(), std::make_pair(false, 0u));
    }
}

// A VideoCD title at over three times the rate fits with no allowance: the search answers 0 and marks
// the video for transcoding at 1,100,000 bits per second; the single check does the same.
TEST_F(VCDMuxFitterTest, NothingFitsMarksTheVideoForTranscoding) {
    MakeTitle(kFitTooFast, 2.0);
    EXPECT_FALSE(FitsWith(188416));
    VCDMuxFitter fitter;
    EXPECT_EQ(fitter.FindBufferAllowance(project->editor, pgc, Tickler()), 0u);
    EXPECT_EQ(fitter.GetBufferAllowance(), 0u);
    EXPECT_EQ(VideoMark(), std::make_pair(true, 1100000u));

    // Preparing a check clears the mark; the single check sets it again.
    VCDMuxFitter check;
    EXPECT_TRUE(check.Prepare(project->editor, pgc));
    EXPECT_FALSE(VideoMark().first);
    check.CheckOrTranscode(project->editor, pgc, Tickler());
    EXPECT_EQ(check.GetBufferAllowance(), 0u);
    EXPECT_EQ(VideoMark(), std::make_pair(true, 1100000u));
}

// The transcode pass runs the fit check only over a chain whose video breaks no rule. A compliant
// title that fits: the check runs (its set-up clears an earlier mark, and nothing is marked again).
// Once its video breaks a rule (a missing system header) the check does not run and the mark stays.
// A title at over 100 Mbit/s breaks the rate rule: the check that would mark it is not run.
TEST_F(VCDMuxFitterTest, ThePassChecksOnlyACompliantChain) {
    MakeTitle(kFitVcd, 3.0);
    // ffmpeg's stream declares a picture aspect that only a disc without strict compliance takes.
    project->editor.GetSVCD().SetVCDCompliance(false);
    SourceMedia::ParamViolationSet none;
    ASSERT_EQ(CountParamViolations(project->editor, pgc, none), 0u);
    SegmentEditor video = pgc.GetVideoTrack().GetFirstSegment();
    ASSERT_TRUE(Transcode::MarkSegment(project->editor, video, 900000));
    TranscodePass::CheckVCDMultiplexing(project->editor, pgc, Tickler());
    EXPECT_EQ(VideoMark(), std::make_pair(false, 0u));

    {
        BasicSessionFileMgr manager(project->editor, project->sfName, made[0].GetUniqueID());
        manager.GetStream().GetStreamInfo().SetMissingSysHdr(true);
        manager.GetSession().Save();
    }
    SourceMedia::ParamViolationSet found;
    EXPECT_EQ(CountParamViolations(project->editor, pgc, found), 1u);
    ASSERT_NE(found.Find(-26562), nullptr);
    EXPECT_EQ(found.Find(-26562)->flag, 1);
    ASSERT_TRUE(Transcode::MarkSegment(project->editor, video, 900000));
    TranscodePass::CheckVCDMultiplexing(project->editor, pgc, Tickler());
    EXPECT_EQ(VideoMark(), std::make_pair(true, 900000u));
}

TEST_F(VCDMuxFitterTest, ThePassLeavesATitleThatBreaksTheRateRule) {
    MakeTitle(kFitTooFast, 2.0);
    SourceMedia::ParamViolationSet found;
    EXPECT_GT(CountParamViolations(project->editor, pgc, found), 0u);
    EXPECT_NE(found.Find(-26559), nullptr); // over 1,151,600 bit/s
    TranscodePass::CheckVCDMultiplexing(project->editor, pgc, Tickler());
    EXPECT_EQ(VideoMark(), std::make_pair(false, 0u));
}

// A first video segment that is no video stream ends the search at once: the current allowance,
// nothing marked.
TEST_F(VCDMuxFitterTest, FirstVideoSegmentNotVideoEndsTheSearch) {
    MakeTitle(kFitVcd, 3.0);
    pgc.GetVideoTrack().GetFirstSegment().GetStreamRef().SetStreamID(made[1].GetUniqueID());
    VCDMuxFitter fitter;
    fitter.SetBufferAllowance(3072);
    EXPECT_EQ(fitter.FindBufferAllowance(project->editor, pgc, Tickler()), 3072u);
    BasicSessionFileMgr manager(project->editor, project->sfName, made[1].GetUniqueID());
    EXPECT_FALSE(Transcode::IsForcedForProject(project->editor, manager.GetStream()));
}

// The audio bit rate: the first audio stream's at 44.1 kHz Layer II; 0 for a chain without audio.
TEST_F(VCDMuxFitterTest, AudioBitRateOfTheFirstAudioStream) {
    MakeTitle(kFitVcd, 3.0);
    VCDMuxFitter fitter;
    EXPECT_EQ(fitter.GetAudioBitRate(project->editor, pgc), 224000u);
    PGCEditor silent = project->editor.GetPGCArray().Append();
    AddSegment(silent.InsertTrackOfType(1, true), made[0].GetUniqueID(), 3.0, 0x10001);
    EXPECT_EQ(fitter.GetAudioBitRate(project->editor, silent), 0u);
    // Video alone is simulated without audio and fits too.
    EXPECT_EQ(fitter.FindBufferAllowance(project->editor, silent, Tickler()), 0u);
    EXPECT_TRUE(fitter.Prepare(project->editor, silent));
    EXPECT_TRUE(fitter.Simulate(project->editor, silent, Tickler()));
}

// The formatter multiplexes a fitting title with the allowance the search finds, and refuses a
// title too fast for the sector rate with -50000 after marking its video.
TEST_F(VCDMuxFitterTest, FormatterMultiplexesWithTheAllowanceFound) {
    MakeTitle(kFitNoisy, 3.0);
    const uint32_t expected = VCDMuxFitter().FindBufferAllowance(project->editor, pgc, Tickler());
    EXPECT_GT(expected, 0u);
    SVCDVolumePlan plan(project->editor);
    CSVCDFormatter formatter(&plan);
    formatter.bufferAllowance = 4096; // a stale value is replaced
    EXPECT_EQ(formatter.BuildTracks(), 0);
    EXPECT_EQ(formatter.Multiplex(Tickler()), 0);
    EXPECT_EQ(formatter.bufferAllowance, expected);
    EXPECT_GT(formatter.sectorPlans[0].size(), 0u);
}

TEST_F(VCDMuxFitterTest, FormatterRefusesATitleTooFastForTheSectorRate) {
    MakeTitle(kFitTooFast, 2.0);
    SVCDVolumePlan plan(project->editor);
    CSVCDFormatter formatter(&plan);
    EXPECT_TRUE(formatter.BuildTracks() == 0);
    int32_t code = 0;
    try {
        (void)formatter.Multiplex(Tickler());
    } catch (const KV_X& error) {
        code = error.GetError();
    }
    EXPECT_EQ(code, -50000);
    EXPECT_EQ(formatter.bufferAllowance, 0u);
    EXPECT_EQ(VideoMark(), std::make_pair(true, 1100000u));
}

// Two titles too fast for the sector rate: both are planned, one -50000 comes after the last, and both
// chains are marked for transcoding. The fit check's VideoCD rate holds against the project's video
// rate (4,000,000 by default, a DVD's); the 224 kbit/s audio, above the project's 128 kbit/s, is
// marked too, which only the formatter does (the fit check marks video alone).
TEST_F(VCDMuxFitterTest, TwoFailingTitlesOneRefusalAfterTheLastBothMarked) {
    const FitSource second = {"fittoofast2.mpg", kFitTooFast.ffmpeg, false};
    MakeTitle(kFitTooFast, 2.0);
    MakeTitle(second, 2.0);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(project->editor.GetTranscodeParams().GetMeanBitrate(), 4000000u);
    project->editor.GetTranscodeParams().SetAudioBitRate(128000);
    SVCDVolumePlan plan(project->editor);
    CSVCDFormatter formatter(&plan);
    EXPECT_EQ(formatter.BuildTracks(), 0);
    int32_t code = 0;
    int32_t raised = 0;
    try {
        (void)formatter.Multiplex(Tickler());
    } catch (const KV_X& error) {
        code = error.GetError();
        ++raised;
    }
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(code, -50000);
    ASSERT_EQ(formatter.sectorPlans.size(), 2u);
    auto tracks = project->editor.GetSVCD().GetSVCDTracks();
    for (uint32_t j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        EXPECT_GT(formatter.sectorPlans[j].size(), 0u);
        EXPECT_EQ(tracks.GetAt(j).GetNoOfSectors(), formatter.sectorPlans[j].size());
        EXPECT_EQ(VideoMark(j), std::make_pair(true, 1100000u));
        BasicSessionFileMgr manager(project->editor, project->sfName, made[2 * j + 1].GetUniqueID());
        EXPECT_TRUE(Transcode::IsForcedForProject(project->editor, manager.GetStream()));
    }
}

} // namespace

// ffmpeg's VideoCD streams as imported: the stored aspect is the sequence header's
// aspect_ratio_information less one. Without -aspect ffmpeg declares square pels (code 1, stored 0,
// a 22:15 picture at 352x240), which a strictly compliant VideoCD rightly refuses as not 4:3; the
// 4:3 pel codes of 525 and 625 lines (12 and 8, stored 11 and 7) pass, and without strict compliance
// the override accepts any aspect.
TEST_F(VCDMuxFitterTest, ImportedVideoCDAspectAgainstTheRule) {
    const std::string ntsc = "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i "
                             "sine=sample_rate=44100 -t 1 -threads 1 -target ntsc-vcd";
    const std::string pal = "-f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i "
                            "sine=sample_rate=44100 -t 1 -threads 1 -target pal-vcd";
    struct Row {
        FitSource source;
        bool compliant;
        uint32_t storedAspect;
        bool refused;
    };
    const Row rows[] = {
        {{"sqntsc.mpg", ntsc, false}, true, 0, true},
        {{"sqntsc2.mpg", ntsc, false}, false, 0, false},
        {{"ntsc43.mpg", ntsc + " -aspect 4:3", false}, true, 11, false},
        {{"pal43.mpg", pal + " -aspect 4:3", false}, true, 7, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.source.name);
        MakeTitle(row.source, 1.0);
        project->editor.GetSVCD().SetVCDCompliance(row.compliant);
        BasicSessionFileMgr manager(project->editor, project->sfName, made[2 * i].GetUniqueID());
        DVDStream& video = manager.GetStream();
        EXPECT_EQ(static_cast<uint32_t>(video.GetStreamInfo().GetAspectRatio()), row.storedAspect);
        SourceMedia::ParamViolationSet found;
        CollectParamViolations(project->editor, video, found);
        const auto* aspect = found.Find(-26557);
        EXPECT_EQ(aspect != nullptr, row.refused);
        if (aspect != nullptr) {
            EXPECT_EQ(aspect->flag, 1);
        }
    }
}
