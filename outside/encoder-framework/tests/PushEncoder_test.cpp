// Tests of the push encoder: the audio path (one second of stereo sine pushed in uneven buffers, the
// codec's own MPEG audio file or the writer's muxed file), and the video path over the probe codec
// of a codecs folder, fed from the test host's render and audio suites as an exporter feeds it;
// judged by ffprobe, a strict ffmpeg decode, picture and sample counts, the decoded pictures against
// the host's and the start of audio against the start of video.
#include "base/StreamRest.h"
#include "outside/encoder-framework/AudioCodec.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/encoder-framework/tests/CodecsFolderHost.h"
#include "outside/encoder-framework/tests/OutsideTools.h"
#include "outside/host/HostRecords.h"
#include "outside/host/TestHost.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tondrel {
namespace {

namespace fs = std::filesystem;

using outside_tools::RunCommand;

// "key=value" lines of ffprobe for the file's first stream (or the streams that select names) and
// its container.
std::map<std::string, std::string> Probe(const fs::path& file, const std::string& select = "") {
    const auto [text, status] =
        RunCommand("ffprobe -v error " + select +
                   " -show_entries "
                   "stream=codec_name,sample_rate,channels,width,height,r_frame_rate,nb_read_frames,"
                   "start_time:format=format_name,duration "
                   "-of default=nw=1 '" +
                   file.string() + "'");
    if (status != 0) return {};
    return outside_tools::KeyValues(text);
}

class PushEncoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(RunCommand("command -v ffmpeg ffprobe").second, 0) << "ffmpeg and ffprobe are needed";
    }
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("push-encoder-" + std::to_string(getpid()));
        fs::create_directories(root_ / "out");
        win32::DriveConfig drive;
        drive.hostFolder = root_.string();
        ASSERT_TRUE(win32::MapDrive('E', drive));
    }
    void TearDown() override {
        win32::UnmapDrive('E');
        fs::remove_all(root_);
    }

    // Writes a preset of the audio codec, its bit rate, the video component when given and, when not
    // 0, the writer mode.
    void WritePresetFile(const std::string& codec, int32_t writerMode,
                         const std::optional<PresetComponent>& video = std::nullopt,
                         const std::string& profile = "") {
        Preset preset;
        preset.name = "probe";
        PresetValue text;
        text.type = PresetType::kText;
        text.text = codec;
        PresetValue rate;
        rate.integer = 192000;
        preset.components.push_back({"Audio", {{"codec", text}, {"bitrate", rate}}});
        if (writerMode != 0 || !profile.empty()) {
            PresetComponent writer{"Writer", {}};
            if (writerMode != 0) writer.properties.push_back({"250", IntegerPresetValue(writerMode)});
            if (!profile.empty()) writer.properties.push_back({"profile", TextPresetValue(profile)});
            preset.components.push_back(writer);
        }
        if (video) preset.components.push_back(*video);
        CFilePort port;
        ASSERT_EQ(port.Open("E:\\encode.preset", true), kVOk);
        ASSERT_EQ(WritePreset(port, preset), kVOk);
    }

    // Pushes one second of 48 kHz stereo sine (440 Hz left, 880 Hz right) in buffers of 1000 frames,
    // after loading the preset file unless the encoder holds a preset already.
    static VResult EncodeOneSecond(CPushEncoder& encoder, const char16_t* output, bool loadPreset = true) {
        if (loadPreset) {
            EXPECT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
        }
        EXPECT_EQ(encoder.SetOutputDestination(output), kVOk);
        CInputProps* props = encoder.GetInputProps(kMediaAudio);
        props->SetAudioFrequency(48000);
        props->SetChannelCount(2);
        props->SetSampleSize(16);
        EXPECT_EQ(encoder.GetNumPassesAudio(), 1u);
        if (const VResult result = encoder.BeginWriting(1); result != kVOk) return result;
        std::vector<int16_t> samples;
        for (int n = 0; n < 48000; ++n) {
            samples.push_back(int16_t(12000 * std::sin(2 * M_PI * 440 * n / 48000.0)));
            samples.push_back(int16_t(12000 * std::sin(2 * M_PI * 880 * n / 48000.0)));
        }
        for (size_t at = 0; at < 48000; at += 1000) {
            const void* buffers[] = {samples.data() + 2 * at};
            const uint32_t sizes[] = {uint32_t(std::min<size_t>(1000, 48000 - at) * 4)};
            const int32_t strides[] = {4};
            TonvelTimeCode time;
            time.form = 1;
            time.values[0] = uint32_t(at * 10000000 / 48000);
            if (const VResult result = encoder.WriteSample(kMediaAudio, 0, buffers, sizes, strides, &time, 0);
                result != kVOk)
                return result;
        }
        return encoder.EndWriting(1);
    }

    // A strict decode passes, and the decoded stereo samples cover the second (up to a frame more).
    // One ffmpeg run decodes strictly to nothing and writes the samples to a file beside.
    static void ExpectCleanSecond(const fs::path& file) {
        const fs::path samples = file.string() + ".s16";
        const auto [errors, status] = RunCommand(
            "ffmpeg -v error -y -threads 1 -err_detect crccheck+bitstream+explode -xerror -i '" +
            file.string() + "' -f null - -f s16le -ac 2 -ar 48000 '" + samples.string() + "' 2>&1");
        EXPECT_EQ(status, 0) << errors;
        EXPECT_EQ(errors, "");
        std::ifstream in(samples, std::ios::binary);
        const std::string pcm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GE(pcm.size() / 4, 48000u);
        EXPECT_LE(pcm.size() / 4, 48000u + 2 * 1152u);
    }

    fs::path root_;
};

TEST_F(PushEncoderTest, WriterModeSevenLeavesTheCodecsOwnMpegAudioFile) {
    WritePresetFile(kAudioCodecMpeg, kWriterModeCodecFiles);
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(nullptr), kVOk);
    ASSERT_EQ(EncodeOneSecond(encoder, u"E:\\OUT\\movie.mpg"), kVOk) << encoder.GetErrorMessage();
    ASSERT_EQ(encoder.OutputFiles().size(), 1u);
    EXPECT_EQ(encoder.OutputFiles()[0], "E:\\OUT\\movie.mp2");
    EXPECT_FALSE(fs::exists(root_ / "out" / "movie.mpg"));
    const auto probe = Probe(root_ / "out" / "movie.mp2");
    EXPECT_EQ(probe.count("codec_name") ? probe.at("codec_name") : "", "mp2");
    EXPECT_EQ(probe.count("sample_rate") ? probe.at("sample_rate") : "", "48000");
    EXPECT_EQ(probe.count("channels") ? probe.at("channels") : "", "2");
    const double duration = probe.count("duration") ? std::stod(probe.at("duration")) : 0;
    EXPECT_GE(duration, 1.0);
    EXPECT_LE(duration, 1.05);
    ExpectCleanSecond(root_ / "out" / "movie.mp2");
}

TEST_F(PushEncoderTest, AWriterModeSetAsAPropertyLeavesTheCodecsFileAndRemovedMediaAreGone) {
    WritePresetFile(kAudioCodecMpeg, 0);
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(nullptr), kVOk);
    uint32_t size = 9;
    EXPECT_EQ(encoder.GetProperty(6, 250, nullptr, nullptr, &size), kVErrNotFound); // no preset yet
    EXPECT_EQ(size, 0u);
    const int32_t mode = kWriterModeCodecFiles;
    EXPECT_EQ(encoder.SetProperty(6, 250, &mode, 4, 0), kVErrNotFound);
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    // A writer made before the property is dropped, so the mode holds for the output.
    IVWriter* early = nullptr;
    ASSERT_EQ(encoder.AcquireWriter(&early), kVOk);
    early->Release();
    EXPECT_EQ(encoder.SetProperty(6, 250, &mode, 4, 1), kVErrOutOfRange); // flags must be 0
    ASSERT_EQ(encoder.SetProperty(6, 250, &mode, 4, 0), kVOk);
    uint32_t type = 0;
    int32_t read = 0;
    size = 4;
    ASSERT_EQ(encoder.GetProperty(6, 250, &type, &read, &size), kVOk);
    EXPECT_EQ(type, kDataUInt32);
    EXPECT_EQ(read, kWriterModeCodecFiles);
    ASSERT_EQ(EncodeOneSecond(encoder, u"E:\\OUT\\movie.mpg", false), kVOk) << encoder.GetErrorMessage();
    ASSERT_EQ(encoder.OutputFiles().size(), 1u);
    EXPECT_EQ(encoder.OutputFiles()[0], "E:\\OUT\\movie.mp2");
    EXPECT_FALSE(fs::exists(root_ / "out" / "movie.mpg"));
    ExpectCleanSecond(root_ / "out" / "movie.mp2");

    // The audio taken out: nothing present, no codec, no pass; removing it again is no error.
    IVCodecInfo* held = nullptr;
    ASSERT_EQ(encoder.AcquireCodec(kMediaAudio, &held), kVOk);
    ASSERT_EQ(encoder.RemoveMedia(kMediaAudio), kVOk);
    uint32_t tag = 0;
    EXPECT_EQ(held->GetFourCC(&tag), kVOk); // the caller's reference stays valid
    held->Release();
    bool present = true;
    ASSERT_EQ(encoder.IsMediaPresent(kMediaAudio, &present), kVOk);
    EXPECT_FALSE(present);
    EXPECT_EQ(encoder.GetNumPassesAudio(), 0u);
    IVCodecInfo* none = nullptr;
    EXPECT_EQ(encoder.AcquireCodec(kMediaAudio, &none), kVErrNotFound);
    EXPECT_EQ(encoder.BeginWriting(1), kVErrOutOfRange);
    EXPECT_EQ(encoder.RemoveMedia(kMediaAudio), kVOk);
    EXPECT_EQ(encoder.RemoveMedia(2), kVErrOutOfRange);
}

TEST_F(PushEncoderTest, TimelineObjectsAreKeptWithTheirOwnTextsUntilTheNextPreset) {
    WritePresetFile(kAudioCodecMpeg, 0);
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(nullptr), kVOk);
    TonvelTimelineObject object;
    TonvelTimeCode start;
    start.form = 1;
    start.values[0] = 20000000;
    EXPECT_EQ(encoder.AddTimelineObject(&object, start), kVErrNotFound); // no preset yet
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    EXPECT_EQ(encoder.AddTimelineObject(nullptr, start), kVErrNullPointer);
    TonvelTimelineObject shorter;
    shorter.size = 64;
    EXPECT_EQ(encoder.AddTimelineObject(&shorter, start), kVErrOutOfRange);
    {
        std::u16string first = u"Chapter 1";
        std::u16string second = u"http://x";
        object.kind = 2;
        object.firstText = first.c_str();
        object.firstTextLength = uint32_t(first.size() + 1);
        object.secondText = second.c_str();
        object.secondTextBytes = uint32_t(2 * (second.size() + 1) + 2);
        ASSERT_EQ(encoder.AddTimelineObject(&object, start), kVOk);
        first.assign(first.size(), u'#'); // the caller's texts may change or go
        second.clear();
    }
    TonvelTimelineObject bare;
    ASSERT_EQ(encoder.AddTimelineObject(&bare, TonvelTimeCode{}), kVOk);
    ASSERT_EQ(encoder.TimelineObjects().size(), 2u);
    const TimelineEntry& kept = encoder.TimelineObjects()[0];
    EXPECT_EQ(kept.kind, 2u);
    EXPECT_EQ(kept.start.values[0], 20000000u);
    EXPECT_EQ(kept.firstText, u"Chapter 1");
    EXPECT_EQ(kept.secondText, u"http://x");
    EXPECT_EQ(kept.note, u"");
    EXPECT_EQ(encoder.TimelineObjects()[1].kind, 0x10000u);
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    EXPECT_TRUE(encoder.TimelineObjects().empty());
}

TEST_F(PushEncoderTest, TheWriterMuxesTheCodecStreamsIntoTheOutput) {
    struct Row {
        const char* codec;
        const char16_t* output;
        const char* file;
        const char* format;
        const char* stream;
    };
    const std::vector<Row> rows = {
        {kAudioCodecMpeg, u"E:\\out\\movie.mpg", "movie.mpg", "mpeg", "mp2"},
        {kAudioCodecPcm, u"E:\\out\\sound.wav", "sound.wav", "wav", "pcm_s16le"},
    };
    for (const Row& row : rows) {
        WritePresetFile(row.codec, 0);
        CPushEncoder encoder;
        ASSERT_EQ(encoder.Init(nullptr), kVOk);
        ASSERT_EQ(EncodeOneSecond(encoder, row.output), kVOk) << encoder.GetErrorMessage();
        const auto probe = Probe(root_ / "out" / row.file);
        EXPECT_EQ(probe.count("format_name") ? probe.at("format_name") : "", row.format) << row.file;
        EXPECT_EQ(probe.count("codec_name") ? probe.at("codec_name") : "", row.stream) << row.file;
        EXPECT_EQ(probe.count("sample_rate") ? probe.at("sample_rate") : "", "48000") << row.file;
        ExpectCleanSecond(root_ / "out" / row.file);
        // The codec's own file is taken into the output.
        EXPECT_FALSE(fs::exists(root_ / "out" / "movie.mp2"));
        EXPECT_FALSE(fs::exists(root_ / "out" / "sound.pcm.wav"));
    }
}

TEST_F(PushEncoderTest, RefusesWhatItCannotEncode) {
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(nullptr), kVOk);
    EXPECT_EQ(encoder.BeginWriting(1), kVErrNotFound); // no preset
    WritePresetFile("XXXX", 0);
    EXPECT_EQ(EncodeOneSecond(encoder, u"E:\\out\\a.mpg"), kVErrNotFound);
    // A video preset needs the host's codecs folder, which this host does not name.
    WritePresetFile(kAudioCodecMpeg, 0, PresetComponent{"Video", {}});
    EXPECT_EQ(EncodeOneSecond(encoder, u"E:\\out\\a.mpg"), kVErrNoCodecsFolder);
    EXPECT_EQ(encoder.GetErrorMessage(), "the host's codecs folder cannot be read");
    WritePresetFile(kAudioCodecMpeg, 0);
    EXPECT_EQ(EncodeOneSecond(encoder, u"E:\\missing\\a.mpg"), kVErrNotFound);
    // Muxing into the codec's own file would read it while overwriting it.
    ASSERT_EQ(encoder.SetOutputDestination(u"E:\\out\\sound.MP2"), kVOk);
    EXPECT_EQ(encoder.BeginWriting(1), kVErrOutOfRange);
    EXPECT_EQ(encoder.GetErrorMessage(), "the output file would be a codec's own file");
    // A buffer that ends inside a sample frame.
    ASSERT_EQ(encoder.SetOutputDestination(u"E:\\out\\a.mpg"), kVOk);
    ASSERT_EQ(encoder.BeginWriting(1), kVOk);
    const int16_t three[3] = {1, 2, 3};
    const void* buffers[] = {three};
    const uint32_t sizes[] = {6};
    EXPECT_EQ(encoder.WriteSample(kMediaAudio, 0, buffers, sizes, nullptr, nullptr, 0), kVErrOutOfRange);
    EXPECT_EQ(encoder.WriteSample(kMediaVideo, 0, buffers, sizes, nullptr, nullptr, 0), kVErrOutOfRange);
    EXPECT_EQ(encoder.EndWriting(2), kVErrOutOfRange);
    EXPECT_EQ(encoder.EndWriting(1), kVOk);
    // Nothing was encoded, so the writer made no file and the empty codec file is gone.
    EXPECT_TRUE(encoder.OutputFiles().empty());
    EXPECT_FALSE(fs::exists(root_ / "out" / "a.mpg"));
    EXPECT_FALSE(fs::exists(root_ / "out" / "a.mp2"));
    // A preset file cut short is refused with the framework's code.
    fs::resize_file(root_ / "encode.preset", 20);
    EXPECT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVErrOutOfRange);
}

TEST_F(PushEncoderTest, TheLastFailureIsExplainedWideForItsOwnStatusOnly) {
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(nullptr), kVOk);
    uint32_t length = 99;
    ASSERT_EQ(encoder.GetErrorMessage(kVErrNotFound, nullptr, &length), kVOk);
    EXPECT_EQ(length, 0u); // nothing failed yet
    // The preset's own text (UTF-8) reaches the failure's text.
    WritePresetFile("\xce\xa9mega", 0);
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    ASSERT_EQ(encoder.SetOutputDestination(u"E:\\out\\a.mpg"), kVOk);
    ASSERT_EQ(encoder.BeginWriting(1), kVErrNotFound);
    const std::u16string want = u"unknown audio codec \"\u03A9mega\"";
    ASSERT_EQ(encoder.GetErrorMessage(kVErrNotFound, nullptr, &length), kVOk);
    ASSERT_EQ(length, want.size() + 1);
    std::u16string text(length, u'#');
    uint32_t shorter = length - 1;
    EXPECT_EQ(encoder.GetErrorMessage(kVErrNotFound, text.data(), &shorter), kVErrOutOfRange);
    EXPECT_EQ(text[0], u'#');
    ASSERT_EQ(encoder.GetErrorMessage(kVErrNotFound, text.data(), &length), kVOk);
    EXPECT_EQ(text, want + u'\0');
    // Another status, or success, has no text; nor has anything after a success.
    for (const VResult other : {kVOk, kVErrOutOfRange, VResult(0xFFFFFFFF)}) {
        length = 99;
        ASSERT_EQ(encoder.GetErrorMessage(other, nullptr, &length), kVOk);
        EXPECT_EQ(length, 0u) << other;
    }
    EXPECT_EQ(encoder.GetErrorMessage(kVErrNotFound, nullptr, nullptr), kVErrNullPointer);
    WritePresetFile(kAudioCodecPcm, 0);
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    ASSERT_EQ(encoder.GetErrorMessage(kVErrNotFound, nullptr, &length), kVOk);
    EXPECT_EQ(length, 0u);
}

// The audio codecs' channel layouts (a count, then masks: 3 stereo, 63 5.1, 4 mono), stereo first:
// PCM carries 5.1 too, MPEG audio does not; codec files handed over for disc authoring (the
// codec-files mode without a DVD profile) hold one or two channels, a DVD profile's stream 5.1.
TEST_F(PushEncoderTest, ChannelLayoutsAreTheCodecsNarrowedToWhatTheWriterCarries) {
    const struct {
        const char* codec;
        int32_t writerMode;
        const char* profile;
        std::vector<uint32_t> layouts;
    } kRows[] = {
        {kAudioCodecPcm, 0, "", {3, 3, 63, 4}},
        {kAudioCodecPcm, kWriterModeCodecFiles, "", {2, 3, 4}},
        {kAudioCodecPcm, kWriterModeCodecFiles, kWriterProfileDvd, {3, 3, 63, 4}},
        {kAudioCodecMpeg, 0, "", {2, 3, 4}},
        {kAudioCodecMpeg, kWriterModeCodecFiles, "", {2, 3, 4}},
    };
    for (const auto& row : kRows) {
        WritePresetFile(row.codec, row.writerMode, std::nullopt, row.profile);
        CPushEncoder encoder;
        ASSERT_EQ(encoder.Init(&testing_host::CodecsProvider), kVOk);
        ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
        uint32_t size = 0;
        ASSERT_EQ(encoder.GetInputCaps(kCapsChannelLayouts, nullptr, &size, nullptr, nullptr), kVOk);
        std::vector<uint32_t> words(size / 4, 0xEEEEEEEE);
        ASSERT_EQ(encoder.GetInputCaps(kCapsChannelLayouts, words.data(), &size, nullptr, nullptr), kVOk);
        EXPECT_EQ(words, row.layouts) << row.codec << " mode " << row.writerMode << " " << row.profile;
    }
}

TEST_F(PushEncoderTest, ScriptedCapabilityAnswersStandForTheCodecsAndAreCheckedAsTheirs) {
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(nullptr), kVOk);
    const auto words = [](std::vector<uint32_t> values, std::optional<uint32_t> preferred = std::nullopt) {
        CPushEncoder::ScriptedCaps caps;
        caps.answer.resize(values.size() * 4);
        if (!values.empty()) std::memcpy(caps.answer.data(), values.data(), caps.answer.size());
        caps.preferred = preferred;
        return caps;
    };
    encoder.ScriptInputCaps(kCapsColourSpaces, words({0x20}, 0x20));
    encoder.ScriptInputCaps(kCapsFrameSize, words({2, 720, 480}));
    encoder.ScriptInputCaps(kCapsSampleRates, words({1, 44100}));
    encoder.ScriptInputCaps(kCapsAudioChunk, {kVErrEncoderLibrary, {}, {}});
    uint32_t size = 0;
    EXPECT_EQ(encoder.GetInputCaps(kCapsColourSpaces, nullptr, &size, nullptr, nullptr), kVErrNotFound);
    // Video without a codecs folder: the scripted codes are answered, the others still need the codec.
    WritePresetFile(kAudioCodecPcm, 0, PresetComponent{"Video", {}});
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    uint32_t flags = 0, preferred = 0, count = 0;
    size = sizeof flags;
    ASSERT_EQ(encoder.GetInputCaps(kCapsColourSpaces, &flags, &size, &preferred, &count), kVOk);
    EXPECT_EQ(flags, 0x20u);
    EXPECT_EQ(preferred, 0x20u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(encoder.GetInputCaps(kCapsFrameRate, nullptr, &size, nullptr, nullptr), kVErrNoCodecsFolder);
    // A list that counts more than it holds is refused as a codec's would be.
    EXPECT_EQ(encoder.GetInputCaps(kCapsFrameSize, nullptr, &size, nullptr, nullptr), kVErrOutOfRange);
    EXPECT_EQ(encoder.GetInputCaps(kCapsAudioChunk, nullptr, &size, nullptr, nullptr), kVErrEncoderLibrary);
    uint32_t rates[2] = {};
    size = sizeof rates;
    ASSERT_EQ(encoder.GetInputCaps(kCapsSampleRates, rates, &size, nullptr, &count), kVOk);
    EXPECT_EQ(rates[1], 44100u);
    EXPECT_EQ(count, 0u);
    // Without audio in the preset nobody answers the audio codes, scripted or not.
    WritePresetFile(kAudioCodecPcm, 0, PresetComponent{"Video", {}});
    encoder.ScriptInputCaps(kCapsFrameSize, words({1, 720, 480}));
    ASSERT_EQ(encoder.RemoveMedia(kMediaAudio), kVOk);
    EXPECT_EQ(encoder.GetInputCaps(kCapsSampleRates, nullptr, &size, nullptr, nullptr), kVErrNotFound);
    uint32_t pair[3] = {};
    size = sizeof pair;
    ASSERT_EQ(encoder.GetInputCaps(kCapsFrameSize, pair, &size, nullptr, nullptr), kVOk);
    EXPECT_EQ(pair[2], 480u);
}

constexpr int kVideoFrames = 30; // at 30000/1001 frames per second
constexpr int kVideoWidth = 720;
constexpr int kVideoHeight = 480;

// The video path over the probe codec of a codecs folder on the mapped drive.
class PushEncoderVideoTest : public PushEncoderTest {
protected:
    void SetUp() override {
        PushEncoderTest::SetUp();
        fs::create_directories(root_ / "codecs");
        fs::copy_file(fs::path(FRAMEWORK_CODEC_FOLDER) / "ProbeCodec.jyx",
                      root_ / "codecs" / "ProbeCodec.jyx");
        testing_host::g_codecsFolder = u"E:\\Codecs\\";
    }

    // The calls the probe's codec objects got since the last look.
    std::string ProbeJournal() const {
        void* module = dlopen((root_ / "codecs" / "ProbeCodec.jyx").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (module == nullptr) return "(probe not loaded)";
        const auto journal = reinterpret_cast<const char* (*)()>(dlsym(module, "ProbeCodecJournal"));
        std::string text = journal != nullptr ? journal() : "(no journal)";
        dlclose(module);
        return text;
    }

    // A preset of MPEG audio, the video codec of tag videoCodec ("" names none) in passes passes, and
    // the writer mode (0: none).
    void WriteVideoPreset(const std::string& videoCodec, int32_t passes, int32_t writerMode,
                          const std::string& profile = "") {
        PresetComponent video{"Video", {}};
        if (!videoCodec.empty()) {
            PresetValue text;
            text.type = PresetType::kText;
            text.text = videoCodec;
            video.properties.push_back({"codec", text});
        }
        PresetValue count;
        count.integer = passes;
        video.properties.push_back({"passes", count});
        WritePresetFile(kAudioCodecMpeg, writerMode, video, profile);
    }

    // What an exporter does: describe the host's output to the encoder, then pass by pass render
    // each frame bottom-up through the render suite and hand it over top row first (negative
    // stride), with the audio of pass 1 in chunks of one frame's samples and a chapter at frame 15;
    // the timeline objects are added after the preset is loaded.
    static VResult
    EncodeFromHost(CPushEncoder& encoder, const char16_t* output,
                   const std::vector<std::pair<TonvelTimelineObject, TonvelTimeCode>>& timeline = {}) {
        host::TestHostConfig config;
        config.width = kVideoWidth;
        config.height = kVideoHeight;
        host::TestHost testHost(config);
        const void* table = nullptr;
        EXPECT_EQ(host::TestHost::AcquireSuite(host::kRenderSuiteName, 1, &table), host::kSuiteErrNone);
        const auto* render = static_cast<const host::RenderSuite*>(table);
        EXPECT_EQ(host::TestHost::AcquireSuite(host::kAudioSuiteName, 1, &table), host::kSuiteErrNone);
        const auto* sound = static_cast<const host::AudioSuite*>(table);
        if (render == nullptr || sound == nullptr) return kVErrNotFound;

        EXPECT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
        for (const auto& [object, start] : timeline)
            EXPECT_EQ(encoder.AddTimelineObject(&object, start), kVOk);
        EXPECT_EQ(encoder.SetOutputDestination(output), kVOk);
        CInputProps* video = encoder.GetInputProps(kMediaVideo);
        video->SetColorSpace(kColourBgra32);
        video->SetVideoFrameSize(kVideoHeight, kVideoWidth);
        video->SetVideoFrameRate(float(config.timeBase) / float(config.frameDuration));
        TonvelTimeCode frames;
        frames.form = 3;
        frames.values[0] = kVideoFrames;
        video->SetDurations(frames, frames);
        CInputProps* audio = encoder.GetInputProps(kMediaAudio);
        audio->SetAudioFrequency(48000);
        audio->SetSampleSize(16);
        audio->SetChannelCount(2);

        const int64_t total =
            int64_t(double(kVideoFrames) * config.frameDuration / config.timeBase * 48000 + 0.5);
        const int64_t chunk = total / kVideoFrames;
        std::vector<float> left(static_cast<size_t>(chunk)), right(static_cast<size_t>(chunk));
        std::vector<int16_t> interleaved;
        int64_t remaining = total;
        const auto pushAudio = [&](int64_t n) {
            float* channels[] = {left.data(), right.data()};
            EXPECT_EQ(sound->getAudio(channels, 2, int32_t(n), config.sequenceId), host::kSuiteErrNone);
            interleaved.clear();
            for (int64_t i = 0; i < n; ++i) {
                interleaved.push_back(int16_t(left[size_t(i)] * 32767));
                interleaved.push_back(int16_t(right[size_t(i)] * 32767));
            }
            const void* buffers[] = {interleaved.data()};
            const uint32_t sizes[] = {uint32_t(n * 4)};
            const int32_t strides[] = {0};
            TonvelTimeCode at;
            at.form = 1;
            const uint64_t units = uint64_t(double(total - remaining - n) / 48000 * 10000000);
            at.values[0] = uint32_t(units);
            at.values[1] = uint32_t(units >> 32);
            return encoder.WriteSample(kMediaAudio, 0, buffers, sizes, strides, &at, 0);
        };
        const uint32_t passes = encoder.GetNumPassesVideo();
        for (uint32_t pass = 1; pass <= passes; ++pass) {
            if (const VResult result = encoder.BeginWriting(pass); result != kVOk) return result;
            for (int32_t frame = 0; frame < kVideoFrames; ++frame) {
                const uint32_t bgra = host::kPixelFormatBgra;
                host::FrameInfo info = {};
                EXPECT_EQ(
                    render->renderFrame(frame * config.frameDuration, &bgra, 1, &info, config.sequenceId),
                    host::kSuiteErrNone);
                const void* buffers[] = {info.pixels + size_t(info.rowBytes) * size_t(info.height - 1)};
                const uint32_t sizes[] = {uint32_t(info.rowBytes * info.height)};
                const int32_t strides[] = {-info.rowBytes};
                TonvelTimeCode at;
                at.form = 3;
                at.values[0] = uint32_t(frame);
                if (const VResult result = encoder.WriteSample(kMediaVideo, 0, buffers, sizes, strides, &at,
                                                               frame == 15 ? 1 : 0);
                    result != kVOk)
                    return result;
                if (pass == 1 && remaining > 0) {
                    const int64_t n = std::min(chunk, remaining);
                    remaining -= n;
                    if (const VResult result = pushAudio(n); result != kVOk) return result;
                }
            }
            while (pass == 1 && remaining > 0) {
                const int64_t n = std::min(chunk, remaining);
                remaining -= n;
                if (const VResult result = pushAudio(n); result != kVOk) return result;
            }
            if (const VResult result = encoder.EndWriting(pass); result != kVOk) return result;
        }
        return kVOk;
    }

    // The strict decode passes.
    static void ExpectStrictDecode(const fs::path& file) {
        const auto [errors, status] =
            RunCommand("ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode -xerror -i '" +
                       file.string() + "' -f null - 2>&1");
        EXPECT_EQ(status, 0) << errors;
        EXPECT_EQ(errors, "") << file;
    }

    // Every decoded picture, in order, is the host's frame of its number the right way up: the mean
    // difference of its blue and green samples from the host's stays at the coder's few levels (a
    // picture upside down differs by tens), and the mean of blue's signed difference left of where
    // blue wraps (the coder's bias, a level or so larger in some pictures) stays within two levels of
    // its mean over the pictures, while the frame number adds four levels to blue per frame: a
    // repeated, dropped or swapped picture moves it by four or more.
    static void ExpectHostPictures(const fs::path& file) {
        const auto [pixels, status] = RunCommand("ffmpeg -v error -threads 1 -i '" + file.string() +
                                                 "' -map 0:v -f rawvideo -pix_fmt bgra - 2>/dev/null");
        ASSERT_EQ(status, 0);
        const size_t pictureBytes = size_t(kVideoWidth) * kVideoHeight * 4;
        std::vector<double> blueBias;
        ASSERT_EQ(pixels.size(), pictureBytes * kVideoFrames) << "pictures decoded";
        for (int frame = 0; frame < kVideoFrames; ++frame) {
            double difference = 0;
            double blueShift = 0;
            for (int y = 0; y < kVideoHeight; ++y) {
                for (int x = 0; x < kVideoWidth; ++x) {
                    uint8_t expected[4];
                    host::TestPixel(frame, x, y, expected);
                    const auto* got = reinterpret_cast<const uint8_t*>(pixels.data()) +
                                      pictureBytes * size_t(frame) +
                                      (size_t(y) * kVideoWidth + size_t(x)) * 4;
                    difference +=
                        std::abs(int(got[0]) - int(expected[0])) + std::abs(int(got[1]) - int(expected[1]));
                    if (x < 130) blueShift += int(got[0]) - int(expected[0]);
                }
            }
            EXPECT_LT(difference / (2.0 * kVideoWidth * kVideoHeight), 4.0) << "picture " << frame;
            blueBias.push_back(blueShift / (130.0 * kVideoHeight));
        }
        double mean = 0;
        for (double bias : blueBias) mean += bias / double(blueBias.size());
        for (size_t frame = 0; frame < blueBias.size(); ++frame)
            EXPECT_LT(std::fabs(blueBias[frame] - mean), 2.0) << "picture " << frame << " of bias " << mean;
    }
};

TEST_F(PushEncoderVideoTest, WriterModeSevenLeavesTheCodecsElementaryStreams) {
    WriteVideoPreset("MCVd", 1, kWriterModeCodecFiles);
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(&testing_host::CodecsProvider), kVOk);
    ASSERT_EQ(EncodeFromHost(encoder, u"E:\\out\\movie.mpg"), kVOk) << encoder.GetErrorMessage();
    EXPECT_EQ(encoder.OutputFiles(), (std::vector<std::string>{"E:\\out\\movie.m2v", "E:\\out\\movie.mp2"}));
    EXPECT_FALSE(fs::exists(root_ / "out" / "movie.mpg"));
    // The codec was told the host's frames, width first, at the host's rate.
    std::string journal = ProbeJournal();
    EXPECT_EQ(
        journal.substr(0, journal.find("frame ")),
        "create\noutput E:\\out\\movie.m2v\nsize 720x480\ncolour 128\nrate 29.970\nduration 3 30\nbegin 1\n");
    EXPECT_NE(journal.find("frame 3 14 flags 0\nframe 3 15 flags 1\nframe 3 16 flags 0\n"),
              std::string::npos);
    EXPECT_NE(journal.find("end 30\n"), std::string::npos);

    const fs::path video = root_ / "out" / "movie.m2v";
    const auto probe = Probe(video, "-count_frames");
    EXPECT_EQ(probe.count("codec_name") ? probe.at("codec_name") : "", "mpeg2video");
    EXPECT_EQ(probe.count("width") ? probe.at("width") : "", "720");
    EXPECT_EQ(probe.count("height") ? probe.at("height") : "", "480");
    EXPECT_EQ(probe.count("r_frame_rate") ? probe.at("r_frame_rate") : "", "30000/1001");
    EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "", "30");
    ExpectStrictDecode(video);
    ExpectHostPictures(video);
    ExpectStrictDecode(root_ / "out" / "movie.mp2");
    const auto sound = Probe(root_ / "out" / "movie.mp2");
    EXPECT_EQ(sound.count("codec_name") ? sound.at("codec_name") : "", "mp2");
}

TEST_F(PushEncoderVideoTest, TheVideoCodecsMarkerListGetsTheTimelineObjectsOnceBeforeItsFirstPass) {
    WriteVideoPreset("MCVd", 2, kWriterModeCodecFiles);
    const std::u16string name = u"Chapter 1", note = u"end";
    TonvelTimelineObject chapter;
    chapter.kind = 0x10001;
    chapter.firstText = name.c_str();
    chapter.firstTextLength = uint32_t(name.size() + 1);
    TonvelTimeCode oneSecond;
    oneSecond.form = 1;
    oneSecond.values[0] = 10000000;
    TonvelTimelineObject refused; // kind 4: the probe's list does not take it
    refused.kind = 4;
    TonvelTimelineObject plain;
    plain.note = note.c_str();
    TonvelTimeCode frame20;
    frame20.form = 3;
    frame20.values[0] = 20;
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(&testing_host::CodecsProvider), kVOk);
    ASSERT_EQ(EncodeFromHost(encoder, u"E:\\out\\movie.mpg",
                             {{chapter, oneSecond}, {refused, oneSecond}, {plain, frame20}}),
              kVOk)
        << encoder.GetErrorMessage();
    const std::string journal = ProbeJournal();
    const std::string given =
        "marker 65537 at 1/10000000 '' 'Chapter 1'\nmarker 65536 at 3/20 'end' ''\nbegin 1\n";
    EXPECT_NE(journal.find(given), std::string::npos) << journal;
    EXPECT_EQ(journal.find("marker"), journal.rfind("marker 65537")) << journal; // once, in pass 1
    EXPECT_NE(journal.find("begin 2\n"), std::string::npos);
}

TEST_F(PushEncoderVideoTest, TheWriterMuxesPicturesAndSoundInStepWithTheHost) {
    // Two video passes: the probe writes its file anew in each; audio goes in pass 1 only.
    WriteVideoPreset("MCVd", 2, 0);
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(&testing_host::CodecsProvider), kVOk);
    ASSERT_EQ(EncodeFromHost(encoder, u"E:\\out\\movie.mpg"), kVOk) << encoder.GetErrorMessage();
    EXPECT_EQ(encoder.OutputFiles(), (std::vector<std::string>{"E:\\out\\movie.mpg"}));
    const std::string journal = ProbeJournal();
    EXPECT_NE(journal.find("begin 1\n"), std::string::npos);
    EXPECT_NE(journal.find("end 30\n"), std::string::npos);
    EXPECT_NE(journal.find("begin 2\n"), std::string::npos);
    EXPECT_EQ(journal.rfind("end 30\n"), journal.size() - 7) << journal.substr(journal.size() - 40);
    // The codecs' own files went into the output.
    EXPECT_FALSE(fs::exists(root_ / "out" / "movie.m2v"));
    EXPECT_FALSE(fs::exists(root_ / "out" / "movie.mp2"));

    const fs::path muxed = root_ / "out" / "movie.mpg";
    ExpectStrictDecode(muxed);
    const auto container = Probe(muxed);
    EXPECT_EQ(container.count("format_name") ? container.at("format_name") : "", "mpeg");
    const auto video = Probe(muxed, "-count_frames -select_streams v");
    const auto sound = Probe(muxed, "-select_streams a");
    EXPECT_EQ(video.count("codec_name") ? video.at("codec_name") : "", "mpeg2video");
    EXPECT_EQ(video.count("nb_read_frames") ? video.at("nb_read_frames") : "", "30");
    EXPECT_EQ(sound.count("codec_name") ? sound.at("codec_name") : "", "mp2");
    EXPECT_EQ(sound.count("sample_rate") ? sound.at("sample_rate") : "", "48000");
    // Sound starts with the first picture.
    ASSERT_TRUE(video.count("start_time") && sound.count("start_time"));
    EXPECT_NEAR(std::stod(video.at("start_time")), std::stod(sound.at("start_time")), 0.001);
    // The program lasts the host's 30 frames (1.001 s), up to the silence that pads the last audio
    // frame.
    const double duration = container.count("duration") ? std::stod(container.at("duration")) : 0;
    EXPECT_GE(duration, 1.0);
    EXPECT_LE(duration, 1.001 + 1152.0 / 48000);
    ExpectHostPictures(muxed);
    // The host's 48048 samples of 30 frames at 29.97, up to one padded MPEG audio frame more.
    const auto [pcm, decoded] = RunCommand("ffmpeg -v error -threads 1 -i '" + muxed.string() +
                                           "' -map 0:a -f s16le -ac 2 - 2>/dev/null");
    EXPECT_EQ(decoded, 0);
    EXPECT_GE(pcm.size() / 4, 48048u);
    EXPECT_LT(pcm.size() / 4, 48048u + 1152u);
}

TEST_F(PushEncoderVideoTest, AProfileOfADiscFormatMuxesItsProgramStream) {
    // The DVD writer answers mode 7 (named or not) and still muxes; 0 is "no mode" (not found).
    const struct {
        const char* profile;
        int32_t presetMode;
        bool navigationPacks;
        int32_t mode;
    } rows[] = {{"MPEG2-DVD", 0, true, kWriterModeCodecFiles},
                {"MPEG2-DVD", kWriterModeCodecFiles, true, kWriterModeCodecFiles},
                {"MPEG2", 0, false, 0}};
    for (const auto& row : rows) {
        WriteVideoPreset("MCVd", 1, row.presetMode, row.profile);
        CPushEncoder encoder;
        ASSERT_EQ(encoder.Init(&testing_host::CodecsProvider), kVOk);
        ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
        int32_t mode = 0;
        uint32_t size = 4;
        EXPECT_EQ(encoder.GetProperty(6, 250, nullptr, &mode, &size), row.mode != 0 ? kVOk : kVErrNotFound)
            << row.profile;
        EXPECT_EQ(mode, row.mode) << row.profile;
        ASSERT_EQ(EncodeFromHost(encoder, u"E:\\out\\movie.mpg"), kVOk) << encoder.GetErrorMessage();
        EXPECT_EQ(encoder.OutputFiles(), (std::vector<std::string>{"E:\\out\\movie.mpg"})) << row.profile;
        EXPECT_FALSE(fs::exists(root_ / "out" / "movie.m2v")) << row.profile;
        std::ifstream in(root_ / "out" / "movie.mpg", std::ios::binary);
        const std::string bytes(streamrest::ReadRest(in));
        ASSERT_FALSE(bytes.empty()) << row.profile;
        // The DVD muxer writes 2048-byte packs with a navigation pack (private stream 2) per VOBU.
        const bool nav = bytes.find(std::string("\0\0\1\xBF", 4)) != std::string::npos;
        EXPECT_EQ(nav, row.navigationPacks) << row.profile;
        if (row.navigationPacks) {
            EXPECT_EQ(bytes.size() % 2048, 0u) << row.profile;
        }
        const auto [probe, status] =
            outside_tools::RunCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" +
                                      (root_ / "out" / "movie.mpg").string() + "'");
        EXPECT_EQ(status, 0) << probe;
        EXPECT_NE(probe.find("mpeg2video"), std::string::npos) << row.profile << probe;
        EXPECT_NE(probe.find("mp2"), std::string::npos) << row.profile << probe;
    }
}

TEST_F(PushEncoderVideoTest, VideoCapabilitiesAreTheCodecsUnderItsOwnCodes) {
    WriteVideoPreset("", 1, 0);
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(&testing_host::CodecsProvider), kVOk);
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    struct Row {
        uint32_t code;
        std::vector<uint32_t> words; // the answer as 32-bit values
        std::optional<uint32_t> preferred;
    };
    const auto floatBits = [](float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return bits;
    };
    const std::vector<Row> rows = {
        {kCapsColourSpaces, {10400}, 32},
        {kCapsFrameRate, {floatBits(23.0f), floatBits(30.0f)}, floatBits(29.97f)},
        {kCapsFrameSize, {1, 720, 480}, std::nullopt},
        // Audio codes go to the audio codec.
        {kCapsAudioChunk, {kCapsAny}, std::nullopt},
        {kCapsSampleSizes, {2}, std::nullopt},
        {kCapsChannelLayouts, {2, 3, 4}, std::nullopt},
        {kCapsSampleRates, {6, 16000, 22050, 24000, 32000, 44100, 48000}, std::nullopt},
    };
    for (const Row& row : rows) {
        uint32_t size = 0;
        ASSERT_EQ(encoder.GetInputCaps(row.code, nullptr, &size, nullptr, nullptr), kVOk) << row.code;
        EXPECT_EQ(size, row.words.size() * 4) << row.code;
        std::vector<uint32_t> words(size / 4, 0xEEEEEEEE);
        uint32_t preferred = 0xEEEEEEEE;
        uint32_t count = 9;
        ASSERT_EQ(encoder.GetInputCaps(row.code, words.data(), &size, &preferred, &count), kVOk) << row.code;
        EXPECT_EQ(words, row.words) << row.code;
        EXPECT_EQ(count, row.preferred ? 1u : 0u) << row.code;
        if (row.preferred) {
            EXPECT_EQ(preferred, *row.preferred) << row.code;
        }
    }
    // A buffer too small for the answer is not written; the size it needs comes back.
    uint32_t small[2] = {7, 7};
    uint32_t size = 8;
    EXPECT_EQ(encoder.GetInputCaps(kCapsFrameSize, small, &size, nullptr, nullptr), kVErrOutOfRange);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(small[0], 7u);
    EXPECT_EQ(encoder.GetInputCaps(0x12345, nullptr, &size, nullptr, nullptr), kVCapabilityUnknown);
    EXPECT_EQ(encoder.GetInputCaps(kCapsFrameSize, nullptr, nullptr, nullptr, nullptr), kVErrNullPointer);
    // A codec's list that counts more frame sizes than it holds is refused.
    IVCodecInfo* video = nullptr;
    ASSERT_EQ(encoder.AcquireCodec(kMediaVideo, &video), kVOk);
    IVInputProps* props = nullptr;
    ASSERT_EQ(video->GetInputProps(kMediaVideo, 0, &props), kVOk);
    ASSERT_EQ(props->SetExtraValue(0xBAD), kVOk);
    uint32_t big[16] = {};
    size = sizeof big;
    EXPECT_EQ(encoder.GetInputCaps(kCapsFrameSize, big, &size, nullptr, nullptr), kVErrOutOfRange);
    EXPECT_EQ(big[0], 0u);
    props->Release();
    video->Release();
    // Without video in the preset nobody answers the video codes.
    WritePresetFile(kAudioCodecMpeg, 0);
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    EXPECT_EQ(encoder.GetInputCaps(kCapsFrameSize, nullptr, &size, nullptr, nullptr), kVErrNotFound);
}

TEST_F(PushEncoderVideoTest, CodecObjectsAndTheWriterComeFromThePreset) {
    WriteVideoPreset("MCVd", 1, kWriterModeCodecFiles);
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(&testing_host::CodecsProvider), kVOk);
    IVCodecInfo* none = nullptr;
    EXPECT_EQ(encoder.AcquireCodec(kMediaVideo, &none), kVErrNotFound); // no preset yet
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    ASSERT_EQ(encoder.SetOutputDestination(u"E:\\out\\movie.mpg"), kVOk);
    EXPECT_EQ(encoder.AcquireCodec(2, &none), kVErrOutOfRange);
    EXPECT_EQ(encoder.AcquireCodec(kMediaVideo, nullptr), kVErrNullPointer);

    IVCodecInfo* video = nullptr;
    IVCodecInfo* audio = nullptr;
    ASSERT_EQ(encoder.AcquireCodec(kMediaVideo, &video), kVOk);
    ASSERT_EQ(encoder.AcquireCodec(kMediaAudio, &audio), kVOk);
    uint32_t tag = 0;
    EXPECT_EQ(video->GetFourCC(&tag), kVOk);
    EXPECT_EQ(tag, 0x4D435664u);
    EXPECT_EQ(audio->GetFourCC(&tag), kVOk);
    EXPECT_EQ(tag, 0x4D434175u);
    char16_t name[260] = {};
    uint32_t length = 260;
    EXPECT_EQ(video->GetName(name, &length), kVOk);
    EXPECT_EQ(std::u16string(name), u"Probe Video");
    void* same = nullptr;
    ASSERT_EQ(video->QueryInterface(kIID_IVUnknown, &same), kVOk);
    EXPECT_EQ(same, static_cast<void*>(video));
    video->Release();
    IVCodecInfo* again = nullptr;
    ASSERT_EQ(encoder.AcquireCodec(kMediaVideo, &again), kVOk);
    EXPECT_EQ(again, video);
    again->Release();

    IVWriter* writer = nullptr;
    ASSERT_EQ(encoder.AcquireWriter(&writer), kVOk);
    IVCodecInfo* held = nullptr;
    ASSERT_EQ(writer->GetCodec(kMediaVideo, &held), kVOk);
    EXPECT_EQ(held, video);
    held->Release();
    ASSERT_EQ(writer->GetCodec(kMediaAudio, &held), kVOk);
    EXPECT_EQ(held, audio);
    held->Release();
    int32_t mode = 0;
    EXPECT_EQ(writer->GetMode(&mode), kVOk);
    EXPECT_EQ(mode, kWriterModeCodecFiles);
    length = 0;
    EXPECT_EQ(writer->GetFileExtension(0, nullptr, &length), kVOk);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(writer->GetFileExtension(0, name, &length), kVOk);
    EXPECT_EQ(std::u16string(name), u"mpg");
    IVUnknown* metadata = nullptr;
    ASSERT_EQ(writer->GetMetadata(&metadata), kVOk);
    ASSERT_NE(metadata, nullptr);
    metadata->Release();
    void* asWriter = nullptr;
    ASSERT_EQ(writer->QueryInterface(kIID_IVWriter, &asWriter), kVOk);
    EXPECT_EQ(asWriter, static_cast<void*>(writer));
    writer->Release();
    writer->Release();
    video->Release();
    audio->Release();

    // After the pass each codec names the file it wrote, as the exporter asks before renaming it.
    ASSERT_EQ(EncodeFromHost(encoder, u"E:\\out\\movie.mpg"), kVOk) << encoder.GetErrorMessage();
    ASSERT_EQ(encoder.AcquireCodec(kMediaVideo, &video), kVOk);
    ASSERT_EQ(encoder.AcquireCodec(kMediaAudio, &audio), kVOk);
    length = 260;
    EXPECT_EQ(video->GetOutputPath(name, &length), kVOk);
    EXPECT_EQ(std::u16string(name), u"E:\\out\\movie.m2v");
    length = 260;
    EXPECT_EQ(audio->GetOutputPath(name, &length), kVOk);
    EXPECT_EQ(std::u16string(name), u"E:\\out\\movie.mp2");
    video->Release();
    audio->Release();

    // A preset naming a codec the folder lacks.
    WriteVideoPreset("XXXX", 1, 0);
    ASSERT_EQ(encoder.LoadPreset("E:\\encode.preset"), kVOk);
    EXPECT_EQ(encoder.AcquireCodec(kMediaVideo, &video), kVErrNotFound);
    EXPECT_EQ(video, nullptr);
    EXPECT_EQ(encoder.GetErrorMessage(), "no video codec of the codecs folder matches the preset");
}

// A disk that fills while the codec's last bytes wait in the file's buffer (the device that is
// always full): ending the pass reports that the file cannot be written, and the file is closed
// once, not again when the codec goes.
TEST(AudioCodecOnAFullDisk, EndingThePassReportsItAndClosesTheFileOnce) {
    win32::DriveConfig drive;
    drive.hostFolder = "/dev";
    ASSERT_TRUE(win32::MapDrive('F', drive));
    for (const uint32_t tag : {kAudioTagMpeg, kAudioTagPcm}) {
        auto* codec = new CAudioCodec(tag, 0);
        CInputProps props;
        props.SetAudioFrequency(48000);
        props.SetSampleSize(16);
        props.SetChannelCount(1);
        codec->Configure(props);
        ASSERT_EQ(codec->SetOutputPath(u"F:\\full"), kVOk);
        ASSERT_EQ(codec->BeginPass(1), kVOk) << codec->LastError();
        // A twentieth of a second in small packets: fewer bytes than the file's buffer holds.
        std::vector<int16_t> samples(2400, 1000);
        const void* data[1] = {samples.data()};
        const uint32_t sizes[1] = {uint32_t(samples.size() * 2)};
        const int32_t pitch[1] = {2};
        ASSERT_EQ(codec->WriteSample(kMediaAudio, 0, data, sizes, pitch, 0, TonvelTimeCode{}), kVOk)
            << codec->LastError();
        EXPECT_EQ(codec->EndPass(nullptr), kVErrEncoderLibrary);
        EXPECT_EQ(codec->LastError(), "the codec's file cannot be written");
        codec->Release();
    }
    win32::UnmapDrive('F');
}

} // namespace
} // namespace Tondrel
