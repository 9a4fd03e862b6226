// Tests of smooth scaling at the sizes video is shot and authored at: every reduction factor and the
// enlargements from SD and (S)VCD sizes take the fixed-point resampler, and come out as libswscale's
// bicubic scale of the same frame does; long windows of taps give the general resampler's pixels.
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Raster.h"

#include "dvd/platform/base/system/tests/OutsideTools.h"

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace gdiplus {
namespace {

// ffmpeg's moving test picture (fine lines, text, colour ramps) of the size, as B, G, R, A rows top
// first; empty when ffmpeg failed. Each size is made once per test run.
const std::vector<uint8_t>& TestFrame(int32_t width, int32_t height) {
    static std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> frames;
    std::vector<uint8_t>& frame = frames[{width, height}];
    if (!frame.empty()) return frame;
    outsidetool::ScratchFolder folder("gdipfidelity");
    if (!folder.IsMade()) return frame;
    const std::string path = folder.Path("frame.bgra");
    int status = -1;
    outsidetool::MadeOnce("ffmpeg -v error -y -threads 1 -f lavfi -i testsrc2=size=" + std::to_string(width) +
                              "x" + std::to_string(height) +
                              ":rate=1:duration=1 -frames:v 1 -f rawvideo -pix_fmt bgra",
                          path, &status);
    if (status != 0) return frame;
    const std::string bytes = outsidetool::ReadWhole(path);
    if (bytes.size() == size_t(width) * size_t(height) * 4) frame.assign(bytes.begin(), bytes.end());
    return frame;
}

// libswscale's bicubic scale of B, G, R, A rows. Its packed RGB input otherwise reads each colour from
// pairs of pixels whenever the picture narrows by half or more (a shortcut of its own that puts its
// plain bicubic 44 to 48 dB away from a bicubic scale at 1920 x 1080 to 960 x 540 or 720 x 480), so it is
// asked for the full colour of every pixel on input and output.
std::vector<uint8_t> SwscaleBicubic(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                                    int32_t targetWidth, int32_t targetHeight) {
    std::vector<uint8_t> out(size_t(targetWidth) * size_t(targetHeight) * 4);
    SwsContext* context = sws_getContext(
        width, height, AV_PIX_FMT_BGRA, targetWidth, targetHeight, AV_PIX_FMT_BGRA,
        SWS_BICUBIC | SWS_FULL_CHR_H_INP | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!context) return {};
    const uint8_t* from[1] = {pixels.data()};
    const int fromStrides[1] = {width * 4};
    uint8_t* to[1] = {out.data()};
    const int toStrides[1] = {targetWidth * 4};
    const int rows = sws_scale(context, from, fromStrides, 0, height, to, toStrides);
    sws_freeContext(context);
    return rows == targetHeight ? out : std::vector<uint8_t>{};
}

// Peak signal to noise over blue, green and red, in dB (99 for equal pictures).
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
        ++count;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / sum);
}

TEST(ImageFidelityTest, EveryFactorTakesTheFixedPointPathAndMatchesSwscaleBicubic) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    struct Case {
        int32_t width, height, targetWidth, targetHeight;
    };
    // Reductions from HD, full HD and 4K to the disc sizes (1.5 to 10.9 times a side), exactly by two,
    // to a thumbnail and by 64 (past the widest kernel drawn before); enlargements from VCD, SVCD and SD.
    const Case cases[] = {
        {1280, 720, 720, 480},  {1280, 720, 720, 576},  {1920, 1080, 720, 480}, {1920, 1080, 720, 576},
        {1920, 1080, 960, 540}, {3840, 2160, 720, 480}, {3840, 2160, 720, 576}, {3840, 2160, 352, 240},
        {1280, 720, 160, 90},   {3840, 2160, 60, 34},   {352, 240, 720, 480},   {352, 288, 720, 576},
        {480, 480, 720, 480},   {480, 576, 720, 576},   {720, 480, 1920, 1080}, {720, 576, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " x " << c.height << " to " << c.targetWidth << " x " << c.targetHeight);
        std::vector<uint8_t> pixels = TestFrame(c.width, c.height);
        ASSERT_FALSE(pixels.empty()) << "ffmpeg made no test picture";
        const std::vector<uint8_t> reference =
            SwscaleBicubic(pixels, c.width, c.height, c.targetWidth, c.targetHeight);
        ASSERT_FALSE(reference.empty());
        // The engine draws video frames as 32-bit RGB (and 24-bit, tested beside) in high-quality bicubic.
        auto frame = Bitmap::FromScan0(c.width, c.height, c.width * 4, PixelFormat32bppRGB, pixels.data());
        std::vector<uint8_t> out(size_t(c.targetWidth) * size_t(c.targetHeight) * 4, 0);
        auto target = Bitmap::FromScan0(c.targetWidth, c.targetHeight, c.targetWidth * 4, PixelFormat32bppRGB,
                                        out.data());
        auto graphics = Graphics::FromImage(target.get());
        graphics->SetInterpolationMode(InterpolationModeHighQualityBicubic);
        const int64_t before = detail::FixedPointScalesOnThisThread();
        ASSERT_EQ(graphics->DrawImage(frame.get(), Rect{0, 0, c.targetWidth, c.targetHeight}, 0, 0, c.width,
                                      c.height, UnitPixel),
                  Ok);
        EXPECT_EQ(detail::FixedPointScalesOnThisThread(), before + 1) << "not drawn by the fixed-point path";
        EXPECT_GE(Psnr(out, reference), 50.0);
    }
}

// A picture of random colours, mostly opaque with clear and translucent runs for 32-bit ARGB.
std::vector<uint8_t> RandomPicture(int32_t width, int32_t height, PixelFormat format, std::mt19937& random) {
    std::vector<uint8_t> bytes(size_t(detail::PaddedRowBytes(width, format)) * size_t(height));
    for (uint8_t& b : bytes) b = uint8_t(random());
    if (format == PixelFormat32bppARGB)
        for (size_t i = 3; i < bytes.size(); i += 4) {
            const uint32_t pick = random() % 8;
            bytes[i] = pick < 5 ? 255 : pick == 5 ? 0 : uint8_t(1 + random() % 254);
        }
    return bytes;
}

TEST(ImageFidelityTest, LongWindowsStayWithinAStepOfTheGeneralPathInBothVectorWidths) {
    // Reductions whose kernels span 9 to about 260 taps a side, onto clear targets: the fixed-point
    // sums within a step of the floating-point ones (compared premultiplied, as translucent channels
    // divided by alpha magnify a step), off-by-one channels the exception, and the 128-bit and 256-bit
    // forms byte for byte the same. Sources upright, upside down and mirrored, whole and partly off the
    // picture.
    struct Shape {
        int32_t width, height, targetWidth, targetHeight;
        InterpolationMode mode;
    };
    const Shape shapes[] = {
        {61, 37, 20, 16, InterpolationModeHighQualityBicubic},  // 3.05 x 2.3
        {97, 50, 18, 9, InterpolationModeHighQualityBicubic},   // 5.4 x 5.6
        {263, 71, 4, 2, InterpolationModeHighQualityBicubic},   // 65.75 x 35.5, past the old widening
        {130, 91, 11, 7, InterpolationModeHighQualityBilinear}, // 11.8 x 13
        {40, 300, 3, 5, InterpolationModeHighQuality},          // 13.3 x 60
    };
    std::mt19937 random(2520);
    int64_t steps = 0, channels = 0;
    for (const Shape& shape : shapes)
        for (PixelFormat from : {PixelFormat24bppRGB, PixelFormat32bppRGB, PixelFormat32bppARGB})
            for (int32_t turn : {0, 1, 2})
                for (int32_t left : {0, -3}) {
                    SCOPED_TRACE(::testing::Message()
                                 << shape.width << " x " << shape.height << " to " << shape.targetWidth
                                 << " x " << shape.targetHeight << ", format " << from
                                 << (turn == 1   ? ", upside down"
                                     : turn == 2 ? ", mirrored"
                                                 : "")
                                 << ", from x " << left);
                    std::vector<uint8_t> pixels = RandomPicture(shape.width, shape.height, from, random);
                    auto source =
                        Bitmap::FromScan0(shape.width, shape.height,
                                          detail::PaddedRowBytes(shape.width, from), from, pixels.data());
                    const int32_t w = shape.targetWidth, h = shape.targetHeight;
                    const Point upright[3] = {{1, 1}, {1 + w, 1}, {1, 1 + h}};
                    const Point upsideDown[3] = {{1, 1 + h}, {1 + w, 1 + h}, {1, 1}};
                    const Point mirrored[3] = {{1 + w, 1}, {1, 1}, {1 + w, 1 + h}};
                    const Point* corners = turn == 0 ? upright : turn == 1 ? upsideDown : mirrored;
                    auto draw = [&](bool fast, bool wide, int64_t* fixed) {
                        std::vector<uint8_t> out(size_t(w + 2) * size_t(h + 2) * 4, 0);
                        auto target =
                            Bitmap::FromScan0(w + 2, h + 2, (w + 2) * 4, PixelFormat32bppARGB, out.data());
                        auto graphics = Graphics::FromImage(target.get());
                        graphics->SetInterpolationMode(shape.mode);
                        detail::SetDrawFastPaths(fast);
                        detail::SetDrawWideVectors(wide);
                        const int64_t before = detail::FixedPointScalesOnThisThread();
                        EXPECT_EQ(graphics->DrawImage(source.get(), corners, 3, left, 0, shape.width,
                                                      shape.height, UnitPixel),
                                  Ok);
                        *fixed = detail::FixedPointScalesOnThisThread() - before;
                        detail::SetDrawFastPaths(true);
                        detail::SetDrawWideVectors(true);
                        return out;
                    };
                    int64_t fixedWide = 0, fixedNarrow = 0, fixedGeneral = 0;
                    const std::vector<uint8_t> wide = draw(true, true, &fixedWide);
                    const std::vector<uint8_t> narrow = draw(true, false, &fixedNarrow);
                    const std::vector<uint8_t> general = draw(false, true, &fixedGeneral);
                    EXPECT_EQ(fixedWide, 1);
                    EXPECT_EQ(fixedNarrow, 1);
                    EXPECT_EQ(fixedGeneral, 0);
                    EXPECT_EQ(wide, narrow);
                    for (size_t i = 0; i < wide.size(); i += 4) {
                        ARGB a, b;
                        std::memcpy(&a, &wide[i], 4);
                        std::memcpy(&b, &general[i], 4);
                        a = detail::Premultiply(a);
                        b = detail::Premultiply(b);
                        for (int shift = 0; shift < 32; shift += 8) {
                            const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
                            EXPECT_LE(std::abs(d), 1) << "pixel " << i / 4;
                            steps += d != 0;
                            ++channels;
                        }
                    }
                }
    EXPECT_LT(steps * 20, channels);
}

} // namespace
} // namespace gdiplus
