// Tests of the push encoder's audio path: a preset on a mapped drive, one second of stereo sine
// pushed in uneven buffers, the codec's own MPEG audio file or the writer's muxed file, judged by
// ffprobe, a strict ffmpeg decode and the decoded sample count.
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tondrel {
namespace {

namespace fs = std::filesystem;

// Output and exit status of a shell command.
std::pair<std::string, int> RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    const int status = pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// "key=value" lines of ffprobe for the file's first stream and its container.
std::map<std::string, std::string> Probe(const fs::path& file) {
    const auto [text, status] =
        RunCommand("ffprobe -v error -show_entries "
                   "stream=codec_name,sample_rate,channels:format=format_name,duration "
                   "-of default=nw=1 '" +
                   file.string() + "'");
    std::map<std::string, std::string> values;
    if (status != 0) return values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (const size_t equals = line.find('='); equals != std::string::npos)
            values.emplace(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    return values;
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

    // Writes a preset of the audio codec, its bit rate and, when not 0, the writer mode.
    void WritePresetFile(const std::string& codec, int32_t writerMode, bool video = false) {
        Preset preset;
        preset.name = "probe";
        PresetValue text;
        text.type = PresetType::kText;
        text.text = codec;
        PresetValue rate;
        rate.integer = 192000;
        preset.components.push_back({"Audio", {{"codec", text}, {"bitrate", rate}}});
        if (writerMode != 0) {
            PresetValue mode;
            mode.integer = writerMode;
            preset.components.push_back({"Writer", {{"250", mode}}});
        }
        if (video) preset.components.push_back({"Video", {}});
        CFilePort port;
        ASSERT_EQ(port.Open("E:\\audio.preset", true), kVOk);
        ASSERT_EQ(WritePreset(port, preset), kVOk);
    }

    // Pushes one second of 48 kHz stereo sine (440 Hz left, 880 Hz right) in buffers of 1000 frames.
    static VResult EncodeOneSecond(CPushEncoder& encoder, const char16_t* output) {
        EXPECT_EQ(encoder.LoadPreset("E:\\audio.preset"), kVOk);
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
            const uint32_t strides[] = {4};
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
    static void ExpectCleanSecond(const fs::path& file) {
        const auto [errors, status] =
            RunCommand("ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode -xerror -i '" +
                       file.string() + "' -f null - 2>&1");
        EXPECT_EQ(status, 0) << errors;
        EXPECT_EQ(errors, "");
        const auto [pcm, decoded] = RunCommand("ffmpeg -v error -threads 1 -i '" + file.string() +
                                               "' -f s16le -ac 2 -ar 48000 - 2>/dev/null");
        EXPECT_EQ(decoded, 0);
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
        EXPECT_FALSE(fs::exists(root_ / "out" / "sound.pcm"));
    }
}

TEST_F(PushEncoderTest, RefusesWhatItCannotEncode) {
    CPushEncoder encoder;
    ASSERT_EQ(encoder.Init(nullptr), kVOk);
    EXPECT_EQ(encoder.BeginWriting(1), kVErrNotFound); // no preset
    WritePresetFile("XXXX", 0);
    EXPECT_EQ(EncodeOneSecond(encoder, u"E:\\out\\a.mpg"), kVErrNotFound);
    WritePresetFile(kAudioCodecMpeg, 0, true);
    EXPECT_EQ(EncodeOneSecond(encoder, u"E:\\out\\a.mpg"), kVNotSupported);
    EXPECT_EQ(encoder.GetErrorMessage(), "no video codec to encode with");
    WritePresetFile(kAudioCodecMpeg, 0);
    EXPECT_EQ(EncodeOneSecond(encoder, u"E:\\missing\\a.mpg"), kVErrNotFound);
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
    // A preset file cut short is refused with the framework's code.
    fs::resize_file(root_ / "audio.preset", 20);
    EXPECT_EQ(encoder.LoadPreset("E:\\audio.preset"), kVErrOutOfRange);
}

} // namespace
} // namespace Tondrel
