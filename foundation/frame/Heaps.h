// Heaps of pointer blocks and handles over the process allocator, and the process-wide usage account
// and limits they keep. A block carries a 16-byte header (requested size, owning heap) before its
// data, which stays 16-byte aligned; usage still counts each block as its size + 8 and each heap as 4.
// Not thread-safe: heaps and the account are used from one thread at a time.
#pragma once

#include "foundation/frame/Export.h"

// A heap: the operations the MEM_ exports forward to.
class MEM_Heap {
public:
    virtual ~MEM_Heap() = default;
    virtual Ptr NewPtr(uint32_t size) = 0;
    virtual void DisposePtr(Ptr ptr) = 0;
    virtual uint32_t GetPtrSize(Ptr ptr) = 0;
    virtual Ptr ResizePtr(Ptr ptr, uint32_t size) = 0;
    virtual Handle NewHandle(uint32_t size) = 0;
    virtual uint32_t GetHandleSize(Handle handle) = 0;
    virtual void DisposeHandle(Handle handle) = 0;
    virtual int32_t SetHandleSize(Handle handle, uint32_t size) = 0;
    virtual int32_t CheckHandleFromHeap(Handle handle) = 0;
};

// A null heap, pointer or handle raises an assertion ("heapH != NULL", "ptrP", "handleH") and the
// call then answers its failure value (null, 0 or 3) without touching memory.
ELVAST_C MEM_Heap* MEM_NewHeap();
// Destroys the heap (blocks still outstanding stay allocated) and takes its blocks out of the usage.
ELVAST_C int32_t MEM_DisposeHeap(MEM_Heap* heap);
ELVAST_C Ptr MEM_NewPtr(MEM_Heap* heap, uint32_t size);
ELVAST_C void MEM_DisposePtr(MEM_Heap* heap, Ptr ptr);
ELVAST_C uint32_t MEM_GetPtrSize(MEM_Heap* heap, Ptr ptr);
// Null when memory is short; the old block then stays valid.
ELVAST_C Ptr MEM_ResizePtr(MEM_Heap* heap, Ptr ptr, uint32_t size);
// Size 0 gives an empty handle (null master pointer).
ELVAST_C Handle MEM_NewHandle(MEM_Heap* heap, uint32_t size);
ELVAST_C void MEM_DisposeHandle(MEM_Heap* heap, Handle handle);
ELVAST_C uint32_t MEM_GetHandleSize(MEM_Heap* heap, Handle handle);
// 0, or 4 when memory is short (the handle then keeps its old block); keeps the common prefix.
ELVAST_C int32_t MEM_SetHandleSize(MEM_Heap* heap, Handle handle, uint32_t size);
// 0 when the handle's block belongs to the heap (or the handle is null or empty), 1 otherwise.
ELVAST_C int32_t MEM_CheckHandleFromHeap(MEM_Heap* heap, Handle handle);
// Heap usage plus the bytes clients account for themselves.
ELVAST_C uint64_t MEM_GetMemUsage();
ELVAST_C int32_t MEM_AccountAllocation(int32_t amount);
ELVAST_C int32_t MEM_SetMemUsageLimits(uint64_t soft, uint64_t hard);
ELVAST_C int32_t MEM_GetMemUsageLimits(uint64_t* soft, uint64_t* hard);
