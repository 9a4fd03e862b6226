// Primitives as control-point paths, and the outline streams of graphics and underlines byte by byte in
// the stream's own layout (contour header of length and 24, first point, runs of straight segments,
// 16.16 points, each contour closed by its first point).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "title/document/model/Outlines.h"
#include "title/document/rendering/GlyphParameters.h"

namespace {

using restrel::ControlPoint;
using restrel::GE_RECORD;
using Bytes = std::vector<uint8_t>;

GE_RECORD Shape(uint32_t primitive, double w, double h) {
    GE_RECORD g;
    g.primitive = primitive;
    g.size = {w, h};
    return g;
}

std::vector<restrel::Point2> Points(const restrel::ControlPoints& list) {
    std::vector<restrel::Point2> out;
    for (const ControlPoint& p : list) out.push_back(p.point);
    return out;
}

TEST(Outlines, RectangleBecomesFourCorners) {
    GE_RECORD g = Shape(1, 100, 50);
    restrel::ConvertPrimitiveToPath(17, g);
    EXPECT_EQ(g.primitive, 17u);
    const std::vector<restrel::Point2> corners = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};
    EXPECT_EQ(Points(g.controlPoints), corners);
    for (const ControlPoint& p : g.controlPoints) EXPECT_EQ(p.kind, 2u);
    GE_RECORD open = Shape(1, 100, 50);
    restrel::ConvertPrimitiveToPath(16, open);
    ASSERT_EQ(open.controlPoints.size(), 5u);
    EXPECT_EQ(open.controlPoints[4], open.controlPoints[0]);
    // Another target changes only the primitive.
    GE_RECORD other = Shape(1, 100, 50);
    restrel::ConvertPrimitiveToPath(5, other);
    EXPECT_EQ(other.primitive, 5u);
    EXPECT_TRUE(other.controlPoints.empty());
}

TEST(Outlines, TrianglesByTheirFlips) {
    struct Case {
        uint32_t attributes;
        std::vector<restrel::Point2> points;
    };
    const std::vector<Case> cases = {{0, {{0, 30}, {0, 0}, {40, 30}}},
                                     {0x40, {{0, 30}, {40, 0}, {40, 30}}},
                                     {0x20, {{0, 0}, {0, 30}, {40, 0}}},
                                     {0x60, {{0, 0}, {40, 30}, {40, 0}}}};
    for (const Case& c : cases) {
        GE_RECORD g = Shape(4, 40, 30);
        g.attributes = c.attributes;
        EXPECT_EQ(Points(restrel::PrimitiveOutlinePoints(g, 18)), c.points) << c.attributes;
    }
}

TEST(Outlines, RoundedAndClippedBoxes) {
    // Fillets of 100 percent clamp every radius to half the side: eight smooth points, no straight edge.
    GE_RECORD round = Shape(5, 80, 40);
    for (double& f : round.fillets) f = 100.0;
    const restrel::ControlPoints r = restrel::PrimitiveOutlinePoints(round, 18);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0].point, (restrel::Point2{80, 20}));
    for (const ControlPoint& p : r) {
        EXPECT_EQ(p.kind, 0u);
        EXPECT_FALSE(p.in == restrel::Point2{} || p.out == restrel::Point2{});
    }
    // Small radii leave straight edges: each corner's three arc points, the edge's handles zero.
    GE_RECORD small = Shape(5, 80, 40);
    for (double& f : small.fillets) f = 10.0; // 8 across, 4 down
    const restrel::ControlPoints s = restrel::PrimitiveOutlinePoints(small, 18);
    ASSERT_EQ(s.size(), 12u);
    EXPECT_NEAR(s[0].point.x, 80, 1e-12);
    EXPECT_NEAR(s[0].point.y, 36, 1e-12);
    EXPECT_EQ(s[0].in, (restrel::Point2{}));
    EXPECT_NEAR(s[2].point.x, 72, 1e-12);
    EXPECT_NEAR(s[2].point.y, 40, 1e-12);
    EXPECT_EQ(s[2].out, (restrel::Point2{}));
    // A quarter of a turn in two segments: k = 4 (1 - cos(pi/8)) / (3 sin(pi/8)) times the radius.
    const double k = 4 * (1 - std::cos(M_PI / 8)) / (3 * std::sin(M_PI / 8));
    EXPECT_NEAR(s[0].out.y, k * 4, 1e-12);

    GE_RECORD clipped = Shape(6, 80, 40);
    const restrel::ControlPoints c = restrel::PrimitiveOutlinePoints(clipped, 18);
    ASSERT_EQ(c.size(), 8u);
    const std::vector<restrel::Point2> pairs = {{0, 0},   {0, 0},   {80, 0}, {80, 0},
                                                {80, 40}, {80, 40}, {0, 40}, {0, 40}};
    EXPECT_EQ(Points(c), pairs);
}

TEST(Outlines, RoundedEndsAndEllipses) {
    const restrel::ControlPoints wide = restrel::PrimitiveOutlinePoints(Shape(7, 100, 40), 18);
    ASSERT_EQ(wide.size(), 10u); // two half circles of five points, joined by straight edges
    EXPECT_NEAR(wide[0].point.x, 100, 1e-12);
    EXPECT_NEAR(wide[0].point.y, 20, 1e-12);
    EXPECT_NEAR(wide[1].point.x - 80, 20 * std::cos(M_PI / 4), 1e-12);
    const restrel::ControlPoints tall = restrel::PrimitiveOutlinePoints(Shape(7, 40, 100), 18);
    const restrel::ControlPoints ellipse = restrel::PrimitiveOutlinePoints(Shape(2, 40, 100), 18);
    ASSERT_EQ(ellipse.size(), 8u);
    ASSERT_EQ(tall.size(), ellipse.size());
    for (size_t i = 0; i < tall.size(); ++i) {
        EXPECT_NEAR(tall[i].point.x, ellipse[i].point.x, 1e-12);
        EXPECT_NEAR(tall[i].point.y, ellipse[i].point.y, 1e-12);
    }
    EXPECT_EQ(ellipse[0].point, (restrel::Point2{40, 50}));
    const restrel::ControlPoints quadrant = restrel::PrimitiveOutlinePoints(Shape(3, 40, 30), 18);
    ASSERT_EQ(quadrant.size(), 6u); // five arc points and the centre
    EXPECT_NEAR(quadrant[0].point.x, 0, 1e-12);
    EXPECT_NEAR(quadrant[0].point.y, 30, 1e-12);
    EXPECT_EQ(quadrant[5].point, (restrel::Point2{40, 30}));
}

TEST(Outlines, StreamBytesOfOneContour) {
    const std::vector<double> contour = {0, 0, 1.5, 0, 1.5, -2.25};
    const Bytes want = {0x2C, 0,    0, 0, 24,   0,    0,    0,    // length 44, value 24
                        0,    0,    0, 0, 0,    0,    0,    0,    // first point (0, 0)
                        1,    0,    3, 0,                         // straight segments, 3 points
                        0x00, 0x80, 1, 0, 0,    0,    0,    0,    // (1.5, 0)
                        0x00, 0x80, 1, 0, 0x00, 0xC0, 0xFD, 0xFF, // (1.5, -2.25): 0.75 and -3
                        0,    0,    0, 0, 0,    0,    0,    0};   // closed by the first point
    Bytes got(64, 0xEE);
    restrel::OutlineStream stream(got.data(), int32_t(got.size()));
    stream.AddContour(contour);
    ASSERT_EQ(stream.Length(), 44);
    got.resize(44);
    EXPECT_EQ(got, want);
    restrel::OutlineStream counting(nullptr, 0);
    counting.AddContour(contour);
    EXPECT_EQ(counting.Length(), 44);
    Bytes small(20);
    restrel::OutlineStream tight(small.data(), int32_t(small.size()));
    tight.AddContour(contour);
    EXPECT_EQ(tight.Length(), -1) << "a buffer too small is a failure, not a cut stream";
}

// y grows downwards in outlines: the underline lies one to two thicknesses below the baseline.
TEST(Outlines, UnderlineIsOneRectangleBelowTheBaseline) {
    restrel::UnderlineGlyphParameters p(nullptr, 100.0, 40.0); // 40 units, scale 1, thickness 2
    uint8_t box[20] = {};
    const int32_t needed = restrel::UnderlineOutline(&p, 0, box, 0, nullptr, nullptr);
    ASSERT_EQ(needed, 16 + 4 + 4 * 8);
    Bytes buffer(static_cast<size_t>(needed));
    ASSERT_EQ(restrel::UnderlineOutline(&p, 0, box, needed, buffer.data(), nullptr), needed);
    // Header (length 52, 24, first point (0, 2)), one run of four straight segments, then (100, 2),
    // (100, 4), (0, 4) and the first point again.
    const Bytes want = {
        52, 0, 0,   0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, // header and (0, 2)
        1,  0, 4,   0,                                      // straight segments, 4 points
        0,  0, 100, 0, 0,  0, 2, 0,                         // (100, 2)
        0,  0, 100, 0, 0,  0, 4, 0,                         // (100, 4)
        0,  0, 0,   0, 0,  0, 4, 0,                         // (0, 4)
        0,  0, 0,   0, 0,  0, 2, 0,                         // (0, 2)
    };
    EXPECT_EQ(buffer, want);
    // Box: ceil(100), ceil(4) - floor(2), origin (0, -2).
    const Bytes boxWant = {100, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(box, box + 16), boxWant);
}

TEST(Outlines, GraphicScaleKeepsBothSidesWithinTheRange) {
    struct Case {
        double w, h;
        double scale;
        int32_t width, height;
    };
    const std::vector<Case> cases = {
        {100, 50, 4.0, 400, 200},
        // 10000 pixels across: 0x7FFF units, and the height scaled alike (the scale 32767 / 10000).
        {10000, 50, 3.2767, 32767, 163},
        {8192, 8, 32767.0 / 8192, 32767, 31},
        // Too high: the height held at 0x7FFF and the width scaled alike.
        {10, 10000, 3.2767, 32, 32767},
    };
    for (const Case& c : cases) {
        const restrel::GraphicOutlineScale g = restrel::GraphicScale(c.w, c.h);
        EXPECT_NEAR(g.scale, c.scale, 1e-12) << c.w << " x " << c.h;
        EXPECT_EQ(g.width, c.width) << c.w << " x " << c.h;
        EXPECT_EQ(g.height, c.height) << c.w << " x " << c.h;
    }
}

TEST(Outlines, GraphicOutlineOfARectangleAndTheSizeGuard) {
    GE_RECORD rectangle = Shape(1, 100, 50);
    restrel::GraphicGlyphParameters p(nullptr, &rectangle);
    uint8_t box[20] = {};
    const int32_t needed = restrel::GraphicOutline(&p, 1, box, 0, nullptr, nullptr);
    ASSERT_GT(needed, 0);
    Bytes buffer(static_cast<size_t>(needed));
    ASSERT_EQ(restrel::GraphicOutline(&p, 1, box, needed, buffer.data(), nullptr), needed);
    EXPECT_EQ(buffer[4], 24);
    // Width 400, height 200, origin (trunc(0.2), trunc(199.1)).
    const Bytes boxWant = {0x90, 1, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 199, 0, 0, 0};
    EXPECT_EQ(Bytes(box, box + 16), boxWant);
    // The contour closes on its first point.
    EXPECT_EQ(Bytes(buffer.end() - 8, buffer.end()), Bytes(buffer.begin() + 8, buffer.begin() + 16));
    // Rasterising more than six million samples gets no outline.
    GE_RECORD huge = Shape(1, 3000, 3000);
    restrel::GraphicGlyphParameters q(nullptr, &huge);
    EXPECT_EQ(restrel::GraphicOutline(&q, 1, box, 0, nullptr, nullptr), 0);
    GE_RECORD large = Shape(1, 2000, 2000);
    restrel::GraphicGlyphParameters r(nullptr, &large);
    EXPECT_GT(restrel::GraphicOutline(&r, 1, box, 0, nullptr, nullptr), 0);
}

} // namespace
