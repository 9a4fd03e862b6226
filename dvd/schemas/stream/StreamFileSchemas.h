// Generated schema classes of a stream file and of the small records it holds: chapter points,
// frame-cache references, sources, system-stream parts and the "Scenes" node.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/StreamFileKeys.h"

class FileRef;

namespace Stream {

class AudioEncParamsEditor;
class ChapterPointEditor;
class FrameCacheRefSet;
class MetaDataEditor;
class MPEGMapEditor;
class MPVEPARAMEditor;
class MPVNavContainersEditor;
class OGTParamsEditor;
class SourceEditor;
class StillParamsEditor;
class StreamInfoEditor;
class SystemStreamPartEditor;

// "ChapterPoint" nodes (elements "cp" of "ChapterPoints"): one chapter of a stream, at "Time"
// seconds from the stream's start. "UserName" has no accessor.
class ChapterPointEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ChapterPointEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ChapterPointEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    double GetThumbnailOffset() const {
        return GetField<StdFieldEditor<double>>(ChapterPointKeys::ThumbnailOffset);
    }
    void SetThumbnailOffset(double v) {
        SetField<StdFieldEditor<double>>(ChapterPointKeys::ThumbnailOffset, v);
    }
    double GetTime() const { return GetField<StdFieldEditor<double>>(ChapterPointKeys::Time); }
    void SetTime(double v) { SetField<StdFieldEditor<double>>(ChapterPointKeys::Time, v); }
    uint32_t GetType() const { return GetField<StdFieldEditor<uint32_t>>(ChapterPointKeys::Type); }
    void SetType(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ChapterPointKeys::Type, v); }
};

// "FrameCacheRef" nodes (the children of "FrameCacheRefs", named "FRAME_<n>"): the frame cache's
// identifiers of one frame's picture and thumbnail.
class FrameCacheRefEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    FrameCacheRefEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit FrameCacheRefEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetFrameCacheID() const {
        return GetField<StdFieldEditor<std::string>>(FrameCacheRefKeys::FrameCacheID);
    }
    void SetFrameCacheID(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(FrameCacheRefKeys::FrameCacheID, v);
    }
    std::string GetThumbCacheID() const {
        return GetField<StdFieldEditor<std::string>>(FrameCacheRefKeys::ThumbCacheID);
    }
    void SetThumbCacheID(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(FrameCacheRefKeys::ThumbCacheID, v);
    }
};

// "source" nodes (elements of "SourceArray"): filled by copying whole nodes; no accessors.
class sourceEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    sourceEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit sourceEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "SystemStreamPart" nodes (keys: Stream::SystemStreamPartKeys): the byte range [From, To) of one
// media file; To 0 stands for the end of the file.
class SystemStreamPartEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SystemStreamPartEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SystemStreamPartEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    void SetAssetModDate(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SystemStreamPartKeys::AssetModDate, v);
    }
    uint64_t GetFrom() const { return GetField<StdFieldEditor<uint64_t>>(SystemStreamPartKeys::From); }
    void SetFrom(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(SystemStreamPartKeys::From, v); }
    uint64_t GetTo() const { return GetField<StdFieldEditor<uint64_t>>(SystemStreamPartKeys::To); }
    void SetTo(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(SystemStreamPartKeys::To, v); }
    EditorLocator GetFileNode() { return GetChildTree(SystemStreamPartKeys::File); }
    // Binds `file` to the "File" child (created empty when absent) and answers it.
    FileRef& GetFile(FileRef& file);
    // The "File" child becomes a copy of the editor's node (an unbound editor erases it).
    void SetFile(const EditorBase& file) { SetChildTree(SystemStreamPartKeys::File, file); }
};

// "Scenes": the scene lists of a stream and the scene detector's settings. A descriptor without an
// editor class; no prototype is ever registered for it.
struct ScenesSchema {
    static const SchemaClass kSchema;
};

// "StreamFile" nodes (keys: Stream::StreamFileKeys), the "S" elements of a session file's
// "StreamFileArray". Every key is a tree or an array; each typed getter binds the caller's editor
// to the child, creating the child empty (a logged change) when absent. "Alternates" and "Scenes"
// are reached by path only.
class StreamFileEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    StreamFileEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StreamFileEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetStreamInfoNode() { return GetChildTree(StreamFileKeys::StreamInfo); }
    EditorLocator GetSystemStreamPartsNode() { return GetChildContainer(StreamFileKeys::SystemStreamParts); }
    EditorLocator GetHLIParamsNode() { return GetChildTree(StreamFileKeys::HLIParams); }
    EditorLocator GetSPUParamsNode() { return GetChildTree(StreamFileKeys::SPUParams); }

    AudioEncParamsEditor& GetAudioEncParams(AudioEncParamsEditor& out);
    MetaDataEditor& GetMetaData(MetaDataEditor& out);
    FileRef& GetMPEGAudioNavDataFile(FileRef& out);
    // The map editor carries an unbound undo accessor: its changes go straight to the tree and are
    // not recorded for undo (the map is rebuilt from the media, not edited). Creating the child
    // when it is absent is still a logged change.
    MPEGMapEditor& GetMPEGMap(MPEGMapEditor& out);
    MPVEPARAMEditor& GetMPEGVideoParams(MPVEPARAMEditor& out);
    MPVNavContainersEditor& GetMPVNavContainers(MPVNavContainersEditor& out);
    OGTParamsEditor& GetOGTParams(OGTParamsEditor& out);
    StillParamsEditor& GetStillParms(StillParamsEditor& out);
    StreamInfoEditor& GetStreamInfo(StreamInfoEditor& out);
    FileRef& GetThumbFile(FileRef& out);

    // The lists, created empty (a logged change) when absent.
    EditorArray<ChapterPointEditor> GetChapterPoints();
    FrameCacheRefSet GetFrameCacheRefs();
    EditorArray<SourceEditor> GetSourceArray();
    EditorArray<SystemStreamPartEditor> GetSystemStreamParts();

    // The file references become copies of the editor's node (an unbound editor erases them).
    void SetMPEGAudioNavDataFile(const EditorBase& file) {
        SetChildTree(StreamFileKeys::MPEGAudioNavDataFile, file);
    }
    void SetThumbFile(const EditorBase& file) { SetChildTree(StreamFileKeys::ThumbFile, file); }
};

} // namespace Stream
