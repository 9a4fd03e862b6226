// Reads bit fields out of any byte stream through a 64 KB window (for the media header parsers).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

class rt_stream;

// Bits are taken from the byte at the window index, most significant first. The bit count says
// how many bits of that byte are still unread: 8 means untouched, 0 means used up, so reading
// continues with the next byte. A new reader starts with the count 0, so its first bits come
// from the second byte at the source's read position, unless it is made with Start::kFirstByte
// (count 8: reading begins at that byte itself); Seek keeps the count it finds.
//
// The window is refilled from the source (with ReadAt, never moving the source's positions)
// whenever the index passes 65,532, keeping the bytes not yet consumed. Load failures are kept
// as the last load result; bits beyond the loaded data are whatever the window holds, but
// reading never leaves the window's memory, whatever the stream's length.
class StreamBitReader {
public:
    static constexpr int32_t kWindowBytes = 65536;

    // Loads the first window at the source's read position, at most up to the end the source
    // reports (GetReadRemaining). The source is not owned. Throws KV_X 'KVer' 1 when the window
    // cannot be allocated. A null source gives a reader over nothing (load result -1).
    explicit StreamBitReader(rt_stream* source);
    // Where the first bits come from: the byte after the read position (the reader's long-standing
    // start, which its callers rely on) or the byte at the read position itself (bit count 8).
    enum class Start { kSecondByte, kFirstByte };
    StreamBitReader(rt_stream* source, Start start);
    StreamBitReader(const StreamBitReader&) = delete;
    StreamBitReader& operator=(const StreamBitReader&) = delete;
    ~StreamBitReader();

    // The next n bits (1..32) as a number, without consuming them; n = 0 gives 0 and n beyond 32
    // counts as 32. Callers keep n within the bit count + 24: beyond that the bits come from
    // further bytes of the window, or are 0 past its end.
    uint32_t PeekBits(int32_t n) const;
    // As PeekBits, with the four bytes at the index taken in little-endian order.
    uint32_t PeekBitsLE(int32_t n) const;
    // PeekBits, then consumes the n bits. Inline for the common case (1..32 bits that leave the
    // index at or below the refill point); the rest goes to the out-of-line path.
    uint32_t GetBits(int32_t n);
    uint32_t GetBitsLE(int32_t n);
    // Unless the bit count is 8: moves to the next byte and sets the count to 8.
    void AlignToByte();
    // Reloads the window at stream position pos; the bit count stays as it is.
    void Seek(int64_t pos);

    // Stream position of the byte at the index.
    int64_t GetPosition() const noexcept { return position_; }
    int32_t GetBitsLeft() const noexcept { return bitsLeft_; }
    // Where the source's data ends, as far as the reader knows.
    int64_t GetEndPosition() const noexcept { return endPosition_; }
    // Result of the last window load.
    int32_t GetLoadResult() const noexcept { return loadResult_; }

private:
    // The index past which the window is refilled: four bytes from the index are always loaded.
    static constexpr int32_t kRefillIndex = kWindowBytes - 4;

    // GetBits for every case: clamps n, refills, saturates the position.
    uint32_t GetBitsSlow(int32_t n);
    // Consumes n bits counted in bitsLeft_, advancing over used-up bytes.
    void Advance(int32_t n);
    void Refill();

    rt_stream* source_;
    // kWindowBytes plus a zeroed margin, so that the five bytes a peek looks at always lie in it.
    std::unique_ptr<uint8_t[]> window_;
    int32_t index_ = 0;
    int64_t position_ = 0;
    int64_t endPosition_ = 0;
    int64_t fillPosition_ = 0;
    int32_t loadResult_ = 0;
    int32_t bitsLeft_ = 0;
};

inline uint32_t StreamBitReader::GetBits(int32_t n) {
    if (static_cast<uint32_t>(n - 1) < 32u) {
        // The eight bytes from the index (the window's zeroed margin covers those past its end) as a
        // big-endian word; its top 40 bits are the five bytes a peek looks at.
        uint64_t word;
        std::memcpy(&word, window_.get() + index_, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        // bitsLeft_ is 0..8, so the shift is 24..63.
        const auto v = static_cast<uint32_t>(word >> (bitsLeft_ - n + 56)) & (0xFFFFFFFFu >> (32 - n));
        const int32_t left = bitsLeft_ - n;
        if (left >= 0) {
            bitsLeft_ = left;
            return v;
        }
        const int32_t advance = 1 - left / 8;
        int64_t position;
        if (index_ + advance <= kRefillIndex && !__builtin_add_overflow(position_, advance, &position)) {
            index_ += advance;
            position_ = position;
            bitsLeft_ = left + 8 * advance;
            return v;
        }
    }
    return GetBitsSlow(n);
}
