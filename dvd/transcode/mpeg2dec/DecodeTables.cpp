// Variable-length code tables of the MPEG video decoder, built into lookups on first use.
#include "dvd/transcode/mpeg2dec/DecodeTables.h"

#include <cstddef>
#include <vector>

#include "dvd/transcode/mpeg2enc/StillTables.h"

namespace {

// A code as its bit string and the value it stands for.
struct DecodeCodeRow {
    // The first character is the first bit read, and leading zeros count: "011" and "0011" both
    // have the numeric value 3, but lengths 3 and 4 keep them apart.
    const char* bits;
    int16_t value;
};

// clang-format off
const DecodeCodeRow kMbaRows[] = {
    {"1", 1}, {"011", 2}, {"010", 3}, {"0011", 4}, {"0010", 5}, {"00011", 6}, {"00010", 7},
    {"0000111", 8}, {"0000110", 9}, {"00001011", 10}, {"00001010", 11}, {"00001001", 12},
    {"00001000", 13}, {"00000111", 14}, {"00000110", 15}, {"0000010111", 16}, {"0000010110", 17},
    {"0000010101", 18}, {"0000010100", 19}, {"0000010011", 20}, {"0000010010", 21},
    {"00000100011", 22}, {"00000100010", 23}, {"00000100001", 24}, {"00000100000", 25},
    {"00000011111", 26}, {"00000011110", 27}, {"00000011101", 28}, {"00000011100", 29},
    {"00000011011", 30}, {"00000011010", 31}, {"00000011001", 32}, {"00000011000", 33},
    {"00000001000", kMbaEscape}, {"00000001111", kMbaStuffing},
};

// Each value is an OR of flags, so one lookup tells the decoder everything the type implies. In
// the I, P and B sets the longest code is 6 bits, which fixes the width of the tables built in
// MacroblockTypeTable.
const DecodeCodeRow kMbTypeIRows[] = {{"1", kMbIntra}, {"01", kMbIntra | kMbQuant}};
const DecodeCodeRow kMbTypePRows[] = {
    {"1", kMbForward | kMbPattern}, {"01", kMbPattern}, {"001", kMbForward}, {"00011", kMbIntra},
    {"00010", kMbQuant | kMbForward | kMbPattern}, {"00001", kMbQuant | kMbPattern},
    {"000001", kMbQuant | kMbIntra},
};
const DecodeCodeRow kMbTypeBRows[] = {
    {"10", kMbForward | kMbBackward}, {"11", kMbForward | kMbBackward | kMbPattern},
    {"010", kMbBackward}, {"011", kMbBackward | kMbPattern}, {"0010", kMbForward},
    {"0011", kMbForward | kMbPattern}, {"00011", kMbIntra},
    {"00010", kMbQuant | kMbForward | kMbBackward | kMbPattern},
    {"000011", kMbQuant | kMbForward | kMbPattern}, {"000010", kMbQuant | kMbBackward | kMbPattern},
    {"000001", kMbQuant | kMbIntra},
};
// With a 6-bit index the single code "1" fills entries 32 to 63; entries 0 to 31 keep length 0,
// meaning no code matches.
const DecodeCodeRow kMbTypeDRows[] = {{"1", kMbIntra}};

// The last row maps a real code to value 0, so a reader must test an entry's length, not its
// value, to tell a match from an unfilled entry. Index 0 is reached by no code here.
const DecodeCodeRow kCbpRows[] = {
    {"111", 60}, {"1101", 4}, {"1100", 8}, {"1011", 16}, {"1010", 32}, {"10011", 12}, {"10010", 48},
    {"10001", 20}, {"10000", 40}, {"01111", 28}, {"01110", 44}, {"01101", 52}, {"01100", 56},
    {"01011", 1}, {"01010", 61}, {"01001", 2}, {"01000", 62}, {"001111", 24}, {"001110", 36},
    {"001101", 3}, {"001100", 63}, {"0010111", 5}, {"0010110", 9}, {"0010101", 17}, {"0010100", 33},
    {"0010011", 6}, {"0010010", 10}, {"0010001", 18}, {"0010000", 34}, {"00011111", 7},
    {"00011110", 11}, {"00011101", 19}, {"00011100", 35}, {"00011011", 13}, {"00011010", 49},
    {"00011001", 21}, {"00011000", 41}, {"00010111", 14}, {"00010110", 50}, {"00010101", 22},
    {"00010100", 42}, {"00010011", 15}, {"00010010", 51}, {"00010001", 23}, {"00010000", 43},
    {"00001111", 25}, {"00001110", 37}, {"00001101", 26}, {"00001100", 38}, {"00001011", 29},
    {"00001010", 45}, {"00001001", 53}, {"00001000", 57}, {"00000111", 30}, {"00000110", 46},
    {"00000101", 54}, {"00000100", 58}, {"000000111", 31}, {"000000110", 47}, {"000000101", 55},
    {"000000100", 59}, {"000000011", 27}, {"000000010", 39}, {"000000001", 0},
};

// Values are magnitudes from 0 to 16 with no sign in the code. The smallest 10-bit code is 12
// ("0000001100"), so indices 0 to 11 stay unfilled.
const DecodeCodeRow kMotionCodeRows[] = {
    {"1", 0}, {"01", 1}, {"001", 2}, {"0001", 3}, {"000011", 4}, {"0000101", 5}, {"0000100", 6},
    {"0000011", 7}, {"000001011", 8}, {"000001010", 9}, {"000001001", 10}, {"0000010001", 11},
    {"0000010000", 12}, {"0000001111", 13}, {"0000001110", 14}, {"0000001101", 15}, {"0000001100", 16},
};

// Table one's codes where they differ from table zero's, by run and level.
struct DecodeTableOneRow {
    const char* bits;
    uint8_t run;
    uint8_t level;
};
// End of block and escape are not pairs, so BuildCoefficients adds them separately. "0110" must
// stay free in this list because table one uses it for end of block.
const DecodeTableOneRow kTableOneRows[] = {
    {"10", 0, 1}, {"110", 0, 2}, {"0111", 0, 3}, {"11100", 0, 4}, {"11101", 0, 5}, {"000101", 0, 6},
    {"000100", 0, 7}, {"1111011", 0, 8}, {"1111100", 0, 9}, {"00100011", 0, 10}, {"00100010", 0, 11},
    {"11111010", 0, 12}, {"11111011", 0, 13}, {"11111110", 0, 14}, {"11111111", 0, 15},
    {"010", 1, 1}, {"00110", 1, 2}, {"1111001", 1, 3}, {"00100111", 1, 4}, {"00100000", 1, 5},
    {"00101", 2, 1}, {"0000111", 2, 2}, {"11111100", 2, 3}, {"0000001100", 2, 4}, {"00100110", 3, 2},
    {"000110", 4, 1}, {"11111101", 4, 2}, {"000000100", 5, 2}, {"0000110", 6, 1}, {"0000100", 7, 1},
    {"0000101", 8, 1}, {"1111000", 9, 1}, {"1111010", 10, 1}, {"00100001", 11, 1}, {"00100101", 12, 1},
    {"00100100", 13, 1}, {"000000101", 14, 1}, {"000000111", 15, 1}, {"0000001101", 16, 1},
};
// clang-format on

// Fills every index that begins with the code.
void PutCode(std::vector<DecodeVlcEntry>& table, int32_t bits, uint32_t code, int32_t length, int16_t value) {
    // The code is moved to the top of the index and the bits below it take every combination. In
    // an 11-bit table "011" gives first = 3 << 8 = 768 and count = 256, so indices 768 to 1023 all
    // return its value. The length must not exceed the table width, since a negative shift is
    // undefined.
    const uint32_t first = code << (bits - length);
    const uint32_t count = 1u << (bits - length);
    // The stored length tells the reader how many of the peeked bits belong to the code. A later
    // write replaces an earlier one without notice, so the codes in one table must be prefix-free.
    for (uint32_t i = 0; i < count; ++i) table[first + i] = DecodeVlcEntry{value, uint8_t(length)};
}

// Turns the bit string into the number and length PutCode needs: "0010" becomes code 2, length 4.
// Characters other than '0' and '1' would corrupt the code, as nothing checks them.
void PutBits(std::vector<DecodeVlcEntry>& table, int32_t bits, const char* text, int16_t value) {
    uint32_t code = 0;
    int32_t length = 0;
    for (; text[length] != '\0'; ++length) code = (code << 1) | uint32_t(text[length] - '0');
    PutCode(table, bits, code, length, value);
}

struct DecodeBuiltTable {
    std::vector<DecodeVlcEntry> entries;
    DecodeVlcTable table;
    // Entries start with length 0, which no real code has, so whatever stays unfilled reads as an
    // invalid code. Eleven bits give 2048 entries.
    explicit DecodeBuiltTable(int32_t bits) : entries(size_t(1) << bits, DecodeVlcEntry{0, 0}) {
        // The pointer is taken once, after the vector has its full size. Growing entries later
        // could reallocate the storage and leave it dangling.
        table = DecodeVlcTable{entries.data(), bits};
    }
    // The table points into the entries: a move keeps their storage, a copy would not.
    DecodeBuiltTable(DecodeBuiltTable&&) noexcept = default;
    DecodeBuiltTable(const DecodeBuiltTable&) = delete;
    DecodeBuiltTable& operator=(const DecodeBuiltTable&) = delete;
};

// The returned reference points into built, so built must outlive every user; callers pass
// function-local statics.
template <size_t N>
const DecodeVlcTable& BuildFromRows(DecodeBuiltTable& built, const DecodeCodeRow (&rows)[N]) {
    for (const DecodeCodeRow& row : rows) PutBits(built.entries, built.table.bits, row.bits, row.value);
    return built.table;
}

// Packs the run in the high byte and the level in the low byte: run 16, level 1 becomes 4097. A
// level above 255 would spill into the run.
int16_t RunLevel(int32_t run, int32_t level) {
    return int16_t((run << 8) | level);
}

// Table one is built from an empty table holding only the pairs it does not recode: its shorter codes
// take over prefixes that table zero gives to other pairs, so no part of table zero's build is kept.
DecodeBuiltTable BuildCoefficients(bool tableOne) {
    DecodeBuiltTable built(16);
    if (tableOne) {
        for (const StillCoefficientVlc& row : kCoefficientTable) {
            // The match is by pair, not by code. Run 0, level 1 is listed in kTableOneRows as
            // "10", so its table zero code is left out; otherwise that pair would claim two codes
            // and could overwrite another pair's entries.
            bool recoded = false;
            for (const DecodeTableOneRow& one : kTableOneRows)
                recoded = recoded || (one.run == row.run && one.level == row.level);
            if (!recoded) PutCode(built.entries, 16, row.code, row.length, RunLevel(row.run, row.level));
        }
        for (const DecodeTableOneRow& one : kTableOneRows)
            PutBits(built.entries, 16, one.bits, RunLevel(one.run, one.level));
        PutBits(built.entries, 16, "0110", kCoefEndOfBlock);
    } else {
        for (const StillCoefficientVlc& row : kCoefficientTable)
            PutCode(built.entries, 16, row.code, row.length, RunLevel(row.run, row.level));
        PutCode(built.entries, 16, kEndOfBlock.code, kEndOfBlock.length, kCoefEndOfBlock);
    }
    // Escape has the same code in both tables, so it is written once after either branch.
    PutCode(built.entries, 16, kEscape.code, kEscape.length, kCoefEscape);
    return built;
}

} // namespace

const DecodeVlcTable& MbaIncrementTable() {
    // The width equals the longest code in kMbaRows. This static must be declared before the
    // reference below, whose initialiser fills it exactly once.
    static DecodeBuiltTable built(11);
    static const DecodeVlcTable& table = BuildFromRows(built, kMbaRows);
    return table;
}

const DecodeVlcTable& MacroblockTypeTable(int32_t pictureCodingType) {
    // The first call builds all four types, whichever one is asked for. The table none never
    // receives rows, so an unknown picture type gets a table where every lookup has length 0.
    static DecodeBuiltTable builtI(6), builtP(6), builtB(6), builtD(6), none(6);
    static const DecodeVlcTable& i = BuildFromRows(builtI, kMbTypeIRows);
    static const DecodeVlcTable& p = BuildFromRows(builtP, kMbTypePRows);
    static const DecodeVlcTable& b = BuildFromRows(builtB, kMbTypeBRows);
    static const DecodeVlcTable& d = BuildFromRows(builtD, kMbTypeDRows);
    switch (pictureCodingType) {
    case 1:
        return i;
    case 2:
        return p;
    case 3:
        return b;
    case 4:
        return d;
    default:
        return none.table;
    }
}

const DecodeVlcTable& CodedBlockPatternTable() {
    static DecodeBuiltTable built(9);
    static const DecodeVlcTable& table = BuildFromRows(built, kCbpRows);
    return table;
}

const DecodeVlcTable& MotionCodeTable() {
    static DecodeBuiltTable built(10);
    static const DecodeVlcTable& table = BuildFromRows(built, kMotionCodeRows);
    return table;
}

const DecodeVlcTable& DcSizeTable(bool luma) {
    // Index 0 is chroma and index 1 is luma, matching the selection in the return. An entry's
    // value is the row number, 0 to 11, which is the DC size itself.
    static const DecodeBuiltTable tables[2] = {
        [] {
            DecodeBuiltTable built(10);
            for (int16_t i = 0; i < 12; ++i)
                PutCode(built.entries, 10, kDcSizeChroma[i].code, kDcSizeChroma[i].length, i);
            built.table = DecodeVlcTable{built.entries.data(), 10};
            return built;
        }(),
        [] {
            DecodeBuiltTable built(10);
            for (int16_t i = 0; i < 12; ++i)
                PutCode(built.entries, 10, kDcSizeLuma[i].code, kDcSizeLuma[i].length, i);
            built.table = DecodeVlcTable{built.entries.data(), 10};
            return built;
        }()};
    return tables[luma ? 1 : 0].table;
}

// Each table (64 K entries) is built on its first use only: most streams never ask for table one.
const DecodeVlcTable& CoefficientTable(bool tableOne) {
    if (tableOne) {
        // A static in its own block is initialised when control first reaches it, and C++ makes
        // concurrent first callers wait for that to finish.
        static const DecodeBuiltTable one = BuildCoefficients(true);
        return one.table;
    }
    static const DecodeBuiltTable zero = BuildCoefficients(false);
    return zero.table;
}

// clang-format off
namespace {
// Maps coefficient order to raster position, row * 8 + column: the second coefficient goes to 8,
// row 1, column 0. Each position from 0 to 63 must appear exactly once, or coefficients would
// overwrite each other.
const uint8_t kAlternateScan[64] = {
     0,  8, 16, 24,  1,  9,  2, 10, 17, 25, 32, 40, 48, 56, 57, 49,
    41, 33, 26, 18,  3, 11,  4, 12, 19, 27, 34, 42, 50, 58, 35, 43,
    51, 59, 20, 28,  5, 13,  6, 14, 21, 29, 36, 44, 52, 60, 37, 45,
    53, 61, 22, 30,  7, 15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63,
};
} // namespace

const uint8_t* const kDecodeScan[2] = {kZigzagScan, kAlternateScan};

// Indexed by the 5-bit scale code. Steps are 1 up to 8, then 2 up to 24, 4 up to 56 and 8 up to
// 112, so code 20 gives 40.
const uint8_t kNonLinearQuantiserScale[32] = {
     0,  1,  2,  3,  4,  5,  6,  7,  8, 10, 12, 14, 16, 18, 20, 22,
    24, 28, 32, 36, 40, 44, 48, 52, 56, 64, 72, 80, 88, 96, 104, 112,
};
// clang-format on
