// The (S)VCD track sector writer over ffmpeg-made VideoCD and Super VideoCD sources: the track file
// and the track stream as ffprobe, ffmpeg and mpeg2desc read them, the elementary streams they carry,
// the SVCD scan information, rounds of the file writer, and missing sources and folders.
#include "dvd/vcd/plan/SVCDTrackSectorWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/compilation/VcdContentStreams.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

using TrackBytes = std::vector<uint8_t>;

TrackBytes ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return streamrest::ReadRest(in);
}

// Records every progress value.
class ProgressLog : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override { values.push_back(value); }
    std::vector<double> values;
};

// One source kind: the ffmpeg options that make it, the project type and the extraction format.
struct SourceKind {
    const char* name;
    std::string ffmpeg; // inputs and output options
    bool svcd;
    const char* videoFormat;
};

const SourceKind kVcdNTSC = {
    "vcd.mpg",
    "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t 4 -threads 1 "
    "-c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 -g 18 -c:a mp2 -b:a 224k -ar 44100 -ac 2 "
    "-f vcd",
    false, "mpeg1video"};
const SourceKind kVcdPAL = {
    "vcdpal.mpg",
    "-f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=sample_rate=44100 -t 3 -threads 1 "
    "-c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 -g 15 -c:a mp2 -b:a 224k -ar 44100 -ac 2 "
    "-f vcd",
    false, "mpeg1video"};
const SourceKind kSvcdNTSC = {
    "svcd.mpg",
    "-f lavfi -i testsrc=size=480x480:rate=30000/1001 -f lavfi -i "
    "sine=sample_rate=44100 -t 3 -threads 1 -target ntsc-svcd -scan_offset 0 -slices 1",
    true, "mpeg2video"};
const SourceKind kSvcdPAL = {
    "svcdpal.mpg",
    "-f lavfi -i testsrc=size=480x576:rate=25 -f lavfi -i sine=sample_rate=44100 -t 3 "
    "-threads 1 -target pal-svcd -scan_offset 0 -slices 1",
    true, "mpeg2video"};

class SVCDTrackWriterTest : public mgrtest::SessionMgrTest {
protected:
    std::string HostPath(const std::string& name) const { return (Host() / "proj" / name).string(); }

    std::vector<DVDStream> MakeSource(const SourceKind& kind) {
        EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
        int status = 0;
        outsidetool::MadeOnce("ffmpeg -nostdin -loglevel error -y " + kind.ffmpeg, HostPath(kind.name),
                              &status);
        EXPECT_EQ(status, 0) << "ffmpeg could not make " << kind.name;
        BasicSessionFileMgr manager(project->editor, project->sfName);
        std::vector<DVDStream> made;
        manager.GetSession().ImportFile(FileSpec("T:\\proj\\" + std::string(kind.name)), 6, 0, made,
                                        Tickler());
        return made;
    }

    SegmentEditor AddSegment(TrackEditor& track, uint32_t streamID, double playTime) {
        SegmentEditor segment = track.AppendSegment();
        segment.GetStreamRef().SetSFRef(project->sfName);
        segment.GetStreamRef().SetStreamID(streamID);
        segment.SetEsRelativeStart(0.0);
        segment.SetPgcRelativeStartTime(0.0);
        segment.SetPgcRelativePlayTime(playTime);
        return segment;
    }

    // A title of the source's video and audio, planned and multiplexed as the formatter does it;
    // the volume plan is set up in T:\proj.
    void PlanTitle(const SourceKind& kind, double seconds) {
        const std::vector<DVDStream> made = MakeSource(kind);
        ASSERT_EQ(made.size(), 2u);
        project->editor.SetProjectType(static_cast<eProjectType>(kind.svcd ? 1u : 2u));
        pgc = project->editor.GetPGCArray().Append();
        pgc.SetDomainType(4);
        pgc.SetUserPlayTime(seconds);
        video = pgc.InsertTrackOfType(1, true);
        audio = pgc.InsertTrackOfType(2, true);
        AddSegment(video, made[0].GetUniqueID(), seconds);
        AddSegment(audio, made[1].GetUniqueID(), seconds);
        track = project->editor.GetSVCD().GetSVCDTracks().Append();
        track.SetMPEGType(kind.svcd ? 1 : 0);
        track.SetAudioDescription(kind.svcd ? 1 : 2);
        track.SetPGCRefNo(0);
        AVTrackEditor videoElement = track.GetAVTracks().Append();
        videoElement.SetTrackType(1);
        AVTrackEditor audioElement = track.GetAVTracks().Append();
        audioElement.SetTrackType(2);
        AUListRegistry lists;
        uint32_t videoIndex = 0, audioIndex = 0;
        SVCDVideoAUPlanner(project->editor).PlanMotion(lists, videoIndex, video, videoElement, 0);
        SVCDAudioPlanner(project->editor).Plan(lists, audioIndex, audio, audioElement);
        SVCDMuxPlanner planner(track, lists, packPlan, entries, halfSeconds, iPictures, fiveSeconds);
        planner.SetSourceBitRate(made[0].GetStreamInfo().GetBitRate());
        ASSERT_EQ(planner.Plan(Tickler()), 0);
        volume = std::make_unique<SVCDVolumePlan>(project->editor);
        const FileSpec folder("T:\\proj");
        volume->SetUp(&folder, "VOL", true);
    }

    std::unique_ptr<SVCDTrackSectorWriter> MakeWriter() {
        return std::make_unique<SVCDTrackSectorWriter>(*volume, pgc, packPlan, iPictures, fiveSeconds, track);
    }
    std::filesystem::path TrackFile(bool svcd) const {
        return Host() / "proj" / "VOL" / (svcd ? "MPEG2" : "MPEGAV") / (svcd ? "AVSEQ01.MPG" : "AVSEQ01.DAT");
    }

    // The video (in the format) and the MPEG audio elementary streams that ffmpeg copies out of a file,
    // both in one run.
    std::pair<TrackBytes, TrackBytes> Extract(const std::string& path, const char* videoFormat) {
        const std::string video = HostPath("extract.v");
        const std::string audio = HostPath("extract.a");
        int status = 0;
        outsidetool::Run("ffmpeg -nostdin -loglevel error -y -i '" + path + "' -map 0:v -c copy -f " +
                             videoFormat + " '" + video + "' -map 0:a -c copy -f mp2 '" + audio +
                             "' >/dev/null 2>&1",
                         &status);
        EXPECT_EQ(status, 0) << "ffmpeg could not read the video and audio of " << path;
        return {ReadHostFile(video), ReadHostFile(audio)};
    }

    void TearDown() override {
        volume.reset();
        track = SVCDTrackEditor();
        video = audio = TrackEditor();
        pgc = PGCEditor();
        SessionMgrTest::TearDown();
    }

    PGCEditor pgc;
    TrackEditor video, audio;
    SVCDTrackEditor track;
    std::unique_ptr<SVCDVolumePlan> volume;
    std::vector<SVCDPackInfo> packPlan;
    std::vector<uint32_t> entries, halfSeconds, iPictures, fiveSeconds;
};

// Removes every 18-byte scan information block from an MPEG-2 video stream and answers how many
// there were; `first` and `last` receive the first and the last block.
uint32_t StripScanInformation(TrackBytes& es, TrackBytes& first, TrackBytes& last) {
    static const uint8_t kUserData[6] = {0, 0, 1, 0xB2, 0x10, 0x0E};
    uint32_t count = 0;
    TrackBytes out;
    out.reserve(es.size());
    size_t i = 0;
    while (i < es.size()) {
        if (i + 18 <= es.size() && std::equal(kUserData, kUserData + 6, es.begin() + long(i))) {
            TrackBytes block(es.begin() + long(i), es.begin() + long(i + 18));
            if (count == 0) first = block;
            last = block;
            ++count;
            i += 18;
            continue;
        }
        out.push_back(es[i++]);
    }
    es.swap(out);
    return count;
}

// The written track against the outside tools: whole packs every 2324 bytes, ffprobe's packets,
// a strict decode without complaint, and the elementary streams ffmpeg copies out, which are the
// source's (an SVCD's video, made without scan information, with one block per I-picture, the first naming no
// previous and the last no next I-picture); the bytes read through the track stream are the file's.
TEST_F(SVCDTrackWriterTest, TrackFilesReadBackByTheOutsideTools) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is missing";
    ASSERT_TRUE(outsidetool::InUsrBin("mpeg2desc")) << "mpeg2desc (dvdauthor) is missing";
    bool first = true;
    for (const SourceKind* kind : {&kVcdNTSC, &kVcdPAL, &kSvcdNTSC, &kSvcdPAL}) {
        SCOPED_TRACE(kind->name);
        if (!first) {
            TearDown();
            SetUp();
            packPlan.clear();
            entries.clear(), halfSeconds.clear(), iPictures.clear(), fiveSeconds.clear();
        }
        first = false;
        PlanTitle(*kind, 3.0);
        ASSERT_FALSE(packPlan.empty());
        ProgressLog log;
        uint32_t done = 0;
        MakeWriter()->WriteTrackFile(Tickler(&log), 0, uint32_t(packPlan.size()), &done);
        EXPECT_EQ(done, packPlan.size());
        ASSERT_FALSE(log.values.empty());
        EXPECT_DOUBLE_EQ(log.values.back(), 1.0);

        const std::string path = TrackFile(kind->svcd).string();
        const TrackBytes file = ReadHostFile(path);
        ASSERT_EQ(file.size(), packPlan.size() * kSVCDSectorSize);
        for (size_t s = 0; s < packPlan.size(); ++s) {
            const uint8_t* sector = file.data() + s * kSVCDSectorSize;
            const bool pack = sector[0] == 0 && sector[1] == 0 && sector[2] == 1 && sector[3] == 0xBA;
            const bool zero = std::all_of(sector, sector + kSVCDSectorSize, [](uint8_t b) { return b == 0; });
            ASSERT_TRUE(pack || (!kind->svcd && zero)) << "sector " << s;
        }

        // mpeg2desc: every pack where a sector starts; the SVCD system header and buffer sizes.
        const std::string desc = outsidetool::Run("mpeg2desc < '" + path + "' 2>&1");
        std::istringstream lines(desc);
        uint32_t packs = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("pack hdr") == std::string::npos) continue;
            EXPECT_EQ(std::stoul(line.substr(0, 8), nullptr, 16) % kSVCDSectorSize, 0u) << line;
            ++packs;
        }
        const auto zeroSectors = std::count_if(packPlan.begin(), packPlan.end(),
                                               [](const SVCDPackInfo& p) { return p.padding == 2324; });
        EXPECT_EQ(packs, packPlan.size() - size_t(zeroSectors));
        if (kind->svcd) {
            EXPECT_NE(desc.find("0000000e: system header; length=12"), std::string::npos)
                << desc.substr(0, 600);
            EXPECT_NE(desc.find("pstd=235520"), std::string::npos);
            EXPECT_NE(desc.find("pstd=4096"), std::string::npos);
        }

        // ffprobe sees the source's pictures; the strict decode says nothing.
        // One run lists the streams ("stream,index,kind") and every packet's stream ("packet,index"):
        // the packets of the first video and of the first audio stream are counted from it.
        const std::string listed = outsidetool::Run(
            "ffprobe -v error -show_entries stream=index,codec_type:packet=stream_index -of csv '" + path +
            "'");
        std::map<std::string, std::string> firstOfKind; // kind -> stream index
        std::map<std::string, unsigned long> packetsOf; // stream index -> packets
        std::istringstream listing(listed);
        for (std::string line; std::getline(listing, line);) {
            if (line.rfind("packet,", 0) == 0) {
                ++packetsOf[line.substr(7)];
            } else if (line.rfind("stream,", 0) == 0) {
                // An MPEG-2 stream's line goes on with its side data: the kind ends at a comma.
                const size_t comma = line.find(',', 7);
                if (comma != std::string::npos)
                    firstOfKind.emplace(line.substr(comma + 1, line.find(',', comma + 1) - comma - 1),
                                        line.substr(7, comma - 7));
            }
        }
        const auto countPackets = [&](const char* kind) {
            const auto found = firstOfKind.find(kind);
            return found == firstOfKind.end() ? 0ul : packetsOf[found->second];
        };
        EXPECT_GE(countPackets("video"), 70u) << listed.substr(0, 600);
        EXPECT_GT(countPackets("audio"), 100u) << listed.substr(0, 600);
        const std::string strict = outsidetool::Run("ffmpeg -nostdin -v error -xerror -threads 1 -i '" +
                                                    path + "' -threads 1 -f null - 2>&1");
        EXPECT_EQ(strict, "");

        // The elementary streams are the source's, from the start.
        auto [ourVideo, ourAudio] = Extract(path, kind->videoFormat);
        const auto [sourceVideo, sourceAudio] = Extract(HostPath(kind->name), kind->videoFormat);
        if (kind->svcd) {
            TrackBytes firstBlock, lastBlock;
            EXPECT_EQ(StripScanInformation(ourVideo, firstBlock, lastBlock), iPictures.size());
            ASSERT_EQ(firstBlock.size(), 18u);
            EXPECT_EQ(TrackBytes(firstBlock.begin() + 6, firstBlock.begin() + 9), TrackBytes(3, 0xFF));
            EXPECT_EQ(TrackBytes(lastBlock.begin() + 9, lastBlock.begin() + 12), TrackBytes(3, 0xFF));
            if (iPictures.size() > 1) { // the first I-picture's next is the second I-picture's sector
                const uint32_t k = iPictures[1];
                EXPECT_EQ(TrackBytes(firstBlock.begin() + 9, firstBlock.begin() + 12),
                          (TrackBytes{uint8_t(k / 4500),
                                      uint8_t(0x80 | ((k / 75) % 60 / 10) << 4 | (k / 75) % 60 % 10),
                                      uint8_t(0x80 | (k % 75 / 10) << 4 | k % 75 % 10)}));
            }
        }
        ASSERT_GT(ourVideo.size(), 10000u);
        ASSERT_LE(ourVideo.size(), sourceVideo.size());
        EXPECT_TRUE(std::equal(ourVideo.begin(), ourVideo.end(), sourceVideo.begin()));
        ASSERT_GT(ourAudio.size(), 10000u);
        ASSERT_LE(ourAudio.size(), sourceAudio.size());
        EXPECT_TRUE(std::equal(ourAudio.begin(), ourAudio.end(), sourceAudio.begin()));

        // The same bytes through the track stream.
        SVCD_writer_rt_stream stream(CountedPtr<SVCDTrackSectorWriter>(MakeWriter().release()));
        TrackBytes streamed(file.size() + 100);
        uint32_t got = 0;
        EXPECT_EQ(stream.Read(streamed.data(), uint32_t(streamed.size()), &got), kStreamOK);
        streamed.resize(got);
        EXPECT_TRUE(streamed == file);
    }
}

// Rounds of 64 sectors: capacities below a sector produce nothing and keep the position; a track
// of exactly 64 sectors is one full round and one empty one; an empty plan gives an empty file.
TEST_F(SVCDTrackWriterTest, RoundsAndCapacities) {
    project->editor.SetProjectType(static_cast<eProjectType>(2));
    pgc = project->editor.GetPGCArray().Append();
    pgc.SetDomainType(4);
    video = pgc.InsertTrackOfType(1, true);
    track = project->editor.GetSVCD().GetSVCDTracks().Append();
    track.GetAVTracks().Append().SetTrackType(1);
    volume = std::make_unique<SVCDVolumePlan>(project->editor);
    const FileSpec folder("T:\\proj");
    volume->SetUp(&folder, "VOL", true);
    // A system header and 63 zero sectors: no payload is read.
    packPlan.resize(64);
    for (size_t i = 1; i < packPlan.size(); ++i) packPlan[i].padding = 2324;

    std::unique_ptr<SVCDTrackSectorWriter> writer = MakeWriter();
    EXPECT_EQ(writer->GetSectorSize(), 2324u);
    TrackBytes buffer(3 * kSVCDSectorSize, 0xAA);
    uint32_t written = 7;
    writer->FillSectors(buffer.data(), 2323, &written);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(buffer[0], 0xAA);
    writer->FillSectors(buffer.data(), 2 * kSVCDSectorSize + 100, &written);
    EXPECT_EQ(written, 2 * kSVCDSectorSize);
    EXPECT_EQ(TrackBytes(buffer.begin(), buffer.begin() + 4), (TrackBytes{0, 0, 1, 0xBA})); // sector 0
    EXPECT_EQ(buffer[kSVCDSectorSize + 4], 0); // sector 1 is a zero sector
    EXPECT_EQ(buffer[2 * kSVCDSectorSize], 0xAA);

    ProgressLog log;
    uint32_t done = 0;
    MakeWriter()->WriteTrackFile(Tickler(&log), 0, 64, &done);
    EXPECT_EQ(done, 64u);
    EXPECT_EQ(log.values, (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(std::filesystem::file_size(TrackFile(false)), 64u * kSVCDSectorSize);

    packPlan.clear();
    std::unique_ptr<SVCDTrackSectorWriter> empty = MakeWriter();
    empty->FillSectors(buffer.data(), uint32_t(buffer.size()), &written);
    EXPECT_EQ(written, 0u);
    done = 0;
    empty->WriteTrackFile(Tickler(), 0, 0, &done);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(std::filesystem::file_size(TrackFile(false)), 0u);
}

// A source file removed after planning and a track folder that is gone fail with an engine error;
// the folder's error names the track file.
TEST_F(SVCDTrackWriterTest, MissingSourceOrFolderRaises) {
    PlanTitle(kVcdNTSC, 2.0);
    std::filesystem::remove_all(Host() / "proj" / "VOL" / "MPEGAV");
    uint32_t done = 0;
    try {
        MakeWriter()->WriteTrackFile(Tickler(), 0, uint32_t(packPlan.size()), &done);
        ADD_FAILURE() << "no error for a missing track folder";
    } catch (const FileError& e) {
        EXPECT_NE(e.GetPath().find("AVSEQ01.DAT"), std::string::npos) << e.GetPath();
    }

    std::filesystem::remove(HostPath(kVcdNTSC.name));
    std::unique_ptr<SVCDTrackSectorWriter> writer = MakeWriter();
    TrackBytes buffer(64 * kSVCDSectorSize);
    uint32_t written = 0;
    EXPECT_THROW(
        for (int round = 0; round < 1000; ++round) {
            writer->FillSectors(buffer.data(), uint32_t(buffer.size()), &written);
            if (written == 0) break;
        },
        KV_X);
}

// The formatter's phases over a VCD title: the track list, the multiplex, the disc size, the track
// file, which the strict decode accepts, and the same bytes through the track stream of its name.
TEST_F(SVCDTrackWriterTest, FormatterWritesAndStreamsTheTitle) {
    const std::vector<DVDStream> made = MakeSource(kVcdNTSC);
    ASSERT_EQ(made.size(), 2u);
    project->editor.SetProjectType(static_cast<eProjectType>(2));
    pgc = project->editor.GetPGCArray().Append();
    pgc.SetDomainType(4);
    video = pgc.InsertTrackOfType(1, true);
    audio = pgc.InsertTrackOfType(2, true);
    AddSegment(video, made[0].GetUniqueID(), 3.0)
        .SetStreamClassType(static_cast<Stream::eStreamClassType>(0x10001));
    AddSegment(audio, made[1].GetUniqueID(), 3.0);
    volume = std::make_unique<SVCDVolumePlan>(project->editor);
    const FileSpec folder("T:\\proj");
    volume->SetUp(&folder, "VOL", true);
    CSVCDFormatter formatter(volume.get());
    EXPECT_EQ(formatter.BuildTracks(), 0);
    ASSERT_EQ(project->editor.GetSVCD().GetSVCDTrackCount(), 1u);
    EXPECT_EQ(formatter.Multiplex(Tickler()), 0);
    track = project->editor.GetSVCD().GetSVCDTracks().GetAt(0);
    const uint32_t sectors = track.GetNoOfSectors();
    ASSERT_EQ(sectors, formatter.sectorPlans[0].size());
    EXPECT_EQ(track.GetAVTrackCount(), 2u);
    EXPECT_EQ(formatter.GetTotalSectors(), 450 + sectors + 225);
    formatter.WriteTrackData(Tickler());
    const TrackBytes file = ReadHostFile(TrackFile(false));
    ASSERT_EQ(file.size(), size_t(sectors) * kSVCDSectorSize);
    EXPECT_EQ(outsidetool::Run("ffmpeg -nostdin -v error -xerror -threads 1 -i '" +
                               TrackFile(false).string() + "' -threads 1 -f null - 2>&1"),
              "");
    SVCD_writer_rt_stream stream(formatter.OpenTrackFile("AVSEQ01.DAT"));
    TrackBytes streamed(file.size() + 10);
    uint32_t got = 0;
    EXPECT_EQ(stream.Read(streamed.data(), uint32_t(streamed.size()), &got), kStreamOK);
    streamed.resize(got);
    EXPECT_TRUE(streamed == file);
}

} // namespace
