// Editors of what a disc-image script records about its image: the image information with its VOB table
// and CSS marks, and the additions that carry each DVD-Video file's protection attributes.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ImageInfoKeys.h"

namespace Image {

// The protection type of a file of the image, stored as a plain integer: every value is accepted.
// The engine uses 0 (none, the default), 1 (written by the compilation back end for a protected
// VOB file) and 2 (a second type that the master writer recognises); the schema names none.
enum ProtectionSystemTypes : uint32_t {};

// ---- Image information ("info" of an "ImageScript") -------------------------------------------------

class VobTable;
// The VOB table: one row per VOB file of the DVD-Video volume ("vob_table", element class "vob").
using VobTableArray = EditorArray<VobTable>;

// "ImageInfo" nodes: what the image builder learnt about the image it laid out. "compatability",
// "encrypt", "estimate_meta_data_size", "estimated_size" and "css" have no accessors.
class ImageInfoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Sectors of the first layer: the layer-1 start byte divided by the sector size.
    uint32_t GetFirstLayerSectorCount() const {
        return GetField<StdFieldEditor<uint32_t>>(ImageInfoKeys::first_layer_sector_count);
    }
    void SetFirstLayerSectorCount(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(ImageInfoKeys::first_layer_sector_count, v);
    }
    uint32_t GetMetaDataStartSector() const {
        return GetField<StdFieldEditor<uint32_t>>(ImageInfoKeys::meta_data_start_sector);
    }
    void SetMetaDataStartSector(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(ImageInfoKeys::meta_data_start_sector, v);
    }
    uint32_t GetSectorCountForAdp() const {
        return GetField<StdFieldEditor<uint32_t>>(ImageInfoKeys::sector_count_for_adp);
    }
    void SetSectorCountForAdp(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(ImageInfoKeys::sector_count_for_adp, v);
    }
    // Bytes per sector: 2048 (the default), or 2054 when the sectors carry 6-byte headers.
    uint32_t GetSectorSize() const { return GetField<StdFieldEditor<uint32_t>>(ImageInfoKeys::sector_size); }
    void SetSectorSize(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ImageInfoKeys::sector_size, v); }
    // Bytes to transfer for the whole image (64-bit: images pass 4 GB).
    uint64_t GetTransferByteCount() const {
        return GetField<StdFieldEditor<uint64_t>>(ImageInfoKeys::transfer_byte_count);
    }
    void SetTransferByteCount(uint64_t v) {
        SetField<StdFieldEditor<uint64_t>>(ImageInfoKeys::transfer_byte_count, v);
    }
    // The VOB table, created empty (a logged change) when absent.
    VobTableArray GetVobTable();
};

// "CssInfo" nodes ("css" of "ImageInfo"): the "audio" and "video" marks; no accessors.
class CssInfoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    CssInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit CssInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "VobTable" nodes: one VOB file of the image, written by the image builder in the order file name,
// title set, copyright-management byte, first and last sector, and read back by the master writer.
class VobTableEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    VobTableEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VobTableEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    void SetFileName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(VobTableKeys::file_name, v);
    }
    uint32_t GetVTSNumber() const { return GetField<StdFieldEditor<uint32_t>>(VobTableKeys::VTS_Number); }
    void SetVTSNumber(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(VobTableKeys::VTS_Number, v); }
    // The copyright-management byte of the file's sectors (only the low 8 bits are used).
    uint32_t GetVCPRMAI() const { return GetField<StdFieldEditor<uint32_t>>(VobTableKeys::VCPR_MAI); }
    void SetVCPRMAI(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(VobTableKeys::VCPR_MAI, v); }
    uint32_t GetStartAddress() const {
        return GetField<StdFieldEditor<uint32_t>>(VobTableKeys::Start_Address);
    }
    void SetStartAddress(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(VobTableKeys::Start_Address, v); }
    uint32_t GetEndAddress() const { return GetField<StdFieldEditor<uint32_t>>(VobTableKeys::End_Address); }
    void SetEndAddress(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(VobTableKeys::End_Address, v); }
};

class ImageInfo : public ImageInfoEditorBase {
public:
    using ImageInfoEditorBase::ImageInfoEditorBase;
    EditorBase* Clone() const override { return new ImageInfo(*this); }
};

class CssInfo : public CssInfoEditorBase {
public:
    using CssInfoEditorBase::CssInfoEditorBase;
    EditorBase* Clone() const override { return new CssInfo(*this); }
};

class VobTable : public VobTableEditorBase {
public:
    using VobTableEditorBase::VobTableEditorBase;
    EditorBase* Clone() const override { return new VobTable(*this); }
};

// ---- Additions ("additions" of an "ImageScript", element class "fi") ------------------------------------

// "ImageAdditions" nodes: one DVD-Video file that needs protection attributes in the image, by
// name. The values are plain attributes of the authored disc; nothing is computed from them here.
class ImageAdditionsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageAdditionsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageAdditionsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetCgms() const { return GetField<StdFieldEditor<uint32_t>>(ImageAdditionsKeys::cgms); }
    void SetCgms(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ImageAdditionsKeys::cgms, v); }
    ProtectionSystemTypes GetCssType() const {
        return GetField<StdFieldEditor<ProtectionSystemTypes>>(ImageAdditionsKeys::css_type);
    }
    void SetCssType(ProtectionSystemTypes v) {
        SetField<StdFieldEditor<ProtectionSystemTypes>>(ImageAdditionsKeys::css_type, v);
    }
    bool GetHasSectorHeaders() const {
        return GetField<StdFieldEditor<bool>>(ImageAdditionsKeys::has_sector_headers);
    }
    void SetHasSectorHeaders(bool v) {
        SetField<StdFieldEditor<bool>>(ImageAdditionsKeys::has_sector_headers, v);
    }
    void SetIsCopyright(bool v) { SetField<StdFieldEditor<bool>>(ImageAdditionsKeys::is_copyright, v); }
    // The "name" field (the file's name in its folder); EditorBase::GetName is the node's own name.
    void SetName(const std::string& v) { SetField<StdFieldEditor<std::string>>(ImageAdditionsKeys::name, v); }
};

// The editor of one addition record.
class FileInfo : public ImageAdditionsEditorBase {
public:
    using ImageAdditionsEditorBase::ImageAdditionsEditorBase;
    EditorBase* Clone() const override { return new FileInfo(*this); }
};

// The additions of an image script, read by the image builder and the master writer. Every
// look-up walks the records in index order; an unbound or empty array answers false.
class ImageAdditions : public EditorArray<FileInfo> {
public:
    ImageAdditions() noexcept = default;
    explicit ImageAdditions(const EditorLocator& locator) : EditorArray<FileInfo>(locator) {}
    EditorBase* Clone() const override { return new ImageAdditions(*this); }

    // A record has "has_sector_headers" true.
    bool HasSectorHeaders() const;
    // A record has "css_type" 2 / 1.
    bool HasCssType2() const;
    bool HasCssType1() const;
    // HasCssType2, or else HasCssType1.
    bool HasCssProtection() const;
    // Binds `record` to the first record whose "name" equals `name` (exactly, or ignoring letter
    // case when `exact` is false) and answers true; false, `record` untouched, when none does.
    bool FindByName(const std::string& name, FileInfo& record, bool exact) const;

private:
    bool HasCssType(uint32_t type) const;
};

// Registers, in this order, the directory entries' prototypes, those of the additions (the "fi"
// container, then the record) and those of the image information (the information, the "vob"
// container, the CSS marks, the VOB row): the part of the image script's registration that follows
// its source folders. Engine start-up; may run any number of times.
void RegisterImageInfoPrototypes();

} // namespace Image
