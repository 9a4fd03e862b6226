// Key definitions of the video manager, its overview, parental levels and manager information.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "VMG": the video manager (DravelCore::VMGEditorBase).
namespace DravelCore::VMGKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bpIDFirstPlayReference;
extern const AVTreeKey hasTextDataManager;
extern const AVTreeKey id;
extern const AVTreeKey MenuStreamAttributes;
extern const AVTreeKey overview;
extern const AVTreeKey PTL_MAI;
extern const AVTreeKey TXTDT_LU;
extern const AVTreeKey VMGI;
extern const AVTreeKey VMGM_LU;
extern NameRecord PTL_MAIElement;  // "CountryTable"
extern NameRecord TXTDT_LUElement; // "td"
extern NameRecord VMGM_LUElement;  // "lu"
extern const KeyGroup kGroup;
} // namespace DravelCore::VMGKeys

// "VMGOverview": the video manager's structure settings (DravelCore::VMGOverviewEditorBase).
namespace DravelCore::VMGOverviewKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey initialHasFP;
extern const AVTreeKey initialHasPTL;
extern const AVTreeKey initialHasVMGM;
extern const AVTreeKey initialHasVTSM;
extern const AVTreeKey initialVTSCount;
extern const AVTreeKey parentalCountries;
extern const KeyGroup kGroup;
} // namespace DravelCore::VMGOverviewKeys

// "PTLLevel": one parental level of one country (DravelCore::PTLLevelEditorBase).
namespace DravelCore::PTLLevelKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey PTL_ID_FLD_VMG;
extern const KeyGroup kGroup;
} // namespace DravelCore::PTLLevelKeys

// "VMGI": the video manager information fields (DravelCore::VMGIEditorBase).
namespace DravelCore::VMGIKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey POS_CD;
extern const AVTreeKey PVR_ID;
extern const AVTreeKey VMG_CAT;
extern const AVTreeKey VolumeCount;
extern const AVTreeKey VolumeNumber;
extern const KeyGroup kGroup;
} // namespace DravelCore::VMGIKeys
