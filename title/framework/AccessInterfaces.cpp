// The text setters' null-terminated forms and the shared in-place arithmetic of key-less accessors.
#include "title/framework/AccessInterfaces.h"

#include <cstring>

namespace Lumaret {

namespace Access::Write {

int32_t String::Set(const char* text) {
    if (text == nullptr) return Set(0, static_cast<const char*>(nullptr));
    return Set(static_cast<int32_t>(std::strlen(text)) + 1, text);
}

int32_t WString::Set(const char16_t* text) {
    if (text == nullptr) return Set(0, static_cast<const char16_t*>(nullptr));
    int32_t length = 0;
    while (text[length] != u'\0') ++length;
    return Set(length + 1, text);
}

} // namespace Access::Write

namespace Implementation {

// Integer sums and products wrap around in 32 bits.
int32_t SimpleAccessorActions::AddInteger(int32_t value) {
    int32_t current = 0;
    const int32_t read = GetInteger(&current);
    if (read != Result::kOk) return read;
    return SetInteger(static_cast<int32_t>(static_cast<uint32_t>(current) + static_cast<uint32_t>(value)));
}

int32_t SimpleAccessorActions::AddReal(double value) {
    double current = 0.0;
    const int32_t read = GetReal(&current);
    if (read != Result::kOk) return read;
    return SetReal(current + value);
}

int32_t SimpleAccessorActions::MultiplyInteger(int32_t value) {
    int32_t current = 0;
    const int32_t read = GetInteger(&current);
    if (read != Result::kOk) return read;
    return SetInteger(static_cast<int32_t>(static_cast<uint32_t>(current) * static_cast<uint32_t>(value)));
}

int32_t SimpleAccessorActions::MultiplyReal(double value) {
    double current = 0.0;
    const int32_t read = GetReal(&current);
    if (read != Result::kOk) return read;
    return SetReal(current * value);
}

} // namespace Implementation

} // namespace Lumaret
