// Key definitions of the properties of one media stream.
#include "dvd/vocabulary/StreamInfoKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::StreamInfoKeys {
// Defines the 44 keys that describe one media stream and gathers them into a single KeyGroup. The
// keys mix integers, 64-bit integers, doubles, flags, strings and two trees in one flat list,
// numbered 0 to 43 in alphabetical order without regard to case. The number in each definition has
// to match the key's place in kKeys, so an insertion near the top shifts almost the whole list. An
// element record without a key completes the group.
PrototypeSlot kPrototype;
NameRecord kNodeName("StreamInfo");
const AVTreeKey AspectRatio = AVTreeKey::MakeInt("AspectRatio", 0, 0, 0);
const AVTreeKey AssetModDate = AVTreeKey::MakeInt("AssetModDate", 0, 0, 1);
// The offset is 64-bit while AUInfoSize is a plain integer key, so the two need different
// accessors and the size has the smaller range.
const AVTreeKey AUInfoOffset = AVTreeKey::MakeInt64("AUInfoOffset", int64_t{0}, 0, 2);
const AVTreeKey AUInfoSize = AVTreeKey::MakeInt("AUInfoSize", 0, 0, 3);
const AVTreeKey BitRate = AVTreeKey::MakeInt("BitRate", 0, 0, 4);
const AVTreeKey BoundingRect = AVTreeKey::MakeTree("BoundingRect", 5);
const AVTreeKey Compression = AVTreeKey::MakeInt("Compression", 0, 0, 6);
const AVTreeKey DecoderIDOffset = AVTreeKey::MakeInt("DecoderIDOffset", 0, 0, 7);
const AVTreeKey Duration = AVTreeKey::MakeDouble("Duration", 0.0, 0, 8);
// A flag that carries true, not a tree like the File key of SystemStreamPart; the same text means
// a different kind of value depending on the node type.
const AVTreeKey File = AVTreeKey::MakeBool("File", true, 0, 9);
const AVTreeKey fileOffset = AVTreeKey::MakeInt("fileOffset", 0, 0, 10);
const AVTreeKey ForceToTranscodeForDVD = AVTreeKey::MakeBool("ForceToTranscodeForDVD", false, 0, 11);
const AVTreeKey ForceToTranscodeForSVD = AVTreeKey::MakeBool("ForceToTranscodeForSVD", false, 0, 12);
const AVTreeKey ForceToTranscodeForVCD = AVTreeKey::MakeBool("ForceToTranscodeForVCD", false, 0, 13);
const AVTreeKey FrameRate = AVTreeKey::MakeDouble("FrameRate", 0.0, 0, 14);
const AVTreeKey FrameRect = AVTreeKey::MakeTree("FrameRect", 15);
const AVTreeKey Generation = AVTreeKey::MakeInt("Generation", 0, 0, 16);
// Carries 1, not 0. Only File, Layer and topFieldFirst in this list carry something other than
// zero, false or empty text.
const AVTreeKey Layer = AVTreeKey::MakeInt("Layer", 1, 0, 17);
const AVTreeKey MissingSeqHdr = AVTreeKey::MakeBool("MissingSeqHdr", false, 0, 18);
const AVTreeKey MissingSysHdr = AVTreeKey::MakeBool("MissingSysHdr", false, 0, 19);
const AVTreeKey Name = AVTreeKey::MakeString("Name", "", 0, 20);
const AVTreeKey NumChannels = AVTreeKey::MakeInt("NumChannels", 0, 0, 21);
const AVTreeKey PeakBitRate = AVTreeKey::MakeInt("PeakBitRate", 0, 0, 22);
const AVTreeKey picPosition = AVTreeKey::MakeInt("picPosition", 0, 0, 23);
const AVTreeKey picStruct = AVTreeKey::MakeInt("picStruct", 0, 0, 24);
const AVTreeKey ProgSeq = AVTreeKey::MakeBool("ProgSeq", false, 0, 25);
const AVTreeKey repeatFirstField = AVTreeKey::MakeInt("repeatFirstField", 0, 0, 26);
const AVTreeKey SampleRate = AVTreeKey::MakeInt("SampleRate", 0, 0, 27);
const AVTreeKey SampleSize = AVTreeKey::MakeInt("SampleSize", 0, 0, 28);
// 64-bit, so a size above 2147483647 fits; sizeStart and sizeEnd, despite the similar names, are
// doubles.
const AVTreeKey Size = AVTreeKey::MakeInt64("Size", int64_t{0}, 0, 29);
const AVTreeKey sizeEnd = AVTreeKey::MakeDouble("sizeEnd", 0.0, 0, 30);
const AVTreeKey sizeLine21 = AVTreeKey::MakeBool("sizeLine21", false, 0, 31);
const AVTreeKey sizeStart = AVTreeKey::MakeDouble("sizeStart", 0.0, 0, 32);
const AVTreeKey StartTime = AVTreeKey::MakeDouble("StartTime", 0.0, 0, 33);
const AVTreeKey StreamClassType = AVTreeKey::MakeInt("StreamClassType", 0, 0, 34);
const AVTreeKey StreamFileType = AVTreeKey::MakeInt("StreamFileType", 0, 0, 35);
const AVTreeKey SuggestedIndex = AVTreeKey::MakeInt("SuggestedIndex", 0, 0, 36);
const AVTreeKey TCFormat = AVTreeKey::MakeInt("TCFormat", 0, 0, 37);
const AVTreeKey temporalRef = AVTreeKey::MakeInt("temporalRef", 0, 0, 38);
// An integer key that carries 1, although its neighbour Transcoded is a flag. It has to be read as
// an integer, as do repeatFirstField and picStruct.
const AVTreeKey topFieldFirst = AVTreeKey::MakeInt("topFieldFirst", 1, 0, 39);
const AVTreeKey Transcoded = AVTreeKey::MakeBool("Transcoded", false, 0, 40);
const AVTreeKey TVSystem = AVTreeKey::MakeInt("TVSystem", 0, 0, 41);
const AVTreeKey UniqueID = AVTreeKey::MakeInt("UniqueID", 0, 0, 42);
const AVTreeKey UserData = AVTreeKey::MakeString("UserData", "", 0, 43);
NameRecord siElement("si");
// The position in this table is the key's number: AspectRatio is 0, Layer is 17 and UserData is
// 43. Swapping two entries without swapping their numbers would break that match.
constinit const AVTreeKey* const kKeys[] = {
    &AspectRatio, &AssetModDate, &AUInfoOffset, &AUInfoSize, &BitRate, &BoundingRect, &Compression,
    &DecoderIDOffset, &Duration, &File, &fileOffset, &ForceToTranscodeForDVD, &ForceToTranscodeForSVD,
    &ForceToTranscodeForVCD, &FrameRate, &FrameRect, &Generation, &Layer, &MissingSeqHdr, &MissingSysHdr,
    &Name, &NumChannels, &PeakBitRate, &picPosition, &picStruct, &ProgSeq, &repeatFirstField, &SampleRate,
    &SampleSize, &Size, &sizeEnd, &sizeLine21, &sizeStart, &StartTime, &StreamClassType, &StreamFileType,
    &SuggestedIndex, &TCFormat, &temporalRef, &topFieldFirst, &Transcoded, &TVSystem, &UniqueID, &UserData,
};
// The key pointer is null because "si" belongs to no key of this type. Code that walks element
// records must test the pointer before following it; the element name itself is present.
constinit const ElementRecord kElements[] = {
    {nullptr, &siElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::StreamInfoKeys
// clang-format on
