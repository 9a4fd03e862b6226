// Look-ahead collection of a NAV pack's reference-end and sync addresses, and the scrambling marks.
#include "dvd/build/NavSyncTracker.h"

#include <algorithm>
#include <cmath>

#include "dvd/build/PackIterators.h"
#include "dvd/build/PackList.h"
#include "dvd/build/VobNodes.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Finds addresses that lie ahead of the writer by running a second iterator over the same planned
// packs. NavSyncObserver resets the tracker at a VOB's first pack and passes packs on; at a NAV
// pack the look-ahead resumes where it last stopped and files sector numbers in tables keyed by
// VOBU. The results for the VOBU being written are then moved out of the tables, and the address
// getters turn them into distances from its NAV pack. They hold until the next NAV pack of the
// VOB. SectorMarkPlanner works apart from this and needs the packs in writing order, NAV pack
// first.
constexpr uint32_t kSyncBPicture = 3;
constexpr uint32_t kSyncFramePicture = 3;
constexpr uint16_t kAudioBehindBit = 0x8000;
constexpr uint32_t kSubpictureBehindBit = 0x80000000u;
// A distance with all 31 low bits set and the behind bit clear, given for a present stream that
// has nothing to sync to.
constexpr uint32_t kSubpictureNoSync = 0x7FFFFFFF;
// Scrambling marks: at most this many per VOBU, and per second of it.
constexpr uint32_t kMaxMarksPerVOBU = 150;
constexpr double kMarksPerSecond = 150.0;

[[noreturn]] void ThrowReferenceError() {
    ThrowDVDErrMsg(-1, "Internal error in reference frame calculation.");
}

bool IsAudioKind(int32_t kind) {
    return kind == kStreamAC3 || kind == kStreamMPA || kind == kStreamPCM || kind == kStreamDTS;
}

// The -1 for a missing entry equals the initial lastStart of the slots, so such a pack never
// counts as a new start.
int64_t StartOf(const ProgramStreamEntry* entry) {
    return entry != nullptr ? entry->StartTime : -1;
}

int64_t NavLBNOf(const ProgramStreamEntry* entry) {
    return entry != nullptr ? int64_t(entry->LBNumber) : -1;
}

} // namespace

NavSyncTracker::NavSyncTracker(uint32_t vobId) : vobId_(vobId) {}

NavSyncTracker::~NavSyncTracker() = default;

void NavSyncTracker::Reset() {
    for (AudioSlot& slot : audio_) slot = AudioSlot{};
    for (SubpictureSlot& slot : spu_) {
        const uint8_t present = slot.present;
        slot = SubpictureSlot{};
        slot.present = present;
    }
    for (ReferenceSlot& slot : refs_) slot = ReferenceSlot{};
    current_ = nullptr;
    lookahead_.reset();
    refIndex_ = 0;
    findReferences_ = 1;
    navLbn_ = -1;
    lbnOffset_ = 0;
}

void NavSyncTracker::MarkSubpicturePresent(uint32_t n, uint8_t flag) {
    if (n < kSyncSubpictureStreams) spu_[n].present = flag;
}

// Takes the entry out of the table, so the tables do not grow over the VOB. A second call for the
// same VOBU gives -1.
int64_t NavSyncTracker::TakeResult(VOBUTable& table, const ProgramStreamEntry* vobu) {
    auto found = table.find(vobu);
    if (found == table.end()) return -1;
    const int64_t lbn = found->second;
    table.erase(found);
    return lbn;
}

void NavSyncTracker::OnNavPack(ProgramStreamPackIterator& writer, uint32_t writerLbn) {
    if (writer.Done()) return;
    PackCursor& pack = writer.Current();
    if (pack.List().Key().kind != kStreamNAV) return;
    const CVNode* owner = pack.List().Owner();
    if (owner == nullptr || owner->VOBID() != vobId_) return;
    const ProgramStreamEntry* vobu = pack.Entry();
    if (vobu == nullptr) return;

    if (current_ == nullptr || !lookahead_) {
        lookahead_ = writer.Clone();
        current_ = vobu;
        // Turns the iterator's pack index into a sector number. With the writer at sector 5000 and
        // pack index 1200 the offset is 3800, and look-ahead pack 1210 gets 5010. This holds only
        // while the writer gives consecutive sectors to consecutive packs.
        lbnOffset_ = int64_t(writerLbn) - writer.PackIndex();
    }
    // Taken from the plan, while the look-ahead's addresses come from writerLbn. Both must use the
    // same numbering, or the distances come out wrong.
    navLbn_ = NavLBNOf(vobu);
    AdvanceLookahead(vobu->StopTime(), vobu);

    for (AudioSlot& slot : audio_) slot.result = TakeResult(slot.table, vobu);
    for (SubpictureSlot& slot : spu_)
        if (slot.present != 0) slot.result = TakeResult(slot.table, vobu);
    for (ReferenceSlot& slot : refs_) {
        slot.result = TakeResult(slot.table, vobu);
        if (slot.result != -1 && slot.result <= navLbn_) ThrowReferenceError();
    }
}

void NavSyncTracker::AdvanceLookahead(int64_t timeLimit, const ProgramStreamEntry* through) {
    if (!lookahead_) return;
    while (!lookahead_->Done()) {
        PackCursor& pack = lookahead_->Current();
        const CVNode* owner = pack.List().Owner();
        // Packs of other VOBs, as in an interleaved block, are stepped over but still counted by
        // the pack index, which keeps the sector numbers right.
        if (owner != nullptr && owner->VOBID() == vobId_) {
            // The next NAV pack closes the reference ends of `through`, however late it is sent.
            if (pack.SCR() > timeLimit && (through == nullptr || current_ != through)) return;
            OnLookaheadPack(pack, lookahead_->PackIndex() + lbnOffset_);
        }
        lookahead_->Next();
    }
    // No NAV pack follows the last VOBU to close its reference ends, so the end of the walk does
    // it. Repeating this is harmless, as the slots are cleared each time.
    FlushReferenceEnds();
}

void NavSyncTracker::OnLookaheadPack(PackCursor& pack, int64_t lbn) {
    const KeyIndexPair key = pack.List().Key();
    const ProgramStreamEntry* vobu = pack.Entry();
    const AUList::Iterator& unit = pack.AUCursor().Iterator();

    if (key.kind == kStreamNAV) {
        // Must come before current_ changes: the ends collected so far belong to the VOBU that is
        // now over.
        FlushReferenceEnds();
        refIndex_ = 0;
        findReferences_ = 1;
        const int64_t start = StartOf(vobu);
        // A subpicture still on display when this VOBU starts is picked up from the VOBU that sent
        // it. Shown from 10 s to 14 s, it gives a VOBU starting at 12 s the sector of the sender's
        // NAV pack.
        for (SubpictureSlot& slot : spu_)
            if (slot.unitVOBU != nullptr && slot.displayStart < start && start < slot.displayEnd)
                slot.table[vobu] = NavLBNOf(slot.unitVOBU);
        current_ = vobu;
        return;
    }

    if (key.kind == kStreamVideo) {
        if (refIndex_ >= kSyncReferencePictures) return;
        // Runs once per VOBU, at its first video pack, because the search starts from the access
        // unit under the look-ahead.
        if (findReferences_ != 0) FindReferencePictures();
        const int64_t first = unit.Index();
        // A pack with a later unit than the awaited reference fixes that reference's end, and the
        // next slot takes over. The end is copied on because one pack may pass several references:
        // with units 0 and 1 awaited, a jump from unit 0 to unit 2 gives both the same end.
        while (first > refs_[refIndex_].unit) {
            ++refIndex_;
            if (refIndex_ >= kSyncReferencePictures) break;
            if (refs_[refIndex_].unit == -1) {
                refIndex_ = kSyncReferencePictures;
                break;
            }
            refs_[refIndex_].end = refs_[refIndex_ - 1].end;
        }
        // Overwritten by each further pack, so the last one before the slot moves on remains.
        if (refIndex_ < kSyncReferencePictures) refs_[refIndex_].end = lbn;
        findReferences_ = 0;
        return;
    }

    if (IsAudioKind(key.kind)) {
        if (key.number >= kSyncAudioStreams) return;
        AudioSlot& slot = audio_[key.number];
        const int64_t start = StartOf(vobu);
        if (start > slot.lastStart) {
            slot.table[vobu] = lbn;
            slot.lastStart = start;
        } else if (start == slot.lastStart) {
            // Further packs with the same start replace the address while their PTS is before that
            // start. With a start of 2.0 s and packs at 1.8, 1.9 and 2.1 s, the pack at 1.9 s
            // stays.
            const ChunkPlan& plan = pack.Plan();
            if (plan.hasPTS && plan.pts < start) slot.table[vobu] = lbn;
        }
        return;
    }

    if (key.kind == kStreamSPU) {
        if (key.number >= kSyncSubpictureStreams || unit.AtEnd()) return;
        SubpictureSlot& slot = spu_[key.number];
        const int64_t start = StartOf(vobu);
        // Only the first pack for each new start is looked at; later ones would find the same
        // start and return here.
        if (start <= slot.lastStart) return;
        slot.lastStart = start;
        slot.displayStart = unit.AbsolutePTS();
        slot.displayEnd = slot.displayStart + unit->Duration();
        slot.unitVOBU = current_;
        if (slot.displayStart <= start && start < slot.displayEnd) slot.table[vobu] = NavLBNOf(current_);
    }
}

void NavSyncTracker::FindReferencePictures() {
    for (ReferenceSlot& slot : refs_) slot.unit = -1;
    if (!lookahead_ || lookahead_->Done()) return;
    // Works on a copy, so scanning ahead leaves the look-ahead where it is.
    AUList::Iterator unit = lookahead_->Current().AUCursor().Iterator();
    uint32_t found = 0;
    bool armed = false;
    for (; !unit.AtEnd() && found < kSyncReferencePictures; ++unit) {
        if (unit->PictureType() == kSyncBPicture) continue;
        // A frame picture is a reference by itself, while two field pictures make one, named by
        // the second field so that its end covers both. Fields 0 and 1, a B picture 2 and a frame
        // 3 give references 1 and 3.
        if (unit->PictureStructure() == kSyncFramePicture) {
            armed = false;
            refs_[found++].unit = unit.Index();
        } else if (!armed) {
            armed = true;
        } else {
            armed = false;
            refs_[found++].unit = unit.Index();
        }
    }
}

void NavSyncTracker::FlushReferenceEnds() {
    if (current_ != nullptr) {
        const int64_t nav = NavLBNOf(current_);
        for (ReferenceSlot& slot : refs_) {
            // Slots with no reference found, or no pack seen for it, leave no table entry, and the
            // address then reads as 0.
            if (slot.unit == -1 || slot.end == -1) continue;
            if (slot.end < nav) ThrowReferenceError();
            slot.table[current_] = slot.end;
        }
    }
    for (ReferenceSlot& slot : refs_) {
        slot.unit = -1;
        slot.end = -1;
    }
}

uint32_t NavSyncTracker::ReferenceEndAddress(uint32_t n) const {
    if (n >= kSyncReferencePictures || refs_[n].result == -1) return 0;
    return uint32_t(refs_[n].result - navLbn_);
}

uint16_t NavSyncTracker::AudioSyncAddress(uint32_t n) const {
    if (n >= kSyncAudioStreams || audio_[n].result == -1) return 0;
    const int64_t r = audio_[n].result;
    if (r >= navLbn_) return uint16_t(r - navLbn_);
    // The distance back carries the top bit: NAV pack at 1000 and audio pack at 990 give 0x800A,
    // while an audio pack at 1012 gives plain 12.
    return uint16_t(uint16_t(navLbn_ - r) | kAudioBehindBit);
}

uint32_t NavSyncTracker::SubpictureSyncAddress(uint32_t n) const {
    if (n >= kSyncSubpictureStreams || spu_[n].present == 0) return 0;
    const int64_t r = spu_[n].result;
    // A present stream also reports no sync when the VOBU has no first reference end.
    if (r == -1 || refs_[0].result == -1) return kSubpictureNoSync;
    if (r >= navLbn_) return uint32_t(r - navLbn_);
    return uint32_t(navLbn_ - r) | kSubpictureBehindBit;
}

// ---- NavSyncObserver

void NavSyncObserver::OnPack(ProgramStreamPackIterator& writer, uint32_t writerLbn) {
    if (writer.Done()) return;
    CVNode* vob = writer.Current().List().Owner();
    if (vob == nullptr) return;
    // The index is the VOB's own, not the block's, so each interleaved VOB is reset at its own
    // first pack. The reset has to precede OnNavPack, which starts a new look-ahead only when
    // there is none.
    if (writer.CurrentVOB().PackIndex() == 0) vob->Tracker().Reset();
    vob->Tracker().OnNavPack(writer, writerLbn);
}

// ---- SectorMarkPlanner

void SectorMarkPlanner::Reset() {
    packsLeft_ = 0;
    marksLeft_ = 0;
    ratio_ = 0.0;
}

bool SectorMarkPlanner::NextPack(PackCursor& pack) {
    if (pack.AtEnd()) return false;
    if (pack.List().Key().kind == kStreamNAV) {
        const ProgramStreamEntry* vobu = pack.Entry();
        packsLeft_ = vobu != nullptr && vobu->PackCount > 0 ? vobu->PackCount - 1 : 0;
        marksLeft_ = 0;
        ratio_ = 0.0;
        if (vobu != nullptr && vobu->IsCSSEnabled() && packsLeft_ > 0) {
            // A VOBU of 0.5 s allows 75 marks. With 200 packs, 199 follow the NAV pack and half of
            // them is 99, so 75 stands and the ratio is about 0.377.
            const double perDuration =
                std::trunc(double(vobu->PlayTime) / double(kTicksPerSecond) * kMarksPerSecond);
            const double marks =
                std::clamp(perDuration, 0.0, double(std::min(packsLeft_ / 2, kMaxMarksPerVOBU)));
            marksLeft_ = uint32_t(marks);
            ratio_ = double(marksLeft_) / double(packsLeft_);
        }
        return false;
    }
    // Counted down first, so packsLeft_ is the number of packs after this one. With 4 data packs
    // and 2 marks the ratio is 0.5: the first is marked (1.5 < 2), the second not (1.0 < 1 fails),
    // the third is (0.5 < 1), and the fourth finds no marks left.
    if (packsLeft_ > 0) --packsLeft_;
    if (marksLeft_ == 0) return false;
    if (marksLeft_ == packsLeft_ + 1 || double(packsLeft_) * ratio_ < double(marksLeft_)) {
        --marksLeft_;
        return true;
    }
    return false;
}
