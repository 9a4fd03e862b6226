// Key definitions of the video manager, its overview, parental levels and manager information.
#include "dvd/vocabulary/VideoManagerKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::VMGKeys {
// Builds the key tables of the video manager node and of three node kinds that belong with it. The
// manager's keys lead to the others as subtrees: overview to a "VMGOverview" node and VMGI to a
// node of the same name. Each kGroup joins the node name, the prototype slot and the key list of
// its namespace, and the manager's group also names the elements of its three arrays.
PrototypeSlot kPrototype;
NameRecord kNodeName("VMG");
const AVTreeKey bpIDFirstPlayReference = AVTreeKey::MakeString("bpIDFirstPlayReference", "", 0, 0);
const AVTreeKey hasTextDataManager = AVTreeKey::MakeBool("hasTextDataManager", false, 0, 1);
// The default is a run of spaces, not an empty string, so a test for emptiness does not detect an
// id that was never set.
const AVTreeKey id = AVTreeKey::MakeString("id", "            ", 0, 2);
const AVTreeKey MenuStreamAttributes = AVTreeKey::MakeTree("MenuStreamAttributes", 3);
const AVTreeKey overview = AVTreeKey::MakeTree("overview", 4);
const AVTreeKey PTL_MAI = AVTreeKey::MakeArray("PTL_MAI", 5);
const AVTreeKey TXTDT_LU = AVTreeKey::MakeArray("TXTDT_LU", 6);
const AVTreeKey VMGI = AVTreeKey::MakeTree("VMGI", 7);
const AVTreeKey VMGM_LU = AVTreeKey::MakeArray("VMGM_LU", 8);
NameRecord PTL_MAIElement("CountryTable");
NameRecord TXTDT_LUElement("td");
NameRecord VMGM_LUElement("lu");
// The keys stand in alphabetical order without regard to case, and each key's last argument
// repeats its place: PTL_MAI follows overview and has 5. A key put in the middle shifts the number
// of each key after it.
constinit const AVTreeKey* const kKeys[] = {
    &bpIDFirstPlayReference, &hasTextDataManager, &id, &MenuStreamAttributes, &overview, &PTL_MAI,
    &TXTDT_LU, &VMGI, &VMGM_LU,
};
// Pairs each MakeArray key with the name of its elements; a new array key needs a line here as
// well as one in kKeys.
constinit const ElementRecord kElements[] = {
    {&PTL_MAI, &PTL_MAIElement},
    {&TXTDT_LU, &TXTDT_LUElement},
    {&VMGM_LU, &VMGM_LUElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::VMGKeys

namespace DravelCore::VMGOverviewKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("VMGOverview");
// Taken together, the defaults describe a manager with a first-play item and a VMGM menu, no
// parental levels, no VTSM menu and one title set.
const AVTreeKey initialHasFP = AVTreeKey::MakeBool("initialHasFP", true, 0, 0);
const AVTreeKey initialHasPTL = AVTreeKey::MakeBool("initialHasPTL", false, 0, 1);
const AVTreeKey initialHasVMGM = AVTreeKey::MakeBool("initialHasVMGM", true, 0, 2);
const AVTreeKey initialHasVTSM = AVTreeKey::MakeBool("initialHasVTSM", false, 0, 3);
const AVTreeKey initialVTSCount = AVTreeKey::MakeInt("initialVTSCount", 1, 0, 4);
// An array of plain strings, not of nodes: it has no element name, which is why the group below
// passes a null element range.
const AVTreeKey parentalCountries = AVTreeKey::MakeStringArray("parentalCountries", "", 0, 5);
constinit const AVTreeKey* const kKeys[] = {
    &initialHasFP, &initialHasPTL, &initialHasVMGM, &initialHasVTSM, &initialVTSCount, &parentalCountries,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::VMGOverviewKeys

namespace DravelCore::PTLLevelKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("PTLLevel");
const AVTreeKey PTL_ID_FLD_VMG = AVTreeKey::MakeInt("PTL_ID_FLD_VMG", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &PTL_ID_FLD_VMG,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::PTLLevelKeys

namespace DravelCore::VMGIKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("VMGI");
// The braces give the default the type int64_t, matching the 64-bit factory, where a plain 0 would
// be an int.
const AVTreeKey POS_CD = AVTreeKey::MakeInt64("POS_CD", int64_t{0}, 0, 0);
const AVTreeKey PVR_ID = AVTreeKey::MakeString("PVR_ID", "", 0, 1);
const AVTreeKey VMG_CAT = AVTreeKey::MakeBoolArray("VMG_CAT", false, 0, 2);
// Count and number both start at 1, so untouched fields read as volume 1 of 1; the number is not
// zero-based.
const AVTreeKey VolumeCount = AVTreeKey::MakeInt("VolumeCount", 1, 0, 3);
const AVTreeKey VolumeNumber = AVTreeKey::MakeInt("VolumeNumber", 1, 0, 4);
constinit const AVTreeKey* const kKeys[] = {
    &POS_CD, &PVR_ID, &VMG_CAT, &VolumeCount, &VolumeNumber,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::VMGIKeys
// clang-format on
