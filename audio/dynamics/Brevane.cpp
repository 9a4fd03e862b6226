// The module entry of the dynamics effect: its framework row, then the effect, initialised before the
// host sees it.
#include <memory>

#include "audio/dynamics/DynamicsEffect.h"
#include "audio/framework/FrameworkVariant.h"
#include "outside/vst2/PluginEntry.h"

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    // The framework row of this deliverable, before any effect exists.
    audio::UseFrameworkVariant(audio::kBrevaneFramework);
    auto effect = std::make_unique<audio::CDynamicsEffect>(host);
    effect->initialise();
    return effect.release();
}
