// Tests of the scaler stand-in: the byte order of its packed codes against the studio-range
// BT.601 equations, scaling (judged against ffmpeg's bicubic scale), bottom-up pictures, refusals and the
// call record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/tembrel/Tembrel.h"

namespace {

// B, G, R of a studio-range Y, U, V.
std::array<int, 3> Rgb(int y, int u, int v) {
    const double c = 1.164 * (y - 16);
    auto clip = [](double x) { return std::clamp(int(std::lround(x)), 0, 255); };
    return {clip(c + 2.017 * (u - 128)), clip(c - 0.392 * (u - 128) - 0.813 * (v - 128)),
            clip(c + 1.596 * (v - 128))};
}

TEST(Tembrel, PackedCodesKeepTheirByteOrder) {
    tembrel::RecordCalls(true);
    // 'VUYA' V 160, U 100, Y 120, A 77 (inside the RGB gamut) and 'YUYV' with the same colour, 4 × 2 pixels
    // each.
    std::vector<uint8_t> vuya, yuyv;
    for (int i = 0; i < 8; ++i) vuya.insert(vuya.end(), {160, 100, 120, 77});
    for (int i = 0; i < 4; ++i) yuyv.insert(yuyv.end(), {120, 100, 120, 160});
    const std::array<int, 3> expected = Rgb(120, 100, 160);
    for (const auto& [code, source, rowBytes] :
         {std::tuple{tembrel::kCodeVuya, &vuya, 16}, std::tuple{tembrel::kCodeYuyv, &yuyv, 8}}) {
        std::vector<uint8_t> bgra(32, 0);
        ASSERT_EQ(
            Tembrel(0, code, source->data(), rowBytes, 4, 2, tembrel::kCodeBgra, bgra.data(), 16, 4, 2, 0, 1),
            0);
        for (int i = 0; i < 8; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(bgra[size_t(4 * i + c)], expected[size_t(c)], 3) << code << " " << c;
        if (code == tembrel::kCodeVuya) {
            EXPECT_EQ(bgra[3], 77); // alpha goes through
        }
    }
    // Back: the 'BGRA' colour into 'VUYA' gives the colour it came from.
    std::vector<uint8_t> bgra;
    for (int i = 0; i < 8; ++i)
        bgra.insert(bgra.end(), {uint8_t(expected[0]), uint8_t(expected[1]), uint8_t(expected[2]), 9});
    std::vector<uint8_t> back(32, 0);
    ASSERT_EQ(Tembrel(0, tembrel::kCodeBgra, bgra.data(), 16, 4, 2, tembrel::kCodeVuya, back.data(), 16, 4, 2,
                      0, 1),
              0);
    EXPECT_NEAR(back[0], 160, 3);
    EXPECT_NEAR(back[1], 100, 3);
    EXPECT_NEAR(back[2], 120, 3);
    EXPECT_EQ(back[3], 9);
    EXPECT_EQ(tembrel::RecordedCalls().size(), 3u);
    tembrel::RecordCalls(false);
}

TEST(Tembrel, ScalesBottomUpPicturesAndRefusesBadOnes) {
    // Two rows, top red and bottom blue, stored bottom-up; doubled into a top-down picture.
    std::vector<uint8_t> source = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::vector<uint8_t> out(4 * 4 * 4, 0);
    ASSERT_EQ(Tembrel(0, tembrel::kCodeBgra, source.data() + 8, -8, 2, 2, tembrel::kCodeBgra, out.data(), 16,
                      4, 4, 0, 1),
              0);
    EXPECT_GT(out[2], 200);  // top row: red
    EXPECT_GT(out[48], 200); // bottom row: blue
    tembrel::RecordCalls(true);
    EXPECT_EQ(Tembrel(0, 0, source.data(), 8, 2, 2, tembrel::kCodeBgra, out.data(), 16, 4, 4, 0, 1), -1);
    EXPECT_EQ(
        Tembrel(0, tembrel::kCodeBgra, nullptr, 8, 2, 2, tembrel::kCodeBgra, out.data(), 16, 4, 4, 0, 1), -1);
    EXPECT_EQ(Tembrel(0, tembrel::kCodeBgra, source.data(), 4, 2, 2, tembrel::kCodeBgra, out.data(), 16, 4, 4,
                      0, 1),
              -1);
    EXPECT_EQ(Tembrel(0, tembrel::kCodeYuyv, source.data(), 8, 3, 2, tembrel::kCodeBgra, out.data(), 16, 4, 4,
                      0, 1),
              -1);
    const std::vector<tembrel::Call> calls = tembrel::RecordedCalls();
    tembrel::RecordCalls(false);
    ASSERT_EQ(calls.size(), 4u);
    for (const tembrel::Call& call : calls) EXPECT_EQ(call.result, -1);
}

// The sizes its callers scale between: a 1280 x 720 and a 1920 x 1080 frame reduced to the disc size
// and a VCD frame enlarged (the picture stretcher and the host's copies, 'BGRA'), and the wide DV
// pictures the DV codec narrows to 720 ('YUYV'). Each comes out within 50 dB PSNR of ffmpeg's bicubic
// scale of the same picture (with the full colour of every pixel, as the scaler reads and writes it).
TEST(Tembrel, ScalesAsFfmpegsBicubicDoes) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    outsidetool::ScratchFolder folder("tembrelscale");
    ASSERT_TRUE(folder.IsMade());
    struct Case {
        uint32_t code;
        const char* pixelFormat; // ffmpeg's name of the code's layout
        int32_t bytesPerPixel;
        int32_t width, height, targetWidth, targetHeight;
    };
    const Case cases[] = {
        {tembrel::kCodeBgra, "bgra", 4, 1280, 720, 720, 480},
        {tembrel::kCodeBgra, "bgra", 4, 1920, 1080, 720, 576},
        {tembrel::kCodeBgra, "bgra", 4, 352, 240, 720, 480},
        {tembrel::kCodeYuyv, "yuyv422", 2, 856, 480, 720, 480},
        {tembrel::kCodeYuyv, "yuyv422", 2, 1024, 576, 720, 576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pixelFormat << " " << c.width << " x " << c.height << " to "
                                          << c.targetWidth << " x " << c.targetHeight);
        const std::string source = folder.Path("source.raw"), scaled = folder.Path("scaled.raw");
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        int status = -1;
        outsidetool::Run("ffmpeg -v error -y -threads 1 -f lavfi -i testsrc2=size=" + size +
                             ":rate=1:duration=1 -frames:v 1 -f rawvideo -pix_fmt " + c.pixelFormat + " '" +
                             source + "' 2>&1",
                         &status);
        ASSERT_EQ(status, 0);
        outsidetool::Run("ffmpeg -v error -y -threads 1 -filter_threads 1 -f rawvideo -pix_fmt " +
                             std::string(c.pixelFormat) + " -s " + size + " -i '" + source + "' -vf scale=" +
                             std::to_string(c.targetWidth) + ":" + std::to_string(c.targetHeight) +
                             ":flags=bicubic+full_chroma_int+full_chroma_inp -f rawvideo -pix_fmt " +
                             c.pixelFormat + " '" + scaled + "' 2>&1",
                         &status);
        ASSERT_EQ(status, 0);
        const std::string pixels = outsidetool::ReadWhole(source), reference = outsidetool::ReadWhole(scaled);
        ASSERT_EQ(pixels.size(), size_t(c.width) * size_t(c.height) * size_t(c.bytesPerPixel));
        ASSERT_EQ(reference.size(), size_t(c.targetWidth) * size_t(c.targetHeight) * size_t(c.bytesPerPixel));
        std::vector<uint8_t> out(reference.size(), 0);
        ASSERT_EQ(Tembrel(0, c.code, pixels.data(), c.width * c.bytesPerPixel, c.width, c.height, c.code,
                          out.data(), c.targetWidth * c.bytesPerPixel, c.targetWidth, c.targetHeight, 0, 1),
                  0);
        // Over every byte but 'BGRA''s alpha.
        double sum = 0;
        size_t count = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (c.bytesPerPixel == 4 && i % 4 == 3) continue;
            const double d = double(out[i]) - double(uint8_t(reference[i]));
            sum += d * d;
            ++count;
        }
        const double psnr = sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / sum);
        EXPECT_GE(psnr, 50.0);
    }
}

// Calls are kept only while a test asks: a host converting frames for hours keeps no record of them.
TEST(Tembrel, CallsAreKeptOnlyWhileATestAsks) {
    std::vector<uint8_t> in(16, 255), out(16, 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(
            Tembrel(0, tembrel::kCodeBgra, in.data(), 8, 2, 2, tembrel::kCodeBgra, out.data(), 8, 2, 2, 0, 1),
            0);
    EXPECT_TRUE(tembrel::RecordedCalls().empty());
    tembrel::RecordCalls(true);
    (void)Tembrel(0, tembrel::kCodeBgra, in.data(), 8, 2, 2, tembrel::kCodeBgra, out.data(), 8, 2, 2, 0, 1);
    EXPECT_EQ(tembrel::RecordedCalls().size(), 1u);
    tembrel::RecordCalls(false);
    (void)Tembrel(0, tembrel::kCodeBgra, in.data(), 8, 2, 2, tembrel::kCodeBgra, out.data(), 8, 2, 2, 0, 1);
    EXPECT_TRUE(tembrel::RecordedCalls().empty());
}

} // namespace
