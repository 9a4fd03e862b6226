// Key definitions of the session-file descriptions of older project files.
#include "dvd/vocabulary/LegacySessionReferenceKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace OldSF::StreamRefKeys {
// Describes the node kinds with which older projects record their session files, as static tables
// of names, keys and element names. In each namespace kGroup is the entry point: it points to the
// node name, the prototype slot, the key table and the element table, with null pointers for a
// table that does not exist. A key's last argument is its index in kKeys, and the tables follow
// alphabetical order without regard to case. In contrast to groups whose lists are arrays, the
// lists here are tree keys that have an element record.
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamRef");
const AVTreeKey SFRef = AVTreeKey::MakeString("SFRef", "", 0, 0);
const AVTreeKey StreamID = AVTreeKey::MakeInt("StreamID", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &SFRef, &StreamID,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldSF::StreamRefKeys

namespace OldSF::SFKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SF");
const AVTreeKey menu = AVTreeKey::MakeTree("menu", 0);
const AVTreeKey SessionFileRef = AVTreeKey::MakeTree("SessionFileRef", 1);
const AVTreeKey SFType = AVTreeKey::MakeInt("SFType", 0, 0, 2);
// Declared as a tree, yet it holds a set of nodes. The record in kElements is what sets it apart
// from single children such as menu and SessionFileRef.
const AVTreeKey streamDescriptions = AVTreeKey::MakeTree("streamDescriptions", 3);
// The element name is "ID_", not "SFStream", the node name of the group that describes these
// elements.
NameRecord streamDescriptionsElement("ID_");
constinit const AVTreeKey* const kKeys[] = {
    &menu, &SessionFileRef, &SFType, &streamDescriptions,
};
constinit const ElementRecord kElements[] = {
    {&streamDescriptions, &streamDescriptionsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldSF::SFKeys

namespace OldSF::SFStreamKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SFStream");
const AVTreeKey AssetCreationDate = AVTreeKey::MakeInt("AssetCreationDate", 0, 0, 0);
// Starts with a small letter, unlike AssetCreationDate beside it. The spelling is part of the key,
// so making the two uniform would no longer match existing data.
const AVTreeKey assetModDate = AVTreeKey::MakeInt("assetModDate", 0, 0, 1);
const AVTreeKey DecoderIDOffset = AVTreeKey::MakeInt("DecoderIDOffset", 0, 0, 2);
const AVTreeKey description = AVTreeKey::MakeTree("description", 3);
// Another set declared as a tree; without its record in kElements it would look like a single
// child.
const AVTreeKey FrameCacheRefs = AVTreeKey::MakeTree("FrameCacheRefs", 4);
const AVTreeKey id = AVTreeKey::MakeInt("id", 0, 0, 5);
const AVTreeKey IsMissing = AVTreeKey::MakeBool("IsMissing", false, 0, 6);
const AVTreeKey Name = AVTreeKey::MakeString("Name", "", 0, 7);
// The one 64-bit key in this group. The names sizeStart and sizeEnd suggest a common kind, but
// those are doubles and sizeLine21 is a boolean.
const AVTreeKey size = AVTreeKey::MakeInt64("size", int64_t{0}, 0, 8);
const AVTreeKey sizeEnd = AVTreeKey::MakeDouble("sizeEnd", 0.0, 0, 9);
const AVTreeKey sizeLine21 = AVTreeKey::MakeBool("sizeLine21", false, 0, 10);
const AVTreeKey sizeStart = AVTreeKey::MakeDouble("sizeStart", 0.0, 0, 11);
const AVTreeKey SourceFileRef = AVTreeKey::MakeTree("SourceFileRef", 12);
const AVTreeKey SourceMediaInfo = AVTreeKey::MakeTree("SourceMediaInfo", 13);
// Here the element name and the node name in FrameCacheRefKeys are the same string, held in two
// records that must be changed together.
NameRecord FrameCacheRefsElement("FrameCacheRef");
// Fourteen entries for positions 0 to 13. The mixed case is harmless to the order: description (3)
// comes between DecoderIDOffset (2) and FrameCacheRefs (4).
constinit const AVTreeKey* const kKeys[] = {
    &AssetCreationDate, &assetModDate, &DecoderIDOffset, &description, &FrameCacheRefs, &id, &IsMissing, &Name,
    &size, &sizeEnd, &sizeLine21, &sizeStart, &SourceFileRef, &SourceMediaInfo,
};
constinit const ElementRecord kElements[] = {
    {&FrameCacheRefs, &FrameCacheRefsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldSF::SFStreamKeys

namespace OldSF::SFStreamDescriptionKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SFStreamDescription");
const AVTreeKey StreamInfoTree = AVTreeKey::MakeTree("StreamInfoTree", 0);
const AVTreeKey StreamTree = AVTreeKey::MakeTree("StreamTree", 1);
constinit const AVTreeKey* const kKeys[] = {
    &StreamInfoTree, &StreamTree,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldSF::SFStreamDescriptionKeys

namespace OldSF::StreamSesInfoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamSesInfo");
// With no keys there is no kKeys array to take a range from, so both ranges are null pairs. A loop
// from begin to end runs zero times, while the node name and prototype slot remain usable. A first
// key would need a kKeys table and its begin and end here.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace OldSF::StreamSesInfoKeys

namespace OldSF::StreamStrInfoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamStrInfo");
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace OldSF::StreamStrInfoKeys

namespace OldSF::FrameCacheRefKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("FrameCacheRef");
// Both cache identifiers are strings, unlike the integer id in SFStreamKeys.
const AVTreeKey FrameCacheID = AVTreeKey::MakeString("FrameCacheID", "", 0, 0);
const AVTreeKey ThumbCacheID = AVTreeKey::MakeString("ThumbCacheID", "", 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &FrameCacheID, &ThumbCacheID,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldSF::FrameCacheRefKeys

namespace OldSF::SourceMediaInfoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SourceMediaInfo");
// All three keys are trees, so this node holds no scalar entry of its own; the actual parameters
// sit one level lower.
const AVTreeKey AudioParams = AVTreeKey::MakeTree("AudioParams", 0);
const AVTreeKey BasicParams = AVTreeKey::MakeTree("BasicParams", 1);
const AVTreeKey VideoParams = AVTreeKey::MakeTree("VideoParams", 2);
constinit const AVTreeKey* const kKeys[] = {
    &AudioParams, &BasicParams, &VideoParams,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldSF::SourceMediaInfoKeys

// clang-format on
