// Heavy key accessors: the parts a table-built structure is assembled from. Each answers the keyed
// read and write sets for its own keys, lists those keys, and hands out the records of its trigger
// keys.
#pragma once

#include <cstdint>
#include <vector>

#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

// The action of a trigger key: an action called with the structure and the user data, and a query
// called with the user data that answers whether the trigger is enabled (nonzero).
struct TriggerRecord {
    void (*action)(Lumaret::Structure* structure, void* userData) = nullptr;
    void* userData = nullptr;
    uint8_t (*enabled)(void* userData) = nullptr;
};

class KeyListGettable {
public:
    virtual int32_t GetKeyCount() = 0;
    // Replaces the list with the accessor's key names in its own order (the names stay the
    // accessor's); 0.
    virtual int32_t GetKeyList(std::vector<const char*>* names) = 0;
    virtual ~KeyListGettable() = default;
};

class TriggerKeyAccessor {
public:
    // 0 and a copy of the trigger record; 100 for a key the accessor does not hold.
    virtual int32_t GetTrigger(const char* key, TriggerRecord* out) = 0;
    virtual ~TriggerKeyAccessor() = default;
};

class HeavyReadOnlyKeyAccessor : public virtual KeyAccess::Read::ReadOnlyAccessor,
                                 public virtual KeyListGettable {};

class HeavyKeyAccessor : public virtual TriggerKeyAccessor,
                         public virtual HeavyReadOnlyKeyAccessor,
                         public virtual KeyAccess::Accessor {};

} // namespace Lumaret::Implementation
