// The multiplexer of one VOB (or one angle of an interleaved block): chooses which stream's pack goes
// next while SCRs are assigned backwards from the VOB's end, and the advanced variant steered by a
// look-ahead copy of itself.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

#include "dvd/build/StreamMuxer.h"
#include "dvd/operations/compilation/StreamKinds.h"

class MuxScheduler;

// Lead of the first pack before the VOB's start for the simple and advanced muxers (60 ms, 27 MHz).
inline constexpr int64_t kMuxStartLead = 1620000;

// What creates the muxers of one VOB's streams: one muxer per pack list, bound to the scheduler and
// handed over with MuxScheduler::AddMuxer.
class StreamMuxerSource {
public:
    virtual ~StreamMuxerSource();
    virtual void MakeStreamMuxers(MuxScheduler& scheduler) = 0;
};

// The simple muxer: the stream muxers of one VOB ordered by key, the SCR of the last pack sent, the mux
// rate and the choice of the next stream. SCRs never rise: every pack goes at most one pack time
// before the previous one, earlier when its own latest SCR is earlier.
class MuxScheduler {
public:
    // scr and maxDTS start at `start` (27 MHz); the source adds the muxers; the rate is then the mux
    // rate of the VOBU of the NAV stream's (1, 0) current pack, or 10,080,000 without one. The report
    // stream takes the deadlock report and must outlive the scheduler.
    MuxScheduler(StreamMuxerSource& source, int64_t startLead, int64_t start, int32_t index,
                 std::ostream& report);
    // Clones every muxer and binds the clones to the copy.
    MuxScheduler(const MuxScheduler& other);
    MuxScheduler& operator=(const MuxScheduler&) = delete;
    virtual ~MuxScheduler();

    // Takes the muxer into the key order; one of the same key is replaced. Null is ignored.
    void AddMuxer(std::unique_ptr<StreamMuxer> muxer);
    // Sets the rate (bits per second) and the pack time (2048 bytes at the rate, rounded up) and hands
    // the rate to every muxer. A rate that is not a positive finite number raises KV_X 'DVer' -1
    // "Illegal mux rate.".
    void SetRate(double rate);
    StreamMuxer* Find(const KeyIndexPair& key) const;

    // The stream whose pack goes next: previous (and the streams it defers to) when ready and still
    // fitting the next slot (continued = true); else among several fitting ready streams the most
    // urgent, otherwise the ready stream with the latest SCR; the empty key when all are done. KV_X
    // 'DVer' -1 "Stream muxers are deadlocked." (after the report) when none is ready while some are
    // not done.
    KeyIndexPair Choose(KeyIndexPair previous, bool& continued);
    // Sends the chosen stream's pack (recording its SCR when recordSCR) and answers whether the
    // multiplex is finished (chosen is the empty key). overflowKey names the stream whose buffer
    // overflowed, or is the empty key.
    bool Emit(bool recordSCR, const KeyIndexPair& chosen, KeyIndexPair& overflowKey);
    // Choose from key, then Emit; key becomes the overflow key.
    bool ChooseAndEmit(bool recordSCR, KeyIndexPair& key, bool& continued);
    // The unit-start flag of the VOBU of the NAV stream's current pack (false without a NAV stream).
    bool NavEntryFlag() const;

    const std::vector<std::pair<KeyIndexPair, std::unique_ptr<StreamMuxer>>>& Muxers() const {
        return muxers_;
    }
    double Rate() const { return rate_; }
    int64_t PackTime() const { return packTime_; }
    int64_t SCR() const { return scr_; }
    int64_t MaxDTS() const { return maxDTS_; }
    int64_t StartLead() const { return startLead_; }
    bool AngleSwitch() const { return angleSwitch_; }
    int32_t Index() const { return index_; }
    int32_t ActiveCount() const { return activeCount_; }
    std::ostream& Report() const { return *report_; }

private:
    std::vector<std::pair<KeyIndexPair, std::unique_ptr<StreamMuxer>>> muxers_;
    double rate_ = kMuxDefaultRate;
    int64_t packTime_ = 0;
    int64_t scr_;
    int64_t maxDTS_;
    int64_t startLead_;
    bool angleSwitch_ = false;
    int32_t index_;
    int32_t activeCount_ = 0;
    std::ostream* report_;
};

// The advanced muxer: a real scheduler that a look-ahead copy of itself steers. The look-ahead runs on
// without recording SCRs until one of its buffers overflows; that stream becomes the real scheduler's
// preferred next stream, and once the real scheduler takes it the look-ahead restarts from a copy.
class AdvancedMuxScheduler {
public:
    AdvancedMuxScheduler(StreamMuxerSource& source, int64_t startLead, int64_t start, std::ostream& report);
    AdvancedMuxScheduler(const AdvancedMuxScheduler&) = delete;
    AdvancedMuxScheduler& operator=(const AdvancedMuxScheduler&) = delete;

    // One pack of the real scheduler; answers whether the multiplex is finished. key is set to the
    // stream whose buffer overflowed (the empty key when none); continued tells whether the real
    // scheduler followed the suggestion.
    bool Step(bool recordSCR, KeyIndexPair& key, bool& continued);
    int64_t SCR() const { return real_.SCR(); }

    const MuxScheduler& Real() const { return real_; }
    const MuxScheduler& LookAhead() const { return *lookAhead_; }
    const KeyIndexPair& Suggestion() const { return suggestion_; }
    int32_t Restarts() const { return restarts_; }

private:
    std::unique_ptr<MuxScheduler> lookAhead_;
    MuxScheduler real_;
    bool lookAheadDone_ = false;
    KeyIndexPair suggestion_;
    int64_t limit_ = kMuxTimeUnlimited;
    int32_t restarts_ = 0;
};

// Whether the key names a stream (the empty key is kind 0, number 0).
inline bool IsMuxKey(const KeyIndexPair& key) {
    return key.kind != kStreamNone;
}
