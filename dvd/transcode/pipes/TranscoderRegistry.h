// The engine's process-wide transcoder registry: created and loaded at engine start, queried and
// selected by index, destroyed at engine stop. Every operation answers 0 or an engine error code
// (-101 for an unexpected exception) instead of throwing.
#pragma once

#include <cstdint>
#include <string>

class EncoderPlugin;

// Creates the registry (replacing an older one), loads the plug-in folder and makes current the
// first plug-in whose unit 1 is available; -104 when there is none.
[[nodiscard]] int32_t CreateTranscoderRegistry();
// Closes and deletes every plug-in and the registry; 0 also when there is none.
[[nodiscard]] int32_t DestroyTranscoderRegistry();
// Number of loaded plug-ins; 1 ('KVer') without a registry.
[[nodiscard]] int32_t GetTranscoderCount(int32_t* count);
// The name of the plug-in at the index ('GNAM'); -108 for an index not below the count.
[[nodiscard]] int32_t GetTranscoderName(int32_t index, std::string* name);
// Makes the plug-in at the index current; -108 for an index not below the count.
[[nodiscard]] int32_t SelectTranscoder(int32_t index);
// The current plug-in, or null without a registry.
EncoderPlugin* GetCurrentTranscoder();
// The index-th of the plug-ins that accept request code 1, in load order. Raises KV_X ('DVer', -108)
// when the index is negative or not below their number, ('KVer', 1) without a registry.
EncoderPlugin* FindTranscoder(int32_t index);

// Tests the video transcode step applies to encoder parameter values.
constexpr bool IsNotOne(int32_t v) noexcept {
    return v != 1;
}
constexpr bool IsTwo(int32_t v) noexcept {
    return v == 2;
}
constexpr bool IsNonZero(int32_t v) noexcept {
    return v != 0;
}
