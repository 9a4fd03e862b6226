// Descriptors of the data-only stream records (metadata, overlay graphics, still parameters, scenes,
// tape lists), their child getters and registration.
#include "dvd/schemas/stream/StreamRecordSchemas.h"

#include <iterator>

#include "dvd/vocabulary/MediaMetaDataKeys.h"
#include "dvd/vocabulary/OverlayGraphicsKeys.h"
#include "dvd/vocabulary/SceneListKeys.h"
#include "dvd/vocabulary/SubpictureKeys.h"
#include "dvd/vocabulary/TapeListKeys.h"

namespace Stream {

namespace {

// clang-format off
constinit const SchemaChild kMetaDataChildren[] = {
    {&MetaDataKeys::EditableMetaData, SchemaChildKind::Tree, &EditableMetaDataEditorBase::kSchema, nullptr},
    {&MetaDataKeys::StaticMetaData, SchemaChildKind::Tree, &StaticMetaDataEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kOGTParamsChildren[] = {
    {&OGTParamsKeys::Areas, SchemaChildKind::Array, &AreaEditorBase::kSchema, &OGTParamsKeys::AreasElement},
};
constinit const SchemaChild kAreaChildren[] = {
    {&AreaKeys::BK, SchemaChildKind::Tree, &YCbCrMixSchema::kSchema, nullptr},
    {&AreaKeys::E1, SchemaChildKind::Tree, &YCbCrMixSchema::kSchema, nullptr},
    {&AreaKeys::E2, SchemaChildKind::Tree, &YCbCrMixSchema::kSchema, nullptr},
    {&AreaKeys::Pat, SchemaChildKind::Tree, &YCbCrMixSchema::kSchema, nullptr},
    {&AreaKeys::SetRect, SchemaChildKind::Tree, &OGTRectSchema::kSchema, nullptr},
};
constinit const SchemaChild kSceneListChildren[] = {
    {&SceneListKeys::Scenes, SchemaChildKind::Array, &SceneEditorBase::kSchema, &SceneListKeys::ScenesElement},
};
constinit const SchemaChild kTapeListChildren[] = {
    {&TapeListKeys::Tapes, SchemaChildKind::Array, &TapeEditorBase::kSchema, &TapeListKeys::TapesElement},
};
constinit const SchemaChild kTapeChildren[] = {
    {&TapeKeys::CPNames, SchemaChildKind::Array, &CPNameSchema::kSchema, &TapeKeys::CPNamesElement},
    {&TapeKeys::CPTimes, SchemaChildKind::Array, &CPTimeSchema::kSchema, &TapeKeys::CPTimesElement},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass EditableMetaDataEditorBase::kSchema{"Stream::EditableMetaDataEditorBase", &EditableMetaDataKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass StaticMetaDataEditorBase::kSchema{"Stream::StaticMetaDataEditorBase", &StaticMetaDataKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass MetaDataEditorBase::kSchema{"Stream::MetaDataEditorBase", &MetaDataKeys::kGroup,
    std::begin(kMetaDataChildren), std::end(kMetaDataChildren)};
constinit const SchemaClass YCbCrMixSchema::kSchema{"Stream::YCbCrMixEditorBase", &YCbCrMixKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass OGTRectSchema::kSchema{"Stream::RectEditorBase", &RectKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass AreaEditorBase::kSchema{"Stream::AreaEditorBase", &AreaKeys::kGroup,
    std::begin(kAreaChildren), std::end(kAreaChildren)};
constinit const SchemaClass OGTParamsEditorBase::kSchema{"Stream::OGTParamsEditorBase", &OGTParamsKeys::kGroup,
    std::begin(kOGTParamsChildren), std::end(kOGTParamsChildren)};
constinit const SchemaClass StillParamsEditorBase::kSchema{"Stream::StillParamsEditorBase", &StillParamsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SceneListSchema::kSchema{"Stream::SceneListEditorBase", &SceneListKeys::kGroup,
    std::begin(kSceneListChildren), std::end(kSceneListChildren)};
constinit const SchemaClass SceneEditorBase::kSchema{"Stream::SceneEditorBase", &SceneKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SceneDetectorSchema::kSchema{"Stream::SceneDetectorEditorBase", &SceneDetectorKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass CPNameSchema::kSchema{"Stream::CPNameEditorBase", &CPNameKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass CPTimeSchema::kSchema{"Stream::CPTimeEditorBase", &CPTimeKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass TapeEditorBase::kSchema{"Stream::TapeEditorBase", &TapeKeys::kGroup,
    std::begin(kTapeChildren), std::end(kTapeChildren)};
constinit const SchemaClass TapeListEditorBase::kSchema{"Stream::TapeListEditorBase", &TapeListKeys::kGroup,
    std::begin(kTapeListChildren), std::end(kTapeListChildren)};
// clang-format on

EditorLocator MetaDataEditorBase::GetEditableMetaDataNode() {
    return GetChildTree(MetaDataKeys::EditableMetaData);
}

EditorLocator MetaDataEditorBase::GetStaticMetaDataNode() {
    return GetChildTree(MetaDataKeys::StaticMetaData);
}

EditorArray<AreaEditor> OGTParamsEditorBase::GetAreas() {
    return EditorArray<AreaEditor>(GetChildContainer(OGTParamsKeys::Areas));
}

EditorArray<TapeEditor> TapeListEditorBase::GetTapes() {
    return EditorArray<TapeEditor>(GetChildContainer(TapeListKeys::Tapes));
}

TapeEditor& TapeListEditor::GetTapeAt(uint32_t index, TapeEditor& tape) {
    tape = GetTapes().GetAt(index);
    return tape;
}

void RegisterStreamRecordPrototypes() {
    StaticMetaDataEditorBase::kSchema.SetPrototype(StaticMetaDataEditor());
    EditableMetaDataEditorBase::kSchema.SetPrototype(EditableMetaDataEditor());
    MetaDataEditorBase::kSchema.SetPrototype(MetaDataEditor());
    SetElementPrototype(OGTParamsKeys::AreasElement, EditorArray<AreaEditor>());
    AreaEditorBase::kSchema.SetPrototype(AreaEditor());
    OGTParamsEditorBase::kSchema.SetPrototype(OGTParamsEditor());
    StillParamsEditorBase::kSchema.SetPrototype(StillParamsEditor());
    SetElementPrototype(SceneListKeys::ScenesElement, EditorArray<SceneEditor>());
    SceneEditorBase::kSchema.SetPrototype(SceneEditor());
}

} // namespace Stream
