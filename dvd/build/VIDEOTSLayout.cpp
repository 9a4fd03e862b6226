// The VIDEO_TS layout: entry positions, paddings, file names and the three placements.
#include "dvd/build/VIDEOTSLayout.h"

#include <algorithm>
#include <initializer_list>

#include "dvd/build/BuildErrors.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/VideoTSFileNames.h"

namespace {

// Works out the sectors of the manager and the title sets, and from them the places and names of
// their files. Compute picks a padding policy, then one of three placements: one after another,
// into the gaps around kept sets, or across two layers. An entry stores only start_, the sector of
// its title VOBs; its other positions are derived from the sizes and the policy's pads, so sizes
// must be known before Compute. Placements that cannot work throw EditDisc errors, possibly after
// some entries have already been moved.
[[noreturn]] void ThrowNotReady() {
    ThrowDVDErrMsg(-1, "VIDEOTSLayout not ready.");
}

// The smallest step strictly above x, less x; 0 when none is.
uint32_t GrowthRoom(uint32_t x, std::initializer_list<uint32_t> steps) {
    // The steps must be listed in ascending order, since the first one above x wins. With 16, 32,
    // 64, a size of 20 gives 12, a size of exactly 16 gives 16, and 64 or more gives 0.
    for (uint32_t step : steps)
        if (step > x) return step - x;
    return 0;
}

uint32_t IFORoom(uint32_t ifo) {
    return GrowthRoom(ifo, {16, 32, 64});
}

// A free run of sectors.
struct Gap {
    uint32_t start;
    uint32_t length;
};

// The smallest gap strictly longer than the extent (gaps of equal length in the order given); null
// when none is.
Gap* FindGap(std::vector<Gap>& gaps, uint32_t extent) {
    // Sorting is repeated on each call because PlaceInGaps shortens a gap after every placement.
    // The returned pointer refers to the gap's position after this sort, so it must be used before
    // the next call.
    std::stable_sort(gaps.begin(), gaps.end(),
                     [](const Gap& a, const Gap& b) { return a.length < b.length; });
    for (Gap& gap : gaps)
        if (gap.length > extent) return &gap;
    return nullptr;
}

// Entries by outer start, stable for equal starts.
void SortByOuterStart(std::vector<VIDEOTSLayout::VTS*>& entries) {
    // GetOuterStart throws errMustDefragmentThisDisc when start_ leaves too little room for what
    // lies in front of it, so the sort itself can throw.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const VIDEOTSLayout::VTS* a, const VIDEOTSLayout::VTS* b) {
                         return a->GetOuterStart() < b->GetOuterStart();
                     });
}

// Entries by extent, largest first, stable for equal extents.
void SortByExtentDown(std::vector<VIDEOTSLayout::VTS*>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const VIDEOTSLayout::VTS* a, const VIDEOTSLayout::VTS* b) {
                         return a->GetExtent() > b->GetExtent();
                     });
}

// Numbers the title sets 1, 2, ... in disc order; an entry overlapping the one before (or the manager)
// or ending beyond the capacity throws errCannotEditThisDisc.
void NumberInDiscOrder(std::vector<VIDEOTSLayout::VTS*>& used, uint32_t managerEnd, uint32_t end) {
    SortByOuterStart(used);
    // Starting from the manager's end puts the first title set under the same overlap test as the
    // later ones.
    uint64_t previousEnd = managerEnd;
    int32_t number = 0;
    for (VIDEOTSLayout::VTS* entry : used) {
        const uint64_t outer = entry->GetOuterStart();
        const uint64_t entryEnd = outer + entry->GetExtent();
        if (outer < previousEnd || entryEnd > end) throw EditDisc::errCannotEditThisDisc();
        entry->SetNumber(++number);
        previousEnd = entryEnd;
    }
}

// The free runs between the manager's end and the capacity end around the entries in `used` (sorted by
// outer start here), a run across `split` cut in two there (0: no cut). An entry starting before the
// end of the one before, or a last end beyond the capacity, throws Error.
template <class Error>
std::vector<Gap> FreeGaps(std::vector<VIDEOTSLayout::VTS*>& used, uint64_t current, uint64_t end,
                          uint64_t split) {
    std::vector<Gap> gaps;
    const auto addGap = [&](uint64_t from, uint64_t to) {
        // A run from 100 to 500 with a split at 300 becomes 100 to 300 and 300 to 500, so nothing
        // placed in a gap can cross the split.
        if (from < split && split < to) {
            gaps.push_back({static_cast<uint32_t>(from), static_cast<uint32_t>(split - from)});
            from = split;
        }
        if (from < to) gaps.push_back({static_cast<uint32_t>(from), static_cast<uint32_t>(to - from)});
    };
    SortByOuterStart(used);
    for (VIDEOTSLayout::VTS* entry : used) {
        const uint64_t outer = entry->GetOuterStart();
        // `current` is the end of the entry before, or of the manager at first, so this catches
        // kept entries that overlap.
        if (outer < current) throw Error();
        addGap(current, outer);
        current = outer + entry->GetExtent();
    }
    if (current > end) throw Error();
    addGap(current, end);
    return gaps;
}

// Places each entry, in order, at the start of the smallest gap strictly longer than its extent and
// adds it to `used`; an entry that finds none throws Error.
template <class Error>
void PlaceInGaps(std::vector<Gap>& gaps, const std::vector<VIDEOTSLayout::VTS*>& entries, std::size_t from,
                 std::vector<VIDEOTSLayout::VTS*>& used) {
    for (std::size_t i = from; i < entries.size(); ++i) {
        VIDEOTSLayout::VTS* entry = entries[i];
        const uint32_t extent = entry->GetExtent();
        Gap* gap = FindGap(gaps, extent);
        if (!gap) throw Error();
        entry->PlaceAt(gap->start);
        // The rest of the gap stays available to later entries. FindGap returns only longer gaps,
        // so at least one sector remains and the subtraction cannot wrap.
        gap->start += extent;
        gap->length -= extent;
        used.push_back(entry);
    }
}

} // namespace

std::unique_ptr<TitleSetPadding> ClassicTitleSetPadding::Clone() const {
    return std::make_unique<ClassicTitleSetPadding>();
}

uint32_t ClassicTitleSetPadding::LeadingPad(uint32_t, uint32_t, uint32_t, bool) const {
    return 0;
}

uint32_t ClassicTitleSetPadding::TrailingPad(uint32_t, uint32_t, uint32_t, bool) const {
    return 16;
}

std::unique_ptr<TitleSetPadding> EditDiscTitleSetPadding::Clone() const {
    return std::make_unique<EditDiscTitleSetPadding>();
}

uint32_t EditDiscTitleSetPadding::LeadingPad(uint32_t ifo, uint32_t menu, uint32_t, bool) const {
    // An IFO of 20 and a menu of 100 sectors reserve 12 + 8092 = 8104. A set without a menu still
    // gets 16 sectors for one.
    return IFORoom(ifo) + GrowthRoom(menu, {16, 8192, 16384, 32767, 65536});
}

uint32_t EditDiscTitleSetPadding::TrailingPad(uint32_t ifo, uint32_t menu, uint32_t title, bool) const {
    const uint64_t content = uint64_t(menu) + title;
    // The pad is the larger of the IFO's growth room and the content size capped at 16: an IFO of
    // 20 with 100 sectors of content gives max(16, 12) = 16, while an IFO of 33 gives 31.
    return std::max(static_cast<uint32_t>(std::min<uint64_t>(content, 16)), IFORoom(ifo));
}

int32_t VIDEOTSLayout::VTS::GetNumber() const {
    if (number_ == kUnassigned) ThrowNotReady();
    return number_;
}

void VIDEOTSLayout::VTS::SetDiscNumberFromFileName(const std::string& fileName) {
    VIDEOTSFileName parts;
    // A name that does not parse leaves the disc number as it was.
    if (ParseVIDEOTSFileName(fileName, parts)) discNumber_ = parts.titleSet;
}

void VIDEOTSLayout::VTS::AddMenuCellOffset(uint32_t offset) {
    // Only an offset not seen before clears the cached boundaries; a duplicate changes nothing.
    if (menuCells_.insert(offset).second) boundariesValid_ = false;
}

void VIDEOTSLayout::VTS::AddTitleCellOffset(uint32_t offset) {
    if (titleCells_.insert(offset).second) boundariesValid_ = false;
}

uint32_t VIDEOTSLayout::VTS::GetLeadingPad() const {
    // Pads are 0 for an entry without a layout, and before Compute has chosen the policy.
    const TitleSetPadding* policy = layout_ ? layout_->policy_.get() : nullptr;
    return policy ? policy->LeadingPad(ifoSize_, menuVOBSize_, titleVOBSize_, IsKept()) : 0;
}

uint32_t VIDEOTSLayout::VTS::GetTrailingPad() const {
    const TitleSetPadding* policy = layout_ ? layout_->policy_.get() : nullptr;
    return policy ? policy->TrailingPad(ifoSize_, menuVOBSize_, titleVOBSize_, IsKept()) : 0;
}

uint32_t VIDEOTSLayout::VTS::GetOuterStart() const {
    const uint64_t before = uint64_t(menuVOBSize_) + ifoSize_ + GetLeadingPad();
    // The test keeps the unsigned subtraction below from wrapping when the parts in front of the
    // title VOBs would begin before sector 0.
    if (start_ < before) throw EditDisc::errMustDefragmentThisDisc();
    return static_cast<uint32_t>(start_ - before);
}

uint32_t VIDEOTSLayout::VTS::GetIFOSector() const {
    const uint64_t before = uint64_t(menuVOBSize_) + ifoSize_;
    if (start_ < before) throw EditDisc::errMustDefragmentThisDisc();
    return static_cast<uint32_t>(start_ - before);
}

uint32_t VIDEOTSLayout::VTS::GetMenuVOBSector() const {
    if (start_ < menuVOBSize_) throw EditDisc::errMustDefragmentThisDisc();
    return start_ - menuVOBSize_;
}

uint32_t VIDEOTSLayout::VTS::GetBUPSector() const {
    return start_ + titleVOBSize_ + GetTrailingPad();
}

uint32_t VIDEOTSLayout::VTS::GetExtent() const {
    // Without this an empty entry would still take up its pads; with it, the next entry starts at
    // the same sector.
    if (uint64_t(ifoSize_) + menuVOBSize_ + titleVOBSize_ == 0) return 0;
    // The IFO counts twice because the BUP at the end has the same size. Under the classic policy
    // an IFO of 20, a menu of 100 and titles of 500 make 0 + 40 + 100 + 500 + 16 = 656; with
    // start_ at 1000 the entry begins at 880 and its BUP at 1516.
    return GetLeadingPad() + 2 * ifoSize_ + menuVOBSize_ + titleVOBSize_ + GetTrailingPad();
}

uint32_t VIDEOTSLayout::VTS::GetPieceSize(int piece) const {
    if (piece == 0) return menuVOBSize_;
    if (piece < 0) return 0;
    // Piece 0 is the menu VOB and pieces from 1 up cut the title VOBs. Titles of kPieceSectors + 5
    // sectors give a full piece 1, a piece 2 of 5 and 0 for any later one.
    const uint64_t before = uint64_t(piece - 1) * kPieceSectors;
    if (before >= titleVOBSize_) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(titleVOBSize_ - before, kPieceSectors));
}

uint32_t VIDEOTSLayout::VTS::GetPieceStart(int piece) const {
    // A start_ of 0 stands for an entry that has not been placed.
    if (start_ == 0) ThrowNotReady();
    if (piece == 0) return GetMenuVOBSector();
    uint32_t sector = start_;
    for (int k = 1; k < piece; ++k) sector += GetPieceSize(k);
    return sector;
}

const std::vector<uint32_t>& VIDEOTSLayout::VTS::GetBoundaries() {
    if (boundariesValid_) return boundaries_;
    const uint64_t extent = GetExtent();
    const uint64_t p1 = GetLeadingPad();
    const uint64_t menu = p1 + ifoSize_;
    const uint64_t title = menu + menuVOBSize_;
    // Offsets count from the entry's outer start. The set sorts them and merges equal ones, and
    // ComputeDualLayer's binary search needs that order. With an IFO of 20, a menu of 100, titles
    // of 500 and classic pads, the result is 20, 120, 620, 636 plus the cell offsets.
    std::set<uint64_t> offsets = {p1, menu, title, title + titleVOBSize_,
                                  title + titleVOBSize_ + GetTrailingPad()};
    for (uint32_t cell : menuCells_) offsets.insert(menu + cell);
    for (uint32_t cell : titleCells_) offsets.insert(title + cell);
    boundaries_.clear();
    // The two ends are left out because a break there would not divide the entry.
    for (uint64_t offset : offsets)
        if (offset != 0 && offset != extent) boundaries_.push_back(static_cast<uint32_t>(offset));
    boundariesValid_ = true;
    return boundaries_;
}

std::string VIDEOTSLayout::VTS::GetIFOName() const {
    return MakeVIDEOTSFileName(GetNumber(), 0, "IFO");
}

std::string VIDEOTSLayout::VTS::GetBUPName() const {
    return MakeVIDEOTSFileName(GetNumber(), 0, "BUP");
}

std::string VIDEOTSLayout::VTS::GetVOBName(int piece) const {
    return MakeVIDEOTSFileName(GetNumber(), piece, "VOB");
}

std::string VIDEOTSLayout::VTS::GetDiscVOBName(int piece) const {
    // This name uses the number the set has on the existing disc, which can differ from the one
    // Compute assigns; without a disc number the result is empty.
    if (discNumber_ == kUnassigned) return std::string();
    return MakeVIDEOTSFileName(discNumber_, piece, "VOB");
}

void VIDEOTSLayout::VTS::PlaceAt(uint32_t outer) {
    // This is the inverse of GetOuterStart. The pad is read at this moment, so the policy and the
    // sizes must be settled before the call.
    SetStart(outer + GetLeadingPad() + ifoSize_ + menuVOBSize_);
}

VIDEOTSLayout::VIDEOTSLayout() : manager_(this, std::string(), 0) {}

VIDEOTSLayout::~VIDEOTSLayout() = default;

VIDEOTSLayout::VTS& VIDEOTSLayout::GetOrCreate(const std::string& name) {
    // An existing entry is returned unchanged; a new one gets the layout pointer through which it
    // reaches the padding policy.
    return entries_.try_emplace(name, this, name).first->second;
}

VIDEOTSLayout::VTS& VIDEOTSLayout::Get(const std::string& name) {
    const auto it = entries_.find(name);
    if (it == entries_.end()) ThrowDVDErrMsg(-1, "VIDEOTSLayout::VTS not found.");
    return it->second;
}

VIDEOTSLayout::VTS& VIDEOTSLayout::GetByNumber(int32_t number) {
    if (number == 0) return manager_;
    for (auto& [name, entry] : entries_)
        if (entry.HasNumber() && entry.GetNumber() == number) return entry;
    ThrowDVDErrMsg(-1, "VIDEOTSLayout::VTS not found.");
}

void VIDEOTSLayout::NumberFromVolume(const CVolumeNode& volume) {
    int32_t number = 0;
    // These numbers follow the volume's order of title sets; a later Compute assigns its own over
    // them.
    for (const CVTSNode& titleSet : volume.TitleSets()) GetOrCreate(titleSet.Name()).SetNumber(++number);
}

void VIDEOTSLayout::RecordExistingFile(const std::string& fileName, uint32_t firstSector) {
    VIDEOTSFileName parts;
    // Only piece 1 of the title VOBs matters, since its first sector is exactly what start_ means.
    // Other files are ignored, and so is a piece whose title set matches no entry's disc number.
    if (!ParseVIDEOTSFileName(fileName, parts) || parts.extension != "VOB" || parts.piece != 1) return;
    for (auto& [name, entry] : entries_)
        if (entry.GetDiscNumber() == parts.titleSet) {
            entry.SetStart(firstSector);
            return;
        }
}

void VIDEOTSLayout::Compute(uint32_t firstSector, uint32_t capacityEnd, bool editOnDisc,
                            uint32_t layerBreak) {
    bool anyKept = false;
    for (const auto& [name, entry] : entries_) anyKept = anyKept || entry.IsKept();
    if (anyKept && !editOnDisc) throw EditDisc::errInconsistantDisc();
    // The policy has to be in place before any placement runs, because GetExtent and PlaceAt both
    // read the pads from it.
    if (editOnDisc)
        policy_ = std::make_unique<EditDiscTitleSetPadding>();
    else
        policy_ = std::make_unique<ClassicTitleSetPadding>();
    // The break must lie strictly inside the usable range, so a layerBreak of 0 selects a
    // single-layer placement.
    if (firstSector < layerBreak && layerBreak < capacityEnd) {
        freePlacement_ = 1;
        ComputeDualLayer(firstSector, capacityEnd, layerBreak);
        return;
    }
    freePlacement_ = editOnDisc ? 0 : 1;
    // Editing on disc with no kept title set uses the plain placement too, but with the
    // edit-on-disc pads.
    if (anyKept)
        ComputeEditOnDisc(firstSector, capacityEnd);
    else
        ComputeFresh(firstSector);
}

void VIDEOTSLayout::ComputeFresh(uint32_t first) {
    manager_.SetNumber(0);
    manager_.PlaceAt(first);
    uint32_t position = first + manager_.GetExtent();
    int32_t number = 0;
    for (auto& [name, entry] : entries_) {
        entry.SetNumber(++number);
        // Entries follow each other without gaps: a manager of 100 sectors at 300 puts the first
        // title set at 400.
        entry.PlaceAt(position);
        position += entry.GetExtent();
    }
}

void VIDEOTSLayout::ComputeEditOnDisc(uint32_t first, uint32_t end) {
    manager_.SetNumber(0);
    manager_.PlaceAt(first);
    const uint32_t managerEnd = first + manager_.GetExtent();
    std::vector<VTS*> used;
    std::vector<VTS*> toPlace;
    for (auto& [name, entry] : entries_) (entry.IsKept() ? used : toPlace).push_back(&entry);
    // Placing the largest first gives big title sets their choice of gaps before smaller ones use
    // them up.
    SortByExtentDown(toPlace);
    // Kept entries stay where they are and only bound the gaps; the split of 0 means no layer
    // break to respect.
    std::vector<Gap> gaps = FreeGaps<EditDisc::errMustDefragmentThisDisc>(used, managerEnd, end, 0);
    PlaceInGaps<EditDisc::errMustDefragmentThisDisc>(gaps, toPlace, 0, used);
    // Numbering comes last because numbers follow disc position, which mixes kept and newly placed
    // sets.
    NumberInDiscOrder(used, managerEnd, end);
}

void VIDEOTSLayout::ComputeDualLayer(uint32_t first, uint32_t end, uint32_t layerBreak) {
    manager_.SetNumber(0);
    manager_.PlaceAt(first);
    const uint64_t managerEnd = uint64_t(first) + manager_.GetExtent();
    // This also establishes that position starts at or below layerBreak, so the unsigned
    // differences further down cannot wrap.
    if (managerEnd > layerBreak) throw EditDisc::errVMGDoesNotFitOnLayer1();
    std::vector<VTS*> toPlace;
    for (auto& [name, entry] : entries_) {
        if (entry.IsKept()) throw EditDisc::errNoDualLayerEOD();
        // Clearing the offset from an earlier Compute leaves at most one entry with a break, the
        // one FindLayerBreak looks for.
        entry.layerBreak_ = 0;
        toPlace.push_back(&entry);
    }
    SortByExtentDown(toPlace);

    std::vector<VTS*> used;
    uint64_t position = managerEnd;
    std::size_t next = 0;
    // The first layer fills in order of size and stops at the first entry that does not fit. That
    // entry becomes the one divided by the break, even if a smaller one would still fit whole.
    for (; next < toPlace.size() && layerBreak - position >= toPlace[next]->GetExtent(); ++next) {
        toPlace[next]->PlaceAt(static_cast<uint32_t>(position));
        position += toPlace[next]->GetExtent();
        used.push_back(toPlace[next]);
    }
    if (next < toPlace.size()) {
        VTS& straddler = *toPlace[next++];
        const uint64_t room = layerBreak - position;
        const std::vector<uint32_t>& boundaries = straddler.GetBoundaries();
        // The search finds the last boundary that still fits in the room left. With boundaries 20,
        // 120, 620, 636 and room for 300, `above` points at 620 and the boundary used is 120.
        const auto above = std::upper_bound(boundaries.begin(), boundaries.end(), room);
        if (above == boundaries.begin()) throw EditDisc::errMustSetLayerBreak();
        const uint32_t boundary = *(above - 1);
        // The part after the boundary must fit on the second layer: an extent of 656 divided at
        // 120 needs 536 sectors between the break and the end.
        if (straddler.GetExtent() - boundary > end - layerBreak) throw EditDisc::errMustSetLayerBreak();
        // Counting back from the break puts the boundary exactly on it; any room left over before
        // the entry becomes a gap for the smaller sets.
        straddler.PlaceAt(layerBreak - boundary);
        straddler.layerBreak_ = boundary;
        used.push_back(&straddler);
    }

    if (next < toPlace.size()) {
        // Passing layerBreak as the split keeps the remaining sets whole on one layer or the
        // other.
        std::vector<Gap> gaps = FreeGaps<EditDisc::errMustSetLayerBreak>(used, managerEnd, end, layerBreak);
        PlaceInGaps<EditDisc::errMustSetLayerBreak>(gaps, toPlace, next, used);
    }
    NumberInDiscOrder(used, static_cast<uint32_t>(managerEnd), end);
}

void VIDEOTSLayout::FindLayerBreak(std::string& fileName, uint32_t& offset) {
    fileName.clear();
    for (auto& [name, entry] : entries_) {
        // An offset of 0 means no break here, which is unambiguous because GetBoundaries never
        // yields 0.
        if (entry.GetLayerBreakOffset() == 0) continue;
        const uint64_t sector = uint64_t(entry.GetOuterStart()) + entry.GetLayerBreakOffset();
        for (int piece = 0; piece < kPieces; ++piece) {
            const uint32_t size = entry.GetPieceSize(piece);
            if (size == 0) continue;
            const uint64_t start = entry.GetPieceStart(piece);
            // The range excludes its end, so a break where the titles begin is reported as piece 1
            // at offset 0 and not as the end of the menu VOB. A break outside the VOBs, such as at
            // the BUP, matches no piece; fileName then stays empty and offset keeps the caller's
            // value.
            if (sector >= start && sector < start + size) {
                fileName = entry.GetVOBName(piece);
                offset = static_cast<uint32_t>(sector - start);
                return;
            }
        }
    }
}
