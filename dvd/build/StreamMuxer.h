// Backward multiplexing of one stream of a VOB: the walk over its buffered segments, the decoder-buffer
// verifier that replays the buffer backwards, and the per-stream muxer base that gives its packs SCRs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dvd/build/PackList.h"
#include "dvd/operations/compilation/StreamKinds.h"

class CVNode;
class MuxScheduler;

// Start value of the walker's and the verifier's times: later than any time of a plan.
inline constexpr int64_t kMuxTimeUnset = 0x0FFFFFFFFFFFFFFF;
// A latest SCR without any limit.
inline constexpr int64_t kMuxTimeUnlimited = 0x7FFFFFFFFFFFFFFF;
// Default mux rate, bits per second.
inline constexpr double kMuxDefaultRate = 10080000.0;
// Ticks of the 27 MHz clock per byte at one bit per second (27,000,000 x 8).
inline constexpr double kMuxTicksPerByteBit = 216000000.0;
// Ticks of one 2048-byte pack at one bit per second (2048 x 216,000,000).
inline constexpr double kMuxTicksPerPackBit = 442368000000.0;

// Visits the segments of one stream that enter the decoder buffer, from the last to the first, across
// the VOBs the muxer keeps in step with (the VOB being multiplexed last). The DTS of an earlier VOB are
// shifted back by the durations of the VOBs from it up to, not including, the last. The VOB nodes and
// their pack lists must outlive the walker.
class BufferedSegmentWalker {
public:
    // Stands on the last buffered segment of the stream (exhausted when there is none).
    BufferedSegmentWalker(std::vector<CVNode*> vobs, const KeyIndexPair& key);
    BufferedSegmentWalker(const BufferedSegmentWalker&) = default;
    BufferedSegmentWalker& operator=(const BufferedSegmentWalker&) = default;

    // Bytes of the buffered segments from the current one backwards whose time (the DTS of the last
    // "AU Data" segment visited) is at or after t; stops on the first segment before t. Segments that
    // are not unit data count with the time of that moment.
    int64_t Sum(int64_t t);
    // Moves to the last buffered segment of the nearest earlier VOB that holds a list of the key;
    // exhausted when none is left.
    void PreviousVOB();

    const KeyIndexPair& Key() const { return key_; }
    bool Exhausted() const { return exhausted_; }
    int64_t CurrentDTS() const { return currentDTS_; }
    int64_t PreviousDTS() const { return previousDTS_; }
    int32_t CurrentSize() const { return currentSize_; }
    int32_t PreviousSize() const { return previousSize_; }
    int64_t Offset() const { return offset_; }

private:
    // For an "AU Data" segment under the cursor: takes its DTS (plus offset) as the current time when
    // it differs, keeping the one before.
    void UpdateTimes();
    // One buffered-or-not segment back, or on to the VOB before at a list's first segment.
    void StepBack();

    KeyIndexPair key_;
    std::vector<CVNode*> vobs_;
    int64_t offset_ = 0;
    size_t position_ = 0;
    std::optional<PackSegmentCursor> cursor_;
    int32_t currentSize_ = 0;
    int32_t previousSize_ = 0;
    int64_t currentDTS_ = kMuxTimeUnset;
    int64_t previousDTS_ = kMuxTimeUnset;
    bool exhausted_ = false;
};

// The decoder buffer of one stream, replayed backwards in time: stepping back over a pack removes its
// bytes, passing a decoding time puts back the units decoded then. Content and size are bytes.
class BufferVerifier {
public:
    BufferVerifier(BufferedSegmentWalker walker, int32_t size, int32_t content);
    BufferVerifier(const BufferVerifier&) = default;
    BufferVerifier& operator=(const BufferVerifier&) = delete;
    virtual ~BufferVerifier();
    virtual std::unique_ptr<BufferVerifier> Clone() const;

    // Steps back over one pack sent at scr (27 MHz) at the rate (bits per second), of which
    // bufferedBytes enter the buffer after leadBytes of other bytes. Answers whether the buffer
    // overflowed while the pack arrived. KV_X 'DVer' -1 with the stream key and " buffer verifier
    // self-consistancy failure: Mid pack underrun:  SCR = " (or "Start of pack underrun") when a unit
    // would be decoded before its bytes arrived.
    bool Step(int32_t bufferedBytes, int32_t leadBytes, int64_t scr, double rate);
    // Whether the content exceeds the size at t; a t before the verifier's time first takes in the
    // units still pending at that time.
    bool Drain(int64_t t);
    // The time by which the free space would be used up at the rate of the units around the current
    // one; 0 while no unit has been visited.
    int64_t FreeSpaceTime() const;

    int64_t Content() const { return content_; }
    int32_t Size() const { return size_; }
    int64_t OverflowTime() const { return overflowTime_; }
    int64_t Now() const { return now_; }
    const BufferedSegmentWalker& Walker() const { return walker_; }

private:
    int64_t content_;
    int32_t size_;
    int64_t overflowTime_ = 0;
    BufferedSegmentWalker walker_;
    int64_t now_ = kMuxTimeUnset;
};

// The muxer of one stream of a VOB: sends the stream's packs from the last to the first, each at the
// latest SCR that still delivers every buffered byte before its unit's DTS, and keeps the stream's
// buffer verifier. Subclasses per stream kind set the buffer size, the arrival offset and the
// readiness rules. The pack list and the scheduler must outlive the muxer.
class StreamMuxer {
public:
    // The cursor starts behind the list's last pack and steps back onto it (latest SCR computed); a
    // list without packs gives a muxer that is done. The verifier's size is bufferSize less the
    // arrival bias (arrivalOffset + 9).
    StreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs, int32_t bufferSize,
                int32_t arrivalOffset);
    StreamMuxer(const StreamMuxer& other);
    StreamMuxer& operator=(const StreamMuxer&) = delete;
    virtual ~StreamMuxer();

    // A copy of the same class; the scheduler rebinds it when it copies itself.
    virtual std::unique_ptr<StreamMuxer> Clone() const = 0;
    // Sends the current pack at scr (recording it in the list when recordSCR), steps the verifier back
    // over it and moves to the pack before (done after pack 0). Answers whether the buffer overflowed.
    virtual bool Emit(int64_t scr, bool recordSCR);
    // Stores the rate (bits per second) and recomputes the latest SCR.
    virtual void SetRate(double rate);
    // Whether the stream is kept at the same marked pack in every angle of an interleaved block.
    virtual bool IsAngleCommon() const { return false; }
    // Whether the current pack may be sent now; when not, deferTo names the stream to send instead.
    // The base: false (deferring to nobody) when done, else true.
    virtual bool IsReady();
    // The latest SCR at which the current pack may start so that every buffered byte arrives by its
    // unit's DTS; notes the pack's buffered and lead bytes, last DTS and entry byte on the way.
    virtual int64_t LatestSCR();

    void CacheReady() { ready_ = IsReady(); }
    // Marks the pack index the angle synchronisation waits at; reached at once when the cursor is
    // already below it.
    void SetMark(int32_t index);
    // The muxer of the key in the same scheduler, or null.
    StreamMuxer* FindSibling(const KeyIndexPair& key) const;
    // How pressing the stream is: the unlimited time when its buffer is exactly full, else the time
    // its free space lasts (FreeSpaceTime).
    int64_t Urgency() const;

    const KeyIndexPair& Key() const { return key_; }
    PackCursor& Cursor() { return cursor_; }
    const PackCursor& Cursor() const { return cursor_; }
    MuxScheduler& Scheduler() const { return *scheduler_; }
    void Rebind(MuxScheduler& scheduler) { scheduler_ = &scheduler; }
    int64_t LatestSCRValue() const { return latestSCR_; }
    int64_t LastDTS() const { return lastDTS_; }
    double Rate() const { return rate_; }
    bool Done() const { return done_; }
    bool Ready() const { return ready_; }
    bool ReachedMark() const { return reachedMark_; }
    void ClearReachedMark() { reachedMark_ = false; }
    int32_t MarkedPack() const { return markedPack_; }
    const KeyIndexPair& DeferTo() const { return deferTo_; }
    const BufferVerifier& Verifier() const { return *verifier_; }
    BufferVerifier& Verifier() { return *verifier_; }
    int32_t PackBufferedBytes() const { return packBufferedBytes_; }
    int32_t PackLeadBytes() const { return packLeadBytes_; }
    uint8_t EntryFlag() const { return entryFlag_; }
    int32_t ArrivalBias() const { return arrivalBias_; }

protected:
    KeyIndexPair key_;
    PackCursor cursor_;
    MuxScheduler* scheduler_;
    int64_t latestSCR_ = kMuxTimeUnlimited;
    int64_t lastDTS_ = 0;
    double rate_ = kMuxDefaultRate;
    bool done_ = false;
    bool ready_ = false;
    bool reachedMark_ = false;
    int32_t markedPack_ = 0;
    KeyIndexPair deferTo_;
    std::unique_ptr<BufferVerifier> verifier_;
    int32_t packBufferedBytes_ = 0;
    int32_t packLeadBytes_ = 0;
    uint8_t entryFlag_ = 0; // the cell ID of the current pack's VOBU
    int32_t arrivalBias_;
    int32_t videoPTSExtra_;
};

// The muxer of another stream of the same scheduler that a muxer's readiness depends on, looked up by
// key on first use. A lookup that finds nothing is not repeated; a copy keeps that knowledge but looks
// a found partner up again (in the scheduler its owner is bound to by then).
class MuxerPartner {
public:
    explicit MuxerPartner(const KeyIndexPair& key) : key_(key) {}
    MuxerPartner(const MuxerPartner& other) : key_(other.key_), looking_(other.looking_) {}
    MuxerPartner& operator=(const MuxerPartner& other) {
        key_ = other.key_;
        looking_ = other.looking_;
        found_ = nullptr;
        return *this;
    }

    // The partner in the scheduler `self` is bound to, or null.
    StreamMuxer* Get(const StreamMuxer& self) {
        if (found_ == nullptr && looking_) {
            found_ = self.FindSibling(key_);
            if (found_ == nullptr) looking_ = false;
        }
        return found_;
    }
    bool StillLooking() const { return looking_; }

private:
    KeyIndexPair key_;
    bool looking_ = true;
    StreamMuxer* found_ = nullptr;
};
