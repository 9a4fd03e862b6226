// Key definitions of title sets, menu parts, language units, search pointers and titles.
#include "dvd/vocabulary/TitleSetKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::VTSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("VTS");
const AVTreeKey IsATS = AVTreeKey::MakeBool("IsATS", false, 0, 0);
const AVTreeKey MenuStreamAttributes = AVTreeKey::MakeTree("MenuStreamAttributes", 1);
const AVTreeKey TitleStreamAttributes = AVTreeKey::MakeTree("TitleStreamAttributes", 2);
const AVTreeKey VTS_PGCI_SRP = AVTreeKey::MakeArray("VTS_PGCI_SRP", 3);
const AVTreeKey VTSM = AVTreeKey::MakeTree("VTSM", 4);
const AVTreeKey VTSTT = AVTreeKey::MakeArray("VTSTT", 5);
NameRecord VTS_PGCI_SRPElement("srp");
NameRecord VTSTTElement("tt");
constinit const AVTreeKey* const kKeys[] = {
    &IsATS, &MenuStreamAttributes, &TitleStreamAttributes, &VTS_PGCI_SRP, &VTSM, &VTSTT,
};
constinit const ElementRecord kElements[] = {
    {&VTS_PGCI_SRP, &VTS_PGCI_SRPElement},
    {&VTSTT, &VTSTTElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::VTSKeys

namespace DravelCore::VTSMKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("VTSM");
const AVTreeKey VTSM_LU = AVTreeKey::MakeArray("VTSM_LU", 0);
NameRecord VTSM_LUElement("lu");
constinit const AVTreeKey* const kKeys[] = {
    &VTSM_LU,
};
constinit const ElementRecord kElements[] = {
    {&VTSM_LU, &VTSM_LUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::VTSMKeys

namespace DravelCore::LUKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("LU");
const AVTreeKey LCD = AVTreeKey::MakeInt("LCD", 0, 0, 0);
const AVTreeKey LU_PGCI_SRP = AVTreeKey::MakeArray("LU_PGCI_SRP", 1);
NameRecord LU_PGCI_SRPElement("srp");
constinit const AVTreeKey* const kKeys[] = {
    &LCD, &LU_PGCI_SRP,
};
constinit const ElementRecord kElements[] = {
    {&LU_PGCI_SRP, &LU_PGCI_SRPElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::LUKeys

namespace DravelCore::SRPKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SRP");
const AVTreeKey bpIDReference = AVTreeKey::MakeString("bpIDReference", "", 0, 0);
const AVTreeKey MenuID = AVTreeKey::MakeInt("MenuID", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &bpIDReference, &MenuID,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::SRPKeys

namespace DravelCore::TTKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TT");
const AVTreeKey AGL_Ns = AVTreeKey::MakeInt("AGL_Ns", 1, 0, 0);
const AVTreeKey TT_PB_TY = AVTreeKey::MakeTree("TT_PB_TY", 1);
const AVTreeKey TXTDT_LU = AVTreeKey::MakeArray("TXTDT_LU", 2);
NameRecord TXTDT_LUElement("td");
constinit const AVTreeKey* const kKeys[] = {
    &AGL_Ns, &TT_PB_TY, &TXTDT_LU,
};
constinit const ElementRecord kElements[] = {
    {&TXTDT_LU, &TXTDT_LUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::TTKeys

namespace DravelCore::TT_PB_TYKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TT_PB_TY");
const AVTreeKey TT_PB_TY1 = AVTreeKey::MakeInt("TT_PB_TY1", 1, 0, 0);
const AVTreeKey TT_PB_TY2 = AVTreeKey::MakeInt("TT_PB_TY2", 1, 0, 1);
const AVTreeKey TT_PB_TY3 = AVTreeKey::MakeInt("TT_PB_TY3", 1, 0, 2);
const AVTreeKey TT_PB_TY4 = AVTreeKey::MakeInt("TT_PB_TY4", 1, 0, 3);
const AVTreeKey TT_TY = AVTreeKey::MakeInt("TT_TY", 0, 0, 4);
const AVTreeKey UOP0 = AVTreeKey::MakeBool("UOP0", false, 0, 5);
const AVTreeKey UOP1 = AVTreeKey::MakeBool("UOP1", false, 0, 6);
constinit const AVTreeKey* const kKeys[] = {
    &TT_PB_TY1, &TT_PB_TY2, &TT_PB_TY3, &TT_PB_TY4, &TT_TY, &UOP0, &UOP1,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::TT_PB_TYKeys
// clang-format on
