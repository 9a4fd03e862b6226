// Top-level windows of other processes, as far as FindWindowA needs them: while this process has a
// top-level window of a class, it holds a per-user lock file named after the class (in the private
// temporary folder), which another process's FindWindowA finds held (internal to the window stand-in).
#pragma once

#include <string>

namespace win32::detail {

// The handle FindWindowA answers for a window of another process: not a window of this one.
inline constexpr uint32_t kOtherProcessWindow = 0xFFFFFFF0u;

// One more (or one fewer) top-level window of the class (lower-case name) in this process; the lock
// is taken with the first and let go with the last, or at the end of the process, its file removed.
void HoldClassLock(const std::string& lowerClass);
void DropClassLock(const std::string& lowerClass);
// True when another process holds the class's lock.
bool ClassLockHeldElsewhere(const std::string& lowerClass);

} // namespace win32::detail
