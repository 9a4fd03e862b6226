// The entry of a VST 2 module, compiled into each module (never into a library or a test program):
// hosts look for "VSTPluginMain", older ones for "main"; both lead here.
#include <cstdint>

#include "outside/vst2/PluginEntry.h"

namespace {

vst2::AEffect* StartEffect(vst2::HostCallback host) {
    if (host == nullptr) return nullptr;
    // A host that does not answer the version query gets no effect.
    if (host(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
    try {
        vst2::AudioEffect* effect = vst2::createEffectInstance(host);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback host) {
    return StartEffect(host);
}

// C++ does not allow a function named main with this signature, so the second entry takes its
// symbol name from the assembler.
__attribute__((visibility("default"))) vst2::AEffect* vstMainAlias(vst2::HostCallback host) __asm__("main");

vst2::AEffect* vstMainAlias(vst2::HostCallback host) {
    return StartEffect(host);
}
