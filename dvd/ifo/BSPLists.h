// Growing a record's list of entries the way the builders fill tables.
#pragma once

#include <cstddef>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"

// Resizes the list to n entries; every entry (kept or new) is bound in its own zeroed storage with the
// parent and cleared, so the list holds n entries at their cleared values.
template <class Record> void BSPResizeCleared(std::vector<Record>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (Record& entry : list) {
        entry.Bind(nullptr, parent);
        entry.Clear();
    }
}
