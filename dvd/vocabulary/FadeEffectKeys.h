// Key definitions of the project's fades and effects and of their typed parameter sets.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "Fade": one fade (transition style) of the project's library (no schema class).
namespace DravelCore::FadeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey blindData;
extern const AVTreeKey borderColor;
extern const AVTreeKey borderSoftness;
extern const AVTreeKey borderWidth;
extern const AVTreeKey FadeStream;
extern const AVTreeKey maskName;
extern const AVTreeKey maskNumber;
extern const AVTreeKey offsetX;
extern const AVTreeKey offsetY;
extern const AVTreeKey OKForRandomPick;
extern const AVTreeKey ParamSet;
extern const AVTreeKey replicateX;
extern const AVTreeKey replicateY;
extern const AVTreeKey scaleX;
extern const AVTreeKey scaleY;
extern const AVTreeKey transitionGUID;
extern const AVTreeKey transitionID;
extern const KeyGroup kGroup;
} // namespace DravelCore::FadeKeys

// "FX": one effect of the project's library (no schema class).
namespace DravelCore::FXKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey FXStream;
extern const AVTreeKey ParamSet;
extern const KeyGroup kGroup;
} // namespace DravelCore::FXKeys

// "ParamSet": the typed parameter sets of a fade or effect (no schema class).
namespace DravelCore::ParamSetKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BoolSet;
extern const AVTreeKey DoubleSet;
extern const AVTreeKey LongSet;
extern const AVTreeKey StringSet;
extern const AVTreeKey UInt32Set;
extern NameRecord BoolSetElement;   // "psBool"
extern NameRecord DoubleSetElement; // "psDouble"
extern NameRecord LongSetElement;   // "psLong"
extern NameRecord StringSetElement; // "psString"
extern NameRecord UInt32SetElement; // "psUInt32"
extern const KeyGroup kGroup;
} // namespace DravelCore::ParamSetKeys

// "psBool": one named bool parameter (no schema class).
namespace DravelCore::psBoolKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bool_; // "bool" (a C++ keyword, hence the underscore)
extern const KeyGroup kGroup;
} // namespace DravelCore::psBoolKeys

// "psDouble": one named double parameter (no schema class).
namespace DravelCore::psDoubleKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey double_; // "double" (a C++ keyword, hence the underscore)
extern const KeyGroup kGroup;
} // namespace DravelCore::psDoubleKeys

// "psLong": one named signed parameter (no schema class).
namespace DravelCore::psLongKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey long_; // "long" (a C++ keyword, hence the underscore)
extern const KeyGroup kGroup;
} // namespace DravelCore::psLongKeys

// "psString": one named text parameter (no schema class).
namespace DravelCore::psStringKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey string;
extern const KeyGroup kGroup;
} // namespace DravelCore::psStringKeys

// "psUInt32": one named unsigned parameter (no schema class).
namespace DravelCore::psUInt32Keys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey uint32;
extern const KeyGroup kGroup;
} // namespace DravelCore::psUInt32Keys
