// A codec's settings tree read and written as the framework's numbered properties: the property of
// a key answers in the data types of Presets.h, so the exporters ask a codec's own settings what
// they would ask a preset.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Properties.h"

namespace Tondrel {

// The property of the key as a numbered property: with value null stores its data type and size;
// with value, *size must be at least that (else kVErrOutOfRange and the size needed). A list
// answers kDataEnum with its selected item's value, an enumerated integer kDataUInt32 with its
// selected value, an integer kDataUInt32 (kDataInt32 when signed), a real kDataFloat or kDataDouble
// by its own type, a boolean kDataBool (one byte). kVErrNotFound with *size 0 for a key the tree
// lacks, a group, or a list whose selection has no value.
VResult GetCodecSetting(IVPropertyCollection& settings, uint32_t key, uint32_t* type, void* value,
                        uint32_t* size);

// Changes the property of the key through its own setter, so the codec's rules and the framework's
// listener see the change as a user's: size bytes of the data type GetCodecSetting answers (a list
// and an enumerated integer select the given value, a real takes a 32-bit float for kDataFloat or
// a double for kDataDouble). kVErrNotFound for a missing key or a group, kVErrOutOfRange for
// another size; the property's own refusal as it answers it.
VResult SetCodecSetting(IVPropertyCollection& settings, uint32_t key, const void* value, uint32_t size);

} // namespace Tondrel
