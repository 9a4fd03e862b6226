// What a VST 2 module supplies to the entry source (outside/vst2/VstEntry.cpp, compiled into the
// module only): the function that makes its effect.
#pragma once

#include "outside/vst2/AudioEffect.h"

namespace vst2 {

// Makes the module's effect for the host (null when it cannot be made). Called by the entry once per
// instance, after the host has answered the version query; an exception it raises is caught there.
AudioEffect* createEffectInstance(HostCallback host);

} // namespace vst2
