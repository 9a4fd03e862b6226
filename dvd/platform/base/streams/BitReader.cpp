// The windowed bit reader over a byte stream.
#include "dvd/platform/base/streams/BitReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Zeroed bytes after the window: a peek reads the byte at the index and four more.
constexpr int32_t kMargin = 8;

// Entry k is 2^k - 1.
constexpr uint32_t kMasks[33] = {0x00000000u, 0x00000001u, 0x00000003u, 0x00000007u, 0x0000000Fu, 0x0000001Fu,
                                 0x0000003Fu, 0x0000007Fu, 0x000000FFu, 0x000001FFu, 0x000003FFu, 0x000007FFu,
                                 0x00000FFFu, 0x00001FFFu, 0x00003FFFu, 0x00007FFFu, 0x0000FFFFu, 0x0001FFFFu,
                                 0x0003FFFFu, 0x0007FFFFu, 0x000FFFFFu, 0x001FFFFFu, 0x003FFFFFu, 0x007FFFFFu,
                                 0x00FFFFFFu, 0x01FFFFFFu, 0x03FFFFFFu, 0x07FFFFFFu, 0x0FFFFFFFu, 0x1FFFFFFFu,
                                 0x3FFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu};

int32_t ClampBits(int32_t n) {
    return std::clamp(n, 0, 32);
}

// Positions stop at the ends of the 64-bit range: a reader moved to the largest offset stays there.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// Bytes from from up to to, 0 when to is not beyond from; never overflows.
int64_t RoomBetween(int64_t from, int64_t to) {
    if (to <= from) return 0;
    int64_t room;
    if (__builtin_sub_overflow(to, from, &room)) return std::numeric_limits<int64_t>::max();
    return room;
}

} // namespace

StreamBitReader::StreamBitReader(rt_stream* source) : source_(source) {
    window_.reset(new (std::nothrow) uint8_t[kWindowBytes + kMargin]());
    if (!window_) ThrowKVErr(kErrOutOfMemory);
    if (source_ == nullptr) {
        loadResult_ = kStreamFailed;
        return;
    }
    position_ = source_->GetReadPos();
    fillPosition_ = position_;
    const int64_t remaining = std::max<int64_t>(0, source_->GetReadRemaining());
    endPosition_ = SaturatingAdd(position_, remaining);
    const auto want = static_cast<uint32_t>(std::min<int64_t>(kWindowBytes, remaining));
    uint32_t got = 0;
    loadResult_ = want > 0 ? source_->ReadAt(fillPosition_, window_.get(), want, &got) : kStreamOK;
    // Only a complete load moves the fill position.
    if (got == want) fillPosition_ = SaturatingAdd(fillPosition_, got);
}

StreamBitReader::StreamBitReader(rt_stream* source, Start start) : StreamBitReader(source) {
    if (start == Start::kFirstByte) bitsLeft_ = 8;
}

StreamBitReader::~StreamBitReader() = default;

uint32_t StreamBitReader::PeekBits(int32_t n) const {
    n = ClampBits(n);
    if (n == 0) return 0;
    const uint8_t* p = window_.get() + index_;
    // Four bytes as a big-endian word, one more byte below it for callers past the contract.
    const uint64_t word = (uint64_t{p[0]} << 32) | (uint64_t{p[1]} << 24) | (uint64_t{p[2]} << 16) |
                          (uint64_t{p[3]} << 8) | uint64_t{p[4]};
    const int32_t shift = bitsLeft_ - n + 32;
    return static_cast<uint32_t>(word >> shift) & kMasks[n];
}

uint32_t StreamBitReader::PeekBitsLE(int32_t n) const {
    n = ClampBits(n);
    if (n == 0) return 0;
    const uint8_t* p = window_.get() + index_;
    const uint64_t word =
        uint64_t{p[0]} | (uint64_t{p[1]} << 8) | (uint64_t{p[2]} << 16) | (uint64_t{p[3]} << 24);
    const int32_t shift = bitsLeft_ - n + 24;
    const uint64_t bits = shift >= 0 ? word >> shift : word << -shift;
    return static_cast<uint32_t>(bits) & kMasks[n];
}

void StreamBitReader::Advance(int32_t n) {
    bitsLeft_ -= n;
    if (bitsLeft_ < 0) {
        const int32_t advance = 1 - bitsLeft_ / 8;
        index_ += advance;
        position_ = SaturatingAdd(position_, advance);
        bitsLeft_ += 8 * advance;
        if (index_ > kRefillIndex) Refill();
    }
}

uint32_t StreamBitReader::GetBitsSlow(int32_t n) {
    n = ClampBits(n);
    const uint32_t v = PeekBits(n);
    Advance(n);
    return v;
}

uint32_t StreamBitReader::GetBitsLE(int32_t n) {
    n = ClampBits(n);
    const uint32_t v = PeekBitsLE(n);
    Advance(n);
    return v;
}

void StreamBitReader::AlignToByte() {
    if (bitsLeft_ == 8) return;
    index_ += 1;
    position_ = SaturatingAdd(position_, 1);
    if (index_ > kRefillIndex) Refill();
    bitsLeft_ = 8;
}

void StreamBitReader::Refill() {
    int32_t kept = 0;
    if (index_ < kWindowBytes) {
        kept = kWindowBytes - index_;
        std::memmove(window_.get(), window_.get() + index_, static_cast<size_t>(kept));
    } else {
        fillPosition_ = SaturatingAdd(fillPosition_, index_ - kWindowBytes);
    }
    index_ = 0;
    const int64_t room = RoomBetween(fillPosition_, endPosition_);
    const auto want = static_cast<uint32_t>(std::min<int64_t>(kWindowBytes - kept, room));
    if (want == 0 || source_ == nullptr) return;
    uint32_t got = 0;
    loadResult_ = source_->ReadAt(fillPosition_, window_.get() + kept, want, &got);
    got = std::min(got, want);
    fillPosition_ = SaturatingAdd(fillPosition_, got);
    if (got < want) endPosition_ = fillPosition_;
}

void StreamBitReader::Seek(int64_t pos) {
    index_ = 0;
    position_ = pos;
    fillPosition_ = pos;
    if (source_ == nullptr) return;
    uint32_t got = 0;
    loadResult_ = source_->ReadAt(pos, window_.get(), kWindowBytes, &got);
    if (loadResult_ == kStreamOK && got > 0)
        fillPosition_ = SaturatingAdd(fillPosition_, std::min<uint32_t>(got, kWindowBytes));
}
