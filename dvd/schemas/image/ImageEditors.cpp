// Registration of the disc-image script's editor prototypes.
#include "dvd/schemas/image/ImageEditors.h"

#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"

namespace {

void RegisterImageSourcePrototypes() {
    Image::ImageSourceEditorBase::kSchema.SetPrototype(Image::ImageSource());
    SetElementPrototype(Image::ImageSourceKeys::foldersElement, Image::ImageFolders());
    Image::ImageFolderEditorBase::kSchema.SetPrototype(Image::FileDescriptor());
    Image::RegisterDirEntryPrototypes();
}

} // namespace

void RegisterImageEditorPrototypes() {
    Image::ImageScriptEditorBase::kSchema.SetPrototype(Image::ImageScript());
    Image::RegisterImageTargetsPrototypes();
    Image::RegisterImageOptionsPrototypes();
    Image::RegisterImageSinkPrototypes();
    RegisterImageSourcePrototypes();
    Image::RegisterImageInfoPrototypes(); // the additions, then the image information
}
