// Tests of Ulvane's row-streaming area scaler: weight tables, alpha-weighted sums, both ways of
// feeding rows, the window and rectangle mapping, layer scaling, and ImageMagick's box filter as judge.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "title/layers/ulvane/AreaScaler.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

// Checks the scaler from its weight tables up to whole layers, with pictures small enough to work
// out by hand or random ones from fixed seeds. Raw rows go through two helpers that drive the same
// row loop: one passes the source row to PLScaleRow, the other fills the scaler's input slot
// first. Both return an empty vector on failure, so sizes are tested before pixels. The last test
// compares with ImageMagick and needs its convert program installed.
struct TableRow {
    int32_t source;
    int32_t destination;
    int32_t index;
    int32_t whole;
    int32_t advance;
    double first;
    double last;
};

// An entry's weights sum to 1: first, plus header for each whole pixel, plus last. For 5->3 the
// header is 3/5 = 0.6, and entry 1 gives 0.2 + 1 * 0.6 + 0.2. A reduction's advances add up to the
// source size, here 1 + 2 + 2 = 5. In an enlargement, whole is -1 for one pixel alone and 0 for a
// blend of two.
TEST(UlvaneScaler, WeightTablesFollowTheCarryAndInterpolationRules) {
    const TableRow rows[] = {
        // Reductions: header n / a, the carry moves the partial pixels along.
        {16, 8, 0, 1, 2, 0.5, 0.0},
        {16, 8, 7, 1, 2, 0.5, 0.0},
        {3, 2, 0, 0, 1, 2.0 / 3, 1.0 / 3},
        {3, 2, 1, 1, 2, 1.0 / 3, 0.0},
        {5, 3, 0, 0, 1, 0.6, 0.4},
        {5, 3, 1, 1, 2, 0.2, 0.2},
        {5, 3, 2, 1, 2, 0.4, 0.0},
        // Enlargements: one pixel alone while c < 1 or at the last source pixel, else d / n and c / n.
        {2, 4, 0, -1, 0, 1.0, 0.0},
        {2, 4, 1, 0, 0, 0.75, 0.25},
        {2, 4, 2, 0, 1, 0.25, 0.75},
        {2, 4, 3, -1, 0, 1.0, 0.0},
        {3, 7, 1, 0, 0, 6.0 / 7, 1.0 / 7},
        {3, 7, 2, 0, 1, 3.0 / 7, 4.0 / 7},
        {3, 7, 3, -1, 0, 1.0, 0.0},
        {3, 7, 5, 0, 1, 1.0 / 7, 6.0 / 7},
        {3, 7, 6, -1, 0, 1.0, 0.0},
    };
    for (const TableRow& r : rows) {
        const ulvane::WeightTable table = ulvane::BuildWeights(r.source, r.destination);
        ASSERT_EQ(table.entries.size(), size_t(r.destination));
        const ulvane::WeightEntry& e = table.entries[size_t(r.index)];
        const std::string where =
            std::to_string(r.source) + "->" + std::to_string(r.destination) + " #" + std::to_string(r.index);
        EXPECT_EQ(e.whole, r.whole) << where;
        EXPECT_EQ(e.advance, r.advance) << where;
        EXPECT_DOUBLE_EQ(e.first, r.first) << where;
        EXPECT_DOUBLE_EQ(e.last, r.last) << where;
    }
    EXPECT_DOUBLE_EQ(ulvane::BuildWeights(5, 3).header, 0.6);
    EXPECT_EQ(ulvane::BuildWeights(2, 4).header, 0.0);
}

// Scales rows of `width` pixels (`height` of them) by passing each source row itself.
std::vector<uint32_t> ScaleByPassing(const std::vector<uint32_t>& in, int32_t sw, int32_t sh, int32_t dw,
                                     int32_t dh) {
    std::vector<uint32_t> out(size_t(dw) * dh, 0xDEADBEEFu);
    PLScaler s = PLCreateScaler(sw, sh, dw, dh);
    if (s == nullptr) return {};
    int32_t source = 0;
    int32_t row = 0;
    // One call may take in a source row, finish an output row, or do both, so the two indices move
    // separately. In an enlargement the same source row is passed again until wantsRow is set. The
    // bound on source keeps the loop from reading past the input.
    while (row < dh && source < sh) {
        if (PLScaleRow(&out[size_t(row) * dw], &in[size_t(source) * sw], s) == 0) break;
        const bool produced = s->produced != 0;
        if (s->wantsRow != 0) ++source;
        if (produced) ++row;
    }
    PLDestroyScaler(s);
    return row == dh ? out : std::vector<uint32_t>{};
}

// The same writing each source row into the scaler's input slot.
std::vector<uint32_t> ScaleThroughSlots(const std::vector<uint32_t>& in, int32_t sw, int32_t sh, int32_t dw,
                                        int32_t dh) {
    std::vector<uint32_t> out(size_t(dw) * dh, 0xDEADBEEFu);
    PLScaler s = PLCreateScaler(sw, sh, dw, dh);
    if (s == nullptr) return {};
    // The slot is asked for anew at each feed, since the scaler keeps a ring of rows and the next
    // may lie elsewhere. Past the last source row it is filled with zeros, so a late request never
    // reads beyond the input.
    auto feed = [&](int32_t y) {
        uint32_t* slot = PLGetScalerInputRow(s);
        for (int32_t x = 0; x < sw; ++x) slot[x] = y < sh ? in[size_t(y) * sw + x] : 0u;
    };
    int32_t source = 0;
    int32_t row = 0;
    feed(source);
    while (row < dh) {
        PLScaleRow(&out[size_t(row) * dw], nullptr, s);
        // A row is fed whether or not this call produced output. A call that neither wants a row
        // nor produced one would repeat for ever, so it ends the loop and the result is empty.
        if (s->wantsRow != 0)
            feed(++source);
        else if (s->produced == 0)
            break;
        if (s->produced != 0) ++row;
    }
    PLDestroyScaler(s);
    return row == dh ? out : std::vector<uint32_t>{};
}

uint32_t Red(uint32_t p) {
    return (p >> 16) & 0xFF;
}

TEST(UlvaneScaler, ColumnsAverageOrInterpolateTheNearestPixels) {
    const std::vector<uint32_t> three{0xFF000000u, 0xFF640000u, 0xFFC80000u}; // R 0, 100, 200
    const std::vector<uint32_t> two = ScaleByPassing(three, 3, 1, 2, 1);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], 0xFF210000u); // 100 / 3 = 33.3
    EXPECT_EQ(two[1], 0xFFA60000u); // 100 / 3 + 400 / 3 = 166.7
    const std::vector<uint32_t> four = ScaleByPassing({0xFF000000u, 0xFFC80000u}, 2, 1, 4, 1);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(Red(four[0]), 0u);
    EXPECT_EQ(Red(four[1]), 50u);
    EXPECT_EQ(Red(four[2]), 150u);
    EXPECT_EQ(Red(four[3]), 200u);
    EXPECT_EQ(four[3] >> 24, 255u);
}

// Red is summed as value times alpha, 200 * 255 * 0.5 = 25,500, then divided by the alpha already
// cut to 127. That gives 200.8, so the order of the two truncations matters.
TEST(UlvaneScaler, ColoursAreWeightedByAlphaAndTruncated) {
    const std::vector<uint32_t> half = ScaleByPassing({0xFFC80000u, 0x0000FF00u}, 2, 1, 1, 1);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(half[0] >> 24, 127u);   // 127.5 truncated
    EXPECT_EQ(Red(half[0]), 200u);    // 25,500 / 127 truncated
    EXPECT_EQ(half[0] & 0xFFFFu, 0u); // the transparent pixel's green does not count
    // With a total alpha of 0 there is nothing to divide by, and the result is a zero pixel
    // whatever the colours were.
    const std::vector<uint32_t> clear =
        ScaleByPassing({0x00FFFFFFu, 0x00123456u, 0x00FFFFFFu, 0x00ABCDEFu}, 2, 2, 1, 1);
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(clear[0], 0u);
}

// An opaque picture reduced by non-integer ratios stays opaque and keeps its colour: the footprint's
// weights sum to 1 only within the rounding of doubles, which truncation must not turn into a level.
TEST(UlvaneScaler, OpaquePicturesStayOpaqueThroughNonIntegerReductions) {
    const int32_t sizes[][4] = {{1000, 700, 360, 252}, {720, 576, 77, 301}, {3, 3, 2, 2}};
    for (const auto& size : sizes) {
        const std::vector<uint32_t> in(size_t(size[0]) * size[1], 0xFFC86432u); // R 200, G 100, B 50
        const std::vector<uint32_t> out = ScaleThroughSlots(in, size[0], size[1], size[2], size[3]);
        ASSERT_EQ(out.size(), size_t(size[2]) * size[3]);
        size_t changed = 0;
        for (uint32_t p : out) changed += p != 0xFFC86432u;
        EXPECT_EQ(changed, 0u) << size[0] << "x" << size[1] << " -> " << size[2] << "x" << size[3];
    }
}

// Again an opaque red 200 beside a transparent pixel, but here alpha goes up to 128, and the
// larger divisor brings red down from 200 to 199.
TEST(UlvaneScaler, TiesToEvenRoundingServesTheOtherFinalForm) {
    std::vector<uint32_t> pixels{0xFFC80000u, 0x00000000u};
    PLLayer source = PLCreateLayerOnBuffer(pixels.data(), 2, 1, 8, nullptr, nullptr);
    PLLayer out = PLCreateLayer(1, 1);
    ASSERT_TRUE(ulvane::ScaleLayer(out, source, false, ulvane::FinalRounding::TiesToEven));
    LayerAccess a;
    ASSERT_EQ(PLBeginLayerAccess(&a, out), 1);
    const uint32_t p = *reinterpret_cast<uint32_t*>(a.address);
    PLEndLayerAccess(&a);
    EXPECT_EQ(p >> 24, 128u); // 127.5 to even
    EXPECT_EQ(Red(p), 199u);  // 25,500 / 128 = 199.2
    PLReleaseLayer(out);
    PLReleaseLayer(source);
}

std::vector<uint32_t> RandomPicture(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (uint32_t& p : pixels) p = generator();
    return pixels;
}

TEST(UlvaneScaler, BothWaysOfFeedingRowsGiveTheSameOutput) {
    const int32_t sizes[][4] = {
        {37, 23, 16, 9}, {16, 16, 8, 8}, {11, 7, 29, 31}, {5, 40, 5, 3}, {9, 3, 4, 10}};
    for (const auto& size : sizes) {
        const std::vector<uint32_t> in = RandomPicture(size[0], size[1], uint32_t(size[0] * 100 + size[2]));
        const std::vector<uint32_t> passed = ScaleByPassing(in, size[0], size[1], size[2], size[3]);
        const std::vector<uint32_t> slotted = ScaleThroughSlots(in, size[0], size[1], size[2], size[3]);
        // Without this, two failures would compare as equal empty vectors.
        ASSERT_EQ(passed.size(), size_t(size[2]) * size[3]) << size[0] << "x" << size[1];
        EXPECT_EQ(passed, slotted) << size[0] << "x" << size[1] << " -> " << size[2] << "x" << size[3];
    }
}

// The two extra rows are for the partial ones at either end. For 7->2, entry 0 takes one row, 2
// whole ones and half of the next; entry 1 takes the other half and 3 whole ones, so the ring has
// 3 + 2 = 5. For 2->4 whole is at most 0, which leaves 2.
TEST(UlvaneScaler, HoldsARingOfTwoMoreThanTheLargestWholeRows) {
    const int32_t cases[][3] = {{16, 8, 3}, {7, 2, 5}, {2, 4, 2}, {6, 6, 2}};
    for (const auto& c : cases) {
        PLScaler s = PLCreateScaler(4, c[0], 4, c[1]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ring.size(), size_t(c[2])) << c[0] << "->" << c[1];
        EXPECT_EQ(s->used.size(), size_t(c[2]) + 1);
        PLDestroyScaler(s);
    }
}

TEST(UlvaneScaler, WindowAndRectangleMapping) {
    EXPECT_EQ(PLCreateScaler(0, 4, 4, 4), nullptr);
    EXPECT_EQ(PLCreateScaler(4, 4, 4, -1), nullptr);
    PLScaler s = PLCreateScaler(16, 16, 8, 8);
    ASSERT_NE(s, nullptr);
    // At 2:1 the corner doubles, and the size 3 by 2 becomes 3 * 2 + 1 = 7 by 2 * 2 + 1 = 5. The
    // rectangle is rewritten in place.
    LayerRect rect{2, 1, 3, 2};
    ASSERT_EQ(PLMapScalerRect(s, &rect), 1);
    EXPECT_TRUE(rect.x == 4 && rect.y == 2 && rect.width == 7 && rect.height == 5);
    // The mapped rectangle is not clipped: 17 reaches one past the 16-pixel source, so it cannot
    // serve as a read range as it stands.
    LayerRect all{0, 0, 8, 8};
    ASSERT_EQ(PLMapScalerRect(s, &all), 1);
    EXPECT_TRUE(all.width == 17 && all.height == 17); // one wider than the stepped-over span
    // The window's columns must end within the 8 output columns, and 5 + 4 = 9 does not. A
    // starting row of 8 is accepted and leaves no rows to scale; 9 is refused.
    EXPECT_EQ(PLSetScalerWindow(s, 5, 0, 4), 0);
    EXPECT_EQ(PLSetScalerWindow(s, -1, 0, 2), 0);
    EXPECT_EQ(PLSetScalerWindow(s, 0, 9, 2), 0);
    EXPECT_EQ(PLSetScalerWindow(s, 4, 8, 4), 1);
    uint32_t row[8];
    EXPECT_EQ(PLScaleRow(row, nullptr, s), 0); // every row of the window is done
    EXPECT_EQ(PLScaleRow(nullptr, nullptr, s), 0);
    EXPECT_EQ(PLMapScalerRect(nullptr, &rect), 0);
    EXPECT_EQ(PLGetScalerInputRow(nullptr), nullptr);
    EXPECT_EQ(PLDestroyScaler(s), 1);
    EXPECT_EQ(PLDestroyScaler(nullptr), 0);
}

// The copy routine is a plain function pointer without state, so its calls are counted in a
// global.
int g_copies = 0;
int32_t CountCopies(uint32_t* destination, const uint32_t* source, int32_t count) {
    ++g_copies;
    for (int32_t i = 0; i < count; ++i) destination[i] = source[i];
    return 0;
}

TEST(UlvaneScaler, ScaleLayerCopiesEqualRectanglesAndReducesBlocks) {
    std::vector<uint32_t> pixels = RandomPicture(16, 16, 7);
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    PLLayer source = PLCreateLayerOnBuffer(pixels.data(), 16, 16, 64, nullptr, nullptr);
    PLLayer same = PLCreateLayer(16, 16);
    g_copies = 0;
    PLSetCopyPixelsRoutine(&CountCopies);
    EXPECT_EQ(PLScaleLayer(same, source, 0), 1);
    PLSetCopyPixelsRoutine(nullptr);
    EXPECT_EQ(g_copies, 1);
    PLLayer half = PLCreateLayer(8, 8);
    ASSERT_EQ(PLScaleLayer(half, source, 1), 1);
    LayerAccess a;
    ASSERT_EQ(PLBeginLayerAccess(&a, half), 1);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const uint32_t got = reinterpret_cast<uint32_t*>(a.address + y * a.stride)[x];
            EXPECT_EQ(got >> 24, 255u);
            for (int shift = 0; shift < 24; shift += 8) {
                // Output pixel (3, 1) covers columns 6 and 7 of rows 2 and 3, so source pixels 38,
                // 39, 54 and 55. A sum of 406 is a mean of 101.5 and an expected 101.
                double sum = 0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        sum += (pixels[size_t(2 * y + j) * 16 + 2 * x + i] >> shift) & 0xFF;
                // Each of the four weighs 0.25; the truncation may fall one below a whole mean.
                const int32_t expected = int32_t(sum / 4);
                const int32_t value = int32_t((got >> shift) & 0xFF);
                EXPECT_TRUE(value == expected || value == expected - 1) << x << "," << y << " " << value;
            }
        }
    }
    PLEndLayerAccess(&a);
    EXPECT_EQ(PLScaleLayer(half, nullptr, 0), 0);
    PLReleaseLayer(half);
    PLReleaseLayer(same);
    PLReleaseLayer(source);
}

// A scratch folder removed with everything in it.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        // mkdtemp overwrites the X's in place and returns null on failure. The path then stays
        // empty, which the test checks for and which makes the destructor remove nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "ulvane-scale-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

TEST(UlvaneScaler, ReductionMatchesImageMagicksBoxFilterWithinOne) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    std::vector<uint32_t> pixels = RandomPicture(16, 16, 99);
    std::vector<uint8_t> bytes;
    for (uint32_t& p : pixels) {
        p |= 0xFF000000u;
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(p >> shift)); // B, G, R, A
    }
    const std::filesystem::path in = scratch.path / "in.bgra";
    const std::filesystem::path out = scratch.path / "out.bgra";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before convert reads it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string command = "/usr/bin/convert -size 16x16 -depth 8 bgra:" + in.string() +
                                " -filter Box -resize 8x8! bgra:" + out.string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream judged(out, std::ios::binary);
    std::vector<uint8_t> reference(streamrest::ReadRest(judged));
    ASSERT_EQ(reference.size(), 8u * 8 * 4);
    const std::vector<uint32_t> ours = ScaleThroughSlots(pixels, 16, 16, 8, 8);
    ASSERT_EQ(ours.size(), 64u);
    // One level of slack covers different final steps: a mean of 101.5 is cut to 101 here, while
    // rounding would give 102.
    for (size_t i = 0; i < 64; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(int((ours[i] >> (8 * c)) & 0xFF), int(reference[i * 4 + size_t(c)]), 1)
                << i << " " << c;
}

} // namespace
