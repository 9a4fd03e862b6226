// Key definitions of the video encoder parameters and timeline curves of older stream files.
#include "dvd/vocabulary/LegacyVideoEncoderParamKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace OldStreams::MPVEPARAMKeys {
// Not const, unlike the keys below it. kGroup stores its address, so the slot has to be this one
// object with static lifetime and not a copy.
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVEPARAM");
// The last argument of the keys in this block is their position in kKeys, from 0 here to 6 for
// THUMBSENCODED. The keys stand in alphabetical order, so a key added in the middle shifts the
// number of those after it, and kKeys has to change in the same step.
const AVTreeKey MPVDYNAMICPARAMS = AVTreeKey::MakeTree("MPVDYNAMICPARAMS", 0);
const AVTreeKey MPVINTERMEDIATE = AVTreeKey::MakeTree("MPVINTERMEDIATE", 1);
const AVTreeKey MPVPARAMDURATION = AVTreeKey::MakeDouble("MPVPARAMDURATION", 0.0, 0, 2);
const AVTreeKey MPVPARAMSTART = AVTreeKey::MakeDouble("MPVPARAMSTART", 0.0, 0, 3);
const AVTreeKey MPVSTATIC_ARRAY = AVTreeKey::MakeArray("MPVSTATIC_ARRAY", 4);
// The value given here is 2, while the other integer keys of these groups give 0 or 1.
const AVTreeKey TCMODE = AVTreeKey::MakeInt("TCMODE", 2, 0, 5);
const AVTreeKey THUMBSENCODED = AVTreeKey::MakeBool("THUMBSENCODED", false, 0, 6);
// Name for the elements of MPVSTATIC_ARRAY. It is "me", not the "MPVSTATICITEM" used as a node
// name further down, so the element name cannot be derived from that group.
NameRecord MPVSTATIC_ARRAYElement("me");
// constinit makes the compiler refuse any start-up code for this table. That works because it
// holds only addresses, which are fixed before the keys themselves may have been constructed. Code
// that runs during static initialization in another source file can therefore find a filled table
// whose keys are not yet built.
constinit const AVTreeKey* const kKeys[] = {
    &MPVDYNAMICPARAMS, &MPVINTERMEDIATE, &MPVPARAMDURATION, &MPVPARAMSTART, &MPVSTATIC_ARRAY, &TCMODE,
    &THUMBSENCODED,
};
// Ties an array key to the name of its elements. A second array key in this group would need its
// own row here as well as its entry in kKeys.
constinit const ElementRecord kElements[] = {
    {&MPVSTATIC_ARRAY, &MPVSTATIC_ARRAYElement},
};
// Both tables are passed as begin and end pointers, the end being one past the last entry. A new
// row is picked up without a count to maintain: with seven keys, end minus begin is 7.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::MPVEPARAMKeys

namespace OldStreams::MPVDYNAMICPARAMSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVDYNAMICPARAMS");
// The six keys here are trees, so they take a name and a position but no value argument.
const AVTreeKey BITRATE = AVTreeKey::MakeTree("BITRATE", 0);
const AVTreeKey CPOINT = AVTreeKey::MakeTree("CPOINT", 1);
const AVTreeKey EXTIVT = AVTreeKey::MakeTree("EXTIVT", 2);
const AVTreeKey IFORCE = AVTreeKey::MakeTree("IFORCE", 3);
const AVTreeKey TBYTEDELTA = AVTreeKey::MakeTree("TBYTEDELTA", 4);
const AVTreeKey VBRMQ = AVTreeKey::MakeTree("VBRMQ", 5);
constinit const AVTreeKey* const kKeys[] = {
    &BITRATE, &CPOINT, &EXTIVT, &IFORCE, &TBYTEDELTA, &VBRMQ,
};
// The group has no array keys, so the element range is a pair of null pointers. Begin equals end,
// and a loop from one to the other runs zero times.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::MPVDYNAMICPARAMSKeys

namespace OldStreams::MPVINTERMEDIATEKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVINTERMEDIATE");
const AVTreeKey CXYDATA = AVTreeKey::MakeTree("CXYDATA", 0);
const AVTreeKey DCCOEFFMATCH = AVTreeKey::MakeTree("DCCOEFFMATCH", 1);
const AVTreeKey DCCOEFFPAIR = AVTreeKey::MakeTree("DCCOEFFPAIR", 2);
const AVTreeKey IVTREDUNDANCY = AVTreeKey::MakeTree("IVTREDUNDANCY", 3);
const AVTreeKey IVTREDUNDANTFIELD = AVTreeKey::MakeTree("IVTREDUNDANTFIELD", 4);
const AVTreeKey IVTREGION = AVTreeKey::MakeTree("IVTREGION", 5);
const AVTreeKey VBVLEVEL = AVTreeKey::MakeTree("VBVLEVEL", 6);
constinit const AVTreeKey* const kKeys[] = {
    &CXYDATA, &DCCOEFFMATCH, &DCCOEFFPAIR, &IVTREDUNDANCY, &IVTREDUNDANTFIELD, &IVTREGION, &VBVLEVEL,
};
// The null pair has to give way to a kElements table, as in MPVEPARAMKeys, once an array key joins
// this group.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::MPVINTERMEDIATEKeys

namespace OldStreams::MPVSTATICITEMKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVSTATICITEM");
const AVTreeKey MPVSTATIC_ENTRY = AVTreeKey::MakeTree("MPVSTATIC_ENTRY", 0);
const AVTreeKey PASSSTYLE = AVTreeKey::MakeInt("PASSSTYLE", 0, 0, 1);
const AVTreeKey SEGMENT = AVTreeKey::MakeBool("SEGMENT", false, 0, 2);
// Shares its text with TLPARAMKeys::TIME but is a separate key: its position is 3 here and 0
// there, so one cannot stand in for the other.
const AVTreeKey TIME = AVTreeKey::MakeDouble("TIME", 0.0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &MPVSTATIC_ENTRY, &PASSSTYLE, &SEGMENT, &TIME,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::MPVSTATICITEMKeys

namespace OldStreams::CommonTLAccessorsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CommonTLAccessors");
const AVTreeKey TLCONTPARAMS = AVTreeKey::MakeTree("TLCONTPARAMS", 0);
const AVTreeKey TLPOINTPARAMS = AVTreeKey::MakeTree("TLPOINTPARAMS", 1);
constinit const AVTreeKey* const kKeys[] = {
    &TLCONTPARAMS, &TLPOINTPARAMS,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::CommonTLAccessorsKeys

namespace OldStreams::TLCONTPARAMSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TLCONTPARAMS");
// Positions follow the alphabet and not the timeline, which puts the duration at 0 and the start
// at 2.
const AVTreeKey TLDURATION = AVTreeKey::MakeDouble("TLDURATION", 0.0, 0, 0);
const AVTreeKey TLPARAM_ARRAY = AVTreeKey::MakeArray("TLPARAM_ARRAY", 1);
const AVTreeKey TLSTART = AVTreeKey::MakeDouble("TLSTART", 0.0, 0, 2);
const AVTreeKey TLTYPE = AVTreeKey::MakeInt("TLTYPE", 0, 0, 3);
// Same text as the node name of TLPARAMKeys below, which describes the points held by the array.
NameRecord TLPARAM_ARRAYElement("TLPARAM");
constinit const AVTreeKey* const kKeys[] = {
    &TLDURATION, &TLPARAM_ARRAY, &TLSTART, &TLTYPE,
};
constinit const ElementRecord kElements[] = {
    {&TLPARAM_ARRAY, &TLPARAM_ARRAYElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::TLCONTPARAMSKeys

namespace OldStreams::TLPOINTPARAMSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TLPOINTPARAMS");
const AVTreeKey TLDURATION = AVTreeKey::MakeDouble("TLDURATION", 0.0, 0, 0);
const AVTreeKey TLPARAM_ARRAY = AVTreeKey::MakeArray("TLPARAM_ARRAY", 1);
const AVTreeKey TLSTART = AVTreeKey::MakeDouble("TLSTART", 0.0, 0, 2);
// The value 1 is the one difference between these four keys and those of TLCONTPARAMSKeys, which
// give 0. Names and positions match, so a change to the layout of one group usually belongs in the
// other too.
const AVTreeKey TLTYPE = AVTreeKey::MakeInt("TLTYPE", 1, 0, 3);
// A second object with the same text as the record in TLCONTPARAMSKeys. The two have different
// addresses, so comparing pointers would tell them apart although the names are equal.
NameRecord TLPARAM_ARRAYElement("TLPARAM");
constinit const AVTreeKey* const kKeys[] = {
    &TLDURATION, &TLPARAM_ARRAY, &TLSTART, &TLTYPE,
};
constinit const ElementRecord kElements[] = {
    {&TLPARAM_ARRAY, &TLPARAM_ARRAYElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::TLPOINTPARAMSKeys

namespace OldStreams::TLPARAMKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TLPARAM");
const AVTreeKey TIME = AVTreeKey::MakeDouble("TIME", 0.0, 0, 0);
const AVTreeKey VAL = AVTreeKey::MakeInt("VAL", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &TIME, &VAL,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::TLPARAMKeys

// clang-format on
