// Kernel object handles of the Windows file stand-in: closing, events and stoppable threads.
#pragma once

#include <cstdint>
#include <memory>

namespace win32 {

class Waitable;

// An opaque handle of a kernel object (file, volume, event, thread). Handles are numbers drawn
// from a table and never reused within a process, so a stale or made-up handle is refused with
// kErrorInvalidHandle instead of reaching freed memory.
struct KernelHandle;
using Handle = KernelHandle*;

// The value CreateFile answers on failure; also refused by every call.
inline const Handle kInvalidHandleValue = reinterpret_cast<Handle>(~uintptr_t{0});

// Closes a file, volume, event or thread handle. False with kErrorInvalidHandle for null, the
// invalid value, a closed handle, or a search handle (those close with FindClose). Closing a
// thread handle leaves the thread running, as with the OS.
bool CloseHandle(Handle handle);

// An unnamed event. A manual-reset event stays set until ResetEvent; an auto-reset one lets one
// waiter through and clears itself. Null with kErrorNotEnoughMemory when it cannot be made.
Handle CreateEvent(bool manualReset, bool initiallySet);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

// A named event, process-wide: a name already in use gives a new handle of that event (its reset
// kind and state unchanged) with the last error kErrorAlreadyExists; a null or empty name makes an
// unnamed one. The name lives while a handle of the event is open.
Handle CreateEventA(const void* securityAttributes, bool manualReset, bool initiallySet, const char* name);
// A new handle of the event of that name; null with kErrorFileNotFound when none is open.
// access and inherit are not read.
Handle OpenEventA(uint32_t access, bool inherit, const char* name);
inline constexpr uint32_t kEventAllAccess = 0x1F0003;

// Waits up to timeoutMs (kInfinite: no limit) for an event to be set, a thread of BeginThreadEx
// or a process of CreateProcessA to end, or a named semaphore (Semaphores.h) to be taken;
// kWaitObject0 or kWaitTimeout (Threads.h). kWaitFailed with
// kErrorInvalidHandle for any other handle. A wait made on a thread whose stop was requested
// (TerminateThread) returns kWaitFailed with kErrorOperationAborted at once.
uint32_t WaitForSingleObject(Handle handle, uint32_t timeoutMs);

// Waits up to timeoutMs (kInfinite: no limit) until any of count events or threads of BeginThreadEx
// is signalled, and takes the signal of the one that ends the wait (the lowest index when several
// are): kWaitObject0 + its index, or kWaitTimeout. kWaitFailed with kErrorInvalidParameter for a
// count of 0 or above kMaximumWaitObjects, null handles, or waitAll (waiting for all at once is not
// provided); with kErrorInvalidHandle when a handle is neither an event nor such a thread. As with
// WaitForEither, a stop request of the calling thread does not cut the wait short.
inline constexpr uint32_t kMaximumWaitObjects = 64;
uint32_t WaitForMultipleObjects(uint32_t count, const Handle* handles, bool waitAll, uint32_t timeoutMs);

// The event, or the end of the thread of BeginThreadEx, that a handle names, for WaitForEither
// (Waitable.h); it lives while the answer is held, even when the handle is closed meanwhile. Null for
// any other handle.
std::shared_ptr<Waitable> WaitableOf(Handle handle);

// The C run time's thread start: runs start(argument) on a new thread at once, at normal
// priority. Answers the thread's handle and stores its id (may be null); null and the last error
// kErrorNotEnoughMemory when the thread cannot be started.
Handle BeginThreadEx(uint32_t (*start)(void* argument), void* argument, uint32_t* threadId);

// The exit code of a thread of BeginThreadEx: its start routine's result once it has ended
// (kExitCodeException when an exception ended it), kStillActive while it runs. False with
// kErrorInvalidHandle for any other handle or a null code cell.
inline constexpr uint32_t kStillActive = 259;
bool GetExitCodeThread(Handle thread, uint32_t* exitCode);

// While true, BeginThreadEx starts nothing and fails as when threads are exhausted (null, last
// error kErrorNotEnoughMemory); process-wide, for tests of the code paths that handle it.
void SetThreadStartFailureForTesting(bool fail) noexcept;

// Stands in for forced termination, which POSIX cannot do safely: requests the thread's stop,
// wakes its event waits (they fail with kErrorOperationAborted) and waits for it to end, then
// records exitCode as its exit code. The thread must leave its start routine once a wait fails
// or IsThreadStopRequested answers true. Called on the thread itself it only requests the stop.
// False with kErrorInvalidHandle for a handle that is not a thread of BeginThreadEx.
bool TerminateThread(Handle thread, uint32_t exitCode);

// True on a thread of BeginThreadEx whose stop was requested.
bool IsThreadStopRequested();

} // namespace win32
