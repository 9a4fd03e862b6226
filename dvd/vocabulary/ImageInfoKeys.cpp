// Key definitions of what the imager records about an image and of the files added to it.
#include "dvd/vocabulary/ImageInfoKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Image::ImageInfoKeys {
// Defines four key groups: the facts about a whole image, two flags for audio and video, an
// address entry for a file, and the attributes of an added file. Each namespace lists its keys by
// address in kKeys, and kGroup joins that list to the node name and prototype slot. Only the first
// group has an array key, and so a kElements table.
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageInfo");
const AVTreeKey compatability = AVTreeKey::MakeInt("compatability", 0, 0, 0);
const AVTreeKey css = AVTreeKey::MakeTree("css", 1);
const AVTreeKey encrypt = AVTreeKey::MakeBool("encrypt", false, 0, 2);
const AVTreeKey estimate_meta_data_size = AVTreeKey::MakeInt64("estimate_meta_data_size", int64_t{0}, 0, 3);
const AVTreeKey estimated_size = AVTreeKey::MakeInt64("estimated_size", int64_t{0}, 0, 4);
const AVTreeKey first_layer_sector_count = AVTreeKey::MakeInt("first_layer_sector_count", 0, 0, 5);
const AVTreeKey meta_data_start_sector = AVTreeKey::MakeInt("meta_data_start_sector", 0, 0, 6);
const AVTreeKey sector_count_for_adp = AVTreeKey::MakeInt("sector_count_for_adp", 0, 0, 7);
// Declared with 2048, the number of data bytes in a DVD sector, where the other integer keys of
// this group have 0.
const AVTreeKey sector_size = AVTreeKey::MakeInt("sector_size", 2048, 0, 8);
const AVTreeKey transfer_byte_count = AVTreeKey::MakeInt64("transfer_byte_count", int64_t{0}, 0, 9);
const AVTreeKey vob_table = AVTreeKey::MakeArray("vob_table", 10);
// Elements of vob_table are named "vob", which is not the node name "VobTable" defined further
// down.
NameRecord vob_tableElement("vob");
constinit const AVTreeKey* const kKeys[] = {
    &compatability, &css, &encrypt, &estimate_meta_data_size, &estimated_size, &first_layer_sector_count,
    &meta_data_start_sector, &sector_count_for_adp, &sector_size, &transfer_byte_count, &vob_table,
};
constinit const ElementRecord kElements[] = {
    {&vob_table, &vob_tableElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Image::ImageInfoKeys

namespace Image::CssInfoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CssInfo");
const AVTreeKey audio = AVTreeKey::MakeBool("audio", false, 0, 0);
const AVTreeKey video = AVTreeKey::MakeBool("video", false, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &audio, &video,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::CssInfoKeys

namespace Image::VobTableKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("VobTable");
// Sorted by name, the end address is number 0 and the start address number 2, with file_name
// between them, so the pair is neither adjacent nor in start-to-end order.
const AVTreeKey End_Address = AVTreeKey::MakeInt("End_Address", 0, 0, 0);
const AVTreeKey file_name = AVTreeKey::MakeString("file_name", "", 0, 1);
const AVTreeKey Start_Address = AVTreeKey::MakeInt("Start_Address", 0, 0, 2);
const AVTreeKey VCPR_MAI = AVTreeKey::MakeInt("VCPR_MAI", 0, 0, 3);
const AVTreeKey VTS_Number = AVTreeKey::MakeInt("VTS_Number", 0, 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &End_Address, &file_name, &Start_Address, &VCPR_MAI, &VTS_Number,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::VobTableKeys

namespace Image::ImageAdditionsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageAdditions");
const AVTreeKey cgms = AVTreeKey::MakeInt("cgms", 0, 0, 0);
const AVTreeKey css_type = AVTreeKey::MakeInt("css_type", 0, 0, 1);
// A flag declared false, so an added file counts as having no sector headers until this is set.
const AVTreeKey has_sector_headers = AVTreeKey::MakeBool("has_sector_headers", false, 0, 2);
const AVTreeKey is_copyright = AVTreeKey::MakeBool("is_copyright", false, 0, 3);
const AVTreeKey name = AVTreeKey::MakeString("name", "", 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &cgms, &css_type, &has_sector_headers, &is_copyright, &name,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::ImageAdditionsKeys

// clang-format on
