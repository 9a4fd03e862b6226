// The module entry of the dynamics effect: its framework row, then the effect, initialised before the
// host sees it.
#include <memory>

#include "audio/dynamics/DynamicsEffect.h"
#include "audio/framework/FrameworkVariant.h"
#include "outside/vst2/PluginEntry.h"

namespace {

// The effect hooks and the range map's range constructor; otherwise the plain framework.
constexpr audio::FrameworkVariant kBrevaneFramework{.effectHooks = true, .rangeConstructor = true};

} // namespace

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    audio::UseFrameworkVariant(kBrevaneFramework);
    auto effect = std::make_unique<audio::CDynamicsEffect>(host);
    effect->initialise();
    return effect.release();
}
