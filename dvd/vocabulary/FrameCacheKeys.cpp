// Key definitions of the frame and thumbnail cache, its data-file folder name, and the IFF file messages.
#include "dvd/vocabulary/FrameCacheKeys.h"

#include <iterator>
#include <string>

#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/FileReferenceKeys.h"

// clang-format off

namespace TesmarCacheBase::TesmarCacheKeys {
// Defines five key groups for the cache tree, then a folder name and the IFF messages. In a group,
// the keys are gathered by address into kKeys, and kGroup ties that list to the node name, the
// prototype slot and, where a key has named elements, the kElements table. Groups without keys
// pass null pointers instead. Because static objects are destroyed in reverse order of
// construction, new definitions belong above the shutdown guard that closes the file.
PrototypeSlot kPrototype;
NameRecord kNodeName("TesmarCache");
// The last argument of each Make call equals the key's position in kKeys: CacheDirectory has 0 and
// stands first, Type has 15 and stands sixteenth. Both follow alphabetical order regardless of
// case, which puts elLRU between CurrentLRU and FileExtension. A key inserted in the middle shifts
// the number of those after it and needs its address at the same place in the list.
const AVTreeKey CacheDirectory = AVTreeKey::MakeTree("CacheDirectory", 0);
const AVTreeKey CleanUpThread = AVTreeKey::MakeTree("CleanUpThread", 1);
const AVTreeKey Creator = AVTreeKey::MakeInt("Creator", 0, 0, 2);
const AVTreeKey CurrentLRU = AVTreeKey::MakeInt("CurrentLRU", 0, 0, 3);
const AVTreeKey elLRU = AVTreeKey::MakeTree("elLRU", 4);
const AVTreeKey elName = AVTreeKey::MakeTree("elName", 5);
const AVTreeKey FileExtension = AVTreeKey::MakeString("FileExtension", "", 0, 6);
const AVTreeKey Initialized = AVTreeKey::MakeBool("Initialized", false, 0, 7);
const AVTreeKey InternalStorage = AVTreeKey::MakeTree("InternalStorage", 8);
const AVTreeKey MaxDiskSize = AVTreeKey::MakeInt("MaxDiskSize", 0, 0, 9);
const AVTreeKey MaxRamSize = AVTreeKey::MakeInt("MaxRamSize", 0, 0, 10);
const AVTreeKey MinDiskSize = AVTreeKey::MakeInt("MinDiskSize", 0, 0, 11);
const AVTreeKey MinRamSize = AVTreeKey::MakeInt("MinRamSize", 0, 0, 12);
const AVTreeKey TotalDiskSize = AVTreeKey::MakeInt("TotalDiskSize", 0, 0, 13);
const AVTreeKey TotalRamSize = AVTreeKey::MakeInt("TotalRamSize", 0, 0, 14);
const AVTreeKey Type = AVTreeKey::MakeInt("Type", 0, 0, 15);
// Holds the same text as the node name in LRUListKeys, as elNameElement does for NameListKeys.
// They are separate records, so changing one text leaves the other as it was.
NameRecord elLRUElement("LRUList");
NameRecord elNameElement("NameList");
// Only addresses are stored, so constinit can fix the list before any code runs. That does not
// cover the keys themselves, which are not marked constinit.
constinit const AVTreeKey* const kKeys[] = {
    &CacheDirectory, &CleanUpThread, &Creator, &CurrentLRU, &elLRU, &elName, &FileExtension, &Initialized,
    &InternalStorage, &MaxDiskSize, &MaxRamSize, &MinDiskSize, &MinRamSize, &TotalDiskSize, &TotalRamSize,
    &Type,
};
constinit const ElementRecord kElements[] = {
    {&elLRU, &elLRUElement},
    {&elName, &elNameElement},
};
// The end pointers come from the arrays, here 16 keys and 2 element rows, so an added entry is
// picked up without a count to change.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace TesmarCacheBase::TesmarCacheKeys

namespace TesmarCacheBase::CleanUpThreadKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CleanUpThread");
// Two null pointers form an empty range, so a loop from begin to end runs zero times.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace TesmarCacheBase::CleanUpThreadKeys

namespace TesmarCacheBase::LRUListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("LRUList");
const AVTreeKey LRU = AVTreeKey::MakeInt("LRU", 0, 0, 0);
// Numbers start again in each group: Name is 1 here but 2 in NameListKeys, so a number means
// nothing without its group.
const AVTreeKey Name = AVTreeKey::MakeString("Name", "", 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &LRU, &Name,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace TesmarCacheBase::LRUListKeys

namespace TesmarCacheBase::NameListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("NameList");
const AVTreeKey LRU = AVTreeKey::MakeInt("LRU", 0, 0, 0);
const AVTreeKey ModDate = AVTreeKey::MakeInt("ModDate", 0, 0, 1);
const AVTreeKey Name = AVTreeKey::MakeString("Name", "", 0, 2);
const AVTreeKey Size = AVTreeKey::MakeInt("Size", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &LRU, &ModDate, &Name, &Size,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace TesmarCacheBase::NameListKeys

namespace TesmarCacheBase::InternalStorageKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("InternalStorage");
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace TesmarCacheBase::InternalStorageKeys

namespace TesmarCacheBase {
const std::string kCacheDataFolderName("CacheDataFiles");
} // namespace TesmarCacheBase

namespace IFFFile {
// Codes step down by one from -57000 in declaration order, so the twelfth message has -57011.
const TesmarMessage kRootDirectoryRequired(-57000, kDomainTesmar, "IFF File requires root directory");
const TesmarMessage kInvalidFilespec(-57001, kDomainTesmar, "Invalid IFF Filespec");
const TesmarMessage kUnsupportedVersion(-57002, kDomainTesmar, "Unsupported IFF Version");
const TesmarMessage kCannotCreate(-57003, kDomainTesmar, "Unable to create IFF File");
const TesmarMessage kCannotWrite(-57004, kDomainTesmar, "Unable to write to IFF File");
const TesmarMessage kFileToAddNotFound(-57005, kDomainTesmar, "Cannot find file to add to IFF File");
const TesmarMessage kCannotSetPosition(-57006, kDomainTesmar, "Unable to set position in IFF File");
const TesmarMessage kCannotDetermineSize(-57007, kDomainTesmar, "Cannot determine size of IFF File");
const TesmarMessage kInvalidFile(-57008, kDomainTesmar, "Invalid IFF File");
const TesmarMessage kCannotExplodeAssets(-57009, kDomainTesmar, "Unable to explode IFF File assets");
const TesmarMessage kInvalidUse(-57010, kDomainTesmar, "Invalid use of IFF File");
const TesmarMessage kCannotRead(-57011, kDomainTesmar, "Unable to raed IFF File");
} // namespace IFFFile

// The file layer's shutdown guard stands last, after the groups above and the file-type map
// (constant data), so that at unload it releases the open volumes before any of them goes.
const FileSystemShutdown FileSystemShutdownGuard;
// clang-format on
