// The outside reference of the font benchmarks: DejaVu Sans opened through a FreeType library of its
// own, and FreeType loading and rendering one glyph at 48 pixels, as ftbench's render test does.
#pragma once

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "outside/ruskade/tests/TestFontFolder.h"

namespace benchfreetype {

// Exits when the face cannot be opened.
struct FreeTypeFace {
    FreeTypeFace() {
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, ruskade_test::kDejaVuSans, 0, &face) != 0) {
            std::fprintf(stderr, "FreeType cannot open DejaVu Sans\n");
            std::exit(1);
        }
    }
    ~FreeTypeFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// One glyph of the codes, in turn, per iteration.
inline void RenderGlyphs48(benchmark::State& state, const std::vector<uint32_t>& codes) {
    FreeTypeFace freeType;
    FT_Face face = freeType.face;
    FT_Set_Pixel_Sizes(face, 0, 48);
    size_t i = 0;
    for (auto _ : state) {
        FT_Load_Char(face, codes[i++ % codes.size()], FT_LOAD_DEFAULT);
        benchmark::DoNotOptimize(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace benchfreetype
