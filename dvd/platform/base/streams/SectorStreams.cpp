// The sector framing streams: the shared transfer loop, the pad (payload view) and strip
// (whole-sector view) steps, the checked pad and the sharing stripper.
#include "dvd/platform/base/streams/SectorStreams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "dvd/tree/diagnostics/DebugOutput.h"

namespace {

// The place of pos within a unit, in [0, unit), also for negative positions.
int64_t FloorMod(int64_t pos, int64_t unit) {
    const int64_t m = pos % unit;
    return m < 0 ? m + unit : m;
}

int64_t SaturateToInt64(__int128 v) {
    if (v > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (v < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Overhead of the sectors before pos: ceil(pos/unit)*H + floor(pos/unit)*T.
int64_t Overhead(int64_t pos, int32_t unit, int32_t header, int32_t trailer) {
    if (pos <= 0 || unit < 1) return 0;
    const int64_t whole = pos / unit;
    const int64_t started = whole + (pos % unit != 0 ? 1 : 0);
    return SaturateToInt64(static_cast<__int128>(started) * header + static_cast<__int128>(whole) * trailer);
}

// sectors * unit, saturating.
int64_t Scale(int64_t sectors, int32_t unit) {
    return SaturateToInt64(static_cast<__int128>(sectors) * unit);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// sector_rt_stream

sector_rt_stream::sector_rt_stream(rt_stream* inner, int32_t headerBytes, int32_t payloadBytes,
                                   int32_t trailerBytes)
    : filter_rt_stream(inner) {
    const int64_t whole = static_cast<int64_t>(headerBytes) + payloadBytes + trailerBytes;
    if (headerBytes < 0 || trailerBytes < 0 || payloadBytes < 1 ||
        whole > std::numeric_limits<int32_t>::max()) {
        // Nothing can be framed: every transfer fails. The sizes stay 0 so that no position
        // arithmetic divides by them.
        brokenResult_ = kStreamFailed;
        lastResult_ = kStreamFailed;
        return;
    }
    header_ = headerBytes;
    payload_ = payloadBytes;
    trailer_ = trailerBytes;
    sector_ = static_cast<int32_t>(whole);
    try {
        headerTemplate_.assign(static_cast<size_t>(header_), 0);
        trailerTemplate_.assign(static_cast<size_t>(trailer_), 0);
        scratch_.assign(static_cast<size_t>(std::max({header_, trailer_, 1})), 0);
    } catch (const std::bad_alloc&) {
        brokenResult_ = kStreamOutOfMemory;
        lastResult_ = kStreamOutOfMemory;
        headerTemplate_.clear();
        trailerTemplate_.clear();
        scratch_.clear();
    }
}

sector_rt_stream::~sector_rt_stream() = default;

void sector_rt_stream::SetTemplates(const void* headerBytes, const void* trailerBytes) {
    if (brokenResult_ != kStreamOK) return;
    if (headerBytes != nullptr && header_ > 0)
        std::memcpy(headerTemplate_.data(), headerBytes, static_cast<size_t>(header_));
    else
        std::fill(headerTemplate_.begin(), headerTemplate_.end(), 0);
    if (trailerBytes != nullptr && trailer_ > 0)
        std::memcpy(trailerTemplate_.data(), trailerBytes, static_cast<size_t>(trailer_));
    else
        std::fill(trailerTemplate_.begin(), trailerTemplate_.end(), 0);
}

int32_t sector_rt_stream::GetError() {
    return lastResult_;
}

int32_t sector_rt_stream::GetSectorSize() {
    return std::max(GetOuterUnit(), GetInnerUnit());
}

int64_t sector_rt_stream::GetFramedReadPos() {
    rt_stream* inner = GetInner();
    return std::max(ownReadPos_, inner ? inner->GetReadPos() : 0);
}

int64_t sector_rt_stream::GetFramedWritePos() {
    rt_stream* inner = GetInner();
    return std::max(ownWritePos_, inner ? inner->GetWritePos() : 0);
}

int32_t sector_rt_stream::RawCopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    *copied = 0;
    rt_stream* inner = GetInner();
    return inner ? inner->CopyTo(dst, n, copied) : kStreamFailed;
}

int32_t sector_rt_stream::RawRead(void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    rt_stream* inner = GetInner();
    return inner ? inner->Read(buf, n, got) : kStreamFailed;
}

int32_t sector_rt_stream::RawCopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    rt_stream* inner = GetInner();
    return inner ? inner->CopyFrom(src, n, copied) : kStreamFailed;
}

int32_t sector_rt_stream::RawWrite(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    rt_stream* inner = GetInner();
    return inner ? inner->Write(buf, n, written) : kStreamFailed;
}

int32_t sector_rt_stream::SetReadPos(int64_t pos) {
    rt_stream* inner = GetInner();
    if (!inner) return kStreamFailed;
    ownReadPos_ = pos;
    return inner->SetReadPos(InnerPositionOf(pos));
}

int64_t sector_rt_stream::GetReadPos() {
    if (rt_stream* inner = GetInner()) {
        const int64_t v = OuterPositionOf(inner->GetReadPos());
        if (v > ownReadPos_) ownReadPos_ = v;
    }
    return ownReadPos_;
}

int32_t sector_rt_stream::SetWritePos(int64_t pos) {
    rt_stream* inner = GetInner();
    if (!inner) return kStreamFailed;
    ownWritePos_ = pos;
    return inner->SetWritePos(InnerPositionOf(pos));
}

int64_t sector_rt_stream::GetWritePos() {
    if (rt_stream* inner = GetInner()) {
        const int64_t v = OuterPositionOf(inner->GetWritePos());
        if (v > ownWritePos_) ownWritePos_ = v;
    }
    return ownWritePos_;
}

int32_t sector_rt_stream::SkipRead(int64_t n) {
    return SetReadPos(GetReadPos() + n);
}

int32_t sector_rt_stream::SkipWrite(int64_t n) {
    return SetWritePos(GetWritePos() + n);
}

int32_t sector_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    const int32_t rc = SetReadPos(pos);
    if (rc != kStreamOK) return rc;
    return Read(buf, n, got);
}

int32_t sector_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    const int32_t rc = SetWritePos(pos);
    if (rc != kStreamOK) return rc;
    return Write(buf, n, written);
}

void sector_rt_stream::ResetPositions() {
    filter_rt_stream::ResetPositions();
    ownReadPos_ = 0;
    ownWritePos_ = 0;
}

int64_t sector_rt_stream::GetMaxSize() {
    rt_stream* inner = GetInner();
    if (!inner) return 0;
    const int64_t v = inner->GetMaxSize();
    if (v == kStreamUnbounded) return v;
    return SaturateToInt64(static_cast<__int128>(v) - PositionDelta(v, GetInnerUnit()));
}

int64_t sector_rt_stream::GetReadRemaining() {
    rt_stream* inner = GetInner();
    if (!inner) return 0;
    const int64_t v = inner->GetReadRemaining();
    if (v == kStreamUnbounded) return v;
    return SaturateToInt64(static_cast<__int128>(v) - PositionDelta(v, GetInnerUnit()));
}

namespace {

// The transfer loop shared by Read, Write, CopyTo and CopyFrom. header and trailer are the step
// operations (count, offset, remaining) -> result; payload moves up to k bytes of payload and
// reports what moved. ownPos follows the bytes accounted to the caller.
template <class Header, class Payload, class Trailer>
int32_t RunTransfer(int32_t* lastResult, int32_t h, int32_t p, int32_t f, int64_t framedPos, int64_t* ownPos,
                    uint32_t n, uint32_t* done, Header header, Payload payload, Trailer trailer) {
    if (n == 0) return kStreamOK;
    int32_t offset = static_cast<int32_t>(FloorMod(framedPos, f));
    for (;;) {
        if (offset < h) {
            const uint32_t before = *done;
            const int32_t rc = header(done, &offset, n - *done);
            *ownPos += *done - before;
            *lastResult = rc;
            if (rc != kStreamOK) return rc;
            if (offset < h) return kStreamOK;
        }
        if (offset < h + p) {
            const uint32_t k = std::min(static_cast<uint32_t>(h + p - offset), n - *done);
            if (k > 0) {
                uint32_t moved = 0;
                const int32_t rc = payload(k, &moved);
                moved = std::min(moved, k);
                *done += moved;
                *ownPos += moved;
                offset += static_cast<int32_t>(moved);
                *lastResult = rc;
                if (rc != kStreamOK) return rc;
                if (moved < k) return kStreamOK;
            }
        }
        if (offset >= h + p) {
            const uint32_t before = *done;
            const int32_t rc = trailer(done, &offset, n - *done);
            *ownPos += *done - before;
            *lastResult = rc;
            // A failed trailer step is reported even when it left the trailer incomplete.
            if (rc != kStreamOK) return rc;
            if (offset != 0) return kStreamOK;
        }
        if (*done >= n) return kStreamOK;
    }
}

} // namespace

int32_t sector_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    if (brokenResult_ != kStreamOK) return lastResult_ = brokenResult_;
    auto* out = static_cast<uint8_t*>(buf);
    return RunTransfer(
        &lastResult_, header_, payload_, sector_, GetFramedReadPos(), &ownReadPos_, n, got,
        [&](uint32_t* count, int32_t* offset, uint32_t remaining) {
            return handle_incoming_header(&out, count, offset, remaining);
        },
        [&](uint32_t k, uint32_t* moved) {
            const int32_t rc = RawRead(out, k, moved);
            out += std::min(*moved, k);
            return rc;
        },
        [&](uint32_t* count, int32_t* offset, uint32_t remaining) {
            return ReadTrailer(&out, count, offset, remaining);
        });
}

int32_t sector_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    if (brokenResult_ != kStreamOK) return lastResult_ = brokenResult_;
    const auto* in = static_cast<const uint8_t*>(buf);
    return RunTransfer(
        &lastResult_, header_, payload_, sector_, GetFramedWritePos(), &ownWritePos_, n, written,
        [&](uint32_t* count, int32_t* offset, uint32_t remaining) {
            return WriteHeader(&in, count, offset, remaining);
        },
        [&](uint32_t k, uint32_t* moved) {
            const int32_t rc = RawWrite(in, k, moved);
            in += std::min(*moved, k);
            return rc;
        },
        [&](uint32_t* count, int32_t* offset, uint32_t remaining) {
            return WriteTrailer(&in, count, offset, remaining);
        });
}

int32_t sector_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    *copied = 0;
    if (brokenResult_ != kStreamOK) return lastResult_ = brokenResult_;
    if (dst == nullptr) return lastResult_ = kStreamFailed;
    return RunTransfer(
        &lastResult_, header_, payload_, sector_, GetFramedReadPos(), &ownReadPos_, n, copied,
        [&](uint32_t* count, int32_t* offset, uint32_t remaining) {
            return CopyOutHeader(dst, count, offset, remaining);
        },
        [&](uint32_t k, uint32_t* moved) { return RawCopyTo(dst, k, moved); },
        [&](uint32_t* count, int32_t* offset, uint32_t remaining) {
            return CopyOutTrailer(dst, count, offset, remaining);
        });
}

int32_t sector_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    if (brokenResult_ != kStreamOK) return lastResult_ = brokenResult_;
    if (src == nullptr) return lastResult_ = kStreamFailed;
    return RunTransfer(
        &lastResult_, header_, payload_, sector_, GetFramedWritePos(), &ownWritePos_, n, copied,
        [&](uint32_t* count, int32_t* offset, uint32_t remaining) {
            return CopyInHeader(src, count, offset, remaining);
        },
        [&](uint32_t k, uint32_t* moved) { return RawCopyFrom(src, k, moved); },
        [&](uint32_t* count, int32_t* offset, uint32_t remaining) {
            return CopyInTrailer(src, count, offset, remaining);
        });
}

// ---------------------------------------------------------------------------------------------
// sector_pad_rt_stream

sector_pad_rt_stream::sector_pad_rt_stream(rt_stream* inner, int32_t headerBytes, int32_t payloadBytes,
                                           int32_t trailerBytes)
    : sector_rt_stream(inner, headerBytes, payloadBytes, trailerBytes) {}

sector_pad_rt_stream::~sector_pad_rt_stream() = default;

int32_t sector_pad_rt_stream::GetOuterUnit() {
    return payload_;
}
int32_t sector_pad_rt_stream::GetInnerUnit() {
    return sector_;
}

int64_t sector_pad_rt_stream::PositionDelta(int64_t pos, int32_t unit) {
    return Overhead(pos, unit, header_, trailer_);
}

int64_t sector_pad_rt_stream::InnerPositionOf(int64_t pos) {
    // Exact: a payload place maps into its sector's payload, a sector boundary to the start of
    // the next sector's header.
    return SaturateToInt64(static_cast<__int128>(pos) + PositionDelta(pos, payload_));
}

int64_t sector_pad_rt_stream::OuterPositionOf(int64_t pos) {
    if (pos <= 0 || sector_ < 1) return pos;
    const int64_t s = pos / sector_;
    const int64_t o = pos % sector_;
    return SaturateToInt64(static_cast<__int128>(Scale(s, payload_)) +
                           std::clamp<int64_t>(o - header_, 0, payload_));
}

int32_t sector_pad_rt_stream::ReadHeaderBytes(uint8_t* dst, int32_t* offset, uint32_t* got) {
    *got = 0;
    const uint32_t want = static_cast<uint32_t>(header_ - *offset);
    if (want == 0) return kStreamOK;
    const int32_t rc = RawRead(dst, want, got);
    *got = std::min(*got, want);
    *offset += static_cast<int32_t>(*got);
    return rc;
}

int32_t sector_pad_rt_stream::handle_incoming_header(uint8_t** /*buf*/, uint32_t* /*count*/, int32_t* offset,
                                                     uint32_t /*remaining*/) {
    uint32_t got = 0;
    return ReadHeaderBytes(Scratch(), offset, &got);
}

int32_t sector_pad_rt_stream::ReadTrailer(uint8_t** /*buf*/, uint32_t* /*count*/, int32_t* offset,
                                          uint32_t /*remaining*/) {
    const int32_t j = *offset - header_ - payload_;
    const uint32_t want = static_cast<uint32_t>(trailer_ - j);
    int32_t rc = kStreamOK;
    if (want > 0) {
        uint32_t got = 0;
        rc = RawRead(Scratch(), want, &got);
        *offset += static_cast<int32_t>(std::min(got, want));
    }
    if (*offset >= sector_) *offset = 0;
    return rc;
}

int32_t sector_pad_rt_stream::WriteHeader(const uint8_t** /*buf*/, uint32_t* /*count*/, int32_t* offset,
                                          uint32_t /*remaining*/) {
    const uint32_t want = static_cast<uint32_t>(header_ - *offset);
    if (want == 0) return kStreamOK;
    uint32_t written = 0;
    const int32_t rc = RawWrite(HeaderTemplate() + *offset, want, &written);
    *offset += static_cast<int32_t>(std::min(written, want));
    return rc;
}

int32_t sector_pad_rt_stream::WriteTrailer(const uint8_t** /*buf*/, uint32_t* /*count*/, int32_t* offset,
                                           uint32_t /*remaining*/) {
    const int32_t j = *offset - header_ - payload_;
    const uint32_t want = static_cast<uint32_t>(trailer_ - j);
    int32_t rc = kStreamOK;
    if (want > 0) {
        uint32_t written = 0;
        rc = RawWrite(TrailerTemplate() + j, want, &written);
        *offset += static_cast<int32_t>(std::min(written, want));
    }
    if (*offset >= sector_) *offset = 0;
    return rc;
}

int32_t sector_pad_rt_stream::CopyOutHeader(rt_stream* /*dst*/, uint32_t* count, int32_t* offset,
                                            uint32_t remaining) {
    return handle_incoming_header(nullptr, count, offset, remaining);
}

int32_t sector_pad_rt_stream::CopyOutTrailer(rt_stream* /*dst*/, uint32_t* count, int32_t* offset,
                                             uint32_t remaining) {
    return ReadTrailer(nullptr, count, offset, remaining);
}

int32_t sector_pad_rt_stream::CopyInHeader(rt_stream* /*src*/, uint32_t* count, int32_t* offset,
                                           uint32_t remaining) {
    return WriteHeader(nullptr, count, offset, remaining);
}

int32_t sector_pad_rt_stream::CopyInTrailer(rt_stream* /*src*/, uint32_t* count, int32_t* offset,
                                            uint32_t remaining) {
    return WriteTrailer(nullptr, count, offset, remaining);
}

// ---------------------------------------------------------------------------------------------
// sector_pad_check_rt_stream

sector_pad_check_rt_stream::sector_pad_check_rt_stream(rt_stream* inner, int32_t headerBytes,
                                                       int32_t payloadBytes, int32_t trailerBytes,
                                                       const void* expectedHeader, uint32_t expectedLength)
    : sector_pad_rt_stream(inner, headerBytes, payloadBytes, trailerBytes) {
    if (expectedHeader != nullptr && expectedLength > 0) {
        const auto* bytes = static_cast<const uint8_t*>(expectedHeader);
        expected_.assign(bytes, bytes + expectedLength);
    }
}

sector_pad_check_rt_stream::~sector_pad_check_rt_stream() = default;

int32_t sector_pad_check_rt_stream::handle_incoming_header(uint8_t** /*buf*/, uint32_t* /*count*/,
                                                           int32_t* offset, uint32_t /*remaining*/) {
    const int64_t first = *offset; // header place of the first byte that arrives
    uint32_t got = 0;
    const int32_t rc = ReadHeaderBytes(Scratch(), offset, &got);
    if (rc != kStreamOK) return rc;
    // Checked once the last expected place has arrived; a header shorter than the expected bytes
    // never is.
    const int64_t length = static_cast<int64_t>(expected_.size());
    const int64_t end = first + got;
    if (length == 0 || length > header_ || first >= length || end < length) return kStreamOK;
    if (std::memcmp(Scratch(), expected_.data() + first, static_cast<size_t>(length - first)) != 0) {
        DebugPrintf("sector_pad_check_rt_stream::handle_incoming_header - Header is invalid\n");
        return kStreamFailed;
    }
    return kStreamOK;
}

// ---------------------------------------------------------------------------------------------
// sector_strip_rt_stream

sector_strip_rt_stream::sector_strip_rt_stream(rt_stream* inner, int32_t headerBytes, int32_t payloadBytes,
                                               int32_t trailerBytes)
    : sector_rt_stream(inner, headerBytes, payloadBytes, trailerBytes) {}

sector_strip_rt_stream::~sector_strip_rt_stream() = default;

int32_t sector_strip_rt_stream::GetOuterUnit() {
    return sector_;
}
int32_t sector_strip_rt_stream::GetInnerUnit() {
    return payload_;
}

int64_t sector_strip_rt_stream::PositionDelta(int64_t pos, int32_t unit) {
    return -Overhead(pos, unit, header_, trailer_);
}

int64_t sector_strip_rt_stream::InnerPositionOf(int64_t pos) {
    // In a payload this is pos + PositionDelta(pos, F); a place inside a header maps to the start
    // of the payload and a place inside a trailer to its end, so that the inner position never
    // falls before or past the payload the sector carries.
    if (pos <= 0 || sector_ < 1) return pos;
    const int64_t s = pos / sector_;
    const int64_t o = pos % sector_;
    return SaturateToInt64(static_cast<__int128>(Scale(s, payload_)) +
                           std::clamp<int64_t>(o - header_, 0, payload_));
}

int64_t sector_strip_rt_stream::OuterPositionOf(int64_t pos) {
    // The smallest whole-sector place of inner position pos: the end of a payload comes before
    // its trailer, so a pending trailer is not skipped.
    if (pos <= 0 || payload_ < 1) return pos;
    const int64_t s = pos / payload_;
    const int64_t o = pos % payload_;
    if (o > 0) return SaturateToInt64(static_cast<__int128>(Scale(s, sector_)) + header_ + o);
    return SaturateToInt64(static_cast<__int128>(Scale(s - 1, sector_)) + header_ + payload_);
}

uint32_t sector_strip_rt_stream::HeaderStepBytes(int32_t offset, uint32_t remaining) const {
    return std::min(remaining, static_cast<uint32_t>(header_ - offset));
}

uint32_t sector_strip_rt_stream::TrailerStepBytes(int32_t offset, uint32_t remaining) const {
    const int32_t j = offset - header_ - payload_;
    return std::min(remaining, static_cast<uint32_t>(trailer_ - j));
}

void sector_strip_rt_stream::AdvanceHeader(int32_t* offset, uint32_t k) const {
    *offset += static_cast<int32_t>(k);
}

void sector_strip_rt_stream::AdvanceTrailer(int32_t* offset, uint32_t k) const {
    *offset += static_cast<int32_t>(k);
    if (*offset >= sector_) *offset = 0;
}

int32_t sector_strip_rt_stream::WriteHeader(const uint8_t** buf, uint32_t* count, int32_t* offset,
                                            uint32_t remaining) {
    const uint32_t k = HeaderStepBytes(*offset, remaining);
    *buf += k;
    *count += k;
    AdvanceHeader(offset, k);
    return kStreamOK;
}

int32_t sector_strip_rt_stream::WriteTrailer(const uint8_t** buf, uint32_t* count, int32_t* offset,
                                             uint32_t remaining) {
    const uint32_t k = TrailerStepBytes(*offset, remaining);
    *buf += k;
    *count += k;
    AdvanceTrailer(offset, k);
    return kStreamOK;
}

int32_t sector_strip_rt_stream::handle_incoming_header(uint8_t** buf, uint32_t* count, int32_t* offset,
                                                       uint32_t remaining) {
    const uint32_t k = HeaderStepBytes(*offset, remaining);
    if (k > 0) std::memcpy(*buf, HeaderTemplate() + *offset, k);
    *buf += k;
    *count += k;
    AdvanceHeader(offset, k);
    return kStreamOK;
}

int32_t sector_strip_rt_stream::ReadTrailer(uint8_t** buf, uint32_t* count, int32_t* offset,
                                            uint32_t remaining) {
    const uint32_t k = TrailerStepBytes(*offset, remaining);
    const int32_t j = *offset - header_ - payload_;
    if (k > 0) std::memcpy(*buf, TrailerTemplate() + j, k);
    *buf += k;
    *count += k;
    AdvanceTrailer(offset, k);
    return kStreamOK;
}

int32_t sector_strip_rt_stream::CopyOutHeader(rt_stream* dst, uint32_t* count, int32_t* offset,
                                              uint32_t remaining) {
    const uint32_t k = HeaderStepBytes(*offset, remaining);
    if (k == 0) return kStreamOK;
    uint32_t written = 0;
    const int32_t rc = dst->Write(HeaderTemplate() + *offset, k, &written);
    written = std::min(written, k);
    *count += written;
    AdvanceHeader(offset, written);
    return rc;
}

int32_t sector_strip_rt_stream::CopyOutTrailer(rt_stream* dst, uint32_t* count, int32_t* offset,
                                               uint32_t remaining) {
    const uint32_t k = TrailerStepBytes(*offset, remaining);
    if (k == 0) {
        AdvanceTrailer(offset, 0);
        return kStreamOK;
    }
    const int32_t j = *offset - header_ - payload_;
    uint32_t written = 0;
    const int32_t rc = dst->Write(TrailerTemplate() + j, k, &written);
    written = std::min(written, k);
    *count += written;
    AdvanceTrailer(offset, written);
    return rc;
}

int32_t sector_strip_rt_stream::CopyInHeader(rt_stream* src, uint32_t* count, int32_t* offset,
                                             uint32_t remaining) {
    const uint32_t k = HeaderStepBytes(*offset, remaining);
    if (k == 0) return kStreamOK;
    uint32_t got = 0;
    const int32_t rc = src->Read(Scratch(), k, &got);
    got = std::min(got, k);
    *count += got;
    AdvanceHeader(offset, got);
    return rc;
}

int32_t sector_strip_rt_stream::CopyInTrailer(rt_stream* src, uint32_t* count, int32_t* offset,
                                              uint32_t remaining) {
    const uint32_t k = TrailerStepBytes(*offset, remaining);
    if (k == 0) {
        AdvanceTrailer(offset, 0);
        return kStreamOK;
    }
    uint32_t got = 0;
    const int32_t rc = src->Read(Scratch(), k, &got);
    got = std::min(got, k);
    *count += got;
    AdvanceTrailer(offset, got);
    return rc;
}

// ---------------------------------------------------------------------------------------------
// sector_stripper_rt_stream

sector_stripper_rt_stream::sector_stripper_rt_stream(CountedPtr<rt_stream> holder, const void* headerBytes,
                                                     int32_t headerLength, int32_t payloadBytes,
                                                     const void* trailerBytes, int32_t trailerLength)
    : sector_strip_rt_stream(holder.Get(), headerLength, payloadBytes, trailerLength),
      holder_(std::move(holder)) {
    SetTemplates(headerBytes, trailerBytes);
}

sector_stripper_rt_stream::~sector_stripper_rt_stream() = default;
