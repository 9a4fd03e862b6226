// Key definitions of button actions, web-enhanced events and time markers.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "ButtonAction": the action of one button (DravelCore::ButtonActionEditorBase).
namespace DravelCore::ButtonActionKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Command;
extern const AVTreeKey eDVDEvent;
extern NameRecord CommandElement;   // "cmd"
extern NameRecord eDVDEventElement; // "event"
extern const KeyGroup kGroup;
} // namespace DravelCore::ButtonActionKeys

// "eDVDEvent": a web-enhanced event of a button (DravelCore::eDVDEventEditorBase).
namespace DravelCore::eDVDEventKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey object;
extern const AVTreeKey script;
extern const AVTreeKey target;
extern const AVTreeKey type;
extern const AVTreeKey URL;
extern const AVTreeKey value;
extern const KeyGroup kGroup;
} // namespace DravelCore::eDVDEventKeys

// "eDVDTimeMarker": a named time marker of a program chain (DravelCore::eDVDTimeMarkerEditorBase).
namespace DravelCore::eDVDTimeMarkerKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey isAttached;
extern const AVTreeKey pgcRelativeTime;
extern const AVTreeKey userName;
extern const AVTreeKey userTMTarget;
extern const AVTreeKey userTMURL;
extern const KeyGroup kGroup;
} // namespace DravelCore::eDVDTimeMarkerKeys
