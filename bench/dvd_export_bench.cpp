// Speed of a 300-frame DVD export beside its outside reference in one run: the framework's push
// encoder with the MPEG video codec module (two passes, its default DVD settings), MP2 sound and the
// DVD writer's program stream, against ffmpeg's dvd muxer with mpeg2video and mp2 on the same raw
// 720 x 480 BGRA frames and 48 kHz stereo samples, one thread each.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"

namespace {

using namespace Tondrel;
namespace fs = std::filesystem;

// The export: 300 pictures of 720 x 480.
constexpr uint32_t kExportFrames = 300;
constexpr uint32_t kExportWidth = 720;
constexpr uint32_t kExportHeight = 480;
constexpr size_t kFrameBytes = size_t{kExportWidth} * kExportHeight * 4;
// 300 frames at 30000/1001 of 48 kHz sound: 480,480 sample frames, 1,601.6 per picture.
constexpr int64_t kExportSamples = int64_t(kExportFrames) * 48000 * 1001 / 30000;

fs::path ExportScratchPath() {
    const char* folder = std::getenv("TMPDIR");
    // The process in the name: a run that ends removes its own folder, never one another run still uses.
    return fs::path(folder != nullptr ? folder : "/tmp") / ("dvd_export_bench-" + std::to_string(getpid()));
}

// The scratch folder, removed with everything in it when the program ends.
fs::path ExportScratch() {
    static const struct Removal {
        Removal() { fs::create_directories(ExportScratchPath()); }
        ~Removal() {
            std::error_code ignored;
            fs::remove_all(ExportScratchPath(), ignored);
        }
    } removal;
    return ExportScratchPath();
}

// The raw input both sides read: 300 frames of ffmpeg's test pattern and a stereo sine, made once.
struct RawInput {
    fs::path video;
    fs::path audio;
    std::vector<uint8_t> frames;
    std::vector<int16_t> samples;
};

const RawInput& Input() {
    static const RawInput input = [] {
        RawInput made{ExportScratch() / "frames.raw", ExportScratch() / "sound.raw", {}, {}};
        const std::string video =
            "ffmpeg -v error -y -threads 1 -f lavfi -i testsrc=size=720x480:rate=30000/1001 "
            "-frames:v 300 -pix_fmt bgra -f rawvideo -threads 1 '" +
            made.video.string() + "'";
        const std::string audio =
            "ffmpeg -v error -y -threads 1 -f lavfi -i sine=frequency=440:sample_rate=48000 "
            "-ac 2 -t 10.01 -f s16le -threads 1 '" +
            made.audio.string() + "'";
        if (std::system(video.c_str()) == 0 && std::system(audio.c_str()) == 0) {
            std::ifstream frames(made.video, std::ios::binary);
            made.frames = streamrest::ReadRest(frames);
            std::ifstream sound(made.audio, std::ios::binary);
            const std::string bytes(streamrest::ReadRest(sound));
            made.samples.resize(bytes.size() / 2);
            for (size_t i = 0; i < made.samples.size(); ++i)
                made.samples[i] =
                    int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
        }
        return made;
    }();
    return input;
}

std::u16string g_exportCodecs;

VResult ExportCodecsFolder(char16_t* buffer, uint32_t* count) {
    return CopyTextTwoCall(g_exportCodecs, buffer, count);
}

VResult ExportProvider(const char* name, uint32_t, void* table) {
    if (std::string(name) == kHostServiceName)
        static_cast<HostService*>(table)->codecsFolder = &ExportCodecsFolder;
    return kVOk;
}

// The export's encoder calls: describe the input, then pass by pass push every frame (top row
// first) with the sound of pass 1 in chunks of one picture's samples; the writer muxes after the last.
VResult ExportOnce(const std::string& preset, const std::string& output) {
    const RawInput& input = Input();
    CPushEncoder encoder;
    if (const VResult result = encoder.Init(&ExportProvider); result != kVOk) return result;
    if (const VResult result = encoder.LoadPreset(preset.c_str()); result != kVOk) return result;
    const std::u16string wide(output.begin(), output.end());
    if (const VResult result = encoder.SetOutputDestination(wide.c_str()); result != kVOk) return result;
    // 16-bit stereo at 48 kHz; BGRA pictures (height first) at 30000/1001 for 300 frames.
    CInputProps& audio = *encoder.GetInputProps(kMediaAudio);
    audio.SetChannelCount(2);
    audio.SetSampleSize(16);
    audio.SetAudioFrequency(48000);
    CInputProps& video = *encoder.GetInputProps(kMediaVideo);
    const TonvelTimeCode frames{3, 0, {kExportFrames, 0, 0, 0}};
    video.SetDurations(frames, frames);
    video.SetVideoFrameRate(30000.0f / 1001.0f);
    video.SetVideoFrameSize(kExportHeight, kExportWidth);
    video.SetColorSpace(kColourBgra32);
    const int64_t chunk = kExportSamples / kExportFrames;
    const int32_t stride = int32_t(kExportWidth * 4);
    for (uint32_t pass = 1; pass <= encoder.GetNumPassesVideo(); ++pass) {
        if (const VResult result = encoder.BeginWriting(pass); result != kVOk) return result;
        int64_t sent = 0;
        for (uint32_t frame = 0; frame < kExportFrames; ++frame) {
            const void* picture[] = {input.frames.data() + kFrameBytes * frame};
            const uint32_t size = uint32_t(kFrameBytes);
            TonvelTimeCode at;
            at.form = 3;
            at.values[0] = frame;
            if (const VResult result = encoder.WriteSample(kMediaVideo, 0, picture, &size, &stride, &at, 0);
                result != kVOk)
                return result;
            const int64_t until =
                pass == 1 ? (frame + 1 == kExportFrames ? kExportSamples : sent + chunk) : 0;
            while (sent < until) {
                const int64_t n = std::min(chunk, until - sent);
                const void* sound[] = {input.samples.data() + 2 * sent};
                const uint32_t bytes = uint32_t(n * 4);
                const int32_t none = 0;
                if (const VResult result =
                        encoder.WriteSample(kMediaAudio, 0, sound, &bytes, &none, nullptr, 0);
                    result != kVOk)
                    return result;
                sent += n;
            }
        }
        if (const VResult result = encoder.EndWriting(pass); result != kVOk) return result;
    }
    return kVOk;
}

void BM_DvdExport300(benchmark::State& state) {
    const RawInput& input = Input();
    if (input.frames.size() != kFrameBytes * kExportFrames ||
        input.samples.size() < size_t(kExportSamples) * 2) {
        state.SkipWithError("ffmpeg must be installed");
        return;
    }
    const fs::path codecs = ExportScratch() / "codecs";
    fs::create_directories(codecs);
    fs::copy_file(BenchPath("GILDANE_FILE"), codecs / "Gildane.jyx", fs::copy_options::overwrite_existing);
    fs::copy_file(BenchPath("MPGVOUT_FILE"), codecs / "mpgvout.dll", fs::copy_options::overwrite_existing);
    const std::string codecsPath = win32::HostPathToDriveC(codecs.string());
    g_exportCodecs = std::u16string(codecsPath.begin(), codecsPath.end()) + u"\\";
    win32::SetEnvironmentVariableA("Path", codecsPath.c_str());
    Preset preset;
    preset.name = "DVD";
    preset.components.push_back(
        {"Video", {{"codec", TextPresetValue("MCVd")}, {"passes", IntegerPresetValue(2)}}});
    preset.components.push_back({"Audio", {{"codec", TextPresetValue(kAudioCodecMpeg)}}});
    preset.components.push_back({"Writer", {{"profile", TextPresetValue(kWriterProfileDvd)}}});
    const std::string presetPath = win32::HostPathToDriveC((ExportScratch() / "dvd.preset").string());
    {
        CFilePort port;
        if (port.Open(presetPath.c_str(), true) != kVOk || WritePreset(port, preset) != kVOk) {
            state.SkipWithError("the preset cannot be written");
            return;
        }
    }
    const std::string output = win32::HostPathToDriveC((ExportScratch() / "movie.mpg").string());
    for (auto _ : state) {
        if (ExportOnce(presetPath, output) != kVOk) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.counters["bytes"] = double(fs::file_size(ExportScratch() / "movie.mpg"));
}

// The reference: ffmpeg's DVD program stream of mpeg2video and mp2 from the same raw input.
void BM_FfmpegDvdReference(benchmark::State& state) {
    const RawInput& input = Input();
    const fs::path output = ExportScratch() / "reference.mpg";
    const std::string command =
        "ffmpeg -v error -y -threads 1 -f rawvideo -pix_fmt bgra -s 720x480 -r 30000/1001 -i '" +
        input.video.string() + "' -f s16le -ar 48000 -ac 2 -i '" + input.audio.string() +
        "' -c:v mpeg2video -threads 1 -g 15 -bf 2 -b:v 6M -c:a mp2 -b:a 224k -f dvd '" + output.string() +
        "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg must be installed");
            break;
        }
    if (fs::exists(output)) state.counters["bytes"] = double(fs::file_size(output));
}

BENCHMARK(BM_DvdExport300)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));
BENCHMARK(BM_FfmpegDvdReference)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

} // namespace
