// Key definitions of the MPEG map of a stream file and of the pointers to its video header tables.
#include "dvd/vocabulary/MpegMapKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::MPEGMapKeys {
// Defines the keys of seven node kinds, one namespace for each, and ties each set together in a
// kGroup. Within a namespace the keys come first, then kKeys lists their addresses, and kGroup
// points at the node name, the prototype slot and that list. The map's two array keys also get
// element names through kElements. The last argument of each key is its index in kKeys, so
// definitions, numbers and list have to change together.
PrototypeSlot kPrototype;
NameRecord kNodeName("MPEGMap");
const AVTreeKey AudioFramesizes = AVTreeKey::MakeArray("AudioFramesizes", 0);
const AVTreeKey EntryPoints = AVTreeKey::MakeArray("EntryPoints", 1);
// The default -1 lies below every count or time that starts at 0, so a value never written can be
// told from a real 0. The other integer keys of this node default to 0.
const AVTreeKey EPTM = AVTreeKey::MakeInt("EPTM", -1, 0, 2);
const AVTreeKey HeaderData = AVTreeKey::MakeString("HeaderData", "", 0, 3);
const AVTreeKey MPEGStreamType = AVTreeKey::MakeInt("MPEGStreamType", 0, 0, 4);
const AVTreeKey StreamID = AVTreeKey::MakeInt("StreamID", 0, 0, 5);
const AVTreeKey SubstreamID = AVTreeKey::MakeInt("SubstreamID", 0, 0, 6);
const AVTreeKey Version = AVTreeKey::MakeInt("Version", 0, 0, 7);
const AVTreeKey VOBID = AVTreeKey::MakeInt("VOBID", 0, 0, 8);
// Short element names for the two arrays: an item of EntryPoints is named "e" here, while the node
// name in EntryKeys is "Entry". The two are separate strings, and changing one does not change the
// other.
NameRecord AudioFramesizesElement("af");
NameRecord EntryPointsElement("e");
// Index and key number agree: EPTM is made with 2 and stands at kKeys[2]. The order is
// alphabetical without regard to case, which puts EntryPoints before EPTM. A key added in the
// middle shifts the number of every key after it.
constinit const AVTreeKey* const kKeys[] = {
    &AudioFramesizes, &EntryPoints, &EPTM, &HeaderData, &MPEGStreamType, &StreamID, &SubstreamID, &Version,
    &VOBID,
};
// Pairs an array key with its element name by the key's address, so the two tables need not have
// the same length or order.
constinit const ElementRecord kElements[] = {
    {&AudioFramesizes, &AudioFramesizesElement},
    {&EntryPoints, &EntryPointsElement},
};
// Holds begin and one-past-the-end pointers, so the group follows the arrays when they grow.
// Because of constinit the pointers are set before any dynamic initialization runs, but that alone
// does not promise that the keys they point at are already constructed.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::MPEGMapKeys

namespace Stream::AudioFramesizeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AudioFramesize");
const AVTreeKey FrameIndex = AVTreeKey::MakeInt("FrameIndex", 0, 0, 0);
const AVTreeKey Phase = AVTreeKey::MakeInt("Phase", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &FrameIndex, &Phase,
};
// Two null pointers form an empty element range: this node has no array key that needs an element
// name.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::AudioFramesizeKeys

namespace Stream::EntryKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Entry");
// A 64-bit key, because a byte position beyond 2147483647 does not fit a 32-bit int.
const AVTreeKey BytePos = AVTreeKey::MakeInt64("BytePos", int64_t{0}, 0, 0);
const AVTreeKey C_ELTM = AVTreeKey::MakeInt("C_ELTM", 0, 0, 1);
const AVTreeKey CellID = AVTreeKey::MakeInt("CellID", 0, 0, 2);
const AVTreeKey Duration = AVTreeKey::MakeInt("Duration", -1, 0, 3);
const AVTreeKey EntryType = AVTreeKey::MakeInt("EntryType", 0, 0, 4);
const AVTreeKey FirstAccessUnitPtr = AVTreeKey::MakeInt("FirstAccessUnitPtr", 0, 0, 5);
const AVTreeKey GOPEnd = AVTreeKey::MakeInt("GOPEnd", 0, 0, 6);
const AVTreeKey GOPHeaderOffset = AVTreeKey::MakeInt("GOPHeaderOffset", 0, 0, 7);
const AVTreeKey HeaderData = AVTreeKey::MakeString("HeaderData", "", 0, 8);
// An array of plain integers, made with MakeIntArray; unlike the MakeArray keys of the map it has
// no element name, and the group's element range stays empty.
const AVTreeKey PictureStart = AVTreeKey::MakeIntArray("PictureStart", 0, 0, 9);
const AVTreeKey PTS = AVTreeKey::MakeInt("PTS", -1, 0, 10);
const AVTreeKey PTSPictureNumber = AVTreeKey::MakeInt("PTSPictureNumber", -1, 0, 11);
const AVTreeKey SequenceHeaderOffset = AVTreeKey::MakeInt("SequenceHeaderOffset", 0, 0, 12);
const AVTreeKey SPTM = AVTreeKey::MakeInt("SPTM", -1, 0, 13);
const AVTreeKey TimeCode = AVTreeKey::MakeInt("TimeCode", -1, 0, 14);
const AVTreeKey VideoDuration = AVTreeKey::MakeInt("VideoDuration", -1, 0, 15);
const AVTreeKey VOBU_1ST_REF_EA = AVTreeKey::MakeInt("VOBU_1ST_REF_EA", 0, 0, 16);
const AVTreeKey VOBU_2ND_REF_EA = AVTreeKey::MakeInt("VOBU_2ND_REF_EA", 0, 0, 17);
const AVTreeKey VOBU_3RD_REF_EA = AVTreeKey::MakeInt("VOBU_3RD_REF_EA", 0, 0, 18);
const AVTreeKey VOBU_E_PTM = AVTreeKey::MakeInt("VOBU_E_PTM", -1, 0, 19);
const AVTreeKey VOBU_EA = AVTreeKey::MakeInt("VOBU_EA", 0, 0, 20);
const AVTreeKey VOBU_LBN = AVTreeKey::MakeInt("VOBU_LBN", -1, 0, 21);
const AVTreeKey VOBU_S_PTM = AVTreeKey::MakeInt("VOBU_S_PTM", -1, 0, 22);
const AVTreeKey VOBU_SE_PTM = AVTreeKey::MakeInt("VOBU_SE_PTM", -1, 0, 23);
// In this order an underscore sorts before a letter: C_ELTM (1) precedes CellID (2), and
// VOBU_E_PTM (19) precedes VOBU_EA (20).
constinit const AVTreeKey* const kKeys[] = {
    &BytePos, &C_ELTM, &CellID, &Duration, &EntryType, &FirstAccessUnitPtr, &GOPEnd, &GOPHeaderOffset,
    &HeaderData, &PictureStart, &PTS, &PTSPictureNumber, &SequenceHeaderOffset, &SPTM, &TimeCode,
    &VideoDuration, &VOBU_1ST_REF_EA, &VOBU_2ND_REF_EA, &VOBU_3RD_REF_EA, &VOBU_E_PTM, &VOBU_EA, &VOBU_LBN,
    &VOBU_S_PTM, &VOBU_SE_PTM,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::EntryKeys

namespace Stream::MPVNavContainersKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVNavContainers");
// Subtree keys take only a name and an index, with no default value. GOP_Header, Pic_Header and
// Seq_Header are spelled like the node names of the three groups that follow; ParamDataFile has no
// group here.
const AVTreeKey GOP_Header = AVTreeKey::MakeTree("GOP_Header", 0);
const AVTreeKey ParamDataFile = AVTreeKey::MakeTree("ParamDataFile", 1);
const AVTreeKey Pic_Header = AVTreeKey::MakeTree("Pic_Header", 2);
const AVTreeKey Seq_Header = AVTreeKey::MakeTree("Seq_Header", 3);
constinit const AVTreeKey* const kKeys[] = {
    &GOP_Header, &ParamDataFile, &Pic_Header, &Seq_Header,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::MPVNavContainersKeys

namespace Stream::GOP_HeaderKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("GOP_Header");
const AVTreeKey Endian = AVTreeKey::MakeInt("Endian", 1, 0, 0);
const AVTreeKey FileOffset = AVTreeKey::MakeInt64("FileOffset", int64_t{0}, 0, 1);
// The default 0 describes a table without entries.
const AVTreeKey NumEntries = AVTreeKey::MakeInt("NumEntries", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Endian, &FileOffset, &NumEntries,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::GOP_HeaderKeys

namespace Stream::Pic_HeaderKeys {
// Same three keys, defaults and indexes as GOP_HeaderKeys, but separate objects: a key's address
// belongs to one group, and each group has its own prototype slot.
PrototypeSlot kPrototype;
NameRecord kNodeName("Pic_Header");
const AVTreeKey Endian = AVTreeKey::MakeInt("Endian", 1, 0, 0);
const AVTreeKey FileOffset = AVTreeKey::MakeInt64("FileOffset", int64_t{0}, 0, 1);
const AVTreeKey NumEntries = AVTreeKey::MakeInt("NumEntries", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Endian, &FileOffset, &NumEntries,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::Pic_HeaderKeys

namespace Stream::Seq_HeaderKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Seq_Header");
const AVTreeKey Endian = AVTreeKey::MakeInt("Endian", 1, 0, 0);
const AVTreeKey FileOffset = AVTreeKey::MakeInt64("FileOffset", int64_t{0}, 0, 1);
const AVTreeKey NumEntries = AVTreeKey::MakeInt("NumEntries", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &Endian, &FileOffset, &NumEntries,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::Seq_HeaderKeys

// clang-format on
