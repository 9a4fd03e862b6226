// Hand-written editors of the disc-image script, its source and its source folders, and the
// registration of every editor prototype of the script.
#pragma once

#include "dvd/schemas/image/ImageSchemas.h"

namespace Image {

// The editor of a disc-image script (the volume information's "imageScript" child, or a script
// the imager builds).
class ImageScript : public ImageScriptEditorBase {
public:
    using ImageScriptEditorBase::ImageScriptEditorBase;
    EditorBase* Clone() const override { return new ImageScript(*this); }
};

// The editor of the script's source.
class ImageSource : public ImageSourceEditorBase {
public:
    using ImageSourceEditorBase::ImageSourceEditorBase;
    EditorBase* Clone() const override { return new ImageSource(*this); }
};

// The editor of one source folder ("ImageFolder" node).
class FileDescriptor : public ImageFolderEditorBase {
public:
    using ImageFolderEditorBase::ImageFolderEditorBase;
    EditorBase* Clone() const override { return new FileDescriptor(*this); }
};

} // namespace Image

// Registers the prototypes of the whole image script, in this order: the script; the targets; the
// options with the master, layer and T5 text; the sink with the device and speed records (so the
// device-information prototype is a DeviceInfo); the source, its folder list ("filedescriptor"),
// its folders and the directory entries; the additions and the image information. Called at engine start-up;
// a second run replaces every prototype by an equal one.
void RegisterImageEditorPrototypes();
