// Stream muxers of the stream kinds: buffer sizes, header allowances and readiness interlocks.
#include "dvd/build/StreamMuxers.h"

#include <algorithm>
#include <utility>

#include "dvd/build/PackList.h"
#include "dvd/build/VobNodes.h"

namespace {

constexpr KeyIndexPair kNavMuxKey{kStreamNAV, 0};
constexpr KeyIndexPair kVideoMuxKey{kStreamVideo, 0};
constexpr KeyIndexPair kDIVXMuxKey{kStreamDIVX, 0};
// The allowances are passed as the arrival offset. Each counts as extra bytes before every
// buffered byte, which moves the latest SCR earlier, and it shrinks the verified buffer by the
// allowance plus 9: 27 bytes for AC-3, 10 for subpicture.
constexpr int32_t kAC3Allowance = 18;
constexpr int32_t kMPAAllowance = 14;
constexpr int32_t kPCMAllowance = 21;
constexpr int32_t kDTSAllowance = 14;
constexpr int32_t kSPUAllowance = 1;
constexpr int32_t kNAVAllowance = 1;
// Belongs together with kSPUTenPackTicks, the least distance between a pack and the one sent this
// many packs before it; change both or neither.
constexpr size_t kSPUPackWindow = 10;

// Start time of the VOBU of the muxer's current pack; 0 without one.
int64_t MuxVOBUStart(const StreamMuxer& muxer) {
    // A muxer that has sent its pack 0 keeps its cursor there, so it still answers the start of
    // that pack's VOBU.
    const ProgramStreamEntry* entry = muxer.Cursor().Entry();
    return entry != nullptr ? entry->StartTime : 0;
}

// Not ready: the scheduler is to place the stream of the key first (the empty key: every other).
bool WaitFor(KeyIndexPair& deferTo, const KeyIndexPair& key) {
    deferTo = key;
    return false;
}

} // namespace

// ---- Video

StillVideoStreamMuxer::StillVideoStreamMuxer(PackList& list, MuxScheduler& scheduler,
                                             std::vector<CVNode*> vobs, int32_t bufferSize)
    : StreamMuxer(list, scheduler, std::move(vobs), bufferSize, 0), nav_(kNavMuxKey) {}

// Every concrete class needs its own Clone, since an inherited one would build the base class and
// lose the readiness rules. The copied partner looks its muxer up again, so it does not keep a
// pointer into the old scheduler.
std::unique_ptr<StreamMuxer> StillVideoStreamMuxer::Clone() const {
    return std::make_unique<StillVideoStreamMuxer>(*this);
}

bool StillVideoStreamMuxer::IsReady() {
    if (!StreamMuxer::IsReady()) return false;
    StreamMuxer* nav = nav_.Get(*this);
    // Packs are placed from last to first, so NAV packs of later VOBUs go before this one. On
    // equal starts the video goes first and NAV waits (NAVStreamMuxer uses >=), which puts the NAV
    // pack ahead of its VOBU's video in the stream. Making both tests inclusive would leave each
    // waiting for the other.
    if (nav != nullptr && MuxVOBUStart(*nav) > MuxVOBUStart(*this)) return WaitFor(deferTo_, nav->Key());
    return true;
}

VideoStreamMuxer::VideoStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs,
                                   int32_t bufferSize)
    : StillVideoStreamMuxer(list, scheduler, std::move(vobs), bufferSize), divx_(kDIVXMuxKey) {}

std::unique_ptr<StreamMuxer> VideoStreamMuxer::Clone() const {
    return std::make_unique<VideoStreamMuxer>(*this);
}

bool VideoStreamMuxer::IsReady() {
    if (!StillVideoStreamMuxer::IsReady()) return false;
    StreamMuxer* divx = divx_.Get(*this);
    // The stream whose data is decoded later is placed first. Equal DTS lets the video go, while
    // DIVXStreamMuxer waits on a tie, so the two cannot block each other.
    if (divx != nullptr && !divx->Done() && divx->LastDTS() > LastDTS())
        return WaitFor(deferTo_, divx->Key());
    // The video's first pack is held until the subpicture streams are finished, so none of their
    // packs is placed after it in this backward order.
    if (cursor_.Index() == 0) {
        for (const auto& [key, muxer] : Scheduler().Muxers())
            if (key.kind == kStreamSPU && !muxer->Done()) return WaitFor(deferTo_, key);
    }
    return true;
}

// ---- Audio

AudioStreamMuxer::AudioStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs,
                                   int32_t allowance)
    : StreamMuxer(list, scheduler, std::move(vobs), kAudioMuxBuffer, allowance), nav_(kNavMuxKey) {}

std::unique_ptr<StreamMuxer> AudioStreamMuxer::Clone() const {
    return std::make_unique<AudioStreamMuxer>(*this);
}

bool AudioStreamMuxer::IsReady() {
    if (!StreamMuxer::IsReady()) return false;
    // Once its marked pack is sent, the stream is held back in favour of NAV until
    // ClearReachedMark is called. Without a NAV stream the mark holds nothing back here.
    if (ReachedMark()) {
        StreamMuxer* nav = nav_.Get(*this);
        if (nav != nullptr) return WaitFor(deferTo_, nav->Key());
    }
    return true;
}

AC3StreamMuxer::AC3StreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs)
    : AudioStreamMuxer(list, scheduler, std::move(vobs), kAC3Allowance) {}
// Needed although the audio kinds differ here only in their allowance: the inherited Clone would
// return a plain AudioStreamMuxer.
std::unique_ptr<StreamMuxer> AC3StreamMuxer::Clone() const {
    return std::make_unique<AC3StreamMuxer>(*this);
}

MPAStreamMuxer::MPAStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs)
    : AudioStreamMuxer(list, scheduler, std::move(vobs), kMPAAllowance) {}
std::unique_ptr<StreamMuxer> MPAStreamMuxer::Clone() const {
    return std::make_unique<MPAStreamMuxer>(*this);
}

PCMStreamMuxer::PCMStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs)
    : AudioStreamMuxer(list, scheduler, std::move(vobs), kPCMAllowance) {}
std::unique_ptr<StreamMuxer> PCMStreamMuxer::Clone() const {
    return std::make_unique<PCMStreamMuxer>(*this);
}

DTSStreamMuxer::DTSStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs)
    : AudioStreamMuxer(list, scheduler, std::move(vobs), kDTSAllowance) {}
std::unique_ptr<StreamMuxer> DTSStreamMuxer::Clone() const {
    return std::make_unique<DTSStreamMuxer>(*this);
}

// ---- Subpicture

SPUStreamMuxer::SPUStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs)
    : StreamMuxer(list, scheduler, std::move(vobs), kSPUMuxBuffer, kSPUAllowance), nav_(kNavMuxKey) {}

std::unique_ptr<StreamMuxer> SPUStreamMuxer::Clone() const {
    return std::make_unique<SPUStreamMuxer>(*this);
}

bool SPUStreamMuxer::Emit(int64_t scr, bool recordSCR) {
    // Must come before the base call, which moves to the next pack and calls LatestSCR through the
    // virtual; the window there has to include this SCR already.
    placed_.push_back(scr);
    return StreamMuxer::Emit(scr, recordSCR);
}

bool SPUStreamMuxer::IsReady() {
    if (!StreamMuxer::IsReady()) return false;
    StreamMuxer* nav = nav_.Get(*this);
    if (nav == nullptr) return true;
    // Entry flags are cell IDs. With NAV in cell 3 a subpicture pack of cell 3 may go, but one of
    // cell 2 waits until NAV has come down to cell 2. A reached mark holds the stream back in
    // either case.
    if (EntryFlag() >= nav->EntryFlag() && !ReachedMark()) return true;
    return WaitFor(deferTo_, nav->Key());
}

int64_t SPUStreamMuxer::LatestSCR() {
    int64_t latest = StreamMuxer::LatestSCR();
    // The first ten packs have no spacing limit. Trimming drops the oldest SCRs only, so calling
    // this again, as SetRate does, gives the same window.
    if (placed_.size() >= kSPUPackWindow) {
        while (placed_.size() > kSPUPackWindow) placed_.pop_front();
        // The front is the SCR of the pack sent ten packs before this one, which lies later in the
        // stream; this pack must start at least kSPUTenPackTicks ahead of it.
        latest = std::min(latest, placed_.front() - kSPUTenPackTicks);
    }
    return latest;
}

// ---- NAV

NAVStreamMuxer::NAVStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs,
                               uint8_t angle)
    : StreamMuxer(list, scheduler, std::move(vobs), kNAVMuxBuffer, kNAVAllowance), video_(kVideoMuxKey),
      angle_(angle) {}

std::unique_ptr<StreamMuxer> NAVStreamMuxer::Clone() const {
    return std::make_unique<NAVStreamMuxer>(*this);
}

bool NAVStreamMuxer::Emit(int64_t scr, bool recordSCR) {
    const ProgramStreamEntry* placing = cursor_.Entry();
    // Read before the base call, which moves the cursor. When the pack now current lies in another
    // ILVU, for example unit 3 after the last pack sent from unit 4, NAV counts as having reached
    // its mark.
    const uint16_t unit = placing != nullptr ? placing->ILVUNum : 0;
    const bool overflow = StreamMuxer::Emit(scr, recordSCR);
    const ProgramStreamEntry* next = cursor_.Entry();
    if (!Done() && next != nullptr && next->ILVUNum != unit) reachedMark_ = true;
    return overflow;
}

bool NAVStreamMuxer::IsReady() {
    if (!StreamMuxer::IsReady()) return false;
    const auto& muxers = Scheduler().Muxers();
    // NAV pack 0 is placed after all packs of the other kinds, so it comes first in the stream.
    // The empty key defers to no stream in particular.
    if (cursor_.Index() == 0) {
        for (const auto& [key, muxer] : muxers)
            if (key.kind != kStreamNAV && !muxer->Done()) return WaitFor(deferTo_, KeyIndexPair{});
        return true;
    }
    const int64_t v = MuxVOBUStart(*this);
    StreamMuxer* video = video_.Get(*this);
    // Inclusive on purpose: video of the same VOBU must be placed before its NAV pack. The loop
    // below applies the same rule to subpicture streams that are not done.
    if (video != nullptr && MuxVOBUStart(*video) >= v) return WaitFor(deferTo_, video->Key());
    for (const auto& [key, muxer] : muxers)
        if (key.kind == kStreamSPU && !muxer->Done() && MuxVOBUStart(*muxer) >= v)
            return WaitFor(deferTo_, key);
    // At the marked pack NAV also waits for the angle-common streams to reach their marks. Audio
    // waits for NAV only after its mark, so the two rules do not block each other.
    if (int64_t(cursor_.Index()) != int64_t(MarkedPack())) return true;
    for (const auto& [key, muxer] : muxers)
        if (key.kind != kStreamNAV && muxer->IsAngleCommon() && !muxer->ReachedMark())
            return WaitFor(deferTo_, key);
    return true;
}

// ---- DIVX

DIVXStreamMuxer::DIVXStreamMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs)
    : StreamMuxer(list, scheduler, std::move(vobs), kDIVXMuxBuffer, 0), video_(kVideoMuxKey) {}

std::unique_ptr<StreamMuxer> DIVXStreamMuxer::Clone() const {
    return std::make_unique<DIVXStreamMuxer>(*this);
}

bool DIVXStreamMuxer::IsReady() {
    if (!StreamMuxer::IsReady()) return false;
    StreamMuxer* video = video_.Get(*this);
    // The counterpart of the test in VideoStreamMuxer: with both at DTS 90,000 the DIVX pack waits
    // and the video goes first. A missing or finished video stream holds nothing back.
    if (video == nullptr || video->Done() || video->LastDTS() < LastDTS()) return true;
    return WaitFor(deferTo_, video->Key());
}

// ---- Source

void VOBMuxerSource::MakeStreamMuxers(MuxScheduler& scheduler) {
    vob_.MakeStreamMuxers(scheduler);
}
