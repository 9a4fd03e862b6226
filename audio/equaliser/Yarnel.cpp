// The module entry of the equaliser: its framework row, then the effect, initialised before the host
// sees it.
#include <memory>

#include "audio/equaliser/EqualiserEffect.h"
#include "audio/framework/FrameworkVariant.h"
#include "outside/vst2/PluginEntry.h"

namespace {

// The effect hooks, the range map's range constructor and double-precision channel buffers;
// otherwise the plain framework.
constexpr audio::FrameworkVariant kYarnelFramework{
    .effectHooks = true, .rangeConstructor = true, .doubleChannelBuffers = true};

} // namespace

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    audio::UseFrameworkVariant(kYarnelFramework);
    auto effect = std::make_unique<audio::CEqualizerEffect>(host);
    effect->initialise();
    return effect.release();
}
