// Polygon mapping: the entry's dispatch, which pixels a polygon covers, the filter and kernel the
// scale and formats choose, the span arguments handed to the kernels (seen through recording kernels
// put into the working tables), fields, and what bad input draws: nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "video/bitmap/Kernels.h"
#include "video/bitmap/PolygonMap.h"
#include "video/bitmap/Zephrel.h"
#include "video/bitmap/tests/BitmapFrames.h"
#include "video/bitmap/tests/BitmapLevels.h"

namespace {

using bitmap_test::Bytes;
using bitmap_test::Create;
using bitmap_test::Image;
using bitmap_test::Weight16;

struct Call {
    int set, slot;
    zephrel::SpanArgs args;
};
std::vector<Call> g_calls;

template <int Set, int Slot> void Record(const zephrel::SpanArgs& args) {
    g_calls.push_back({Set, Slot, args});
}
template <int Set, size_t... Slots> void InstallSet(std::index_sequence<Slots...>) {
    (zephrel::set_span_kernel(Set, int(Slots), &Record<Set, int(Slots)>), ...);
}
template <size_t... Sets> void InstallAll(std::index_sequence<Sets...>) {
    (InstallSet<int(Sets)>(std::make_index_sequence<zephrel::kSpanSlotCount>{}), ...);
}

class BitmapPolygon : public BitmapLevels {
protected:
    void SetUp() override {
        InstallAll(std::make_index_sequence<zephrel::kSpanSetCount>{});
        g_calls.clear();
    }
};

// An axis-aligned quad from (x0, y0) to (x1, y1) mapped 1:1 from the source at (u0, v0).
std::vector<map_vertex> Quad(float x0, float y0, float x1, float y1, float scale = 1, float u0 = 0,
                             float v0 = 0) {
    return {{u0, v0, 1, x0, y0},
            {u0 + (x1 - x0) * scale, v0, 1, x1, y0},
            {u0 + (x1 - x0) * scale, v0 + (y1 - y0) * scale, 1, x1, y1},
            {u0, v0 + (y1 - y0) * scale, 1, x0, y1}};
}

uintptr_t Arg(const Image& image) {
    return reinterpret_cast<uintptr_t>(image.get());
}

void Map(const Image& dst, const Image& weight, const Image& src, std::vector<map_vertex> vertices,
         int32_t flags = 0, bmp_image* depth = nullptr) {
    bmp_map_polygon(dst.get(), weight.get(), depth, Arg(src), 0, vertices.data(), int32_t(vertices.size()),
                    flags);
}

// The covered pixels of a weight plane, as (x, y) pairs of non-zero weight.
std::set<std::pair<int32_t, int32_t>> Covered(const Image& weight) {
    std::set<std::pair<int32_t, int32_t>> covered;
    for (int32_t y = 0; y < weight->height; ++y)
        for (int32_t x = 0; x < weight->width; ++x) {
            const int32_t value =
                weight->format == 7 ? weight->pixels[y * weight->stride + x] : Weight16(weight.get(), x, y);
            if (value != 0) covered.insert({x, y});
        }
    return covered;
}
std::set<std::pair<int32_t, int32_t>> Block(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::set<std::pair<int32_t, int32_t>> block;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) block.insert({x, y});
    return block;
}

TEST_F(BitmapPolygon, VertexIsTwentyBytes) {
    EXPECT_EQ(sizeof(map_vertex), 20u);
    EXPECT_EQ(offsetof(map_vertex, x), 12u);
    EXPECT_EQ(sizeof(zephrel::SpanArgs::extra), sizeof(void*));
}

TEST_F(BitmapPolygon, SquaresCoverThePixelsWhoseCentreTheyHold) {
    struct Row {
        float shift;
        int32_t first;
    } rows[] = {{0, 10}, {0.5f, 10}, {0.6f, 11}};
    for (const Row& row : rows) {
        const Image src = Create(32, 32, 1), dst = Create(32, 32, 1), weight = Create(32, 32, 2);
        Map(dst, weight, src, Quad(10 + row.shift, 10 + row.shift, 20 + row.shift, 20 + row.shift));
        EXPECT_EQ(Covered(weight), Block(row.first, row.first, row.first + 9, row.first + 9)) << row.shift;
        EXPECT_EQ(Weight16(weight.get(), row.first, row.first), 0x1000);
        ASSERT_EQ(g_calls.size(), 10u);
        EXPECT_EQ(g_calls[0].args.x_first, row.first);
        EXPECT_EQ(g_calls[0].args.x_last, row.first + 9);
        EXPECT_EQ(g_calls[0].args.dst_row, dst->pixels + row.first * dst->stride);
        g_calls.clear();
    }
}

TEST_F(BitmapPolygon, ShapesAndTheOddEvenRule) {
    // A triangle with a horizontal top edge.
    const Image src = Create(16, 16, 1), dst = Create(16, 16, 1);
    Image weight = Create(16, 16, 2);
    Map(dst, weight, src, {{0, 0, 1, 2, 2}, {10, 0, 1, 12, 2}, {5, 10, 1, 7, 12}});
    std::set<std::pair<int32_t, int32_t>> triangle;
    for (int32_t y = 2; y < 12; ++y) {
        const double yc = y + 0.5, half = (12 - yc) / 2;
        for (int32_t x = 0; x < 16; ++x)
            if (x + 0.5 >= 7 - half && x + 0.5 < 7 + half) triangle.insert({x, y});
    }
    EXPECT_EQ(Covered(weight), triangle);
    // Each row's span follows the edges: its first and last pixel are the row's covered ones (row 11,
    // whose centre meets the triangle only 0.5 wide and between pixel centres, has none).
    ASSERT_EQ(g_calls.size(), 9u);
    for (const Call& call : g_calls) {
        const int32_t y = int32_t((call.args.dst_row - dst->pixels) / dst->stride);
        int32_t first = 16, last = -1;
        for (const auto& [x, row] : triangle)
            if (row == y) first = std::min(first, x), last = std::max(last, x);
        EXPECT_EQ(call.args.x_first, first) << y;
        EXPECT_EQ(call.args.x_last, last) << y;
    }
    // A nine-pointed star: nine vertices, closed from the last back to the first, crossing itself;
    // pixel centres are inside by the odd-even rule.
    std::vector<map_vertex> star;
    for (int i = 0; i < 9; ++i) {
        const double a = 2 * 3.14159265358979 * (4 * i) / 9;
        star.push_back({0, 0, 1, float(20 + 17 * std::cos(a)), float(20 + 17 * std::sin(a))});
    }
    for (int i = 0; i < 9; ++i) star[size_t(i)].u = star[size_t(i)].x, star[size_t(i)].v = star[size_t(i)].y;
    const Image big = Create(40, 40, 1), bigSrc = Create(40, 40, 1);
    weight = Create(40, 40, 2);
    Map(big, weight, bigSrc, star);
    std::set<std::pair<int32_t, int32_t>> inside;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            bool in = false;
            for (int i = 0, j = 8; i < 9; j = i++) {
                const double xi = star[size_t(i)].x, yi = star[size_t(i)].y, xj = star[size_t(j)].x,
                             yj = star[size_t(j)].y;
                if ((yi > y + 0.5) != (yj > y + 0.5) && x + 0.5 < (xj - xi) * (y + 0.5 - yi) / (yj - yi) + xi)
                    in = !in;
            }
            if (in) inside.insert({x, y});
        }
    const auto covered = Covered(weight);
    // Edge pixels whose centre lies within 1/4096 of an edge may go either way.
    size_t differing = 0;
    for (const auto& pixel : inside) differing += covered.count(pixel) == 0;
    for (const auto& pixel : covered) differing += inside.count(pixel) == 0;
    EXPECT_LE(differing, 2u);
    EXPECT_GT(inside.size(), 150u);
    EXPECT_EQ(covered.count({20, 20}), 0u); // the star's centre is covered twice
}

TEST_F(BitmapPolygon, NothingBeyondTheCoveredPixels) {
    const Image src = Create(32, 32, 1), dst = Create(32, 32, 1), weight = Create(32, 32, 7);
    std::fill(dst->pixels, dst->pixels + 32 * dst->stride, 0x33);
    const std::vector<uint8_t> before = Bytes(dst);
    Map(dst, weight, src, Quad(10, 10, 20, 20));
    EXPECT_EQ(Bytes(dst), before); // the recording kernels draw nothing
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < weight->stride; ++x)
            EXPECT_EQ(weight->pixels[y * weight->stride + x],
                      x >= 10 && x < 20 && y >= 10 && y < 20 ? 0x80 : 0)
                << x << "," << y;
    const auto none = Quad(10, 10, 20, 20);
    bmp_map_polygon(dst.get(), weight.get(), nullptr, Arg(src), 0, const_cast<map_vertex*>(none.data()), 0,
                    0);
    EXPECT_EQ(g_calls.size(), 10u);
}

TEST_F(BitmapPolygon, EntryDispatch) {
    const Image src = Create(32, 32, 1), dst = Create(32, 32, 1), weight = Create(32, 32, 2);
    auto quad = Quad(2, 2, 6, 6);
    // No destination: argument 2 is drawn, and there is no weight plane.
    bmp_map_polygon(nullptr, dst.get(), nullptr, Arg(src), 0, quad.data(), 4, 0);
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[0].args.dst_row, dst->pixels + 2 * dst->stride);
    // Argument 4 null: argument 5 is the source.
    g_calls.clear();
    bmp_map_polygon(dst.get(), weight.get(), nullptr, 0, Arg(src), quad.data(), 4, 0);
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[0].args.src_base, src->pixels);
    // The flat-fill flag alone changes nothing.
    std::vector<Call> plain;
    for (const int32_t flags : {0, zephrel::MAP_FLAT_FILL}) {
        g_calls.clear();
        bmp_map_polygon(dst.get(), weight.get(), nullptr, Arg(src), 0, quad.data(), 4, flags);
        if (flags == 0) {
            plain = g_calls;
            continue;
        }
        ASSERT_EQ(g_calls.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(g_calls[i].set, plain[i].set);
            EXPECT_EQ(g_calls[i].args.u_start, plain[i].args.u_start);
            EXPECT_EQ(g_calls[i].args.dst_row, plain[i].args.dst_row);
        }
    }
    // An 8-bit mask in argument 5 with the colour flag: perspective kernels of set 9 (32-bit
    // destination) or 8 (YUY2) with the colour of argument 4.
    const Image mask = Create(32, 32, 7), yuy2 = Create(32, 32, 0);
    for (const auto& [destination, set] : {std::pair{dst.get(), 9}, std::pair{yuy2.get(), 8}}) {
        g_calls.clear();
        bmp_map_polygon(destination, nullptr, nullptr, 0x00C0FFEE, Arg(mask), quad.data(), 4,
                        zephrel::MAP_COLOR_ARG);
        ASSERT_EQ(g_calls.size(), 4u);
        EXPECT_EQ(g_calls[0].set, set);
        EXPECT_EQ(g_calls[0].args.extra, 0x00C0FFEEu);
    }
}

TEST_F(BitmapPolygon, FilterChoiceFollowsTheScale) {
    const Image src = Create(64, 64, 1), dst = Create(64, 64, 1);
    Map(dst, Image(), src, Quad(4, 4, 20, 20));
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[0].slot, 1);
    EXPECT_EQ(g_calls[0].args.u_max, float(63 * 65536 - 0x10));
    EXPECT_EQ(g_calls[0].args.v_max, float(63 * 65536 - 0x10));
    // Contract A: the offsets are in the starts; the centre of pixel 4 maps to source 0.5, less the
    // half pixel that centres the footprint: the footprint of pixel x starts at source column x - 4.
    EXPECT_EQ(g_calls[0].args.u_start + 4 * g_calls[0].args.du, 0.0f);
    EXPECT_EQ(g_calls[0].args.u_start + 10 * g_calls[0].args.du, 6 * 65536.0f);
    EXPECT_EQ(g_calls[0].args.u_off, -32768.0f);
    EXPECT_EQ(g_calls[0].args.v_off, -32768.0f);
    g_calls.clear();
    Map(dst, Image(), src, Quad(4, 4, 20, 20, 3));
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[0].slot, 19);
    g_calls.clear();
    Map(dst, Image(), src, Quad(4, 4, 20, 20, 3), zephrel::MAP_NEAREST);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[0].slot, 0);
    EXPECT_EQ(g_calls[0].args.u_max, float(63 * 65536));
}

TEST_F(BitmapPolygon, FilterClassThresholdsAreStrict) {
    // Ratios across (H) and down (V) at and just below each class boundary.
    struct Row {
        float across, down;
        int32_t slot;
    } rows[] = {
        {1.0f, 1.004f, 1}, {1.0f, 1.005f, 6}, {1.0f, 1.339f, 6}, {1.0f, 1.34f, 11}, {1.0f, 2.679f, 11},
        {1.0f, 2.68f, 16}, {1.339f, 1.0f, 1}, {1.34f, 1.0f, 2},  {2.009f, 1.0f, 2}, {2.01f, 1.0f, 3},
        {2.679f, 1.0f, 3}, {2.68f, 1.0f, 4},  {5.359f, 1.0f, 4}, {5.36f, 1.0f, 5},  {8.0f, 4.0f, 20},
    };
    const Image src = Create(1200, 1200, 1), dst = Create(200, 200, 1);
    for (const Row& row : rows) {
        g_calls.clear();
        // A rectangle 100 pixels across and down, its source 100 x across by 100 x down: the longest
        // edge is the first one, which runs along x in both.
        std::vector<map_vertex> quad{{0, 0, 1, 10, 10},
                                     {100 * row.across, 0, 1, 110, 10},
                                     {100 * row.across, 100 * row.down, 1, 110, 110},
                                     {0, 100 * row.down, 1, 10, 110}};
        bmp_map_polygon(dst.get(), nullptr, nullptr, Arg(src), 0, quad.data(), 4, 0);
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(g_calls[0].slot, row.slot) << row.across << " x " << row.down;
    }
    // All source positions alike: no direction, ranges not a number, class 0.
    g_calls.clear();
    std::vector<map_vertex> flat{
        {5, 5, 1, 10, 10}, {5, 5, 1, 110, 10}, {5, 5, 1, 110, 110}, {5, 5, 1, 10, 110}};
    bmp_map_polygon(dst.get(), nullptr, nullptr, Arg(src), 0, flat.data(), 4, 0);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[0].slot, 1);
}

TEST_F(BitmapPolygon, EarlierLongestEdgeWinsATie) {
    // A square of side 100 whose source is sheared: all four edges are equally long, but they turn
    // the source differently. The first edge (from the last vertex to the first: destination down
    // (0, -100), source (-50, -100)) rotates it by atan(1/2): across 0.894 (class 0), down 1.565
    // (class 2), slot 11. The second (source along x, no turn) would give 1.5 across (class 1) and 1
    // down, slot 2.
    const Image src = Create(600, 600, 1), dst = Create(200, 200, 1);
    std::vector<map_vertex> quad{
        {0, 0, 1, 10, 10}, {100, 0, 1, 110, 10}, {150, 100, 1, 110, 110}, {50, 100, 1, 10, 110}};
    bmp_map_polygon(dst.get(), nullptr, nullptr, Arg(src), 0, quad.data(), 4, 0);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[0].slot, 11);
}

TEST_F(BitmapPolygon, KernelChoiceFollowsFormatsAndWeights) {
    struct Row {
        const char* what;
        int32_t format;
        bool changeW, depth;
        int set;
    } rows[] = {
        {"YUY2, equal w", 0, false, false, 0},        {"YUY2, one w changed", 0, true, false, 1},
        {"YUY2 with depth", 0, false, true, 6},       {"32-bit, equal w", 1, false, false, 2},
        {"32-bit, one w changed", 1, true, false, 3}, {"32-bit with depth", 1, true, true, 7},
        {"weights, equal w", 2, false, false, 4},     {"weights, one w changed", 2, true, false, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g_calls.clear();
        const Image src = Create(32, 32, row.format), dst = Create(32, 32, row.format),
                    depth = Create(32, 32, 3);
        auto quad = Quad(2, 2, 12, 12);
        if (row.changeW) quad[2].w = 1.0001f;
        bmp_map_polygon(dst.get(), nullptr, row.depth ? depth.get() : nullptr, Arg(src), 0, quad.data(), 4,
                        0);
        ASSERT_EQ(g_calls.size(), 10u);
        EXPECT_EQ(g_calls[0].set, row.set);
        if (row.depth) {
            EXPECT_EQ(g_calls[3].args.extra, reinterpret_cast<uintptr_t>(depth->pixels + 5 * depth->stride));
        }
    }
    // A weight-plane source draws only into a weight-plane destination.
    g_calls.clear();
    const Image weights = Create(32, 32, 2), colour = Create(32, 32, 1);
    auto quad = Quad(2, 2, 12, 12);
    bmp_map_polygon(colour.get(), nullptr, nullptr, Arg(weights), 0, quad.data(), 4, 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(BitmapPolygon, SpanArgumentsOfAPerspectiveQuad) {
    // A quad whose right side is twice as deep: the kernel's W, U / W and V / W at each pixel
    // centre equal the perspective interpolation of the vertices, back to pixel 0.
    const Image src = Create(64, 64, 1), dst = Create(64, 64, 1);
    std::vector<map_vertex> quad{
        {0, 0, 1.0f, 8, 8}, {32, 0, 0.5f, 40, 8}, {32, 32, 0.5f, 40, 40}, {0, 32, 1.0f, 8, 40}};
    bmp_map_polygon(dst.get(), nullptr, nullptr, Arg(src), 0, quad.data(), 4, zephrel::MAP_NEAREST);
    ASSERT_EQ(g_calls.size(), 32u);
    for (const Call& call : g_calls) {
        EXPECT_EQ(call.set, 3);
        EXPECT_EQ(call.args.x_first, 8);
        EXPECT_EQ(call.args.x_last, 39);
        for (const int32_t x : {call.args.x_first, 20, call.args.x_last}) {
            // Across the quad w falls linearly from 1 to 0.5; u / w and w interpolate linearly in x.
            const double t = (x + 0.5 - 8) / 32, w = 1 - 0.5 * t, u = 32 * (0.5 * t) / w;
            const double kernelW = call.args.w_start + x * call.args.dw;
            EXPECT_NEAR(kernelW, w, 1e-5) << x;
            EXPECT_NEAR((call.args.u_start + x * call.args.du) / kernelW + call.args.u_off, u * 65536, 8)
                << x;
        }
    }
}

TEST_F(BitmapPolygon, FieldsDrawOneParityAndReadOneField) {
    const Image src = Create(32, 32, 1), dst = Create(32, 32, 1), weight = Create(32, 32, 2);
    std::fill(dst->pixels, dst->pixels + 32 * dst->stride, 0x44);
    const std::vector<uint8_t> before = Bytes(dst);
    Map(dst, weight, src, Quad(2, 2, 12, 12), zephrel::MAP_FIELD_ONLY | zephrel::MAP_ODD_FIELD);
    ASSERT_EQ(g_calls.size(), 5u);
    for (const Call& call : g_calls) EXPECT_EQ((call.args.dst_row - dst->pixels) / dst->stride % 2, 1);
    for (int32_t y = 0; y < 32; y += 2) {
        for (int32_t i = 0; i < weight->stride; ++i) EXPECT_EQ(weight->pixels[y * weight->stride + i], 0);
        for (int32_t i = 0; i < dst->stride; ++i)
            EXPECT_EQ(dst->pixels[y * dst->stride + i], before[size_t(y * dst->stride + i)]);
    }
    // An interlaced source: its odd field from its second row, every second row, v halved.
    const Image field(bmp_create(32, 32, 1, 3 | 4));
    for (const int32_t odd : {0, 1}) {
        g_calls.clear();
        Map(dst, Image(), field, Quad(2, 2, 12, 12), odd | zephrel::MAP_NEAREST);
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(g_calls[0].args.src_base, field->pixels + odd * field->stride);
        EXPECT_EQ(g_calls[0].args.src_step, 2 * field->stride);
        EXPECT_EQ(g_calls[0].args.v_max, float(15 * 65536));
        EXPECT_EQ(g_calls[0].args.u_off, 0.0f);
        EXPECT_EQ(g_calls[0].args.v_off, odd != 0 ? -16384.0f : 16384.0f);
        // Contract A: the field term is in the start. Row 2's centre lies half a frame row into the
        // quad: a quarter of a field row, moved by a quarter toward the field's own rows.
        EXPECT_EQ(g_calls[0].args.v_start, (0.5f * 0.5f) * 65536 + (odd != 0 ? -16384.0f : 16384.0f)) << odd;
    }
}

TEST_F(BitmapPolygon, SmoothedBandsGoThroughTheTemporaryRow) {
    // A square from x 10.5 to 20.5: every row is whole, its left band pixel 10 and right band pixel 20
    // rendered away from the destination and blended in, its interior 11 to 19 drawn straight.
    const Image src = Create(64, 64, 1), dst = Create(32, 32, 1), weight = Create(32, 32, 2);
    Map(dst, weight, src, Quad(10.5f, 4, 20.5f, 10), zephrel::MAP_ANTIALIAS);
    ASSERT_EQ(g_calls.size(), 18u);
    int32_t row = 4;
    for (size_t i = 0; i < g_calls.size(); i += 3, ++row) {
        const uint8_t* dstRow = dst->pixels + row * dst->stride;
        EXPECT_EQ(g_calls[i].args.x_first, 10);
        EXPECT_EQ(g_calls[i].args.x_last, 10);
        EXPECT_NE(g_calls[i].args.dst_row, dstRow);
        EXPECT_EQ(g_calls[i + 1].args.x_first, 11);
        EXPECT_EQ(g_calls[i + 1].args.x_last, 19);
        EXPECT_EQ(g_calls[i + 1].args.dst_row, dstRow);
        EXPECT_EQ(g_calls[i + 2].args.x_first, 20);
        EXPECT_EQ(g_calls[i + 2].args.dst_row, g_calls[i].args.dst_row);
        EXPECT_EQ(Weight16(weight.get(), 10, row), 2048);
        EXPECT_EQ(Weight16(weight.get(), 15, row), 4096);
        EXPECT_EQ(Weight16(weight.get(), 20, row), 2048);
    }
}

TEST_F(BitmapPolygon, BadInputDrawsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* what;
        int32_t index;
        float map_vertex::*field;
        float value;
    } rows[] = {
        {"x not a number", 1, &map_vertex::x, nan},  {"y infinite", 2, &map_vertex::y, inf},
        {"u not a number", 0, &map_vertex::u, nan},  {"w infinite", 3, &map_vertex::w, inf},
        {"x at 2^19", 1, &map_vertex::x, 524288.0f}, {"y at -2^19", 0, &map_vertex::y, -524288.0f},
    };
    const Image src = Create(32, 32, 1), dst = Create(32, 32, 1), weight = Create(32, 32, 2);
    for (const Row& row : rows) {
        for (const int32_t flags :
             {0, zephrel::MAP_ANTIALIAS, zephrel::MAP_COLOR_ARG | zephrel::MAP_FLAT_FILL}) {
            g_calls.clear();
            auto quad = Quad(2, 2, 12, 12);
            quad[size_t(row.index)].*row.field = row.value;
            const uintptr_t four = flags == 0 || flags == zephrel::MAP_ANTIALIAS ? Arg(src) : 0x123456;
            bmp_map_polygon(dst.get(), weight.get(), nullptr, four, 4096, quad.data(), 4, flags);
            EXPECT_TRUE(g_calls.empty()) << row.what;
            EXPECT_EQ(Covered(weight).size(), 0u) << row.what << " " << flags;
        }
    }
    // Combinations outside the accepted table.
    const Image palette = Create(32, 32, 6), mask = Create(32, 32, 7), depth = Create(32, 32, 3),
                yuy2 = Create(32, 32, 0);
    auto quad = Quad(2, 2, 12, 12);
    auto ten = quad;
    ten.resize(10, quad[3]);
    struct Combination {
        const char* what;
        bmp_image *dst, *weight, *depth;
        uintptr_t four, five;
        std::vector<map_vertex>* vertices;
        int32_t flags;
    } combinations[] = {
        {"palette source", palette.get(), nullptr, nullptr, Arg(palette), 0, &quad, 0},
        {"source and destination formats differ", yuy2.get(), nullptr, nullptr, Arg(src), 0, &quad, 0},
        {"colour flag without depth", dst.get(), nullptr, nullptr, 0x10, Arg(src), &quad,
         zephrel::MAP_COLOR_ARG},
        {"mask with a depth plane", dst.get(), nullptr, depth.get(), 0x10, Arg(mask), &quad,
         zephrel::MAP_COLOR_ARG},
        {"mask without the colour flag", dst.get(), nullptr, nullptr, Arg(mask), 0, &quad, 0},
        {"mask smoothed", dst.get(), nullptr, nullptr, 0x10, Arg(mask), &quad,
         zephrel::MAP_COLOR_ARG | zephrel::MAP_ANTIALIAS},
        {"weight plane of another format", dst.get(), palette.get(), nullptr, Arg(src), 0, &quad, 0},
        {"ten vertices", dst.get(), weight.get(), nullptr, Arg(src), 0, &ten, 0},
        {"flat fill of a palette image", palette.get(), nullptr, nullptr, 0, 4096, &quad,
         zephrel::MAP_COLOR_ARG | zephrel::MAP_FLAT_FILL},
        {"flat fill above full opacity", dst.get(), weight.get(), nullptr, 0, 4097, &quad,
         zephrel::MAP_COLOR_ARG | zephrel::MAP_FLAT_FILL},
    };
    for (const Combination& row : combinations) {
        g_calls.clear();
        const std::vector<uint8_t> before = Bytes(dst);
        bmp_map_polygon(row.dst, row.weight, row.depth, row.four, row.five, row.vertices->data(),
                        int32_t(row.vertices->size()), row.flags);
        EXPECT_TRUE(g_calls.empty()) << row.what;
        EXPECT_EQ(Covered(weight).size(), 0u) << row.what;
        EXPECT_EQ(Bytes(dst), before) << row.what;
    }
}

TEST_F(BitmapPolygon, SmallSourcesKeepTheFootprintInside) {
    // A 1 x 1 source shrunk onto a small quad has no room for any filter: point sampling.
    const Image tiny = Create(1, 1, 1), dst = Create(32, 32, 1);
    Map(dst, Image(), tiny, {{0, 0, 1, 2, 2}, {1, 0, 1, 3, 2}, {1, 1, 1, 3, 3}, {0, 1, 1, 2, 3}});
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].slot, 0);
    EXPECT_EQ(g_calls[0].args.u_max, 0.0f);
    // Three columns onto one: the 4-column class (3) and the 3-column one (2) need more columns than
    // there are; the 2-column class (1) fits.
    g_calls.clear();
    const Image narrow = Create(3, 40, 1);
    Map(dst, Image(), narrow, {{0, 0, 1, 2, 2}, {3, 0, 1, 3, 2}, {3, 20, 1, 3, 22}, {0, 20, 1, 2, 22}});
    ASSERT_FALSE(g_calls.empty());
    EXPECT_GE(g_calls[0].args.u_max, 0.0f);
    EXPECT_EQ((g_calls[0].slot - 1) % 5, 1);
    // A wide source's limit is rounded toward zero, never past the last column it allows.
    g_calls.clear();
    const Image wide = Create(6000, 8, 1), big = Create(64, 8, 1);
    Map(big, Image(), wide, {{0, 0, 1, 0, 0}, {6000, 0, 1, 4000, 0}, {6000, 8, 1, 4000, 8}, {0, 8, 1, 0, 8}});
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ((g_calls[0].slot - 1) % 5, 1);
    EXPECT_LE(double(g_calls[0].args.u_max), 5999.0 * 65536 - 0x10010);
    EXPECT_GT(double(g_calls[0].args.u_max), 5999.0 * 65536 - 0x10010 - 64);
}

} // namespace
