// Media samples of the video graph stand-in: the buffer interface a producer fills, a sample over
// memory, and the counted samples of an allocator's pool with their times and flags.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace dshow {

// Result codes of sample calls.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kErrorPointer = int32_t(0x80004003);        // a null out-argument
inline constexpr int32_t kErrorBufferOverflow = int32_t(0x8004020D); // a length beyond the buffer
inline constexpr int32_t kErrorInvalidArgument = int32_t(0x80070057);
inline constexpr int32_t kErrorAlreadyCommitted = int32_t(0x8004020F);
inline constexpr int32_t kErrorBuffersOutstanding = int32_t(0x80040210);
inline constexpr int32_t kErrorNotCommitted = int32_t(0x80040211);
inline constexpr int32_t kErrorSizeNotSet = int32_t(0x80040212);
inline constexpr int32_t kErrorSampleTimeNotSet = int32_t(0x80040249);
inline constexpr int32_t kNoStopTime = 0x00040270; // the start time was set, the stop time not

// One buffer travelling through the graph. A sample is filled by one thread at a time.
class MediaSample {
public:
    MediaSample() = default;
    MediaSample(const MediaSample&) = delete;
    MediaSample& operator=(const MediaSample&) = delete;
    virtual ~MediaSample();

    // The first byte of the buffer; it stays valid while the sample lives.
    virtual int32_t GetPointer(uint8_t** buffer) = 0;
    // Bytes of the buffer.
    virtual int32_t GetSize() = 0;
    // Bytes of valid data; kErrorBufferOverflow (length unchanged) for a negative length or one
    // beyond the buffer.
    virtual int32_t SetActualDataLength(int32_t length) = 0;
    virtual int32_t GetActualDataLength() = 0;
};

// A sample over a zero-filled buffer of its own.
class MemoryMediaSample : public MediaSample {
public:
    explicit MemoryMediaSample(int32_t size);
    ~MemoryMediaSample() override;

    int32_t GetPointer(uint8_t** buffer) override;
    int32_t GetSize() override;
    int32_t SetActualDataLength(int32_t length) override;
    int32_t GetActualDataLength() override;

    const std::vector<uint8_t>& Bytes() const { return buffer_; }

private:
    std::vector<uint8_t> buffer_;
    int32_t actualLength_ = 0;
};

struct StreamSample;
class CMemAllocator;
struct SamplePool; // the buffers of one allocator (MediaSample.cpp)

// A buffer of an allocator's pool, counted: it goes back to the pool when its last reference goes, and
// its times, flags and length are cleared then. Made only by CMemAllocator.
class CMediaSample final : public MemoryMediaSample {
public:
    CMediaSample(SamplePool& pool, int32_t size);
    ~CMediaSample() override;

    uint32_t AddRef();
    uint32_t Release();

    // Presentation times, 100-ns units: kErrorSampleTimeNotSet without them, kNoStopTime (the stop
    // time then start + 1) with only a start. A null start clears both; a null stop sets only the start.
    int32_t GetTime(int64_t* start, int64_t* stop);
    int32_t SetTime(const int64_t* start, const int64_t* stop);
    // Media times: kErrorSampleTimeNotSet without them; a null start clears them.
    int32_t GetMediaTime(int64_t* start, int64_t* stop);
    int32_t SetMediaTime(const int64_t* start, const int64_t* stop);
    bool IsSyncPoint() const { return syncPoint_; }
    void SetSyncPoint(bool on) { syncPoint_ = on; }
    bool IsDiscontinuity() const { return discontinuity_; }
    void SetDiscontinuity(bool on) { discontinuity_ = on; }
    bool IsPreroll() const { return preroll_; }
    void SetPreroll(bool on) { preroll_ = on; }

    // The sample as the graph streams it: its bytes, times and flags, and a holder that keeps this
    // sample (and so its buffer) out of the pool for as long as any copy of it is held downstream.
    StreamSample ToStream();

private:
    friend class CMemAllocator;
    friend struct SamplePool;
    void Clear();

    SamplePool& pool_;
    std::atomic<uint32_t> references_{0};
    bool hasTime_ = false, hasStop_ = false, hasMediaTime_ = false;
    int64_t start_ = 0, stop_ = 0, mediaStart_ = 0, mediaStop_ = 0;
    bool syncPoint_ = false, discontinuity_ = false, preroll_ = false;
};

// What an allocator hands out: how many buffers of how many bytes. The stand-in aligns to 1 and
// keeps no prefix.
struct AllocatorProperties {
    int32_t buffers = 0;
    int32_t bufferSize = 0;
    int32_t align = 1;
    int32_t prefix = 0;
};

// The allocator of one connection: a pool of counted samples, sized by SetProperties while it is not
// committed, handed out by GetBuffer between Commit and Decommit. GetBuffer waits while every sample
// is out; Decommit wakes such a wait with kErrorNotCommitted. Samples still held downstream keep the
// pool's memory alive after the allocator has gone.
class CMemAllocator {
public:
    CMemAllocator();
    CMemAllocator(const CMemAllocator&) = delete;
    CMemAllocator& operator=(const CMemAllocator&) = delete;
    ~CMemAllocator();

    // kErrorAlreadyCommitted while committed, kErrorBuffersOutstanding while samples are out,
    // kErrorInvalidArgument for a negative count or size or an alignment below 1; actual (may be
    // null) gets what was granted.
    int32_t SetProperties(const AllocatorProperties& request, AllocatorProperties* actual);
    int32_t GetProperties(AllocatorProperties* actual);
    // Makes the buffers; kErrorSizeNotSet with no buffer count set.
    int32_t Commit();
    int32_t Decommit();
    // A free sample with one reference for the caller; waits for one while all are out.
    // kErrorNotCommitted when not committed (also when Decommit ends the wait).
    int32_t GetBuffer(CMediaSample** sample);
    // Samples handed out and not yet back.
    int32_t Outstanding();

private:
    std::shared_ptr<SamplePool> pool_;
};

} // namespace dshow
