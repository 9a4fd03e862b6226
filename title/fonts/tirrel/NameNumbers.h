// The name-number table: one per loaded library, shared by every catalog and never emptied, giving each
// UTF-16 name a positive number in registration order (1 first). Font keys are these numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace tirrel {

// The number of the name, registering it with the next number when it is new. Not locked: one thread
// at a time calls into the font engine.
uint32_t NameNumber(std::u16string_view name);
// The number of the name without registering it; 0 when it is not registered.
uint32_t FindNameNumber(std::u16string_view name);

} // namespace tirrel
