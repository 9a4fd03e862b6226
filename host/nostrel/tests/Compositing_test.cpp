// Tests of straight-alpha compositing: the over rule, the scaled rectangle's geometry and sampling,
// the SSE2 group paths against the plain rule, the whole-picture export, saturation where the rounded
// output alpha leaves the weights above the divisor, and pixman's over as the outside judge.
#include <gtest/gtest.h>
#include <pixman.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "host/nostrel/Compositing.h"
#include "host/nostrel/Nostrel.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/tests/NostrelTesting.h"

namespace {

using nostrel_testing::kArgb;
using nostrel_testing::kBgra;
using nostrel_testing::kPlainType;
using nostrel_testing::kSse2Type;
using nostrel_testing::kVuya;
using nostrel_testing::Picture;
using nostrel_testing::ScopedProcessor;

using Pixel = std::array<uint8_t, 4>;

TEST(NostrelOver, RulesOfThePixelOver) {
    const struct {
        Pixel source, destination;
        bool useSourceAlpha;
        uint32_t global, format;
        Pixel expected;
    } rows[] = {
        {{9, 9, 9, 0}, {1, 2, 3, 40}, true, 255, kBgra, {1, 2, 3, 40}},                 // a = 0: unchanged
        {{9, 8, 7, 255}, {1, 2, 3, 40}, true, 255, kBgra, {9, 8, 7, 255}},              // opaque source
        {{9, 8, 7, 90}, {1, 2, 3, 0}, true, 255, kVuya, {9, 8, 7, 90}},                 // clear destination
        {{0, 0, 0, 128}, {255, 255, 255, 255}, true, 255, kBgra, {127, 127, 127, 255}}, // 255 × 127 × 255 /
                                                                                        // 255²
        {{200, 100, 200, 128}, {128, 128, 16, 255}, true, 255, kVuya, {164, 114, 108, 255}},
        {{0, 0, 0, 255}, {255, 255, 255, 255}, true, 128, kBgra, {127, 127, 127, 255}}, // a = Mul255(255,
                                                                                        // 128)
        {{0, 0, 0, 10}, {255, 255, 255, 255}, false, 128, kBgra, {127, 127, 127, 255}}, // a = g
        {{9, 9, 9, 200}, {1, 2, 3, 0}, false, 60, kBgra, {9, 9, 9, 60}},
        {{0, 0, 0, 128}, {255, 255, 255, 255}, true, 255, kArgb, {255, 255, 255, 255}}, // blend of another
                                                                                        // format
        {{0, 0, 0, 255}, {255, 255, 255, 255}, true, 255, kArgb, {0, 0, 0, 255}},       // copies still apply
        // outA = 100 + 100 − 39 = 161; (200 × 25500 + 50 × 15500) / 41055 = 143.
        {{200, 0, 0, 100}, {50, 0, 0, 100}, true, 255, kBgra, {143, 0, 0, 161}},
    };
    for (const auto& row : rows) {
        Pixel destination = row.destination;
        nostrel::CompositePixelOver(row.source.data(), destination.data(), row.useSourceAlpha, row.global,
                                    row.format);
        EXPECT_EQ(destination, row.expected) << (&row - rows);
    }
}

// A source row of distinct pixels composited opaquely shows which source column each output column took.
std::vector<int> SampledColumns(const Picture& output, int32_t row) {
    std::vector<int> columns;
    for (int32_t x = 0; x < output.width; ++x)
        columns.push_back(const_cast<Picture&>(output).Pixel(x, row)[0]);
    return columns;
}

TEST(NostrelScaledRect, LeftOfTheOutputStartsSamplingPastTheHiddenPart) {
    Picture source(20, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 20; ++x) source.SetPixel(x, y, uint8_t(x), uint8_t(y), 0, 255);
    for (int type : {kPlainType, kSse2Type}) {
        ScopedProcessor processor(type);
        for (const auto& [rectX, firstSample] : {std::pair{0, 10}, std::pair{3, 10}}) {
            Picture background(16, 4), output(16, 4);
            background.Randomise(2);
            nostrel::CompositeScaledRect(source.Top(), 20, 4, source.rowBytes, rectX, 0, 20 - rectX, 4, -10,
                                         0, 20 - rectX, 4, background.Top(), 16, 4, background.rowBytes,
                                         output.Top(), 16, 4, output.rowBytes, kBgra, 255, true);
            const std::vector<int> columns = SampledColumns(output, 1);
            // The rectangle (width 20 − rect x, step 1) ends at output column 10 − rect x; the rest is
            // background.
            for (int32_t x = 0; x < 16; ++x)
                if (x < 10 - rectX)
                    EXPECT_EQ(columns[size_t(x)], firstSample + x) << rectX << " " << x;
                else
                    EXPECT_EQ(0, std::memcmp(output.Pixel(x, 1), background.Pixel(x, 1), 4))
                        << rectX << " " << x;
        }
    }
}

TEST(NostrelScaledRect, RectanglesOutsideTheOutputCopyTheBackground) {
    Picture source(4, 4);
    source.Randomise(1);
    for (const auto& [x, y] : {std::pair{-10, 0}, std::pair{16, 0}, std::pair{0, -4}, std::pair{0, 9}}) {
        Picture background(16, 9), output(16, 9);
        background.Randomise(3);
        output.Randomise(4);
        nostrel::CompositeScaledRect(source.Top(), 4, 4, 16, 0, 0, 4, 4, x, y, x < 0 ? 10 : 4, 4,
                                     background.Top(), 16, 9, background.rowBytes, output.Top(), 16, 9,
                                     output.rowBytes, kBgra, 255, true);
        for (int32_t row = 0; row < 9; ++row)
            EXPECT_EQ(0, std::memcmp(output.Row(row), background.Row(row), 64)) << x << " " << y;
    }
}

TEST(NostrelScaledRect, InPlaceTouchesOnlyTheRectangleAndSeparateOutputCopiesTheRest) {
    Picture source(2, 2);
    for (int i = 0; i < 4; ++i) source.SetPixel(i % 2, i / 2, 200, 100, 50, 255);
    for (bool inPlace : {true, false}) {
        Picture background(6, 5), output(6, 5);
        background.Randomise(5);
        output.Randomise(6);
        const Picture before = inPlace ? background : output;
        uint8_t* target = inPlace ? background.Top() : output.Top();
        nostrel::CompositeScaledRect(source.Top(), 2, 2, 8, 0, 0, 2, 2, 2, 1, 3, 2, background.Top(), 6, 5,
                                     24, target, 6, 5, 24, kBgra, 255, true);
        Picture& result = inPlace ? background : output;
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                const uint8_t* got = result.Pixel(x, y);
                const uint8_t* expected = inside    ? source.Pixel(0, 0)
                                          : inPlace ? const_cast<Picture&>(before).Pixel(x, y)
                                                    : background.Pixel(x, y);
                EXPECT_EQ(0, std::memcmp(got, expected, 4)) << inPlace << " " << x << " " << y;
            }
    }
}

// Enlarging 2 source columns (or rows) at 21 to 1512: single-precision stepping reaches 23.0001 at the
// last output; samples stay on the rectangle's last column (row) instead of the sentinel beyond it.
TEST(NostrelScaledRect, StrongEnlargementSamplesOnlyTheRectangle) {
    for (int type : {kPlainType, kSse2Type}) {
        ScopedProcessor processor(type);
        Picture wide(30, 1), tall(1, 30);
        for (int32_t i = 0; i < 30; ++i) {
            wide.SetPixel(i, 0, i >= 23 ? 255 : 7, 0, 0, 255);
            tall.SetPixel(0, i, i >= 23 ? 255 : 7, 0, 0, 255);
        }
        Picture across(1512, 1), down(1, 1512);
        nostrel::CompositeScaledRect(wide.Top(), 30, 1, wide.rowBytes, 21, 0, 2, 1, 0, 0, 1512, 1,
                                     across.Top(), 1512, 1, across.rowBytes, across.Top(), 1512, 1,
                                     across.rowBytes, kBgra, 255, true);
        nostrel::CompositeScaledRect(tall.Top(), 1, 30, tall.rowBytes, 0, 21, 1, 2, 0, 0, 1, 1512, down.Top(),
                                     1, 1512, down.rowBytes, down.Top(), 1, 1512, down.rowBytes, kBgra, 255,
                                     true);
        for (int32_t i = 0; i < 1512; ++i) {
            ASSERT_EQ(across.Pixel(i, 0)[0], 7) << type << " column " << i;
            ASSERT_EQ(down.Pixel(0, i)[0], 7) << type << " row " << i;
        }
    }
}

// Groups of four: source alphas all 0, all 255, destination alphas all 0, all 255, and mixed; the SSE2
// variant (from misaligned output starts too, so that plain pixels lead and trail) is within 1 of the
// plain rule.
TEST(NostrelScaledRect, VectorGroupsStayWithinOneOfThePlainRule) {
    constexpr int32_t kWidth = 41;
    Picture source(kWidth, 3), destination(kWidth, 3);
    source.Randomise(21);
    destination.Randomise(22);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* s = source.Pixel(x, y);
            uint8_t* d = destination.Pixel(x, y);
            switch ((x / 4) % 5) {
            case 0:
                s[3] = 0;
                break;
            case 1:
                s[3] = 255;
                break;
            case 2:
                d[3] = 0;
                break;
            case 3:
                d[3] = 255;
                break;
            default:
                break;
            }
        }
    // A mixed group of nearly transparent pixels: a destination colour premultiplied and rounded to a
    // byte would be lost here.
    for (int32_t x = 16; x < 20; ++x) {
        source.SetPixel(x, 0, 0, 0, 0, 1);
        destination.SetPixel(x, 0, uint8_t(127 + x - 16), 128, 200, 1);
    }
    for (uint32_t format : {kBgra, kVuya})
        for (int32_t global : {255, 180})
            for (size_t misalign : {size_t{0}, size_t{4}, size_t{8}}) {
                Picture plain(kWidth, 3, 0, misalign), vector(kWidth, 3, 0, misalign);
                for (int32_t y = 0; y < 3; ++y) {
                    std::memcpy(plain.Row(y), destination.Row(y), size_t(kWidth) * 4);
                    std::memcpy(vector.Row(y), destination.Row(y), size_t(kWidth) * 4);
                }
                {
                    ScopedProcessor processor(kPlainType);
                    ASSERT_EQ(ExportedIR_Composite(kWidth, 3, source.Top(), source.rowBytes, 0, 0,
                                                   plain.Top(), plain.rowBytes, 0, format, global, 1),
                              0);
                }
                {
                    ScopedProcessor processor(kSse2Type);
                    ASSERT_EQ(ExportedIR_Composite(kWidth, 3, source.Top(), source.rowBytes, 0, 0,
                                                   vector.Top(), vector.rowBytes, 0, format, global, 1),
                              0);
                }
                for (int32_t y = 0; y < 3; ++y)
                    for (int32_t x = 0; x < kWidth; ++x)
                        for (int c = 0; c < 4; ++c)
                            ASSERT_LE(std::abs(plain.Pixel(x, y)[c] - vector.Pixel(x, y)[c]), 1)
                                << format << " g " << global << " misalign " << misalign << " x " << x
                                << " c " << c;
            }
}

TEST(NostrelComposite, AlphaZeroTouchesNothingAndReservedMustBeZero) {
    EXPECT_EQ(ExportedIR_Composite(4, 4, nullptr, 16, 0, 0, nullptr, 16, 0, kBgra, 0, 1), 0);
    EXPECT_EQ(ExportedIR_Composite(4, 4, nullptr, 16, 0, 0, nullptr, 16, 0, kBgra, 256, 1),
              0); // used as a byte
    Picture source(2, 2), destination(2, 2);
    source.Randomise(1);
    destination.Randomise(2);
    const std::vector<uint8_t> before = destination.storage;
    EXPECT_EQ(ExportedIR_Composite(2, 2, source.Top(), 8, 0, 0, destination.Top(), 8, 1, kBgra, 255, 1), -5);
    EXPECT_EQ(destination.storage, before);
}

// Where the output alpha's rounded byte product falls short, (S.C × fs + D.C × fd) passes div: the
// colour saturates instead of wrapping round. Every caller of the rule is driven: the pixel rule, the
// plain export, the SSE2 export's lead and tail pixels (a misaligned row of 7), the scaled rectangle and
// the warp's composite.
TEST(NostrelOver, ColoursSaturateWhereTheRoundedAlphaFallsShort) {
    const struct {
        Pixel source, destination;
        uint32_t format;
        Pixel expected;
    } rows[] = {
        // outA = 2 + 64 − Mul255(64, 2) = 65; 255 × (16320 + 382) / 16575 = 256.9 (wrapped to 0).
        {{255, 255, 255, 64}, {255, 255, 255, 2}, kBgra, {255, 255, 255, 65}},
        // outA = 24 − 1 = 23: 255 × (4080 + 1912) / 5865 = 260.4 (wrapped to 4).
        {{255, 255, 255, 16}, {255, 255, 255, 8}, kBgra, {255, 255, 255, 23}},
        // 'vuya': V and U of 255 pass 255 (wrapped to 1); Y of 0 passes below 0 (wrapped to 255).
        {{255, 255, 0, 64}, {255, 255, 0, 2}, kVuya, {255, 255, 0, 65}},
        // One below the limit is left as it was computed.
        {{254, 254, 254, 64}, {254, 254, 254, 2}, kBgra, {255, 255, 255, 65}},
    };
    for (const auto& row : rows) {
        const size_t at = size_t(&row - rows);
        Pixel pixel = row.destination;
        nostrel::CompositePixelOver(row.source.data(), pixel.data(), true, 255, row.format);
        EXPECT_EQ(pixel, row.expected) << at;
        // A 7 × 2 picture of one pixel (starting 4 bytes past alignment when asked).
        auto filled = [](const Pixel& p, size_t misalign) {
            Picture picture(7, 2, 0, misalign);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 7; ++x) std::memcpy(picture.Pixel(x, y), p.data(), 4);
            return picture;
        };
        for (int type : {kPlainType, kSse2Type}) {
            ScopedProcessor processor(type);
            Picture source = filled(row.source, 0), destination = filled(row.destination, 4);
            Picture background = filled(row.destination, 0), output(7, 2),
                    warped = filled(row.destination, 0);
            ASSERT_EQ(ExportedIR_Composite(7, 2, source.Top(), source.rowBytes, 0, 0, destination.Top(),
                                           destination.rowBytes, 0, row.format, 255, 1),
                      0);
            nostrel::CompositeScaledRect(source.Top(), 7, 2, source.rowBytes, 0, 0, 7, 2, 0, 0, 7, 2,
                                         background.Top(), 7, 2, background.rowBytes, output.Top(), 7, 2,
                                         output.rowBytes, row.format, 255, true);
            const double corners[8] = {0, 0, 7, 0, 7, 2, 0, 2};
            ASSERT_EQ(ExportedIR_WarpAffineQuad(7, 2, source.Top(), source.rowBytes, 0, 0, 7, 2, corners,
                                                warped.Top(), warped.rowBytes, 0, 0, 7, 2, corners, 0, 255, 1,
                                                1, row.format, 0, 0, 0, 0.0f),
                      0);
            // Within one level: the SSE2 group rule has its own rounding (not the cases here).
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 7; ++x)
                    for (int c = 0; c < 4; ++c) {
                        EXPECT_NEAR(destination.Pixel(x, y)[c], row.expected[size_t(c)], 1)
                            << at << " export";
                        EXPECT_NEAR(output.Pixel(x, y)[c], row.expected[size_t(c)], 1) << at << " rect";
                        EXPECT_EQ(warped.Pixel(x, y)[c], row.expected[size_t(c)]) << at << " warp";
                    }
        }
    }
}

// pixman's OVER of the premultiplied pixels through a solid mask of the global alpha, against our
// straight-alpha result premultiplied; the largest difference in levels of one premultiplied channel
// or alpha.
int WorstAgainstPixman(const std::vector<uint32_t>& top, const std::vector<uint32_t>& bottom,
                       const std::vector<uint32_t>& ours, uint32_t global, int32_t width) {
    auto premultiplied = [](uint32_t p) {
        const uint32_t a = p >> 24;
        uint32_t out = a << 24;
        for (int k = 0; k < 24; k += 8) out |= nostrel::Mul255(p >> k & 0xFF, a) << k;
        return out;
    };
    std::vector<uint32_t> source(top.size()), destination(bottom.size());
    for (size_t i = 0; i < top.size(); ++i) {
        source[i] = premultiplied(top[i]);
        destination[i] = premultiplied(bottom[i]);
    }
    const int32_t height = int32_t(top.size()) / width;
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, source.data(), width * 4);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, destination.data(), width * 4);
    const pixman_color_t colour = {0, 0, 0, uint16_t(global * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&colour);
    pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, width, height);
    pixman_image_unref(mask);
    pixman_image_unref(s);
    pixman_image_unref(d);
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const uint32_t mine = premultiplied(ours[i]);
        for (int k = 0; k < 32; k += 8)
            worst = std::max(worst, std::abs(int(mine >> k & 0xFF) - int(destination[i] >> k & 0xFF)));
    }
    return worst;
}

// 65,536 random pairs (alphas weighted towards the ends, where the rule has its special cases) at
// several global alphas, through the plain and the SSE2 export: within 3 levels of pixman.
TEST(NostrelComposite, AgreesWithPixmansOverAtEveryGlobalAlpha) {
    constexpr int32_t kWidth = 256, kHeight = 256;
    std::mt19937 random(139);
    const uint8_t ends[] = {0, 1, 2, 8, 16, 64, 128, 250, 254, 255};
    auto pixel = [&] {
        const uint32_t alpha = random() % 3 == 0 ? ends[random() % 10] : random() & 0xFF;
        const uint32_t colour = random() % 4 == 0 ? 0xFFFFFFu : random() & 0xFFFFFFu;
        return colour | alpha << 24;
    };
    std::vector<uint32_t> top(size_t(kWidth) * kHeight), bottom(top.size());
    for (size_t i = 0; i < top.size(); ++i) {
        top[i] = pixel();
        bottom[i] = pixel();
    }
    for (uint32_t global : {255u, 200u, 128u, 64u, 3u})
        for (int type : {kPlainType, kSse2Type}) {
            ScopedProcessor processor(type);
            std::vector<uint32_t> ours = bottom;
            ASSERT_EQ(ExportedIR_Composite(kWidth, kHeight, reinterpret_cast<const uint8_t*>(top.data()),
                                           kWidth * 4, 0, 0, reinterpret_cast<uint8_t*>(ours.data()),
                                           kWidth * 4, 0, kBgra, global, 1),
                      0);
            EXPECT_LE(WorstAgainstPixman(top, bottom, ours, global, kWidth), 3)
                << "global " << global << " type " << type;
        }
}

} // namespace
