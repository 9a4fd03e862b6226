// A stream that puts a read ring and a write ring in front of an inner stream, so that many
// small transfers become few large, aligned transfers of the inner stream.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"

class ring_rt_stream;

// The read side keeps a ring of readSize bytes filled from the inner stream; the write side
// collects writes in a ring of writeSize bytes. Only whole granules (half a ring) leave the
// write ring while writing, and reads ask the inner stream for amounts that end on granule
// boundaries, so with power-of-two sizes the inner stream sees large aligned transfers (other
// sizes work, with transfers aligned to the granule). A long write sends its whole granules in one
// transfer from the caller's bytes once the ring holds nothing before them. A side of size 0 has
// no ring: its operations forward to the inner stream. Rings are created on first use; if one
// cannot be allocated that side works without a ring.
//
// Reads see what was written through the stream before them: a write (WriteAt included) drops
// the bytes it changes from the own read ring, and a read that needs bytes still waiting in the
// write ring flushes that ring first; a write past the end of the inner data that a read met
// makes that end unknown again. An external ring is a pipe, not a cache, and is not kept so.
// Written data reaches the inner stream at Flush, when the write position moves, when a read
// needs it, and at destruction (whose flush failure is kept only in the error field).
class buffered_rt_stream : public rt_stream {
public:
    // inner may be null (then every transfer answers -1 or, with an external ring, goes no
    // further than the ring); it is not owned. externalRing (not owned) serves as the ring of
    // every side whose size is not 0.
    buffered_rt_stream(rt_stream* inner, int32_t readSize, int32_t writeSize,
                       ring_rt_stream* externalRing = nullptr);
    // Shares the holder's stream as the inner stream, holding one reference until destruction.
    buffered_rt_stream(CountedPtr<rt_stream> holder, int32_t readSize, int32_t writeSize);
    // Flushes (the result goes to the error field), then deletes the own rings.
    ~buffered_rt_stream() override;

    // The result of the last flush made by ResetPositions or the destructor.
    int32_t GetError() override;
    // Moves the logical read position and refills the read ring from there.
    int32_t SetReadPos(int64_t pos) override;
    int64_t GetReadPos() override;
    // From the read ring when all n bytes lie in it, else from the inner stream.
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t SkipRead(int64_t n) override;
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    // The next n bytes, as Read gives them (the same bytes, count, code and read position after):
    // where the filled read ring holds all n in one piece, *data points into the ring and nothing is
    // copied; otherwise they are read into scratch (room for n bytes, not owned) and *data is scratch.
    // Bytes in the ring stay valid until the next call on this stream.
    int32_t ReadInPlace(uint32_t n, void* scratch, const uint8_t** data, uint32_t* got);
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    // A move away from the current write position flushes the write ring first.
    int32_t SetWritePos(int64_t pos) override;
    int64_t GetWritePos() override;
    // Always goes straight to the inner stream, bypassing the write ring.
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t SkipWrite(int64_t n) override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    // A source that has nothing more (-16072) ends the copy with 0.
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    int32_t WriteZeros(uint32_t n, uint32_t* written) override;
    // Flushes (result to the error field), resets the inner stream and both rings.
    void ResetPositions() override;
    // Inner GetMaxSize minus the bytes waiting in the write ring; 0 without inner stream.
    int64_t GetMaxSize() override;
    // Inner GetReadRemaining plus the bytes in the read ring; 0 without inner stream.
    int64_t GetReadRemaining() override;
    // The read ring's kind if there is one, else the write ring's, else the inner's, else 2.
    int32_t GetKind() override;
    int32_t GetWriteRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                              uint32_t* len2) override;
    // Hands out write-ring memory for *n bytes (flushing first when the ring has not that much
    // free, and clamping *n to the free space) and advances the write position over it: the
    // caller fills the pieces afterwards.
    int32_t GetWriteRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2, uint32_t* len2) override;
    // Offers write-ring memory for up to *n bytes (flushing first when the ring has not that much
    // free) without moving the write position; a SkipWrite of at most that many bytes as the next
    // skip commits what the caller wrote there. Any other SkipWrite skips, as always.
    int32_t GetWriteSpan(uint32_t* n, void** p) override;
    int32_t GetReadRegionsAt(int64_t pos, uint32_t* n, void** p1, uint32_t* len1, void** p2,
                             uint32_t* len2) override;
    // Fill the read ring, then hand out its memory at the read position (a fill error wins).
    int32_t GetReadRegions(uint32_t* n, void** p1, uint32_t* len1, void** p2, uint32_t* len2) override;
    int32_t GetReadSpan(uint32_t* n, void** p) override;
    // Deletes the own read ring; the next read makes a new one.
    int32_t DropReadCache() override;
    // Sends everything in the write ring to the inner stream.
    int32_t Flush() override;

    // Slot 33: lines the read ring up with the logical read position and fills it from the inner
    // stream up to a granule boundary. Meeting the end of the inner data records it and answers
    // 0.
    [[nodiscard]] virtual int32_t FillReadRing();
    // Slot 34: lines the write ring up with the logical write position and sends its whole
    // granules to the inner stream; the partial granule holding the write position stays.
    [[nodiscard]] virtual int32_t DrainWriteRing();

protected:
    // The ring of each side, created on first use; null for a side without ring.
    ring_rt_stream* ReadRing();
    ring_rt_stream* WriteRing();
    rt_stream* Inner() const noexcept { return inner_; }

    int32_t error_ = 0;
    int64_t writePosition_ = 0;           // logical write position W
    uint32_t spanOffered_ = 0;            // bytes of the span GetWriteSpan offered last, 0: none
    int64_t readPosition_ = 0;            // logical read position R
    int64_t knownEnd_ = kStreamUnbounded; // end of the inner data once a fill has met it

private:
    ring_rt_stream* MakeRing(int32_t* size, std::unique_ptr<ring_rt_stream>* own);
    // Read's loop over the read ring; `filled` when the ring was just filled for this read.
    int32_t ReadThroughRing(ring_rt_stream* ring, uint8_t* out, uint32_t n, uint32_t* got, bool filled);
    // The bytes of a write of n that may go straight to the inner stream: the whole granules of n
    // when the own write ring is empty and W lies on a granule boundary where the inner stream
    // stands; 0 otherwise.
    uint32_t DirectWriteBytes(ring_rt_stream* ring, uint32_t n) const;
    // The bytes of a write of n to put in the write ring: only those completing the partial
    // granule at W when whole granules follow them (which then may go straight out), else n.
    uint32_t RingWriteBytes(ring_rt_stream* ring, uint32_t n) const;

    rt_stream* inner_;
    CountedPtr<rt_stream> holder_;
    ring_rt_stream* externalRing_;
    std::unique_ptr<ring_rt_stream> ownReadRing_;
    std::unique_ptr<ring_rt_stream> ownWriteRing_;
    ring_rt_stream* readRing_ = nullptr;
    ring_rt_stream* writeRing_ = nullptr;
    int32_t readSize_;
    int32_t writeSize_;
    int32_t readGranule_;
    int32_t writeGranule_;
};
