// Generated schema classes: the transcode parameters and the unattended production settings of a project.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ProductionKeys.h"

namespace DravelCore {

// "TranscodeParams" nodes (keys: DravelCore::TranscodeParamsKeys).
class TranscodeParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TranscodeParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TranscodeParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetAudioEncodeParamsNode() { return GetChildTree(TranscodeParamsKeys::AudioEncodeParams); }
    EditorLocator GetMPEGEncodeParamsNode() { return GetChildTree(TranscodeParamsKeys::MPEGEncodeParams); }
};

// "AutoDVD" nodes (keys: DravelCore::AutoDVDKeys).
class AutoDVDEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AutoDVDEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AutoDVDEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
