// Stand-in for the title engine's operating-system utility library Morlane: mutexes, semaphores,
// events, waits, threads and named sets of swap files, reached directly or by ordinal through the
// module "MORLANE.dll".
#pragma once

#include <cstdint>
#include <string>

namespace morlane {

// An opaque handle; 0 is none. Handles are pointer-sized, drawn from a counter and never reused
// in a process, so a closed or made-up handle is refused instead of reaching freed memory.
using SysHandle = uintptr_t;

// A thread's function; its result is the thread's exit code.
using SysThreadFunction = uint32_t (*)(void* argument);

// Answers of SysWaitForObject.
inline constexpr int32_t kSysWaitSignalled = 0;
inline constexpr int32_t kSysWaitTimedOut = 0x102;
inline constexpr int32_t kSysWaitFailed = -1;
// The time-out of a wait without limit.
inline constexpr int32_t kSysNoTimeLimit = -1;

// Every call is thread-safe. A call given a handle of the wrong kind, closed or never handed out
// does nothing and answers 0 (a wait: kSysWaitFailed).
extern "C" {

// A new unnamed mutex that its owner may lock again while holding it (each lock needs its unlock);
// 0 when it cannot be made.
SysHandle SysCreateMutex();
// Returns when the calling thread owns the mutex; nonzero then.
int32_t SysLockMutex(SysHandle mutex);
// Takes the mutex only when that needs no waiting (it is free, or the caller owns it already: one
// level deeper); nonzero when the calling thread now owns it.
int32_t SysTryLockMutex(SysHandle mutex);
// Releases one level of the calling thread's ownership; 0 when it does not own the mutex.
int32_t SysUnlockMutex(SysHandle mutex);
int32_t SysDestroyMutex(SysHandle mutex);

// A new unnamed semaphore holding initial of at most maximum counts; name must be null. 0 when the
// maximum is below 1 or the initial count lies outside 0..maximum.
SysHandle SysCreateSemaphore(int32_t initial, int32_t maximum, const char* name);
// Raises the count by count (previous, may be null, receives the count before); 0, changing
// nothing, when the count would pass the maximum.
int32_t SysReleaseSemaphore(SysHandle semaphore, int32_t count, int32_t* previous);
int32_t SysDestroySemaphore(SysHandle semaphore);

// Waits up to timeoutMs (kSysNoTimeLimit: no limit; other negative values count as no limit too)
// for a semaphore count (taken), a set event (an auto-reset one clears), the end of a thread, or
// ownership of a mutex (to be unlocked as after SysLockMutex). kSysWaitSignalled, kSysWaitTimedOut,
// or kSysWaitFailed for a handle that names nothing to wait on.
int32_t SysWaitForObject(SysHandle object, int32_t timeoutMs);

// Waits as SysWaitForObject does, for whichever of the two objects is signalled first, and takes the
// signal of the one that ends the wait (the first when both are). *firstEnded (may be null) becomes
// nonzero when the first object ended the wait and 0 otherwise. kSysWaitFailed, setting nothing, when
// either handle names nothing to wait on.
int32_t SysWaitForEitherObject(SysHandle first, SysHandle second, uint8_t* firstEnded, int32_t timeoutMs);

// Raise or lower the caller's 32-bit count by one, atomically against each other and every other
// atomic access to it, and answer the new value (wrapping at the ends of the range); 0 for a null
// address.
int32_t SysIncrementCount(int32_t* count);
int32_t SysDecrementCount(int32_t* count);

// The order of two 16-byte identifiers, byte by byte as they lie in memory: below, equal to or above
// zero as a sorts before, with or after b. A total order; neither pointer may be null.
int32_t SysCompareGuid(const void* a, const void* b);

// The calling thread's identifier: fixed for the thread's life, different for every thread; never 0.
uint32_t SysGetCurrentThreadId();

// A new unnamed event, manual-reset when manualReset is nonzero, set when initiallySet is; name
// must be null. 0 when it cannot be made.
SysHandle SysCreateEvent(int32_t manualReset, int32_t initiallySet, const char* name);
// Sets the event; nonzero on success.
int32_t SysSetEvent(SysHandle event);
// Clears the event (a waiter after this waits for the next set); nonzero on success.
int32_t SysResetEvent(SysHandle event);
int32_t SysDestroyEvent(SysHandle event);

// A thread that will call function(argument) once: at once in mode 0, else after SysRunThread (nothing
// runs before). The stack is stackBytes (0: the default). A non-null name (zero-terminated; at most
// nameBytes bytes of it when nameBytes is above 0) names the thread for the kernel, cut to 15 bytes.
// 0 when the thread cannot be made.
SysHandle SysStartThread(SysThreadFunction function, void* argument, uint32_t stackBytes, int32_t mode,
                         const char* name, int32_t nameBytes);
// Stores the thread's priority step relative to normal (-1: one below); the scheduler is not asked,
// the value is only kept and answered back. Nonzero when the handle names a thread.
int32_t SysSetThreadPriority(SysHandle thread, int32_t step);
// The step last stored for the thread; 0 (normal) before any, and for a handle naming no thread.
int32_t SysGetThreadPriority(SysHandle thread);
// Blocks the calling thread for at least that many milliseconds while other threads run.
void SysSleep(uint32_t milliseconds);
// Lets a started thread run; nonzero when it was waiting to.
int32_t SysRunThread(SysHandle thread);
// Closes the handle; the thread runs on to its end, and one never run is released without running. A
// thread that has ended is joined first: it has left the process when the call returns. Nonzero when
// closed.
int32_t SysCloseThread(SysHandle thread);

// Swap file sets. A set is a private folder of this process, made by MLCreateSwapSet (mode 0700, below
// the folder of SetSwapFolderForTesting, else $TMPDIR or /tmp) and removed with every file in it by
// MLDestroySwapSet. File names are plain names within the set: one holding '/' or a NUL-only, "." or
// ".." name is refused. Files are made with mode 0600 and never through a link; "wb" makes a new file
// and fails for a name the set already holds.

// Makes a set and stores its handle in *handle (0 when it cannot be made); the name is kept for the
// callers' sake. Nonzero on success.
int32_t MLCreateSwapSet(SysHandle* handle, const char* name);
// Removes the set's folder with its files; files still open stay readable until closed. Nonzero when
// the handle named a set.
int32_t MLDestroySwapSet(SysHandle set);
// Opens the named file of the set: mode "rb" reads an existing file, "wb" makes a new one. A file
// handle, 0 when it cannot be opened (or for another mode).
SysHandle MLOpenSwapFile(SysHandle set, const char* name, const char* mode);
// Writes or reads count items of itemSize bytes; answers the number of whole items moved.
uint32_t MLWriteFile(const void* data, uint32_t itemSize, uint32_t count, SysHandle file);
uint32_t MLReadFile(void* buffer, uint32_t itemSize, uint32_t count, SysHandle file);
// Closes the file; 0 for another handle or when the system reports the close failed.
int32_t MLCloseFile(SysHandle file);
// Deletes the named file of the set; nonzero when it was deleted.
int32_t MLDeleteSwapFile(SysHandle set, const char* name);
// A value for MLGetSwapPrefixText: fixed for the process.
uint32_t MLGetSwapPrefix();
// Writes into the 65-byte buffer a text of at most 64 characters that begins every swap file name of
// this process; nonzero on success.
int32_t MLGetSwapPrefixText(uint32_t prefix, char* buffer);

} // extern "C"

// For tests: while set, SysCreateMutex makes nothing and answers 0. Process-wide.
void SetMutexCreationFailureForTesting(bool fail);
// For tests: the folder in which later sets are made (empty: $TMPDIR or /tmp).
void SetSwapFolderForTesting(const char* folder);
// For tests: faults of the swap files, process-wide, until cleared. failOpens makes every open
// answer 0; writeLimit >= 0 lets every later write move at most that many bytes in all (short
// writes), a negative limit writes everything.
void SetSwapFaultsForTesting(bool failOpens, int64_t writeLimit);
// For tests: the host folder of a set; empty for another handle.
std::string SwapSetFolderForTesting(SysHandle set);

// Enters the calls under their ordinals and names as the module "MORLANE.dll" of the kernel
// stand-in's module table. Answers true; idempotent.
bool Install();
void Uninstall();

} // namespace morlane
