// Key definitions of the timeline parameters of the stream schemas: both forms and their points.
#include "dvd/vocabulary/TimelineParameterKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::CommonTLAccessorsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CommonTLAccessors");
const AVTreeKey TLCONTPARAMS = AVTreeKey::MakeTree("TLCONTPARAMS", 0);
const AVTreeKey TLPOINTPARAMS = AVTreeKey::MakeTree("TLPOINTPARAMS", 1);
constinit const AVTreeKey* const kKeys[] = {
    &TLCONTPARAMS, &TLPOINTPARAMS,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::CommonTLAccessorsKeys

namespace Stream::TLCONTPARAMSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TLCONTPARAMS");
const AVTreeKey TLDURATION = AVTreeKey::MakeDouble("TLDURATION", 0.0, 0, 0);
const AVTreeKey TLPARAM_ARRAY = AVTreeKey::MakeArray("TLPARAM_ARRAY", 1);
const AVTreeKey TLSTART = AVTreeKey::MakeDouble("TLSTART", 0.0, 0, 2);
const AVTreeKey TLTYPE = AVTreeKey::MakeInt("TLTYPE", 0, 0, 3);
NameRecord TLPARAM_ARRAYElement("TLPARAM");
constinit const AVTreeKey* const kKeys[] = {
    &TLDURATION, &TLPARAM_ARRAY, &TLSTART, &TLTYPE,
};
constinit const ElementRecord kElements[] = {
    {&TLPARAM_ARRAY, &TLPARAM_ARRAYElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::TLCONTPARAMSKeys

namespace Stream::TLPOINTPARAMSKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TLPOINTPARAMS");
const AVTreeKey TLDURATION = AVTreeKey::MakeDouble("TLDURATION", 0.0, 0, 0);
const AVTreeKey TLPARAM_ARRAY = AVTreeKey::MakeArray("TLPARAM_ARRAY", 1);
const AVTreeKey TLSTART = AVTreeKey::MakeDouble("TLSTART", 0.0, 0, 2);
const AVTreeKey TLTYPE = AVTreeKey::MakeInt("TLTYPE", 1, 0, 3);
NameRecord TLPARAM_ARRAYElement("TLPARAM");
constinit const AVTreeKey* const kKeys[] = {
    &TLDURATION, &TLPARAM_ARRAY, &TLSTART, &TLTYPE,
};
constinit const ElementRecord kElements[] = {
    {&TLPARAM_ARRAY, &TLPARAM_ARRAYElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::TLPOINTPARAMSKeys

namespace Stream::TLPARAMKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TLPARAM");
const AVTreeKey TIME = AVTreeKey::MakeDouble("TIME", 0.0, 0, 0);
const AVTreeKey VAL = AVTreeKey::MakeInt("VAL", 0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &TIME, &VAL,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::TLPARAMKeys

// clang-format on
