// Key definitions of the DVD-Audio audio manager: its information block, title groups and titles.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "AMG": the audio manager (DravelCore::AMGEditorBase).
namespace DravelCore::AMGKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AMGI;
extern const AVTreeKey AMGM;
extern const AVTreeKey AMGM_LU;
extern const AVTreeKey APFlag;
extern const AVTreeKey ATTG;
extern const AVTreeKey ATTIsGenerated;
extern const AVTreeKey copyrights;
extern const AVTreeKey css;
extern const AVTreeKey hasTextDataManager;
extern const AVTreeKey HGR_INF;
extern const AVTreeKey id;
extern const AVTreeKey isCopyrighted;
extern const AVTreeKey MenuStreamAttributes;
extern const AVTreeKey TXTDT_LU;
extern NameRecord AMGM_LUElement;  // "lu"
extern NameRecord ATTGElement;     // "attg"
extern NameRecord TXTDT_LUElement; // "td"
extern const KeyGroup kGroup;
} // namespace DravelCore::AMGKeys

// "AMGI": the audio manager information block (DravelCore::AMGIEditorBase).
namespace DravelCore::AMGIKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey PVR_ID;
extern const AVTreeKey VolumeCount;
extern const AVTreeKey VolumeNumber;
extern const KeyGroup kGroup;
} // namespace DravelCore::AMGIKeys

// "Group": a group of audio titles (DravelCore::GroupEditorBase).
namespace DravelCore::GroupKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ATT;
extern const AVTreeKey RTNmenu;
extern NameRecord ATTElement; // "att"
extern const KeyGroup kGroup;
} // namespace DravelCore::GroupKeys

// "ATT": one audio title (DravelCore::ATTEditorBase).
namespace DravelCore::ATTKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ATTType;
extern const AVTreeKey pgcReference;
extern const KeyGroup kGroup;
} // namespace DravelCore::ATTKeys
