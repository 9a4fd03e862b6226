// Sector-by-sector multiplex planning of one (S)VCD track over its access-unit lists.
#include "dvd/vcd/plan/SVCDMuxPlanner.h"

#include <algorithm>
#include <limits>

#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"

namespace {

constexpr int64_t kMuxTicksPerSecond = 27000000;
constexpr int64_t kMuxSVCDPeriod = 180000; // 150 sectors per second
constexpr int64_t kMuxVCDPeriod = 360000;  // 75 sectors per second
constexpr int64_t kMuxTicksPer90kHz = 300;
constexpr int64_t kMuxLeadingLimit = 1351351; // one and a half NTSC frames
constexpr int64_t kMuxIdleJump = 5400000;     // 0.2 s
constexpr int64_t kMuxHalfSecond = 13500000;  // the scan grid
constexpr int64_t kMuxFiveSeconds = 135000000;
constexpr uint32_t kMuxVCDVideoBuffer = 47104;   // 46 KB
constexpr uint32_t kMuxSVCDVideoBuffer = 235520; // 230 KB
constexpr uint32_t kMuxAudioBuffer = 4096;
constexpr int64_t kMuxVCDStartBuffer = 51200;
constexpr int64_t kMuxSVCDStartBuffer = 239616;
constexpr uint64_t kMuxDefaultBitRate = 27000000;
constexpr uint32_t kMuxMotionClass = 0x10001;
constexpr uint32_t kMuxStillClass = 0x20009;
constexpr uint32_t kMuxAudioClass = 0x30003;
constexpr uint16_t kSVCDPlanAllZero = 2324; // a VCD sector's padding that makes it all zeros

// Payload bytes of one sector by what the packet header carries.
struct PackCapacities {
    uint16_t first;
    uint16_t iPicture;
    uint16_t other;
};
constexpr PackCapacities kMuxSVCDVideoPack{2288, 2291, 2301};
constexpr PackCapacities kMuxSVCDAudioPack{2293, 2296, 2296};
constexpr PackCapacities kMuxVCDVideoPack{2294, 2296, 2304};
constexpr PackCapacities kMuxVCDAudioPack{2279, 2279, 2279};

} // namespace

// --- SVCDStreamBuffer ----------------------------------------------------------------------------------

void SVCDStreamBuffer::QueueCurrent() {
    queue_.push_back(Unit{delivered_, current_.decodeTime});
    delivering_ = false;
    delivered_ = 0;
}

void SVCDStreamBuffer::BeginUnit(uint32_t size, int64_t decodeTime) {
    if (delivering_) QueueCurrent();
    current_ = Unit{size, decodeTime};
    delivered_ = 0;
    delivering_ = true;
    if (size == 0) QueueCurrent();
}

void SVCDStreamBuffer::Deliver(uint32_t bytes) {
    if (!delivering_) return;
    occupancy_ += bytes;
    delivered_ += bytes;
    if (delivered_ >= current_.size) QueueCurrent();
}

void SVCDStreamBuffer::RemoveDecoded(int64_t time) {
    while (!queue_.empty() && queue_.front().decodeTime <= time) {
        occupancy_ -= std::min(occupancy_, queue_.front().size);
        queue_.pop_front();
    }
}

// --- SVCDMuxPlanner ------------------------------------------------------------------------------------

struct SVCDMuxPlanner::StreamState {
    StreamState(const AUList& units, bool isVideo, uint16_t streamId, uint32_t streamClass, uint32_t capacity)
        : list(&units), cursor(units.Begin()), video(isVideo), id(streamId), classCode(streamClass),
          buffer(capacity) {}

    const AUList* list;
    AUList::Iterator cursor;
    bool video;
    uint16_t id;
    uint32_t classCode;
    int64_t deadline = 0;     // 27 MHz decode time of the current unit
    int64_t presentation = 0; // 27 MHz
    int64_t audioStart = 0;   // 1,323 MHz clock: time of frame 0
    int64_t decodeClock = 0;  // video: the decode time the next picture gets at least
    int64_t ptsOffset = 0;    // video: added to a list time to place it on the track's clock
    uint32_t pictureType = 0;
    uint32_t unitSize = 0;
    uint32_t remaining = 0;
    bool firstPending = true;
    bool exhausted = false;
    bool wantsFinal = false;
    SVCDStreamBuffer buffer;

    bool Started() const { return remaining != unitSize; }
};

SVCDMuxPlanner::SVCDMuxPlanner(SVCDTrackEditor& track, const AUListRegistry& lists,
                               std::vector<SVCDPackInfo>& plan, std::vector<uint32_t>& entryPoints,
                               std::vector<uint32_t>& halfSecondPoints, std::vector<uint32_t>& iPictures,
                               std::vector<uint32_t>& fiveSecondPoints)
    : track_(track), lists_(&lists), plan_(&plan), entryPoints_(&entryPoints),
      halfSecondPoints_(&halfSecondPoints), iPictures_(&iPictures), fiveSecondPoints_(&fiveSecondPoints) {}

SVCDMuxPlanner::~SVCDMuxPlanner() = default;

void SVCDMuxPlanner::SetUpStreams() {
    svcd_ = track_.GetMPEGType() == 1;
    segmentItem_ = track_.GetIsSPItem();
    stillMode_ = (segmentItem_ && !track_.GetIsMotionSPItem()) || track_.GetIsStillMovie();
    period_ = svcd_ ? kMuxSVCDPeriod : kMuxVCDPeriod;
    clock_ = 0;
    streams_.clear();

    const bool stillStream = segmentItem_ && !track_.GetIsMotionSPItem();
    for (uint32_t i = 0; i < 2; ++i) {
        AUList* list = lists_->Find(kStreamVideo, i);
        if (list == nullptr) break;
        AUListAs<VideoAUList>(list); // a list of another kind raises KV_X 'KVer' 1
        if (i == 0) {
            const uint32_t capacity = (svcd_ ? kMuxSVCDVideoBuffer : kMuxVCDVideoBuffer) + bufferAllowance_;
            streams_.push_back(std::make_unique<StreamState>(*list, true, stillStream ? 0xE1 : 0xE0,
                                                             stillStream ? kMuxStillClass : kMuxMotionClass,
                                                             capacity));
        } else {
            streams_.push_back(
                std::make_unique<StreamState>(*list, true, 0xE2, kMuxStillClass, kMuxSVCDVideoBuffer));
        }
    }
    videoCount_ = uint32_t(streams_.size());
    for (uint32_t j = 0; j < 2; ++j) {
        AUList* list = lists_->Find(kStreamMPA, j);
        if (list == nullptr) break;
        AUListAs<MP2AUList44K>(list);
        streams_.push_back(
            std::make_unique<StreamState>(*list, false, uint16_t(0xC0 + j), kMuxAudioClass, kMuxAudioBuffer));
    }
    audioCount_ = uint32_t(streams_.size()) - videoCount_;
}

// T: the duration of video stream 0's first unit, outside still mode plus the units up to its first
// P-picture (or an I-picture once T reaches one and a half NTSC frames); P: their earliest
// presentation time.
int64_t SVCDMuxPlanner::LeadingDuration(int64_t& earliestPresentation) const {
    earliestPresentation = 0;
    if (videoCount_ == 0 || streams_[0]->cursor.AtEnd()) return 0;
    AUList::Iterator it = streams_[0]->list->Begin();
    int64_t lead = it->Duration();
    earliestPresentation = it->PTS();
    if (stillMode_) return lead;
    for (++it; !it.AtEnd(); ++it) {
        const uint32_t type = it->PictureType();
        if (type == 2 || (type == 1 && lead >= kMuxLeadingLimit)) break;
        lead += it->Duration();
        earliestPresentation = std::min(earliestPresentation, it->PTS());
    }
    return lead;
}

// Makes the unit at the stream's cursor current. A video picture is decoded where the previous one
// ends; an I-picture that is presented later than that allows (after a gap, as between slides)
// waits until its presentation time less the leading delay.
void SVCDMuxPlanner::LoadUnit(StreamState& stream) {
    const AUList::Iterator& it = stream.cursor;
    stream.unitSize = it->Size();
    stream.remaining = stream.unitSize;
    if (stream.video) {
        stream.pictureType = it->PictureType();
        stream.presentation = it->PTS() + stream.ptsOffset;
        int64_t decode = stream.decodeClock;
        if (stream.pictureType == 1) decode = std::max(decode, stream.presentation - leading_);
        stream.deadline = decode;
        stream.decodeClock = decode + it->Duration();
    } else {
        const int64_t time = stream.audioStart + int64_t(it.Index()) * kSVCDAudioFrameTicks;
        stream.deadline = time / kAudioGridTicksPer27MHz;
        stream.presentation = stream.deadline;
    }
    stream.buffer.BeginUnit(stream.unitSize, stream.deadline);
}

void SVCDMuxPlanner::AddHeaderSectors() {
    SVCDPackInfo header;
    header.scr = 0;
    const StreamState& first = *streams_[0];
    header.streamId = videoCount_ == 2 ? streams_[1]->id : first.id;
    header.streamClass = first.classCode;
    header.kind = SVCDPackInfo::kOrdinaryPacket;
    header.padding = svcd_ ? uint16_t(2295 - 3 * audioCount_) : uint16_t(2297 - 3 * (videoCount_ - 1));
    plan_->push_back(header);
    clock_ += period_;
    if (svcd_) return;
    for (uint32_t j = 0; j < audioCount_; ++j) {
        const StreamState& audio = *streams_[videoCount_ + j];
        SVCDPackInfo entry;
        entry.scr = uint32_t(clock_ / kMuxTicksPer90kHz);
        entry.streamId = audio.id;
        entry.streamClass = audio.classCode;
        entry.padding = 2297;
        plan_->push_back(entry);
        clock_ += period_;
    }
}

void SVCDMuxPlanner::AddInitialPoints() {
    const uint32_t index = uint32_t(plan_->size());
    if (!segmentItem_) entryPoints_->push_back(index);
    if (svcd_) {
        fiveSecondPoints_->push_back(index);
    }
    iPictureTimes_.clear();
    lastFiveSecond_ = clock_;
    nextEntryPoint_ = 0;
    if (track_.GetEntryPointCount() > 1) {
        nextEntryPoint_ = 1;
        nextEntryTime_ = track_.GetEntryPointAt(1).GetRelativeTime();
    }
}

uint32_t SVCDMuxPlanner::PackCapacity(const StreamState& stream) const {
    const PackCapacities& table = stream.video ? (svcd_ ? kMuxSVCDVideoPack : kMuxVCDVideoPack)
                                               : (svcd_ ? kMuxSVCDAudioPack : kMuxVCDAudioPack);
    if (stream.firstPending) return table.first;
    if (stream.video && !stream.Started() && stream.pictureType == 1) return table.iPicture;
    return table.other;
}

bool SVCDMuxPlanner::Eligible(const StreamState& stream) const {
    if (stream.exhausted) return false;
    uint32_t capacity = PackCapacity(stream);
    if (stream.video && stillMode_) capacity = std::min(capacity, stream.remaining);
    if (stream.buffer.FreeSpace() < capacity) return false;
    const bool wide = stream.video && (videoCount_ == 2 || (svcd_ && stillMode_));
    return stream.deadline - clock_ < (wide ? 2 * kMuxTicksPerSecond : kMuxTicksPerSecond);
}

int SVCDMuxPlanner::ChooseStream(uint32_t round) const {
    if (round == 0 && !streams_[0]->exhausted) return 0;
    if (round == 1 && videoCount_ == 2 && !streams_[1]->exhausted) return 1;
    // An audio frame due within one sector goes first; with two audio streams, the one due first. Two
    // streams of one frame rate are due together: each counts as due one sector per audio stream
    // ahead, so that both still go in time.
    int due = -1;
    for (uint32_t j = 0; j < audioCount_; ++j) {
        const StreamState& audio = *streams_[videoCount_ + j];
        if (audio.exhausted || audio.deadline - clock_ > int64_t(audioCount_) * period_) continue;
        if (due < 0 || audio.deadline < streams_[size_t(due)]->deadline) due = int(videoCount_ + j);
    }
    if (due >= 0) return due;
    if (!svcd_ && videoCount_ == 2 && !streams_[0]->exhausted && !streams_[1]->exhausted &&
        streams_[0]->deadline == streams_[1]->deadline) {
        const int preferred = streams_[0]->remaining > PackCapacity(*streams_[0]) ? 0 : 1;
        if (Eligible(*streams_[preferred])) return preferred;
    }
    for (size_t i = 0; i < streams_.size(); ++i)
        if (Eligible(*streams_[i])) return int(i);
    return -1;
}

void SVCDMuxPlanner::MarkIPicture(uint32_t index, int64_t presentation) {
    if (svcd_ && !segmentItem_) iPictureTimes_.emplace_back(index, presentation - firstShown_);
    if (svcd_) {
        if (clock_ - lastFiveSecond_ >= kMuxFiveSeconds) {
            fiveSecondPoints_->push_back(index);
            lastFiveSecond_ = clock_;
        }
        iPictures_->push_back(index);
    }
    if (nextEntryPoint_ != 0 && nextEntryTime_ <= double(clock_) / double(kMuxTicksPerSecond)) {
        entryPoints_->push_back(index);
        ++nextEntryPoint_;
        if (nextEntryPoint_ < track_.GetEntryPointCount())
            nextEntryTime_ = track_.GetEntryPointAt(nextEntryPoint_).GetRelativeTime();
        else
            nextEntryPoint_ = 0;
    }
}

// Puts what fits of the current unit into the sector (`used` of `capacity` bytes taken so far). True
// when the unit is complete and the cursor has moved past it.
bool SVCDMuxPlanner::FillFromUnit(StreamState& stream, uint32_t capacity, uint32_t& used) {
    const uint32_t room = capacity - used;
    if (stream.remaining > room) {
        stream.remaining -= room;
        stream.buffer.Deliver(room);
        used = capacity;
        return false;
    }
    used += stream.remaining;
    stream.buffer.Deliver(stream.remaining);
    stream.remaining = 0;
    ++stream.cursor;
    return true;
}

// The sector ends before the capacity is used up: the rest is padding, or stuffing in an SVCD
// packet when too short for a padding packet.
void SVCDMuxPlanner::EndSector(SVCDPackInfo& entry, uint32_t spare) const {
    if (svcd_ && spare < 8)
        entry.stuffing = uint16_t(entry.stuffing + spare);
    else
        entry.padding = uint16_t(spare);
}

// Whether an I-picture other than the current unit begins within the first `capacity` bytes of the
// sector about to be filled from the stream.
bool SVCDMuxPlanner::IPictureBeginsWithin(const StreamState& stream, uint32_t capacity) {
    uint64_t bytes = stream.remaining;
    AUList::Iterator it = stream.cursor;
    for (++it; bytes < capacity && !it.AtEnd(); ++it) {
        if (it->PictureType() == 1) return true;
        bytes += it->Size();
    }
    return false;
}

int32_t SVCDMuxPlanner::PlanVideoSector(StreamState& stream, SVCDPackInfo& entry) {
    uint32_t capacity = PackCapacity(stream);
    const bool startsI = !stream.Started() && stream.pictureType == 1;
    // Sharing the sector with the I-picture: the packet header carries that picture's time stamps,
    // so the sector holds the time-stamped capacity.
    const PackCapacities& table = svcd_ ? kMuxSVCDVideoPack : kMuxVCDVideoPack;
    const bool sharesI =
        sharedIPictures_ && !stream.firstPending && !startsI && IPictureBeginsWithin(stream, table.iPicture);
    if (sharesI) capacity = table.iPicture;
    entry.kind = stream.firstPending ? SVCDPackInfo::kFirstPacket : SVCDPackInfo::kOrdinaryPacket;
    stream.firstPending = false;
    entry.stuffing = (!svcd_ && !startsI && !sharesI) ? 2 : 0;
    if (videoCount_ == 1 && stream.deadline < clock_) return kTooLate;
    if (startsI) {
        entry.dts = uint32_t(stream.deadline / kMuxTicksPer90kHz);
        entry.pts = uint32_t(stream.presentation / kMuxTicksPer90kHz);
        MarkIPicture(uint32_t(plan_->size()), stream.presentation);
    }
    uint32_t used = 0;
    while (FillFromUnit(stream, capacity, used)) {
        if (stream.cursor.AtEnd()) {
            stream.exhausted = true;
            const uint32_t spare = capacity - used;
            if (svcd_) {
                EndSector(entry, spare);
                stream.wantsFinal = true;
            } else if (&stream == streams_[0].get()) {
                if (spare > 3) {
                    entry.padding = uint16_t(spare - 4);
                    entry.kind = SVCDPackInfo::kLastPacket;
                } else {
                    stream.wantsFinal = true;
                }
            } else {
                entry.padding = uint16_t(spare);
            }
            break;
        }
        LoadUnit(stream);
        if (stream.pictureType == 1) {
            if (sharesI && entry.pts == 0) {
                entry.dts = uint32_t(stream.deadline / kMuxTicksPer90kHz);
                entry.pts = uint32_t(stream.presentation / kMuxTicksPer90kHz);
                MarkIPicture(uint32_t(plan_->size()), stream.presentation);
            } else {
                EndSector(entry, capacity - used);
                break;
            }
        }
        if (used == capacity) break;
    }
    entry.payload = uint16_t(used);
    return 0;
}

int32_t SVCDMuxPlanner::PlanAudioSector(StreamState& stream, SVCDPackInfo& entry) {
    const uint32_t capacity = PackCapacity(stream);
    entry.stuffing = svcd_ ? 0 : 2;
    if (stream.firstPending) {
        entry.kind = SVCDPackInfo::kFirstPacket;
        entry.stuffing = 0;
        stream.firstPending = false;
    }
    bool hasPTS = false;
    auto stamp = [&]() {
        if (stream.deadline < clock_) return false;
        entry.pts = uint32_t(stream.presentation / kMuxTicksPer90kHz);
        hasPTS = true;
        return true;
    };
    if (!stream.Started() && !stamp()) return kTooLate;
    uint32_t used = 0;
    while (FillFromUnit(stream, capacity, used)) {
        if (stream.cursor.AtEnd()) {
            stream.exhausted = true;
            const uint32_t spare = capacity - used;
            if (svcd_) {
                const uint32_t rest = spare + (hasPTS ? 0 : 5);
                if (rest < 8)
                    entry.stuffing = uint16_t(entry.stuffing + rest);
                else
                    entry.padding = uint16_t(rest);
            } else {
                if (!hasPTS) entry.stuffing = uint16_t(entry.stuffing + 5);
                if (spare > 3) {
                    entry.padding = uint16_t(spare - 4);
                    entry.kind = SVCDPackInfo::kLastPacket;
                } else {
                    stream.wantsFinal = true;
                }
            }
            break;
        }
        LoadUnit(stream);
        if (used == capacity) break;
        if (!hasPTS && !stamp()) return kTooLate;
    }
    entry.payload = uint16_t(used);
    return 0;
}

// How far the clock moves over an idle sector: one period, but in an SVCD up to the next time a
// buffer empties (or a stream's deadline when no buffer holds a unit), at most 0.2 s.
int64_t SVCDMuxPlanner::IdleAdvance() const {
    if (!svcd_) return period_;
    int64_t next = std::numeric_limits<int64_t>::max();
    for (const auto& stream : streams_)
        if (stream->buffer.HasQueued()) next = std::min(next, stream->buffer.EarliestQueued());
    if (next == std::numeric_limits<int64_t>::max())
        for (const auto& stream : streams_)
            if (!stream->exhausted) next = std::min(next, stream->deadline);
    if (next == std::numeric_limits<int64_t>::max() || next <= clock_) return period_;
    const int64_t gap = next - clock_;
    if (gap >= kMuxIdleJump) return kMuxIdleJump;
    return (gap + period_ - 1) / period_ * period_;
}

// The half-second scan points of an SVCD track: point k, for every 0.5 s the track plays (its video
// duration `duration`, 27 MHz, rounded up to whole half seconds), is the sector of the I-picture shown
// nearest to k x 0.5 s after the track's first picture; of two equally near, the earlier.
void SVCDMuxPlanner::AddScanGrid(int64_t duration) {
    if (iPictureTimes_.empty()) return;
    const int64_t points = (duration + kMuxHalfSecond - 1) / kMuxHalfSecond;
    size_t at = 0;
    for (int64_t k = 0; k < points; ++k) {
        const int64_t t = k * kMuxHalfSecond;
        while (at + 1 < iPictureTimes_.size() &&
               iPictureTimes_[at + 1].second - t < t - iPictureTimes_[at].second)
            ++at;
        halfSecondPoints_->push_back(iPictureTimes_[at].first);
    }
}

// A track's stream ends with one end code, in its last sector that carries data or in a final sector
// after it: an end code planned earlier (the video's, when audio still follows) becomes padding, and
// a track that planned none gets one (an SVCD in a final sector; a VCD in its last data sector's
// padding when it has four bytes of it).
void SVCDMuxPlanner::KeepOneEndCode(size_t first) {
    std::vector<SVCDPackInfo>& plan = *plan_;
    size_t lastData = first, keep = plan.size();
    for (size_t i = first; i < plan.size(); ++i) {
        if (plan[i].payload > 0) lastData = i;
        if (plan[i].kind == SVCDPackInfo::kLastPacket) keep = i;
    }
    if (keep < plan.size() && keep < lastData) keep = plan.size();
    for (size_t i = first; i < plan.size(); ++i) {
        SVCDPackInfo& entry = plan[i];
        if (entry.kind != SVCDPackInfo::kLastPacket || i == keep) continue;
        entry.kind = SVCDPackInfo::kOrdinaryPacket;
        if (entry.payload == 0) { // a sector that only carried the end code: an empty sector now
            entry.stuffing = 0;
            entry.padding = svcd_ ? 2301 : 2324;
        } else if (svcd_ && entry.padding + 4 < 8) {
            entry.stuffing = uint16_t(entry.stuffing + entry.padding + 4);
            entry.padding = 0;
        } else {
            entry.padding = uint16_t(entry.padding + 4);
        }
    }
    if (keep < plan.size() || lastData >= plan.size() || plan[lastData].payload == 0) return;
    if (svcd_) {
        SVCDPackInfo entry;
        entry.scr = uint32_t(clock_ / kMuxTicksPer90kHz);
        entry.kind = SVCDPackInfo::kLastPacket;
        entry.streamId = streams_[0]->id;
        entry.streamClass = streams_[0]->classCode;
        entry.padding = 2306;
        plan.push_back(entry);
        clock_ += period_;
    } else if (plan[lastData].padding >= 4 && plan[lastData].padding != kSVCDPlanAllZero) {
        plan[lastData].padding = uint16_t(plan[lastData].padding - 4);
        plan[lastData].kind = SVCDPackInfo::kLastPacket;
    }
}

void SVCDMuxPlanner::AddFinalSectors() {
    const int64_t excluded = int64_t(videoCount_) - 1;
    for (size_t i = 0; i < streams_.size(); ++i) {
        const StreamState& stream = *streams_[i];
        if (!stream.wantsFinal || int64_t(i) == excluded) continue;
        SVCDPackInfo entry;
        entry.scr = uint32_t(clock_ / kMuxTicksPer90kHz);
        entry.kind = SVCDPackInfo::kLastPacket;
        entry.streamId = stream.id;
        entry.streamClass = stream.classCode;
        entry.padding = svcd_ ? 2306 : 2286;
        plan_->push_back(entry);
        clock_ += period_;
    }
}

// A VCD track that cannot be delivered while every I-picture begins a sector is planned again with
// I-pictures allowed to begin inside a sector: at a VCD's nominal rates (1,150 kbit/s video and
// 224 kbit/s audio) the padding that the sector rule costs is more than the 75 sectors a second leave.
// The sequences receive only the plan that is kept.
int32_t SVCDMuxPlanner::Plan(const Tickler& progress) {
    const size_t marks[5] = {plan_->size(), entryPoints_->size(), halfSecondPoints_->size(),
                             iPictures_->size(), fiveSecondPoints_->size()};
    sharedIPictures_ = false;
    int32_t result = PlanOnce(progress);
    if (result == kTooLate && !svcd_) {
        plan_->resize(marks[0]);
        entryPoints_->resize(marks[1]);
        halfSecondPoints_->resize(marks[2]);
        iPictures_->resize(marks[3]);
        fiveSecondPoints_->resize(marks[4]);
        sharedIPictures_ = true;
        result = PlanOnce(progress);
    }
    return result;
}

int32_t SVCDMuxPlanner::PlanOnce(const Tickler& progress) {
    sectors_ = 0;
    const size_t firstEntry = plan_->size();
    SetUpStreams();
    if (streams_.empty()) return 0;

    int64_t earliest = 0;
    leading_ = LeadingDuration(earliest);
    const bool wideStart = videoCount_ == 2 || (svcd_ && stillMode_);
    int64_t delay = 0;
    if (wideStart) {
        delay = audioCount_ > 0 ? 2 * (kMuxTicksPerSecond - leading_) : 2 * kMuxTicksPerSecond;
    } else {
        const int64_t rate = int64_t(sourceBitRate_ != 0 ? sourceBitRate_ : kMuxDefaultBitRate);
        const int64_t start = svcd_ ? kMuxSVCDStartBuffer : kMuxVCDStartBuffer;
        delay = int64_t(audioCount_ + 1) * period_ + start * 8 * kMuxTicksPerSecond / (rate + 224000);
    }

    // Video: stream 0's first picture is decoded at the delay and presented T later; every video
    // stream is shifted alike. Audio starts where the earliest leading picture is presented.
    int64_t firstPTS = 0;
    if (videoCount_ > 0 && !streams_[0]->cursor.AtEnd()) firstPTS = streams_[0]->cursor->PTS();
    const int64_t ptsOffset = delay + leading_ - firstPTS;
    firstShown_ = earliest + ptsOffset;
    int64_t audioStart = delay + leading_ - (firstPTS - earliest);
    if (wideStart) audioStart -= kMuxTicksPerSecond;
    for (uint32_t i = 0; i < streams_.size(); ++i) {
        StreamState& stream = *streams_[i];
        if (stream.video) {
            stream.ptsOffset = ptsOffset;
            stream.decodeClock =
                (i == 0 || stream.cursor.AtEnd()) ? delay : stream.cursor->PTS() + ptsOffset - leading_;
        } else {
            stream.audioStart = audioStart * kAudioGridTicksPer27MHz;
        }
        if (stream.cursor.AtEnd())
            stream.exhausted = true;
        else
            LoadUnit(stream);
    }

    AddHeaderSectors();
    AddInitialPoints();

    int64_t end = 0;
    if (videoCount_ > 0) end = static_cast<const VideoAUList*>(streams_[0]->list)->TotalDuration();
    if (end == 0) end = 900900;
    const uint32_t interval = stillMode_ ? 5 : 50;

    for (uint32_t round = 0;; ++round) {
        if (std::all_of(streams_.begin(), streams_.end(), [](const auto& s) { return s->exhausted; })) {
            AddFinalSectors();
            KeepOneEndCode(firstEntry);
            AddScanGrid(end);
            progress.Tickle(1.0);
            return 0;
        }
        SVCDPackInfo entry;
        entry.scr = uint32_t(clock_ / kMuxTicksPer90kHz);
        const int chosen = ChooseStream(round);
        if (chosen < 0) {
            for (const auto& stream : streams_)
                if (!stream->exhausted && stream->deadline < clock_) return kTooLate;
            entry.streamId = streams_[0]->id;
            entry.streamClass = streams_[0]->classCode;
            entry.padding = svcd_ ? 2301 : 2324;
            plan_->push_back(entry);
            clock_ += IdleAdvance();
        } else {
            StreamState& stream = *streams_[size_t(chosen)];
            entry.streamId = stream.id;
            entry.streamClass = stream.classCode;
            const int32_t result =
                stream.video ? PlanVideoSector(stream, entry) : PlanAudioSector(stream, entry);
            if (result != 0) return result;
            plan_->push_back(entry);
            clock_ += period_;
        }
        if (++sectors_ % interval == 0) progress.Tickle(std::min(1.0, double(clock_) / double(end)));
        for (const auto& stream : streams_) stream->buffer.RemoveDecoded(clock_);
    }
}
