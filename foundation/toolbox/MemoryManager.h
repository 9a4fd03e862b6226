// The Toolbox Memory Manager over one heap of the frame (foundation/frame/Heaps.h): handles, pointers,
// the last memory error, the grow-zone procedure with its retry loop, a running usage estimate, the
// purge limit and maximum (the frame's soft and hard limits: one store), and the budget the profile
// settings give. Main thread only (the grow-zone procedure is never re-entered).
#pragma once

#include "foundation/toolbox/Types.h"

typedef int32_t (*GrowZoneProcPtr)(Size bytesNeeded); // non-zero: it freed something

// Allocation tries the heap, then asks the grow-zone procedure (at most 5 times) and tries again: at
// most 7 tries. Failure gives null and MemError -108. A negative size fails at once with -108, and so
// does every allocation before EMUL_InitializeMemorySubsystem and after EMUL_ShutdownMemory (there is
// no heap then).
ELVAST_C Handle NewHandle(Size size);
ELVAST_C Handle NewHandleClear(Size size);
ELVAST_C Handle NewHandleSys(Size size);
ELVAST_C Handle NewEmptyHandle();
ELVAST_C void DisposeHandle(Handle handle);
ELVAST_C Size GetHandleSize(Handle handle); // 0 for null
// Blocks do not move: the contents stay, a grown block keeps the old bytes first. -108 on failure
// (the handle then keeps its old block).
ELVAST_C void SetHandleSize(Handle handle, Size size);
ELVAST_C void ReallocateHandle(Handle handle, Size size);
ELVAST_C void EmptyHandle(Handle handle); // null: -109
ELVAST_C void HLock(Handle handle);       // null: -111; blocks never move
ELVAST_C void HUnlock(Handle handle);
ELVAST_C Ptr NewPtr(Size size);
ELVAST_C Ptr NewPtrClear(Size size);
ELVAST_C Ptr NewPtrSys(Size size); // always null
ELVAST_C void DisposePtr(Ptr ptr); // null: -111
ELVAST_C Size GetPtrSize(Ptr ptr);
// Replaces *handle by a new copy of its bytes (the original stays); -108 when it cannot be made.
ELVAST_C OSErr HandToHand(Handle* handle);
ELVAST_C OSErr PtrToHand(const void* source, Handle* destination, Size size);
// Overlapping ranges are copied as if through a buffer; a negative count copies nothing.
ELVAST_C void BlockMove(const void* source, void* destination, Size count);
ELVAST_C OSErr MemError();
// Room under the purge limit: the limit minus the usage estimate, 0 above it.
ELVAST_C Size MaxBlock();
ELVAST_C Size MaxMem(Size* grow);
ELVAST_C void PurgeSpace(int32_t* total, int32_t* contiguous);
ELVAST_C void ReserveMem(Size size);
ELVAST_C void SetGrowZone(GrowZoneProcPtr procedure);
ELVAST_C Ptr GetApplLimit();
ELVAST_C void SetApplLimit(void* limit);
ELVAST_C void MoreMasters();
ELVAST_C void HLockHi(Handle handle);
ELVAST_C void HNoPurge(Handle handle);
ELVAST_C void HPurge(Handle handle);
ELVAST_C void HSetState(Handle handle, int8_t flags);
ELVAST_C int8_t HGetState(Handle handle);
ELVAST_C void MoveHHi(Handle handle);
ELVAST_C void MaxApplZone();
ELVAST_C void MoreMasterPointers(uint32_t count);
ELVAST_C int32_t FreeMem();
ELVAST_C void* ApplicationZone();
ELVAST_C Handle GZSaveHnd();

// Creates the emulation heap (once) and, while the maximum is 0, sets both limits from the profile's
// "MaxMemoryBeforePurgePercentage" (70) and "MaxMemoryUsePercentage" (140), each at least 25 (a
// smaller value is rewritten to 25). 0.
ELVAST_C OSErr EMUL_InitializeMemorySubsystem();
// The memory budget from the profile ("ApplicationMemory", "MemoryUsage", "BaseReserve", "Slop",
// "AdjustWorkingSetSize"); writes "FreeB4SlopAdjust" and "FreeSpace". Bytes, at least 1048576 and
// at most 0x7FFFFFFF (the written figures are not cut).
ELVAST_C int32_t EMUL_InitMem();
// Disposes the emulation heap (its handles and pointers are gone with it).
ELVAST_C void EMUL_ShutdownMemory();
ELVAST_C OSErr EMUL_TotalMemoryUsed(uint64_t* bytes);
ELVAST_C OSErr EMUL_TotalRAMInstalled(uint64_t* bytes);
ELVAST_C OSErr EMUL_SetMemUsageLimits(uint32_t purgeLimit, uint32_t maximum);
ELVAST_C void EMUL_GetMemUsageLimits(uint32_t* purgeLimit, uint32_t* maximum);
// Each limit = installed memory x percent / 100, kept within 29360128 (28 MB) .. 2147483647.
ELVAST_C void EMUL_SetMemUsagePercentages(double purgePercent, double maximumPercent);
ELVAST_C OSErr EMUL_NonPurgableRAMLimitReached(Boolean* reached);
ELVAST_C void EMUL_AccountGlobalMemoryAllocation(int32_t bytes);
ELVAST_C void EMUL_DisableProactivePrePurging();
ELVAST_C void EMUL_EnableProactivePrePurging();

namespace elvast::toolbox {

// The usage estimate: the heaps' usage (low 32 bits) plus a correction re-anchored to the process's
// committed memory every 40,000 calls (the first call included) while "TrackMemoryWithGPMI" is on.
uint32_t UsageEstimate();
// Repeats the grow-zone step while MaxBlock is below wanted; whether MaxBlock reached it. With
// graphicsPurge (the old-style graphics purge runs) the first, call-free step is skipped.
bool PurgeToSize(uint32_t wanted, bool graphicsPurge = false);
// Whether a large graphics allocation of bytes may be made (purging first above the purge limit).
bool AdmitLargeAllocation(uint32_t bytes);
// After such an allocation failed: purges and probes the system allocator until a block of bytes +
// MaxBlock can be had (true) or a round frees nothing (false).
bool PurgeUntilAllocatable(uint32_t bytes);
// Outstanding global allocations: now and the highest count.
void GlobalAllocationCounts(int32_t* outstanding, int32_t* highest);
// Tests only: the estimate starts again (first use, counter 40000, correction 0).
void ResetUsageEstimateForTesting();
// Names a release step that EMUL_ShutdownMemory runs, in the order named, before the emulation heap
// goes: the managers above the Memory Manager that keep blocks or tables (the region scan buffer, the
// directory table) name theirs as the library loads. A step named twice runs once.
void AtMemoryShutdown(void (*release)());

} // namespace elvast::toolbox
