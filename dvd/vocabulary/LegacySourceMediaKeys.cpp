// Key definitions of the source media parameters kept by older session files and projects.
#include "dvd/vocabulary/LegacySourceMediaKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace OldStreams::SrcVideoParamsKeys {
// Describes, as static key tables, the video, basic and audio parameters of a source medium, with
// further groups for the MPEG details. The video and audio groups each have a tree key whose name
// equals the node name of their MPEG group, which is the link between the two levels. Each
// namespace ends in a kGroup that points to the node name, prototype slot and key table. There are
// no lists here, so each kGroup has a null pair in place of an element table.
PrototypeSlot kPrototype;
NameRecord kNodeName("SrcVideoParams");
// BoundingRect and FrameRect are child nodes, not values, and no group in this namespace lays down
// their keys.
const AVTreeKey BoundingRect = AVTreeKey::MakeTree("BoundingRect", 0);
const AVTreeKey FrameRate = AVTreeKey::MakeDouble("FrameRate", 0.0, 0, 1);
const AVTreeKey FrameRect = AVTreeKey::MakeTree("FrameRect", 2);
// Has to stay equal to the node name in SrcMPEGVideoParamsKeys, the group for this child.
const AVTreeKey SrcMPEGVideoParams = AVTreeKey::MakeTree("SrcMPEGVideoParams", 3);
constinit const AVTreeKey* const kKeys[] = {
    &BoundingRect, &FrameRate, &FrameRect, &SrcMPEGVideoParams,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::SrcVideoParamsKeys

namespace OldStreams::SrcMPEGVideoParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SrcMPEGVideoParams");
const AVTreeKey AspectRatio = AVTreeKey::MakeInt("AspectRatio", 0, 0, 0);
const AVTreeKey Compression = AVTreeKey::MakeInt("Compression", 0, 0, 1);
// The two flags record that something is missing, so false means present. Code that tests them
// must keep this sense in mind.
const AVTreeKey MissingSeqHdr = AVTreeKey::MakeBool("MissingSeqHdr", false, 0, 2);
const AVTreeKey MissingSysHdr = AVTreeKey::MakeBool("MissingSysHdr", false, 0, 3);
const AVTreeKey ProgSeq = AVTreeKey::MakeBool("ProgSeq", false, 0, 4);
const AVTreeKey TVSystem = AVTreeKey::MakeInt("TVSystem", 0, 0, 5);
const AVTreeKey UserData = AVTreeKey::MakeString("UserData", "", 0, 6);
constinit const AVTreeKey* const kKeys[] = {
    &AspectRatio, &Compression, &MissingSeqHdr, &MissingSysHdr, &ProgSeq, &TVSystem, &UserData,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::SrcMPEGVideoParamsKeys

namespace OldStreams::SrcBasicParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SrcBasicParams");
const AVTreeKey BitRate = AVTreeKey::MakeInt("BitRate", 0, 0, 0);
const AVTreeKey Duration = AVTreeKey::MakeDouble("Duration", 0.0, 0, 1);
const AVTreeKey FileType = AVTreeKey::MakeInt("FileType", 0, 0, 2);
const AVTreeKey IsCopyProtected = AVTreeKey::MakeBool("IsCopyProtected", false, 0, 3);
// Both dates are plain integers, not 64-bit ones, so a wider time value has to be checked for
// range before it is stored.
const AVTreeKey SrcCreationDate = AVTreeKey::MakeInt("SrcCreationDate", 0, 0, 4);
const AVTreeKey SrcModificationDate = AVTreeKey::MakeInt("SrcModificationDate", 0, 0, 5);
const AVTreeKey StreamType = AVTreeKey::MakeInt("StreamType", 0, 0, 6);
// Seven entries for positions 0 to 6, in the order of the definitions above.
constinit const AVTreeKey* const kKeys[] = {
    &BitRate, &Duration, &FileType, &IsCopyProtected, &SrcCreationDate, &SrcModificationDate, &StreamType,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::SrcBasicParamsKeys

namespace OldStreams::SrcAudioParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SrcAudioParams");
const AVTreeKey NumChannels = AVTreeKey::MakeInt("NumChannels", 0, 0, 0);
const AVTreeKey SampleRate = AVTreeKey::MakeInt("SampleRate", 0, 0, 1);
const AVTreeKey SampleSize = AVTreeKey::MakeInt("SampleSize", 0, 0, 2);
// The counterpart of SrcMPEGVideoParams on the audio side; its child is described by
// SrcMPEGAudioParamsKeys.
const AVTreeKey SrcMPEGAudioParams = AVTreeKey::MakeTree("SrcMPEGAudioParams", 3);
constinit const AVTreeKey* const kKeys[] = {
    &NumChannels, &SampleRate, &SampleSize, &SrcMPEGAudioParams,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::SrcAudioParamsKeys

namespace OldStreams::SrcMPEGAudioParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SrcMPEGAudioParams");
// The value is 1, unlike the zeros of the other integer keys in these groups.
const AVTreeKey Layer = AVTreeKey::MakeInt("Layer", 1, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &Layer,
};
// Even with a single key the range is formed from the array: begin points at Layer's address and
// end is one past it.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::SrcMPEGAudioParamsKeys

// clang-format on
