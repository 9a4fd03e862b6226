// The context every property-change handler of a codec's settings tree is given.
#pragma once

#include "outside/encoder-framework/Properties.h"

namespace gildane {

// One reference to each member that is not null; the codec replaces the root when it rebuilds
// its settings tree from a settings file.
struct CodecContext {
    Tondrel::IVPropertyCollection* root;
    Tondrel::IVStringTable* strings;
    Tondrel::IVServicesManager* services;
};

} // namespace gildane
