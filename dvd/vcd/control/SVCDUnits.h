// The small unit conversions every part of the (S)VCD build shares: BCD digits, 150-sector segments
// and padding up to whole units.
#pragma once

#include <cstdint>

// MPEG tracks a disc can hold: track 1 is the data track, the track number is two BCD digits.
inline constexpr uint32_t kSVCDMaxMpegTracks = 98;
// Code of what a disc of the project's kind cannot carry (domain 'DVer'); the message names the cause.
inline constexpr int32_t kSVCDSourceRefused = -50003;

// v as two BCD digits: (v div 10) x 16 + (v mod 10), kept to 8 bits; values above 99 are not checked.
constexpr uint8_t SVCDToBCD(uint32_t value) {
    return static_cast<uint8_t>((value / 10) * 16 + value % 10);
}

// Segments of 150 sectors that hold `sectors` (a segment play item takes whole segments).
constexpr uint32_t SVCDSegmentUnits(uint64_t sectors) {
    return static_cast<uint32_t>((sectors + 149) / 150);
}

// Bytes that fill `bytes` up to a whole number of `unit`-byte units (0 when it already is one).
constexpr uint32_t SVCDPaddingTo(uint64_t bytes, uint32_t unit) {
    const auto rest = static_cast<uint32_t>(bytes % unit);
    return rest == 0 ? 0 : unit - rest;
}
