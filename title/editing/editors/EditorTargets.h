// Targets that several property editors share: runs of characters of the text.
#pragma once

#include <cstdint>

namespace Lumaret::Implementation {

// A run of characters: the text object (its chain), the first character and the count (0: a caret).
struct CharacterSpan {
    uint32_t object = 0;
    int32_t first = 0;
    int32_t count = 0;
    bool operator==(const CharacterSpan&) const = default;
};

} // namespace Lumaret::Implementation
