// The glyph rasteriser's outline road on DejaVu Sans at 48 pixels: scan-converting a converted glyph's
// filled face into its coverage grid (the record's triangles, 16 samples a pixel; the grid, renderer
// and scan converter as a finish that misses the grid cache makes them) beside FreeType's own 48-pixel
// render and ftbench's, and the uncached production of a glyph's outline record (the font engine's
// outline, conversion and GLU's triangle run), which bounds a finish that misses every cache. Then
// whole finishes per glyph: bypassing every cache (tessellation-bound), with warm outline caches (scan
// conversion and fragments), and found in the grid cache behind 1,000 other entries; and painting a
// 40-character line in over mode per glyph beside FreeType's render with a plain alpha blend. A finish
// with an inner bevel shows the bevel image's cost beside its grid pass.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "bench/FreeTypeFace.h"
#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/FontRecords.h"
#include "title/fonts/tirrel/FontTypeT1.h"
#include "title/glyphs/Surface.h"
#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/raster/FragmentRenderer.h"
#include "title/glyphs/raster/GlyphRasterizer.h"
#include "title/glyphs/render/Character.h"
#include "title/glyphs/render/CharacterCache.h"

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

// Each glyph is drawn as a finish that misses the grid cache draws it: its face's grid as the face
// sizes it (the outline box with the border, at the default pixel aspect), a new fragment renderer and
// scan converter with the character's transform, and the filled face's triangles.
void BM_ScanConvertGlyph48(benchmark::State& state) {
    FontEngine engine;
    const std::vector<uint32_t> codes = Printable();
    struct Glyph {
        std::unique_ptr<glyphs::CCachedOutlineSource> source;
        std::unique_ptr<glyphs::CFace> face;
        std::vector<glyphs::CFragment> fragments;
        std::vector<uint16_t> grid;
    };
    std::vector<Glyph> glyphSet;
    for (uint32_t code : codes) {
        Glyph g;
        g.source = std::make_unique<glyphs::CCachedOutlineSource>();
        g.source->AddFlags(2);
        g.source->Request(&engine, glyphs::kFlagDirectOutline, 2048, &FontEngine::Outline, int32_t(code),
                          glyphs::kFinishRequestKind);
        if (g.source->IsEmpty()) continue;
        g.face = std::make_unique<glyphs::CFace>();
        g.face->aspectRatio = glyphs::kDefaultAspectRatio;
        const double none[2] = {0.0, 0.0};
        g.face->SetFaceFromOutline(g.source.get(), 48.0, 1.0, 1.0, 0.0, 0.0, 0.0, 20.0, 60.0, none, none);
        glyphs::CFragment fill;
        fill.face = g.face.get();
        fill.kind = glyphs::kFragmentFace;
        fill.skip = 0;
        std::fill(std::begin(fill.ids), std::end(fill.ids), uint8_t(2));
        fill.PrepareFragment();
        g.fragments.push_back(fill);
        g.face->ComputeImageSize();
        if (g.face->gridWidth <= 0 || g.face->gridHeight <= 0) continue;
        g.grid.resize(size_t(g.face->gridWidth) * size_t(g.face->gridHeight) / 4);
        glyphSet.push_back(std::move(g));
    }
    size_t i = 0;
    for (auto _ : state) {
        Glyph& g = glyphSet[i++ % glyphSet.size()];
        glyphs::CXyR renderer;
        renderer.RenderFragments(g.grid.data(), g.fragments);
        benchmark::DoNotOptimize(g.grid.data());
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
    benchfreetype::FreeTypeFace freeType;
    FT_Set_Pixel_Sizes(freeType.face, 0, 48);
    const std::vector<uint32_t> codes = Printable();
    size_t i = 0;
    for (auto _ : state) {
        FT_Load_Char(freeType.face, codes[i++ % codes.size()], FT_LOAD_NO_HINTING);
        benchmark::DoNotOptimize(FT_Render_Glyph(freeType.face->glyph, FT_RENDER_MODE_NORMAL));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FreeTypeRender48)->Unit(benchmark::kMicrosecond);

// ftbench (freetype2-demos) rendering every glyph of the face at 48 pixels, in the same run: its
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

// A surface for finishing glyphs: a 48-pixel face with a filled face and an outline band.
struct GlyphSurface {
    static constexpr int32_t kWide = 40 * 30 + 60, kHigh = 80;
    GlyphSurface() : pixels(size_t(kWide) * kHigh, 0) { Open(); }
    ~GlyphSurface() { Close(false); }
    // A new surface; the one open before is closed unpainted.
    void Open() {
        Close(false);
        const GRSurfaceRecord record{pixels.data(), kWide, kHigh, 4 * kWide, 1.0};
        surface = glyphs::CreateSurface(&record);
    }
    // Closes the surface, painting its plans or not.
    void Close(bool paint) {
        if (surface == nullptr) return;
        if (!paint) surface->execute = 0;
        glyphs::CloseSurface(surface);
        surface = nullptr;
    }
    int32_t Finish(FontEngine& engine, uint32_t code, uint32_t flags, double x) {
        glyphs::NewCharacter(surface, &engine, flags, 2048, &FontEngine::Outline, int32_t(code));
        GRFaceRecord face;
        face.size = 48.0;
        face.verticalScale = face.horizontalScale = 1.0;
        face.originX = x;
        face.originY = 60.0;
        glyphs::SetFace(surface, &face);
        const uint8_t band[16] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
        const uint8_t fill[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        glyphs::SetFragment(surface, band, 2, 1.5, 0.0, 0.0);
        glyphs::SetFragment(surface, fill, 0, 0.0, 0.0, 0.0);
        glyphs::SetColor(surface, 2, 0xFFF0C020);
        glyphs::SetColor(surface, 3, 0xC0203080);
        if (bevel) {
            // An inner bevel of 3 pixels in the band's slot: its two-byte image is drawn after the grid.
            GRBevelRecord record;
            record.kind = 1;
            record.size = 3.0;
            record.distance = 30.0;
            record.colourA = 0xFFFFFFFF;
            glyphs::SetBevel(surface, 3, &record, nullptr, nullptr, nullptr);
        }
        return glyphs::FinishCharacter(surface, 0, 0, 0, 0);
    }
    bool bevel = false;
    std::vector<uint32_t> pixels;
    glyphs::CSurface* surface = nullptr;
};

// The outline caches for the finishes, in a swap folder of their own.
struct OutlineCaches {
    OutlineCaches() { glyphs::InitializeOutlineCaches(); }
    ~OutlineCaches() { glyphs::TerminateOutlineCaches(); }
};

// One finish per glyph; the surface is renewed, unpainted, every 64 glyphs.
void FinishEach(benchmark::State& state, uint32_t flags, bool bevel = false) {
    FontEngine engine;
    OutlineCaches caches;
    const std::vector<uint32_t> codes = Printable();
    GlyphSurface s;
    s.bevel = bevel;
    // Warms what may be warmed: of every code, of the first only in the smoke run (bench/BenchSmoke.h),
    // whose one iteration finishes that one.
    const size_t warmed = BenchSmoke() ? 1 : codes.size();
    for (size_t k = 0; k < warmed; ++k) s.Finish(engine, codes[k], flags, 20.0);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.Finish(engine, codes[i % codes.size()], flags, 20.0));
        if (++i % 64 == 0) s.Open();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_FinishBypassingEveryCache48(benchmark::State& state) {
    FinishEach(state, glyphs::kFlagDirectOutline | glyphs::kFlagBypassCaches);
}
BENCHMARK(BM_FinishBypassingEveryCache48)->Unit(benchmark::kMicrosecond);

void BM_FinishWarmOutlines48(benchmark::State& state) {
    FinishEach(state, glyphs::kFlagBypassCaches);
}
BENCHMARK(BM_FinishWarmOutlines48)->Unit(benchmark::kMicrosecond);

// The same finishes with a bevel: the difference is the bevel image's outline passes and filter, beside
// the grid pass above.
void BM_FinishWarmOutlinesBevel48(benchmark::State& state) {
    FinishEach(state, glyphs::kFlagBypassCaches, true);
}
BENCHMARK(BM_FinishWarmOutlinesBevel48)->Unit(benchmark::kMicrosecond);

// Every glyph found in the grid cache, after 1,000 entries of other character flags (100 in the smoke
// run).
void BM_FinishCached48(benchmark::State& state) {
    FontEngine engine;
    OutlineCaches caches;
    glyphs::SetCacheSizes(64, 4, 8);
    GlyphSurface filler;
    for (uint32_t n = 0; n < BenchSmokeOr(1000u, 100u); ++n) {
        filler.Finish(engine, 'a' + n % 26, (n + 1) << 16, 20.0);
        if (n % 64 == 63) filler.Open();
    }
    FinishEach(state, 0);
    glyphs::SetCacheSizes(4, 4, 8);
}
BENCHMARK(BM_FinishCached48)->Unit(benchmark::kMicrosecond);

// Painting a line of 40 finished characters in over mode, per glyph.
void BM_CloseLineOver40(benchmark::State& state) {
    FontEngine engine;
    OutlineCaches caches;
    const char* text = "Hamburgefonstiv Hamburgefonstiv Hamburge";
    GlyphSurface s;
    for (auto _ : state) {
        state.PauseTiming();
        s.Open();
        for (int32_t i = 0; i < 40; ++i) s.Finish(engine, uint8_t(text[i]), 0, 20.0 + 30.0 * i);
        state.ResumeTiming();
        s.Close(true);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 40);
}
BENCHMARK(BM_CloseLineOver40)->Unit(benchmark::kMicrosecond);

// The reference of painting: FreeType's render of each glyph and a plain alpha blend of its bitmap
// into a 32-bit buffer, per glyph.
void BM_FreeTypeRenderBlend48(benchmark::State& state) {
    benchfreetype::FreeTypeFace freeType;
    FT_Set_Pixel_Sizes(freeType.face, 0, 48);
    FT_Face face = freeType.face;
    const std::vector<uint32_t> codes = Printable();
    std::vector<uint32_t> pixels(80 * 80, 0);
    size_t i = 0;
    for (auto _ : state) {
        FT_Load_Char(face, codes[i++ % codes.size()], FT_LOAD_NO_HINTING);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (uint32_t y = 0; y < bitmap.rows && y < 80; ++y)
            for (uint32_t x = 0; x < bitmap.width && x < 80; ++x) {
                const uint32_t a = bitmap.buffer[y * uint32_t(bitmap.pitch) + x], keep = 255 - a;
                uint32_t& p = pixels[y * 80 + x];
                const uint32_t alpha = a + ((p >> 24) * keep + 127) / 255;
                const uint32_t g = ((((p >> 8) & 0xFF) * keep + 127) / 255) + (0xC0 * a + 127) / 255;
                p = alpha << 24 | g << 8;
            }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FreeTypeRenderBlend48)->Unit(benchmark::kMicrosecond);

} // namespace
