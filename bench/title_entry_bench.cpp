// The title entry's hot paths over the real layout engine (Quintor loaded by its path, as the
// deliverable binds it): Render of a 720 × 480 still and of a crawl frame whose render state the cache
// holds, each beside its reference, the renderer's own drawing into a layer plus ResizeLayer into the
// host-size layer (what Render adds is the layers, the image wrapper and the bottom-up copy); and
// CG_ReconstructTitle of an envelope of about 100 KB (seven rectangles), parsed (cache miss) beside found in
// the cache; and frames of a 1920 x 1080 roll with and without the host's sequence key.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdint>
#include <vector>

#include "bench/BenchPaths.h"
#include "title/document/Restrel.h"
#include "title/entry/EntryStartUp.h"
#include "title/entry/LayerImage.h"
#include "title/entry/TitleCaches.h"
#include "title/entry/TitleEnvelope.h"
#include "title/entry/TitleImplementation.h"
#include "title/entry/Veskar.h"
#include "title/framework/DataBlocks.h"
#include "title/layers/hesker/Hesker.h"
#include "title/layout/LayoutRenderer.h"

// The entry code of this program drives the engine's environment, found in the loaded Quintor.
Lumaret::Global* CG::Environment() {
    using Entry = Lumaret::Global* (*)();
    static const Entry entry = [] {
        void* const quintor = dlopen(BenchPath("QUINTOR"), RTLD_NOW | RTLD_LOCAL);
        return quintor != nullptr ? reinterpret_cast<Entry>(dlsym(quintor, "GetLumaretEnvironment"))
                                  : nullptr;
    }();
    return entry != nullptr ? entry() : nullptr;
}

namespace {

constexpr int32_t kW = 720, kH = 480;

// The entry started once for the program and shut down at its exit as the host ends it: the entry's
// shutdown, then the environment's (which ends the font engine and gives back what it holds of the
// component system).
struct StartedEntry {
    StartedEntry() : started(CG::Startup() == 1 && CG::GetLayoutFactory() != nullptr) {}
    ~StartedEntry() {
        CG::Shutdown();
        CG::ShutdownEnvironmentOnce();
    }
    bool started;
};

bool Started() {
    static const StartedEntry entry;
    return entry.started;
}

// A title of the kind read from layout XML of `count` rectangles spread over the frame (kW x kH unless
// given).
CG::Title* Title(int32_t kind, int32_t count, int32_t width = kW, int32_t height = kH) {
    const LDLayout document = LDCreateLayoutSized(width, height, 1.0);
    if (document == nullptr) return nullptr;
    LDSetEffectType(document, int16_t(kind));
    for (int32_t i = 0; i < count; ++i) {
        const double x = 20 + (i * 37) % (width - 80), y = 20 + (i * 53) % (height - 80);
        const uint16_t id = LDCreateObject(document, 0, x, y, 1);
        LDSetObjectWidth(document, id, 40);
        LDSetObjectHeight(document, id, 30);
        LDSetObjectX(document, id, x);
        LDSetObjectY(document, id, y);
    }
    LDUpdateContentExtent(document);
    const int32_t size = LDSaveLayout(document, nullptr);
    std::vector<uint8_t> xml(size_t(size > 0 ? size : 0));
    auto* const block = new HeapDataBlock(uint32_t(xml.size()));
    LDSaveLayout(document, block);
    LDDestroyLayout(document);
    block->Read(xml.data(), uint32_t(xml.size()));
    block->Release();
    Lumaret::Layout* layout = nullptr;
    if (CG::CreateLayoutFromHeaderlessXml(&layout, int32_t(xml.size()), xml.data()) != 0) return nullptr;
    CG::Title* title = nullptr;
    CG::WrapLayoutInTitle(&title, layout);
    layout->Release();
    return title;
}

void BM_RenderStill(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the engine did not start (bench-paths.txt: QUINTOR)");
    CG::Title* const title = Title(0, 12);
    std::vector<uint8_t> frame(size_t(kW) * kH * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(title->Render(0, 30, 1, kW, kH, kW * 4, frame.data(), 0, nullptr));
        benchmark::ClobberMemory();
    }
    title->Release();
}

void BM_RenderStillReference(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the engine did not start");
    CG::Title* const title = Title(0, 12);
    Lumaret::RenderStill* const renderer = CG::GetLayoutRenderer();
    for (auto _ : state) {
        CompositLayer* const drawn = CreateLayer(kW, kH, 1);
        CompositLayer* const host = CreateLayer(kW, kH, 1);
        {
            CG::LayerImage<LayerAsImageNTS> image(drawn);
            benchmark::DoNotOptimize(renderer->Render(title->GetLayout(), &image));
        }
        ResizeLayer(host, drawn);
        DeleteLayer(host);
        DeleteLayer(drawn);
    }
    title->Release();
}

void BM_RenderCrawlFrame(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the engine did not start");
    CG::Title* const title = Title(2, 12);
    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> frame(size_t(kW) * kH * 4);
    int32_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(title->Render(at++ % 250, 250, 1, kW, kH, kW * 4, frame.data(), 8, key));
        benchmark::ClobberMemory();
    }
    title->Release();
}

void BM_RenderCrawlFrameReference(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the engine did not start");
    CG::Title* const title = Title(2, 12);
    auto* const renderer = static_cast<Lumaret::RenderCrawl*>(CG::GetLayoutRenderer());
    Lumaret::SequenceRenderState* const sequence =
        renderer->CreateSequenceEx(title->GetLayout(), 10, 250, 0, 0, true, false);
    int32_t w = 0, h = 0;
    sequence->GetFrameSize(&w, &h);
    uint32_t at = 0;
    for (auto _ : state) {
        CompositLayer* const drawn = CreateLayer(w, h, 1);
        CompositLayer* const host = CreateLayer(kW, kH, 1);
        {
            CG::LayerImage<LayerAsImageNTS> image(drawn);
            benchmark::DoNotOptimize(sequence->RenderFrameToImage(&image, at++ % 250));
        }
        ResizeLayer(host, drawn);
        DeleteLayer(host);
        DeleteLayer(drawn);
    }
    sequence->Release();
    title->Release();
}

// Frames of a 1920 x 1080 roll through Render, with the host's sequence key (range 1) and without one
// (range 0), at 30 frames a second: fps is the frames drawn a second, x_realtime fps / 30. Without a key
// the title keeps its render state while the layout is unchanged (before, it made the state afresh for
// every frame: 0.37 times real time).
void BM_RenderRollFrame1080(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the engine did not start");
    constexpr int32_t kWide = 1920, kTall = 1080;
    CG::Title* const title = Title(1, 40, kWide, kTall);
    const uint8_t key[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    const bool keyed = state.range(0) != 0;
    std::vector<uint8_t> frame(size_t(kWide) * kTall * 4);
    int32_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(title->Render(at++ % 300, 300, 1, kWide, kTall, kWide * 4, frame.data(),
                                               keyed ? 8 : 0, keyed ? key : nullptr));
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / 30.0, benchmark::Counter::kIsRate);
    title->Release();
}

class Handle final : public CG::StoredTitleHandle {
public:
    explicit Handle(std::vector<uint8_t>& bytes) : data_(bytes) {}
    void HostOperation0() override {}
    void HostOperation1() override {}
    void HostOperation2() override {}
    int32_t LockData(void** out) override {
        *out = data_.data();
        return 0;
    }
    int32_t UnlockData(void*) override { return 0; }
    int32_t GetDataSize(uint32_t* count) override {
        *count = uint32_t(data_.size());
        return 0;
    }

private:
    std::vector<uint8_t>& data_;
};

// Argument 1: the envelope is in the title cache; 0: the caches are absent, so every read parses.
void BM_ReconstructTitle(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("the engine did not start");
    CG::Title* const title = Title(0, 7);
    uint32_t size = 0;
    title->GetSerializedSize(&size);
    std::vector<uint8_t> envelope(size);
    title->SerializeAndCache(int32_t(size), envelope.data());
    title->Release();
    if (state.range(0) == 0) CG::FreeCaches();
    Handle handle(envelope);
    for (auto _ : state) {
        CG::Title* read = nullptr;
        benchmark::DoNotOptimize(CG::ReconstructTitle(&read, &handle));
        if (read != nullptr) read->Release();
    }
    if (state.range(0) == 0) CG::CreateCaches();
    state.counters["bytes"] = double(size);
}

} // namespace

BENCHMARK(BM_RenderStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderStillReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCrawlFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCrawlFrameReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderRollFrame1080)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconstructTitle)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
