// Key definitions of the root of a session file and its counters.
#include "dvd/vocabulary/SessionFileKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::SessionFileKeys {
// Defines the keys of the session file root and gathers their addresses, with the node name, the
// prototype slot and the array's element name, into one KeyGroup. The last argument of each key is
// its position in kKeys, so a key inserted in the middle renumbers those after it. The counter
// node gets a group of its own that lists no keys.
PrototypeSlot kPrototype;
NameRecord kNodeName("SessionFile");
const AVTreeKey CurrentVersion = AVTreeKey::MakeInt("CurrentVersion", 0, 0, 0);
const AVTreeKey LastUniqueID = AVTreeKey::MakeInt("LastUniqueID", 0, 0, 1);
const AVTreeKey SessionFileModDate = AVTreeKey::MakeInt("SessionFileModDate", 0, 0, 2);
const AVTreeKey SessionFileRef = AVTreeKey::MakeTree("SessionFileRef", 3);
const AVTreeKey StreamFileArray = AVTreeKey::MakeArray("StreamFileArray", 4);
const AVTreeKey TapeList = AVTreeKey::MakeTree("TapeList", 5);
const AVTreeKey uniqueCounts = AVTreeKey::MakeTree("uniqueCounts", 6);
NameRecord StreamFileArrayElement("S");
constinit const AVTreeKey* const kKeys[] = {
    &CurrentVersion, &LastUniqueID, &SessionFileModDate, &SessionFileRef, &StreamFileArray, &TapeList,
    &uniqueCounts,
};
constinit const ElementRecord kElements[] = {
    {&StreamFileArray, &StreamFileArrayElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::SessionFileKeys

namespace Stream::uniqueCountsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("uniqueCounts");
// Null begin and end pointers make the key range and the element range both empty, so a loop over
// either runs zero times.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace Stream::uniqueCountsKeys
// clang-format on
