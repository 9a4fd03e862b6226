// Key definitions of the command-editor settings and general-register bit fields, and their message.
#include "dvd/vocabulary/RegisterBitFieldKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"

// clang-format off

namespace DravelCore::CMDKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("CMD");
const AVTreeKey GPRMBitFields = AVTreeKey::MakeArray("GPRMBitFields", 0);
const AVTreeKey gprmNames = AVTreeKey::MakeStringArray("gprmNames", "", 0, 1);
NameRecord GPRMBitFieldsElement("bf");
constinit const AVTreeKey* const kKeys[] = {
    &GPRMBitFields, &gprmNames,
};
constinit const ElementRecord kElements[] = {
    {&GPRMBitFields, &GPRMBitFieldsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::CMDKeys

namespace DravelCore::GPRMBitFieldKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("GPRMBitField");
const AVTreeKey BitOffset = AVTreeKey::MakeInt("BitOffset", 0, 0, 0);
const AVTreeKey GPRM = AVTreeKey::MakeInt("GPRM", 0, 0, 1);
const AVTreeKey MaxValue = AVTreeKey::MakeInt("MaxValue", 0, 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &BitOffset, &GPRM, &MaxValue,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::GPRMBitFieldKeys

namespace DravelCore {
const TesmarMessage kIllegalGPRMIndex(-54000, kDomainDVD, "Illegal GPRM Index");
} // namespace DravelCore
// clang-format on
