// Test helper: C-interface text records over test strings.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/api/DravelAPI.h"

namespace drstringtext {

// A narrow (kind 0) text record over `text`, which must outlive it.
inline DR_String Narrow(const std::string& text) {
    DR_String record{};
    record.data = const_cast<char*>(text.c_str());
    record.length = uint32_t(text.size());
    record.kind = 0;
    return record;
}

} // namespace drstringtext
