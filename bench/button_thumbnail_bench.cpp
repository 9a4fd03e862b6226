// Speed of a button-thumbnail pass: RedrawAll of a 720 x 480 menu of 12 thumbnail buttons, each
// linked to its own entry point of a chain. "cold" makes every thumbnail (frame retrieval from a
// 720 x 480 frame source, half-size source, fast bitmap); "warm" repaints with every thumbnail
// kept, which should cost about one blit per button.
#include "bench/BenchMenu.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/EditorMacros.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr int32_t kButtons = 12;

// A menu S of 12 thumbnail buttons in a 3 x 4 grid, button i linked to entry point Ei of the chain
// P, whose video is stream 224 of the session file V.
std::string ThumbnailProject() {
    std::string items = "Bg = { Bounds = { Right = 1.0; Bottom = 1.0; }; }";
    std::string entryPoints;
    for (int32_t i = 0; i < kButtons; ++i) {
        const double left = 0.05 + 0.3 * (i % 3), top = 0.05 + 0.22 * (i / 3);
        const std::string name = "E" + std::to_string(i);
        items += ", B" + std::to_string(i) + " = { Bounds = { Left = " + std::to_string(left) +
                 "; Top = " + std::to_string(top) + "; Right = " + std::to_string(left + 0.25) +
                 "; Bottom = " + std::to_string(top + 0.15) +
                 "; }; ThumbLayer = { On = true; ThumbRect = { Right = 1.0; Bottom = 1.0; }; }; HLILayer = { "
                 "Commands = [ Go = { components = { commandType = 3; specificCommand = 2147483647; "
                 "mainDestination = \"P\"; subDestination = \"" +
                 name + "\"; }; } ]; }; }";
        entryPoints +=
            std::string(i ? ", " : "") + name + " = { pgcRelativeTime = " + std::to_string(i) + "; }";
    }
    return "DR = { sessionFiles = { S = { SFType = 1; menu = { MenuItems = [ " + items +
           " ]; }; }; V = { SFType = 0; }; }; PGC = [ P = { entryPoint = [ " + entryPoints +
           " ]; track = [ Avid = { trackType = \"VIDEO\"; Stream = [ Aseg = { pgcRelativeStartTime = 0.0; "
           "pgcRelativePlayTime = 60.0; sfReference = \"V\"; streamID = 224; } ]; } ]; } ]; }";
}

struct ThumbnailBench : MenuBenchBase {
    MenuCore::MenuEditor menu;
    PGCEditor pgc;
    int64_t frames = 0;

    ThumbnailBench() : MenuBenchBase(ThumbnailProject()) {
        DREditor editor(Root(), accessor);
        editor.GetSessionFileByName("S").GetMenu(menu);
        pgc = editor.GetPGCByName("P");
        // Stands in for the decoders: a grey 720 x 480 frame.
        DREditorMacros::SetFrameSource([this](const std::string&, uint32_t, double, WinPIPixmap* target) {
            ++frames;
            target->Allocate(720, 480, 32, nullptr, false, false);
            PixLock held(target);
            for (int32_t y = 0; y < 480; ++y) std::memset(target->GetRowPointer(uint16_t(y)), 0x80, 720 * 4);
        });
    }
    ~ThumbnailBench() { DREditorMacros::SetFrameSource(nullptr); }
    void Bind() { compositor->SetMenu(menu, pgc, true, true); }
};

void BM_ThumbnailPassCold(benchmark::State& state) {
    ThumbnailBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.Bind();
        state.ResumeTiming();
        bench.compositor->RedrawAll();
    }
    state.counters["frames_per_pass"] = double(bench.frames) / double(state.iterations());
}
BENCHMARK(BM_ThumbnailPassCold)->Unit(benchmark::kMillisecond);

void BM_ThumbnailPassWarm(benchmark::State& state) {
    ThumbnailBench bench;
    bench.Bind();
    bench.compositor->RedrawAll();
    for (auto _ : state) bench.compositor->RedrawAll();
}
BENCHMARK(BM_ThumbnailPassWarm)->Unit(benchmark::kMillisecond);

} // namespace
