// The hand-written editor of a program chain's track: keyword codes, overview, segments, parent.
#include "dvd/model/TrackEditor.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

#include "dvd/model/KeywordTable.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SmallEditors.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/vocabulary/TrackKeys.h"

// Translates a track's stored keywords to and from numeric codes and gives typed access to the
// nodes below it. The code setters and getters pass through the static table functions and then
// the string fields of the base class, so the keyword is what the node holds. Segment calls hold
// no list of their own: each builds a SegmentArray over the track's `Stream` node and works
// through that. RegisterPrototypes ties the hand-written classes to the schema descriptors and
// element keys.
std::string TrackEditor::TrackTypeText(int32_t code) {
    return KeywordTable::CodeToText(std::size(DravelCore::TrackKeys::kTrackTypeTexts),
                                    DravelCore::TrackKeys::kTrackTypeTexts, code);
}

int32_t TrackEditor::TrackTypeCode(const std::string& text) {
    const int32_t code = KeywordTable::TextToCode(std::size(DravelCore::TrackKeys::kTrackTypeTexts), text,
                                                  DravelCore::TrackKeys::kTrackTypeTexts);
    // The table search reports a miss as -1, which is folded into 0 here: "AUDIO" gives 2, while
    // "" and an unlisted word both give 0, the same as "NONE". A walk over tracks of type 0
    // therefore also meets tracks with unknown keywords.
    return code == -1 ? 0 : code;
}

std::string TrackEditor::DecodeTypeText(int32_t code) {
    return KeywordTable::CodeToText(std::size(DravelCore::TrackKeys::kDecodeTypeTexts),
                                    DravelCore::TrackKeys::kDecodeTypeTexts, code);
}

// The miss value -1 is passed on unchanged, because 0 is a real decode type ("PANSCAN") and
// folding would make an unknown keyword look like it.
int32_t TrackEditor::DecodeTypeCode(const std::string& text) {
    return KeywordTable::TextToCode(std::size(DravelCore::TrackKeys::kDecodeTypeTexts), text,
                                    DravelCore::TrackKeys::kDecodeTypeTexts);
}

int32_t TrackEditor::GetTrackTypeCode() const {
    return TrackTypeCode(GetTrackType());
}

// Codes survive a round trip only if the table has them: 3 stores "SUBPICTURE" and reads back as
// 3, but 9 stores "" and reads back as 0.
void TrackEditor::SetTrackTypeCode(int32_t code) {
    SetTrackType(TrackTypeText(code));
}

int32_t TrackEditor::GetDecodeTypeCode() const {
    return DecodeTypeCode(GetDecodeType());
}

void TrackEditor::SetDecodeTypeCode(int32_t code) {
    SetDecodeType(DecodeTypeText(code));
}

PGCEditor* TrackEditor::GetParentPGC() const {
    // A track's parent is its program chain's track list; anything else is a misplaced node.
    return dynamic_cast<const TrackArray&>(GetParentEditor()).GetParentPGC();
}

// Not const, since asking for the node can add it to the track. Code that only wants to read the
// selection can use TrackArray::TrackIsSelected instead.
TrackEditor::Overview TrackEditor::GetOverview() {
    return Overview(GetOverviewNode());
}

SegmentArray TrackEditor::GetStreamArray() {
    return SegmentArray(GetStreamNode());
}

AudioChannelArray TrackEditor::GetAudioChannelsArray() {
    return AudioChannelArray(GetAudioChannelsNode());
}

TextDataArray TrackEditor::GetTXTDT_LUArray() {
    return TextDataArray(GetTXTDT_LUNode());
}

double TrackEditor::GetEndTime() {
    return GetStreamArray().GetEndTime();
}

uint32_t TrackEditor::GetSegmentCount() {
    return GetStreamArray().GetChildCount();
}

SegmentEditor TrackEditor::GetSegmentAt(uint32_t index) {
    return GetStreamArray().GetAt(index);
}

SegmentEditor TrackEditor::FindSegmentByName(const std::string& name) {
    return GetStreamArray().FindByName(name);
}

SegmentEditor TrackEditor::FindSegmentByTime(double time, double playTime, double tolerance) {
    return GetStreamArray().FindByTime(time, playTime, tolerance);
}

SegmentEditor TrackEditor::GetSegmentAtTime(double time) {
    return GetStreamArray().GetSegmentAtTime(time);
}

SegmentEditor TrackEditor::GetFirstSegment() {
    return GetStreamArray().GetFirstByStartTime();
}

SegmentEditor TrackEditor::GetLastSegment() {
    return GetStreamArray().GetLastByStartTime();
}

SegmentEditor TrackEditor::InsertSegmentAt(uint32_t index) {
    return GetStreamArray().InsertNewAt(index);
}

SegmentEditor TrackEditor::AppendSegment() {
    SegmentArray segments = GetStreamArray();
    // The place is the end of the list, whatever the start times are, and no start time is set
    // here. Use InsertSegmentAtTime to keep the list in time order.
    return segments.InsertNewAt(segments.GetChildCount());
}

SegmentEditor TrackEditor::InsertSegmentAtTime(double time) {
    SegmentArray segments = GetStreamArray();
    const uint32_t count = segments.GetChildCount();
    // The scan stops at the first start that is not below `time`. With starts 0, 10, 20 a time of
    // 10 stops at index 1 and a time of 25 runs to index 3, the end. An ascending list stays
    // ascending; in an unsorted one the first later start decides the place.
    uint32_t index = 0;
    while (index < count && segments.GetAt(index).GetPgcRelativeStartTime() < time) ++index;
    SegmentEditor segment = segments.InsertNewAt(index);
    segment.SetPgcRelativeStartTime(time);
    return segment;
}

SegmentEditor TrackEditor::AddSegment(const std::string& sfRef, int32_t streamID,
                                      const std::string& streamName, Stream::eStreamClassType streamClassType,
                                      double startTime, double playTime) {
    // The start time comes first because it decides the position; the remaining values do not
    // affect the order.
    SegmentEditor segment = InsertSegmentAtTime(startTime);
    StreamRefEditor reference = segment.GetStreamRef();
    reference.SetSFRef(sfRef);
    // The reference's field is unsigned, so a negative ID wraps: -1 is stored as 4294967295. The
    // segment's own `streamID` and `sfReference` fields are not written by this method.
    reference.SetStreamID(static_cast<uint32_t>(streamID));
    segment.SetStreamName(streamName);
    segment.SetStreamClassType(streamClassType);
    segment.SetPgcRelativePlayTime(playTime);
    return segment;
}

void TrackEditor::RemoveAllSegments() {
    // Erasing index 0 moves the later segments down, so the count is tested afresh each time and
    // no index has to be kept.
    SegmentArray segments = GetStreamArray();
    while (segments.GetChildCount() != 0) segments.EraseChildAt(0);
}

void TrackEditor::EraseSelectedSegments() {
    GetStreamArray().EraseSelected();
}

void TrackEditor::SetAllSegmentsSelected(bool selected) {
    for (SegmentEditor segment : GetStreamArray()) segment.GetOverview().SetSelected(selected);
}

bool TrackEditor::HasLine21Data(int32_t field) {
    SegmentArray segments = GetStreamArray();
    // The count is read again after each test.
    for (uint32_t i = 0; i < segments.GetChildCount(); ++i) {
        // The first hit ends the walk, and a track without segments gives false.
        if (segments.GetAt(i).HasLine21Data(field)) return true;
    }
    return false;
}

// The source's children are what gets copied, so pass the editor of a segment list, not that of a
// track.
void TrackEditor::ReplaceSegments(const EditorBase& source) {
    GetStreamArray().AssignTree(source.GetNode());
}

void TrackEditor::Overview::RegisterPrototype() {
    DravelCore::TrackOverviewEditorBase::kSchema.SetPrototype(Overview());
}

void TrackEditor::RegisterPrototypes() {
    // The lists are registered under the element keys that the track's child table names for the
    // same arrays, whereas single nodes such as the overview are registered on their class
    // descriptor.
    SetElementPrototype(DravelCore::TrackKeys::StreamElement, SegmentArray());
    SegmentEditor::RegisterPrototypes();
    DravelCore::TrackEditorBase::kSchema.SetPrototype(TrackEditor());
    Overview::RegisterPrototype();
    SetElementPrototype(DravelCore::TrackKeys::AudioChannelsElement, AudioChannelArray());
    AudioChannelEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::TrackKeys::TXTDT_LUElement, TextDataArray());
    TextDataEditor::RegisterPrototypes();
}
