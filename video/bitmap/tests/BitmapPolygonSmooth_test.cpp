// Smoothed polygons, seen through flat-colour fills into a 16-bit weight plane, where each pixel's
// weight is its coverage: squares on and off pixel boundaries, seeded convex polygons against a
// double-precision reference of exact sub-row strip areas, pixman's antialiased rasterisation as the
// outside judge, frames wider than the stack rows, and the colours a fill leaves.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "video/bitmap/PolygonMap.h"
#include "video/bitmap/Zephrel.h"
#include "video/bitmap/tests/BitmapFrames.h"

namespace {

using bitmap_test::Bytes;
using bitmap_test::Create;
using bitmap_test::Image;
using bitmap_test::Weight16;

constexpr int32_t kFlat = zephrel::MAP_COLOR_ARG | zephrel::MAP_FLAT_FILL;

std::vector<map_vertex> Outline(const std::vector<std::pair<double, double>>& points) {
    std::vector<map_vertex> vertices;
    for (const auto& [x, y] : points) vertices.push_back({0, 0, 1, float(x), float(y)});
    return vertices;
}

void Fill(const Image& dst, const Image& weight, std::vector<map_vertex> vertices,
          uint32_t colour = 0x00808080, int32_t opacity = 4096, int32_t flags = 0) {
    bmp_map_polygon(dst.get(), weight.get(), nullptr, colour, uintptr_t(opacity), vertices.data(),
                    int32_t(vertices.size()), kFlat | flags);
}

TEST(BitmapPolygonSmooth, SquaresOnAndOffPixelBoundaries) {
    const Image dst = Create(32, 24, 1), weight = Create(32, 24, 2);
    Fill(dst, weight, Outline({{10, 4}, {20, 4}, {20, 14}, {10, 14}}));
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x)
            EXPECT_EQ(Weight16(weight.get(), x, y), x >= 10 && x < 20 && y >= 4 && y < 14 ? 4096 : 0)
                << x << "," << y;
    const Image half = Create(32, 24, 2);
    Fill(dst, half, Outline({{10.5, 4}, {20, 4}, {20, 14}, {10.5, 14}}));
    for (int32_t y = 4; y < 14; ++y) {
        EXPECT_EQ(Weight16(half.get(), 10, y), 2048) << y;
        EXPECT_EQ(Weight16(half.get(), 11, y), 4096) << y;
        EXPECT_EQ(Weight16(half.get(), 9, y), 0) << y;
    }
}

// ---- the double-precision reference ----

using Point = std::pair<double, double>;

// The polygon clipped to x in [x0, x1] and y in [y0, y1] (Sutherland-Hodgman), and its area.
double ClippedArea(std::vector<Point> polygon, double x0, double x1, double y0, double y1) {
    const auto clip = [&](auto inside, auto cross) {
        std::vector<Point> out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Point& a = polygon[i];
            const Point& b = polygon[(i + 1) % polygon.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        polygon = out;
    };
    const auto atX = [](double x) {
        return [x](const Point& a, const Point& b) {
            return Point{x, a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first)};
        };
    };
    const auto atY = [](double y) {
        return [y](const Point& a, const Point& b) {
            return Point{a.first + (b.first - a.first) * (y - a.second) / (b.second - a.second), y};
        };
    };
    clip([&](const Point& p) { return p.first >= x0; }, atX(x0));
    clip([&](const Point& p) { return p.first <= x1; }, atX(x1));
    clip([&](const Point& p) { return p.second >= y0; }, atY(y0));
    clip([&](const Point& p) { return p.second <= y1; }, atY(y1));
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        area += a.first * b.second - b.first * a.second;
    }
    return std::abs(area) / 2;
}

// Each pixel's coverage by the smoothing rule, exactly: vertex y on the nearest sub-row boundary
// (halves up... as the scan snaps them), x to 1/4096, the exact area in each of the row's three
// sub-rows, their mean floored.
std::vector<int32_t> ReferenceCoverage(const std::vector<map_vertex>& vertices, int32_t width,
                                       int32_t height) {
    std::vector<Point> snapped;
    for (const map_vertex& vertex : vertices) {
        const int64_t s = int64_t(double(vertex.y) * -12288.0);
        const int64_t boundary = ((2047 - s) & ~int64_t(4095)) / 4096;
        snapped.push_back({double(int64_t(double(vertex.x) * 4096.0)) / 4096.0, double(boundary)});
    }
    std::vector<int32_t> coverage(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                sum += ClippedArea(snapped, x, x + 1, 3 * y + j, 3 * y + j + 1) * 4096;
            coverage[size_t(y) * width + x] = int32_t(std::floor(sum / 3));
        }
    return coverage;
}

// A seeded convex polygon: 3 to 9 points on an ellipse, at evenly spread angles moved by up to a
// third of their spacing (no slivers, which pixman's own rasteriser does not follow closely).
std::vector<map_vertex> ConvexPolygon(std::mt19937& random, int32_t width, int32_t height,
                                      bool wholeSubRows) {
    std::uniform_real_distribution<double> unit(0, 1);
    const int count = 3 + int(random() % 7);
    std::vector<double> angles;
    const double spacing = 2 * std::numbers::pi / count, turn = unit(random) * spacing;
    for (int i = 0; i < count; ++i) angles.push_back(turn + spacing * (i + (unit(random) - 0.5) * 0.66));
    const double cx = width * (0.3 + 0.4 * unit(random)), cy = height * (0.3 + 0.4 * unit(random));
    const double rx = width * (0.1 + 0.35 * unit(random)), ry = height * (0.1 + 0.35 * unit(random));
    std::vector<Point> points;
    for (const double a : angles) {
        double y = cy + ry * std::sin(a);
        if (wholeSubRows) y = std::round(y * 3) / 3;
        points.push_back({cx + rx * std::cos(a), y});
    }
    return Outline(points);
}

TEST(BitmapPolygonSmooth, ConvexPolygonsFollowTheExactStripAreas) {
    std::mt19937 random(111);
    int32_t worst = 0;
    for (int n = 0; n < 40; ++n) {
        const std::vector<map_vertex> polygon = ConvexPolygon(random, 48, 36, false);
        const Image dst = Create(48, 36, 1), weight = Create(48, 36, 2);
        Fill(dst, weight, polygon);
        const std::vector<int32_t> expected = ReferenceCoverage(polygon, 48, 36);
        for (int32_t y = 0; y < 36; ++y)
            for (int32_t x = 0; x < 48; ++x) {
                const int32_t ours = Weight16(weight.get(), x, y), reference = expected[size_t(y) * 48 + x];
                worst = std::max(worst, std::abs(ours - reference));
                EXPECT_NEAR(ours, reference, 2) << "polygon " << n << " at " << x << "," << y;
            }
    }
    EXPECT_LE(worst, 2);
}

// pixman's antialiased coverage (0 to 1) of a convex polygon, a fan of triangles into an a8 mask.
std::vector<double> PixmanPolygon(const std::vector<map_vertex>& polygon, int32_t width, int32_t height) {
    const int32_t stride = (width + 3) & ~3;
    std::vector<uint8_t> bits(size_t(stride) * height, 0);
    pixman_image_t* mask =
        pixman_image_create_bits(PIXMAN_a8, width, height, reinterpret_cast<uint32_t*>(bits.data()), stride);
    const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&white);
    const auto point = [&](const map_vertex& v) {
        return pixman_point_fixed_t{pixman_double_to_fixed(v.x), pixman_double_to_fixed(v.y)};
    };
    std::vector<pixman_triangle_t> fan;
    for (size_t i = 1; i + 1 < polygon.size(); ++i)
        fan.push_back({point(polygon[0]), point(polygon[i]), point(polygon[i + 1])});
    pixman_composite_triangles(PIXMAN_OP_ADD, solid, mask, PIXMAN_a8, 0, 0, 0, 0, int(fan.size()),
                               fan.data());
    pixman_image_unref(solid);
    pixman_image_unref(mask);
    std::vector<double> coverage;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) coverage.push_back(bits[size_t(y) * stride + x] / 255.0);
    return coverage;
}

TEST(BitmapPolygonSmooth, AgreesWithPixman) {
    std::mt19937 random(222);
    for (int n = 0; n < 25; ++n) {
        const std::vector<map_vertex> polygon = ConvexPolygon(random, 64, 48, true);
        const Image dst = Create(64, 48, 0), weight = Create(64, 48, 2);
        Fill(dst, weight, polygon);
        const std::vector<double> theirs = PixmanPolygon(polygon, 64, 48);
        double ourSum = 0, theirSum = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const double ours = Weight16(weight.get(), x, y) / 4096.0, their = theirs[size_t(y) * 64 + x];
                // pixman samples an a8 pixel in 15 rows: a nearly horizontal edge lands on them to
                // within 1/30 of the pixel.
                EXPECT_NEAR(ours, their, 1.0 / 30 + 0.005) << "polygon " << n << " at " << x << "," << y;
                ourSum += ours, theirSum += their;
            }
        EXPECT_NEAR(ourSum, theirSum, theirSum * 0.001) << "polygon " << n;
    }
}

TEST(BitmapPolygonSmooth, FramesWiderThanTheStackRows) {
    const Image dst = Create(1920, 8, 0), weight = Create(1920, 8, 2);
    Fill(dst, weight, Outline({{100.5, 1}, {1800.25, 1}, {1800.25, 7}, {100.5, 7}}));
    EXPECT_EQ(Weight16(weight.get(), 100, 3), 2048);
    EXPECT_EQ(Weight16(weight.get(), 1500, 3), 4096);
    EXPECT_EQ(Weight16(weight.get(), 1800, 3), 1024);
    EXPECT_EQ(Weight16(weight.get(), 1801, 3), 0);
}

TEST(BitmapPolygonSmooth, FlatFillsLeaveTheirColour) {
    // Opaque: the colour inside, the edge column mixed by its coverage; a 16-bit weight plane
    // records both.
    const Image dst = Create(16, 8, 1), weight = Create(16, 8, 2);
    std::fill(dst->pixels, dst->pixels + 8 * dst->stride, 0x10);
    Fill(dst, weight, Outline({{2.5, 1}, {10, 1}, {10, 6}, {2.5, 6}}), 0x40302010);
    const auto pixel = [&](int32_t x, int32_t y) {
        return std::vector<uint8_t>(dst->pixels + y * dst->stride + 4 * x,
                                    dst->pixels + y * dst->stride + 4 * x + 4);
    };
    EXPECT_EQ(pixel(5, 3), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40}));
    // Column 2, half covered, over weight 0: takes the colour outright, weight 2048.
    EXPECT_EQ(pixel(2, 3), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40}));
    EXPECT_EQ(Weight16(weight.get(), 2, 3), 2048);
    EXPECT_EQ(pixel(1, 3), (std::vector<uint8_t>{0x10, 0x10, 0x10, 0x10}));
    // Without a weight plane the half-covered column mixes: (d x 2048 + k x 2048) >> 12.
    const Image plain = Create(16, 8, 1);
    std::fill(plain->pixels, plain->pixels + 8 * plain->stride, 0x10);
    bmp_map_polygon(plain.get(), nullptr, nullptr, 0x40302010, 4096,
                    Outline({{2.5, 1}, {10, 1}, {10, 6}, {2.5, 6}}).data(), 4, kFlat);
    EXPECT_EQ(plain->pixels[3 * plain->stride + 8 + 2], (0x10 * 2048 + 0x30 * 2048) >> 12);
    // At half opacity over an 8-bit plane: interior pixels mixed, weight 64.
    const Image yuy2 = Create(16, 8, 0), weight8 = Create(16, 8, 7);
    std::fill(yuy2->pixels, yuy2->pixels + 8 * yuy2->stride, 0x80);
    Fill(yuy2, weight8, Outline({{2, 1}, {10, 1}, {10, 6}, {2, 6}}), 0x00F01020, 2048);
    EXPECT_EQ(yuy2->pixels[3 * yuy2->stride + 8], 0xF0); // weight 0 before: the colour outright
    EXPECT_EQ(weight8->pixels[3 * weight8->stride + 4], 64);
    Fill(yuy2, weight8, Outline({{2, 1}, {10, 1}, {10, 6}, {2, 6}}), 0x00101020, 2048);
    EXPECT_EQ(yuy2->pixels[3 * yuy2->stride + 8], (0xF0 * 64 + 0x10 * 64) / 128);
    EXPECT_EQ(weight8->pixels[3 * weight8->stride + 4], 128);
}

TEST(BitmapPolygonSmooth, OddFieldOnlyKeepsTheEvenRows) {
    const Image dst = Create(24, 12, 1), weight = Create(24, 12, 2);
    std::mt19937 random(5);
    bitmap_test::FillBytes(dst.get(), random);
    const std::vector<uint8_t> before = Bytes(dst);
    const std::vector<uint8_t> weightBefore = Bytes(weight);
    Fill(dst, weight, Outline({{2.3, 0.7}, {20.6, 2.1}, {15.2, 11.4}}), 0x11223344, 4096,
         zephrel::MAP_FIELD_ONLY | zephrel::MAP_ODD_FIELD);
    int32_t odd = 0;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t i = 0; i < dst->stride; ++i) {
            if (y % 2 == 0) {
                EXPECT_EQ(dst->pixels[y * dst->stride + i], before[size_t(y * dst->stride + i)]) << y;
                if (i < weight->stride) {
                    EXPECT_EQ(weight->pixels[y * weight->stride + i],
                              weightBefore[size_t(y * weight->stride + i)])
                        << y;
                }
            } else {
                odd += dst->pixels[y * dst->stride + i] != before[size_t(y * dst->stride + i)];
            }
        }
    EXPECT_GT(odd, 40);
}

} // namespace
