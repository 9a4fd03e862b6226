// Code tables of the still encoder: the default intra quantiser matrix, the zigzag scan, and the
// variable-length codes of intra DC sizes, I-picture macroblock types and DCT coefficients.
#pragma once

#include <cstdint>

// The default intra quantiser matrix in raster order (row by row).
extern const uint8_t kDefaultIntraMatrix[64];
// Zigzag scan: the raster position of the coefficient at each scan position.
extern const uint8_t kZigzagScan[64];

// A variable-length code: `length` bits, the value in the low bits.
struct StillVlc {
    uint16_t code;
    uint8_t length;
};

// dct_dc_size_luminance and dct_dc_size_chrominance codes for sizes 0..11.
extern const StillVlc kDcSizeLuma[12];
extern const StillVlc kDcSizeChroma[12];

// macroblock_type of an I picture: intra, and intra with a quantiser scale.
inline constexpr StillVlc kMacroblockIntra{1, 1};
inline constexpr StillVlc kMacroblockIntraQuant{1, 2};
// macroblock_address_increment of 1.
inline constexpr StillVlc kAddressIncrementOne{1, 1};

// One (run, level) entry of the DCT coefficient table zero; the code excludes the sign bit.
struct StillCoefficientVlc {
    uint8_t run;
    uint8_t level;
    uint16_t code;
    uint8_t length;
};
// Every (run, level) pair with a code of its own, for coefficients after the first of a block
// (run 0 level 1 is "11"); in table order.
extern const StillCoefficientVlc kCoefficientTable[111];
inline constexpr StillVlc kEndOfBlock{2, 2}; // "10"
inline constexpr StillVlc kEscape{1, 6};     // "000001"

// The code of (run, |level|), or null when the pair has none (it is then escape-coded).
const StillCoefficientVlc* FindCoefficientVlc(int32_t run, int32_t absLevel);
