// Key definitions of the (S)VCD tracks and of the selection, play and command lists of the play sequence.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "SVCDTrack": one track of an (S)VCD (DravelCore::SVCDTrackEditorBase).
namespace DravelCore::SVCDTrackKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AudioDescription;
extern const AVTreeKey AVTrackNo;
extern const AVTreeKey AVTracks;
extern const AVTreeKey EntryPoints;
extern const AVTreeKey IsHighRes;
extern const AVTreeKey IsMotionSPItem;
extern const AVTreeKey IsNotFirstSPItem;
extern const AVTreeKey IsPal;
extern const AVTreeKey IsSlideShow;
extern const AVTreeKey IsSPItem;
extern const AVTreeKey IsStillMovie;
extern const AVTreeKey MPEGType;
extern const AVTreeKey NoOfSectors;
extern const AVTreeKey NumOfButtons;
extern const AVTreeKey OGTDescription;
extern const AVTreeKey PGCRef;
extern const AVTreeKey PGCRefNo;
extern const AVTreeKey PlayTime;
extern const AVTreeKey SPItemNo;
extern const AVTreeKey StartSector;
extern const AVTreeKey StreamNo;
extern const AVTreeKey VideoDescription;
extern NameRecord AVTracksElement;    // "AVTrack"
extern NameRecord EntryPointsElement; // "EP"
extern const KeyGroup kGroup;
} // namespace DravelCore::SVCDTrackKeys

// "AVTrack": an audio or video track inside an (S)VCD track (DravelCore::AVTrackEditorBase).
namespace DravelCore::AVTrackKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey EStreams;
extern const AVTreeKey TrackType;
extern NameRecord EStreamsElement; // "EStream"
extern const KeyGroup kGroup;
} // namespace DravelCore::AVTrackKeys

// "EStream": an elementary stream of an audio or video track (DravelCore::EStreamEditorBase).
namespace DravelCore::EStreamKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey StreamBytes;
extern const KeyGroup kGroup;
} // namespace DravelCore::EStreamKeys

// "EP": an entry point of an (S)VCD track (DravelCore::EPEditorBase).
namespace DravelCore::EPKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey RelativeTime;
extern const AVTreeKey SectorAddress;
extern const KeyGroup kGroup;
} // namespace DravelCore::EPKeys

// "SVCDSelectList": a selection list of the play sequence (DravelCore::SVCDSelectListEditorBase).
namespace DravelCore::SVCDSelectListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BaseSelectionNo;
extern const AVTreeKey DefaultListOffset;
extern const AVTreeKey DefaultListOffsetX;
extern const AVTreeKey DefaultListSelectionArea;
extern const AVTreeKey DefaultPGCIndex;
extern const AVTreeKey JumpTimeing;
extern const AVTreeKey ListID;
extern const AVTreeKey LoopCount;
extern const AVTreeKey NextListOffset;
extern const AVTreeKey NextListOffsetX;
extern const AVTreeKey NextListSelectionArea;
extern const AVTreeKey NextPGCIndex;
extern const AVTreeKey NoOfSelctions;
extern const AVTreeKey PlayItemNo;
extern const AVTreeKey PrevListOffset;
extern const AVTreeKey PrevListOffsetX;
extern const AVTreeKey PrevListSelectionArea;
extern const AVTreeKey PrevPGCIndex;
extern const AVTreeKey RetListOffset;
extern const AVTreeKey RetListOffsetX;
extern const AVTreeKey RetListSelectionArea;
extern const AVTreeKey RetPGCIndex;
extern const AVTreeKey SelectionAreaEntries;
extern const AVTreeKey SelectionListFlags;
extern const AVTreeKey SelectionOffsets;
extern const AVTreeKey ThisEntryNumber;
extern const AVTreeKey ThisPGCIndex;
extern const AVTreeKey TimeoutListOffset;
extern const AVTreeKey TimeoutListOffsetX;
extern const AVTreeKey TimeoutPGCIndex;
extern const AVTreeKey WaitTimeForTimeout;
extern NameRecord SelectionAreaEntriesElement; // "SA"
extern NameRecord SelectionOffsetsElement;     // "SOF"
extern const KeyGroup kGroup;
} // namespace DravelCore::SVCDSelectListKeys

// "SA": one selection-area entry (DravelCore::SAEditorBase).
namespace DravelCore::SAKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey SelectionArea;
extern const KeyGroup kGroup;
} // namespace DravelCore::SAKeys

// "SOF": one selection offset (DravelCore::SOFEditorBase).
namespace DravelCore::SOFKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey SelectionOffset;
extern const AVTreeKey SelectionOffsetX;
extern const KeyGroup kGroup;
} // namespace DravelCore::SOFKeys

// "SVCDPlayList": a play list of the play sequence (DravelCore::SVCDPlayListEditorBase).
namespace DravelCore::SVCDPlayListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AutoPauseWaitTime;
extern const AVTreeKey ListID;
extern const AVTreeKey NextListOffset;
extern const AVTreeKey NextListOffsetX;
extern const AVTreeKey NextPGCIndex;
extern const AVTreeKey NoOfItems;
extern const AVTreeKey PlayingTime;
extern const AVTreeKey PlayItemNos;
extern const AVTreeKey PlayItemWaitTime;
extern const AVTreeKey PrevListOffset;
extern const AVTreeKey PrevListOffsetX;
extern const AVTreeKey PrevPGCIndex;
extern const AVTreeKey RetListOffset;
extern const AVTreeKey RetListOffsetX;
extern const AVTreeKey RetPGCIndex;
extern const AVTreeKey ThisEntryNumber;
extern const AVTreeKey ThisPGCIndex;
extern NameRecord PlayItemNosElement; // "PIN"
extern const KeyGroup kGroup;
} // namespace DravelCore::SVCDPlayListKeys

// "PIN": one play-item number of a play list (DravelCore::PINEditorBase).
namespace DravelCore::PINKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey PlayItemNo;
extern const KeyGroup kGroup;
} // namespace DravelCore::PINKeys

// "SVCDCommandList": a command list of the play sequence (no schema class).
namespace DravelCore::SVCDCommandListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CommandCount;
extern const AVTreeKey CommandLists;
extern const AVTreeKey ListID;
extern NameRecord CommandListsElement; // "CommLst"
extern const KeyGroup kGroup;
} // namespace DravelCore::SVCDCommandListKeys

// "CommLst": one command of a command list (no schema class).
namespace DravelCore::CommLstKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CommandType;
extern const AVTreeKey condition;
extern const AVTreeKey dddd;
extern const AVTreeKey i;
extern const AVTreeKey idx;
extern const AVTreeKey j;
extern const AVTreeKey k;
extern const AVTreeKey l;
extern const AVTreeKey xxx;
extern const KeyGroup kGroup;
} // namespace DravelCore::CommLstKeys
