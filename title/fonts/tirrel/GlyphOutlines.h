// Glyph outlines as the handler builds them (contours of line and cubic segments in 16.16 font units,
// y downwards) and their GlyphOutline bytes: per contour a 16-byte header (length, the word 24, start
// point) and segments of a 16-bit type, a 16-bit point count and the points.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ByteOrder.h"

namespace tirrel {

// A 16.16 point.
struct OutlinePoint {
    int32_t x = 0, y = 0;
    bool operator==(const OutlinePoint&) const = default;
};

inline constexpr int16_t kLineSegment = 1, kCubicSegment = 3;
inline constexpr uint32_t kContourWord = 24; // the header's second word
inline constexpr size_t kContourHeaderSize = 16;

// One for a line; control, control, end for a cubic (held in place: no allocation per segment).
struct OutlineSegment {
    int16_t type = kLineSegment;
    uint8_t count = 0;
    std::array<OutlinePoint, 3> points{};

    static OutlineSegment Line(OutlinePoint end) { return {kLineSegment, 1, {end}}; }
    static OutlineSegment Cubic(OutlinePoint a, OutlinePoint b, OutlinePoint end) {
        return {kCubicSegment, 3, {a, b, end}};
    }
};

struct OutlineContour {
    OutlinePoint start;
    std::vector<OutlineSegment> segments;
    // 16 + (4 + 8 x count) per segment.
    size_t Length() const;
};

using Outline = std::vector<OutlineContour>;

size_t OutlineLength(const Outline& outline);
// Writes the contours back to back into out (OutlineLength bytes); a 16.16 value is stored as its
// 16-bit fraction, then its signed 16-bit integer part.
void WriteOutline(const Outline& outline, uint8_t* out);
// The pieces of that: a 16.16 point, a contour's 16-byte header (its length, the word 24, its start
// point) and one segment; each answers the address after what it wrote. (Inline: every outline point
// goes through them.)
inline uint8_t* WritePoint(uint8_t* out, OutlinePoint point) {
    // The 16-bit fraction, then the signed 16-bit integer part: the value's 32 bits little-endian.
    byteorder::PutLE32(out, static_cast<uint32_t>(point.x));
    byteorder::PutLE32(out + 4, static_cast<uint32_t>(point.y));
    return out + 8;
}

inline uint8_t* WriteContourHeader(uint8_t* out, size_t length, OutlinePoint start) {
    byteorder::PutLE32(out, static_cast<uint32_t>(length));
    byteorder::PutLE32(out + 4, kContourWord);
    return WritePoint(out + 8, start);
}

inline uint8_t* WriteSegment(uint8_t* out, const OutlineSegment& segment) {
    // The 16-bit type, then the 16-bit count.
    byteorder::PutLE32(out, static_cast<uint16_t>(segment.type) | uint32_t{segment.count} << 16);
    out += 4;
    for (size_t i = 0; i < segment.count; ++i) out = WritePoint(out, segment.points[i]);
    return out;
}

// A value already scaled to 16.16 in single precision: 0.5 added away from zero (in single precision),
// truncated; values beyond the 16.16 range (a corrupt face) are clamped rather than converted undefined.
inline int32_t RoundScaled16_16(float scaled) {
    const float rounded = scaled < 0 ? scaled - 0.5f : scaled + 0.5f;
    if (!(rounded > -2147483648.0f)) return INT32_MIN;
    if (!(rounded < 2147483648.0f)) return INT32_MAX;
    return static_cast<int32_t>(rounded);
}

// Rounds a value of font units to 16.16: formed in single precision, scaled by 65536, then as
// RoundScaled16_16. (Inline: every outline point takes it twice.)
inline int32_t RoundTo16_16(double value) {
    return RoundScaled16_16(static_cast<float>(value) * 65536.0f);
}

// RoundTo16_16(value / 65536.0 × unitsPerEm) for a 16.16 em value without the double steps: the product
// is exact in 64 bits, and the scaling by 2^16 commutes with the rounding to single precision, so the
// scaled value is the product in single precision.
inline int32_t EmTo16_16Units(int32_t value, int32_t unitsPerEm) {
    return RoundScaled16_16(static_cast<float>(int64_t{value} * unitsPerEm));
}

// Truncates toward zero; NaN and values beyond 32 bits (from a corrupt face) give INT32_MIN or INT32_MAX.
int32_t TruncToInt32(double value);

// The bounding box of the outline's points in font units: start and line points as they are, cubic
// segments sampled at t = j / 49, j = 1 to 49, from the current point. All zero for an empty outline.
struct OutlineBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
OutlineBox OutlineBounds(const Outline& outline);

} // namespace tirrel
