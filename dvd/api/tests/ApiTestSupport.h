// What the C-interface tests share: text records made through the interface, and host paths as the
// engine's Windows paths on drive C: (the host's root).
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include "dvd/api/DravelAPI.h"

namespace apitest {

// A kind-0 record of `text` made by DR_NewString, freed with the holder.
struct Text {
    DR_String* record;
    explicit Text(const std::string& text) : record(DR_NewString(0, int32_t(text.size()))) {
        std::memcpy(record->data, text.data(), text.size());
    }
    ~Text() { DR_FreeString(record); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
};

inline std::string OnDriveC(const std::filesystem::path& host) {
    std::string path = "C:" + host.string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

} // namespace apitest
