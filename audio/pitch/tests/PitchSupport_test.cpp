// The support library against its rules: the arena's alignment, chaining and release, the stretched
// and plain windows, the mix-down, the crossfade and the splicer's three stretches.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/framework/tests/EffectHarness.h"
#include "audio/pitch/PitchSupport.h"

namespace {

using namespace audio;

using Channels = audio::testing::ChannelRows;

// Without padding the second block would start at byte 5. Its start rounds up to 8, and three
// 4-byte values take it to 8 + 12 = 20. The padding counts as used, and the unaligned request for
// 3 more bytes begins exactly there and ends at 23.
TEST(Arena, AlignedRequestsStartAtTheBlockAndAtMultiplesOfEight) {
    alignas(8) unsigned char external[256];
    // The 256 external bytes cover the requested 200, so the arena adopts them and reports their
    // full size as its capacity, not the size asked for.
    CArena arena(200, external, sizeof external);
    EXPECT_EQ(arena.memory, external);
    EXPECT_EQ(arena.capacity, 256);
    auto* first = static_cast<unsigned char*>(ArenaAllocAligned(&arena, 1, 5));
    EXPECT_EQ(first, external);
    EXPECT_EQ(arena.used, 5);
    auto* second = static_cast<unsigned char*>(ArenaAllocAligned(&arena, 4, 3));
    EXPECT_EQ(second, external + 8);
    EXPECT_EQ(arena.used, 20);
    // Unaligned requests follow on directly.
    EXPECT_EQ(static_cast<unsigned char*>(ArenaAlloc(&arena, 3)), external + 20);
    EXPECT_EQ(arena.used, 23);
}

// The capacity is the requested size plus 32 spare bytes, so 64 gives 96. After 16 bytes for four
// floats, the 400 bytes for a hundred floats can't fit in the remaining 80, and the arena chains a
// second block instead of moving the first. Pointers already handed out therefore stay valid.
TEST(Arena, AnOversizedRequestAppendsABlockOfItsOwnSize) {
    CArena arena(64);
    EXPECT_EQ(arena.capacity, 96);
    float* small = ArenaAllocFloats(&arena, 4);
    EXPECT_EQ(arena.used, 16);
    float* big = ArenaAllocFloats(&arena, 100);
    ASSERT_NE(arena.next, nullptr);
    // The new block is sized by the request, not by the first block: 400 bytes of data, 7 so that
    // an aligned start can always be found, and the same 32 spare bytes, 439 in total.
    EXPECT_EQ(arena.next->capacity, 100 * 4 + 7 + 32);
    EXPECT_EQ(arena.next->used, 400);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(big), arena.next->memory);
    // A later small request still fills the first block.
    float* third = ArenaAllocFloats(&arena, 8);
    // Chaining doesn't retire the first block. Eight floats need 32 bytes, and 16 + 32 = 48 still
    // fits in 96, so they follow the first four directly and no third block appears.
    EXPECT_EQ(third, small + 4);
    EXPECT_EQ(arena.next->next, nullptr);
    // Everything handed out is zero.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(big[i], 0.0f);
}

// Sixteen external bytes can't hold the 64 requested. The arena then ignores them, leaves its
// external pointer null and allocates its own block with the usual 32 spare bytes.
TEST(Arena, ExternalMemoryTooSmallIsNotUsed) {
    unsigned char external[16];
    CArena arena(64, external, sizeof external);
    EXPECT_EQ(arena.external, nullptr);
    EXPECT_NE(arena.memory, external);
    EXPECT_EQ(arena.capacity, 96);
}

TEST(Arena, RowTablesFitTheirAlignedSize) {
    // The arguments are element size, rows and row length. A caller sizes an arena with this
    // figure before asking for the table, so it must cover the row pointers as well as the aligned
    // rows. A null next block afterwards shows that nothing spilled over.
    const int bytes = AlignedBytes2D(4, 3, 10);
    CArena arena(bytes);
    float** rows = ArenaAllocFloat2D(&arena, 3, 10);
    EXPECT_EQ(arena.next, nullptr);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(rows[r]) % 8, 0u);
        // Writing the last element of each row touches the far end of the storage, so a memory
        // checker would notice a row that is cut short.
        rows[r][9] = 1.0f;
    }
    EXPECT_GE(rows[1], rows[0] + 10);
}

// Negative sizes and counts throw, as does 2^20 * 2^20 = 2^40, which a 32-bit int can't hold. A
// product that wrapped around could otherwise look like a small, valid request.
TEST(Arena, ImpossibleSizesThrow) {
    EXPECT_THROW(CArena(-1), CArenaExhausted);
    CArena arena(8);
    EXPECT_THROW(ArenaAllocAligned(&arena, 4, -2), CArenaExhausted);
    EXPECT_THROW(ArenaAllocAligned(&arena, 1 << 20, 1 << 20), CArenaExhausted);
}

// The step is (4 - 1) / (7 - 1) = 0.5, so the first and last frames land exactly on the first and
// last values. Frame 1 lies halfway between 1 and 3 and gives 2, frame 5 halfway between 7 and 15
// and gives 11. The constant input of 2 doubles these.
TEST(WindowStretch, FourValuesOverSevenFramesKeepTheEnds) {
    const float values[] = {1.0f, 3.0f, 7.0f, 15.0f};
    Channels in(2, 7, 2.0f), out(2, 7);
    WindowStretch(2, values, 4, in.table(), 0, out.table(), 0, 7);
    // Positions 0, 0.5, 1, ..., 3.
    const float expected[] = {1, 2, 3, 5, 7, 11, 15};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(out.data[c][i], 2.0f * expected[i]) << c << " " << i;
}

// With rounding set upward, an index converted by the current mode would turn position 0.5 into 1
// and interpolate from the wrong pair. Truncation keeps index 0 and fraction 0.5.
TEST(WindowStretch, TruncatesTheIndexAndLeavesTheRoundingMode) {
    const float values[] = {0.0f, 1.0f, 0.0f};
    Channels in(1, 5, 1.0f), out(1, 5);
    const int before = std::fegetround();
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    WindowStretch(1, values, 3, in.table(), 0, out.table(), 0, 5);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // The mode belongs to the thread's floating-point environment, so it is put back before the
    // comparisons and before later tests run.
    std::fesetround(before);
    const float expected[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(out.data[0][i], expected[i], 1e-6f) << i;
}

TEST(WindowStretch, EqualLengthIsAPlainProduct) {
    const float values[] = {0.5f, 0.25f, 2.0f};
    Channels in(1, 4, 4.0f), out(1, 4, -1.0f);
    // Both offsets are 1 and three frames are written, so the -1 in frame 0 must survive. The
    // products are 4 * 0.5, 4 * 0.25 and 4 * 2.
    WindowStretch(1, values, 3, in.table(), 1, out.table(), 1, 3);
    EXPECT_EQ(out.data[0][0], -1.0f);
    EXPECT_EQ(out.data[0][1], 2.0f);
    EXPECT_EQ(out.data[0][2], 1.0f);
    EXPECT_EQ(out.data[0][3], 8.0f);
}

// One channel is copied, two are averaged, and more are summed and divided by their count:
// channels of 1, 2 and 4 give 7 / 3. Powers of two make a missing or doubled channel show in the
// sum.
TEST(MixDown, ChannelCountsGiveCopyMeanAndScaledSum) {
    struct Case {
        int channels;
        bool intoFirst;
        float expected;
    };
    // Channels hold 1, 2, 4, 8.
    const Case cases[] = {{1, false, 1.0f},       {1, true, 1.0f},         {2, false, 1.5f},
                          {3, true, 7.0f / 3.0f}, {3, false, 7.0f / 3.0f}, {4, true, 15.0f / 4.0f}};
    for (const Case& c : cases) {
        Channels in(c.channels, 6);
        for (int ch = 0; ch < c.channels; ++ch)
            for (float& v : in.data[ch]) v = static_cast<float>(1 << ch);
        std::vector<float> separate(6);
        // Here the output is the first input channel itself, at the same offset of 2 the mix reads
        // from. Each frame must be read before it is overwritten; the sample just before the
        // offset must stay as it was.
        float* out = c.intoFirst ? in.data[0].data() + 2 : separate.data();
        MixDown(c.channels, in.table(), 2, out, 4);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.expected) << c.channels;
        if (c.intoFirst) {
            EXPECT_EQ(in.data[0][1], 1.0f);
        }
    }
}

// The weight of y runs 1, 0.75, 0.5, 0.25 and never reaches 0 inside the fade, so 8 fades to 2.
// The next frame, taken from x alone, completes the ramp without repeating a value.
TEST(Crossfade, StartsAtYAndEndsOneStepShortOfX) {
    Channels x(1, 4, 0.0f), y(1, 4, 8.0f), out(1, 4);
    Crossfade(1, x.table(), 0, y.table(), 0, out.table(), 0, 4);
    const float expected[] = {8.0f, 6.0f, 4.0f, 2.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out.data[0][i], expected[i]);
}

TEST(Splicer, HeadFadeAndTail) {
    Channels next(2, 80), previous(2, 80), out(2, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 80; ++i) {
            // The two sources have opposite signs and change with frame and channel, so a wrong
            // source, offset or channel gives a different number.
            next.data[c][i] = 1000.0f + i + c;
            previous.data[c][i] = -1000.0f - i - c;
        }
    CSplicer splicer(2, 16, 32, 5);
    splicer.splice(next.table(), 8, previous.table(), 4, out.table(), 0, 64);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 16; ++i) EXPECT_EQ(out.data[c][i], previous.data[c][4 + i]);
        for (int i = 16; i < 48; ++i) {
            const float x = next.data[c][8 + i], y = previous.data[c][4 + i];
            const float g = static_cast<float>(32 - (i - 16)) / 32.0f;
            EXPECT_FLOAT_EQ(out.data[c][i], x + g * (y - x)) << i;
        }
        // The fade's first frame has weight 1 and equals the previous signal exactly, so the head
        // runs into the fade without a step.
        EXPECT_EQ(out.data[c][16], previous.data[c][20]);
        for (int i = 48; i < 64; ++i) EXPECT_EQ(out.data[c][i], next.data[c][8 + i]);
    }
}

// Six frames can't hold a head of 4 and a fade of 8. The head keeps its 4, the fade shrinks to 2
// with weights 1 and 0.5, and no tail remains: frame 5 is 1 + 0.5 * (-1 - 1) = 0. Frame 6 lies
// past the splice and keeps its 5.
TEST(Splicer, ShortSplicesShortenTheFadeFirst) {
    Channels next(1, 10, 1.0f), previous(1, 10, -1.0f), out(1, 10, 5.0f);
    CSplicer(1, 4, 8, 0).splice(next.table(), 0, previous.table(), 0, out.table(), 0, 6);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out.data[0][i], -1.0f);
    EXPECT_FLOAT_EQ(out.data[0][4], -1.0f);
    EXPECT_FLOAT_EQ(out.data[0][5], 0.0f);
    EXPECT_EQ(out.data[0][6], 5.0f);
}

TEST(Windows, HannWithLeadAndTailZeros) {
    // Ten values less two leading and two trailing zeros leave a Hann shape of six, which divides
    // by 6. Its peak is at i = 3, index 5.
    CHannWindow window(1, 10, 2, 2);
    for (int i : {0, 1, 8, 9}) EXPECT_EQ(window.values[i], 0.0f) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(window.values[2 + i], 0.5 - 0.5 * std::cos(6.28318530718 * i / 6), 1e-7) << i;
    EXPECT_NEAR(window.values[5], 1.0f, 1e-7);
    // The arena is zeroed: the value after the last reads as 0.
    EXPECT_EQ(window.values[10], 0.0f);
}

// Dividing by n instead of n - 1 leaves out the closing zero, which would be the first value of
// the next period. The peak therefore falls exactly on index n / 2, here 4.
TEST(Windows, PeriodicShapesDivideByTheLength) {
    const int n = 8;
    CHammingWindow hamming(1, n);
    CCosine3Window cosine3(1, n);
    CHannWindow hann(1, n, 0, 0);
    for (int i = 0; i < n; ++i) {
        const double a = 6.28318530718 * i / n;
        EXPECT_NEAR(hamming.values[i], 0.54 - 0.46 * std::cos(a), 1e-7) << i;
        EXPECT_NEAR(cosine3.values[i], 0.5 - 0.5625 * std::cos(a) + 0.0625 * std::cos(3 * a), 1e-7) << i;
        EXPECT_NEAR(hann.values[i], 0.5 - 0.5 * std::cos(a), 1e-7) << i;
    }
    EXPECT_EQ(hann.values[0], 0.0f);
    EXPECT_NEAR(hann.values[4], 1.0f, 1e-7);
}

TEST(Windows, ApplicationsThroughEverySlot) {
    CHannWindow window(2, 8, 0, 0);
    Channels in(2, 12, 2.0f), out(2, 12);
    window.apply(in.table(), 1, out.table(), 2);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out.data[1][2 + i], 2.0f * window.values[i]);
    std::vector<double> d0(12), d1(12);
    double* doubles[] = {d0.data(), d1.data()};
    window.applyToDouble(in.table(), 0, doubles, 0);
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(d1[i], 2.0 * window.values[i]);
    // Stretched to doubles: step 8/4 = 2, the values at 0, 2, 4, 6.
    window.applyStretchedToDouble(in.table(), 0, doubles, 0, 4);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(d0[i], 2.0 * window.values[2 * i]);
    // Stretched to 16: the last frame interpolates toward the zero after the last value.
    std::vector<double> e0(16), e1(16);
    double* wide[] = {e0.data(), e1.data()};
    Channels ones(2, 16, 1.0f);
    window.applyStretchedToDouble(ones.table(), 0, wide, 0, 16);
    // The step is 8 / 16 = 0.5, so frame 15 reads position 7.5: half of value 7 and half of the
    // zero behind it.
    EXPECT_NEAR(e0[15], window.values[7] * 0.5, 1e-7);
    // The halves: the first half rises 0 .. 1 over its four values.
    Channels half(2, 7);
    // Unlike the stretch to doubles, each half maps end to end: four values over seven frames give
    // a step of 3 / 6 = 0.5. Frame 6 lands on value 3, and in the second half on value 7.
    window.applyStretchedFirstHalf(ones.table(), 0, half.table(), 0, 7);
    EXPECT_EQ(half.data[0][0], 0.0f);
    EXPECT_FLOAT_EQ(half.data[0][6], window.values[3]);
    window.applyStretchedSecondHalf(ones.table(), 0, half.table(), 0, 7);
    EXPECT_FLOAT_EQ(half.data[1][0], window.values[4]);
    EXPECT_FLOAT_EQ(half.data[1][6], window.values[7]);
    std::vector<float> block(8, 3.0f);
    window.applyInPlace(block.data());
    EXPECT_FLOAT_EQ(block[2], 3.0f * window.values[2]);
    // This overwrites the input rows, so it comes after the checks that rely on their constant 2.
    window.applyInPlace(in.table());
    EXPECT_FLOAT_EQ(in.data[0][6], 2.0f * window.values[6]);
}

} // namespace
