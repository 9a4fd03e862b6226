// Tests of the coverage grid's layout and of the scan converter: the scan rule at sub-sample centres,
// slivers, watertight random triangulations, the painter-id map and the constant routines, strips,
// perspective, the matrix modes, clipping, and Project against GLU's gluProject.
#include "title/glyphs/raster/GlyphRasterizer.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "title/glyphs/outline/TriangleEdges.h"
#include "title/glyphs/paint/Painter.h"
#include "title/glyphs/raster/CoverageGrid.h"

namespace {

using namespace glyphs;

// A grid of w × h pixels drawn in sub-sample coordinates (identity matrices, a viewport mapping
// x to x).
struct Grid {
    Grid(int32_t w, int32_t h) : width(w), height(h), units(size_t(w) * size_t(h) * 4, 0xABCD) {
        EXPECT_TRUE(r.BeginGrid(units.data(), 0, 4 * w, 4 * h, 0));
        for (int32_t mode : {kModelViewMode, kProjectionMode}) {
            r.SetMatrixMode(mode);
            r.LoadIdentity();
        }
        r.SetMatrixMode(kModelViewMode);
        r.SetViewport(-1.0f, -1.0f, 2.0f, 2.0f);
    }
    int32_t Id(int32_t x, int32_t y) const { return GridIdAt(units.data(), width, x, y); }
    void Ids(uint8_t all) {
        uint8_t ids[16];
        std::memset(ids, all, 16);
        r.SetPainterIds(ids);
    }
    void Triangles(const std::vector<double>& xy, const std::vector<int32_t>& indices) {
        r.SetVertexArray(2, 0, 16, xy.data());
        r.DrawTriangles(0, int32_t(indices.size()), 0, indices.data());
    }
    // The same draw with the triangles' edges numbered.
    void NumberedTriangles(const std::vector<double>& xy, const std::vector<int32_t>& indices) {
        const TriangleEdges edges = FindTriangleEdges(indices.data(), int32_t(indices.size() / 3));
        r.SetVertexArray(2, 0, 16, xy.data());
        r.DrawNumberedTriangles(int32_t(indices.size()), indices.data(), edges.numbers.data(), edges.count,
                                0.0, 0.0);
    }
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy) {
        Triangles({ax, ay, bx, by, cx, cy}, {0, 1, 2});
    }
    int32_t width, height;
    std::vector<uint16_t> units;
    CGlyphRasterizer r;
};

// The map that adds one to every id: each covering counts.
const uint8_t kCount[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15};

TEST(CoverageGrid, Layout) {
    EXPECT_EQ(GridUnit(5, 6, 10), 46u);
    EXPECT_EQ(GridShift(5), 8) << "bits 8..11";
    EXPECT_EQ(GridShift(4), 12);
    EXPECT_EQ(GridShift(7), 0);
    EXPECT_EQ(GridBytes(10, 3), 240u);
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(UniformWord(k), k * 0x11111111u);
    // A pixel covered by painter 3 reads as two words 0x33333333.
    Grid g(3, 2);
    g.Ids(3);
    g.Triangles({4, 4, 8, 4, 8, 8, 4, 8}, {0, 1, 2, 0, 2, 3});
    uint32_t words[2];
    std::memcpy(words, g.units.data() + 4 * (1 * 3 + 1), 8);
    EXPECT_EQ(words[0], 0x33333333u);
    EXPECT_EQ(words[1], 0x33333333u);
    CPainter painter;
    painter.AttachGrid(g.units.data(), 3, 2);
    EXPECT_EQ(painter.unitsPerRow, 12);
    EXPECT_EQ(painter.IdAt(5, 6), 3);
    EXPECT_EQ(painter.IdAt(3, 6), 0);
}

TEST(GlyphRasterizer, BeginGridClearsWidthTimesHeightHalfBytes) {
    std::vector<uint8_t> bytes(600, 0xAB);
    CGlyphRasterizer r;
    ASSERT_TRUE(r.BeginGrid(reinterpret_cast<uint16_t*>(bytes.data()), 0, 40, 24, 0));
    EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 480, 0), 480);
    EXPECT_EQ(std::count(bytes.begin() + 480, bytes.end(), 0xAB), 120);
    EXPECT_EQ(r.CurrentMatrix(), r.ModelView());
    EXPECT_EQ(r.FillRoutine(), -1) << "the mapping routine";
    EXPECT_FALSE(r.BeginGrid(nullptr, 0, 40, 24, 0));
    EXPECT_FALSE(r.BeginGrid(reinterpret_cast<uint16_t*>(bytes.data()), 0, 4 * 8193, 4, 0)) << "side cap";
    EXPECT_FALSE(r.BeginGrid(reinterpret_cast<uint16_t*>(bytes.data()), 0, 40, 0, 0));
}

TEST(GlyphRasterizer, ScanRuleAtSubSampleCentres) {
    Grid g(2, 2);
    g.Ids(7);
    g.Triangle(0, 0, 4, 0, 0, 4);
    const int32_t covered[4] = {3, 2, 1, 0};
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t col = 0; col < 8; ++col)
            EXPECT_EQ(g.Id(col, row), row < 4 && col < covered[row] ? 7 : 0) << col << "," << row;
}

TEST(GlyphRasterizer, SliversBelowTheCrossProductLimitDrawNothing) {
    Grid g(4, 1);
    g.Ids(5);
    g.Triangle(0, 0.5, 10, 0.5, 5, 0.504); // |w| = 0.04
    for (int32_t col = 0; col < 16; ++col) EXPECT_EQ(g.Id(col, 0), 0);
    g.Triangle(0, 0.5, 10, 0.5, 5, 0.506); // |w| = 0.06
    EXPECT_EQ(g.Id(5, 0), 5);
}

TEST(GlyphRasterizer, RandomTriangulationsCoverEachInsideSampleOnce) {
    std::mt19937 random(20240611);
    // Corners move by at most a fifth of a cell: every quad stays convex, so no two triangles overlap.
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    for (int run = 0; run < 6; ++run) {
        Grid g(12, 10);
        g.r.SetPainterIds(kCount);
        const double x0 = 3.3, y0 = 2.7, x1 = 41.9, y1 = 37.1;
        const int n = 5 + run;
        std::vector<double> xy;
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                double x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * j / n;
                if (i > 0 && i < n) x += jitter(random) * (x1 - x0) / n;
                if (j > 0 && j < n) y += jitter(random) * (y1 - y0) / n;
                xy.push_back(x);
                xy.push_back(y);
            }
        }
        std::vector<int32_t> indices;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const int32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                if (random() & 1)
                    indices.insert(indices.end(), {a, b, d, a, d, c});
                else
                    indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        }
        g.Triangles(xy, indices);
        for (int32_t row = 0; row < 40; ++row) {
            for (int32_t col = 0; col < 48; ++col) {
                const bool inside = col + 0.5 >= x0 && col + 0.5 < x1 && row + 0.5 >= y0 && row + 0.5 < y1;
                ASSERT_EQ(g.Id(col, row), inside ? 1 : 0) << "run " << run << " at " << col << "," << row;
            }
        }
    }
}

TEST(GlyphRasterizer, MapIsIndexedByTheOldId) {
    Grid g(4, 1);
    g.Ids(2);
    g.Triangles({0, 0, 8, 0, 8, 4, 0, 4}, {0, 1, 2, 0, 2, 3});
    g.Ids(3);
    g.Triangles({8, 0, 12, 0, 12, 4, 8, 4}, {0, 1, 2, 0, 2, 3});
    uint8_t ids[16];
    for (int k = 0; k < 16; ++k) ids[k] = uint8_t(k);
    ids[2] = 5;
    g.r.SetPainterIds(ids);
    EXPECT_EQ(g.r.FillRoutine(), -1);
    g.Triangles({0, 0, 16, 0, 16, 4, 0, 4}, {0, 1, 2, 0, 2, 3});
    for (int32_t col = 0; col < 16; ++col) EXPECT_EQ(g.Id(col, 1), col < 8 ? 5 : col < 12 ? 3 : 0) << col;
}

TEST(GlyphRasterizer, ConstantRoutineWritesWholeUnits) {
    Grid g(4, 1);
    g.Ids(9);
    g.Triangles({0, 0, 16, 0, 16, 1, 0, 1}, {0, 1, 2, 0, 2, 3});
    g.Ids(3);
    EXPECT_EQ(g.r.FillRoutine(), 3);
    g.Triangles({4, 0, 13, 0, 13, 1, 4, 1}, {0, 1, 2, 0, 2, 3}); // columns 4..12 of row 0
    EXPECT_EQ(g.units[0], 0x9999);
    EXPECT_EQ(g.units[4], 0x3333);
    EXPECT_EQ(g.units[8], 0x3333);
    EXPECT_EQ(g.units[12], 0x3999) << "column 12 by itself";
    // Sixteen 16s keep the routine in place.
    uint8_t sixteen[16];
    std::memset(sixteen, 16, 16);
    g.r.SetPainterIds(sixteen);
    EXPECT_EQ(g.r.FillRoutine(), 3);
    g.Triangles({12, 0, 16, 0, 16, 1, 12, 1}, {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(g.units[12], 0x3333);
}

// Draws into a fresh grid and answers its ids.
std::vector<int32_t> Coverage(const std::function<void(Grid&)>& draw) {
    Grid g(4, 4);
    g.r.SetPainterIds(kCount);
    draw(g);
    std::vector<int32_t> ids;
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t col = 0; col < 16; ++col) ids.push_back(g.Id(col, row));
    return ids;
}

TEST(GlyphRasterizer, StripsFillTheirQuads) {
    const double A[2] = {1, 1}, B[2] = {1, 7}, C[2] = {7, 1}, D[2] = {7, 7}, E[2] = {13, 1}, F[2] = {13, 7};
    auto tri = [](Grid& g, const double* p, const double* q, const double* s) {
        g.Triangle(p[0], p[1], q[0], q[1], s[0], s[1]);
    };
    EXPECT_EQ(Coverage([&](Grid& g) {
                  g.r.BeginStrip();
                  for (const double* v : {A, B, C, D, E, F}) g.r.StripVertex(v);
                  g.r.EndStrip();
              }),
              Coverage([&](Grid& g) {
                  tri(g, A, B, C);
                  tri(g, D, B, C);
                  tri(g, C, D, E);
                  tri(g, F, D, E);
              }));
    // With A = C only (D, B, C) is filled.
    EXPECT_EQ(Coverage([&](Grid& g) {
                  g.r.BeginStrip();
                  for (const double* v : {C, B, C, D}) g.r.StripVertex(v[0], v[1]);
              }),
              Coverage([&](Grid& g) { tri(g, D, B, C); }));
    // A single pair, or a pair and a half, draws nothing more.
    EXPECT_EQ(Coverage([&](Grid& g) {
                  g.r.BeginStrip();
                  for (const double* v : {A, B, C}) g.r.StripVertex(v);
                  g.r.EndStrip();
              }),
              Coverage([](Grid&) {}));
}

TEST(GlyphRasterizer, PerspectiveNarrowsTowardsTheCentre) {
    CGlyphRasterizer r;
    std::vector<uint16_t> units(100 * 100 / 4);
    ASSERT_TRUE(r.BeginGrid(units.data(), 0, 100, 100, 0));
    r.SetPerspective(20.0f, 0.0f);
    float x = 0.0f, y = 100.0f;
    r.DistortPoint(&x, &y);
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_FLOAT_EQ(y, 100.0f);
    x = 0.0f, y = 0.0f;
    r.DistortPoint(&x, &y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    r.SetPerspective(-20.0f, 0.0f);
    x = 0.0f, y = 0.0f;
    r.DistortPoint(&x, &y);
    EXPECT_FLOAT_EQ(x, 10.0f) << "a < 0 narrows the first row";
    r.SetPerspective(0.0f, 50.0f);
    x = 100.0f, y = 0.0f;
    r.DistortPoint(&x, &y);
    EXPECT_FLOAT_EQ(y, 25.0f);
}

TEST(GlyphRasterizer, MatrixModesAndOperations) {
    CGlyphRasterizer r;
    r.SetMatrixMode(kModelViewMode);
    EXPECT_EQ(r.CurrentMatrix(), r.ModelView());
    for (int32_t mode : {kProjectionMode, 0, 5890, -1}) {
        r.SetMatrixMode(mode);
        EXPECT_EQ(r.CurrentMatrix(), r.Projection()) << mode;
    }
    // Translate and Scale are products with their matrices; MultMatrix works in place.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-3, 3);
    double m[16];
    for (double& v : m) v = value(random);
    CGlyphRasterizer a, b;
    a.SetMatrixMode(kModelViewMode);
    b.SetMatrixMode(kModelViewMode);
    a.LoadIdentity();
    a.MultMatrix(m);
    b.LoadIdentity();
    b.MultMatrix(m);
    a.Translate(1.5, -2, 3);
    const double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5, -2, 3, 1};
    b.MultMatrix(t);
    a.Scale(2, -0.5, 4);
    const double s[16] = {2, 0, 0, 0, 0, -0.5, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    b.MultMatrix(s);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.ModelView()[i], b.ModelView()[i], 1e-12) << i;
    // (m × m)(r, c) = Σ m(r, k) m(k, c).
    CGlyphRasterizer sq;
    sq.SetMatrixMode(kModelViewMode);
    sq.LoadIdentity();
    sq.MultMatrix(m);
    sq.MultMatrix(m);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[4 * k + row] * m[4 * col + k];
            EXPECT_NEAR(sq.ModelView()[4 * col + row], sum, 1e-12);
        }
}

TEST(GlyphRasterizer, ProjectAgreesWithGluProject) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-2, 2);
    CGlyphRasterizer r;
    for (int run = 0; run < 50; ++run) {
        double mv[16], pr[16];
        for (int i = 0; i < 16; ++i) mv[i] = value(random), pr[i] = value(random);
        const GLint viewport[4] = {run, -run, 640 + run, 480 - run};
        const float fviewport[4] = {float(viewport[0]), float(viewport[1]), float(viewport[2]),
                                    float(viewport[3])};
        const double x = value(random), y = value(random), z = value(random);
        double ours[3] = {}, theirs[3] = {};
        ASSERT_EQ(r.Project(x, y, z, mv, pr, fviewport, &ours[0], &ours[1], &ours[2]), 1);
        ASSERT_EQ(gluProject(x, y, z, mv, pr, viewport, &theirs[0], &theirs[1], &theirs[2]), GL_TRUE);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(ours[k], theirs[k], 1e-9 * std::max(1.0, std::fabs(theirs[k])));
    }
    const double zero[16] = {};
    const float viewport[4] = {0, 0, 1, 1};
    double wx = 5, wy = 5, wz = 5;
    EXPECT_EQ(r.Project(1, 1, 1, zero, zero, viewport, &wx, &wy, &wz), 0);
    EXPECT_EQ(wx, 5.0) << "nothing written when w is 0";
}

TEST(GlyphRasterizer, TrianglesReachingOutsideAreClipped) {
    Grid g(4, 4);
    g.Ids(6);
    g.Triangle(-1000, -1000, 5000, -1000, -1000, 5000);
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t col = 0; col < 16; ++col) EXPECT_EQ(g.Id(col, row), 6);
    Grid h(4, 4);
    h.Ids(6);
    h.Triangle(-1e30, 2, 1e30, 2, 8, 1e30);
    h.Triangle(std::nan(""), 0, 4, 4, 0, 4);
    h.Triangle(HUGE_VAL, 0, 4, 4, 0, 4);
    h.Triangle(20, 20, 30, 20, 20, 30); // wholly outside
    EXPECT_EQ(h.Id(8, 1), 0);
    EXPECT_EQ(h.Id(8, 8), 6) << "the huge triangle still covers the grid below y = 2";
}

// The scan rule in its plain general form, sample by sample: vertices held at ±2^40 sub-samples, each
// edge's x in 128 bits from its upper vertex and held at ±2^62 at the first row drawn, spans clipped to
// the grid, the sixteen-entry id map applied to every covered sample. The rasteriser's faster rows must
// give the same grid byte for byte.
void ReferenceTriangle(std::vector<uint16_t>& units, int32_t pixels, int32_t rows, const uint8_t ids[16],
                       const float (&in)[3][2]) {
    constexpr float kLimit = 1099511627776.0f;
    float x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(in[k][0]) || !std::isfinite(in[k][1])) return;
        x[k] = std::clamp(in[k][0], -kLimit, kLimit);
        y[k] = std::clamp(in[k][1], -kLimit, kLimit);
    }
    int t, m, b;
    if (y[0] <= y[1]) {
        if (y[1] <= y[2])
            t = 0, m = 1, b = 2;
        else if (y[2] > y[0])
            t = 0, m = 2, b = 1;
        else
            t = 2, m = 0, b = 1;
    } else if (y[0] <= y[2]) {
        t = 1, m = 0, b = 2;
    } else if (y[2] <= y[1]) {
        t = 2, m = 1, b = 0;
    } else {
        t = 1, m = 2, b = 0;
    }
    const float lx = x[b] - x[t], ly = y[b] - y[t], ux = x[m] - x[t], uy = y[m] - y[t];
    const float dx = x[b] - x[m], dy = y[b] - y[m];
    const float w = float(uy * lx) - float(ux * ly);
    if (w > -0.05f && w < 0.05f) return;
    auto fixed = [](float v) { return int64_t(v * 2048.0f); };
    auto held = [&](float v) { return int64_t(std::clamp(v, -kLimit, kLimit)); };
    auto step = [&](float q) { return 2048.0f * q == 2048.0f * q ? held(2048.0f * q) : 0; };
    struct Line {
        __int128 x = 0;
        int64_t first = 0, step = 0;
    };
    // The edge from vertex a down to vertex c, x at its first row.
    auto line = [&](int a, float ex, float ey) {
        const int64_t yf = fixed(y[a] - 0.5f), row = (yf + 2047) & ~int64_t(2047);
        const float q = ex / ey;
        return Line{__int128(fixed(x[a] + 0.5f)) + held(float(row - yf) * q), row >> 11, step(q)};
    };
    const int64_t top = fixed(y[t] - 0.5f), mid = fixed(y[m] - 0.5f), bottom = fixed(y[b] - 0.5f);
    const int64_t r0 = (top + 2047) & ~int64_t(2047), r1 = (mid + 2047) & ~int64_t(2047);
    const int64_t nL = (bottom - r0 + 2047) >> 11, nU = (mid - r0 + 2047) >> 11,
                  nD = (bottom - r1 + 2047) >> 11;
    if (nL <= 0) return;
    const Line longEdge = line(t, lx, ly);
    const int32_t width = 4 * pixels;
    auto part = [&](int64_t from, int64_t count, const Line& l, const Line& r) {
        constexpr __int128 kHold = __int128(1) << 62;
        for (int64_t row = std::max<int64_t>(from, 0); row < std::min<int64_t>(from + count, rows); ++row) {
            const __int128 xl = std::clamp(l.x + __int128(row - l.first) * l.step, -kHold, kHold);
            const __int128 xr = std::clamp(r.x + __int128(row - r.first) * r.step, -kHold, kHold);
            const int64_t c0 = std::max<int64_t>(int64_t(xl - 1) >> 11, 0);
            const int64_t c1 = std::min<int64_t>(int64_t(xr - 1) >> 11, width);
            for (int64_t c = c0; c < c1; ++c) {
                uint16_t& unit = units[GridUnit(int32_t(c), int32_t(row), pixels)];
                const int32_t shift = GridShift(int32_t(c));
                unit = uint16_t((unit & ~(0xF << shift)) | (ids[(unit >> shift) & 0xF] << shift));
            }
        }
    };
    if (nU > 0) {
        const Line upper = line(t, ux, uy);
        w < 0.0f ? part(r0 >> 11, nU, longEdge, upper) : part(r0 >> 11, nU, upper, longEdge);
    }
    if (nD > 0) {
        const Line lower = line(m, dx, dy);
        w < 0.0f ? part(r1 >> 11, nD, longEdge, lower) : part(r1 >> 11, nD, lower, longEdge);
    }
}

// The general rule over the triangles of an indexed draw (vertices x, y as the tests' grids take them).
void ReferenceTriangles(std::vector<uint16_t>& units, int32_t pixels, int32_t rows, const uint8_t ids[16],
                        const std::vector<double>& xy, const std::vector<int32_t>& indices) {
    for (size_t k = 0; k < indices.size(); k += 3) {
        float v[3][2];
        for (int j = 0; j < 3; ++j)
            v[j][0] = float(xy[2 * size_t(indices[k + j])]),
            v[j][1] = float(xy[2 * size_t(indices[k + j]) + 1]);
        ReferenceTriangle(units, pixels, rows, ids, v);
    }
}

TEST(GlyphRasterizer, FastRowsMatchTheGeneralRuleOnRandomTriangles) {
    std::mt19937 random(20270101);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float kFar[] = {3.0e5f, 1.048e6f, 1.049e6f, 4.0e9f, 1.0e12f, 3.0e38f};
    uint8_t constantIds[16];
    std::memset(constantIds, 9, 16);
    for (int run = 0; run < 60; ++run) {
        const int32_t pixels = 3 + run % 7, rowsOfPixels = 2 + run % 5;
        Grid g(pixels, rowsOfPixels);
        std::vector<uint16_t> expected = g.units;
        const uint8_t* ids = run % 2 ? kCount : constantIds;
        g.r.SetPainterIds(ids);
        const float w = float(4 * pixels), h = float(4 * rowsOfPixels);
        // Clusters of four shared vertices, mostly small and near the grid; some far out, some on a
        // coarse lattice of sample centres (edges along sample columns and rows), a few not finite.
        std::vector<double> xy;
        for (int k = 0; k < 40; ++k) {
            const float cx = -0.25f * w + 1.5f * w * unit(random), cy = -0.25f * h + 1.5f * h * unit(random);
            const float spread = k % 5 == 0 ? w : 4.0f;
            for (int j = 0; j < 4; ++j) {
                float x = cx + spread * (unit(random) - 0.5f), y = cy + spread * (unit(random) - 0.5f);
                const uint32_t kind = random() % 16;
                if (kind == 0) x = (random() & 1 ? 1 : -1) * kFar[random() % 6];
                if (kind == 1) y = (random() & 1 ? 1 : -1) * kFar[random() % 6];
                if (kind >= 2 && kind <= 5)
                    x = 2.0f * std::floor(0.5f * x) + 0.5f, y = 2.0f * std::floor(0.5f * y) + 0.5f;
                if (kind == 6 && random() % 4 == 0) x = random() & 1 ? NAN : INFINITY;
                xy.push_back(x);
                xy.push_back(y);
            }
        }
        std::vector<int32_t> indices;
        auto add = [&](int32_t a, int32_t b, int32_t c) { indices.insert(indices.end(), {a, b, c}); };
        for (int k = 0; k < 40; ++k) {
            const int32_t a = 4 * k + int32_t(random() % 4), b = 4 * k + int32_t(random() % 4);
            add(a, b, 4 * k + int32_t(random() % 4));
            // Slivers beside it: a third vertex close to the line through the first two (from 10^-5 to
            // 10^-1 samples off), and a long one from a vertex of a cluster to one of the next.
            for (const int32_t far : {b, 4 * ((k + 1) % 40) + int32_t(random() % 4)}) {
                const double s = unit(random), off = std::pow(10.0, -1.0 - 4.0 * unit(random));
                for (int j = 0; j < 2; ++j)
                    xy.push_back(xy[2 * a + j] + s * (xy[2 * far + j] - xy[2 * a + j]) +
                                 off * (random() & 1 ? 1 : -1));
                add(a, far, int32_t(xy.size() / 2 - 1));
            }
        }
        // Then triangles the union's edges must count more than once or not at all: copies (an edge
        // bounding three or more triangles, on one side or both), a copy turned the other way round,
        // and triangles naming one vertex twice or three times.
        const size_t drawn = indices.size() / 3;
        for (int k = 0; k < 12; ++k) {
            const size_t t = 3 * (random() % drawn);
            const int32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
            add(a, b, c);
            if (k % 2) add(c, b, a);
            add(a, a, k % 3 ? b : a);
        }
        g.Triangles(xy, indices);
        ReferenceTriangles(expected, pixels, 4 * rowsOfPixels, ids, xy, indices);
        ASSERT_EQ(g.units, expected) << "run " << run;
        Grid numbered(pixels, rowsOfPixels);
        numbered.r.SetPainterIds(ids);
        numbered.NumberedTriangles(xy, indices);
        ASSERT_EQ(numbered.units, expected) << "run " << run;
    }
}

TEST(GlyphRasterizer, LongDrawsMatchTheGeneralRule) {
    // One draw of the constant routine with more triangles, and more edge rows, than the faster rows
    // take at once: a jittered lattice of 1,482 triangles, then 120 large ones across its vertices.
    std::mt19937 random(20270102);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    constexpr int32_t kPixels = 16, kRows = 512, kColumns = 20, kLines = 40;
    Grid g(kPixels, kRows);
    uint8_t ids[16];
    std::memset(ids, 6, 16);
    g.r.SetPainterIds(ids);
    std::vector<uint16_t> expected = g.units;
    std::vector<double> xy;
    for (int32_t j = 0; j < kLines; ++j) {
        for (int32_t i = 0; i < kColumns; ++i) {
            xy.push_back(-2.0 + 3.5 * (i + jitter(random)));
            xy.push_back(-10.0 + 53.0 * (j + jitter(random)));
        }
    }
    std::vector<int32_t> indices;
    for (int32_t j = 0; j + 1 < kLines; ++j) {
        for (int32_t i = 0; i + 1 < kColumns; ++i) {
            const int32_t a = j * kColumns + i, b = a + 1, c = a + kColumns, d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    }
    for (int k = 0; k < 120; ++k)
        for (int v = 0; v < 3; ++v) indices.push_back(int32_t(random() % (kColumns * kLines)));
    g.Triangles(xy, indices);
    ReferenceTriangles(expected, kPixels, 4 * kRows, ids, xy, indices);
    ASSERT_EQ(g.units, expected);
    // With the edges numbered, across the batches the draw is split into.
    Grid numbered(kPixels, kRows);
    numbered.r.SetPainterIds(ids);
    numbered.NumberedTriangles(xy, indices);
    ASSERT_EQ(numbered.units, expected);
}

TEST(GlyphRasterizer, PreparedVerticesMatchTheTransformOfEachTriangle) {
    // A turned, scaled and moved draw with an offset: the vertices prepared ahead (two or one at a
    // time) against each triangle drawn alone from vertices 10 apart, which takes every vertex through
    // the transform on its own. Counting ids and one constant id; some vertices far out.
    std::mt19937 random(20270104);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int32_t kPixels = 12;
    for (int run = 0; run < 8; ++run) {
        uint8_t constantIds[16];
        std::memset(constantIds, 5, 16);
        const uint8_t* ids = run % 2 ? kCount : constantIds;
        const double angle = 6.28 * unit(random), size = 0.6 + unit(random);
        const double turn[16] = {size * std::cos(angle),
                                 size * std::sin(angle),
                                 0,
                                 0,
                                 -size * std::sin(angle),
                                 size * std::cos(angle),
                                 0,
                                 0,
                                 0,
                                 0,
                                 1,
                                 0,
                                 0.3 * unit(random),
                                 0.2,
                                 0,
                                 1};
        const double ortho[16] = {2.0 / 48, 0, 0, 0, 0, 2.0 / 48, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        auto setUp = [&](Grid& g) {
            g.r.SetViewport(0.0f, 0.0f, 48.0f, 48.0f);
            g.r.SetMatrixMode(kProjectionMode);
            g.r.MultMatrix(ortho);
            g.r.SetMatrixMode(kModelViewMode);
            g.r.Translate(24.0, 24.0, 0.0);
            g.r.MultMatrix(turn);
            g.r.SetPainterIds(ids);
        };
        std::vector<double> xy;
        for (int k = 0; k < 61; ++k) {
            const bool far = random() % 20 == 0;
            xy.push_back(far ? 3.0e6 : 40.0 * (unit(random) - 0.5));
            xy.push_back(40.0 * (unit(random) - 0.5));
        }
        std::vector<int32_t> indices;
        for (int t = 0; t < 60; ++t)
            for (int j = 0; j < 3; ++j) indices.push_back(int32_t(random() % 61));
        const double dx = 4.0 * (unit(random) - 0.5), dy = 4.0 * (unit(random) - 0.5);
        Grid whole(kPixels, kPixels), alone(kPixels, kPixels);
        setUp(whole);
        setUp(alone);
        whole.r.SetVertexArray(2, 0, 16, xy.data());
        whole.r.DrawTrianglesOffset(0, int32_t(indices.size()), 0, indices.data(), dx, dy);
        for (size_t t = 0; t < indices.size(); t += 3) {
            std::vector<double> apart(42, 0.0);
            for (int j = 0; j < 3; ++j) {
                apart[size_t(20 * j)] = xy[2 * size_t(indices[t + size_t(j)])];
                apart[size_t(20 * j) + 1] = xy[2 * size_t(indices[t + size_t(j)]) + 1];
            }
            const int32_t spread[3] = {0, 10, 20};
            alone.r.SetVertexArray(2, 0, 16, apart.data());
            alone.r.DrawTrianglesOffset(0, 3, 0, spread, dx, dy);
        }
        ASSERT_EQ(whole.units, alone.units) << "run " << run;
    }
}

TEST(TriangleEdges, OneNumberForEachPairOfIndicesInEitherDirection) {
    // Two triangles sharing 1-2 (opposite ways), a copy of the first, one naming 3 twice.
    const int32_t indices[] = {0, 1, 2, 2, 1, 3, 0, 1, 2, 3, 3, 4};
    const TriangleEdges edges = FindTriangleEdges(indices, 4);
    ASSERT_EQ(edges.numbers.size(), 12u);
    // Pairs: {0,1} {1,2} {0,2} {1,3} {2,3} {3,3} {3,4}.
    EXPECT_EQ(edges.count, 7);
    for (size_t a = 0; a < 12; ++a) {
        ASSERT_GE(edges.numbers[a], 0);
        ASSERT_LT(edges.numbers[a], edges.count);
        for (size_t b = 0; b < 12; ++b) {
            auto pair = [&](size_t e) {
                const int32_t p = indices[e], q = indices[e - e % 3 + (e + 1) % 3];
                return std::pair(std::min(p, q), std::max(p, q));
            };
            EXPECT_EQ(edges.numbers[a] == edges.numbers[b], pair(a) == pair(b)) << a << " " << b;
        }
    }
    EXPECT_EQ(FindTriangleEdges(indices, 0).count, 0);
}

TEST(GlyphRasterizer, LayeredConstantDrawsMatchTheGeneralRule) {
    // Draws of different constant ids over each other, so that units shared with an earlier draw keep
    // its nibbles: combs of narrow triangles (rows crossed by many edges), overlapping large triangles
    // (rows counted in full) and triangles past the last column and row, on grids whose tile rows have
    // an even and an odd number of tiles.
    std::mt19937 random(20270104);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const int32_t pixels : {40, 9, 5}) {
        const int32_t rowsOfPixels = 12, w = 4 * pixels, h = 4 * rowsOfPixels;
        Grid g(pixels, rowsOfPixels);
        std::vector<uint16_t> expected = g.units;
        for (int draw = 0; draw < 6; ++draw) {
            uint8_t ids[16];
            std::memset(ids, 2 + draw, 16);
            g.r.SetPainterIds(ids);
            std::vector<double> xy;
            std::vector<int32_t> indices;
            auto triangle = [&](double ax, double ay, double bx, double by, double cx, double cy) {
                const int32_t first = int32_t(xy.size() / 2);
                xy.insert(xy.end(), {ax, ay, bx, by, cx, cy});
                indices.insert(indices.end(), {first, first + 1, first + 2});
            };
            const double top = h * unit(random), bottom = top + h * unit(random);
            for (double x = -3.0 + 4.0 * unit(random); x < w + 3.0; x += 1.5 + 3.0 * unit(random))
                triangle(x, top, x + 1.0 + unit(random), top + 0.3, x + 2.0 * unit(random) - 1.0, bottom);
            for (int k = 0; k < 3; ++k)
                triangle(w * (1.2 * unit(random) - 0.1), h * (1.2 * unit(random) - 0.1),
                         w * (1.2 * unit(random) - 0.1), h * (1.2 * unit(random) - 0.1),
                         w * (1.2 * unit(random) - 0.1), h * (1.2 * unit(random) - 0.1));
            g.Triangles(xy, indices);
            ReferenceTriangles(expected, pixels, h, ids, xy, indices);
            ASSERT_EQ(g.units, expected) << pixels << " pixels, draw " << draw;
        }
    }
}

TEST(GlyphRasterizer, NumberedDrawsMatchTheGeneralRule) {
    // Numbered constant draws taken as one batch, and those too large for it: edges without rows
    // (sides along a row, triangles within one row, a vertex named twice), triangles copied, turned
    // round or too thin to draw, edges that only such triangles have, vertices not finite or far out;
    // then draws whose rows pass the budget of one batch, and one with more triangles than it takes.
    std::mt19937 random(20270105);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    uint8_t ids[16];
    std::memset(ids, 11, 16);
    struct Case {
        int32_t pixels, rowsOfPixels, clusters, tall, lattice;
    };
    const Case cases[] = {
        {6, 5, 9, 0, 0}, {9, 7, 22, 0, 0}, {12, 9, 37, 0, 0}, {8, 512, 6, 40, 0}, {10, 40, 0, 0, 34},
    };
    for (const Case& c : cases) {
        const double w = 4.0 * c.pixels, h = 4.0 * c.rowsOfPixels;
        std::vector<double> xy;
        std::vector<int32_t> indices;
        auto vertex = [&](double x, double y) {
            xy.insert(xy.end(), {x, y});
            return int32_t(xy.size() / 2 - 1);
        };
        auto add = [&](int32_t a, int32_t b, int32_t d) { indices.insert(indices.end(), {a, b, d}); };
        for (int32_t k = 0; k < c.clusters; ++k) {
            // Vertices on two rows of sample centres (the upper one exactly on its centres or a little
            // below), one between the rows, one a little below the lower row, one a little below the
            // upper row's vertices (a triangle without rows where they lie off the centres).
            const double x = -4.0 + (w + 8.0) * unit(random), y = std::floor(-2.0 + (h + 4.0) * unit(random));
            const double off = k % 3 == 0 ? 0.0 : 0.25 * unit(random);
            const int32_t a = vertex(x, y + 0.5 + off), b = vertex(x + 3.0 * unit(random), y + 0.5 + off),
                          d = vertex(x - 2.0 * unit(random), y + 3.5), e = vertex(x + 2.5, y + 3.5),
                          f = vertex(x + 1.0, y + 1.5 + unit(random)),
                          g = vertex(x + 4.0, y + 3.5 + 0.3 * unit(random));
            add(a, b, f);
            add(f, b, e);
            add(f, e, d);
            add(a, f, d);
            add(d, e, g); // one row at most
            add(a, b, vertex(x + 1.0, y + 0.7 + off));
            add(b, e, b);                                       // a vertex named twice
            add(a, b, f);                                       // a copy
            add(e, b, f);                                       // turned round
            add(a, vertex(x + 5.0, y + 0.5 + off + 1.0e-6), b); // too thin: its edges have no rows
            if (k % 4 == 1) add(a, vertex(k % 8 == 1 ? NAN : 3.0e6, y), e);
        }
        for (int32_t k = 0; k < c.tall; ++k) {
            const double x = w * unit(random);
            add(vertex(x, -3.0), vertex(x + 2.0 + 6.0 * unit(random), h + 3.0),
                vertex(x - 4.0 * unit(random), h * unit(random)));
        }
        if (c.lattice > 0) {
            const int32_t first = int32_t(xy.size() / 2);
            for (int32_t j = 0; j <= c.lattice; ++j)
                for (int32_t i = 0; i <= c.lattice; ++i)
                    vertex(-2.0 + (w + 4.0) * (i + 0.3 * unit(random)) / c.lattice,
                           -2.0 + (h + 4.0) * j / c.lattice);
            for (int32_t j = 0; j < c.lattice; ++j) {
                for (int32_t i = 0; i < c.lattice; ++i) {
                    const int32_t a = first + j * (c.lattice + 1) + i, b = a + 1, d = a + c.lattice + 1;
                    add(a, b, d);
                    add(b, d + 1, d);
                }
            }
        }
        Grid g(c.pixels, c.rowsOfPixels);
        std::vector<uint16_t> expected = g.units;
        ReferenceTriangles(expected, c.pixels, 4 * c.rowsOfPixels, ids, xy, indices);
        g.r.SetPainterIds(ids);
        g.NumberedTriangles(xy, indices);
        ASSERT_EQ(g.units, expected) << c.pixels << " × " << c.rowsOfPixels << " pixels, "
                                     << indices.size() / 3 << " triangles";
    }
}

} // namespace

TEST(GlyphRasterizer, FarSliversMatchTheGeneralRule) {
    // Slivers across the grid between vertices up to 4 × 10^5 samples out: their float cross products pass
    // the limit while the products' rounding may put the edges leaving a vertex, or meeting at one, in
    // either order, so that their fixed-point columns cross in rows within the grid. Each sliver has a
    // neighbour on its long edge (which cancels), and a fan of slivers shares one far vertex.
    std::mt19937 random(20270103);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    uint8_t ids[16];
    std::memset(ids, 7, 16);
    for (int run = 0; run < 40; ++run) {
        Grid g(8, 8);
        g.r.SetPainterIds(ids);
        std::vector<uint16_t> expected = g.units;
        std::vector<double> xy;
        std::vector<int32_t> indices;
        auto vertex = [&](double x, double y) {
            xy.insert(xy.end(), {x, y});
            return int32_t(xy.size() / 2 - 1);
        };
        for (int k = 0; k < 30; ++k) {
            // A line through a point of the grid, its ends far out on either side.
            const double px = 32.0 * unit(random), py = 32.0 * unit(random), angle = 3.14159 * unit(random);
            const double dx = std::cos(angle), dy = std::sin(angle);
            const double far = std::pow(10.0, 3.0 + 2.5 * unit(random)), back = far * (0.2 + unit(random));
            const int32_t a = vertex(px - back * dx, py - back * dy),
                          b = vertex(px + far * dx, py + far * dy);
            for (int side : {1, -1}) {
                const double s = unit(random) * 1.4 - 0.2,
                             off = side * std::pow(10.0, -4.0 + 4.0 * unit(random));
                const double cx = px - back * dx + s * (far + back) * dx - off * dy;
                const double cy = py - back * dy + s * (far + back) * dy + off * dx;
                const int32_t c = vertex(cx, cy);
                if (side > 0)
                    indices.insert(indices.end(), {a, b, c});
                else
                    indices.insert(indices.end(), {b, a, c});
                indices.insert(indices.end(), {a, c, vertex(cx + 0.01 * dy, cy - 0.01 * dx)});
            }
        }
        g.Triangles(xy, indices);
        ReferenceTriangles(expected, 8, 32, ids, xy, indices);
        ASSERT_EQ(g.units, expected) << "run " << run;
        Grid numbered(8, 8);
        numbered.r.SetPainterIds(ids);
        numbered.NumberedTriangles(xy, indices);
        ASSERT_EQ(numbered.units, expected) << "run " << run;
    }
}
