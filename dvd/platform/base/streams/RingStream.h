// A fixed-size circular buffer that behaves as a byte stream and exposes its memory directly.
#pragma once

#include <atomic>
#include <cstdint>

#include "dvd/platform/base/streams/rt_stream.h"

// Writing appends at the write position, reading consumes from the read position; both are
// 64-bit byte counts since the last reset, and each falls in the buffer at position mod
// capacity (negative positions wrap the same way). Data available is
// max(0, min(capacity, write position - read position)); free space is capacity minus that.
// The buffer memory can be handed out as at most two contiguous pieces (slots 19-24), which the
// caller fills or drains and then commits with SkipWrite or SkipRead.
//
// Threads: one producer (write side) and one consumer (read side) may use a ring at the same
// time when a subclass adds the waiting (the threaded ring does); the positions are published
// with release/acquire ordering so that the bytes a side has committed are visible to the other.
// All transfers move the positions through the virtual SkipRead and SkipWrite.
class ring_rt_stream : public rt_stream {
public:
    // Allocates capacity bytes with the C allocator. When that fails the ring has capacity 0 and
    // error -16033; a capacity below 1 gives capacity 0 and error -1. Such a ring accepts and
    // delivers nothing.
    explicit ring_rt_stream(int32_t capacity);
    // Uses the caller's memory (not owned, must outlive the ring). Null memory gives capacity 0
    // and error -16033.
    ring_rt_stream(void* memory, int32_t capacity);
    ~ring_rt_stream() override;

    int32_t GetCapacity() const noexcept { return capacity_; }
    // Bytes between the read and the write position, at most the capacity.
    int32_t GetDataAvailable() const noexcept;
    int32_t GetFreeSpace() const noexcept { return capacity_ - GetDataAvailable(); }

    int32_t GetError() override;
    int32_t SetReadPos(int64_t pos) override;
    int64_t GetReadPos() override;
    // Copies up to n bytes that were written at pos (up to the write position, at most one
    // capacity) without moving positions; data older than one capacity has been overwritten.
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t SkipRead(int64_t n) override;
    // At most the data available; a ring holding less answers the shorter count with 0.
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    // Writes the readable bytes into dst with dst's Write (at most two calls), whatever dst's
    // kind; the result is stored as this ring's error and answered. A dst with a block size gets
    // data that wraps round the buffer's end as whole blocks: the block across the wrap point is
    // joined in a copy (at most three calls).
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    int32_t SetWritePos(int64_t pos) override;
    int64_t GetWritePos() override;
    // Copies min(n, capacity) bytes into the buffer at pos; unread data may be overwritten;
    // positions stay.
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t SkipWrite(int64_t n) override;
    // At most the free space; a full ring takes 0 bytes with result 0.
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    // Reads from src straight into the free pieces (at most two Read calls). Answers -16072 when
    // the source delivered nothing and reported no error (also for a full ring).
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    int32_t WriteZeros(uint32_t n, uint32_t* written) override;
    // Positions and offsets to 0; the error stays.
    void ResetPositions() override;
    // Free space.
    int64_t GetMaxSize() override;
    // Data available.
    int64_t GetReadRemaining() override;
    int32_t GetKind() override;
    // The same as GetReadRegionsAt.
    int32_t GetWriteRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                              uint32_t* len2) override;
    int32_t GetWriteRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2, uint32_t* len2) override;
    int32_t GetWriteSpan(uint32_t* n, void** p) override;
    // The buffer memory of *n bytes at pos, whatever the positions: the first piece from pos's
    // offset towards the end of the buffer, the second from the buffer's start. *n is clamped to
    // the capacity only.
    int32_t GetReadRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                             uint32_t* len2) override;
    int32_t GetReadRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2, uint32_t* len2) override;
    int32_t GetReadSpan(uint32_t* n, void** p) override;

    // Slot 33: stores the error that GetError reports.
    virtual void SetError(int32_t code);

private:
    int32_t OffsetOf(int64_t pos) const noexcept;
    bool CopyAcrossWrap(rt_stream* dst, int64_t block, const uint8_t* p1, uint32_t len1, const uint8_t* p2,
                        uint32_t len2, uint32_t* copied, int32_t* result);
    void Pieces(int32_t offset, uint32_t n, void** p1, uint32_t* len1, void** p2,
                uint32_t* len2) const noexcept;

    uint8_t* buffer_ = nullptr;
    int32_t capacity_ = 0;
    bool ownsBuffer_ = false;
    // Write side: changed only by the producer. Read side: changed only by the consumer.
    int32_t writeOffset_ = 0;
    int32_t readOffset_ = 0;
    std::atomic<int64_t> writePos_{0};
    std::atomic<int64_t> readPos_{0};
    std::atomic<int32_t> error_{0};
};
