// The module entry's effect: the noise-reduction effect on the plain framework row, initialised before
// the host sees it.
#include <memory>

#include "audio/framework/FrameworkVariant.h"
#include "audio/noise-reduction/NoiseReductionEffect.h"
#include "outside/vst2/PluginEntry.h"

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    // The framework row of this deliverable, before any effect exists.
    audio::UseFrameworkVariant(audio::kSolvaneFramework);
    auto effect = std::make_unique<audio::CNoiseReductionEffect>(host);
    effect->initialise();
    return effect.release();
}
