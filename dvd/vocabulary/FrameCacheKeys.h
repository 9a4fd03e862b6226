// Key definitions of the frame and thumbnail cache, its data-file folder name, and the IFF file messages.
#pragma once

#include <string>

#include "dvd/vocabulary/KeyGroup.h"

class TesmarMessage;

// "TesmarCache": the frame and thumbnail cache (TesmarCacheBase::TesmarCacheEditorBase).
namespace TesmarCacheBase::TesmarCacheKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CacheDirectory;
extern const AVTreeKey CleanUpThread;
extern const AVTreeKey Creator;
extern const AVTreeKey CurrentLRU;
extern const AVTreeKey elLRU;
extern const AVTreeKey elName;
extern const AVTreeKey FileExtension;
extern const AVTreeKey Initialized;
extern const AVTreeKey InternalStorage;
extern const AVTreeKey MaxDiskSize;
extern const AVTreeKey MaxRamSize;
extern const AVTreeKey MinDiskSize;
extern const AVTreeKey MinRamSize;
extern const AVTreeKey TotalDiskSize;
extern const AVTreeKey TotalRamSize;
extern const AVTreeKey Type;
extern NameRecord elLRUElement;  // "LRUList"
extern NameRecord elNameElement; // "NameList"
extern const KeyGroup kGroup;
} // namespace TesmarCacheBase::TesmarCacheKeys

// "CleanUpThread": the cleanup thread's node; no keys (TesmarCacheBase::CleanUpThreadEditorBase).
namespace TesmarCacheBase::CleanUpThreadKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace TesmarCacheBase::CleanUpThreadKeys

// "LRUList": a use counter and the file it belongs to (TesmarCacheBase::LRUListEditorBase).
namespace TesmarCacheBase::LRUListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey LRU;
extern const AVTreeKey Name;
extern const KeyGroup kGroup;
} // namespace TesmarCacheBase::LRUListKeys

// "NameList": a cached file with its last use, date and size (TesmarCacheBase::NameListEditorBase).
namespace TesmarCacheBase::NameListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey LRU;
extern const AVTreeKey ModDate;
extern const AVTreeKey Name;
extern const AVTreeKey Size;
extern const KeyGroup kGroup;
} // namespace TesmarCacheBase::NameListKeys

// "InternalStorage": the in-memory part of the cache; no keys (TesmarCacheBase::InternalStorageEditorBase).
namespace TesmarCacheBase::InternalStorageKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace TesmarCacheBase::InternalStorageKeys

namespace TesmarCacheBase {
// "CacheDataFiles": the folder inside the cache folder that holds the cache's data files; created
// when missing.
extern const std::string kCacheDataFolderName;
} // namespace TesmarCacheBase

// The messages of the IFF file, domain 'TMer', texts as the engine spells them.
namespace IFFFile {
extern const TesmarMessage kRootDirectoryRequired; // -57000 "IFF File requires root directory"
extern const TesmarMessage kInvalidFilespec;       // -57001 "Invalid IFF Filespec"
extern const TesmarMessage kUnsupportedVersion;    // -57002 "Unsupported IFF Version"
extern const TesmarMessage kCannotCreate;          // -57003 "Unable to create IFF File"
extern const TesmarMessage kCannotWrite;           // -57004 "Unable to write to IFF File"
extern const TesmarMessage kFileToAddNotFound;     // -57005 "Cannot find file to add to IFF File"
extern const TesmarMessage kCannotSetPosition;     // -57006 "Unable to set position in IFF File"
extern const TesmarMessage kCannotDetermineSize;   // -57007 "Cannot determine size of IFF File"
extern const TesmarMessage kInvalidFile;           // -57008 "Invalid IFF File"
extern const TesmarMessage kCannotExplodeAssets;   // -57009 "Unable to explode IFF File assets"
extern const TesmarMessage kInvalidUse;            // -57010 "Invalid use of IFF File"
extern const TesmarMessage kCannotRead;            // -57011 "Unable to raed IFF File"
} // namespace IFFFile
