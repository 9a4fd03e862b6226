// The module entry of the equaliser: its framework row, then the effect, initialised before the host
// sees it.
#include <memory>

#include "audio/equaliser/EqualiserEffect.h"
#include "audio/framework/FrameworkVariant.h"
#include "outside/vst2/PluginEntry.h"

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    // The framework row of this deliverable, before any effect exists.
    audio::UseFrameworkVariant(audio::kYarnelFramework);
    auto effect = std::make_unique<audio::CEqualizerEffect>(host);
    effect->initialise();
    return effect.release();
}
