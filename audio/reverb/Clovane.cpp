// The module entry of the reverb: its framework row, then the effect, initialised before the host
// sees it.
#include <memory>

#include "audio/framework/FrameworkVariant.h"
#include "audio/reverb/ReverbEffect.h"
#include "outside/vst2/PluginEntry.h"

namespace {

// The effect hooks and the earlier plug-in library with its fixed tooltip colours and no click note.
constexpr audio::FrameworkVariant kClovaneFramework{.effectHooks = true, .earlyLibrary = true};

} // namespace

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    audio::UseFrameworkVariant(kClovaneFramework);
    auto effect = std::make_unique<audio::CReverbEffect>(host);
    effect->initialise();
    return effect.release();
}
