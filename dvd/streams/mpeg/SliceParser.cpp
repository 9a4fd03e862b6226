// The slice walker: variable-length codes of macroblock addresses, types, motion vectors, block
// patterns and DCT coefficients are decoded only to be stepped over.
#include "dvd/streams/mpeg/SliceParser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dvd/platform/base/streams/BitReader.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace slice_parser_internal {

// One code of a table written as its bits ("0000 0101 11"; spaces ignored) with up to two values.
struct CodeText {
    // The code is written as text, most significant bit first; '1' adds a one, a space is skipped
    // and any other character adds a zero.
    const char* bits;
    // What `a` and `b` mean depends on the table. Coefficient tables hold run and level, type
    // tables hold a set of flags in `a`, and the remaining tables hold a single number in `a` with
    // `b` left at 0.
    int16_t a;
    int16_t b;
};

// The parsed form of a CodeText: `code` holds the bits right-aligned and `length` says how many of
// them count, so that "01" and "001" stay distinct although both have the value 1.
struct Code {
    uint8_t length;
    uint32_t code;
    int16_t a;
    int16_t b;
};

// A table of prefix codes, decoded by looking at its longest length of bits at once.
class CodeTable {
public:
    // Parses the texts first and fills the lookup afterwards, because the lookup's size depends on
    // the longest code. The codes must be prefix-free: if one began another, the later entry would
    // overwrite part of the earlier one's range.
    template <size_t N> explicit CodeTable(const CodeText (&texts)[N]) {
        for (const CodeText& t : texts) {
            Code c{0, 0, t.a, t.b};
            for (const char* p = t.bits; *p; ++p) {
                if (*p == ' ') continue;
                // Shifts in one bit per character: "0001 10" ends as code 6 with length 6.
                c.code = (c.code << 1) | static_cast<uint32_t>(*p == '1');
                ++c.length;
            }
            maxLength_ = std::max<int32_t>(maxLength_, c.length);
            codes_.push_back(c);
        }
        // One entry for each value of maxLength_ bits, all marked as matching nothing until a code
        // claims them. Bit patterns that no code begins stay -1, which is how damaged data is
        // noticed.
        lookup_.assign(size_t{1} << maxLength_, int16_t{-1});
        for (size_t k = 0; k < codes_.size(); ++k) {
            // A code shorter than the longest one owns every value that starts with it. In a table
            // with 6-bit maximum, "01" leaves 4 free bits, so it fills the entries from 1 << 4 =
            // 16 up to 31.
            const int32_t free = maxLength_ - codes_[k].length;
            const size_t first = size_t{codes_[k].code} << free;
            for (size_t v = first; v < first + (size_t{1} << free); ++v) lookup_[v] = static_cast<int16_t>(k);
        }
    }
    int32_t MaxLength() const { return maxLength_; }
    // The code that the peeked bits (maxLength bits, most significant first) begin with, or null.
    const Code* Match(uint32_t peeked) const {
        // Guards the index when a caller peeks more bits than the table is wide. Callers are
        // expected to peek exactly MaxLength() bits and then consume only the matched code's
        // `length`.
        if (peeked >= lookup_.size()) return nullptr;
        const int16_t at = lookup_[peeked];
        // The pointer goes into codes_, which does not change after construction, so it stays
        // valid as long as the table lives.
        return at < 0 ? nullptr : &codes_[static_cast<size_t>(at)];
    }

private:
    // Kept in the order of the source table; lookup_ refers to these entries by index.
    std::vector<Code> codes_;
    // Length in bits of the longest code, and so both the peek width and the power of two that
    // sizes lookup_.
    int32_t maxLength_ = 0;
    // For every maxLength-bit value, the index of the code it begins with, -1 for none.
    std::vector<int16_t> lookup_;
};

// The markers are negative so that they cannot collide with a real increment, which is 1 or more,
// or a real run, which is 0 or more. The escape marker serves both the address table and the
// coefficient tables.
constexpr int16_t kSliceEscape = -2;
// Occurs in the address table alone; the reading loop consumes such a code and adds nothing for
// it.
constexpr int16_t kStuffing = -3;
// Tested before the escape and before a run is used, so it never enters the index arithmetic.
constexpr int16_t kSliceEndOfBlock = -1;

// macroblock_address_increment.
constexpr CodeText kAddressIncrement[] = {{"1", 1, 0},
                                          {"011", 2, 0},
                                          {"010", 3, 0},
                                          {"0011", 4, 0},
                                          {"0010", 5, 0},
                                          {"0001 1", 6, 0},
                                          {"0001 0", 7, 0},
                                          {"0000 111", 8, 0},
                                          {"0000 110", 9, 0},
                                          {"0000 1011", 10, 0},
                                          {"0000 1010", 11, 0},
                                          {"0000 1001", 12, 0},
                                          {"0000 1000", 13, 0},
                                          {"0000 0111", 14, 0},
                                          {"0000 0110", 15, 0},
                                          {"0000 0101 11", 16, 0},
                                          {"0000 0101 10", 17, 0},
                                          {"0000 0101 01", 18, 0},
                                          {"0000 0101 00", 19, 0},
                                          {"0000 0100 11", 20, 0},
                                          {"0000 0100 10", 21, 0},
                                          {"0000 0100 011", 22, 0},
                                          {"0000 0100 010", 23, 0},
                                          {"0000 0100 001", 24, 0},
                                          {"0000 0100 000", 25, 0},
                                          {"0000 0011 111", 26, 0},
                                          {"0000 0011 110", 27, 0},
                                          {"0000 0011 101", 28, 0},
                                          {"0000 0011 100", 29, 0},
                                          {"0000 0011 011", 30, 0},
                                          {"0000 0011 010", 31, 0},
                                          {"0000 0011 001", 32, 0},
                                          {"0000 0011 000", 33, 0},
                                          {"0000 0001 111", kStuffing, 0},
                                          {"0000 0001 000", kSliceEscape, 0}};

// macroblock_type flags.
constexpr int16_t kQuant = 1;
// The flags are single bits and are combined with |, then taken apart again in ReadMacroblockType.
// An entry with kForward or kBackward makes Macroblock read vectors for that direction.
constexpr int16_t kForward = 2;
constexpr int16_t kBackward = 4;
constexpr int16_t kPattern = 8;
constexpr int16_t kIntra = 16;

// Types of intra pictures: every macroblock is intra, and the second code adds a new quantiser
// scale.
constexpr CodeText kTypeI[] = {{"1", kIntra, 0}, {"01", kQuant | kIntra, 0}};
// Types of P pictures. The flags add up: "0001 0" carries 1 + 2 + 8 = 11, so a quantiser scale,
// forward vectors and a block pattern follow. Six zero bits match nothing and are reported as an
// invalid type.
constexpr CodeText kTypeP[] = {{"1", kForward | kPattern, 0},
                               {"01", kPattern, 0},
                               {"001", kForward, 0},
                               {"0001 1", kIntra, 0},
                               {"0001 0", kQuant | kForward | kPattern, 0},
                               {"0000 1", kQuant | kPattern, 0},
                               {"0000 01", kQuant | kIntra, 0}};
// Types of B pictures. No entry with kIntra also carries a direction, so an intra macroblock never
// reads ordinary motion vectors, only concealment ones where the picture has them.
constexpr CodeText kTypeB[] = {{"10", kForward | kBackward, 0},
                               {"11", kForward | kBackward | kPattern, 0},
                               {"010", kBackward, 0},
                               {"011", kBackward | kPattern, 0},
                               {"0010", kForward, 0},
                               {"0011", kForward | kPattern, 0},
                               {"0001 1", kIntra, 0},
                               {"0001 0", kQuant | kForward | kBackward | kPattern, 0},
                               {"0000 11", kQuant | kForward | kPattern, 0},
                               {"0000 10", kQuant | kBackward | kPattern, 0},
                               {"0000 01", kQuant | kIntra, 0}};
// D pictures know a single type, so a leading 0 bit has no match and fails the slice.
constexpr CodeText kTypeD[] = {{"1", kIntra, 0}};

// coded_block_pattern (the 9-bit code of 0 exists in MPEG-2 only).
constexpr CodeText kBlockPattern[] = {
    {"111", 60, 0},         {"1101", 4, 0},         {"1100", 8, 0},         {"1011", 16, 0},
    {"1010", 32, 0},        {"1001 1", 12, 0},      {"1001 0", 48, 0},      {"1000 1", 20, 0},
    {"1000 0", 40, 0},      {"0111 1", 28, 0},      {"0111 0", 44, 0},      {"0110 1", 52, 0},
    {"0110 0", 56, 0},      {"0101 1", 1, 0},       {"0101 0", 61, 0},      {"0100 1", 2, 0},
    {"0100 0", 62, 0},      {"0011 11", 24, 0},     {"0011 10", 36, 0},     {"0011 01", 3, 0},
    {"0011 00", 63, 0},     {"0010 111", 5, 0},     {"0010 110", 9, 0},     {"0010 101", 17, 0},
    {"0010 100", 33, 0},    {"0010 011", 6, 0},     {"0010 010", 10, 0},    {"0010 001", 18, 0},
    {"0010 000", 34, 0},    {"0001 1111", 7, 0},    {"0001 1110", 11, 0},   {"0001 1101", 19, 0},
    {"0001 1100", 35, 0},   {"0001 1011", 13, 0},   {"0001 1010", 49, 0},   {"0001 1001", 21, 0},
    {"0001 1000", 41, 0},   {"0001 0111", 14, 0},   {"0001 0110", 50, 0},   {"0001 0101", 22, 0},
    {"0001 0100", 42, 0},   {"0001 0011", 15, 0},   {"0001 0010", 51, 0},   {"0001 0001", 23, 0},
    {"0001 0000", 43, 0},   {"0000 1111", 25, 0},   {"0000 1110", 37, 0},   {"0000 1101", 26, 0},
    {"0000 1100", 38, 0},   {"0000 1011", 29, 0},   {"0000 1010", 45, 0},   {"0000 1001", 53, 0},
    {"0000 1000", 57, 0},   {"0000 0111", 30, 0},   {"0000 0110", 46, 0},   {"0000 0101", 54, 0},
    {"0000 0100", 58, 0},   {"0000 0011 1", 31, 0}, {"0000 0011 0", 47, 0}, {"0000 0010 1", 55, 0},
    {"0000 0010 0", 59, 0}, {"0000 0001 1", 27, 0}, {"0000 0001 0", 39, 0}, {"0000 0000 1", 0, 0}};

// motion_code magnitude (a sign bit follows every code but that of 0).
constexpr CodeText kMotionCode[] = {{"1", 0, 0},
                                    {"01", 1, 0},
                                    {"001", 2, 0},
                                    {"0001", 3, 0},
                                    {"0000 11", 4, 0},
                                    {"0000 101", 5, 0},
                                    {"0000 100", 6, 0},
                                    {"0000 011", 7, 0},
                                    {"0000 0101 1", 8, 0},
                                    {"0000 0101 0", 9, 0},
                                    {"0000 0100 1", 10, 0},
                                    {"0000 0100 01", 11, 0},
                                    {"0000 0100 00", 12, 0},
                                    {"0000 0011 11", 13, 0},
                                    {"0000 0011 10", 14, 0},
                                    {"0000 0011 01", 15, 0},
                                    {"0000 0011 00", 16, 0}};

// Number of bits of the DC difference that follows a luminance size code, 0 to 11. The longest
// code has 9 bits.
constexpr CodeText kSliceDcSizeLuma[] = {{"100", 0, 0},       {"00", 1, 0},           {"01", 2, 0},
                                         {"101", 3, 0},       {"110", 4, 0},          {"1110", 5, 0},
                                         {"1111 0", 6, 0},    {"1111 10", 7, 0},      {"1111 110", 8, 0},
                                         {"1111 1110", 9, 0}, {"1111 1111 0", 10, 0}, {"1111 1111 1", 11, 0}};
// The same sizes for chrominance blocks with different codes, up to 10 bits long. PrepareRepair
// writes the size 0 codes of both tables ("100" and "00") as literals, so those must stay in step.
constexpr CodeText kSliceDcSizeChroma[] = {{"00", 0, 0},
                                           {"01", 1, 0},
                                           {"10", 2, 0},
                                           {"110", 3, 0},
                                           {"1110", 4, 0},
                                           {"1111 0", 5, 0},
                                           {"1111 10", 6, 0},
                                           {"1111 110", 7, 0},
                                           {"1111 1110", 8, 0},
                                           {"1111 1111 0", 9, 0},
                                           {"1111 1111 10", 10, 0},
                                           {"1111 1111 11", 11, 0}};

// DCT coefficients, (run, level) without the sign bit that follows; run -1 end of block, -2 escape.
// Codes of 10 bits and more shared by both tables.
#define SLICE_SHARED_LONG_CODES                                                                              \
    {"0000 0001 1100", 3, 3}, {"0000 0001 0010", 4, 3}, {"0000 0001 1110", 6, 2}, {"0000 0001 0101", 7, 2},  \
        {"0000 0001 0001", 8, 2}, {"0000 0001 1111", 17, 1}, {"0000 0001 1010", 18, 1},                      \
        {"0000 0001 1001", 19, 1}, {"0000 0001 0111", 20, 1}, {"0000 0001 0110", 21, 1},                     \
        {"0000 0000 1011 0", 1, 6}, {"0000 0000 1010 1", 1, 7}, {"0000 0000 1010 0", 2, 5},                  \
        {"0000 0000 1001 1", 3, 4}, {"0000 0000 1001 0", 5, 3}, {"0000 0000 1000 1", 9, 2},                  \
        {"0000 0000 1000 0", 10, 2}, {"0000 0000 1111 1", 22, 1}, {"0000 0000 1111 0", 23, 1},               \
        {"0000 0000 1110 1", 24, 1}, {"0000 0000 1110 0", 25, 1}, {"0000 0000 1101 1", 26, 1},               \
        {"0000 0000 0111 11", 0, 16}, {"0000 0000 0111 10", 0, 17}, {"0000 0000 0111 01", 0, 18},            \
        {"0000 0000 0111 00", 0, 19}, {"0000 0000 0110 11", 0, 20}, {"0000 0000 0110 10", 0, 21},            \
        {"0000 0000 0110 01", 0, 22}, {"0000 0000 0110 00", 0, 23}, {"0000 0000 0101 11", 0, 24},            \
        {"0000 0000 0101 10", 0, 25}, {"0000 0000 0101 01", 0, 26}, {"0000 0000 0101 00", 0, 27},            \
        {"0000 0000 0100 11", 0, 28}, {"0000 0000 0100 10", 0, 29}, {"0000 0000 0100 01", 0, 30},            \
        {"0000 0000 0100 00", 0, 31}, {"0000 0000 0011 000", 0, 32}, {"0000 0000 0010 111", 0, 33},          \
        {"0000 0000 0010 110", 0, 34}, {"0000 0000 0010 101", 0, 35}, {"0000 0000 0010 100", 0, 36},         \
        {"0000 0000 0010 011", 0, 37}, {"0000 0000 0010 010", 0, 38}, {"0000 0000 0010 001", 0, 39},         \
        {"0000 0000 0010 000", 0, 40}, {"0000 0000 0011 111", 1, 8}, {"0000 0000 0011 110", 1, 9},           \
        {"0000 0000 0011 101", 1, 10}, {"0000 0000 0011 100", 1, 11}, {"0000 0000 0011 011", 1, 12},         \
        {"0000 0000 0011 010", 1, 13}, {"0000 0000 0011 001", 1, 14}, {"0000 0000 0001 0011", 1, 15},        \
        {"0000 0000 0001 0010", 1, 16}, {"0000 0000 0001 0001", 1, 17}, {"0000 0000 0001 0000", 1, 18},      \
        {"0000 0000 0001 0100", 6, 3}, {"0000 0000 0001 1010", 11, 2}, {"0000 0000 0001 1001", 12, 2},       \
        {"0000 0000 0001 1000", 13, 2}, {"0000 0000 0001 0111", 14, 2}, {"0000 0000 0001 0110", 15, 2},      \
        {"0000 0000 0001 0101", 16, 2}, {"0000 0000 0001 1111", 27, 1}, {"0000 0000 0001 1110", 28, 1},      \
        {"0000 0000 0001 1101", 29, 1}, {"0000 0000 0001 1100", 30, 1}, {                                    \
        "0000 0000 0001 1011", 31, 1                                                                         \
    }

// Table zero: every coefficient but the first of a non-intra block ("1s" there is run 0 level 1).
constexpr CodeText kCoefficientsZero[] = {{"10", kSliceEndOfBlock, 0},
                                          {"11", 0, 1},
                                          {"011", 1, 1},
                                          {"0100", 0, 2},
                                          {"0101", 2, 1},
                                          {"0010 1", 0, 3},
                                          {"0011 1", 3, 1},
                                          {"0011 0", 4, 1},
                                          {"0001 10", 1, 2},
                                          {"0001 11", 5, 1},
                                          {"0001 01", 6, 1},
                                          {"0001 00", 7, 1},
                                          {"0000 110", 0, 4},
                                          {"0000 100", 2, 2},
                                          {"0000 111", 8, 1},
                                          {"0000 101", 9, 1},
                                          {"0000 01", kSliceEscape, 0},
                                          {"0010 0110", 0, 5},
                                          {"0010 0001", 0, 6},
                                          {"0010 0101", 1, 3},
                                          {"0010 0100", 3, 2},
                                          {"0010 0111", 10, 1},
                                          {"0010 0011", 11, 1},
                                          {"0010 0010", 12, 1},
                                          {"0010 0000", 13, 1},
                                          {"0000 0010 10", 0, 7},
                                          {"0000 0011 00", 1, 4},
                                          {"0000 0010 11", 2, 3},
                                          {"0000 0011 11", 4, 2},
                                          {"0000 0010 01", 5, 2},
                                          {"0000 0011 10", 14, 1},
                                          {"0000 0011 01", 15, 1},
                                          {"0000 0010 00", 16, 1},
                                          {"0000 0001 1101", 0, 8},
                                          {"0000 0001 1000", 0, 9},
                                          {"0000 0001 0011", 0, 10},
                                          {"0000 0001 0000", 0, 11},
                                          {"0000 0001 1011", 1, 5},
                                          {"0000 0001 0100", 2, 4},
                                          {"0000 0000 1101 0", 0, 12},
                                          {"0000 0000 1100 1", 0, 13},
                                          {"0000 0000 1100 0", 0, 14},
                                          {"0000 0000 1011 1", 0, 15},
                                          SLICE_SHARED_LONG_CODES};

// Table one: intra blocks of MPEG-2 pictures with intra_vlc_format set.
constexpr CodeText kCoefficientsOne[] = {{"0110", kSliceEndOfBlock, 0},
                                         {"10", 0, 1},
                                         {"010", 1, 1},
                                         {"110", 0, 2},
                                         {"0010 1", 2, 1},
                                         {"0111", 0, 3},
                                         {"0011 1", 3, 1},
                                         {"0001 10", 4, 1},
                                         {"0011 0", 1, 2},
                                         {"0001 11", 5, 1},
                                         {"0000 110", 6, 1},
                                         {"0000 100", 7, 1},
                                         {"1110 0", 0, 4},
                                         {"0000 111", 2, 2},
                                         {"0000 101", 8, 1},
                                         {"1111 000", 9, 1},
                                         {"0000 01", kSliceEscape, 0},
                                         {"1110 1", 0, 5},
                                         {"0001 01", 0, 6},
                                         {"1111 001", 1, 3},
                                         {"0010 0110", 3, 2},
                                         {"1111 010", 10, 1},
                                         {"0010 0001", 11, 1},
                                         {"0010 0101", 12, 1},
                                         {"0010 0100", 13, 1},
                                         {"0001 00", 0, 7},
                                         {"0010 0111", 1, 4},
                                         {"1111 1100", 2, 3},
                                         {"1111 1101", 4, 2},
                                         {"0000 0010 0", 5, 2},
                                         {"0000 0010 1", 14, 1},
                                         {"0000 0011 1", 15, 1},
                                         {"0000 0011 01", 16, 1},
                                         {"1111 011", 0, 8},
                                         {"1111 100", 0, 9},
                                         {"0010 0011", 0, 10},
                                         {"0010 0010", 0, 11},
                                         {"0010 0000", 1, 5},
                                         {"0000 0011 00", 2, 4},
                                         {"1111 1010", 0, 12},
                                         {"1111 1011", 0, 13},
                                         {"1111 1110", 0, 14},
                                         {"1111 1111", 0, 15},
                                         SLICE_SHARED_LONG_CODES};

#undef SLICE_SHARED_LONG_CODES

// All tables in their expanded form. Building them means parsing text and filling lookups, hence
// one shared set instead of one per parser.
struct SliceTables {
    CodeTable addressIncrement{kAddressIncrement};
    CodeTable typeI{kTypeI};
    CodeTable typeP{kTypeP};
    CodeTable typeB{kTypeB};
    CodeTable typeD{kTypeD};
    CodeTable blockPattern{kBlockPattern};
    // Ten bits wide: the sign bit is not part of the codes and is read separately by MotionCode.
    CodeTable motionCode{kMotionCode};
    CodeTable dcSizeLuma{kSliceDcSizeLuma};
    CodeTable dcSizeChroma{kSliceDcSizeChroma};
    // The longest coefficient codes have 16 bits, so this lookup and the next one hold 65536
    // two-byte entries each.
    CodeTable coefficientsZero{kCoefficientsZero};
    CodeTable coefficientsOne{kCoefficientsOne};
};

// The set is built on the first call and shared afterwards. C++ guarantees that this
// initialisation happens once even when several threads arrive together, and the tables are
// constant from then on.
const SliceTables& Tables() {
    static const SliceTables tables;
    return tables;
}

// Appends bits, most significant first, into at most four bytes.
struct RepairBits {
    // Starts zeroed, and Put only ever sets bits, so whatever lies behind the last appended bit
    // reads as zero padding.
    uint8_t bytes[8] = {};
    // Counts bits asked for rather than bits stored, so that it can go past the size of the array
    // and the caller can tell that the sequence became too long.
    int32_t count = 0;
    // Appends the low n bits of `value`; with n = 0 it does nothing. Put(0x4, 3) appends 1, 0, 0.
    void Put(uint32_t value, int32_t n) {
        for (int32_t i = n - 1; i >= 0; --i) {
            // Bits beyond the 64th are not stored, which keeps the index inside the array. Bit 10,
            // for example, goes to byte 1 under the mask 0x80 >> 2 = 0x20.
            if (count < 64 && ((value >> i) & 1u))
                bytes[count / 8] |= static_cast<uint8_t>(0x80u >> (count % 8));
            ++count;
        }
    }
};

} // namespace slice_parser_internal

using namespace slice_parser_internal;

// Only derives the number of blocks per macroblock: four luminance blocks plus 2, 4 or 8
// chrominance blocks. An unknown chroma format gives 0, which is not reported here but makes Slice
// fail before it reads a bit.
CMPEGSliceParser::CMPEGSliceParser(StreamBitReader* reader, const SliceCodingValues& values)
    : reader_(reader), values_(values) {
    switch (values_.chromaFormat) {
    case 1:
        blocksPerMacroblock_ = 6;
        break;
    case 2:
        blocksPerMacroblock_ = 8;
        break;
    case 3:
        blocksPerMacroblock_ = 12;
        break;
    default:
        blocksPerMacroblock_ = 0;
        break;
    }
}

// Leaves the slice from any depth by throwing an int, which Slice catches. Callers rely on it not
// returning: several dereference a table match right after the null check that leads here. A null
// message prints nothing, for cases already reported or deliberately quiet.
void CMPEGSliceParser::Fail(const char* message) {
    if (message != nullptr) DebugPrintf("%s", message);
    throw -1;
}

// Absolute position of the next unread bit, counted from the start of the reader's data.
uint64_t CMPEGSliceParser::BitPosition() const {
    // The reader's byte position counts the byte in use, and the bits already taken from it are
    // added: byte 100 with 3 bits left gives 800 + 5 = 805.
    return static_cast<uint64_t>(reader_->GetPosition()) * 8u +
           static_cast<uint64_t>(8 - reader_->GetBitsLeft());
}

// Signed on purpose: once the reader stands behind the end, the result is negative instead of
// wrapping to a huge number, and HasData answers false.
int64_t CMPEGSliceParser::BitsLeftInData() const {
    return reader_->GetEndPosition() * 8 - static_cast<int64_t>(BitPosition());
}

bool CMPEGSliceParser::HasData() const {
    return BitsLeftInData() > 0;
}

// Walks one slice and answers 0 when it ended as expected, -1 otherwise, with details in `result`.
// An `expectedMacroblocks` of 0 means the count is unknown: counted_ then stays 0, equals
// expected_ at any point, and the slice may end after any macroblock.
int32_t CMPEGSliceParser::Slice(SliceResult* result, int32_t expectedMacroblocks) {
    result_ = SliceResult{};
    expected_ = expectedMacroblocks;
    counted_ = 0;
    int32_t rc = -1;
    try {
        // Tested inside the try block so that a bad setup leaves through the same catch and result
        // copy as damaged data.
        if (reader_ == nullptr || blocksPerMacroblock_ == 0) {
            result_.fault = -1;
            Fail(nullptr);
        }
        SliceHeader();
        // `pending` is the number of macroblocks the last increment still stands for. The first
        // increment is read ahead of the loop, because a slice has to contain at least one.
        int32_t pending = MacroblockAddressIncrement();
        for (;;) {
            // Running out of data is a proper end only when the count is met, as for a last slice
            // with no start code behind it.
            if (!HasData()) {
                if (counted_ == expected_) {
                    rc = 0;
                    break;
                }
                result_.fault = -1;
                Fail("CMPEGSliceParser::start_of_slice - Not enough macroblocks in the slice\n");
            }
            // Looks for the end of the slice only between macroblocks. While skipped macroblocks
            // are still being counted, the data ahead belongs to the coded one that follows them.
            if (pending == 0) {
                // A start code begins with 23 zero bits before its first one bit, and no valid
                // address increment begins that way. Close to the end of the data only the
                // remaining bits are compared, so zero padding there counts as an end too.
                const auto n = static_cast<int32_t>(std::min<int64_t>(23, BitsLeftInData()));
                if (reader_->PeekBits(n) == 0) {
                    if (counted_ == expected_) {
                        // Moves past the padding bits, so that the reader is left on a byte
                        // boundary for whoever reads the next start code.
                        reader_->AlignToByte();
                        rc = 0;
                        break;
                    }
                    result_.fault = -1;
                    Fail("CMPEGSliceParser::slice() - do not have all macroblocks\n");
                }
                // The count is met but other bits than zeros follow. Without this test they would
                // be read as a further macroblock. Fault 2 reports it, with the aligned byte
                // position where the surplus begins.
                if (expected_ > 0 && counted_ == expected_) {
                    result_.fault = 2;
                    DebugPrintf(
                        "CMPEGSliceParser::slice() - unable to find next start code - all macroblocks "
                        "accounted for\n");
                    reader_->AlignToByte();
                    result_.repairPosition = static_cast<uint64_t>(reader_->GetPosition());
                    Fail(nullptr);
                }
                pending = MacroblockAddressIncrement();
            }
            // Only the last macroblock of an increment is coded. With an increment of 3 the loop
            // passes twice without reading and calls Macroblock on the third pass, so counted_
            // grows by 3 in total.
            if (pending == 1) Macroblock();
            // A larger increment stands for skipped macroblocks; nothing of them is in the data, and
            // the prediction state the standard resets for them is not kept by a walker.
            --pending;
            // Increased after Macroblock returns: while a macroblock is being read, counted_ is
            // the number of those before it. PrepareRepair depends on this order.
            if (expected_ > 0) ++counted_;
        }
    } catch (...) {
        // Takes every exception, also one that did not come from Fail. A specific fault set
        // earlier (1 for a prepared repair, 2 for surplus data) is kept; everything else becomes
        // -1.
        if (result_.fault == 0) result_.fault = -1;
        rc = -1;
    }
    // Copied after failures as well, since the repair fields matter exactly then. A caller that
    // passes null gets just the return code.
    if (result != nullptr) *result = result_;
    return rc;
}

// Expects the reader to stand on quantiser_scale_code; nothing that may precede it is read here.
void CMPEGSliceParser::SliceHeader() {
    Bits(5); // quantiser_scale_code
    // MPEG-2 intra_slice_flag with intra_slice, slice_picture_id_enable and slice_picture_id, or an
    // MPEG-1 extra_bit_slice with its byte: nine bits either way, then more bytes while flagged.
    if (reader_->PeekBits(1) == 1) {
        // The flag bit and the 8 bits behind it are taken together. The loop below repeats this
        // for as long as another flag is set, and its data check ends it when the input runs out.
        Bits(9);
        while (reader_->PeekBits(1) == 1 && HasData()) Bits(9);
    }
    // Takes the 0 bit that ended the loop, so that the next read starts at the first
    // macroblock_address_increment.
    Bits(1); // extra_bit_slice 0
}

// Adds up codes until one carries a real increment, so the result is at least 1. Two escapes
// followed by "011" give 33 + 33 + 2 = 68. Stuffing codes are consumed without effect.
int32_t CMPEGSliceParser::MacroblockAddressIncrement() {
    const CodeTable& table = Tables().addressIncrement;
    int32_t increment = 0;
    for (;;) {
        const Code* c = table.Match(reader_->PeekBits(table.MaxLength()));
        if (c == nullptr) {
            result_.fault = -1;
            Fail("Invalid macroblock_address_increment code\n");
        }
        Bits(c->length);
        if (c->a == kSliceEscape) {
            increment += 33;
        } else if (c->a != kStuffing) {
            return increment + c->a;
        }
        // Checked after an escape or stuffing code only, because both need another code behind
        // them. It also bounds the loop when the data ends in a row of such codes.
        if (!HasData()) {
            result_.fault = -1;
            Fail("Invalid macroblock_address_increment code\n");
        }
    }
}

// Picks the table by picture coding type and splits the matched flags into booleans. It sets no
// fault itself; Slice turns a failure here into -1.
CMPEGSliceParser::MacroblockType CMPEGSliceParser::ReadMacroblockType() {
    const SliceTables& tables = Tables();
    const CodeTable* table = nullptr;
    switch (values_.pictureCodingType) {
    case 1:
        table = &tables.typeI;
        break;
    case 2:
        table = &tables.typeP;
        break;
    case 3:
        table = &tables.typeB;
        break;
    case 4:
        table = &tables.typeD;
        break;
    default:
        // Fail throws, so `table` is never null below.
        Fail("Get_macroblock_type(): unrecognized picture coding type\n");
    }
    const Code* c = table->Match(reader_->PeekBits(table->MaxLength()));
    if (c == nullptr) Fail("Invalid macroblock_type code\n");
    Bits(c->length);
    MacroblockType type;
    type.quant = (c->a & kQuant) != 0;
    type.motionForward = (c->a & kForward) != 0;
    type.motionBackward = (c->a & kBackward) != 0;
    type.pattern = (c->a & kPattern) != 0;
    type.intra = (c->a & kIntra) != 0;
    return type;
}

// Steps over one coded macroblock. The order of the reads is the order of the fields in the
// stream: type, motion type, DCT type, quantiser scale, vectors, block pattern, blocks. Each
// optional field must be taken exactly when present, because one bit too many or too few shifts
// everything after it.
void CMPEGSliceParser::Macroblock() {
    // Coefficients stores only the positions that are coded, so values of the previous macroblock
    // would otherwise remain in between.
    for (auto& block : blocks_) std::fill(std::begin(block), std::end(block), int16_t{0});
    const MacroblockType type = ReadMacroblockType();
    const bool mpeg2 = values_.mpeg2 != 0;
    const bool framePicture = values_.pictureStructure == 3;
    int32_t motionType = 2; // frame motion (field motion in field pictures)
    if (mpeg2 && (type.motionForward || type.motionBackward)) {
        // Field pictures always carry the two bits; frame pictures carry them unless
        // frame_pred_frame_dct is set, and then the preset 2 stands. The value 0 is reserved and
        // fails the slice.
        if (!framePicture || values_.framePredFrameDct == 0) motionType = static_cast<int32_t>(Bits(2));
        if (motionType == 0) Fail("Invalid motion_vector code\n");
    }
    // The bit exists only in frame pictures that allow field DCT, and only if the macroblock can
    // have coefficients: it is intra or has a block pattern.
    if (mpeg2 && framePicture && values_.framePredFrameDct == 0 && (type.intra || type.pattern))
        Bits(1); // dct_type
    // A new quantiser_scale_code, skipped because no coefficient is dequantised here.
    if (type.quant) Bits(5);

    // Vectors per direction, field format and dual prime by motion type and picture structure.
    int32_t vectorCount = 1;
    bool fieldFormat = !framePicture;
    bool dualPrime = false;
    if (mpeg2) {
        if (framePicture) {
            // In frame pictures type 1 means two field vectors, 2 one frame vector and 3 dual
            // prime with one vector.
            vectorCount = motionType == 1 ? 2 : 1;
            fieldFormat = motionType != 2;
        } else {
            // In field pictures the same codes differ: type 2 means two vectors, one for each 16x8
            // half, while 1 and 3 have a single vector.
            vectorCount = motionType == 2 ? 2 : 1;
        }
        dualPrime = motionType == 3;
    }
    // Intra macroblocks of such pictures carry one forward vector although their type has no
    // motion flag. It has a fixed format, so the values derived from motionType are not used for
    // it.
    const bool concealment = mpeg2 && type.intra && values_.concealmentMotionVectors != 0;
    if (type.motionForward || concealment) {
        if (concealment)
            MotionVectors(0, 1, !framePicture, false);
        else
            MotionVectors(0, vectorCount, fieldFormat, dualPrime);
    }
    if (type.motionBackward) MotionVectors(1, vectorCount, fieldFormat, dualPrime);
    if (concealment) Bits(1); // marker_bit

    // Kept in a member, because PrepareRepair later needs to know which blocks were still to come.
    codedBlockPattern_ = 0;
    if (type.intra) {
        // All blocks of an intra macroblock are coded: six blocks give (1 << 6) - 1 = 63.
        codedBlockPattern_ = (1u << blocksPerMacroblock_) - 1;
    } else if (type.pattern) {
        const CodeTable& table = Tables().blockPattern;
        const Code* c = table.Match(reader_->PeekBits(table.MaxLength()));
        // The 9-bit code for pattern 0 is accepted for MPEG-2 and refused for MPEG-1.
        if (c == nullptr || (c->a == 0 && !mpeg2)) Fail("Invalid coded_block_pattern code\n");
        Bits(c->length);
        // Blocks 0-5 from the code (block 0 the most significant bit), then 2 or 6 further bits.
        const int32_t extra = blocksPerMacroblock_ - 6;
        // With eight blocks there are 2 further bits: code value 60 becomes 240, and further bits
        // 01 make it 241, which is binary 11110001 and stands for blocks 0 to 3 and block 7.
        codedBlockPattern_ = static_cast<uint32_t>(c->a) << extra;
        if (extra > 0) codedBlockPattern_ |= Bits(extra);
    }
    // Must be set before the first block is read, since PrepareRepair chooses the substitute codes
    // by it.
    currentIntra_ = type.intra;
    for (int32_t i = 0; i < blocksPerMacroblock_; ++i)
        if (codedBlockPattern_ & (1u << (blocksPerMacroblock_ - 1 - i))) Block(i, type.intra);

    if (values_.pictureCodingType == 4) {
        DebugPrintf("D picture end_of_macroblock bit\n");
        Bits(1);
    }
}

// Steps over the vectors of one direction, `s` being 0 for forward and 1 for backward.
void CMPEGSliceParser::MotionVectors(int32_t s, int32_t vectorCount, bool fieldFormat, bool dualPrime) {
    if (vectorCount == 1) {
        // A single vector is preceded by the field select bit only in field format. Dual prime has
        // one vector in field format too, but no such bit.
        if (values_.mpeg2 && fieldFormat && !dualPrime) Bits(1); // motion_vertical_field_select
        MotionVector(s, dualPrime);
    } else {
        // With two vectors each one has its own select bit, directly in front of it.
        Bits(1);
        MotionVector(s, dualPrime);
        Bits(1);
        MotionVector(s, dualPrime);
    }
}

// Answers the magnitude without the sign, which is enough for the caller: it needs to know only
// whether the code was 0.
int32_t CMPEGSliceParser::MotionCode() {
    const CodeTable& table = Tables().motionCode;
    const Code* c = table.Match(reader_->PeekBits(table.MaxLength()));
    if (c == nullptr) Fail("Invalid motion_vector code\n");
    Bits(c->length);
    // A magnitude of 0 has no sign bit; taking one here would eat the first bit of the next field.
    if (c->a != 0) Bits(1); // sign
    return c->a;
}

// Reads the horizontal component, then the vertical one, each as code, sign, residual and, for
// dual prime, the small differential.
void CMPEGSliceParser::MotionVector(int32_t s, bool dualPrime) {
    for (int32_t t = 0; t < 2; ++t) {
        const int32_t code = MotionCode();
        // MPEG-2 gives each direction and component its own f_code, MPEG-1 one per direction for
        // both components.
        int32_t fCode =
            values_.mpeg2 ? values_.fCode[s][t] : (s == 0 ? values_.forwardFCode : values_.backwardFCode);
        // The residual has f_code - 1 bits. The clamp keeps an f_code of 0 from asking for -1 bits
        // and limits the length to 14.
        const int32_t residualBits = std::clamp(fCode - 1, 0, 14);
        // The residual is absent when the code is 0. With f_code 3 and magnitude 5 the component
        // takes 7 bits of code, 1 of sign and 2 of residual, 10 in all.
        if (residualBits > 0 && code != 0) Bits(residualBits);
        if (dualPrime && Bits(1) == 1) Bits(1); // dmvector: 0, 10 or 11
    }
}

// Reads the size code of a DC difference and then that many bits. Blocks are told apart by index
// alone.
void CMPEGSliceParser::IntraDc(int32_t index) {
    // Luminance blocks come first: four of them in every chroma format.
    const CodeTable& table = index < 4 ? Tables().dcSizeLuma : Tables().dcSizeChroma;
    const Code* c = table.Match(reader_->PeekBits(table.MaxLength()));
    if (c == nullptr) Fail(nullptr); // both size tables are complete: not reached
    Bits(c->length);
    // Stores the bits as they come, neither converted to a signed difference nor added to a
    // predictor. With at most 11 bits the value fits; size 0 leaves the cleared 0 in place.
    if (c->a > 0) blocks_[index][0] = static_cast<int16_t>(Bits(c->a));
}

// The last argument of Coefficients is the index of the coefficient read last: 0 in an intra
// block, whose DC value already occupies place 0, and -1 in a non-intra block, where nothing has
// been read.
void CMPEGSliceParser::Block(int32_t index, bool intra) {
    if (intra) {
        IntraDc(index);
        if (values_.pictureCodingType == 4) return; // D pictures carry DC coefficients only
        Coefficients(index, true, 0);
    } else {
        Coefficients(index, false, -1);
    }
}

// Reads run and level codes up to the end of the block. `i` is the index in scan order, not a row
// and column position. Damage is handled in one place at the end of the loop, so that every kind
// of it passes through PrepareRepair.
void CMPEGSliceParser::Coefficients(int32_t index, bool intra, int32_t i) {
    const bool mpeg2 = values_.mpeg2 != 0;
    const bool tableOne = mpeg2 && intra && values_.intraVlcFormat != 0;
    const CodeTable& table = tableOne ? Tables().coefficientsOne : Tables().coefficientsZero;
    const char* invalidCode = mpeg2 ? (intra ? "invalid Huffman code in Decode_MPEG2_Intra_Block() \n"
                                             : "invalid Huffman code in Decode_MPEG2_Non_Intra_Block()\n")
                                    : (intra ? "invalid Huffman code in Decode_MPEG1_Intra_Block()\n"
                                             : "invalid Huffman code in Decode_MPEG1_Non_Intra_Block()\n");
    const char* outOfBounds = mpeg2 ? (intra ? "DCT coeff index (i) out of bounds (intra2)\n"
                                             : "DCT coeff index (i) out of bounds (inter2)\n")
                                    : (intra ? "DCT coeff index (i) out of bounds (intra)\n"
                                             : "DCT coeff index (i) out of bounds (inter)\n");
    // True only for the first code of a non-intra block, the one place where a leading 1 bit has
    // its special meaning.
    bool first = !intra;
    for (;;) {
        // Taken before any bit of the code is consumed, because a repair has to cut the data
        // exactly in front of the damaged code.
        const uint64_t codeStart = BitPosition();
        int32_t run = 0;
        int32_t level = 0;
        const char* damage = nullptr;
        // In table zero "10" ends the block, but here it has to mean level 1 with sign 0. Going to
        // the table first would end the block at its first coefficient.
        if (first && reader_->PeekBits(1) == 1) {
            Bits(1);
            level = Bits(1) ? -1 : 1;
        } else {
            const Code* c = table.Match(reader_->PeekBits(table.MaxLength()));
            if (c == nullptr) {
                // Nothing is consumed in this case; the reader still stands at codeStart.
                damage = invalidCode;
            } else if (c->a == kSliceEndOfBlock) {
                Bits(c->length);
                return;
            } else if (c->a == kSliceEscape) {
                Bits(c->length);
                run = static_cast<int32_t>(Bits(6));
                if (mpeg2) {
                    // The MPEG-2 escape has a 12-bit two's complement level: 4091 becomes 4091 -
                    // 4096 = -5. The values 0 and 2048 are forbidden, and both have their low 11
                    // bits clear.
                    level = static_cast<int32_t>(Bits(12));
                    if ((level & 0x7FF) == 0) damage = "invalid escape in Decode_MPEG2_Intra_Block()\n";
                    if (level >= 2048) level -= 4096;
                } else {
                    // The MPEG-1 escape has one byte for small levels and a second one after 0 or
                    // 128: 200 gives -56, the bytes 0 and 200 give 200, and the bytes 128 and 50
                    // give 50 - 256 = -206.
                    level = static_cast<int32_t>(Bits(8));
                    if (level == 0)
                        level = static_cast<int32_t>(Bits(8));
                    else if (level == 128)
                        level = static_cast<int32_t>(Bits(8)) - 256;
                    else if (level > 128)
                        level -= 256;
                }
            } else {
                Bits(c->length);
                run = c->a;
                level = Bits(1) ? -c->b : c->b;
            }
        }
        if (damage == nullptr) {
            // A run of 2 skips two zero coefficients, so i moves from 0 to 3. An escape can add up
            // to 64, hence the test before `i` is used as an index.
            i += run + 1;
            if (i > 63) damage = outOfBounds;
        }
        if (damage != nullptr) {
            DebugPrintf("%s", damage);
            // Has to run before Fail, which throws, and before the fault is chosen, which depends
            // on whether a repair could be built.
            PrepareRepair(index, codeStart, first);
            result_.fault = result_.repairLength > 0 ? 1 : -1;
            Fail(nullptr);
        }
        // Reached only with `i` between 0 and 63, since a larger one was caught as damage above.
        blocks_[index][i] = static_cast<int16_t>(level);
        first = false;
    }
}

// Builds bytes that could replace the data from the damaged code on, so that the macroblock ends
// properly: the good bits of the byte in which the code begins, an end for the damaged block, and
// the shortest form of each coded block after it. A repairLength still 0 on return means that no
// repair is offered.
void CMPEGSliceParser::PrepareRepair(int32_t damagedBlock, uint64_t codeBitPosition, bool firstCoefficient) {
    result_.repairLength = 0;
    // Closing this macroblock completes the slice only if it is the last one expected; with more
    // to follow, or an unknown count, the slice would still be too short.
    if (expected_ <= 0 || counted_ + 1 != expected_ || values_.chromaFormat != 1) return;
    if (values_.pictureCodingType == 4) return;
    // Repairs replace whole bytes, so they start at the byte that contains the code. A code at bit
    // 805 gives byteStart 800 and `before` 5.
    const uint64_t byteStart = codeBitPosition / 8 * 8;
    const auto before = static_cast<int32_t>(codeBitPosition - byteStart);
    // The kept byte: the bits of it read so far are the last ones in the history, the rest lie ahead.
    const uint64_t consumed = BitPosition() - byteStart;
    // Beyond 56 bits the first byte could no longer be taken whole from a 64-bit history.
    if (consumed > 56) return;
    uint32_t kept;
    if (consumed >= 8) {
        // The byte has been read completely and more after it. With 13 bits consumed, the 5 newest
        // are shifted out and the 8 before them are the byte.
        kept = static_cast<uint32_t>(history_ >> (consumed - 8)) & 0xFFu;
    } else {
        const auto c = static_cast<int32_t>(consumed);
        // With 5 bits consumed, the low 5 bits of the history become the high bits of the byte and
        // the 3 still unread ones are peeked, so the reader does not move.
        const uint32_t read = c > 0 ? static_cast<uint32_t>(history_ & ((1u << c) - 1)) : 0u;
        kept = (read << (8 - c)) | reader_->PeekBits(8 - c);
    }
    RepairBits bits;
    // Keeps only the bits in front of the damaged code; with `before` 0 the shift by 8 leaves
    // nothing and no bit is appended.
    bits.Put(kept >> (8 - before), before);
    // Ends of blocks: "0110" for intra blocks of table one, "10" otherwise. A non-intra block cannot be
    // empty, so one whose first code is damaged gets the smallest coefficient ("1" and sign "0") first;
    // a later intra block gets a DC size of 0 before its end.
    const bool tableOne = values_.mpeg2 && currentIntra_ && values_.intraVlcFormat;
    const uint32_t endCode = tableOne ? 0x6u : 0x2u;
    const int32_t endLength = tableOne ? 4 : 2;
    if (!currentIntra_ && firstCoefficient) bits.Put(0x2, 2);
    bits.Put(endCode, endLength);
    // Blocks that the pattern marks as not coded have no bits in the stream and must get none here
    // either.
    for (int32_t j = damagedBlock + 1; j < blocksPerMacroblock_; ++j) {
        if (!(codedBlockPattern_ & (1u << (blocksPerMacroblock_ - 1 - j)))) continue;
        if (currentIntra_) {
            if (j < 4)
                bits.Put(0x4, 3); // luminance dct_dc_size 0: "100"
            else
                bits.Put(0x0, 2); // chrominance dct_dc_size 0: "00"
        } else {
            bits.Put(0x2, 2);
        }
        bits.Put(endCode, endLength);
    }
    // The result has room for four bytes. An intra macroblock damaged early can need more: with
    // table one, 7 kept bits and damage in block 0, it takes 7 + 4 + 3 * 7 + 2 * 6 = 44 bits, and
    // no repair is offered.
    if (bits.count > 32) return;
    // Rounds up to whole bytes; 11 bits give 2 bytes, the last 5 bits being zero padding as before
    // a start code.
    result_.repairLength = (bits.count + 7) / 8;
    std::memcpy(result_.repairBytes, bits.bytes, 4);
    result_.repairPosition = byteStart / 8;
    // The original value of the first replaced byte, handed out next to the repair, whose first
    // byte begins with the same `before` bits.
    result_.keptByte = static_cast<uint8_t>(kept);
    result_.keptBytePosition = byteStart / 8;
    result_.keptByteFlag = 1;
}

// Reads n bits and also records them in history_, newest in the lowest place. Everything a slice
// consumes bit by bit must go through here: a direct GetBits call would leave a gap, and
// PrepareRepair would rebuild the kept byte from the wrong bits.
uint32_t CMPEGSliceParser::Bits(int32_t n) {
    const uint32_t v = reader_->GetBits(n);
    history_ = (history_ << n) | v;
    return v;
}
