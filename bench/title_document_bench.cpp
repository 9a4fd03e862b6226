// The title document's measuring and stroking: re-measuring a 200-character line of DejaVu Sans with a
// warm metrics cache and rebuilding its layout cache, per character, beside FreeType's own render of a
// 48-pixel glyph; flattening and stroking a closed path of 64 cubics with round joins; and stroking a
// 10,000-point polyline beside FreeType's stroker on the same polyline.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "bench/FreeTypeFace.h"
#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/document/Restrel.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/Paths.h"

namespace {

std::vector<uint32_t> PrintableCodes(size_t count) {
    std::vector<uint32_t> codes;
    for (uint32_t c = 33; codes.size() < count; c = c == 126 ? 33 : c + 1) codes.push_back(c);
    return codes;
}

void BM_RemeasureLine200(benchmark::State& state) {
    if (!ruskade_test::InstallTestFontFolder().Ready() || LDInitialize() != 0) {
        std::fprintf(stderr, "the test faces of scripts/packages.txt are not installed\n");
        std::exit(1);
    }
    LDLayout layout = LDCreateLayout(1);
    const uint32_t td = layout->tables.defaultTextDescription;
    restrel::TE_RECORD line;
    for (uint32_t code : PrintableCodes(200)) line.characters.emplace_back(uint16_t(code), 0, td);
    line.characters.emplace_back(uint16_t(0), 0, td);
    line.remeasure = 1;
    restrel::RemeasureTextObject(*layout, line); // warms the font engine's metrics cache
    for (auto _ : state) {
        line.remeasure = 1;
        restrel::RemeasureTextObject(*layout, line);
        benchmark::DoNotOptimize(restrel::CharacterX(*layout, line, 199, true));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
    line.characters.clear();
    LDDestroyLayout(layout);
    LDTerminate();
}
BENCHMARK(BM_RemeasureLine200)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeRender48(benchmark::State& state) {
    benchfreetype::RenderGlyphs48(state, PrintableCodes(94));
}
BENCHMARK(BM_FreeTypeRender48)->Unit(benchmark::kMicrosecond);

void BM_FlattenAndStroke64Cubics(benchmark::State& state) {
    // A wavy ring of 64 cubics about (500, 500).
    restrel::LineTrace::Pathv shape;
    auto at = [](double angle, double r) {
        return restrel::LineTrace::Point{500 + r * std::cos(angle), 500 + r * std::sin(angle)};
    };
    const double step = 2 * std::numbers::pi / 64;
    shape.MoveTo(at(0, 300));
    for (int i = 0; i < 64; ++i) {
        const double a = i * step;
        shape.CurveTo(at(a + step / 3, 380), at(a + 2 * step / 3, 220), at(a + step, 300));
    }
    shape.ClosePath();
    shape.SetLineWidth(8);
    shape.SetLineJoin(restrel::LineTrace::kRoundJoin);
    for (auto _ : state) {
        restrel::LineTrace::Pathv path = shape;
        path.FlattenAndStroke();
        benchmark::DoNotOptimize(path.outline.data());
    }
}
BENCHMARK(BM_FlattenAndStroke64Cubics)->Unit(benchmark::kMicrosecond);

// A zigzag of 10,000 points.
std::vector<restrel::LineTrace::Point> Zigzag() {
    std::vector<restrel::LineTrace::Point> points;
    for (int i = 0; i < 10000; ++i) points.push_back({i * 3.0, (i % 2) * 20.0 + (i % 7)});
    return points;
}

void BM_Stroke10000(benchmark::State& state) {
    std::vector<double> record{2.0, 0.0};
    for (const auto& p : Zigzag()) record.insert(record.end(), {p.x, p.y});
    record[0] = double(record.size());
    restrel::LineTrace::Pathv path;
    path.SetFlattened(record);
    path.SetLineWidth(4);
    for (auto _ : state) {
        path.flattenedChanged = 1;
        path.Stroke();
        benchmark::DoNotOptimize(path.outline.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_Stroke10000)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeStroker10000(benchmark::State& state) {
    benchfreetype::FreeTypeFace freeType;
    std::vector<FT_Vector> points;
    for (const auto& p : Zigzag()) points.push_back({FT_Pos(p.x * 64), FT_Pos(p.y * 64)});
    // An outline counts its points in 16 bits: the polyline is handed to the stroker point by point.
    FT_Stroker stroker = nullptr;
    FT_Stroker_New(freeType.library, &stroker);
    FT_Stroker_Set(stroker, 2 * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    for (auto _ : state) {
        FT_Stroker_BeginSubPath(stroker, &points[0], 1); // open
        for (size_t i = 1; i < points.size(); ++i) FT_Stroker_LineTo(stroker, &points[i]);
        FT_Stroker_EndSubPath(stroker);
        FT_UInt n = 0, contours = 0;
        FT_Stroker_GetCounts(stroker, &n, &contours);
        benchmark::DoNotOptimize(n);
        FT_Stroker_Rewind(stroker);
    }
    FT_Stroker_Done(stroker);
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_FreeTypeStroker10000)->Unit(benchmark::kMicrosecond);

} // namespace
