// The font technology handler over the font library: glyph outlines of 1,000 characters (against
// FreeType's own unscaled load and walk of the same characters in the same run) and character metrics
// that miss the per-font cache, beside FreeType's own render of a 48-pixel glyph (timed here and by
// ftbench itself) and its unscaled outline walk, on DejaVu Sans of the test font configuration.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "bench/FreeTypeFace.h"
#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/FontRecords.h"
#include "title/fonts/tirrel/FontTypeT1.h"

namespace {

// The 1,000 characters: printable ASCII and Latin-1, over and over.
std::vector<uint32_t> Characters() {
    std::vector<uint32_t> codes;
    for (uint32_t c = 33; codes.size() < 1000; c = c == 255 ? 33 : c + 1)
        if (c < 127 || c > 160) codes.push_back(c);
    return codes;
}

struct HandlerBench {
    HandlerBench() {
        if (!ruskade_test::InstallTestFontFolder().Ready()) {
            std::fprintf(stderr, "the test faces of scripts/packages.txt are not installed\n");
            std::exit(1);
        }
        tirrel::SetHandlerFactory(tirrel::MakeFontTypeT1);
        catalog = tirrel::FECreateEngine(0, 0);
        tirrel::FERebuildFontList(catalog, 0);
        uint8_t reference[tirrel::kFontReferenceSize] = {};
        tirrel::reference::WriteLong(reference, 5, 7, 400, u"DejaVuSans");
        font = tirrel::FEOpenFont(catalog, reference, 2048, 0);
    }
    ~HandlerBench() {
        tirrel::FEReleaseFont(catalog, font);
        tirrel::FEDestroyEngine(catalog);
        tirrel::SetHandlerFactory({});
    }
    tirrel::FontCatalog* catalog = nullptr;
    tirrel::FontHandle* font = nullptr;
};

double FreeTypeOutlineSeconds(const std::vector<uint32_t>& codes);

// The outlines of the 1,000 characters; the counter x_freetype is their time over FreeType's own
// unscaled load and walk of the same characters, measured in the same run.
void BM_GlyphOutlines1000(benchmark::State& state) {
    HandlerBench bench;
    const std::vector<uint32_t> codes = Characters();
    std::vector<uint8_t> buffer(1 << 16);
    uint8_t metrics[tirrel::kGlyphMetricsSize];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (uint32_t code : codes)
            benchmark::DoNotOptimize(tirrel::FEGetGlyphOutline(bench.catalog, bench.font, code, 0, metrics,
                                                               int32_t(buffer.size()), buffer.data(), 0));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double reference = FreeTypeOutlineSeconds(codes);
    if (state.iterations() > 0 && reference > 0)
        state.counters["x_freetype"] = seconds / double(state.iterations()) / reference;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(codes.size()));
}
BENCHMARK(BM_GlyphOutlines1000)->Unit(benchmark::kMillisecond);

void BM_HandlerCharMetricsMisses(benchmark::State& state) {
    HandlerBench bench;
    uint8_t out[tirrel::kCharMetricsSize];
    // 'A' and U+0140 share a cache entry: every call measures through the handler.
    const uint32_t codes[2] = {u'A', 0x0140};
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tirrel::FEGetCharMetrics(bench.font, codes[i++ & 1], out));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_HandlerCharMetricsMisses)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeRender48(benchmark::State& state) {
    benchfreetype::RenderGlyphs48(state, Characters());
}
BENCHMARK(BM_FreeTypeRender48)->Unit(benchmark::kMicrosecond);

// Outline callbacks that only count the elements (into the int the user pointer names).
FT_Outline_Funcs CountingFuncs() {
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector*, void* n) { return ++*static_cast<int*>(n), 0; };
    funcs.line_to = funcs.move_to;
    funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* n) { return ++*static_cast<int*>(n), 0; };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* n) {
        return ++*static_cast<int*>(n), 0;
    };
    return funcs;
}

// FreeType's unscaled outline of one glyph walked element by element (what the library stand-in does
// beneath each outline).
void BM_FreeTypeUnscaledOutline(benchmark::State& state) {
    benchfreetype::FreeTypeFace freeType;
    FT_Face face = freeType.face;
    const FT_Outline_Funcs funcs = CountingFuncs();
    const std::vector<uint32_t> codes = Characters();
    size_t i = 0;
    int elements = 0;
    for (auto _ : state) {
        FT_Load_Char(face, codes[i++ % codes.size()], FT_LOAD_NO_SCALE);
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &elements);
    }
    benchmark::DoNotOptimize(elements);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FreeTypeUnscaledOutline)->Unit(benchmark::kMicrosecond);

// Mean seconds of FreeType's unscaled load and walk of the characters (once each), over 50 rounds.
double FreeTypeOutlineSeconds(const std::vector<uint32_t>& codes) {
    benchfreetype::FreeTypeFace freeType;
    const FT_Outline_Funcs funcs = CountingFuncs();
    int elements = 0;
    constexpr int kRounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round)
        for (uint32_t code : codes) {
            FT_Load_Char(freeType.face, code, FT_LOAD_NO_SCALE);
            FT_Outline_Decompose(&freeType.face->glyph->outline, &funcs, &elements);
        }
    benchmark::DoNotOptimize(elements);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

// ftbench itself (freetype2-demos) rendering every glyph of the face at 48 pixels, in the same run: its
// microseconds per glyph as the counter us_per_glyph. It renders for a second, a tenth of one in the
// smoke run (bench/BenchSmoke.h).
void BM_FtbenchRender48(benchmark::State& state) {
    const std::string out =
        ruskade_test::CommandOutput(std::string("ftbench -b c -s 48 -t ") + BenchSmokeOr("1", "0.1") + " '" +
                                    ruskade_test::kDejaVuSans + "' 2>&1");
    const size_t at = out.find("Render");
    if (at == std::string::npos) {
        std::fprintf(stderr, "ftbench (freetype2-demos) did not run:\n%s\n", out.c_str());
        std::exit(1);
    }
    const double perGlyph = std::strtod(out.c_str() + out.find_first_of("0123456789", at), nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(perGlyph);
    state.counters["us_per_glyph"] = perGlyph;
}
BENCHMARK(BM_FtbenchRender48)->Iterations(1);

} // namespace
