// Tests of timeline encoding against the framework's push encoder with the probe video codec of a
// codecs folder: the properties set, the frames and audio pushed, chapters, passes, the renamed
// files judged by ffprobe and a strict decode, and the fitting of the output record.
#include "encoder/korvel/TimelineEncoder.h"
#include "encoder/korvel/tests/KorvelFixture.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/encoder-framework/tests/OutsideTools.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace korvel_test {
namespace {

using namespace Tondrel;

using outside_tools::RunCommand;

std::map<std::string, std::string> Probe(const fs::path& file) {
    const auto [text, status] =
        RunCommand("ffprobe -v error -count_frames -show_entries "
                   "stream=codec_name,sample_rate,channels,width,height,nb_read_frames:"
                   "format=duration -of default=nw=1 '" +
                   file.string() + "'");
    if (status != 0) return {};
    return outside_tools::KeyValues(text);
}

// An encoder that records the property calls Korvel makes, in order.
class RecordingEncoder final : public CPushEncoder {
public:
    VResult SetProperty(uint32_t component, uint32_t id, const void* value, uint32_t size,
                        uint32_t flags) override {
        std::string text = "set " + std::to_string(component) + "/" + std::to_string(id) + " ";
        if (size == 1) text += "byte " + std::to_string(*static_cast<const uint8_t*>(value));
        if (size == 4 && id >= 9 && id <= 30 && id != 27 && component == 5 && id != 31) {
            float real = 0;
            std::memcpy(&real, value, 4);
            text += "float " + std::to_string(real);
        } else if (size == 4) {
            uint32_t word = 0;
            std::memcpy(&word, value, 4);
            text += std::to_string(word);
        }
        calls.push_back(text);
        return CPushEncoder::SetProperty(component, id, value, size, flags);
    }
    std::vector<std::string> calls;
};

// The host's render suite (frame numbers of the export's rate once it is set up), with markers at the
// frames of g_markers.
const host::RenderSuite* g_hostRender = nullptr;
std::set<int32_t> g_markers;
std::vector<int32_t> g_rendered;
int32_t RenderFrame(int32_t frame, const uint32_t* formats, int32_t count, host::FrameInfo* info,
                    int32_t sequence) {
    g_rendered.push_back(frame);
    const int32_t result = g_hostRender->renderFrame(frame, formats, count, info, sequence);
    info->marker = g_markers.count(frame) != 0 ? 1 : 0;
    return result;
}
const host::RenderSuite kRender = {RenderFrame, nullptr, nullptr, nullptr,
                                   nullptr,     nullptr, nullptr, nullptr};

class TimelineEncoderTest : public KorvelTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(RunCommand("command -v ffmpeg ffprobe").second, 0) << "ffmpeg is needed";
    }

    void SetUp() override {
        KorvelTest::SetUp();
        fs::create_directories(root_ / "App" / "Sarnel" / "Codecs");
        fs::copy_file(KORVEL_PROBE_CODEC, root_ / "App" / "Sarnel" / "Codecs" / "ProbeCodec.jyx",
                      fs::copy_options::overwrite_existing);
        savedFolder_ = korvel::Module().ApplicationFolder;
        korvel::Module().ApplicationFolder = win32::HostPathToDriveC((root_ / "App").string()) + "\\";
        TimelineSettings() = {host_->Config().tempFolder};
        korvel::Module().TemporaryFolder = TimelineSettings().tempFolder;
        utilities_ = *host_->Parms()->suites->utilities;
        utilities_.settingsQuery = TimelineSettingsQuery;
        suites_ = *host_->Parms()->suites;
        suites_.utilities = &utilities_;
        parms_ = *host_->Parms();
        parms_.suites = &suites_;
        g_markers.clear();
        g_rendered.clear();
        const void* suite = nullptr;
        ASSERT_EQ(host::TestHost::AcquireSuite(host::kRenderSuiteName, 1, &suite), 0);
        g_hostRender = static_cast<const host::RenderSuite*>(suite);
    }
    void TearDown() override {
        korvel::Module().ApplicationFolder = savedFolder_;
        korvel::Module().TemporaryFolder.clear();
        KorvelTest::TearDown();
    }

    // A session over the host's suites for frames [0, frames) of the timeline, with a preset of the
    // probe video codec in passes passes and MPEG audio.
    std::unique_ptr<korvel::ExportSession> MakeSession(int32_t frames, int32_t passes,
                                                       std::vector<PresetProperty> video = {}) {
        auto session = std::make_unique<korvel::ExportSession>();
        session->encoder = std::make_unique<RecordingEncoder>();
        session->parms = &parms_;
        host::CompileRecord& compile = host_->Compile();
        compile.wholeStart = 0;
        compile.wholeEnd = frames;
        host::SetOutputU32(compile.output, korvel::kOutExportVideo, 1);
        host::SetOutputU32(compile.output, korvel::kOutExportAudio, 1);
        host::SetOutputU32(compile.output, korvel::kOutChannelLayout, 2);
        session->compile = &compile;
        session->renderSuite = &kRender;
        const void* suite = nullptr;
        EXPECT_EQ(host::TestHost::AcquireSuite(host::kAudioSuiteName, 1, &suite), 0);
        session->audioSuite = static_cast<const host::AudioSuite*>(suite);
        EXPECT_EQ(host::TestHost::AcquireSuite(host::kSettingsSuiteName, 1, &suite), 0);
        session->settingsSuite = static_cast<const host::SettingsSuite*>(suite);
        video.push_back({"passes", IntegerPresetValue(passes)});
        Preset preset;
        preset.name = "DVD";
        preset.components.push_back({"Video", video});
        preset.components.push_back(
            {"Audio",
             {{"codec", TextPresetValue(kAudioCodecMpeg)}, {"bitrate", IntegerPresetValue(224000)}}});
        session->settings.presetStream = std::make_unique<korvel::PresetStream>();
        EXPECT_EQ(WritePreset(*session->settings.presetStream, preset), kVOk);
        session->settings.timelineDuration = double(frames) * 1001.0 / 30000.0;
        return session;
    }

    std::string ProbeJournal() const {
        void* module =
            dlopen((root_ / "App" / "Sarnel" / "Codecs" / "ProbeCodec.jyx").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (module == nullptr) return "(probe not loaded)";
        const auto journal = reinterpret_cast<const char* (*)()>(dlsym(module, "ProbeCodecJournal"));
        std::string text = journal != nullptr ? journal() : "(no journal)";
        dlclose(module);
        return text;
    }

    std::vector<std::string> JournalLines(const std::string& prefix) const {
        std::vector<std::string> lines;
        const std::string text = ProbeJournal();
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    host::HostUtilityFuncs utilities_{};
    host::HostSuitesTable suites_{};
    host::HostStandardParams parms_{};
    std::string savedFolder_;
};

TEST_F(TimelineEncoderTest, EncodesTheRangeAndRenamesTheCodecsFiles) {
    const int32_t frames = 30;
    auto session = MakeSession(frames, 1, {{"32", IntegerPresetValue(1)}});
    session->settings.chaptersAtMarkers = 1;
    // The gap is trunc(29.97 * 0.4 + 0.5) = 12 frames: markers at 0, 5 and 12 make no chapter.
    g_markers = {0, 5, 12, 13, 20};
    ASSERT_EQ(korvel::EncodeTimeline(*session), korvel::kEncodeDone);
    auto* recorded = static_cast<RecordingEncoder*>(session->encoder.get());
    EXPECT_EQ(recorded->calls, (std::vector<std::string>{"set 5/409 0", "set 5/416 0", "set 5/323 1",
                                                         "set 6/250 7", "set 5/476 byte 0"}));
    EXPECT_EQ(session->settings.isPAL, 1);
    EXPECT_EQ(session->videoEncoded, 1);
    EXPECT_EQ(session->audioEncoded, 1);
    EXPECT_EQ(std::string(session->videoFile), TimelineSettings().tempFolder + "Ton1.TMP");
    EXPECT_EQ(std::string(session->audioFile), TimelineSettings().tempFolder + "Ton2.TMP");
    EXPECT_EQ(session->settings.presetStream, nullptr);
    // The range in the encoder's frames: the encoder takes 29.97 (29970 / 1000), the host 30000 / 1001,
    // one rate written two ways: every one of the range's frames is encoded.
    const int32_t end = frames;
    std::vector<std::string> expected;
    for (int32_t i = 0; i < end; ++i)
        expected.push_back("frame 3 " + std::to_string(i) + " flags " + (i == 13 || i == 20 ? "1" : "0"));
    EXPECT_EQ(JournalLines("frame "), expected);
    ASSERT_EQ(session->settings.chapterTimes.size(), 2u);
    EXPECT_DOUBLE_EQ(session->settings.chapterTimes[0], 13 / double(29.97f));
    EXPECT_DOUBLE_EQ(session->settings.chapterTimes[1], 20 / double(29.97f));
    EXPECT_EQ(session->progressSteps.load(), uint32_t(end));
    // The host was set up once, with the record fitted to the encoder and the range in its frames:
    // it renders at the encoder's frame size and sample rate.
    ASSERT_EQ(host_->Journal().setUpRecords.size(), 1u);
    const uint8_t* setUp = host_->Journal().setUpRecords[0].data();
    EXPECT_EQ(host::OutputU32(setUp, korvel::kOutWidth), 720u);
    EXPECT_EQ(host::OutputU32(setUp, korvel::kOutHeight), 480u);
    EXPECT_EQ(korvel::OutputDouble(setUp, korvel::kOutSampleRate), 48000.0);
    ASSERT_FALSE(host_->Journal().ranges.empty());
    EXPECT_EQ(host_->Journal().ranges.back().start, 0);
    EXPECT_EQ(host_->Journal().ranges.back().end, end);

    // What the user gets: an MPEG-2 stream of every frame, rows top first, and the range's audio.
    const fs::path video = root_ / "Temp" / "Ton1.TMP";
    const fs::path audio = root_ / "Temp" / "Ton2.TMP";
    ASSERT_TRUE(fs::exists(video));
    ASSERT_TRUE(fs::exists(audio));
    EXPECT_FALSE(fs::exists(root_ / "Temp" / "Ton1.m2v"));
    const auto videoProbe = Probe(video);
    EXPECT_EQ(videoProbe.count("codec_name") ? videoProbe.at("codec_name") : "", "mpeg2video");
    EXPECT_EQ(videoProbe.count("nb_read_frames") ? videoProbe.at("nb_read_frames") : "", std::to_string(end));
    const auto [picture, decoded] =
        RunCommand("ffmpeg -v error -threads 1 -f mpegvideo -i '" + video.string() +
                   "' -frames:v 1 -f rawvideo -pix_fmt bgra - 2>/dev/null");
    ASSERT_EQ(decoded, 0);
    ASSERT_EQ(picture.size(), size_t(720) * 480 * 4);
    // Green is twice the row from the top (modulo 256): rows 0 and 60 read about 0 and 120 (turned
    // upside down they would read 190 and 70).
    EXPECT_LT(uint8_t(picture[1 + 4 * 100]), 16);
    EXPECT_NEAR(uint8_t(picture[1 + 4 * (size_t(60) * 720 + 100)]), 120, 15);
    const auto audioProbe = Probe(audio);
    EXPECT_EQ(audioProbe.count("codec_name") ? audioProbe.at("codec_name") : "", "mp2");
    EXPECT_EQ(audioProbe.count("sample_rate") ? audioProbe.at("sample_rate") : "", "48000");
    EXPECT_EQ(audioProbe.count("channels") ? audioProbe.at("channels") : "", "2");
    const double seconds = audioProbe.count("duration") ? std::stod(audioProbe.at("duration")) : 0;
    EXPECT_NEAR(seconds, frames * 1001.0 / 30000.0, 1152.0 / 48000.0);
    const auto [errors, strict] =
        RunCommand("ffmpeg -v error -err_detect crccheck+bitstream+explode -xerror -i '" + audio.string() +
                   "' -f null - 2>&1");
    EXPECT_EQ(strict, 0) << errors;
    EXPECT_EQ(errors, "");
}

// An NTSC disc carries no MPEG sound: the preset's MPEG audio gives way to the framework's PCM, so the
// sound file is the 48 kHz 16-bit stereo PCM the disc takes as it is (a PAL preset keeps its MPEG
// audio: the test above).
TEST_F(TimelineEncoderTest, AnNtscPresetWithMpegSoundEncodesPcm) {
    const int32_t frames = 15;
    auto session = MakeSession(frames, 1, {{"32", IntegerPresetValue(0)}});
    ASSERT_EQ(korvel::EncodeTimeline(*session), korvel::kEncodeDone);
    EXPECT_EQ(session->settings.isPAL, 0);
    const fs::path audio = root_ / "Temp" / "Ton2.TMP";
    const auto probed = Probe(audio);
    EXPECT_EQ(probed.count("codec_name") ? probed.at("codec_name") : "", "pcm_s16le");
    EXPECT_EQ(probed.count("sample_rate") ? probed.at("sample_rate") : "", "48000");
    EXPECT_EQ(probed.count("channels") ? probed.at("channels") : "", "2");
    const double seconds = probed.count("duration") ? std::stod(probed.at("duration")) : 0;
    EXPECT_NEAR(seconds, frames * 1001.0 / 30000.0, 0.01);
}

TEST_F(TimelineEncoderTest, TwoPassesPushAudioOnceAndOverrideTheBitRates) {
    const int32_t frames = 8;
    auto session = MakeSession(frames, 2,
                               {{"9", RealPresetValue(8)},
                                {"10", RealPresetValue(5)},
                                {"30", RealPresetValue(6)},
                                {"31", IntegerPresetValue(1)}});
    session->settings.fieldOrder = 0;
    session->settings.maxBitrate = 1;
    session->settings.forceVBR = 1;
    session->settings.videoBitrate = 7.5;
    session->settings.chaptersAtMarkers = 1;
    g_markers = {7};
    ASSERT_EQ(korvel::EncodeTimeline(*session), korvel::kEncodeDone);
    auto* recorded = static_cast<RecordingEncoder*>(session->encoder.get());
    EXPECT_EQ(recorded->calls,
              (std::vector<std::string>{"set 5/409 1", "set 5/416 1", "set 6/250 7", "set 5/476 byte 0",
                                        "set 5/31 0", "set 5/9 float 7.500000", "set 5/10 float 7.500000",
                                        "set 5/30 float 7.500000"}));
    EXPECT_EQ(session->settings.isPAL, 0); // no TV standard in the preset
    const int32_t end = frames;
    // Both passes render every frame; chapters come from pass 1 only (frame 7 is within the gap).
    EXPECT_EQ(g_rendered.size(), size_t(2 * end));
    EXPECT_TRUE(session->settings.chapterTimes.empty());
    // Progress advances on odd frames only, in each pass.
    EXPECT_EQ(session->progressSteps.load(), uint32_t(2 * (end / 2)));
    EXPECT_EQ(JournalLines("begin "), (std::vector<std::string>{"begin 1", "begin 2"}));
    // Audio went in once: the host served the range's samples a single time.
    const auto samples = int64_t(frames * 1001.0 / 30000.0 * 48000 + 0.5);
    EXPECT_EQ(host_->Journal().audioFramesServed, samples);
}

TEST_F(TimelineEncoderTest, AHostOfAnotherRateGivesTheRangeInTheEncodersFrames) {
    // A 25 fps host before a 29.97 encoder: 10 host frames are trunc(10 * 29.97 / 25) = 11 encoder
    // frames; only rates that are one rate written two ways count as equal.
    TimelineSettings().frameDuration = 1;
    TimelineSettings().timeBase = 25;
    struct Restore {
        ~Restore() {
            TimelineSettings().frameDuration = 1001;
            TimelineSettings().timeBase = 30000;
        }
    } restore;
    auto session = MakeSession(10, 1);
    ASSERT_EQ(korvel::EncodeTimeline(*session), korvel::kEncodeDone);
    EXPECT_EQ(JournalLines("frame ").size(), 11u);
}

TEST_F(TimelineEncoderTest, FailuresAnswerFourAndLeaveTheCodecsFiles) {
    // A preset without audio fails at the codecs.
    {
        auto session = MakeSession(4, 1);
        Preset videoOnly;
        videoOnly.components.push_back({"Video", {}});
        session->settings.presetStream = std::make_unique<korvel::PresetStream>();
        ASSERT_EQ(WritePreset(*session->settings.presetStream, videoOnly), kVOk);
        EXPECT_EQ(korvel::EncodeTimeline(*session), korvel::kEncodeFailed);
        EXPECT_EQ(session->settings.presetStream, nullptr);
    }
    // No preset at all.
    {
        auto session = MakeSession(4, 1);
        session->settings.presetStream.reset();
        EXPECT_EQ(korvel::EncodeTimeline(*session), korvel::kEncodeFailed);
    }
    // An empty range: no division by zero frames.
    {
        auto session = MakeSession(0, 1);
        EXPECT_EQ(korvel::EncodeTimeline(*session), korvel::kEncodeFailed);
    }
    EXPECT_FALSE(fs::exists(root_ / "Temp" / "Ton1.TMP"));
    // Audio off: no audio suite call, the session's audio flag stays 0.
    {
        auto session = MakeSession(4, 1);
        session->settings.outputAudio = 0;
        const int64_t served = host_->Journal().audioFramesServed;
        EXPECT_EQ(korvel::EncodeTimeline(*session), korvel::kEncodeDone);
        EXPECT_EQ(session->audioEncoded, 0);
        EXPECT_EQ(host_->Journal().audioFramesServed, served);
    }
}

TEST_F(TimelineEncoderTest, FittingTakesTheEncodersRatesAndLayouts) {
    // Over the framework's own encoder and the probe codec: a fixed 29.97 gives 29970 / 1000, and a
    // rate list without 44100 gives its last entry.
    auto session = MakeSession(4, 1);
    (void)session->encoder->Init(korvel::ProvideService);
    session->settings.presetStream->Seek(0);
    ASSERT_EQ(session->encoder->LoadPreset(*session->settings.presetStream), kVOk);
    uint8_t output[host::kOutputRecordBytes] = {};
    host::SetOutputU32(output, korvel::kOutRateValue, 30000);
    host::SetOutputU32(output, korvel::kOutRateScale, 1001);
    ASSERT_EQ(korvel::FitVideoToEncoder(*session->encoder, output), kVOk);
    EXPECT_EQ(host::OutputU32(output, korvel::kOutRateValue), 29970u);
    EXPECT_EQ(host::OutputU32(output, korvel::kOutRateScale), 1000u);
    korvel::SetOutputDouble(output, korvel::kOutSampleRate, 11025); // not among the MPEG audio rates
    host::SetOutputU32(output, korvel::kOutSampleType, 4);          // 24-bit is not offered: 16-bit is
    host::SetOutputU32(output, korvel::kOutChannelLayout, 3);
    ASSERT_EQ(korvel::FitAudioToEncoder(*session->encoder, output), kVOk);
    uint8_t listed[host::kOutputRecordBytes] = {};
    korvel::SetOutputDouble(listed, korvel::kOutSampleRate, 44100);
    host::SetOutputU32(listed, korvel::kOutSampleType, 3);
    host::SetOutputU32(listed, korvel::kOutChannelLayout, 1);
    ASSERT_EQ(korvel::FitAudioToEncoder(*session->encoder, listed), kVOk);
    EXPECT_EQ(korvel::OutputDouble(listed, korvel::kOutSampleRate), 44100); // listed: kept
    EXPECT_EQ(host::OutputU32(listed, korvel::kOutChannelLayout), 1u);
    EXPECT_EQ(korvel::OutputDouble(output, korvel::kOutSampleRate), 48000); // the list's last
    EXPECT_EQ(host::OutputU32(output, korvel::kOutSampleType), 3u);
    // The codec lists stereo, then mono: the first entry that takes 5.1, in list order, is stereo
    // (its front pair), not mono's front-left channel alone.
    EXPECT_EQ(host::OutputU32(output, korvel::kOutChannelLayout), 2u);
    EXPECT_EQ(host::OutputU32(output, korvel::kOutInterleaving), 1u);
}

} // namespace
} // namespace korvel_test
