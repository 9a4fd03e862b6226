// The engine's byte-stream interface, the forwarding filter base and the base of file-like
// streams: every file, image and device transfer runs through these.
#pragma once

#include <cstdint>

struct BufferList;

// Results of stream operations. 0 is success; codes of the file-system layer, the devices and
// engine exceptions pass through the streams unchanged.
inline constexpr int32_t kStreamOK = 0;
// Failure, or an operation this stream does not support.
inline constexpr int32_t kStreamFailed = -1;
// Out of memory: a buffer or a stream object could not be allocated.
inline constexpr int32_t kStreamOutOfMemory = -16033;
// No more data: end of stream, or a ring that can give nothing. Many callers treat it as a
// normal end.
inline constexpr int32_t kStreamNoMoreData = -16072;
// "Unimplemented" (engine domain 'DVer').
inline constexpr int32_t kStreamUnimplemented = -19010;

// Stream kinds answered by GetKind.
inline constexpr int32_t kStreamKindFileLike = 1; // stored data with independent read/write positions
inline constexpr int32_t kStreamKindOther = 2;    // rings, filters over them, tees, coders

// Largest 64-bit position: "unbounded" for GetMaxSize.
inline constexpr int64_t kStreamUnbounded = INT64_MAX;

// An abstract byte stream with random access by 64-bit position, separate sequential read and
// write positions, copying to and from another stream, zero filling, direct access to buffer
// memory and gather/scatter transfers. Positions and sizes are bytes; transfer counts are at
// most 2^31-1. Every count argument is an out-parameter (never null) that the operation sets,
// also when it fails. A stream is used by one thread at a time unless its class says otherwise,
// and never owns the streams it is given unless its class says so (shared owners use
// CountedPtr). The virtual operations stand in their fixed slot order; the base answers -1
// (unsupported) or 0 as noted.
class rt_stream {
public:
    rt_stream() = default;
    rt_stream(const rt_stream&) = delete;
    rt_stream& operator=(const rt_stream&) = delete;

    virtual ~rt_stream();
    // Last error of the stream, 0 for none.
    [[nodiscard]] virtual int32_t GetError() = 0;
    // Base: -1.
    [[nodiscard]] virtual int32_t SetReadPos(int64_t pos);
    // Base: 0.
    virtual int64_t GetReadPos();
    // Reads up to n bytes at pos without moving the read position. Base: -1.
    [[nodiscard]] virtual int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got);
    // Moves the read position by n (which may be negative). Base: -1.
    [[nodiscard]] virtual int32_t SkipRead(int64_t n);
    // Reads up to n bytes at the read position and advances it. Base: -1.
    [[nodiscard]] virtual int32_t Read(void* buf, uint32_t n, uint32_t* got);
    // Moves up to n bytes from this stream's read side into dst's write side. Base: -1.
    [[nodiscard]] virtual int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied);
    // Base: -1.
    [[nodiscard]] virtual int32_t SetWritePos(int64_t pos);
    // Base: 0.
    virtual int64_t GetWritePos();
    // Writes n bytes at pos without moving the write position. Base: -1.
    [[nodiscard]] virtual int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written);
    // Base: -1.
    [[nodiscard]] virtual int32_t SkipWrite(int64_t n);
    // Writes n bytes at the write position and advances it. Base: -1.
    [[nodiscard]] virtual int32_t Write(const void* buf, uint32_t n, uint32_t* written);
    // Moves up to n bytes from src's read side into this stream. Base: -1.
    [[nodiscard]] virtual int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied);
    // Writes n zero bytes through this stream's own Write, at most 16,384 at a time, stopping at
    // the first failure or at a write that takes nothing. Answers the failing Write's code (the
    // count tells how far it got).
    [[nodiscard]] virtual int32_t WriteZeros(uint32_t n, uint32_t* written);
    // Back to the initial state: positions 0, buffers empty. Base: nothing.
    virtual void ResetPositions();
    // How many more bytes can be written from the write position (kStreamUnbounded: no limit).
    // Base: 0.
    virtual int64_t GetMaxSize();
    // How many bytes can be read from the read position. Base: 0.
    virtual int64_t GetReadRemaining();
    // kStreamKindFileLike or kStreamKindOther; the copy operations use it to decide which stream
    // pumps the data. Base: kStreamKindOther.
    virtual int32_t GetKind();
    // Buffer memory for writing *n bytes at pos, as at most two pieces. Base: -1.
    [[nodiscard]] virtual int32_t GetWriteRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1,
                                                    void** p2, uint32_t* len2);
    // The same at the write position, *n clamped to the free space. Base: -1.
    [[nodiscard]] virtual int32_t GetWriteRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                                  uint32_t* len2);
    // The first contiguous piece only. Base: -1.
    [[nodiscard]] virtual int32_t GetWriteSpan(uint32_t* n, void** p);
    // Buffer memory holding *n bytes at pos, as at most two pieces. Base: -1.
    [[nodiscard]] virtual int32_t GetReadRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1,
                                                   void** p2, uint32_t* len2);
    // The same at the read position, *n clamped to the data available. Base: -1.
    [[nodiscard]] virtual int32_t GetReadRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2,
                                                 uint32_t* len2);
    // The first contiguous piece only. Base: -1.
    [[nodiscard]] virtual int32_t GetReadSpan(uint32_t* n, void** p);
    // Releases read-ahead buffers. Base: 0.
    [[nodiscard]] virtual int32_t DropReadCache();
    // Pushes buffered written data to the next stage. Base: 0.
    [[nodiscard]] virtual int32_t Flush();
    // Scatter read: ReadAt for each piece in order, pos advancing by each piece's full length.
    // *count is set to 0 and not summed. The first failure ends the loop and is answered.
    [[nodiscard]] virtual int32_t ReadAtV(int64_t pos, const BufferList* list, uint32_t* count);
    // Scatter read through Read, piece by piece.
    [[nodiscard]] virtual int32_t ReadV(const BufferList* list, uint32_t* count);
    // Gather write: WriteAt for each piece, pos advancing by each piece's full length.
    [[nodiscard]] virtual int32_t WriteAtV(int64_t pos, const BufferList* list, uint32_t* count);
    // Gather write through Write, piece by piece.
    [[nodiscard]] virtual int32_t WriteV(const BufferList* list, uint32_t* count);
    // Has no meaning in any stream. Base: 0.
    virtual int64_t GetReserved();
    // The unit in which the final data must be written (0: any size); tape streams answer their
    // device block size. Base: 0.
    virtual int64_t GetBlockSize();
};

// Forwards every operation to an inner stream (not owned; may be set later by a subclass before
// use) with the same arguments, except: WriteZeros runs the base algorithm over this filter's
// Write; the buffer-memory operations answer -1 (a filter exposes no memory); Flush answers 0
// without forwarding; GetReserved and GetBlockSize answer 0. A filter that transforms data
// overrides what it changes. Operations on a filter without an inner stream answer -1 (0 for
// positions, sizes and Flush, kind 2, error 0).
class filter_rt_stream : public rt_stream {
public:
    explicit filter_rt_stream(rt_stream* inner) noexcept : inner_(inner) {}
    ~filter_rt_stream() override;

    rt_stream* GetInner() const noexcept { return inner_; }

    int32_t GetError() override;
    int32_t SetReadPos(int64_t pos) override;
    int64_t GetReadPos() override;
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t SkipRead(int64_t n) override;
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    int32_t SetWritePos(int64_t pos) override;
    int64_t GetWritePos() override;
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t SkipWrite(int64_t n) override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    void ResetPositions() override;
    int64_t GetMaxSize() override;
    int64_t GetReadRemaining() override;
    int32_t GetKind() override;
    int32_t DropReadCache() override;
    int32_t Flush() override;
    int32_t ReadAtV(int64_t pos, const BufferList* list, uint32_t* count) override;
    int32_t ReadV(const BufferList* list, uint32_t* count) override;
    int32_t WriteAtV(int64_t pos, const BufferList* list, uint32_t* count) override;
    int32_t WriteV(const BufferList* list, uint32_t* count) override;

protected:
    void SetInner(rt_stream* inner) noexcept { inner_ = inner; }

private:
    rt_stream* inner_;
};

// Base of the file-like streams (kind 1): stored data with independent read and write
// positions. Subclasses supply ReadAt, WriteAt, GetSize and SetSize and store the result of
// each underlying call in lastError_, which GetError reports.
class file_rt_stream : public rt_stream {
public:
    file_rt_stream() noexcept = default;
    ~file_rt_stream() override;

    int32_t GetError() override;
    int32_t SetReadPos(int64_t pos) override;
    int64_t GetReadPos() override;
    int32_t SkipRead(int64_t n) override;
    // ReadAt at the read position; the read position advances by the count reported even when
    // ReadAt fails.
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    // Into a stream that is not file-like this runs dst->CopyFrom(this); otherwise Read and Write
    // through one 4,096-byte buffer. What was read is written before a read error is answered.
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    int32_t SetWritePos(int64_t pos) override;
    int64_t GetWritePos() override;
    int32_t SkipWrite(int64_t n) override;
    // WriteAt at the write position; a failed write leaves the write position where it was.
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    // The mirror of CopyTo: from a stream that is not file-like this runs src->CopyTo(this).
    // A read that delivers nothing ends the copy with 0.
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    void ResetPositions() override;
    // kStreamUnbounded whatever the position.
    int64_t GetMaxSize() override;
    // GetSize minus the read position; 0 when GetSize fails.
    int64_t GetReadRemaining() override;
    int32_t GetKind() override;

    // Size of the stored data.
    [[nodiscard]] virtual int32_t GetSize(int64_t* size) = 0;
    // Truncates or extends the stored data.
    [[nodiscard]] virtual int32_t SetSize(int64_t size) = 0;
    // A boolean property of the underlying file channel; 0 here.
    virtual int32_t GetChannelFlag();

protected:
    int64_t writePos_ = 0;
    int64_t readPos_ = 0;
    int32_t lastError_ = 0;
};
