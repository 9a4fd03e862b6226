// The still encoder's code tables against the tables of the MPEG video standard, written here in its own
// notation: scan order as a matrix of scan positions, codes as bit strings.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dvd/transcode/mpeg2enc/StillTables.h"
#include "dvd/transcode/tests/StillTestSupport.h"

namespace stilltables_test {

// Writes the low `length` bits of the code, most significant first, and keeps leading zeros, which
// are part of a code: Bits(1, 6) is "000001", not "1".
std::string Bits(uint32_t code, int32_t length) {
    std::string text;
    for (int32_t i = length - 1; i >= 0; --i) text += char('0' + ((code >> i) & 1));
    return text;
}

TEST(StillTables, ZigzagIsTheStandardScanOrder) {
    // The scan position of each coefficient, row by row.
    const int32_t scanPositions[64] = {
        0,  1,  5,  6,  14, 15, 27, 28, 2,  4,  7,  13, 16, 26, 29, 42, 3,  8,  12, 17, 25, 30,
        41, 43, 9,  11, 18, 24, 31, 40, 44, 53, 10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38,
        46, 51, 55, 60, 21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63,
    };
    // The encoder's table maps scan position to raster index, the inverse of the matrix above.
    // Raster 8, the start of the second row, has scan position 2, so kZigzagScan[2] must be 8.
    for (int32_t raster = 0; raster < 64; ++raster)
        EXPECT_EQ(kZigzagScan[scanPositions[raster]], raster) << raster;
}

TEST(StillTables, DefaultIntraMatrixRowsAndCorners) {
    const uint8_t firstRow[8] = {8, 16, 19, 22, 26, 27, 29, 34};
    const uint8_t lastRow[8] = {27, 29, 35, 38, 46, 56, 69, 83};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(kDefaultIntraMatrix[i], firstRow[i]);
        EXPECT_EQ(kDefaultIntraMatrix[56 + i], lastRow[i]);
    }
    // Symmetric about the diagonal except where the standard's matrix is not.
    EXPECT_EQ(kDefaultIntraMatrix[1 * 8 + 0], 16);
    EXPECT_EQ(kDefaultIntraMatrix[4 * 8 + 4], 32);
}

TEST(StillTables, DcSizeCodesAreTheStandardsStrings) {
    for (int32_t size = 0; size < 12; ++size) {
        EXPECT_EQ(Bits(kDcSizeLuma[size].code, kDcSizeLuma[size].length), stilltest::kLumaDcSizeCodes[size]);
        EXPECT_EQ(Bits(kDcSizeChroma[size].code, kDcSizeChroma[size].length),
                  stilltest::kChromaDcSizeCodes[size]);
    }
}

TEST(StillTables, EveryCoefficientCodeMatchesAndTheSetIsPrefixFree) {
    std::set<std::pair<int32_t, int32_t>> pairs;
    std::vector<std::string> codes = {Bits(kEndOfBlock.code, kEndOfBlock.length),
                                      Bits(kEscape.code, kEscape.length)};
    EXPECT_EQ(codes[0], "10");
    EXPECT_EQ(codes[1], "000001");
    for (const stilltest::CoefficientCode& row : stilltest::kTableZero) {
        // The lookup takes the level's magnitude; the sign bit is in neither code string.
        const StillCoefficientVlc* vlc = FindCoefficientVlc(row.run, row.level);
        ASSERT_NE(vlc, nullptr) << row.run << "," << row.level;
        EXPECT_EQ(Bits(vlc->code, vlc->length), row.bits) << row.run << "," << row.level;
        pairs.insert({row.run, row.level});
        codes.push_back(Bits(vlc->code, vlc->length));
    }
    // The set drops repeated pairs, so equal counts show that the encoder's table has no entries
    // beyond the distinct pairs looked up here.
    EXPECT_EQ(pairs.size(), std::size(kCoefficientTable));
    for (size_t a = 0; a < codes.size(); ++a)
        for (size_t b = 0; b < codes.size(); ++b)
            if (a != b) {
                // rfind with position 0 can match only at the start, so a result of 0 means that
                // codes[a] begins codes[b]. Two equal codes at different indexes fail as well.
                EXPECT_NE(codes[b].rfind(codes[a], 0), 0u) << codes[a] << " prefixes " << codes[b];
            }
    // Pairs without a code are escaped.
    const int32_t escaped[][2] = {{0, 41}, {1, 19}, {2, 6},  {6, 4}, {17, 2},
                                  {32, 1}, {63, 1}, {-1, 1}, {0, 0}};
    // The first five pairs lie one level past the longest coded level of their run, such as 41
    // after 40 for run 0. Runs 32 and 63 lie past the last coded run, 31, and the last two pairs
    // are no valid run and level at all, yet must still give null.
    for (const auto& pair : escaped) EXPECT_EQ(FindCoefficientVlc(pair[0], pair[1]), nullptr) << pair[0];
}

} // namespace stilltables_test
