// Generated schema classes: the motion-menu encoding parameters and the clips of an automated encode.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/EncodeClipKeys.h"

namespace DravelCore {

// "MMenuEncParms" nodes (keys: DravelCore::MMenuEncParmsKeys).
class MMenuEncParmsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MMenuEncParmsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MMenuEncParmsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    void SetBitrate(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MMenuEncParmsKeys::Bitrate, v); }
};

// "EncodeClip" nodes (keys: DravelCore::EncodeClipKeys).
class EncodeClipEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    EncodeClipEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit EncodeClipEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
