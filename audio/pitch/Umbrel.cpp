// The module entry of the pitch shifter: its framework row, then the effect, initialised before the
// host sees it.
#include <memory>

#include "audio/framework/FrameworkVariant.h"
#include "audio/pitch/PitchShiftEffect.h"
#include "outside/vst2/PluginEntry.h"

namespace {

// The effect hooks; otherwise the plain framework.
constexpr audio::FrameworkVariant kUmbrelFramework{.effectHooks = true};

} // namespace

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    audio::UseFrameworkVariant(kUmbrelFramework);
    auto effect = std::make_unique<audio::CPitchShiftEffect>(host);
    effect->initialise();
    return effect.release();
}
