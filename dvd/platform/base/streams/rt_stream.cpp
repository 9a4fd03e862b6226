// Default operations of the byte-stream interface, the forwarding filter and the file-like base.
#include "dvd/platform/base/streams/rt_stream.h"

#include <algorithm>
#include <memory>
#include <new>

#include "dvd/platform/base/streams/BufferList.h"

namespace {

constexpr uint32_t kZeroBlockSize = 16384;
// Shared by every stream's WriteZeros; never written.
const uint8_t kZeroBlock[kZeroBlockSize] = {};

constexpr uint32_t kCopyBufferSize = 4096;

void ClearRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2, uint32_t* len2) {
    *n = 0;
    *p1 = nullptr;
    *len1 = 0;
    *p2 = nullptr;
    *len2 = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// rt_stream defaults

rt_stream::~rt_stream() = default;

int32_t rt_stream::SetReadPos(int64_t) {
    return kStreamFailed;
}
int64_t rt_stream::GetReadPos() {
    return 0;
}

int32_t rt_stream::ReadAt(int64_t, void*, uint32_t, uint32_t* got) {
    *got = 0;
    return kStreamFailed;
}

int32_t rt_stream::SkipRead(int64_t) {
    return kStreamFailed;
}

int32_t rt_stream::Read(void*, uint32_t, uint32_t* got) {
    *got = 0;
    return kStreamFailed;
}

int32_t rt_stream::CopyTo(rt_stream*, uint32_t, uint32_t* copied) {
    *copied = 0;
    return kStreamFailed;
}

int32_t rt_stream::SetWritePos(int64_t) {
    return kStreamFailed;
}
int64_t rt_stream::GetWritePos() {
    return 0;
}

int32_t rt_stream::WriteAt(int64_t, const void*, uint32_t, uint32_t* written) {
    *written = 0;
    return kStreamFailed;
}

int32_t rt_stream::SkipWrite(int64_t) {
    return kStreamFailed;
}

int32_t rt_stream::Write(const void*, uint32_t, uint32_t* written) {
    *written = 0;
    return kStreamFailed;
}

int32_t rt_stream::CopyFrom(rt_stream*, uint32_t, uint32_t* copied) {
    *copied = 0;
    return kStreamFailed;
}

int32_t rt_stream::WriteZeros(uint32_t n, uint32_t* written) {
    *written = 0;
    uint32_t remaining = n;
    while (remaining > 0) {
        const uint32_t chunk = std::min(remaining, kZeroBlockSize);
        uint32_t w = 0;
        const int32_t rc = Write(kZeroBlock, chunk, &w);
        *written += w;
        // A failed write is answered with its own code, so that callers see the stream's error and
        // not only a short count.
        if (rc != kStreamOK) return rc;
        if (w == 0) break;
        remaining -= std::min(w, remaining);
    }
    return kStreamOK;
}

void rt_stream::ResetPositions() {}
int64_t rt_stream::GetMaxSize() {
    return 0;
}
int64_t rt_stream::GetReadRemaining() {
    return 0;
}
int32_t rt_stream::GetKind() {
    return kStreamKindOther;
}

int32_t rt_stream::GetWriteRegionsAt(int64_t, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                     uint32_t* len2) {
    ClearRegions(n, p1, len1, p2, len2);
    return kStreamFailed;
}

int32_t rt_stream::GetWriteRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2, uint32_t* len2) {
    ClearRegions(n, p1, len1, p2, len2);
    return kStreamFailed;
}

int32_t rt_stream::GetWriteSpan(uint32_t* n, void** p) {
    *n = 0;
    *p = nullptr;
    return kStreamFailed;
}

int32_t rt_stream::GetReadRegionsAt(int64_t, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                    uint32_t* len2) {
    ClearRegions(n, p1, len1, p2, len2);
    return kStreamFailed;
}

int32_t rt_stream::GetReadRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2, uint32_t* len2) {
    ClearRegions(n, p1, len1, p2, len2);
    return kStreamFailed;
}

int32_t rt_stream::GetReadSpan(uint32_t* n, void** p) {
    *n = 0;
    *p = nullptr;
    return kStreamFailed;
}

int32_t rt_stream::DropReadCache() {
    return kStreamOK;
}
int32_t rt_stream::Flush() {
    return kStreamOK;
}

int32_t rt_stream::ReadAtV(int64_t pos, const BufferList* list, uint32_t* count) {
    *count = 0;
    for (const BufferEntry& entry : list->entries) {
        uint32_t got = 0;
        const int32_t rc = ReadAt(pos, entry.data, entry.length, &got);
        if (rc != kStreamOK) return rc;
        pos += entry.length;
    }
    return kStreamOK;
}

int32_t rt_stream::ReadV(const BufferList* list, uint32_t* count) {
    *count = 0;
    for (const BufferEntry& entry : list->entries) {
        uint32_t got = 0;
        const int32_t rc = Read(entry.data, entry.length, &got);
        if (rc != kStreamOK) return rc;
    }
    return kStreamOK;
}

int32_t rt_stream::WriteAtV(int64_t pos, const BufferList* list, uint32_t* count) {
    *count = 0;
    for (const BufferEntry& entry : list->entries) {
        uint32_t written = 0;
        const int32_t rc = WriteAt(pos, entry.data, entry.length, &written);
        if (rc != kStreamOK) return rc;
        pos += entry.length;
    }
    return kStreamOK;
}

int32_t rt_stream::WriteV(const BufferList* list, uint32_t* count) {
    *count = 0;
    for (const BufferEntry& entry : list->entries) {
        uint32_t written = 0;
        const int32_t rc = Write(entry.data, entry.length, &written);
        if (rc != kStreamOK) return rc;
    }
    return kStreamOK;
}

int64_t rt_stream::GetReserved() {
    return 0;
}
int64_t rt_stream::GetBlockSize() {
    return 0;
}

// ---------------------------------------------------------------------------------------------
// filter_rt_stream

filter_rt_stream::~filter_rt_stream() = default;

int32_t filter_rt_stream::GetError() {
    return inner_ ? inner_->GetError() : kStreamOK;
}

int32_t filter_rt_stream::SetReadPos(int64_t pos) {
    return inner_ ? inner_->SetReadPos(pos) : kStreamFailed;
}

int64_t filter_rt_stream::GetReadPos() {
    return inner_ ? inner_->GetReadPos() : 0;
}

int32_t filter_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    if (!inner_) return rt_stream::ReadAt(pos, buf, n, got);
    return inner_->ReadAt(pos, buf, n, got);
}

int32_t filter_rt_stream::SkipRead(int64_t n) {
    return inner_ ? inner_->SkipRead(n) : kStreamFailed;
}

int32_t filter_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    if (!inner_) return rt_stream::Read(buf, n, got);
    return inner_->Read(buf, n, got);
}

int32_t filter_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    if (!inner_) return rt_stream::CopyTo(dst, n, copied);
    return inner_->CopyTo(dst, n, copied);
}

int32_t filter_rt_stream::SetWritePos(int64_t pos) {
    return inner_ ? inner_->SetWritePos(pos) : kStreamFailed;
}

int64_t filter_rt_stream::GetWritePos() {
    return inner_ ? inner_->GetWritePos() : 0;
}

int32_t filter_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    if (!inner_) return rt_stream::WriteAt(pos, buf, n, written);
    return inner_->WriteAt(pos, buf, n, written);
}

int32_t filter_rt_stream::SkipWrite(int64_t n) {
    return inner_ ? inner_->SkipWrite(n) : kStreamFailed;
}

int32_t filter_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    if (!inner_) return rt_stream::Write(buf, n, written);
    return inner_->Write(buf, n, written);
}

int32_t filter_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    if (!inner_) return rt_stream::CopyFrom(src, n, copied);
    return inner_->CopyFrom(src, n, copied);
}

void filter_rt_stream::ResetPositions() {
    if (inner_) inner_->ResetPositions();
}

int64_t filter_rt_stream::GetMaxSize() {
    return inner_ ? inner_->GetMaxSize() : 0;
}
int64_t filter_rt_stream::GetReadRemaining() {
    return inner_ ? inner_->GetReadRemaining() : 0;
}
int32_t filter_rt_stream::GetKind() {
    return inner_ ? inner_->GetKind() : kStreamKindOther;
}

int32_t filter_rt_stream::DropReadCache() {
    return inner_ ? inner_->DropReadCache() : kStreamOK;
}

int32_t filter_rt_stream::Flush() {
    return kStreamOK;
}

int32_t filter_rt_stream::ReadAtV(int64_t pos, const BufferList* list, uint32_t* count) {
    if (!inner_) {
        *count = 0;
        return kStreamFailed;
    }
    return inner_->ReadAtV(pos, list, count);
}

int32_t filter_rt_stream::ReadV(const BufferList* list, uint32_t* count) {
    if (!inner_) {
        *count = 0;
        return kStreamFailed;
    }
    return inner_->ReadV(list, count);
}

int32_t filter_rt_stream::WriteAtV(int64_t pos, const BufferList* list, uint32_t* count) {
    if (!inner_) {
        *count = 0;
        return kStreamFailed;
    }
    return inner_->WriteAtV(pos, list, count);
}

int32_t filter_rt_stream::WriteV(const BufferList* list, uint32_t* count) {
    if (!inner_) {
        *count = 0;
        return kStreamFailed;
    }
    return inner_->WriteV(list, count);
}

// ---------------------------------------------------------------------------------------------
// file_rt_stream

file_rt_stream::~file_rt_stream() = default;

int32_t file_rt_stream::GetError() {
    return lastError_;
}

int32_t file_rt_stream::SetReadPos(int64_t pos) {
    readPos_ = pos;
    return kStreamOK;
}

int64_t file_rt_stream::GetReadPos() {
    return readPos_;
}

int32_t file_rt_stream::SkipRead(int64_t n) {
    readPos_ += n;
    return kStreamOK;
}

int32_t file_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    const int32_t rc = ReadAt(readPos_, buf, n, got);
    // The position follows what was reported read, whatever the result.
    (void)SkipRead(*got);
    return rc;
}

int32_t file_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    *copied = 0;
    if (dst->GetKind() != kStreamKindFileLike) return dst->CopyFrom(this, n, copied);
    if (n == 0) return kStreamOK;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyBufferSize]);
    if (!buffer) return kStreamOutOfMemory;
    for (;;) {
        const uint32_t chunk = std::min(n - *copied, kCopyBufferSize);
        uint32_t got = 0;
        const int32_t rc = Read(buffer.get(), chunk, &got);
        uint32_t w = 0;
        const int32_t wrc = dst->Write(buffer.get(), got, &w);
        *copied += w;
        if (rc != kStreamOK) return rc;
        if (wrc != kStreamOK) return wrc;
        if (got < kCopyBufferSize || *copied >= n) break;
    }
    return kStreamOK;
}

int32_t file_rt_stream::SetWritePos(int64_t pos) {
    writePos_ = pos;
    return kStreamOK;
}

int64_t file_rt_stream::GetWritePos() {
    return writePos_;
}

int32_t file_rt_stream::SkipWrite(int64_t n) {
    writePos_ += n;
    return kStreamOK;
}

int32_t file_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    const int32_t rc = WriteAt(writePos_, buf, n, written);
    if (rc != kStreamOK) return rc;
    (void)SkipWrite(*written);
    return kStreamOK;
}

int32_t file_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    if (src->GetKind() != kStreamKindFileLike) return src->CopyTo(this, n, copied);
    if (n == 0) return kStreamOK;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyBufferSize]);
    if (!buffer) return kStreamOutOfMemory;
    while (*copied < n) {
        uint32_t got = 0;
        const int32_t rc = src->Read(buffer.get(), std::min(n - *copied, kCopyBufferSize), &got);
        uint32_t w = 0;
        const int32_t wrc = Write(buffer.get(), got, &w);
        *copied += w;
        if (rc != kStreamOK) return rc;
        if (wrc != kStreamOK) return wrc;
        if (got == 0) break;
    }
    return kStreamOK;
}

void file_rt_stream::ResetPositions() {
    readPos_ = 0;
    writePos_ = 0;
}

int64_t file_rt_stream::GetMaxSize() {
    return kStreamUnbounded;
}

int64_t file_rt_stream::GetReadRemaining() {
    int64_t size = 0;
    if (GetSize(&size) != kStreamOK) return 0;
    return size - readPos_;
}

int32_t file_rt_stream::GetKind() {
    return kStreamKindFileLike;
}
int32_t file_rt_stream::GetChannelFlag() {
    return 0;
}
