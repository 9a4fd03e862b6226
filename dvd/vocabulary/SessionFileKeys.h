// Key definitions of the root of a session file and its counters.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "SessionFile": the root of a session file (Stream::SessionFileEditorBase).
namespace Stream::SessionFileKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CurrentVersion;
extern const AVTreeKey LastUniqueID;
extern const AVTreeKey SessionFileModDate;
extern const AVTreeKey SessionFileRef;
extern const AVTreeKey StreamFileArray;
extern const AVTreeKey TapeList;
extern const AVTreeKey uniqueCounts;
extern NameRecord StreamFileArrayElement; // "S"
extern const KeyGroup kGroup;
} // namespace Stream::SessionFileKeys

// "uniqueCounts": counters named freely; no keys.
namespace Stream::uniqueCountsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace Stream::uniqueCountsKeys
