// Value limits: an integer or real written into a keyed record is kept within the bounds that the
// structure type's descriptor gives for that key: clamped into [Min, Max], or, when the descriptor
// carries "Modulo", wrapped into [Min, Max).
#pragma once

#include <cstdint>

#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// The key's descriptor is found through the structure's type identifier (structure); a bound whose
// attribute is an alias (type 120) is the current value of the key it names, read through reads (the
// structure being written). Returns 0, or -1 with the value unchanged when both bounds are present and
// Max < Min. Without a descriptor, or without a bound that can be read, the value stays as it is.
int32_t ApplyIntegerLimits(int32_t* value, const char* key, ManagedStructure& structure,
                           KeyAccess::Read::ReadOnlyAccessor& reads);
int32_t ApplyRealLimits(double* value, const char* key, ManagedStructure& structure,
                        KeyAccess::Read::ReadOnlyAccessor& reads);

} // namespace Lumaret::Implementation
