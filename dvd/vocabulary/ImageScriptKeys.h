// Key definitions of the disc-image script, its counters, its source and its folders.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "ImageScript": what goes into a disc image and where it is written (Image::ImageScriptEditorBase).
namespace Image::ImageScriptKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey additions;
extern const AVTreeKey info;
extern const AVTreeKey options;
extern const AVTreeKey sink;
extern const AVTreeKey source;
extern const AVTreeKey Targets;
extern const AVTreeKey uniqueCounts;
extern const AVTreeKey VersionNumber;
extern NameRecord additionsElement; // "fi"
extern NameRecord TargetsElement;   // "tg"
extern const KeyGroup kGroup;
} // namespace Image::ImageScriptKeys

// "ImagerUniqueCounts": counters named freely; no keys.
namespace Image::ImagerUniqueCountsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace Image::ImagerUniqueCountsKeys

// "ImageSource": what goes into the image (Image::ImageSourceEditorBase).
namespace Image::ImageSourceKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey file;
extern const AVTreeKey folders;
extern NameRecord foldersElement; // "filedescriptor"
extern const KeyGroup kGroup;
} // namespace Image::ImageSourceKeys

// "ImageFolder": one folder or file tree of the image (Image::ImageFolderEditorBase).
namespace Image::ImageFolderKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey click_me_application;
extern const AVTreeKey click_me_data_folder;
extern const AVTreeKey dir_entry;
extern const AVTreeKey file_ref;
extern const AVTreeKey ignore_this_entry;
extern const AVTreeKey include_as;
extern const AVTreeKey is_authoring_script;
extern const KeyGroup kGroup;
} // namespace Image::ImageFolderKeys
