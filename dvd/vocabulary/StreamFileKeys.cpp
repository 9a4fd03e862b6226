// Key definitions of a stream file and of the small node types it holds directly.
#include "dvd/vocabulary/StreamFileKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::StreamFileKeys {
// Defines the keys of a stream file node and of five smaller node types: chapter points, frame
// cache references, scenes, sources and system stream parts. The stream file's tree and array keys
// lead to the child nodes, and its element records give the names of the entries in four of them.
// Each type's KeyGroup collects pointers to its name, prototype slot, keys and elements, and it is
// the single object that leads to all of them. Key numbers count from 0 within a type and follow
// the order of kKeys.
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamFile");
const AVTreeKey Alternates = AVTreeKey::MakeTree("Alternates", 0);
const AVTreeKey AudioEncParams = AVTreeKey::MakeTree("AudioEncParams", 1);
// Being const, this object would have internal linkage on its own; the extern declaration in the
// included header makes it visible to other source files. A new key therefore needs a line there
// as well.
const AVTreeKey ChapterPoints = AVTreeKey::MakeArray("ChapterPoints", 2);
const AVTreeKey FrameCacheRefs = AVTreeKey::MakeTree("FrameCacheRefs", 3);
const AVTreeKey HLIParams = AVTreeKey::MakeTree("HLIParams", 4);
const AVTreeKey MetaData = AVTreeKey::MakeTree("MetaData", 5);
const AVTreeKey MPEGAudioNavDataFile = AVTreeKey::MakeTree("MPEGAudioNavDataFile", 6);
const AVTreeKey MPEGMap = AVTreeKey::MakeTree("MPEGMap", 7);
const AVTreeKey MPEGVideoParams = AVTreeKey::MakeTree("MPEGVideoParams", 8);
const AVTreeKey MPVNavContainers = AVTreeKey::MakeTree("MPVNavContainers", 9);
const AVTreeKey OGTParams = AVTreeKey::MakeTree("OGTParams", 10);
const AVTreeKey Scenes = AVTreeKey::MakeTree("Scenes", 11);
const AVTreeKey SourceArray = AVTreeKey::MakeArray("SourceArray", 12);
const AVTreeKey SPUParams = AVTreeKey::MakeTree("SPUParams", 13);
const AVTreeKey StillParms = AVTreeKey::MakeTree("StillParms", 14);
const AVTreeKey StreamInfo = AVTreeKey::MakeTree("StreamInfo", 15);
const AVTreeKey SystemStreamParts = AVTreeKey::MakeArray("SystemStreamParts", 16);
const AVTreeKey ThumbFile = AVTreeKey::MakeTree("ThumbFile", 17);
// The entries are named "cp", not "ChapterPoint", which is the node name of the type below. For
// the other three element names here, the text equals the node name of the matching type.
NameRecord ChapterPointsElement("cp");
NameRecord FrameCacheRefsElement("FrameCacheRef");
NameRecord SourceArrayElement("source");
NameRecord SystemStreamPartsElement("SystemStreamPart");
constinit const AVTreeKey* const kKeys[] = {
    &Alternates, &AudioEncParams, &ChapterPoints, &FrameCacheRefs, &HLIParams, &MetaData,
    &MPEGAudioNavDataFile, &MPEGMap, &MPEGVideoParams, &MPVNavContainers, &OGTParams, &Scenes, &SourceArray,
    &SPUParams, &StillParms, &StreamInfo, &SystemStreamParts, &ThumbFile,
};
// Four of the eighteen keys have an entry here. Three are arrays and FrameCacheRefs is a tree, so
// whether a key has an element name does not follow from its kind.
constinit const ElementRecord kElements[] = {
    {&ChapterPoints, &ChapterPointsElement},
    {&FrameCacheRefs, &FrameCacheRefsElement},
    {&SourceArray, &SourceArrayElement},
    {&SystemStreamParts, &SystemStreamPartsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::StreamFileKeys

namespace Stream::ChapterPointKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ChapterPoint");
// A double like Time beside it, so both can hold fractions; Type is an integer.
const AVTreeKey ThumbnailOffset = AVTreeKey::MakeDouble("ThumbnailOffset", 0.0, 0, 0);
const AVTreeKey Time = AVTreeKey::MakeDouble("Time", 0.0, 0, 1);
const AVTreeKey Type = AVTreeKey::MakeInt("Type", 0, 0, 2);
const AVTreeKey UserName = AVTreeKey::MakeString("UserName", "", 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &ThumbnailOffset, &Time, &Type, &UserName,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::ChapterPointKeys

namespace Stream::FrameCacheRefKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("FrameCacheRef");
// Both cache identifiers are strings and carry empty text, so a reader has to treat an empty
// identifier as a possible value.
const AVTreeKey FrameCacheID = AVTreeKey::MakeString("FrameCacheID", "", 0, 0);
const AVTreeKey ThumbCacheID = AVTreeKey::MakeString("ThumbCacheID", "", 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &FrameCacheID, &ThumbCacheID,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::FrameCacheRefKeys

namespace Stream::ScenesKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Scenes");
// This key and UserSceneList are two separate trees, so the two scene lists can differ and a
// change to one leaves the other as it was.
const AVTreeKey AssetSceneList = AVTreeKey::MakeTree("AssetSceneList", 0);
const AVTreeKey DetectorParams = AVTreeKey::MakeTree("DetectorParams", 1);
const AVTreeKey UserSceneList = AVTreeKey::MakeTree("UserSceneList", 2);
constinit const AVTreeKey* const kKeys[] = {
    &AssetSceneList, &DetectorParams, &UserSceneList,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::ScenesKeys

namespace Stream::sourceKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("source");
// Carries 1 while Version carries 0, so the two version keys do not start out equal.
const AVTreeKey CompatibleVersion = AVTreeKey::MakeInt("CompatibleVersion", 1, 0, 0);
const AVTreeKey Duration = AVTreeKey::MakeDouble("Duration", 0.0, 0, 1);
const AVTreeKey Name = AVTreeKey::MakeString("Name", "", 0, 2);
const AVTreeKey SourceStart = AVTreeKey::MakeDouble("SourceStart", 0.0, 0, 3);
const AVTreeKey StreamStart = AVTreeKey::MakeDouble("StreamStart", 0.0, 0, 4);
// TCMode carries 3 and Type below carries 1. Code that assumes zero for an absent integer would
// disagree with these definitions.
const AVTreeKey TCMode = AVTreeKey::MakeInt("TCMode", 3, 0, 5);
const AVTreeKey Type = AVTreeKey::MakeInt("Type", 1, 0, 6);
const AVTreeKey Version = AVTreeKey::MakeInt("Version", 0, 0, 7);
constinit const AVTreeKey* const kKeys[] = {
    &CompatibleVersion, &Duration, &Name, &SourceStart, &StreamStart, &TCMode, &Type, &Version,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::sourceKeys

namespace Stream::SystemStreamPartKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SystemStreamPart");
const AVTreeKey AssetModDate = AVTreeKey::MakeInt("AssetModDate", 0, 0, 0);
const AVTreeKey File = AVTreeKey::MakeTree("File", 1);
// From and To are 64-bit, so they can pass 2147483647, the limit of a signed 32-bit integer. The
// braces give the literal the exact type int64_t, which a plain 0 does not have.
const AVTreeKey From = AVTreeKey::MakeInt64("From", int64_t{0}, 0, 2);
const AVTreeKey To = AVTreeKey::MakeInt64("To", int64_t{0}, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &AssetModDate, &File, &From, &To,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::SystemStreamPartKeys
// clang-format on
