// Descriptors of the stream file's schema classes and the stream file's typed child getters.
#include "dvd/schemas/stream/StreamFileSchemas.h"

#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/stream/AlternatesSchemas.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"

// clang-format off
namespace Stream {

namespace {

constinit const SchemaChild kStreamFileChildren[] = {
    {&StreamFileKeys::Alternates, SchemaChildKind::Tree, &AlternatesSchema::kSchema, nullptr},
    {&StreamFileKeys::AudioEncParams, SchemaChildKind::Tree, &AudioEncParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::ChapterPoints, SchemaChildKind::Array, &ChapterPointEditorBase::kSchema, &StreamFileKeys::ChapterPointsElement},
    {&StreamFileKeys::FrameCacheRefs, SchemaChildKind::Set, &FrameCacheRefEditorBase::kSchema, &StreamFileKeys::FrameCacheRefsElement},
    {&StreamFileKeys::HLIParams, SchemaChildKind::Tree, &HLIParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MetaData, SchemaChildKind::Tree, &MetaDataEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MPEGAudioNavDataFile, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MPEGMap, SchemaChildKind::Tree, &MPEGMapEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MPEGVideoParams, SchemaChildKind::Tree, &MPVEPARAMEditorBase::kSchema, nullptr},
    {&StreamFileKeys::MPVNavContainers, SchemaChildKind::Tree, &MPVNavContainersEditorBase::kSchema, nullptr},
    {&StreamFileKeys::OGTParams, SchemaChildKind::Tree, &OGTParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::Scenes, SchemaChildKind::Tree, &ScenesSchema::kSchema, nullptr},
    {&StreamFileKeys::SourceArray, SchemaChildKind::Array, &sourceEditorBase::kSchema, &StreamFileKeys::SourceArrayElement},
    {&StreamFileKeys::SPUParams, SchemaChildKind::Tree, &SPUParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::StillParms, SchemaChildKind::Tree, &StillParamsEditorBase::kSchema, nullptr},
    {&StreamFileKeys::StreamInfo, SchemaChildKind::Tree, &StreamInfoEditorBase::kSchema, nullptr},
    {&StreamFileKeys::SystemStreamParts, SchemaChildKind::Array, &SystemStreamPartEditorBase::kSchema, &StreamFileKeys::SystemStreamPartsElement},
    {&StreamFileKeys::ThumbFile, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kSystemStreamPartChildren[] = {
    {&SystemStreamPartKeys::File, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kScenesChildren[] = {
    {&ScenesKeys::AssetSceneList, SchemaChildKind::Tree, &SceneListSchema::kSchema, nullptr},
    {&ScenesKeys::DetectorParams, SchemaChildKind::Tree, &SceneDetectorSchema::kSchema, nullptr},
    {&ScenesKeys::UserSceneList, SchemaChildKind::Tree, &SceneListSchema::kSchema, nullptr},
};

} // namespace

constinit const SchemaClass ChapterPointEditorBase::kSchema{"Stream::ChapterPointEditorBase", &ChapterPointKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass FrameCacheRefEditorBase::kSchema{"Stream::FrameCacheRefEditorBase", &FrameCacheRefKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass sourceEditorBase::kSchema{"Stream::sourceEditorBase", &sourceKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SystemStreamPartEditorBase::kSchema{"Stream::SystemStreamPartEditorBase", &SystemStreamPartKeys::kGroup,
    std::begin(kSystemStreamPartChildren), std::end(kSystemStreamPartChildren)};
constinit const SchemaClass ScenesSchema::kSchema{"Stream::ScenesEditorBase", &ScenesKeys::kGroup,
    std::begin(kScenesChildren), std::end(kScenesChildren)};
constinit const SchemaClass StreamFileEditorBase::kSchema{"Stream::StreamFileEditorBase", &StreamFileKeys::kGroup,
    std::begin(kStreamFileChildren), std::end(kStreamFileChildren)};
// clang-format on

FileRef& SystemStreamPartEditorBase::GetFile(FileRef& file) {
    file = FileRef(GetFileNode());
    return file;
}

AudioEncParamsEditor& StreamFileEditorBase::GetAudioEncParams(AudioEncParamsEditor& out) {
    out = AudioEncParamsEditor(GetChildTree(StreamFileKeys::AudioEncParams));
    return out;
}

MetaDataEditor& StreamFileEditorBase::GetMetaData(MetaDataEditor& out) {
    out = MetaDataEditor(GetChildTree(StreamFileKeys::MetaData));
    return out;
}

FileRef& StreamFileEditorBase::GetMPEGAudioNavDataFile(FileRef& out) {
    out = FileRef(GetChildTree(StreamFileKeys::MPEGAudioNavDataFile));
    return out;
}

MPEGMapEditor& StreamFileEditorBase::GetMPEGMap(MPEGMapEditor& out) {
    EditorLocator locator = GetChildTree(StreamFileKeys::MPEGMap);
    locator.accessor = AVUndoAccessor();
    out = MPEGMapEditor(locator);
    return out;
}

MPVEPARAMEditor& StreamFileEditorBase::GetMPEGVideoParams(MPVEPARAMEditor& out) {
    out = MPVEPARAMEditor(GetChildTree(StreamFileKeys::MPEGVideoParams));
    return out;
}

MPVNavContainersEditor& StreamFileEditorBase::GetMPVNavContainers(MPVNavContainersEditor& out) {
    out = MPVNavContainersEditor(GetChildTree(StreamFileKeys::MPVNavContainers));
    return out;
}

OGTParamsEditor& StreamFileEditorBase::GetOGTParams(OGTParamsEditor& out) {
    out = OGTParamsEditor(GetChildTree(StreamFileKeys::OGTParams));
    return out;
}

StillParamsEditor& StreamFileEditorBase::GetStillParms(StillParamsEditor& out) {
    out = StillParamsEditor(GetChildTree(StreamFileKeys::StillParms));
    return out;
}

StreamInfoEditor& StreamFileEditorBase::GetStreamInfo(StreamInfoEditor& out) {
    out = StreamInfoEditor(GetStreamInfoNode());
    return out;
}

FileRef& StreamFileEditorBase::GetThumbFile(FileRef& out) {
    out = FileRef(GetChildTree(StreamFileKeys::ThumbFile));
    return out;
}

EditorArray<ChapterPointEditor> StreamFileEditorBase::GetChapterPoints() {
    return EditorArray<ChapterPointEditor>(GetChildContainer(StreamFileKeys::ChapterPoints));
}

FrameCacheRefSet StreamFileEditorBase::GetFrameCacheRefs() {
    return FrameCacheRefSet(GetChildContainer(StreamFileKeys::FrameCacheRefs));
}

EditorArray<SourceEditor> StreamFileEditorBase::GetSourceArray() {
    return EditorArray<SourceEditor>(GetChildContainer(StreamFileKeys::SourceArray));
}

EditorArray<SystemStreamPartEditor> StreamFileEditorBase::GetSystemStreamParts() {
    return EditorArray<SystemStreamPartEditor>(GetSystemStreamPartsNode());
}

} // namespace Stream
