// The module entry's effect: the noise-reduction effect, initialised before the host sees it.
#include <memory>

#include "audio/noise-reduction/NoiseReductionEffect.h"
#include "outside/vst2/PluginEntry.h"

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    auto effect = std::make_unique<audio::CNoiseReductionEffect>(host);
    effect->initialise();
    return effect.release();
}
