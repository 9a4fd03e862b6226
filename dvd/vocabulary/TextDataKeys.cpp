// Key definitions of the DVD text data units and their text items.
#include "dvd/vocabulary/TextDataKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::TextDataKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TextData");
const AVTreeKey CHRS = AVTreeKey::MakeInt("CHRS", 1, 0, 0);
const AVTreeKey TXTDT_LCD = AVTreeKey::MakeInt("TXTDT_LCD", 0, 0, 1);
const AVTreeKey TXTDT_LU_SRP = AVTreeKey::MakeArray("TXTDT_LU_SRP", 2);
NameRecord TXTDT_LU_SRPElement("srp");
constinit const AVTreeKey* const kKeys[] = {
    &CHRS, &TXTDT_LCD, &TXTDT_LU_SRP,
};
constinit const ElementRecord kElements[] = {
    {&TXTDT_LU_SRP, &TXTDT_LU_SRPElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::TextDataKeys

namespace DravelCore::TextDataSRPKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("TextDataSRP");
const AVTreeKey ByteText = AVTreeKey::MakeString("ByteText", "", 0, 0);
const AVTreeKey IDCD = AVTreeKey::MakeInt("IDCD", 0, 0, 1);
const AVTreeKey text = AVTreeKey::MakeWideString("text", u"", 0, 2);
constinit const AVTreeKey* const kKeys[] = {
    &ByteText, &IDCD, &text,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::TextDataSRPKeys
// clang-format on
