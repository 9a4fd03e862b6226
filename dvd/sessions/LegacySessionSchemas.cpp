// Descriptors of the older session-file classes and the translation of their kind numbering.
#include "dvd/sessions/LegacySessionSchemas.h"

#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/sessions/LegacyOverlayNodes.h"
#include "dvd/sessions/LegacyParamNodes.h"

namespace OldStreams {

namespace {

constexpr const SchemaClass* kLegacyFileRefSchema = &FileReference::FileReferenceEditorBase::kSchema;

// The tape list and the chapter points have no class in these rows (null): their stored nodes stay
// dynamic, as older files wrote them without a fixed layout; binding leaves them alone.
// clang-format off
constinit const SchemaChild kLegacySessionFileChildren[] = {
    {&SessionFileKeys::StreamInfoArray, SchemaChildKind::Array, &StreamInfoEditorBase::kSchema, &SessionFileKeys::StreamInfoArrayElement},
    {&SessionFileKeys::TapeList, SchemaChildKind::Tree, nullptr, nullptr},
};
constinit const SchemaChild kLegacyStreamInfoChildren[] = {
    {&StreamInfoKeys::ChapterPoints, SchemaChildKind::Array, nullptr, &StreamInfoKeys::ChapterPointsElement},
    {&StreamInfoKeys::StreamFile, SchemaChildKind::Tree, &StreamFileEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kLegacyStreamFileChildren[] = {
    {&StreamFileKeys::AudioParams, SchemaChildKind::Tree, &AudioParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::EDLFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::HLIParams, SchemaChildKind::Tree, &HLIParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MovieFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::MPEGMap, SchemaChildKind::Tree, &MPEGMapEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MPEGVideoParams, SchemaChildKind::Tree, &VideoParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MPVSegFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::OGTParams, SchemaChildKind::Tree, &OGTParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::RawFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::SourceArray, SchemaChildKind::Array, &kSourceElementSchema, &StreamFileKeys::SourceArrayElement},
    {&StreamFileKeys::SPUParams, SchemaChildKind::Tree, &SPUParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::SrcFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::SystemStreamParts, SchemaChildKind::Array, &kSystemStreamPartElementSchema, &StreamFileKeys::SystemStreamPartsElement},
    {&StreamFileKeys::ThumbFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
    {&StreamFileKeys::WAVFile, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
};
constinit const SchemaChild kLegacySystemStreamPartChildren[] = {
    {&SystemStreamPartKeys::File, SchemaChildKind::Tree, kLegacyFileRefSchema, nullptr},
};
constinit const SchemaChild kLegacyMPEGMapChildren[] = {
    {&MPEGMapKeys::EntryPoints, SchemaChildKind::Array, &kEntryElementSchema, &MPEGMapKeys::EntryPointsElement},
};
constinit const SchemaChild kLegacySrcVideoParamsChildren[] = {
    {&SrcVideoParamsKeys::BoundingRect, SchemaChildKind::Tree, &Geometry::RectEditorBase::kSchema, nullptr},
    {&SrcVideoParamsKeys::FrameRect, SchemaChildKind::Tree, &Geometry::RectEditorBase::kSchema, nullptr},
    {&SrcVideoParamsKeys::SrcMPEGVideoParams, SchemaChildKind::Tree, &SrcMPEGVideoParamsEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kLegacySrcAudioParamsChildren[] = {
    {&SrcAudioParamsKeys::SrcMPEGAudioParams, SchemaChildKind::Tree, &SrcMPEGAudioParamsEditorBase::kSchema, nullptr},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass kSourceElementSchema{"OldStreams::source", &sourceKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kSystemStreamPartElementSchema{"OldStreams::SystemStreamPart", &SystemStreamPartKeys::kGroup,
    std::begin(kLegacySystemStreamPartChildren), std::end(kLegacySystemStreamPartChildren)};
constinit const SchemaClass kEntryElementSchema{"OldStreams::Entry", &EntryKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SessionFileEditorBase::kSchema{"OldStreams::SessionFileEditorBase", &SessionFileKeys::kGroup,
    std::begin(kLegacySessionFileChildren), std::end(kLegacySessionFileChildren)};
constinit const SchemaClass StreamInfoEditorBase::kSchema{"OldStreams::StreamInfoEditorBase", &StreamInfoKeys::kGroup,
    std::begin(kLegacyStreamInfoChildren), std::end(kLegacyStreamInfoChildren)};
constinit const SchemaClass StreamFileEditorBase::kSchema{"OldStreams::StreamFileEditorBase", &StreamFileKeys::kGroup,
    std::begin(kLegacyStreamFileChildren), std::end(kLegacyStreamFileChildren)};
constinit const SchemaClass MPEGMapEditorBase::kSchema{"OldStreams::MPEGMapEditorBase", &MPEGMapKeys::kGroup,
    std::begin(kLegacyMPEGMapChildren), std::end(kLegacyMPEGMapChildren)};
constinit const SchemaClass SrcBasicParamsEditorBase::kSchema{"OldStreams::SrcBasicParamsEditorBase", &SrcBasicParamsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SrcVideoParamsEditorBase::kSchema{"OldStreams::SrcVideoParamsEditorBase", &SrcVideoParamsKeys::kGroup,
    std::begin(kLegacySrcVideoParamsChildren), std::end(kLegacySrcVideoParamsChildren)};
constinit const SchemaClass SrcMPEGVideoParamsEditorBase::kSchema{"OldStreams::SrcMPEGVideoParamsEditorBase", &SrcMPEGVideoParamsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SrcAudioParamsEditorBase::kSchema{"OldStreams::SrcAudioParamsEditorBase", &SrcAudioParamsKeys::kGroup,
    std::begin(kLegacySrcAudioParamsChildren), std::end(kLegacySrcAudioParamsChildren)};
constinit const SchemaClass SrcMPEGAudioParamsEditorBase::kSchema{"OldStreams::SrcMPEGAudioParamsEditorBase", &SrcMPEGAudioParamsKeys::kGroup, nullptr, nullptr};
// clang-format on

uint32_t SrcBasicParamsEditor::GetStreamFileType() const {
    const uint32_t fileType = GetFileType();
    switch (fileType) {
    case 0x10000:
    case 0x10002:
    case 0x10003:
    case 0x20000:
    case 0x20001:
    case 0x20002:
    case 0x20003:
    case 0x20004:
    case 0x20005:
    case 0x40000:
    case 0x40001:
    case 0x40003:
    case 0x40004:
    case 0x40005:
    case 0x40006:
    case 0x40007:
    case 0x40008:
    case 0x40009:
        return 2;
    case 0x10001:
    case 0x30001:
        return 5;
    case 0x30000:
        return 4;
    case 0x30002:
        return 6;
    case 0x30003:
        return 7;
    case 0x40002:
        return 8;
    default:
        return 0;
    }
}

uint32_t SrcBasicParamsEditor::GetStreamClassType() const {
    const uint32_t streamType = GetStreamType();
    const bool elementary = GetFileType() == streamType;
    switch (streamType) {
    case 0x10000:
        return 0x10000;
    case 0x10001:
        return 0x10005;
    case 0x10002:
        return elementary ? 0x10001 : 0x10003;
    case 0x10003:
        return 0x10006;
    case 0x20000:
        return 0x30000;
    case 0x20001:
        return 0x30001;
    case 0x20002:
        return elementary ? 0x30002 : 0x30007;
    case 0x20003:
        return elementary ? 0x30003 : 0x30008;
    case 0x20004:
        return elementary ? 0x30004 : 0x30009;
    case 0x20005:
        return elementary ? 0x30005 : 0x3000A;
    case 0x40000:
        return 0x20000;
    case 0x40001:
        return 0x20001;
    case 0x40002:
    case 0x40009:
        return 0x20002;
    case 0x40003:
        return 0x20003;
    case 0x40004:
        return 0x20004;
    case 0x40005:
        return 0x20005;
    case 0x40006:
        return 0x20006;
    case 0x40007:
        return 0x20007;
    case 0x40008:
        return 0x20008;
    default:
        return 0;
    }
}

RectEditor& SrcVideoParamsEditor::GetFrameRect(RectEditor& rect) {
    rect = RectEditor(GetFrameRectLocator());
    return rect;
}

RectEditor& SrcVideoParamsEditor::GetBoundingRect(RectEditor& rect) {
    rect = RectEditor(GetBoundingRectLocator());
    return rect;
}

} // namespace OldStreams
