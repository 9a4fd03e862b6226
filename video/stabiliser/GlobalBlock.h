// The effect's global block: host memory made at global set-up whose first bytes hold the module
// instance (the deliverable's handle, through which the panel bitmaps are loaded).
#pragma once

#include <cstdint>

#include "outside/jostrum/Effect.h"

namespace stabiliser {

inline constexpr uint64_t kGlobalBlockBytes = 28;

// The module instance in the input record's global block; null when there is no block, it is too
// small for a pointer, or it holds none.
void* ModuleInstanceOf(const jostrum::InputRecord& in);

} // namespace stabiliser
