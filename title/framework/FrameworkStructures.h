// The start-up registration of the framework's structure descriptors and value enumerations.
#pragma once

#include <cstdint>

#include "title/framework/StructureDescriptor.h"

namespace Lumaret::Implementation {

// Builds a descriptor (BuildDescriptor) and registers it under the identifier with the framework's
// structure manager. True whatever the manager answers.
bool RegisterDescriptor(const KeyRecord* first, const KeyRecord* end, const KeyTableRow* descriptionsFirst,
                        const KeyTableRow* descriptionsEnd, int32_t identifier);
// Registers an enumeration over the element structures with the framework's enumeration manager. True.
bool RegisterElementList(ReadOnlyStructure* const* first, ReadOnlyStructure* const* end, int32_t identifier);

// Registers every framework structure type and enumeration once per process: true the first time,
// false on every later call. The environment's start-up calls it under its write lock; the run-once
// mark is not otherwise guarded.
bool RegisterFrameworkStructures();

} // namespace Lumaret::Implementation
