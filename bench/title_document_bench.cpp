// The title document's measuring and stroking: re-measuring a 200-character line of DejaVu Sans with a
// warm metrics cache and rebuilding its layout cache, per character, beside FreeType's own render of a
// 48-pixel glyph; flattening and stroking a closed path of 64 cubics with round joins; and stroking a
// 10,000-point polyline beside FreeType's stroker on the same polyline; drawing a 720 x 486 layout of
// ten lines of 48-pixel DejaVu Sans into a layer, per glyph, with the rasteriser's caches cold and warm,
// beside FreeType's 48-pixel render; typing 1,000 characters one by one into a box chain, per
// keystroke (insertion and flow); pasting 10 KB of text into a box chain through the caret call, per
// paste; pasting one unbroken word of 2,049 letters into a box and a block chain made through the
// ordinals, per paste, beside the same letters broken into lines by a plain loop over FreeType's
// advances; hit-testing points over a 50-line box chain, per call; and resizing a selection of 200 turned
// graphics from one snapshot, per mouse move.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "bench/DejaVuText.h"
#include "bench/FreeTypeFace.h"
#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/document/Restrel.h"
#include "title/document/model/ChainObjects.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextChains.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/Paths.h"
#include "title/glyphs/Valdric.h"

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

void StartLibrary() {
    if (!ruskade_test::InstallTestFontFolder().Ready() || LDInitialize() != 0) {
        std::fprintf(stderr, "the test faces of scripts/packages.txt are not installed\n");
        std::exit(1);
    }
}

// Ten lines of twenty printable characters, 45 lines apart.
LDLayout TenLines() {
    LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
    const uint32_t td = benchdejavu::DejaVuDescription(layout, 48.0);
    const std::vector<uint32_t> codes = PrintableCodes(200);
    for (int row = 0; row < 10; ++row) {
        const int32_t key = restrel::CreateChain(*layout, 0, 0);
        restrel::TE_RECORD* line =
            restrel::AddTextObjectToChain(*restrel::FindChainOfObject(*layout, key), *layout, 0, nullptr, 0);
        line->XPos = 10.0;
        line->txBase = 45.0 + 45.0 * row;
        for (uint32_t i = 0; i < 20; ++i)
            restrel::InsertOneCharacter(*layout, *line, i, uint16_t(codes[size_t(row * 20) + i]),
                                        layout->tables.defaultStyle, td);
        line->remeasure = 1;
        restrel::RemeasureTextObject(*layout, *line);
    }
    return layout;
}

void RenderTenLines(benchmark::State& state, bool cold) {
    StartLibrary();
    LDLayout layout = TenLines();
    PLLayer layer = PLCreateLayer(720, 486);
    LDRenderLayoutRect(layout, 0, 0, 720, 486, 2, layer); // the layout's line caches
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            GRTerminate();
            GRInitialize();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(LDRenderLayoutRect(layout, 0, 0, 720, 486, 2, layer));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
    PLReleaseLayer(layer);
    LDDestroyLayout(layout);
    LDTerminate();
}

void BM_RenderLayoutColdPerGlyph(benchmark::State& state) {
    RenderTenLines(state, true);
}
BENCHMARK(BM_RenderLayoutColdPerGlyph)->Unit(benchmark::kMicrosecond);

void BM_RenderLayoutWarmPerGlyph(benchmark::State& state) {
    RenderTenLines(state, false);
}
BENCHMARK(BM_RenderLayoutWarmPerGlyph)->Unit(benchmark::kMicrosecond);

// Many text lines over one another: n one-line free chains of "one line" in DejaVu Sans 16, made through
// the ordinals without word wrap, laid one after another on a grid of 40 by 30 places 18 by 16 pixels
// apart over a 720 x 486 layout (1,000 fill it once; 10,000 stack about eight deep), all drawn into a
// layer, per glyph, with the rasteriser's caches warm. The region decomposition hands each surface cell
// the plans over it once, so the time per glyph stays flat from n to 10n. Beside it FreeType rendering
// the same glyphs at 16 pixels, per glyph (x_freetype: the draw against it).
void BM_RenderStackedLinesPerGlyph(benchmark::State& state) {
    StartLibrary();
    LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
    LDSetDefaultTextDescription(layout, benchdejavu::DejaVuDescription(layout, 16.0));
    restrel::TextChainDefaults row{};
    LDGetChainDefaults(layout, 0, &row);
    row.wordWrap = 0;
    LDSetChainDefaults(layout, 0, &row);
    const std::u16string text = u"one line";
    for (int64_t i = 0; i < state.range(0); ++i) {
        const int64_t place = i % 1200;
        const uint16_t id =
            LDCreateObject(layout, 0, 10.0 + 18.0 * double(place % 40), 20.0 + 16.0 * double(place / 40), 13);
        restrel::TextCaret caret{id, 0, 0, 0};
        LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0);
    }
    PLLayer layer = PLCreateLayer(720, 486);
    LDRenderLayoutRect(layout, 0, 0, 720, 486, 2, layer); // the line caches and the glyph cache
    double drawn = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(LDRenderLayoutRect(layout, 0, 0, 720, 486, 2, layer));
        drawn += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const int64_t glyphs = state.range(0) * int64_t(text.size() - 1); // the space draws nothing
    state.SetItemsProcessed(int64_t(state.iterations()) * glyphs);
    PLReleaseLayer(layer);
    LDDestroyLayout(layout);
    LDTerminate();
    // The reference: FreeType's render of the line's glyphs at 16 pixels, the best of a few rounds.
    benchfreetype::FreeTypeFace freeType;
    FT_Set_Pixel_Sizes(freeType.face, 0, 16);
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < 2000; ++k)
            for (const char16_t c : text) {
                if (c == u' ') continue;
                FT_Load_Char(freeType.face, c, FT_LOAD_DEFAULT);
                benchmark::DoNotOptimize(FT_Render_Glyph(freeType.face->glyph, FT_RENDER_MODE_NORMAL));
            }
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double perGlyph = best / (2000.0 * double(text.size() - 1));
    state.counters["x_freetype"] = drawn / double(state.iterations()) / double(glyphs) / perGlyph;
}
// The smoke run (bench/BenchSmoke.h) renders 100 lines.
BENCHMARK(BM_RenderStackedLinesPerGlyph)
    ->Arg(BenchSmokeOr(1000, 100))
    ->Apply(BenchLargerArgs<10000>)
    ->Unit(benchmark::kMillisecond);

// Typing into a word-wrapped box 400 pixels wide: each keystroke inserts one character at the end and
// flows the chain. The smoke run (bench/BenchSmoke.h) types 100, some four lines.
void BM_TypeIntoBoxChainPerKeystroke(benchmark::State& state) {
    StartLibrary();
    const int keystrokes = BenchSmokeOr(1000, 100);
    const std::u16string words = u"the quick brown fox jumps over the lazy dog ";
    for (auto _ : state) {
        state.PauseTiming();
        LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
        const uint32_t td = benchdejavu::DejaVuDescription(layout, 32.0);
        const int32_t key = restrel::CreateChain(*layout, 0, 1);
        restrel::TextChain* chain = restrel::FindChainOfObject(*layout, key);
        chain->positionX = 10;
        chain->positionY = 10;
        chain->sizeX = 400;
        chain->sizeY = 10000;
        chain->boxCanGrow = 1;
        restrel::TE_RECORD* line = restrel::AddTextObjectToChain(*chain, *layout, 0, nullptr, 0);
        line->enclosingType = restrel::kBoxText;
        line->XPos = 10;
        line->txBase = 42;
        line->characters.back().textDescription = td;
        restrel::ObjectOffset at{line->id, 0};
        state.ResumeTiming();
        for (int i = 0; i < keystrokes; ++i)
            at = restrel::InsertText(*layout, at, &words[size_t(i) % words.size()], 1, 0);
        state.PauseTiming();
        LDDestroyLayout(layout);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * keystrokes);
    LDTerminate();
}
BENCHMARK(BM_TypeIntoBoxChainPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// A box chain 400 pixels wide of 32-pixel DejaVu Sans at (10, 10) that grows, made through the ordinals.
uint16_t WideBoxChain(LDLayout layout) {
    LDSetDefaultTextDescription(layout, benchdejavu::DejaVuDescription(layout, 32.0));
    return benchdejavu::MakeBoxChain(layout, 10.0, 10.0, 400.0, 100000.0, true);
}

std::u16string Paste(size_t units) {
    const std::u16string words = u"the quick brown fox jumps over the lazy dog ";
    std::u16string text;
    while (text.size() < units) text += words;
    text.resize(units);
    return text;
}

void BM_Paste10KIntoBoxChain(benchmark::State& state) {
    StartLibrary();
    // 1 KB, some forty lines, in the smoke run.
    const std::u16string text = Paste(BenchSmokeOr<size_t>(10240, 1024));
    for (auto _ : state) {
        state.PauseTiming();
        LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
        restrel::TextCaret caret{WideBoxChain(layout), 0, 0, 0};
        state.ResumeTiming();
        benchmark::DoNotOptimize(LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0));
        state.PauseTiming();
        LDDestroyLayout(layout);
        state.ResumeTiming();
    }
    LDTerminate();
}
BENCHMARK(BM_Paste10KIntoBoxChain)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// A text of one unbroken word of 2,049 letters pasted through the caret call into a new chain of the
// kind (100: a box, 200: a block, 13: a free line) made through the ordinals, per paste: the flow must break
// the word wherever the line is full.
void PasteUnbrokenWord(benchmark::State& state, uint32_t kind) {
    StartLibrary();
    const std::u16string text(2049, u'a');
    for (auto _ : state) {
        state.PauseTiming();
        LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
        const uint16_t id = LDCreateObject(layout, 0, 40.0, 60.0, kind);
        restrel::TextCaret caret{id, 0, 0, 0};
        state.ResumeTiming();
        benchmark::DoNotOptimize(LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0));
        state.PauseTiming();
        LDDestroyLayout(layout);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    LDTerminate();
}
void BM_PasteUnbrokenWordIntoBoxChain(benchmark::State& state) {
    PasteUnbrokenWord(state, 100);
}
BENCHMARK(BM_PasteUnbrokenWordIntoBoxChain)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
void BM_PasteUnbrokenWordIntoBlockChain(benchmark::State& state) {
    PasteUnbrokenWord(state, 200);
}
BENCHMARK(BM_PasteUnbrokenWordIntoBlockChain)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
void BM_PasteUnbrokenWordIntoFreeLine(benchmark::State& state) {
    PasteUnbrokenWord(state, 13);
}
BENCHMARK(BM_PasteUnbrokenWordIntoFreeLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// The outside reference of the pastes: the same 2,049 letters broken into lines 400 pixels wide by a
// plain loop over FreeType's 32-pixel advances, per paste.
void BM_FreeTypeLineFill(benchmark::State& state) {
    benchfreetype::FreeTypeFace freeType;
    FT_Set_Pixel_Sizes(freeType.face, 0, 32);
    const std::u16string text(2049, u'a');
    for (auto _ : state) {
        int lines = 1;
        FT_Pos x = 0;
        for (char16_t c : text) {
            if (FT_Load_Char(freeType.face, c, FT_LOAD_DEFAULT) != 0) continue;
            const FT_Pos advance = freeType.face->glyph->advance.x;
            if (x + advance > 400 * 64) {
                ++lines;
                x = 0;
            }
            x += advance;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_FreeTypeLineFill)->Unit(benchmark::kMillisecond);

void BM_HitTest50LineChain(benchmark::State& state) {
    StartLibrary();
    LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
    const uint16_t id = WideBoxChain(layout);
    std::u16string text;
    for (int i = 0; i < 50; ++i) text += u"line of some words\n";
    restrel::TextCaret caret{id, 0, 0, 0};
    LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0);
    int32_t offset = 0;
    double y = 0.0;
    for (auto _ : state) {
        y = y > 1700.0 ? 0.0 : y + 37.0;
        benchmark::DoNotOptimize(LDHitTestText(layout, id, &offset, 120.0, y));
    }
    LDDestroyLayout(layout);
    LDTerminate();
}
BENCHMARK(BM_HitTest50LineChain)->Unit(benchmark::kMicrosecond);

// One mouse move over a layer of 1,000 boxes in a 40 x 25 grid: every object is tested, top first.
void BM_ObjectWalk1000PerMouseMove(benchmark::State& state) {
    StartLibrary();
    LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
    for (int i = 0; i < 1000; ++i) {
        const uint16_t id = LDCreateObject(layout, 0, 10.0 + 17.0 * (i % 40), 10.0 + 18.0 * (i / 40), 1);
        const double width = 14.0, height = 12.0;
        LDSetObjectWidth(layout, id, width);
        LDSetObjectHeight(layout, id, height);
    }
    const double tolerance[2] = {1.0, 1.0};
    int32_t hits = 0;
    const auto count = [](int32_t, int32_t, void* user) { ++*static_cast<int32_t*>(user); };
    double point[2] = {0.0, 200.0};
    for (auto _ : state) {
        point[0] = point[0] > 690.0 ? 0.0 : point[0] + 3.0;
        benchmark::DoNotOptimize(LDForEachObjectPointAll(layout, point, count, &hits, tolerance));
    }
    benchmark::DoNotOptimize(hits);
    LDDestroyLayout(layout);
    LDTerminate();
}
BENCHMARK(BM_ObjectWalk1000PerMouseMove)->Unit(benchmark::kMicrosecond);

// 200 graphics of a 20 x 10 grid at a common rotation of 15 degrees; each move drags the bottom-right
// handle of their frame to another point from the one snapshot taken before.
void BM_TransformSelection200PerMouseMove(benchmark::State& state) {
    StartLibrary();
    LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
    std::vector<uint16_t> ids;
    for (int i = 0; i < 200; ++i) {
        const uint16_t id = LDCreateObject(layout, 0, 20.0 + 30.0 * (i % 20), 20.0 + 40.0 * (i / 20), 1);
        LDSetObjectWidth(layout, id, 24.0);
        LDSetObjectHeight(layout, id, 30.0);
        LDSetObjectRotation(layout, id, 15.0);
        ids.push_back(id);
    }
    const uint16_t* first = ids.data();
    const uint16_t* last = first + ids.size();
    double corners[8] = {};
    LDGetSelectionCorners(layout, first, last, corners);
    restrel::SelectionGeometry* snapshot = LDCreateSelectionGeometry(layout, first, last);
    double step = 0.0;
    for (auto _ : state) {
        step = step > 40.0 ? 0.0 : step + 1.0;
        benchmark::DoNotOptimize(
            LDTransformSelection(layout, 14, {corners[4] + step, corners[5] + step / 2.0}, 0, 0, snapshot));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
    LDFreeSelectionGeometry(snapshot);
    LDDestroyLayout(layout);
    LDTerminate();
}
BENCHMARK(BM_TransformSelection200PerMouseMove)->Unit(benchmark::kMillisecond);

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
