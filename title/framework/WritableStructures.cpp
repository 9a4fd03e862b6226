// The keyed text setters' null-terminated forms.
#include "title/framework/WritableStructures.h"

#include <cstring>

namespace Lumaret::KeyAccess::Write {

int32_t String::Set(const char* key, const char* text) {
    if (text == nullptr) return Set(key, 0, static_cast<const char*>(nullptr));
    return Set(key, static_cast<int32_t>(std::strlen(text)) + 1, text);
}

int32_t WString::Set(const char* key, const char16_t* text) {
    if (text == nullptr) return Set(key, 0, static_cast<const char16_t*>(nullptr));
    int32_t length = 0;
    while (text[length] != u'\0') ++length;
    return Set(key, length + 1, text);
}

} // namespace Lumaret::KeyAccess::Write
