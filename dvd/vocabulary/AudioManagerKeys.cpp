// Key definitions of the DVD-Audio audio manager: its information block, title groups and titles.
#include "dvd/vocabulary/AudioManagerKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::AMGKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AMG");
const AVTreeKey AMGI = AVTreeKey::MakeTree("AMGI", 0);
const AVTreeKey AMGM = AVTreeKey::MakeBool("AMGM", false, 0, 1);
const AVTreeKey AMGM_LU = AVTreeKey::MakeArray("AMGM_LU", 2);
const AVTreeKey APFlag = AVTreeKey::MakeBool("APFlag", false, 0, 3);
const AVTreeKey ATTG = AVTreeKey::MakeArray("ATTG", 4);
const AVTreeKey ATTIsGenerated = AVTreeKey::MakeBool("ATTIsGenerated", false, 0, 5);
const AVTreeKey copyrights = AVTreeKey::MakeInt("copyrights", 0, 0, 6);
const AVTreeKey css = AVTreeKey::MakeBool("css", false, 0, 7);
const AVTreeKey hasTextDataManager = AVTreeKey::MakeBool("hasTextDataManager", false, 0, 8);
const AVTreeKey HGR_INF = AVTreeKey::MakeInt("HGR_INF", 0, 0, 9);
const AVTreeKey id = AVTreeKey::MakeString("id", "            ", 0, 10);
const AVTreeKey isCopyrighted = AVTreeKey::MakeBool("isCopyrighted", false, 0, 11);
const AVTreeKey MenuStreamAttributes = AVTreeKey::MakeTree("MenuStreamAttributes", 12);
const AVTreeKey TXTDT_LU = AVTreeKey::MakeArray("TXTDT_LU", 13);
NameRecord AMGM_LUElement("lu");
NameRecord ATTGElement("attg");
NameRecord TXTDT_LUElement("td");
constinit const AVTreeKey* const kKeys[] = {
    &AMGI, &AMGM, &AMGM_LU, &APFlag, &ATTG, &ATTIsGenerated, &copyrights, &css, &hasTextDataManager, &HGR_INF,
    &id, &isCopyrighted, &MenuStreamAttributes, &TXTDT_LU,
};
constinit const ElementRecord kElements[] = {
    {&AMGM_LU, &AMGM_LUElement},
    {&ATTG, &ATTGElement},
    {&TXTDT_LU, &TXTDT_LUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::AMGKeys

namespace DravelCore::AMGIKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("AMGI");
const AVTreeKey PVR_ID = AVTreeKey::MakeString("PVR_ID", "", 0, 0);
const AVTreeKey VolumeCount = AVTreeKey::MakeInt("VolumeCount", 1, 0, 1);
const AVTreeKey VolumeNumber = AVTreeKey::MakeInt("VolumeNumber", 1, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &PVR_ID, &VolumeCount, &VolumeNumber,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::AMGIKeys

namespace DravelCore::GroupKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Group");
const AVTreeKey ATT = AVTreeKey::MakeArray("ATT", 0);
const AVTreeKey RTNmenu = AVTreeKey::MakeBool("RTNmenu", false, 0, 1);
NameRecord ATTElement("att");
constinit const AVTreeKey* const kKeys[] = {
    &ATT, &RTNmenu,
};
constinit const ElementRecord kElements[] = {
    {&ATT, &ATTElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::GroupKeys

namespace DravelCore::ATTKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ATT");
const AVTreeKey ATTType = AVTreeKey::MakeString("ATTType", "", 0, 0);
const AVTreeKey pgcReference = AVTreeKey::MakeString("pgcReference", "", 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &ATTType, &pgcReference,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::ATTKeys

// clang-format on
