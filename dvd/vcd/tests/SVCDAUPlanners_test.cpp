// The (S)VCD access-unit planners on session files imported from ffmpeg-made VideoCD and Super
// VideoCD sources: the pictures and frames they plan against what ffprobe reads from the same files,
// the play times they write back, and what bad segments do.
#include "dvd/vcd/plan/SVCDAUPlanners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"

namespace {

constexpr int64_t kAUTestNTSCFrame = 900900;

// One packet as ffprobe lists it: size and whether it is a key frame.
struct ProbedPacket {
    uint32_t size = 0;
    bool key = false;
};

// The packets of the file's first stream of the kind ("v" or "a"), in decode order.
std::vector<ProbedPacket> ProbePackets(const std::string& path, const char* kind) {
    std::istringstream lines(outsidetool::Run(std::string("ffprobe -v error -select_streams ") + kind +
                                              ":0 -show_entries packet=size,flags -of csv=p=0 '" + path +
                                              "'"));
    std::vector<ProbedPacket> packets;
    for (std::string line; std::getline(lines, line);) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        packets.push_back(
            {uint32_t(std::stoul(line.substr(0, comma))), line.find('K', comma) != std::string::npos});
    }
    return packets;
}

// Picture types of the video in display order as ffprobe decodes it.
std::string ProbeFrameTypes(const std::string& path) {
    std::istringstream lines(outsidetool::Run("ffprobe -v error -select_streams v:0 -show_entries "
                                              "frame=pict_type -of csv=p=0 '" +
                                              path + "'"));
    std::string types;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) types += line[0];
    return types;
}

class SVCDAUPlannerTest : public mgrtest::SessionMgrTest {
protected:
    // ffmpeg makes T:\proj\<name> (a short NTSC test picture and tone) with `target` options; the
    // program stream is imported. The made streams: video first, then audio.
    std::vector<DVDStream> MakeSource(const std::string& name, const std::string& target, double seconds) {
        EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
        EXPECT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is missing";
        int status = 0;
        outsidetool::Run(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=352x240:rate=30000/1001 "
            "-f lavfi -i sine=frequency=440:sample_rate=44100 -t " +
                std::to_string(seconds) + " -threads 1 " + target + " '" + HostPath(name) +
                "' >/dev/null 2>&1",
            &status);
        EXPECT_EQ(status, 0) << "ffmpeg could not make " << name;
        BasicSessionFileMgr manager(project->editor, project->sfName);
        std::vector<DVDStream> made;
        manager.GetSession().ImportFile(FileSpec("T:\\proj\\" + name), 6, 0, made, Tickler());
        return made;
    }
    std::string HostPath(const std::string& name) const { return (Host() / "proj" / name).string(); }

    // A title chain with a video and an audio track.
    void MakeChain(double userPlayTime) {
        pgc = project->editor.GetPGCArray().Append();
        pgc.SetDomainType(4);
        pgc.SetUserPlayTime(userPlayTime);
        video = pgc.InsertTrackOfType(1, true);
        audio = pgc.InsertTrackOfType(2, true);
        svcdTrack = project->editor.GetSVCD().GetSVCDTracks().Append();
        avTrack = svcdTrack.GetAVTracks().Append();
    }
    SegmentEditor AddSegment(TrackEditor& track, uint32_t streamID, double start, double playTime,
                             double esStart = 0.0) {
        return project->AddSegment(track, streamID, start, playTime, esStart);
    }
    void SetProjectType(uint32_t type) { project->editor.SetProjectType(static_cast<eProjectType>(type)); }
    std::vector<uint32_t> StreamBytes() {
        std::vector<uint32_t> bytes;
        for (uint32_t i = 0; i < avTrack.GetEStreamCount(); ++i)
            bytes.push_back(avTrack.GetEStreamAt(i).GetStreamBytes());
        return bytes;
    }
    void TearDown() override {
        avTrack = AVTrackEditor();
        svcdTrack = SVCDTrackEditor();
        video = TrackEditor();
        audio = TrackEditor();
        pgc = PGCEditor();
        SessionMgrTest::TearDown();
    }

    PGCEditor pgc;
    TrackEditor video;
    TrackEditor audio;
    SVCDTrackEditor svcdTrack;
    AVTrackEditor avTrack;
};

// The pictures in decode order with the I-pictures where ffprobe has its key frames, each at the
// size ffprobe gives its packet (+18 for MPEG-2 I-pictures); ffprobe's frame count and types.
TEST_F(SVCDAUPlannerTest, MotionPicturesMatchTheSourceForBothKinds) {
    const struct {
        const char* name;
        const char* target;
        uint32_t projectType;
        uint32_t iExtra;
    } rows[] = {
        {"vcd.mpg", "-target ntsc-vcd -slices 1 -bf 2", 2, 0},
        {"svcd.mpg", "-target ntsc-svcd -slices 1 -bf 2", 1, kSVCDScanInfoBytes},
    };
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!first) { // each row starts with a fresh project
            avTrack = AVTrackEditor();
            svcdTrack = SVCDTrackEditor();
            video = audio = TrackEditor();
            pgc = PGCEditor();
            project = std::make_unique<mgrtest::MgrProject>();
        }
        first = false;
        const std::vector<DVDStream> made = MakeSource(row.name, row.target, 2.0);
        ASSERT_EQ(made.size(), 2u);
        SetProjectType(row.projectType);
        MakeChain(2.0);
        AddSegment(video, made[0].GetUniqueID(), 0.0, 2.0);

        AUListRegistry lists;
        uint32_t index = 0;
        SVCDVideoAUPlanner(project->editor).PlanMotion(lists, index, video, avTrack, 0);
        EXPECT_EQ(index, 1u);
        const auto& list = AUListAs<VideoAUList>(lists.Find(kStreamVideo, 0));
        EXPECT_EQ(list.IsVCD(), row.projectType == 2);
        EXPECT_EQ(list.TotalDuration(), 60 * kAUTestNTSCFrame);

        const std::vector<ProbedPacket> packets = ProbePackets(HostPath(row.name), "v");
        const std::string frames = ProbeFrameTypes(HostPath(row.name));
        ASSERT_EQ(packets.size(), 60u);
        ASSERT_EQ(frames.size(), 60u);
        ASSERT_EQ(list.Count(), 60u);
        uint64_t sourceBytes = 0;
        std::string types;
        uint32_t i = 0;
        for (AUList::Iterator it = list.Begin(); !it.AtEnd(); ++it, ++i) {
            const bool intra = it->PictureType() == 1;
            types += " IPB"[it->PictureType()];
            EXPECT_EQ(intra, packets[i].key) << "picture " << i;
            EXPECT_EQ(it->Size(), packets[i].size + (intra ? row.iExtra : 0)) << "picture " << i;
            sourceBytes += packets[i].size;
        }
        // The same pictures: as many of each type as ffprobe decodes.
        for (const char type : {'I', 'P', 'B'})
            EXPECT_EQ(std::count(types.begin(), types.end(), type),
                      std::count(frames.begin(), frames.end(), type));
        EXPECT_EQ(StreamBytes(), std::vector<uint32_t>{uint32_t(sourceBytes)});

        // The audio: 2.0 s is 76.56 frames, planned as 77, each at 731 or 732 bytes (224 kbit/s).
        AddSegment(audio, made[1].GetUniqueID(), 0.0, 2.0);
        avTrack = svcdTrack.GetAVTracks().Append();
        uint32_t audioIndex = 0;
        SVCDAudioPlanner(project->editor).Plan(lists, audioIndex, audio, avTrack);
        EXPECT_EQ(audioIndex, 1u);
        const AUList& frameList = *lists.Find(kStreamMPA, 0);
        const std::vector<ProbedPacket> audioPackets = ProbePackets(HostPath(row.name), "a");
        ASSERT_GE(audioPackets.size(), 77u);
        ASSERT_EQ(frameList.Count(), 77u);
        uint32_t audioBytes = 0;
        i = 0;
        for (AUList::Iterator it = frameList.Begin(); !it.AtEnd(); ++it, ++i) {
            EXPECT_TRUE(it->Size() == 731 || it->Size() == 732) << it->Size();
            // Times leave the list floored to 90 kHz.
            EXPECT_EQ(it->PTS(), int64_t(i) * kSVCDAudioFrameTicks / kAudioGridTicksPer27MHz / 300 * 300);
            audioBytes += audioPackets[i].size;
        }
        EXPECT_EQ(StreamBytes(), std::vector<uint32_t>{audioBytes});

        // The track's sectors at the source's video rate: every byte placed, an I-picture starting
        // a time-stamped sector wherever ffprobe has a key frame.
        svcdTrack.SetMPEGType(row.projectType == 1 ? 1 : 0);
        std::vector<SVCDPackInfo> plan;
        std::vector<uint32_t> entries, half, iPictures, five;
        SVCDMuxPlanner mux(svcdTrack, lists, plan, entries, half, iPictures, five);
        mux.SetSourceBitRate(made[0].GetStreamInfo().GetBitRate());
        ASSERT_EQ(mux.Plan(Tickler()), 0);
        uint64_t videoPayload = 0, audioPayload = 0;
        uint32_t stamped = 0;
        for (const SVCDPackInfo& p : plan) {
            (p.streamId == 0xE0 ? videoPayload : audioPayload) += p.payload;
            if (p.streamId == 0xE0 && p.pts != 0) ++stamped;
        }
        EXPECT_EQ(videoPayload, list.TotalSize());
        EXPECT_EQ(audioPayload, frameList.TotalSize());
        const auto keys =
            std::count_if(packets.begin(), packets.end(), [](const ProbedPacket& p) { return p.key; });
        EXPECT_EQ(stamped, uint32_t(keys));
        EXPECT_EQ(row.projectType == 1 ? iPictures.size() : size_t(keys), size_t(keys));
    }
}

TEST_F(SVCDAUPlannerTest, PlayTimeZeroWritesOneFrameBack) {
    const std::vector<DVDStream> made = MakeSource("zero.mpg", "-target ntsc-vcd -slices 1", 1.0);
    ASSERT_EQ(made.size(), 2u);
    MakeChain(1.0);
    SegmentEditor segment = AddSegment(video, made[0].GetUniqueID(), 0.0, 0.0);
    AUListRegistry lists;
    uint32_t index = 3;
    SVCDVideoAUPlanner(project->editor).PlanMotion(lists, index, video, avTrack, 0);
    EXPECT_DOUBLE_EQ(segment.GetPgcRelativePlayTime(), 1001.0 / 30000.0);
    const AUList& list = *lists.Find(kStreamVideo, 3);
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Begin()->PictureType(), 1u);
    EXPECT_EQ(AUListAs<VideoAUList>(lists.Find(kStreamVideo, 3)).TotalDuration(), kAUTestNTSCFrame);
}

TEST_F(SVCDAUPlannerTest, OneFrameSlidesLastUntilTheNextSlideOrTheChainsEnd) {
    const std::vector<DVDStream> made = MakeSource("slides.mpg", "-target ntsc-vcd -slices 1", 2.0);
    ASSERT_EQ(made.size(), 2u);
    MakeChain(2.5);
    const double frame = 1001.0 / 30000.0;
    AddSegment(video, made[0].GetUniqueID(), 0.0, frame);
    AddSegment(video, made[0].GetUniqueID(), 1.0, frame);
    AddSegment(video, made[0].GetUniqueID(), 2.0, frame);
    // 1.0 s is 60 fields (30 pictures) and 2.5 s 150 fields: the slides walk 30, 30 and 15 pictures.
    AUListRegistry lists;
    uint32_t index = 0;
    SVCDVideoAUPlanner(project->editor).PlanMotion(lists, index, video, avTrack, 0);
    const auto& list = AUListAs<VideoAUList>(lists.Find(kStreamVideo, 0));
    EXPECT_EQ(list.Count(), 75u);
    EXPECT_EQ(list.TotalDuration(), 150 * kAUTestNTSCFrame / 2);
    EXPECT_EQ(avTrack.GetEStreamCount(), 3u);
    // With a limit of two slides the second still lasts until the third one's start.
    SVCDVideoAUPlanner(project->editor).PlanMotion(lists, index, video, avTrack, 2);
    const auto& limited = AUListAs<VideoAUList>(lists.Find(kStreamVideo, 1));
    EXPECT_EQ(limited.Count(), 60u);
    EXPECT_EQ(limited.TotalDuration(), 60 * kAUTestNTSCFrame);
    EXPECT_EQ(avTrack.GetEStreamCount(), 5u);
}

TEST_F(SVCDAUPlannerTest, AudioSegmentsOfOneSecondPlay38FramesEach) {
    const std::vector<DVDStream> made = MakeSource("audio.mpg", "-target ntsc-vcd -slices 1", 2.0);
    ASSERT_EQ(made.size(), 2u);
    MakeChain(2.0);
    AddSegment(audio, made[1].GetUniqueID(), 0.0, 1.0);
    AddSegment(audio, made[1].GetUniqueID(), 1.0, 1.0, 1.0);
    AUListRegistry lists;
    uint32_t index = 0;
    SVCDAudioPlanner(project->editor).Plan(lists, index, audio, avTrack);
    const AUList& list = *lists.Find(kStreamMPA, 0);
    ASSERT_EQ(list.Count(), 76u);
    AUList::Iterator it = list.Begin();
    for (uint32_t i = 0; i < 38; ++i) ++it;
    EXPECT_EQ(it->PTS(), 38 * kSVCDAudioFrameTicks / kAudioGridTicksPer27MHz / 300 * 300);
    EXPECT_EQ(avTrack.GetEStreamCount(), 2u);
}

TEST_F(SVCDAUPlannerTest, NonMPEGAudioEndsTheAudioPlan) {
    const std::vector<DVDStream> made = MakeSource("mixed.mpg", "-target ntsc-vcd -slices 1", 2.0);
    ASSERT_EQ(made.size(), 2u);
    MakeChain(3.0);
    AddSegment(audio, made[1].GetUniqueID(), 0.0, 1.0);
    AddSegment(audio, made[0].GetUniqueID(), 1.0, 1.0); // the video stream
    AddSegment(audio, made[1].GetUniqueID(), 2.0, 1.0);
    AUListRegistry lists;
    uint32_t index = 0;
    SVCDAudioPlanner(project->editor).Plan(lists, index, audio, avTrack);
    EXPECT_EQ(lists.Find(kStreamMPA, 0)->Count(), 38u);
    EXPECT_EQ(avTrack.GetEStreamCount(), 2u); // the refused segment's record, nothing after it
    EXPECT_EQ(avTrack.GetEStreamAt(1).GetStreamBytes(), 0u);
}

TEST_F(SVCDAUPlannerTest, MissingStreamRaisesTheManagersError) {
    const std::vector<DVDStream> made = MakeSource("one.mpg", "-target ntsc-vcd -slices 1", 1.0);
    ASSERT_EQ(made.size(), 2u);
    MakeChain(1.0);
    AddSegment(video, 999, 0.0, 1.0);
    AUListRegistry lists;
    uint32_t index = 0;
    EXPECT_EQ(mgrtest::Outcome(
                  [&] { SVCDVideoAUPlanner(project->editor).PlanMotion(lists, index, video, avTrack, 0); }),
              "KV_X DVer -19803");
    EXPECT_EQ(lists.Size(), 0u);
    // A still index beyond the track plans nothing.
    SVCDVideoAUPlanner(project->editor).PlanStill(lists, index, video, avTrack, 1);
    EXPECT_EQ(lists.Size(), 0u);
    EXPECT_EQ(index, 0u);
}

} // namespace

namespace {

// A one-picture MPEG-2 file imported as a still: the still item's list holds that picture (+18 for
// the scan information) and lasts the segment's play time; the item's sectors carry it on the still
// stream.
TEST_F(SVCDAUPlannerTest, StillItemPlansOnePictureForItsPlayTime) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    int status = 0;
    outsidetool::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=480x480:rate=30000/1001 "
                     "-frames:v 1 -c:v mpeg2video -threads 1 -f mpeg2video '" +
                         HostPath("still.m2v") + "' >/dev/null 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    // A still ends with a sequence end code, which ffmpeg's raw video leaves out.
    outsidetool::Run("printf '\\000\\000\\001\\267' >> '" + HostPath("still.m2v") + "'");
    const std::vector<ProbedPacket> packets = ProbePackets(HostPath("still.m2v"), "v");
    ASSERT_EQ(packets.size(), 1u);
    std::vector<DVDStream> made;
    BasicSessionFileMgr(project->editor, project->sfName)
        .GetSession()
        .ImportFile(FileSpec("T:\\proj\\still.m2v"), 2, 0x20009, made, Tickler());
    ASSERT_EQ(made.size(), 1u);
    project->editor.SetProjectType(static_cast<eProjectType>(1));
    MakeChain(5.0);
    AddSegment(video, made[0].GetUniqueID(), 0.0, 0.0);
    AddSegment(video, made[0].GetUniqueID(), 0.0, 5.0);
    AUListRegistry lists;
    uint32_t index = 0;
    SVCDVideoAUPlanner(project->editor).PlanStill(lists, index, video, avTrack, 1);
    const auto& list = AUListAs<VideoAUList>(lists.Find(kStreamVideo, 0));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Begin()->Size(), packets[0].size + kSVCDScanInfoBytes);
    EXPECT_EQ(list.TotalDuration(), 300 * kAUTestNTSCFrame / 2); // 5 s on the field grid
    EXPECT_EQ(StreamBytes(), std::vector<uint32_t>{packets[0].size});

    svcdTrack.SetMPEGType(1);
    svcdTrack.SetIsSPItem(true);
    std::vector<SVCDPackInfo> plan;
    std::vector<uint32_t> entries, half, iPictures, five;
    SVCDMuxPlanner mux(svcdTrack, lists, plan, entries, half, iPictures, five);
    ASSERT_EQ(mux.Plan(Tickler()), 0);
    uint64_t payload = 0;
    for (const SVCDPackInfo& p : plan) {
        EXPECT_EQ(p.streamId, 0xE1);
        payload += p.payload;
    }
    EXPECT_EQ(payload, list.TotalSize());
    EXPECT_EQ(iPictures, std::vector<uint32_t>{1});
    EXPECT_TRUE(entries.empty());
}

} // namespace

namespace {

TEST(SVCDAUTimes, SnappingAndFrameSizes) {
    // Field grid: nearest multiple, halves upwards, also below zero.
    const struct {
        double seconds;
        int64_t period;
        int64_t snapped;
    } grid[] = {
        {0.0, 450450, 0},
        {225224.0 / 27e6, 450450, 0},
        {225225.0 / 27e6, 450450, 450450},
        {1.0, 450450, 60 * 450450},
        {0.04, 540000, 1080000},
        {-225225.0 / 27e6, 450450, 0},
        {-225226.0 / 27e6, 450450, -450450},
    };
    for (const auto& row : grid)
        EXPECT_EQ(SnapToFieldGrid(row.seconds, row.period), row.snapped) << row.seconds;

    // Audio: whole 1152-sample frames at 44.1 kHz, halves upwards.
    EXPECT_EQ(SnapToAudioFrames(1.0), 38 * kSVCDAudioFrameTicks); // 38.28 frames
    EXPECT_EQ(SnapToAudioFrames(0.5), 19 * kSVCDAudioFrameTicks); // 19.14
    EXPECT_EQ(SnapToAudioFrames(17280000.0 / 1323e6), kSVCDAudioFrameTicks);
    EXPECT_EQ(SnapToAudioFrames(17279999.0 / 1323e6), 0);

    // Layer II slots: 224 kbit/s frames are 731 bytes, 732 with the padding byte.
    const struct {
        uint32_t size;
        uint32_t bitRate;
        uint32_t planned;
    } sizes[] = {
        {731, 224000, 731}, {732, 224000, 732}, {700, 224000, 731}, {900, 224000, 732},
        {0, 224000, 731},   {417, 128000, 417}, {419, 128000, 418}, {5, 0, 1},
    };
    for (const auto& row : sizes)
        EXPECT_EQ(ClampMP2FrameSize(row.size, row.bitRate), row.planned) << row.size;
}

} // namespace
