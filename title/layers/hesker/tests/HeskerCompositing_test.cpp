// Tests of Hesker's compositing arithmetic: the four tables, both formulations of over against the
// documented rows, a scalar model of the vector arithmetic, the run exports, and ImageMagick's over
// as an outside judge.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "title/layers/common/VectorOver.h"
#include "title/layers/common/tests/ImageMagickOver.h"
#include "title/layers/hesker/Compositing.h"
#include "title/layers/hesker/Hesker.h"

namespace {

// A pixel from (A, R, G, B).
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    // Each argument must fit in 8 bits, or it would spill into the channel above. Argb(128, 255,
    // 0, 0) is 0x80FF0000.
    return a << 24 | r << 16 | g << 8 | b;
}

// The three 256 × 256 tables are indexed by first value × 256 + second value, written out in that
// form so the operands stay readable.
TEST(HeskerTables, EntriesFromTheirDefinitions) {
    EXPECT_EQ(hesker::kProductTable[0], 0);
    EXPECT_EQ(hesker::kProductTable[1 * 256 + 1], 1);         // (256 + 127) / 255
    EXPECT_EQ(hesker::kProductTable[128 * 256 + 255], 32768); // 128 in 8.8
    EXPECT_EQ(hesker::kProductTable[255 * 256 + 255], 65280);
    // 255 × 127 × 256 / 255 is 127 × 256 = 32512, so a factor of 255 leaves the other operand
    // exact in 8.8.
    EXPECT_EQ(hesker::kProductTable[255 * 256 + 127], 32512);
    EXPECT_EQ(hesker::kUnderAlphaTable[0 * 256 + 200], 200);
    EXPECT_EQ(hesker::kUnderAlphaTable[255 * 256 + 200], 0);
    // The top alpha comes first. A bottom alpha of 128 under a top of 128 keeps 128 × 127 / 255 =
    // 63.75, floored to 63.
    EXPECT_EQ(hesker::kUnderAlphaTable[128 * 256 + 128], 63);
    EXPECT_EQ(hesker::kWeightTable[0], 0);                           // a + b = 0
    // An entry packs two weights, the top's in the high byte and the bottom's in the low one. They
    // add up to 255, except in the entry for two zero alphas, where both are 0.
    EXPECT_EQ(hesker::kWeightTable[200 * 256 + 100], 200 << 8 | 55); // a + b >= 256
    EXPECT_EQ(hesker::kWeightTable[128 * 256 + 127], 128 << 8 | 127);
    EXPECT_EQ(hesker::kWeightTable[0 * 256 + 5], 0 << 8 | 255);
    EXPECT_EQ(hesker::kWeightTable[64 * 256 + 143], 79 << 8 | 176); // round(255 × 64 / 207)
    // The expected value is 131325 / alpha, floored, where 131325 is 515 × 255: alpha 207 gives
    // 634. Alpha 4 would need 32831, which does not fit a signed 16-bit lane, so alphas 1 to 4 are
    // held at 32767.
    const int16_t reciprocal[][2] = {{0, 0},     {1, 32767}, {2, 32767}, {3, 32767},
                                     {4, 32767}, {5, 26265}, {207, 634}, {255, 515}};
    for (const auto& r : reciprocal) {
        const auto& entry = title_layers::kVectorReciprocal[r[0]];
        // The three colour lanes carry the reciprocal; the alpha lane holds 515 whatever the
        // alpha, because alpha itself is not divided by the result alpha.
        EXPECT_TRUE(entry[0] == r[1] && entry[1] == r[1] && entry[2] == r[1] && entry[3] == 515) << r[0];
    }
}

// The second row shows how the two forms part. The table form keeps 63 of the bottom alpha, giving
// alpha 191 and weights 171 and 84. The vector form keeps 128 - 64 = 64, giving alpha 192,
// reciprocal 683 and colours 170 and 85.
TEST(HeskerOver, DocumentedRowsInBothFormulations) {
    struct Row {
        uint32_t top, bottom, table, vector;
    } rows[] = {
        {Argb(128, 255, 0, 0), Argb(255, 0, 0, 255), Argb(255, 128, 0, 127), Argb(255, 128, 0, 127)},
        {Argb(128, 255, 0, 0), Argb(128, 0, 0, 255), Argb(191, 171, 0, 84), Argb(192, 170, 0, 85)},
        {Argb(64, 32, 64, 96), Argb(192, 128, 96, 64), Argb(207, 98, 86, 73), Argb(208, 98, 86, 73)},
        {Argb(1, 255, 255, 255), Argb(1, 255, 255, 255), Argb(1, 255, 255, 255), Argb(0, 63, 63, 63)},
        {Argb(0, 18, 52, 86), Argb(0, 101, 67, 33), Argb(0, 18, 52, 86), Argb(0, 0, 0, 0)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CompositPel(row.top, row.bottom), row.table)
            << std::hex << row.top << " over " << row.bottom;
        uint32_t out = 0;
        CompositPelsMMXOnly(&row.top, &row.bottom, &out, 1);
        EXPECT_EQ(out, row.vector) << std::hex << row.top << " over " << row.bottom;
    }
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) {
        // Over a transparent bottom the table form must return the top bit for bit, even when the
        // top's own alpha is 0 and its colour is invisible.
        const uint32_t top = random(), bottom = random() & 0x00FFFFFFu; // transparent bottoms
        EXPECT_EQ(CompositPel(top, bottom), top);
    }
}

// The vector formulation's stated arithmetic, one channel at a time.
uint32_t VectorModel(uint32_t top, uint32_t bottom) {
    const uint32_t at = top >> 24, ab = bottom >> 24;
    // Rounds the hidden part of the bottom alpha up, so `ar` cannot pass 255: alphas 128 and 255
    // hide 128, show 127 and give exactly 255.
    const uint32_t t = (ab * at + 255) / 256;
    const uint32_t abShown = ab - t;
    const uint32_t ar = at + abShown;
    const uint32_t q = ar == 0 ? 0 : (ar <= 4 ? 32767 : 131325 / ar);
    // Halving keeps each product within a signed 16-bit lane, since 255 × 255 / 2 is 32512. It
    // also costs precision: for two alphas of 1 this gives 127 × 515 / 65536, which floors to 0.
    uint32_t result = std::min<uint32_t>(255, (255 * ar / 2) * 515 / 65536) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t ct = (top >> shift) & 0xFF, cb = (bottom >> shift) & 0xFF;
        result |= std::min<uint32_t>(255, ((ct * at + cb * abShown) / 2) * q / 65536) << shift;
    }
    return result;
}

// The pair's index holds both alphas, the top's in the high byte and the bottom's in the low one,
// so a failure can name them from the index alone. Colours are random but repeatable, as the seed
// is fixed.
TEST(HeskerOver, VectorRunMatchesItsScalarModelForEveryAlphaPair) {
    std::vector<uint32_t> top(65536), bottom(65536), out(65536);
    std::mt19937 random(11);
    for (uint32_t at = 0; at < 256; ++at) {
        for (uint32_t ab = 0; ab < 256; ++ab) {
            top[at * 256 + ab] = at << 24 | (random() & 0x00FFFFFFu);
            bottom[at * 256 + ab] = ab << 24 | (random() & 0x00FFFFFFu);
        }
    }
    CompositPelsMMXOnly(top.data(), bottom.data(), out.data(), 65536);
    int wrong = 0;
    // Every mismatch is counted, but only the first four are printed.
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != VectorModel(top[i], bottom[i]) && ++wrong < 5)
            ADD_FAILURE() << "alphas " << (i >> 8) << ", " << (i & 255) << std::hex << ": " << out[i];
    EXPECT_EQ(wrong, 0);
}

TEST(HeskerRuns, InPlaceOddCountsAndCountZero) {
    std::mt19937 random(3);
    // The odd counts leave pixels over after any pairwise step, and 0 must write nothing.
    for (int32_t count : {0, 1, 3, 7, 9}) {
        std::vector<uint32_t> top(count + 1), bottom(count + 1);
        for (auto& p : top) p = random();
        for (auto& p : bottom) p = random();
        const uint32_t guard = 0x12345678u;
        // The extra element just behind the run holds a known value, which shows a write past the
        // end.
        top[count] = bottom[count] = guard;
        std::vector<uint32_t> expectTable(count), expectVector(count);
        for (int32_t i = 0; i < count; ++i) {
            // Expected values are taken from the untouched inputs before any run works in place.
            expectTable[i] = CompositPel(top[i], bottom[i]);
            expectVector[i] = VectorModel(top[i], bottom[i]);
        }
        // The runs below overwrite one of these copies, so the overwritten one is restored before
        // it serves as input again.
        auto t = top, b = bottom;
        CompositPels(t.data(), b.data(), t.data(), count); // destination = top
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(t[i], expectTable[i]) << count << " " << i;
        t = top;
        // The non-MMX export is held to the same table results as CompositPels, not to the vector
        // ones.
        CompositPelsNonMMX(t.data(), b.data(), b.data(), count); // destination = bottom
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(b[i], expectTable[i]) << count << " " << i;
        t = top, b = bottom;
        CompositPelsMMXOnly(t.data(), b.data(), b.data(), count);
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(b[i], expectVector[i]) << count << " " << i;
        // The call above wrote only `b`; `t` still holds the original top pixels.
        b = bottom;
        CompositPelsMMXOnly(t.data(), b.data(), t.data(), count);
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(t[i], expectVector[i]) << count << " " << i;
        t = top;
        CompositOnTop(t.data(), b.data(), count);
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(t[i], expectTable[i]) << count << " " << i;
        t = top;
        CompositOnBottom(t.data(), b.data(), count);
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(b[i], expectTable[i]) << count << " " << i;
        EXPECT_TRUE(t[count] == guard && b[count] == guard) << count; // nothing past the run
    }
}

TEST(HeskerRuns, OpacityAndColourForms) {
    uint32_t top[3] = {Argb(200, 1, 2, 3), Argb(255, 4, 5, 6), Argb(9, 7, 8, 9)};
    const uint32_t clear[3] = {Argb(0, 50, 50, 50), Argb(0, 0, 0, 0), Argb(0, 1, 1, 1)};
    // Only the low byte of the opacity counts, so 0x100 acts as 0 and not as full. The top alphas
    // drop to 0, and over transparent bottoms the top colours survive unchanged.
    CompositOnTopEx(top, clear, 3, 0x100); // opacity 0 (the low byte)
    EXPECT_EQ(top[0], Argb(0, 1, 2, 3));
    EXPECT_EQ(top[1], Argb(0, 4, 5, 6));
    EXPECT_EQ(top[2], Argb(0, 7, 8, 9));
    uint32_t scaled = Argb(255, 10, 20, 30);
    const uint32_t opaque = Argb(255, 200, 100, 50);
    CompositOnTopEx(&scaled, &opaque, 1, 128);
    // Opacity scales the top's alpha first, and the ordinary over follows, so one CompositPel call
    // with alpha 128 predicts the result.
    EXPECT_EQ(scaled, CompositPel(Argb(128, 10, 20, 30), opaque)); // floor(128 × 255 / 255)
    const uint32_t over[2] = {Argb(255, 9, 8, 7), Argb(255, 1, 1, 1)};
    // An opaque top replaces whatever lies below, whether that pixel is half visible or fully
    // transparent.
    uint32_t under[2] = {Argb(100, 50, 50, 50), Argb(0, 2, 2, 2)};
    CompositOnBottom(over, under, 2);
    EXPECT_EQ(under[0], over[0]);
    EXPECT_EQ(under[1], over[1]);
    uint32_t run[2] = {Argb(128, 255, 0, 0), Argb(0, 1, 2, 3)};
    // The colour acts as the bottom and the result lands in the run. Half-transparent red over
    // opaque blue takes weights 128 and 127, and a fully transparent pixel becomes the colour
    // itself.
    CompositAgainstColour(run, Argb(255, 0, 0, 255), 2);
    EXPECT_EQ(run[0], Argb(255, 128, 0, 127));
    EXPECT_EQ(run[1], Argb(255, 0, 0, 255));
}

TEST(HeskerOver, AgreesWithImageMagickOnRandomPairs) {
    std::mt19937 random(5);
    std::vector<uint32_t> top(4096), bottom(4096);
    for (size_t i = 0; i < top.size(); ++i) {
        top[i] = random();
        bottom[i] = random();
    }
    top[0] = Argb(128, 255, 0, 0); // the checked pair: ImageMagick gives (192, 170, 0, 84)
    bottom[0] = Argb(128, 0, 0, 255);
    const std::vector<uint32_t> reference = ImageMagickOver(top, bottom, "hesker");
    // Fatal, because the loop below indexes `reference` by the size of `top`.
    ASSERT_EQ(reference.size(), top.size());
    // Checks the judge on a known pair before its other answers are relied on.
    EXPECT_EQ(reference[0], Argb(192, 170, 0, 84));
    std::vector<uint32_t> table(top.size()), vector(top.size());
    CompositPels(top.data(), bottom.data(), table.data(), int32_t(top.size()));
    CompositPelsMMXOnly(top.data(), bottom.data(), vector.data(), int32_t(top.size()));
    // ImageMagick rounds; the table formulation floors the shown bottom alpha and each colour, the
    // vector one works on halved products: premultiplied values differ by up to 2 (1.9 and 1.5 seen
    // over these pairs), and by more than 1 on about one pair in seven of the table form.
    int tableOff = 0, vectorOff = 0;
    for (size_t i = 0; i < top.size(); ++i) {
        // Premultiplied values are compared because a straight colour means little at low alpha:
        // at alpha 2, a difference of 60 in a channel is worth less than 1 once multiplied by 2 /
        // 255.
        if (PremultipliedDistance(table[i], reference[i]) > 2 && ++tableOff < 5)
            ADD_FAILURE() << "table " << std::hex << top[i] << " over " << bottom[i] << ": " << table[i]
                          << " vs " << reference[i];
        // The vector form's clamped reciprocals darken results of alpha below 5.
        if ((reference[i] >> 24) >= 5 && PremultipliedDistance(vector[i], reference[i]) > 2 &&
            ++vectorOff < 5)
            ADD_FAILURE() << "vector " << std::hex << top[i] << " over " << bottom[i] << ": " << vector[i]
                          << " vs " << reference[i];
    }
    EXPECT_EQ(tableOff, 0);
    EXPECT_EQ(vectorOff, 0);
}

} // namespace
