// Key definitions of the (S)VCD model of a project: its lists, sector ranges, play items and volume times.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "SVCD": the (S)VCD model of a project (DravelCore::SVCDEditorBase).
namespace DravelCore::SVCDKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AlbumID;
extern const AVTreeKey AlbumSetSeqNumber;
extern const AVTreeKey CCMPEGUserDataPresent;
extern const AVTreeKey DiscUseRestrictionCat;
extern const AVTreeKey FirstSegmentAddress;
extern const AVTreeKey HasDefaultMenu;
extern const AVTreeKey KaraokeBihPresent;
extern const AVTreeKey MaxListID;
extern const AVTreeKey MaxSegmentNumber;
extern const AVTreeKey MultiSession;
extern const AVTreeKey NumberOfVolumes;
extern const AVTreeKey NumOfSPItems;
extern const AVTreeKey NumOfTracks;
extern const AVTreeKey PSD_XSize;
extern const AVTreeKey PSDSize;
extern const AVTreeKey SearchSectors;
extern const AVTreeKey SpecialInfoEncMPEGPic;
extern const AVTreeKey StartAtListID2;
extern const AVTreeKey StartAtSequence2;
extern const AVTreeKey SVCDCommandLists;
extern const AVTreeKey SVCDEndLists;
extern const AVTreeKey SVCDLot;
extern const AVTreeKey SVCDPlayLists;
extern const AVTreeKey SVCDSelectLists;
extern const AVTreeKey SVCDSPItems;
extern const AVTreeKey SVCDTracks;
extern const AVTreeKey TracksSectors;
extern const AVTreeKey VCDCompliance;
extern const AVTreeKey VolumeStartTimes;
extern NameRecord SVCDCommandListsElement; // "SVCDCommandList"
extern NameRecord SVCDEndListsElement;     // "EndList"
extern NameRecord SVCDLotElement;          // "ListID"
extern NameRecord SVCDPlayListsElement;    // "SVCDPlayList"
extern NameRecord SVCDSelectListsElement;  // "SVCDSelectList"
extern NameRecord SVCDSPItemsElement;      // "SVCDSPItem"
extern NameRecord SVCDTracksElement;       // "SVCDTrack"
extern NameRecord VolumeStartTimesElement; // "VST"
extern const KeyGroup kGroup;
} // namespace DravelCore::SVCDKeys

// "SearchSectors": the sector range of the search file area (DravelCore::SearchSectorsEditorBase).
namespace DravelCore::SearchSectorsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey NoOfSectors;
extern const AVTreeKey StartSector;
extern const KeyGroup kGroup;
} // namespace DravelCore::SearchSectorsKeys

// "TracksSectors": the sector range of the tracks file area (DravelCore::TracksSectorsEditorBase).
namespace DravelCore::TracksSectorsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey NoOfSectors;
extern const AVTreeKey StartSector;
extern const KeyGroup kGroup;
} // namespace DravelCore::TracksSectorsKeys

// "EndList": one end list of the play sequence (no schema class).
namespace DravelCore::EndListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ChangeDiscPicture;
extern const AVTreeKey NextDisc;
extern const KeyGroup kGroup;
} // namespace DravelCore::EndListKeys

// "ListID": one entry of the list-offset table (DravelCore::ListIDEditorBase).
namespace DravelCore::ListIDKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ListIDOffset;
extern const AVTreeKey ListIDOffsetX;
extern const KeyGroup kGroup;
} // namespace DravelCore::ListIDKeys

// "SVCDSPItem": one segment play item (no schema class).
namespace DravelCore::SVCDSPItemKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AudioDescription;
extern const AVTreeKey EPRefNo;
extern const AVTreeKey IsNotFirstSPItem;
extern const AVTreeKey NoOfSectors;
extern const AVTreeKey OGTDescription;
extern const AVTreeKey PGCRefNo;
extern const AVTreeKey PlayTime;
extern const AVTreeKey StartSector;
extern const AVTreeKey StartTime;
extern const AVTreeKey VideoDescription;
extern const KeyGroup kGroup;
} // namespace DravelCore::SVCDSPItemKeys

// "VST": the start time of one volume (DravelCore::VSTEditorBase).
namespace DravelCore::VSTKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey VolumeStartTime;
extern const KeyGroup kGroup;
} // namespace DravelCore::VSTKeys
