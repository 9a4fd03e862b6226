// Key tables: the rows that describe the keys of a plain record, each naming one field and its value
// type, from which the universal key accessors make keyed structures.
#pragma once

#include <cstdint>

#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// One key of a universal key table. place is the byte offset of the value in the record, or, for a
// structure made over the table, the value's address. What the value is, by type code: 0 a byte (any
// nonzero byte reads true); 10 an int32_t; 20 a double; 30 a Guid; 40 an array of parameter chars,
// 50 of parameter char16_t (the text zero-terminated within it); 60 a Structure*, 61 a
// ReadOnlyStructure*, 80 a List*, 81 a ReadOnlyList*, 82 a DynamicList*, 90 an Enumeration*, 91 a
// ReadOnlyEnumeration* (a null cell holds no value); 100 a TriggerRecord; 120 a const char* naming
// another key; -1 one opaque 32-bit word. The names and values are not copied: they outlive every
// structure made over the table.
struct KeyTableRow {
    const char* key;
    int32_t type;
    int32_t parameter;
    int32_t reserved;
    std::uintptr_t place;
    int32_t changedOffset; // byte offset of a one-byte changed mark in the record; -1: none
};

} // namespace Lumaret::Implementation
