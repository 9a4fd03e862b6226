// The hand-written editors of a domain's stream attributes: video block, audio and subpicture blocks, and one
// stream's language fields.
#pragma once

#include <cstdint>

#include "dvd/model/StreamAttributeSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// The video block ("Video") of a domain's stream attributes.
class VideoAttributeEditor : public DravelCore::VideoEditorBase {
public:
    VideoAttributeEditor() noexcept = default;
    explicit VideoAttributeEditor(const EditorLocator& locator) : VideoEditorBase(locator) {}
    EditorBase* Clone() const override { return new VideoAttributeEditor(*this); }
};

// One stream's record ("attr", kind "StreamAttribute"): its language type, language code and code
// extension, each read and written as an unsigned 32-bit value (every value accepted).
class StreamAttributeEditor : public DravelCore::StreamAttributeEditorBase {
public:
    StreamAttributeEditor() noexcept = default;
    explicit StreamAttributeEditor(const EditorLocator& locator) : StreamAttributeEditorBase(locator) {}
    EditorBase* Clone() const override { return new StreamAttributeEditor(*this); }

    // `type`, `specificCode`, `specificCodeExtension`, in that order.
    void GetAttributes(uint32_t& type, uint32_t& specificCode, uint32_t& specificCodeExtension) const;
    // Writes the three keys in that order, each a logged edit.
    void SetAttributes(uint32_t type, uint32_t specificCode, uint32_t specificCodeExtension);
};

// The `Streams` array of an audio or subpicture block: element i is the record of stream i. A new
// element (InsertAt, Append) is bound to the StreamAttribute key table, reading 0, 0, 0, when the
// block that owns the array is bound; under a plain block it stays plain.
class StreamAttributeArray : public EditorArray<StreamAttributeEditor> {
public:
    StreamAttributeArray() noexcept = default;
    explicit StreamAttributeArray(const EditorLocator& locator)
        : EditorArray<StreamAttributeEditor>(locator) {}
    EditorBase* Clone() const override { return new StreamAttributeArray(*this); }
};

// An audio or subpicture block ("AudioSPUAttribute"): the number of streams the domain declares
// and one record per stream. Stream indexes are checked against the `Streams` array, never against
// `streamCount`: a count read from a file that disagrees with the array makes no read or write
// reach past the array (an index at or past the array's size raises BadEditorExcept "Not
// multi-node in container.").
class AudioSPUAttributeEditor : public DravelCore::AudioSPUAttributeEditorBase {
public:
    // No stream table of a DVD domain holds more streams (8 audio, 32 subpicture).
    static constexpr uint32_t kMaxStreams = 32;

    AudioSPUAttributeEditor() noexcept = default;
    explicit AudioSPUAttributeEditor(const EditorLocator& locator) : AudioSPUAttributeEditorBase(locator) {}
    EditorBase* Clone() const override { return new AudioSPUAttributeEditor(*this); }

    // The list over the `Streams` array (created empty, as a logged edit, when absent).
    StreamAttributeArray GetStreams();
    void GetStreams(StreamAttributeArray& streams) { streams = GetStreams(); }
    // The three values of stream `index` (see StreamAttributeEditor).
    void GetStreamAttributes(uint32_t index, uint32_t& type, uint32_t& specificCode,
                             uint32_t& specificCodeExtension);
    void SetStreamAttributes(uint32_t index, uint32_t type, uint32_t specificCode,
                             uint32_t specificCodeExtension);
    // Sets `streamCount` to n, appends new records while the array has fewer than n, then erases
    // the last record while it has more; records below n keep their values. Every change is a
    // logged edit. An n above kMaxStreams is refused with KV_X ('EDer', -53000) before anything
    // changes.
    void ResizeStreams(uint32_t n);
};

// A domain's stream attributes ("StreamAttributes"): its audio, subpicture and video blocks. Each
// getter creates its child (a logged edit) when it is missing.
class StreamAttributesEditor : public DravelCore::StreamAttributesEditorBase {
public:
    StreamAttributesEditor() noexcept = default;
    explicit StreamAttributesEditor(const EditorLocator& locator) : StreamAttributesEditorBase(locator) {}
    EditorBase* Clone() const override { return new StreamAttributesEditor(*this); }

    // The editor of the "Video" child.
    VideoAttributeEditor GetVideo() { return VideoAttributeEditor(GetVideoNode()); }
    // The editors of the "Audio" and "Subpicture" children.
    AudioSPUAttributeEditor GetAudio() { return AudioSPUAttributeEditor(GetAudioNode()); }
    void GetAudio(AudioSPUAttributeEditor& audio) { audio = GetAudio(); }
    AudioSPUAttributeEditor GetSubpicture() { return AudioSPUAttributeEditor(GetSubpictureNode()); }
    void GetSubpicture(AudioSPUAttributeEditor& subpicture) { subpicture = GetSubpicture(); }

    // Start-up registration: StreamAttributeArray as the list of the "attr" elements, then the
    // "StreamAttributes" prototype. Running it again replaces both.
    static void RegisterPrototypes();
};
