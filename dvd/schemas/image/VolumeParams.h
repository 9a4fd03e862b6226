// Schema class of the identification texts and dates of one volume of a disc image ("VolumeParams").
#pragma once

#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/VolumeParamKeys.h"

namespace Image {

// "VolumeParams" nodes: the child "volume_params" of the directory entry that stands for a volume.
// The identifiers are 16-bit texts, the dates 8-bit texts in the image builder's 19-character form
// (stored as given: only the descriptor writer reads the form). No setter shortens or checks its
// text. "id_is_compressed" and "udf_volume_id" have no accessor. The class has no child rows and no
// prototype is ever registered, so its child factory answers null for every path.
class VolumeParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    VolumeParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VolumeParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::u16string GetAbstractFileId() const { return GetWide(VolumeParamsKeys::abstract_file_id); }
    void SetAbstractFileId(const std::u16string& v) { SetWide(VolumeParamsKeys::abstract_file_id, v); }
    std::u16string GetApplicationId() const { return GetWide(VolumeParamsKeys::application_id); }
    void SetApplicationId(const std::u16string& v) { SetWide(VolumeParamsKeys::application_id, v); }
    std::u16string GetBibliographicFileId() const { return GetWide(VolumeParamsKeys::bibliographic_file_id); }
    void SetBibliographicFileId(const std::u16string& v) {
        SetWide(VolumeParamsKeys::bibliographic_file_id, v);
    }
    std::u16string GetCopyrightFileId() const { return GetWide(VolumeParamsKeys::copyright_file_id); }
    void SetCopyrightFileId(const std::u16string& v) { SetWide(VolumeParamsKeys::copyright_file_id, v); }
    std::u16string GetDataPreparerId() const { return GetWide(VolumeParamsKeys::data_preparer_id); }
    void SetDataPreparerId(const std::u16string& v) { SetWide(VolumeParamsKeys::data_preparer_id, v); }
    std::u16string GetPublisherId() const { return GetWide(VolumeParamsKeys::publisher_id); }
    void SetPublisherId(const std::u16string& v) { SetWide(VolumeParamsKeys::publisher_id, v); }
    std::u16string GetVolumeId() const { return GetWide(VolumeParamsKeys::volume_id); }
    void SetVolumeId(const std::u16string& v) { SetWide(VolumeParamsKeys::volume_id, v); }
    std::u16string GetVolumeSetId() const { return GetWide(VolumeParamsKeys::volume_set_id); }
    void SetVolumeSetId(const std::u16string& v) { SetWide(VolumeParamsKeys::volume_set_id, v); }

    std::string GetVolumeCreationDate() const { return GetText(VolumeParamsKeys::volume_creation_date); }
    void SetVolumeCreationDate(const std::string& v) { SetText(VolumeParamsKeys::volume_creation_date, v); }
    std::string GetVolumeEffectiveDate() const { return GetText(VolumeParamsKeys::volume_effective_date); }
    void SetVolumeEffectiveDate(const std::string& v) { SetText(VolumeParamsKeys::volume_effective_date, v); }
    std::string GetVolumeExpirationDate() const { return GetText(VolumeParamsKeys::volume_expiration_date); }
    void SetVolumeExpirationDate(const std::string& v) {
        SetText(VolumeParamsKeys::volume_expiration_date, v);
    }
    std::string GetVolumeModificationDate() const {
        return GetText(VolumeParamsKeys::volume_modification_date);
    }
    void SetVolumeModificationDate(const std::string& v) {
        SetText(VolumeParamsKeys::volume_modification_date, v);
    }

private:
    std::u16string GetWide(const AVTreeKey& key) const {
        return GetField<StdFieldEditor<std::u16string>>(key);
    }
    void SetWide(const AVTreeKey& key, const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(key, v);
    }
    std::string GetText(const AVTreeKey& key) const { return GetField<StdFieldEditor<std::string>>(key); }
    void SetText(const AVTreeKey& key, const std::string& v) {
        SetField<StdFieldEditor<std::string>>(key, v);
    }
};

// The hand-written editor of a volume's parameters; nothing of its own.
class VolumeParams : public VolumeParamsEditorBase {
public:
    using VolumeParamsEditorBase::VolumeParamsEditorBase;
    EditorBase* Clone() const override { return new VolumeParams(*this); }
};

} // namespace Image
