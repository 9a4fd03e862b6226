// Key definitions of the output side of the disc-image script: devices, their speeds, and image sinks.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "DeviceInfo": one target device and its medium (Image::DeviceInfoEditorBase).
namespace Image::DeviceInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bus;
extern const AVTreeKey device_state;
extern const AVTreeKey device_supports_master;
extern const AVTreeKey dont_eject_on_completion;
extern const AVTreeKey drive_name;
extern const AVTreeKey eject_during_update;
extern const AVTreeKey erase_disk;
extern const AVTreeKey format;
extern const AVTreeKey hasTestMode;
extern const AVTreeKey hasUnderrun;
extern const AVTreeKey intest;
extern const AVTreeKey isBlank;
extern const AVTreeKey isErasable;
extern const AVTreeKey isFormattable;
extern const AVTreeKey isWriteProtected;
extern const AVTreeKey lun;
extern const AVTreeKey media;
extern const AVTreeKey media_info;
extern const AVTreeKey media_state;
extern const AVTreeKey no_speed_on_insert;
extern const AVTreeKey owner_app_name;
extern const AVTreeKey Prevent103CDR;
extern const AVTreeKey product;
extern const AVTreeKey sense_code;
extern const AVTreeKey speed;
extern const AVTreeKey supportedSpeeds;
extern const AVTreeKey supports_CD_R;
extern const AVTreeKey supports_DVD_PlusRW;
extern const AVTreeKey supports_DVD_R;
extern const AVTreeKey supports_edit_on_disk;
extern const AVTreeKey supports_TAPE;
extern const AVTreeKey supports_VCD;
extern const AVTreeKey target;
extern const AVTreeKey target_type;
extern const AVTreeKey tlo;
extern const AVTreeKey transport_id;
extern const AVTreeKey vendor;
extern const AVTreeKey version;
extern NameRecord supportedSpeedsElement; // "sp"
extern const KeyGroup kGroup;
} // namespace Image::DeviceInfoKeys

// "SupportedSpeeds": one write speed of a device (Image::SupportedSpeedsEditorBase).
namespace Image::SupportedSpeedsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey speed;
extern const KeyGroup kGroup;
} // namespace Image::SupportedSpeedsKeys

// "ImageSink": where an image goes and how many copies (Image::ImageSinkEditorBase).
namespace Image::ImageSinkKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey capacity;
extern const AVTreeKey copies;
extern const AVTreeKey device;
extern const AVTreeKey entry;
extern const AVTreeKey is_folder;
extern const AVTreeKey is_physical;
extern const AVTreeKey is_segmented;
extern const AVTreeKey path_name;
extern const KeyGroup kGroup;
} // namespace Image::ImageSinkKeys
