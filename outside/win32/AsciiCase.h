// ASCII case folding for the names the stand-in compares as Windows does (registry keys and values,
// profile sections and keys): letters A-Z fold, every other byte compares as it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace win32::detail {

inline char FoldAsciiCase(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

inline bool EqualAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    }
    return true;
}

} // namespace win32::detail
