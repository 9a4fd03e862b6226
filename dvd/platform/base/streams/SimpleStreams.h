// Small streams over the byte-stream interface: a position offset, a bottomless sink and source,
// and a tee that writes to two streams.
#pragma once

#include <cstdint>

#include "dvd/platform/base/streams/rt_stream.h"

// Shifts positions: position p of this stream is position p + offset of the inner stream (not
// owned). The offset may be any value, so positions seen through it may be negative. Only the
// position setters and getters and the positioned transfers (ReadAt, WriteAt, ReadAtV,
// WriteAtV) apply the offset; Read, Write, the copies, the skips and the sizes act on the inner
// stream directly.
class offset_rt_stream : public filter_rt_stream {
public:
    offset_rt_stream(rt_stream* inner, int64_t offset) noexcept : filter_rt_stream(inner), offset_(offset) {}
    ~offset_rt_stream() override;

    int64_t GetOffset() const noexcept { return offset_; }
    // Positions set or transferred from now on use the new offset; no position moves.
    void SetOffset(int64_t offset) noexcept { offset_ = offset; }

    int32_t SetReadPos(int64_t pos) override;
    int64_t GetReadPos() override;
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t SetWritePos(int64_t pos) override;
    int64_t GetWritePos() override;
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t ReadAtV(int64_t pos, const BufferList* list, uint32_t* count) override;
    int32_t WriteAtV(int64_t pos, const BufferList* list, uint32_t* count) override;

private:
    int64_t offset_;
};

// A bottomless file-like stream: everything written is discarded and counted as written, every
// read yields zeros, and its size is unbounded.
class null_rt_stream : public file_rt_stream {
public:
    null_rt_stream() noexcept = default;
    ~null_rt_stream() override;

    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    // kStreamUnbounded.
    int32_t GetSize(int64_t* size) override;
    // Accepted and ignored.
    int32_t SetSize(int64_t size) override;
};

// Writes go to both streams (neither owned); reads and positions come from the first. Its
// Write gives the second stream the bytes the first took and reports the smaller of the two counts. Every
// operation not listed is the interface's default (-1, 0, kind 2).
class tee_rt_stream : public rt_stream {
public:
    tee_rt_stream(rt_stream* first, rt_stream* second) noexcept : first_(first), second_(second) {}
    ~tee_rt_stream() override;

    // The first stream's error if not 0, else the second's.
    int32_t GetError() override;
    int64_t GetReadPos() override;
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    // Moves the first stream's readable bytes into dst (the first stream's CopyTo).
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    int64_t GetWritePos() override;
    // Stops at the first stream that fails and answers its code; the count is then what reached
    // both streams (the first's count when the first one failed).
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    void ResetPositions() override;
    // The smaller of the two streams' values.
    int64_t GetMaxSize() override;
    int64_t GetReadRemaining() override;

private:
    rt_stream* first_;
    rt_stream* second_;
};
