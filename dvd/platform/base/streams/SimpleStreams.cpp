// The offset, null and tee streams.
#include "dvd/platform/base/streams/SimpleStreams.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// offset_rt_stream

offset_rt_stream::~offset_rt_stream() = default;

int32_t offset_rt_stream::SetReadPos(int64_t pos) {
    return filter_rt_stream::SetReadPos(pos + offset_);
}

int64_t offset_rt_stream::GetReadPos() {
    return filter_rt_stream::GetReadPos() - offset_;
}

int32_t offset_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    return filter_rt_stream::ReadAt(pos + offset_, buf, n, got);
}

int32_t offset_rt_stream::SetWritePos(int64_t pos) {
    return filter_rt_stream::SetWritePos(pos + offset_);
}

int64_t offset_rt_stream::GetWritePos() {
    return filter_rt_stream::GetWritePos() - offset_;
}

int32_t offset_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    return filter_rt_stream::WriteAt(pos + offset_, buf, n, written);
}

int32_t offset_rt_stream::ReadAtV(int64_t pos, const BufferList* list, uint32_t* count) {
    return filter_rt_stream::ReadAtV(pos + offset_, list, count);
}

int32_t offset_rt_stream::WriteAtV(int64_t pos, const BufferList* list, uint32_t* count) {
    return filter_rt_stream::WriteAtV(pos + offset_, list, count);
}

// ---------------------------------------------------------------------------------------------
// null_rt_stream

null_rt_stream::~null_rt_stream() = default;

int32_t null_rt_stream::ReadAt(int64_t, void* buf, uint32_t n, uint32_t* got) {
    if (n > 0) std::memset(buf, 0, n);
    *got = n;
    return kStreamOK;
}

int32_t null_rt_stream::WriteAt(int64_t, const void*, uint32_t n, uint32_t* written) {
    *written = n;
    return kStreamOK;
}

int32_t null_rt_stream::GetSize(int64_t* size) {
    *size = kStreamUnbounded;
    return kStreamOK;
}

int32_t null_rt_stream::SetSize(int64_t) {
    return kStreamOK;
}

// ---------------------------------------------------------------------------------------------
// tee_rt_stream

tee_rt_stream::~tee_rt_stream() = default;

int32_t tee_rt_stream::GetError() {
    const int32_t rc = first_->GetError();
    return rc != kStreamOK ? rc : second_->GetError();
}

int64_t tee_rt_stream::GetReadPos() {
    return first_->GetReadPos();
}

int32_t tee_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    return first_->Read(buf, n, got);
}

int32_t tee_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    return first_->CopyTo(dst, n, copied);
}

int64_t tee_rt_stream::GetWritePos() {
    return first_->GetWritePos();
}

int32_t tee_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    uint32_t w1 = 0;
    int32_t rc = first_->Write(buf, n, &w1);
    *written = w1;
    if (rc != kStreamOK) return rc;
    // Only what the first stream took goes on: a writer offers the rest again later, and the second
    // stream must not see those bytes twice.
    uint32_t w2 = 0;
    rc = second_->Write(buf, w1, &w2);
    *written = std::min(w1, w2);
    return rc;
}

void tee_rt_stream::ResetPositions() {
    first_->ResetPositions();
    second_->ResetPositions();
}

int64_t tee_rt_stream::GetMaxSize() {
    return std::min(first_->GetMaxSize(), second_->GetMaxSize());
}

int64_t tee_rt_stream::GetReadRemaining() {
    return std::min(first_->GetReadRemaining(), second_->GetReadRemaining());
}
