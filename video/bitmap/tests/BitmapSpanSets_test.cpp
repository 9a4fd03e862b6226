// The behaviours of the later kernel sets through the working tables: the affine YUY2 positions, the
// depth test of sets 6 and 7, the weight-plane quotients of sets 4 and 5, and the masks of sets 8
// and 9 with their mixes per level; then mapped polygons with a depth plane, a smoothed weight plane
// and a mask against pixman's compositing of the same mask.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "video/bitmap/Kernels.h"
#include "video/bitmap/Zephrel.h"
#include "video/bitmap/kernels/SpanKernels.h"
#include "video/bitmap/tests/BitmapFrames.h"
#include "video/bitmap/tests/BitmapLevels.h"

namespace span_sets_test {

using zephrel::SpanArgs;
using zephrel::kernels::Member;

constexpr uint8_t kGuard = 0x5A;

// A source of `bytesPerPixel` bytes a pixel, each byte from fill(row, byte offset in the row).
template <typename Fill>
std::vector<uint8_t> Rows(int32_t width, int32_t height, int32_t bytesPerPixel, Fill fill) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(bytesPerPixel) * size_t(height));
    for (int32_t r = 0; r < height; ++r)
        for (int32_t at = 0; at < width * bytesPerPixel; ++at)
            bytes[size_t(r) * size_t(width * bytesPerPixel) + size_t(at)] = uint8_t(fill(r, at));
    return bytes;
}

// A span at about 1:1 over a source of `width` x `height`, with the limits of `slot`'s box.
SpanArgs SpanOver(const std::vector<uint8_t>& src, int32_t width, int32_t height, int32_t bytesPerPixel,
                  int slot) {
    const int32_t i = slot == 0 ? 0 : (slot - 1) % 5, j = slot == 0 ? 0 : (slot - 1) / 5;
    const int64_t uLimits[5] = {0x10, 0x10010, 0x20010, 0x30010, 0x70010};
    const int64_t vLimits[4] = {0x10, 0x8010, 0x10010, 0x30010};
    SpanArgs span;
    span.src_base = src.data();
    span.src_step = intptr_t(width) * bytesPerPixel;
    span.w_start = 1;
    span.u_start = 0.3f * 65536;
    span.v_start = 1.4f * 65536;
    span.du = 0.9f * 65536;
    span.dv = 0.05f * 65536;
    span.u_max = float(int64_t(width - 1) * 65536 - uLimits[i]);
    span.v_max = float(int64_t(height - 1) * 65536 - vLimits[j]);
    return span;
}

// --- Set 0: affine YUY2 positions -----------------------------------------------------------------

TEST(BitmapSpanSets, AffineYuy2PositionsCountFromPixelZero) {
    SpanArgs span;
    span.x_first = 10;
    span.x_last = 40;
    span.u_start = 3.25f * 65536;
    span.du = 0.5f * 65536;
    span.v_start = 2.375f * 65536;
    span.dv = 0; // a pure horizontal scale: one row fraction for the run
    span.u_max = 100.0f * 65536;
    span.v_max = 100.0f * 65536;
    for (Member member : {Member::Plain, Member::OneLane, Member::Pairs}) {
        const auto positions = zephrel::kernels::WalkPositions(0, member, span);
        ASSERT_FALSE(positions.empty());
        // Pixel 10 samples u_start + 10 du, not u_start.
        EXPECT_EQ(positions[0], std::make_pair(int64_t((3.25 + 5) * 65536), int64_t(2.375 * 65536)));
        for (const auto& p : positions) EXPECT_EQ((p.second >> 9) & 127, 48) << int(member);
    }
}

// --- Sets 6 and 7: the depth test --------------------------------------------------------------

// A uniform source of each depth-tested set: YUY2 Y 201, U 37, V 150; 32-bit colour 0x14253647.
std::vector<uint8_t> UniformSource(int set) {
    return Rows(40, 12, set == 6 ? 2 : 4, [set](int32_t, int32_t at) {
        return set == 6 ? (at % 2 == 0 ? 201 : at % 4 == 1 ? 37 : 150) : 0x14 + 0x11 * (at % 4);
    });
}
// Whether destination pixel x of `row` holds the uniform source's pixel (its luma for YUY2) or
// still the guard.
bool Drawn(int set, const std::vector<uint8_t>& row, int32_t x) {
    if (set == 6) return row[2 * size_t(x)] == 201;
    for (int ch = 0; ch < 4; ++ch)
        if (row[4 * size_t(x) + size_t(ch)] != 0x14 + 0x11 * ch) return false;
    return true;
}

struct DepthRun {
    std::vector<uint8_t> row;
    std::vector<float> depth;
};
// Runs slot `slot` of `set` at the selected level over x 2 .. 13 of a guarded row, with `depth`.
DepthRun RunDepth(int set, int slot, const std::vector<uint8_t>& src, std::vector<float> depth, float wStart,
                  float dw) {
    SpanArgs span = SpanOver(src, 40, 12, set == 6 ? 2 : 4, slot);
    DepthRun run{std::vector<uint8_t>(4 * 16 + 8, kGuard), std::move(depth)};
    span.dst_row = run.row.data();
    span.x_first = 2;
    span.x_last = 13;
    span.w_start = wStart;
    span.dw = dw;
    span.u_start *= wStart, span.v_start *= wStart; // positions about those of W = 1
    span.extra = reinterpret_cast<uintptr_t>(run.depth.data());
    zephrel::SpanKernels(set).slots[slot](span);
    return run;
}

TEST_F(BitmapLevels, DepthTestsDrawTheNearerPixels) {
    for (int set : {6, 7}) {
        const std::vector<uint8_t> src = UniformSource(set);
        for (int level = 0; level < zephrel::kLevelCount; ++level) {
            zephrel::select_kernels(level);
            for (int slot : {0, 1, 3, 11, 20}) {
                const bool simd = level >= 3 && slot == 1; // slot 1's member of levels 3 and 4
                const std::string where = "set " + std::to_string(set) + " level " + std::to_string(level) +
                                          " slot " + std::to_string(slot);
                // A cleared row lets every positive W through and then holds W as a float: carried in
                // double from x_first by the plain members, in single precision by slot 1's member.
                const float w0 = 0.7f, dw = 0.0013f;
                DepthRun run = RunDepth(set, slot, src, std::vector<float>(16, 0.0f), w0, dw);
                double W = 2.0 * double(dw) + double(w0);
                float single = w0 + 2.0f * dw;
                for (int32_t x = 2; x <= 13; ++x, W += double(dw), single += dw) {
                    EXPECT_TRUE(Drawn(set, run.row, x)) << where << " x " << x;
                    EXPECT_EQ(run.depth[size_t(x)], simd ? single : float(W)) << where << " x " << x;
                }
                for (int32_t x : {0, 1, 14, 15}) EXPECT_EQ(run.depth[size_t(x)], 0.0f) << where;
                // A W equal to the stored depth: not drawn by the plain members, drawn by slot 1's.
                run = RunDepth(set, slot, src, std::vector<float>(16, 1.0f), 1.0f, 0.0f);
                for (int32_t x = 2; x <= 13; ++x)
                    EXPECT_EQ(Drawn(set, run.row, x), simd) << where << " x " << x;
                // A W that is not a number fails everywhere and stores nothing.
                run = RunDepth(set, slot, src, std::vector<float>(16, 0.0f),
                               std::numeric_limits<float>::quiet_NaN(), 0.0f);
                for (int32_t x = 2; x <= 13; ++x) EXPECT_FALSE(Drawn(set, run.row, x)) << where;
                EXPECT_EQ(run.depth, std::vector<float>(16, 0.0f)) << where;
                // A failing pixel keeps its bytes and depth; the next pixel still gets W + dW. NaN,
                // infinite and negative stored depths follow the comparison.
                std::vector<float> depth(16, 0.0f);
                depth[5] = 1e30f;
                depth[7] = std::numeric_limits<float>::quiet_NaN(); // fails every test
                depth[9] = -std::numeric_limits<float>::infinity(); // passes
                depth[11] = std::numeric_limits<float>::infinity(); // fails
                depth[12] = -5.0f;                                  // passes
                run = RunDepth(set, slot, src, depth, w0, dw);
                for (int32_t x : {5, 7, 11}) {
                    EXPECT_FALSE(Drawn(set, run.row, x)) << where << " x " << x;
                    EXPECT_TRUE(std::memcmp(&run.depth[size_t(x)], &depth[size_t(x)], 4) == 0) << where << x;
                    for (int b = 0; b < (set == 7 ? 4 : 0); ++b)
                        EXPECT_EQ(run.row[4 * size_t(x) + size_t(b)], kGuard) << where;
                }
                for (int32_t x : {6, 9, 12}) EXPECT_TRUE(Drawn(set, run.row, x)) << where << " x " << x;
                W = 2.0 * double(dw) + double(w0), single = w0 + 2.0f * dw;
                for (int32_t x = 2; x < 6; ++x) W += double(dw), single += dw;
                EXPECT_EQ(run.depth[6], simd ? single : float(W)) << where;
            }
        }
    }
}

// The plain members test W in double against the stored float: the same polygon drawn again redraws
// exactly the pixels whose stored W was rounded down, with the same bytes.
TEST_F(BitmapLevels, RedrawingAgainstItsOwnDepthsRedrawsTheRoundedDown) {
    std::mt19937 random(41161);
    zephrel::select_kernels(0);
    for (int set : {6, 7}) {
        const int32_t bytes = set == 6 ? 2 : 4;
        const std::vector<uint8_t> src = Rows(40, 12, bytes, [&](int32_t, int32_t) { return random(); });
        SpanArgs span = SpanOver(src, 40, 12, bytes, 1);
        span.x_first = 0;
        span.x_last = 35;
        span.w_start = 0.7f;
        span.dw = 0.0013f;
        std::vector<uint8_t> first(4 * 36 + 8, kGuard), second = first;
        std::vector<float> depth(36, 0.0f);
        span.extra = reinterpret_cast<uintptr_t>(depth.data());
        span.dst_row = first.data();
        zephrel::SpanKernels(set).slots[1](span);
        span.dst_row = second.data();
        zephrel::SpanKernels(set).slots[1](span);
        double W = span.w_start;
        int redrawn = 0;
        for (int32_t x = 0; x <= 35; ++x, W += double(span.dw)) {
            const bool roundedDown = double(float(W)) < W;
            redrawn += roundedDown;
            // Luma (or the four bytes) of x in the second row: the first row's, or still the guard.
            for (int32_t b = 0; b < (set == 6 ? 1 : 4); ++b) {
                const size_t at = size_t(bytes * x + b);
                EXPECT_EQ(second[at], roundedDown ? first[at] : kGuard) << set << " x " << x;
            }
        }
        EXPECT_GT(redrawn, 3);
        EXPECT_LT(redrawn, 33);
    }
}

// YUY2: the chroma of a pair follows its even pixel, drawn or not.
TEST_F(BitmapLevels, DepthTestedYuy2PairsFollowTheirEvenPixel) {
    const std::vector<uint8_t> src = UniformSource(6);
    for (int level : {0, 4})
        for (int slot : {0, 1, 2}) {
            zephrel::select_kernels(level);
            for (int failing : {0, 1}) { // the parity of the pixels that fail
                std::vector<float> depth(16, 0.0f);
                for (int32_t x = failing; x < 16; x += 2) depth[size_t(x)] = 1e30f;
                const DepthRun run = RunDepth(6, slot, src, depth, 1.0f, 0.0f);
                for (int32_t pair = 2; pair <= 12; pair += 2) {
                    const bool evenDrawn = failing == 1;
                    EXPECT_EQ(run.row[2 * size_t(pair)], evenDrawn ? 201 : kGuard) << level << "/" << slot;
                    EXPECT_EQ(run.row[2 * size_t(pair) + 2], evenDrawn ? kGuard : 201)
                        << level << "/" << slot;
                    EXPECT_EQ(run.row[2 * size_t(pair) + 1], evenDrawn ? 37 : kGuard) << level << "/" << slot;
                    EXPECT_EQ(run.row[2 * size_t(pair) + 3], evenDrawn ? 150 : kGuard)
                        << level << "/" << slot;
                }
            }
        }
}

// Two overlapping quads, a far one (w 1) and a near one (w 2), through a depth plane: the near one is
// what shows where they overlap, whichever is drawn first.
TEST_F(BitmapLevels, NearerQuadShowsInEitherOrder) {
    for (int32_t format : {0, 1})
        for (int level : {0, 4}) {
            zephrel::select_kernels(level);
            const bitmap_test::Image far = bitmap_test::Create(64, 64, format),
                                     near = bitmap_test::Create(64, 64, format);
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t at = 0; at < 64 * (format == 0 ? 2 : 4); ++at) {
                    far->pixels[y * far->stride + at] = format == 0 ? (at % 2 == 0 ? 40 : 100) : 40;
                    near->pixels[y * near->stride + at] = format == 0 ? (at % 2 == 0 ? 220 : 160) : 220;
                }
            auto quad = [](float x0, float y0, float w) {
                return std::vector<map_vertex>{{0, 0, w, x0, y0},
                                               {40, 0, w, x0 + 40, y0},
                                               {40, 40, w, x0 + 40, y0 + 40},
                                               {0, 40, w, x0, y0 + 40}};
            };
            std::vector<map_vertex> farQuad = quad(4, 4, 1.0f), nearQuad = quad(24, 24, 2.0f);
            for (bool nearFirst : {false, true}) {
                const bitmap_test::Image frame = bitmap_test::Create(80, 80, format),
                                         depth = bitmap_test::Create(80, 80, 3);
                bmp_clear(depth.get(), 0);
                for (int k = 0; k < 2; ++k) {
                    const bool drawNear = (k == 0) == nearFirst;
                    bmp_map_polygon(frame.get(), nullptr, depth.get(),
                                    reinterpret_cast<uintptr_t>(drawNear ? near.get() : far.get()), 0,
                                    drawNear ? nearQuad.data() : farQuad.data(), 4, 0);
                }
                // Luma (or blue) at a pixel of each part: far only, both, near only.
                const auto at = [&](int32_t x, int32_t y) {
                    return frame->pixels[y * frame->stride + x * (format == 0 ? 2 : 4)];
                };
                EXPECT_EQ(at(10, 10), 40) << format << " " << level << " " << nearFirst;
                EXPECT_EQ(at(34, 34), 220) << format << " " << level << " " << nearFirst;
                EXPECT_EQ(at(55, 55), 220) << format << " " << level << " " << nearFirst;
            }
        }
}

// --- Sets 4 and 5: weight planes ---------------------------------------------------------------------

std::vector<uint8_t> WeightRows(int32_t width, int32_t height, const std::vector<uint16_t>& samples) {
    std::vector<uint8_t> bytes(2 * samples.size());
    for (size_t k = 0; k < samples.size(); ++k)
        bytes[2 * k] = uint8_t(samples[k]), bytes[2 * k + 1] = uint8_t(samples[k] >> 8);
    EXPECT_EQ(samples.size(), size_t(width) * size_t(height));
    return bytes;
}
uint32_t SampleOf(const uint8_t* row) {
    return row[0] | uint32_t(row[1]) << 8;
}

TEST(BitmapSpanSets, WeightBoxesAtFixedPositions) {
    std::vector<uint16_t> samples(8 * 8, 0);
    samples[8 * 2 + 3] = 1001, samples[8 * 2 + 4] = 2000; // row 2, columns 3 and 4
    const std::vector<uint8_t> src = WeightRows(8, 8, samples);
    for (int set : {4, 5})
        for (Member member : {Member::Plain, Member::OneLane}) {
            uint8_t out[2] = {};
            // Halfway between two columns on a whole row: floor((64 p0 + 64 p1 + 64) / 128).
            zephrel::kernels::FilterAt(set, 1, member, src.data(), 16, 3 * 65536 + 64 * 512, 2 * 65536, out,
                                       0);
            EXPECT_EQ(SampleOf(out), (64u * 1001 + 64u * 2000 + 64) / 128) << set;
            // On a whole pixel slot 1 gives that pixel.
            zephrel::kernels::FilterAt(set, 1, member, src.data(), 16, 4 * 65536, 2 * 65536, out, 0);
            EXPECT_EQ(SampleOf(out), 2000u) << set;
        }
    // The plain 1.5-row boxes read two rows at fv = 64 and three at fv = 65: only then does row r + 2
    // count (with weight 1).
    std::vector<uint16_t> third(8 * 8, 0);
    for (int32_t c = 0; c < 8; ++c) third[8 * 3 + size_t(c)] = 4096; // row 3
    const std::vector<uint8_t> rows = WeightRows(8, 8, third);
    for (int set : {4, 5})
        for (int slot = 6; slot <= 10; ++slot)
            for (int32_t fv : {64, 65}) {
                uint8_t out[2] = {};
                zephrel::kernels::FilterAt(set, slot, Member::Plain, rows.data(), 16, 0, 1 * 65536 + fv * 512,
                                           out, 0);
                const uint32_t width = slot == 10 ? 8 : uint32_t(slot - 5);
                const uint32_t sum = fv == 64 ? 0 : 1u * 128u * width * 4096u, total = 192u * 128u * width;
                EXPECT_EQ(SampleOf(out), (sum + total / 2) / total) << set << "/" << slot << " fv " << fv;
            }
}

// The 1 x 1.5 quotient of levels 3 and 4 over every sum samples of at most 4096 can make (0 to
// 49152 x 4096): ((S + 24576) >> 13, saturated to 16 bits) x 10923 >> 16 is floor((S + 24576) / 49152).
// A shift and a multiply never decrease as S grows, and the exact quotient is q on the run of sums
// [49152 q - 24576, 49152 q + 24576): equal to q at both ends of every run, it is q throughout. Two
// runs are walked sum by sum as well.
TEST(BitmapSpanSets, WeightSixthIsExactForEverySum) {
    constexpr uint32_t kLast = 49152u * 4096u;
    for (uint32_t q = 0; q <= 4096; ++q) {
        const uint32_t first = q == 0 ? 0 : 49152 * q - 24576, last = std::min(kLast, 49152 * q + 24575);
        ASSERT_EQ(zephrel::kernels::DivideWeightFine(first), q) << first;
        ASSERT_EQ(zephrel::kernels::DivideWeightFine(last), q) << last;
    }
    for (uint32_t q : {2047u, 4096u})
        for (uint32_t sum = 49152 * q - 24576; sum <= std::min(kLast, 49152 * q + 24575); ++sum)
            ASSERT_EQ(zephrel::kernels::DivideWeightFine(sum), q) << sum;
}

// A uniform plane mapped with smoothed edges: the interior is the plane's weight, and an edge pixel
// half covered adds half of it to what was there (weight accumulation).
TEST_F(BitmapLevels, SmoothedWeightPlanesAccumulateAtTheEdges) {
    for (int level : {0, 4}) {
        zephrel::select_kernels(level);
        const bitmap_test::Image src = bitmap_test::Create(40, 40, 2), dst = bitmap_test::Create(40, 40, 2);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                bitmap_test::SetWeight16(src.get(), x, y, 4096);
                bitmap_test::SetWeight16(dst.get(), x, y, 1000);
            }
        std::vector<map_vertex> square = {
            {10.5f, 10, 1, 10.5f, 10}, {20, 10, 1, 20, 10}, {20, 20, 1, 20, 20}, {10.5f, 20, 1, 10.5f, 20}};
        bmp_map_polygon(nullptr, dst.get(), nullptr, reinterpret_cast<uintptr_t>(src.get()), 0, square.data(),
                        4, zephrel::MAP_ANTIALIAS);
        for (int32_t y = 10; y < 20; ++y) {
            EXPECT_EQ(bitmap_test::Weight16(dst.get(), 9, y), 1000) << level;
            EXPECT_EQ(bitmap_test::Weight16(dst.get(), 10, y), 1000 + 2048) << level;
            for (int32_t x = 11; x < 20; ++x)
                EXPECT_EQ(bitmap_test::Weight16(dst.get(), x, y), 4096) << level;
            EXPECT_EQ(bitmap_test::Weight16(dst.get(), 20, y), 1000) << level;
        }
        EXPECT_EQ(bitmap_test::Weight16(dst.get(), 15, 9), 1000) << level;
        EXPECT_EQ(bitmap_test::Weight16(dst.get(), 15, 20), 1000) << level;
    }
}

// --- Sets 8 and 9: masks painting a colour ---------------------------------------------------------------

// Runs (set, slot) at the selected level over a guarded 20-pixel row whose bytes are all `old`.
std::vector<uint8_t> RunMask(int set, int slot, const std::vector<uint8_t>& mask, uint32_t colour,
                             uint8_t old, int32_t first, int32_t last) {
    SpanArgs span = SpanOver(mask, 40, 12, 1, slot == 0 ? 1 : slot);
    std::vector<uint8_t> row(4 * 20, old);
    span.dst_row = row.data();
    span.x_first = first;
    span.x_last = last;
    span.extra = colour;
    zephrel::SpanKernels(set).slots[slot](span);
    return row;
}

TEST_F(BitmapLevels, MasksPaintTheirColourAsEachLevelMixes) {
    // Whether (set, slot) runs a member of levels 3 and 4 at `level`.
    auto simd = [](int set, int slot, int level) {
        if (level < 3) return false;
        return set == 9 ? slot <= 1 : (slot <= 2 || slot == 11 || slot == 12);
    };
    struct Row {
        const char* name;
        int set;
        uint8_t mask, old;
        uint32_t colour;
        // The byte a written Y/U/V (set 8) or colour byte (set 9) gets, plain and SIMD; -1: old less one.
        int plain, fast;
    };
    const Row rows[] = {
        {"all-0 mask into 32-bit colour", 9, 0, 77, 0x00FF8040, 77, 77},
        {"all-0 mask into YUY2", 8, 0, 77, 0x00EB8080, 76, 77},
        {"all-255 mask into YUY2, Y 235 U 128 V 128", 8, 255, 77, 0x00EB8080, -1, -1},
        {"all-255 mask into 32-bit colour", 9, 255, 77, 0x00EB8080, -1, -1},
        {"a = 128 from 0 toward 255 into 32-bit colour", 9, 128, 0, 0x00FFFFFF, 128, 128},
        {"a = 128 from 0 toward 255 into YUY2", 8, 128, 0, 0x00FFFFFF, 127, 128},
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> mask(40 * 12, row.mask);
        for (int level = 0; level < zephrel::kLevelCount; ++level) {
            zephrel::select_kernels(level);
            for (int slot = 0; slot < zephrel::kSpanSlotCount; ++slot) {
                const bool fast = simd(row.set, slot, level);
                const std::vector<uint8_t> out = RunMask(row.set, slot, mask, row.colour, row.old, 2, 13);
                for (int32_t x = 2; x <= 13; ++x) {
                    // The bytes pixel x writes, with the colour byte each moves toward: set 9 bytes
                    // 0-2 (and byte 3, toward bits 24-31, at levels 3 and 4); set 8 its Y, and at an
                    // even x the pair's U and V.
                    std::vector<std::pair<size_t, int>> written;
                    if (row.set == 9) {
                        for (int k = 0; k < (fast ? 4 : 3); ++k)
                            written.emplace_back(4 * size_t(x) + size_t(k), int(row.colour >> (8 * k)) & 255);
                    } else {
                        written.emplace_back(2 * size_t(x), int(row.colour >> 16) & 255);
                        if (x % 2 == 0) {
                            written.emplace_back(2 * size_t(x) + 1, int(row.colour >> 8) & 255);
                            written.emplace_back(2 * size_t(x) + 3, int(row.colour) & 255);
                        }
                    }
                    if (row.set == 9 && !fast) {
                        ASSERT_EQ(out[4 * size_t(x) + 3], row.old)
                            << row.name << " level " << level << " slot " << slot;
                    }
                    for (const auto& [at, target] : written) {
                        int want = fast ? row.fast : row.plain;
                        if (row.set == 9 && at % 4 == 3) // toward 0, rounded
                            want = (row.old * (255 - row.mask) + 127) / 255;
                        else if (row.mask == 255) // the colour; set 8's plain shift gives one less
                            want = fast || row.set == 9 ? target : std::max(0, target - 1);
                        ASSERT_EQ(out[at], want) << row.name << " level " << level << " slot " << slot
                                                 << " x " << x << " byte " << at;
                    }
                }
            }
        }
    }
}

// A run from column 5 to 8 into YUY2: 5 changes only its Y; 6 and 7 their Y and the pair's U and V
// (by 6's opacity); 8 its Y and the U and V of the pair (8, 9), 9's Y staying.
TEST_F(BitmapLevels, MaskedYuy2RunsFollowThePairRule) {
    // Opacity rising along the row: each destination column samples its own.
    const std::vector<uint8_t> mask =
        Rows(40, 12, 1, [](int32_t, int32_t c) { return std::min(255, 20 * c); });
    for (int level : {0, 4}) {
        zephrel::select_kernels(level);
        const std::vector<uint8_t> out = RunMask(8, 1, mask, 0x00F0F0F0, 10, 5, 8);
        // The filter of each pixel at the walker's position, on a row of 10s.
        SpanArgs span = SpanOver(mask, 40, 12, 1, 1);
        span.x_first = 5, span.x_last = 8;
        const Member member = level >= 3 ? Member::Pairs : Member::Plain;
        const auto positions = zephrel::kernels::WalkPositions(8, member, span);
        std::vector<uint8_t> pixels[4];
        for (int32_t x = 5; x <= 8; ++x) {
            pixels[x - 5].assign(4 * 20, 10);
            const auto [ui, vi] = positions[size_t(x - 5)];
            zephrel::kernels::FilterAt(8, 1, member, mask.data(), 40, ui, vi, pixels[x - 5].data(), x,
                                       0x00F0F0F0);
        }
        const std::vector<uint8_t>&p5 = pixels[0], &p6 = pixels[1], &p7 = pixels[2], &p8 = pixels[3];
        const std::vector<std::pair<size_t, uint8_t>> bytes = {
            {8, 10},      {9, 10},      {11, 10},                   // Y4 and the pair (4, 5)'s U and V stay
            {10, p5[10]},                                           // Y5 alone
            {12, p6[12]}, {13, p6[13]}, {15, p6[15]}, {14, p7[14]}, // Y6, U and V by 6, Y7
            {16, p8[16]}, {17, p8[17]}, {19, p8[19]}, {18, 10},     // Y8, the pair (8, 9)'s U and V; Y9 stays
        };
        for (const auto& [at, want] : bytes) EXPECT_EQ(out[at], want) << level << " byte " << at;
        for (size_t at : {size_t(10), size_t(13), size_t(14), size_t(17)})
            EXPECT_NE(out[at], 10) << level << " " << at;
    }
}

// Slot 0 of a mask runs the 1 x 1 box of slot 1, not a point sample: with an opacity that changes
// from pixel to pixel it gives slot 1's row.
TEST_F(BitmapLevels, MaskSlotZeroIsTheTwoByTwoBox) {
    std::mt19937 random(41151);
    const std::vector<uint8_t> mask = Rows(40, 12, 1, [&](int32_t, int32_t) { return random(); });
    for (int set : {8, 9})
        for (int level : {0, 4}) {
            zephrel::select_kernels(level);
            const std::vector<uint8_t> zero = RunMask(set, 0, mask, 0x00C08040, 30, 1, 14);
            EXPECT_EQ(zero, RunMask(set, 1, mask, 0x00C08040, 30, 1, 14)) << set << " " << level;
            // A point sample of each column's own byte would give other bytes.
            SpanArgs span = SpanOver(mask, 40, 12, 1, 1);
            span.x_first = 1, span.x_last = 14;
            const auto positions = zephrel::kernels::WalkPositions(
                set, level >= 3 ? (set == 8 ? Member::Pairs : Member::OneLane) : Member::Plain, span);
            int differ = 0;
            for (int32_t x = 1; x <= 14; ++x) {
                const auto [ui, vi] = positions[size_t(x - 1)];
                const uint32_t a = mask[size_t((vi >> 16) * 40 + (ui >> 16))];
                const uint32_t n = 30 * (255 - a) + (set == 9 ? 0x40 : 0xC0) * a;
                differ += zero[size_t((set == 9 ? 4 : 2) * x)] != (level >= 3 ? (n + 127) / 255
                                                                   : set == 9 ? n / 255
                                                                              : n >> 8);
            }
            EXPECT_GT(differ, 4) << set << " " << level;
        }
}

// A mask mapped without a filter still runs the 1 x 1 box, which also reads the next column and row:
// it takes that box's limits, so that it reads nothing past the mask's last row (the mask here is a
// record its caller built over rows that end where the mask does) and still paints the colour fully
// there; a mask one pixel wide has no room for the box and paints nothing.
TEST_F(BitmapLevels, NearestMasksStayInsideTheMask) {
    for (int level : {0, 4}) {
        zephrel::select_kernels(level);
        for (int32_t width : {16, 1}) {
            std::vector<uint8_t> rows(16 * 8, 0);
            for (int32_t y = 0; y < 8; ++y) std::fill_n(rows.begin() + 16 * y, width, 255);
            bitmap_test::CallerImage mask(width, 8, 7, 16);
            mask.record.pixels = rows.data();
            const bitmap_test::Image frame = bitmap_test::Create(16, 8, 1);
            bmp_clear(frame.get(), 0);
            std::vector<map_vertex> quad = {
                {0, 0, 1, 0, 0}, {float(width), 0, 1, 16, 0}, {float(width), 8, 1, 16, 8}, {0, 8, 1, 0, 8}};
            bmp_map_polygon(frame.get(), nullptr, nullptr, 0x00FFFFFF,
                            reinterpret_cast<uintptr_t>(mask.get()), quad.data(), 4,
                            zephrel::MAP_COLOR_ARG | zephrel::MAP_NEAREST);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 16; ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(frame->pixels[y * frame->stride + 4 * x + k], width == 1 ? 0 : 255)
                            << "width " << width << " level " << level << " at " << x << "," << y;
        }
    }
}

// The mixes over every (old, colour, a): the plain one into 32-bit colour divides by 255 exactly, the
// plain one into YUY2 shifts by 8, those of levels 3 and 4 round to nearest.
TEST(BitmapSpanSets, MixesOverEveryByte) {
    for (uint32_t a = 0; a <= 255; ++a)
        for (uint32_t old = 0; old <= 255; ++old)
            for (uint32_t colour = 0; colour <= 255; ++colour) {
                const uint32_t n = old * (255 - a) + colour * a;
                if (zephrel::kernels::MixMasked(9, false, old, colour, a) != n / 255 ||
                    zephrel::kernels::MixMasked(8, false, old, colour, a) != n >> 8 ||
                    zephrel::kernels::MixMasked(9, true, old, colour, a) != (2 * n + 255) / 510 ||
                    zephrel::kernels::MixMasked(8, true, old, colour, a) != (2 * n + 255) / 510)
                    FAIL() << "old " << old << " colour " << colour << " a " << a;
            }
}

// What the user sees: a mask of smooth seeded opacities mapped 1:1 on whole pixels in a colour onto a
// seeded 32-bit frame is pixman's OVER of that opaque colour through the same a8 mask, within one a
// byte (both divide by 255 with rounding).
TEST(BitmapSpanSets, MaskedColourIsPixmansOverThroughTheMask) {
    constexpr int32_t kWidth = 96, kHeight = 64;
    std::mt19937 random(41151);
    const bitmap_test::Image mask = bitmap_test::Create(kWidth, kHeight, 7),
                             frame = bitmap_test::Create(kWidth, kHeight, 1);
    // Opacities changing by at most 2 a pixel: slow waves.
    std::uniform_real_distribution<double> phase(0, 6.28);
    const double p = phase(random), q = phase(random);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            mask->pixels[y * mask->stride + x] =
                uint8_t(std::lround(127.5 + 127.5 * std::sin(x * 0.011 + p) * std::cos(y * 0.013 + q)));
    bitmap_test::FillBytes(frame.get(), random);
    std::vector<uint32_t> theirs(size_t(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        std::memcpy(&theirs[size_t(y) * kWidth], frame->pixels + y * frame->stride, 4 * kWidth);
    const uint32_t colour = 0x00D05A21;
    std::vector<map_vertex> quad = {{0, 0, 1, 0, 0},
                                    {kWidth, 0, 1, kWidth, 0},
                                    {kWidth, kHeight, 1, kWidth, kHeight},
                                    {0, kHeight, 1, 0, kHeight}};
    bmp_map_polygon(frame.get(), nullptr, nullptr, colour, reinterpret_cast<uintptr_t>(mask.get()),
                    quad.data(), 4, zephrel::MAP_COLOR_ARG);

    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, theirs.data(), 4 * kWidth);
    pixman_image_t* through = pixman_image_create_bits(
        PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t*>(mask->pixels), mask->stride);
    const pixman_color_t solid = {uint16_t(((colour >> 16) & 255) * 257),
                                  uint16_t(((colour >> 8) & 255) * 257), uint16_t((colour & 255) * 257),
                                  0xFFFF};
    pixman_image_t* fill = pixman_image_create_solid_fill(&solid);
    pixman_image_composite32(PIXMAN_OP_OVER, fill, through, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(fill);
    pixman_image_unref(through);
    pixman_image_unref(dst);
    int worst = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            for (int k = 0; k < 3; ++k) {
                const int ours = frame->pixels[y * frame->stride + 4 * x + k];
                const int want = int(theirs[size_t(y) * kWidth + size_t(x)] >> (8 * k)) & 255;
                worst = std::max(worst, std::abs(ours - want));
            }
    EXPECT_LE(worst, 1);
}

} // namespace span_sets_test
