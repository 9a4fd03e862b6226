// Descriptors of the highlight parameters, track and entries; the track's lookup by time and the
// first entry.
#include "dvd/schemas/stream/HighlightTracks.h"

#include <cmath>
#include <iterator>

#include "dvd/platform/base/system/MovieTime.h"

namespace Stream {

namespace {

// One field at 59.94 Hz: the tolerance both times carry when the track is searched.
constexpr double kHighlightTimeTolerance = 0.01668333333333333; // 1001/60000

// The entry's time is not earlier than the probe when both carry the tolerance. Neither time may be
// NaN: a NaN would compare as "not earlier" with everything.
bool HighlightEntryMatches(double entry, double probe) {
    if (std::isnan(entry) || std::isnan(probe)) return false;
    return !FuzzyTime(entry, kHighlightTimeTolerance).IsLess(FuzzyTime(probe, kHighlightTimeTolerance));
}

// clang-format off
constinit const SchemaChild kHLIParamsChildren[] = {
    {&HLIParamsKeys::HLITracks, SchemaChildKind::Tree, &HLITracksEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kHLITracksChildren[] = {
    {&HLITracksKeys::HL_Info, SchemaChildKind::Array, &hli_infoEditorBase::kSchema, &HLITracksKeys::HL_InfoElement},
};
constinit const SchemaChild khli_infoChildren[] = {
    {&hli_infoKeys::data, SchemaChildKind::Tree, &HLIEditorBase::kSchema, nullptr},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass HLIParamsEditorBase::kSchema{"Stream::HLIParamsEditorBase", &HLIParamsKeys::kGroup,
    std::begin(kHLIParamsChildren), std::end(kHLIParamsChildren)};
constinit const SchemaClass HLITracksEditorBase::kSchema{"Stream::HLITracksEditorBase", &HLITracksKeys::kGroup,
    std::begin(kHLITracksChildren), std::end(kHLITracksChildren)};
constinit const SchemaClass hli_infoEditorBase::kSchema{"Stream::hli_infoEditorBase", &hli_infoKeys::kGroup,
    std::begin(khli_infoChildren), std::end(khli_infoChildren)};
// clang-format on

// ---- Track ---------------------------------------------------------------------------------------------

uint32_t HLITracksEditor::GetHLInfoCount() {
    return GetHLInfo().GetCount();
}

hli_infoEditor& HLITracksEditor::GetHLInfoAt(uint32_t index, hli_infoEditor& entry) {
    entry = GetHLInfo().GetAt(index);
    return entry;
}

hli_infoEditor& HLITracksEditor::AppendHLInfo(hli_infoEditor& entry) {
    entry = GetHLInfo().AppendNew();
    return entry;
}

HLIEditor& HLITracksEditor::FindHLIAt(double seconds, HLIEditor& highlight) {
    highlight = HLIEditor();
    const EditorArray<hli_infoEditor> entries = GetHLInfo();
    const uint32_t count = entries.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        hli_infoEditor entry = entries.GetAt(i);
        if (HighlightEntryMatches(entry.GetTime(), seconds)) return entry.GetData(highlight);
    }
    return highlight;
}

// ---- Parameters ----------------------------------------------------------------------------------------

HLIEditor& HLIParamsEditor::FindHLIAt(double seconds, HLIEditor& highlight) {
    HLITracksEditor tracks;
    return GetHLITracks(tracks).FindHLIAt(seconds, highlight);
}

void HLIParamsEditor::GetFirstHLInfo(hli_infoEditor& entry) {
    HLITracksEditor tracks;
    GetHLITracks(tracks);
    if (tracks.GetHLInfoCount() > 0) {
        tracks.GetHLInfoAt(0, entry);
    } else {
        tracks.AppendHLInfo(entry);
    }
}

void HLIParamsEditor::GetHLI(HLIEditor& highlight) {
    hli_infoEditor entry;
    GetFirstHLInfo(entry);
    entry.GetData(highlight);
}

void HLIParamsEditor::SetHLI(const HLIEditor& highlight) {
    hli_infoEditor entry;
    GetFirstHLInfo(entry);
    entry.SetData(highlight);
}

void RegisterHighlightPrototypes() {
    HLIParamsEditorBase::kSchema.SetPrototype(HLIParamsEditor());
}

} // namespace Stream
