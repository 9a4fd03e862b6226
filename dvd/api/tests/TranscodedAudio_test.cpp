// A movie whose source audio a DVD may not carry as it is: the MPEG-1 Layer II audio of an NTSC
// program stream is re-encoded during the build, as the host starts the engine (COM initialised for
// its thread first), and the title set's VOB carries it as linear PCM that ffprobe, a strict ffmpeg
// decode and lsdvd read; the video reaches the VOB untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/com/Com.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

using apitest::Quoted;

// The samples of a file's first audio stream as ffmpeg decodes them: 16-bit big-endian, as the
// channels interleave (4 bytes a frame for stereo).
std::string DecodedAudio(const fs::path& file, int* status) {
    return outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -err_detect explode -i " + Quoted(file) +
                                " -map 0:a:0 -f s16be - 2>/dev/null",
                            status);
}

// The frame checksums of a file's video as ffmpeg decodes it (one line a picture, no header).
std::string VideoFrames(const fs::path& file, int* status) {
    return outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -i " + Quoted(file) +
                                " -map 0:v:0 -f framemd5 - 2>/dev/null | grep -v '^#'",
                            status);
}

class ApiTranscodedAudio : public apitest::EngineFolder {
protected:
    void SetUp() override {
        // A host initialises COM for its thread before it starts the engine: the decoders that the
        // re-encode opens are COM objects. (S_FALSE when the thread has it already; either way it
        // is undone once.)
        ASSERT_TRUE(com::Succeeded(com::CoInitialize(nullptr)));
        initialised_ = true;
        EngineFolder::SetUp();
    }
    void TearDown() override {
        EngineFolder::TearDown();
        if (initialised_) com::CoUninitialize();
    }

    bool initialised_ = false;
};

TEST_F(ApiTranscodedAudio, LayerTwoAudioOfAnNtscMovieIsBuiltAsLinearPcm) {
    for (const char* tool : {"ffmpeg", "ffprobe", "lsdvd"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    const fs::path clip = base_ / "mp2.mpg";
    int status = 0;
    const std::string made = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -t 4 -i testsrc2=size=720x480:rate=30000/1001 -f lavfi -t 4 "
        "-i sine=frequency=440:sample_rate=48000 -threads 1 -target ntsc-dvd -bf 2 -aspect 4:3 -c:a mp2 "
        "-ac 2 -b:a 224k -slices 1 -bitexact " +
            Quoted(clip) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << made;
    MakeProject("mp2");
    if (HasFatalFailure()) return;
    DR_MediaStream video{}, audio{};
    AddClip(clip, video, audio);
    if (HasFatalFailure()) return;
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video, movie, nullptr, 0), 0);
    ASSERT_EQ(DR_AddAudio(project_, audio, movie, 0), 0);
    ASSERT_EQ(DR_SetFirstPlay(project_, movie), 0);
    const double movieSeconds = DR_GetMovieDuration(project_, movie);
    ASSERT_GT(movieSeconds, 3.9);

    const fs::path out = base_ / "out";
    Text folder(OnDriveC(out));
    ::testing::internal::CaptureStdout();
    const int32_t result = DR_BuildVolume(project_, folder.record, nullptr, 0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0) << apitest::LastErrorText() << "\n" << printed;
    // The rule that sent the audio to be re-encoded goes to the debug log, never to the caller's output.
    EXPECT_EQ(printed.find("NTSC discs carry LPCM or AC-3 sound."), std::string::npos) << printed;

    const fs::path vob = out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB";
    ASSERT_TRUE(fs::is_regular_file(vob));
    // Beside the navigation packets, one video stream and one audio stream: 48 kHz 16-bit stereo LPCM.
    const std::string streams = outsidetool::Run(
        "ffprobe -v error -show_entries stream=codec_type,codec_name,sample_rate,channels -of default=nw=1 " +
        Quoted(vob) + " 2>&1");
    EXPECT_EQ(streams, "codec_name=dvd_nav_packet\ncodec_type=data\ncodec_name=mpeg2video\ncodec_type=video\n"
                       "codec_name=pcm_dvd\ncodec_type=audio\nsample_rate=48000\nchannels=2\n");
    const std::string listing = outsidetool::Run("lsdvd -a " + Quoted(out / "DVDVolume") + " 2>/dev/null");
    EXPECT_NE(listing.find("Format: lpcm , Frequency: 48000, Quantization: 16bit, Channels: 2"),
              std::string::npos)
        << listing;

    // The samples are the source's own, from its first: the same as ffmpeg's decode of the Layer II
    // audio, sample for sample.
    const std::string source = DecodedAudio(clip, &status);
    ASSERT_EQ(status, 0);
    const std::string built = DecodedAudio(vob, &status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(built.empty());
    ASSERT_EQ(built.size() % 4, 0u);
    ASSERT_LE(built.size(), source.size());
    EXPECT_TRUE(source.compare(0, built.size(), built) == 0);
    // Its length: the movie's, to the linear PCM frame of 1/600 s, the decoder's last block cut at the
    // pictures' end (not dropped, which left the sound up to a Layer II frame short). The source's
    // audio lasts a little beyond the pictures: the title's is two Layer II frames shorter at most.
    constexpr double kFrameSeconds = 1152.0 / 48000;
    const double builtSeconds = double(built.size()) / (48000.0 * 4);
    const double sourceSeconds = double(source.size()) / (48000.0 * 4);
    EXPECT_NEAR(builtSeconds, movieSeconds, 1.0 / 600) << movieSeconds;
    EXPECT_NEAR(builtSeconds, sourceSeconds, 2 * kFrameSeconds + 1e-9);

    // The pictures are the source's, every one of them, as ffmpeg decodes both files.
    const std::string sourceFrames = VideoFrames(clip, &status);
    ASSERT_EQ(status, 0);
    const std::string builtFrames = VideoFrames(vob, &status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(sourceFrames.empty());
    EXPECT_EQ(builtFrames, sourceFrames);
}

// Layer II sound of a PAL movie in a file of its own, named as an encoder leaves it (no extension the
// engine knows): the disc carries it as it is, and its table says MPEG-1 audio at 48 kHz in two
// channels, the sound the VOB holds (not linear PCM).
TEST_F(ApiTranscodedAudio, ElementaryLayerTwoSoundOfAPalMovieIsDescribedAsMpegAudio) {
    for (const char* tool : {"ffmpeg", "ffprobe", "lsdvd"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    const fs::path video = base_ / "pal.m2v";
    const fs::path sound = base_ / "Ton2.TMP";
    int status = 0;
    const std::string made = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -t 3 -i testsrc2=size=720x576:rate=25 -f lavfi -t 3 "
        "-i sine=frequency=440:sample_rate=48000 -threads 1 -map 0:v -c:v mpeg2video -b:v 5M -aspect 4:3 "
        "-f mpeg2video " +
            Quoted(video) + " -map 1:a -c:a mp2 -ac 2 -b:a 224k -f mp2 " + Quoted(sound) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << made;
    {
        fs::create_directories(base_ / "projects");
        Text name("pal"), projects(OnDriveC(base_ / "projects"));
        project_ = DR_NewDR(name.record, projects.record, 0, 0);
        ASSERT_EQ(DR_GetLastError(), 0);
    }
    const DR_MediaStream pictures = apitest::AddFirstStream(project_, video);
    const DR_MediaStream audio = apitest::AddFirstStream(project_, sound);
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, pictures, movie, nullptr, 0), 0);
    ASSERT_EQ(DR_AddAudio(project_, audio, movie, 0), 0);
    ASSERT_EQ(DR_SetFirstPlay(project_, movie), 0);
    const fs::path out = base_ / "out";
    Text folder(OnDriveC(out));
    ASSERT_EQ(DR_BuildVolume(project_, folder.record, nullptr, 0), 0) << apitest::LastErrorText();
    const std::string streams = outsidetool::Run(
        "ffprobe -v error -select_streams a -show_entries stream=codec_name -of default=nw=1 " +
        Quoted(out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB") + " 2>&1");
    EXPECT_EQ(streams, "codec_name=mp2\n");
    const std::string listing = outsidetool::Run("lsdvd -a " + Quoted(out / "DVDVolume") + " 2>/dev/null");
    EXPECT_NE(listing.find("Format: mpeg1, Frequency: 48000, Quantization: 16bit, Channels: 2"),
              std::string::npos)
        << listing;
}

} // namespace
