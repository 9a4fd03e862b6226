// The hand-written editor of a track's segment, the segment list and the button-action list.
#include "dvd/model/SegmentEditor.h"

#include <algorithm>
#include <cmath>

#include "dvd/model/TrackEditor.h"
#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

// The stream-class families whose segments may carry line-21 captions: the upper 16 bits of the
// stream class code.
constexpr uint32_t kSegmentVideoFamily = 0x0001;
constexpr uint32_t kSegmentStillFamily = 0x0002;

} // namespace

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

StreamRefEditor SegmentEditor::GetStreamRef() {
    return StreamRefEditor(GetStreamRefNode());
}

SlideEditor SegmentEditor::GetSlide() {
    return SlideEditor(GetSlideNode());
}

TransitionEditor SegmentEditor::GetTransition() {
    return TransitionEditor(GetTransitionNode());
}

ButtonActionArray SegmentEditor::GetButtonsArray() {
    return ButtonActionArray(GetButtonsNode());
}

FileRef SegmentEditor::GetLine21Field(int32_t field) {
    return FileRef(field == 1 ? GetLine21_field1Node() : GetLine21_field2Node());
}

bool SegmentEditor::HasLine21Data(int32_t field) {
    const uint32_t family = static_cast<uint32_t>(GetStreamClassType()) >> 16;
    if (family != kSegmentVideoFamily && family != kSegmentStillFamily) return false;
    return !GetLine21Field(field).IsEmpty();
}

void SegmentEditor::Overview::RegisterPrototype() {
    DravelCore::SegmentOverviewEditorBase::kSchema.SetPrototype(Overview());
}

void SegmentEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::SegmentKeys::buttonsElement, ButtonActionArray());
    ButtonActionEditor::RegisterPrototypes();
    DravelCore::SegmentEditorBase::kSchema.SetPrototype(SegmentEditor());
    Overview::RegisterPrototype();
}

namespace {

// The key's value in the segment node at the index, read as the segment's accessors read it (the
// slot of a bound node, else the named child or the key's default), without building an editor
// per segment. A child that is no tree or array raises BadEditorExcept "Not multi-node in
// container.", an array "Using an array as a tree.", a value that is no number the bad cast.
double SegmentTimeAt(const SegmentArray& segments, uint32_t index, const AVTreeKey& key) {
    const AVTree* tree = segments.GetChildAt(index).node->AsTree();
    if (tree == nullptr) throw BadEditorExcept("Using an array as a tree.");
    return FieldKey::Get<double>(key, *tree);
}

} // namespace

double SegmentArray::StartAt(uint32_t index) const {
    return SegmentTimeAt(*this, index, DravelCore::SegmentKeys::pgcRelativeStartTime);
}

double SegmentArray::PlayAt(uint32_t index) const {
    return SegmentTimeAt(*this, index, DravelCore::SegmentKeys::pgcRelativePlayTime);
}

SegmentEditor SegmentArray::InsertNewAt(uint32_t index) {
    // The list's insertion binds the new segment when the track is bound to its key table.
    return InsertAt(index);
}

void SegmentArray::EraseSelected() {
    CheckValid();
    // From the end, so that the indexes not yet visited stay valid.
    for (uint32_t n = GetChildCount(); n-- > 0;) {
        if (GetAt(n).GetOverview().GetSelected()) EraseChildAt(n);
    }
}

SegmentEditor SegmentArray::FindByTime(double time, double playTime, double tolerance) const {
    CheckValid();
    const uint32_t count = GetChildCount();
    if (playTime != 0.0) {
        const FuzzyTime wanted(time, tolerance);
        const FuzzyTime wantedPlay(playTime, tolerance);
        for (uint32_t i = 0; i < count; ++i) {
            const FuzzyTime start(StartAt(i), tolerance);
            // Greater and not overlapping; a start that is not a number compares as greater too.
            if (start.IsGreater(wanted)) break;
            const FuzzyTime play(PlayAt(i), tolerance);
            if (wanted.Overlaps(start) && wantedPlay.Overlaps(play)) return GetAt(i);
        }
        return SegmentEditor();
    }
    const double lo = time - tolerance;
    const double hi = time + tolerance;
    double bestDistance = 0.0;
    bool haveBest = false;
    uint32_t best = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const double start = StartAt(i);
        const double end = start + PlayAt(i);
        if (std::fabs(time - start) < tolerance || (start <= time && time < end)) return GetAt(i);
        if (tolerance != 0.0 && end > lo && start < hi) {
            const double distance = std::fabs((start + end) / 2.0 - time);
            if (!haveBest || distance < bestDistance) {
                haveBest = true;
                best = i;
                bestDistance = distance;
            }
        }
    }
    return haveBest ? GetAt(best) : SegmentEditor();
}

SegmentEditor SegmentArray::GetSegmentAtTime(double time) const {
    CheckValid();
    const uint32_t count = GetChildCount();
    uint32_t after = 0; // the index of the first segment that starts after the time
    while (after < count && StartAt(after) <= time) ++after;
    if (after == 0) throw BadEditorExcept("Not multi-node in container.");
    return GetAt(after - 1);
}

SegmentEditor SegmentArray::GetFirstByStartTime() const {
    return ByStartTime(true);
}

SegmentEditor SegmentArray::GetLastByStartTime() const {
    return ByStartTime(false);
}

SegmentEditor SegmentArray::ByStartTime(bool smallest) const {
    CheckValid();
    const uint32_t count = GetChildCount();
    if (count == 0) return SegmentEditor();
    uint32_t best = 0;
    double bestStart = StartAt(0);
    for (uint32_t i = 1; i < count; ++i) {
        const double start = StartAt(i);
        // Of equal starts the later one; a start that is not a number replaces the best as well.
        if (smallest ? !(start > bestStart) : !(start < bestStart)) {
            best = i;
            bestStart = start;
        }
    }
    return GetAt(best);
}

double SegmentArray::GetEndTime() const {
    CheckValid();
    const uint32_t count = GetChildCount();
    if (count == 0) return 0.0;
    double end = StartAt(0) + PlayAt(0);
    for (uint32_t i = 1; i < count; ++i) end = std::max(end, StartAt(i) + PlayAt(i));
    return end;
}

void SegmentArray::CollectSFReferences(SFReferenceSet& references) {
    CheckValid();
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        SegmentEditor segment = GetAt(i);
        references.insert(segment.GetStreamRef().GetSFRef());
        StreamRefEditor transcoded;
        segment.GetSlide().GetTranscodedStream(transcoded);
        const std::string slideReference = transcoded.GetSFRef();
        if (!slideReference.empty()) references.insert(slideReference);
        StreamRefEditor encoded;
        segment.GetTransition().GetTransitionStream(encoded);
        const std::string transitionReference = encoded.GetSFRef();
        if (!transitionReference.empty()) references.insert(transitionReference);
    }
}

namespace {

// Replaces the reference's text when the map has it as a key; an empty text is looked up only
// when asked.
void RemapSegmentReference(StreamRefEditor& reference, const SFReferenceMap& remap, bool lookUpEmpty) {
    const std::string text = reference.GetSFRef();
    if (text.empty() && !lookUpEmpty) return;
    const auto found = remap.find(text);
    if (found != remap.end()) reference.SetSFRef(found->second);
}

} // namespace

void SegmentArray::RemapSFReferences(const SFReferenceMap& remap) {
    CheckValid();
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        SegmentEditor segment = GetAt(i);
        StreamRefEditor own = segment.GetStreamRef();
        RemapSegmentReference(own, remap, true);
        StreamRefEditor transcoded;
        segment.GetSlide().GetTranscodedStream(transcoded);
        RemapSegmentReference(transcoded, remap, false);
        StreamRefEditor encoded;
        segment.GetTransition().GetTransitionStream(encoded);
        RemapSegmentReference(encoded, remap, false);
    }
}
