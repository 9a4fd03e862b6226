// Tests of copy with scaling and conversion: which branch each case takes (by its pixels and by the
// calls the outside scaler records), the row resampler's taps and edges, and the colour matrices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/nostrel/Nostrel.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/tests/NostrelTesting.h"
#include "outside/tembrel/Tembrel.h"

namespace {

using nostrel_testing::kPlainType;
using nostrel_testing::kSse2Type;
using nostrel_testing::Picture;
using nostrel_testing::ScopedProcessor;

using nostrel_testing::kArgb;
using nostrel_testing::kBgra;
using nostrel_testing::kVuya;
using nostrel_testing::kYuy2;

// Calls ExportedIR_CopyScaleConvert on small pictures and checks the result codes, the pixels
// written and, for cases passed on, the calls that tembrel records. One test walks a table of
// formats, sizes and row directions and expects a recorded call just for the Scaler rows. The
// resampler tests compare single rows with two reference sums built on the same seven weights, or
// with blends worked out in place. The resampling and conversion tests run once for each processor
// type that ScopedProcessor sets, because the plain and SSE2 variants may round differently.
enum class Branch { Copy, Flip, Resample, Resize, Convert, Scaler };

// One case of the branch test. The sizes are those of the rectangles, not of the pictures, which
// the test makes 4 pixels wider and 2 rows taller. Each bottom-up flag picks both the pointer and
// the sign of the row step for its side.
struct BranchRow {
    uint32_t from;
    uint32_t to;
    int32_t sourceWidth, sourceHeight, destinationWidth, destinationHeight;
    bool sourceBottomUp, destinationBottomUp;
    // A Scaler row expects exactly one recorded call with matching arguments. Copy and Flip rows
    // have their pixels compared, and Resample, Resize and Convert rows are checked for a zero
    // result and no recorded call.
    Branch branch;
};

TEST(NostrelCopyScale, EachCaseTakesItsBranch) {
    // Read in pairs, the rows show what decides the branch. At equal size and format, equal
    // directions copy and opposite ones flip. A change of width alone resamples, while a change of
    // both sizes resizes if the directions agree and goes to the scaler if they differ. kBgra and
    // kVuya convert into each other at equal size, but a new width sends them to the scaler. kYuy2
    // goes there even when nothing changes.
    const BranchRow rows[] = {
        {kBgra, kBgra, 8, 6, 8, 6, false, false, Branch::Copy},
        {kBgra, kBgra, 8, 6, 8, 6, true, true, Branch::Copy}, // bottom-up rectangles below row 0 stay inside
        {kArgb, kArgb, 8, 6, 8, 6, false, false, Branch::Copy},
        {kVuya, kVuya, 8, 6, 8, 6, true, false, Branch::Flip},
        {kBgra, kBgra, 8, 6, 8, 6, false, true, Branch::Flip},
        {kBgra, kBgra, 8, 6, 12, 6, false, false, Branch::Resample},
        {kBgra, kBgra, 8, 6, 4, 6, true, true, Branch::Resample},
        {kBgra, kBgra, 8, 6, 16, 12, false, false, Branch::Resize},
        {kBgra, kBgra, 8, 6, 16, 12, true, false, Branch::Scaler},
        {kBgra, kVuya, 8, 6, 8, 6, false, true, Branch::Convert},
        {kVuya, kBgra, 8, 6, 8, 6, true, false, Branch::Convert},
        {kYuy2, kYuy2, 8, 6, 8, 6, false, false, Branch::Scaler},
        {kBgra, kVuya, 8, 6, 16, 6, false, false, Branch::Scaler},
        {kArgb, kBgra, 8, 6, 8, 6, false, false, Branch::Scaler},
        {kYuy2, kBgra, 8, 6, 8, 6, false, false, Branch::Scaler},
    };
    for (const BranchRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        const int32_t inBytes = row.from == kYuy2 ? 2 : 4;
        const int32_t outBytes = row.to == kYuy2 ? 2 : 4;
        // The rectangles sit at (2, 1) inside larger pictures.
        Picture source(row.sourceWidth + 4, row.sourceHeight + 2, 0, 0, inBytes);
        Picture destination(row.destinationWidth + 4, row.destinationHeight + 2, 0, 0, outBytes);
        source.Randomise(5);
        // Sets byte 3 of every four-byte pixel to 255. For two-byte pixels the inBytes condition
        // ends the inner loop at once, since index 3 would belong to the neighbouring pixel.
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t x = 0; inBytes == 4 && x < source.width; ++x) source.Pixel(x, y)[3] = 255;
        // The count checked below is for this row alone, so recording has to begin with an empty
        // list here, even after earlier rows have recorded calls.
        tembrel::RecordCalls(true);
        // Pointer and Stride must be given the same flag: the checks below step from this pointer
        // by that stride to find the rectangle.
        uint8_t* sourcePointer = source.Pointer(row.sourceBottomUp);
        uint8_t* destinationPointer = destination.Pointer(row.destinationBottomUp);
        // Rectangles are passed as left, top, right and bottom with the far edges exclusive, so an
        // 8 × 6 source is (2, 1) to (10, 7).
        const int32_t result = ExportedIR_CopyScaleConvert(
            sourcePointer, source.Stride(row.sourceBottomUp), row.from, 2, 1, 2 + row.sourceWidth,
            1 + row.sourceHeight, destinationPointer, destination.Stride(row.destinationBottomUp), row.to, 2,
            1, 2 + row.destinationWidth, 1 + row.destinationHeight, 0);
        EXPECT_EQ(result, 0);
        // Taken before recording is switched off, so the checks don't depend on what switching off
        // does to the list.
        const std::vector<tembrel::Call> calls = tembrel::RecordedCalls();
        tembrel::RecordCalls(false);
        // An assertion rather than an expectation, because calls[0] is read next and must exist.
        ASSERT_EQ(calls.size(), row.branch == Branch::Scaler ? 1u : 0u);
        if (row.branch == Branch::Scaler) {
            // The rectangle's first pixel of the picture as given, row bytes unchanged.
            const tembrel::Call& call = calls[0];
            // kArgb has no code of its own here: the row from kArgb to kBgra expects kCodeBgra.
            const uint32_t code = row.from == kYuy2   ? nostrel::kCodeYuyv
                                  : row.from == kVuya ? nostrel::kCodeVuya
                                                      : nostrel::kCodeBgra;
            EXPECT_EQ(call.sourceCode, code);
            EXPECT_EQ(call.source, sourcePointer + source.Stride(row.sourceBottomUp) + 2 * inBytes);
            EXPECT_EQ(call.sourceRowBytes, source.Stride(row.sourceBottomUp));
            EXPECT_EQ(call.destination,
                      destinationPointer + destination.Stride(row.destinationBottomUp) + 2 * outBytes);
            EXPECT_EQ(call.destinationRowBytes, destination.Stride(row.destinationBottomUp));
            const std::array<int32_t, 4> sizes{call.sourceWidth, call.sourceHeight, call.destinationWidth,
                                               call.destinationHeight};
            const std::array<int32_t, 4> asked{row.sourceWidth, row.sourceHeight, row.destinationWidth,
                                               row.destinationHeight};
            EXPECT_EQ(sizes, asked);
            EXPECT_EQ(call.result, 0);
            // A Scaler row ends here: it is judged by the arguments handed over, not by the pixels
            // that come back.
            continue;
        }
        if (row.branch == Branch::Copy || row.branch == Branch::Flip) {
            // Each rectangle's rows from lowest address up (its first pixel as given, then normalised
            // as a picture of the rectangle's height).
            const uint8_t* from = sourcePointer + source.Stride(row.sourceBottomUp) + 8;
            int32_t fromRows = source.Stride(row.sourceBottomUp);
            nostrel::NormaliseRows(from, fromRows, row.sourceHeight);
            // The 8 bytes are two pixels of four bytes, which holds because no Copy or Flip row
            // uses the two-byte format.
            uint8_t* to = destinationPointer + destination.Stride(row.destinationBottomUp) + 8;
            int32_t toRows = destination.Stride(row.destinationBottomUp);
            nostrel::NormaliseRows(to, toRows, row.destinationHeight);
            for (int32_t y = 0; y < row.sourceHeight; ++y) {
                // Both sides are now in address order. Equal directions therefore match row for
                // row, while opposite ones match mirrored: with height 6, destination row 0 holds
                // source row 5.
                const int32_t sourceY = row.branch == Branch::Flip ? row.sourceHeight - 1 - y : y;
                EXPECT_EQ(
                    0, std::memcmp(to + y * toRows, from + sourceY * fromRows, size_t(row.sourceWidth) * 4))
                    << y;
            }
        }
    }
}

// Each call spoils one argument and keeps the rest valid, so the expected code doesn't depend on
// the order in which arguments are checked.
TEST(NostrelCopyScale, RefusesBadArgumentsWithoutWriting) {
    Picture source(4, 4), destination(4, 4);
    destination.Randomise(1);
    // The whole storage is kept, not just the 2 × 2 target, so a write anywhere in the buffer
    // would show in the last comparison.
    const std::vector<uint8_t> before = destination.storage;
    auto call = [&](const void* s, int32_t sr, uint32_t sf, void* d, int32_t dr, uint32_t df) {
        return ExportedIR_CopyScaleConvert(s, sr, sf, 0, 0, 4, 4, d, dr, df, 0, 0, 2, 2, 1);
    };
    EXPECT_EQ(call(nullptr, 16, kBgra, destination.Top(), 16, kBgra), -8);
    EXPECT_EQ(call(source.Top(), 16, kBgra, nullptr, 16, kBgra), -8);
    EXPECT_EQ(call(source.Top(), 0, kBgra, destination.Top(), 16, kBgra), -14);
    EXPECT_EQ(call(source.Top(), 16, kBgra, destination.Top(), 0, kBgra), -14);
    EXPECT_EQ(call(source.Top(), 16, 0, destination.Top(), 16, kBgra), -12);
    EXPECT_EQ(call(source.Top(), 16, kBgra, destination.Top(), 16, 0), -12);
    EXPECT_EQ(call(source.Top(), 16, kBgra, destination.Top(), 16, 0x41524742u),
              -12); // 'BGRA' is the scaler's
    EXPECT_EQ(destination.storage, before);
}

// The seven-tap sum of single source pixels at position i (f = 0), with the edge rules.
int ReferenceSingleTaps(const std::vector<uint8_t>& row, int32_t width, int32_t i, int channel) {
    // The weights add up to about 1.3302, not 1, so the sum has to be divided by the weights used.
    // The float literals keep single-precision values even though the sum runs in double.
    const double w[7] = {0.030021090f, -0.135094911f, 0.270189822f, 1.0f,
                         0.270189822f, -0.135094911f, 0.030021090f};
    double sum = 0, weights = 0;
    for (int k = -3; k <= 3; ++k) {
        const int32_t at = i + k;
        // A tap outside the row gives up both its sample and its weight, which keeps edges from
        // darkening. At i = 0 the three left taps drop out and the divisor is about 1.1651.
        if (at < 0 || at >= width) continue;
        sum += w[k + 3] * row[size_t(at) * 4 + channel];
        weights += w[k + 3];
    }
    // The fraction is cut off, not rounded, so 99.9 gives 99. The negative weights can push the
    // quotient below 0 or above 255, hence the clamp.
    return std::clamp(int(std::trunc(sum / weights)), 0, 255);
}

// The step is 720 / 360 = 2, so output j sits exactly on source pixel 2j and no tap blends two
// neighbours.
TEST(NostrelCopyScale, HalvingUsesSingleSourcePixelsAsTaps) {
    Picture source(720, 2);
    source.Randomise(11);
    const std::vector<uint8_t> row(source.Row(0), source.Row(0) + 720 * 4);
    for (int type : {kPlainType, kSse2Type}) {
        ScopedProcessor processor(type);
        Picture destination(360, 2);
        ASSERT_EQ(ExportedIR_CopyScaleConvert(source.Top(), source.rowBytes, kBgra, 0, 0, 720, 2,
                                              destination.Top(), destination.rowBytes, kBgra, 0, 0, 360, 2,
                                              0),
                  0);
        for (int32_t j = 0; j < 360; ++j)
            for (int c = 0; c < 4; ++c) {
                const int expected = ReferenceSingleTaps(row, 720, 2 * j, c);
                const int got = destination.Pixel(j, 0)[c];
                // Both edges go through the plain rule in both variants.
                const bool edge = 2 * j < 3 || 2 * j >= 716;
                // The plain variant must match the reference exactly in every column, while SSE2
                // may differ by one level.
                if (type == kPlainType || edge)
                    ASSERT_LE(std::abs(got - expected), type == kPlainType ? 0 : 1) << j << " " << c;
                else
                    ASSERT_LE(std::abs(got - expected), 1) << j << " " << c;
            }
    }
}

// The seven-tap reduction at a non-integer step, written from its rules: x stepped from 0 (in extended
// precision), taps (1 − f) s(i + k) + f s(i + k + 1), samples before the row 0 with their taps out of
// the weight sum, a tap on the last sample taking it alone, taps beyond the row left out.
int ReferenceReduced(const std::vector<uint8_t>& row, int32_t width, long double x, int channel) {
    const double w[7] = {0.030021090f, -0.135094911f, 0.270189822f, 1.0f,
                         0.270189822f, -0.135094911f, 0.030021090f};
    // Keeps the index in the row should the accumulated steps reach the width.
    const int32_t i = std::min(int32_t(std::floor(x)), width - 1);
    const double f = double(x - std::floor(x));
    double sum = 0, weights = 0;
    for (int k = -3; k <= 3; ++k) {
        const int32_t at = i + k;
        // Position -1 is let through because its right neighbour is pixel 0. At x = 720 / 311 ≈
        // 2.315 the first tap lies there and still takes 0.315 of pixel 0.
        if (at > width - 1 || at < -1) continue;
        const double s0 = at < 0 ? 0 : row[size_t(at) * 4 + channel];
        // The last pixel stands in for its own right neighbour, so index width is not read.
        const double s1 = at == width - 1 ? s0 : row[size_t(at + 1) * 4 + channel];
        sum += w[k + 3] * (at == width - 1 ? s0 : (1 - f) * s0 + f * s1);
        // The tap at -1 adds to the sum but not to the divisor. In the case of x ≈ 2.315 the
        // weights come to about 1.3002 instead of 1.3302.
        if (at >= 0) weights += w[k + 3];
    }
    return std::clamp(int(std::trunc(sum / weights)), 0, 255);
}

// A row reduced by non-integer ratios: the plain variant within one level of the rules (its middle
// multiplies by the stored reciprocal of the weights' sum), the SSE2 variant (single precision,
// edges included) within one level too.
TEST(NostrelCopyScale, NonIntegerReductionsFollowTheTapRules) {
    // The 9 to 8 case is nearly all edge: with a step of 1.125, only the outputs at 3.375 and 4.5
    // have all their taps and right neighbours inside the row.
    for (const auto& [from, to] : {std::pair{720, 311}, std::pair{97, 41}, std::pair{9, 8}}) {
        Picture source(from, 1);
        source.Randomise(uint32_t(from + to));
        const std::vector<uint8_t> row(source.Row(0), source.Row(0) + size_t(from) * 4);
        for (int type : {kPlainType, kSse2Type}) {
            ScopedProcessor processor(type);
            Picture destination(to, 1);
            ASSERT_EQ(ExportedIR_CopyScaleConvert(source.Top(), source.rowBytes, kBgra, 0, 0, from, 1,
                                                  destination.Top(), destination.rowBytes, kBgra, 0, 0, to, 1,
                                                  0),
                      0);
            const long double step = (long double)from / to;
            long double x = 0;
            // x advances once per output pixel, outside the channel loop, so all four channels are
            // sampled at the same position.
            for (int32_t j = 0; j < to; ++j, x += step)
                for (int c = 0; c < 4; ++c)
                    ASSERT_LE(std::abs(destination.Pixel(j, 0)[c] - ReferenceReduced(row, from, x, c)), 1)
                        << from << "->" << to << " type " << type << " j " << j << " c " << c;
        }
    }
}

// With a step of 0.5, even outputs fall on a source pixel and odd ones halfway between two. Halves
// are exact in binary, so both variants must match exactly: 10 and 13 give 11.5, cut to 11.
TEST(NostrelCopyScale, DoublingHitsEverySourcePixelAndRepeatsTheLast) {
    Picture source(360, 1);
    source.Randomise(12);
    for (int type : {kPlainType, kSse2Type}) {
        ScopedProcessor processor(type);
        Picture destination(720, 1);
        ASSERT_EQ(ExportedIR_CopyScaleConvert(source.Top(), source.rowBytes, kVuya, 0, 0, 360, 1,
                                              destination.Top(), destination.rowBytes, kVuya, 0, 0, 720, 1,
                                              0),
                  0);
        for (int32_t j = 0; j < 719; ++j)
            for (int c = 0; c < 4; ++c) {
                const int left = source.Pixel(j / 2, 0)[c];
                // The limit matters at j = 718, where the neighbour would be index 360; that
                // output is even, so the value isn't used.
                const int right = source.Pixel(std::min(j / 2 + 1, 359), 0)[c];
                const int expected = j % 2 == 0 ? left : int(std::trunc(0.5 * left + 0.5 * right));
                ASSERT_EQ(destination.Pixel(j, 0)[c], expected) << type << " " << j;
            }
        EXPECT_EQ(0, std::memcmp(destination.Pixel(719, 0), source.Pixel(359, 0), 4));
    }
}

// Enlarging more than twice puts the last positions on the row's last pixel, whose right neighbour is
// itself: nothing past the row is read (the source buffer here ends with the row).
TEST(NostrelCopyScale, StrongEnlargementReadsNothingPastTheRow) {
    for (int type : {kPlainType, kSse2Type}) {
        ScopedProcessor processor(type);
        std::vector<uint8_t> source = {0, 0, 0, 0, 200, 100, 50, 250};
        std::vector<uint8_t> destination(10 * 4);
        ASSERT_EQ(ExportedIR_CopyScaleConvert(source.data(), 8, kBgra, 0, 0, 2, 1, destination.data(), 40,
                                              kBgra, 0, 0, 10, 1, 0),
                  0);
        // The step is 2 / 10 = 0.2, so outputs 5 to 9 lie at 1.0 to 1.8, all based on the second
        // and last pixel.
        for (int j = 5; j < 10; ++j)
            EXPECT_EQ(0, std::memcmp(&destination[size_t(j) * 4], &source[4], 4)) << j;
        EXPECT_EQ(destination[4], 40); // x = 0.2: 0.8 × 0 + 0.2 × 200
    }
}

// The variants differ in one case only: white becomes luma 236 in the plain rule and 235 in SSE2.
// The kVuya rows also show alpha carried through, as 128 stays 128.
TEST(NostrelCopyScale, WhiteConvertsByTheVariantsRounding) {
    const struct {
        uint32_t from, to;
        std::array<uint8_t, 4> in, plain, vector;
    } rows[] = {
        {kBgra, kVuya, {255, 255, 255, 255}, {128, 128, 236, 255}, {128, 128, 235, 255}},
        {kVuya, kBgra, {128, 128, 235, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {kBgra, kVuya, {0, 0, 0, 255}, {128, 128, 16, 255}, {128, 128, 16, 255}},
        {kVuya, kBgra, {128, 128, 16, 128}, {0, 0, 0, 128}, {0, 0, 0, 128}},
    };
    for (const auto& row : rows)
        for (int type : {kPlainType, kSse2Type}) {
            ScopedProcessor processor(type);
            // Three pixels: two converted a pair at a time, then an odd last one.
            std::vector<uint8_t> in, out(12);
            for (int i = 0; i < 3; ++i) in.insert(in.end(), row.in.begin(), row.in.end());
            // The row steps have opposite signs, as in the Convert rows of the branch table. With
            // a single row the negative step moves nothing, so the result is read from the start
            // of out.
            ASSERT_EQ(ExportedIR_CopyScaleConvert(in.data(), 12, row.from, 0, 0, 3, 1, out.data(), -12,
                                                  row.to, 0, 0, 3, 1, 0),
                      0);
            const auto& expected = type == kPlainType ? row.plain : row.vector;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4 * i, out.begin() + 4 * i + 4),
                          std::vector<uint8_t>(expected.begin(), expected.end()))
                    << type << " " << (&row - rows);
        }
}

} // namespace
