// Font engine hot paths over the scripted technology handler: character metrics from the per-font
// cache (hits, and misses of two codes that share an entry), opening a cached font, and rebuilding a
// list of 1,000 faces.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/FontRecords.h"
#include "title/fonts/tirrel/tests/FakeFontType.h"

namespace {

// Times the font engine's character metrics, font opening and list rebuilding over a scripted
// handler, so no installed fonts are needed. Faces() makes up the face list, BenchCatalog installs
// a handler factory that serves it, builds the engine's list and opens one font, and each
// benchmark makes a BenchCatalog of its own outside the timed loop. The factory is a setting
// shared by the whole program, which the fixture clears again when it goes.
std::vector<tirrel_test::ScriptedFace> Faces(int count) {
    static const char16_t* const kStyles[] = {u"Regular", u"Italic", u"Bold", u"Bold Italic"};
    std::vector<tirrel_test::ScriptedFace> faces;
    for (int i = 0; i < count; ++i) {
        // Four faces in a row share a family; the first letter moves on every 4 faces and the
        // second every 104 (4 styles by 26 letters). Face 107 gives 26 % 26 = 0 and 107 / 104 = 1,
        // so it is Family Ab in Bold Italic. Names repeat only from face 2704 on.
        const std::u16string family = u"Family " + std::u16string(1, char16_t(u'A' + (i / 4) % 26)) +
                                      std::u16string(1, char16_t(u'a' + (i / 104) % 26));
        const int style = i % 4;
        faces.emplace_back(family, kStyles[style], family + u" " + kStyles[style], style >= 2,
                           style % 2 == 1);
    }
    return faces;
}

// A catalog over the scripted handler, destroyed with the fixture.
struct BenchCatalog {
    explicit BenchCatalog(int faces) {
        // The count is captured by value because the factory stays installed after this
        // constructor has returned.
        tirrel::SetHandlerFactory(
            [faces] { return std::make_unique<tirrel_test::FakeFontType>(Faces(faces)); });
        catalog = tirrel::FECreateEngine(0, 0);
        tirrel::FERebuildFontList(catalog, 0);
        reference.resize(tirrel::kFontReferenceSize);
        // This is the full name Faces() gives face 0, so the font is in the list for any count of
        // at least one.
        tirrel::reference::WriteLong(reference.data(), 6, 7, 400, u"Family Aa Regular");
        font = tirrel::FEOpenFont(catalog, reference.data(), 2048, 0);
    }
    ~BenchCatalog() {
        // The font is released while its catalog still exists.
        tirrel::FEReleaseFont(catalog, font);
        tirrel::FEDestroyEngine(catalog);
        tirrel::SetHandlerFactory({});
    }
    tirrel::FontCatalog* catalog = nullptr;
    std::vector<uint8_t> reference;
    tirrel::FontHandle* font = nullptr;
};

void BM_CharMetricsHits(benchmark::State& state) {
    BenchCatalog bench(4);
    uint8_t out[tirrel::kCharMetricsSize];
    // Fills the cache entry before timing starts, so the timed calls are all hits.
    tirrel::FEGetCharMetrics(bench.font, u'A', out);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tirrel::FEGetCharMetrics(bench.font, u'A', out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CharMetricsHits);

void BM_CharMetricsMisses(benchmark::State& state) {
    BenchCatalog bench(4);
    uint8_t out[tirrel::kCharMetricsSize];
    uint32_t code = 0x0141;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            tirrel::FEGetCharMetrics(bench.font, code, out)); // 0x0141 and 0x0040 collide
        // The XOR mask is 0x0101, which turns 0x0141 into 0x0040 and back, so each call evicts the
        // entry the next one wants.
        code ^= 0x0141 ^ 0x0040;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CharMetricsMisses);

void BM_OpenFontCacheHits(benchmark::State& state) {
    BenchCatalog bench(4);
    for (auto _ : state) {
        // The same arguments as the fixture's own open, which is held throughout.
        tirrel::FontHandle* font = tirrel::FEOpenFont(bench.catalog, bench.reference.data(), 2048, 0);
        benchmark::DoNotOptimize(font);
        tirrel::FEReleaseFont(bench.catalog, font);
    }
}
BENCHMARK(BM_OpenFontCacheHits);

void BM_RebuildFontList1000(benchmark::State& state) {
    BenchCatalog bench(1000);
    for (auto _ : state) benchmark::DoNotOptimize(tirrel::FERebuildFontList(bench.catalog, 0));
    // Counts faces, so the 1000 must match the count given to the fixture.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RebuildFontList1000)->Unit(benchmark::kMillisecond);

} // namespace
