// Semaphores of the Windows kernel stand-in that every process of the user opening the same name
// shares: a count and a maximum in a named file mapping (FileMapping.h), so that the name lives
// exactly as long as some process holds a handle of it.
#pragma once

#include "outside/win32/files/Kernel.h"

#include <cstdint>

namespace win32 {

// Makes a semaphore of initialCount (0 to maximumCount, maximumCount at least 1), or opens the one
// of that name, answering its handle with the last error kErrorAlreadyExists (its count and maximum
// are then the existing one's). A null or empty name makes one of this process alone. Names follow
// the file mappings' rules (per user, the test namespace of CORVANE_WIN32_NAMESPACE, mode 0600) in a
// space of their own. WaitForSingleObject takes one count, waiting up to its time-out; a process
// that dies while waiting or releasing leaves the count consistent. Null with
// kErrorInvalidParameter for counts out of range, kErrorAccessDenied when the shared object cannot
// be had. securityAttributes is not read.
Handle CreateSemaphoreA(const void* securityAttributes, int32_t initialCount, int32_t maximumCount,
                        const char* name);

// Opens the semaphore of that name; null with kErrorFileNotFound when none is open. access and
// inherit are not read.
Handle OpenSemaphoreA(uint32_t access, bool inherit, const char* name);
inline constexpr uint32_t kSemaphoreAllAccess = 0x1F0003;

// Adds releaseCount (at least 1) and, when given, writes the count before it to *previousCount.
// False, nothing changed, with kErrorTooManyPosts when the maximum would be passed,
// kErrorInvalidParameter for a count below 1, kErrorInvalidHandle for a handle that is no
// semaphore of this file.
bool ReleaseSemaphore(Handle semaphore, int32_t releaseCount, int32_t* previousCount);

} // namespace win32
