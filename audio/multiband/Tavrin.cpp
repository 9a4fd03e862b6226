// The module entry of the multiband compressor: its framework row, then the effect, initialised before
// the host sees it.
#include <memory>

#include "audio/framework/FrameworkVariant.h"
#include "audio/multiband/MultibandEffect.h"
#include "outside/vst2/PluginEntry.h"

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    // The framework row of this deliverable, before any effect exists.
    audio::UseFrameworkVariant(audio::kTavrinFramework);
    auto effect = std::make_unique<audio::CMultibandEffect>(host);
    effect->initialise();
    return effect.release();
}
