// Key definitions of the (S)VCD model of a project: its lists, sector ranges, play items and volume times.
#include "dvd/vocabulary/SvcdModelKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::SVCDKeys {
// Defines the key groups of the (S)VCD model, with SVCD as the root and the smaller groups as its
// parts. The root reaches them by name in two ways: the tree keys SearchSectors and TracksSectors
// carry the node names of two groups, and the element names EndList, ListID, SVCDSPItem and VST
// are the node names of four more. Each group ends in a constant KeyGroup that points to its name,
// prototype slot, keys and, for the root, array element names.
PrototypeSlot kPrototype;
NameRecord kNodeName("SVCD");
// Positions run from 0 here to 28 for VolumeStartTimes, in step with the 29 entries of kKeys. A
// new key needs its definition, its place in the table and its declaration in the header, and the
// positions after it move up by one.
const AVTreeKey AlbumID = AVTreeKey::MakeString("AlbumID", "", 0, 0);
const AVTreeKey AlbumSetSeqNumber = AVTreeKey::MakeInt("AlbumSetSeqNumber", 1, 0, 1);
const AVTreeKey CCMPEGUserDataPresent = AVTreeKey::MakeBool("CCMPEGUserDataPresent", false, 0, 2);
const AVTreeKey DiscUseRestrictionCat = AVTreeKey::MakeInt("DiscUseRestrictionCat", 0, 0, 3);
const AVTreeKey FirstSegmentAddress = AVTreeKey::MakeInt("FirstSegmentAddress", 0, 0, 4);
const AVTreeKey HasDefaultMenu = AVTreeKey::MakeBool("HasDefaultMenu", false, 0, 5);
const AVTreeKey KaraokeBihPresent = AVTreeKey::MakeBool("KaraokeBihPresent", false, 0, 6);
const AVTreeKey MaxListID = AVTreeKey::MakeInt("MaxListID", 0, 0, 7);
const AVTreeKey MaxSegmentNumber = AVTreeKey::MakeInt("MaxSegmentNumber", 0, 0, 8);
const AVTreeKey MultiSession = AVTreeKey::MakeBool("MultiSession", false, 0, 9);
// Like AlbumSetSeqNumber, this is given 1 where the other integer keys of the group are given 0.
const AVTreeKey NumberOfVolumes = AVTreeKey::MakeInt("NumberOfVolumes", 1, 0, 10);
const AVTreeKey NumOfSPItems = AVTreeKey::MakeInt("NumOfSPItems", 0, 0, 11);
// The count and the array SVCDTracks are separate keys, and nothing in these definitions ties one
// to the other. The same holds for NumOfSPItems and SVCDSPItems.
const AVTreeKey NumOfTracks = AVTreeKey::MakeInt("NumOfTracks", 0, 0, 12);
// The names are ordered as if in lower case, where the underscore sorts before s, so PSD_XSize
// comes ahead of PSDSize.
const AVTreeKey PSD_XSize = AVTreeKey::MakeInt("PSD_XSize", 0, 0, 13);
const AVTreeKey PSDSize = AVTreeKey::MakeInt("PSDSize", 0, 0, 14);
// Tree and array keys are made from a name and a position alone. Unlike the integer, boolean,
// string and floating-point keys, they are given no value.
const AVTreeKey SearchSectors = AVTreeKey::MakeTree("SearchSectors", 15);
const AVTreeKey SpecialInfoEncMPEGPic = AVTreeKey::MakeBool("SpecialInfoEncMPEGPic", false, 0, 16);
const AVTreeKey StartAtListID2 = AVTreeKey::MakeBool("StartAtListID2", false, 0, 17);
const AVTreeKey StartAtSequence2 = AVTreeKey::MakeBool("StartAtSequence2", false, 0, 18);
const AVTreeKey SVCDCommandLists = AVTreeKey::MakeArray("SVCDCommandLists", 19);
const AVTreeKey SVCDEndLists = AVTreeKey::MakeArray("SVCDEndLists", 20);
const AVTreeKey SVCDLot = AVTreeKey::MakeArray("SVCDLot", 21);
const AVTreeKey SVCDPlayLists = AVTreeKey::MakeArray("SVCDPlayLists", 22);
const AVTreeKey SVCDSelectLists = AVTreeKey::MakeArray("SVCDSelectLists", 23);
const AVTreeKey SVCDSPItems = AVTreeKey::MakeArray("SVCDSPItems", 24);
const AVTreeKey SVCDTracks = AVTreeKey::MakeArray("SVCDTracks", 25);
const AVTreeKey TracksSectors = AVTreeKey::MakeTree("TracksSectors", 26);
// The one boolean key of this group that is given true.
const AVTreeKey VCDCompliance = AVTreeKey::MakeBool("VCDCompliance", true, 0, 27);
const AVTreeKey VolumeStartTimes = AVTreeKey::MakeArray("VolumeStartTimes", 28);
// An element name is not always the array's name without its final s: SVCDEndLists holds EndList,
// SVCDLot holds ListID and VolumeStartTimes holds VST. Take the name from these records and do not
// derive it from the key.
NameRecord SVCDCommandListsElement("SVCDCommandList");
NameRecord SVCDEndListsElement("EndList");
NameRecord SVCDLotElement("ListID");
NameRecord SVCDPlayListsElement("SVCDPlayList");
NameRecord SVCDSelectListsElement("SVCDSelectList");
NameRecord SVCDSPItemsElement("SVCDSPItem");
NameRecord SVCDTracksElement("SVCDTrack");
NameRecord VolumeStartTimesElement("VST");
constinit const AVTreeKey* const kKeys[] = {
    &AlbumID, &AlbumSetSeqNumber, &CCMPEGUserDataPresent, &DiscUseRestrictionCat, &FirstSegmentAddress,
    &HasDefaultMenu, &KaraokeBihPresent, &MaxListID, &MaxSegmentNumber, &MultiSession, &NumberOfVolumes,
    &NumOfSPItems, &NumOfTracks, &PSD_XSize, &PSDSize, &SearchSectors, &SpecialInfoEncMPEGPic,
    &StartAtListID2, &StartAtSequence2, &SVCDCommandLists, &SVCDEndLists, &SVCDLot, &SVCDPlayLists,
    &SVCDSelectLists, &SVCDSPItems, &SVCDTracks, &TracksSectors, &VCDCompliance, &VolumeStartTimes,
};
// One row for each of the eight array keys, in the order of kKeys. A new array key needs a row
// here as well as its entry in kKeys, or the group would list the key without an element name.
constinit const ElementRecord kElements[] = {
    {&SVCDCommandLists, &SVCDCommandListsElement},
    {&SVCDEndLists, &SVCDEndListsElement},
    {&SVCDLot, &SVCDLotElement},
    {&SVCDPlayLists, &SVCDPlayListsElement},
    {&SVCDSelectLists, &SVCDSelectListsElement},
    {&SVCDSPItems, &SVCDSPItemsElement},
    {&SVCDTracks, &SVCDTracksElement},
    {&VolumeStartTimes, &VolumeStartTimesElement},
};
// The only group of this file with an element range, since no other group here has an array key.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::SVCDKeys

namespace DravelCore::SearchSectorsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SearchSectors");
const AVTreeKey NoOfSectors = AVTreeKey::MakeInt("NoOfSectors", 0, 0, 0);
const AVTreeKey StartSector = AVTreeKey::MakeInt("StartSector", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &NoOfSectors, &StartSector,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SearchSectorsKeys

namespace DravelCore::TracksSectorsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TracksSectors");
// These two keys repeat the names of the SearchSectors keys but are objects of their own, so
// qualify them with the namespace when both groups are in use.
const AVTreeKey NoOfSectors = AVTreeKey::MakeInt("NoOfSectors", 0, 0, 0);
const AVTreeKey StartSector = AVTreeKey::MakeInt("StartSector", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &NoOfSectors, &StartSector,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::TracksSectorsKeys

namespace DravelCore::EndListKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("EndList");
// The node name EndList must stay equal to the element name SVCDEndListsElement in the root group.
const AVTreeKey ChangeDiscPicture = AVTreeKey::MakeInt("ChangeDiscPicture", 0, 0, 0);
const AVTreeKey NextDisc = AVTreeKey::MakeInt("NextDisc", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &ChangeDiscPicture, &NextDisc,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::EndListKeys

namespace DravelCore::ListIDKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ListID");
// Both offsets are plain integer keys of one entry, so each ListID element has room for the two
// side by side.
const AVTreeKey ListIDOffset = AVTreeKey::MakeInt("ListIDOffset", 0, 0, 0);
const AVTreeKey ListIDOffsetX = AVTreeKey::MakeInt("ListIDOffsetX", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &ListIDOffset, &ListIDOffsetX,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::ListIDKeys

namespace DravelCore::SVCDSPItemKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SVCDSPItem");
const AVTreeKey AudioDescription = AVTreeKey::MakeInt("AudioDescription", 0, 0, 0);
const AVTreeKey EPRefNo = AVTreeKey::MakeInt("EPRefNo", 0, 0, 1);
const AVTreeKey IsNotFirstSPItem = AVTreeKey::MakeBool("IsNotFirstSPItem", false, 0, 2);
// A position counts only within its own group: NoOfSectors is 3 here and 0 in the two sector-range
// groups, while StartSector is 7 here and 1 there.
const AVTreeKey NoOfSectors = AVTreeKey::MakeInt("NoOfSectors", 0, 0, 3);
const AVTreeKey OGTDescription = AVTreeKey::MakeInt("OGTDescription", 0, 0, 4);
const AVTreeKey PGCRefNo = AVTreeKey::MakeInt("PGCRefNo", 0, 0, 5);
// PlayTime and StartTime are floating-point keys, whereas VolumeStartTime in the VST group is an
// integer. A value such as 1.5 fits here but would lose its fraction there.
const AVTreeKey PlayTime = AVTreeKey::MakeDouble("PlayTime", 0.0, 0, 6);
const AVTreeKey StartSector = AVTreeKey::MakeInt("StartSector", 0, 0, 7);
const AVTreeKey StartTime = AVTreeKey::MakeDouble("StartTime", 0.0, 0, 8);
// Given 4, while the matching AudioDescription and OGTDescription are given 0.
const AVTreeKey VideoDescription = AVTreeKey::MakeInt("VideoDescription", 4, 0, 9);
constinit const AVTreeKey* const kKeys[] = {
    &AudioDescription, &EPRefNo, &IsNotFirstSPItem, &NoOfSectors, &OGTDescription, &PGCRefNo, &PlayTime,
    &StartSector, &StartTime, &VideoDescription,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SVCDSPItemKeys

namespace DravelCore::VSTKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("VST");
// The key's name differs by one letter from the root's array key VolumeStartTimes: the array is
// the list of volumes, and this is the single value inside each VST element.
const AVTreeKey VolumeStartTime = AVTreeKey::MakeInt("VolumeStartTime", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &VolumeStartTime,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::VSTKeys

// clang-format on
