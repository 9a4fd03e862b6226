// Key definitions of what the imager records about an image and of the files added to it.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "ImageInfo": what the imager computes about an image (Image::ImageInfoEditorBase).
namespace Image::ImageInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey compatability;
extern const AVTreeKey css;
extern const AVTreeKey encrypt;
extern const AVTreeKey estimate_meta_data_size;
extern const AVTreeKey estimated_size;
extern const AVTreeKey first_layer_sector_count;
extern const AVTreeKey meta_data_start_sector;
extern const AVTreeKey sector_count_for_adp;
extern const AVTreeKey sector_size;
extern const AVTreeKey transfer_byte_count;
extern const AVTreeKey vob_table;
extern NameRecord vob_tableElement; // "vob"
extern const KeyGroup kGroup;
} // namespace Image::ImageInfoKeys

// "CssInfo": the protection marks of the disc's audio and video (Image::CssInfoEditorBase).
namespace Image::CssInfoKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey audio;
extern const AVTreeKey video;
extern const KeyGroup kGroup;
} // namespace Image::CssInfoKeys

// "VobTable": one VOB file of the image (Image::VobTableEditorBase).
namespace Image::VobTableKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey End_Address;
extern const AVTreeKey file_name;
extern const AVTreeKey Start_Address;
extern const AVTreeKey VCPR_MAI;
extern const AVTreeKey VTS_Number;
extern const KeyGroup kGroup;
} // namespace Image::VobTableKeys

// "ImageAdditions": a file added to the image, with its protection (Image::ImageAdditionsEditorBase).
namespace Image::ImageAdditionsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey cgms;
extern const AVTreeKey css_type;
extern const AVTreeKey has_sector_headers;
extern const AVTreeKey is_copyright;
extern const AVTreeKey name;
extern const KeyGroup kGroup;
} // namespace Image::ImageAdditionsKeys
