// Speed of the software DV exporter's pieces beside their outside references in one run: the DV AVI
// writer's 250 PAL frames of 144,000 bytes with a block of 30 frames' audio before every 30th, against
// write(2) of the same chunks with their 8-byte heads; and the whole export of 250 PAL frames with audio
// (the host's YUY2 pictures encoded by the outside software codec and written), beside libavcodec's DV
// encode of as many frames (one thread).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/AvcodecDvEncode.h"
#include "media/exporters/wyndal/WyndalExporter.h"
#include "media/exporters/zpi/AviWriter.h"
#include "media/exporters/zpi/ExporterModule.h"

namespace {

constexpr int kFrames = 250;
constexpr uint32_t kFrameBytes = 144000;
constexpr uint32_t kAudioFrames = 57600; // 30 PAL frames at 48 kHz
constexpr uint32_t kBlockAlign = 4;

std::string ScratchFile(const char* name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("corvane-dv-avi-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// write(2) of the chunks the writer writes, with their heads, in the writer's order.
double WriteSeconds(const std::string& path, const std::vector<uint8_t>& frame,
                    const std::vector<uint8_t>& audio) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) return 0;
    const uint8_t head[8] = {'0', '0', 'd', 'b', 0, 0, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    bool written = ::lseek(file, 2048, SEEK_SET) == 2048;
    for (int i = 0; i < kFrames && written; ++i) {
        if (i % 30 == 0)
            written = ::write(file, head, 8) == 8 &&
                      ::write(file, audio.data(), audio.size()) == ssize_t(audio.size());
        written = written && ::write(file, head, 8) == 8 &&
                  ::write(file, frame.data(), frame.size()) == ssize_t(frame.size());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(file);
    return written ? seconds : 0;
}

void BM_DvAviWriterPal250(benchmark::State& state) {
    const std::string path = ScratchFile("writer.avi");
    const std::vector<uint8_t> frame(kFrameBytes, 0x5A);
    const std::vector<uint8_t> audio(size_t(kAudioFrames) * kBlockAlign, 0x11);
    for (auto _ : state) {
        zpi::AviWriter writer;
        zpi::AviVideoInfo video{720, 576, 0x64737664, 25, 1, kFrames, kFrameBytes};
        zpi::AviAudioInfo sound{16, 2, 48000, 0, kBlockAlign, kBlockAlign * 48000};
        bool written = writer.Open(path, true) && writer.Begin(&video, &sound);
        for (uint32_t i = 0; i < kFrames && written; ++i) {
            if (i % 30 == 0) written = writer.WriteAudio(audio.data(), i / 30 * kAudioFrames, kAudioFrames);
            written = written && writer.WriteVideo(frame.data(), i);
        }
        if (!writer.Close() || !written) state.SkipWithError("the writer failed");
    }
    state.counters["write_s"] = WriteSeconds(ScratchFile("write.bin"), frame, audio);
    state.SetLabel("250 PAL frames and 9 audio blocks");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_DvAviWriterPal250)->Unit(benchmark::kMillisecond);

// The host's side of the export: the same YUY2 picture for every frame, silence for the audio.
struct BenchHost {
    std::vector<uint8_t> yuy2;
};

int32_t HostVideo(intptr_t value, zpi::ZPIFrameRecord* frame) {
    const BenchHost& host = *reinterpret_cast<const BenchHost*>(value);
    std::memcpy(frame->topRow, host.yuy2.data(), host.yuy2.size());
    return 0;
}

int32_t HostAudio(intptr_t, zpi::ZPIAudioRecord* audio) {
    std::memset(audio->buffer, 0, size_t(audio->sampleFrames) * size_t(audio->audio.blockAlign));
    return 0;
}

void BM_WyndalExportPal250(benchmark::State& state) {
    const std::string path = ScratchFile("export.avi");
    // A picture of luma ramps and neutral chroma, and its 'bgra' form for libavcodec's encode.
    BenchHost host;
    host.yuy2.resize(size_t(1440) * 576);
    std::vector<uint8_t> bgra(size_t(720) * 576 * 4);
    for (size_t y = 0; y < 576; ++y)
        for (size_t x = 0; x < 720; ++x) {
            const auto luma = uint8_t(16 + (x * 3 + y) % 220);
            host.yuy2[y * 1440 + 2 * x] = luma;
            host.yuy2[y * 1440 + 2 * x + 1] = 128;
            std::memset(&bgra[(y * 720 + x) * 4], luma, 4);
        }
    zpi::ZPIExporterModule module(nullptr, 0, zpi::ZPIEntry{});
    for (auto _ : state) {
        wyndal::WyndalExporter exporter(module);
        std::strcpy(exporter.FileName(), path.c_str());
        zpi::ZPIOutputRecord record;
        record.size = sizeof record;
        record.desc.width = 720;
        record.desc.height = 576;
        record.desc.timeScale = 25;
        record.desc.frameDuration = 1;
        record.desc.frameCount = kFrames;
        record.desc.audio = zpi::ZPIAudioDesc{0, 0, 2, 48000, int32_t(kBlockAlign), 16};
        zpi::ZPIExportRequest request{sizeof request, 0, reinterpret_cast<intptr_t>(&host), &HostVideo,
                                      &HostAudio};
        if (exporter.Dispatch(zpi::ZPICmd_SetOutput, 0, &record) != zpi::kZpiOk ||
            exporter.Dispatch(zpi::ZPICmd_Export, 0, &request) != zpi::kZpiOk)
            state.SkipWithError("the export failed");
    }
    state.counters["ffmpeg_encode_s"] = benchdv::FfmpegDvEncodeSeconds(bgra, 720, 576, kFrames);
    state.SetLabel("250 PAL frames with audio");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_WyndalExportPal250)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
