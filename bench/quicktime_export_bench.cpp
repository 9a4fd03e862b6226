// The QuickTime exporter on 250 PAL DV frames (720 x 576, 25 a second), loaded by the test host from its
// plug-ins folder and called as the host calls it: the copy path (every frame a stored DV frame of a
// movie source, copied as it is) against the compress path (every frame rendered by the host and
// compressed to DV), beside ffmpeg's DV encode of as many frames of its test picture in the same run
// (BM_FfmpegDvEncode of this row's program).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchHostFolder.h"
#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/win32/files/Drives.h"

namespace {

namespace fs = std::filesystem;

// 25 in the smoke run (bench/BenchSmoke.h).
const int kExportFrames = BenchSmokeOr(250, 25);
constexpr uint32_t kDvFrameBytes = 144000;

const fs::path& Folder() {
    static const BenchHostFolder folder("quicktime_export_bench", 'M', {BenchPath("EXPORT_BENCH_CALVRIN")});
    return folder.path();
}

void Put32(std::vector<uint8_t>& record, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) record[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The compile record of 250 'dvcp' frames of 720 x 576 at 25 a second, video only, into M:\name.
std::vector<uint8_t> Record(const std::string& name) {
    std::vector<uint8_t> record(932, 0);
    record[8] = 1;
    Put32(record, 16, host::FourCC('d', 'v', 'c', 'p'));
    Put32(record, 20, 16);
    Put32(record, 24, 100);
    Put32(record, 40, 1);
    Put32(record, 573, 720);
    Put32(record, 577, 576);
    Put32(record, 581, 25);
    Put32(record, 585, 1);
    const std::string path = "M:\\" + name;
    std::memcpy(record.data() + 644, path.c_str(), path.size() + 1);
    Put32(record, 908, kExportFrames);
    Put32(record, 912, 3);
    return record;
}

// Exports the timeline through the exporter, with the stored frames given (none: every frame rendered).
void Export(benchmark::State& state, std::vector<host::TestHostConfig::StoredFrame> stored) {
    Folder();
    host::TestHostConfig config;
    config.pluginsFolder = "P:\\";
    config.timeBase = 25;
    config.frameDuration = 1;
    config.width = 720;
    config.height = 576;
    config.storedFrames = std::move(stored);
    host::TestHost testHost(config);
    if (testHost.LoadPlugins() != 1) {
        state.SkipWithError("the exporter could not be loaded");
        return;
    }
    host::ExporterInfo info{};
    if (testHost.Startup(0, &info) != 0) {
        state.SkipWithError("the exporter did not start");
        return;
    }
    std::vector<uint8_t> record = Record("bench-export.mov");
    for (auto _ : state) {
        if (testHost.CallExporter(0, 8, record.data(), nullptr) != 0) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kExportFrames);
    testHost.Shutdown(0);
}

void BM_QuickTimeExportCompresses250DvFrames(benchmark::State& state) {
    Export(state, {});
}
BENCHMARK(BM_QuickTimeExportCompresses250DvFrames)->Unit(benchmark::kMillisecond);

void BM_QuickTimeExportCopies250DvFrames(benchmark::State& state) {
    // The source: ffmpeg's DV frames in a movie, its stored frames and their description.
    const fs::path source = Folder() / "bench-source.mov";
    const std::string make =
        "ffmpeg -nostdin -v error -y -threads 1 -f lavfi -i testsrc=size=720x576:rate=25 "
        "-frames:v " +
        std::to_string(kExportFrames) + " -c:v dvvideo -pix_fmt yuv420p -bitexact '" + source.string() + "'";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("ffmpeg could not make the source");
        return;
    }
    qt::FSSpec spec;
    spec.path = source.string();
    int16_t ref = 0;
    qt::Movie movie = nullptr;
    int16_t resId = 0;
    if (qtOpenMovieFile(&spec, &ref, qt::fsRdPerm) != 0 ||
        qtNewMovieFromFile(&movie, ref, &resId, nullptr, 0, nullptr) != 0) {
        state.SkipWithError("the source could not be opened");
        return;
    }
    qtCloseMovieFile(ref);
    const qt::Media media =
        qtGetTrackMedia(qtGetMovieIndTrackType(movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType));
    qt::Handle description = qtNewHandle(0);
    qtGetMediaSampleDescription(media, 1, description);
    std::vector<host::TestHostConfig::StoredFrame> stored(kExportFrames);
    qt::Handle sample = qtNewHandle(0);
    const qt::TimeValue frame = qtGetMediaTimeScale(media) / 25;
    for (int i = 0; i < kExportFrames; ++i) {
        int32_t size = 0;
        if (qtGetMediaSample(media, sample, 0, &size, i * frame, nullptr, nullptr, nullptr, nullptr, 1,
                             nullptr, nullptr) != 0 ||
            size != int32_t(kDvFrameBytes)) {
            state.SkipWithError("a source frame could not be read");
            return;
        }
        stored[size_t(i)].frame = i;
        stored[size_t(i)].info = {2, 0x566F6F4D, 720,  576, 24, host::FourCC('d', 'v', 'c', 'p'),
                                  1, i,          size, 1,   i};
        stored[size_t(i)].bytes.assign(sample->bytes.begin(), sample->bytes.end());
        stored[size_t(i)].description = description;
    }
    qtDisposeHandle(sample);
    qtDisposeMovie(movie);
    Export(state, std::move(stored));
    qtDisposeHandle(description);
}
BENCHMARK(BM_QuickTimeExportCopies250DvFrames)->Unit(benchmark::kMillisecond);

} // namespace
