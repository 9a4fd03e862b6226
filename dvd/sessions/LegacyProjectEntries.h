// Schema classes of the oldest project files' session-file entries ("SF"), which described their
// streams themselves, and the editor the project conversion reads those streams through.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/sessions/LegacySessionSchemas.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/LegacySessionReferenceKeys.h"

class FileRef;

namespace OldSF {

class SFStreamEditor;
class SourceMediaInfoEditor;

// The classes of the nodes that have a key table but no editor class: "SFStreamDescription",
// its two free-form trees "StreamSesInfo" and "StreamStrInfo", and "FrameCacheRef".
extern const SchemaClass kSFStreamDescriptionSchema;
extern const SchemaClass kStreamSesInfoSchema;
extern const SchemaClass kStreamStrInfoSchema;
extern const SchemaClass kFrameCacheRefSchema;

// The stream descriptions of an entry: "SFStream" elements named "ID_<n>".
using SFStreamSet = EditorSet<SFStreamEditor>;

// "SF": an old session-file entry of a project. Read only: no setters.
class SFEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SFEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SFEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // 0 when unset.
    int32_t GetSFType() const { return GetField<StdFieldEditor<int32_t>>(SFKeys::SFType); }

    // The children, added when absent (bound when this node is bound, else dynamic).
    EditorLocator GetSessionFileRefLocator() { return GetChildTree(SFKeys::SessionFileRef); }
    EditorLocator GetstreamDescriptionsLocator() { return GetChildContainer(SFKeys::streamDescriptions); }
    FileRef& GetSessionFileRef(FileRef& file);
    SFStreamSet GetstreamDescriptions();
};

// "SFStream": one stream described by an old entry.
class SFStreamEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SFStreamEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SFStreamEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetName() const { return GetField<StdFieldEditor<std::string>>(SFStreamKeys::Name); }
    uint64_t GetSize() const { return GetField<StdFieldEditor<uint64_t>>(SFStreamKeys::size); }
    uint32_t GetDecoderIDOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SFStreamKeys::DecoderIDOffset);
    }
    int32_t GetId() const { return GetField<StdFieldEditor<int32_t>>(SFStreamKeys::id); }
    double GetSizeEnd() const { return GetField<StdFieldEditor<double>>(SFStreamKeys::sizeEnd); }
    bool GetSizeLine21() const { return GetField<StdFieldEditor<bool>>(SFStreamKeys::sizeLine21); }
    double GetSizeStart() const { return GetField<StdFieldEditor<double>>(SFStreamKeys::sizeStart); }

    EditorLocator GetSourceFileRefLocator() { return GetChildTree(SFStreamKeys::SourceFileRef); }
    EditorLocator GetSourceMediaInfoLocator() { return GetChildTree(SFStreamKeys::SourceMediaInfo); }
    FileRef& GetSourceFileRef(FileRef& file);
    SourceMediaInfoEditor& GetSourceMediaInfo(SourceMediaInfoEditor& info);
};

// "SourceMediaInfo": the measured parameters of the stream's source.
class SourceMediaInfoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SourceMediaInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SourceMediaInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Binds the node (null: nothing) to the key table; with flag 8 also the existing parameter
    // children, each to its class.
    static void BindSchema(AVTreeMultiNode* node, uint32_t flags) { kSchema.BindSchema(node, flags); }
    using SchemaEditor::BindSchema;

    EditorLocator GetAudioParamsLocator() { return GetChildTree(SourceMediaInfoKeys::AudioParams); }
    EditorLocator GetBasicParamsLocator() { return GetChildTree(SourceMediaInfoKeys::BasicParams); }
    EditorLocator GetVideoParamsLocator() { return GetChildTree(SourceMediaInfoKeys::VideoParams); }
    OldStreams::SrcAudioParamsEditor& GetAudioParams(OldStreams::SrcAudioParamsEditor& params);
    OldStreams::SrcBasicParamsEditor& GetBasicParams(OldStreams::SrcBasicParamsEditor& params);
    OldStreams::SrcVideoParamsEditor& GetVideoParams(OldStreams::SrcVideoParamsEditor& params);
};

class SourceMediaInfoEditor : public SourceMediaInfoEditorBase {
public:
    using SourceMediaInfoEditorBase::SourceMediaInfoEditorBase;
    EditorBase* Clone() const override { return new SourceMediaInfoEditor(*this); }
};

class SFEditor : public SFEditorBase {
public:
    using SFEditorBase::SFEditorBase;
    EditorBase* Clone() const override { return new SFEditor(*this); }
};

// What the project conversion reads of a described stream. The parameter getters add the missing
// "SourceMediaInfo" and parameter children. The kind tests use the legacy numbering of the basic
// parameters' "StreamType": video 0x1xxxx, audio 0x2xxxx, still 0x4xxxx.
class SFStreamEditor : public SFStreamEditorBase {
public:
    using SFStreamEditorBase::SFStreamEditorBase;
    EditorBase* Clone() const override { return new SFStreamEditor(*this); }

    OldStreams::SrcBasicParamsEditor& GetBasicParams(OldStreams::SrcBasicParamsEditor& params);
    OldStreams::SrcVideoParamsEditor& GetVideoParams(OldStreams::SrcVideoParamsEditor& params);
    OldStreams::SrcAudioParamsEditor& GetAudioParams(OldStreams::SrcAudioParamsEditor& params);
    bool IsVideoStream();
    bool IsStillStream();
    bool IsAudioStream();

private:
    uint32_t GetLegacyStreamType();
};

} // namespace OldSF
