// Key definitions of the project's fades and effects and of their typed parameter sets.
#include "dvd/vocabulary/FadeEffectKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace DravelCore::FadeKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Fade");
const AVTreeKey blindData = AVTreeKey::MakeString("blindData", "", 0, 0);
const AVTreeKey borderColor = AVTreeKey::MakeInt("borderColor", 0, 0, 1);
const AVTreeKey borderSoftness = AVTreeKey::MakeInt("borderSoftness", 0, 0, 2);
const AVTreeKey borderWidth = AVTreeKey::MakeInt("borderWidth", 0, 0, 3);
const AVTreeKey FadeStream = AVTreeKey::MakeTree("FadeStream", 4);
const AVTreeKey maskName = AVTreeKey::MakeString("maskName", "", 0, 5);
const AVTreeKey maskNumber = AVTreeKey::MakeInt("maskNumber", 1, 0, 6);
const AVTreeKey offsetX = AVTreeKey::MakeInt("offsetX", 0, 0, 7);
const AVTreeKey offsetY = AVTreeKey::MakeInt("offsetY", 0, 0, 8);
const AVTreeKey OKForRandomPick = AVTreeKey::MakeBool("OKForRandomPick", true, 0, 9);
const AVTreeKey ParamSet = AVTreeKey::MakeTree("ParamSet", 10);
const AVTreeKey replicateX = AVTreeKey::MakeInt("replicateX", 0, 0, 11);
const AVTreeKey replicateY = AVTreeKey::MakeInt("replicateY", 0, 0, 12);
const AVTreeKey scaleX = AVTreeKey::MakeInt("scaleX", 0, 0, 13);
const AVTreeKey scaleY = AVTreeKey::MakeInt("scaleY", 0, 0, 14);
const AVTreeKey transitionGUID = AVTreeKey::MakeString("transitionGUID", "", 0, 15);
const AVTreeKey transitionID = AVTreeKey::MakeInt("transitionID", 0, 0, 16);
constinit const AVTreeKey* const kKeys[] = {
    &blindData, &borderColor, &borderSoftness, &borderWidth, &FadeStream, &maskName, &maskNumber, &offsetX,
    &offsetY, &OKForRandomPick, &ParamSet, &replicateX, &replicateY, &scaleX, &scaleY, &transitionGUID,
    &transitionID,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::FadeKeys

namespace DravelCore::FXKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("FX");
const AVTreeKey FXStream = AVTreeKey::MakeTree("FXStream", 0);
const AVTreeKey ParamSet = AVTreeKey::MakeTree("ParamSet", 1);
constinit const AVTreeKey* const kKeys[] = {
    &FXStream, &ParamSet,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::FXKeys

namespace DravelCore::ParamSetKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ParamSet");
const AVTreeKey BoolSet = AVTreeKey::MakeTree("BoolSet", 0);
const AVTreeKey DoubleSet = AVTreeKey::MakeTree("DoubleSet", 1);
const AVTreeKey LongSet = AVTreeKey::MakeTree("LongSet", 2);
const AVTreeKey StringSet = AVTreeKey::MakeTree("StringSet", 3);
const AVTreeKey UInt32Set = AVTreeKey::MakeTree("UInt32Set", 4);
NameRecord BoolSetElement("psBool");
NameRecord DoubleSetElement("psDouble");
NameRecord LongSetElement("psLong");
NameRecord StringSetElement("psString");
NameRecord UInt32SetElement("psUInt32");
constinit const AVTreeKey* const kKeys[] = {
    &BoolSet, &DoubleSet, &LongSet, &StringSet, &UInt32Set,
};
constinit const ElementRecord kElements[] = {
    {&BoolSet, &BoolSetElement},
    {&DoubleSet, &DoubleSetElement},
    {&LongSet, &LongSetElement},
    {&StringSet, &StringSetElement},
    {&UInt32Set, &UInt32SetElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace DravelCore::ParamSetKeys

namespace DravelCore::psBoolKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("psBool");
const AVTreeKey bool_ = AVTreeKey::MakeBool("bool", false, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &bool_,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::psBoolKeys

namespace DravelCore::psDoubleKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("psDouble");
const AVTreeKey double_ = AVTreeKey::MakeDouble("double", 0.0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &double_,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::psDoubleKeys

namespace DravelCore::psLongKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("psLong");
const AVTreeKey long_ = AVTreeKey::MakeInt("long", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &long_,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::psLongKeys

namespace DravelCore::psStringKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("psString");
const AVTreeKey string = AVTreeKey::MakeString("string", "", 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &string,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::psStringKeys

namespace DravelCore::psUInt32Keys {
PrototypeSlot kPrototype;
NameRecord kNodeName("psUInt32");
const AVTreeKey uint32 = AVTreeKey::MakeInt("uint32", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &uint32,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace DravelCore::psUInt32Keys

// clang-format on
