// Tests of the track elementary-stream accessor over session files made by the import from tiny
// ffmpeg-made streams (MPEG-2 video, AC-3, linear PCM in a WAV file).
#include "dvd/operations/compilation/TrackESAccessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/TrackSegments.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/sessions/StreamParamManagers.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/tree/editors/FieldEditor.h"

namespace track_accessor_test {
namespace {

using mgrtest::Message;

constexpr int64_t kSecond = 27000000;

// A project on drive T: whose one session file holds the imported streams.
class TrackAccessor : public mgrtest::SessionMgrTest {
protected:
    // Runs ffmpeg with `arguments` (lavfi sources: made once a test run) writing T:\proj\<name>; the
    // file's bytes.
    std::vector<uint8_t> Make(const std::string& name, const std::string& arguments) {
        EXPECT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is missing";
        const std::string path = (Host() / "proj" / name).string();
        int status = 0;
        std::string log;
        outsidetool::MadeOnce(std::string(mpegoutside::Ffmpeg()) + arguments, path, &status, &log);
        EXPECT_EQ(status, 0) << log;
        return mpegoutside::ReadFile(path);
    }
    // Imports T:\proj\<name> as one stream of the class into the project's session file; its id.
    uint32_t Import(const std::string& name, uint32_t classType) {
        BasicSessionFileMgr manager(project->editor, project->sfName);
        DVDSession session = manager.GetSession();
        std::vector<DVDStream> made;
        session.ImportFile(FileSpec("T:\\proj\\" + name), 2, classType, made, Tickler());
        EXPECT_FALSE(made.empty());
        return made.empty() ? 0 : made.front().GetUniqueID();
    }
    // Three MPEG-2 I pictures (GOPs of one) of 176 x 144 at 25 frames per second, imported; the stream id.
    uint32_t ImportVideo() {
        video_ = Make("v.m2v",
                      "-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 3 -c:v mpeg2video -threads 1 -g 1 "
                      "-bf 0 -f mpeg2video");
        return Import("v.m2v", 0x10001);
    }
    // Four AC-3 frames (4 x 1536 samples at 48 kHz, 192 kbit/s: 768 bytes each), imported.
    uint32_t ImportAC3() {
        ac3_ = Make("a.ac3",
                    "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.128 -c:a ac3 -b:a 192k -ac 2 "
                    "-f ac3");
        return Import("a.ac3", 0x30004);
    }
    // 0.1 s of 16-bit stereo PCM at 48 kHz in a WAV file, imported.
    uint32_t ImportPCM() {
        pcm_ = Make("p.wav",
                    "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.1 -c:a pcm_s16le -ac 2 -f wav");
        return Import("p.wav", 0x30001);
    }
    // A track of the format over the segments.
    ESTrack& Track(uint32_t format, const std::vector<ESSegment>& segments) {
        ESTrack& track = plan_.AppendTrack();
        track.format = format;
        track.decodeNumber = 2;
        track.segments.assign(segments.begin(), segments.end());
        return track;
    }
    ESSegment Segment(uint32_t id, int64_t esStart, int64_t duration, int64_t vobStart, uint64_t bytes) {
        return tracksegments::Segment(project->sfName, id, esStart, duration, vobStart, bytes);
    }
    CVolumeNode& Volume() {
        if (!volume_) volume_ = std::make_unique<CVolumeNode>(project->editor);
        return *volume_;
    }
    void TearDown() override {
        volume_.reset();
        mgrtest::SessionMgrTest::TearDown();
    }

    ESPlan plan_{0, 0};
    std::unique_ptr<CVolumeNode> volume_;
    std::vector<uint8_t> video_, ac3_, pcm_;
};

// Two segments of one AC-3 stream (frames 0-1 at VOB 0, frames 2-3 at VOB 5 s) in one track.
class TrackAccessorAC3 : public TrackAccessor {
protected:
    void SetUp() override {
        TrackAccessor::SetUp();
        id_ = ImportAC3();
        ASSERT_EQ(ac3_.size(), 4u * kFrameBytes);
    }
    ESTrack& TwoSegments() {
        return Track(0x30004, {Segment(id_, 0, 2 * kFrameTicks, 0, 2 * kFrameBytes),
                               Segment(id_, 2 * kFrameTicks, 2 * kFrameTicks, 5 * kSecond, 2 * kFrameBytes)});
    }
    static constexpr int64_t kFrameTicks = 864000; // 1536 samples at 48 kHz
    static constexpr uint64_t kFrameBytes = 768;
    uint32_t id_ = 0;
};

TEST_F(TrackAccessorAC3, AccessUnitsFollowTheSegmentsOnTheVOBTimeLineThenEndOfStream) {
    CTrackESAccessor accessor(Volume(), TwoSegments());
    std::vector<int64_t> times;
    int32_t result = 0;
    for (int k = 0; k < 10 && result == 0; ++k) {
        const std::optional<TrackAccessUnit> unit = accessor.GetCurrentAccessUnit();
        ASSERT_TRUE(unit.has_value());
        EXPECT_EQ(unit->classType, 0x30004u);
        EXPECT_EQ(unit->size, kFrameBytes);
        EXPECT_EQ(unit->duration, kFrameTicks);
        EXPECT_EQ(unit->picture, nullptr);
        times.push_back(unit->vobTime);
        result = accessor.NextAccessUnit();
    }
    EXPECT_EQ(result, -19901);
    EXPECT_EQ(times, (std::vector<int64_t>{0, kFrameTicks, 5 * kSecond, 5 * kSecond + kFrameTicks}));
    // The last segment stays current with its stream closed: no unit, and the end again.
    EXPECT_NE(accessor.GetCurrentSegment(), nullptr);
    EXPECT_EQ(accessor.GetSessionFileMgr(), nullptr);
    EXPECT_FALSE(accessor.GetCurrentAccessUnit().has_value());
    EXPECT_EQ(accessor.NextAccessUnit(), -19901);
    EXPECT_EQ(accessor.NextSegment(), -19901);
}

TEST_F(TrackAccessorAC3, AUnitStartingAtTheSegmentEndBelongsToTheNextSegment) {
    // The first segment ends one tick after frame 1 starts: frame 1 is its last unit; a second
    // segment of frame 3 only.
    CTrackESAccessor accessor(Volume(),
                              Track(0x30004, {Segment(id_, 0, kFrameTicks + 1, 0, 0),
                                              Segment(id_, 3 * kFrameTicks, kFrameTicks, kSecond, 0)}));
    EXPECT_EQ(accessor.NextAccessUnit(), 0);
    EXPECT_EQ(accessor.GetCurrentVOBTime(), kFrameTicks);
    EXPECT_FALSE(accessor.IsPastSegmentEnd(kFrameTicks));
    EXPECT_TRUE(accessor.IsPastSegmentEnd(kFrameTicks + 1));
    EXPECT_EQ(accessor.NextAccessUnit(), 0); // frame 2 lies past the first segment: next segment
    EXPECT_EQ(accessor.GetCurrentVOBTime(), kSecond);
    EXPECT_EQ(accessor.GetCurrentAccessUnit()->vobTime, kSecond);
    EXPECT_EQ(accessor.NextAccessUnit(), -19901);
}

TEST_F(TrackAccessorAC3, BytesAcrossTwoSegmentsOfOneStreamComeByASeekAndEndExactly) {
    SetDebugChannels(std::bitset<kDebugChannelCount>().set(67));
    OpenDebugLog("T:\\proj");
    CTrackESAccessor accessor(Volume(), TwoSegments());
    std::vector<uint8_t> bytes(4 * kFrameBytes + 1, 0xEE);
    // One read of everything: it ends exactly at the last segment's end.
    EXPECT_EQ(accessor.ReadBytes(bytes.data(), 4 * kFrameBytes), 0);
    CloseDebugLog();
    SetDebugChannels({});
    EXPECT_TRUE(std::equal(ac3_.begin(), ac3_.end(), bytes.begin()));
    EXPECT_EQ(bytes.back(), 0xEE);
    EXPECT_EQ(accessor.GetSessionFileMgr(), nullptr); // closed after the last segment
    std::ifstream in(Host() / "proj" / "debug.log");
    const std::string log(streamrest::ReadRest(in));
    EXPECT_NE(log.find("Changing segments...\n"), std::string::npos);
    EXPECT_NE(log.find(" different segment but same stream\n"), std::string::npos);
    EXPECT_EQ(log.find(" different segment and different stream"), std::string::npos);
    EXPECT_NE(log.find("No further segments\n"), std::string::npos);
    // The next read is past the track.
    EXPECT_EQ(
        Message([&] { accessor.ReadBytes(bytes.data(), 1); }),
        "ERROR: Tried to read beyond number of segments available (notHLI).\n  Probable error in Dravel\n");
    EXPECT_EQ(testsupport::Raised([&] { accessor.ReadBytes(bytes.data(), 1); }), "KV_X DVer -1");
}

TEST_F(TrackAccessorAC3, BytesInPiecesMatchTheFileAndARunPastTheEndRaises) {
    CTrackESAccessor accessor(Volume(), TwoSegments());
    std::vector<uint8_t> bytes(4 * kFrameBytes);
    // Pieces that straddle the segment boundary at byte 1536.
    const uint64_t pieces[] = {1000, 1000, 1072};
    uint64_t at = 0;
    for (uint64_t n : pieces) {
        EXPECT_EQ(accessor.ReadBytes(bytes.data() + at, n), 0);
        at += n;
    }
    EXPECT_EQ(bytes, ac3_);
    EXPECT_EQ(accessor.GetBytePosition(), 2 * kFrameBytes);
    // A read running past the end raises once the data is used up.
    CTrackESAccessor other(Volume(), TwoSegments());
    std::vector<uint8_t> more(4 * kFrameBytes + 10);
    EXPECT_EQ(testsupport::Raised([&] { other.ReadBytes(more.data(), more.size()); }), "KV_X DVer -1");
}

TEST_F(TrackAccessorAC3, MixingBytesAndAccessUnitsNeedsAReset) {
    CTrackESAccessor accessor(Volume(), TwoSegments());
    uint8_t byte = 0;
    EXPECT_EQ(accessor.ReadBytes(&byte, 1), 0);
    EXPECT_EQ(accessor.GetMode(), CTrackESAccessor::kByteMode);
    EXPECT_EQ(Message([&] { accessor.NextAccessUnit(); }),
              "Attempted to use CTrackESAccessor in a mixed mode");
    EXPECT_EQ(testsupport::Raised([&] { accessor.GetCurrentAccessUnit(); }), "KV_X DVer -1");
    accessor.Reset();
    EXPECT_EQ(accessor.GetMode(), CTrackESAccessor::kUnused);
    EXPECT_EQ(accessor.NextAccessUnit(), 0);
    EXPECT_EQ(accessor.GetMode(), CTrackESAccessor::kAUMode);
    EXPECT_EQ(Message([&] { accessor.ReadBytes(&byte, 1); }),
              "Attempted to use CTrackESAccessor in a mixed mode");
    uint8_t record[694];
    EXPECT_EQ(Message([&] { accessor.ReadHighlight(record, 1); }),
              "Attempted to use CTrackESAccessor in a mixed mode");
}

TEST_F(TrackAccessorAC3, ACopyKeepsItsUniqueIDAndReadsOnItsOwn) {
    CTrackESAccessor first(Volume(), TwoSegments());
    CTrackESAccessor second(Volume(), TwoSegments());
    EXPECT_GT(second.GetUniqueID(), first.GetUniqueID());
    CTrackESAccessor copy(first);
    EXPECT_EQ(copy.GetUniqueID(), first.GetUniqueID());
    EXPECT_NE(copy.GetSessionFileMgr(), first.GetSessionFileMgr());
    std::vector<uint8_t> a(kFrameBytes), b(kFrameBytes);
    EXPECT_EQ(copy.ReadBytes(a.data(), a.size()), 0);
    EXPECT_EQ(first.GetBytePosition(), 0u);
    EXPECT_EQ(first.ReadBytes(b.data(), b.size()), 0);
    EXPECT_EQ(a, b);
    second = first;
    EXPECT_EQ(second.GetUniqueID(), first.GetUniqueID());
    EXPECT_EQ(second.GetMode(), CTrackESAccessor::kByteMode);
    CTrackESAccessor& same = second;
    second = same; // self-assignment changes nothing
    EXPECT_EQ(second.GetUniqueID(), first.GetUniqueID());
}

TEST_F(TrackAccessorAC3, SeekToTimeFindsTheSegmentAndTheStreamTime) {
    CTrackESAccessor accessor(Volume(), TwoSegments());
    // One frame into the second segment: frame 3 of the stream.
    EXPECT_EQ(accessor.SeekToTime(5 * kSecond + kFrameTicks, 0), 1);
    EXPECT_EQ(accessor.GetCurrentVOBTime(), 5 * kSecond + kFrameTicks);
    EXPECT_EQ(accessor.GetCurrentAccessUnit()->vobTime, 5 * kSecond + kFrameTicks);
    EXPECT_EQ(accessor.NextAccessUnit(), -19901);
    // Between the segments: the second one, at its start.
    accessor.SeekToTime(3 * kSecond, 0);
    EXPECT_EQ(accessor.GetCurrentSegment()->VOBOffset, 5 * kSecond);
    // After every segment: nothing current.
    EXPECT_EQ(accessor.SeekToTime(6 * kSecond, 0), 0);
    EXPECT_EQ(accessor.GetCurrentSegment(), nullptr);
    EXPECT_FALSE(accessor.GetCurrentAccessUnit().has_value());
    EXPECT_EQ(accessor.NextSegment(), -1);
    EXPECT_FALSE(accessor.IsPastSegmentEnd(100 * kSecond));
}

TEST_F(TrackAccessorAC3, ParametersAndTheDump) {
    CTrackESAccessor accessor(Volume(), TwoSegments());
    EXPECT_EQ(accessor.GetStreamParams().GetMajorType(), 0x30000u);
    EXPECT_EQ(accessor.GetStreamNumber(), 2);
    accessor.NextAccessUnit();
    std::ostringstream text;
    text << accessor;
    EXPECT_EQ(text.str(), "TrackESAccessor\n"
                          "    Last Mode:            \tAUMode\n"
                          "    Unique ID:            \t" +
                              std::to_string(accessor.GetUniqueID()) +
                              "\n"
                              "    Format:               \t\n"
                              "    Current VOB Time:     \t864000\n"
                              "    Current byte position:\t0\n"
                              "    Current dur position: \t0\n");
    // After the end no stream is open: no parameters.
    while (accessor.NextAccessUnit() == 0) {
    }
    EXPECT_EQ(testsupport::Raised([&] { accessor.GetStreamParams(); }), "KV_X KVer 1");
}

TEST_F(TrackAccessor, AnEmptyTrackAndAMissingStreamAreRefused) {
    ESTrack& empty = Track(0x30004, {});
    EXPECT_EQ(Message([&] { CTrackESAccessor accessor(Volume(), empty); }),
              "ERROR: Empty segment list accessed by track accessor.\n  Probable error in Dravel\n");
    ESTrack& missing = Track(0x30004, {Segment(77, 0, kSecond, 0, 0)});
    EXPECT_EQ(testsupport::Raised([&] { CTrackESAccessor accessor(Volume(), missing); }), "KV_X DVer -19803");
    EXPECT_EQ(testsupport::Raised([&] { CTrackESAccessor accessor(Volume(), plan_, 9); }), "KV_X DVer -1");
}

TEST_F(TrackAccessor, VideoPicturesCarryTheirPictureRecords) {
    const uint32_t id = ImportVideo();
    // Pictures 1 and 2 from VOB time 1 s.
    ESTrack& track = Track(0x10001, {Segment(id, 1080000, 2 * 1080000, kSecond, 0)});
    CTrackESAccessor accessor(Volume(), track);
    std::vector<int64_t> times;
    do {
        const std::optional<TrackAccessUnit> unit = accessor.GetCurrentAccessUnit();
        ASSERT_TRUE(unit.has_value());
        ASSERT_NE(unit->picture, nullptr);
        EXPECT_EQ(unit->picture->size, unit->size);
        EXPECT_EQ(unit->duration, 1080000);
        times.push_back(unit->vobTime);
    } while (accessor.NextAccessUnit() == 0);
    EXPECT_EQ(times, (std::vector<int64_t>{kSecond, kSecond + 1080000}));
}

TEST_F(TrackAccessor, PCMAndAC3StreamsInOneTrackReopenAtTheChange) {
    const uint32_t a = ImportAC3();
    const uint32_t p = ImportPCM();
    SetDebugChannels(std::bitset<kDebugChannelCount>().set(67));
    OpenDebugLog("T:\\proj");
    // 0.01 s of PCM (six units of 1/600 s, 320 bytes each), then one AC-3 frame.
    ESTrack& track = Track(0x30001, {Segment(p, 0, 270000, 0, 1920), Segment(a, 0, 864000, 270000, 768)});
    CTrackESAccessor accessor(Volume(), track);
    std::vector<uint8_t> bytes(1920 + 768);
    EXPECT_EQ(accessor.ReadBytes(bytes.data(), bytes.size()), 0);
    CloseDebugLog();
    SetDebugChannels({});
    EXPECT_TRUE(std::equal(bytes.begin() + 1920, bytes.end(), ac3_.begin()));
    // The WAV's little-endian samples come out big-endian.
    const std::string wav(pcm_.begin(), pcm_.end());
    const size_t data = wav.find("data") + 8;
    ASSERT_GT(pcm_.size(), data + 1920u);
    for (size_t k = 0; k < 1920; k += 2) {
        ASSERT_EQ(bytes[k], pcm_[data + k + 1]) << k;
        ASSERT_EQ(bytes[k + 1], pcm_[data + k]) << k;
    }
    std::ifstream in(Host() / "proj" / "debug.log");
    const std::string log(streamrest::ReadRest(in));
    EXPECT_NE(log.find(" different segment and different stream\n"), std::string::npos);
}

// A project whose menu chain Pm has the highlight track h with the segment s, and a highlight stream
// in its session file whose settings start at 2 s.
class TrackAccessorHighlight : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        MakeHostFile("proj/readme.txt", "project folder");
        roottest::EnsurePrototypes();
        mgrtest::EnsurePrototypes();
        tree_ = roottest::ParseTree("DR = { PGC = [ Pm = { domain = \"VTSM\"; track = [ h = { trackType = "
                                    "\"HILITE\"; Stream = [ s = { buttons = [ ] } ] } ] } ] }");
        root_ = DREditor(tree_->AsMultiNode(), AVUndoAccessor());
        root_.BindSchema(10);
        root_.SetProjectFile(FileSpec("T:\\proj\\project.dvp"));
        sfName_ = root_.GetSessionFilesSet().AddNew().GetName();
        BasicSessionFileMgr manager(root_, sfName_);
        DVDStream stream;
        manager.GetSession().AddStream(7, 0x50000, stream);
        id_ = stream.GetUniqueID();
        auto& params = dynamic_cast<Stream::HLIParamsEditor&>(stream.GetEncoderParams());
        Stream::HLIEditor settings;
        params.GetHLI(settings);
        settings.SetButtonCount(0);
        StdFieldEditor<double>(settings, Stream::HLIKeys::time).Set(2.0);
        volume_ = std::make_unique<CVolumeNode>(root_);
    }
    void TearDown() override {
        volume_.reset();
        root_ = DREditor();
        tree_ = NodePtr();
        FileSpecDrive::TearDown();
    }
    // The track of one highlight segment of 1 s at VOB time 1 s.
    ESTrack& Track() {
        ESTrack& track = plan_.AppendTrack();
        track.format = 0x50000;
        ESSegment segment = tracksegments::Segment(sfName_, id_, 0, kSecond, kSecond);
        segment.texts[0] = "Pm";
        segment.texts[1] = "h";
        segment.texts[2] = "s";
        track.segments.push_back(segment);
        return track;
    }

    NodePtr tree_;
    DREditor root_;
    std::string sfName_;
    uint32_t id_ = 0;
    std::unique_ptr<CVolumeNode> volume_;
    ESPlan plan_{0, 0};
};

TEST_F(TrackAccessorHighlight, SlicesBeforeTheSegmentAreZeroTheFirstWritesTheRecordLaterOnesKeepIt) {
    CTrackESAccessor accessor(*volume_, Track());
    const std::vector<uint8_t> zero(694, 0);
    const struct {
        const char* what;
        int32_t result;
        bool record;
    } slices[] = {
        {"0 to 0.5 s: before the segment", 0, false},
        {"0.5 to 1 s: ends exactly at the segment start", 0, false},
        {"1 to 1.5 s: the segment starts", 0, true},
        {"1.5 to 2 s: reaches the segment end", -19901, true},
    };
    for (const auto& slice : slices) {
        SCOPED_TRACE(slice.what);
        std::vector<uint8_t> record(694, 0xEE);
        EXPECT_EQ(accessor.ReadHighlight(record.data(), kSecond / 2), slice.result);
        if (slice.record) {
            // The highlight start time, 2 s in 90 kHz ticks.
            EXPECT_EQ(std::vector<uint8_t>(record.begin() + 2, record.begin() + 6),
                      (std::vector<uint8_t>{0x00, 0x02, 0xBF, 0x20}));
        } else {
            EXPECT_EQ(record, zero);
        }
    }
    EXPECT_EQ(accessor.GetDurationPosition(), 2 * kSecond);
    EXPECT_EQ(accessor.GetSessionFileMgr(), nullptr);
    // From the start again the segment's stream is closed: its start cannot be written.
    accessor.Reset();
    std::vector<uint8_t> record(694);
    EXPECT_EQ(accessor.ReadHighlight(record.data(), kSecond), 0);
    EXPECT_EQ(
        Message([&] { accessor.ReadHighlight(record.data(), kSecond); }),
        "ERROR: Tried to read beyond number of segments available (HLI).\n  Probable error in Dravel\n");
}

TEST_F(TrackAccessorHighlight, SeekToTimeGivesTheStreamOffsetAndUnitsAreMadeUp) {
    CTrackESAccessor accessor(*volume_, Track());
    EXPECT_EQ(accessor.SeekToTime(kSecond + 5, 0), 5);
    EXPECT_EQ(accessor.GetDurationPosition(), kSecond + 5);
    const std::optional<TrackAccessUnit> unit = accessor.GetCurrentAccessUnit();
    ASSERT_TRUE(unit.has_value());
    EXPECT_EQ(unit->classType, 0x50000u);
    EXPECT_EQ(unit->size, 694u);
    EXPECT_EQ(unit->vobTime, kSecond);
    EXPECT_EQ(unit->duration, kSecond);
    std::ostringstream text;
    text << accessor;
    EXPECT_NE(text.str().find("    Format:               \teStreamClassHLI\n"), std::string::npos);
    // A copy keeps the record buffer and its id.
    CTrackESAccessor copy(accessor);
    EXPECT_EQ(copy.GetUniqueID(), accessor.GetUniqueID());
}

} // namespace
} // namespace track_accessor_test
