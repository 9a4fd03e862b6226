// Key definitions of the disc-image options: file systems, identifiers, mastering, temporary folder.
#include "dvd/vocabulary/ImageOptionKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Image::ImageOptionsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageOptions");
const AVTreeKey abstract_file_id = AVTreeKey::MakeWideString("abstract_file_id", u"", 0, 0);
const AVTreeKey application_name = AVTreeKey::MakeString("application_name", "Tesmar Application", 0, 1);
const AVTreeKey bibliographic_file_id = AVTreeKey::MakeWideString("bibliographic_file_id", u"", 0, 2);
const AVTreeKey build_iso9660_version = AVTreeKey::MakeInt("build_iso9660_version", 1, 0, 3);
const AVTreeKey build_joliet = AVTreeKey::MakeBool("build_joliet", false, 0, 4);
const AVTreeKey build_Joliet_version = AVTreeKey::MakeInt("build_Joliet_version", 0, 0, 5);
const AVTreeKey build_udf = AVTreeKey::MakeBool("build_udf", true, 0, 6);
const AVTreeKey build_UDF_version = AVTreeKey::MakeInt("build_UDF_version", 1, 0, 7);
const AVTreeKey build_VFR_version = AVTreeKey::MakeInt("build_VFR_version", 0, 0, 8);
const AVTreeKey copyright_file_id = AVTreeKey::MakeWideString("copyright_file_id", u"", 0, 9);
const AVTreeKey data_preparer_id = AVTreeKey::MakeWideString("data_preparer_id", u"", 0, 10);
const AVTreeKey edit_on_disk = AVTreeKey::MakeInt("edit_on_disk", 0, 0, 11);
const AVTreeKey force_ADP_ID_bits = AVTreeKey::MakeBool("force_ADP_ID_bits", false, 0, 12);
const AVTreeKey is_master = AVTreeKey::MakeBool("is_master", false, 0, 13);
const AVTreeKey master = AVTreeKey::MakeTree("master", 14);
const AVTreeKey ProjectType = AVTreeKey::MakeInt("ProjectType", 0, 0, 15);
const AVTreeKey publisher_id = AVTreeKey::MakeWideString("publisher_id", u"", 0, 16);
const AVTreeKey TempDirectory = AVTreeKey::MakeTree("TempDirectory", 17);
const AVTreeKey use_long_file_names = AVTreeKey::MakeBool("use_long_file_names", false, 0, 18);
const AVTreeKey volume_id = AVTreeKey::MakeWideString("volume_id", u"", 0, 19);
const AVTreeKey volume_params = AVTreeKey::MakeString("volume_params", "", 0, 20);
const AVTreeKey volume_set_id = AVTreeKey::MakeWideString("volume_set_id", u"", 0, 21);
constinit const AVTreeKey* const kKeys[] = {
    &abstract_file_id, &application_name, &bibliographic_file_id, &build_iso9660_version, &build_joliet,
    &build_Joliet_version, &build_udf, &build_UDF_version, &build_VFR_version, &copyright_file_id,
    &data_preparer_id, &edit_on_disk, &force_ADP_ID_bits, &is_master, &master, &ProjectType, &publisher_id,
    &TempDirectory, &use_long_file_names, &volume_id, &volume_params, &volume_set_id,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::ImageOptionsKeys

// clang-format on
