// Least forms of the stream schema's editors that project nodes hold, and their registration.
#pragma once

#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamSchemas.h"

namespace Stream {

// The editor of a stream-information node (a slide's `StreamInfo`).
class StreamInfoEditor : public StreamInfoEditorBase {
public:
    using StreamInfoEditorBase::StreamInfoEditorBase;
    EditorBase* Clone() const override { return new StreamInfoEditor(*this); }
};

// The editor of the audio encoder parameters of a transcode.
class AudioEncParamsEditor : public AudioEncParamsEditorBase {
public:
    using AudioEncParamsEditorBase::AudioEncParamsEditorBase;
    EditorBase* Clone() const override { return new AudioEncParamsEditor(*this); }
};

// The editor of the MPEG video encoder parameters of a transcode.
class MPVEPARAMEditor : public MPVEPARAMEditorBase {
public:
    using MPVEPARAMEditorBase::MPVEPARAMEditorBase;
    EditorBase* Clone() const override { return new MPVEPARAMEditor(*this); }
};

} // namespace Stream

// Registers the prototypes of the stream classes above (a default editor of each). Called at engine
// start-up; a second run replaces each prototype by an equal one.
void RegisterStreamEditorPrototypes();
