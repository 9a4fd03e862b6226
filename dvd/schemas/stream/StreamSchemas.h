// Least forms of the stream schema classes that project nodes hold: session file, stream information, encoder
// parameters (descriptor and constructors; no rows yet).
#pragma once

#include "dvd/tree/editors/SchemaEditor.h"

namespace Stream {

// "SessionFile" nodes (keys: Stream::SessionFileKeys).
class SessionFileEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SessionFileEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SessionFileEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "StreamInfo" nodes (keys: Stream::StreamInfoKeys).
class StreamInfoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    StreamInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StreamInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "AudioEncParams" nodes (keys: Stream::AudioEncParamsKeys).
class AudioEncParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AudioEncParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AudioEncParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "MPVEPARAM" nodes (keys: Stream::MPVEPARAMKeys).
class MPVEPARAMEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVEPARAMEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVEPARAMEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace Stream
