// DV frames for the filters' tests: a frame of zero bytes whose subcode pack slots are filled from a
// repeating list of packs, with the system bit set for 625/50.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace media::dshow::testing {

using Pack = std::array<uint8_t, 5>;

inline uint8_t ToBcd(int value) {
    return uint8_t(((value / 10) << 4) | (value % 10));
}

inline Pack TimecodePack(int hours, int minutes, int seconds, int frames) {
    return {0x13, ToBcd(frames), ToBcd(seconds), ToBcd(minutes), ToBcd(hours)};
}
inline Pack DatePack(int year, int month, int day) {
    return {0x62, 0xFF, ToBcd(day), ToBcd(month), ToBcd(year % 100)};
}
inline Pack TimePack(int hours, int minutes, int seconds) {
    return {0x63, 0xFF, ToBcd(seconds), ToBcd(minutes), ToBcd(hours)};
}
inline constexpr Pack kNoPack{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The pack slots of a frame in reading order: sequence, subcode block (offset 80, then 160), pack.
inline size_t PackOffset(size_t slot) {
    const size_t sequence = slot / 12, block = (slot / 6) % 2, pack = slot % 6;
    return sequence * 12000 + (block == 0 ? 80 : 160) + 6 + 8 * pack;
}

// A frame whose slot i holds packs[i % size], or only the first `used` slots when used is given.
inline std::vector<uint8_t> Frame(bool pal, const std::vector<Pack>& packs, size_t used = SIZE_MAX) {
    std::vector<uint8_t> frame(pal ? 144000 : 120000, 0);
    frame[3] = pal ? 0x80 : 0x00;
    const size_t slots = pal ? 144 : 120;
    for (size_t slot = 0; slot < slots; ++slot) {
        const Pack& pack = slot < used && !packs.empty() ? packs[slot % packs.size()] : kNoPack;
        for (size_t b = 0; b < 5; ++b) frame[PackOffset(slot) + b] = pack[b];
    }
    return frame;
}

} // namespace media::dshow::testing
