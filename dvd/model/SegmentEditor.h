// The hand-written editor of a track's segment, its overview editor, the segment list of a track
// and the button-action list of a segment.
#pragma once

#include <cstdint>

#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class SegmentArray;
class TrackEditor;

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

    // 0 for an empty list; else the greatest segment end time.
    double GetEndTime() const;
};

// The button actions of a menu segment (the segment's `buttons` array, elements "btn").
class ButtonActionArray : public EditorArray<ButtonActionEditor> {
public:
    ButtonActionArray() noexcept = default;
    explicit ButtonActionArray(const EditorLocator& locator) : EditorArray<ButtonActionEditor>(locator) {}
    EditorBase* Clone() const override { return new ButtonActionArray(*this); }
};
