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

// Where a bound given by name (an alias attribute) is read: the current value of the named key for
// the value being limited. False when there is none (the bound is then absent).
class NamedBounds {
public:
    virtual bool Integer(const char* key, int32_t* out) = 0;
    virtual bool Real(const char* key, double* out) = 0;

protected:
    ~NamedBounds() = default;
};

// The attribute set ("Min", "Max", "Modulo", ...) that the descriptor registered for the structure type
// gives the key, with a reference for the caller; null without a manager, descriptor or description.
ReadOnlyStructure* FindKeyLimits(int32_t structureType, const char* key);

// The same steps as the writes take, over a set found beforehand (null: no limits) and with named
// bounds read through named (null: such bounds are absent).
int32_t ApplyIntegerLimitSet(int32_t* value, ReadOnlyStructure* limits, NamedBounds* named);
int32_t ApplyRealLimitSet(double* value, ReadOnlyStructure* limits, NamedBounds* named);

} // namespace Lumaret::Implementation
