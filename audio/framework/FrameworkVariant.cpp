// The framework row in use.
#include "audio/framework/FrameworkVariant.h"

#include <atomic>

namespace audio {

namespace {

// Read by the editor and the effects on any host thread; written by the entry before any effect exists.
std::atomic<const FrameworkVariant*> variantInUse{&kPlainFramework};

} // namespace

const FrameworkVariant& CurrentFrameworkVariant() {
    return *variantInUse.load();
}

void UseFrameworkVariant(const FrameworkVariant& variant) {
    variantInUse.store(&variant);
}

} // namespace audio
