// Editors of the image information, its VOB table and CSS marks, and of the image additions.
#include "dvd/schemas/image/ImageInfoEditors.h"

#include <iterator>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/vocabulary/ImageScriptKeys.h"

namespace Image {

namespace {
// "css" is a single subtree and so has no element key, while "vob_table" is an array and names the
// key of its elements; the schema given for it describes one row, not the array.
constinit const SchemaChild kImageInfoChildren[] = {
    {&ImageInfoKeys::css, SchemaChildKind::Tree, &CssInfoEditorBase::kSchema, nullptr},
    {&ImageInfoKeys::vob_table, SchemaChildKind::Array, &VobTableEditorBase::kSchema,
     &ImageInfoKeys::vob_tableElement},
};
} // namespace

// Constant initialization makes the schemas usable before any dynamic initializer runs, whatever
// the order of the source files. Their prototypes are set later, by RegisterImageInfoPrototypes.
constinit const SchemaClass ImageInfoEditorBase::kSchema{"Image::ImageInfoEditorBase", &ImageInfoKeys::kGroup,
                                                         std::begin(kImageInfoChildren),
                                                         std::end(kImageInfoChildren)};
// Two null pointers form an empty child range: these nodes have fields but no nested trees or
// arrays.
constinit const SchemaClass CssInfoEditorBase::kSchema{"Image::CssInfoEditorBase", &CssInfoKeys::kGroup,
                                                       nullptr, nullptr};
constinit const SchemaClass VobTableEditorBase::kSchema{"Image::VobTableEditorBase", &VobTableKeys::kGroup,
                                                        nullptr, nullptr};
constinit const SchemaClass ImageAdditionsEditorBase::kSchema{"Image::ImageAdditionsEditorBase",
                                                              &ImageAdditionsKeys::kGroup, nullptr, nullptr};

VobTableArray ImageInfoEditorBase::GetVobTable() {
    return VobTableArray(GetChildContainer(ImageInfoKeys::vob_table));
}

bool ImageAdditions::HasSectorHeaders() const {
    for (const FileInfo record : *this) {
        if (record.GetHasSectorHeaders()) return true;
    }
    return false;
}

// The comparison is on the plain integer, since the enumeration has no named values. The walk
// stops at the first match.
bool ImageAdditions::HasCssType(uint32_t type) const {
    for (const FileInfo record : *this) {
        if (static_cast<uint32_t>(record.GetCssType()) == type) return true;
    }
    return false;
}

bool ImageAdditions::HasCssType2() const {
    return HasCssType(2);
}

bool ImageAdditions::HasCssType1() const {
    return HasCssType(1);
}

// Up to two walks are made. For records of types 0, 0, 1 the first walk finds no 2 and the second
// stops at the third record; a lone type 3 answers false.
bool ImageAdditions::HasCssProtection() const {
    return HasCssType2() || HasCssType1();
}

bool ImageAdditions::FindByName(const std::string& name, FileInfo& record, bool exact) const {
    for (const FileInfo candidate : *this) {
        // The field is read by its key because GetName would return the node's own name instead of
        // the file's.
        const std::string value = StdFieldEditor<std::string>(candidate, ImageAdditionsKeys::name).Get();
        if (exact ? value == name : EqualNoCase(value, name)) {
            // The caller's editor is assigned only on a match, and the immediate return makes the
            // lowest index win among duplicate names.
            record = candidate;
            return true;
        }
    }
    return false;
}

void RegisterImageInfoPrototypes() {
    RegisterDirEntryPrototypes();
    SetElementPrototype(ImageScriptKeys::additionsElement, ImageAdditions());
    ImageAdditionsEditorBase::kSchema.SetPrototype(FileInfo());
    ImageInfoEditorBase::kSchema.SetPrototype(ImageInfo());
    // The table needs two prototypes: this one for the container, and the VobTable set below for
    // each row in it.
    SetElementPrototype(ImageInfoKeys::vob_tableElement, VobTableArray());
    CssInfoEditorBase::kSchema.SetPrototype(CssInfo());
    VobTableEditorBase::kSchema.SetPrototype(VobTable());
}

} // namespace Image
