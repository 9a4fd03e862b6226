// The hand-written editor of a program chain's track: keyword codes, overview, segments, parent.
#include "dvd/model/TrackEditor.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

#include "dvd/model/KeywordTable.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SmallEditors.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/vocabulary/TrackKeys.h"

std::string TrackEditor::TrackTypeText(int32_t code) {
    return KeywordTable::CodeToText(std::size(DravelCore::TrackKeys::kTrackTypeTexts),
                                    DravelCore::TrackKeys::kTrackTypeTexts, code);
}

int32_t TrackEditor::TrackTypeCode(const std::string& text) {
    const int32_t code = KeywordTable::TextToCode(std::size(DravelCore::TrackKeys::kTrackTypeTexts), text,
                                                  DravelCore::TrackKeys::kTrackTypeTexts);
    return code == -1 ? 0 : code;
}

std::string TrackEditor::DecodeTypeText(int32_t code) {
    return KeywordTable::CodeToText(std::size(DravelCore::TrackKeys::kDecodeTypeTexts),
                                    DravelCore::TrackKeys::kDecodeTypeTexts, code);
}

int32_t TrackEditor::DecodeTypeCode(const std::string& text) {
    return KeywordTable::TextToCode(std::size(DravelCore::TrackKeys::kDecodeTypeTexts), text,
                                    DravelCore::TrackKeys::kDecodeTypeTexts);
}

int32_t TrackEditor::GetTrackTypeCode() const {
    return TrackTypeCode(GetTrackType());
}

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

void TrackEditor::Overview::RegisterPrototype() {
    DravelCore::TrackOverviewEditorBase::kSchema.SetPrototype(Overview());
}

void TrackEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::TrackKeys::StreamElement, SegmentArray());
    SegmentEditor::RegisterPrototypes();
    DravelCore::TrackEditorBase::kSchema.SetPrototype(TrackEditor());
    Overview::RegisterPrototype();
    SetElementPrototype(DravelCore::TrackKeys::AudioChannelsElement, AudioChannelArray());
    AudioChannelEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::TrackKeys::TXTDT_LUElement, TextDataArray());
    TextDataEditor::RegisterPrototypes();
}
