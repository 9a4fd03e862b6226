// What the user sees of the camera view, judged by outside programs: ffmpeg's perspective filter and
// ImageMagick's perspective distortion, given the screen corners of the source's corners, warp the same
// test picture, and the pictures are compared inside the warped picture.
#include "video/cameraview/CameraTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/StreamRest.h"
#include "video/cameraview/tests/CameraTestSupport.h"

namespace ebrane {
namespace {

namespace fs = std::filesystem;
using cameratest::Buffer;
using cameratest::RunTool;

using cameratest::kDegree;
using cameratest::ToolRun;
constexpr int32_t kFrameW = 320, kFrameH = 240;

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(streamrest::ReadRest(in));
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Size() {
    return std::to_string(kFrameW) + "x" + std::to_string(kFrameH);
}

TEST(CameraViewOutside, MatchesFfmpegsPerspectiveWarpInsideThePicture) {
    const fs::path scratch = fs::path(EBRANE_SCRATCH_DIR) / "outside";
    fs::create_directories(scratch);
    const fs::path source = scratch / "source.bgra";
    const ToolRun made =
        RunTool("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + Size() +
                ":rate=25 -frames:v 1 -threads 1 -pix_fmt bgra -f rawvideo '" + source.string() + "'");
    ASSERT_TRUE(made.succeeded) << made.output;
    const std::vector<uint8_t> frame = ReadAll(source);
    ASSERT_EQ(frame.size(), size_t(kFrameW) * kFrameH * 4);
    Buffer input = cameratest::MakeBuffer(kFrameW, kFrameH, [&frame](int32_t x, int32_t y) {
        const uint8_t* at = frame.data() + (size_t(y) * kFrameW + size_t(x)) * 4;
        return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    });
    Buffer output = cameratest::MakeBuffer(kFrameW, kFrameH, [](int32_t, int32_t) { return 0u; });

    CameraView view;
    view.longitude = 30 * kDegree;
    view.roll = 20 * kDegree;
    view.zoom = 1.5;
    RenderCameraView(input.get(), output.get(), view.longitude, 0, view.roll, view.focalLength, view.distance,
                     view.zoom, 0, 0, 160, 120, 0, 0, 1, 1);
    const fs::path ours = scratch / "ours.bgra";
    WriteAll(ours, cameratest::TopDown(output.get()));

    // ffmpeg's corners are top-left, top-right, bottom-left, bottom-right, and it places the source's
    // frame corners (0, 0) to (W, H) there, one pixel beyond the last pixel centres (W - 1, H - 1) that
    // the four reference points of the map are: the map, inverted, says where those lie on the screen.
    const ViewMap map = ComputeViewMap(view, kFrameW, kFrameH);
    const auto& k = map.k;
    // The screen position of source point (x, y): the map's 3 x 3 matrix inverted.
    const double m[9] = {k[0], k[1], k[4], k[2], k[3], k[5], k[6], k[7], 1};
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    const double inv[9] = {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
                           (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
                           (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
                           (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
                           (m[0] * m[4] - m[1] * m[3]) / det};
    const auto screen = [&inv](double x, double y) {
        const double w = inv[6] * x + inv[7] * y + inv[8];
        return Point{(inv[0] * x + inv[1] * y + inv[2]) / w, (inv[3] * x + inv[4] * y + inv[5]) / w};
    };
    const Point pts[4] = {screen(0, 0), screen(kFrameW, 0), screen(0, kFrameH), screen(kFrameW, kFrameH)};
    // The pixel-centre corners are the ones the render solved for.
    EXPECT_NEAR(screen(kFrameW - 1, kFrameH - 1).x, map.corners[2].x, 1e-6);
    EXPECT_NEAR(screen(kFrameW - 1, kFrameH - 1).y, map.corners[2].y, 1e-6);
    std::ostringstream corners;
    corners.precision(10);
    for (size_t i = 0; i < 4; ++i)
        corners << "x" << i << "=" << pts[i].x << ":y" << i << "=" << pts[i].y << ":";
    const fs::path theirs = scratch / "theirs.bgra";
    const ToolRun warped =
        RunTool("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " + Size() + " -i '" +
                source.string() + "' -threads 1 -filter_threads 1 -vf perspective=" + corners.str() +
                "sense=destination:interpolation=linear -frames:v 1 -pix_fmt bgra -f rawvideo '" +
                theirs.string() + "'");
    ASSERT_TRUE(warped.succeeded) << warped.output;

    // Inside the warped picture: a box about the centre that the turned, shrunk picture covers whole.
    const int32_t boxW = 120, boxH = 90, boxX = (kFrameW - boxW) / 2, boxY = (kFrameH - boxH) / 2;
    for (int32_t y = boxY; y < boxY + boxH; ++y)
        for (int32_t x = boxX; x < boxX + boxW; ++x)
            ASSERT_EQ(host::vrpixGetPixel(output.get(), x, y) >> 24, 0xFFu);
    const std::string crop = "[" + std::to_string(boxW) + "x" + std::to_string(boxH) + "+" +
                             std::to_string(boxX) + "+" + std::to_string(boxY) + "]";
    const ToolRun compared =
        RunTool("compare -metric PSNR -size " + Size() + " -depth 8 'bgra:" + ours.string() + crop +
                "' 'bgra:" + theirs.string() + crop + "' null:");
    double psnr = 0;
    ASSERT_EQ(std::sscanf(compared.output.c_str(), "%lf", &psnr), 1) << compared.output;
    EXPECT_GT(psnr, 35.0) << compared.output;
    RecordProperty("psnr", std::to_string(psnr));

    // ImageMagick's perspective distortion by the four pixel-centre corners (its pixel centres lie at
    // +0.5), sampled bilinearly: inside the box each channel within 2 levels of ours.
    std::ostringstream points;
    points.precision(10);
    const Point centres[4] = {{0, 0}, {kFrameW - 1.0, 0}, {0, kFrameH - 1.0}, {kFrameW - 1.0, kFrameH - 1.0}};
    for (const Point& c : centres) {
        const Point to = screen(c.x, c.y);
        points << c.x + 0.5 << "," << c.y + 0.5 << " " << to.x + 0.5 << "," << to.y + 0.5 << "  ";
    }
    const fs::path magick = scratch / "magick.bgra";
    const ToolRun distorted =
        RunTool("convert -size " + Size() + " -depth 8 'bgra:" + source.string() +
                "' -virtual-pixel transparent -interpolate bilinear -filter point -distort Perspective '" +
                points.str() + "' -depth 8 'bgra:" + magick.string() + "'");
    ASSERT_TRUE(distorted.succeeded) << distorted.output;
    const std::vector<uint8_t> mine = ReadAll(ours), im = ReadAll(magick);
    ASSERT_EQ(im.size(), mine.size());
    int32_t worst = 0;
    for (int32_t y = boxY; y < boxY + boxH; ++y)
        for (int32_t x = boxX; x < boxX + boxW; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                const size_t at = (size_t(y) * kFrameW + size_t(x)) * 4 + size_t(c);
                worst = std::max(worst, std::abs(int32_t(mine[at]) - int32_t(im[at])));
            }
    EXPECT_LE(worst, 2) << points.str();
    fs::remove_all(scratch);
}

} // namespace
} // namespace ebrane
