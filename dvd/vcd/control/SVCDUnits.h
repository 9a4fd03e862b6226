// The small unit conversions every part of the (S)VCD build shares: BCD digits, 150-sector segments
// and padding up to whole units.
#pragma once

#include <cstdint>

#include "dvd/ifo/BitEngine.h"

// MPEG tracks a disc can hold: track 1 is the data track, the track number is two BCD digits.
inline constexpr uint32_t kSVCDMaxMpegTracks = 98;
// Code of what a disc of the project's kind cannot carry (domain 'DVer'); the message names the cause.
inline constexpr int32_t kSVCDSourceRefused = -50003;

// Sector addresses a disc time can name: 00:00:00 to 99:59:74 at 75 sectors a second. The formatter's
// sector total counts from address 0 (the 150 sectors before track 1 included), so a volume whose
// total is at most this has every address, and every minutes byte, within two BCD digits.
inline constexpr uint32_t kSVCDAddressableSectors = 100 * 60 * 75;

// v as two BCD digits, (v div 10) x 16 + (v mod 10); a value above 99 (the minutes of an address past
// 99:59:74, a track number past 99) raises KV_X 'DVer' -1 naming it (ToTwoDigitBCD).
inline uint8_t SVCDToBCD(uint32_t value) {
    return ToTwoDigitBCD(value, "A disc time's minutes or a track number");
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
