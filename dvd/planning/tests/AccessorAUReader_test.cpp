// Both access-unit passes over session files made by the import from tiny ffmpeg-made streams (MPEG-2
// video and AC-3), read through the track accessor: the domain's attributes come from the streams'
// parameter managers and the lists from their access units.
#include "dvd/planning/AccessorAUReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/build/ESPlan.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/tests/AUTestReaders.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"

namespace {

constexpr int64_t kAccessorReaderTestPALFrame = 1080000;
constexpr int64_t kAccessorReaderTestAC3Frame = 864000;

class AccessorReaderPasses : public mgrtest::SessionMgrTest {
protected:
    // ffmpeg writes T:\proj\<name> from `arguments`; the file is imported as one stream of the class.
    // The stream's id.
    uint32_t MakeStream(const std::string& name, const std::string& arguments, uint32_t classType) {
        EXPECT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is missing";
        mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) + arguments + " '" +
                         (Host() / "proj" / name).string() + "'");
        BasicSessionFileMgr manager(project->editor, project->sfName);
        std::vector<DVDStream> made;
        manager.GetSession().ImportFile(FileSpec("T:\\proj\\" + name), 2, classType, made, Tickler());
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? 0 : made.front().GetUniqueID();
    }
    // A track of the plan with one segment of the stream from the VOB's start.
    void AddTrack(CVNode& vob, uint16_t number, uint32_t format, uint32_t id, int64_t duration) {
        ESTrack& track = vob.StreamPlan()->AppendTrack();
        track.trackNumber = number;
        track.format = format;
        ESSegment segment;
        segment.SFRef = project->sfName;
        segment.StreamID = id;
        segment.duration = duration;
        track.segments.push_back(segment);
    }
};

TEST_F(AccessorReaderPasses, VideoAndAC3FromImportedStreams) {
    // Three PAL I pictures of 176 x 144 and four AC-3 frames of 768 bytes.
    const uint32_t video =
        MakeStream("v.m2v",
                   "-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 3 -c:v mpeg2video -threads 1 -g 1 "
                   "-bf 0 -f mpeg2video",
                   0x10001);
    const uint32_t audio =
        MakeStream("a.ac3",
                   "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.128 -c:a ac3 -b:a "
                   "192k -ac 2 -f ac3",
                   0x30004);
    autest::TestDomain d;
    CVNode& vob = d.AddVOB(4 * kAccessorReaderTestAC3Frame, 4 * kAccessorReaderTestAC3Frame);
    AddTrack(vob, 1, 0x10001, video, 3 * kAccessorReaderTestPALFrame);
    AddTrack(vob, 2, 0x30004, audio, 4 * kAccessorReaderTestAC3Frame);
    CVolumeNode volume(project->editor);
    AccessorReaderFactory readers(volume);

    FirstPassAUPlanner(d.domain, readers, Tickler());
    EXPECT_EQ(d.domain.video.VideoFormat, 1);
    EXPECT_EQ(d.domain.video.HorizontalResolution, 176);
    EXPECT_EQ(d.domain.video.VerticalResolution, 144);
    const auto& pictures = dynamic_cast<const VideoAUList&>(*vob.AULists().Find(kStreamVideo, 0));
    EXPECT_EQ(pictures.FieldPeriod(), autest::kPALField);
    std::vector<int64_t> pts;
    for (AUList::Iterator it = pictures.Begin(); !it.AtEnd(); ++it) {
        pts.push_back(it->PTS());
        EXPECT_TRUE(it->IsGOPStart());
        EXPECT_EQ(it->PictureType(), 1u);
    }
    EXPECT_EQ(pts, (std::vector<int64_t>{0, kAccessorReaderTestPALFrame, 2 * kAccessorReaderTestPALFrame}));
    EXPECT_NE(pictures.Source(), 0u);

    SecondPassAUPlanner(d.domain, readers, Tickler());
    const AUList& frames = *vob.AULists().Find(kStreamAC3, 0);
    EXPECT_EQ(frames.Count(), 4u);
    EXPECT_EQ(frames.TotalSize(), 4u * 768);
    EXPECT_EQ(d.domain.audio[0].Coding, 1);
    EXPECT_EQ(d.domain.audio[0].Channels, 2);
    EXPECT_EQ(d.domain.audio[0].SamplingRate, 2);
    EXPECT_EQ(vob.StreamPlan()->At(1).segments.front().totalBytes, 4u * 768);
    EXPECT_EQ(vob.StreamPlan()->At(0).segments.front().totalBytes, pictures.TotalSize());
    EXPECT_EQ(vob.AULists().Find(kStreamNAV, 0)->Count(), 1u);
}

} // namespace
