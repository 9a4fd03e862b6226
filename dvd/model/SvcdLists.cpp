// The list operations of the (S)VCD description's editors: array getters, counts that make nothing,
// elements by index, clears and the elementary-stream byte-count entries of an AV track.
#include <cstdint>

#include "dvd/model/SvcdEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vocabulary/SvcdModelKeys.h"
#include "dvd/vocabulary/SvcdTrackListKeys.h"

using namespace DravelCore;

namespace {

// The children of the list `key` of `owner` without making the list: 0 when it is absent.
uint32_t CountExisting(const EditorBase& owner, const AVTreeKey& key) {
    // The lookup runs on a const tree and yields null when the list is absent, which is tested
    // before ChildCount. The node getters used elsewhere in this file would insert the list, which
    // a const count must not do.
    const AVTreeArray* list = FieldKey::FindArray(key, static_cast<const AVTreeBase&>(owner.AsTree()));
    return list != nullptr ? list->ChildCount() : 0;
}

} // namespace

// The array getters here share this form: the base class finds or makes the list node, and the
// typed EditorArray wraps its locator. Use the matching count method when the tree must stay
// unchanged.
EditorArray<EPEditor> SVCDTrackEditor::GetEntryPoints() {
    return EditorArray<EPEditor>(GetEntryPointsNode());
}
// An absent list and an empty one both answer 0, so the result can't tell them apart.
uint32_t SVCDTrackEditor::GetEntryPointCount() const {
    return CountExisting(*this, SVCDTrackKeys::EntryPoints);
}
// Valid indexes run from 0 to GetEntryPointCount() - 1. Because the lookup goes through
// GetEntryPoints, a call on a track without the list first inserts an empty one and then fails;
// test the count beforehand to avoid that edit.
EPEditor SVCDTrackEditor::GetEntryPointAt(uint32_t index) {
    return GetEntryPoints().GetAt(index);
}
EditorArray<AVTrackEditor> SVCDTrackEditor::GetAVTracks() {
    return EditorArray<AVTrackEditor>(GetAVTracksNode());
}
uint32_t SVCDTrackEditor::GetAVTrackCount() const {
    return CountExisting(*this, SVCDTrackKeys::AVTracks);
}
AVTrackEditor SVCDTrackEditor::GetAVTrackAt(uint32_t index) {
    return GetAVTracks().GetAt(index);
}

EditorArray<EStreamEditor> AVTrackEditor::GetEStreams() {
    return EditorArray<EStreamEditor>(GetEStreamsNode());
}
uint32_t AVTrackEditor::GetEStreamCount() const {
    return CountExisting(*this, AVTrackKeys::EStreams);
}
// Does not add entries: for an index equal to the count, use InsertEStreamAt or AppendEStream
// instead.
EStreamEditor AVTrackEditor::GetEStreamAt(uint32_t index) {
    return GetEStreams().GetAt(index);
}
// An index past the end is no error here: with 2 entries, index 9 is clamped to 2 and the new
// entry becomes the last. Later entries move up by one.
EStreamEditor AVTrackEditor::InsertEStreamAt(uint32_t index) {
    return GetEStreams().InsertAt(index);
}
// Has the same effect as InsertEStreamAt with the current count, without the caller having to read
// it.
EStreamEditor AVTrackEditor::AppendEStream() {
    return GetEStreams().Append();
}

EditorArray<SOFEditor> SVCDSelectListEditor::GetSelectionOffsets() {
    return EditorArray<SOFEditor>(GetSelectionOffsetsNode());
}
// The key must name the same list that GetSelectionOffsetsNode opens; with another key the count
// and the array would describe different lists. The same holds for each pair of count and array
// getter in this file.
uint32_t SVCDSelectListEditor::GetSelectionOffsetCount() const {
    return CountExisting(*this, SVCDSelectListKeys::SelectionOffsets);
}
EditorArray<SAEditor> SVCDSelectListEditor::GetSelectionAreaEntries() {
    return EditorArray<SAEditor>(GetSelectionAreaEntriesNode());
}
uint32_t SVCDSelectListEditor::GetSelectionAreaEntryCount() const {
    return CountExisting(*this, SVCDSelectListKeys::SelectionAreaEntries);
}

EditorArray<PINEditor> SVCDPlayListEditor::GetPlayItemNos() {
    return EditorArray<PINEditor>(GetPlayItemNosNode());
}
uint32_t SVCDPlayListEditor::GetPlayItemNoCount() const {
    return CountExisting(*this, SVCDPlayListKeys::PlayItemNos);
}
// Returns the editor of the item, not its number; the number is read from the editor's fields.
PINEditor SVCDPlayListEditor::GetPlayItemNoAt(uint32_t index) {
    return GetPlayItemNos().GetAt(index);
}

EditorArray<SVCDTrackEditor> SVCDEditor::GetSVCDTracks() {
    return EditorArray<SVCDTrackEditor>(GetSVCDTracksNode());
}
uint32_t SVCDEditor::GetSVCDTrackCount() const {
    return CountExisting(*this, SVCDKeys::SVCDTracks);
}
EditorArray<SVCDPlayListEditor> SVCDEditor::GetSVCDPlayLists() {
    return EditorArray<SVCDPlayListEditor>(GetSVCDPlayListsNode());
}
uint32_t SVCDEditor::GetSVCDPlayListCount() const {
    return CountExisting(*this, SVCDKeys::SVCDPlayLists);
}
void SVCDEditor::ClearSVCDPlayLists() {
    // The count comes first because GetSVCDPlayLists would insert a missing list just to empty it.
    // With the test, clearing an absent or empty list logs no change.
    if (CountExisting(*this, SVCDKeys::SVCDPlayLists) > 0) GetSVCDPlayLists().Clear();
}
EditorArray<SVCDSelectListEditor> SVCDEditor::GetSVCDSelectLists() {
    return EditorArray<SVCDSelectListEditor>(GetSVCDSelectListsNode());
}
uint32_t SVCDEditor::GetSVCDSelectListCount() const {
    return CountExisting(*this, SVCDKeys::SVCDSelectLists);
}
void SVCDEditor::ClearSVCDSelectLists() {
    // Same guard as for the play lists. The list node itself stays after a clear, with no
    // children, so later additions go into the same list.
    if (CountExisting(*this, SVCDKeys::SVCDSelectLists) > 0) GetSVCDSelectLists().Clear();
}
EditorArray<ListIDEditor> SVCDEditor::GetSVCDLot() {
    return EditorArray<ListIDEditor>(GetSVCDLotNode());
}
uint32_t SVCDEditor::GetSVCDLotCount() const {
    return CountExisting(*this, SVCDKeys::SVCDLot);
}
// Takes a position in the table; the ID stored in the entry plays no part in the lookup.
ListIDEditor SVCDEditor::GetSVCDLotEntryAt(uint32_t index) {
    return GetSVCDLot().GetAt(index);
}
EditorArray<VSTEditor> SVCDEditor::GetVolumeStartTimes() {
    return EditorArray<VSTEditor>(GetVolumeStartTimesNode());
}
// This list has no count method of its own, so a caller that needs the bound asks the array from
// GetVolumeStartTimes, which makes the list when it is absent.
VSTEditor SVCDEditor::GetVolumeStartTimeAt(uint32_t index) {
    return GetVolumeStartTimes().GetAt(index);
}
