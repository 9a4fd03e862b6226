// Tests of the camera-view transform: the LU inversion against inverses worked out by hand (a row
// swap, a tie between rows, a zero pivot), the byte blending and the sampling cases, the four screen
// corners and the projective map for three cameras against a plain pinhole projection, and whole
// renders read back through pixels that tell where they were sampled.
#include "video/cameraview/CameraTransform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "video/cameraview/tests/CameraTestSupport.h"

namespace ebrane {
namespace {

using cameratest::Buffer;
using cameratest::Coordinates;
using cameratest::MakeBuffer;

using cameratest::kDegree;

std::vector<double> Identity(int n) {
    std::vector<double> m(size_t(n) * size_t(n), 0.0);
    for (int i = 0; i < n; ++i) m[size_t(i) * size_t(n) + size_t(i)] = 1;
    return m;
}

struct InverseCase {
    const char* what;
    std::vector<double> matrix;
    std::vector<double> inverse;
};

TEST(InvertMatrixLU, KnownInverses) {
    const InverseCase cases[] = {
        {"pivots found by swapping rows",
         {0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0.5, 0},
         {0, 1, 0, 0, 0.5, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0.25, 0}},
        {"tridiagonal",
         {2, 1, 0, 0, 1, 2, 1, 0, 0, 1, 2, 1, 0, 0, 1, 2},
         {0.8, -0.6, 0.4, -0.2, -0.6, 1.2, -0.8, 0.4, 0.4, -0.8, 1.2, -0.6, -0.2, 0.4, -0.6, 0.8}},
        // Rows 2 and 3 tie in column 2 (2 x 1/2 against 1 x 1): the later row is the pivot, the next pivot
        // is exactly 0 and stands as 1e-20. The earlier row as pivot would give 0.5e20, -1e20, ... instead.
        {"tie and zero pivot",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 2, 0, 0, 1, 1},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1e20, 2e20, 0, 0, 1e20, -2e20}},
    };
    for (const InverseCase& row : cases) {
        const std::vector<double> inverse = InvertMatrixLU(row.matrix, 4);
        ASSERT_EQ(inverse.size(), 16u) << row.what;
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(inverse[i], row.inverse[i], 1e-12 * std::max(1.0, std::fabs(row.inverse[i])))
                << row.what << " entry " << i;
    }
}

TEST(InvertMatrixLU, EightByEightTimesItsInverseIsTheIdentity) {
    std::vector<double> matrix(64);
    for (size_t i = 0; i < 64; ++i) matrix[i] = std::sin(double(i) * 1.7) * 10 + (i % 9 == 0 ? 25 : 0);
    const std::vector<double> inverse = InvertMatrixLU(matrix, 8);
    const std::vector<double> identity = Identity(8);
    for (size_t row = 0; row < 8; ++row)
        for (size_t column = 0; column < 8; ++column) {
            double sum = 0;
            for (size_t k = 0; k < 8; ++k) sum += matrix[row * 8 + k] * inverse[k * 8 + column];
            EXPECT_NEAR(sum, identity[row * 8 + column], 1e-12) << row << "," << column;
        }
}

TEST(MultiplyMatrix4, AnswersBTimesA) {
    // a moves y by 3, b adds x to y: b a takes (x, y) to y + 3 + x, a b to y + x + 3 as well, but the
    // translation column tells them apart: b a carries a's move through b (3 + 5 when a also moves
    // x by 5), a b does not.
    Matrix4 a{};
    Matrix4 b{};
    for (size_t i = 0; i < 4; ++i) a[i * 5] = b[i * 5] = 1;
    a[3] = 5; // x += 5
    a[7] = 3; // y += 3
    b[4] = 1; // y += x
    const Matrix4 ba = MultiplyMatrix4(a, b);
    EXPECT_EQ(ba[4], 1);
    EXPECT_EQ(ba[7], 3 + 5);
    const Matrix4 ab = MultiplyMatrix4(b, a);
    EXPECT_EQ(ab[4], 1);
    EXPECT_EQ(ab[7], 3);
}

struct BlendCase {
    uint32_t a, b, f, expected;
};

TEST(BlendPixel, FloorsEachByteByTheWeightInBitsEightToFifteen) {
    const BlendCase cases[] = {
        {0x00000000, 0xFFFFFFFF, 0x00FF, 0x00000000}, // weight 0: bits 0-7 do not count
        {0x00000000, 0xFFFFFFFF, 0x8000, 0x7F7F7F7F}, // 255 x 128 / 256 = 127.5 floors to 127
        {0xFFFFFFFF, 0x00000000, 0x8000, 0x7F7F7F7F}, // 255 - 127.5 floors to 127, not 128
        {0x10203040, 0x20103040, 0x1FF00,
         0x1F103040}, // weight 255 (bit 16 ignored): 0x20 to 0x10 floors to 0x10
        {0x01020304, 0x01020304, 0xFF00, 0x01020304},
        {0x80808080, 0x00000000, 0x0100, 0x7F7F7F7F}, // 128 - 0.5 floors to 127
    };
    for (const BlendCase& row : cases)
        EXPECT_EQ(BlendPixel(row.a, row.b, row.f), row.expected)
            << std::hex << row.a << " " << row.b << " " << row.f;
}

struct SampleCase {
    const char* what;
    int32_t u, v;
    uint32_t expected;
};

TEST(SampleBilinear, TakesTheFirstCaseThatApplies) {
    // All four bytes of p(x, y) are 0x40 + 0x20 x + 0x08 y; the fill is transparent black.
    Buffer source = MakeBuffer(
        3, 3, [](int32_t x, int32_t y) { return 0x01010101u * uint32_t(0x40 + 0x20 * x + 0x08 * y); });
    Buffer destination = MakeBuffer(1, 1, [](int32_t, int32_t) { return 0xDEADBEEFu; });
    const PixelView from{host::vrpixGetPixels(source.get()), host::vrpixGetRowbytes(source.get()), 3, 3};
    const PixelView to{host::vrpixGetPixels(destination.get()), host::vrpixGetRowbytes(destination.get()), 1,
                       1};
    const SampleCase cases[] = {
        {"first column toward the fill", 0x00008000, 0x00010000, 0x24242424},  // p(0,1) 0x48 halved
        {"first column before first row", 0x00008000, 0x00004000, 0x20202020}, // p(0,0) 0x40, fu
        {"last column", 0x00024000, 0x00000000, 0x60606060},                   // p(2,0) 0x80 quarter to fill
        {"last column before last row", 0x00024000, 0x00028000, 0x6C6C6C6C},   // p(2,2) 0x90, fu
        {"first row", 0x00010000, 0x0000C000, 0x48484848},                     // p(1,0) 0x60 x 3/4
        {"last row", 0x00010000, 0x00028000, 0x38383838},                      // p(1,2) 0x70 halved
        {"inside", 0x00018000, 0x00014000, 0x7A7A7A7A},                        // 0x78 and 0x80, a quarter
    };
    for (const SampleCase& row : cases) {
        SampleBilinear(row.u, row.v, 0, 0, from, to, 0);
        EXPECT_EQ(to.At(0, 0), row.expected) << row.what;
    }
}

// Where the pinhole camera of the settings shows a source pixel: the camera on its sphere looking at
// the picture's centre, its axes orthonormal, the eye s x focal length behind it.
Point Pinhole(const CameraView& view, int32_t width, int32_t height, double x, double y) {
    const double s = double(width) / view.previewWidth;
    const double zoom = view.zoom - 0.02;
    const double d = view.distance * s;
    const double k = 1 / (s * view.focalLength);
    const double fullWidth = double(width) * view.horizontalFactor;
    const double fullHeight = double(height) * view.verticalFactor;
    const double camera[3] = {d * std::cos(view.latitude) * std::sin(view.longitude),
                              d * std::sin(view.latitude),
                              d * std::cos(view.latitude) * std::cos(view.longitude)};
    const double f[3] = {camera[0] / d, camera[1] / d, camera[2] / d};
    double up[3] = {-f[1] * f[0], 1 - f[1] * f[1], -f[1] * f[2]};
    const double upLength = std::hypot(up[0], up[1], up[2]);
    for (double& value : up) value /= upLength;
    const double right[3] = {up[1] * f[2] - up[2] * f[1], up[2] * f[0] - up[0] * f[2],
                             up[0] * f[1] - up[1] * f[0]};
    const double offset[3] = {x - fullWidth / 2 - camera[0], fullHeight / 2 - y - camera[1], -camera[2]};
    const auto dot = [&offset](const double* axis) {
        return axis[0] * offset[0] + axis[1] * offset[1] + axis[2] * offset[2];
    };
    const double cx = dot(right), cy = dot(up), cz = dot(f);
    const double w = 1 - k * cz;
    const double c = std::cos(-view.roll), n = std::sin(-view.roll);
    return {(c * cx - n * cy) / zoom / w + fullWidth / 2, (-n * cx - c * cy) / zoom / w + fullHeight / 2};
}

struct ViewCase {
    const char* what;
    CameraView view;
};

TEST(ComputeViewMap, CornersFollowThePinholeAndTheMapLeadsThemBack) {
    constexpr int32_t kW = 320, kH = 240;
    CameraView rolled;
    rolled.roll = 90 * kDegree;
    CameraView oblique;
    oblique.longitude = 30 * kDegree;
    oblique.latitude = 20 * kDegree;
    oblique.roll = 20 * kDegree;
    oblique.focalLength = 300;
    oblique.distance = 200;
    oblique.zoom = 1.5;
    const ViewCase cases[] = {{"defaults", CameraView{}}, {"roll 90", rolled}, {"oblique", oblique}};
    const Point source[4] = {{0, 0}, {kW - 1, 0}, {kW - 1, kH - 1}, {0, kH - 1}};
    for (const ViewCase& row : cases) {
        const ViewMap map = ComputeViewMap(row.view, kW, kH);
        for (size_t j = 0; j < 4; ++j) {
            const Point expected = Pinhole(row.view, kW, kH, source[j].x, source[j].y);
            EXPECT_NEAR(map.corners[j].x, expected.x, 1e-9) << row.what << " corner " << j;
            EXPECT_NEAR(map.corners[j].y, expected.y, 1e-9) << row.what << " corner " << j;
            // Four points fix a projective map: K0-K7 are pinned by leading each corner back.
            const double sx = map.corners[j].x, sy = map.corners[j].y;
            const double den = map.k[6] * sx + map.k[7] * sy + 1;
            EXPECT_NEAR((map.k[0] * sx + map.k[1] * sy + map.k[4]) / den, source[j].x, 1e-9)
                << row.what << " " << j;
            EXPECT_NEAR((map.k[2] * sx + map.k[3] * sy + map.k[5]) / den, source[j].y, 1e-9)
                << row.what << " " << j;
        }
    }
    // Head-on the map is affine: enlargement 1 / (0.98 x 1.002) about the centre, and for roll 90 the
    // same turned a quarter clockwise.
    const double a = 1 / (0.98 * 1.002);
    const std::array<double, 8> plain = ComputeViewMap(CameraView{}, kW, kH).k;
    const double expectedPlain[8] = {1 / a, 0, 0, 1 / a, 160 * (1 - 1 / a), 120 * (1 - 1 / a), 0, 0};
    const std::array<double, 8> turned = ComputeViewMap(rolled, kW, kH).k;
    const double expectedTurned[8] = {0, 1 / a, -1 / a, 0, 160 - 120 / a, 120 + 160 / a, 0, 0};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(plain[i], expectedPlain[i], 1e-9) << "K" << i;
        EXPECT_NEAR(turned[i], expectedTurned[i], 1e-9) << "K" << i;
    }
    // The top edge of the rolled picture lies on the right.
    const ViewMap rolledMap = ComputeViewMap(rolled, kW, kH);
    EXPECT_GT(rolledMap.corners[0].x, 160);
    EXPECT_GT(rolledMap.corners[1].x, 160);
}

TEST(ComputeViewMap, LongitudeRaisesTheRightEdgeAndLatitudeWidensTheTop) {
    constexpr int32_t kW = 320, kH = 240;
    CameraView turned;
    turned.longitude = 30 * kDegree;
    turned.focalLength = 300;
    turned.distance = 200;
    const ViewMap sideways = ComputeViewMap(turned, kW, kH);
    EXPECT_GT(sideways.corners[2].y - sideways.corners[1].y, sideways.corners[3].y - sideways.corners[0].y);
    CameraView raised = turned;
    raised.longitude = 0;
    raised.latitude = 20 * kDegree;
    const ViewMap above = ComputeViewMap(raised, kW, kH);
    EXPECT_GT(above.corners[1].x - above.corners[0].x, above.corners[2].x - above.corners[3].x);
}

constexpr int32_t kW = 240, kH = 180;
constexpr uint32_t kFillColour = 0x00332211; // 0x00BBGGRR
constexpr uint32_t kFillPixel = 0xFF112233;

struct Settings {
    double longitude = 0, latitude = 0, roll = 0, focal = 500, distance = 1, zoom = 1;
    int32_t previewWidth = 160;
    int16_t fillAlpha = 1;
    int32_t vertical = 1, horizontal = 1;
};

Buffer Render(const Settings& s, int32_t width = kW, int32_t height = kH) {
    Buffer source =
        MakeBuffer(width, height, [](int32_t x, int32_t y) { return Coordinates(x & 0xFF, y & 0xFF); });
    Buffer destination = MakeBuffer(width, height, [](int32_t, int32_t) { return 0xDEADBEEFu; });
    RenderCameraView(source.get(), destination.get(), s.longitude, s.latitude, s.roll, s.focal, s.distance,
                     s.zoom, 0, 0, s.previewWidth, 120, kFillColour, s.fillAlpha, s.vertical, s.horizontal);
    return destination;
}

// Checks every destination pixel against the source position `where` gives it: inside the picture the
// pixel tells that position (to one pixel), beyond it the fill shows.
template <typename Where>
void ExpectSampledFrom(host::Vrpix* destination, uint32_t fill, Where where, const char* what) {
    int32_t inside = 0, outside = 0;
    for (int32_t r = 0; r < kH; ++r)
        for (int32_t c = 0; c < kW; ++c) {
            const Point at = where(double(c), double(r));
            const uint32_t pixel = host::vrpixGetPixel(destination, c, r);
            if (at.x > 1.01 && at.x < kW - 1.01 && at.y > 1.01 && at.y < kH - 1.01) {
                ++inside;
                ASSERT_NEAR(double(pixel & 0xFF), std::floor(at.x), 1.0) << what << " at " << c << "," << r;
                ASSERT_NEAR(double((pixel >> 8) & 0xFF), std::floor(at.y), 1.0)
                    << what << " at " << c << "," << r;
                ASSERT_EQ(pixel >> 16, 0xFF40u) << what << " at " << c << "," << r;
            } else if (at.x < -0.01 || at.x > kW + 0.01 || at.y < -0.01 || at.y > kH + 0.01) {
                ++outside;
                ASSERT_EQ(pixel, fill) << what << " at " << c << "," << r;
            }
        }
    EXPECT_GT(inside, 0) << what;
    (void)outside;
}

TEST(RenderCameraView, DefaultsEnlargeAboutTheCentreWithoutFill) {
    const double a = 1 / (0.98 * 1.002);
    Buffer destination = Render(Settings{});
    ExpectSampledFrom(
        destination.get(), kFillPixel,
        [a](double c, double r) {
            return Point{(c - 120) / a + 120, (r - 90) / a + 90};
        },
        "defaults");
    for (int32_t r = 0; r < kH; ++r)
        for (int32_t c = 0; c < kW; ++c) ASSERT_NE(host::vrpixGetPixel(destination.get(), c, r), kFillPixel);
}

TEST(RenderCameraView, RollNinetyTurnsTheTopEdgeToTheRight) {
    Settings s;
    s.roll = 90 * kDegree;
    const double a = 1 / (0.98 * 1.002);
    Buffer destination = Render(s);
    ExpectSampledFrom(
        destination.get(), kFillPixel,
        [a](double c, double r) {
            return Point{(r - 90) / a + 120, 90 - (c - 120) / a};
        },
        "roll 90");
    // The source's top rows (small green) sit at the right of the centre row, its bottom rows at the left.
    EXPECT_LT((host::vrpixGetPixel(destination.get(), 200, 90) >> 8) & 0xFF,
              (host::vrpixGetPixel(destination.get(), 40, 90) >> 8) & 0xFF);
}

TEST(RenderCameraView, ZoomFourShowsAQuarterSizeInsideTheFill) {
    Settings s;
    s.zoom = 4;
    const double a = 1 / (3.98 * 1.002);
    Buffer destination = Render(s);
    ExpectSampledFrom(
        destination.get(), kFillPixel,
        [a](double c, double r) {
            return Point{(c - 120) / a + 120, (r - 90) / a + 90};
        },
        "zoom 4");
    int32_t shown = 0;
    for (int32_t c = 0; c < kW; ++c) shown += host::vrpixGetPixel(destination.get(), c, 90) != kFillPixel;
    EXPECT_NEAR(shown, kW * a, 2);
}

TEST(RenderCameraView, FillAlphaOffLeavesTransparentBlackOutside) {
    Settings s;
    s.zoom = 4;
    s.fillAlpha = 0;
    Buffer destination = Render(s);
    EXPECT_EQ(host::vrpixGetPixel(destination.get(), 0, 0), 0x00000000u);
    EXPECT_EQ(host::vrpixGetPixel(destination.get(), kW - 1, kH - 1), 0x00000000u);
    // The picture's border pixels blend toward transparent: alpha below 255 there.
    const double a = 1 / (3.98 * 1.002);
    const int32_t edge = int32_t(std::ceil(120 - 120 * a)); // first destination column inside the picture
    EXPECT_LT(host::vrpixGetPixel(destination.get(), edge, 90) >> 24, 0xFFu);
    EXPECT_EQ(host::vrpixGetPixel(destination.get(), 120, 90) >> 24, 0xFFu);
}

TEST(RenderCameraView, HorizontalFactorTwoHalvesTheMappedPosition) {
    Settings s;
    s.horizontal = 2;
    const double a = 1 / (0.98 * 1.002);
    Buffer destination = Render(s);
    // x' = 2c in the doubled frame, mapped back and halved: the picture keeps its aspect.
    ExpectSampledFrom(
        destination.get(), kFillPixel,
        [a](double c, double r) {
            return Point{((2 * c - 240) / a + 240) / 2, (r - 90) / a + 90};
        },
        "horizontal factor 2");
}

TEST(RenderCameraView, FarPositionsTakeTheFillInsteadOfWrappingIntoThePicture) {
    // Head-on with the eye 1 pixel behind a camera 2181 pixels away and zoom 30: column 121 of the centre
    // row maps to source x of about 65536.36, which a 32-bit 16.16 position would wrap to 0.36.
    Settings s;
    s.focal = 1;
    s.distance = 2181;
    s.zoom = 30;
    s.previewWidth = kW;
    Buffer destination = Render(s);
    for (int32_t c = 0; c < kW; ++c)
        if (c == 120)
            ASSERT_NE(host::vrpixGetPixel(destination.get(), c, 90), kFillPixel);
        else
            ASSERT_EQ(host::vrpixGetPixel(destination.get(), c, 90), kFillPixel) << c;
}

struct OddCase {
    const char* what;
    Settings settings;
};

TEST(RenderCameraView, DegenerateCamerasFillWithoutWritingOutside) {
    Settings pole;
    pole.latitude = 90 * kDegree;
    Settings noPreview;
    noPreview.previewWidth = 0;
    Settings noZoom;
    noZoom.zoom = 0;
    Settings zeroZoom;
    zeroZoom.zoom = 0.02; // corrected zoom 0
    Settings noFocal;
    noFocal.focal = 0;
    const OddCase cases[] = {{"latitude 90", pole},
                             {"preview width 0", noPreview},
                             {"zoom 0", noZoom},
                             {"corrected zoom 0", zeroZoom},
                             {"focal length 0", noFocal}};
    for (const OddCase& row : cases) {
        Buffer destination = Render(row.settings);
        // Whatever is shown is a source pixel, a blend toward the fill, or the fill: never what was there.
        for (int32_t r = 0; r < kH; ++r)
            for (int32_t c = 0; c < kW; ++c)
                ASSERT_NE(host::vrpixGetPixel(destination.get(), c, r), 0xDEADBEEFu) << row.what;
    }
    EXPECT_EQ(host::vrpixGetPixel(Render(noPreview).get(), 120, 90), kFillPixel);
}

TEST(RenderCameraView, OnePixelWideFramesAreSampledFromTheFirstColumnOrFilled) {
    // One column gives coinciding reference points and so no defined map: every pixel is still written,
    // and nothing outside the frame (the sanitizers watch).
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{5, 1}}) {
        Buffer destination = Render(Settings{}, width, height);
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c)
                EXPECT_NE(host::vrpixGetPixel(destination.get(), c, r), 0xDEADBEEFu)
                    << width << "x" << height;
    }
    // A one-pixel-wide source takes the first column's case for any position inside it.
    Buffer source =
        MakeBuffer(1, 3, [](int32_t, int32_t y) { return 0x01010101u * uint32_t(0x40 + 0x20 * y); });
    Buffer destination = MakeBuffer(1, 1, [](int32_t, int32_t) { return 0u; });
    const PixelView from{host::vrpixGetPixels(source.get()), host::vrpixGetRowbytes(source.get()), 1, 3};
    const PixelView to{host::vrpixGetPixels(destination.get()), host::vrpixGetRowbytes(destination.get()), 1,
                       1};
    for (const int32_t v : {0x00000000, 0x00018000, 0x00028000}) {
        SampleBilinear(0x00004000, v, 0, 0, from, to, 0xFFFFFFFF);
        const uint32_t byte = uint32_t(0x40 + 0x20 * (v >> 16));
        EXPECT_EQ(to.At(0, 0), 0x01010101u * (0xFF - ((0xFF - byte) * 64 + 255) / 256)) << v;
    }
}

TEST(RenderCameraView, BuffersOfDifferentBoundsLeaveTheDestinationUntouched) {
    Buffer source = MakeBuffer(kW, kH, Coordinates);
    for (const auto& [width, height] : {std::pair{kW / 2, kH}, std::pair{kW, kH * 2}}) {
        Buffer destination = MakeBuffer(width, height, [](int32_t, int32_t) { return 0xDEADBEEFu; });
        RenderCameraView(source.get(), destination.get(), 0, 0, 0, 500, 1, 1, 0, 0, 160, 120, kFillColour, 1,
                         1, 1);
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c)
                ASSERT_EQ(host::vrpixGetPixel(destination.get(), c, r), 0xDEADBEEFu);
    }
    RenderCameraView(nullptr, source.get(), 0, 0, 0, 500, 1, 1, 0, 0, 160, 120, 0, 1, 1, 1);
    EXPECT_EQ(host::vrpixGetPixel(source.get(), 3, 4), Coordinates(3, 4));
}

TEST(RenderCameraView, FillModeSamplesASmoothedCopyAndLeavesTheSourceAlone) {
    // A hard alpha edge down the middle: the copy's smoothing softens it in the destination only.
    Buffer source = MakeBuffer(kW, kH, [](int32_t x, int32_t y) {
        return (x < 120 ? 0x00000000u : 0xFF000000u) | (Coordinates(x, y) & 0xFFFFFFu);
    });
    const std::vector<uint8_t> before = cameratest::TopDown(source.get());
    Buffer destination = MakeBuffer(kW, kH, [](int32_t, int32_t) { return 0u; });
    RenderCameraView(source.get(), destination.get(), 0, 0, 0, 1e9, 1, 1.02, 0, 0, 160, 120, kFillColour, 1,
                     1, 1);
    EXPECT_EQ(cameratest::TopDown(source.get()), before);
    // With zoom 1.02 and no perspective the map is the identity: column 119 shows the smoothed edge.
    const uint32_t alpha = host::vrpixGetPixel(destination.get(), 119, 90) >> 24;
    EXPECT_GT(alpha, 0u);
    EXPECT_LT(alpha, 0xFFu);
}

TEST(RenderCameraView, AFailedCopyLeavesTheDestinationAsItWas) {
    // Fill mode needs a copy of the source; a frame beyond what the host can allocate gets none.
    Buffer source = MakeBuffer(16384, 1, [](int32_t x, int32_t) { return Coordinates(x & 0xFF, 0); });
    Buffer destination = MakeBuffer(16384, 1, [](int32_t, int32_t) { return 0xDEADBEEFu; });
    ASSERT_TRUE(source && destination);
    host::FailNewBuffersForTesting(1);
    RenderCameraView(source.get(), destination.get(), 0, 0, 0, 500, 1, 1, 0, 0, 160, 120, kFillColour, 1, 1,
                     1);
    EXPECT_EQ(host::vrpixGetPixel(destination.get(), 8000, 0), 0xDEADBEEFu);
    RenderCameraView(source.get(), destination.get(), 0, 0, 0, 500, 1, 1, 0, 0, 160, 120, kFillColour, 1, 1,
                     1);
    EXPECT_NE(host::vrpixGetPixel(destination.get(), 8000, 0), 0xDEADBEEFu);
}

} // namespace
} // namespace ebrane
