// Key definitions of the disc-image options: file systems, identifiers, mastering, temporary folder.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "ImageOptions": the file-system and volume options of an image (Image::ImageOptionsEditorBase).
namespace Image::ImageOptionsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey abstract_file_id;
extern const AVTreeKey application_name;
extern const AVTreeKey bibliographic_file_id;
extern const AVTreeKey build_iso9660_version;
extern const AVTreeKey build_joliet;
extern const AVTreeKey build_Joliet_version;
extern const AVTreeKey build_udf;
extern const AVTreeKey build_UDF_version;
extern const AVTreeKey build_VFR_version;
extern const AVTreeKey copyright_file_id;
extern const AVTreeKey data_preparer_id;
extern const AVTreeKey edit_on_disk;
extern const AVTreeKey force_ADP_ID_bits;
extern const AVTreeKey is_master;
extern const AVTreeKey master;
extern const AVTreeKey ProjectType;
extern const AVTreeKey publisher_id;
extern const AVTreeKey TempDirectory;
extern const AVTreeKey use_long_file_names;
extern const AVTreeKey volume_id;
extern const AVTreeKey volume_params;
extern const AVTreeKey volume_set_id;
extern const KeyGroup kGroup;
} // namespace Image::ImageOptionsKeys
