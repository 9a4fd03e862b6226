// What every pixel operation of the image renderer shares: format codes, status codes, the byte
// product and the rewrite of bottom-up pictures.
#pragma once

#include <cstdint>

namespace nostrel {

// Four-character codes; stored little-endian their bytes spell the code in memory order.
inline constexpr uint32_t kFormatBgra = 0x61726762; // 'bgra': B, G, R, A, straight alpha
inline constexpr uint32_t kFormatVuya = 0x61797576; // 'vuya': V, U, Y (black 16), A
inline constexpr uint32_t kFormatYuy2 = 0x32797579; // 'yuy2': two bytes a pixel, Y0 U Y1 V
inline constexpr uint32_t kFormatArgb = 0x62677261; // 'argb': only copied, resized or handed on

// Codes of the outside scaler and DV codec.
inline constexpr uint32_t kCodeBgra = 0x41524742; // 'BGRA'
inline constexpr uint32_t kCodeVuya = 0x41595556; // 'VUYA'
inline constexpr uint32_t kCodeYuyv = 0x56595559; // 'YUYV'

// The outside scaler's and codec's code of a format: 'yuy2' → 'YUYV', 'vuya' → 'VUYA', any other
// ('argb' included) 'BGRA'.
inline uint32_t OutsideCode(uint32_t format) {
    if (format == kFormatYuy2) return kCodeYuyv;
    if (format == kFormatVuya) return kCodeVuya;
    return kCodeBgra;
}

// Status codes, numbered as the performance library numbers its own.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kReservedNotZero = -5;
// The same number, the performance library's "bad argument": a coordinate no picture can be drawn at.
inline constexpr int32_t kBadArgument = -5;
inline constexpr int32_t kNullPointer = -8;
inline constexpr int32_t kUnsupportedFormat = -12;
inline constexpr int32_t kZeroRowBytes = -14;

// x × y / 255 rounded to nearest, for two bytes.
inline uint32_t Mul255(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// A picture whose row bytes are negative (rows running upward in memory) is rewritten to start at
// its lowest row with positive row bytes, so that work always runs upward through memory. A height
// below 1 leaves the picture as it is (no row is touched then).
template <typename Byte> inline void NormaliseRows(Byte*& pixels, int32_t& rowBytes, int32_t height) {
    if (rowBytes >= 0 || height < 1) {
        if (rowBytes < 0) rowBytes = -rowBytes;
        return;
    }
    pixels += int64_t{height - 1} * rowBytes;
    rowBytes = -rowBytes;
}

// The row bytes that the library's own loops step by: rounded down to a multiple of 4.
inline int64_t LoopRowBytes(int32_t rowBytes) {
    return rowBytes & ~int32_t{3};
}

} // namespace nostrel
