// The volume root of a Win32 path, as the file API and the File Manager cut it: a drive's "C:" or a
// UNC share's "\\server\share".
#pragma once

namespace elvast {

// The room a root buffer must have: paths are handled up to 259 characters and their terminator.
inline constexpr int kVolumeRootSize = 260;

// Writes the root of `path` (NUL-terminated) to `root` (at least kVolumeRootSize bytes). A path that
// begins with two backslashes gives the path cut before the backslash that follows its share name,
// or the whole path when no backslash follows the server or the share name; every other path gives
// its first two characters (fewer when it is shorter). Characters past the 259th are not read. A
// null path gives "". Never fails.
void VolumeRootOfPath(const char* path, char* root) noexcept;

} // namespace elvast
