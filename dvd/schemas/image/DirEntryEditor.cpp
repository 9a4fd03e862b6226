// Editors of the entries of a disc image's directory tree.
#include "dvd/schemas/image/DirEntryEditor.h"

#include <iterator>

#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/DirEntryKeys.h"

namespace Image {

namespace {
constinit const SchemaChild kDirEntryChildren[] = {
    {&DirEntryKeys::entries, SchemaChildKind::Array, &DirEntryEditorBase::kSchema,
     &DirEntryKeys::entriesElement},
    {&DirEntryKeys::session_file, SchemaChildKind::Tree, nullptr, nullptr},
    {&DirEntryKeys::uniqueCounts, SchemaChildKind::Tree, nullptr, nullptr},
    {&DirEntryKeys::volume_params, SchemaChildKind::Tree, nullptr, nullptr},
};
} // namespace

constinit const SchemaClass DirEntryEditorBase::kSchema{"Image::DirEntryEditorBase", &DirEntryKeys::kGroup,
                                                        std::begin(kDirEntryChildren),
                                                        std::end(kDirEntryChildren)};

void DirEntryEditorBase::GetName(std::string* out) const {
    *out = GetField<StdFieldEditor<std::string>>(DirEntryKeys::name);
}

void DirEntryEditorBase::SetName(const std::string& name) {
    SetField<StdFieldEditor<std::string>>(DirEntryKeys::name, name);
}

DirEntryArray DirEntryEditorBase::GetEntries() {
    return DirEntryArray(GetChildContainer(DirEntryKeys::entries));
}

DirEntry& DirEntry::GetParentEntry() const {
    EditorArrayBase& array = dynamic_cast<EditorArrayBase&>(GetParentEditor());
    return dynamic_cast<DirEntry&>(array.GetParentEditor());
}

void RegisterDirEntryPrototypes() {
    DirEntryEditorBase::kSchema.SetPrototype(DirEntry());
    SetElementPrototype(DirEntryKeys::entriesElement, DirEntryArray());
}

} // namespace Image
