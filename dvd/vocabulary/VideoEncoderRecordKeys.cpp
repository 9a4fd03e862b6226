// Key definitions of the video encoder parameters of a stream as a whole.
#include "dvd/vocabulary/VideoEncoderRecordKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::MPVEPARAMKeys {
// Builds the key tables of four kinds of encoder parameter node, one namespace for each. A
// namespace defines a prototype slot, a node name and its keys, then lists the keys in kKeys and
// ties everything together by pointer in kGroup. MPVEPARAM is the parent: two of its tree keys
// bear the node names of the two dynamic groups below, and its array key holds the static items.
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVEPARAM");
const AVTreeKey MPVDYNAMICINFO = AVTreeKey::MakeTree("MPVDYNAMICINFO", 0);
const AVTreeKey MPVDYNAMICPARAMS = AVTreeKey::MakeTree("MPVDYNAMICPARAMS", 1);
const AVTreeKey MPVPARAMDURATION = AVTreeKey::MakeDouble("MPVPARAMDURATION", 0.0, 0, 2);
const AVTreeKey MPVPARAMSTART = AVTreeKey::MakeDouble("MPVPARAMSTART", 0.0, 0, 3);
const AVTreeKey MPVSTATIC_ARRAY = AVTreeKey::MakeArray("MPVSTATIC_ARRAY", 4);
// The default is 2, not 0 as for the other numbers of this group; the closing 5 is the key's place
// in kKeys.
const AVTreeKey TCMODE = AVTreeKey::MakeInt("TCMODE", 2, 0, 5);
const AVTreeKey THUMBSENCODED = AVTreeKey::MakeBool("THUMBSENCODED", false, 0, 6);
// Name given to the elements of MPVSTATIC_ARRAY. It differs from the node name "MPVSTATICITEM" of
// the group further down, so the two must not be used for each other.
NameRecord MPVSTATIC_ARRAYElement("me");
// Not declared in the header, so other files reach this table only through kGroup. A key that is
// defined above but left out here is not part of the group.
constinit const AVTreeKey* const kKeys[] = {
    &MPVDYNAMICINFO, &MPVDYNAMICPARAMS, &MPVPARAMDURATION, &MPVPARAMSTART, &MPVSTATIC_ARRAY, &TCMODE,
    &THUMBSENCODED,
};
constinit const ElementRecord kElements[] = {
    {&MPVSTATIC_ARRAY, &MPVSTATIC_ARRAYElement},
};
// Both ranges are half-open and take their ends from the arrays, so a longer table needs no change
// here. constinit covers these addresses only; the keys themselves are not declared constinit and
// may be built later during start-up.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::MPVEPARAMKeys

namespace Stream::MPVDYNAMICINFOKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVDYNAMICINFO");
// All ten keys of this group are trees, so they have no default value and their only number is the
// place in kKeys.
const AVTreeKey CXYDATA = AVTreeKey::MakeTree("CXYDATA", 0);
const AVTreeKey DCCOEFFMATCH = AVTreeKey::MakeTree("DCCOEFFMATCH", 1);
const AVTreeKey DCCOEFFPAIR = AVTreeKey::MakeTree("DCCOEFFPAIR", 2);
const AVTreeKey GOPHDR = AVTreeKey::MakeTree("GOPHDR", 3);
const AVTreeKey IVTREDUNDANCY = AVTreeKey::MakeTree("IVTREDUNDANCY", 4);
const AVTreeKey IVTREDUNDANTFIELD = AVTreeKey::MakeTree("IVTREDUNDANTFIELD", 5);
const AVTreeKey IVTREGION = AVTreeKey::MakeTree("IVTREGION", 6);
const AVTreeKey PICHDR = AVTreeKey::MakeTree("PICHDR", 7);
const AVTreeKey SEQHDR = AVTreeKey::MakeTree("SEQHDR", 8);
const AVTreeKey VBVLEVEL = AVTreeKey::MakeTree("VBVLEVEL", 9);
constinit const AVTreeKey* const kKeys[] = {
    &CXYDATA, &DCCOEFFMATCH, &DCCOEFFPAIR, &GOPHDR, &IVTREDUNDANCY, &IVTREDUNDANTFIELD, &IVTREGION, &PICHDR,
    &SEQHDR, &VBVLEVEL,
};
// The element range is null at both ends because no key of this group is an array.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::MPVDYNAMICINFOKeys

namespace Stream::MPVDYNAMICPARAMSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVDYNAMICPARAMS");
const AVTreeKey BITRATE = AVTreeKey::MakeTree("BITRATE", 0);
const AVTreeKey CPOINT = AVTreeKey::MakeTree("CPOINT", 1);
const AVTreeKey EXTIVT = AVTreeKey::MakeTree("EXTIVT", 2);
const AVTreeKey IFORCE = AVTreeKey::MakeTree("IFORCE", 3);
const AVTreeKey TBYTEDELTA = AVTreeKey::MakeTree("TBYTEDELTA", 4);
const AVTreeKey VBRMQ = AVTreeKey::MakeTree("VBRMQ", 5);
constinit const AVTreeKey* const kKeys[] = {
    &BITRATE, &CPOINT, &EXTIVT, &IFORCE, &TBYTEDELTA, &VBRMQ,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::MPVDYNAMICPARAMSKeys

namespace Stream::MPVSTATICITEMKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVSTATICITEM");
const AVTreeKey MPVSTATIC_ENTRY = AVTreeKey::MakeTree("MPVSTATIC_ENTRY", 0);
// The first 0 is the default value and the final 1 is the place in kKeys; the two are easy to mix
// up in a row of small numbers.
const AVTreeKey PASSSTYLE = AVTreeKey::MakeInt("PASSSTYLE", 0, 0, 1);
const AVTreeKey SEGMENT = AVTreeKey::MakeBool("SEGMENT", false, 0, 2);
const AVTreeKey TIME = AVTreeKey::MakeDouble("TIME", 0.0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &MPVSTATIC_ENTRY, &PASSSTYLE, &SEGMENT, &TIME,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::MPVSTATICITEMKeys
// clang-format on
