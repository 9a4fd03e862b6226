// The path rules of the save dialog: the suggestion offered again for a path or a file name that
// is too long.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sarnel {

// Paths must be shorter than this.
inline constexpr size_t kLongestPath = 240;
inline constexpr int32_t kMessagePathTooLong = 11009;
inline constexpr int32_t kMessageNameTooLong = 11010;
inline constexpr int32_t kSaveTemplate = 201;
// The template's "Settings..." button and "Export Range:" list.
inline constexpr int32_t kSettingsButton = 1063;
inline constexpr int32_t kRangeList = 1065;
inline constexpr uint32_t kSaveDialogFlags = 0x8C8C66;

struct PathVerdict {
    int32_t message = 0;    // 0 accepted, else the message shown (11009 or 11010)
    std::string suggestion; // what the dialog offers next when refused
};

// The verdict on a chosen path. A path of 240 characters or more is cut to 239 (the first
// 238 - x characters, a dot and its own extension of x characters, or the first 239 without one)
// and, when the limit is given and its file name still has limit characters or more, cut as
// below without a second message. A file name (after the last backslash; none: accepted) of limit
// characters or more is cut limit - e characters after the backslash, e the job's extension
// length plus one (0 without one), keeping at least one character of the name.
PathVerdict CheckChosenPath(const std::string& path, const std::string& jobExtension,
                            std::optional<uint32_t> limit);

} // namespace sarnel
