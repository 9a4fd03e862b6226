// Generated schema classes: the stream attributes a domain of the volume declares.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/StreamAttributeKeys.h"

namespace DravelCore {

// "StreamAttributes" nodes (keys: DravelCore::StreamAttributesKeys).
class StreamAttributesEditorBase : public SchemaEditor {
public:
    // The descriptor is one static object per class, and the constructors hand it to SchemaEditor.
    // It ties the class to its key group and child table; its definition is constinit, so it is
    // ready before any dynamic initialization uses an editor.
    static const SchemaClass kSchema;
    // Gives an editor that knows its schema but has no node yet; the locator form below attaches
    // it to one.
    StreamAttributesEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StreamAttributesEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Returns a locator rather than an editor, so the caller chooses the class to wrap it in:
    // StreamAttributesEditor::GetAudio builds an AudioSPUAttributeEditor from it. Not const,
    // because fetching a missing child inserts it.
    EditorLocator GetAudioNode() { return GetChildTree(StreamAttributesKeys::Audio); }
    EditorLocator GetSubpictureNode() { return GetChildTree(StreamAttributesKeys::Subpicture); }
    EditorLocator GetVideoNode() { return GetChildTree(StreamAttributesKeys::Video); }
};

// "AudioSPUAttribute" nodes (keys: DravelCore::AudioSPUAttributeKeys).
class AudioSPUAttributeEditorBase : public SchemaEditor {
public:
    // Used for audio and subpicture blocks alike; what tells them apart is the key under which the
    // parent holds the node.
    static const SchemaClass kSchema;
    AudioSPUAttributeEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AudioSPUAttributeEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The template argument fixes the storage type the value is read as. The mode has a getter
    // only, so this class offers no way to change it.
    uint32_t GetApplicationMode() const {
        return GetField<StdFieldEditor<uint32_t>>(AudioSPUAttributeKeys::applicationMode);
    }
    uint32_t GetStreamCount() const {
        return GetField<StdFieldEditor<uint32_t>>(AudioSPUAttributeKeys::streamCount);
    }
    // Writes the number alone and leaves the `Streams` array as it is: with 2 records,
    // SetStreamCount(5) still leaves 2. AudioSPUAttributeEditor::ResizeStreams is the call that
    // changes both together.
    void SetStreamCount(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(AudioSPUAttributeKeys::streamCount, v);
    }
    // Goes through GetChildContainer, not GetChildTree, matching the Array kind that the
    // descriptor gives `Streams`. A missing array is created empty, so a mere look at the streams
    // can edit the tree.
    EditorLocator GetStreamsNode() { return GetChildContainer(AudioSPUAttributeKeys::Streams); }
};

// "StreamAttribute" nodes (keys: DravelCore::StreamAttributeKeys).
class StreamAttributeEditorBase : public SchemaEditor {
public:
    // Describes one element of the `Streams` array; the parent's child table points here for the
    // element schema.
    static const SchemaClass kSchema;
    StreamAttributeEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StreamAttributeEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetSpecificCode() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamAttributeKeys::specificCode);
    }
    // Stores v unchanged, with no check against the stream's type. The three fields are separate
    // edits, so a caller that needs them to agree has to set each one;
    // StreamAttributeEditor::SetAttributes does so.
    void SetSpecificCode(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(StreamAttributeKeys::specificCode, v);
    }
    uint32_t GetSpecificCodeExtension() const {
        return GetField<StdFieldEditor<uint32_t>>(StreamAttributeKeys::specificCodeExtension);
    }
    void SetSpecificCodeExtension(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(StreamAttributeKeys::specificCodeExtension, v);
    }
    uint32_t GetType() const { return GetField<StdFieldEditor<uint32_t>>(StreamAttributeKeys::type); }
    void SetType(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamAttributeKeys::type, v); }
    // CheckValid, then binds this editor's node to the class's key table with the flags.
    void BindNode(uint32_t flags) { BindSchema(flags); }
};

// "Video" nodes (keys: DravelCore::VideoKeys).
class VideoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    VideoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VideoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Application type, display mode, film camera mode and source letterboxing are read-only
    // through this class; the other video fields have setters.
    uint32_t GetApplicationType() const {
        return GetField<StdFieldEditor<uint32_t>>(VideoKeys::applicationType);
    }
    uint32_t GetApsLevel() const { return GetField<StdFieldEditor<uint32_t>>(VideoKeys::apsLevel); }
    void SetApsLevel(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(VideoKeys::apsLevel, v); }
    uint32_t GetCopyrights() const { return GetField<StdFieldEditor<uint32_t>>(VideoKeys::copyrights); }
    void SetCopyrights(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(VideoKeys::copyrights, v); }
    // Stored as bool, unlike the numeric fields around it. The getter and setter must name the
    // same StdFieldEditor type, so change both together.
    bool GetCss() const { return GetField<StdFieldEditor<bool>>(VideoKeys::css); }
    void SetCss(bool v) { SetField<StdFieldEditor<bool>>(VideoKeys::css, v); }
    uint32_t GetDisplayMode() const { return GetField<StdFieldEditor<uint32_t>>(VideoKeys::displayMode); }
    uint32_t GetFilmCameraMode() const {
        return GetField<StdFieldEditor<uint32_t>>(VideoKeys::filmCameraMode);
    }
    bool GetIsCopyrighted() const { return GetField<StdFieldEditor<bool>>(VideoKeys::isCopyrighted); }
    void SetIsCopyrighted(bool v) { SetField<StdFieldEditor<bool>>(VideoKeys::isCopyrighted, v); }
    uint32_t GetSourceLetterboxed() const {
        return GetField<StdFieldEditor<uint32_t>>(VideoKeys::sourceLetterboxed);
    }
};

} // namespace DravelCore
