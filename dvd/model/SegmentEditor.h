// The hand-written editor of a track's segment, its overview editor, the segment list of a track
// and the button-action list of a segment.
#pragma once

#include <cstdint>

#include "dvd/model/SessionFileReferences.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class ButtonActionArray;
class ButtonActionEditor;
class FileRef;
class SegmentArray;
class SlideEditor;
class StreamRefEditor;
class TrackEditor;
class TransitionEditor;

// Edits a "Segment" node (an element "strm" of a track's `Stream` array). Times are seconds on
// the program chain's time line.
class SegmentEditor : public DravelCore::SegmentEditorBase {
public:
    // Edits a segment's "overview" node (user-interface state).
    class Overview : public DravelCore::SegmentOverviewEditorBase {
    public:
        Overview() noexcept = default;
        explicit Overview(const EditorLocator& locator) : SegmentOverviewEditorBase(locator) {}
        EditorBase* Clone() const override { return new Overview(*this); }

        // Installs a default Overview as the prototype of the segment overview class.
        static void RegisterPrototype();
    };

    SegmentEditor() noexcept = default;
    explicit SegmentEditor(const EditorLocator& locator) : SegmentEditorBase(locator) {}
    EditorBase* Clone() const override { return new SegmentEditor(*this); }

    // `pgcRelativeStartTime` + `pgcRelativePlayTime`.
    double GetPgcRelativeEndTime() const;
    // `line21_Offset_field1` for field 1, `line21_Offset_field2` for any other value.
    double GetLine21Offset(int32_t field) const;

    // The parent editor as a segment list; null when the parent is of another class. The editors
    // these three return belong to the parent nodes' caches: use them in place, never delete them.
    // A segment without parent raises std::runtime_error "Tree has no parent.", a parent whose
    // class the document does not know "Parent class is unregistered.".
    SegmentArray* GetParentSegmentArray() const;
    // The parent editor of any editor as a track; null when it is of another class.
    static TrackEditor* GetParentTrackEditor(const EditorBase& editor);
    // The track that holds the segment; null when the segment's parent is not a segment list.
    TrackEditor* GetParentTrack() const;

    // The "overview" child (created when absent, as the child getter does).
    Overview GetOverview();
    // The stream reference `streamRef` (created when absent).
    StreamRefEditor GetStreamRef();
    // The still picture `Slide` and its transition `Transition` (each created when absent).
    SlideEditor GetSlide();
    TransitionEditor GetTransition();
    // The button actions `buttons` (created empty when absent).
    ButtonActionArray GetButtonsArray();
    // The caption file of the field: `line21_field1` for 1, `line21_field2` for any other value
    // (created when absent).
    FileRef GetLine21Field(int32_t field);
    // False unless the stream class is of the video (upper 16 bits 0x0001) or still (0x0002)
    // family; then whether the field's caption file reference is set.
    bool HasLine21Data(int32_t field);

    // Start-up registration: the button-action list, the segment and segment overview
    // prototypes.
    static void RegisterPrototypes();
};

// The segments of a track, in playing order (the track's `Stream` array, elements "strm").
class SegmentArray : public EditorArray<SegmentEditor> {
public:
    SegmentArray() noexcept = default;
    explicit SegmentArray(const EditorLocator& locator) : EditorArray<SegmentEditor>(locator) {}
    EditorBase* Clone() const override { return new SegmentArray(*this); }

    // Inserts an empty segment at the index (clamped to the child count). The new segment is
    // bound to the segment key table unless the track keeps its children by name (a plain node);
    // every key reads its default (start 0, play time 0).
    SegmentEditor InsertNewAt(uint32_t index);
    // Erases every segment whose overview is selected, the last first (one logged erasure each).
    void EraseSelected();

    // Times are seconds on the program chain's time line. Segments are expected in ascending
    // start order without overlap, but a project file may hold anything: every lookup visits
    // each segment at most once, answers from what it saw and never indexes outside the list.
    //
    // Exact mode (playTime not 0): the first segment whose start and play time each lie within
    // 2 x tolerance of time and playTime; the walk stops, finding nothing, at the first segment
    // that starts more than 2 x tolerance after time. Containing mode (playTime 0): the first
    // segment with |time - start| < tolerance or start <= time < end; failing that, with a
    // non-zero tolerance, of the segments reaching into [time - tolerance, time + tolerance] the
    // one whose midpoint is nearest to time (the earlier one on a tie). Unbound when nothing
    // matches.
    SegmentEditor FindByTime(double time, double playTime, double tolerance) const;
    // The last segment of the leading run of segments that start at or before the time. When the
    // first segment starts after the time, or the list is empty (or the time is not a number),
    // raises BadEditorExcept "Not multi-node in container." and changes nothing.
    SegmentEditor GetSegmentAtTime(double time) const;
    // The segment with the smallest start (of equal starts the last in list order); unbound for
    // an empty list.
    SegmentEditor GetFirstByStartTime() const;
    // The segment with the greatest start (of equal starts the last in list order); unbound for
    // an empty list.
    SegmentEditor GetLastByStartTime() const;
    // 0 for an empty list; else the greatest segment end time.
    double GetEndTime() const;

    // Adds to the set, per segment in list order: its stream reference's `SFRef` (also when
    // empty), then the `SFRef` of its slide's transcoded stream and of its transition's stream,
    // each only when not empty. Reading creates the stream reference, slide and transition
    // children a segment lacks, as their getters do.
    void CollectSFReferences(SFReferenceSet& references);
    // For the same references (the slide's and transition's only when not empty): a text that is
    // a key of the map (exact match) is replaced by its mapped text.
    void RemapSFReferences(const SFReferenceMap& remap);

private:
    // The start and play time of the segment at the index, read through the segment class's key
    // table as the accessors do.
    double StartAt(uint32_t index) const;
    double PlayAt(uint32_t index) const;
    // The segment with the smallest (`smallest` true) or greatest start, of equal starts the last
    // in list order; unbound for an empty list.
    SegmentEditor ByStartTime(bool smallest) const;
};

// The button actions of a menu segment (the segment's `buttons` array, elements "btn").
class ButtonActionArray : public EditorArray<ButtonActionEditor> {
public:
    ButtonActionArray() noexcept = default;
    explicit ButtonActionArray(const EditorLocator& locator) : EditorArray<ButtonActionEditor>(locator) {}
    EditorBase* Clone() const override { return new ButtonActionArray(*this); }
};
