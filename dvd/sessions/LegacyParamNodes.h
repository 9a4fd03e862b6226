// Schema classes of the audio and video parameter subtrees of older session files: encoder and
// source parameters and the places of the video header tables in the parameter data file.
#pragma once

#include <cstdint>

#include "dvd/files/FileRef.h"
#include "dvd/platform/base/system/HasVideoRate.h"
#include "dvd/sessions/LegacySessionSchemas.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/LegacySessionFileKeys.h"

namespace OldStreams {

class AudioSrcParamsEditor;
class VideoSrcParamsEditor;
class GOPHeaderEditor;
class PicHeaderEditor;
class SeqHeaderEditor;

// "AudioParams": an audio stream's encoder settings, source description and parameter data file.
// "AudioEncParams" has no getter (generic tree access only).
class AudioParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AudioParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AudioParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetAudioSrcParamsLocator() {
        return GetChildTree(AudioParamsKeys::AudioSrcParams, ChildFactoryUse::Skip);
    }
    EditorLocator GetParamDataFileLocator() { return GetChildTree(AudioParamsKeys::ParamDataFile); }
    AudioSrcParamsEditor& GetAudioSrcParams(AudioSrcParamsEditor& params);
    FileRef& GetParamDataFile(FileRef& file);
};

// "AudioSrcParams": the source description of an audio stream.
class AudioSrcParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    explicit AudioSrcParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetAudioParamsLocator() { return GetChildTree(AudioSrcParamsKeys::AudioParams); }
    EditorLocator GetBasicParamsLocator() { return GetChildTree(AudioSrcParamsKeys::BasicParams); }
    SrcAudioParamsEditor& GetAudioParams(SrcAudioParamsEditor& params);
    SrcBasicParamsEditor& GetBasicParams(SrcBasicParamsEditor& params);
};

// "VideoParams": a video stream's header tables, encoder settings and source description.
class VideoParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    VideoParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VideoParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetGOP_HeaderLocator() {
        return GetChildTree(VideoParamsKeys::GOP_Header, ChildFactoryUse::Skip);
    }
    EditorLocator GetMPVEncodeParamsLocator() { return GetChildTree(VideoParamsKeys::MPVEncodeParams); }
    EditorLocator GetParamDataFileLocator() { return GetChildTree(VideoParamsKeys::ParamDataFile); }
    EditorLocator GetPic_HeaderLocator() {
        return GetChildTree(VideoParamsKeys::Pic_Header, ChildFactoryUse::Skip);
    }
    EditorLocator GetSeq_HeaderLocator() {
        return GetChildTree(VideoParamsKeys::Seq_Header, ChildFactoryUse::Skip);
    }
    EditorLocator GetVideoSrcParamsLocator() {
        return GetChildTree(VideoParamsKeys::VideoSrcParams, ChildFactoryUse::Skip);
    }
    FileRef& GetParamDataFile(FileRef& file);
    GOPHeaderEditor& GetGOP_Header(GOPHeaderEditor& header);
    PicHeaderEditor& GetPic_Header(PicHeaderEditor& header);
    SeqHeaderEditor& GetSeq_Header(SeqHeaderEditor& header);
    VideoSrcParamsEditor& GetVideoSrcParams(VideoSrcParamsEditor& params);
};

// "VideoSrcParams": the source description of a video stream.
class VideoSrcParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    explicit VideoSrcParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetBasicParamsLocator() { return GetChildTree(VideoSrcParamsKeys::BasicParams); }
    EditorLocator GetVideoParamsLocator() { return GetChildTree(VideoSrcParamsKeys::VideoParams); }
    SrcBasicParamsEditor& GetBasicParams(SrcBasicParamsEditor& params);
    SrcVideoParamsEditor& GetVideoParams(SrcVideoParamsEditor& params);
};

// "GOP_Header", "Pic_Header", "Seq_Header": where one header table lies in the parameter data
// file ("Endian" 1, the others 0 when absent).
class GOP_HeaderEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    explicit GOP_HeaderEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetEndian() const { return GetField<StdFieldEditor<uint32_t>>(GOP_HeaderKeys::Endian); }
    uint64_t GetFileOffset() const { return GetField<StdFieldEditor<uint64_t>>(GOP_HeaderKeys::FileOffset); }
    uint32_t GetNumEntries() const { return GetField<StdFieldEditor<uint32_t>>(GOP_HeaderKeys::NumEntries); }
};

class Pic_HeaderEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    explicit Pic_HeaderEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetEndian() const { return GetField<StdFieldEditor<uint32_t>>(Pic_HeaderKeys::Endian); }
    uint64_t GetFileOffset() const { return GetField<StdFieldEditor<uint64_t>>(Pic_HeaderKeys::FileOffset); }
    uint32_t GetNumEntries() const { return GetField<StdFieldEditor<uint32_t>>(Pic_HeaderKeys::NumEntries); }
};

class Seq_HeaderEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    explicit Seq_HeaderEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetEndian() const { return GetField<StdFieldEditor<uint32_t>>(Seq_HeaderKeys::Endian); }
    uint64_t GetFileOffset() const { return GetField<StdFieldEditor<uint64_t>>(Seq_HeaderKeys::FileOffset); }
    uint32_t GetNumEntries() const { return GetField<StdFieldEditor<uint32_t>>(Seq_HeaderKeys::NumEntries); }
};

class AudioParamsEditor : public AudioParamsEditorBase {
public:
    using AudioParamsEditorBase::AudioParamsEditorBase;
    EditorBase* Clone() const override { return new AudioParamsEditor(*this); }
};

class AudioSrcParamsEditor : public AudioSrcParamsEditorBase {
public:
    using AudioSrcParamsEditorBase::AudioSrcParamsEditorBase;
    EditorBase* Clone() const override { return new AudioSrcParamsEditor(*this); }
};

// As a rate source: the frame-rate code of the first static setting set of "MPVEncodeParams".
class VideoParamsEditor : public VideoParamsEditorBase, public HasVideoRate {
public:
    using VideoParamsEditorBase::VideoParamsEditorBase;
    EditorBase* Clone() const override { return new VideoParamsEditor(*this); }

    // True for frame-rate codes 3 and 6 (25 and 50 frames per second), false for 4, 5, 7, 8; any
    // other code raises KV_X 'DVer' -19007. An empty static list first gains an item at 0.0
    // (whose code reads 0, so the call then raises).
    bool IsPALRate() override;
    // "TCMODE" of "MPVEncodeParams" (2 when absent).
    uint32_t GetTCMode() override;
};

class VideoSrcParamsEditor : public VideoSrcParamsEditorBase {
public:
    using VideoSrcParamsEditorBase::VideoSrcParamsEditorBase;
    EditorBase* Clone() const override { return new VideoSrcParamsEditor(*this); }
};

class GOPHeaderEditor : public GOP_HeaderEditorBase {
public:
    using GOP_HeaderEditorBase::GOP_HeaderEditorBase;
    EditorBase* Clone() const override { return new GOPHeaderEditor(*this); }
};

class PicHeaderEditor : public Pic_HeaderEditorBase {
public:
    using Pic_HeaderEditorBase::Pic_HeaderEditorBase;
    EditorBase* Clone() const override { return new PicHeaderEditor(*this); }
};

class SeqHeaderEditor : public Seq_HeaderEditorBase {
public:
    using Seq_HeaderEditorBase::Seq_HeaderEditorBase;
    EditorBase* Clone() const override { return new SeqHeaderEditor(*this); }
};

} // namespace OldStreams
