// The fill spans of polygon mapping: all 25 routines against their per-pixel formulas on seeded rows
// with odd and even ends, and the cases the formulas single out.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "video/bitmap/FillSpans.h"

namespace {

using zephrel::ChooseEdgeBlend;
using zephrel::ChooseFlatEdge;
using zephrel::ChooseFlatInterior;

// Blend mixes rendered pixels from temp by coverage, Edge mixes one colour by coverage times
// opacity, Fill stores the colour, Mix blends it by opacity alone, and Accumulate adds weights
// scaled by coverage.
enum class Routine { Blend, Edge, Fill, Mix, Accumulate };

// One row of each buffer a routine may touch. dst and temp share a pixel layout, and coverage
// holds one value per pixel from 0 to 4096.
struct FillRows {
    std::vector<uint8_t> dst, weight, temp;
    std::vector<uint16_t> coverage;
};

// Plane 7 keeps one byte per pixel with 128 as full weight; the other plane keeps two, low byte
// first, with 4096 as full, so bytes 00 10 read as 4096.
uint32_t Weight(const FillRows& rows, int32_t plane, int32_t x) {
    return plane == 7 ? rows.weight[size_t(x)]
                      : uint32_t(rows.weight[size_t(2 * x)] | rows.weight[size_t(2 * x + 1)] << 8);
}
void SetWeight(FillRows& rows, int32_t plane, int32_t x, uint32_t value) {
    if (plane == 7) {
        rows.weight[size_t(x)] = uint8_t(value);
    } else {
        rows.weight[size_t(2 * x)] = uint8_t(value);
        rows.weight[size_t(2 * x + 1)] = uint8_t(value >> 8);
    }
}

// The bytes pixel x owns in format 0 or 1, with the colour byte for each.
std::vector<std::pair<size_t, uint32_t>> Owned(int32_t format, int32_t x, uint32_t colour) {
    // Format 1 stores the colour's four bytes low byte first.
    if (format == 1)
        return {{4 * x, colour & 0xFF},
                {4 * x + 1, colour >> 8 & 0xFF},
                {4 * x + 2, colour >> 16 & 0xFF},
                {4 * x + 3, colour >> 24}};
    // YUY2 shares U and V between two pixels. The odd pixel owns only its Y, so a span that starts
    // on one leaves the pair's chroma alone.
    if (x % 2 != 0) return {{size_t(2 * x), colour >> 16 & 0xFF}};
    // The even pixel also owns the V byte that sits in its neighbour's slot: pixel 6 owns bytes
    // 12, 13 and 15. The colour holds Y in bits 16 to 23, U in 8 to 15 and V in 0 to 7.
    return {{size_t(2 * x), colour >> 16 & 0xFF},
            {size_t(2 * x + 1), colour >> 8 & 0xFF},
            {size_t(2 * x + 3), colour & 0xFF}};
}

// The routine's formulas, one pixel at a time.
void Reference(Routine routine, int32_t format, int32_t plane, FillRows& rows, uint32_t colour, uint32_t o,
               int32_t first, int32_t last) {
    // The span includes last, so first equal to last is one pixel.
    for (int32_t x = first; x <= last; ++x) {
        const uint32_t c = rows.coverage[size_t(x)];
        if (routine == Routine::Accumulate) {
            const uint32_t d = rows.dst[size_t(2 * x)] | rows.dst[size_t(2 * x + 1)] << 8;
            const uint32_t t = rows.temp[size_t(2 * x)] | rows.temp[size_t(2 * x + 1)] << 8;
            // Saturates at full weight: d 1000 with t and c at 4096 adds up to 5096 and is stored
            // as 4096. The weight plane takes no part.
            const uint32_t result = std::min<uint32_t>(4096, d + ((t * c) >> 12));
            rows.dst[size_t(2 * x)] = uint8_t(result), rows.dst[size_t(2 * x + 1)] = uint8_t(result >> 8);
            continue;
        }
        for (const auto& [at, k] : Owned(format, x, colour)) {
            const uint32_t n = routine == Routine::Blend ? rows.temp[at] : k;
            uint8_t& d = rows.dst[at];
            if (plane < 0) {
                switch (routine) {
                case Routine::Blend:
                    // Full coverage 4096 gives n and 0 gives d exactly. For n 200, d 100 and c
                    // 1024 the result is (204800 + 307200) >> 12 = 125.
                    d = uint8_t((n * c + d * (4096 - c)) >> 12);
                    break;
                case Routine::Edge:
                    // Coverage times opacity is cut to 12 bits of scale before it weighs the
                    // bytes. Merging the two shifts would change results: c 4095 with o 1 gives 0
                    // here, so d stays untouched.
                    d = uint8_t((d * (4096 - ((c * o) >> 12)) + n * ((c * o) >> 12)) >> 12);
                    break;
                case Routine::Mix:
                    d = uint8_t((d * (4096 - o) + n * o) >> 12);
                    break;
                default:
                    d = uint8_t(n);
                    break;
                }
                continue;
            }
            if (routine == Routine::Fill) {
                d = uint8_t(n);
                continue;
            }
            // The old weight is read for each byte and replaced only after the last one, so all
            // bytes of a pixel are mixed in the same proportion.
            const uint32_t w = Weight(rows, plane, x);
            uint32_t a = routine == Routine::Blend ? c : routine == Routine::Edge ? (c * o) >> 12 : o;
            uint32_t wm = w;
            // The 8-bit plane is brought to a common scale in two ways. Blend raises the stored
            // weight by 32, so 128 becomes 4096, while Edge and Mix lower the new one by 5 bits.
            // An opacity of 31 thus adds nothing in a Mix, but a coverage of 31 still counts in a
            // Blend.
            if (plane == 7) {
                if (routine == Routine::Blend)
                    wm = 32 * w;
                else
                    a = routine == Routine::Edge ? (c * o) >> 17 : o >> 5;
            }
            // An unweighted pixel takes the new byte whole, even at coverage 0. This case also
            // keeps the divisor from being 0, since a can be 0 while w is.
            d = uint8_t(w == 0 ? n : (d * wm + n * a) / (wm + a));
        }
        if (plane < 0) continue;
        const uint32_t w = Weight(rows, plane, x);
        uint32_t stored = 0;
        if (routine == Routine::Fill) {
            stored = plane == 7 ? 128 : 4096;
        } else if (routine == Routine::Blend) {
            // The sum is capped in the 4096 scale before it is cut to 8 bits: w 100 and c 1000
            // give 3200 + 1000, capped at 4096 and stored as 128.
            stored = plane == 7 ? (w == 0 ? c >> 5 : std::min<uint32_t>(32 * w + c, 4096) >> 5)
                                : (w == 0 ? c : std::min<uint32_t>(w + c, 4096));
        } else {
            const uint32_t a = plane == 7 ? (routine == Routine::Edge ? (c * o) >> 17 : o >> 5)
                                          : (routine == Routine::Edge ? (c * o) >> 12 : o);
            // Only the 8-bit plane is capped here. The 16-bit one goes past 4096 and wraps at
            // 65536, unlike in Blend.
            stored = w == 0 ? a : plane == 7 ? std::min<uint32_t>(w + a, 128) : (w + a) & 0xFFFF;
        }
        SetWeight(rows, plane, x, stored);
    }
}

void RunFill(Routine routine, int32_t format, int32_t plane, FillRows& rows, uint32_t colour, int32_t o,
             int32_t first, int32_t last) {
    uint8_t* weight = plane < 0 ? nullptr : rows.weight.data();
    switch (routine) {
    case Routine::Blend:
    case Routine::Accumulate:
        // Accumulate has no chooser of its own: format 2 selects it from the edge blends.
        ChooseEdgeBlend(format, plane)(rows.dst.data(), weight, rows.temp.data(), rows.coverage.data(), first,
                                       last);
        break;
    case Routine::Edge:
        ChooseFlatEdge(format, plane)(rows.dst.data(), weight, colour, o, first, last, rows.coverage.data());
        break;
    default:
        // The opacity is given twice, once to choose between fill and mix and once to the routine,
        // and both must be the same value.
        ChooseFlatInterior(format, plane, o)(rows.dst.data(), weight, colour, o, first, last);
        break;
    }
}

TEST(BitmapFillSpans, EveryRoutineFollowsItsFormulas) {
    std::mt19937 random(112);
    // The weight ranges start at 1, so zeros enter only where a case picks them, apart from a Mix
    // opacity, where 4096 % 4096 gives 0.
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 5), weight16(1, 4096), weight8(1, 128);
    int routines = 0;
    for (const Routine routine :
         {Routine::Blend, Routine::Edge, Routine::Fill, Routine::Mix, Routine::Accumulate})
        for (const int32_t format : {0, 1, 2})
            for (const int32_t plane : {-1, 7, 2}) {
                // Format 2 goes with Accumulate and with nothing else. Four routines in two
                // formats and three planes make 24, and Accumulate, run for one plane, makes 25.
                if ((routine == Routine::Accumulate) != (format == 2)) continue;
                if (routine == Routine::Accumulate && plane != 2) continue;
                ++routines;
                // The spans cover each mix of odd and even ends, plus a lone even and a lone odd
                // pixel, because YUY2 treats the halves of a pair differently.
                for (const auto& [first, last] :
                     {std::pair{3, 6}, std::pair{2, 9}, std::pair{1, 8}, std::pair{4, 4}, std::pair{5, 5}}) {
                    // Interiors fill at opacity 4096 and mix at any other.
                    const int32_t opacity = routine == Routine::Fill  ? 4096
                                            : routine == Routine::Mix ? weight16(random) % 4096
                                            : pick(random) == 0       ? 4096
                                                                      : weight16(random);
                    const uint32_t colour = uint32_t(byte(random)) | uint32_t(byte(random)) << 8 |
                                            uint32_t(byte(random)) << 16 | uint32_t(byte(random)) << 24;
                    FillRows rows;
                    // Room for 16 pixels at the widest layout, 4 bytes in dst and temp and 2 in
                    // weight. No span goes past pixel 9, so the rest shows stray writes.
                    rows.dst.resize(64), rows.weight.resize(32), rows.temp.resize(64),
                        rows.coverage.resize(16);
                    for (auto& b : rows.dst) b = uint8_t(byte(random));
                    for (auto& b : rows.temp) b = uint8_t(byte(random));
                    for (int32_t x = 0; x < 16; ++x) {
                        // One draw steers both values: 0 and 1 force the coverage to its limits, 2
                        // and 3 the weight, so a forced limit of one meets a random value of the
                        // other.
                        const int choice = pick(random);
                        rows.coverage[size_t(x)] = uint16_t(choice == 0   ? 0
                                                            : choice == 1 ? 4096
                                                                          : weight16(random));
                        if (plane >= 0) {
                            const int full = plane == 7 ? 128 : 4096;
                            const int w = choice == 2   ? 0
                                          : choice == 3 ? full
                                          : plane == 7  ? weight8(random)
                                                        : weight16(random);
                            SetWeight(rows, plane, x, uint32_t(w));
                        }
                        if (format == 2) { // weight rows hold weights
                            const int d = weight16(random), t = weight16(random);
                            rows.dst[size_t(2 * x)] = uint8_t(d),
                                                rows.dst[size_t(2 * x + 1)] = uint8_t(d >> 8);
                            rows.temp[size_t(2 * x)] = uint8_t(t),
                                                 rows.temp[size_t(2 * x + 1)] = uint8_t(t >> 8);
                        }
                    }
                    // Copied before either side runs, so that both start from the same rows.
                    FillRows expected = rows;
                    Reference(routine, format, plane, expected, colour, uint32_t(opacity), first, last);
                    RunFill(routine, format, plane, rows, colour, opacity, first, last);
                    const std::string what = "routine " + std::to_string(int(routine)) + " format " +
                                             std::to_string(format) + " plane " + std::to_string(plane) +
                                             " span " + std::to_string(first) + "-" + std::to_string(last);
                    // Whole rows are compared, which also catches bytes changed outside the span.
                    EXPECT_EQ(rows.dst, expected.dst) << what;
                    EXPECT_EQ(rows.weight, expected.weight) << what;
                }
            }
    EXPECT_EQ(routines, 25);
}

TEST(BitmapFillSpans, SingledOutCases) {
    // Coverage 4096 gives the rendered pixel; coverage 0 leaves the destination.
    std::vector<uint8_t> dst{10, 20, 30, 40, 50, 60, 70, 80}, temp{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint16_t> coverage{4096, 0};
    ChooseEdgeBlend(1, -1)(dst.data(), nullptr, temp.data(), coverage.data(), 0, 1);
    EXPECT_EQ(dst, (std::vector<uint8_t>{1, 2, 3, 4, 50, 60, 70, 80}));
    // A weighted blend over weight 0 copies and stores the coverage (8-bit plane: coverage >> 5).
    std::vector<uint8_t> weight8{0, 0};
    const std::vector<uint16_t> partial{1000, 4096};
    dst = {10, 20, 30, 40, 50, 60, 70, 80};
    // Coverage is only 1000, yet the pixel is copied unmixed because nothing had been weighted
    // there before; 1000 >> 5 = 31 is stored.
    ChooseEdgeBlend(1, 7)(dst.data(), weight8.data(), temp.data(), partial.data(), 0, 0);
    EXPECT_EQ(dst, (std::vector<uint8_t>{1, 2, 3, 4, 50, 60, 70, 80}));
    EXPECT_EQ(weight8[0], 1000 >> 5);
    // A colour edge at full coverage and opacity: an 8-bit weight of 128 stays 128, a 16-bit 4096 becomes
    // 8192.
    const std::vector<uint16_t> full{4096};
    std::vector<uint8_t> pixel{0, 0, 0, 0}, plane8{128}, plane16{0x00, 0x10};
    // The added weight is (4096 x 4096) >> 17 = 128, and 128 + 128 is capped at 128.
    ChooseFlatEdge(1, 7)(pixel.data(), plane8.data(), 0x11223344, 4096, 0, 0, full.data());
    EXPECT_EQ(plane8[0], 128);
    ChooseFlatEdge(1, 2)(pixel.data(), plane16.data(), 0x11223344, 4096, 0, 0, full.data());
    EXPECT_EQ(plane16[0] | plane16[1] << 8, 8192);
    // A 32-bit colour mix at 2048 over weight 4096: (d x 4096 + k x 2048) / 6144 per byte, weight 6144.
    pixel = {200, 100, 50, 0};
    plane16 = {0x00, 0x10};
    // The divisions truncate: the bytes come to 138, 66, 118 and 0.
    ChooseFlatInterior(1, 2, 2048)(pixel.data(), plane16.data(), 0x00FF0010, 2048, 0, 0);
    EXPECT_EQ(pixel, (std::vector<uint8_t>{(200 * 4096 + 0x10 * 2048) / 6144, (100 * 4096 + 0) / 6144,
                                           (50 * 4096 + 0xFF * 2048) / 6144, 0}));
    EXPECT_EQ(plane16[0] | plane16[1] << 8, 6144);
    // A YUY2 span 3 to 6: Y of 3, all of pairs 4-5, Y, U and V of 6; nothing else.
    std::vector<uint8_t> yuy2(16, 0xEE);
    // Byte 14, the Y of pixel 7, stays 0xEE although the chroma it shares with pixel 6 changes.
    ChooseFlatInterior(0, -1, 4096)(yuy2.data(), nullptr, 0x00A0B0C0, 4096, 3, 6);
    EXPECT_EQ(yuy2, (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xA0, 0xEE, 0xA0, 0xB0, 0xA0,
                                          0xC0, 0xA0, 0xB0, 0xEE, 0xC0}));
    // Accumulating a full 4096 over a stored 1000 stops at 4096.
    std::vector<uint8_t> weights{0xE8, 0x03}, rendered{0x00, 0x10};
    ChooseEdgeBlend(2, -1)(weights.data(), nullptr, rendered.data(), full.data(), 0, 0);
    EXPECT_EQ(weights[0] | weights[1] << 8, 4096);
}

// A format and plane without a routine give a null pointer, which a caller has to check before
// calling through it.
TEST(BitmapFillSpans, NoRoutineOutsideTheirTable) {
    EXPECT_EQ(ChooseEdgeBlend(6, -1), nullptr);
    EXPECT_EQ(ChooseEdgeBlend(1, 3), nullptr);
    EXPECT_EQ(ChooseFlatEdge(2, -1), nullptr);
    EXPECT_EQ(ChooseFlatInterior(0, 6, 4096), nullptr);
    // Opacity 4096 selects the plain fill and 4095 already the mix, so the two pointers must
    // differ.
    EXPECT_NE(ChooseFlatInterior(0, 2, 4096), ChooseFlatInterior(0, 2, 4095));
}

} // namespace
