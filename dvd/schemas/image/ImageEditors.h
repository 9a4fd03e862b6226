// Least form of the disc-image script editor that the volume information holds, and its registration.
#pragma once

#include "dvd/schemas/image/ImageSchemas.h"

namespace Image {

// The editor of a disc-image script (the volume information's `imageScript` child).
class ImageScript : public ImageScriptEditorBase {
public:
    using ImageScriptEditorBase::ImageScriptEditorBase;
    EditorBase* Clone() const override { return new ImageScript(*this); }
};

} // namespace Image

// Registers the image script's prototype (a default editor). Called at engine start-up; a second
// run replaces the prototype by an equal one.
void RegisterImageEditorPrototypes();
