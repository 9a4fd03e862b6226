// The glyph rasteriser's outline road on DejaVu Sans at 48 pixels: scan-converting a converted glyph
// into its coverage grid (the record's triangles, 16 samples a pixel) beside FreeType's own 48-pixel
// render and ftbench's, and the uncached production of a glyph's outline record (the font engine's
// outline, conversion and GLU's triangle run), which bounds a finish that misses every cache.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/FontRecords.h"
#include "title/fonts/tirrel/FontTypeT1.h"
#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/raster/GlyphRasterizer.h"

namespace {

// DejaVu Sans opened through the font engine at 2048 units per em; exits when it cannot be.
struct FontEngine {
    FontEngine() {
        if (!ruskade_test::InstallTestFontFolder().Ready()) {
            std::fprintf(stderr, "the test faces of scripts/packages.txt are not installed\n");
            std::exit(1);
        }
        tirrel::SetHandlerFactory(tirrel::MakeFontTypeT1);
        catalog = tirrel::FECreateEngine(0, 0);
        tirrel::FERebuildFontList(catalog, 0);
        uint8_t reference[tirrel::kFontReferenceSize] = {};
        tirrel::reference::WriteLong(reference, 5, tirrel::reference::kUprightSlant, 400, u"DejaVuSans");
        font = tirrel::FEOpenFont(catalog, reference, 2048, 0);
        if (font == nullptr) {
            std::fprintf(stderr, "the font engine cannot open DejaVu Sans\n");
            std::exit(1);
        }
    }
    ~FontEngine() {
        tirrel::FEReleaseFont(catalog, font);
        tirrel::FEDestroyEngine(catalog);
        tirrel::SetHandlerFactory({});
    }
    static int32_t Outline(void* context, uint16_t code, uint8_t* metrics, int32_t size, uint8_t* buffer,
                           const GRFixedMatrix*) {
        auto* self = static_cast<FontEngine*>(context);
        return tirrel::FEGetGlyphOutline(self->catalog, self->font, code, 0, metrics, size, buffer, 0);
    }
    tirrel::FontCatalog* catalog = nullptr;
    tirrel::FontHandle* font = nullptr;
};

std::vector<uint32_t> Printable() {
    std::vector<uint32_t> codes;
    for (uint32_t c = 33; c < 127; ++c) codes.push_back(c);
    return codes;
}

void BM_ScanConvertGlyph48(benchmark::State& state) {
    FontEngine engine;
    const std::vector<uint32_t> codes = Printable();
    std::vector<std::unique_ptr<glyphs::CCachedOutlineSource>> sources;
    for (uint32_t code : codes) {
        auto source = std::make_unique<glyphs::CCachedOutlineSource>();
        source->Request(&engine, glyphs::kFlagDirectOutline, 0, &FontEngine::Outline, int32_t(code),
                        glyphs::kFinishRequestKind);
        if (!source->IsEmpty()) sources.push_back(std::move(source));
    }
    constexpr int32_t kPixels = 80;
    std::vector<uint16_t> grid(kPixels * kPixels * 4);
    glyphs::CGlyphRasterizer r;
    const double scale = 4.0 * 48.0 / 2048.0;
    const double ortho[16] = {
        2.0 / (4 * kPixels), 0, 0, 0, 0, 2.0 / (4 * kPixels), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    const uint8_t ids[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    size_t i = 0;
    for (auto _ : state) {
        glyphs::CCachedOutlineSource& source = *sources[i++ % sources.size()];
        r.BeginGrid(grid.data(), 0, 4 * kPixels, 4 * kPixels, 0);
        r.SetViewport(0, 0, 4 * kPixels, 4 * kPixels);
        r.SetMatrixMode(glyphs::kProjectionMode);
        r.LoadIdentity();
        r.MultMatrix(ortho);
        r.SetMatrixMode(glyphs::kModelViewMode);
        r.LoadIdentity();
        r.Translate(64, 240, 0);
        r.Scale(scale, scale, 1);
        r.SetPainterIds(ids);
        for (int32_t s = 0; s < source.GetShapeCount(); ++s) {
            r.SetVertexArray(3, 0, 24, reinterpret_cast<const double*>(source.GetOutlinePoints(s)));
            r.DrawTriangles(0, source.GetTriangleIndexCount(s), 0,
                            reinterpret_cast<const int32_t*>(source.GetTriangleIndices(s)));
        }
        benchmark::DoNotOptimize(grid.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ScanConvertGlyph48)->Unit(benchmark::kMicrosecond);

// The outline record of one glyph made afresh: font engine outline, conversion, GLU triangle run.
void BM_ProduceOutlineRecord(benchmark::State& state) {
    FontEngine engine;
    const std::vector<uint32_t> codes = Printable();
    size_t i = 0;
    for (auto _ : state) {
        glyphs::CCachedOutlineSource source;
        benchmark::DoNotOptimize(source.Request(&engine, glyphs::kFlagDirectOutline, 0, &FontEngine::Outline,
                                                int32_t(codes[i++ % codes.size()]),
                                                glyphs::kFinishRequestKind));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ProduceOutlineRecord)->Unit(benchmark::kMicrosecond);

// The reference: FreeType loading and rendering one printable glyph at 48 pixels.
void BM_FreeTypeRender48(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, ruskade_test::kDejaVuSans, 0, &face) != 0) {
        std::fprintf(stderr, "FreeType cannot open DejaVu Sans\n");
        std::exit(1);
    }
    FT_Set_Pixel_Sizes(face, 0, 48);
    const std::vector<uint32_t> codes = Printable();
    size_t i = 0;
    for (auto _ : state) {
        FT_Load_Char(face, codes[i++ % codes.size()], FT_LOAD_NO_HINTING);
        benchmark::DoNotOptimize(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRender48)->Unit(benchmark::kMicrosecond);

// ftbench (freetype2-demos) rendering every glyph of the face at 48 pixels, in the same run: its
// microseconds per glyph as the counter us_per_glyph.
void BM_FtbenchRender48(benchmark::State& state) {
    const std::string out = ruskade_test::CommandOutput(std::string("ftbench -b c -s 48 -t 1 '") +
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
