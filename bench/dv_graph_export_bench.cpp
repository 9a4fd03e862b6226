// Speed of Rosvane's export beside its outside reference in one run: 250 PAL frames from the host's
// video callback as 24-bit pictures through the graph (push source, DV Video Encoder, AVI multiplexer
// and file writer) into a DV AVI file, against libavcodec's DV encode of as many frames of the same
// picture (one thread).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/AvcodecDvEncode.h"
#include "bench/BenchHostFolder.h"
#include "bench/BenchSmoke.h"
#include "bench/BenchZpiExport.h"
#include "media/exporters/rosvane/RosvaneExporter.h"
#include "media/exporters/zpi/ExporterModule.h"
#include "media/exporters/zpi/LibraryEntry.h"
#include "outside/com/Com.h"

namespace {

// 25 in the smoke run (bench/BenchSmoke.h).
const int32_t kFrames = BenchSmokeOr(250, 25);
constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;

// The picture of every frame, B, G, R top-down rows of grey ramps (made once, outside the time), and
// its 'bgra' form for libavcodec's encode.
struct Picture {
    std::vector<uint8_t> bgr, bgra;
    Picture() : bgr(size_t(kWidth) * kHeight * 3), bgra(size_t(kWidth) * kHeight * 4) {
        for (size_t y = 0; y < size_t(kHeight); ++y)
            for (size_t x = 0; x < size_t(kWidth); ++x) {
                const auto level = uint8_t(16 + (x * 3 + y) % 220);
                std::memset(&bgr[(y * kWidth + x) * 3], level, 3);
                std::memset(&bgra[(y * kWidth + x) * 4], level, 4);
            }
    }
};
const Picture& ThePicture() {
    static const Picture picture;
    return picture;
}

// The host's callback: the picture's rows through the record's negative stride.
int32_t HostVideo(intptr_t, zpi::ZPIFrameRecord* frame) {
    const std::vector<uint8_t>& bgr = ThePicture().bgr;
    for (int32_t y = 0; y < frame->height; ++y)
        std::memcpy(frame->topRow + intptr_t(frame->stride) * y, bgr.data() + size_t(y) * kWidth * 3,
                    size_t(kWidth) * 3);
    return 0;
}

void BM_RosvaneExportPal250(benchmark::State& state) {
    static const BenchHostFolder folder("dv-graph-export-bench", 'B');
    if (com::CoInitialize(nullptr) < 0) std::abort();
    (void)ThePicture();
    auto module =
        std::make_unique<zpi::ZPIExporterModule>(nullptr, 0, zpi::EntryOf<rosvane::RosvaneExporter>());
    for (auto _ : state) {
        uintptr_t object = 0;
        if (zpi::Execute(1, zpi::ZPICmd_CreateExporter, 0, &object) != zpi::kZpiOk) std::abort();
        rosvane::DvSettings settings;
        std::strcpy(settings.fileName, "B:\\rosvane.avi");
        reinterpret_cast<rosvane::RosvaneExporter*>(object)->TakeSettings(settings);
        zpi::ZPIOutputDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.fieldOrder = 2;
        desc.frameCount = kFrames;
        desc.timeScale = 25;
        desc.frameDuration = 1;
        BenchZpiExport(object, desc, &HostVideo);
    }
    module.reset();
    com::CoUninitialize();
    state.counters["ffmpeg_encode_s"] =
        benchdv::FfmpegDvEncodeSeconds(ThePicture().bgra, kWidth, kHeight, kFrames);
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel(std::to_string(kFrames) + " PAL frames");
}
BENCHMARK(BM_RosvaneExportPal250)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
