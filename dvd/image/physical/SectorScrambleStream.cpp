// Scrambling of the main data of 2064-byte DVD data frames, and the frame counts taken on the way.
#include "dvd/image/physical/SectorScrambleStream.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dvd/image/physical/PhysicalFrameStream.h"
#include "dvd/image/targets/DataFrameScrambler.h"

namespace {

// Register presets, one per value of bits 7-4 of the sector number.
constexpr std::array<uint32_t, 16> kScramblePresets = {0x0001, 0x5500, 0x0002, 0x2A00, 0x0004, 0x5400,
                                                       0x0008, 0x2800, 0x0010, 0x5000, 0x0020, 0x2001,
                                                       0x0040, 0x4002, 0x0080, 0x0005};

using KeyTable = std::array<std::array<uint8_t, kScrambledFrameBytes>, 16>;

} // namespace

// The table is built on the first call and kept for the life of the program; a function-local
// static is initialised once even if several threads arrive together.
const uint8_t* FrameScrambleKey(uint32_t index) {
    static const KeyTable keys = [] {
        KeyTable k{};
        for (size_t i = 0; i < k.size(); ++i) ScrambleDataFrame(kScramblePresets[i], k[i].data());
        return k;
    }();
    // Only the low four bits select a row, so callers may pass the sector number shifted right by
    // 4 without masking it. Sector 0x030125 gives 0x3012, hence row 2 and preset 0x0002.
    return keys[index & 15u].data();
}

// The call builds the key table here, so the first Write does not have to.
sector_scramble_stream::sector_scramble_stream(rt_stream* inner) : filter_rt_stream(inner) {
    (void)FrameScrambleKey(0);
}

sector_scramble_stream::~sector_scramble_stream() = default;

int32_t sector_scramble_stream::GetError() {
    return lastError_;
}

// Write calls this when the inner stream has taken a frame's twelfth header byte, before any main
// data of that frame is scrambled, because the key depends on sectorNumber_.
void sector_scramble_stream::HeaderComplete() {
    const uint32_t number = (uint32_t(header_[1]) << 16) | (uint32_t(header_[2]) << 8) | header_[3];
    if (headerCount_ == 0) firstSector_ = number;
    const uint32_t zone = (header_[0] >> 2) & 3u;
    // zone_ starts at 255, which a two-bit value cannot equal, so the first frame counts as a zone
    // change. With three lead-in frames followed by data, dataZoneStart_ becomes 3.
    if (zone != zone_) {
        if (zone == 0) dataZoneStart_ = headerCount_;
        if (zone == 2) leadOutStart_ = headerCount_;
        zone_ = zone;
    }
    // Raised only after the zone checks, which use the old count as this frame's zero-based index.
    ++headerCount_;
    sectorNumber_ = number;
}

// Cuts the input at the header, main data and trailer boundaries, finding its place from pos_
// alone, so a frame may span calls. A whole frame at position 0 goes out as pieces of 12, 2048 and
// 4 bytes.
int32_t sector_scramble_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    rt_stream* inner = GetInner();
    if (inner == nullptr) return lastError_ = kStreamFailed;
    const auto* in = static_cast<const uint8_t*>(buf);
    while (*written < n) {
        const uint32_t offset = uint32_t(pos_ % kFrameBytes);
        const uint8_t* piece = in + *written;
        uint32_t k = 0;
        if (offset < uint32_t(kFrameHeaderBytes)) {
            k = std::min(uint32_t(kFrameHeaderBytes) - offset, n - *written);
            // If the inner stream takes only part of this piece, the rest is stored again at the
            // same offsets when the caller resends it.
            std::memcpy(header_ + offset, piece, k);
        } else if (offset < uint32_t(kFrameHeaderBytes + kFrameMainBytes)) {
            const uint32_t mainOffset = offset - uint32_t(kFrameHeaderBytes);
            k = std::min(uint32_t(kFrameMainBytes) - mainOffset, n - *written);
            const uint8_t* key = FrameScrambleKey(sectorNumber_ >> 4) + mainOffset;
            // Eight bytes a step (byte order does not matter to an exclusive or), the rest one by one.
            uint32_t i = 0;
            for (; i + 8 <= k; i += 8) {
                uint64_t data;
                uint64_t mask;
                std::memcpy(&data, piece + i, 8);
                std::memcpy(&mask, key + i, 8);
                data ^= mask;
                std::memcpy(work_ + i, &data, 8);
            }
            for (; i < k; ++i) work_[i] = uint8_t(piece[i] ^ key[i]);
            // The scrambled copy is what goes out; the caller's buffer stays unchanged.
            piece = work_;
        } else {
            k = std::min(uint32_t(kFrameBytes) - offset, n - *written);
        }
        uint32_t took = 0;
        const int32_t rc = inner->Write(piece, k, &took);
        took = std::min(took, k);
        pos_ += took;
        *written += took;
        // A piece that takes nothing cannot reach 12 from a smaller offset, so each header is
        // completed once.
        if (offset < uint32_t(kFrameHeaderBytes) && offset + took == uint32_t(kFrameHeaderBytes)) {
            HeaderComplete();
        }
        // Checked after the counts are updated, so bytes taken along with an error remain in pos_
        // and *written.
        if (rc != kStreamOK) return lastError_ = rc;
        // A short write without an error is reported as success; the caller must compare *written
        // with n.
        if (took < k) return kStreamOK;
    }
    return kStreamOK;
}

int32_t sector_scramble_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    if (src == nullptr || GetInner() == nullptr) return lastError_ = kStreamFailed;
    uint8_t chunk[kFrameBytes];
    while (*copied < n) {
        const uint32_t want = std::min<uint32_t>(n - *copied, sizeof chunk);
        uint32_t got = 0;
        const int32_t readRc = src->Read(chunk, want, &got);
        got = std::min(got, want);
        if (got > 0) {
            uint32_t written = 0;
            const int32_t rc = Write(chunk, got, &written);
            *copied += written;
            if (rc != kStreamOK) return rc;
            if (written < got) return kStreamOK;
        }
        // Looked at only after the bytes that came with the error have been written.
        if (readRc != kStreamOK) return lastError_ = readRc;
        // Any short read ends the copy successfully, not just an empty one.
        if (got < want) return kStreamOK;
    }
    return kStreamOK;
}

int32_t sector_scramble_stream::WriteV(const BufferList* list, uint32_t* count) {
    return rt_stream::WriteV(list, count);
}

int64_t sector_scramble_stream::GetWritePos() {
    return pos_;
}

// A refusal here leaves lastError_ alone, so GetError keeps reporting stream failures only.
int32_t sector_scramble_stream::SetWritePos(int64_t pos) {
    return pos == pos_ ? kStreamOK : kStreamFailed;
}

int32_t sector_scramble_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    if (pos != pos_) return kStreamFailed;
    return Write(buf, n, written);
}

int32_t sector_scramble_stream::SkipWrite(int64_t n) {
    return n == 0 ? kStreamOK : kStreamFailed;
}

int32_t sector_scramble_stream::SetReadPos(int64_t) {
    return kStreamFailed;
}

int32_t sector_scramble_stream::ReadAt(int64_t, void*, uint32_t, uint32_t* got) {
    *got = 0;
    return kStreamFailed;
}

int32_t sector_scramble_stream::SkipRead(int64_t) {
    return kStreamFailed;
}

int32_t sector_scramble_stream::Read(void*, uint32_t, uint32_t* got) {
    *got = 0;
    return kStreamFailed;
}

int32_t sector_scramble_stream::CopyTo(rt_stream*, uint32_t, uint32_t* copied) {
    *copied = 0;
    return kStreamFailed;
}

int32_t sector_scramble_stream::ReadAtV(int64_t, const BufferList*, uint32_t* count) {
    *count = 0;
    return kStreamFailed;
}

// Refused even at the current position, unlike WriteAt.
int32_t sector_scramble_stream::WriteAtV(int64_t, const BufferList*, uint32_t* count) {
    *count = 0;
    return kStreamFailed;
}
