// The hand-written editor of a track's segment, the segment list and the button-action list.
#include "dvd/model/SegmentEditor.h"

#include <algorithm>

#include "dvd/model/TrackEditor.h"
#include "dvd/vocabulary/TrackKeys.h"

double SegmentEditor::GetPgcRelativeEndTime() const {
    return GetPgcRelativeStartTime() + GetPgcRelativePlayTime();
}

double SegmentEditor::GetLine21Offset(int32_t field) const {
    return field == 1 ? GetLine21_Offset_field1() : GetLine21_Offset_field2();
}

SegmentArray* SegmentEditor::GetParentSegmentArray() const {
    return dynamic_cast<SegmentArray*>(&GetParentEditor());
}

TrackEditor* SegmentEditor::GetParentTrackEditor(const EditorBase& editor) {
    return dynamic_cast<TrackEditor*>(&editor.GetParentEditor());
}

TrackEditor* SegmentEditor::GetParentTrack() const {
    const SegmentArray* segments = GetParentSegmentArray();
    return segments != nullptr ? GetParentTrackEditor(*segments) : nullptr;
}

SegmentEditor::Overview SegmentEditor::GetOverview() {
    return Overview(GetOverviewNode());
}

void SegmentEditor::Overview::RegisterPrototype() {
    DravelCore::SegmentOverviewEditorBase::kSchema.SetPrototype(Overview());
}

void SegmentEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::SegmentKeys::buttonsElement, ButtonActionArray());
    DravelCore::ButtonActionEditorBase::kSchema.SetPrototype(ButtonActionEditor());
    DravelCore::SegmentEditorBase::kSchema.SetPrototype(SegmentEditor());
    Overview::RegisterPrototype();
}

double SegmentArray::GetEndTime() const {
    const uint32_t count = GetChildCount();
    if (count == 0) return 0.0;
    double end = GetAt(0).GetPgcRelativeEndTime();
    for (uint32_t i = 1; i < count; ++i) end = std::max(end, GetAt(i).GetPgcRelativeEndTime());
    return end;
}
