// Speed of the AVI exporter's writer beside the host's write(2) of the same bytes in one run: 250
// frames of 144,000 bytes (a PAL DV second and a quarter) with a 7,680-byte audio chunk before each,
// through the OpenDML writer with its indexes, against write(2) of the chunks with their 8-byte heads.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/exporters/OdmlAviWriter.h"
#include "media/exporters/VfwCompileSettings.h"

namespace {

constexpr int kFrames = 250;
constexpr uint32_t kFrameBytes = 144000;
constexpr uint32_t kAudioBytes = 7680;

std::string ScratchFile(const char* name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "corvane-avi-writer-bench";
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

} // namespace
