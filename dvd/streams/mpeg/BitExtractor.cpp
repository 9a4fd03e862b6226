// Bit-field reader and the shared numeric helpers of the MPEG parsers.
#include "dvd/streams/mpeg/BitExtractor.h"

#include <algorithm>

// Serves MPEG header fields a few bits at a time and supplies the arithmetic the parsers share.
// The reader keeps one byte loaded and refills it as soon as it runs empty, so unread_ is 0 only
// when no data is left. PeekBits and CopyBits are built on GetBits, and ReadTimeStamp draws its
// fields from the same reader.
BitExtractor::BitExtractor(const uint8_t* first, const uint8_t* last) noexcept
    : next_(first), end_(first), unread_(0), current_(0) {
    if (first != nullptr && first < last) {
        current_ = *first;
        next_ = first + 1;
        end_ = last;
        unread_ = 8;
    }
}

uint32_t BitExtractor::GetBits(uint32_t n) {
    n = std::min<uint32_t>(n, 32);
    if (n == 0) return 0;
    // Checked before the loop: with no bits left, take would stay 0 and the loop would not end.
    if (n > Available()) throw no_more_bits_error();
    uint64_t value = 0;
    while (n > 0) {
        const uint32_t take = std::min(n, unread_);
        // 12 bits from AB CD: the first pass gives 0xAB, the second shifts it by 4 and adds 0xC,
        // giving 0xABC, with current_ left at 0xD0.
        value = (value << take) | uint32_t(current_ >> (8 - take));
        current_ = uint8_t(uint32_t(current_) << take);
        unread_ -= take;
        n -= take;
        if (unread_ == 0 && next_ < end_) {
            current_ = *next_++;
            unread_ = 8;
        }
    }
    return uint32_t(value);
}

uint32_t BitExtractor::PeekBits(uint32_t n) const {
    BitExtractor copy(*this);
    return copy.GetBits(n);
}

void BitExtractor::CopyBits(uint64_t n, uint8_t* out) {
    if (n == 0) return;
    // Checked for the whole count, so a failing call has written nothing to out.
    if (n > Available()) throw no_more_bits_error();
    // Whole bytes first, then the left-aligned rest.
    for (; n >= 8; n -= 8) *out++ = uint8_t(GetBits(8));
    if (n > 0) *out = uint8_t(GetBits(uint32_t(n)) << (8 - n));
}

uint16_t GetBigEndian16(const uint8_t*& cursor) noexcept {
    const uint16_t value = uint16_t(uint16_t(cursor[0]) << 8 | cursor[1]);
    cursor += 2;
    return value;
}

uint32_t GetBigEndian32(const uint8_t*& cursor) noexcept {
    const uint32_t value = uint32_t(cursor[0]) << 24 | uint32_t(cursor[1]) << 16 | uint32_t(cursor[2]) << 8 |
                           uint32_t(cursor[3]);
    cursor += 4;
    return value;
}

uint64_t ReadTimeStamp(BitExtractor& bits) {
    // The reads below add up to 40 bits; testing them together keeps a short stamp from moving the
    // reader.
    if (bits.Available() < 40) throw BitExtractor::no_more_bits_error();
    bits.GetBits(4);
    const uint64_t high = bits.GetBits(3);
    bits.GetBits(1);
    const uint64_t middle = bits.GetBits(15);
    bits.GetBits(1);
    const uint64_t low = bits.GetBits(15);
    bits.GetBits(1);
    return high << 30 | middle << 15 | low;
}

int64_t FloorToMultiple64(int64_t a, int64_t b) {
    if (b <= 0) throw std::invalid_argument("FloorToMultiple64: the step must be positive");
    // Truncating division rounds toward zero; for a negative a with a remainder, one step further down.
    const int64_t remainder = a % b;
    // For a = -7 and b = 5 the remainder is -2, so this gives -5 and the next step takes it down
    // to -10.
    int64_t result = a - remainder;
    if (remainder < 0 && __builtin_sub_overflow(result, b, &result))
        throw std::out_of_range("FloorToMultiple64: no multiple in range");
    return result;
}
