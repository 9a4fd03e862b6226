// Key definitions of the older session-file format: stream records, stream files, parameter nodes and tapes.
#include "dvd/vocabulary/LegacySessionFileKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace OldStreams::SessionFileKeys {
// Builds the static tables that describe the node kinds of the older session format: a node's
// name, its keys with their values and positions, and the names of the elements inside its arrays.
// In a namespace the key objects come first, kKeys gathers their addresses, kElements (present
// only where there are array keys) pairs those keys with element names, and kGroup ties it all to
// the node name and prototype slot. No group points at another; a parent key and the group for its
// child are related by name. Each namespace numbers its own keys from 0, so equal names in two
// groups are separate objects.
PrototypeSlot kPrototype;
NameRecord kNodeName("SessionFile");
// The last argument is the key's position in kKeys, counted from 0: CurrentVersion has 0 and
// Version, the fifth key, has 4. Keys are ordered alphabetically, ignoring case. A new key "Tag"
// would therefore take position 3 and push TapeList to 4 and Version to 5, here and in kKeys
// alike.
const AVTreeKey CurrentVersion = AVTreeKey::MakeInt("CurrentVersion", 0, 0, 0);
const AVTreeKey LastUniqueID = AVTreeKey::MakeInt("LastUniqueID", 0, 0, 1);
// Array and tree keys take just a name and a position; unlike the scalar kinds they carry no value
// argument.
const AVTreeKey StreamInfoArray = AVTreeKey::MakeArray("StreamInfoArray", 2);
const AVTreeKey TapeList = AVTreeKey::MakeTree("TapeList", 3);
// A double, whereas CurrentVersion is an integer, so the two version entries are not
// interchangeable.
const AVTreeKey Version = AVTreeKey::MakeDouble("Version", 0.0, 0, 4);
// Equals the node name in StreamInfoKeys but is a record of its own, so a rename has to be made in
// both places.
NameRecord StreamInfoArrayElement("StreamInfo");
// Holds addresses only, which lets constinit demand that the table is filled before dynamic
// initialisation starts. The keys themselves are not constinit, so code that runs during another
// file's static initialisation may find valid pointers to keys that are not built yet.
constinit const AVTreeKey* const kKeys[] = {
    &CurrentVersion, &LastUniqueID, &StreamInfoArray, &TapeList, &Version,
};
constinit const ElementRecord kElements[] = {
    {&StreamInfoArray, &StreamInfoArrayElement},
};
// Both ranges are half-open: here five key pointers and one element record. std::end takes the
// length from the array, so a new entry needs no change on this line. kKeys and kElements are not
// declared in the header and, being const, have internal linkage; other files reach them through
// kGroup.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::SessionFileKeys

namespace OldStreams::StreamInfoKeys {
// Every group has its own slot, and unlike the tables it is not const. Pointing two groups at one
// slot would make them share whatever is stored there.
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamInfo");
// A const object at namespace scope normally has internal linkage. The extern declaration in the
// included header is what makes this key visible to other files, so a key added here without one
// there stays private to this file.
const AVTreeKey ChapterPoints = AVTreeKey::MakeArray("ChapterPoints", 0);
const AVTreeKey DecoderIDOffset = AVTreeKey::MakeInt("DecoderIDOffset", 0, 0, 1);
// The value is true here, while the neighbouring IsProxy has false; a new boolean key needs a
// deliberate choice.
const AVTreeKey IsEncoded = AVTreeKey::MakeBool("IsEncoded", true, 0, 2);
const AVTreeKey IsProxy = AVTreeKey::MakeBool("IsProxy", false, 0, 3);
const AVTreeKey Name = AVTreeKey::MakeString("Name", "", 0, 4);
const AVTreeKey NumStreams = AVTreeKey::MakeInt("NumStreams", 0, 0, 5);
const AVTreeKey StartTime = AVTreeKey::MakeDouble("StartTime", 0.0, 0, 6);
// A single child node, not a list, so it gets no entry in kElements. The name matches the node
// name in StreamFileKeys.
const AVTreeKey StreamFile = AVTreeKey::MakeTree("StreamFile", 7);
const AVTreeKey StreamType = AVTreeKey::MakeInt("StreamType", 0, 0, 8);
const AVTreeKey SuggestedIndex = AVTreeKey::MakeInt("SuggestedIndex", 0, 0, 9);
const AVTreeKey UniqueID = AVTreeKey::MakeInt("UniqueID", 0, 0, 10);
// The elements are named "cp", although the group that describes chapter points has the node name
// "ChapterPoint". The two strings differ, so one cannot be used to look up the other.
NameRecord ChapterPointsElement("cp");
// Eleven entries for positions 0 to 10. Swapping two pointers without swapping their position
// arguments would make a key's number disagree with its place.
constinit const AVTreeKey* const kKeys[] = {
    &ChapterPoints, &DecoderIDOffset, &IsEncoded, &IsProxy, &Name, &NumStreams, &StartTime, &StreamFile,
    &StreamType, &SuggestedIndex, &UniqueID,
};
constinit const ElementRecord kElements[] = {
    {&ChapterPoints, &ChapterPointsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::StreamInfoKeys

namespace OldStreams::ChapterPointKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ChapterPoint");
// The zeros have different roles: 0.0 is the value and the final 0 is the position, which is why
// the next key ends in 1.
const AVTreeKey ThumbnailOffset = AVTreeKey::MakeDouble("ThumbnailOffset", 0.0, 0, 0);
const AVTreeKey Time = AVTreeKey::MakeDouble("Time", 0.0, 0, 1);
const AVTreeKey Type = AVTreeKey::MakeInt("Type", 0, 0, 2);
const AVTreeKey UserName = AVTreeKey::MakeString("UserName", "", 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &ThumbnailOffset, &Time, &Type, &UserName,
};
// This group has no array keys and thus no element table. The two null pointers stand for an empty
// range, since C++ does not allow an array with no entries.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::ChapterPointKeys

namespace OldStreams::StreamFileKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamFile");
const AVTreeKey AssetModDate = AVTreeKey::MakeInt("AssetModDate", 0, 0, 0);
const AVTreeKey AudioParams = AVTreeKey::MakeTree("AudioParams", 1);
// The braces give the literal the 64-bit type that MakeInt64 works with. AUInfoSize, the next key,
// is a plain integer.
const AVTreeKey AUInfoOffset = AVTreeKey::MakeInt64("AUInfoOffset", int64_t{0}, 0, 2);
const AVTreeKey AUInfoSize = AVTreeKey::MakeInt("AUInfoSize", 0, 0, 3);
const AVTreeKey Duration = AVTreeKey::MakeDouble("Duration", 0.0, 0, 4);
const AVTreeKey EDLFile = AVTreeKey::MakeTree("EDLFile", 5);
// The lower-case first letter does not affect the order: fileOffset follows EDLFile at 6 and
// precedes HLIParams at 7. A case-sensitive sort would move it behind all the capitalised names
// and upset the numbering.
const AVTreeKey fileOffset = AVTreeKey::MakeInt("fileOffset", 0, 0, 6);
const AVTreeKey HLIParams = AVTreeKey::MakeTree("HLIParams", 7);
const AVTreeKey MovieFile = AVTreeKey::MakeTree("MovieFile", 8);
const AVTreeKey MPEGMap = AVTreeKey::MakeTree("MPEGMap", 9);
// This key is spelled "MPEGVideoParams", while the group for video parameters below has the node
// name "VideoParams".
const AVTreeKey MPEGVideoParams = AVTreeKey::MakeTree("MPEGVideoParams", 10);
const AVTreeKey MPVSegFile = AVTreeKey::MakeTree("MPVSegFile", 11);
const AVTreeKey OGTParams = AVTreeKey::MakeTree("OGTParams", 12);
const AVTreeKey PeakBitRate = AVTreeKey::MakeInt("PeakBitRate", 0, 0, 13);
const AVTreeKey picPosition = AVTreeKey::MakeInt("picPosition", 0, 0, 14);
const AVTreeKey picStruct = AVTreeKey::MakeInt("picStruct", 0, 0, 15);
const AVTreeKey RawFile = AVTreeKey::MakeTree("RawFile", 16);
const AVTreeKey repeatFirstField = AVTreeKey::MakeInt("repeatFirstField", 0, 0, 17);
// 64 bits wide, so a size such as 5,000,000,000 fits, which a 32-bit integer could not hold.
const AVTreeKey Size = AVTreeKey::MakeInt64("Size", int64_t{0}, 0, 18);
const AVTreeKey SourceArray = AVTreeKey::MakeArray("SourceArray", 19);
const AVTreeKey SPUParams = AVTreeKey::MakeTree("SPUParams", 20);
const AVTreeKey SrcFile = AVTreeKey::MakeTree("SrcFile", 21);
// StreamInfoKeys has a key of the same name at position 8. This one is number 22 of its own group,
// so a position means nothing without its group.
const AVTreeKey StreamType = AVTreeKey::MakeInt("StreamType", 0, 0, 22);
const AVTreeKey SystemStreamParts = AVTreeKey::MakeArray("SystemStreamParts", 23);
const AVTreeKey temporalRef = AVTreeKey::MakeInt("temporalRef", 0, 0, 24);
const AVTreeKey ThumbFile = AVTreeKey::MakeTree("ThumbFile", 25);
// The value is 1, unlike picPosition, picStruct, repeatFirstField and temporalRef, which have 0.
const AVTreeKey topFieldFirst = AVTreeKey::MakeInt("topFieldFirst", 1, 0, 26);
const AVTreeKey WAVFile = AVTreeKey::MakeTree("WAVFile", 27);
// Lower-case like the node name in sourceKeys; the other element name of this group starts with a
// capital.
NameRecord SourceArrayElement("source");
NameRecord SystemStreamPartsElement("SystemStreamPart");
// Twenty-eight entries for positions 0 to 27. This is the longest table here, so an insertion near
// the front means renumbering many keys: one before AudioParams would shift 27 of them.
constinit const AVTreeKey* const kKeys[] = {
    &AssetModDate, &AudioParams, &AUInfoOffset, &AUInfoSize, &Duration, &EDLFile, &fileOffset, &HLIParams,
    &MovieFile, &MPEGMap, &MPEGVideoParams, &MPVSegFile, &OGTParams, &PeakBitRate, &picPosition, &picStruct,
    &RawFile, &repeatFirstField, &Size, &SourceArray, &SPUParams, &SrcFile, &StreamType, &SystemStreamParts,
    &temporalRef, &ThumbFile, &topFieldFirst, &WAVFile,
};
// One record for each array key, in the order of the keys. The tree keys have no record, as each
// stands for one child and not for a list.
constinit const ElementRecord kElements[] = {
    {&SourceArray, &SourceArrayElement},
    {&SystemStreamParts, &SystemStreamPartsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::StreamFileKeys

namespace OldStreams::sourceKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("source");
// Value 1, while Version at the end of this group has 0; the two start out different.
const AVTreeKey CompatibleVersion = AVTreeKey::MakeInt("CompatibleVersion", 1, 0, 0);
const AVTreeKey Duration = AVTreeKey::MakeDouble("Duration", 0.0, 0, 1);
const AVTreeKey Name = AVTreeKey::MakeString("Name", "", 0, 2);
const AVTreeKey SourceStart = AVTreeKey::MakeDouble("SourceStart", 0.0, 0, 3);
const AVTreeKey StreamStart = AVTreeKey::MakeDouble("StreamStart", 0.0, 0, 4);
// Both TCMode (3) and Type (1) have values other than zero, so an entry left out of a node is not
// the same as an entry of 0.
const AVTreeKey TCMode = AVTreeKey::MakeInt("TCMode", 3, 0, 5);
const AVTreeKey Type = AVTreeKey::MakeInt("Type", 1, 0, 6);
// An integer here, although the key of the same name in SessionFileKeys is a double.
const AVTreeKey Version = AVTreeKey::MakeInt("Version", 0, 0, 7);
constinit const AVTreeKey* const kKeys[] = {
    &CompatibleVersion, &Duration, &Name, &SourceStart, &StreamStart, &TCMode, &Type, &Version,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::sourceKeys

namespace OldStreams::SystemStreamPartKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SystemStreamPart");
const AVTreeKey File = AVTreeKey::MakeTree("File", 0);
// Both ends of the range are 64-bit, so a part that begins at 3,000,000,000 can be expressed. With
// the values given here, From and To are both 0.
const AVTreeKey From = AVTreeKey::MakeInt64("From", int64_t{0}, 0, 1);
const AVTreeKey To = AVTreeKey::MakeInt64("To", int64_t{0}, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &File, &From, &To,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::SystemStreamPartKeys

namespace OldStreams::AudioParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AudioParams");
const AVTreeKey AudioEncParams = AVTreeKey::MakeTree("AudioEncParams", 0);
// Names the child that AudioSrcParamsKeys describes.
const AVTreeKey AudioSrcParams = AVTreeKey::MakeTree("AudioSrcParams", 1);
const AVTreeKey ParamDataFile = AVTreeKey::MakeTree("ParamDataFile", 2);
// False, so source parameters count as absent until a node says otherwise; the AudioSrcParams key
// is a separate entry and does not set this flag.
const AVTreeKey SourceParamsExist = AVTreeKey::MakeBool("SourceParamsExist", false, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &AudioEncParams, &AudioSrcParams, &ParamDataFile, &SourceParamsExist,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::AudioParamsKeys

namespace OldStreams::AudioSrcParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AudioSrcParams");
// Spelled like the AudioParams node that has an AudioSrcParams child. The name alone therefore
// does not tell which of the two nodes is meant; the parent does.
const AVTreeKey AudioParams = AVTreeKey::MakeTree("AudioParams", 0);
const AVTreeKey BasicParams = AVTreeKey::MakeTree("BasicParams", 1);
constinit const AVTreeKey* const kKeys[] = {
    &AudioParams, &BasicParams,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::AudioSrcParamsKeys

namespace OldStreams::VideoParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("VideoParams");
// GOP_Header, Pic_Header and Seq_Header each match a group of that name below.
const AVTreeKey GOP_Header = AVTreeKey::MakeTree("GOP_Header", 0);
const AVTreeKey MPVEncodeParams = AVTreeKey::MakeTree("MPVEncodeParams", 1);
const AVTreeKey ParamDataFile = AVTreeKey::MakeTree("ParamDataFile", 2);
const AVTreeKey Pic_Header = AVTreeKey::MakeTree("Pic_Header", 3);
const AVTreeKey Seq_Header = AVTreeKey::MakeTree("Seq_Header", 4);
const AVTreeKey SourceParamsExist = AVTreeKey::MakeBool("SourceParamsExist", false, 0, 5);
const AVTreeKey VideoSrcParams = AVTreeKey::MakeTree("VideoSrcParams", 6);
constinit const AVTreeKey* const kKeys[] = {
    &GOP_Header, &MPVEncodeParams, &ParamDataFile, &Pic_Header, &Seq_Header, &SourceParamsExist,
    &VideoSrcParams,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::VideoParamsKeys

namespace OldStreams::VideoSrcParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("VideoSrcParams");
const AVTreeKey BasicParams = AVTreeKey::MakeTree("BasicParams", 0);
// The same reuse of a name as on the audio side: VideoParams has a VideoSrcParams child, which
// again has a VideoParams key.
const AVTreeKey VideoParams = AVTreeKey::MakeTree("VideoParams", 1);
constinit const AVTreeKey* const kKeys[] = {
    &BasicParams, &VideoParams,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::VideoSrcParamsKeys

namespace OldStreams::GOP_HeaderKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("GOP_Header");
// The value is 1, not 0, in all three header groups.
const AVTreeKey Endian = AVTreeKey::MakeInt("Endian", 1, 0, 0);
const AVTreeKey FileOffset = AVTreeKey::MakeInt64("FileOffset", int64_t{0}, 0, 1);
const AVTreeKey NumEntries = AVTreeKey::MakeInt("NumEntries", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Endian, &FileOffset, &NumEntries,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::GOP_HeaderKeys

namespace OldStreams::Pic_HeaderKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Pic_Header");
// These keys repeat those of GOP_HeaderKeys in name, kind, value and position, but are objects of
// their own. A change to the shared layout has to be made in all three header groups.
const AVTreeKey Endian = AVTreeKey::MakeInt("Endian", 1, 0, 0);
const AVTreeKey FileOffset = AVTreeKey::MakeInt64("FileOffset", int64_t{0}, 0, 1);
const AVTreeKey NumEntries = AVTreeKey::MakeInt("NumEntries", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Endian, &FileOffset, &NumEntries,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::Pic_HeaderKeys

namespace OldStreams::Seq_HeaderKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Seq_Header");
// The third copy of the layout used by GOP_HeaderKeys and Pic_HeaderKeys; just the node name
// differs.
const AVTreeKey Endian = AVTreeKey::MakeInt("Endian", 1, 0, 0);
const AVTreeKey FileOffset = AVTreeKey::MakeInt64("FileOffset", int64_t{0}, 0, 1);
const AVTreeKey NumEntries = AVTreeKey::MakeInt("NumEntries", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Endian, &FileOffset, &NumEntries,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::Seq_HeaderKeys

namespace OldStreams::TapeListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TapeList");
const AVTreeKey Tapes = AVTreeKey::MakeArray("Tapes", 0);
// The value is 19, so a tape list without this entry must not be read as having format 0.
const AVTreeKey TCFormat = AVTreeKey::MakeInt("TCFormat", 19, 0, 1);
NameRecord TapesElement("Tape");
constinit const AVTreeKey* const kKeys[] = {
    &Tapes, &TCFormat,
};
constinit const ElementRecord kElements[] = {
    {&Tapes, &TapesElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::TapeListKeys

namespace OldStreams::TapeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Tape");
const AVTreeKey CPLst = AVTreeKey::MakeInt("CPLst", 0, 0, 0);
// Names and times are kept in two separate arrays, each with its own element kind. Nothing in
// these tables ties an entry of one to an entry of the other.
const AVTreeKey CPNames = AVTreeKey::MakeArray("CPNames", 1);
const AVTreeKey CPTimes = AVTreeKey::MakeArray("CPTimes", 2);
const AVTreeKey TapeEnd = AVTreeKey::MakeString("TapeEnd", "", 0, 3);
const AVTreeKey TapeName = AVTreeKey::MakeString("TapeName", "", 0, 4);
const AVTreeKey TapeStart = AVTreeKey::MakeString("TapeStart", "", 0, 5);
NameRecord CPNamesElement("CPName");
NameRecord CPTimesElement("CPTime");
constinit const AVTreeKey* const kKeys[] = {
    &CPLst, &CPNames, &CPTimes, &TapeEnd, &TapeName, &TapeStart,
};
// Both arrays need their own record because their elements have different names, "CPName" and
// "CPTime".
constinit const ElementRecord kElements[] = {
    {&CPNames, &CPNamesElement},
    {&CPTimes, &CPTimesElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::TapeKeys

namespace OldStreams::CPNameKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CPName");
const AVTreeKey ChapterName = AVTreeKey::MakeString("ChapterName", "", 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &ChapterName,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::CPNameKeys

namespace OldStreams::CPTimeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CPTime");
// Text, like TapeStart and TapeEnd, whereas Time in ChapterPointKeys is a double; the two cannot
// be exchanged without a conversion.
const AVTreeKey ChapterTime = AVTreeKey::MakeString("ChapterTime", "", 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &ChapterTime,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::CPTimeKeys

// clang-format on
