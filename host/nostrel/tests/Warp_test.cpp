// Tests of the affine quadrilateral warp: the identity copy, clipping, field lines, feathered edges and
// the coverage of the inset polygon and its strips.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "host/nostrel/Nostrel.h"
#include "host/nostrel/Warp.h"
#include "host/nostrel/tests/NostrelTesting.h"

namespace {

using nostrel_testing::kBgra;
using nostrel_testing::Picture;

struct Quads {
    std::array<double, 8> source;
    std::array<double, 8> destination;
};

// Corners 0..3 of a rectangle (left, top), (right, top), (right, bottom), (left, bottom).
std::array<double, 8> Rectangle(double left, double top, double right, double bottom) {
    return {left, top, right, top, right, bottom, left, bottom};
}

struct WarpCall {
    int32_t quality = 0;
    int32_t globalAlpha = 255;
    int32_t composite = 0;
    int32_t useSourceAlpha = 1;
    int32_t fieldMode = 0;
    int32_t plainBlend = 0;
    float feather = 0;
};

int32_t Warp(Picture& source, Picture& destination, const Quads& quads, const WarpCall& call,
             bool bottomUp = false, std::array<int32_t, 4> clip = {0, 0, -1, -1}) {
    if (clip[2] < 0) clip = {0, 0, destination.width, destination.height};
    return ExportedIR_WarpAffineQuad(
        source.width, source.height, source.Pointer(false), source.rowBytes, 0, 0, source.width,
        source.height, quads.source.data(), destination.Pointer(bottomUp), destination.Stride(bottomUp),
        clip[0], clip[1], clip[2], clip[3], quads.destination.data(), call.quality, call.globalAlpha,
        call.composite, call.useSourceAlpha, kBgra, call.fieldMode, 0, call.plainBlend, call.feather);
}

TEST(NostrelWarp, TheSourceRectangleAsQuadrilateralCopiesExactly) {
    Picture source(9, 7), destination(9, 7);
    source.Randomise(31);
    const Quads quads{Rectangle(0, 0, 9, 7), Rectangle(0, 0, 9, 7)};
    ASSERT_EQ(Warp(source, destination, quads, {}), 0);
    for (int32_t y = 0; y < 7; ++y) EXPECT_EQ(0, std::memcmp(destination.Row(y), source.Row(y), 36)) << y;
}

// A corner (of either quadrilateral) or a feather width that is not a finite number gives no
// quadrilateral: refused with −5 and nothing drawn (the interpolated source positions would be NaN).
// A finite corner far beyond single precision is held to its range and draws what lies inside.
TEST(NostrelWarp, CornersThatAreNotFiniteAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    Picture source(8, 6), destination(8, 6);
    source.Randomise(41);
    destination.Randomise(42);
    const std::vector<uint8_t> before = destination.storage;
    for (double bad : {nan, inf, -inf})
        for (int corner = 0; corner < 8; ++corner)
            for (bool inSource : {false, true}) {
                Quads quads{Rectangle(0, 0, 8, 6), Rectangle(0, 0, 8, 6)};
                (inSource ? quads.source : quads.destination)[size_t(corner)] = bad;
                WarpCall call;
                call.quality = 2;
                call.feather = 1.5f;
                EXPECT_EQ(Warp(source, destination, quads, call), -5)
                    << bad << " " << corner << " " << inSource;
            }
    WarpCall call;
    call.quality = 2;
    call.feather = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Warp(source, destination, {Rectangle(0, 0, 8, 6), Rectangle(0, 0, 8, 6)}, call), -5);
    EXPECT_EQ(destination.storage, before);
    for (int corner = 0; corner < 8; ++corner)
        for (bool inSource : {false, true}) {
            Quads quads{Rectangle(0, 0, 8, 6), Rectangle(0, 0, 8, 6)};
            (inSource ? quads.source : quads.destination)[size_t(corner)] = corner % 2 ? -1e300 : 1e300;
            WarpCall far;
            far.quality = 2;
            EXPECT_EQ(Warp(source, destination, quads, far), 0) << corner << " " << inSource;
        }
}

TEST(NostrelWarp, NullPicturesAndZeroRowBytesAreRefused) {
    Picture picture(4, 4);
    const auto quad = Rectangle(0, 0, 4, 4);
    auto call = [&](const void* source, int32_t sourceRows, void* destination, int32_t destinationRows) {
        return ExportedIR_WarpAffineQuad(4, 4, source, sourceRows, 0, 0, 4, 4, quad.data(), destination,
                                         destinationRows, 0, 0, 4, 4, quad.data(), 0, 255, 0, 0, kBgra, 0, 0,
                                         0, 0);
    };
    EXPECT_EQ(call(nullptr, 16, picture.Top(), 16), -8);
    EXPECT_EQ(call(picture.Top(), 16, nullptr, 16), -8);
    EXPECT_EQ(call(picture.Top(), 0, picture.Top(), 16), -14);
    EXPECT_EQ(call(picture.Top(), 16, picture.Top(), 0), -14);
}

TEST(NostrelWarp, DrawingStaysInsideTheDestinationClip) {
    Picture source(8, 8), destination(12, 12);
    source.Randomise(1);
    destination.Randomise(2);
    const Picture before = destination;
    const Quads quads{Rectangle(0, 0, 8, 8), Rectangle(-3, 5, 9, 17)};
    ASSERT_EQ(Warp(source, destination, quads, {2, 255, 0, 1, 0, 0, 1.5f}, false, {2, 3, 10, 11}), 0);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            if (x < 2 || x >= 10 || y < 3 || y >= 11) {
                EXPECT_EQ(0,
                          std::memcmp(destination.Pixel(x, y), const_cast<Picture&>(before).Pixel(x, y), 4))
                    << x << " " << y;
            }
}

// With negative row bytes and a clip top above 0 the destination is normalised with the clip bottom as
// its height: every row drawn lies inside the picture (the buffer here ends with it).
TEST(NostrelWarp, BottomUpDestinationWithAClipBelowTheTopStaysInside) {
    Picture source(8, 8), destination(8, 8);
    source.Randomise(3);
    const Quads quads{Rectangle(0, 0, 8, 8), Rectangle(0, 0, 8, 8)};
    std::vector<uint8_t> exact(size_t(8) * 8 * 4, 0);
    const int32_t status = ExportedIR_WarpAffineQuad(
        8, 8, source.Top(), source.rowBytes, 0, 0, 8, 8, quads.source.data(), exact.data() + 7 * 32, -32, 0,
        4, 8, 8, quads.destination.data(), 0, 255, 0, 1, kBgra, 0, 0, 0, 0);
    EXPECT_EQ(status, 0);
    // Rows 4..7 of the normalised picture (lowest address first) show source rows 4..7.
    for (int32_t y = 4; y < 8; ++y) EXPECT_EQ(0, std::memcmp(&exact[size_t(y) * 32], source.Row(y), 32)) << y;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(exact[size_t(y) * 32 + i], 0) << y;
}

TEST(NostrelWarp, FieldModesDrawOnlyTheirLines) {
    Picture source(6, 6);
    source.Randomise(4);
    const Quads quads{Rectangle(0, 0, 6, 6), Rectangle(0, 0, 6, 6)};
    for (int32_t mode : {1, 2})
        for (int32_t quality : {0, 2}) {
            Picture destination(6, 6);
            ASSERT_EQ(Warp(source, destination, quads, {quality, 255, 0, 1, mode, 0, 0}), 0);
            for (int32_t y = 0; y < 6; ++y) {
                const bool drawn = mode == 1 ? y % 2 == 0 : y % 2 == 1;
                bool blank = true;
                for (int32_t i = 0; i < 24; ++i) blank = blank && destination.Row(y)[i] == 0;
                EXPECT_EQ(blank, !drawn) << mode << " " << quality << " " << y;
            }
        }
}

TEST(NostrelWarp, FeatherFadesTheOuterRingOrInsetsWithoutStrips) {
    Picture source(16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) source.SetPixel(x, y, 50, 100, 150, 255);
    const Quads quads{Rectangle(0, 0, 16, 16), Rectangle(0, 0, 16, 16)};
    // Quality 2: the written alpha is the edge alpha, a ramp from the quadrilateral's edge inward.
    Picture faded(16, 16);
    ASSERT_EQ(Warp(source, faded, quads, {2, 255, 0, 0, 0, 0, 1.5f}), 0);
    for (int32_t i = 0; i < 16; ++i)
        for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, 15}, std::pair{0, i}, std::pair{15, i}})
            EXPECT_LT(faded.Pixel(x, y)[3], 128) << x << " " << y;
    for (int32_t y = 3; y < 13; ++y)
        for (int32_t x = 3; x < 13; ++x) EXPECT_EQ(faded.Pixel(x, y)[3], 255) << x << " " << y;
    // Quality 0: only the inset polygon (corners 1.06 inside), nearest sampling, no ramp.
    Picture inset(16, 16);
    ASSERT_EQ(Warp(source, inset, quads, {0, 255, 0, 1, 0, 0, 1.5f}), 0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool ring = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(inset.Pixel(x, y)[3], ring ? 0 : 255) << x << " " << y;
        }
}

// Each of the inset polygon and the four strips filled alone into a fresh destination: every pixel whose
// centre lies inside the quadrilateral is drawn by exactly one of them, for an upright, a rotated and a
// sheared quadrilateral.
TEST(NostrelWarp, InsetPolygonAndStripsCoverEveryPixelOnce) {
    Picture source(20, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) source.SetPixel(x, y, 1, 2, 3, 128);
    const std::array<double, 8> shapes[] = {
        Rectangle(0, 0, 20, 20),
        {10, 0, 20, 10, 10, 20, 0, 10},
        {2.25, 1.5, 18.5, 3.75, 17.25, 19.5, 0.5, 16.25},
    };
    for (const auto& shape : shapes) {
        nostrel::WarpRequest request;
        request.sourceHeight = 20;
        request.source = source.Top();
        request.sourceRowBytes = source.rowBytes;
        request.sourceClip[2] = request.sourceClip[3] = 20;
        const auto sourceQuad = Rectangle(0, 0, 20, 20);
        request.sourceQuad = sourceQuad.data();
        request.destinationClip[2] = request.destinationClip[3] = 20;
        request.destinationQuad = shape.data();
        request.quality = 2;
        request.composite = true;
        request.useSourceAlpha = true;
        request.format = kBgra;
        request.feather = 1.5f;
        nostrel::WarpVertex polygons[5][4];
        ASSERT_EQ(nostrel::WarpPolygons(request, polygons), 5);
        std::vector<int> coverage(400, 0);
        for (const auto& polygon : polygons) {
            Picture destination(20, 20);
            for (int32_t y = 0; y < 20; ++y)
                for (int32_t x = 0; x < 20; ++x) destination.SetPixel(x, y, 200, 200, 200, 0);
            request.destination = destination.Top();
            request.destinationRowBytes = destination.rowBytes;
            ASSERT_EQ(nostrel::WarpFill(request, polygon, 4), 0);
            for (int32_t y = 0; y < 20; ++y)
                for (int32_t x = 0; x < 20; ++x)
                    if (destination.Pixel(x, y)[0] != 200) ++coverage[size_t(y) * 20 + size_t(x)];
        }
        int insideCount = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                // Inside the quadrilateral: the centre on the inner side of all four edges.
                bool inside = true;
                for (int k = 0; k < 4; ++k) {
                    const double ax = shape[size_t(2 * k)], ay = shape[size_t(2 * k + 1)];
                    const double bx = shape[size_t(2 * ((k + 1) % 4))],
                                 by = shape[size_t(2 * ((k + 1) % 4) + 1)];
                    const double cross = (bx - ax) * (y + 0.5 - ay) - (by - ay) * (x + 0.5 - ax);
                    inside = inside && cross > 1e-9;
                }
                EXPECT_LE(coverage[size_t(y) * 20 + size_t(x)], 1)
                    << (&shape - shapes) << " " << x << " " << y;
                if (inside) ++insideCount;
                if (inside) {
                    EXPECT_EQ(coverage[size_t(y) * 20 + size_t(x)], 1)
                        << (&shape - shapes) << " " << x << " " << y;
                }
            }
        EXPECT_GT(insideCount, 150) << (&shape - shapes);
    }
}

} // namespace
