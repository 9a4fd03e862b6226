// Pack lists of one stream: appending and taking back packs, registering lists,
// the pack, segment and pack-segment cursors and the pack dumps.
#include "dvd/build/PackList.h"

#include <ostream>
#include <stdexcept>

#include "dvd/build/VobNodes.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Appends a value to a run-length list: one more repeat of an equal last value,
// else a new run.
template <class T> void AppendToRuns(std::vector<std::pair<int32_t, T>>& runs, T value) {
    // Equal neighbours share a run: 2016, 2016, 1500 is kept as (2, 2016), (1, 1500). VOBU entries
    // are compared by pointer, and only with the last run, so a value that returns later opens a
    // new run.
    if (!runs.empty() && runs.back().second == value)
        ++runs.back().first;
    else
        runs.emplace_back(1, value);
}

// Takes one repeat off the last run (dropping an emptied run) and answers its
// value.
template <class T> T RemoveFromRuns(std::vector<std::pair<int32_t, T>>& runs) {
    // The list must not be empty, which RemoveLastPack checks first. The value is copied out
    // before the run can be popped.
    T value = runs.back().second;
    if (--runs.back().first <= 0) runs.pop_back();
    return value;
}

// Over the runs (2, a), (1, b) the position goes {0,0}, {0,1}, {1,0}, {2,0}. The last of these is
// the past-the-end form that PackList::End builds, and it stays put on further steps.
template <class T>
void StepRunForward(const std::vector<std::pair<int32_t, T>>& runs, PackList::RunPosition& at) {
    if (at.run >= runs.size()) return;
    if (++at.index >= runs[at.run].first) {
        ++at.run;
        at.index = 0;
    }
}

template <class T>
void StepRunBack(const std::vector<std::pair<int32_t, T>>& runs, PackList::RunPosition& at) {
    if (at.index > 0) {
        --at.index;
    } else if (at.run > 0) {
        // Lands on the last repeat of the run before, so from {2,0} over (2, a), (1, b) it gives
        // {1,0}, then {0,1}. This relies on no run having zero repeats.
        --at.run;
        at.index = runs[at.run].first - 1;
    }
}

} // namespace

// --- PackList
// --------------------------------------------------------------------------------------------

PackList::PackList(const AUList& auList, CVNode* owner, std::unique_ptr<ChunkPlan> prototype)
    : auList_(&auList), owner_(owner), prototype_(std::move(prototype)) {
    if (!prototype_) ThrowKVErr(1);
}

PackList::PackList(const PackList& other)
    : scrs_(other.scrs_), streamNumber_(other.streamNumber_), auList_(other.auList_), owner_(other.owner_),
      packCount_(other.packCount_), auByteRuns_(other.auByteRuns_), entryRuns_(other.entryRuns_),
      prototype_(other.prototype_->Clone()) {
    // Leaving a constructor by exception means that no caller ever holds a copy with packs in it.
    if (packCount_ != 0) ThrowDVDErrMsg(-1, "You just copied a PackList... did you mean to?");
}

PackList::~PackList() = default;

// Both run lists gain one repeat per pack, so the repeats of each add up to packCount_. The SCR
// list is not grown here: ResizeSCRs must cover the pack before SetSCR or SCR is called for it.
void PackList::AppendPack(int32_t auBytes, ProgramStreamEntry* entry) {
    AppendToRuns(auByteRuns_, auBytes);
    AppendToRuns(entryRuns_, entry);
    ++packCount_;
}

std::pair<int32_t, ProgramStreamEntry*> PackList::RemoveLastPack() {
    if (packCount_ == 0 || auByteRuns_.empty() || entryRuns_.empty()) return {0, nullptr};
    --packCount_;
    // Only the run lists and the count shrink. The SCR list keeps its length and may be longer
    // than the pack count afterwards.
    const int32_t bytes = RemoveFromRuns(auByteRuns_);
    ProgramStreamEntry* entry = RemoveFromRuns(entryRuns_);
    return {bytes, entry};
}

void PackList::ResizeSCRs(uint32_t n) {
    if (n > scrs_.size()) scrs_.resize(n, 0);
}

PackCursor PackList::Begin() {
    return PackCursor(*this, 0, AUByteCursor(auList_->Begin()), {}, {});
}

PackCursor PackList::End() {
    // The access-unit cursor is set to the end of the unit list, not derived from the packs. Prev
    // from here therefore reaches the last pack's first byte only when the packs consume the whole
    // list.
    return PackCursor(*this, uint32_t(packCount_), AUByteCursor(auList_->End()),
                      RunPosition{uint32_t(auByteRuns_.size()), 0},
                      RunPosition{uint32_t(entryRuns_.size()), 0});
}

KeyIndexPair PackList::Key() const {
    return KeyIndexPair{auList_->StreamType(), uint32_t(streamNumber_)};
}

PackList& PackList::AddList(std::map<KeyIndexPair, std::shared_ptr<PackList>>& map,
                            std::unique_ptr<PackList> list) {
    if (!list) ThrowKVErr(1);
    const KeyIndexPair key = list->Key();
    auto found = map.find(key);
    // The copy constructor throws for a list with packs, so a list has to be registered before
    // packs are appended. When the key is already present no copy is made, and whatever the passed
    // list held is dropped.
    if (found == map.end()) found = map.emplace(key, std::make_shared<PackList>(*list)).first;
    list.reset();
    // Callers must go on with this stored list, since the one they passed in is gone.
    return *found->second;
}

// --- PackCursor
// ------------------------------------------------------------------------------------------

PackCursor::PackCursor(PackList& list, uint32_t index, AUByteCursor au, PackList::RunPosition byteRun,
                       PackList::RunPosition entryRun)
    : list_(&list), index_(index), au_(std::move(au)), byteRun_(byteRun), entryRun_(entryRun),
      plan_(list.Prototype().Clone()) {}

// Each cursor owns its plan, so moving one leaves the other's segments alone. planned_ is carried
// over too, which requires Clone to copy the planned segments and not just the settings.
PackCursor::PackCursor(const PackCursor& other)
    : list_(other.list_), index_(other.index_), au_(other.au_), byteRun_(other.byteRun_),
      entryRun_(other.entryRun_), plan_(other.plan_->Clone()), planned_(other.planned_) {}

PackCursor& PackCursor::operator=(const PackCursor& other) {
    if (this == &other) return *this;
    list_ = other.list_;
    index_ = other.index_;
    au_ = other.au_;
    byteRun_ = other.byteRun_;
    entryRun_ = other.entryRun_;
    plan_ = other.plan_->Clone();
    planned_ = other.planned_;
    return *this;
}

PackCursor::~PackCursor() = default;

void PackCursor::Next() {
    if (AtEnd()) return;
    // Read before the run positions move, because the unit cursor has to advance by the bytes of
    // the pack being left.
    const int32_t bytes = AUBytes();
    ++index_;
    au_.Advance(bytes);
    StepRunForward(list_->AUByteRuns(), byteRun_);
    StepRunForward(list_->EntryRuns(), entryRun_);
    planned_ = false;
}

void PackCursor::Prev() {
    if (index_ == 0) return;
    --index_;
    StepRunBack(list_->AUByteRuns(), byteRun_);
    StepRunBack(list_->EntryRuns(), entryRun_);
    // Here the run position moves first, so AUBytes() is already that of the pack being entered.
    // With packs of 2016 and 1500 bytes, going back from the end retreats by 1500, then by 2016.
    au_.Retreat(AUBytes());
    planned_ = false;
}

void PackCursor::EnsurePlanned() {
    if (planned_) return;
    // The plan object is reused from pack to pack, so at the end it has to be cleared of the
    // segments of the last pack planned.
    if (AtEnd())
        plan_->Reset();
    else
        plan_->Plan(Entry(), au_, AUBytes());
    planned_ = true;
}

// The reference is to the cursor's own plan, whose contents are replaced when another pack is
// planned after a move.
const ChunkPlan& PackCursor::Plan() {
    EnsurePlanned();
    return *plan_;
}

ProgramStreamEntry* PackCursor::Entry() const {
    const auto& runs = list_->EntryRuns();
    return entryRun_.run < runs.size() ? runs[entryRun_.run].second : nullptr;
}

int32_t PackCursor::AUBytes() const {
    const auto& runs = list_->AUByteRuns();
    return byteRun_.run < runs.size() ? runs[byteRun_.run].second : 0;
}

void PackCursor::SetSCR(int64_t scr) {
    // With a base time of 27,000,000 an SCR of 27,500,000 is stored as 500,000, and SCR() adds the
    // base back.
    list_->SCRs().at(index_) = scr - list_->BaseTime();
}

int64_t PackCursor::SCR() const {
    return list_->SCRs().at(index_) + list_->BaseTime();
}

SegmentCursor PackCursor::FirstSegment() {
    EnsurePlanned();
    return SegmentCursor(*this, 0, au_);
}

SegmentCursor PackCursor::EndSegment() {
    EnsurePlanned();
    AUByteCursor end = au_;
    // Matches the position reached by calling Next from the first segment, provided the plan's
    // data segments add up to the recorded byte count.
    end.Advance(AUBytes());
    return SegmentCursor(*this, uint32_t(plan_->segments.size()), end);
}

void PackCursor::DumpPack(std::ostream& out) {
    // Fetched before anything is written, so a missing SCR throws without leaving half a line in
    // the output.
    const int64_t scr = SCR();
    const ChunkPlan& plan = Plan();
    PrintStreamKey(out, list_->Key());
    const ProgramStreamEntry* entry = Entry();
    out << " PACK " << index_ << "; VOBU Start = " << (entry != nullptr ? entry->StartTime : 0)
        << "; SCR = " << scr;
    // Dividing by 300 turns 27 MHz ticks into the 90 kHz units of MPEG time stamps, so 27,000,000
    // prints as 90,000. The SCR is printed undivided.
    if (plan.hasPTS) out << "; PTS = " << plan.pts / 300;
    if (plan.hasDTS) out << "; DTS = " << plan.GetDTS() / 300;
    out << "\n";
    for (SegmentCursor segment = FirstSegment(); !segment.AtEnd(); segment.Next()) {
        out << "   ";
        segment.DumpSegment(out, segment.Index());
        out << "\n";
    }
}

uint32_t PackCursor::CurrentUnitNumber() const {
    // At byte 0 of unit 7 the answer is 7; at byte 100 of unit 7 it is 8. No check is made that
    // the unit really starts in this pack, which UnitCount() tells.
    return au_.Iterator().Index() + (au_.Offset() > 0 ? 1u : 0u);
}

int32_t PackCursor::UnitCount() {
    return Plan().auStarts;
}

int32_t PackCursor::FirstUnitOffset() {
    const ChunkPlan& plan = Plan();
    AUByteCursor at = au_;
    int32_t before = 0;
    for (const ChunkSegment& segment : plan.segments) {
        if (segment.kind == kChunkAUData) {
            // Only the first byte of each data run is tested. With 24 bytes of headers, a 300-byte
            // tail of an old unit and then a run opening a new unit, the answer is 324.
            if (!at.Iterator().AtEnd() && at.Offset() == 0) return before;
            at.Advance(segment.bytes);
        }
        before += segment.bytes;
    }
    return 0;
}

uint32_t PackCursor::HLIKind() const {
    return au_.Iterator().AtEnd() ? 0 : au_.Iterator()->HLIKind();
}

int64_t PackCursor::HLIPTS() const {
    const AUList::Iterator& at = au_.Iterator();
    // The unit's highlight time is relative to its list, hence the added start time; the duration
    // is a span and needs none.
    return at.AtEnd() ? 0 : at->List()->StartTime() + at->HLIPTS();
}

int64_t PackCursor::HLIDuration() const {
    return au_.Iterator().AtEnd() ? 0 : au_.Iterator()->HLIDuration();
}

// --- SegmentCursor
// ---------------------------------------------------------------------------------------

SegmentCursor::SegmentCursor(PackCursor& pack, uint32_t index, AUByteCursor au)
    : pack_(&pack), index_(index), au_(std::move(au)) {}

uint32_t SegmentCursor::Count() const {
    return uint32_t(pack_->Plan().segments.size());
}

ChunkSegment SegmentCursor::Segment() const {
    const ChunkPlan& plan = pack_->Plan();
    // At the end the default segment has no bytes and is not a data run, so callers can ask for
    // its kind without checking the index first.
    return index_ < plan.segments.size() ? plan.segments[index_] : ChunkSegment{};
}

void SegmentCursor::Next() {
    if (index_ >= Count()) return;
    const ChunkSegment segment = Segment();
    // Only data runs consume access-unit bytes; headers, stuffing and padding leave the unit
    // cursor where it is.
    if (segment.kind == kChunkAUData) au_.Advance(segment.bytes);
    ++index_;
}

void SegmentCursor::Prev() {
    if (index_ == 0) return;
    --index_;
    // Read after the index drops, so that the retreat uses the size of the segment being entered,
    // mirroring Next.
    const ChunkSegment segment = Segment();
    if (segment.kind == kChunkAUData) au_.Retreat(segment.bytes);
}

bool SegmentCursor::EntersBuffer() const {
    switch (Segment().kind) {
    case kChunkPrivateHeader:
    case kChunkAUData:
    case kChunkSequenceEnd:
        return true;
    case kChunkStuffing: {
        const int32_t type = pack_->List().AUs().StreamType();
        return type == kStreamAPCM48 || type == kStreamAPCM441 || type == kStreamRTI;
    }
    default:
        return false;
    }
}

AUList::Iterator SegmentCursor::TimedUnit(bool& own) const {
    const int32_t kind = Segment().kind;
    const AUList::Iterator& at = au_.Iterator();
    // Runs after the data (and a cursor standing past the last unit, which has no
    // times of its own) take the unit before.
    const bool afterData = index_ >= Count() || kind == kChunkSequenceEnd || kind == kChunkPESPadding;
    // With the cursor at unit 6, a data run takes the times of unit 6 and a padding run those of
    // unit 5. At index 0 there is no unit before, so own is forced true and the decrement below
    // cannot leave the list.
    own = !(afterData || at.AtEnd()) || at.Index() == 0;
    AUList::Iterator unit = at;
    if (!own) --unit;
    return unit;
}

int64_t SegmentCursor::DTS() const {
    bool own = false;
    AUList::Iterator unit = TimedUnit(own);
    if (own) return unit.DecodingTime();
    return pack_->List().AUs().StartTime() + unit->DTS();
}

int64_t SegmentCursor::PTS() const {
    bool own = false;
    AUList::Iterator unit = TimedUnit(own);
    // Reached only for an empty unit list, as TimedUnit otherwise steps back from the end. There
    // is no unit to read then, so the iterator's decoding time stands in.
    if (unit.AtEnd()) return unit.DecodingTime();
    return unit.AbsolutePTS();
}

void SegmentCursor::DumpSegment(std::ostream& out, uint32_t index) const {
    const ChunkSegment segment = Segment();
    out << "Chunk #" << index << "; ";
    const AUList::Iterator& unit = au_.Iterator();
    if (segment.kind == kChunkAUData && !unit.AtEnd()) {
        // These times are the unit's own, without the list's start time that DTS() adds. The index
        // argument is only printed and does not choose the segment.
        out << "AU #" << unit.Index() << "; size =  " << segment.bytes << "; PTS = " << int64_t(unit->PTS())
            << "; DTS = " << int64_t(unit->DTS()) << "; Duration = " << int64_t(unit->Duration());
    } else {
        out << ChunkSegmentKindName(segment.kind) << "; size =  " << segment.bytes;
    }
}

// --- PackSegmentCursor
// -----------------------------------------------------------------------------------

PackSegmentCursor::PackSegmentCursor(const PackCursor& pack, bool atEnd)
    : pack_(pack), segment_(atEnd ? pack_.EndSegment() : pack_.FirstSegment()) {}

PackSegmentCursor PackSegmentCursor::AtListEnd(PackList& list) {
    PackCursor last = list.End();
    // Prev does nothing on an empty list, which leaves the cursor at pack 0 with an empty plan.
    last.Prev();
    return PackSegmentCursor(last, true);
}

PackSegmentCursor::PackSegmentCursor(const PackSegmentCursor& other)
    : pack_(other.pack_), segment_(other.segment_) {
    // The copied segment cursor still points at the other object's pack cursor and would dangle
    // once that object is gone. Assignment needs the same step.
    segment_.Rebind(pack_);
}

PackSegmentCursor& PackSegmentCursor::operator=(const PackSegmentCursor& other) {
    if (this == &other) return *this;
    pack_ = other.pack_;
    segment_ = other.segment_;
    segment_.Rebind(pack_);
    return *this;
}

void PackSegmentCursor::Prev() {
    if (segment_.Index() == 0) return;
    segment_.Prev();
    // From segment 1 of pack 3 this goes straight to the last segment of pack 2, so a backward
    // walk does not stop on segment 0 except in pack 0, where it ends.
    if (segment_.Index() == 0 && pack_.Index() > 0) {
        pack_.Prev();
        // Built anew after the pack moved, because the old index and unit cursor belong to the
        // pack just left.
        segment_ = pack_.EndSegment();
        segment_.Prev();
    }
}
