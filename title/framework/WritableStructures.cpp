// The keyed text setters' null-terminated forms.
#include "title/framework/WritableStructures.h"

#include <cstring>

namespace Lumaret::KeyAccess::Write {

// The length handed on counts the terminator, so "abc" goes on as 4 and an empty text as 1; only a
// null text goes on as 0, which keeps the two apart for the other overload.
int32_t String::Set(const char* key, const char* text) {
    if (text == nullptr) return Set(key, 0, static_cast<const char*>(nullptr));
    return Set(key, static_cast<int32_t>(std::strlen(text)) + 1, text);
}

int32_t WString::Set(const char* key, const char16_t* text) {
    if (text == nullptr) return Set(key, 0, static_cast<const char16_t*>(nullptr));
    // Counts 16-bit units, not characters: one surrogate pair adds 2, and a text of two plain
    // letters is passed on with length 3.
    int32_t length = 0;
    while (text[length] != u'\0') ++length;
    return Set(key, length + 1, text);
}

} // namespace Lumaret::KeyAccess::Write

namespace Lumaret::Implementation {

int32_t SimpleKeyAccessorActions::AddInteger(const char* key, int32_t value) {
    int32_t current = 0;
    if (const int32_t read = GetInteger(key, &current); read != Result::kOk) return read;
    // The sum is formed unsigned because signed overflow is undefined: 2147483647 plus 1 is
    // written as -2147483648.
    return SetInteger(key,
                      static_cast<int32_t>(static_cast<uint32_t>(current) + static_cast<uint32_t>(value)));
}

int32_t SimpleKeyAccessorActions::AddReal(const char* key, double value) {
    double current = 0.0;
    if (const int32_t read = GetReal(key, &current); read != Result::kOk) return read;
    return SetReal(key, current + value);
}

int32_t SimpleKeyAccessorActions::MultiplyInteger(const char* key, int32_t value) {
    int32_t current = 0;
    if (const int32_t read = GetInteger(key, &current); read != Result::kOk) return read;
    // The low 32 bits of a product are the same signed or unsigned, so -2 times 3 still gives -6,
    // while 65536 times 65536 gives 0.
    return SetInteger(key,
                      static_cast<int32_t>(static_cast<uint32_t>(current) * static_cast<uint32_t>(value)));
}

int32_t SimpleKeyAccessorActions::MultiplyReal(const char* key, double value) {
    double current = 0.0;
    if (const int32_t read = GetReal(key, &current); read != Result::kOk) return read;
    return SetReal(key, current * value);
}

} // namespace Lumaret::Implementation
