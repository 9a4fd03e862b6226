// Variable-length code tables of the MPEG video decoder, as lookups indexed by the next bits of the
// stream, with the scan orders and the non-linear quantiser scale.
#pragma once

#include <cstdint>

// One lookup entry: the decoded value and the code's length in bits (0: no code starts with these bits).
struct DecodeVlcEntry {
    int16_t value;
    uint8_t length;
};

// A lookup over `bits` bits: index it with the next `bits` bits of the stream, most significant first.
struct DecodeVlcTable {
    const DecodeVlcEntry* entries;
    int32_t bits;
};

// Values of the macroblock_type tables: the flags below or'ed together.
inline constexpr int16_t kMbQuant = 1;
inline constexpr int16_t kMbForward = 2;
inline constexpr int16_t kMbBackward = 4;
inline constexpr int16_t kMbPattern = 8;
inline constexpr int16_t kMbIntra = 16;

// Special values of the macroblock_address_increment table.
inline constexpr int16_t kMbaEscape = 34;   // adds 33 to the increment that follows
inline constexpr int16_t kMbaStuffing = 35; // MPEG-1 stuffing, ignored

// Coefficient values: run in the high byte, level in the low byte; end of block and escape.
inline constexpr int16_t kCoefEndOfBlock = -1;
inline constexpr int16_t kCoefEscape = -2;

// macroblock_address_increment (11 bits).
const DecodeVlcTable& MbaIncrementTable();
// macroblock_type of I, P, B and D pictures (picture_coding_type 1..4; 6 bits).
const DecodeVlcTable& MacroblockTypeTable(int32_t pictureCodingType);
// coded_block_pattern (9 bits), values 0..63.
const DecodeVlcTable& CodedBlockPatternTable();
// motion_code without its sign bit (10 bits), values 0..16.
const DecodeVlcTable& MotionCodeTable();
// dct_dc_size_luminance and dct_dc_size_chrominance (10 bits).
const DecodeVlcTable& DcSizeTable(bool luma);
// DCT coefficients, table zero or table one, without the sign bit (16 bits); run 0 level 1 as "11" in
// table zero: the first coefficient of a non-intra block ("1") is handled by the block decoder.
const DecodeVlcTable& CoefficientTable(bool tableOne);

// Raster position of each scan position: 0 zigzag, 1 alternate.
extern const uint8_t* const kDecodeScan[2];
// quantiser_scale of each quantiser_scale_code for q_scale_type 1.
extern const uint8_t kNonLinearQuantiserScale[32];
