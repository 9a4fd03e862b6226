// Speed of the AVI exporter's writer beside the host's write(2) of the same bytes in one run: 250
// frames of 144,000 bytes (a PAL DV second and a quarter) with a 7,680-byte audio chunk before each,
// through the OpenDML writer with its indexes, against write(2) of the chunks with their 8-byte heads.
// And the DV export of 250 PAL frames with audio, on four workers and on one, beside ffmpeg's DV
// encode of as many frames of its test picture (one thread, its process start included); 25 frames in
// the smoke run (bench/BenchSmoke.h).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "media/exporters/CompileSelectors.h"
#include "media/exporters/OdmlAviWriter.h"
#include "media/exporters/VfwCompileJob.h"
#include "media/exporters/VfwCompileSettings.h"
#include "outside/host/TestHost.h"
#include "outside/win32/Version.h"

namespace {

constexpr int kFrames = 250;
const int kDvExportFrames = BenchSmokeOr(250, 25);
constexpr uint32_t kFrameBytes = 144000;
constexpr uint32_t kAudioBytes = 7680;

std::string ScratchFile(const char* name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("corvane-avi-writer-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

void BM_OdmlAviWriter(benchmark::State& state) {
    const std::string path = ScratchFile("writer.avi");
    const std::vector<uint8_t> frame(kFrameBytes, 0x5A);
    const std::vector<uint8_t> audio(kAudioBytes, 0x11);
    const std::vector<uint8_t> pcm = exporters::PcmStreamFormat(48000, 3, 2);
    for (auto _ : state) {
        exporters::OdmlAviWriter writer;
        vfw::AviMainHeader main;
        main.totalFrames = kFrames;
        main.width = 720;
        main.height = 576;
        if (writer.Open(path, main, INT64_MAX) != 0) std::abort();
        vfw::AviStreamHeader video;
        video.fccType = vfw::kStreamTypeVideo;
        video.rate = 25;
        video.scale = 1;
        video.length = kFrames;
        vfw::AviStreamHeader sound;
        sound.fccType = vfw::kStreamTypeAudio;
        if (writer.AddStream(video, exporters::BitmapHeader(720, 576, 24, 0x64737664, kFrameBytes)) != 0 ||
            writer.AddStream(sound, pcm) != 0)
            std::abort();
        for (int n = 0; n < kFrames; ++n) {
            if (writer.WriteChunk(1, audio.data(), kAudioBytes, exporters::ChunkType('w', 'b'),
                                  exporters::kAviKeyFrame) != 0 ||
                writer.WriteChunk(0, frame.data(), kFrameBytes, exporters::ChunkType('d', 'c'),
                                  exporters::kAviKeyFrame) != 0)
                std::abort();
        }
        if (writer.Finish(kFrames, kFrames * kAudioBytes / 4) != 0) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFrames) * (kFrameBytes + kAudioBytes));
}
BENCHMARK(BM_OdmlAviWriter)->Unit(benchmark::kMillisecond);

// The reference: write(2) of the same chunks, each after its 8-byte head, with no index.
void BM_PosixWriteOfTheChunks(benchmark::State& state) {
    const std::string path = ScratchFile("posix.bin");
    std::vector<uint8_t> frame(8 + kFrameBytes, 0x5A);
    std::vector<uint8_t> audio(8 + kAudioBytes, 0x11);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) std::abort();
        for (int n = 0; n < kFrames; ++n) {
            if (::write(fd, audio.data(), audio.size()) != ssize_t(audio.size()) ||
                ::write(fd, frame.data(), frame.size()) != ssize_t(frame.size()))
                std::abort();
        }
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFrames) * (kFrameBytes + kAudioBytes));
}
BENCHMARK(BM_PosixWriteOfTheChunks)->Unit(benchmark::kMillisecond);

// Eight pictures of the test host, shown in turn, and its samples.
class BenchSource final : public exporters::VfwCompileSource {
public:
    BenchSource() {
        for (int32_t f = 0; f < 8; ++f) {
            pictures_[size_t(f)].resize(size_t(720) * 576 * 4);
            for (int32_t y = 0; y < 576; ++y)
                for (int32_t x = 0; x < 720; ++x)
                    host::TestPixel(f, x, y, &pictures_[size_t(f)][(size_t(575 - y) * 720 + size_t(x)) * 4]);
        }
    }
    int32_t Frame(int32_t frame, const uint8_t** pixels, int32_t* rowBytes, int32_t* repeats) override {
        *pixels = pictures_[size_t(frame % 8)].data();
        *rowBytes = 720 * 4;
        *repeats = 0;
        return 0;
    }
    int32_t Audio(float** channels, int32_t sampleFrames) override {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t n = 0; n < sampleFrames; ++n)
                channels[c][n] = host::TestSample(c, position_ + n, 48000);
        position_ += sampleFrames;
        return 0;
    }

private:
    std::vector<uint8_t> pictures_[8];
    int64_t position_ = 0;
};

void BM_DvExport(benchmark::State& state) {
    BenchSource source;
    exporters::VfwCompileSettings s;
    s.video = true;
    s.audio = true;
    s.compressor = exporters::HostCode('d', 's', 'v', 'p');
    s.depthFlags = 16;
    s.keyInterval = 1;
    s.width = 720;
    s.height = 576;
    s.rate = 25;
    s.scale = 1;
    s.sampleRate = 48000;
    s.audioFormat = exporters::kAudioRaw;
    s.sampleType = 3;
    s.channelLayout = 2;
    s.interleave = 1;
    s.end = kDvExportFrames;
    s.path = ScratchFile("dv-export.avi");
    win32::SetProcessorCountForTesting(uint32_t(state.range(0)));
    for (auto _ : state)
        if (exporters::RunCompile(s, source, INT64_MAX) != exporters::kCompileDone) std::abort();
    win32::SetProcessorCountForTesting(0);
    state.SetItemsProcessed(state.iterations() * kDvExportFrames);
}
BENCHMARK(BM_DvExport)->Arg(4)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: ffmpeg's DV encoder on 250 frames of its own test picture, written nowhere.
void BM_FfmpegDvEncode(benchmark::State& state) {
    const std::string command =
        "ffmpeg -nostdin -v error -threads 1 -f lavfi -i testsrc=size=720x576:rate=25 "
        "-frames:v " +
        std::to_string(kDvExportFrames) +
        " -threads 1 -c:v dvvideo -pix_fmt yuv420p -f null - >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
    state.SetItemsProcessed(state.iterations() * kDvExportFrames);
}
BENCHMARK(BM_FfmpegDvEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
