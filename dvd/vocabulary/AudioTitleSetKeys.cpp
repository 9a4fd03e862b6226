// Key definitions of the DVD-Audio audio zone: title sets, audio objects, tracks and program chains.
#include "dvd/vocabulary/AudioTitleSetKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::AOSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AOS");
const AVTreeKey AOSVersion = AVTreeKey::MakeInt("AOSVersion", 0, 0, 0);
const AVTreeKey ASVS = AVTreeKey::MakeTree("ASVS", 1);
const AVTreeKey ATSS = AVTreeKey::MakeArray("ATSS", 2);
const AVTreeKey DiskSide = AVTreeKey::MakeInt("DiskSide", 1, 0, 3);
const AVTreeKey NumberOfVolumes = AVTreeKey::MakeInt("NumberOfVolumes", 1, 0, 4);
const AVTreeKey PVR_ID = AVTreeKey::MakeString("PVR_ID", "", 0, 5);
const AVTreeKey SAMGBaseSector = AVTreeKey::MakeInt("SAMGBaseSector", 0, 0, 6);
const AVTreeKey VolumeNumber = AVTreeKey::MakeInt("VolumeNumber", 1, 0, 7);
NameRecord ATSSElement("ats");
constinit const AVTreeKey* const kKeys[] = {
    &AOSVersion, &ASVS, &ATSS, &DiskSide, &NumberOfVolumes, &PVR_ID, &SAMGBaseSector, &VolumeNumber,
};
constinit const ElementRecord kElements[] = {
    {&ATSS, &ATSSElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::AOSKeys

namespace DravelCore::ATSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ATS");
const AVTreeKey AOBS = AVTreeKey::MakeArray("AOBS", 0);
const AVTreeKey copyrights = AVTreeKey::MakeInt("copyrights", 0, 0, 1);
const AVTreeKey css = AVTreeKey::MakeBool("css", false, 0, 2);
const AVTreeKey isCopyrighted = AVTreeKey::MakeBool("isCopyrighted", false, 0, 3);
const AVTreeKey PGCS = AVTreeKey::MakeArray("PGCS", 4);
NameRecord AOBSElement("aob");
NameRecord PGCSElement("apgc");
constinit const AVTreeKey* const kKeys[] = {
    &AOBS, &copyrights, &css, &isCopyrighted, &PGCS,
};
constinit const ElementRecord kElements[] = {
    {&AOBS, &AOBSElement},
    {&PGCS, &PGCSElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::ATSKeys

namespace DravelCore::AOBKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AOB");
const AVTreeKey ChannelAssignment = AVTreeKey::MakeInt("ChannelAssignment", 0, 0, 0);
const AVTreeKey ChGroup2BitShift = AVTreeKey::MakeInt("ChGroup2BitShift", 0, 0, 1);
const AVTreeKey DRC = AVTreeKey::MakeInt("DRC", 128, 0, 2);
const AVTreeKey IsPacked = AVTreeKey::MakeBool("IsPacked", false, 0, 3);
const AVTreeKey PGS = AVTreeKey::MakeArray("PGS", 4);
const AVTreeKey Q1 = AVTreeKey::MakeInt("Q1", 0, 0, 5);
const AVTreeKey Q2 = AVTreeKey::MakeInt("Q2", 0, 0, 6);
const AVTreeKey RTTSource = AVTreeKey::MakeBool("RTTSource", false, 0, 7);
const AVTreeKey SourceFile = AVTreeKey::MakeString("SourceFile", "", 0, 8);
const AVTreeKey SR1 = AVTreeKey::MakeInt("SR1", 0, 0, 9);
const AVTreeKey SR2 = AVTreeKey::MakeInt("SR2", 0, 0, 10);
NameRecord PGSElement("atrk");
constinit const AVTreeKey* const kKeys[] = {
    &ChannelAssignment, &ChGroup2BitShift, &DRC, &IsPacked, &PGS, &Q1, &Q2, &RTTSource, &SourceFile, &SR1,
    &SR2,
};
constinit const ElementRecord kElements[] = {
    {&PGS, &PGSElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::AOBKeys

namespace DravelCore::ATrackKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ATrack");
const AVTreeKey CELLS = AVTreeKey::MakeArray("CELLS", 0);
const AVTreeKey DownMixMatrix = AVTreeKey::MakeTree("DownMixMatrix", 1);
const AVTreeKey ISRC = AVTreeKey::MakeString("ISRC", "", 0, 2);
const AVTreeKey UPC_EAN = AVTreeKey::MakeString("UPC_EAN", "", 0, 3);
NameRecord CELLSElement("idx");
constinit const AVTreeKey* const kKeys[] = {
    &CELLS, &DownMixMatrix, &ISRC, &UPC_EAN,
};
constinit const ElementRecord kElements[] = {
    {&CELLS, &CELLSElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::ATrackKeys

namespace DravelCore::IndexKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Index");
const AVTreeKey IsSilent = AVTreeKey::MakeBool("IsSilent", false, 0, 0);
const AVTreeKey PlayTime = AVTreeKey::MakeDouble("PlayTime", 0.0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &IsSilent, &PlayTime,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::IndexKeys

namespace DravelCore::DownMixMatrixKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DownMixMatrix");
const AVTreeKey Index = AVTreeKey::MakeInt("Index", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &Index,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::DownMixMatrixKeys

namespace DravelCore::APGCKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("APGC");
const AVTreeKey IsATT = AVTreeKey::MakeBool("IsATT", true, 0, 0);
const AVTreeKey PGS = AVTreeKey::MakeArray("PGS", 1);
const AVTreeKey TitleGroup = AVTreeKey::MakeInt("TitleGroup", 0, 0, 2);
const AVTreeKey TitleNumber = AVTreeKey::MakeInt("TitleNumber", 0, 0, 3);
NameRecord PGSElement("apg");
constinit const AVTreeKey* const kKeys[] = {
    &IsATT, &PGS, &TitleGroup, &TitleNumber,
};
constinit const ElementRecord kElements[] = {
    {&PGS, &PGSElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::APGCKeys

namespace DravelCore::APGKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("APG");
const AVTreeKey asvuReference = AVTreeKey::MakeString("asvuReference", "", 0, 0);
const AVTreeKey displayOrder = AVTreeKey::MakeInt("displayOrder", 0, 0, 1);
const AVTreeKey displayTiming = AVTreeKey::MakeInt("displayTiming", 0, 0, 2);
const AVTreeKey DLIST = AVTreeKey::MakeArray("DLIST", 3);
const AVTreeKey HomeDLIST = AVTreeKey::MakeString("HomeDLIST", "", 0, 4);
const AVTreeKey pgReference = AVTreeKey::MakeString("pgReference", "", 0, 5);
NameRecord DLISTElement("dlist");
constinit const AVTreeKey* const kKeys[] = {
    &asvuReference, &displayOrder, &displayTiming, &DLIST, &HomeDLIST, &pgReference,
};
constinit const ElementRecord kElements[] = {
    {&DLIST, &DLISTElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::APGKeys

namespace DravelCore::DListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DList");
const AVTreeKey asvReference = AVTreeKey::MakeString("asvReference", "", 0, 0);
const AVTreeKey endEffectMode = AVTreeKey::MakeInt("endEffectMode", 0, 0, 1);
const AVTreeKey endEffectTime = AVTreeKey::MakeDouble("endEffectTime", 0.0, 0, 2);
const AVTreeKey forceSelect = AVTreeKey::MakeInt("forceSelect", 0, 0, 3);
const AVTreeKey maxDuration = AVTreeKey::MakeDouble("maxDuration", 0.0, 0, 4);
const AVTreeKey minDuration = AVTreeKey::MakeDouble("minDuration", 0.0, 0, 5);
const AVTreeKey PTS = AVTreeKey::MakeDouble("PTS", 0.0, 0, 6);
const AVTreeKey startEffectMode = AVTreeKey::MakeInt("startEffectMode", 0, 0, 7);
const AVTreeKey startEffectTime = AVTreeKey::MakeDouble("startEffectTime", 0.0, 0, 8);
constinit const AVTreeKey* const kKeys[] = {
    &asvReference, &endEffectMode, &endEffectTime, &forceSelect, &maxDuration, &minDuration, &PTS,
    &startEffectMode, &startEffectTime,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::DListKeys

// clang-format on
