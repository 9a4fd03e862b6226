// Key definitions of one entry of a disc image's directory tree, and the image preparation messages.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

class TesmarMessage;

// "DirEntry": one file or folder of a disc image (Image::DirEntryEditorBase).
namespace Image::DirEntryKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AliasPathName;
extern const AVTreeKey AVFinderInfo; // default: 32 zero bytes, compared by length and bytes
extern const AVTreeKey bb_calculated;
extern const AVTreeKey bit_budget;
extern const AVTreeKey cgms;
extern const AVTreeKey cooked_size;
extern const AVTreeKey creationDate;
extern const AVTreeKey data_fork_cached_location;
extern const AVTreeKey delete_; // "delete" (a C++ keyword, hence the underscore)
extern const AVTreeKey directory_number;
extern const AVTreeKey directory_number_udf;
extern const AVTreeKey directory_size_udf;
extern const AVTreeKey entries;
extern const AVTreeKey exists_on_target;
extern const AVTreeKey expanded;
extern const AVTreeKey Extent;
extern const AVTreeKey extent_joliet;
extern const AVTreeKey extent_udf;
extern const AVTreeKey file_creator;
extern const AVTreeKey file_type;
extern const AVTreeKey FileAttributes;
extern const AVTreeKey fileExtentsAdded;
extern const AVTreeKey has_sector_headers;
extern const AVTreeKey hidden;
extern const AVTreeKey is_directory;
extern const AVTreeKey IsAV;
extern const AVTreeKey IsStream;
extern const AVTreeKey link_count;
extern const AVTreeKey modified;
extern const AVTreeKey modifiedDate;
extern const AVTreeKey mpegMapPath;
extern const AVTreeKey name;
extern const AVTreeKey name_iso9660;
extern const AVTreeKey name_joliet;
extern const AVTreeKey name_udf;
extern const AVTreeKey namew;
extern const AVTreeKey needs_sector_header;
extern const AVTreeKey original_name;
extern const AVTreeKey pad16;
extern const AVTreeKey pathname;
extern const AVTreeKey protectionSystemType;
extern const AVTreeKey raw_size;
extern const AVTreeKey recording_date;
extern const AVTreeKey resource_extent;
extern const AVTreeKey resource_fork_cached_location;
extern const AVTreeKey resourceSize;
extern const AVTreeKey sector_size;
extern const AVTreeKey sectors;
extern const AVTreeKey sectors_joliet;
extern const AVTreeKey sectors_udf;
extern const AVTreeKey selected;
extern const AVTreeKey session_file;
extern const AVTreeKey skip_extent;
extern const AVTreeKey total_size;
extern const AVTreeKey TotalFiles;
extern const AVTreeKey totalFolders;
extern const AVTreeKey uniqueCounts;
extern const AVTreeKey vob;
extern const AVTreeKey volume_params;
extern const AVTreeKey vtsn;
extern NameRecord entriesElement; // "entry"
extern const KeyGroup kGroup;
} // namespace Image::DirEntryKeys

// "DirEntryUniqueCounts": counters named freely; no keys.
namespace Image::DirEntryUniqueCountsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace Image::DirEntryUniqueCountsKeys

namespace Image {
// 'DVer' -27350 "Rom Data folder does not exist": the project's DVD-ROM data folder is missing.
extern const TesmarMessage kRomDataFolderMissing;
// 'DVer' -27351 "Region Codes are Invalid": the project's region setting fails the video manager's check.
extern const TesmarMessage kInvalidRegionCodes;
} // namespace Image
