// Descriptor of the image options and the hand-written operations of their editor.
#include "dvd/schemas/image/ImageOptions.h"

#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/schemas/image/MasterOptions.h"

// clang-format off
namespace Image {

namespace {
// Ties image-options nodes to the schemas of their two tree children and adds what plain field
// access lacks: cutting volume identifiers to length and resolving the temporary directory. The
// ImageOptions setters hide the base setters of the same name and forward to them, so the cut
// happens only for calls made through ImageOptions. Reading the temporary directory tests for the
// child first, because fetching its node would create it.
constinit const SchemaChild kImageOptionsChildren[] = {
    {&ImageOptionsKeys::master, SchemaChildKind::Tree, &MasterOptionsEditorBase::kSchema, nullptr},
    {&ImageOptionsKeys::TempDirectory, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
};

std::u16string FirstVolumeIdUnits(const std::u16string& id) {
    // An id of 40 units keeps units 0 to 31; one of exactly 32 is returned whole.
    return id.size() <= ImageOptions::kMaxVolumeIdUnits ? id : id.substr(0, ImageOptions::kMaxVolumeIdUnits);
}
} // namespace

constinit const SchemaClass ImageOptionsEditorBase::kSchema{"Image::ImageOptionsEditorBase", &ImageOptionsKeys::kGroup,
    std::begin(kImageOptionsChildren), std::end(kImageOptionsChildren)};
// clang-format on

MasterOptions& ImageOptionsEditorBase::GetMaster(MasterOptions& out) {
    out = MasterOptions(GetMasterNode());
    return out;
}

void ImageOptions::SetVolumeId(const std::u16string& id) {
    // The base class must be named here: an unqualified call would find this same method and
    // recurse without end.
    ImageOptionsEditorBase::SetVolumeId(FirstVolumeIdUnits(id));
}

void ImageOptions::SetVolumeSetId(const std::u16string& id) {
    ImageOptionsEditorBase::SetVolumeSetId(FirstVolumeIdUnits(id));
}

bool ImageOptions::HasTempDirectory() const {
    AVTree* reference = FieldKey::FindSubtree(ImageOptionsKeys::TempDirectory, AsTree());
    if (reference == nullptr) return false;
    const FileRef file(EditorLocator{reference->AsMultiNode(), GetRoot(), GetAccessor(), nullptr});
    return file.IsValid() && !file.IsEmpty();
}

FileSpec& ImageOptions::GetTempDirectory(FileSpec& out, const FileSpec& base) {
    // Drops whatever the caller's spec held, so the early return below hands back an unset one.
    out = FileSpec();
    if (!HasTempDirectory()) return out;
    FileRef file(GetTempDirectoryNode());
    if (base.IsSet() && base.Exists()) {
        return file.ResolveFrom(out, base, GetDefaultResolveFlags(), GetLocateChooser());
    }
    return file.Resolve(out, GetDefaultResolveFlags(), GetLocateChooser());
}

void RegisterImageOptionsPrototypes() {
    ImageOptionsEditorBase::kSchema.SetPrototype(ImageOptions());
    RegisterMasterOptionsPrototypes();
}

} // namespace Image
