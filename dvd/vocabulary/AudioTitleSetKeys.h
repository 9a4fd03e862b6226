// Key definitions of the DVD-Audio audio zone: title sets, audio objects, tracks and program chains.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "AOS": the audio zone (DravelCore::AOSEditorBase).
namespace DravelCore::AOSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AOSVersion;
extern const AVTreeKey ASVS;
extern const AVTreeKey ATSS;
extern const AVTreeKey DiskSide;
extern const AVTreeKey NumberOfVolumes;
extern const AVTreeKey PVR_ID;
extern const AVTreeKey SAMGBaseSector;
extern const AVTreeKey VolumeNumber;
extern NameRecord ATSSElement; // "ats"
extern const KeyGroup kGroup;
} // namespace DravelCore::AOSKeys

// "ATS": an audio title set (DravelCore::ATSEditorBase).
namespace DravelCore::ATSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AOBS;
extern const AVTreeKey copyrights;
extern const AVTreeKey css;
extern const AVTreeKey isCopyrighted;
extern const AVTreeKey PGCS;
extern NameRecord AOBSElement; // "aob"
extern NameRecord PGCSElement; // "apgc"
extern const KeyGroup kGroup;
} // namespace DravelCore::ATSKeys

// "AOB": an audio object with its coding parameters (DravelCore::AOBEditorBase).
namespace DravelCore::AOBKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ChannelAssignment;
extern const AVTreeKey ChGroup2BitShift;
extern const AVTreeKey DRC;
extern const AVTreeKey IsPacked;
extern const AVTreeKey PGS;
extern const AVTreeKey Q1;
extern const AVTreeKey Q2;
extern const AVTreeKey RTTSource;
extern const AVTreeKey SourceFile;
extern const AVTreeKey SR1;
extern const AVTreeKey SR2;
extern NameRecord PGSElement; // "atrk"
extern const KeyGroup kGroup;
} // namespace DravelCore::AOBKeys

// "ATrack": a track of an audio object (DravelCore::ATrackEditorBase).
namespace DravelCore::ATrackKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CELLS;
extern const AVTreeKey DownMixMatrix;
extern const AVTreeKey ISRC;
extern const AVTreeKey UPC_EAN;
extern NameRecord CELLSElement; // "idx"
extern const KeyGroup kGroup;
} // namespace DravelCore::ATrackKeys

// "Index": an index point of a track (DravelCore::IndexEditorBase).
namespace DravelCore::IndexKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey IsSilent;
extern const AVTreeKey PlayTime;
extern const KeyGroup kGroup;
} // namespace DravelCore::IndexKeys

// "DownMixMatrix": the down-mix choice of a track (DravelCore::DownMixMatrixEditorBase).
namespace DravelCore::DownMixMatrixKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Index;
extern const KeyGroup kGroup;
} // namespace DravelCore::DownMixMatrixKeys

// "APGC": an audio program chain (DravelCore::APGCEditorBase).
namespace DravelCore::APGCKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey IsATT;
extern const AVTreeKey PGS;
extern const AVTreeKey TitleGroup;
extern const AVTreeKey TitleNumber;
extern NameRecord PGSElement; // "apg"
extern const KeyGroup kGroup;
} // namespace DravelCore::APGCKeys

// "APG": a program of an audio program chain (DravelCore::APGEditorBase).
namespace DravelCore::APGKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey asvuReference;
extern const AVTreeKey displayOrder;
extern const AVTreeKey displayTiming;
extern const AVTreeKey DLIST;
extern const AVTreeKey HomeDLIST;
extern const AVTreeKey pgReference;
extern NameRecord DLISTElement; // "dlist"
extern const KeyGroup kGroup;
} // namespace DravelCore::APGKeys

// "DList": one entry of a program's display list of still pictures (DravelCore::DListEditorBase).
namespace DravelCore::DListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey asvReference;
extern const AVTreeKey endEffectMode;
extern const AVTreeKey endEffectTime;
extern const AVTreeKey forceSelect;
extern const AVTreeKey maxDuration;
extern const AVTreeKey minDuration;
extern const AVTreeKey PTS;
extern const AVTreeKey startEffectMode;
extern const AVTreeKey startEffectTime;
extern const KeyGroup kGroup;
} // namespace DravelCore::DListKeys
