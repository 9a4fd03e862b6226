// Speed of Opalen's export beside ffmpeg in one run: 120 frames of 720 × 480 from the host's video
// callback through the graph into an AVI file, uncompressed and through the stand-in Motion JPEG
// compressor; against ffmpeg muxing the same raw pictures into an AVI file unchanged, and encoding
// them to Motion JPEG (one thread, its process start included).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchZpiExport.h"
#include "media/exporters/opalen/CompressorList.h"
#include "media/exporters/opalen/OpalenExporter.h"
#include "media/exporters/zpi/ExporterModule.h"
#include "outside/com/Com.h"
#include "outside/dshow/VideoCompressors.h"
#include "outside/host/TestHost.h"
#include "outside/win32/files/Drives.h"

namespace {

constexpr int32_t kFrames = 120;
constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 480;

// A folder of this process's own, removed when the program ends.
const std::filesystem::path& Folder() {
    struct Scratch {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("opalen-export-bench-" + std::to_string(getpid()));
        Scratch() { std::filesystem::create_directories(path); }
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Scratch scratch;
    return scratch.path;
}

// Eight pictures of the test host as top-down rows of 4 bytes (B, G, R, A) or 3 bytes a pixel,
// shown in turn.
const std::vector<std::vector<uint8_t>>& Pictures(int32_t bytes) {
    static const auto make = [](int32_t size) {
        std::vector<std::vector<uint8_t>> made(8,
                                               std::vector<uint8_t>(size_t(kWidth) * kHeight * size_t(size)));
        for (int32_t f = 0; f < 8; ++f)
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    uint8_t bgra[4];
                    host::TestPixel(f, x, y, bgra);
                    std::memcpy(&made[size_t(f)][(size_t(y) * kWidth + size_t(x)) * size_t(size)], bgra,
                                size_t(size));
                }
        return made;
    };
    static const std::vector<std::vector<uint8_t>> four = make(4), three = make(3);
    return bytes == 4 ? four : three;
}

// The host's callback: the picture's rows through the record's negative stride.
int32_t HostVideo(intptr_t, zpi::ZPIFrameRecord* frame) {
    const int32_t bytes = frame->bitsPerPixel / 8;
    const std::vector<uint8_t>& picture = Pictures(bytes)[size_t(frame->frame % 8)];
    for (int32_t y = 0; y < frame->height; ++y)
        std::memcpy(frame->topRow + intptr_t(frame->stride) * y,
                    picture.data() + size_t(y) * kWidth * size_t(bytes), size_t(kWidth) * size_t(bytes));
    return 0;
}

// One export through ZPIExecute's dispatch with the codec given (0: uncompressed).
void Export(benchmark::State& state, const char* handler) {
    win32::DriveConfig drive;
    drive.hostFolder = Folder().string();
    if (!win32::MapDrive('B', drive) || com::CoInitialize(nullptr) < 0) std::abort();
    dshow::ClearDevices();
    dshow::AddStandInCompressors();
    zpi::ZPIEntry entry;
    entry.create = &opalen::OpalenExporter::Make;
    auto module = std::make_unique<zpi::ZPIExporterModule>(nullptr, 0, entry);
    for (auto _ : state) {
        uintptr_t object = 0;
        if (zpi::Execute(1, zpi::ZPICmd_CreateExporter, 0, &object) != zpi::kZpiOk) std::abort();
        opalen::AviSettings settings;
        std::strcpy(settings.fileName, "B:\\opalen.avi");
        if (handler != nullptr) {
            settings.codec = opalen::HandlerCode(handler);
            settings.compressor = opalen::FindCompressor(settings.codec);
        }
        reinterpret_cast<opalen::OpalenExporter*>(object)->TakeSettings(settings);
        zpi::ZPIOutputDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.frameCount = kFrames;
        desc.timeScale = 30000;
        desc.frameDuration = 1001;
        BenchZpiExport(object, desc, &HostVideo);
    }
    module.reset();
    dshow::ClearDevices();
    com::CoUninitialize();
    win32::UnmapDrive('B');
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_OpalenUncompressedExport(benchmark::State& state) {
    Export(state, nullptr);
}
BENCHMARK(BM_OpalenUncompressedExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpalenMjpegExport(benchmark::State& state) {
    Export(state, "mjpg");
}
BENCHMARK(BM_OpalenMjpegExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The references: ffmpeg over the same 120 pictures, written beforehand as raw B, G, R, A frames.
void Ffmpeg(benchmark::State& state, const char* codec) {
    const std::string raw = (Folder() / "pictures.bgra").string();
    if (!std::filesystem::exists(raw)) {
        std::ofstream file(raw, std::ios::binary);
        for (int32_t f = 0; f < kFrames; ++f)
            file.write(reinterpret_cast<const char*>(Pictures(4)[size_t(f % 8)].data()),
                       std::streamsize(Pictures(4)[size_t(f % 8)].size()));
    }
    const std::string command = "ffmpeg -nostdin -v error -y -threads 1 -f rawvideo -pix_fmt bgra -s 720x480 "
                                "-r 30000/1001 -i '" +
                                raw + "' " + codec + " '" + (Folder() / "ffmpeg.avi").string() +
                                "' 2>/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_FfmpegRawAvi(benchmark::State& state) {
    Ffmpeg(state, "-c:v copy");
}
BENCHMARK(BM_FfmpegRawAvi)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegMjpegAvi(benchmark::State& state) {
    Ffmpeg(state, "-c:v mjpeg -pix_fmt yuvj422p -q:v 9");
}
BENCHMARK(BM_FfmpegMjpegAvi)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
