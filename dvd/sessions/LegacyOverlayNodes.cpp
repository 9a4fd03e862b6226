// Descriptors of the subpicture, highlight, subtitle, chapter-point and tape-list nodes of older
// session files.
#include "dvd/sessions/LegacyOverlayNodes.h"

#include <iterator>

#include "dvd/schemas/stream/HighlightSchemas.h"

namespace OldStreams {

namespace {

// clang-format off
constinit const SchemaChild kLegacySPUParamsChildren[] = {
    {&SPUParamsKeys::SPUTracks, SchemaChildKind::Tree, &kSPUTracksSchema, nullptr},
};
constinit const SchemaChild kLegacySPUTracksChildren[] = {
    {&SPUTracksKeys::SP_DCMetaCmds, SchemaChildKind::Array, &kSPUDataSchema, &SPUTracksKeys::SP_DCMetaCmdsElement},
};
constinit const SchemaChild kLegacySPUDataChildren[] = {
    {&DataKeys::Color, SchemaChildKind::Tree, &kSPUColorSchema, nullptr},
    {&DataKeys::Contrast, SchemaChildKind::Tree, &kSPUContrastSchema, nullptr},
    {&DataKeys::DisplayArea, SchemaChildKind::Tree, &kSPUDisplayAreaSchema, nullptr},
    {&DataKeys::ImageOffset, SchemaChildKind::Tree, &kSPUImageOffsetSchema, nullptr},
};
constinit const SchemaChild kLegacyHLIParamsChildren[] = {
    {&HLIParamsKeys::HLITracks, SchemaChildKind::Tree, &kHLITracksSchema, nullptr},
};
constinit const SchemaChild kLegacyHLITracksChildren[] = {
    {&HLITracksKeys::HL_Info, SchemaChildKind::Array, &kHLIInfoSchema, &HLITracksKeys::HL_InfoElement},
};
constinit const SchemaChild kLegacyHLIInfoChildren[] = {
    {&hli_infoKeys::data, SchemaChildKind::Tree, &Stream::HLIEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kLegacyOGTParamsChildren[] = {
    {&OGTParamsKeys::Areas, SchemaChildKind::Array, &kOGTAreaSchema, &OGTParamsKeys::AreasElement},
};
constinit const SchemaChild kLegacyOGTAreaChildren[] = {
    {&AreaKeys::BK, SchemaChildKind::Tree, &kOGTYCbCrMixSchema, nullptr},
    {&AreaKeys::E1, SchemaChildKind::Tree, &kOGTYCbCrMixSchema, nullptr},
    {&AreaKeys::E2, SchemaChildKind::Tree, &kOGTYCbCrMixSchema, nullptr},
    {&AreaKeys::Pat, SchemaChildKind::Tree, &kOGTYCbCrMixSchema, nullptr},
    {&AreaKeys::SetRect, SchemaChildKind::Tree, &kOGTRectSchema, nullptr},
};
constinit const SchemaChild kLegacyTapeListChildren[] = {
    {&TapeListKeys::Tapes, SchemaChildKind::Array, &kTapeSchema, &TapeListKeys::TapesElement},
};
constinit const SchemaChild kLegacyTapeChildren[] = {
    {&TapeKeys::CPNames, SchemaChildKind::Array, &kCPNameSchema, &TapeKeys::CPNamesElement},
    {&TapeKeys::CPTimes, SchemaChildKind::Array, &kCPTimeSchema, &TapeKeys::CPTimesElement},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass SPUParamsEditorBase::kSchema{"OldStreams::SPUParamsEditorBase", &SPUParamsKeys::kGroup,
    std::begin(kLegacySPUParamsChildren), std::end(kLegacySPUParamsChildren)};
constinit const SchemaClass HLIParamsEditorBase::kSchema{"OldStreams::HLIParamsEditorBase", &HLIParamsKeys::kGroup,
    std::begin(kLegacyHLIParamsChildren), std::end(kLegacyHLIParamsChildren)};
constinit const SchemaClass OGTParamsEditorBase::kSchema{"OldStreams::OGTParamsEditorBase", &OGTParamsKeys::kGroup,
    std::begin(kLegacyOGTParamsChildren), std::end(kLegacyOGTParamsChildren)};
constinit const SchemaClass kSPUTracksSchema{"OldStreams::SPUTracks", &SPUTracksKeys::kGroup,
    std::begin(kLegacySPUTracksChildren), std::end(kLegacySPUTracksChildren)};
constinit const SchemaClass kSPUDataSchema{"OldStreams::Data", &DataKeys::kGroup,
    std::begin(kLegacySPUDataChildren), std::end(kLegacySPUDataChildren)};
constinit const SchemaClass kSPUColorSchema{"OldStreams::Color", &ColorKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kSPUContrastSchema{"OldStreams::Contrast", &ContrastKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kSPUDisplayAreaSchema{"OldStreams::DisplayArea", &DisplayAreaKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kSPUImageOffsetSchema{"OldStreams::ImageOffset", &ImageOffsetKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kHLITracksSchema{"OldStreams::HLITracks", &HLITracksKeys::kGroup,
    std::begin(kLegacyHLITracksChildren), std::end(kLegacyHLITracksChildren)};
constinit const SchemaClass kHLIInfoSchema{"OldStreams::hli_info", &hli_infoKeys::kGroup,
    std::begin(kLegacyHLIInfoChildren), std::end(kLegacyHLIInfoChildren)};
constinit const SchemaClass kOGTAreaSchema{"OldStreams::Area", &AreaKeys::kGroup,
    std::begin(kLegacyOGTAreaChildren), std::end(kLegacyOGTAreaChildren)};
constinit const SchemaClass kOGTYCbCrMixSchema{"OldStreams::YCbCrMix", &YCbCrMixKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kOGTRectSchema{"OldStreams::Rect", &RectKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kTapeListSchema{"OldStreams::TapeList", &TapeListKeys::kGroup,
    std::begin(kLegacyTapeListChildren), std::end(kLegacyTapeListChildren)};
constinit const SchemaClass kTapeSchema{"OldStreams::Tape", &TapeKeys::kGroup,
    std::begin(kLegacyTapeChildren), std::end(kLegacyTapeChildren)};
constinit const SchemaClass kCPNameSchema{"OldStreams::CPName", &CPNameKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kCPTimeSchema{"OldStreams::CPTime", &CPTimeKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass ChapterPointEditor::kTable{"OldStreams::ChapterPointEditorBase", &ChapterPointKeys::kGroup, nullptr, nullptr};
// clang-format on

} // namespace OldStreams
