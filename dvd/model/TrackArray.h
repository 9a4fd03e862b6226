// The track list of a program chain: lookups and counts by track type, insertion that keeps the
// tracks grouped by type, logical-sequence numbering, subpicture variants, durations and
// selection.
#pragma once

#include <cstdint>

#include "dvd/model/FilteredIndexIterator.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/tree/editors/EditorArray.h"

class PGCEditor;

// Edits a program chain's `track` array (elements "trk"). Track type codes are those of
// TrackEditor::GetTrackTypeCode (1 video, 2 audio, 3 subpicture, 4 highlight; 0 for an unknown
// keyword). Lookups that find nothing give an unbound TrackEditor. Every insertion, erasure and
// value change is a logged edit through the list's undo accessor. Operations on an unbound list
// raise BadEditorExcept before anything changes.
class TrackArray : public EditorArray<TrackEditor> {
public:
    // The element tests of the walks: a track of one type code, a selected track.
    struct TrackOfType {
        int32_t type;
        bool operator()(const TrackEditor& track) const { return track.GetTrackTypeCode() == type; }
    };
    struct TrackSelected {
        bool operator()(const TrackEditor& track) const { return TrackIsSelected(track); }
    };
    // Walks the indexes whose track has one type code / whose track's overview is selected, then
    // stops at the child count.
    using TypeIterator = FilteredIndexIterator<TrackArray, TrackOfType>;
    using SelectedIterator = FilteredIndexIterator<TrackArray, TrackSelected>;

    TrackArray() noexcept = default;
    explicit TrackArray(const EditorLocator& locator) : EditorArray<TrackEditor>(locator) {}
    EditorBase* Clone() const override { return new TrackArray(*this); }

    // ---- Lookups by type.

    // The first / last track of the type; unbound when none.
    TrackEditor FindByType(int32_t type) const;
    TrackEditor FindLastByType(int32_t type) const;
    // The same into `track`; whether one was found.
    bool FindFirstOfType(int32_t type, TrackEditor& track) const;
    bool FindLastOfType(int32_t type, TrackEditor& track) const;
    // The track of the type with n tracks of the type before it; unbound when there are fewer.
    TrackEditor GetNthOfType(int32_t type, uint32_t n) const;
    uint32_t CountOfType(int32_t type) const;
    uint32_t CountVideoTracks() const { return CountOfType(1); }
    uint32_t CountAudioTracks() const { return CountOfType(2); }
    uint32_t CountSubpictureTracks() const { return CountOfType(3); }

    // ---- Insertion and numbering.

    // Inserts an empty track at the index (clamped to the child count). The new track is bound to
    // the track key table unless the list's owner keeps its children by name (a plain node).
    TrackEditor InsertNewAt(uint32_t index);
    // InsertNewAt, then the type's keyword (SetTrackTypeCode), then, when asked,
    // RenumberLogicalSequences.
    TrackEditor InsertTrackAt(uint32_t index, int32_t type, bool renumber);
    // InsertTrackAt before the first track whose type code is greater than the type (at the end
    // when none is), so that the tracks stay grouped in ascending type order.
    TrackEditor AddTrack(int32_t type, bool renumber);
    // Numbers the tracks of each run of one type 1, 2, 3, ... in `logicalSequence` (a change of
    // type restarts the count); consecutive subpicture tracks that had the same non-zero number
    // keep sharing one number.
    void RenumberLogicalSequences();

    // ---- Subpicture variants.

    // Over the subpicture tracks whose `logicalSequence` is `sequence`: decode type 1 sets
    // hasWide, 2 hasLetterbox, any other hasOther. All three false when there is none.
    void GetSubpictureVariants(uint32_t sequence, bool& hasOther, bool& hasWide, bool& hasLetterbox) const;
    // The number of distinct decode-type codes among the subpicture tracks (an unknown keyword is
    // the code -1); 0 without subpicture tracks.
    int32_t CountSubpictureDecodeTypes() const;

    // ---- Durations (seconds): the greatest track end time; 0 without such tracks.

    double GetDuration() const;
    double GetVideoDuration() const { return GetTypeDuration(1); }
    double GetAudioDuration() const { return GetTypeDuration(2); }
    double GetSubpictureDuration() const { return GetTypeDuration(3); }

    // ---- Selection. A track is selected when its overview's `selected` is true; reading it
    // creates no overview.

    static bool TrackIsSelected(const TrackEditor& track);
    // The first selected track; unbound when none.
    TrackEditor FindFirstSelected() const;
    // Erases every selected track, the last first.
    void EraseSelected();

    // ---- Iteration.

    TypeIterator BeginOfType(int32_t type) const;
    TypeIterator EndOfType(int32_t type) const;
    // The fixed variants: audio (2), subpicture (3) and highlight (4).
    TypeIterator BeginAudio() const;
    TypeIterator EndAudio() const;
    TypeIterator BeginSubpicture() const;
    TypeIterator EndSubpicture() const;
    TypeIterator BeginHilite() const;
    TypeIterator EndHilite() const;
    SelectedIterator BeginSelected() const;
    SelectedIterator EndSelected() const;

    // The program chain that holds the list: the parent editor as a PGCEditor, null when the
    // parent is of another class. The editor belongs to the parent node's cache: use it in place,
    // never delete it. A list without parent raises std::runtime_error "Tree has no parent.".
    PGCEditor* GetParentPGC() const;

private:
    double GetTypeDuration(int32_t type) const;
};
