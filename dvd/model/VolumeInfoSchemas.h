// Generated schema classes: the volume information of a project: file systems, layers, layer break.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/SchemaEnums.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/VolumeInfoKeys.h"

namespace DravelCore {

// "VolInfo" nodes (keys: DravelCore::VolInfoKeys).
class VolInfoEditorBase : public SchemaEditor {
public:
    // Shared by all volume editors and passed on by both constructors; it supplies the keys and
    // child rows behind the accessors below.
    static const SchemaClass kSchema;
    VolInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    // Explicit, because a locator's type does not tell what kind of node it names: a bare locator
    // must not turn into a volume editor unasked.
    explicit VolInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetApplication_name() const {
        return GetField<StdFieldEditor<std::string>>(VolInfoKeys::application_name);
    }
    void SetApplication_name(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(VolInfoKeys::application_name, v);
    }
    bool GetBuildUDF() const { return GetField<StdFieldEditor<bool>>(VolInfoKeys::BuildUDF); }
    // The enum itself is the field type, in the getter and in the setter alike, so callers need no
    // cast from a number.
    DDPMasterDefs::eDiscEncryptionStatus GetDiscEncryptionStatus() const {
        return GetField<StdFieldEditor<DDPMasterDefs::eDiscEncryptionStatus>>(
            VolInfoKeys::discEncryptionStatus);
    }
    void SetDiscEncryptionStatus(DDPMasterDefs::eDiscEncryptionStatus v) {
        SetField<StdFieldEditor<DDPMasterDefs::eDiscEncryptionStatus>>(VolInfoKeys::discEncryptionStatus, v);
    }
    DDPMasterDefs::eDiscLayerDirection GetDiscLayer1Direction() const {
        return GetField<StdFieldEditor<DDPMasterDefs::eDiscLayerDirection>>(VolInfoKeys::discLayer1Direction);
    }
    void SetDiscLayer1Direction(DDPMasterDefs::eDiscLayerDirection v) {
        SetField<StdFieldEditor<DDPMasterDefs::eDiscLayerDirection>>(VolInfoKeys::discLayer1Direction, v);
    }
    DDPMasterDefs::eDiscLayerCount GetDiscLayerCount() const {
        return GetField<StdFieldEditor<DDPMasterDefs::eDiscLayerCount>>(VolInfoKeys::discLayerCount);
    }
    void SetDiscLayerCount(DDPMasterDefs::eDiscLayerCount v) {
        SetField<StdFieldEditor<DDPMasterDefs::eDiscLayerCount>>(VolInfoKeys::discLayerCount, v);
    }
    // Layers count from 1 in these names. VolInfoEditor::GetDiscMasterID picks this one for layer
    // 1 and the next one for any other number.
    std::string GetDiscMasterIDLayer1() const {
        return GetField<StdFieldEditor<std::string>>(VolInfoKeys::discMasterIDLayer1);
    }
    std::string GetDiscMasterIDLayer2() const {
        return GetField<StdFieldEditor<std::string>>(VolInfoKeys::discMasterIDLayer2);
    }
    DDPMasterDefs::eDiscSide GetDiscSide() const {
        return GetField<StdFieldEditor<DDPMasterDefs::eDiscSide>>(VolInfoKeys::discSide);
    }
    void SetDiscSide(DDPMasterDefs::eDiscSide v) {
        SetField<StdFieldEditor<DDPMasterDefs::eDiscSide>>(VolInfoKeys::discSide, v);
    }
    uint32_t GetDiscSideCount() const {
        return GetField<StdFieldEditor<uint32_t>>(VolInfoKeys::discSideCount);
    }
    void SetDiscSideCount(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(VolInfoKeys::discSideCount, v); }
    DDPMasterDefs::eDiscDiameter GetDiscSize() const {
        return GetField<StdFieldEditor<DDPMasterDefs::eDiscDiameter>>(VolInfoKeys::discSize);
    }
    // UTF-16, while application_name is a byte string, so the two cannot be assigned to each other
    // without a conversion. Lengths count code units: a character outside the Basic Multilingual
    // Plane takes two.
    std::u16string GetDisk_name() const {
        return GetField<StdFieldEditor<std::u16string>>(VolInfoKeys::disk_name);
    }
    void SetDisk_name(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(VolInfoKeys::disk_name, v);
    }
    // A 64-bit field, like the image size and the layer start below. Keep sums and copies in
    // uint64_t, as a uint32_t ends at 4,294,967,295.
    uint64_t GetDvdROMbudget() const { return GetField<StdFieldEditor<uint64_t>>(VolInfoKeys::dvdROMbudget); }
    void SetDvdROMbudget(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(VolInfoKeys::dvdROMbudget, v); }
    std::string GetDvdROMPath() const {
        return GetField<StdFieldEditor<std::string>>(VolInfoKeys::dvdROMPath);
    }
    uint64_t GetImageSize() const { return GetField<StdFieldEditor<uint64_t>>(VolInfoKeys::imageSize); }
    void SetImageSize(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(VolInfoKeys::imageSize, v); }
    // A 64-bit position, in contrast to the 32-bit block number that the layer break node keeps;
    // the two are separate fields, and setting one here does not touch the other.
    uint64_t GetLayer1StartByte() const {
        return GetField<StdFieldEditor<uint64_t>>(VolInfoKeys::layer1StartByte);
    }
    void SetLayer1StartByte(uint64_t v) {
        SetField<StdFieldEditor<uint64_t>>(VolInfoKeys::layer1StartByte, v);
    }
    // This enum comes without the DDPMasterDefs qualifier that the disc enums carry.
    eProjectType GetProjectType() const {
        return GetField<StdFieldEditor<eProjectType>>(VolInfoKeys::projectType);
    }
    void SetProjectType(eProjectType v) {
        SetField<StdFieldEditor<eProjectType>>(VolInfoKeys::projectType, v);
    }
    uint32_t GetSectorSize() const { return GetField<StdFieldEditor<uint32_t>>(VolInfoKeys::sectorSize); }
    void SetSectorSize(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(VolInfoKeys::sectorSize, v); }
    DDPMasterDefs::eDDVVersion GetTapeDDVVersion() const {
        return GetField<StdFieldEditor<DDPMasterDefs::eDDVVersion>>(VolInfoKeys::TapeDDVVersion);
    }
    // Not const: the child is added when it is absent, so this cannot be called on a const editor
    // even just to look.
    EditorLocator GetImageScriptNode() { return GetChildTree(VolInfoKeys::imageScript); }
    // A container locator for a Set row. Wrap it in a set editor, as VolInfoEditor::GetISO9660Set
    // does, and not in the editor of a single descriptor.
    EditorLocator GetISO9660Node() { return GetChildContainer(VolInfoKeys::ISO9660); }
    EditorLocator GetLayerBreakNode() { return GetChildTree(VolInfoKeys::layerBreak); }
    // Names the list as a whole; the text data nodes are its elements.
    EditorLocator GetTXTDT_LUNode() { return GetChildContainer(VolInfoKeys::TXTDT_LU); }
};

// "PrimaryVolumeDescriptor" nodes (keys: DravelCore::PrimaryVolumeDescriptorKeys).
class PrimaryVolumeDescriptorEditorBase : public SchemaEditor {
public:
    // Describes one element of the volume's ISO9660 set, not the set.
    static const SchemaClass kSchema;
    PrimaryVolumeDescriptorEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit PrimaryVolumeDescriptorEditorBase(const EditorLocator& locator)
        : SchemaEditor(kSchema, locator) {}

    // No setter is declared beside it, so this class only reads the identifier.
    std::string GetPublisherIdentifier() const {
        return GetField<StdFieldEditor<std::string>>(PrimaryVolumeDescriptorKeys::PublisherIdentifier);
    }
};

// "LayerBreak" nodes (keys: DravelCore::LayerBreakKeys).
class LayerBreakEditorBase : public SchemaEditor {
public:
    // Also named by the layerBreak row of the volume's child table, which ties that child to this
    // class.
    static const SchemaClass kSchema;
    LayerBreakEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit LayerBreakEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Read-only through this class, as is pgcRef; only the file name and the block number have
    // setters.
    std::string GetBreakRef() const {
        return GetField<StdFieldEditor<std::string>>(LayerBreakKeys::breakRef);
    }
    // VolInfoEditor::GetLayerBreakLocation reads this together with LBN, so code that moves the
    // break should write both, or the pair describes two different places.
    std::string GetFileName() const {
        return GetField<StdFieldEditor<std::string>>(LayerBreakKeys::fileName);
    }
    void SetFileName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(LayerBreakKeys::fileName, v);
    }
    // Counts blocks, so 32 bits reach further than they would for bytes. Widen before turning it
    // into a byte position: with 2048-byte blocks, block 2,100,000 starts at byte 4,300,800,000,
    // which no longer fits a uint32_t.
    uint32_t GetLBN() const { return GetField<StdFieldEditor<uint32_t>>(LayerBreakKeys::LBN); }
    void SetLBN(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(LayerBreakKeys::LBN, v); }
    std::string GetPgcRef() const { return GetField<StdFieldEditor<std::string>>(LayerBreakKeys::pgcRef); }
};

} // namespace DravelCore
