// Importing MPEG-1 media made by ffmpeg (the NTSC and PAL VideoCD targets, an MPEG-1 video elementary
// stream) through the session: every picture and its type as ffprobe decodes them, and every MP2 audio
// frame as ffprobe lists the packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dvd/operations/streams/AudioFrameSizePredictor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/tests/StreamTestSupport.h"

namespace mpeg1_import_test {

struct Mpeg1Input {
    const char* name;
    // ffmpeg's arguments after its lavfi sources; threads pinned and slices set, so that the bytes are the
    // same on every machine and the slice ids skip rows.
    const char* make;
    uint32_t fileType;
    uint32_t classType;
    std::vector<uint32_t> classes;
};

const Mpeg1Input kInputs[] = {
    {"ntsc.mpg", "-threads 1 -slices 7 -bf 2 -target ntsc-vcd", 6, 0, {0x10003, 0x30008}},
    {"pal.mpg", "-threads 1 -slices 7 -target pal-vcd", 2, 0x10003, {0x10003, 0x30008}},
    {"video.m1v",
     "-map 0:v -threads 1 -slices 5 -bf 2 -c:v mpeg1video -b:v 1500k -f mpeg1video",
     2,
     0x10001,
     {0x10003}},
};

std::string Mpeg1Source(const char* name) {
    const bool pal = std::string(name) == "pal.mpg" || std::string(name) == "video.m1v";
    return std::string("-f lavfi -i testsrc2=size=") + (pal ? "352x288:rate=25" : "352x240:rate=30000/1001") +
           " -f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 ";
}

// Picture types in display order as ffprobe decodes the video.
std::string ProbedPictureTypes(const std::string& path) {
    std::istringstream lines(outsidetool::Run("ffprobe -v error -select_streams v:0 -show_entries "
                                              "frame=pict_type -of csv=p=0 '" +
                                              path + "'"));
    std::string types;
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) types += line[0];
    return types;
}

// Sizes of the audio packets (one MP2 frame each) as ffprobe lists them.
std::vector<uint32_t> ProbedAudioFrames(const std::string& path) {
    std::istringstream lines(outsidetool::Run(
        "ffprobe -v error -select_streams a:0 -show_entries packet=size -of csv=p=0 '" + path + "'"));
    std::vector<uint32_t> sizes;
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) sizes.push_back(uint32_t(std::stoul(line)));
    return sizes;
}

// The pictures of the map in display order: each entry's "HeaderData" holds the picture headers of its
// GOP in coded order; their temporal references put them in display order within the GOP.
std::string MappedPictureTypes(Stream::MPEGMapEditor map) {
    static const char kTypes[] = "?IPBD???";
    std::string types;
    Stream::EntryArray entries = map.GetEntryPoints();
    for (uint32_t e = 0; e < entries.GetCount(); ++e) {
        const std::string h = entries.GetAt(e).GetHeaderData();
        std::vector<std::pair<uint32_t, char>> pictures;
        for (size_t i = 0; i + 5 < h.size(); ++i) {
            if (h[i] != 0 || h[i + 1] != 0 || h[i + 2] != 1 || h[i + 3] != 0) continue;
            const uint32_t b4 = uint8_t(h[i + 4]);
            const uint32_t b5 = uint8_t(h[i + 5]);
            pictures.emplace_back(b4 << 2 | b5 >> 6, kTypes[b5 >> 3 & 7]);
        }
        std::stable_sort(pictures.begin(), pictures.end());
        for (const auto& picture : pictures) types += picture.second;
    }
    return types;
}

// The frame sizes the map's audio stream describes: its tracker (bit rate and sample rate of the stream,
// the resync points the parse kept) walked until the stream's size is used up.
std::vector<uint32_t> MappedAudioFrames(Stream::StreamInfoEditor info, Stream::MPEGMapEditor map) {
    const uint32_t samples = info.GetLayer() == 0 ? 384 : 1152;
    std::vector<AudioFrameSizePredictor::ResyncPoint> points;
    Stream::AudioFramesizeArray nodes = map.GetAudioFramesizes();
    for (uint32_t i = 0; i < nodes.GetCount(); ++i)
        points.push_back({nodes.GetAt(i).GetFrameIndex(), nodes.GetAt(i).GetPhase()});
    AudioFrameSizePredictor predictor(samples * info.GetBitRate() / 8, info.GetSampleRate(), points, 0);
    AudioFrameSizePredictor::Cursor cursor(predictor);
    std::vector<uint32_t> sizes;
    uint64_t used = 0;
    while (used < info.GetSize() && sizes.size() < 1000000) {
        sizes.push_back(cursor.GetFrameSize());
        used += cursor.GetFrameSize();
        cursor.Forward();
    }
    return sizes;
}

class MPEG1Import : public streamobj::FilesTest {};

TEST_F(MPEG1Import, VideoCDAndElementaryStreamsImportEveryPictureAndAudioFrame) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg"));
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe"));
    for (const Mpeg1Input& input : kInputs) {
        SCOPED_TRACE(input.name);
        const std::string host = (Host() / "work" / input.name).string();
        int status = 0;
        outsidetool::Run(std::string("ffmpeg -nostdin -loglevel error -y ") + Mpeg1Source(input.name) +
                             input.make + " '" + host + "' >/dev/null 2>&1",
                         &status);
        ASSERT_EQ(status, 0) << "ffmpeg could not make the input";

        streamobj::Summary summary;
        auto session = streamobj::MakeSession(summary, Folder());
        session->Open(FileSpec(File(std::string(input.name) + ".ses")));
        std::vector<DVDStream> made;
        DVDSession(session).ImportFile(FileSpec(File(input.name)), input.fileType, input.classType, made,
                                       Tickler());
        ASSERT_EQ(made.size(), input.classes.size());
        for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i].GetStreamClassType(), input.classes[i]);

        Stream::StreamFileArray files = session->GetStreamFiles();
        Stream::MPEGMapEditor videoMap;
        files.GetAt(0).GetMPEGMap(videoMap);
        const std::string probed = ProbedPictureTypes(host);
        ASSERT_GT(probed.size(), 50u);
        EXPECT_EQ(MappedPictureTypes(videoMap), probed);
        if (made.size() < 2) continue;

        Stream::StreamInfoEditor audioInfo;
        files.GetAt(1).GetStreamInfo(audioInfo);
        Stream::MPEGMapEditor audioMap;
        files.GetAt(1).GetMPEGMap(audioMap);
        EXPECT_EQ(audioInfo.GetSampleRate(), 44100u);
        EXPECT_EQ(audioInfo.GetBitRate(), 224000u);
        const std::vector<uint32_t> frames = ProbedAudioFrames(host);
        ASSERT_GT(frames.size(), 100u);
        EXPECT_EQ(MappedAudioFrames(audioInfo, audioMap), frames);
    }
}

} // namespace mpeg1_import_test
