// The graph decoder: refusals before any graph, graph building by file kind, the classification
// of graph media types, the media description against ffprobe, and playback, positions and length
// on small files made by ffmpeg.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/transcode/dshow/DSWindow.h"
#include "dvd/transcode/dshow/DirectShowDecoder.h"
#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "dvd/transcode/tests/DshowTestSupport.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/OutsideFilters.h"
#include "outside/dshow/OverlayFilters.h"
#include "outside/dshow/StreamFilters.h"

using dshow::Guid;
using dshow::Ref;

namespace {

// Fixture for the tests that work on media files. A test names a file once and gets two paths for
// it: HostOf for ffmpeg, ffprobe and the test's own streams, WinOf for the decoder under test. The
// decoder preferences sit behind a pointer to state that outlives a test, so SetUp and TearDown
// both put them back to their defaults; a test may change them freely before it opens a file.
class DSDecoder : public dshowtest::GraphDrive {
protected:
    void SetUp() override {
        GraphDrive::SetUp();
        // A failed ASSERT leaves SetUp at once, and gtest then skips the test body but still runs
        // TearDown. A missing tool is thus reported by name instead of as a decoder that cannot
        // open its files.
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
        ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is missing (scripts/packages.txt)";
        *GetPreferredDecoderSettings() = PreferredDecoderSettings{};
    }
    void TearDown() override {
        *GetPreferredDecoderSettings() = PreferredDecoderSettings{};
        dshow::RegisterSystemClasses();
        GraphDrive::TearDown();
    }

    // Two seconds of MPEG-2 video at 25 fps with MPEG audio in a program stream.
    void MakeProgramStream(const std::string& name) {
        // Later tests count on these numbers. A row of 176 pixels is 528 bytes at 24 bits, already
        // a multiple of four, and 25 fps for 2 s makes 50 frames, the last one at 49 / 25 = 1.96
        // s. Changing size, rate or length here breaks the picture, seek and split tests.
        Make(name,
             "-f lavfi -i testsrc=size=176x144:rate=25:duration=2 -f lavfi -i "
             "sine=frequency=440:sample_rate=48000:"
             "duration=2",
             "-c:v mpeg2video -b:v 400k -c:a mp2 -b:a 128k -ac 2 -f vob");
    }

    // Goes by class id, so the name a filter was added under does not matter. The answer tells
    // that the filter is in the graph, not that it is connected; DSStream::Connected asks for
    // both. A filter that fails to give its id is passed over.
    static bool HasFilterOfClass(dshow::IGraphBuilder* graph, const com::GUID& clsid) {
        std::vector<Ref<dshow::IBaseFilter>> filters;
        EXPECT_EQ(dshow::ListFilters(graph, filters), com::kSOk);
        for (Ref<dshow::IBaseFilter>& filter : filters) {
            com::GUID own{};
            if (filter->GetClassID(&own) == com::kSOk && own == clsid) return true;
        }
        return false;
    }

    // Values of ffprobe's stream description (keys such as "width,r_frame_rate") of the stream that
    // `stream` chooses (such as "v:0"), all from one run, by key.
    std::map<std::string, std::string> Probe(const std::string& name, const std::string& stream,
                                             const std::string& keys) {
        // Starts at -1 so that a run which leaves the status unset counts as a failure too.
        int status = -1;
        // noprint_wrappers=1 drops the section lines, which leaves plain lines such as
        // "width=176". The file name goes in single quotes, so it must not contain one itself.
        const std::string out =
            outsidetool::Run("ffprobe -v error -select_streams " + stream + " -show_entries stream=" + keys +
                                 " -of default=noprint_wrappers=1 '" + HostOf(name) + "'",
                             &status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> values;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && line.back() == '\r') line.pop_back();
            // Splits at the first equals sign, so "width=176" gives the key width and the value
            // 176, and a value may hold further equals signs. Lines without one are skipped, and
            // of a repeated key the first value stays. Callers read with operator[], where a key
            // that ffprobe did not print gives an empty string and makes the comparison fail.
            const size_t equals = line.find('=');
            if (equals != std::string::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
        return values;
    }

    // Runs the graph without a clock (as fast as it decodes) until the decoder sees the end.
    static bool PlayToEnd(DirectShowDecoder& decoder) {
        Ref<dshow::IMediaFilter> filter;
        if (dshow::QueryRef(decoder.Graph(), dshow::kIidIMediaFilter, filter) != com::kSOk) return false;
        // The clock is taken away before Play, while the graph is still stopped, so that the whole
        // of the run goes without it.
        filter->SetSyncSource(nullptr);
        if (decoder.Play(true) != 0) return false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The decoder answers its yes-or-no questions with 0 for yes and -1 for no, so the loop
        // goes on while the answer is not 0. The limit of 20 seconds turns a graph that does not
        // finish into a false result instead of a hanging test run.
        while (decoder.IsDone() != 0) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

// ---- Interface answers that need no source.

TEST_F(DSDecoder, RefusesWrongRecordSizesAndUnsupportedTransport) {
    DirectShowDecoder decoder;
    // The kind and the frame count are planted before the call, and must still be there after it:
    // a refused size writes nothing into the record. A caller may therefore keep an older
    // description when the call fails.
    for (int32_t size : {0, 87, 89}) {
        MediaInfo info;
        info.kind = 0x1234;
        info.frameCount = 77;
        EXPECT_EQ(decoder.GetMediaInfo(size, &info), -1) << size;
        EXPECT_EQ(info.kind, 0x1234u);
        EXPECT_EQ(info.frameCount, 77);
        EXPECT_TRUE(info.video.empty() && info.audio.empty());
    }
    // The size is right here, so the null record alone is the cause of the refusal.
    EXPECT_EQ(decoder.GetMediaInfo(kMediaInfoSize, nullptr), -1);
    // Not supported would be -99: these fail plainly.
    EXPECT_EQ(decoder.FastForward(2), -1);
    EXPECT_EQ(decoder.Reverse(1), -1);
    // Choosing a stream answers success even with nothing open, unlike the transport calls above.
    // The two setters that follow give no result; the closed decoder simply has to take them.
    EXPECT_EQ(decoder.SelectStream(1, nullptr, 0), 0);
    decoder.SetOption(5);
    decoder.SetUserValue(9);
    // Closed: finished, nothing else known.
    EXPECT_EQ(decoder.IsDone(), 0);
    EXPECT_EQ(decoder.IsPlaying(), -1);
    EXPECT_EQ(decoder.HasVideo(), -1);
    EXPECT_EQ(decoder.Play(false), -1);
    // Planted values again, but with the opposite rule to GetMediaInfo: a failing GetVideoSize or
    // GetLength writes zeros. The 5 and the 3 make sure that the zeros seen below come from the
    // call.
    int32_t width = 5;
    int32_t height = 5;
    EXPECT_EQ(decoder.GetVideoSize(&width, &height), -1);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    int64_t frames = 3;
    double seconds = 3.0;
    EXPECT_EQ(decoder.GetLength(&frames, &seconds), -1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(seconds, 0.0);
}

// ---- Opening.

TEST_F(DSDecoder, RefusesAiffBeforeAnyGraph) {
    com::UnregisterInprocClass(dshow::kClsidFilterGraph); // a graph made anyway would fail the open
    // The spellings vary both the letter case and the number of f's, so the check has to ignore
    // case and know both extensions. The test makes none of these files.
    for (const char* path : {"T:\\media\\song.AIF", "T:\\media\\song.aiff", "T:\\media\\song.AiFf"}) {
        DirectShowDecoder decoder;
        EXPECT_EQ(decoder.Open(path, 1), -1) << path;
        EXPECT_EQ(decoder.Graph(), nullptr);
    }
    DirectShowDecoder decoder;
    // The first path is an ordinary one, so it is the extension of the second, separate audio path
    // that has to be checked as well.
    EXPECT_EQ(decoder.OpenWithAudio("T:\\media\\clip.mpg", "T:\\media\\voice.Aif", nullptr, nullptr, 1), -1);
    EXPECT_EQ(decoder.Graph(), nullptr);
}

// Both clips hold MPEG-2 video, so the codec cannot be what decides; only the kind of file
// differs. The preference must be set before Open, which builds the graph. The AVI file gets the
// system's video decoder although another one is preferred.
TEST_F(DSDecoder, PreferredDecodersGoIntoMpegGraphsButNotAvi) {
    GetPreferredDecoderSettings()->videoDecoder = DecoderChoice::Tesmar;
    Make("clip.mpg", "-f lavfi -i testsrc=size=176x144:rate=25:duration=1", "-c:v mpeg2video -f vob");
    Make("clip.avi", "-f lavfi -i testsrc=size=176x144:rate=25:duration=1", "-c:v mpeg2video");
    DirectShowDecoder mpeg;
    ASSERT_EQ(mpeg.Open(WinOf("clip.mpg").c_str(), 0), 0);
    EXPECT_TRUE(HasFilterOfClass(mpeg.Graph(), dshow::kClsidTesmarVideo));
    DirectShowDecoder avi;
    ASSERT_EQ(avi.Open(WinOf("clip.avi").c_str(), 0), 0);
    EXPECT_FALSE(HasFilterOfClass(avi.Graph(), dshow::kClsidTesmarVideo));
    EXPECT_TRUE(HasFilterOfClass(avi.Graph(), dshow::kClsidVideoDecoder));
}

TEST_F(DSDecoder, ModeChoosesTheMixerOrTheGrabber) {
    Make("clip.avi", "-f lavfi -i testsrc=size=176x144:rate=25:duration=1", "-c:v mpeg4");
    // The expected extra filter for each mode: mode 1 adds the mixer, modes 2 and 3 add the
    // grabber, and modes 0 and 4 add neither. No row has both, so a mode that brought in both
    // would fail.
    const struct {
        int32_t mode;
        bool mixer;
        bool grabber;
    } rows[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, false, true}, {4, false, false}};
    for (const auto& row : rows) {
        DirectShowDecoder decoder;
        // Accepts 1 as well as 0, since 1 still means an open graph with part of the file
        // rendered. The negative answers are the failures.
        ASSERT_GE(decoder.Open(WinOf("clip.avi").c_str(), row.mode), 0) << row.mode;
        // Named gives an empty reference when the graph has no filter of that name, and the
        // conversion to bool turns that into a plain yes or no to compare with the row.
        EXPECT_EQ(bool(dshowtest::Named(decoder.Graph(), u"Overlay Mixer (S)")), row.mixer) << row.mode;
        EXPECT_EQ(bool(dshowtest::Named(decoder.Graph(), u"Sample Grabber (S)")), row.grabber) << row.mode;
    }
}

TEST_F(DSDecoder, UnreadableFilesFailAndLeaveTheDecoderClosed) {
    // These files are written directly and not through Make, so the folder has to be there first;
    // an ofstream does not create folders and would fail silently.
    std::filesystem::create_directories(Host() / "media");
    std::ofstream(HostOf("junk.mpg"), std::ios::binary) << std::string(3000, '\x5A');
    std::ofstream(HostOf("empty.avi"), std::ios::binary).flush();
    // Three different failures: a repeated byte that forms no container header, a file of zero
    // bytes and a path with no file. They must end alike, with -1, no graph and the answers of a
    // decoder that was never opened, so IsDone gives 0 again.
    for (const char* name : {"junk.mpg", "empty.avi", "missing.mpg"}) {
        DirectShowDecoder decoder;
        EXPECT_EQ(decoder.Open(WinOf(name).c_str(), 1), -1) << name;
        EXPECT_EQ(decoder.Graph(), nullptr) << name;
        EXPECT_EQ(decoder.IsDone(), 0) << name;
        MediaInfo info;
        EXPECT_EQ(decoder.GetMediaInfo(kMediaInfoSize, &info), -1) << name;
    }
}

// A path longer than the 259 characters kept is refused whole: cut short it could name another file.
TEST_F(DSDecoder, APathTooLongIsRefusedNotCutShort) {
    // The sum is 9 characters for the folder, 246 for the letters and 4 for the extension. The
    // ASSERT below checks it on the real path, because the test proves nothing if the length is
    // off by one.
    const std::string kept = std::string(246, 'a') + ".mpg"; // T:\media\ and this: 259 characters
    MakeProgramStream(kept);
    ASSERT_EQ(WinOf(kept).size(), 259u);
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf(kept).c_str(), 0), 0); // the longest path kept still opens
    decoder.Close();
    // One more character makes 260. Cut back to 259 this path would be exactly the file made
    // above, so an Open that shortened it would succeed and be caught here. The decoder was closed
    // before, so the missing graph afterwards belongs to this call.
    EXPECT_EQ(decoder.Open(WinOf(kept + "x").c_str(), 0), -1);
    EXPECT_EQ(decoder.Graph(), nullptr);
    // Nor is the file opened with its own audio when the other file's path is too long.
    EXPECT_EQ(decoder.OpenWithAudio(WinOf(kept).c_str(), WinOf(kept + "x").c_str(), nullptr, nullptr, 0), -1);
    EXPECT_EQ(decoder.Graph(), nullptr);
}

TEST_F(DSDecoder, AFileThatRendersOnlyItsAudioAnswersOne) {
    Make("both.avi", "-f lavfi -i testsrc=size=176x144:rate=25:duration=1 -f lavfi -i sine=duration=1",
         "-c:v mpeg4 -c:a pcm_s16le");
    // Taken away after the file is made and before the open, so the audio branch can still be
    // rendered. The fixture's TearDown puts the class back.
    com::UnregisterInprocClass(dshow::kClsidVideoDecoder); // the video finds no decoder
    DirectShowDecoder decoder;
    // An answer of 1 is a partial success: the graph stays and can be used. HasVideo then tells
    // what was rendered and not what the file holds, since the file does have a video stream.
    ASSERT_EQ(decoder.Open(WinOf("both.avi").c_str(), 0), 1);
    EXPECT_EQ(decoder.HasVideo(), -1);
    EXPECT_EQ(decoder.HasAudio(), 0);
}

TEST_F(DSDecoder, SplitWithoutAGraphIsAFailure) {
    // With no graph class the split cannot get as far as looking at its file, which does not
    // exist, or at the null sinks and the null callback. That is why they can be passed here.
    com::UnregisterInprocClass(dshow::kClsidFilterGraph);
    DirectShowDecoder decoder;
    // The nines show that a split which fails this early leaves its four output times as they
    // were.
    double times[4] = {9, 9, 9, 9};
    EXPECT_EQ(decoder.SplitToStreams("T:\\media\\show.dvr-ms", nullptr, nullptr, &times[0], &times[1],
                                     &times[2], &times[3], nullptr, nullptr),
              -1);
    for (double time : times) EXPECT_EQ(time, 9.0); // nothing else happened
    EXPECT_EQ(decoder.Graph(), nullptr);
}

// ---- Classification.

dshow::MediaType TypeOf(const Guid& major, const Guid& subtype) {
    // Sets the two ids and nothing else. A test that needs a format block fills in formatType,
    // format and formatSize itself and has to keep the bytes alive while the type is in use.
    dshow::MediaType type;
    type.majorType = major;
    type.subtype = subtype;
    return type;
}

// Each row gives the kind for a major type and subtype, once in detail and once with the generic
// flag. For audio, MIDI and video the flag drops the detail: PCM audio is 0x20002, but generic
// 0x20000. Stream, PES, pack and interleaved types keep their kind either way, so an AVI stream is
// 0x10001 both times. Whatever no rule knows is 2.
TEST(ClassifyMediaType, RowsFromTheTopFirstMatchWins) {
    // An id that belongs to no known subtype or major type, used for the rows that test the
    // fallback of each group. The FourCC values in the table are little-endian: 0x617A7072 is the
    // bytes 72 70 7A 61, which read "rpza".
    const Guid other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    const struct {
        Guid major;
        Guid subtype;
        MediaKind kind;
        MediaKind generic;
    } rows[] = {
        {dshow::kMediaTypeAudio, dshow::kSubtypePcm, 0x20002, 0x20000},
        {dshow::kMediaTypeAudio, dshow::kSubtypeDvdLpcmAudio, 0x20002, 0x20000},
        {dshow::kMediaTypeAudio, dshow::kSubtypeWave, 0x20001, 0x20000},
        {dshow::kMediaTypeAudio, dshow::kSubtypeMpeg1AudioPayload, 0x20003, 0x20000},
        {dshow::kMediaTypeAudio, dshow::kSubtypeMpeg1Packet, 0x20003, 0x20000},
        {dshow::kMediaTypeAudio, dshow::kSubtypeDolbyAc3, 0x20005, 0x20000},
        {dshow::kMediaTypeAudio, dshow::kSubtypeMpeg2Audio, 0x20004, 0x20000},
        {dshow::kMediaTypeAudio, dshow::FourCCSubtype(0x161), 0x20006, 0x20000},
        {dshow::kMediaTypeAudio, other, 0x20000, 0x20000},
        {dshow::kMediaTypeMidi, other, 0x20000, 0x20000},
        {dshow::kMediaTypeVideo, dshow::kSubtypeQtMovie, 0x10002, 0x10000},
        {dshow::kMediaTypeVideo, dshow::FourCCSubtype(0x617A7072), 0x10002, 0x10000}, // rpza
        {dshow::kMediaTypeVideo, dshow::FourCCSubtype(0x64737664), 0x1000A, 0x10000}, // dvsd
        {dshow::kMediaTypeVideo, dshow::FourCCSubtype(0x6C737664), 0x1000A, 0x10000}, // dvsl
        {dshow::kMediaTypeVideo, dshow::kSubtypeMpeg1Payload, 0x10003, 0x10000},
        {dshow::kMediaTypeVideo, dshow::kSubtypeMpeg2Video, 0x10006, 0x10000},
        {dshow::kMediaTypeVideo, dshow::kSubtypeMpeg2Program, 0x10007, 0x10000},
        {dshow::kMediaTypeVideo, dshow::kSubtypeMpeg2Transport, 0x10008, 0x10000},
        {dshow::kMediaTypeVideo, dshow::FourCCSubtype(0x31564D57), 0x1000B, 0x10000}, // WMV1
        {dshow::kMediaTypeVideo, dshow::FourCCSubtype(0x3153534D), 0x1000B, 0x10000}, // MSS1
        {dshow::kMediaTypeVideo, dshow::kSubtypeRGB24, 0x10000, 0x10000},
        {dshow::kMediaTypeStream, dshow::kSubtypeAvi, 0x10001, 0x10001},
        {dshow::kMediaTypeStream, dshow::kSubtypeWave, 0x20001, 0x20001},
        {dshow::kMediaTypeStream, dshow::kSubtypeMpeg1Video, 0x10003, 0x10003},
        {dshow::kMediaTypeStream, dshow::kSubtypeMpeg1System, 0x10004, 0x10004},
        {dshow::kMediaTypeStream, dshow::kMediaTypeMpeg1SystemStream, 0x10004, 0x10004},
        {dshow::kMediaTypeStream, dshow::kSubtypeMpeg1VideoCD, 0x10005, 0x10005},
        {dshow::kMediaTypeStream, dshow::kSubtypeMpeg2Program, 0x10007, 0x10007},
        {dshow::kMediaTypeStream, dshow::kSubtypeMpeg2Transport, 0x10008, 0x10008},
        {dshow::kMediaTypeStream, dshow::kSubtypeMpeg1Audio, 0x20003, 0x20003},
        {dshow::kMediaTypeStream, other, 2, 2},
        {dshow::kMediaTypeMpeg2Pes, dshow::kSubtypeDolbyAc3, 0x20005, 0x20005},
        {dshow::kMediaTypeMpeg2Pack, dshow::kSubtypeMpeg2Audio, 0x20004, 0x20004},
        {dshow::kMediaTypeMpeg2Pes, dshow::kSubtypeDvdLpcmAudio, 0x20002, 0x20002},
        {dshow::kMediaTypeMpeg2Pack, dshow::kSubtypeMpeg2Video, 0x10006, 0x10006},
        {dshow::kMediaTypeMpeg2Pes, dshow::kSubtypeMpeg2Program, 0x10007, 0x10007},
        {dshow::kMediaTypeMpeg2Pack, dshow::kSubtypeMpeg2Transport, 0x10008, 0x10008},
        {dshow::kMediaTypeMpeg2Pes, other, 2, 2},
        {dshow::kMediaTypeInterleaved, other, 0x1000A, 0x1000A},
        {other, dshow::kSubtypeMpeg2Video, 2, 2},
    };
    // Null entry pointers are allowed: the kind is then worked out without filling an entry. The
    // failure text shows the detailed kind in both lines, as the key to find the row by.
    for (const auto& row : rows) {
        const dshow::MediaType type = TypeOf(row.major, row.subtype);
        EXPECT_EQ(ClassifyMediaType(type, nullptr, nullptr, false), row.kind) << std::hex << row.kind;
        EXPECT_EQ(ClassifyMediaType(type, nullptr, nullptr, true), row.generic) << std::hex << row.kind;
    }
}

TEST(ClassifyMediaType, EntriesComeFromTheFormatBlocks) {
    // A wave block: MPEG audio, 2 channels, 48000 Hz, 16000 bytes a second, 16 bits.
    uint8_t wave[] = {0x50, 0x00, 0x02, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x80,
                      0x3E, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00};
    // The block above is little-endian: the bytes 80 BB are 0xBB80 = 48000 samples a second, and
    // 80 3E are 0x3E80 = 16000 bytes a second. The entry reports bits, hence 16000 x 8 = 128000
    // below.
    dshow::MediaType audioType = TypeOf(dshow::kMediaTypeAudio, dshow::kSubtypeMpeg1AudioPayload);
    audioType.formatType = dshow::kFormatWaveFormatEx;
    audioType.format = wave;
    audioType.formatSize = sizeof wave;
    AudioStreamInfo audio;
    // A leftover index that must not survive. The call starts the entry afresh, so numbering the
    // streams is left to whoever collects the entries.
    audio.index = 7;
    bool made = false;
    EXPECT_EQ(ClassifyMediaType(audioType, nullptr, &audio, false, nullptr, &made), 0x20003u);
    EXPECT_TRUE(made);
    EXPECT_EQ(audio.index, 0); // a new entry
    EXPECT_EQ(audio.kind, 0x20003u);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.bitsPerSample, 16);
    EXPECT_EQ(audio.bitRate, 128000);

    // A plain video block of 720 x 480 at 400000 ns a frame: 25 frames a second.
    dshow::VideoInfoHeader plain;
    plain.bitRate = 6000000;
    // The period is counted in units of 100 ns: 400000 of them are 0.04 s, and 1 / 0.04 gives the
    // 25 frames a second expected below.
    plain.averageTimePerFrame = 400000;
    // The bitmap header starts at byte 48 of this block, so its size field puts the value 40
    // there. That is the mark by which the MPEG-2 format tells this block from the longer one
    // further down.
    plain.header.size = 40;
    plain.header.width = 720;
    plain.header.height = 480;
    std::vector<uint8_t> block(sizeof plain);
    std::memcpy(block.data(), &plain, sizeof plain);
    // The same bytes under three format ids must give the same entry. Under the MPEG-2 id they are
    // read as a plain block because of the 40 at byte 48.
    for (const Guid& format : {dshow::kFormatVideoInfo, dshow::kFormatMpegVideo, dshow::kFormatMpeg2Video}) {
        dshow::MediaType videoType = TypeOf(dshow::kMediaTypeVideo, dshow::kSubtypeMpeg2Video);
        videoType.formatType = format;
        videoType.format = block.data();
        videoType.formatSize = uint32_t(block.size());
        VideoStreamInfo video;
        // Cleared in every round, as the flag would otherwise still be true from the round before
        // and hide a format that makes no entry.
        made = false;
        EXPECT_EQ(ClassifyMediaType(videoType, &video, nullptr, false, &made, nullptr), 0x10006u);
        ASSERT_TRUE(made);
        EXPECT_EQ(video.width, 720);
        EXPECT_EQ(video.height, 480);
        EXPECT_DOUBLE_EQ(video.frameDuration, 0.04);
        EXPECT_DOUBLE_EQ(video.frameRate, 25.0);
        EXPECT_EQ(video.bitRate, 6000000);
        // The plain block has no aspect fields, and 0 stands for an aspect that is not known.
        EXPECT_EQ(video.aspect, 0u);
    }

    // The second block, also under the MPEG-2 format when no bitmap header size sits at byte 48.
    dshow::VideoInfoHeader2 second;
    // A period of zero must not be divided by: the entry is still made, with a frame rate of 0.
    // The tests on real files show the other side, where a known rate is used to count frames.
    second.averageTimePerFrame = 0;
    second.pictureAspectRatioX = 16;
    second.pictureAspectRatioY = 9;
    // In this block the aspect and flag fields come before the bitmap header, so the 40 lies
    // further back and byte 48 holds a field that is left at its default here. Under the MPEG-2 id
    // that is what selects this layout.
    second.header.size = 40;
    second.header.width = 352;
    second.header.height = 288;
    std::vector<uint8_t> secondBlock(sizeof second);
    std::memcpy(secondBlock.data(), &second, sizeof second);
    for (const Guid& format : {dshow::kFormatVideoInfo2, dshow::kFormatMpeg2Video}) {
        dshow::MediaType videoType = TypeOf(dshow::kMediaTypeVideo, dshow::kSubtypeMpeg2Video);
        videoType.formatType = format;
        videoType.format = secondBlock.data();
        videoType.formatSize = uint32_t(secondBlock.size());
        VideoStreamInfo video;
        made = false;
        ClassifyMediaType(videoType, &video, nullptr, false, &made, nullptr);
        ASSERT_TRUE(made);
        EXPECT_EQ(video.width, 352);
        // The aspect is packed into one number, the horizontal part in the upper 16 bits and the
        // vertical part in the lower: 16 is 0x0010 and 9 is 0x0009.
        EXPECT_EQ(video.aspect, 0x00100009u);
        EXPECT_EQ(video.frameRate, 0.0); // no frame period
    }

    // A block too short for its kind, or of another format, makes no entry.
    dshow::MediaType shortType = TypeOf(dshow::kMediaTypeVideo, dshow::kSubtypeMpeg2Video);
    shortType.formatType = dshow::kFormatVideoInfo;
    shortType.format = block.data();
    // The pointer leads to the full block, but the size claims 60 bytes, which ends inside the
    // bitmap header that starts at byte 48. The size has to be checked before any field is read.
    shortType.formatSize = 60;
    VideoStreamInfo video;
    // Set to true first, so that the false below must have been written by the call. The kind is
    // still answered, because it comes from the ids and not from the block.
    made = true;
    EXPECT_EQ(ClassifyMediaType(shortType, &video, nullptr, false, &made, nullptr), 0x10006u);
    EXPECT_FALSE(made);
}

// A file source whose one output carries an MPEG-2 program stream, and a splitter whose outputs
// carry MPEG-2 video and MPEG audio with their format blocks.
class ProgramSource : public dshow::BaseFilter, public dshow::IFileSourceFilter {
public:
    ProgramSource() : BaseFilter(dshowtest::kClsidTestFilter) { AddPin(dshow::kPinOutput, u"Output"); }
    // Both base classes declare the three IUnknown methods. Overriding them here and passing them
    // on to BaseFilter gives the object one reference count, whichever interface a caller holds.
    dshow::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    // The cast is needed: the IFileSourceFilter part lies at another address than the filter
    // itself, and returning plain this as a void pointer would send calls through the wrong table.
    // Other ids get null.
    void* FindInterface(const com::GUID& iid) override {
        return iid == dshow::kIidIFileSourceFilter ? static_cast<dshow::IFileSourceFilter*>(this) : nullptr;
    }
    // Accepts any name and opens nothing. What the source claims to carry comes from ProposedTypes
    // alone.
    dshow::HRESULT Load(const char16_t*, const dshow::MediaType*) override { return com::kSOk; }
    dshow::HRESULT GetCurFile(std::u16string* file, dshow::MediaType*) override {
        *file = u"T:\\media\\program.mpg";
        return com::kSOk;
    }
    // Ignores which pin is asked, which is enough for the single output made in the constructor.
    // FailingRecording adds pins and therefore overrides this, falling back to it for the stream
    // output.
    std::vector<dshow::MediaType> ProposedTypes(const dshow::BasePin&) override {
        return {TypeOf(dshow::kMediaTypeStream, dshow::kSubtypeMpeg2Program)};
    }
};

// Offers its two streams without ever delivering a sample, so a test can check what is read from
// the types alone. The pins are added in the order input, video, audio, and the test below expects
// the entry indexes 1 and 2 to follow that order.
class ProgramSplitter : public dshow::BaseFilter {
public:
    ProgramSplitter() : BaseFilter(dshowtest::kClsidTestFilter) {
        AddPin(dshow::kPinInput, u"Input");
        AddPin(dshow::kPinOutput, u"Video");
        AddPin(dshow::kPinOutput, u"Audio");
        dshow::VideoInfoHeader video;
        video.averageTimePerFrame = 400000;
        video.header.size = 40;
        video.header.width = 720;
        video.header.height = 576;
        // The format blocks live in members because the types built in ProposedTypes point into
        // them.
        videoBlock_.resize(sizeof video);
        std::memcpy(videoBlock_.data(), &video, sizeof video);
        audioBlock_ = dshow::PackWaveFormat({0x50, 2, 48000, 24000, 1, 0});
    }
    std::vector<dshow::MediaType> ProposedTypes(const dshow::BasePin& pin) override {
        // The input proposes nothing of its own, so the type of that connection is the one the
        // source's output offers.
        if (pin.Direction() == dshow::kPinInput) return {};
        dshow::MediaType type;
        if (pin.Name() == u"Video") {
            type = TypeOf(dshow::kMediaTypeVideo, dshow::kSubtypeMpeg2Video);
            type.formatType = dshow::kFormatMpeg2Video;
            type.format = videoBlock_.data();
            type.formatSize = uint32_t(videoBlock_.size());
        } else {
            type = TypeOf(dshow::kMediaTypeAudio, dshow::kSubtypeMpeg1Payload);
            type.formatType = dshow::kFormatWaveFormatEx;
            type.format = audioBlock_.data();
            type.formatSize = uint32_t(audioBlock_.size());
        }
        dshow::MediaType copy;
        // A copy goes out instead of the type itself, whose format pointer leads into this
        // filter's own vectors.
        dshow::CopyMediaType(copy, type);
        return {copy};
    }

private:
    std::vector<uint8_t> videoBlock_;
    std::vector<uint8_t> audioBlock_;
};

TEST_F(DSDecoder, ProgramStreamWithMpegAudioIsDescribedInPinOrder) {
    Ref<dshow::IBaseFilter> source;
    source.Attach(new ProgramSource());
    Ref<dshow::IBaseFilter> splitter;
    splitter.Attach(new ProgramSplitter());
    ASSERT_EQ(graph->AddFilter(source.Get(), u"Source"), com::kSOk);
    ASSERT_EQ(graph->AddFilter(splitter.Get(), u"Splitter"), com::kSOk);
    // Only the source and the splitter are joined; the splitter's outputs stay open and there is
    // no decoder or renderer. The description must therefore come from the types that the free
    // output pins offer.
    ASSERT_EQ(graph->ConnectDirect(dshowtest::Pin(source.Get(), u"Output").Get(),
                                   dshowtest::Pin(splitter.Get(), u"Input").Get(), nullptr),
              com::kSOk);
    MediaInfo info;
    ASSERT_TRUE(DirectShowDecoder::DescribeSource(graph.Get(), info));
    // The source's stream type gives 0x10007, the kind of a program stream, and the audio stream
    // adds the audio bit 0x20000: together 0x30007. Video and audio entries keep the kinds of
    // their own streams.
    EXPECT_EQ(info.kind, 0x30007u);
    ASSERT_EQ(info.video.size(), 1u);
    ASSERT_EQ(info.audio.size(), 1u);
    EXPECT_EQ(info.video[0].index, 1);
    EXPECT_EQ(info.video[0].kind, 0x10006u);
    EXPECT_EQ(info.video[0].width, 720);
    EXPECT_EQ(info.audio[0].index, 2);
    EXPECT_EQ(info.audio[0].kind, 0x20003u);
    EXPECT_EQ(info.audio[0].sampleRate, 48000);
}

// ---- Media description, length and positions of real files.

TEST_F(DSDecoder, MediaInfoAgreesWithFfprobe) {
    MakeProgramStream("clip.mpg");
    Make("system.mpg",
         "-f lavfi -i testsrc=size=352x240:rate=30000/1001:duration=1 -f lavfi -i sine=duration=1",
         "-c:v mpeg1video -b:v 1000k -c:a mp2 -b:a 128k -f mpeg");
    Make("dv.avi", "-f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=1 -f lavfi -i sine=duration=1",
         "-target ntsc-dv");
    Make("movie.avi", "-f lavfi -i testsrc=size=320x240:rate=25:duration=1 -f lavfi -i sine=duration=1",
         "-c:v mpeg4 -c:a pcm_s16le -f avi");
    // The kind is the container's where the file source's stream type names one (a program
    // stream, an MPEG-1 system stream, an AVI file), with both stream bits; raw DV has none and
    // takes its video's. The video entry has its own stream's kind: MPEG-2 or MPEG-1 video, DV,
    // and any other compressed video as plain video.
    struct Row {
        const char* name;
        MediaKind kind;
        MediaKind videoKind;
    };
    // The container kinds are those of the classification table with the audio bit added: 0x10004
    // becomes 0x30004 for the MPEG-1 system stream and 0x10001 becomes 0x30001 for AVI. DV takes
    // its video's 0x1000A and becomes 0x3000A.
    for (const Row& row : {Row{"clip.mpg", 0x30007u, 0x10006u}, Row{"system.mpg", 0x30004u, 0x10003u},
                           Row{"movie.avi", 0x30001u, 0x10000u}, Row{"dv.avi", 0x3000Au, 0x1000Au}}) {
        DirectShowDecoder decoder;
        ASSERT_EQ(decoder.Open(WinOf(row.name).c_str(), 0), 0) << row.name;
        MediaInfo info;
        ASSERT_EQ(decoder.GetMediaInfo(kMediaInfoSize, &info), 0) << row.name;
        EXPECT_EQ(info.kind, row.kind) << row.name;
        ASSERT_EQ(info.video.size(), 1u) << row.name;
        ASSERT_EQ(info.audio.size(), 1u) << row.name;
        const VideoStreamInfo& video = info.video[0];
        const AudioStreamInfo& audio = info.audio[0];
        EXPECT_EQ(video.kind, row.videoKind) << row.name;
        // The two streams are numbered 1 and 2, but which comes first depends on the file. The sum
        // of 3 accepts both orders.
        EXPECT_EQ(video.index + audio.index, 3) << row.name;
        std::map<std::string, std::string> probed =
            Probe(row.name, "v:0", "width,height,avg_frame_rate,duration");
        std::map<std::string, std::string> probedAudio = Probe(row.name, "a:0", "channels,sample_rate");
        EXPECT_EQ(std::to_string(video.width), probed["width"]) << row.name;
        EXPECT_EQ(std::to_string(video.height), probed["height"]) << row.name;
        // ffprobe prints the rate as a fraction, such as 30000/1001, which is about 29.97. The
        // denominator starts at 1, so a bare number would be read correctly as well.
        std::istringstream rate(probed["avg_frame_rate"]);
        double num = 0;
        double den = 1;
        char slash = 0;
        rate >> num >> slash >> den;
        EXPECT_NEAR(video.frameRate, num / den, 0.01) << row.name;
        EXPECT_EQ(std::to_string(audio.channels), probedAudio["channels"]) << row.name;
        EXPECT_EQ(std::to_string(audio.sampleRate), probedAudio["sample_rate"]) << row.name;
        // The two lengths may be measured from different ends of the last frame, so one frame and
        // a further 0.05 s are allowed between them. The frame count may miss length times rate by
        // one and a half frames, which leaves room for rounding.
        EXPECT_NEAR(info.duration, std::stod(probed["duration"]), video.frameDuration + 0.05) << row.name;
        EXPECT_NEAR(double(info.frameCount), info.duration * video.frameRate, 1.5) << row.name;
    }
}

TEST_F(DSDecoder, AudioWithoutFrameRateCountsThirtiethsOfASecond) {
    Make("tone.wav", "-f lavfi -i sine=duration=1", "-c:a pcm_s16le");
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("tone.wav").c_str(), 0), 0);
    EXPECT_EQ(decoder.HasVideo(), -1);
    EXPECT_EQ(decoder.HasAudio(), 0);
    int64_t frames = 0;
    double seconds = 0;
    ASSERT_EQ(decoder.GetLength(&frames, &seconds), 0);
    EXPECT_NEAR(seconds, 1.0, 0.01);
    // Without video there is no frame rate, so 30 is used: a tone of 1.0 s counts 30 frames. The
    // conversion cuts off the fraction instead of rounding, and the expectation does the same with
    // the very seconds that were returned.
    EXPECT_EQ(frames, int64_t(seconds * 30.0));
    // Both outputs are optional; a null pointer is simply not written to.
    EXPECT_EQ(decoder.GetLength(nullptr, nullptr), 0);
    MediaInfo info;
    ASSERT_EQ(decoder.GetMediaInfo(kMediaInfoSize, &info), 0);
    EXPECT_EQ(info.kind, 0x20001u); // the file source's stream type: a WAVE file
    ASSERT_EQ(info.audio.size(), 1u);
    EXPECT_EQ(info.audio[0].kind, 0x20002u); // its PCM stream
    EXPECT_EQ(info.audio[0].bitsPerSample, 16);
}

// Walks one decoder through stopped, paused, running and stopped again, so the order of the blocks
// matters: each starts from the position that the one before left behind.
TEST_F(DSDecoder, PositionsMoveOnlyWhereTheStateAllows) {
    MakeProgramStream("clip.mpg");
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 0), 0);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(decoder.GetVideoSize(&width, &height), 0);
    EXPECT_EQ(width, 176);
    EXPECT_EQ(height, 144);

    // Stopped: time and frame seeks arrive.
    EXPECT_EQ(decoder.Seek(1.0), 0);
    double seconds = -1;
    EXPECT_EQ(decoder.GetPosition(&seconds), 0);
    EXPECT_NEAR(seconds, 1.0, 1e-6);
    EXPECT_EQ(decoder.SeekFrame(30), 0);
    int64_t frame = -1;
    EXPECT_EQ(decoder.GetFramePosition(&frame), 0);
    EXPECT_EQ(frame, 30);
    EXPECT_EQ(decoder.GetPosition(&seconds), 0);
    // Frame 30 at 25 frames a second is 30 / 25 = 1.2 s. Reading the time back shows that frame
    // and time positions are two views of the same place.
    EXPECT_NEAR(seconds, 1.2, 1e-6);
    // The sources here count no bytes: the failed format change is the answer.
    int64_t offset = 0;
    EXPECT_EQ(decoder.GetBytePosition(&offset), dshow::kVfwENoTimeFormat);
    EXPECT_EQ(decoder.SeekByte(100), dshow::kVfwENoTimeFormat);

    // Paused: frame seeks refused and nothing moves.
    ASSERT_EQ(decoder.Pause(), 0);
    EXPECT_EQ(decoder.IsPaused(), 0);
    EXPECT_EQ(decoder.IsPlaying(), -1);
    // Frame 10 would be at 0.4 s. The position read at the end of this block is still 1.2 s, so
    // the refusal comes before any move.
    EXPECT_EQ(decoder.SeekFrame(10), -1);
    EXPECT_EQ(decoder.GetFramePosition(&frame), -1);
    // A refused read overwrites the caller's value, with 0 for the frame and -1 for the byte
    // offset. The 30 read earlier is gone, so callers must look at the result before they use the
    // number.
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(decoder.GetBytePosition(&offset), -1);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(decoder.GetPosition(&seconds), 0);
    EXPECT_NEAR(seconds, 1.2, 1e-6);

    // Running: a time seek moves the position and still answers -1.
    ASSERT_EQ(decoder.Play(true), 0);
    EXPECT_EQ(decoder.IsPlaying(), 0);
    // The result cannot be used to tell whether the seek happened while the graph runs; the
    // position has to be read back, as the next lines do.
    EXPECT_EQ(decoder.Seek(0.5), -1);
    EXPECT_EQ(decoder.GetPosition(&seconds), 0);
    EXPECT_NEAR(seconds, 0.5, 1e-6);

    // Stop with rewind goes back to the start.
    EXPECT_EQ(decoder.Stop(true), 0);
    EXPECT_EQ(decoder.IsPlaying(), -1);
    EXPECT_EQ(decoder.GetPosition(&seconds), 0);
    EXPECT_EQ(seconds, 0.0);
}

// Follows the done state through a whole life. A freshly opened file is not done; reaching the end
// makes it done, and that outlasts both a second question and Stop. A seek clears it, and Close
// makes the decoder answer done again because nothing is open.
TEST_F(DSDecoder, PlaybackEndsInDoneUntilASeek) {
    MakeProgramStream("clip.mpg");
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 0), 0);
    EXPECT_EQ(decoder.IsDone(), -1);
    ASSERT_TRUE(PlayToEnd(decoder));
    EXPECT_EQ(decoder.IsDone(), 0); // stays done
    ASSERT_EQ(decoder.Stop(false), 0);
    EXPECT_EQ(decoder.IsDone(), 0);
    ASSERT_EQ(decoder.Seek(0.0), 0);
    EXPECT_EQ(decoder.IsDone(), -1);
    EXPECT_EQ(decoder.Close(), 0);
    EXPECT_EQ(decoder.IsDone(), 0);
}

// A playing graph keeps its branches: its source's threads deliver into the decoders that the removal
// would free. Once stopped the branch goes.
// A timeline's length is its longest group's: two clips of 0.4 s in a row, at the default 30 frames per
// second.
TEST_F(DSDecoder, ATimelineIsAsLongAsItsClips) {
    MakeDarkThenLightTimeline("seq.xtl");
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("seq.xtl").c_str(), 0), 0);
    int64_t frames = 0;
    double seconds = 0.0;
    ASSERT_EQ(decoder.GetLength(&frames, &seconds), 0);
    EXPECT_NEAR(seconds, 0.8, 1e-6);
    // Two clips of 0.4 s make 0.8 s, and 0.8 x 30 gives 24 frames.
    EXPECT_EQ(frames, 24);
}

// The two disabling calls answer 0 while the graph plays, yet both renderers stay connected.
// Success here does not mean that the branch is gone: a caller has to stop first, and the same
// call then removes the video.
TEST_F(DSDecoder, BranchesStayWhilePlaying) {
    MakeProgramStream("clip.mpg");
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 0), 0);
    ASSERT_EQ(decoder.Play(true), 0);
    EXPECT_EQ(decoder.DisableVideo(), 0);
    EXPECT_EQ(decoder.DisableAudio(), 0);
    Ref<dshow::IBaseFilter> renderer;
    ASSERT_TRUE(DirectShowUtils::FindVideoWindow(decoder.Graph(), renderer));
    EXPECT_TRUE(DirectShowUtils::IsFilterConnected(renderer.Get()));
    ASSERT_TRUE(DirectShowUtils::FindBasicAudio(decoder.Graph(), renderer));
    EXPECT_TRUE(DirectShowUtils::IsFilterConnected(renderer.Get()));
    ASSERT_EQ(decoder.Stop(false), 0);
    EXPECT_EQ(decoder.DisableVideo(), 0);
    EXPECT_EQ(decoder.HasVideo(), -1);
}

// The two halves use separate decoders on the same file, and the inner scope ends the first one
// before the second opens. Disabling takes the connection away but leaves the renderer in the
// graph, which is why it can still be found and asked.
TEST_F(DSDecoder, DisablingABranchLeavesTheOther) {
    MakeProgramStream("clip.mpg");
    {
        DirectShowDecoder decoder;
        ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 0), 0);
        EXPECT_EQ(decoder.DisableAudio(), 0);
        EXPECT_EQ(decoder.HasVideo(), 0);
        Ref<dshow::IBaseFilter> renderer;
        ASSERT_TRUE(DirectShowUtils::FindBasicAudio(decoder.Graph(), renderer));
        EXPECT_FALSE(DirectShowUtils::IsFilterConnected(renderer.Get()));
    }
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 0), 0);
    EXPECT_EQ(decoder.DisableVideo(), 0);
    EXPECT_EQ(decoder.HasVideo(), -1);
    EXPECT_EQ(decoder.HasAudio(), 0);
    // With the video removed, the audio branch alone must bring the graph to its end; a renderer
    // still waiting for pictures would run PlayToEnd into its time limit.
    ASSERT_TRUE(PlayToEnd(decoder));
}

// ---- Splitting a recording into byte streams.

// Passes samples on unchanged, counting the filters made; registered as the decrypter/detagger.
int g_tagsMade = 0;
class CountedTag : public dshow::BaseFilter {
public:
    CountedTag() : BaseFilter(dshow::kClsidDecryptTag) {
        // Counted in the constructor, so a filter that is made and then not used would be counted
        // as well. The counter is global and is set back in DSSplit::SetUp.
        ++g_tagsMade;
        AddPin(dshow::kPinInput, u"In");
        AddPin(dshow::kPinOutput, u"Out");
    }
    std::vector<dshow::MediaType> ProposedTypes(const dshow::BasePin& pin) override {
        // The output has no type to offer until the input is connected; from then on it offers
        // exactly the input's type. The filter must thus be connected from the source downwards.
        if (pin.Direction() != dshow::kPinOutput || !Pins()[0]->Peer()) return {};
        dshow::MediaType copy;
        dshow::CopyMediaType(copy, Pins()[0]->Type());
        return {copy};
    }
    dshow::HRESULT Receive(dshow::BasePin&, const dshow::StreamSample& sample) override {
        // The result from downstream is handed back up, so a sink that refuses a sample is seen by
        // the source as if this filter were not there.
        return Pins()[1]->Deliver(sample);
    }
};
dshow::HRESULT MakeCountedTag(const com::GUID& iid, void** object) {
    return dshow::CreateObject<CountedTag>(iid, object);
}

// A recording whose reading fails at once: the read-failure event with a negative parameter.
class FailingRecording : public ProgramSource {
public:
    FailingRecording() {
        // One video and one audio output besides the stream output of the base.
        AddPin(dshow::kPinOutput, u"Video");
        AddPin(dshow::kPinOutput, u"Audio");
    }
    // Goes by pin name and leaves the inherited stream output to the base. The video type names a
    // format but carries no block, which is enough because no sample follows.
    std::vector<dshow::MediaType> ProposedTypes(const dshow::BasePin& pin) override {
        if (pin.Name() == u"Video") {
            dshow::MediaType type = TypeOf(dshow::kMediaTypeVideo, dshow::kSubtypeMpeg2Video);
            type.formatType = dshow::kFormatMpeg2Video;
            return {type};
        }
        if (pin.Name() == u"Audio") return {TypeOf(dshow::kMediaTypeAudio, dshow::kSubtypeMpeg2Audio)};
        return ProgramSource::ProposedTypes(pin);
    }
    // Sends the failure event in place of any data. The split has to end through this event, since
    // no sample and no end of stream will arrive.
    void StartStreaming(dshow::StreamContext& context) override {
        context.Notify(dshow::kStreamBufferEcReadFailure, -5);
    }
};
dshow::HRESULT MakeFailingRecording(const com::GUID& iid, void** object) {
    return dshow::CreateObject<FailingRecording>(iid, object);
}

// What the progress callback was told, and what it shall answer. The flag is atomic because a sink
// may read it on a streaming thread while the callback sets it. The list has no such protection,
// so tests read it after the split has returned.
struct ProgressLog {
    std::vector<std::pair<int32_t, int32_t>> calls;
    bool answer = true;
    std::atomic<bool> asked{false};
};
bool LogProgress(void* context, int32_t done, int32_t total) {
    auto* log = static_cast<ProgressLog*>(context);
    log->calls.emplace_back(done, total);
    // Set after the call has been logged, so a sink released by the flag goes on when the first
    // entry is already made. The value returned next decides whether the split continues; false
    // asks it to stop.
    log->asked = true;
    return log->answer;
}

// A sink whose writes wait (at most ten seconds) until the progress callback has been asked once, so
// that a small source cannot complete before the split's first progress report.
class ProgressGatedStream : public MemoryStream {
public:
    // Keeps a reference to the log, so the log must be declared before the streams and outlive
    // them.
    explicit ProgressGatedStream(const ProgressLog& log) : log_(log) {}
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override {
        // A thousand rounds of 10 ms make the ten seconds. After that the write goes ahead anyway,
        // so a split that asks for no progress ends in a failed check and not in a deadlock.
        for (int i = 0; i < 1000 && !log_.asked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return MemoryStream::WriteAt(pos, buf, n, written);
    }

private:
    const ProgressLog& log_;
};

// Adds to the decoder fixture a recording to split and a counting filter under the detagger's
// class id, so a test can tell from g_tagsMade whether the split put any in its way.
class DSSplit : public DSDecoder {
protected:
    void SetUp() override {
        DSDecoder::SetUp();
        // The counter lives as long as the program and would otherwise still hold the filters of
        // an earlier test.
        g_tagsMade = 0;
        com::RegisterInprocClass(dshow::kClsidDecryptTag, MakeCountedTag);
        MakeProgramStream("show.mpg");
    }
    // Writes the bytes to a file and answers ffprobe's values of the keys (such as "codec_name,width")
    // of its first stream, by key, from one run.
    std::map<std::string, std::string> ProbeBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                                                  const std::string& keys) {
        // The stream is a temporary, closed and flushed at the end of this statement. ffprobe runs
        // after that and sees the complete file.
        std::ofstream(HostOf(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return Probe(name, "0", keys);
    }
};

TEST_F(DSSplit, PlainMpegRecordingSplitsWithoutDetaggers) {
    DirectShowDecoder decoder;
    MemoryStream audio;
    MemoryStream video;
    double times[4] = {-1, -1, -1, -1};
    ProgressLog log;
    ASSERT_EQ(decoder.SplitToStreams(WinOf("show.mpg").c_str(), &audio, &video, &times[0], &times[1],
                                     &times[2], &times[3], LogProgress, &log),
              0);
    // The counting class is registered, so zero means that the split chose to do without it and
    // not that it was unavailable.
    EXPECT_EQ(g_tagsMade, 0);
    EXPECT_EQ(decoder.Graph(), nullptr); // closed again
    std::map<std::string, std::string> probed = ProbeBytes(video.Data(), "video.m2v", "codec_name,width");
    EXPECT_EQ(probed["codec_name"], "mpeg2video");
    EXPECT_EQ(probed["width"], "176");
    EXPECT_EQ(ProbeBytes(audio.Data(), "audio.mp2", "codec_name")["codec_name"], "mp2");
    // Lengths from the sinks' first and last stamps: two seconds less one frame or block.
    EXPECT_NEAR(times[1], 2.0, 0.1);
    EXPECT_NEAR(times[3], 2.0, 0.1);
    // Audio and video start together in the source, so the two start times must lie close to each
    // other. They are compared with one another because a recording need not start at zero.
    EXPECT_NEAR(times[0], times[2], 0.1);
    ASSERT_FALSE(log.calls.empty());
    // The last report must be the full count. Earlier reports may come in any number, depending on
    // how fast the split runs, so the loop below checks no more than their range.
    EXPECT_EQ(log.calls.back(), (std::pair<int32_t, int32_t>(100, 100)));
    for (const auto& call : log.calls) {
        EXPECT_EQ(call.second, 100);
        EXPECT_GE(call.first, 0);
        EXPECT_LE(call.first, 100);
    }
}

TEST_F(DSSplit, TaggedRecordingGoesThroughTwoDetaggers) {
    // Puts a source with tagged outputs in place of the usual one. The progress callback and its
    // context are null in this test, which the split has to accept.
    com::RegisterInprocClass(dshow::kClsidStreamBufferSource, dshow::CreateTaggedRecordingSource);
    DirectShowDecoder decoder;
    MemoryStream audio;
    MemoryStream video;
    double times[4] = {};
    ASSERT_EQ(decoder.SplitToStreams(WinOf("show.mpg").c_str(), &audio, &video, &times[0], &times[1],
                                     &times[2], &times[3], nullptr, nullptr),
              0);
    // Two filters, made for the video and the audio. Both results must still be readable by
    // ffprobe, which shows that the data went through to the sinks.
    EXPECT_EQ(g_tagsMade, 2);
    EXPECT_EQ(ProbeBytes(video.Data(), "video.m2v", "codec_name")["codec_name"], "mpeg2video");
    EXPECT_EQ(ProbeBytes(audio.Data(), "audio.mp2", "codec_name")["codec_name"], "mp2");
}

// A stop asked for by the callback is not an error: the split answers 0 and still gives the
// closing report. The gated streams make the test repeatable, since the small file could otherwise
// be finished before the callback was asked at all.
TEST_F(DSSplit, AProgressThatStopsAtOnceStillEndsAtOneHundred) {
    DirectShowDecoder decoder;
    ProgressLog log;
    log.answer = false;
    ProgressGatedStream audio(log);
    ProgressGatedStream video(log);
    double times[4] = {-1, -1, -1, -1};
    ASSERT_EQ(decoder.SplitToStreams(WinOf("show.mpg").c_str(), &audio, &video, &times[0], &times[1],
                                     &times[2], &times[3], LogProgress, &log),
              0);
    // At least the report that was answered with false and the closing one.
    ASSERT_GE(log.calls.size(), 2u);
    EXPECT_EQ(log.calls.back(), (std::pair<int32_t, int32_t>(100, 100)));
    // Filled from what arrived before the stop.
    EXPECT_NE(times[1], -1.0);
    EXPECT_GE(times[1], 0.0);
    EXPECT_GE(times[3], 0.0);
}

TEST_F(DSSplit, ReadFailuresAndMissingFilesAnswerTheirResults) {
    // The decoder is used for two failing splits in a row. The first checks that the failure event
    // ends the split with a result of its own, which is not the -5 carried by the event.
    com::RegisterInprocClass(dshow::kClsidStreamBufferSource, MakeFailingRecording);
    DirectShowDecoder decoder;
    MemoryStream audio;
    MemoryStream video;
    double times[4] = {};
    EXPECT_EQ(decoder.SplitToStreams(WinOf("show.mpg").c_str(), &audio, &video, &times[0], &times[1],
                                     &times[2], &times[3], nullptr, nullptr),
              int32_t(0x8004022B));
    EXPECT_EQ(decoder.Graph(), nullptr);
    // Brings the real recording source back. The second failure must come from the absent file,
    // and with the failing source still registered it would not. That the same decoder can be used
    // again shows that the first failure left nothing open.
    dshow::RegisterSystemClasses();
    EXPECT_EQ(decoder.SplitToStreams(WinOf("absent.mpg").c_str(), &audio, &video, &times[0], &times[1],
                                     &times[2], &times[3], nullptr, nullptr),
              int32_t(0x80070002));
    EXPECT_EQ(decoder.Graph(), nullptr);
}

} // namespace

// ---- Opening a byte stream.

namespace {

class DSStream : public DSDecoder {
protected:
    // The file's bytes in a memory stream.
    static std::vector<uint8_t> Bytes(const std::string& host) {
        std::ifstream in(host, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }
    // Stricter than HasFilterOfClass: the filter must also be connected. The first filter of the
    // class settles the answer, so a second one of the same class would not be looked at.
    static bool Connected(dshow::IGraphBuilder* graph, const com::GUID& clsid) {
        std::vector<Ref<dshow::IBaseFilter>> filters;
        dshow::ListFilters(graph, filters);
        for (Ref<dshow::IBaseFilter>& filter : filters) {
            com::GUID own{};
            if (filter->GetClassID(&own) == com::kSOk && own == clsid)
                return DirectShowUtils::IsFilterConnected(filter.Get());
        }
        return false;
    }
};

TEST_F(DSStream, SplitterChoiceIsSwappedForByteStreams) {
    MakeProgramStream("clip.mpg");
    // The choice and the splitter a byte stream gets for it (Tesmar offers none: Moradel's).
    const struct {
        DecoderChoice choice;
        const com::GUID* splitter;
    } rows[] = {{DecoderChoice::Ligos, &dshow::kClsidMicrosoftSplitter},
                {DecoderChoice::Automatic, &dshow::kClsidMoradelSplitter},
                {DecoderChoice::Microsoft, &dshow::kClsidMicrosoftSplitter}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Has to be set before OpenStream, which reads the choice while it builds the graph.
        GetPreferredDecoderSettings()->splitter = rows[i].choice;
        // Declared before the decoder and therefore destroyed after it, because the open graph
        // goes on reading from the stream. The other stream tests keep the same order.
        MemoryStream stream(Bytes(HostOf("clip.mpg")));
        DirectShowDecoder decoder;
        ASSERT_EQ(decoder.OpenStream(&stream, nullptr, 0), 0) << i;
        EXPECT_TRUE(Connected(decoder.Graph(), *rows[i].splitter)) << i;
        // The stream source in the graph shows that the bytes really come from the memory stream
        // and not from the file of the same content.
        EXPECT_TRUE(dshowtest::Named(decoder.Graph(), u"Tesmar RT Stream Source")) << i;
        EXPECT_EQ(decoder.HasVideo(), 0) << i;
        EXPECT_EQ(decoder.HasAudio(), 0) << i;
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_EQ(decoder.GetVideoSize(&width, &height), 0);
        EXPECT_EQ(width, 176);
        if (i == 0) {
            EXPECT_TRUE(PlayToEnd(decoder));
        }
    }
}

TEST_F(DSStream, Ac3GoesToTheMoradelDecoderOrANullRenderer) {
    Make("ac3.mpg",
         "-f lavfi -i testsrc=size=176x144:rate=25:duration=1 -f lavfi -i sine=sample_rate=48000:duration=1",
         "-c:v mpeg2video -c:a ac3 -b:a 192k -f vob");
    {
        MemoryStream stream(Bytes(HostOf("ac3.mpg")));
        DirectShowDecoder decoder;
        ASSERT_EQ(decoder.OpenStream(&stream, nullptr, 0), 0);
        EXPECT_TRUE(Connected(decoder.Graph(), dshow::kClsidMoradelAudio));
        EXPECT_EQ(decoder.HasAudio(), 0);
    }
    // From here on no decoder takes the AC-3 stream. The open must still answer 0, with the audio
    // led into a null renderer, so that the sound is consumed and the video can play.
    com::UnregisterInprocClass(dshow::kClsidMoradelAudio);
    MemoryStream stream(Bytes(HostOf("ac3.mpg")));
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.OpenStream(&stream, nullptr, 0), 0);
    Ref<dshow::IBaseFilter> nullRenderer = dshowtest::Named(decoder.Graph(), u"Null Renderer (S)");
    ASSERT_TRUE(nullRenderer);
    EXPECT_TRUE(DirectShowUtils::IsFilterConnected(nullRenderer.Get()));
}

TEST_F(DSStream, UnreadableStreamsFailAndClose) {
    MemoryStream junk(std::vector<uint8_t>(4000, 0x5A));
    MemoryStream empty;
    // One stream has bytes but no MPEG structure, the other has no bytes at all. Both must end
    // with -1 and with the graph released.
    for (MemoryStream* stream : {&junk, &empty}) {
        DirectShowDecoder decoder;
        EXPECT_EQ(decoder.OpenStream(stream, nullptr, 1), -1);
        EXPECT_EQ(decoder.Graph(), nullptr);
    }
}

} // namespace

// ---- Pictures, the overlay renderer and the private control.

namespace {

// Fixture for the tests of single pictures. The decoder delivers a 40-byte header followed by rows
// from the bottom up, while ffmpeg writes bare rows from the top down, so the helpers bring both
// into one order before comparing.
class DSPictures : public DSDecoder {
protected:
    // ffmpeg's picture at the time as top-down BGR rows.
    std::vector<uint8_t> FfmpegPicture(const std::string& name, double seconds) {
        const std::string out = HostOf(name + ".bgr");
        int status = -1;
        // The time stands before the input, so ffmpeg seeks first and decodes one frame from
        // there. Its error output is joined to the normal output to appear in the failure text.
        // For a clip of 176 x 144 the file holds 176 x 144 x 3 = 76032 bytes.
        const std::string errors = outsidetool::Run(
            "ffmpeg -nostdin -v error -y -ss " + std::to_string(seconds) + " -i '" + HostOf(name) +
                "' -threads 1 -frames:v 1 -pix_fmt bgr24 -f rawvideo '" + out + "' 2>&1",
            &status);
        EXPECT_EQ(status, 0) << errors;
        std::ifstream in(out, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }
    // Mean absolute difference between a bottom-up 24-bit packed bitmap and top-down BGR rows.
    static double MeanDifference(const std::vector<uint8_t>& dib, const std::vector<uint8_t>& rows, int width,
                                 int height) {
        // Bitmap rows are padded to a multiple of four bytes. A width of 176 gives 528, which
        // needs no padding; a width of 2 would give 6 and become 8. ffmpeg's rows have no padding,
        // so the two sides step by different amounts.
        const size_t stride = size_t((width * 3 + 3) & ~3);
        // Too few bytes on either side give a huge difference instead of a read past the end, so
        // an empty picture fails the comparison.
        if (dib.size() < 40 + stride * size_t(height) || rows.size() < size_t(width * 3 * height)) return 1e9;
        double sum = 0;
        for (int y = 0; y < height; ++y) {
            // Row 0 from the top is the last one stored: for a height of 144 it is row 143 after
            // the header.
            const uint8_t* ours = dib.data() + 40 + stride * size_t(height - 1 - y);
            const uint8_t* theirs = rows.data() + size_t(width * 3 * y);
            for (int x = 0; x < width * 3; ++x) sum += std::abs(int(ours[x]) - int(theirs[x]));
        }
        return sum / double(width * 3 * height);
    }
    static std::vector<uint8_t> Take(DirectShowDecoder& decoder, double seconds) {
        int32_t size = 0;
        // The usual pair of calls: a null buffer asks for the size and answers 1, then a buffer of
        // that size is filled and the answer is 0. The negative time in the first call leaves the
        // position alone.
        EXPECT_EQ(decoder.GetFrame(-1.0, &size, nullptr), 1);
        std::vector<uint8_t> picture(size_t(size), 0);
        EXPECT_EQ(decoder.GetFrame(seconds, &size, picture.data()), 0);
        return picture;
    }
};

TEST_F(DSPictures, ANullBufferReportsTheSizeAndMovesOnlyForATime) {
    MakeProgramStream("clip.mpg");
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 2), 0);
    ASSERT_EQ(decoder.Seek(1.0), 0);
    int32_t size = 0;
    EXPECT_EQ(decoder.GetFrame(-1.0, &size, nullptr), 1);
    // The header of 40 bytes and 144 rows of 528 bytes, 76072 in all.
    EXPECT_EQ(size, 40 + 176 * 3 * 144);
    double seconds = 0;
    ASSERT_EQ(decoder.GetPosition(&seconds), 0);
    EXPECT_NEAR(seconds, 1.0, 1e-6);
    // A time of zero or more is a real request to move, even when there is no buffer to fill. Here
    // the decoder stays at 0.5 s, whereas a picture that is actually delivered ends in a rewind,
    // as the next test shows.
    EXPECT_EQ(decoder.GetFrame(0.5, &size, nullptr), 1);
    ASSERT_EQ(decoder.GetPosition(&seconds), 0);
    EXPECT_NEAR(seconds, 0.5, 1e-6);
    EXPECT_EQ(decoder.GetFrame(0.5, nullptr, nullptr), -1);
    // A buffer too small for the picture, or a negative size, is refused with the size it needs.
    std::vector<uint8_t> small(100);
    // The negative sizes matter because, read as unsigned numbers, they would look large enough
    // and let the picture be written over the 100 bytes. The size is set again in every round,
    // since the refused call replaces it.
    for (const int32_t claimed : {100, -1, INT32_MIN}) {
        size = claimed;
        EXPECT_EQ(decoder.GetFrame(0.5, &size, small.data()), -1) << claimed;
        EXPECT_EQ(size, 40 + 176 * 3 * 144) << claimed;
    }
}

TEST_F(DSPictures, PicturesMatchFfmpegsFramesWithOrWithoutAGrabberAtOpen) {
    MakeProgramStream("clip.mpg");
    const std::vector<uint8_t> reference = FfmpegPicture("clip.mpg", 1.0);
    // Mode 2 has a grabber from the start, mode 0 has none, so in the second round GetFrame must
    // manage to get a picture from a graph opened without one.
    for (int32_t mode : {2, 0}) {
        DirectShowDecoder decoder;
        ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), mode), 0) << mode;
        const std::vector<uint8_t> picture = Take(decoder, 1.0);
        ASSERT_GE(picture.size(), 40u);
        gdi::BitmapInfoHeader header;
        std::memcpy(&header, picture.data(), sizeof header);
        EXPECT_EQ(header.size, 40u);
        EXPECT_EQ(header.width, 176);
        EXPECT_EQ(header.height, 144);
        EXPECT_EQ(header.bitCount, 24);
        EXPECT_EQ(header.compression, 0u);
        // The mean is per colour byte on a scale of 0 to 255, so 2.0 allows for rounding in the
        // colour conversion but not for a different frame or a picture upside down.
        EXPECT_LT(MeanDifference(picture, reference, 176, 144), 2.0) << mode;
        double seconds = -1;
        ASSERT_EQ(decoder.GetPosition(&seconds), 0);
        EXPECT_EQ(seconds, 0.0); // rewound afterwards
    }
}

TEST_F(DSPictures, PastTheEndGivesTheLastPicture) {
    MakeProgramStream("clip.mpg");
    // The last of the 50 frames, number 49, is shown at 49 x 0.04 = 1.96 s. The request below for
    // 2.6 s lies past the end and must give this one.
    const std::vector<uint8_t> last = FfmpegPicture("clip.mpg", 1.96);
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 2), 0);
    const std::vector<uint8_t> picture = Take(decoder, 2.6);
    EXPECT_LT(MeanDifference(picture, last, 176, 144), 2.0);
}

TEST(SetAlphaOpaque, SetsEveryAlphaByteOf32BitPicturesOnly) {
    for (uint16_t bits : {32, 24}) {
        // The header and 16 bytes of pixels, which fits both depths: 2 rows of 2 x 4 bytes, or 2
        // rows of 6 bytes padded to 8. The fill value 7 shows which bytes were touched.
        std::vector<uint8_t> dib(40 + 2 * 2 * 4, 7);
        gdi::BitmapInfoHeader header;
        header.size = 40;
        header.width = 2;
        // Negative for a picture stored from the top down. The number of rows must be taken
        // without the sign, or no pixel would be reached.
        header.height = -2;
        header.planes = 1;
        header.bitCount = bits;
        std::memcpy(dib.data(), &header, sizeof header);
        SetAlphaOpaque(dib.data(), 255);
        for (size_t i = 40; i < dib.size(); ++i) {
            // The alpha byte is the fourth of each pixel, so bytes 43, 47, 51 and 55 change in the
            // 32-bit picture and none in the 24-bit one.
            const bool alpha = bits == 32 && (i - 40) % 4 == 3;
            EXPECT_EQ(dib[i], alpha ? 255 : 7) << bits << " " << i;
        }
    }
    SetAlphaOpaque(nullptr, 255); // nothing
}

// Takes any audio only: an overlay renderer that cannot take video.
dshow::HRESULT MakeDeafRenderer(const com::GUID& iid, void** object) {
    auto* filter = new dshowtest::TestFilter({{dshow::kPinInput, u"In", dshow::kMediaTypeAudio}});
    const dshow::HRESULT result = filter->QueryInterface(iid, object);
    // The new object starts with one reference of its own, and a successful query adds the
    // caller's. Releasing the first leaves the caller as the owner, or destroys the filter when
    // the query failed.
    filter->Release();
    return result;
}

TEST_F(DSPictures, OverlayRendererTakesTheVideoRenderersPlace) {
    MakeProgramStream("clip.mpg");
    DirectShowDecoder decoder;
    const uint8_t image[4] = {1, 2, 3, 4};
    // The colour tables travel by address and reach the renderer whole.
    uint32_t colours[kOverlayColours] = {0x0F102030, 0x08405060, 0x00708090, 0x0DA0B0C0};
    const uint32_t rectColours[kOverlayColours] = {0x01000001, 0x02000002, 0x03000003, 0x04000004};
    // Without an open graph there is no renderer to pass an image or a rectangle to. Each call has
    // to refuse by itself, and these values are not remembered for later.
    EXPECT_EQ(decoder.SetOverlayImage(image, 1, 2, colours), -1);
    EXPECT_EQ(decoder.SetOverlayRect(1, 2, 3, 4, rectColours), -1);
    EXPECT_EQ(decoder.InsertOverlayRenderer(), -1); // nothing open
    ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 0), 0);
    // Started on purpose, so that the insertion has to stop the graph by itself. It is not started
    // again afterwards; that is left to the caller.
    ASSERT_EQ(decoder.Play(true), 0);
    ASSERT_EQ(decoder.InsertOverlayRenderer(), 0);
    EXPECT_EQ(decoder.IsPlaying(), -1); // stopped for the change
    Ref<dshow::IBaseFilter> overlay = dshowtest::Named(decoder.Graph(), u"Tesmar SP Video Renderer");
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(DirectShowUtils::IsFilterConnected(overlay.Get()));
    EXPECT_FALSE(dshowtest::Named(decoder.Graph(), u"Video Renderer"));
    Ref<dshow::IOverlayRenderer> control;
    ASSERT_EQ(dshow::QueryRef(overlay.Get(), dshow::kIidIOverlayRenderer, control), com::kSOk);
    EXPECT_EQ(decoder.SetOverlayImage(image, 1, 2, colours), 0);
    EXPECT_EQ(decoder.SetOverlayRect(10, 20, 30, 40, rectColours), 0);
    colours[0] = 0; // read during the call only
    dshow::OverlayShown shown;
    ASSERT_EQ(control->Inspect(&shown), com::kSOk);
    // The renderer holds the very address that was passed in, so the image bytes must stay alive
    // as long as it is set. The colour tables differ: they are taken over during the call.
    EXPECT_EQ(shown.image, image);
    EXPECT_EQ(shown.first, 1u);
    EXPECT_EQ(shown.second, 2u);
    const uint32_t expectedImageColours[4] = {0x0F102030, 0x08405060, 0x00708090, 0x0DA0B0C0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown.imageColours[i], expectedImageColours[i]) << i;
        EXPECT_EQ(shown.rectColours[i], rectColours[i]) << i;
    }
    // The arguments were top 10, left 20, width 30 and height 40, which become the edges left 20,
    // top 10, right 20 + 30 = 50 and bottom 10 + 40 = 50.
    EXPECT_EQ(shown.rect[0], 20); // left, top, right, bottom
    EXPECT_EQ(shown.rect[1], 10);
    EXPECT_EQ(shown.rect[2], 50);
    EXPECT_EQ(shown.rect[3], 50);
    // Edges beyond the 32-bit range are refused, leaving the rectangle as it was.
    EXPECT_EQ(decoder.SetOverlayRect(10, INT32_MAX, 1, 40, rectColours), -1);
    EXPECT_EQ(decoder.SetOverlayRect(INT32_MAX, 20, 30, 40, rectColours), -1);
    // A null image takes the picture away and is no error. The rectangle set before stays as it
    // was, which the last check confirms.
    EXPECT_EQ(decoder.SetOverlayImage(nullptr, 0, 0, nullptr), 0);
    ASSERT_EQ(control->Inspect(&shown), com::kSOk);
    EXPECT_EQ(shown.image, nullptr);
    EXPECT_EQ(shown.rect[2], 50);
}

TEST_F(DSPictures, TheOldRendererStaysWhenTheOverlayCannotTakeTheVideo) {
    MakeProgramStream("clip.mpg");
    com::RegisterInprocClass(dshow::kClsidOverlayRenderer, MakeDeafRenderer);
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 0), 0);
    EXPECT_EQ(decoder.InsertOverlayRenderer(), -1);
    Ref<dshow::IBaseFilter> renderer = dshowtest::Named(decoder.Graph(), u"Video Renderer");
    ASSERT_TRUE(renderer);
    // Being in the graph is not enough: the old renderer must have its connection back, or the
    // video would be lost after a failed exchange.
    EXPECT_TRUE(DirectShowUtils::IsFilterConnected(renderer.Get()));
    EXPECT_FALSE(dshowtest::Named(decoder.Graph(), u"Tesmar SP Video Renderer"));
    EXPECT_EQ(decoder.SetOverlayImage(nullptr, 0, 0, nullptr), -1);
}

// A filter with the outside private control: records the words, answers the result it is given.
class ControlFilter : public dshowtest::TestFilter, public dshow::IPrivateControl {
public:
    // Has no pins, so it can be added to a finished graph without touching any connection.
    ControlFilter() : TestFilter({}) {}
    // As in ProgramSource, two bases bring the IUnknown methods, and passing them on keeps one
    // reference count for both.
    dshow::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const com::GUID& iid) override {
        return iid == dshow::kIidIPrivateControl ? static_cast<dshow::IPrivateControl*>(this) : nullptr;
    }
    dshow::HRESULT Control(uint32_t first, uint32_t second) override {
        // Recorded before the answer is given, so the words can be read even when the filter
        // reports a failure.
        words = {first, second};
        return answer;
    }
    std::pair<uint32_t, uint32_t> words{0, 0};
    dshow::HRESULT answer = com::kSOk;
};

TEST_F(DSPictures, PrivateControlReachesTheFirstFilterThatHasIt) {
    MakeProgramStream("clip.mpg");
    DirectShowDecoder decoder;
    // With no graph, or no filter that has the control, the answer is still 0. It does not prove
    // that anything received the words.
    EXPECT_EQ(decoder.SendPrivateControl(1, 2), 0); // no graph
    ASSERT_EQ(decoder.Open(WinOf("clip.mpg").c_str(), 0), 0);
    EXPECT_EQ(decoder.SendPrivateControl(1, 2), 0); // no filter with it
    auto* filter = new ControlFilter();
    Ref<dshow::IBaseFilter> held;
    // The reference owns the filter, while the raw pointer beside it is used to read the words and
    // set the answer. That pointer is good for as long as the reference or the graph holds the
    // filter.
    held.Attach(static_cast<dshow::IBaseFilter*>(filter));
    ASSERT_EQ(decoder.Graph()->AddFilter(held.Get(), u"Control"), com::kSOk);
    EXPECT_EQ(decoder.SendPrivateControl(0x11, 0x22), 0);
    EXPECT_EQ(filter->words, (std::pair<uint32_t, uint32_t>(0x11, 0x22)));
    // A failure from the filter comes back as a plain -1 and not as the filter's own result.
    filter->answer = com::kEFail;
    EXPECT_EQ(decoder.SendPrivateControl(3, 4), -1);
}

} // namespace

namespace {

// Which filter feeds the first input of the named filter; empty when unconnected.
std::u16string Feeder(dshow::IGraphBuilder* graph, const char16_t* name) {
    Ref<dshow::IBaseFilter> filter = dshowtest::Named(graph, name);
    // The two ways to find nothing are kept apart: "(none)" for a name that is not in the graph,
    // an empty string for a filter without an input or with nothing connected to it.
    if (!filter) return u"(none)";
    Ref<dshow::IPin> input = DirectShowUtils::GetInputPin(filter.Get(), 0);
    return input ? dshowtest::PeerFilterName(input.Get()) : std::u16string();
}

TEST_F(DSDecoder, AudioFromAnotherFileReplacesTheFilesOwn) {
    MakeProgramStream("clip.mpg");
    // The audio file brings a picture of its own, which must not reach a second renderer.
    Make("voice.mpg",
         "-f lavfi -i testsrc=size=64x48:rate=25:duration=2 -f lavfi -i sine=frequency=880:sample_rate=48000:"
         "duration=2",
         "-c:v mpeg1video -c:a mp2 -f mpeg");
    DirectShowDecoder decoder;
    // Accepts a partial success too, since the checks below look at the finished graph itself.
    ASSERT_GE(
        decoder.OpenWithAudio(WinOf("clip.mpg").c_str(), WinOf("voice.mpg").c_str(), nullptr, nullptr, 0), 0);
    dshow::IGraphBuilder* graph = decoder.Graph();
    ASSERT_NE(graph, nullptr);
    // One video renderer, fed from the video file; the audio renderer fed from the audio file's side.
    std::vector<Ref<dshow::IBaseFilter>> filters;
    ASSERT_EQ(dshow::ListFilters(graph, filters), com::kSOk);
    int videoRenderers = 0;
    for (Ref<dshow::IBaseFilter>& filter : filters) {
        com::GUID clsid{};
        filter->GetClassID(&clsid);
        if (clsid == dshow::kClsidVideoRenderer) ++videoRenderers;
    }
    EXPECT_EQ(videoRenderers, 1);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(decoder.GetVideoSize(&width, &height), 0);
    // The audio file's own picture is 64 wide, so 176 shows that the video comes from the first
    // file.
    EXPECT_EQ(width, 176);
    Ref<dshow::IBaseFilter> audio;
    ASSERT_TRUE(DirectShowUtils::FindBasicAudio(graph, audio));
    ASSERT_TRUE(DirectShowUtils::IsFilterConnected(audio.Get()));
    Ref<dshow::IPin> audioInput = DirectShowUtils::GetInputPin(audio.Get(), 0);
    // Up the audio path to its source.
    std::u16string top = dshowtest::PeerFilterName(audioInput.Get());
    // Climbs from filter to filter through the first input until one has nothing feeding it, which
    // is the source. The limit of 8 steps keeps the loop finite whatever the graph looks like; a
    // longer path would stop short of the source and fail the check below.
    for (int hop = 0; hop < 8; ++hop) {
        const std::u16string above = Feeder(graph, top.c_str());
        if (above.empty() || above == u"(none)") break;
        top = above;
    }
    EXPECT_EQ(top, u"Async File Reader (S)");
    EXPECT_TRUE(PlayToEnd(decoder));
}

// ---- The video window.

win32::LResult WindowParentProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                win32::LParam lParam) {
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// A visible parent window of the test's own class for the decoder's window.
class DSVideoWindow : public DSDecoder {
protected:
    void SetUp() override {
        DSDecoder::SetUp();
        win32::WndClassA parentClass;
        parentClass.windowProc = WindowParentProc;
        parentClass.className = "VideoWindowParent";
        win32::RegisterClassA(&parentClass); // kept registered for the other tests
        // The parent has to be visible, because IsWindowVisible answers yes for a child only if
        // its parents are shown as well. It stands at 0, 0, which lets the tests compare screen
        // positions with offsets in the parent.
        parent = win32::CreateWindowExA(0, "VideoWindowParent", nullptr, win32::kWsVisible, 0, 0, 720, 480, 0,
                                        0, nullptr, nullptr);
        ASSERT_NE(parent, 0u);
    }
    void TearDown() override {
        win32::DestroyWindow(parent);
        win32::Msg message;
        // Empties the queue so that no message reaches the next test. Removing a paint message
        // does not clear the area that caused it, and the same message would come back for ever;
        // ValidateRect clears the area and lets the loop end.
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) {
            if (message.message == win32::kWmPaint) win32::ValidateRect(message.window, nullptr);
        }
        DSDecoder::TearDown();
    }
    void MakeVideo() {
        Make("clip.avi", "-f lavfi -i testsrc=size=176x144:rate=25:duration=1", "-c:v mpeg4");
    }
    struct VideoState {
        // The owner, the drain and the rectangles start at -1, which the tests do not expect of
        // them, so a value that was not written shows up as a failure.
        dshow::OaHwnd owner = -1;
        int32_t style = 0;
        dshow::OaHwnd drain = -1;
        int32_t palette = 0;
        int32_t visible = 0;
        int32_t autoShow = 0;
        int32_t place[4] = {-1, -1, -1, -1};
        int32_t destination[4] = {-1, -1, -1, -1};
    };
    // What the graph's video window and picture were told.
    static VideoState StateOf(DirectShowDecoder& decoder) {
        VideoState state;
        Ref<dshow::IVideoWindow> video;
        Ref<dshow::IBasicVideo> basic;
        EXPECT_EQ(dshow::QueryRef(decoder.Graph(), dshow::kIidIVideoWindow, video), com::kSOk);
        EXPECT_EQ(dshow::QueryRef(decoder.Graph(), dshow::kIidIBasicVideo, basic), com::kSOk);
        // A fatal assertion cannot be used in a function that returns a value, so the missing
        // interface is reported above and the defaults are returned in place of a call through
        // null.
        if (!video || !basic) return state;
        video->get_Owner(&state.owner);
        video->get_WindowStyle(&state.style);
        video->get_MessageDrain(&state.drain);
        video->get_BackgroundPalette(&state.palette);
        video->get_Visible(&state.visible);
        video->get_AutoShow(&state.autoShow);
        video->GetWindowPosition(&state.place[0], &state.place[1], &state.place[2], &state.place[3]);
        basic->GetDestinationPosition(&state.destination[0], &state.destination[1], &state.destination[2],
                                      &state.destination[3]);
        return state;
    }

    // Opens the clip and asks for its window; the handle answered.
    win32::Hwnd OpenWithWindow(DirectShowDecoder& decoder, int32_t top, int32_t left, int32_t width,
                               int32_t height, bool show) {
        MakeVideo();
        EXPECT_EQ(decoder.Open(WinOf("clip.avi").c_str(), 0), 0);
        win32::Hwnd handle = 0;
        // The position goes in as top before left. Failures are recorded but do not stop the
        // helper, so callers check the handle themselves.
        EXPECT_EQ(decoder.CreateVideoWindow(&handle, parent, top, left, width, height, show), 0);
        return handle;
    }

    win32::Hwnd parent = 0;
};

TEST_F(DSVideoWindow, TheGraphsVideoBecomesAClippedChildFillingTheWindow) {
    DirectShowDecoder decoder;
    const win32::Hwnd handle = OpenWithWindow(decoder, 20, 10, 320, 240, true);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(win32::GetParent(handle), parent);
    EXPECT_TRUE(win32::IsWindowVisible(handle));
    EXPECT_EQ(win32::GetFocus(), handle);
    const VideoState state = StateOf(decoder);
    // The graph's video belongs to the decoder's own window, which in turn is the child of the
    // parent given by the caller. Messages drain to that same window.
    EXPECT_EQ(state.owner, dshow::OaHwnd(handle));
    EXPECT_EQ(uint32_t(state.style), 0x46000000u);
    EXPECT_EQ(state.drain, dshow::OaHwnd(handle));
    EXPECT_EQ(state.palette, -1);
    // Automation counts -1 as true and 0 as false, so the video is shown and does not show itself
    // again on its own.
    EXPECT_EQ(state.visible, -1);
    EXPECT_EQ(state.autoShow, 0);
    // Both rectangles start at 0, 0 because they are relative to the decoder's window. The 20 and
    // 10 from the request moved that window and must not be applied a second time.
    for (const auto& rect : {state.place, state.destination}) {
        EXPECT_EQ(rect[0], 0);
        EXPECT_EQ(rect[1], 0);
        EXPECT_EQ(rect[2], 320);
        EXPECT_EQ(rect[3], 240);
    }
}

TEST_F(DSVideoWindow, ASecondRequestMovesAndShowsTheSameWindow) {
    DirectShowDecoder decoder;
    const win32::Hwnd first = OpenWithWindow(decoder, 0, 0, 320, 240, true);
    win32::Hwnd second = 0;
    // Top 30 and left 40, with show set to false: the existing window is moved and hidden instead
    // of a second one being made. The video inside it has to follow in size and visibility.
    ASSERT_EQ(decoder.CreateVideoWindow(&second, parent, 30, 40, 160, 120, false), 0);
    EXPECT_EQ(second, first);
    win32::Rect rect;
    ASSERT_TRUE(win32::GetWindowRect(second, &rect));
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right - rect.left, 160);
    EXPECT_EQ(rect.bottom - rect.top, 120);
    EXPECT_FALSE(win32::IsWindowVisible(second));
    VideoState state = StateOf(decoder);
    EXPECT_EQ(state.visible, 0);
    EXPECT_EQ(state.place[2], 160);
    EXPECT_EQ(state.destination[3], 120);

    ASSERT_EQ(decoder.MoveVideoWindow(5, 6, 200, 100), 0);
    ASSERT_TRUE(win32::GetWindowRect(second, &rect));
    EXPECT_EQ(rect.left, 6);
    EXPECT_EQ(rect.top, 5);
    state = StateOf(decoder);
    EXPECT_EQ(state.place[2], 200);
    EXPECT_EQ(state.destination[3], 100);
    // A size the renderer refuses comes back as its result.
    EXPECT_EQ(decoder.MoveVideoWindow(5, 6, 0, 0), com::kEInvalidArg);

    ASSERT_EQ(decoder.ShowVideoWindow(true), 0);
    EXPECT_TRUE(win32::IsWindowVisible(second));
    EXPECT_EQ(StateOf(decoder).visible, -1);
    // Closing destroys the window that the decoder made; the parent belongs to the caller and
    // stays.
    ASSERT_EQ(decoder.Close(), 0);
    EXPECT_FALSE(win32::IsWindow(second));
}

TEST_F(DSVideoWindow, AnEmptyWindowLeavesTheVideoUnattached) {
    DirectShowDecoder decoder;
    // A window without any area is still created and its handle returned, but the video is not
    // given to it. The owner read back is 0 and not the -1 planted in the state, so the graph
    // really was asked.
    const win32::Hwnd handle = OpenWithWindow(decoder, 0, 0, 0, 0, true);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(StateOf(decoder).owner, 0);
}

TEST_F(DSVideoWindow, WithoutAWindowTheGraphsOwnVideoWindowIsShownOrHidden) {
    MakeVideo();
    DirectShowDecoder decoder;
    // Moving needs a window made by the decoder, so it fails both here and after the open. Showing
    // does not: without such a window it goes to the graph's own video window, and without a graph
    // it fails with a null-pointer result.
    EXPECT_EQ(decoder.MoveVideoWindow(0, 0, 320, 240), -1);
    EXPECT_EQ(decoder.ShowVideoWindow(false), com::kEPointer); // no graph
    ASSERT_EQ(decoder.Open(WinOf("clip.avi").c_str(), 0), 0);
    EXPECT_EQ(decoder.MoveVideoWindow(0, 0, 320, 240), -1);
    ASSERT_EQ(decoder.ShowVideoWindow(false), 0);
    VideoState state = StateOf(decoder);
    EXPECT_EQ(state.visible, 0);
    EXPECT_EQ(state.autoShow, 0);
    EXPECT_EQ(state.owner, 0);
    ASSERT_EQ(decoder.ShowVideoWindow(true), 0);
    EXPECT_EQ(StateOf(decoder).visible, -1);
    win32::Hwnd hidden = 55;
    // The answer for a call that is not supported. The handle keeps the 55, so nothing was
    // written.
    EXPECT_EQ(decoder.CreateHiddenVideoWindow(&hidden, parent), -99);
    EXPECT_EQ(hidden, 55u);
}

TEST_F(DSVideoWindow, AudioOnlySourcesGetNoWindow) {
    Make("tone.wav", "-f lavfi -i sine=duration=1", "-c:a pcm_s16le");
    DirectShowDecoder decoder;
    ASSERT_EQ(decoder.Open(WinOf("tone.wav").c_str(), 0), 0);
    win32::Hwnd handle = 77;
    // The answer is 0 although no window was made, and the handle keeps its old value. A caller
    // should set the handle to zero first and test it, since the result does not tell the two
    // cases apart.
    EXPECT_EQ(decoder.CreateVideoWindow(&handle, parent, 0, 0, 320, 240, true), 0);
    EXPECT_EQ(handle, 77u);
    EXPECT_EQ(decoder.ShowVideoWindow(false), com::kENoInterface);
}

TEST_F(DSVideoWindow, GraphEventsArriveAsMessage1123) {
    DirectShowDecoder decoder;
    const win32::Hwnd handle = OpenWithWindow(decoder, 0, 0, 176, 144, true);
    ASSERT_TRUE(PlayToEnd(decoder));
    std::vector<win32::Msg> events;
    win32::Msg message;
    // Looks at the decoder's window alone and stops at the first paint message, which would
    // otherwise be handed out again and again. PlayToEnd runs no message loop, so the events sent
    // during playback are still waiting in the queue here.
    while (win32::PeekMessageA(&message, handle, 0, 0, win32::kPmRemove) &&
           message.message != win32::kWmPaint)
        events.push_back(message);
    ASSERT_FALSE(events.empty());
    for (const win32::Msg& event : events) {
        // The message carries no data: both parameters are 0, and the receiver has to fetch the
        // events from the graph.
        EXPECT_EQ(event.message, 1123u);
        EXPECT_EQ(event.wParam, 0u);
        EXPECT_EQ(event.lParam, 0);
    }
}

TEST(DSWindowAlone, ANullGraphIsAnEngineError) {
    try {
        // The constructor must throw when it has no graph. The FAIL below is reached when it does
        // not, and an exception of another type would pass the handler by and be reported by
        // gtest.
        DSWindow window(nullptr, nullptr, 0, 0, 0, 64, 48, false);
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
}

} // namespace
