// Key definitions of the output side of the disc-image script: devices, their speeds, and image sinks.
#include "dvd/vocabulary/ImageSinkKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Image::DeviceInfoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DeviceInfo");
const AVTreeKey bus = AVTreeKey::MakeInt("bus", 0, 0, 0);
const AVTreeKey device_state = AVTreeKey::MakeInt("device_state", 0, 0, 1);
const AVTreeKey device_supports_master = AVTreeKey::MakeBool("device_supports_master", false, 0, 2);
const AVTreeKey dont_eject_on_completion = AVTreeKey::MakeBool("dont_eject_on_completion", false, 0, 3);
const AVTreeKey drive_name = AVTreeKey::MakeString("drive_name", "", 0, 4);
const AVTreeKey eject_during_update = AVTreeKey::MakeBool("eject_during_update", false, 0, 5);
const AVTreeKey erase_disk = AVTreeKey::MakeBool("erase_disk", false, 0, 6);
const AVTreeKey format = AVTreeKey::MakeBool("format", false, 0, 7);
const AVTreeKey hasTestMode = AVTreeKey::MakeBool("hasTestMode", false, 0, 8);
const AVTreeKey hasUnderrun = AVTreeKey::MakeBool("hasUnderrun", false, 0, 9);
const AVTreeKey intest = AVTreeKey::MakeInt("intest", 1, 0, 10);
const AVTreeKey isBlank = AVTreeKey::MakeBool("isBlank", false, 0, 11);
const AVTreeKey isErasable = AVTreeKey::MakeBool("isErasable", false, 0, 12);
const AVTreeKey isFormattable = AVTreeKey::MakeBool("isFormattable", false, 0, 13);
const AVTreeKey isWriteProtected = AVTreeKey::MakeBool("isWriteProtected", false, 0, 14);
const AVTreeKey lun = AVTreeKey::MakeInt("lun", 0, 0, 15);
const AVTreeKey media = AVTreeKey::MakeInt("media", 0, 0, 16);
const AVTreeKey media_info = AVTreeKey::MakeTree("media_info", 17);
const AVTreeKey media_state = AVTreeKey::MakeInt("media_state", 0, 0, 18);
const AVTreeKey no_speed_on_insert = AVTreeKey::MakeBool("no_speed_on_insert", false, 0, 19);
const AVTreeKey owner_app_name = AVTreeKey::MakeString("owner_app_name", "", 0, 20);
const AVTreeKey Prevent103CDR = AVTreeKey::MakeBool("Prevent103CDR", false, 0, 21);
const AVTreeKey product = AVTreeKey::MakeString("product", "", 0, 22);
const AVTreeKey sense_code = AVTreeKey::MakeInt("sense_code", 0, 0, 23);
const AVTreeKey speed = AVTreeKey::MakeInt("speed", 0, 0, 24);
const AVTreeKey supportedSpeeds = AVTreeKey::MakeArray("supportedSpeeds", 25);
const AVTreeKey supports_CD_R = AVTreeKey::MakeBool("supports_CD_R", false, 0, 26);
const AVTreeKey supports_DVD_PlusRW = AVTreeKey::MakeBool("supports_DVD_PlusRW", false, 0, 27);
const AVTreeKey supports_DVD_R = AVTreeKey::MakeBool("supports_DVD_R", false, 0, 28);
const AVTreeKey supports_edit_on_disk = AVTreeKey::MakeBool("supports_edit_on_disk", false, 0, 29);
const AVTreeKey supports_TAPE = AVTreeKey::MakeBool("supports_TAPE", false, 0, 30);
const AVTreeKey supports_VCD = AVTreeKey::MakeBool("supports_VCD", false, 0, 31);
const AVTreeKey target = AVTreeKey::MakeInt("target", 0, 0, 32);
const AVTreeKey target_type = AVTreeKey::MakeInt("target_type", 0, 0, 33);
const AVTreeKey tlo = AVTreeKey::MakeBool("tlo", false, 0, 34);
const AVTreeKey transport_id = AVTreeKey::MakeInt("transport_id", 1, 0, 35);
const AVTreeKey vendor = AVTreeKey::MakeString("vendor", "", 0, 36);
const AVTreeKey version = AVTreeKey::MakeString("version", "", 0, 37);
NameRecord supportedSpeedsElement("sp");
constinit const AVTreeKey* const kKeys[] = {
    &bus, &device_state, &device_supports_master, &dont_eject_on_completion, &drive_name,
    &eject_during_update, &erase_disk, &format, &hasTestMode, &hasUnderrun, &intest, &isBlank, &isErasable,
    &isFormattable, &isWriteProtected, &lun, &media, &media_info, &media_state, &no_speed_on_insert,
    &owner_app_name, &Prevent103CDR, &product, &sense_code, &speed, &supportedSpeeds, &supports_CD_R,
    &supports_DVD_PlusRW, &supports_DVD_R, &supports_edit_on_disk, &supports_TAPE, &supports_VCD, &target,
    &target_type, &tlo, &transport_id, &vendor, &version,
};
constinit const ElementRecord kElements[] = {
    {&supportedSpeeds, &supportedSpeedsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Image::DeviceInfoKeys

namespace Image::SupportedSpeedsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SupportedSpeeds");
const AVTreeKey speed = AVTreeKey::MakeInt("speed", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &speed,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::SupportedSpeedsKeys

namespace Image::ImageSinkKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageSink");
const AVTreeKey capacity = AVTreeKey::MakeInt64("capacity", int64_t{0}, 0, 0);
const AVTreeKey copies = AVTreeKey::MakeInt("copies", 1, 0, 1);
const AVTreeKey device = AVTreeKey::MakeTree("device", 2);
const AVTreeKey entry = AVTreeKey::MakeInt("entry", 0, 0, 3);
const AVTreeKey is_folder = AVTreeKey::MakeBool("is_folder", false, 0, 4);
const AVTreeKey is_physical = AVTreeKey::MakeBool("is_physical", false, 0, 5);
const AVTreeKey is_segmented = AVTreeKey::MakeBool("is_segmented", true, 0, 6);
const AVTreeKey path_name = AVTreeKey::MakeString("path_name", "", 0, 7);
constinit const AVTreeKey* const kKeys[] = {
    &capacity, &copies, &device, &entry, &is_folder, &is_physical, &is_segmented, &path_name,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Image::ImageSinkKeys

// clang-format on
