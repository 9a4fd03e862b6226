// The span kernels of the ten sets: the member list against the tables, the filter stage of every set,
// slot and level against a plain box average at seeded positions, the divisions and mixes over every
// value, the walkers (with their depth tests) against the position formulas, and what a span writes.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "video/bitmap/Kernels.h"
#include "video/bitmap/kernels/SpanKernels.h"
#include "video/bitmap/tests/BitmapLevels.h"

namespace span_kernels_test {

using zephrel::SpanArgs;
using zephrel::kernels::Member;

struct MemberRow {
    int set, slot;
    Member kind;
};
const MemberRow kMembers[] = {
#define MEMBER(set, slot, kind) {set, slot, Member::kind},
#include "video/bitmap/kernels/SseMembers.def"
#undef MEMBER
};

Member KindOf(int set, int slot) {
    for (const MemberRow& row : kMembers)
        if (row.set == set && row.slot == slot) return row.kind;
    return Member::Plain;
}

TEST_F(BitmapLevels, TablesHoldTheMembersTheListNames) {
    for (int set = 0; set < zephrel::kSpanSetCount; ++set)
        for (int level = 0; level < zephrel::kLevelCount; ++level) {
            zephrel::select_kernels(level);
            for (int slot = 0; slot < zephrel::kSpanSlotCount; ++slot) {
                const Member kind = level <= 2 ? Member::Plain : KindOf(set, slot);
                const zephrel::SpanRoutine expected = zephrel::kernels::SpanMember(set, slot, kind);
                ASSERT_NE(expected, nullptr) << set << "/" << slot;
                EXPECT_EQ(zephrel::SpanKernels(set).slots[slot], expected)
                    << set << "/" << slot << " at " << level;
                if (kind != Member::Plain) {
                    EXPECT_NE(expected, zephrel::kernels::SpanMember(set, slot, Member::Plain))
                        << set << "/" << slot;
                }
            }
        }
    // Each slot once, never slot 10, 15 or 17 to 20.
    std::vector<std::pair<int, int>> seen;
    for (const MemberRow& row : kMembers) {
        EXPECT_TRUE(row.set >= 0 && row.set < zephrel::kSpanSetCount);
        EXPECT_TRUE(row.slot != 10 && row.slot != 15 && row.slot < 17) << row.slot;
        seen.emplace_back(row.set, row.slot);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// --- The filter stage against a plain box average -----------------------------------------------

// Overlap of [a, a + n) with [b, b + m).
int64_t Overlap(int64_t a, int64_t n, int64_t b, int64_t m) {
    return std::max<int64_t>(0, std::min(a + n, b + m) - std::max(a, b));
}

// The box with corner (x0, y0) and size (w, h) in units of 1/ux and 1/uy pixel: the sum of each
// source value times its area of overlap with the box.
template <typename Value>
int64_t BoxSum(int64_t x0, int64_t w, int64_t ux, int64_t y0, int64_t h, int64_t uy, Value value) {
    int64_t sum = 0;
    for (int64_t row = y0 / uy; row * uy < y0 + h; ++row)
        for (int64_t col = x0 / ux; col * ux < x0 + w; ++col)
            sum += Overlap(x0, w, col * ux, ux) * Overlap(y0, h, row * uy, uy) * value(col, row);
    return sum;
}

int64_t Rounded(int64_t sum, int64_t total) {
    return (sum + total / 2) / total;
}
// The members of levels 3 and 4 where the divisor is not a power of two.
int64_t Approximate(int64_t sum, int64_t total) {
    const int64_t n = sum + total / 2;
    if (total == 147456) return ((n >> 13) * 3641) >> 16;
    const int k = total == 49152 ? 10 : total == 98304 ? 11 : 12;
    return ((n >> k) * 1365) >> 16;
}

constexpr int32_t kWidths[5] = {1, 2, 3, 4, 8};
constexpr int32_t kHeights128[4] = {128, 192, 256, 512}; // box heights in 1/128 row

// One slot's box as a member reads it: width in pixels and the vertical unit and height.
struct BoxShape {
    int32_t width;
    int64_t uy, h;
    bool simd;
    int64_t Total(int64_t columnsUnit = 128) const { return columnsUnit * width * h; }
    int64_t Divide(int64_t sum, int64_t total) const {
        const bool power = (total & (total - 1)) == 0;
        return simd && !power ? Approximate(sum, total) : Rounded(sum, total);
    }
};
BoxShape ShapeOf(int slot, bool simd) {
    const int32_t i = (slot - 1) % 5, j = (slot - 1) / 5;
    if (simd && j == 1) return {kWidths[i], 256, 384, true};
    return {kWidths[i], 128, kHeights128[j], simd};
}

// The pixel a set reads and writes.
enum class Pixel { Yuy2, Rgbq, Weight, MaskYuy2, MaskRgbq };
Pixel PixelOf(int set) {
    constexpr Pixel kPixels[zephrel::kSpanSetCount] = {
        Pixel::Yuy2,   Pixel::Yuy2, Pixel::Rgbq, Pixel::Rgbq,     Pixel::Weight,
        Pixel::Weight, Pixel::Yuy2, Pixel::Rgbq, Pixel::MaskYuy2, Pixel::MaskRgbq};
    return kPixels[set];
}
int32_t SourceBytes(Pixel pixel) {
    return pixel == Pixel::Rgbq ? 4 : pixel == Pixel::Yuy2 || pixel == Pixel::Weight ? 2 : 1;
}
int32_t DestinationBytes(Pixel pixel) {
    return pixel == Pixel::Rgbq || pixel == Pixel::MaskRgbq ? 4 : 2;
}
bool IsYuy2(Pixel pixel) {
    return pixel == Pixel::Yuy2 || pixel == Pixel::MaskYuy2;
}

// A seeded source of the set's pixel: random bytes, or random samples 0 to 4096 for a weight plane.
struct Source {
    int32_t width, height;
    intptr_t step;
    std::vector<uint8_t> bytes;
    Source(int32_t w, int32_t h, int32_t bytesPerPixel, std::mt19937& random, int32_t pad = 12)
        : width(w), height(h), step(intptr_t(w) * bytesPerPixel + pad), bytes(size_t(step) * size_t(h)) {
        std::uniform_int_distribution<int> byte(0, 255);
        for (uint8_t& b : bytes) b = uint8_t(byte(random));
    }
    Source(int32_t w, int32_t h, Pixel pixel, std::mt19937& random)
        : Source(w, h, SourceBytes(pixel), random, 16) {
        if (pixel != Pixel::Weight) return;
        std::uniform_int_distribution<int> sample(0, 4096);
        for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
            const int value = sample(random);
            bytes[at] = uint8_t(value), bytes[at + 1] = uint8_t(value >> 8);
        }
    }
    uint8_t At(int64_t row, int64_t offset) const { return bytes[size_t(row * step + offset)]; }
    int64_t Sample(int64_t row, int64_t column) const {
        return At(row, 2 * column) | At(row, 2 * column + 1) << 8;
    }
};

// A position whose footprint lies inside the source: column c .. c + W, rows r .. r + 4.
std::pair<int64_t, int64_t> Inside(const Source& src, int32_t width, std::mt19937& random) {
    std::uniform_int_distribution<int64_t> u(0, int64_t(src.width - width - 2) * 65536 + 65535);
    std::uniform_int_distribution<int64_t> v(0, int64_t(src.height - 6) * 65536 + 65535);
    return {u(random), v(random)};
}

// The bytes a member of `set` writes into the 8-byte destination `row` (two 32-bit pixels, or four
// YUY2 pixels, the pair 0-1 first) for destination pixel x in {0, 1} at (ui, vi): by the box
// average of the slot, with the stated differences of the members of levels 3 and 4.
std::vector<int64_t> Expected(int set, int slot, bool simd, const Source& src, int64_t ui, int64_t vi,
                              int32_t x, const std::vector<uint8_t>& old, uint32_t colour) {
    const Pixel pixel = PixelOf(set);
    const int64_t c = ui >> 16, r = vi >> 16;
    std::vector<int64_t> out(old.begin(), old.end());
    // The box mean of value(column, row) over the slot's footprint, in columns of `unit` / 128 pixel.
    auto box = [&](int boxSlot, bool fine, auto value, int64_t columnsUnit = 128, bool approximate = false) {
        const BoxShape shape = ShapeOf(boxSlot, fine);
        const int64_t x0 = columnsUnit == 128 ? ui >> 9 : (ui >> 9) >> 1;
        const int64_t sum = BoxSum(x0, columnsUnit * shape.width, 128, vi >> (shape.uy == 256 ? 8 : 9),
                                   shape.h, shape.uy, value);
        const int64_t total = shape.Total(columnsUnit);
        const bool power = (total & (total - 1)) == 0;
        if (!approximate || power) return Rounded(sum, total);
        // The approximate division is the exact one or one less.
        const int64_t quotient = Approximate(sum, total), exact = Rounded(sum, total);
        EXPECT_TRUE(quotient == exact || quotient == exact - 1) << sum << " / " << total;
        return quotient;
    };
    switch (pixel) {
    case Pixel::Rgbq:
        for (int ch = 0; ch < 4; ++ch)
            out[size_t(4 * x + ch)] =
                slot == 0 ? src.At(r, 4 * c + ch)
                          : box(
                                slot, simd,
                                [&](int64_t col, int64_t row) { return int64_t(src.At(row, 4 * col + ch)); },
                                128, simd);
        break;
    case Pixel::Yuy2: {
        int64_t want[3];
        if (slot == 0) {
            want[0] = src.At(r, 2 * c);
            want[1] = src.At(r, 4 * (c >> 1) + 1);
            want[2] = src.At(r, 4 * (c >> 1) + 3);
        } else {
            want[0] = box(
                slot, simd, [&](int64_t col, int64_t row) { return int64_t(src.At(row, 2 * col)); }, 128,
                simd);
            // Even widths of the plain members filter the chroma at pair spacing (pairs as pixels);
            // otherwise each column brings the chroma of its pair.
            const bool halved = !simd && ShapeOf(slot, false).width % 2 == 0;
            for (int q = 0; q < 2; ++q)
                want[1 + q] = halved ? box(
                                           slot, simd,
                                           [&](int64_t pair, int64_t row) {
                                               return int64_t(src.At(row, 4 * pair + 1 + 2 * q));
                                           },
                                           64, simd)
                                     : box(
                                           slot, simd,
                                           [&](int64_t col, int64_t row) {
                                               return int64_t(src.At(row, 4 * (col >> 1) + 1 + 2 * q));
                                           },
                                           128, simd);
        }
        // An even pixel writes Y0, U and V of its pair, an odd one only its Y1.
        if (x == 0) out[0] = want[0], out[1] = want[1], out[3] = want[2];
        if (x == 1) out[2] = want[0];
        break;
    }
    case Pixel::Weight: {
        // The members of levels 3 and 4 read the 1 x 1.5 box by the 8-bit row fraction; every
        // quotient is exact.
        const int64_t value = slot == 0 ? src.Sample(r, c)
                                        : box(slot, simd && slot == 6,
                                              [&](int64_t col, int64_t row) { return src.Sample(row, col); });
        out[size_t(2 * x)] = value & 255, out[size_t(2 * x + 1)] = value >> 8;
        break;
    }
    case Pixel::MaskYuy2:
    case Pixel::MaskRgbq: {
        // The opacity is the box of the byte (slot 0 the 1 x 1 box), the same at every level.
        const int64_t a = box(slot == 0 ? 1 : slot, false,
                              [&](int64_t col, int64_t row) { return int64_t(src.At(row, col)); });
        // Plain: exact / 255 into 32-bit colour, >> 8 into YUY2; levels 3 and 4: / 255 to nearest.
        auto mix = [&](int64_t from, int64_t to) {
            const int64_t n = from * (255 - a) + to * a;
            return simd ? (n + 127) / 255 : pixel == Pixel::MaskYuy2 ? n >> 8 : n / 255;
        };
        if (pixel == Pixel::MaskRgbq) {
            for (int k = 0; k < (simd ? 4 : 3); ++k)
                out[size_t(4 * x + k)] = mix(old[size_t(4 * x + k)], (colour >> (8 * k)) & 255);
        } else {
            out[size_t(2 * x)] = mix(old[size_t(2 * x)], (colour >> 16) & 255);
            if (x == 0) out[1] = mix(old[1], (colour >> 8) & 255), out[3] = mix(old[3], colour & 255);
        }
        break;
    }
    }
    return out;
}

TEST(BitmapSpanKernels, EverySetSlotAndLevelFiltersAsTheBoxAverage) {
    std::mt19937 random(41140);
    for (int set = 0; set < zephrel::kSpanSetCount; ++set) {
        const Source src(24, 12, PixelOf(set), random);
        for (int slot = 0; slot < zephrel::kSpanSlotCount; ++slot)
            for (int level = 0; level < zephrel::kLevelCount; ++level) {
                // Levels 0 to 2 run the plain members; 3 and 4 the member the list names.
                const Member member = level <= 2 ? Member::Plain : KindOf(set, slot);
                const bool simd = member != Member::Plain;
                for (int n = 0; n < 60; ++n) {
                    const auto [ui, vi] = Inside(src, 8, random);
                    const uint32_t colour = uint32_t(random());
                    for (int32_t x : {0, 1}) {
                        std::vector<uint8_t> row(8);
                        for (uint8_t& b : row) b = uint8_t(random());
                        const std::vector<int64_t> want =
                            Expected(set, slot, simd, src, ui, vi, x, row, colour);
                        zephrel::kernels::FilterAt(set, slot, member, src.bytes.data(), src.step, ui, vi,
                                                   row.data(), x, colour);
                        for (size_t b = 0; b < row.size(); ++b)
                            ASSERT_EQ(row[b], want[b])
                                << "set " << set << " slot " << slot << " level " << level << " ui " << ui
                                << " vi " << vi << " x " << x << " byte " << b;
                    }
                }
            }
    }
}

// Rounding cases the members of levels 3 and 4 differ in.
TEST(BitmapSpanKernels, FixedCasesOfTheFasterMembers) {
    // Slot 3 of the colour sets: fu = 64, fv = 0, a channel of 1 in the two leftmost source pixels of
    // the top row: S = 24576, which the plain member rounds to 1 and the faster one to 0.
    std::vector<uint8_t> src(2 * 64, 0);
    src[0] = src[4] = 1;
    for (int set : {2, 3}) {
        uint8_t plain[4] = {}, fast[4] = {};
        zephrel::kernels::FilterAt(set, 3, Member::Plain, src.data(), 64, 64 << 9, 0, plain, 0);
        zephrel::kernels::FilterAt(set, 3, Member::OneLane, src.data(), 64, 64 << 9, 0, fast, 0);
        EXPECT_EQ(plain[0], 1);
        EXPECT_EQ(fast[0], 0);
    }
    for (int set : {0, 1}) {
        // YUY2 slot 2, a first-of-pair sample with fu = 1 and fv = 0, its pair's U 0 and the next
        // pair's 255: the plain member's halved fraction is 0, the faster member weighs column c + 2
        // by 1.
        std::vector<uint8_t> yuy2(2 * 64, 0);
        yuy2[5] = 255;
        uint8_t plain[4] = {}, fast[4] = {};
        zephrel::kernels::FilterAt(set, 2, Member::Plain, yuy2.data(), 64, 1 << 9, 0, plain, 0);
        zephrel::kernels::FilterAt(set, 2, Member::Pairs, yuy2.data(), 64, 1 << 9, 0, fast, 0);
        EXPECT_EQ(plain[1], 0) << set;
        EXPECT_EQ(fast[1], 1) << set;
        // YUY2 slot 3 with fu = 64, fv = 0 and luma 1 in columns c and c + 1 of row r: S = 24576.
        std::fill(yuy2.begin(), yuy2.end(), 0);
        yuy2[0] = yuy2[2] = 1;
        zephrel::kernels::FilterAt(set, 3, Member::Plain, yuy2.data(), 64, 64 << 9, 0, plain, 0);
        zephrel::kernels::FilterAt(set, 3, Member::Pairs, yuy2.data(), 64, 64 << 9, 0, fast, 0);
        EXPECT_EQ(plain[0], 1) << set;
        EXPECT_EQ(fast[0], 0) << set;
    }
    // Slot 6 with an 8-bit row fraction: 127 weighs rows 129, 255; 128 weighs 128, 256, 0.
    for (int32_t f8 : {127, 128}) {
        std::vector<uint8_t> rows(3 * 64, 0);
        rows[0] = 255;   // row r
        rows[64] = 0;    // row r + 1
        rows[128] = 255; // row r + 2: weight 0 either way
        uint8_t out[4] = {};
        zephrel::kernels::FilterAt(3, 6, Member::OneLane, rows.data(), 64, 0, int64_t(f8) << 8, out, 0);
        const int64_t s = int64_t(256 - f8) * 128 * 255;
        EXPECT_EQ(out[0], Approximate(s, 49152)) << f8;
    }
}

// Every division is a multiply and shifts of the sum, so it does not decrease as the sum grows; the
// exact quotient is q on the run of sums [qT - T/2, qT + T/2). A division that gives q at both ends of
// every run (for q = 0 .. 255, every sum up to 255 T) is therefore exact for every sum, and one that
// gives at least q - 1 at a run's start and at most q at its end is exact or one less throughout.
TEST(BitmapSpanKernels, DivisionsOverEverySum) {
    auto runs = [](uint32_t total, auto check) {
        for (uint32_t q = 0; q <= 255; ++q) {
            const uint32_t first = q == 0 ? 0 : q * total - total / 2;
            const uint32_t last = std::min(255 * total, q * total + total / 2 - 1);
            check(q, first, last);
        }
    };
    // The reciprocal forms of the plain members, and the 3641 form of the faster 3 x 1.5 YUY2 member.
    const std::pair<uint32_t, bool> exact[] = {{24576, false}, {49152, false},  {73728, false},
                                               {98304, false}, {196608, false}, {147456, true}};
    for (const auto& row : exact)
        runs(row.first, [total = row.first, simd = row.second](uint32_t q, uint32_t first, uint32_t last) {
            ASSERT_EQ(zephrel::kernels::DivideSum(total, simd, first), q) << total << " at " << first;
            ASSERT_EQ(zephrel::kernels::DivideSum(total, simd, last), q) << total << " at " << last;
        });
    // The 1365 forms: the exact quotient or one less, 0 at half the divisor, one less for about 1/24 of
    // all sums (counted by searching each run for its first sum that reaches q).
    for (uint32_t total : {49152u, 98304u, 196608u}) {
        uint64_t less = 0;
        runs(total, [&](uint32_t q, uint32_t first, uint32_t last) {
            ASSERT_GE(zephrel::kernels::DivideSum(total, true, first) + 1, q) << total << " at " << first;
            ASSERT_LE(zephrel::kernels::DivideSum(total, true, last), q) << total << " at " << last;
            uint32_t lo = first, hi = last + 1; // first sum of the run that gives q
            while (lo < hi) {
                const uint32_t mid = lo + (hi - lo) / 2;
                if (zephrel::kernels::DivideSum(total, true, mid) >= q)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            less += lo - first;
        });
        EXPECT_EQ(zephrel::kernels::DivideSum(total, true, total / 2), 0u);
        EXPECT_NEAR(double(less) / (255.0 * total), 1.0 / 24, 0.01) << total;
    }
}

// --- Walkers ------------------------------------------------------------------------------------

// A perspective span over the source with its limits for `slot` (those the filter choice gives).
SpanArgs PerspectiveSpan(std::mt19937& random, int32_t sourceWidth, int32_t sourceHeight, int slot,
                         bool boxAtNearest = false) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    SpanArgs span;
    span.x_first = int32_t(unit(random) * 40);
    span.x_last = span.x_first + int32_t(unit(random) * 60);
    // Denominators between 0.5 and 2 along the run; positions anywhere over the source and beyond.
    const float w0 = 0.5f + 1.5f * unit(random), w1 = 0.5f + 1.5f * unit(random);
    span.dw = (w1 - w0) / 100.0f;
    span.w_start = w0;
    const float u0 = (unit(random) * 1.2f - 0.1f) * float(sourceWidth) * 65536.0f;
    const float v0 = (unit(random) * 1.2f - 0.1f) * float(sourceHeight) * 65536.0f;
    span.u_start = u0 * w0;
    span.v_start = v0 * w0;
    span.du = (unit(random) - 0.5f) * 65536.0f * 3.0f;
    span.dv = (unit(random) - 0.5f) * 65536.0f;
    const int32_t i = slot == 0 ? 0 : (slot - 1) % 5, j = slot == 0 ? 0 : (slot - 1) / 5;
    const int64_t uLimits[5] = {0x10, 0x10010, 0x20010, 0x30010, 0x70010};
    const int64_t vLimits[4] = {0x10, 0x8010, 0x10010, 0x30010};
    span.u_off = slot == 0 ? 0.0f : -32768.0f * float(kWidths[i]);
    span.v_off = slot == 0 ? 0.0f : -32768.0f;
    // The masks' slot 0 runs the 1 x 1 box, whose limits the mapping gives it.
    const bool limited = slot != 0 || boxAtNearest;
    span.u_max = float(int64_t(sourceWidth - 1) * 65536 - (limited ? uLimits[i] : 0));
    span.v_max = float(int64_t(sourceHeight - 1) * 65536 - (limited ? vLimits[j] : 0));
    return span;
}

bool IsAffine(int set) {
    return set == 0 || set == 2 || set == 4;
}
bool IsDepth(int set) {
    return set == 6 || set == 7;
}

// The span of an affine set from a perspective one: the starts carry the offsets.
SpanArgs AffineOf(SpanArgs span) {
    span.u_start = span.u_start / span.w_start + span.u_off;
    span.v_start = span.v_start / span.w_start + span.v_off;
    span.du /= 2, span.dv /= 2;
    return span;
}

// A depth row of 120 pixels: cleared (0.0), stored weights about those of PerspectiveSpan's spans,
// and values that are not numbers or infinite.
std::vector<float> DepthRow(std::mt19937& random) {
    std::uniform_real_distribution<float> near(0.4f, 2.1f);
    std::vector<float> row(120);
    for (float& depth : row) {
        const uint32_t pick = random() % 8;
        depth = pick < 3    ? 0.0f
                : pick < 6  ? near(random)
                : pick == 6 ? std::numeric_limits<float>::quiet_NaN()
                            : (random() % 2 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
    }
    return row;
}

// The kinds of member a set has at levels 3 and 4.
std::vector<Member> KindsOf(int set) {
    std::vector<Member> kinds;
    for (int slot = 0; slot < zephrel::kSpanSlotCount; ++slot) {
        const Member kind = KindOf(set, slot);
        if (kind != Member::Plain && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    return kinds;
}

using Positions = std::vector<std::pair<int64_t, int64_t>>;
constexpr std::pair<int64_t, int64_t> kTurnedAway{-1, -1};

// The plain members' positions: recomputed from x in double precision; the depth-tested sets carry W
// in double from x_first, draw where it is greater than the stored depth and store it as a float.
Positions PlainPositions(int set, const SpanArgs& span, std::vector<float>& depth) {
    Positions positions;
    double W = double(span.x_first) * span.dw + span.w_start;
    for (int32_t x = span.x_first; x <= span.x_last; ++x, W += span.dw) {
        const double X = x;
        double u, v;
        if (IsAffine(set)) {
            u = float(X * span.du + span.u_start);
            v = X * span.dv + span.v_start;
        } else {
            double w = 1.0 / (X * span.dw + span.w_start);
            if (IsDepth(set)) {
                if (!(W > double(depth[size_t(x)]))) {
                    positions.push_back(kTurnedAway);
                    continue;
                }
                depth[size_t(x)] = float(W);
                w = 1.0 / W;
            }
            u = float((X * span.du + span.u_start) * w + span.u_off);
            v = (X * span.dv + span.v_start) * w + span.v_off;
        }
        u = !(u >= 0) ? 0 : std::min(u, double(span.u_max));
        v = !(v >= 0) ? 0 : std::min(v, double(span.v_max));
        positions.emplace_back(int64_t(u), int64_t(v));
    }
    return positions;
}

// A running position as the faster members keep one: seeded at a column, one addition a pixel, the
// reciprocal estimate of the processor.
struct Lane {
    float nu, nv, d;
    Lane(const SpanArgs& s, int32_t x)
        : nu(s.u_start + float(x) * s.du), nv(s.v_start + float(x) * s.dv), d(s.w_start + float(x) * s.dw) {}
    void Advance(const SpanArgs& s) { nu += s.du, nv += s.dv, d += s.dw; }
    std::pair<int64_t, int64_t> At(const SpanArgs& s, bool perspective) const {
        const float r = perspective ? _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(d))) : 1.0f;
        float u = perspective ? r * nu + s.u_off : nu, v = perspective ? r * nv + s.v_off : nv;
        u = std::min(u > 0 ? u : 0.0f, s.u_max);
        v = std::min(v > 0 ? v : 0.0f, s.v_max);
        return {int64_t(u), int64_t(v)};
    }
};

// The running members' positions: one lane for OneLane (in the depth-tested sets its single W passes
// an equal stored depth too, and is stored as it is); for Pairs A from x_first and B from x_first + 1,
// an odd x_first served by A alone, then A for each even pixel and B for the odd one after it.
Positions RunningPositions(int set, Member member, const SpanArgs& span, std::vector<float>& depth) {
    const bool perspective = !IsAffine(set);
    Positions positions;
    Lane a(span, span.x_first), b(span, span.x_first + 1);
    for (int32_t x = span.x_first; x <= span.x_last; ++x) {
        if (member == Member::OneLane) {
            if (IsDepth(set) && !(a.d >= depth[size_t(x)])) {
                positions.push_back(kTurnedAway);
            } else {
                if (IsDepth(set)) depth[size_t(x)] = a.d;
                positions.push_back(a.At(span, perspective));
            }
            a.Advance(span);
        } else if ((x & 1) == 0) {
            positions.push_back(a.At(span, perspective));
        } else {
            positions.push_back(x == span.x_first ? a.At(span, perspective) : b.At(span, perspective));
            for (int k = 0; k < (x == span.x_first ? 1 : 2); ++k) a.Advance(span), b.Advance(span);
        }
    }
    return positions;
}

// Both depth rows alike, element for element, NaN for NaN.
void ExpectSameDepths(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t x = 0; x < got.size(); ++x)
        ASSERT_TRUE(std::memcmp(&got[x], &want[x], 4) == 0)
            << "depth " << x << " " << got[x] << " " << want[x];
}

TEST(BitmapSpanKernels, WalkersOfEverySetFollowTheirFormulas) {
    std::mt19937 random(41161);
    for (int set = 0; set < zephrel::kSpanSetCount; ++set)
        for (int n = 0; n < 60; ++n) {
            SpanArgs span = PerspectiveSpan(random, 40, 30, 1 + n % 20);
            if (IsAffine(set)) span = AffineOf(span);
            const std::vector<float> depths = DepthRow(random);
            std::vector<float> walked = depths, want = depths;
            span.extra = reinterpret_cast<uintptr_t>(walked.data());
            ASSERT_EQ(zephrel::kernels::WalkPositions(set, Member::Plain, span),
                      PlainPositions(set, span, want))
                << "set " << set;
            ExpectSameDepths(walked, want);
            const int32_t count = span.x_last - span.x_first + 1;
            for (Member member : KindsOf(set)) {
                walked = depths, want = depths;
                const Positions running = zephrel::kernels::WalkPositions(set, member, span);
                ASSERT_EQ(running, RunningPositions(set, member, span, want)) << "set " << set;
                ExpectSameDepths(walked, want);
                // Within the reciprocal's 1.5 x 2^-12 and the single-precision sums of the exact
                // position (both clamp alike, which only brings them closer), where both draw.
                walked = depths;
                const Positions exact = zephrel::kernels::WalkPositions(set, Member::Plain, span);
                for (int32_t x = span.x_first; x <= span.x_last; ++x) {
                    const size_t at = size_t(x - span.x_first);
                    if (running[at] == kTurnedAway || exact[at] == kTurnedAway) continue;
                    const double X = x, d = IsAffine(set) ? 1.0 : X * span.dw + span.w_start;
                    const double qu = (X * span.du + span.u_start) / d, qv = (X * span.dv + span.v_start) / d;
                    const double sums = (count + 4) * std::ldexp(1.0, -23) * 2.0;
                    const double boundU = std::fabs(qu) * (1.5 * std::ldexp(1.0, -12) + sums) + 4;
                    const double boundV = std::fabs(qv) * (1.5 * std::ldexp(1.0, -12) + sums) + 4;
                    ASSERT_LE(std::fabs(double(running[at].first - exact[at].first)), boundU) << "x " << x;
                    ASSERT_LE(std::fabs(double(running[at].second - exact[at].second)), boundV) << "x " << x;
                }
            }
        }
}

// --- Spans through the tables --------------------------------------------------------------------

constexpr uint8_t kGuard = 0x5A;

// Runs the table's kernel of (set, slot) at the selected level over a destination row with guards;
// checks that it writes exactly the filter's bytes at the walker's positions (and the depth row the
// walker leaves) and nothing else.
void ExpectSpan(int set, int slot, Member member, const SpanArgs& base, const std::vector<uint8_t>& src,
                intptr_t step, const std::vector<float>& depths = std::vector<float>(120, 0.0f)) {
    const Pixel pixel = PixelOf(set);
    const int32_t bytes = DestinationBytes(pixel);
    std::vector<uint8_t> row(size_t(bytes) * 120 + 16, kGuard), expected = row;
    std::vector<float> depth = depths, walked = depths;
    SpanArgs span = base;
    span.dst_row = row.data();
    span.src_base = src.data();
    span.src_step = step;
    if (IsDepth(set)) span.extra = reinterpret_cast<uintptr_t>(depth.data());
    zephrel::SpanKernels(set).slots[slot](span);
    if (IsDepth(set)) span.extra = reinterpret_cast<uintptr_t>(walked.data());
    const auto positions = zephrel::kernels::WalkPositions(set, member, span);
    for (int32_t x = span.x_first; x <= span.x_last; ++x) {
        const auto [ui, vi] = positions[size_t(x - span.x_first)];
        if (ui >= 0)
            zephrel::kernels::FilterAt(set, slot, member, src.data(), step, ui, vi, expected.data(), x,
                                       uint32_t(span.extra));
    }
    ASSERT_EQ(row, expected) << "set " << set << " slot " << slot << " x " << span.x_first << ".."
                             << span.x_last;
    ExpectSameDepths(depth, walked);
    // What a span may write: the pixels it draws; for YUY2 every luma byte and the chroma of even
    // pixels.
    auto drawn = [&](int64_t x) {
        return x >= span.x_first && x <= span.x_last && positions[size_t(x - span.x_first)].first >= 0;
    };
    for (size_t at = 0; at < row.size(); ++at) {
        const int64_t x = int64_t(at) / bytes;
        bool allowed = drawn(x);
        if (IsYuy2(pixel) && at % 2 == 1) // chroma: U of pair at 4k + 1 and V at 4k + 3 follow pixel 2k
            allowed = drawn(int64_t(at / 4) * 2);
        if (!allowed) {
            ASSERT_EQ(row[at], kGuard) << "set " << set << " slot " << slot << " byte " << at;
        }
    }
}

TEST_F(BitmapLevels, SpansWriteTheFilterAtTheWalkersPositionsOnly) {
    std::mt19937 random(41102);
    for (int level : {0, 2, 3, 4}) {
        zephrel::select_kernels(level);
        for (int set = 0; set < zephrel::kSpanSetCount; ++set) {
            const Source src(40, 30, PixelOf(set), random);
            for (int slot = 0; slot < zephrel::kSpanSlotCount; ++slot) {
                const Member member = level <= 2 ? Member::Plain : KindOf(set, slot);
                for (int n = 0; n < 4; ++n) {
                    SpanArgs span = PerspectiveSpan(random, 40, 30, slot, set >= 8);
                    if (n == 0) span.x_last = span.x_first;     // one pixel
                    if (n == 1) span.x_first |= 1;              // odd first pixel
                    if (n == 2) span.x_last = span.x_first | 1; // a pair
                    span.x_last = std::max(span.x_last, span.x_first);
                    if (IsAffine(set)) span = AffineOf(span);
                    span.extra = random(); // the colour of a mask
                    ExpectSpan(set, slot, member, span, src.bytes, src.step, DepthRow(random));
                }
            }
        }
    }
}

TEST_F(BitmapLevels, UniformSourcesComeOutExactEverywhere) {
    std::mt19937 random(41120);
    Source rgbq(40, 30, 4, random), yuy2(40, 30, 2, random, 16), weight(40, 30, 2, random, 16);
    for (size_t at = 0; at < rgbq.bytes.size(); ++at) rgbq.bytes[at] = uint8_t(0x11 * (1 + at % 4) + 3);
    for (size_t at = 0; at < yuy2.bytes.size(); ++at)
        yuy2.bytes[at] = at % 2 == 0 ? 201 : at % 4 == 1 ? 37 : 150;
    for (size_t at = 0; at < weight.bytes.size(); ++at) weight.bytes[at] = at % 2 == 0 ? 0x00 : 0x10; // 4096
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        for (int set = 0; set < 8; ++set)
            for (int slot = 0; slot < zephrel::kSpanSlotCount; ++slot) {
                SpanArgs span = PerspectiveSpan(random, 40, 30, slot);
                if (IsAffine(set)) span = AffineOf(span);
                std::vector<uint8_t> row(480, kGuard);
                std::vector<float> depth(120, 0.0f);
                span.dst_row = row.data();
                span.extra = reinterpret_cast<uintptr_t>(depth.data());
                const Pixel pixel = PixelOf(set);
                const Source& src = pixel == Pixel::Yuy2 ? yuy2 : pixel == Pixel::Rgbq ? rgbq : weight;
                span.src_base = src.bytes.data();
                span.src_step = src.step;
                zephrel::SpanKernels(set).slots[slot](span);
                for (int32_t x = span.x_first; x <= span.x_last; ++x)
                    if (pixel == Pixel::Yuy2) {
                        ASSERT_EQ(row[2 * size_t(x)], 201) << set << "/" << slot;
                        if (x % 2 == 0) {
                            ASSERT_EQ(row[2 * size_t(x) + 1], 37) << set << "/" << slot;
                        }
                        if (x % 2 == 0) {
                            ASSERT_EQ(row[2 * size_t(x) + 3], 150) << set << "/" << slot;
                        }
                    } else if (pixel == Pixel::Weight) {
                        ASSERT_EQ(row[2 * size_t(x)] | row[2 * size_t(x) + 1] << 8, 4096)
                            << set << "/" << slot;
                    } else {
                        for (int ch = 0; ch < 4; ++ch)
                            ASSERT_EQ(row[4 * size_t(x) + size_t(ch)], 0x11 * (1 + ch) + 3)
                                << set << "/" << slot;
                    }
            }
    }
}

// Affine starts and steps in whole multiples of 512 (1/128 pixel) keep the running sums exact, so the
// faster members give the plain members' rows, however long the run.
TEST_F(BitmapLevels, DyadicAffineRowsAreTheSameAtEveryLevel) {
    std::mt19937 random(41121);
    for (int set : {0, 2}) {
        const Source src(600, 8, PixelOf(set), random);
        SpanArgs span;
        span.x_first = 3;
        span.x_last = 1002;
        span.u_start = 512.0f * 37;
        span.v_start = 512.0f * 301;
        span.du = 512.0f * 75; // 0.586 source pixels a pixel
        span.dv = 512.0f * 3;
        span.u_max = float(int64_t(src.width - 2) * 65536 - 0x10);
        span.v_max = float(int64_t(src.height - 5) * 65536 - 0x10);
        span.src_base = src.bytes.data();
        span.src_step = src.step;
        for (int slot : {0, 1, 11, 16}) {
            std::vector<uint8_t> rows[zephrel::kLevelCount];
            for (int level = 0; level < zephrel::kLevelCount; ++level) {
                zephrel::select_kernels(level);
                rows[level].assign(4 * 1003 + 16, kGuard);
                span.dst_row = rows[level].data();
                zephrel::SpanKernels(set).slots[slot](span);
            }
            for (int level = 1; level < zephrel::kLevelCount; ++level)
                EXPECT_EQ(rows[0], rows[level]) << set << "/" << slot << " at " << level;
        }
    }
}

TEST(BitmapSpanKernels, PositionsClampToTheSource) {
    SpanArgs span;
    span.x_first = 0;
    span.x_last = 3;
    span.u_max = 5.5f * 65536;
    span.v_max = 2.25f * 65536;
    span.w_start = 1;
    // A depth row below every weight, so that the depth-tested walks draw every pixel whose W is a
    // number.
    std::vector<float> depth(4, -std::numeric_limits<float>::infinity());
    span.extra = reinterpret_cast<uintptr_t>(depth.data());
    for (int set = 0; set < zephrel::kSpanSetCount; ++set) {
        std::vector<Member> members = KindsOf(set);
        members.push_back(Member::Plain);
        for (Member member : members) {
            const auto walk = [&] {
                std::fill(depth.begin(), depth.end(), -std::numeric_limits<float>::infinity());
                return zephrel::kernels::WalkPositions(set, member, span);
            };
            // Left of and above the source: column and row 0, fraction 0.
            span.u_start = -3.0f * 65536, span.v_start = -1.0f;
            span.du = span.dv = span.dw = 0;
            for (const auto& p : walk()) EXPECT_EQ(p, std::make_pair(int64_t(0), int64_t(0))) << set;
            // Beyond the limits: at the limits, fraction included.
            span.u_start = 1e9f, span.v_start = 1e9f;
            for (const auto& p : walk())
                EXPECT_EQ(p, std::make_pair(int64_t(5.5 * 65536), int64_t(2.25 * 65536))) << set;
            // A denominator through 0, and positions that are not numbers: inside the limits.
            span.u_start = 65536, span.v_start = 65536, span.w_start = -1.5f, span.dw = 1;
            for (const auto& p : walk()) {
                EXPECT_TRUE(p.first >= 0 && p.first <= int64_t(5.5 * 65536)) << set;
                EXPECT_TRUE(p.second >= 0 && p.second <= int64_t(2.25 * 65536)) << set;
            }
            span.w_start = 1, span.dw = 0;
            span.u_start = std::numeric_limits<float>::quiet_NaN(), span.v_start = span.u_start;
            for (const auto& p : walk()) EXPECT_EQ(p, std::make_pair(int64_t(0), int64_t(0))) << set;
        }
    }
}

// Rows of more than 32768 pixels, YUY2 and weight rows of 32768 bytes or more and masks of more
// than 32768 columns are read where they are: no part of an address is cut to 16 bits.
TEST_F(BitmapLevels, WideSourcesAreReadInsideTheirRows) {
    std::mt19937 random(41130);
    zephrel::select_kernels(4);
    for (int set = 0; set < zephrel::kSpanSetCount; ++set) {
        const Pixel pixel = PixelOf(set);
        const Source src(pixel == Pixel::Yuy2 ? 16400 : 33000, 3, pixel, random);
        for (int slot : {0, 1, 2, 11, 12}) {
            SpanArgs span;
            span.x_first = 6;
            span.x_last = 9;
            span.w_start = 1;
            span.u_start = float(src.width - 30) * 65536;
            span.v_start = 0.3f * 65536;
            span.du = 65536;
            span.u_max = float(int64_t(src.width - 4) * 65536);
            span.v_max = 0.5f * 65536; // row 0: three rows for slots 11 and 12
            span.extra = 0x00C08040;
            ExpectSpan(set, slot, KindOf(set, slot), span, src.bytes, src.step);
        }
    }
}

} // namespace span_kernels_test
