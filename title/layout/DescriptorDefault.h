// The "Default" readers: a structure that stands for one value is read through its key "Default",
// or, when "Default" is an alias, through the key it names.
#pragma once

#include <cstdint>

#include "title/framework/Structures.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation::DescriptorDefault {

// Each takes the address of a structure pointer (the caller keeps its reference). When "Default" has
// type alias and names a key, that key is read; an alias that answers 100 gives 130. A "Default" read
// without alias that answers 100 gives 130; any other answer is the getter's.
int32_t GetBoolean(ReadOnlyStructure** structure, bool* out);
int32_t GetInteger(ReadOnlyStructure** structure, int32_t* out);
int32_t GetReal(ReadOnlyStructure** structure, double* out);
int32_t GetName(ReadOnlyStructure** structure, const char** out);
int32_t GetString(ReadOnlyStructure** structure, StringBuffer* record);
int32_t GetWString(ReadOnlyStructure** structure, WStringBuffer* record);

// The writers: the value goes to "Default", or, when "Default" is an alias whose name reads, to the
// key it names, through the structure's keyed write of the value's kind. 2 when that write answered
// 0, else 0 (also for a null structure or value). A text is written in its terminated form.
// The key a writer writes: "Default", or the name its alias gives.
const char* WrittenKey(Lumaret::Structure& structure);
int32_t SetBoolean(Lumaret::Structure** structure, const bool* value);
int32_t SetInteger(Lumaret::Structure** structure, const int32_t* value);
int32_t SetReal(Lumaret::Structure** structure, const double* value);
int32_t SetGuid(Lumaret::Structure** structure, const Guid* value);
int32_t SetName(Lumaret::Structure** structure, const char* const* value);
// The 32-bit flag value (the structure's slot-5 write, its opaque word).
int32_t SetFlag(Lumaret::Structure** structure, const int32_t* value);
int32_t SetString(Lumaret::Structure** structure, const char* const* value);
int32_t SetWString(Lumaret::Structure** structure, const char16_t* const* value);
int32_t SetList(Lumaret::Structure** structure, ReadOnlyList* const* value);
int32_t SetEnumeration(Lumaret::Structure** structure, ReadOnlyEnumeration* const* value);

} // namespace Lumaret::Implementation::DescriptorDefault
