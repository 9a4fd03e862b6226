// Descriptors of the disc-image script, its source and its source folders, and their typed getters.
#include "dvd/schemas/image/ImageSchemas.h"

#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"

// clang-format off
namespace Image {

namespace {

// Lays out the node tree of a disc-image script as constant child tables and opens its branches
// through typed editors. Each table gives a child's key, whether it is a tree or an array, the
// schema of the child or of its elements, and for arrays the element key; the kSchema objects are
// built from these tables. A getter fetches the child's node, creating it when missing, and binds
// the caller's editor to it, so even a call meant only for reading can change the document.
constinit const SchemaChild kImageScriptChildren[] = {
    {&ImageScriptKeys::additions, SchemaChildKind::Array, &ImageAdditionsEditorBase::kSchema, &ImageScriptKeys::additionsElement},
    {&ImageScriptKeys::info, SchemaChildKind::Tree, &ImageInfoEditorBase::kSchema, nullptr},
    {&ImageScriptKeys::options, SchemaChildKind::Tree, &ImageOptionsEditorBase::kSchema, nullptr},
    {&ImageScriptKeys::sink, SchemaChildKind::Tree, &ImageSinkEditorBase::kSchema, nullptr},
    {&ImageScriptKeys::source, SchemaChildKind::Tree, &ImageSourceEditorBase::kSchema, nullptr},
    {&ImageScriptKeys::Targets, SchemaChildKind::Array, &DeviceInfoEditorBase::kSchema, &ImageScriptKeys::TargetsElement},
    {&ImageScriptKeys::uniqueCounts, SchemaChildKind::Tree, nullptr, nullptr},
};
// For an array row the schema describes one element, not the array: every "folders" element is an
// ImageFolder node.
constinit const SchemaChild kImageSourceChildren[] = {
    {&ImageSourceKeys::file, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&ImageSourceKeys::folders, SchemaChildKind::Array, &ImageFolderEditorBase::kSchema, &ImageSourceKeys::foldersElement},
};
constinit const SchemaChild kImageFolderChildren[] = {
    {&ImageFolderKeys::click_me_data_folder, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&ImageFolderKeys::dir_entry, SchemaChildKind::Tree, &DirEntryEditorBase::kSchema, nullptr},
    {&ImageFolderKeys::file_ref, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
};

} // namespace

// The table's end is computed, so a new row needs no count updated. Constant initialization has
// the descriptor ready before any dynamic initializer runs, whatever the order of the source
// files.
constinit const SchemaClass ImageScriptEditorBase::kSchema{"Image::ImageScriptEditorBase", &ImageScriptKeys::kGroup,
    std::begin(kImageScriptChildren), std::end(kImageScriptChildren)};
constinit const SchemaClass ImageSourceEditorBase::kSchema{"Image::ImageSourceEditorBase", &ImageSourceKeys::kGroup,
    std::begin(kImageSourceChildren), std::end(kImageSourceChildren)};
constinit const SchemaClass ImageFolderEditorBase::kSchema{"Image::ImageFolderEditorBase", &ImageFolderKeys::kGroup,
    std::begin(kImageFolderChildren), std::end(kImageFolderChildren)};
// clang-format on

ImageOptions& ImageScriptEditorBase::GetOptions(ImageOptions& out) {
    // Assignment rebinds the caller's editor; a node it was bound to earlier is left as it was.
    out = ImageOptions(GetOptionsNode());
    return out;
}

ImageSink& ImageScriptEditorBase::GetSink(ImageSink& out) {
    out = ImageSink(GetSinkNode());
    return out;
}

ImageSource& ImageScriptEditorBase::GetSource(ImageSource& out) {
    out = ImageSource(GetSourceNode());
    return out;
}

ImageInfo& ImageScriptEditorBase::GetInfo(ImageInfo& out) {
    out = ImageInfo(GetInfoNode());
    return out;
}

ImageAdditions& ImageScriptEditorBase::GetAdditions(ImageAdditions& out) {
    out = ImageAdditions(GetAdditionsNode());
    return out;
}

ImageTargetArray& ImageScriptEditorBase::GetTargets(ImageTargetArray& out) {
    // The elements are edited as ImageTargets although the table names the DeviceInfoEditorBase
    // schema: ImageTargets derives from that class and adds no keys.
    out = ImageTargetArray(GetTargetsNode());
    return out;
}

ImageFolders& ImageSourceEditorBase::GetFolders(ImageFolders& out) {
    // Returning the caller's own object allows chaining, as in GetFolders(folders).AppendNew().
    out = ImageFolders(GetFoldersNode());
    return out;
}

} // namespace Image
