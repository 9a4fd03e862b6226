// Least forms of the the disc-image script schema class that the volume information holds (descriptor and
// constructors; no rows yet).
#pragma once

#include "dvd/tree/editors/SchemaEditor.h"

namespace Image {

// "ImageScript" nodes (keys: Image::ImageScriptKeys).
class ImageScriptEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageScriptEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageScriptEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace Image
