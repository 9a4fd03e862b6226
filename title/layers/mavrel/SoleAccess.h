// A single-layer access to a Hesker layer, ended when it goes out of scope (also after a refused
// begin, as the access contract asks).
#pragma once

#include "title/layers/hesker/Hesker.h"

namespace mavrel {

struct SoleAccess {
    CompositLayerAccess record;
    bool granted;
    explicit SoleAccess(CompositLayer* layer) : granted(BeginLayerAccess(&record, layer, nullptr) != 0) {}
    ~SoleAccess() { EndLayerAccess(&record); }
    SoleAccess(const SoleAccess&) = delete;
    SoleAccess& operator=(const SoleAccess&) = delete;
};

} // namespace mavrel
