// Key definitions of title sets, menu parts, language units, search pointers and titles.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "VTS": a title set (DravelCore::VTSEditorBase).
namespace DravelCore::VTSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey IsATS;
extern const AVTreeKey MenuStreamAttributes;
extern const AVTreeKey TitleStreamAttributes;
extern const AVTreeKey VTS_PGCI_SRP;
extern const AVTreeKey VTSM;
extern const AVTreeKey VTSTT;
extern NameRecord VTS_PGCI_SRPElement; // "srp"
extern NameRecord VTSTTElement;        // "tt"
extern const KeyGroup kGroup;
} // namespace DravelCore::VTSKeys

// "VTSM": the menu part of a title set (DravelCore::VTSMEditorBase).
namespace DravelCore::VTSMKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey VTSM_LU;
extern NameRecord VTSM_LUElement; // "lu"
extern const KeyGroup kGroup;
} // namespace DravelCore::VTSMKeys

// "LU": a menu language unit (DravelCore::LUEditorBase).
namespace DravelCore::LUKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey LCD;
extern const AVTreeKey LU_PGCI_SRP;
extern NameRecord LU_PGCI_SRPElement; // "srp"
extern const KeyGroup kGroup;
} // namespace DravelCore::LUKeys

// "SRP": a search pointer to a program chain (DravelCore::SRPEditorBase).
namespace DravelCore::SRPKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bpIDReference;
extern const AVTreeKey MenuID;
extern const KeyGroup kGroup;
} // namespace DravelCore::SRPKeys

// "TT": a title (DravelCore::TTEditorBase).
namespace DravelCore::TTKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey AGL_Ns;
extern const AVTreeKey TT_PB_TY;
extern const AVTreeKey TXTDT_LU;
extern NameRecord TXTDT_LUElement; // "td"
extern const KeyGroup kGroup;
} // namespace DravelCore::TTKeys

// "TT_PB_TY": the playback type of a title (DravelCore::TT_PB_TYEditorBase).
namespace DravelCore::TT_PB_TYKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey TT_PB_TY1;
extern const AVTreeKey TT_PB_TY2;
extern const AVTreeKey TT_PB_TY3;
extern const AVTreeKey TT_PB_TY4;
extern const AVTreeKey TT_TY;
extern const AVTreeKey UOP0;
extern const AVTreeKey UOP1;
extern const KeyGroup kGroup;
} // namespace DravelCore::TT_PB_TYKeys
