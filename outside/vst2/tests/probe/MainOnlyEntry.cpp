// An entry of the older kind for the host tests: the module exports "main" and no "VSTPluginMain".
#include "outside/vst2/PluginEntry.h"

__attribute__((visibility("default"))) vst2::AEffect* mainOnlyEntry(vst2::HostCallback host) __asm__("main");

vst2::AEffect* mainOnlyEntry(vst2::HostCallback host) {
    vst2::AudioEffect* effect = vst2::createEffectInstance(host);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}
