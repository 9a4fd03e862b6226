// Text records of the engine's C interface as the benchmarks that call it make them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "dvd/api/DravelAPI.h"

// A kind-0 record of the text, freed with DR_FreeString.
inline DR_String* ApiText(const std::string& text) {
    DR_String* record = DR_NewString(0, int32_t(text.size()));
    std::memcpy(record->data, text.data(), text.size());
    return record;
}

// A host path as the engine's path on drive C: (the host's root), in a kind-0 record.
inline DR_String* ApiEnginePath(const std::string& host) {
    std::string path = "C:" + host;
    for (char& c : path)
        if (c == '/') c = '\\';
    return ApiText(path);
}

// The engine's last error as "code: text", for a benchmark's error report.
inline std::string ApiLastErrorText() {
    DR_String* text = DR_NewString(0, 4096);
    const int32_t code = DR_GetLastErrorMessage(text);
    std::string said = std::to_string(code) + ": " + static_cast<const char*>(text->data);
    DR_FreeString(text);
    return said;
}
