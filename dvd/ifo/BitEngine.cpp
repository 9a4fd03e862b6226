// The bit engine, the field binder, the table-size functions and the record stream helpers.
#include "dvd/ifo/BitEngine.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Entry w is 2^w - 1: the mask of a field of w bits.
constexpr uint32_t kBitEngineMask32[33] = {
    0x00000000u, 0x00000001u, 0x00000003u, 0x00000007u, 0x0000000Fu, 0x0000001Fu, 0x0000003Fu,
    0x0000007Fu, 0x000000FFu, 0x000001FFu, 0x000003FFu, 0x000007FFu, 0x00000FFFu, 0x00001FFFu,
    0x00003FFFu, 0x00007FFFu, 0x0000FFFFu, 0x0001FFFFu, 0x0003FFFFu, 0x0007FFFFu, 0x000FFFFFu,
    0x001FFFFFu, 0x003FFFFFu, 0x007FFFFFu, 0x00FFFFFFu, 0x01FFFFFFu, 0x03FFFFFFu, 0x07FFFFFFu,
    0x0FFFFFFFu, 0x1FFFFFFFu, 0x3FFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu};

constexpr auto MakeBitEngineMask64() {
    struct Table {
        uint64_t mask[65];
    } table{};
    for (int w = 1; w < 64; ++w) table.mask[w] = (uint64_t{1} << w) - 1;
    table.mask[64] = ~uint64_t{0};
    return table;
}
constexpr auto kBitEngineMask64 = MakeBitEngineMask64();

// The bytes a field touches (c bits counted from the most significant bit of p[0]) as a big-endian word;
// bytes past the field are neither read nor written, their positions in the word are 0.
inline uint32_t LoadTouched32(const uint8_t* p, uint32_t c) {
    uint32_t word = 0;
    switch ((c + 7) >> 3) {
    case 4:
        word |= uint32_t{p[3]};
        [[fallthrough]];
    case 3:
        word |= uint32_t{p[2]} << 8;
        [[fallthrough]];
    case 2:
        word |= uint32_t{p[1]} << 16;
        [[fallthrough]];
    case 1:
        word |= uint32_t{p[0]} << 24;
        [[fallthrough]];
    default:
        break;
    }
    return word;
}

inline void StoreTouched32(uint8_t* p, uint32_t c, uint32_t word) {
    switch ((c + 7) >> 3) {
    case 4:
        p[3] = static_cast<uint8_t>(word);
        [[fallthrough]];
    case 3:
        p[2] = static_cast<uint8_t>(word >> 8);
        [[fallthrough]];
    case 2:
        p[1] = static_cast<uint8_t>(word >> 16);
        [[fallthrough]];
    case 1:
        p[0] = static_cast<uint8_t>(word >> 24);
        [[fallthrough]];
    default:
        break;
    }
}

inline uint64_t LoadTouched64(const uint8_t* p, uint32_t c) {
    uint64_t word = 0;
    switch ((c + 7) >> 3) {
    case 8:
        word |= uint64_t{p[7]};
        [[fallthrough]];
    case 7:
        word |= uint64_t{p[6]} << 8;
        [[fallthrough]];
    case 6:
        word |= uint64_t{p[5]} << 16;
        [[fallthrough]];
    case 5:
        word |= uint64_t{p[4]} << 24;
        [[fallthrough]];
    case 4:
        word |= uint64_t{p[3]} << 32;
        [[fallthrough]];
    case 3:
        word |= uint64_t{p[2]} << 40;
        [[fallthrough]];
    case 2:
        word |= uint64_t{p[1]} << 48;
        [[fallthrough]];
    case 1:
        word |= uint64_t{p[0]} << 56;
        [[fallthrough]];
    default:
        break;
    }
    return word;
}

inline void StoreTouched64(uint8_t* p, uint32_t c, uint64_t word) {
    switch ((c + 7) >> 3) {
    case 8:
        p[7] = static_cast<uint8_t>(word);
        [[fallthrough]];
    case 7:
        p[6] = static_cast<uint8_t>(word >> 8);
        [[fallthrough]];
    case 6:
        p[5] = static_cast<uint8_t>(word >> 16);
        [[fallthrough]];
    case 5:
        p[4] = static_cast<uint8_t>(word >> 24);
        [[fallthrough]];
    case 4:
        p[3] = static_cast<uint8_t>(word >> 32);
        [[fallthrough]];
    case 3:
        p[2] = static_cast<uint8_t>(word >> 40);
        [[fallthrough]];
    case 2:
        p[1] = static_cast<uint8_t>(word >> 48);
        [[fallthrough]];
    case 1:
        p[0] = static_cast<uint8_t>(word >> 56);
        [[fallthrough]];
    default:
        break;
    }
}

// Rejects a null buffer and a field that reaches past the window of `bits` bits; returns the number of
// bits touched from the field's first byte.
inline uint32_t CheckedSpan(const void* buffer, uint32_t bitOffset, uint32_t width, uint32_t bits,
                            const char* noBuffer, const char* tooWide) {
    if (buffer == nullptr) throw std::range_error(noBuffer);
    const uint32_t c = (bitOffset & 7u) + width;
    if (width > bits || c > bits) throw std::range_error(tooWide);
    return c;
}

} // namespace

uint32_t BitEngineGet32(const uint8_t* buffer, uint32_t bitOffset, uint32_t width, bool bigEndian) {
    const uint32_t c = CheckedSpan(buffer, bitOffset, width, 32, "BitEngineGet32:  Buffer not set",
                                   "BitEngineGet32:  Field exceeds the word");
    if (width == 0) return 0;
    const uint32_t word = LoadTouched32(buffer + (bitOffset >> 3), c);
    if (bigEndian || width < 9) return (word >> (32 - c)) & kBitEngineMask32[width];
    return __builtin_bswap32(word << (bitOffset & 7u)) & kBitEngineMask32[width];
}

void BitEngineSet32(uint8_t* buffer, uint32_t bitOffset, uint32_t width, uint32_t value, bool bigEndian) {
    const uint32_t c = CheckedSpan(buffer, bitOffset, width, 32, "BitEngineSet32:  Buffer not set",
                                   "BitEngineSet32:  Field exceeds the word");
    if (width == 0) return;
    const uint32_t mask = kBitEngineMask32[width];
    // Reversed so that the big-endian placement below stores the bytes in little-endian order.
    if (!bigEndian && width > 8) value = __builtin_bswap32((value & mask) << (32 - width));
    uint8_t* p = buffer + (bitOffset >> 3);
    const uint32_t shift = 32 - c;
    uint32_t word = LoadTouched32(p, c);
    word = (word & ~(mask << shift)) | ((value & mask) << shift);
    StoreTouched32(p, c, word);
}

uint64_t BitEngineGet64(const uint8_t* buffer, uint32_t bitOffset, uint32_t width, bool bigEndian) {
    const uint32_t c = CheckedSpan(buffer, bitOffset, width, 64, "BitEngineGet64:  Buffer not set",
                                   "BitEngineGet64:  Field exceeds the word");
    if (width == 0) return 0;
    const uint64_t word = LoadTouched64(buffer + (bitOffset >> 3), c);
    if (bigEndian || width < 9) return (word >> (64 - c)) & kBitEngineMask64.mask[width];
    return __builtin_bswap64(word << (bitOffset & 7u)) & kBitEngineMask64.mask[width];
}

void BitEngineSet64(uint8_t* buffer, uint32_t bitOffset, uint32_t width, uint32_t low, uint32_t high,
                    bool bigEndian) {
    const uint32_t c = CheckedSpan(buffer, bitOffset, width, 64, "BitEngineSet64:  Buffer not set",
                                   "BitEngineSet64:  Field exceeds the word");
    if (width == 0) return;
    const uint64_t mask = kBitEngineMask64.mask[width];
    uint64_t value = (uint64_t{high} << 32) | low;
    if (!bigEndian && width > 8) value = __builtin_bswap64((value & mask) << (64 - width));
    uint8_t* p = buffer + (bitOffset >> 3);
    const uint32_t shift = 64 - c;
    uint64_t word = LoadTouched64(p, c);
    word = (word & ~(mask << shift)) | ((value & mask) << shift);
    StoreTouched64(p, c, word);
}

void BSPAtom::Attach(uint8_t*& byteCursor, uint32_t& bitCursor, int width) {
    ptr_ = byteCursor;
    bitOffset_ = bitCursor;
    width_ = static_cast<int16_t>(width);
    BSPSkip(byteCursor, bitCursor, width);
}

uint64_t BSPAtom::Get64() const {
    return BitEngineGet64(ptr_, bitOffset_, static_cast<uint32_t>(width_), true);
}

void BSPAtom::Set64(uint64_t value) {
    BitEngineSet64(ptr_, bitOffset_, static_cast<uint32_t>(width_), static_cast<uint32_t>(value),
                   static_cast<uint32_t>(value >> 32), true);
}

uint8_t ToTwoDigitBCD(uint32_t value, const char* what) {
    if (value > 99)
        throw KV_X(kDomainDVD, -1,
                   std::string(what) + " of " + std::to_string(value) +
                       " has no two-digit BCD form (at most 99)");
    return static_cast<uint8_t>(value / 10 * 16 + value % 10);
}

uint32_t BSPAtom::GetBCD() const {
    const uint32_t raw = Get();
    return raw % 16 + (raw / 16) % 16 * 10;
}

void BSPAtom::SetBCD(uint32_t value) {
    Set(value / 10 * 16 + value % 10);
}

uint32_t BSPAtom::GetBCD6() const {
    const uint32_t raw = Get();
    return raw % 16 + (raw / 16) % 4 * 10;
}

void BSPAtom::SetBCD6(uint32_t value) {
    Set(value / 10 % 4 * 16 + value % 10);
}

void BSPSkip(uint8_t*& byteCursor, uint32_t& bitCursor, int n) {
    bitCursor += static_cast<uint32_t>(n);
    byteCursor += bitCursor >> 3;
    bitCursor &= 7u;
}

uint32_t TableCountFromEnd12(uint32_t end) {
    return end < 7 ? 0 : (end - 7) / 12;
}
uint32_t TableEndFromCount12(uint32_t count) {
    return 12 * count + 7;
}
uint32_t TableCountFromEnd4(uint32_t end) {
    return end < 3 ? 0 : (end - 3) / 4;
}
uint32_t TableEndFromCount4(uint32_t count) {
    return 4 * count + 3;
}

uint32_t TextSizeFromEnd(uint32_t end, uint32_t pointers) {
    const uint64_t fixed = 4 * uint64_t{pointers} + 207;
    return end < fixed ? 0 : static_cast<uint32_t>(end - fixed);
}

uint32_t TextEndFromSize(uint32_t textBytes, uint32_t pointers) {
    return textBytes + 4 * pointers + 207;
}

void BSPWriteBytes(std::ostream& stream, const uint8_t* bytes, std::size_t n) {
    if (n != 0) stream.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

void BSPPadStream(std::ostream& stream, uint32_t n) {
    if (n == 0) return;
    const std::streamoff position = stream.tellp();
    if (position < 0) return;
    const uint32_t rest = static_cast<uint32_t>(position % n);
    if (rest == 0) return;
    static const char kZeros[2048] = {};
    for (uint32_t left = n - rest; left != 0 && stream;) {
        const uint32_t chunk = std::min<uint32_t>(left, sizeof kZeros);
        stream.write(kZeros, chunk);
        left -= chunk;
    }
}
