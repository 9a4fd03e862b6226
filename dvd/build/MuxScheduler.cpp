// The simple and the advanced multiplexer of one VOB: stream choice, SCR assignment and look-ahead.
#include "dvd/build/MuxScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "dvd/build/VobNodes.h"
#include "dvd/planning/TimeRanges.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Lower than any time of a plan: the starting best latest SCR of a choice.
constexpr int64_t kMuxNoBestLatest = static_cast<int64_t>(0xF000000000000001ull);

// A missing NAV stream, a cursor at its end and a cursor without an entry all fall back to the
// default rate, so SetRate gets a rate even for a VOB without NAV packs.
double MuxRateOfEntry(const StreamMuxer* nav) {
    if (nav == nullptr || nav->Cursor().AtEnd()) return kMuxDefaultRate;
    const ProgramStreamEntry* entry = nav->Cursor().Entry();
    return entry != nullptr ? entry->MuxRate : kMuxDefaultRate;
}

} // namespace

StreamMuxerSource::~StreamMuxerSource() = default;

// ---- MuxScheduler ----

MuxScheduler::MuxScheduler(StreamMuxerSource& source, int64_t startLead, int64_t start, int32_t index,
                           std::ostream& report)
    : scr_(start), maxDTS_(start), startLead_(startLead), index_(index), report_(&report) {
    // The muxers must exist before the rate is set: the rate is read from the NAV muxer, and
    // SetRate passes it only to muxers already in the list.
    source.MakeStreamMuxers(*this);
    SetRate(MuxRateOfEntry(Find(KeyIndexPair{kStreamNAV, 0})));
}

MuxScheduler::MuxScheduler(const MuxScheduler& other)
    : rate_(other.rate_), packTime_(other.packTime_), scr_(other.scr_), maxDTS_(other.maxDTS_),
      startLead_(other.startLead_), angleSwitch_(other.angleSwitch_), index_(other.index_),
      activeCount_(other.activeCount_), report_(other.report_) {
    muxers_.reserve(other.muxers_.size());
    for (const auto& [key, muxer] : other.muxers_) {
        std::unique_ptr<StreamMuxer> clone = muxer->Clone();
        // The clone still belongs to the other scheduler's setup, so it is bound to this one
        // before it is stored. Appending is enough because the source list is already in key
        // order.
        clone->Rebind(*this);
        muxers_.emplace_back(key, std::move(clone));
    }
}

MuxScheduler::~MuxScheduler() = default;

void MuxScheduler::AddMuxer(std::unique_ptr<StreamMuxer> muxer) {
    if (muxer == nullptr) return;
    const KeyIndexPair key = muxer->Key();
    // The search relies on muxers_ staying sorted by key. That order also decides ties in Choose
    // and which overflow Emit names first.
    auto at = std::lower_bound(muxers_.begin(), muxers_.end(), key,
                               [](const auto& entry, const KeyIndexPair& k) { return entry.first < k; });
    if (at != muxers_.end() && at->first.kind == key.kind && at->first.number == key.number)
        at->second = std::move(muxer);
    else
        muxers_.emplace(at, key, std::move(muxer));
}

void MuxScheduler::SetRate(double rate) {
    // The check comes before any member changes, so a rejected rate leaves the previous rate and
    // pack time in force.
    if (!std::isfinite(rate) || rate <= 0.0) ThrowDVDErrMsg(-1, "Illegal mux rate.");
    rate_ = rate;
    // Rounding up keeps packs from being spaced closer than the rate allows: 16384 bits at
    // 10,080,000 bits per second take 43885.7 ticks of 27 MHz, which becomes 43886.
    packTime_ = static_cast<int64_t>(kMuxTicksPerPackBit / rate + 0.999999999);
    for (auto& entry : muxers_) entry.second->SetRate(rate);
}

StreamMuxer* MuxScheduler::Find(const KeyIndexPair& key) const {
    for (const auto& entry : muxers_)
        if (entry.first.kind == key.kind && entry.first.number == key.number) return entry.second.get();
    return nullptr;
}

KeyIndexPair MuxScheduler::Choose(KeyIndexPair previous, bool& continued) {
    // Follow the previous stream and those it defers to; a chain is never longer than the muxers, so
    // a cycle of deferrals ends in the general choice.
    for (size_t hops = 0; IsMuxKey(previous) && hops <= muxers_.size(); ++hops) {
        StreamMuxer* muxer = Find(previous);
        if (muxer == nullptr) break;
        muxer->CacheReady();
        if (muxer->Ready()) {
            // The next slot is scr_ - packTime_. A ready stream that cannot reach it ends the
            // chain, and only a stream that is not ready passes the turn on through DeferTo.
            // Returning here leaves maxDTS_ and activeCount_ as the last general choice set them.
            if (muxer->LatestSCRValue() > scr_ - packTime_) {
                continued = true;
                return previous;
            }
            break;
        }
        previous = muxer->DeferTo();
    }

    continued = false;
    maxDTS_ = 0;
    StreamMuxer* best = nullptr;
    int64_t bestLatest = kMuxNoBestLatest;
    StreamMuxer* bestUrgent = nullptr;
    int64_t bestUrgency = INT64_MIN;
    activeCount_ = 0;
    int32_t fitting = 0;
    for (auto& entry : muxers_) {
        StreamMuxer& muxer = *entry.second;
        if (muxer.Done()) continue;
        ++activeCount_;
        // Streams that are not ready still count here and in activeCount_, since their packs are
        // still to be sent; finished streams no longer do.
        maxDTS_ = std::max(maxDTS_, muxer.LastDTS());
        muxer.CacheReady();
        if (!muxer.Ready()) continue;
        // The strict comparison gives a tie to the stream that comes first in key order; the
        // urgency comparison below works the same way.
        if (muxer.LatestSCRValue() > bestLatest) {
            best = &muxer;
            bestLatest = muxer.LatestSCRValue();
        }
        if (muxer.LatestSCRValue() >= scr_ - packTime_) {
            ++fitting;
            const int64_t urgency = muxer.Urgency();
            if (bestUrgent == nullptr || urgency > bestUrgency) {
                bestUrgent = &muxer;
                bestUrgency = urgency;
            }
        }
    }
    // With exactly one fitting stream, that stream also has the latest SCR, so best already names
    // it. With none fitting, best is the stream that leaves the smallest gap.
    if (fitting > 1) return bestUrgent->Key();
    // Unfinished streams with none ready can never progress, so this throws instead of returning
    // the empty key, which callers take as the end of the multiplex.
    if (best == nullptr && activeCount_ > 0) {
        std::ostream& out = *report_;
        out << "Stream muxers are deadlocked.  Pending packs:\n";
        for (auto& entry : muxers_)
            if (!entry.second->Done()) entry.second->Cursor().DumpPack(out);
        out.flush();
        ThrowDVDErrMsg(-1, "Stream muxers are deadlocked.");
    }
    return best != nullptr ? best->Key() : KeyIndexPair{};
}

bool MuxScheduler::Emit(bool recordSCR, const KeyIndexPair& chosen, KeyIndexPair& overflowKey) {
    overflowKey = KeyIndexPair{};
    if (!IsMuxKey(chosen)) return true;
    StreamMuxer* muxer = Find(chosen);
    if (muxer == nullptr) ThrowKVErr(kErrOutOfMemory);
    // With scr_ at 1,000,000 and a pack time of 43,886 the slot is 956,114. A latest SCR of
    // 980,000 gives 956,114, while one of 950,000 gives 950,000 and leaves a gap.
    scr_ = std::min(scr_ - packTime_, muxer->LatestSCRValue());
    angleSwitch_ = false;
    // When one stream remains and its cursor is at index 0, the pack is moved to the start lead or
    // earlier: with a lead of 1,620,000, an SCR of 5,000 becomes -1,620,000. The count comes from
    // Choose, so Choose has to run before Emit.
    if (activeCount_ == 1 && muxer->Cursor().Index() == 0) scr_ = FloorTo90kHz(std::min(scr_, -startLead_));
    if (muxer->Emit(scr_, recordSCR)) {
        overflowKey = chosen;
    } else {
        // The other buffers are checked at the new SCR only when the chosen stream itself did not
        // overflow. The loop stops at the first hit, so one key at most is reported.
        for (auto& entry : muxers_)
            if (entry.second->Verifier().Drain(scr_)) {
                overflowKey = entry.first;
                break;
            }
    }
    if (chosen.kind == kStreamNAV) {
        if (muxer->ReachedMark()) {
            angleSwitch_ = true;
            for (auto& entry : muxers_)
                if (!entry.second->Done()) entry.second->ClearReachedMark();
        }
        // The rate is read again after the pack has been sent, from the entry now under the NAV
        // cursor, so a new pack time applies from the next slot on.
        SetRate(MuxRateOfEntry(muxer));
    }
    return false;
}

bool MuxScheduler::ChooseAndEmit(bool recordSCR, KeyIndexPair& key, bool& continued) {
    // key carries two meanings: on entry the preferred stream, on return the overflowed one.
    // Choose takes it by value, so the preference is used before Emit overwrites it.
    const KeyIndexPair chosen = Choose(key, continued);
    return Emit(recordSCR, chosen, key);
}

bool MuxScheduler::NavEntryFlag() const {
    const StreamMuxer* nav = Find(KeyIndexPair{kStreamNAV, 0});
    if (nav == nullptr || nav->Cursor().AtEnd()) return false;
    const ProgramStreamEntry* entry = nav->Cursor().Entry();
    return entry != nullptr && entry->ILVUStart != 0;
}

// ---- AdvancedMuxScheduler ----

AdvancedMuxScheduler::AdvancedMuxScheduler(StreamMuxerSource& source, int64_t startLead, int64_t start,
                                           std::ostream& report)
    : lookAhead_(std::make_unique<MuxScheduler>(source, startLead, start, 0, report)),
      real_(source, startLead, start, 0, report) {}

bool AdvancedMuxScheduler::Step(bool recordSCR, KeyIndexPair& key, bool& continued) {
    if (!lookAheadDone_) {
        // The look-ahead runs only while no suggestion is pending and its latest pending DTS has
        // not fallen below the real scheduler's next slot. Each pass starts with the empty key, so
        // it always makes the general choice.
        while (!IsMuxKey(suggestion_) && lookAhead_->MaxDTS() >= limit_) {
            bool ignored = false;
            lookAheadDone_ = lookAhead_->ChooseAndEmit(false, suggestion_, ignored);
            if (lookAheadDone_) break;
        }
    }
    key = suggestion_;
    const bool result = real_.ChooseAndEmit(recordSCR, key, continued);
    // An overflow in the real scheduler goes straight to the caller; limit_, the suggestion and
    // the look-ahead stay as they were.
    if (IsMuxKey(key)) return result;
    limit_ = real_.SCR() - real_.PackTime();
    if (result) return true;
    // The suggestion, or a stream it defers to, was taken, so the old look-ahead no longer matches
    // the real state and is replaced by a fresh copy. Otherwise the suggestion stays and is
    // offered again at the next step.
    if (continued) {
        lookAheadDone_ = false;
        lookAhead_ = std::make_unique<MuxScheduler>(real_);
        ++restarts_;
        suggestion_ = KeyIndexPair{};
    }
    return false;
}
