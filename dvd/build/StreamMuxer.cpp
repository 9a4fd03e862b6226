// Backward multiplexing of one stream: buffered-segment walker, buffer verifier and stream muxer base.
#include "dvd/build/StreamMuxer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

#include "dvd/build/MuxScheduler.h"
#include "dvd/build/VobNodes.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Ticks until `bytes` bytes have arrived at the rate, rounded up (the integer part of the exact value
// plus 0.999999999).
int64_t MuxArrivalTicks(int64_t bytes, double rate) {
    // One 2048-byte pack at the default 10,080,000 bits per second takes 43,885.71 ticks and
    // counts as 43,886. Rounding down would let a pack start a fraction of a tick too late for its
    // last byte.
    return static_cast<int64_t>(double(bytes) * kMuxTicksPerByteBit / rate + 0.999999999);
}

[[noreturn]] void ThrowMuxUnderrun(const KeyIndexPair& key, const char* what, int64_t now, int64_t content) {
    std::ostringstream text;
    PrintStreamKey(text, key);
    text << " buffer verifier self-consistancy failure: " << what << " underrun:  SCR = " << now
         << ", content = " << content << " bytes.";
    ThrowDVDErrMsg(-1, text.str().c_str());
}

} // namespace

// ---- BufferedSegmentWalker ----

BufferedSegmentWalker::BufferedSegmentWalker(std::vector<CVNode*> vobs, const KeyIndexPair& key)
    : key_(key), vobs_(std::move(vobs)), position_(vobs_.size()) {
    // Passing the last VOB brings the offset to 0, each earlier one shifts by its duration. When the
    // last VOB has no list of the key the shift found for the earlier VOB is kept (not reset to 0), so
    // that its times stay on the last VOB's time base like those of every earlier VOB.
    offset_ = vobs_.empty() ? 0 : vobs_.back()->Duration();
    PreviousVOB();
}

// The duration is subtracted before the list is looked up, so a VOB without packs of the key still
// shifts the VOBs before it. With durations 100, 200 and 300 the offsets are 0, -200 and -300,
// whichever of them hold the stream.
void BufferedSegmentWalker::PreviousVOB() {
    cursor_.reset();
    while (position_ > 0) {
        --position_;
        offset_ -= vobs_[position_]->Duration();
        PackList* list = vobs_[position_]->FindPackList(key_);
        if (list == nullptr || list->PackCount() == 0) continue;
        cursor_.emplace(PackSegmentCursor::AtListEnd(*list));
        // Back to the last segment that enters the buffer; segment 0 (a header) ends the list.
        while (cursor_->Segment().Index() > 0) {
            cursor_->Prev();
            if (cursor_->Segment().EntersBuffer()) {
                UpdateTimes();
                return;
            }
        }
        // No segment of this list enters the buffer, so the search goes on in the VOB before.
        cursor_.reset();
    }
    // From here on cursor_ is empty. StepBack and the loop in Sum dereference it, so exhausted_
    // has to be tested before either goes on.
    exhausted_ = true;
}

void BufferedSegmentWalker::UpdateTimes() {
    const SegmentCursor& segment = cursor_->Segment();
    if (segment.Segment().kind != kChunkAUData) return;
    const int64_t d = segment.DTS() + offset_;
    // A unit split over several segments or packs has one DTS and counts once. Without this test
    // the previous and current times would become equal and FreeSpaceTime would measure an
    // interval of 0.
    if (d == currentDTS_) return;
    previousDTS_ = currentDTS_;
    previousSize_ = currentSize_;
    currentDTS_ = d;
    // The size of the whole unit, not of the part in this segment: FreeSpaceTime divides by it to
    // get a rate.
    currentSize_ = int32_t(segment.AUCursor().Iterator()->Size());
}

void BufferedSegmentWalker::StepBack() {
    if (cursor_->Segment().Index() == 0) {
        PreviousVOB();
        return;
    }
    cursor_->Prev();
    // The walker may now stand on a segment that does not enter the buffer; Sum skips such
    // segments without counting their bytes.
    if (cursor_->Segment().EntersBuffer()) UpdateTimes();
}

// Consumes what it counts: the walker stays on the first segment before t, so a later call with a
// smaller t goes on from there and no byte is added twice.
int64_t BufferedSegmentWalker::Sum(int64_t t) {
    int64_t total = 0;
    while (!exhausted_) {
        const SegmentCursor& segment = cursor_->Segment();
        if (segment.EntersBuffer()) {
            if (currentDTS_ < t) break;
            total += segment.Segment().bytes;
        }
        StepBack();
    }
    return total;
}

// ---- BufferVerifier ----

BufferVerifier::BufferVerifier(BufferedSegmentWalker walker, int32_t size, int32_t content)
    : content_(content), size_(size), walker_(std::move(walker)) {}

BufferVerifier::~BufferVerifier() = default;

std::unique_ptr<BufferVerifier> BufferVerifier::Clone() const {
    return std::make_unique<BufferVerifier>(*this);
}

// content_ comes in as the fill once this whole pack has arrived. All its bytes are taken out
// first, and the part that has arrived by each decoding time is added back for the checks only.
bool BufferVerifier::Step(int32_t bufferedBytes, int32_t leadBytes, int64_t scr, double rate) {
    // If the buffer is already too full on entry, the result is true but overflowTime_ stays 0; a
    // time is noted only for an overflow found in the loop.
    bool overflow = content_ > size_;
    content_ -= bufferedBytes;
    overflowTime_ = 0;
    while (!walker_.Exhausted() && walker_.CurrentDTS() >= scr) {
        const int64_t t = walker_.CurrentDTS();
        now_ = t;
        // Bytes of the pack sent by t, and how many of its buffered bytes have arrived by then.
        const double sent = std::trunc(double(t - scr) * rate / kMuxTicksPerByteBit);
        // At 10,080,000 bits per second 21,600 ticks send 1008 bytes; with 28 lead bytes 980
        // buffered bytes have arrived. The clamp gives 0 while lead bytes are still passing and
        // the full count once the pack is through.
        const int64_t arrived = static_cast<int64_t>(
            std::clamp(sent - double(leadBytes), 0.0, double(std::max(bufferedBytes, 0))));
        // Tested before the units of t are put back, as this is the fill just after they were
        // decoded. Once Sum has added them, the fill is the one just before decoding, a local
        // peak, which is compared with the size.
        if (content_ + arrived < 0) ThrowMuxUnderrun(walker_.Key(), "Mid pack", now_, content_ + arrived);
        content_ += walker_.Sum(t);
        if (content_ + arrived > size_ && !overflow) {
            overflow = true;
            overflowTime_ = t;
        }
    }
    now_ = scr;
    // A negative content here means that more bytes are sent from scr on than are decoded from scr
    // on, so some unit would be decoded before it is complete.
    if (content_ < 0) ThrowMuxUnderrun(walker_.Key(), "Start of pack", now_, content_);
    return overflow;
}

bool BufferVerifier::Drain(int64_t t) {
    if (t < now_) content_ += walker_.Sum(now_);
    return content_ > size_;
}

int64_t BufferVerifier::FreeSpaceTime() const {
    const int64_t unitSize = walker_.CurrentSize();
    if (unitSize == 0) return 0;
    const int64_t freeBytes = int64_t(size_) - content_;
    // previousSize_ is 0 until a second decoding time has been visited. previousDTS_ still holds
    // its start value then, so the verifier's own time takes its place.
    const int64_t v = walker_.PreviousSize() != 0 ? walker_.PreviousDTS() : now_;
    // Widened so that the start-value times cannot overflow the product.
    const __int128 product = __int128(freeBytes) * (__int128(v) - walker_.CurrentDTS());
    // With 500 bytes free, a current unit of 250 bytes at 8000 and the previous time 9000, the
    // space lasts 500 x 1000 / 250 = 2000 ticks back from 9000, which gives 7000.
    const __int128 result = __int128(v) - product / unitSize;
    if (result > __int128(INT64_MAX)) return INT64_MAX;
    if (result < __int128(INT64_MIN)) return INT64_MIN;
    return int64_t(result);
}

// ---- StreamMuxer ----

StreamMuxer::StreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs,
                         int32_t bufferSize, int32_t arrivalOffset)
    : key_(list.Key()), cursor_(list.End()), scheduler_(&scheduler),
      verifier_(std::make_unique<BufferVerifier>(BufferedSegmentWalker(std::move(vobs), list.Key()),
                                                 bufferSize - (arrivalOffset + 9), 0)),
      arrivalBias_(arrivalOffset + 9), videoPTSExtra_(list.AUs().StreamType() == kStreamVideo ? 1 : 0) {
    if (list.PackCount() > 0) {
        cursor_.Prev();
        // A subclass override cannot run while the base is being constructed, so the base version
        // is named outright. Emit and SetRate call the virtual one later.
        latestSCR_ = StreamMuxer::LatestSCR();
    } else {
        done_ = true;
    }
}

// Written out because the verifier is held by unique_ptr and must be cloned. A field added to the
// class must be added here too. The copy points to the old scheduler until Rebind.
StreamMuxer::StreamMuxer(const StreamMuxer& other)
    : key_(other.key_), cursor_(other.cursor_), scheduler_(other.scheduler_), latestSCR_(other.latestSCR_),
      lastDTS_(other.lastDTS_), rate_(other.rate_), done_(other.done_), ready_(other.ready_),
      reachedMark_(other.reachedMark_), markedPack_(other.markedPack_), deferTo_(other.deferTo_),
      verifier_(other.verifier_->Clone()), packBufferedBytes_(other.packBufferedBytes_),
      packLeadBytes_(other.packLeadBytes_), entryFlag_(other.entryFlag_), arrivalBias_(other.arrivalBias_),
      videoPTSExtra_(other.videoPTSExtra_) {}

StreamMuxer::~StreamMuxer() = default;

int64_t StreamMuxer::LatestSCR() {
    const ChunkPlan& plan = cursor_.Plan();
    const ProgramStreamEntry* entry = cursor_.Entry();
    entryFlag_ = entry != nullptr ? entry->CellID() : 0;
    packBufferedBytes_ = 0;
    packLeadBytes_ = 0;
    int64_t result = kMuxTimeUnlimited;
    int64_t s = 0;
    const int64_t ptsExtra = plan.hasPTS ? videoPTSExtra_ : 0;
    for (SegmentCursor segment = cursor_.FirstSegment(); !segment.AtEnd(); segment.Next()) {
        const ChunkSegment run = segment.Segment();
        const bool enters = segment.EntersBuffer();
        if (enters && packBufferedBytes_ == 0) packLeadBytes_ = int32_t(s);
        s += run.bytes;
        if (!enters) continue;
        packBufferedBytes_ += run.bytes;
        // Ends up as the DTS of the pack's last buffered segment. A pack without one leaves the
        // value of the pack sent before it and answers kMuxTimeUnlimited.
        lastDTS_ = segment.DTS();
        const int64_t d = arrivalBias_ + s + ptsExtra;
        // The tightest segment decides. With no allowance at the default rate, a run ending at
        // byte 1008 with DTS 100,000 needs an SCR of 78,400 or less, even if a later run with a
        // later DTS would allow more.
        result = std::min(result, lastDTS_ - MuxArrivalTicks(d - 9, rate_));
    }
    return result;
}

bool StreamMuxer::Emit(int64_t scr, bool recordSCR) {
    if (recordSCR) cursor_.SetSCR(scr);
    // Uses the byte counts LatestSCR noted for the current pack, so it must run before the cursor
    // moves and the counts are replaced.
    const bool overflow = verifier_->Step(packBufferedBytes_, arrivalBias_ + packLeadBytes_ - 9, scr, rate_);
    if (done_ && verifier_->Content() != 0)
        ThrowDVDErrMsg(-1, "Internal error: stream buffer not empty at end of mux.");
    if (cursor_.Index() == uint32_t(markedPack_)) reachedMark_ = true;
    // After pack 0 the cursor stays on it, so Entry and LastDTS of a finished muxer still describe
    // that pack.
    if (cursor_.Index() == 0) {
        done_ = true;
    } else {
        cursor_.Prev();
        latestSCR_ = LatestSCR();
    }
    return overflow;
}

void StreamMuxer::SetRate(double rate) {
    rate_ = rate;
    if (!cursor_.AtEnd()) latestSCR_ = LatestSCR();
}

bool StreamMuxer::IsReady() {
    if (done_) {
        deferTo_ = KeyIndexPair{};
        return false;
    }
    // deferTo_ is not cleared here and may name an earlier stream; it has meaning only after an
    // answer of false.
    return true;
}

void StreamMuxer::SetMark(int32_t index) {
    markedPack_ = index;
    if (int64_t(cursor_.Index()) < int64_t(index)) reachedMark_ = true;
}

StreamMuxer* StreamMuxer::FindSibling(const KeyIndexPair& key) const {
    return scheduler_->Find(key);
}

int64_t StreamMuxer::Urgency() const {
    // With no byte free FreeSpaceTime would answer its base time, or 0 before any unit; a full
    // buffer is to rank as unlimited instead.
    if (verifier_->Content() == verifier_->Size()) return kMuxTimeUnlimited;
    return verifier_->FreeSpaceTime();
}
