// The host importers on files made by ffmpeg: 250 frames of DV (720 x 480, 29.97 frames a second) imported
// in sequence through the AVI importer and, from a QuickTime movie, through the QuickTime importer, and 250
// frames of WMV (320 x 240, 25 frames a second) through the Windows Media importer, each loaded by the test
// host from its plug-ins folder and called as the host calls it; beside ffmpeg decoding the same files to its
// null output in the same run (its times include starting the program, so they are upper bounds of the
// decoding itself).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchHostFolder.h"
#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/win32/files/Drives.h"

namespace {

namespace fs = std::filesystem;

// The frames of each file: 25 in the smoke run (bench/BenchSmoke.h).
const int kFrames = BenchSmokeOr(250, 25);

// The scratch folder with the media (drive M:) and the plug-ins (drive P:), made once per run.
const fs::path& Folder() {
    static const BenchHostFolder folder(
        "importer_frames_bench", 'M',
        {BenchPath("IMPORTER_BENCH_TREVANE"), BenchPath("IMPORTER_BENCH_BOSTRANE"),
         BenchPath("IMPORTER_BENCH_OSTVANE"), BenchPath("IMPORTER_BENCH_KOBRANE")});
    return folder.path();
}

// A file made by ffmpeg in the folder; false when it could not be made.
bool Made(const std::string& name, const std::string& arguments) {
    const fs::path file = Folder() / name;
    if (fs::exists(file)) return true;
    const std::string command =
        "ffmpeg -nostdin -v error -y -threads 1 " + arguments + " -bitexact '" + file.string() + "'";
    return std::system(command.c_str()) == 0;
}

bool DvFile() {
    return Made("bench-dv.avi", "-f lavfi -i testsrc=size=720x480:rate=30000/1001 -frames:v " +
                                    std::to_string(kFrames) + " -c:v dvvideo -pix_fmt yuv411p");
}
bool DvMovie() {
    return Made("bench-dv.mov", "-f lavfi -i testsrc=size=720x480:rate=30000/1001 -frames:v " +
                                    std::to_string(kFrames) + " -c:v dvvideo -pix_fmt yuv411p");
}
bool WmvFile() {
    return Made("bench-wm.asf", "-f lavfi -i testsrc=size=320x240:rate=25 -frames:v " +
                                    std::to_string(kFrames) + " -c:v wmv2 -b:v 1000k");
}

// Imports frames 0 to 249 of the file through the importer whose module name is given.
void ImportInSequence(benchmark::State& state, const char* module, const std::string& name, uint32_t fileType,
                      bool trevane) {
    host::TestHostConfig config;
    config.pluginsFolder = "P:\\";
    host::TestHost testHost(config);
    testHost.LoadPlugins();
    size_t importer = testHost.Importers().size();
    for (size_t i = 0; i < testHost.Importers().size(); ++i)
        if (testHost.Importers()[i].fileName == module) importer = i;
    host::ImportFileRec record = testHost.FileRecord("M:\\" + name, fileType);
    // The QuickTime importer keeps its data in a cell the host gives it.
    void* privateCell = nullptr;
    if (std::string(module) == "Kobrane.prm") record.privateCell = &privateCell;
    intptr_t cell = 0;
    host::ImportFileInfoRec info{};
    if (importer == testHost.Importers().size() ||
        testHost.CallImporter(importer, host::ImportSel_OpenFile, &cell, &record) != 0) {
        state.SkipWithError("the importer or the file could not be opened");
        return;
    }
    record.fileRef = cell;
    if (testHost.CallImporter(importer, host::ImportSel_GetFileInfo, &record, &info) != 0) {
        state.SkipWithError("the file could not be described");
        return;
    }
    host::Vrpix* pixels = host::vrpixNew(info.width, info.height);
    const int16_t index = host::pwEnterVrpix(pixels);
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            host::ImportFrameRec request{};
            request.width = info.width;
            request.height = info.height;
            request.privateData = info.privateData;
            request.pixelBuffer = pixels;
            request.pixelBufferIndex = index;
            request.destination = host::vrpixGetPixels(pixels);
            request.rowBytes = host::vrpixGetRowbytes(pixels);
            request.pixelFormat = host::kImportPixelBgra;
            // The AVI importer counts in its own units, the Windows Media importer in frames of its rate.
            request.frameDuration = trevane ? info.frameDuration : 1;
            request.timeBase = info.videoScale;
            request.time = frame * request.frameDuration;
            if (testHost.CallImporter(importer, host::ImportSel_ImportFrame, reinterpret_cast<void*>(cell),
                                      &request) != 0) {
                state.SkipWithError("a frame failed");
                break;
            }
        }
        benchmark::DoNotOptimize(host::vrpixGetPixels(pixels)[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
    host::pwForgetVrpix(index);
    host::vrpixDispose(pixels);
    testHost.CallImporter(importer, host::ImportSel_CloseFile, &cell, info.privateData);
}

void BM_AviImporter250DvFrames(benchmark::State& state) {
    if (!DvFile()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    ImportInSequence(state, "Trevane.prm", "bench-dv.avi", host::FourCC('A', 'V', 'I', 'V'), true);
}
BENCHMARK(BM_AviImporter250DvFrames)->Unit(benchmark::kMillisecond);

void BM_FfmpegNull250DvFrames(benchmark::State& state) {
    if (!DvFile()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    const std::string command = "ffmpeg -nostdin -v error -threads 1 -i '" +
                                (Folder() / "bench-dv.avi").string() +
                                "' -pix_fmt bgra -f null - > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_FfmpegNull250DvFrames)->Unit(benchmark::kMillisecond);

void BM_QuickTimeImporter250DvFrames(benchmark::State& state) {
    if (!DvMovie()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    ImportInSequence(state, "Kobrane.prm", "bench-dv.mov", host::FourCC('M', 'o', 'o', 'V'), true);
}
BENCHMARK(BM_QuickTimeImporter250DvFrames)->Unit(benchmark::kMillisecond);

void BM_FfmpegNull250DvMovieFrames(benchmark::State& state) {
    if (!DvMovie()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    const std::string command = "ffmpeg -nostdin -v error -threads 1 -i '" +
                                (Folder() / "bench-dv.mov").string() +
                                "' -pix_fmt bgra -f null - > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_FfmpegNull250DvMovieFrames)->Unit(benchmark::kMillisecond);

void BM_WindowsMediaImporter250Frames(benchmark::State& state) {
    if (!WmvFile()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    ImportInSequence(state, "Bostrane.prm", "bench-wm.asf", host::FourCC('W', 'M', 'V', '_'), false);
}
BENCHMARK(BM_WindowsMediaImporter250Frames)->Unit(benchmark::kMillisecond);

void BM_FfmpegNull250WmvFrames(benchmark::State& state) {
    if (!WmvFile()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    const std::string command = "ffmpeg -nostdin -v error -threads 1 -i '" +
                                (Folder() / "bench-wm.asf").string() +
                                "' -pix_fmt bgra -f null - > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_FfmpegNull250WmvFrames)->Unit(benchmark::kMillisecond);

} // namespace
