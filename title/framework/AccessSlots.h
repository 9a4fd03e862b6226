// The slot table of the basic value accessors: each row names the keyed interface and the key-less
// twin (same interface name, same slot, the keyed form taking the key first), the operation, its
// argument, the value kind the operation asks for and how a write of that kind decides "changed".
// The key iterators' forwarding and the tests walk these rows.
#pragma once

#include <cstdint>

#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// How a write compares the new value with the stored one.
enum class ChangeRule : int32_t {
    kExact,           // equal values are unchanged
    kWithinTolerance, // reals within 1e-6 are unchanged
    kAlways,          // every write counts as a change
};

// X(interface, slot, operation, argument, requested kind, comparison rule)
#define LUMARET_BASIC_READ_SLOTS(X)                                                                          \
    X(BasicTypes, 0, GetBoolean, bool*, ValueType::kBoolean, ChangeRule::kExact)                             \
    X(BasicTypes, 1, GetInteger, int32_t*, ValueType::kInteger, ChangeRule::kExact)                          \
    X(BasicTypes, 2, GetReal, double*, ValueType::kReal, ChangeRule::kWithinTolerance)                       \
    X(BasicTypes, 3, GetIdentifier, Guid*, ValueType::kGuid, ChangeRule::kExact)                             \
    X(BasicTypes, 4, GetAlias, const char**, ValueType::kAlias, ChangeRule::kAlways)                         \
    X(BasicTypes, 5, GetOpaque, int32_t*, ValueType::kNone, ChangeRule::kAlways)

#define LUMARET_BASIC_WRITE_SLOTS(X)                                                                         \
    X(BasicTypes, 0, SetBoolean, bool, ValueType::kBoolean, ChangeRule::kExact)                              \
    X(BasicTypes, 1, SetInteger, int32_t, ValueType::kInteger, ChangeRule::kExact)                           \
    X(BasicTypes, 2, SetReal, double, ValueType::kReal, ChangeRule::kWithinTolerance)                        \
    X(BasicTypes, 3, SetIdentifier, Guid, ValueType::kGuid, ChangeRule::kExact)                              \
    X(BasicTypes, 4, SetAlias, const char*, ValueType::kAlias, ChangeRule::kAlways)                          \
    X(BasicTypes, 5, SetOpaque, int32_t, ValueType::kNone, ChangeRule::kAlways)

// The same rows as data.
struct AccessSlot {
    const char* interfaceName;
    int32_t slot;
    const char* operation;
    int32_t kind;
    ChangeRule rule;
};

#define LUMARET_SLOT_ROW(interface, slot, operation, argument, kind, rule)                                   \
    {#interface, slot, #operation, kind, rule},
inline constexpr AccessSlot kBasicReadSlots[] = {LUMARET_BASIC_READ_SLOTS(LUMARET_SLOT_ROW)};
inline constexpr AccessSlot kBasicWriteSlots[] = {LUMARET_BASIC_WRITE_SLOTS(LUMARET_SLOT_ROW)};
#undef LUMARET_SLOT_ROW

} // namespace Lumaret::Implementation
