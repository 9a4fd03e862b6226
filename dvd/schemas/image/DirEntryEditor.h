// Editors of the entries of a disc image's directory tree.
#pragma once

#include <string>

#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"

namespace Image {

class DirEntry;
using DirEntryArray = EditorArray<DirEntry>;

// The generated class of "DirEntry" nodes (one file or folder of the image). This least form has
// the entry's name and its array of entries; the other fields are read through the field editors
// where needed.
class DirEntryEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    DirEntryEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DirEntryEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The node's own name in the tree (EditorBase), beside the entry's "name" field below.
    using EditorBase::GetName;
    // The "name" field into *out: the file or folder name as it will appear on the disc.
    void GetName(std::string* out) const;
    void SetName(const std::string& name);
    // The "entries" array: the files and folders inside this folder.
    DirEntryArray GetEntries();
};

// The hand-written directory-entry editor.
class DirEntry : public DirEntryEditorBase {
public:
    using DirEntryEditorBase::DirEntryEditorBase;
    EditorBase* Clone() const override { return new DirEntry(*this); }

    // The folder whose entry array holds this entry: the parent of the entry's array, each step a
    // checked down-cast (std::bad_cast when a parent is not of the expected class). The editor
    // belongs to the parent's tree cache (see EditorBase::GetParentEditor): use it in place, never
    // delete it. An entry without parent raises the editors' errors ("Tree has no parent.").
    DirEntry& GetParentEntry() const;
};

// Registers the prototypes of the directory-entry class and of its entry arrays (engine start-up);
// may be called any number of times.
void RegisterDirEntryPrototypes();

} // namespace Image
