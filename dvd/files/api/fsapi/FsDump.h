// Indentation of the layer's dumps and the texts of their flag lines (private to the layer).
#pragma once

#include <cstdint>

// The indent of a dump line: that many spaces, at most 263 (a negative indent gives none).
class FsDumpIndent {
public:
    explicit FsDumpIndent(int32_t indent) noexcept;
    const char* text() const noexcept { return spaces_; }

private:
    char spaces_[264];
};

inline const char* FsBoolText(bool value) noexcept {
    return value ? "true" : "false";
}
