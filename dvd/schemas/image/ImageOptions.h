// Schema class and editor of a disc-image script's options: file systems, volume identifiers, master.
#pragma once

#include <string>

#include "dvd/model/SchemaEnums.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ImageOptionKeys.h"

class FileRef;
class FileSpec;

namespace Image {

class MasterOptions;

// "ImageOptions" nodes (child "options" of the image script). The version keys, "volume_params" and
// the writing of the identifiers other than volume, volume set and publisher have no accessor.
class ImageOptionsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageOptionsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageOptionsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::u16string GetAbstractFileId() const { return GetWide(ImageOptionsKeys::abstract_file_id); }
    std::string GetApplicationName() const {
        return GetField<StdFieldEditor<std::string>>(ImageOptionsKeys::application_name);
    }
    void SetApplicationName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(ImageOptionsKeys::application_name, v);
    }
    std::u16string GetBibliographicFileId() const { return GetWide(ImageOptionsKeys::bibliographic_file_id); }
    bool GetBuildJoliet() const { return GetField<StdFieldEditor<bool>>(ImageOptionsKeys::build_joliet); }
    void SetBuildJoliet(bool v) { SetField<StdFieldEditor<bool>>(ImageOptionsKeys::build_joliet, v); }
    bool GetBuildUdf() const { return GetField<StdFieldEditor<bool>>(ImageOptionsKeys::build_udf); }
    void SetBuildUdf(bool v) { SetField<StdFieldEditor<bool>>(ImageOptionsKeys::build_udf, v); }
    std::u16string GetCopyrightFileId() const { return GetWide(ImageOptionsKeys::copyright_file_id); }
    std::u16string GetDataPreparerId() const { return GetWide(ImageOptionsKeys::data_preparer_id); }
    Image::edit_on_disk GetEditOnDisk() const {
        return GetField<StdFieldEditor<Image::edit_on_disk>>(ImageOptionsKeys::edit_on_disk);
    }
    void SetEditOnDisk(Image::edit_on_disk v) {
        SetField<StdFieldEditor<Image::edit_on_disk>>(ImageOptionsKeys::edit_on_disk, v);
    }
    bool GetForceADPIDBits() const {
        return GetField<StdFieldEditor<bool>>(ImageOptionsKeys::force_ADP_ID_bits);
    }
    bool GetIsMaster() const { return GetField<StdFieldEditor<bool>>(ImageOptionsKeys::is_master); }
    void SetIsMaster(bool v) { SetField<StdFieldEditor<bool>>(ImageOptionsKeys::is_master, v); }
    eProjectType GetProjectType() const {
        return GetField<StdFieldEditor<eProjectType>>(ImageOptionsKeys::ProjectType);
    }
    void SetProjectType(eProjectType v) {
        SetField<StdFieldEditor<eProjectType>>(ImageOptionsKeys::ProjectType, v);
    }
    std::u16string GetPublisherId() const { return GetWide(ImageOptionsKeys::publisher_id); }
    void SetPublisherId(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(ImageOptionsKeys::publisher_id, v);
    }
    bool GetUseLongFileNames() const {
        return GetField<StdFieldEditor<bool>>(ImageOptionsKeys::use_long_file_names);
    }
    void SetUseLongFileNames(bool v) {
        SetField<StdFieldEditor<bool>>(ImageOptionsKeys::use_long_file_names, v);
    }
    std::u16string GetVolumeId() const { return GetWide(ImageOptionsKeys::volume_id); }
    // Stores the text as given (the hand-written editor's setter keeps the first 32 units).
    void SetVolumeId(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(ImageOptionsKeys::volume_id, v);
    }
    std::u16string GetVolumeSetId() const { return GetWide(ImageOptionsKeys::volume_set_id); }
    void SetVolumeSetId(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(ImageOptionsKeys::volume_set_id, v);
    }

    // The "master" child (created empty when missing; bound to its key table when this node is).
    EditorLocator GetMasterNode() { return GetChildTree(ImageOptionsKeys::master); }
    MasterOptions& GetMaster(MasterOptions& out);
    // The "TempDirectory" child, a file reference (created empty when missing).
    EditorLocator GetTempDirectoryNode() { return GetChildTree(ImageOptionsKeys::TempDirectory); }

private:
    std::u16string GetWide(const AVTreeKey& key) const {
        return GetField<StdFieldEditor<std::u16string>>(key);
    }
};

// The hand-written editor of the image options.
class ImageOptions : public ImageOptionsEditorBase {
public:
    // The most 16-bit units a volume identifier or volume set identifier keeps.
    static constexpr size_t kMaxVolumeIdUnits = 32;

    using ImageOptionsEditorBase::ImageOptionsEditorBase;
    EditorBase* Clone() const override { return new ImageOptions(*this); }

    // Keep the first 32 16-bit units of the text (a longer text is cut, a shorter one stored
    // unchanged) and store them with the generated setter. The cut is by code unit: a surrogate
    // pair straddling unit 32 loses its second half, as the volume descriptors count units too.
    void SetVolumeId(const std::u16string& id);
    void SetVolumeSetId(const std::u16string& id);

    // True when "TempDirectory" exists and is a non-empty reference. Creates nothing.
    bool HasTempDirectory() const;
    // An empty (unset) FileSpec when the reference is missing or empty; otherwise the reference
    // resolved relative to `base` when `base` is set and exists, else on its own, with the engine-wide
    // resolve flags and chooser. Resolution failures are the file layer's errors, passed on.
    FileSpec& GetTempDirectory(FileSpec& out, const FileSpec& base);
};

// Stores an ImageOptions prototype, then those of the master options and their parts.
void RegisterImageOptionsPrototypes();

} // namespace Image
