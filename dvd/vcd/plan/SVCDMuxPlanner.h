// The multiplex planner of one (S)VCD track: decides what each 2324-byte sector carries (stream,
// clock reference, time stamps, payload, stuffing, padding) from access-unit sizes and times alone,
// against a forward model of the decoder's input buffers.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "dvd/model/SvcdEditors.h"

class AUListRegistry;
class Tickler;

// One sector of the plan. Times are 90 kHz counts.
class SVCDPackInfo {
public:
    SVCDPackInfo() = default;
    SVCDPackInfo(const SVCDPackInfo&) = default;
    SVCDPackInfo& operator=(const SVCDPackInfo&) = default;
    virtual ~SVCDPackInfo() = default;

    // Packet kinds.
    enum : uint16_t { kFirstPacket = 1, kOrdinaryPacket = 2, kLastPacket = 3 };

    uint32_t scr = 0;
    uint32_t pts = 0; // 0: no time stamps in the sector
    uint32_t dts = 0; // video only
    uint32_t reserved = 0;
    uint16_t kind = kOrdinaryPacket;
    uint32_t streamClass = 0x10001; // 0x10001 motion video, 0x20009 still video, 0x30003 audio
    uint16_t streamId = 0xE0;       // 0xE0, 0xE1, 0xE2 video; 0xC0, 0xC1 audio
    uint16_t payload = 0;           // elementary-stream bytes
    uint16_t stuffing = 0;          // stuffing bytes in the packet header
    uint16_t padding = 0;           // padding packet length, 0 for none; 2324: an all-zero sector (VCD)
};

// A decoder input buffer run forwards in time: bytes arrive while a unit is delivered; a unit
// whose bytes have all arrived waits in the queue until its decode time, when its bytes leave.
class SVCDStreamBuffer {
public:
    explicit SVCDStreamBuffer(uint32_t capacity = 0) : capacity_(capacity) {}

    uint32_t Capacity() const noexcept { return capacity_; }
    uint32_t Occupancy() const noexcept { return occupancy_; }
    // Capacity - occupancy; 0 when over-full.
    uint32_t FreeSpace() const noexcept { return occupancy_ < capacity_ ? capacity_ - occupancy_ : 0; }

    // Starts the delivery of a unit of `size` bytes decoded at `decodeTime` (27 MHz). A unit still
    // being delivered is queued with the bytes it received.
    void BeginUnit(uint32_t size, int64_t decodeTime);
    // `bytes` of the unit being delivered arrive; once all its bytes are in, it joins the queue.
    void Deliver(uint32_t bytes);
    // Every queued unit decoded at or before `time` leaves the buffer.
    void RemoveDecoded(int64_t time);
    bool HasQueued() const noexcept { return !queue_.empty(); }
    // Decode time of the oldest queued unit; only when HasQueued().
    int64_t EarliestQueued() const { return queue_.front().decodeTime; }

private:
    struct Unit {
        uint32_t size = 0;
        int64_t decodeTime = 0;
    };
    void QueueCurrent();

    uint32_t capacity_;
    uint32_t occupancy_ = 0;
    bool delivering_ = false;
    Unit current_;
    uint32_t delivered_ = 0;
    std::deque<Unit> queue_;
};

// Plans one track; made on the caller's stack, reads the lists and the track, writes the five
// output sequences (not owned; appended to). The track's "MPEGType" 1 makes an SVCD (150 sectors a
// second), anything else a VCD (75); video lists (up to two) and 44.1 kHz Layer II lists (up to two)
// are taken by index from 0 until one is missing.
//
// Time line (27 MHz): the first video picture is decoded after a start-up delay and shown after the
// pictures decoded ahead of its display; the lists give presentation times and durations, and a
// picture is decoded where the one before it ends, an I-picture no earlier than its presentation
// time less that lead (so a gap in the pictures, as between slides, is a gap in decoding too).
// Audio frames follow one another at 1152 samples from where the first picture is shown.
class SVCDMuxPlanner {
public:
    // Code answered when data would reach a decoder after its decode time (the message "Bitrate is
    // too high and VCD formatting failed", domain 'DVer').
    static constexpr int32_t kTooLate = -50000;

    SVCDMuxPlanner(SVCDTrackEditor& track, const AUListRegistry& lists, std::vector<SVCDPackInfo>& plan,
                   std::vector<uint32_t>& entryPoints, std::vector<uint32_t>& halfSecondPoints,
                   std::vector<uint32_t>& iPictures, std::vector<uint32_t>& fiveSecondPoints);
    ~SVCDMuxPlanner();
    SVCDMuxPlanner(const SVCDMuxPlanner&) = delete;
    SVCDMuxPlanner& operator=(const SVCDMuxPlanner&) = delete;

    // Bits per second of the source (0: not given, taken as 27,000,000 in the start-up delay).
    void SetSourceBitRate(uint64_t bitsPerSecond) noexcept { sourceBitRate_ = bitsPerSecond; }
    // Bytes added to the first video buffer's capacity.
    void SetBufferAllowance(uint32_t bytes) noexcept { bufferAllowance_ = bytes; }

    // Plans every sector: 0, or kTooLate with the sectors planned so far kept. Every I-picture
    // begins a new sector, except in a VCD track that cannot be delivered that way: it is planned
    // again with an I-picture free to begin inside a sector whose packet then carries its time
    // stamps. Progress goes to the tickler every 50 sectors (5 for stills). A list whose units are
    // not in a kind the planner reads (video pictures, Layer II frames) raises KV_X 'KVer' 1.
    [[nodiscard]] int32_t Plan(const Tickler& progress);
    // Whether the kept plan lets I-pictures begin inside a sector.
    bool SharesIPictureSectors() const noexcept { return sharedIPictures_; }

    // The sector clock (27 MHz) where planning stopped.
    int64_t Clock() const noexcept { return clock_; }

private:
    struct StreamState;

    int32_t PlanOnce(const Tickler& progress);
    void SetUpStreams();
    int64_t LeadingDuration(int64_t& earliestPresentation) const;
    void LoadUnit(StreamState& stream);
    void AddHeaderSectors();
    void AddInitialPoints();
    int ChooseStream(uint32_t round) const;
    bool Eligible(const StreamState& stream) const;
    uint32_t PackCapacity(const StreamState& stream) const;
    static bool IPictureBeginsWithin(const StreamState& stream, uint32_t capacity);
    int32_t PlanVideoSector(StreamState& stream, SVCDPackInfo& entry);
    int32_t PlanAudioSector(StreamState& stream, SVCDPackInfo& entry);
    static bool FillFromUnit(StreamState& stream, uint32_t capacity, uint32_t& used);
    void EndSector(SVCDPackInfo& entry, uint32_t spare) const;
    int64_t IdleAdvance() const;
    void MarkIPicture(uint32_t index, int64_t presentation);
    void AddScanGrid(int64_t duration);
    void AddFinalSectors();
    void KeepOneEndCode(size_t first);

    SVCDTrackEditor track_;
    const AUListRegistry* lists_;
    std::vector<SVCDPackInfo>* plan_;
    std::vector<uint32_t>* entryPoints_;
    std::vector<uint32_t>* halfSecondPoints_;
    std::vector<uint32_t>* iPictures_;
    std::vector<uint32_t>* fiveSecondPoints_;

    bool svcd_ = false;
    bool stillMode_ = false;
    bool segmentItem_ = false;
    bool sharedIPictures_ = false;
    int64_t clock_ = 0;
    int64_t period_ = 0;
    uint64_t sourceBitRate_ = 0;
    uint32_t bufferAllowance_ = 0;
    std::vector<std::unique_ptr<StreamState>> streams_;
    uint32_t videoCount_ = 0;
    uint32_t audioCount_ = 0;
    int64_t leading_ = 0;    // T: the first video units' reorder delay
    int64_t firstShown_ = 0; // 27 MHz presentation time of the track's first picture
    // SVCD tracks: the sector and the time after the first picture of every I-picture.
    std::vector<std::pair<uint32_t, int64_t>> iPictureTimes_;
    int64_t lastFiveSecond_ = 0;
    uint32_t nextEntryPoint_ = 0; // 0: none
    double nextEntryTime_ = 0.0;
    uint32_t sectors_ = 0;
};
