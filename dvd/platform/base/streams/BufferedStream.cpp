// The buffered stream: read and write rings in front of an inner stream.
#include "dvd/platform/base/streams/BufferedStream.h"

#include <algorithm>
#include <new>
#include <utility>

#include "dvd/platform/base/streams/RingStream.h"

namespace {

// Half a ring; at least 1 so that odd sizes still work.
int32_t GranuleOf(int32_t size) {
    return std::max<int32_t>(1, size / 2);
}

// pos mod granule in [0, granule), also for negative positions.
int64_t Misalignment(int64_t pos, int32_t granule) {
    int64_t m = pos % granule;
    return m < 0 ? m + granule : m;
}

// Keeping reads and writes through one buffered stream consistent. The own read ring is a cache
// of the inner stream's bytes and the write ring holds bytes not yet sent, so:
// - bytes changed through the write side are dropped from the read ring (ForgetCachedBytes), and
// - bytes about to be read from the inner stream are first sent from the write ring when it still
//   holds some of them (WritesPending).
// An external ring is a pipe between threads, not a cache, and is left alone.

// True when [from, to) and [otherFrom, otherTo) share a byte.
bool RangesOverlap(int64_t from, int64_t to, int64_t otherFrom, int64_t otherTo) {
    return from < to && otherFrom < otherTo && from < otherTo && otherFrom < to;
}

// Bytes [from, to) of the inner stream are about to change: the read ring `cache` (may be null)
// keeps only its bytes before `from`, and the inner stream's read position follows the ring's end
// so that the next fill continues there. A write reaching past the known end of the inner data
// makes that end unknown again.
void ForgetCachedBytes(ring_rt_stream* cache, rt_stream* inner, int64_t& knownEnd, int64_t from, int64_t to) {
    if (from >= to) return;
    if (to > knownEnd) knownEnd = kStreamUnbounded;
    if (!cache || !inner) return;
    const int64_t ringStart = cache->GetReadPos();
    if (!RangesOverlap(from, to, ringStart, cache->GetWritePos())) return;
    const int64_t keepTo = std::max(from, ringStart);
    (void)cache->SetWritePos(keepTo);
    if (inner->GetReadPos() != keepTo) (void)inner->SetReadPos(keepTo);
}

// True when the write ring `pending` (may be null) holds bytes of [from, to) not yet sent to the
// inner stream. A ring that serves as the read ring too (an external one) is a pipe: never.
bool WritesPending(ring_rt_stream* pending, const ring_rt_stream* readRing, int64_t from, int64_t to) {
    return pending && pending != readRing && pending->GetDataAvailable() > 0 &&
           RangesOverlap(from, to, pending->GetReadPos(), pending->GetWritePos());
}

} // namespace

buffered_rt_stream::buffered_rt_stream(rt_stream* inner, int32_t readSize, int32_t writeSize,
                                       ring_rt_stream* externalRing)
    : inner_(inner), externalRing_(externalRing), readSize_(std::max<int32_t>(0, readSize)),
      writeSize_(std::max<int32_t>(0, writeSize)), readGranule_(GranuleOf(readSize_)),
      writeGranule_(GranuleOf(writeSize_)) {}

buffered_rt_stream::buffered_rt_stream(CountedPtr<rt_stream> holder, int32_t readSize, int32_t writeSize)
    : buffered_rt_stream(holder.Get(), readSize, writeSize, nullptr) {
    holder_ = std::move(holder);
}

buffered_rt_stream::~buffered_rt_stream() {
    error_ = Flush();
    readRing_ = nullptr;
    writeRing_ = nullptr;
    ownReadRing_.reset();
    ownWriteRing_.reset();
    // holder_ drops its reference after this body.
}

ring_rt_stream* buffered_rt_stream::MakeRing(int32_t* size, std::unique_ptr<ring_rt_stream>* own) {
    if (*size == 0) return nullptr;
    if (externalRing_) return externalRing_;
    std::unique_ptr<ring_rt_stream> ring(new (std::nothrow) ring_rt_stream(*size));
    if (!ring || ring->GetCapacity() == 0) {
        // Without memory for the ring the side works unbuffered rather than delivering nothing.
        *size = 0;
        return nullptr;
    }
    *own = std::move(ring);
    return own->get();
}

ring_rt_stream* buffered_rt_stream::ReadRing() {
    if (!readRing_) readRing_ = MakeRing(&readSize_, &ownReadRing_);
    return readRing_;
}

ring_rt_stream* buffered_rt_stream::WriteRing() {
    if (!writeRing_) writeRing_ = MakeRing(&writeSize_, &ownWriteRing_);
    return writeRing_;
}

int32_t buffered_rt_stream::GetError() {
    return error_;
}

// ---------------------------------------------------------------------------------------------
// Read side

int32_t buffered_rt_stream::FillReadRing() {
    ring_rt_stream* ring = ReadRing();
    if (!inner_ || !ring) return kStreamOK;
    const int64_t rp = ring->GetReadPos();
    if (readPosition_ < rp) {
        (void)ring->SetReadPos(readPosition_);
        (void)ring->SetWritePos(readPosition_);
    } else if (readPosition_ > rp) {
        (void)ring->SetReadPos(readPosition_);
        if (ring->GetDataAvailable() == 0) (void)ring->SetWritePos(readPosition_);
    }
    const int64_t wp = ring->GetWritePos();
    // A stream without positions refuses; it is then read sequentially.
    if (inner_->GetReadPos() != wp) (void)inner_->SetReadPos(wp);
    const int32_t freeSpace = ring->GetFreeSpace();
    const int64_t end = std::min(wp + freeSpace, knownEnd_);
    const int64_t amount = freeSpace - Misalignment(end, readGranule_);
    if (amount <= 0 || wp >= knownEnd_) return kStreamOK;
    if (WritesPending(writeRing_, ring, wp, wp + amount)) {
        const int32_t rc = Flush();
        if (rc != kStreamOK) return rc;
    }
    uint32_t copied = 0;
    const int32_t rc = ring->CopyFrom(inner_, static_cast<uint32_t>(amount), &copied);
    if (copied < amount) knownEnd_ = ring->GetWritePos();
    return rc == kStreamNoMoreData ? kStreamOK : rc;
}

int32_t buffered_rt_stream::SetReadPos(int64_t pos) {
    if (ReadRing()) {
        readPosition_ = pos;
        return FillReadRing();
    }
    if (!inner_) return kStreamFailed;
    const int32_t rc = inner_->SetReadPos(pos);
    readPosition_ = inner_->GetReadPos();
    return rc;
}

int64_t buffered_rt_stream::GetReadPos() {
    if (ReadRing()) return readPosition_;
    if (!inner_) return 0;
    readPosition_ = inner_->GetReadPos();
    return readPosition_;
}

int32_t buffered_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    if (ring_rt_stream* ring = ReadRing()) {
        if (pos >= ring->GetReadPos() && pos + n <= ring->GetWritePos())
            return ring->ReadAt(pos, buf, n, got);
    }
    if (!inner_) return kStreamFailed;
    if (WritesPending(writeRing_, readRing_, pos, pos + n)) {
        const int32_t rc = Flush();
        if (rc != kStreamOK) return rc;
    }
    const int32_t rc = inner_->ReadAt(pos, buf, n, got);
    if (!readRing_) readPosition_ = inner_->GetReadPos();
    return rc;
}

int32_t buffered_rt_stream::SkipRead(int64_t n) {
    if (ReadRing()) {
        readPosition_ += n;
        return FillReadRing();
    }
    if (!inner_) return kStreamFailed;
    const int32_t rc = inner_->SkipRead(n);
    readPosition_ = inner_->GetReadPos();
    return rc;
}

int32_t buffered_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    ring_rt_stream* ring = ReadRing();
    if (!ring) {
        if (!inner_) return kStreamFailed;
        if (WritesPending(writeRing_, nullptr, inner_->GetReadPos(), inner_->GetReadPos() + n)) {
            const int32_t rc = Flush();
            if (rc != kStreamOK) return rc;
        }
        const int32_t rc = inner_->Read(buf, n, got);
        readPosition_ = inner_->GetReadPos();
        return rc;
    }
    return ReadThroughRing(ring, static_cast<uint8_t*>(buf), n, got, false);
}

int32_t buffered_rt_stream::ReadThroughRing(ring_rt_stream* ring, uint8_t* out, uint32_t n, uint32_t* got,
                                            bool filled) {
    while (n > 0) {
        int32_t rc = filled ? kStreamOK : FillReadRing();
        filled = false;
        if (rc != kStreamOK) return rc;
        uint32_t g = 0;
        rc = ring->Read(out, n, &g);
        if (g == 0) break;
        *got += g;
        readPosition_ = ring->GetReadPos();
        out += g;
        n -= g;
        if (rc != kStreamOK) return rc;
    }
    return kStreamOK;
}

int32_t buffered_rt_stream::ReadInPlace(uint32_t n, void* scratch, const uint8_t** data, uint32_t* got) {
    *data = static_cast<const uint8_t*>(scratch);
    *got = 0;
    ring_rt_stream* ring = ReadRing();
    if (!ring || n == 0) return Read(scratch, n, got);
    // The fill Read makes first; its failure ends the read with nothing, as there.
    const int32_t rc = FillReadRing();
    if (rc != kStreamOK) return rc;
    uint32_t span = n;
    void* at = nullptr;
    (void)ring->GetReadSpan(&span, &at);
    if (span < n) return ReadThroughRing(ring, static_cast<uint8_t*>(scratch), n, got, true);
    // The ring and the stream move over the bytes as Read moves them; no fill comes before the next call,
    // so the bytes stay where they are until then.
    (void)ring->SkipRead(n);
    readPosition_ = ring->GetReadPos();
    *data = static_cast<const uint8_t*>(at);
    *got = n;
    return kStreamOK;
}

int32_t buffered_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    *copied = 0;
    ring_rt_stream* ring = ReadRing();
    if (!ring) {
        if (!inner_) return kStreamFailed;
        if (WritesPending(writeRing_, nullptr, inner_->GetReadPos(), inner_->GetReadPos() + n)) {
            const int32_t rc = Flush();
            if (rc != kStreamOK) return rc;
        }
        const int32_t rc = inner_->CopyTo(dst, n, copied);
        readPosition_ = inner_->GetReadPos();
        return rc;
    }
    while (n > 0) {
        int32_t rc = FillReadRing();
        if (rc != kStreamOK) return rc;
        uint32_t g = 0;
        rc = ring->CopyTo(dst, n, &g);
        if (g == 0) break;
        *copied += g;
        readPosition_ = ring->GetReadPos();
        n -= g;
        if (rc != kStreamOK) return rc;
    }
    return kStreamOK;
}

int64_t buffered_rt_stream::GetReadRemaining() {
    if (!inner_) return 0;
    return inner_->GetReadRemaining() + (readRing_ ? readRing_->GetDataAvailable() : 0);
}

int32_t buffered_rt_stream::GetReadRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                             uint32_t* len2) {
    if (ring_rt_stream* ring = ReadRing()) return ring->GetReadRegionsAt(pos, n, p1, len1, p2, len2);
    if (!inner_) return rt_stream::GetReadRegionsAt(pos, n, p1, len1, p2, len2);
    return inner_->GetReadRegionsAt(pos, n, p1, len1, p2, len2);
}

int32_t buffered_rt_stream::GetReadRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                           uint32_t* len2) {
    if (ring_rt_stream* ring = ReadRing()) {
        const int32_t fill = FillReadRing();
        const int32_t rc = ring->GetReadRegions(n, p1, len1, p2, len2);
        return fill != kStreamOK ? fill : rc;
    }
    if (!inner_) return rt_stream::GetReadRegions(n, p1, len1, p2, len2);
    return inner_->GetReadRegions(n, p1, len1, p2, len2);
}

int32_t buffered_rt_stream::GetReadSpan(uint32_t* n, void** p) {
    if (ring_rt_stream* ring = ReadRing()) {
        const int32_t fill = FillReadRing();
        const int32_t rc = ring->GetReadSpan(n, p);
        return fill != kStreamOK ? fill : rc;
    }
    if (!inner_) return rt_stream::GetReadSpan(n, p);
    return inner_->GetReadSpan(n, p);
}

int32_t buffered_rt_stream::DropReadCache() {
    if (ownReadRing_) {
        ownReadRing_.reset();
        readRing_ = nullptr;
    }
    return kStreamOK;
}

// ---------------------------------------------------------------------------------------------
// Write side

int32_t buffered_rt_stream::DrainWriteRing() {
    ring_rt_stream* ring = WriteRing();
    if (!inner_ || !ring) return kStreamOK;
    // Any move of the write position away from the ring's end sends what the ring holds first,
    // so that bytes are never written at the wrong place.
    if (writePosition_ != ring->GetWritePos()) {
        const int32_t rc = Flush();
        if (rc != kStreamOK) return rc;
        (void)ring->SetReadPos(writePosition_);
        (void)ring->SetWritePos(writePosition_);
    }
    if (inner_->GetWritePos() != ring->GetReadPos()) (void)inner_->SetWritePos(ring->GetReadPos());
    const int64_t amount = ring->GetDataAvailable() - Misalignment(writePosition_, writeGranule_);
    if (amount <= 0) return kStreamOK;
    uint32_t copied = 0;
    return ring->CopyTo(inner_, static_cast<uint32_t>(amount), &copied);
}

int32_t buffered_rt_stream::SetWritePos(int64_t pos) {
    if (WriteRing()) {
        writePosition_ = pos;
        return DrainWriteRing();
    }
    if (!inner_) return kStreamFailed;
    const int32_t rc = inner_->SetWritePos(pos);
    writePosition_ = inner_->GetWritePos();
    return rc;
}

int64_t buffered_rt_stream::GetWritePos() {
    if (ring_rt_stream* ring = WriteRing()) return ring->GetWritePos();
    if (!inner_) return 0;
    writePosition_ = inner_->GetWritePos();
    return writePosition_;
}

int32_t buffered_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    if (!inner_) return kStreamFailed;
    ForgetCachedBytes(ownReadRing_.get(), inner_, knownEnd_, pos, pos + n);
    return inner_->WriteAt(pos, buf, n, written);
}

int32_t buffered_rt_stream::SkipWrite(int64_t n) {
    const uint32_t offered = spanOffered_;
    spanOffered_ = 0;
    if (ring_rt_stream* ring = WriteRing(); ring && offered > 0 && n >= 0 && n <= offered) {
        // Commits bytes written into the span that GetWriteSpan offered.
        (void)ring->SkipWrite(n);
        writePosition_ = ring->GetWritePos();
        ForgetCachedBytes(ownReadRing_.get(), inner_, knownEnd_, writePosition_ - n, writePosition_);
        return DrainWriteRing();
    }
    if (ring_rt_stream* ring = WriteRing()) {
        writePosition_ = ring->GetWritePos() + n;
        return DrainWriteRing();
    }
    if (!inner_) return kStreamFailed;
    const int32_t rc = inner_->SkipWrite(n);
    writePosition_ = inner_->GetWritePos();
    return rc;
}

uint32_t buffered_rt_stream::DirectWriteBytes(ring_rt_stream* ring, uint32_t n) const {
    // Only the own ring is a buffer in front of the inner stream; an external one is the pipe itself.
    if (!inner_ || ring != ownWriteRing_.get() || ring->GetDataAvailable() != 0) return 0;
    if (Misalignment(writePosition_, writeGranule_) != 0 || inner_->GetWritePos() != writePosition_) return 0;
    return n - n % static_cast<uint32_t>(writeGranule_);
}

uint32_t buffered_rt_stream::RingWriteBytes(ring_rt_stream* ring, uint32_t n) const {
    if (!inner_ || ring != ownWriteRing_.get()) return n;
    const auto granule = static_cast<uint32_t>(writeGranule_);
    const auto partial = static_cast<uint32_t>(Misalignment(writePosition_, writeGranule_));
    // Completing the partial granule first lets the whole granules after it go straight out.
    if (partial != 0 && n >= granule - partial && n - (granule - partial) >= granule)
        return granule - partial;
    return n;
}

int32_t buffered_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    ring_rt_stream* ring = WriteRing();
    if (!ring) {
        if (!inner_) return kStreamFailed;
        const int64_t at = inner_->GetWritePos();
        ForgetCachedBytes(ownReadRing_.get(), inner_, knownEnd_, at, at + n);
        const int32_t rc = inner_->Write(buf, n, written);
        writePosition_ = inner_->GetWritePos();
        return rc;
    }
    ForgetCachedBytes(ownReadRing_.get(), inner_, knownEnd_, ring->GetWritePos(), ring->GetWritePos() + n);
    const auto* in = static_cast<const uint8_t*>(buf);
    while (n > 0) {
        writePosition_ = ring->GetWritePos();
        int32_t rc = DrainWriteRing();
        if (rc != kStreamOK) return rc;
        if (const uint32_t direct = DirectWriteBytes(ring, n); direct != 0) {
            // Whole granules at a granule boundary with nothing waiting before them: they leave as
            // the ring would send them, without passing through it.
            uint32_t w = 0;
            rc = inner_->Write(in, direct, &w);
            const int64_t end = writePosition_ + w;
            (void)ring->SetReadPos(end);
            (void)ring->SetWritePos(end);
            writePosition_ = end;
            *written += w;
            in += w;
            n -= w;
            if (rc != kStreamOK) return rc;
            if (w == 0) return kStreamOK;
            continue;
        }
        uint32_t w = 0;
        rc = ring->Write(in, RingWriteBytes(ring, n), &w);
        if (w == 0) return rc;
        *written += w;
        in += w;
        n -= w;
        writePosition_ = ring->GetWritePos();
        if (rc != kStreamOK) return rc;
    }
    return kStreamOK;
}

int32_t buffered_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    ring_rt_stream* ring = WriteRing();
    if (!ring) {
        if (!inner_) return kStreamFailed;
        const int64_t at = inner_->GetWritePos();
        ForgetCachedBytes(ownReadRing_.get(), inner_, knownEnd_, at, at + n);
        const int32_t rc = inner_->CopyFrom(src, n, copied);
        writePosition_ = inner_->GetWritePos();
        return rc;
    }
    ForgetCachedBytes(ownReadRing_.get(), inner_, knownEnd_, ring->GetWritePos(), ring->GetWritePos() + n);
    while (n > 0) {
        writePosition_ = ring->GetWritePos();
        int32_t rc = DrainWriteRing();
        if (rc != kStreamOK) return rc;
        uint32_t g = 0;
        rc = ring->CopyFrom(src, n, &g);
        if (rc == kStreamNoMoreData) return kStreamOK;
        if (g == 0) return rc;
        *copied += g;
        n -= g;
        writePosition_ = ring->GetWritePos();
        if (rc != kStreamOK) return rc;
    }
    return kStreamOK;
}

int32_t buffered_rt_stream::WriteZeros(uint32_t n, uint32_t* written) {
    *written = 0;
    ring_rt_stream* ring = WriteRing();
    if (!ring) {
        if (!inner_) return kStreamFailed;
        const int64_t at = inner_->GetWritePos();
        ForgetCachedBytes(ownReadRing_.get(), inner_, knownEnd_, at, at + n);
        const int32_t rc = inner_->WriteZeros(n, written);
        writePosition_ = inner_->GetWritePos();
        return rc;
    }
    ForgetCachedBytes(ownReadRing_.get(), inner_, knownEnd_, ring->GetWritePos(), ring->GetWritePos() + n);
    while (n > 0) {
        writePosition_ = ring->GetWritePos();
        int32_t rc = DrainWriteRing();
        if (rc != kStreamOK) return rc;
        uint32_t w = 0;
        rc = ring->WriteZeros(n, &w);
        if (w == 0) return rc;
        *written += w;
        n -= w;
        writePosition_ = ring->GetWritePos();
        if (rc != kStreamOK) return rc;
    }
    return kStreamOK;
}

int64_t buffered_rt_stream::GetMaxSize() {
    if (!inner_) return 0;
    return inner_->GetMaxSize() - (writeRing_ ? writeRing_->GetDataAvailable() : 0);
}

int32_t buffered_rt_stream::GetWriteRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                              uint32_t* len2) {
    if (ring_rt_stream* ring = WriteRing()) return ring->GetReadRegionsAt(pos, n, p1, len1, p2, len2);
    if (!inner_) return rt_stream::GetWriteRegionsAt(pos, n, p1, len1, p2, len2);
    return inner_->GetReadRegionsAt(pos, n, p1, len1, p2, len2);
}

int32_t buffered_rt_stream::GetWriteRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                            uint32_t* len2) {
    ring_rt_stream* ring = WriteRing();
    if (!ring) {
        if (!inner_) return rt_stream::GetWriteRegions(n, p1, len1, p2, len2);
        return inner_->GetWriteRegions(n, p1, len1, p2, len2);
    }
    if (*n > static_cast<uint32_t>(ring->GetFreeSpace())) {
        const int32_t rc = Flush();
        if (rc != kStreamOK) {
            *n = 0;
            *p1 = *p2 = nullptr;
            *len1 = *len2 = 0;
            return rc;
        }
    }
    const int32_t rc = ring->GetWriteRegions(n, p1, len1, p2, len2);
    (void)ring->SkipWrite(*n);
    writePosition_ = ring->GetWritePos();
    // The caller fills the bytes afterwards.
    ForgetCachedBytes(ownReadRing_.get(), inner_, knownEnd_, writePosition_ - *n, writePosition_);
    return rc;
}

int32_t buffered_rt_stream::GetWriteSpan(uint32_t* n, void** p) {
    ring_rt_stream* ring = WriteRing();
    spanOffered_ = 0;
    if (!ring) {
        if (!inner_) return rt_stream::GetWriteSpan(n, p);
        return inner_->GetWriteSpan(n, p);
    }
    if (*n > static_cast<uint32_t>(ring->GetFreeSpace())) {
        const int32_t rc = Flush();
        if (rc != kStreamOK) {
            *n = 0;
            *p = nullptr;
            return rc;
        }
    }
    // The span is only offered: the writer fills it and then commits what it filled with
    // SkipWrite, as with every stream that hands out its memory.
    const int32_t rc = ring->GetWriteSpan(n, p);
    if (rc == kStreamOK && *p != nullptr) spanOffered_ = *n;
    return rc;
}

int32_t buffered_rt_stream::Flush() {
    ring_rt_stream* ring = writeRing_;
    if (!inner_ || !ring) return kStreamOK;
    const int32_t data = ring->GetDataAvailable();
    if (data == 0) return kStreamOK;
    // The bytes go where the ring says they belong.
    if (inner_->GetWritePos() != ring->GetReadPos()) (void)inner_->SetWritePos(ring->GetReadPos());
    uint32_t copied = 0;
    const int32_t rc = ring->CopyTo(inner_, static_cast<uint32_t>(data), &copied);
    if (rc == kStreamOK && copied == static_cast<uint32_t>(data)) {
        // Everything left: the empty ring continues at the inner stream's write position.
        const int64_t pos = inner_->GetWritePos();
        (void)ring->SetReadPos(pos);
        (void)ring->SetWritePos(pos);
    }
    // Otherwise the bytes not taken stay in the ring and the write position stays where it was.
    return rc;
}

// ---------------------------------------------------------------------------------------------
// Both sides

void buffered_rt_stream::ResetPositions() {
    error_ = Flush();
    if (inner_) inner_->ResetPositions();
    if (readRing_) readRing_->ResetPositions();
    if (writeRing_) writeRing_->ResetPositions();
    readPosition_ = 0;
    writePosition_ = 0;
    knownEnd_ = kStreamUnbounded;
}

int32_t buffered_rt_stream::GetKind() {
    if (ring_rt_stream* ring = ReadRing()) return ring->GetKind();
    if (ring_rt_stream* ring = WriteRing()) return ring->GetKind();
    if (inner_) return inner_->GetKind();
    return kStreamKindOther;
}
