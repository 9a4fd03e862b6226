// The module entry of the multiband compressor: its framework row, then the effect, initialised before
// the host sees it.
#include <memory>

#include "audio/framework/FrameworkVariant.h"
#include "audio/multiband/MultibandEffect.h"
#include "outside/vst2/PluginEntry.h"

namespace {

// Host-visible names of its own, the eight-number skin record, font -11, the tooltip redraw, the
// effect hooks and the range map's range constructor.
constexpr audio::FrameworkVariant kTavrinFramework{.effectHooks = true,
                                                   .localizedNames = true,
                                                   .fontCodeMinus11 = true,
                                                   .eightNumberSkinRecord = true,
                                                   .tooltipRedrawOnUpdate = true,
                                                   .rangeConstructor = true};

} // namespace

vst2::AudioEffect* vst2::createEffectInstance(vst2::HostCallback host) {
    audio::UseFrameworkVariant(kTavrinFramework);
    auto effect = std::make_unique<audio::CMultibandEffect>(host);
    effect->initialise();
    return effect.release();
}
