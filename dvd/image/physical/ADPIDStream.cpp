// The ADP_ID marker stream: finds the video manager and the VOB files and marks their sectors.
#include "dvd/image/physical/ADPIDStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Forces bit 0 of a few chosen bytes on or off while a volume's sectors pass to the inner stream.
// The constructor turns folder entries into sector positions. RawWrite and RawCopyFrom then
// collect each piece at its place in payloadBuffer_ and hand it to WritePiece, which patches a
// copy and writes it. The sector index comes from ownWritePos_, so payloads must arrive in volume
// order for the positions to match.
constexpr uint32_t kAdpVmgMarkByte = 47;
constexpr uint32_t kAdpNavMarkByte = 1057;
// The navigation pack's bytes checked before its marker: the last one is byte 1030.
constexpr uint32_t kAdpNavCheckedBytes = 1031;
constexpr char kAdpVmgIdentifier[] = "DVDVIDEO-VMG";

// Folds ASCII letters only, so the result does not depend on the locale. The length test comes
// first and keeps both indexes in range.
bool AdpEqualNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// The caller must guarantee that p has as many readable bytes as the list.
bool AdpBytesAre(const uint8_t* p, std::initializer_list<uint8_t> bytes) {
    return std::equal(bytes.begin(), bytes.end(), p);
}

} // namespace

adpid_rt_stream::adpid_rt_stream(rt_stream* inner, Image::DirEntry& videoTs, int32_t headerBytes,
                                 int32_t payloadBytes, int32_t trailerBytes, bool marker)
    : sector_pad_rt_stream(inner, headerBytes, payloadBytes, trailerBytes), marker_(marker) {
    // payload_ is also the divisor of the position arithmetic in RawWrite, so zero must be refused
    // here.
    if (payloadBytes < 1) ThrowKVErr(kErrOutOfMemory);
    try {
        payloadBuffer_.resize(size_t(payloadBytes));
        outBuffer_.resize(size_t(payloadBytes));
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
    Image::DirEntryArray entries = videoTs.GetEntries();
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        const Image::DirEntry entry = entries.GetEntry(i);
        std::string name;
        entry.GetName(&name);
        if (AdpEqualNoCase(name, "VIDEO_TS.IFO")) {
            ifoSector_ = entry.GetExtent();
        } else if (AdpEqualNoCase(name, "VIDEO_TS.BUP")) {
            bupSector_ = entry.GetExtent();
        } else if (name.size() >= 12 && AdpEqualNoCase(name.substr(8, 4), ".VOB") && entry.GetSectors() > 0) {
            vobs_[entry.GetExtent()] = entry.GetSectors();
        }
    }
}

adpid_rt_stream::~adpid_rt_stream() = default;

int32_t adpid_rt_stream::WriteHeader(const uint8_t** buf, uint32_t* count, int32_t* offset,
                                     uint32_t remaining) {
    // The base sends framing bytes through the virtual RawWrite. Without the flag they would be
    // taken for payload and overwrite collected sector bytes.
    framing_ = true;
    const int32_t rc = sector_pad_rt_stream::WriteHeader(buf, count, offset, remaining);
    framing_ = false;
    return rc;
}

int32_t adpid_rt_stream::WriteTrailer(const uint8_t** buf, uint32_t* count, int32_t* offset,
                                      uint32_t remaining) {
    framing_ = true;
    const int32_t rc = sector_pad_rt_stream::WriteTrailer(buf, count, offset, remaining);
    framing_ = false;
    return rc;
}

// A range is entered only at its first sector and kept until the index leaves it. With a VOB at
// 500 of 100 sectors, 500 to 599 are inside; at 600 the range is dropped, and the lookup below can
// pick up a VOB starting there in the same call. Start 0 means "in no VOB".
void adpid_rt_stream::TrackVob(uint32_t index) {
    // The sum is taken in 64 bits so that a range near the top of the 32-bit numbers cannot wrap.
    if (vobStart_ != 0 && (index < vobStart_ || uint64_t(index) >= uint64_t(vobStart_) + vobSectors_)) {
        vobStart_ = 0;
        vobSectors_ = 0;
    }
    if (vobStart_ == 0) {
        const auto hit = vobs_.find(index);
        if (hit != vobs_.end() && index != 0) {
            vobStart_ = hit->first;
            vobSectors_ = hit->second;
        }
    }
}

// Meaningful only once the current sector has filled the buffer through the last byte compared
// (1024 + 7 - 1 = 1030); before that, bytes of an earlier sector may still stand there.
bool adpid_rt_stream::IsNavigationPack() const {
    const uint8_t* p = payloadBuffer_.data();
    return AdpBytesAre(p, {0x00, 0x00, 0x01, 0xBA}) && AdpBytesAre(p + 14, {0x00, 0x00, 0x01, 0xBB}) &&
           AdpBytesAre(p + 38, {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00}) &&
           AdpBytesAre(p + 1024, {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01});
}

int32_t adpid_rt_stream::WritePiece(uint32_t at, uint32_t n, uint32_t* written) {
    const uint32_t index = uint32_t(ownWritePos_ / payload_);
    // Several pieces of one sector share an index, so the range is looked up once per sector.
    if (int64_t(index) != trackedIndex_) {
        TrackVob(index);
        trackedIndex_ = index;
    }
    std::memcpy(outBuffer_.data(), payloadBuffer_.data() + at, n);
    const auto mark = [&](uint32_t byte) {
        // Positions count from the sector's start, while outBuffer_ starts at the piece. For at =
        // 1000 and n = 100, byte 1057 is outBuffer_[57]; a piece without the byte is left as it
        // is.
        if (byte < at || byte >= at + n) return;
        uint8_t& b = outBuffer_[byte - at];
        b = marker_ ? uint8_t(b | 1u) : uint8_t(b & ~1u);
    };
    const uint32_t have = at + n;
    // Sector 0 is excluded because 0 stands for an absent file. Having more than 47 bytes also
    // means the 12 identifier bytes are present.
    if ((index == ifoSector_ || index == bupSector_) && index != 0 && have > kAdpVmgMarkByte &&
        std::memcmp(payloadBuffer_.data(), kAdpVmgIdentifier, sizeof kAdpVmgIdentifier - 1) == 0) {
        mark(kAdpVmgMarkByte);
    }
    if (vobStart_ != 0 && have > kAdpNavMarkByte && uint32_t(payload_) >= kAdpNavCheckedBytes &&
        IsNavigationPack()) {
        mark(kAdpNavMarkByte);
    }
    // The qualified call bypasses this class's own RawWrite, which would lead back here.
    return sector_rt_stream::RawWrite(outBuffer_.data(), n, written);
}

int32_t adpid_rt_stream::RawWrite(const void* buf, uint32_t n, uint32_t* written) {
    if (framing_) return sector_rt_stream::RawWrite(buf, n, written);
    *written = 0;
    const uint32_t at = uint32_t(ownWritePos_ % payload_);
    // A call never crosses a sector's end. With payloads of 2048 and position 5000, at is 904 and
    // at most 1144 bytes are taken; written tells the caller how far it got.
    n = std::min(n, uint32_t(payload_) - at);
    std::memcpy(payloadBuffer_.data() + at, buf, n);
    return WritePiece(at, n, written);
}

int32_t adpid_rt_stream::RawCopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    const uint32_t at = uint32_t(ownWritePos_ % payload_);
    n = std::min(n, uint32_t(payload_) - at);
    uint32_t got = 0;
    const int32_t readRc = src->Read(payloadBuffer_.data() + at, n, &got);
    got = std::min(got, n);
    if (got > 0) {
        const int32_t rc = WritePiece(at, got, copied);
        // A write error takes precedence; otherwise the read's own code is returned, after the
        // bytes that came with it were written.
        if (rc != kStreamOK) return rc;
    }
    return readRc;
}
