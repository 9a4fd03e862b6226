// The frame's memory interface over the library heap: allocation under the soft and hard usage limits
// (purge requests above the soft one, refusal above the hard one), named failure reports, handle
// utilities, and the allocation operators of tracked objects. Main thread only.
#pragma once

#include "foundation/frame/Export.h"

#include <cstddef>

// Asked to free memory: requested bytes, the excess over the soft limit, whether the emulation's
// grow zone asks; sets *freed when it released something. Returns an error number (non-zero stops).
typedef int32_t (*U_PurgeRequestCallback)(void* reference, uint64_t requested, uint64_t excess,
                                          Boolean fromGrowZone, Boolean* freed);
typedef int32_t (*U_GrowZoneProcedure)(int32_t bytesNeeded);

// Allocation family: a named request (name not null) that fails is reported with code. Sizes above
// 0x7FFFFFFF are refused.
ELVAST_C Handle U_AllocateHandle(int32_t code, const char* name, uint64_t size);
ELVAST_C Handle U_AllocateHandleClear(int32_t code, const char* name, uint64_t size);
ELVAST_C Handle U_AllocateHandleQuiet(uint64_t size);
ELVAST_C Handle U_AllocateHandleClearQuiet(uint64_t size);
ELVAST_C Ptr U_AllocatePtr(int32_t code, const char* name, uint64_t size);
ELVAST_C Ptr U_AllocatePtrClear(int32_t code, const char* name, uint64_t size);
ELVAST_C Ptr U_AllocatePtrQuiet(uint64_t size);
ELVAST_C Ptr U_AllocatePtrClearQuiet(uint64_t size);
// From the emulation's own memory.
ELVAST_C Handle U_AllocatePlatformHandle(int32_t code, const char* name, uint64_t size);

ELVAST_C int32_t U_FreePtr(Ptr ptr);
ELVAST_C int32_t U_GetPtrSize(Ptr ptr, uint64_t* size);
ELVAST_C int32_t U_FreeHandle(Handle handle);
ELVAST_C int32_t U_GetHandleSize(Handle handle, uint64_t* size);
// 0 for a null, empty or library handle; else an assertion report and 1.
ELVAST_C int32_t U_CheckHandleFromHeap(Handle handle);
ELVAST_C int32_t U_AccountAllocation(int32_t amount);

ELVAST_C int32_t U_ResizeHandle(int32_t code, uint64_t size, const char* name, Handle* handle);
ELVAST_C int32_t U_ResizePtr(int32_t code, uint64_t size, const char* name, Ptr* ptr);
ELVAST_C int32_t U_ReallocateHandle(uint64_t size, const char* name, Handle handle);
ELVAST_C int32_t U_EmptyHandle(Handle handle);

ELVAST_C int32_t U_SwapHandleData(Handle a, Handle b);
ELVAST_C int32_t U_DuplicateHandle(Handle handle, const char* name, Handle* copy);
ELVAST_C int32_t U_DuplicateHandleFromPlatform(Handle platformHandle, const char* name, Handle* copy);
ELVAST_C int32_t U_DuplicateHandleToPlatform(Handle handle, const char* name, Handle* copy);
// Copies the resource into a library handle stored in *slot and disposes of the resource; nothing
// when *slot is null on entry.
ELVAST_C int32_t U_DetachResource(Handle resource, const char* name, Handle* slot);

ELVAST_C int32_t U_SetMemUsageLimits(uint64_t soft, uint64_t hard);
ELVAST_C int32_t U_GetMemUsageLimits(uint64_t* soft, uint64_t* hard);
// Kinds: 0 installed, 1 used, 2 and 3 room under the soft limit, 4 and 5 room under the hard one.
ELVAST_C int32_t U_GetMemoryStat(int32_t kind, uint64_t* value);
ELVAST_C int32_t U_GetNonVMProcessLimit(uint64_t* value);
ELVAST_C int32_t U_IsRealVMSystem(Boolean* flag);
ELVAST_C int32_t U_SetPurgeRequestCallback(U_PurgeRequestCallback callback, void* reference);
ELVAST_C int32_t U_GetPurgeRequestCallback(U_PurgeRequestCallback* callback, void** reference);
ELVAST_C int32_t U_SetGrowZonePointer(U_GrowZoneProcedure procedure);
ELVAST_C int32_t U_SetMaxHeapCompactionTime(double seconds);
ELVAST_C int32_t U_PurgeHandlesAndCompact();
ELVAST_C int32_t U_DisableProactivePrePurging();
ELVAST_C int32_t U_EnableProactivePrePurging();
ELVAST_C int32_t U_CheckRAMPurgeLimit(Boolean* reached);

// A base whose objects live in the library heap; failures throw std::bad_alloc ("bad allocation").
class ELVAST_EXPORT U_MemTrackedObject {
public:
    static void* operator new(std::size_t size, int32_t code, const char* name);
    static void* operator new[](std::size_t size, int32_t code, const char* name);
    static void* operator new(std::size_t size);
    static void* operator new[](std::size_t size);
    static void operator delete(void* ptr);
    static void operator delete(void* ptr, int32_t code, const char* name);
    static void operator delete[](void* ptr);
    static void operator delete[](void* ptr, int32_t code, const char* name);
    static void* TrackedNew(std::size_t size, bool clear);
    static void TrackedDelete(void* ptr);
};
