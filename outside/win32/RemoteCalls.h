// Calls into another process of the user: here no thread can be started inside another process, so
// a process that wants to be called runs a listener, found by its process id, that runs each posted
// {routine, argument} through the handler the process gave and signals the end.
#pragma once

#include <cstdint>

namespace win32 {

// The identifier of this process.
uint32_t GetCurrentProcessId();

// Runs a posted call in the listening process: the routine word and argument as posted; its answer
// goes back to the caller. The handler decides what the routine word means in its own process.
using RemoteCallHandler = int32_t (*)(uint64_t routine, uint32_t argument);

// Starts this process's listener (one per process; a second start replaces the handler). False
// when its shared slot cannot be made. The slot's names follow the file mappings' rules.
bool StartRemoteCallListener(RemoteCallHandler handler);
// Stops and joins the listener; calls posted afterwards find no listener.
void StopRemoteCallListener();

// Posts {routine, argument} to the listener of process `processId` and waits up to timeoutMs for it
// to end: kWaitObject0 with the handler's answer in *result, kWaitTimeout when it has not ended in
// time (it may still run), kWaitFailed with kErrorInvalidParameter when the process is gone or has
// no listener.
uint32_t CallInProcess(uint32_t processId, uint64_t routine, uint32_t argument, uint32_t timeoutMs,
                       int32_t* result);

} // namespace win32
