// The "Default" readers: a structure that stands for one value is read through its key "Default",
// or, when "Default" is an alias, through the key it names.
#pragma once

#include <cstdint>

#include "title/framework/Structures.h"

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

} // namespace Lumaret::Implementation::DescriptorDefault
