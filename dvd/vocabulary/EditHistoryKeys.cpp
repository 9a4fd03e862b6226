// Key definitions of the edit history of a project.
#include "dvd/vocabulary/EditHistoryKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::HistoryKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("History");
const AVTreeKey EditHistory = AVTreeKey::MakeArray("EditHistory", 0);
const AVTreeKey LastEdit = AVTreeKey::MakeTree("LastEdit", 1);
NameRecord EditHistoryElement("eHistory");
constinit const AVTreeKey* const kKeys[] = {
    &EditHistory, &LastEdit,
};
constinit const ElementRecord kElements[] = {
    {&EditHistory, &EditHistoryElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::HistoryKeys

namespace DravelCore::ScriptEditedKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ScriptEdited");
const AVTreeKey application = AVTreeKey::MakeInt("application", 0, 0, 0);
const AVTreeKey applicationName = AVTreeKey::MakeString("applicationName", "", 0, 1);
const AVTreeKey features = AVTreeKey::MakeInt("features", 0, 0, 2);
const AVTreeKey mod_date = AVTreeKey::MakeInt("mod_date", 0, 0, 3);
const AVTreeKey serial_number = AVTreeKey::MakeString("serial_number", "", 0, 4);
const AVTreeKey version = AVTreeKey::MakeInt("version", 0, 0, 5);
constinit const AVTreeKey* const kKeys[] = {
    &application, &applicationName, &features, &mod_date, &serial_number, &version,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::ScriptEditedKeys
// clang-format on
