// Honest coverage of the outline road end to end: outline blocks through an outline callback, the
// outline source, conversion and tessellation, then the scan converter reading the outline record's
// points and triangles as the fragment renderer does. Rectangles with quarter-pixel edges must give exact
// sample counts, a circle of cubic records its area and per-pixel overlap, and DejaVu Sans glyphs (from
// the font engine's FEGetGlyphOutline, the caller's road, and from FreeType's own decomposition with
// quadratic records) FreeType's smooth 8-bit coverage, FreeType being given the affine map the scan
// converter reports through Project; so must DejaVu, Liberation, Nimbus, IPA Gothic and WQY Micro Hei at
// 12, 48 and 200 px.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ios>
#include <string>
#include <tuple>
#include <vector>

#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/raster/CoverageGrid.h"
#include "title/glyphs/raster/GlyphRasterizer.h"
#include "title/glyphs/tests/DejaVuOutlines.h"
#include "title/glyphs/tests/OutlineBlocks.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

// Serves a ready outline block to the outline source.
int32_t ServeBlock(void* context, uint16_t, uint8_t*, int32_t size, uint8_t* buffer, const GRFixedMatrix*) {
    const Bytes& block = *static_cast<const Bytes*>(context);
    if (size > 0 && buffer != nullptr)
        std::memcpy(buffer, block.data(), std::min(size_t(size), block.size()));
    return int32_t(block.size());
}

// A character's coverage: the record's shapes scan-converted into a grid of width × height pixels under
// outline units × scale (sub-samples per unit) + offset (sub-samples).
struct Coverage {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> grid;
    CGlyphRasterizer rasterizer;

    // Samples covered in pixel (px, py), 0..16.
    int32_t Samples(int32_t px, int32_t py) const {
        int32_t n = 0;
        for (int32_t y = 4 * py; y < 4 * py + 4; ++y)
            for (int32_t x = 4 * px; x < 4 * px + 4; ++x)
                n += GridIdAt(grid.data(), width, x, y) != 0 ? 1 : 0;
        return n;
    }
    int64_t Total() const {
        int64_t n = 0;
        for (int32_t py = 0; py < height; ++py)
            for (int32_t px = 0; px < width; ++px) n += Samples(px, py);
        return n;
    }
};

// Requests the outline through the source (direct production) and scan-converts every shape; the
// shapes drawn again with the edge numbers the source gives must cover the same samples.
bool Rasterize(Coverage& c, void* context, GROutlineCallback callback, uint16_t code, double scale,
               double offsetX, double offsetY) {
    CCachedOutlineSource source;
    if (source.Request(context, kFlagDirectOutline, 0, callback, code, kFinishRequestKind) == nullptr)
        return false;
    auto begin = [&](CGlyphRasterizer& r, std::vector<uint16_t>& grid) {
        grid.assign(size_t(c.width) * size_t(c.height) * 4, 0);
        EXPECT_TRUE(r.BeginGrid(grid.data(), 0, 4 * c.width, 4 * c.height, 0));
        r.SetViewport(0.0f, 0.0f, float(4 * c.width), float(4 * c.height));
        r.SetMatrixMode(kProjectionMode);
        r.LoadIdentity();
        const double ortho[16] = {
            2.0 / (4 * c.width), 0, 0, 0, 0, 2.0 / (4 * c.height), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        r.MultMatrix(ortho);
        r.SetMatrixMode(kModelViewMode);
        r.LoadIdentity();
        r.Translate(offsetX, offsetY, 0.0);
        r.Scale(scale, scale, 1.0);
        const uint8_t ids[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        r.SetPainterIds(ids);
    };
    CGlyphRasterizer& r = c.rasterizer;
    CGlyphRasterizer numbered;
    std::vector<uint16_t> numberedGrid;
    begin(r, c.grid);
    begin(numbered, numberedGrid);
    for (int32_t i = 0; i < source.GetShapeCount(); ++i) {
        // The record's points are doubles x, y, z, 24 bytes apart, in vertex-index order.
        const auto* points = reinterpret_cast<const double*>(source.GetOutlinePoints(i));
        const auto* indices = reinterpret_cast<const int32_t*>(source.GetTriangleIndices(i));
        r.SetVertexArray(3, 0, 24, points);
        r.DrawTriangles(0, source.GetTriangleIndexCount(i), 0, indices);
        // Numbers only from the second call for a shape.
        EXPECT_EQ(source.GetTriangleEdges(i), nullptr);
        const TriangleEdges* edges = source.GetTriangleEdges(i);
        EXPECT_NE(edges, nullptr);
        if (edges == nullptr) continue;
        EXPECT_EQ(edges, source.GetTriangleEdges(i));
        numbered.SetVertexArray(3, 0, 24, points);
        numbered.DrawNumberedTriangles(source.GetTriangleIndexCount(i), indices, edges->numbers.data(),
                                       edges->count, 0.0, 0.0);
    }
    r.EndGrid();
    EXPECT_EQ(numberedGrid, c.grid) << code;
    return true;
}

TEST(Coverage, RectanglesWithQuarterPixelEdgesCountExactly) {
    const struct {
        double x0, y0, x1, y1; // pixels
    } cases[] = {
        {0.25, 0.5, 5.75, 3.25}, {1.0, 1.0, 2.0, 2.0}, {2.75, 0.25, 3.0, 7.5}, {0.5, 0.5, 9.5, 9.75}};
    for (const auto& row : cases) {
        for (bool clockwise : {false, true}) {
            std::vector<Pt> corners = {
                {row.x0, row.y0}, {row.x1, row.y0}, {row.x1, row.y1}, {row.x0, row.y1}};
            if (clockwise) corners = {corners.rbegin(), corners.rend()};
            Bytes block = LinePolygon(corners);
            Coverage c;
            c.width = c.height = 12;
            ASSERT_TRUE(Rasterize(c, &block, &ServeBlock, 'r', 4.0, 0.0, 0.0));
            const int64_t expected =
                int64_t(std::lround((row.x1 - row.x0) * 4) * std::lround((row.y1 - row.y0) * 4));
            EXPECT_EQ(c.Total(), expected) << row.x0 << "," << row.y0 << " to " << row.x1 << "," << row.y1;
            // Pixel by pixel: the sub-sample centres inside the rectangle.
            for (int32_t py = 0; py < c.height; ++py) {
                for (int32_t px = 0; px < c.width; ++px) {
                    int32_t inside = 0;
                    for (int j = 0; j < 4; ++j)
                        for (int i = 0; i < 4; ++i) {
                            const double x = px + (i + 0.5) / 4, y = py + (j + 0.5) / 4;
                            inside += x >= row.x0 && x < row.x1 && y >= row.y0 && y < row.y1 ? 1 : 0;
                        }
                    EXPECT_EQ(c.Samples(px, py), inside) << px << "," << py;
                }
            }
        }
    }
}

TEST(Coverage, CircleOfCubicRecordsMatchesTheExactOverlap) {
    constexpr double r = 20.0, cx = 25.0, cy = 25.0, k = 0.5522847498307936;
    const Pt e{cx + r, cy}, s{cx, cy + r}, w{cx - r, cy}, n{cx, cy - r};
    const Bytes block = GlyphPolygon(e, {{3,
                                          {{cx + r, cy + k * r},
                                           {cx + k * r, cy + r},
                                           s,
                                           {cx - k * r, cy + r},
                                           {cx - r, cy + k * r},
                                           w,
                                           {cx - r, cy - k * r},
                                           {cx - k * r, cy - r},
                                           n,
                                           {cx + k * r, cy - r},
                                           {cx + r, cy - k * r},
                                           e}}});
    Coverage c;
    c.width = c.height = 50;
    ASSERT_TRUE(Rasterize(c, const_cast<Bytes*>(&block), &ServeBlock, 'o', 4.0, 0.0, 0.0));
    const double area = double(c.Total()) / 16.0;
    EXPECT_NEAR(area, M_PI * r * r, 0.005 * M_PI * r * r);
    int worst = 0;
    for (int32_t py = 0; py < c.height; ++py) {
        for (int32_t px = 0; px < c.width; ++px) {
            // The exact overlap of the pixel and the disc, by 64 × 64 points.
            int inside = 0;
            for (int j = 0; j < 64; ++j)
                for (int i = 0; i < 64; ++i) {
                    const double x = px + (i + 0.5) / 64 - cx, y = py + (j + 0.5) / 64 - cy;
                    inside += x * x + y * y < r * r ? 1 : 0;
                }
            const int exact = int(std::lround(inside * 255.0 / 4096.0));
            const int ours = int(std::lround(c.Samples(px, py) * 255.0 / 16.0));
            worst = std::max(worst, std::abs(exact - ours));
        }
    }
    EXPECT_LE(worst, 64);
}

// The loaded outline as polygon records, y downwards. With quadratic records a conic whose start is the
// midpoint of its control and the one before (an on-curve point the font leaves implied) continues the
// spline record before it, as a glyph outline producer writes it, and the others start a record of their
// own; otherwise each conic is written as its cubic.
Bytes Decomposed(FT_Outline* outline, bool quadraticRecords) {
    struct Walk {
        bool quadratic;
        std::vector<Bytes> polygons;
        Pt start{};
        std::vector<Curve> curves;
        void Close() {
            if (!curves.empty()) polygons.push_back(GlyphPolygon(start, curves));
            curves.clear();
        }
    } walk{quadraticRecords, {}, {}, {}};
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* w = static_cast<Walk*>(user);
        w->Close();
        w->start = {double(to->x), -double(to->y)};
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<Walk*>(user)->curves.push_back({1, {{double(to->x), -double(to->y)}}});
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
        auto* w = static_cast<Walk*>(user);
        const Pt control{double(c->x), -double(c->y)}, end{double(to->x), -double(to->y)};
        if (!w->quadratic) {
            const Pt p0 = w->curves.empty() ? w->start : w->curves.back().points.back();
            w->curves.push_back(
                {3,
                 {{p0.x + 2.0 / 3.0 * (control.x - p0.x), p0.y + 2.0 / 3.0 * (control.y - p0.y)},
                  {end.x + 2.0 / 3.0 * (control.x - end.x), end.y + 2.0 / 3.0 * (control.y - end.y)},
                  end}});
            return 0;
        }
        if (!w->curves.empty() && w->curves.back().type == 2) {
            std::vector<Pt>& q = w->curves.back().points;
            const Pt& before = q[q.size() - 2];
            const Pt& joint = q.back();
            if (std::fabs((before.x + control.x) / 2 - joint.x) <= 0.5 &&
                std::fabs((before.y + control.y) / 2 - joint.y) <= 0.5) {
                q.back() = control;
                q.push_back(end);
                return 0;
            }
        }
        w->curves.push_back({2, {control, end}});
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
        static_cast<Walk*>(user)->curves.push_back({3,
                                                    {{double(a->x), -double(a->y)},
                                                     {double(b->x), -double(b->y)},
                                                     {double(to->x), -double(to->y)}}});
        return 0;
    };
    EXPECT_EQ(FT_Outline_Decompose(outline, &funcs, &walk), 0);
    walk.Close();
    return Join(walk.polygons);
}

// FreeType's smooth rendering of an outline in font units under the scan converter's affine map (read
// back through Project, in sub-samples, y downwards) into an 8-bit bitmap of pixels × pixels.
std::vector<uint8_t> FreeTypeCoverage(FT_Library library, FT_Outline outline, const CGlyphRasterizer& r,
                                      int32_t pixels) {
    double ox, oy, ax, ay, bx, by, z;
    EXPECT_EQ(r.Project(0, 0, 0, nullptr, nullptr, nullptr, &ox, &oy, &z), 1);
    EXPECT_EQ(r.Project(1, 0, 0, nullptr, nullptr, nullptr, &ax, &ay, &z), 1);
    EXPECT_EQ(r.Project(0, 1, 0, nullptr, nullptr, nullptr, &bx, &by, &z), 1);
    ax -= ox, ay -= oy, bx -= ox, by -= oy;
    std::vector<FT_Vector> points(size_t(outline.n_points));
    for (size_t i = 0; i < points.size(); ++i) {
        // Font units y up: the font engine's y is -y.
        const double x = double(outline.points[i].x), y = -double(outline.points[i].y);
        const double gx = (ax * x + bx * y + ox) / 4.0, gy = (ay * x + by * y + oy) / 4.0;
        points[i] = {FT_Pos(std::lround(gx * 64.0)), FT_Pos(std::lround((pixels - gy) * 64.0))};
    }
    outline.points = points.data();
    std::vector<uint8_t> coverage(size_t(pixels) * size_t(pixels), 0);
    FT_Bitmap bitmap{};
    bitmap.rows = bitmap.width = unsigned(pixels);
    bitmap.pitch = pixels;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    EXPECT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
    return coverage;
}

// Our coverage against FreeType's over the pixels either touches.
struct Comparison {
    int64_t worst = 0;
    int64_t differences = 0, touched = 0, ours = 0, theirs = 0;

    Comparison(const Coverage& c, const std::vector<uint8_t>& reference) {
        for (int32_t py = 0; py < c.height; ++py) {
            for (int32_t px = 0; px < c.width; ++px) {
                const int mine = int(std::lround(c.Samples(px, py) * 255.0 / 16.0));
                const int other = reference[size_t(py) * size_t(c.width) + size_t(px)];
                if (mine == 0 && other == 0) continue;
                worst = std::max<int64_t>(worst, std::abs(mine - other));
                differences += std::abs(mine - other);
                ++touched;
                ours += mine;
                theirs += other;
            }
        }
    }
    Comparison() = default;
    void Add(const Comparison& m) {
        worst = std::max(worst, m.worst);
        differences += m.differences;
        touched += m.touched;
        ours += m.ours;
        theirs += m.theirs;
    }
    double Mean() const { return double(differences) / double(touched); }
    double Area() const { return double(ours - theirs) / double(theirs); }
    void Print(const std::string& what) const {
        std::printf("%s: worst %lld/255, mean %.2f/255 over %lld touched pixels, area %+.2f%%\n",
                    what.c_str(), static_cast<long long>(worst), Mean(), static_cast<long long>(touched),
                    100.0 * Area());
    }
};

// DejaVu Sans through the font engine and through FreeType, both at 48 pixels per em (2048 units).
class GlyphCoverage : public ::testing::Test {
protected:
    static constexpr int32_t kPixels = 80;
    static constexpr double kPerEm = 48.0;

    void SetUp() override {
        ASSERT_TRUE(outlines_.Open());
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        ASSERT_EQ(FT_New_Face(library_, ruskade_test::kDejaVuSans, 0, &face_), 0);
    }
    void TearDown() override {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
        outlines_.Close();
    }

    // Adds one glyph's comparison to the road's totals.
    void Add(Comparison& all, void* context, GROutlineCallback callback, uint32_t code) {
        Coverage c;
        c.width = c.height = kPixels;
        // 48 pixels per em, the baseline 60 pixels down and the origin 16 pixels in.
        const double scale = 4.0 * kPerEm / 2048.0;
        ASSERT_TRUE(Rasterize(c, context, callback, uint16_t(code), scale, 4.0 * 16, 4.0 * 60)) << code;
        EXPECT_EQ(FT_Load_Char(face_, code, FT_LOAD_NO_SCALE), 0);
        const Comparison m(c, FreeTypeCoverage(library_, face_->glyph->outline, c.rasterizer, kPixels));
        EXPECT_GT(m.touched, 0) << code;
        all.Add(m);
    }

    // Point sampling at 16 samples a pixel against FreeType's area coverage over the printable ASCII
    // glyphs: the worst pixel, the mean over touched pixels and the inked area.
    static void Check(const Comparison& all, const char* road, int worstBound) {
        ASSERT_GT(all.touched, 0);
        EXPECT_LE(all.worst, worstBound) << road;
        EXPECT_LE(all.Mean(), 8.0) << road;
        EXPECT_LE(std::fabs(all.Area()), 0.02) << road;
        all.Print(road);
    }

    DejaVuOutlines outlines_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

TEST_F(GlyphCoverage, FontEngineOutlinesAgainstFreeType) {
    Comparison all;
    for (uint32_t code = 33; code < 127; ++code) Add(all, &outlines_, &DejaVuOutlines::Outline, code);
    Check(all, "font engine", 64);
}

TEST_F(GlyphCoverage, FreeTypeQuadraticsAgainstFreeType) {
    Comparison all;
    for (uint32_t code = 33; code < 127; ++code) {
        EXPECT_EQ(FT_Load_Char(face_, code, FT_LOAD_NO_SCALE), 0);
        Bytes block = Decomposed(&face_->glyph->outline, true);
        Add(all, &block, &ServeBlock, code);
    }
    // Between two spline records the format drops the on-curve point that ends the first (the second
    // starts from the first's point at t = 24/25): at the inner cusp of '6' (points 18, 19, 20 of its
    // second contour) that cuts about half a pixel off the tip, one pixel 81/255 from FreeType's.
    Check(all, "decomposed", 96);
}

// The glyph rasteriser against FreeType over the faces and sizes titles use: each face's outlines as
// FreeType decomposes them (each quadratic as its cubic, keeping every joint) through conversion,
// tessellation and the scan converter, against FreeType's smooth coverage of the same outline under the
// same map. The CJK faces draw strokes as separate contours that cross and share corners and sides;
// their sets hold glyphs whose strokes meet that way (a stroke starting inside another, a bar through a
// frame's wall, holes touching their outline). Left out are glyphs that draw a contour twice or overlap
// contours along an edge (WQY Micro Hei's U+6E75, U+90C6): FreeType sums the coverage of both contours in
// such edge pixels (a quarter-covered pixel reads half covered), where the scan converter gives their
// union.
struct FaceCase {
    const char* name;
    const char* file;
    std::u32string codes;
    // At 12, 48 and 200 px, of 255: the largest difference of a pixel, the mean over touched pixels.
    int64_t worstBound[3];
    double meanBound[3];
};

constexpr int32_t kFaceSizes[] = {12, 48, 200};

size_t SizeIndex(int32_t size) {
    size_t i = 0;
    while (kFaceSizes[i] != size) ++i;
    return i;
}

class FaceCoverage : public ::testing::TestWithParam<std::tuple<FaceCase, int32_t>> {
protected:
    void SetUp() override {
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        ASSERT_EQ(FT_New_Face(library_, std::get<0>(GetParam()).file, 0, &face_), 0)
            << std::get<0>(GetParam()).file << " (scripts/packages.txt) is not installed";
    }
    void TearDown() override {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

TEST_P(FaceCoverage, MatchesFreeType) {
    const auto& [face, size] = GetParam();
    const std::string what = std::string(face.name) + " at " + std::to_string(size) + " px";
    const int32_t pixels = size + size / 2 + 8;
    Comparison all;
    for (const char32_t code : face.codes) {
        ASSERT_NE(FT_Get_Char_Index(face_, code), 0u) << std::hex << uint32_t(code);
        ASSERT_EQ(FT_Load_Char(face_, code, FT_LOAD_NO_SCALE), 0) << std::hex << uint32_t(code);
        Bytes block = Decomposed(&face_->glyph->outline, false);
        Coverage c;
        c.width = c.height = pixels;
        const double scale = 4.0 * double(size) / double(face_->units_per_EM);
        // The origin a quarter em in, the baseline 1.15 em down.
        ASSERT_TRUE(Rasterize(c, &block, &ServeBlock, uint16_t(code), scale, double(size), 4.6 * size));
        const Comparison m(c, FreeTypeCoverage(library_, face_->glyph->outline, c.rasterizer, pixels));
        // Edges of a 4 × 4 sub-sample grid are off by up to a quarter pixel (64 of 255) beside FreeType's
        // exact area; where the edges of crossing strokes share a small pixel, FreeType's summed coverage
        // reads up to half a pixel more. A stroke drawn as a hole, or a hole as a stroke, is 255 off.
        EXPECT_LE(m.worst, face.worstBound[SizeIndex(size)]) << what << ", U+" << std::hex << uint32_t(code);
        all.Add(m);
    }
    ASSERT_GT(all.touched, 0);
    EXPECT_LE(all.Mean(), face.meanBound[SizeIndex(size)]) << what;
    EXPECT_LE(std::fabs(all.Area()), 0.02) << what;
    all.Print(what);
}

const FaceCase kFaceCases[] = {
    {"DejaVu Sans", ruskade_test::kDejaVuSans, U"AHSagkswy&@%3869", {80, 80, 80}, {12, 6, 2}},
    {"Liberation Sans",
     "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
     U"AHSagkswy&@%3869",
     {80, 80, 80},
     {12, 6, 2}},
    {"Nimbus Sans", ruskade_test::kNimbusSansType1, U"AHSagkswy&@%3869", {80, 80, 80}, {12, 6, 2}},
    {"IPA Gothic",
     ruskade_test::kIpaGothic,
     U"Ag永東京国語書鬱\u5102\u5DB2\u69EB\u7AC3\u863F\u9087\u9D1B",
     {80, 80, 80},
     {15, 8, 3}},
    {"WQY Micro Hei",
     "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
     U"Ag永东京国语书郁\u5145\u5160\u532B\u5388\u53D3\u551D\u5547\u56D9\u56E8\u5928\u9025",
     {128, 128, 80},
     {17, 8, 3}},
};

INSTANTIATE_TEST_SUITE_P(Faces, FaceCoverage,
                         ::testing::Combine(::testing::ValuesIn(kFaceCases),
                                            ::testing::ValuesIn(kFaceSizes)));

} // namespace
