// Key definitions of button actions, web-enhanced events and time markers.
#include "dvd/vocabulary/ButtonActionKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::ButtonActionKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ButtonAction");
const AVTreeKey Command = AVTreeKey::MakeArray("Command", 0);
const AVTreeKey eDVDEvent = AVTreeKey::MakeArray("eDVDEvent", 1);
NameRecord CommandElement("cmd");
NameRecord eDVDEventElement("event");
constinit const AVTreeKey* const kKeys[] = {
    &Command, &eDVDEvent,
};
constinit const ElementRecord kElements[] = {
    {&Command, &CommandElement},
    {&eDVDEvent, &eDVDEventElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::ButtonActionKeys

namespace DravelCore::eDVDEventKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("eDVDEvent");
const AVTreeKey object = AVTreeKey::MakeString("object", "", 0, 0);
const AVTreeKey script = AVTreeKey::MakeString("script", "", 0, 1);
const AVTreeKey target = AVTreeKey::MakeString("target", "", 0, 2);
const AVTreeKey type = AVTreeKey::MakeInt("type", 0, 0, 3);
const AVTreeKey URL = AVTreeKey::MakeString("URL", "", 0, 4);
const AVTreeKey value = AVTreeKey::MakeString("value", "", 0, 5);
constinit const AVTreeKey* const kKeys[] = {
    &object, &script, &target, &type, &URL, &value,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::eDVDEventKeys

namespace DravelCore::eDVDTimeMarkerKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("eDVDTimeMarker");
const AVTreeKey isAttached = AVTreeKey::MakeBool("isAttached", false, 0, 0);
const AVTreeKey pgcRelativeTime = AVTreeKey::MakeDouble("pgcRelativeTime", 0.0, 0, 1);
const AVTreeKey userName = AVTreeKey::MakeWideString("userName", u"", 0, 2);
const AVTreeKey userTMTarget = AVTreeKey::MakeString("userTMTarget", "", 0, 3);
const AVTreeKey userTMURL = AVTreeKey::MakeString("userTMURL", "", 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &isAttached, &pgcRelativeTime, &userName, &userTMTarget, &userTMURL,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::eDVDTimeMarkerKeys
// clang-format on
