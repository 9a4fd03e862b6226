// The track list of a program chain: lookups by type, grouped insertion, numbering, durations.
#include "dvd/model/TrackArray.h"

#include <algorithm>
#include <set>

#include "dvd/model/PGCEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

constexpr int32_t kTrackListSubpicture = 3;
constexpr int32_t kTrackListWideDecode = 1;
constexpr int32_t kTrackListLetterboxDecode = 2;

} // namespace

// ---- Lookups by type ------------------------------------------------------------------------------------

TrackEditor TrackArray::FindByType(int32_t type) const {
    CheckValid();
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        TrackEditor track = GetAt(i);
        if (track.GetTrackTypeCode() == type) return track;
    }
    return TrackEditor();
}

TrackEditor TrackArray::FindLastByType(int32_t type) const {
    CheckValid();
    for (uint32_t i = GetChildCount(); i-- > 0;) {
        TrackEditor track = GetAt(i);
        if (track.GetTrackTypeCode() == type) return track;
    }
    return TrackEditor();
}

bool TrackArray::FindFirstOfType(int32_t type, TrackEditor& track) const {
    track = FindByType(type);
    return track.IsValid();
}

bool TrackArray::FindLastOfType(int32_t type, TrackEditor& track) const {
    track = FindLastByType(type);
    return track.IsValid();
}

TrackEditor TrackArray::GetNthOfType(int32_t type, uint32_t n) const {
    CheckValid();
    uint32_t before = 0;
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        TrackEditor track = GetAt(i);
        if (track.GetTrackTypeCode() != type) continue;
        if (before == n) return track;
        ++before;
    }
    return TrackEditor();
}

uint32_t TrackArray::CountOfType(int32_t type) const {
    CheckValid();
    uint32_t found = 0;
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (GetAt(i).GetTrackTypeCode() == type) ++found;
    }
    return found;
}

// ---- Insertion and numbering ------------------------------------------------------------------------

TrackEditor TrackArray::InsertNewAt(uint32_t index) {
    // The list's insertion binds the new track when the program chain is bound to its key table.
    return InsertAt(index);
}

TrackEditor TrackArray::InsertTrackAt(uint32_t index, int32_t type, bool renumber) {
    TrackEditor track = InsertNewAt(index);
    track.SetTrackTypeCode(type);
    if (renumber) RenumberLogicalSequences();
    return track;
}

TrackEditor TrackArray::AddTrack(int32_t type, bool renumber) {
    CheckValid();
    const uint32_t count = GetChildCount();
    uint32_t index = 0;
    while (index < count && GetAt(index).GetTrackTypeCode() <= type) ++index;
    return InsertTrackAt(index, type, renumber);
}

void TrackArray::RenumberLogicalSequences() {
    CheckValid();
    const uint32_t count = GetChildCount();
    if (count == 0) return;
    int32_t previousType = GetAt(0).GetTrackTypeCode();
    uint32_t counter = 0;
    uint32_t previousNumber = 0;
    for (uint32_t i = 0; i < count; ++i) {
        TrackEditor track = GetAt(i);
        const int32_t type = track.GetTrackTypeCode();
        if (type != previousType) {
            counter = 0;
            previousNumber = 0;
            previousType = type;
        }
        if (type == kTrackListSubpicture) {
            // Display variants of one subpicture stream carry one number: keep them together
            // while the old numbers agree (read before this track's number is overwritten).
            const uint32_t old = track.GetLogicalSequence();
            if (previousNumber == 0 || old == 0 || old != previousNumber) ++counter;
            previousNumber = old;
        } else {
            ++counter;
        }
        track.SetLogicalSequence(counter);
    }
}

// ---- Subpicture variants ----------------------------------------------------------------------------

void TrackArray::GetSubpictureVariants(uint32_t sequence, bool& hasOther, bool& hasWide,
                                       bool& hasLetterbox) const {
    hasOther = false;
    hasWide = false;
    hasLetterbox = false;
    CheckValid();
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const TrackEditor track = GetAt(i);
        if (track.GetTrackTypeCode() != kTrackListSubpicture || track.GetLogicalSequence() != sequence)
            continue;
        const int32_t decode = track.GetDecodeTypeCode();
        if (decode == kTrackListWideDecode) {
            hasWide = true;
        } else if (decode == kTrackListLetterboxDecode) {
            hasLetterbox = true;
        } else {
            hasOther = true;
        }
    }
}

int32_t TrackArray::CountSubpictureDecodeTypes() const {
    CheckValid();
    std::set<int32_t> codes;
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const TrackEditor track = GetAt(i);
        if (track.GetTrackTypeCode() == kTrackListSubpicture) codes.insert(track.GetDecodeTypeCode());
    }
    return static_cast<int32_t>(codes.size());
}

// ---- Durations ----------------------------------------------------------------------------------------

double TrackArray::GetDuration() const {
    CheckValid();
    const uint32_t count = GetChildCount();
    if (count == 0) return 0.0;
    double end = GetAt(0).GetEndTime();
    for (uint32_t i = 1; i < count; ++i) end = std::max(end, GetAt(i).GetEndTime());
    return end;
}

double TrackArray::GetTypeDuration(int32_t type) const {
    if (CountOfType(type) == 0) return 0.0;
    TypeIterator it = BeginOfType(type);
    const TypeIterator end = EndOfType(type);
    double result = (*it).GetEndTime();
    for (++it; !(it == end); ++it) result = std::max(result, (*it).GetEndTime());
    return result;
}

// ---- Selection ----------------------------------------------------------------------------------------

bool TrackArray::TrackIsSelected(const TrackEditor& track) {
    // Read through the key without the child getter, so that asking creates no overview node.
    const AVTree* overview = FieldKey::FindSubtree(DravelCore::TrackKeys::overview, track.AsTree());
    return overview != nullptr && FieldKey::Get<bool>(DravelCore::TrackOverviewKeys::selected, *overview);
}

TrackEditor TrackArray::FindFirstSelected() const {
    CheckValid();
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        TrackEditor track = GetAt(i);
        if (TrackIsSelected(track)) return track;
    }
    return TrackEditor();
}

void TrackArray::EraseSelected() {
    CheckValid();
    for (uint32_t i = GetChildCount(); i-- > 0;) {
        if (TrackIsSelected(GetAt(i))) EraseChildAt(i);
    }
}

// ---- Iteration ----------------------------------------------------------------------------------------

TrackArray::TypeIterator TrackArray::BeginOfType(int32_t type) const {
    return TypeIterator(*this, TrackOfType{type}, 0);
}
TrackArray::TypeIterator TrackArray::EndOfType(int32_t type) const {
    return TypeIterator(*this, TrackOfType{type}, GetChildCount());
}
TrackArray::TypeIterator TrackArray::BeginAudio() const {
    return BeginOfType(2);
}
TrackArray::TypeIterator TrackArray::EndAudio() const {
    return EndOfType(2);
}
TrackArray::TypeIterator TrackArray::BeginSubpicture() const {
    return BeginOfType(kTrackListSubpicture);
}
TrackArray::TypeIterator TrackArray::EndSubpicture() const {
    return EndOfType(kTrackListSubpicture);
}
TrackArray::TypeIterator TrackArray::BeginHilite() const {
    return BeginOfType(4);
}
TrackArray::TypeIterator TrackArray::EndHilite() const {
    return EndOfType(4);
}
TrackArray::SelectedIterator TrackArray::BeginSelected() const {
    return SelectedIterator(*this, TrackSelected{}, 0);
}
TrackArray::SelectedIterator TrackArray::EndSelected() const {
    return SelectedIterator(*this, TrackSelected{}, GetChildCount());
}

// ---- Parent -------------------------------------------------------------------------------------------

PGCEditor* TrackArray::GetParentPGC() const {
    return dynamic_cast<PGCEditor*>(&GetParentEditor());
}
