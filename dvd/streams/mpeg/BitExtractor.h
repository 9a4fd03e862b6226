// Bit-field reading over captured MPEG headers, and the numeric helpers the MPEG parsers share: big-endian
// readers, the 33-bit MPEG time stamp and rounding down to a multiple.
#pragma once

#include <cstdint>
#include <stdexcept>

// Reads bit fields, most significant bit first, from a byte range it does not own. An empty range gives an
// extractor with no bits: every read of one bit or more throws no_more_bits_error.
class BitExtractor {
public:
    // Thrown when a read asks for more bits than are left; the extractor has then not moved.
    class no_more_bits_error : public std::runtime_error {
    public:
        no_more_bits_error() : std::runtime_error("BitExtractor : insufficient data.") {}
    };

    // The bytes [first, last); first == last (or a reversed range) gives no bits.
    BitExtractor(const uint8_t* first, const uint8_t* last) noexcept;

    // Bits left to read.
    uint64_t Available() const noexcept { return unread_ + 8 * uint64_t(end_ - next_); }
    // Copies the next n bits into consecutive bytes at out, the first bit in the most significant bit of
    // the first byte, a last partial byte left-aligned (its low bits 0). n = 0 copies nothing.
    void CopyBits(uint64_t n, uint8_t* out);
    // The next n bits (n is cut to 32) as a number whose most significant bit was read first; 0 bits
    // give 0.
    uint32_t GetBits(uint32_t n);
    // GetBits without moving.
    uint32_t PeekBits(uint32_t n) const;

private:
    const uint8_t* next_;
    const uint8_t* end_;
    uint32_t unread_;
    // The current byte shifted so that its unread bits are the high bits.
    uint8_t current_;
};

// Reads a big-endian 16- or 32-bit value at the cursor and moves the cursor past it. The caller makes
// sure that 2 (4) bytes are there.
uint16_t GetBigEndian16(const uint8_t*& cursor) noexcept;
uint32_t GetBigEndian32(const uint8_t*& cursor) noexcept;

// Reads an MPEG time stamp as pack and PES headers code it: 4 prefix bits (ignored), bits 32-30, marker,
// bits 29-15, marker, bits 14-0, marker; the markers are not checked. Answers the 33-bit value in 90 kHz
// units. Throws BitExtractor::no_more_bits_error when fewer than 40 bits are left.
uint64_t ReadTimeStamp(BitExtractor& bits);
// The same time stamp from the 5 bytes at p, which the caller makes sure are there: headers whose stamp
// starts on a byte boundary read it without a bit reader.
inline uint64_t TimeStampAt(const uint8_t* p) noexcept {
    return uint64_t(p[0] >> 1 & 7) << 30 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 |
           uint64_t(p[3]) << 7 | uint64_t(p[4] >> 1);
}

// The largest multiple of b that is not greater than a, also for negative a. b must be positive
// (std::invalid_argument otherwise); std::out_of_range when that multiple is below the 64-bit range.
int64_t FloorToMultiple64(int64_t a, int64_t b);
