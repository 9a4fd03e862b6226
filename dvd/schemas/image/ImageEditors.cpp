// Registration of the disc-image script's editor prototype.
#include "dvd/schemas/image/ImageEditors.h"

void RegisterImageEditorPrototypes() {
    Image::ImageScriptEditorBase::kSchema.SetPrototype(Image::ImageScript());
}
