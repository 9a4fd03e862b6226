// The settings tree of a codec: its groups and value properties for one format and television
// standard, built from the settings record, and the property-change registrations of its keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/encoder-framework/DependencyRegistry.h"
#include "outside/encoder-framework/Services.h"

namespace vivezudadev {
class SettingsRecord;
}

namespace gildane {

class CPropertyCollection;

// What the tree shows besides the record: the codec's passes, PAL flag and stored performance.
struct TreeSource {
    const vivezudadev::SettingsRecord* record = nullptr;
    uint32_t passes = 1;
    uint32_t pal = 0;
    uint32_t online = 0;
    uint32_t level = 16;
};

// Adds to an empty root, in order, the groups and then the value properties of the record's video
// type, with labels and help from strings (a text the table lacks, or every text without a
// table, is empty). The root keeps every
// property in one flat list; parents are only keys. kVErrNoMemory when a property cannot be made
// (the properties added so far stay in the root); kVErrNullPointer for a null root or record.
Tondrel::VResult BuildSettingsTree(CPropertyCollection* root, Tondrel::IVStringTable* strings,
                                   const TreeSource& source, Tondrel::IVUnknown* owner);

// The Quality shown: level − 2 when online, level + 19 when offline, times 0.1.
double QualityShown(uint32_t online, uint32_t level);

// Keys whose changes have a handler, in the order they are registered.
inline constexpr uint32_t kHandlerKeys[] = {406, 32, 3, 31, 411, 315, 316, 325, 5, 9, 11, 10, 409, 416, 317};
inline constexpr size_t kHandlerCount = sizeof(kHandlerKeys) / sizeof(kHandlerKeys[0]);

// Removes every registration in handles from registry, empties the list, then registers
// handlers[i] for kHandlerKeys[i] with context, appending each handle. Answers the last
// registration's status; kVErrNullPointer for a null registry or handler table.
Tondrel::VResult RegisterChangeHandlers(Tondrel::IVDependencyRegistry* registry,
                                        const Tondrel::PropertyChangeHandler* handlers, void* context,
                                        std::vector<uint32_t>* handles);

} // namespace gildane
