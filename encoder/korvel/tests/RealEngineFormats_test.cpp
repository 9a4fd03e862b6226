// End-to-end exports over the real engine in the television standards, rates and sound layouts the
// disc carries, and with the MPEG video codec's GOPs at the markers: the same threads as the exports
// of RealEngine_test.cpp, other streams.
#include "encoder/korvel/tests/RealEngineFixture.h"

namespace korvel_test::real_engine {
namespace {

TEST_F(RealEngineTest, TheMpegVideoCodecClosesAGopAtEachMarkerAndTheDiscDecodesStrictly) {
    UseTheMpegVideoCodec();
    g_disc.palTree = true;
    Export();
    ExpectTheDisc(Image(1));
    const fs::path files = root_ / "Recorder" / "files";
    // Pictures at the markers (1 s and 2.4 s from the first) start GOPs with I pictures (ffprobe
    // prints key_frame, pts_time, pict_type).
    const auto [frames, probed] = RunCommand(
        "ffprobe -v error -threads 1 -select_streams v -show_entries frame=key_frame,pict_type,pts_time "
        "-of csv=p=0 '" +
        (files / "VIDEO_TS" / "VTS_01_1.VOB").string() + "'");
    ASSERT_EQ(probed, 0);
    std::vector<double> keys;
    std::istringstream lines(frames);
    for (std::string line; std::getline(lines, line);) {
        int key = 0;
        double time = 0;
        char type = 0;
        if (std::sscanf(line.c_str(), "%d,%lf,%c", &key, &time, &type) == 3 && key == 1 && type == 'I')
            keys.push_back(time);
    }
    ASSERT_FALSE(keys.empty());
    for (const double mark : {1.0, 2.4}) {
        bool found = false;
        for (const double key : keys) found = found || std::fabs(key - keys.front() - mark) < 0.002;
        EXPECT_TRUE(found) << mark << " s in " << frames;
    }
    EXPECT_TRUE(Leftovers().empty());
}

// The television standard comes from the MPEG video codec's own settings through the user's choice
// in the dialog: a PAL preset makes a PAL disc; the disc-fitting rate the user asks for reaches the
// encoder and is the video stream's rate.
TEST_F(RealEngineTest, APalPresetOfTheOwnDialogMakesAPalDiscAtTheFittedRate) {
    UseTheMpegVideoCodec();
    double videoRate = 0;
    ChooseInOwnDialog(CodecPreset("PAL DVD", true, Tondrel::kAudioCodecMpeg),
                      {.maxBitrate = true, .videoRate = &videoRate});
    Export();
    ExpectVideoStandard(Image(1), "PAL", "576", "25.00");
    const fs::path files = root_ / "Recorder" / "files";
    ASSERT_EQ(
        RunCommand("7z x -y -o'" + files.string() + "' '" + Image(1).string() + "' >/dev/null 2>&1").second,
        0);
    ASSERT_GT(videoRate, 3.0);
    const fs::path vob = files / "VIDEO_TS" / "VTS_01_1.VOB";
    EXPECT_NEAR(VideoBitRate(vob), videoRate * 1e6, videoRate * 1e6 * 0.01);
    // The preset's rate is constant: the pictures hold it (within the share of the video buffer its
    // starting fullness leaves open over five seconds), and the disc decodes strictly.
    EXPECT_NEAR(Tondrel::outside_tools::MeasuredVideoRate(vob.string()), videoRate * 1e6,
                videoRate * 1e6 * 0.03);
    const auto [errors, status] =
        RunCommand("ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode "
                   "-xerror -i '" +
                   vob.string() + "' -f null - 2>&1");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(Leftovers().empty());
}

// An NTSC preset with PCM sound: an NTSC disc whose sound track is the 48 kHz linear PCM a DVD
// carries, from an NTSC timeline.
TEST_F(RealEngineTest, AnNtscPresetOfTheOwnDialogMakesAnNtscDiscWithPcmSound) {
    UseTheMpegVideoCodec();
    MakeTimeline(480, 30000, 1001);
    ChooseInOwnDialog(CodecPreset("NTSC DVD", false, Tondrel::kAudioCodecPcm), {});
    Export();
    ExpectVideoStandard(Image(1), "NTSC", "480", "29.97");
    const std::string xml = LsdvdXml(Image(1));
    EXPECT_NEAR(std::stod("0" + Element(xml, "length")), 125 / 29.97, 0.05) << xml;
    EXPECT_EQ(Count(xml, "<audio>"), 1u) << xml;
    EXPECT_EQ(Element(xml, "format"), "lpcm ") << xml; // lsdvd pads the format name
    EXPECT_NE(xml.find("<frequency>48000</frequency>"), std::string::npos) << xml;
    EXPECT_TRUE(Leftovers().empty());
}

// A 44.1 kHz timeline through PCM: the sound reaches the disc at the 48 kHz a DVD carries.
TEST_F(RealEngineTest, ACdRateTimelineMakesADiscWith48kHzPcmSound) {
    UseTheMpegVideoCodec();
    MakeTimeline(480, 30000, 1001, 44100);
    ChooseInOwnDialog(CodecPreset("NTSC DVD", false, Tondrel::kAudioCodecPcm), {});
    Export();
    const std::string xml = LsdvdXml(Image(1));
    EXPECT_EQ(Element(xml, "format"), "lpcm ") << xml;
    EXPECT_NE(xml.find("<frequency>48000</frequency>"), std::string::npos) << xml;
    EXPECT_NEAR(std::stod("0" + Element(xml, "length")), 125 / 29.97, 0.05) << xml;
    EXPECT_TRUE(Leftovers().empty());
}

// A 5.1 timeline through PCM: the engine takes sound files of one or two channels, so the codec is
// offered stereo (its first layout) and the disc carries stereo linear PCM, where the codec's 5.1
// would end the export in the engine's refusal.
TEST_F(RealEngineTest, AFiveOneTimelineMakesADiscWithStereoPcmSound) {
    UseTheMpegVideoCodec();
    MakeTimeline(480, 30000, 1001);
    host::SetOutputU32(host_->Compile().output, korvel::kOutChannelLayout, 3);
    ChooseInOwnDialog(CodecPreset("NTSC DVD", false, Tondrel::kAudioCodecPcm), {});
    Export();
    const fs::path files = root_ / "Recorder" / "files";
    ASSERT_EQ(
        RunCommand("7z x -y -o'" + files.string() + "' '" + Image(1).string() + "' >/dev/null 2>&1").second,
        0);
    const auto [audio, probed] = RunCommand("ffprobe -v error -threads 1 -select_streams a:0 -show_entries "
                                            "stream=codec_name,channels,channel_layout "
                                            "-of default=nw=1 '" +
                                            (files / "VIDEO_TS" / "VTS_01_1.VOB").string() + "'");
    EXPECT_EQ(probed, 0);
    EXPECT_EQ(audio, "codec_name=pcm_dvd\nchannels=2\nchannel_layout=stereo\n");
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

// The seconds of picture and of sound ffmpeg decodes from the title set's VOB (the pictures times the
// frame rate's period, the samples at 48 kHz).
std::pair<double, double> DecodedLengths(const fs::path& vob, double frameRate) {
    const auto [pictures, probedPictures] =
        RunCommand("ffprobe -v error -threads 1 -count_frames -select_streams v:0 -show_entries "
                   "stream=nb_read_frames -of csv=p=0 '" +
                   vob.string() + "'");
    const auto [bytes, decoded] = RunCommand("ffmpeg -nostdin -v error -threads 1 -i '" + vob.string() +
                                             "' -map 0:a:0 -f s16le -ac 1 -ar 48000 - 2>/dev/null | wc -c");
    if (probedPictures != 0 || decoded != 0) return {-1, -1};
    return {std::stod("0" + pictures) / frameRate, std::stod("0" + bytes) / 2 / 48000};
}

// A mono timeline with the preset's MPEG sound, which a disc carries as linear PCM (on PAL the engine
// re-encodes the preset's mono MPEG sound, whose rate no DVD takes): the disc's sound lasts as long as
// its picture, to the linear PCM frame of 1/600 s, in both standards. A PAL disc lacked the 400
// samples of the re-encode's last decoded block, which crossed the end of the picture.
class MonoSound : public RealEngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MonoSound, TheSoundLastsAsLongAsThePicture) {
    const bool pal = GetParam();
    UseTheMpegVideoCodec();
    if (pal)
        MakeTimeline(576, 25, 1);
    else
        MakeTimeline(480, 30000, 1001);
    host::SetOutputU32(host_->Compile().output, korvel::kOutChannelLayout, 1);
    ChooseInOwnDialog(CodecPreset(pal ? "PAL DVD" : "NTSC DVD", pal, Tondrel::kAudioCodecMpeg), {});
    Export();
    if (HasFailure()) return;
    const fs::path files = root_ / "Recorder" / "files";
    ASSERT_EQ(
        RunCommand("7z x -y -o'" + files.string() + "' '" + Image(1).string() + "' >/dev/null 2>&1").second,
        0);
    const auto [picture, sound] =
        DecodedLengths(files / "VIDEO_TS" / "VTS_01_1.VOB", pal ? 25.0 : 30000.0 / 1001);
    EXPECT_NEAR(picture, 125 / (pal ? 25.0 : 30000.0 / 1001), 1e-9);
    EXPECT_NEAR(sound, picture, 1.0 / 600) << "sound " << sound << " s, picture " << picture << " s";
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

INSTANTIATE_TEST_SUITE_P(RealEngine, MonoSound, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Pal" : "Ntsc";
                         });

} // namespace
} // namespace korvel_test::real_engine
