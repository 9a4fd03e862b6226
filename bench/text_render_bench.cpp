// Speed of text drawing in the 2-D graphics stand-in: a 40-character line at 24 px drawn as text
// and as outlined text (widened path filled, then the text), next to rendering the same glyphs
// with FreeType's own FT_Render_Glyph and blending them ("FreeTypeReference"), in the same run.
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Brushes.h"
#include "outside/gdiplus/Fonts.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Paths.h"

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// The drawing calls pass the length 40 as a literal, while FreeTypeReference reads up to the
// terminator, so a changed text needs both calls changed too.
constexpr char16_t kTextLine[] = u"The quick brown fox jumps over a lazy do"; // 40 characters
constexpr float kTextEm = 24.0f;
constexpr int32_t kTextWidth = 720;
constexpr int32_t kTextHeight = 64;

// Members are initialised in declaration order, and graphics needs the bitmap made before it.
// Destruction runs the other way, so graphics goes before the bitmap it draws into. The font can
// be null, which both users test before their loop.
struct TextTarget {
    std::unique_ptr<gdiplus::Bitmap> bitmap =
        gdiplus::Bitmap::Create(kTextWidth, kTextHeight, gdiplus::PixelFormat32bppARGB);
    std::unique_ptr<gdiplus::Graphics> graphics = gdiplus::Graphics::FromImage(bitmap.get());
    std::unique_ptr<gdiplus::Font> font =
        gdiplus::Font::Create(u"DejaVu Sans", kTextEm, 0, gdiplus::UnitPixel);
    gdiplus::SolidBrush brush{0xFF000000u};
};

void DrawStringLine(benchmark::State& state) {
    TextTarget target;
    if (!target.font) return state.SkipWithError("DejaVu Sans is not installed");
    for (auto _ : state) {
        // The bitmap is not cleared between rounds, so each round blends over the pixels of the
        // one before. The reference keeps its buffer in the same way.
        target.graphics->DrawString(kTextLine, 40, target.font.get(), gdiplus::RectF{0, 0, 0, 0}, nullptr,
                                    &target.brush);
        benchmark::ClobberMemory();
    }
}

void DrawOutlinedLine(benchmark::State& state) {
    TextTarget target;
    if (!target.font) return state.SkipWithError("DejaVu Sans is not installed");
    auto family = target.font->GetFamily();
    // Widen takes only the shape from this pen. The colour that shows comes from the outline
    // brush, so the two values are kept equal by hand.
    gdiplus::Pen pen(0xFFFF0000u, 3.0f);
    gdiplus::SolidBrush outline(0xFFFF0000u);
    for (auto _ : state) {
        // Widen replaces the path with its own outline, so the path is built anew in each round; a
        // reused one would be widened again and again.
        gdiplus::GraphicsPath path;
        path.AddString(kTextLine, 40, family.get(), 0, kTextEm, gdiplus::RectF{0, 0, 0, 0}, nullptr);
        path.Widen(&pen, nullptr, 0.25f);
        // The fill comes first and the text covers its inner half. Of the 3-pixel pen, about 1.5
        // pixels stay visible outside the glyph edge.
        target.graphics->FillPath(&outline, &path);
        target.graphics->DrawString(kTextLine, 40, target.font.get(), gdiplus::RectF{0, 0, 0, 0}, nullptr,
                                    &target.brush);
        benchmark::ClobberMemory();
    }
}

// FreeType's render of each glyph, blended (source over, black) into a 32-bit buffer.
void FreeTypeReference(benchmark::State& state) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    // Both substitutions must precede FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    std::string path;
    // The string belongs to the matched pattern, so it is copied into path before that pattern is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (path.empty() || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return state.SkipWithError("DejaVu Sans is not installed");
    // Sizes are in 1/64 point: 24 * 64 = 1536. At 72 dpi a point is one pixel, giving the same
    // 24-pixel em as the other benchmarks. The width 0 means equal to the height.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(kTextEm * 64), 72, 72);
    std::vector<uint32_t> pixels(size_t(kTextWidth) * kTextHeight, 0);
    for (auto _ : state) {
        double pen = 4.0;
        for (char16_t c : std::u16string(kTextLine)) {
            // Without embedded bitmaps the glyph arrives as an outline, so FT_Render_Glyph has
            // real work to do. A glyph that fails is skipped without moving the pen.
            if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // The baseline is row 40. bitmap_top counts upwards from it, hence the subtraction: a
            // top of 18 starts the glyph at row 22.
            const int32_t left = int32_t(pen) + face->glyph->bitmap_left, top = 40 - face->glyph->bitmap_top;
            for (uint32_t y = 0; y < bitmap.rows; ++y) {
                const int32_t row = top + int32_t(y);
                if (row < 0 || row >= kTextHeight) continue;
                for (uint32_t x = 0; x < bitmap.width; ++x) {
                    const int32_t column = left + int32_t(x);
                    if (column < 0 || column >= kTextWidth) continue;
                    // Rows are pitch bytes apart, which need not equal the glyph's width.
                    const uint32_t a = bitmap.buffer[y * uint32_t(bitmap.pitch) + x];
                    uint32_t& p = pixels[size_t(row) * kTextWidth + size_t(column)];
                    const uint32_t keep = 255 - a;
                    // The source is black, so it adds to alpha only and the colour channels are
                    // just scaled by keep. Adding 127 rounds the division. Coverage 128 over alpha
                    // 128 gives 128 + (128 * 127 + 127) / 255 = 192; the sum cannot pass 255.
                    const uint32_t alpha = a + ((p >> 24) * keep + 127) / 255;
                    const uint32_t r = (((p >> 16) & 0xFF) * keep + 127) / 255;
                    const uint32_t g = (((p >> 8) & 0xFF) * keep + 127) / 255;
                    const uint32_t b = ((p & 0xFF) * keep + 127) / 255;
                    p = alpha << 24 | r << 16 | g << 8 | b;
                }
            }
            // The advance is in 1/64 pixel. The pen keeps the fraction, and only the glyph's
            // position is cut to a whole pixel, so rounding errors do not add up along the line.
            pen += double(face->glyph->advance.x) / 64.0;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    // FT_Done_FreeType also destroys the faces of its library, so the face has to go first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // This benchmark runs last: the font configuration is given back so that none is left at exit.
    FcFini();
}

BENCHMARK(DrawStringLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawOutlinedLine)->Unit(benchmark::kMicrosecond);
// Benchmarks run in registration order by default, so this one stays below the others.
BENCHMARK(FreeTypeReference)->Unit(benchmark::kMicrosecond);

} // namespace
