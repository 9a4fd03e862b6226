// Key definitions of the edit history of a project.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "History": the project's edit history (DravelCore::HistoryEditorBase).
namespace DravelCore::HistoryKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey EditHistory;
extern const AVTreeKey LastEdit;
extern NameRecord EditHistoryElement; // "eHistory"
extern const KeyGroup kGroup;
} // namespace DravelCore::HistoryKeys

// "ScriptEdited": one record of an application that edited the project (DravelCore::ScriptEditedEditorBase).
namespace DravelCore::ScriptEditedKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey application;
extern const AVTreeKey applicationName;
extern const AVTreeKey features;
extern const AVTreeKey mod_date;
extern const AVTreeKey serial_number;
extern const AVTreeKey version;
extern const KeyGroup kGroup;
} // namespace DravelCore::ScriptEditedKeys
