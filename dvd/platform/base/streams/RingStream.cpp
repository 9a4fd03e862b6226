// The circular-buffer stream.
#include "dvd/platform/base/streams/RingStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace {

// Rings of at least a huge page take whole huge pages where the host offers them on request: the
// first pass over a ring of many megabytes then faults a few times instead of once every 4 KiB.
constexpr size_t kHugePage = size_t(2) << 20;

void* AllocateRing(size_t bytes) {
    if (bytes < kHugePage) return std::malloc(bytes);
    const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, whole);
    if (memory != nullptr) (void)madvise(memory, whole, MADV_HUGEPAGE); // a refusal only costs faults
    return memory;
}

} // namespace

ring_rt_stream::ring_rt_stream(int32_t capacity) {
    if (capacity < 1) {
        error_.store(kStreamFailed, std::memory_order_relaxed);
        return;
    }
    buffer_ = static_cast<uint8_t*>(AllocateRing(static_cast<size_t>(capacity)));
    if (buffer_ == nullptr) {
        error_.store(kStreamOutOfMemory, std::memory_order_relaxed);
        return;
    }
    capacity_ = capacity;
    ownsBuffer_ = true;
}

ring_rt_stream::ring_rt_stream(void* memory, int32_t capacity) {
    if (memory == nullptr) {
        error_.store(kStreamOutOfMemory, std::memory_order_relaxed);
        return;
    }
    if (capacity < 1) {
        error_.store(kStreamFailed, std::memory_order_relaxed);
        return;
    }
    buffer_ = static_cast<uint8_t*>(memory);
    capacity_ = capacity;
}

ring_rt_stream::~ring_rt_stream() {
    if (ownsBuffer_) std::free(buffer_);
}

int32_t ring_rt_stream::OffsetOf(int64_t pos) const noexcept {
    if (capacity_ == 0) return 0;
    int64_t off = pos % capacity_;
    if (off < 0) off += capacity_;
    return static_cast<int32_t>(off);
}

void ring_rt_stream::Pieces(int32_t offset, uint32_t n, void** p1, uint32_t* len1, void** p2,
                            uint32_t* len2) const noexcept {
    // Never more than the buffer: a second piece longer than the buffer would run past it.
    n = std::min(n, static_cast<uint32_t>(capacity_));
    *p1 = buffer_ + offset;
    *p2 = buffer_;
    const uint32_t toEnd = static_cast<uint32_t>(capacity_ - offset);
    if (n > toEnd) {
        *len1 = toEnd;
        *len2 = n - toEnd;
    } else {
        *len1 = n;
        *len2 = 0;
    }
}

int32_t ring_rt_stream::GetDataAvailable() const noexcept {
    const int64_t data = writePos_.load(std::memory_order_acquire) - readPos_.load(std::memory_order_acquire);
    return static_cast<int32_t>(std::clamp<int64_t>(data, 0, capacity_));
}

int32_t ring_rt_stream::GetError() {
    return error_.load(std::memory_order_relaxed);
}

void ring_rt_stream::SetError(int32_t code) {
    error_.store(code, std::memory_order_relaxed);
}

int32_t ring_rt_stream::SetReadPos(int64_t pos) {
    readOffset_ = OffsetOf(pos);
    readPos_.store(pos, std::memory_order_release);
    return kStreamOK;
}

int64_t ring_rt_stream::GetReadPos() {
    return readPos_.load(std::memory_order_acquire);
}

int32_t ring_rt_stream::SkipRead(int64_t n) {
    const int64_t pos = readPos_.load(std::memory_order_relaxed) + n;
    readOffset_ = OffsetOf(pos);
    readPos_.store(pos, std::memory_order_release);
    return kStreamOK;
}

int32_t ring_rt_stream::SetWritePos(int64_t pos) {
    writeOffset_ = OffsetOf(pos);
    writePos_.store(pos, std::memory_order_release);
    return kStreamOK;
}

int64_t ring_rt_stream::GetWritePos() {
    return writePos_.load(std::memory_order_acquire);
}

int32_t ring_rt_stream::SkipWrite(int64_t n) {
    const int64_t pos = writePos_.load(std::memory_order_relaxed) + n;
    writeOffset_ = OffsetOf(pos);
    writePos_.store(pos, std::memory_order_release);
    return kStreamOK;
}

int32_t ring_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    const int64_t behind = std::max<int64_t>(0, GetWritePos() - pos);
    const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(n, behind));
    void* p1;
    void* p2;
    uint32_t len1, len2;
    Pieces(OffsetOf(pos), count, &p1, &len1, &p2, &len2);
    auto* out = static_cast<uint8_t*>(buf);
    if (len1) std::memcpy(out, p1, len1);
    if (len2) std::memcpy(out + len1, p2, len2);
    *got = len1 + len2;
    return kStreamOK;
}

int32_t ring_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    void* p1;
    void* p2;
    uint32_t len1, len2;
    Pieces(OffsetOf(pos), n, &p1, &len1, &p2, &len2);
    const auto* in = static_cast<const uint8_t*>(buf);
    if (len1) std::memcpy(p1, in, len1);
    if (len2) std::memcpy(p2, in + len1, len2);
    *written = len1 + len2;
    return kStreamOK;
}

int32_t ring_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    const uint32_t count = std::min(n, static_cast<uint32_t>(GetDataAvailable()));
    void* p1;
    void* p2;
    uint32_t len1, len2;
    Pieces(readOffset_, count, &p1, &len1, &p2, &len2);
    auto* out = static_cast<uint8_t*>(buf);
    if (len1) {
        std::memcpy(out, p1, len1);
        (void)SkipRead(len1);
    }
    if (len2) {
        std::memcpy(out + len1, p2, len2);
        (void)SkipRead(len2);
    }
    *got = len1 + len2;
    return kStreamOK;
}

int32_t ring_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    const uint32_t count = std::min(n, static_cast<uint32_t>(GetFreeSpace()));
    void* p1;
    void* p2;
    uint32_t len1, len2;
    Pieces(writeOffset_, count, &p1, &len1, &p2, &len2);
    const auto* in = static_cast<const uint8_t*>(buf);
    if (len1) {
        std::memcpy(p1, in, len1);
        (void)SkipWrite(len1);
    }
    if (len2) {
        std::memcpy(p2, in + len1, len2);
        (void)SkipWrite(len2);
    }
    *written = len1 + len2;
    return kStreamOK;
}

int32_t ring_rt_stream::WriteZeros(uint32_t n, uint32_t* written) {
    const uint32_t count = std::min(n, static_cast<uint32_t>(GetFreeSpace()));
    void* p1;
    void* p2;
    uint32_t len1, len2;
    Pieces(writeOffset_, count, &p1, &len1, &p2, &len2);
    if (len1) {
        std::memset(p1, 0, len1);
        (void)SkipWrite(len1);
    }
    if (len2) {
        std::memset(p2, 0, len2);
        (void)SkipWrite(len2);
    }
    *written = len1 + len2;
    return kStreamOK;
}

// Offers the wrapped data of CopyTo to a destination that takes whole blocks only: the whole
// blocks before the wrap point straight from the buffer, the block that straddles it from a copy
// joined from both ends of the buffer, then the rest from the buffer's start. Without the joined
// block such a destination would take nothing of a first piece shorter than a block, and the ring
// would stop moving. Answers false (nothing done) when the join cannot be allocated.
bool ring_rt_stream::CopyAcrossWrap(rt_stream* dst, int64_t block, const uint8_t* p1, uint32_t len1,
                                    const uint8_t* p2, uint32_t len2, uint32_t* copied, int32_t* result) {
    const uint32_t head = len1 - static_cast<uint32_t>(len1 % block);
    const uint32_t tail = len1 - head;
    const auto joinLen = static_cast<uint32_t>(std::min<int64_t>(block, int64_t(tail) + len2));
    std::unique_ptr<uint8_t[]> join(new (std::nothrow) uint8_t[joinLen]);
    if (!join) return false;
    std::memcpy(join.get(), p1 + head, tail);
    std::memcpy(join.get() + tail, p2, joinLen - tail);
    *copied = 0;
    // Each piece: written to dst, the ring's error set to its result, the read side moved by what
    // dst took; a short or failed piece ends the copy.
    const auto piece = [&](const uint8_t* p, uint32_t len) {
        uint32_t w = 0;
        const int32_t rc = dst->Write(p, len, &w);
        SetError(rc);
        (void)SkipRead(w);
        *copied += w;
        return rc == kStreamOK && w == len;
    };
    if ((head == 0 || piece(p1, head)) && piece(join.get(), joinLen) && len2 > joinLen - tail)
        (void)piece(p2 + (joinLen - tail), len2 - (joinLen - tail));
    *result = ring_rt_stream::GetError();
    return true;
}

// The copies answer the ring's own error field, also under a subclass whose GetError reports more.
int32_t ring_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    const uint32_t count = std::min(n, static_cast<uint32_t>(GetDataAvailable()));
    *copied = count;
    void* p1;
    void* p2;
    uint32_t len1, len2;
    Pieces(readOffset_, count, &p1, &len1, &p2, &len2);
    if (len2 > 0) {
        const int64_t block = dst->GetBlockSize();
        int32_t result = kStreamOK;
        if (block > 0 && len1 % block != 0 &&
            CopyAcrossWrap(dst, block, static_cast<const uint8_t*>(p1), len1, static_cast<const uint8_t*>(p2),
                           len2, copied, &result))
            return result;
    }
    uint32_t w = 0;
    int32_t rc = dst->Write(p1, len1, &w);
    SetError(rc);
    (void)SkipRead(w);
    if (w < len1) {
        *copied = w;
        return ring_rt_stream::GetError();
    }
    if (rc != kStreamOK) {
        *copied = len1;
        return rc;
    }
    if (len2) {
        w = 0;
        rc = dst->Write(p2, len2, &w);
        SetError(rc);
        (void)SkipRead(w);
        if (w < len2) *copied = len1 + w;
    }
    return ring_rt_stream::GetError();
}

int32_t ring_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    if (n == 0) return kStreamOK;
    const uint32_t count = std::min(n, static_cast<uint32_t>(GetFreeSpace()));
    void* p1;
    void* p2;
    uint32_t len1, len2;
    Pieces(writeOffset_, count, &p1, &len1, &p2, &len2);
    uint32_t g = 0;
    int32_t rc = src->Read(p1, len1, &g);
    SetError(rc);
    if (g == 0) {
        const int32_t error = ring_rt_stream::GetError();
        return error != kStreamOK ? error : kStreamNoMoreData;
    }
    (void)SkipWrite(g);
    *copied = count;
    if (g < len1) {
        *copied = g;
    } else if (rc != kStreamOK) {
        *copied = len1;
        return rc;
    } else if (len2) {
        g = 0;
        rc = src->Read(p2, len2, &g);
        SetError(rc);
        (void)SkipWrite(g);
        if (g < len2) *copied = len1 + g;
    }
    return ring_rt_stream::GetError();
}

void ring_rt_stream::ResetPositions() {
    readOffset_ = 0;
    writeOffset_ = 0;
    readPos_.store(0, std::memory_order_release);
    writePos_.store(0, std::memory_order_release);
}

int64_t ring_rt_stream::GetMaxSize() {
    return GetFreeSpace();
}
int64_t ring_rt_stream::GetReadRemaining() {
    return GetDataAvailable();
}
int32_t ring_rt_stream::GetKind() {
    return kStreamKindOther;
}

int32_t ring_rt_stream::GetReadRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                         uint32_t* len2) {
    Pieces(OffsetOf(pos), *n, p1, len1, p2, len2);
    *n = *len1 + *len2;
    return kStreamOK;
}

int32_t ring_rt_stream::GetWriteRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                          uint32_t* len2) {
    return ring_rt_stream::GetReadRegionsAt(pos, n, p1, len1, p2, len2);
}

int32_t ring_rt_stream::GetReadRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2, uint32_t* len2) {
    *n = std::min(*n, static_cast<uint32_t>(GetDataAvailable()));
    Pieces(readOffset_, *n, p1, len1, p2, len2);
    return kStreamOK;
}

int32_t ring_rt_stream::GetReadSpan(uint32_t* n, void** p) {
    *n = std::min(
        {*n, static_cast<uint32_t>(GetDataAvailable()), static_cast<uint32_t>(capacity_ - readOffset_)});
    *p = buffer_ + readOffset_;
    return kStreamOK;
}

int32_t ring_rt_stream::GetWriteRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2, uint32_t* len2) {
    *n = std::min(*n, static_cast<uint32_t>(GetFreeSpace()));
    Pieces(writeOffset_, *n, p1, len1, p2, len2);
    return kStreamOK;
}

int32_t ring_rt_stream::GetWriteSpan(uint32_t* n, void** p) {
    *n = std::min(
        {*n, static_cast<uint32_t>(GetFreeSpace()), static_cast<uint32_t>(capacity_ - writeOffset_)});
    *p = buffer_ + writeOffset_;
    return kStreamOK;
}
