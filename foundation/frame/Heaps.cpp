// Heaps over the process allocator and the process-wide usage account and limits.
#include "foundation/frame/Heaps.h"

#include "foundation/frame/Internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Header before each block's data: requested size, then the owning heap; 16 bytes, so the data keeps
// the allocator's 16-byte alignment.
struct BlockHeader {
    // The size the caller asked for, without the header. GetPtrSize answers it and DisposePtr
    // takes it out of the usage.
    uint32_t size;
    uint32_t spare;
    MEM_Heap* heap;
};
static_assert(sizeof(BlockHeader) == 16);

// What each block and heap counts in the usage: the figures of the 8-byte header of the original.
constexpr uint64_t kCountedHeader = 8;
constexpr uint64_t kCountedHeap = 4;

uint64_t g_allocatedBytes = 0; // every heap's tally together
// Signed, so that releasing more than was accounted shows as a negative sum, which
// MEM_AccountAllocation catches.
int64_t g_extraBytes = 0;
// The limits are only stored here; elvast::AdmitAllocation applies them. A soft limit of 0 makes
// U_GetMemUsageLimits answer its defaults.
uint64_t g_softLimit = 0;
uint64_t g_hardLimit = 0;
bool g_failing = false;

void* Allocate(size_t bytes) {
    return g_failing ? nullptr : std::malloc(bytes);
}

void* Reallocate(void* block, size_t bytes) {
    return g_failing ? nullptr : std::realloc(block, bytes);
}

void AddAllocated(uint64_t& tally, uint64_t bytes) {
    tally += bytes;
    g_allocatedBytes += bytes;
}

// Never below 0: a heap takes out no more than it put in.
void SubtractAllocated(uint64_t& tally, uint64_t bytes) {
    if (bytes > tally) bytes = tally;
    tally -= bytes;
    g_allocatedBytes = bytes > g_allocatedBytes ? 0 : g_allocatedBytes - bytes;
}

BlockHeader* HeaderOf(Ptr data) {
    return reinterpret_cast<BlockHeader*>(data - sizeof(BlockHeader));
}

class MEM_StdHeap final : public MEM_Heap {
public:
    MEM_StdHeap() { AddAllocated(tally_, kCountedHeap); }
    // The second argument is passed by value, so the total still loses the full old tally after
    // the tally itself has dropped to 0.
    ~MEM_StdHeap() override { SubtractAllocated(tally_, tally_); }

    // A request of 100 takes 116 bytes from malloc and counts as 108. Size 0 still yields a block
    // and a non-null pointer, counted as 8.
    Ptr NewPtr(uint32_t size) override {
        void* block = Allocate(sizeof(BlockHeader) + size);
        if (block == nullptr) return nullptr;
        auto* header = static_cast<BlockHeader*>(block);
        header->size = size;
        header->spare = 0;
        header->heap = this;
        AddAllocated(tally_, size + kCountedHeader);
        return reinterpret_cast<Ptr>(header + 1);
    }

    // The tally reduced is this heap's, whatever heap the header names, so a block must be
    // disposed through the heap that made it.
    void DisposePtr(Ptr ptr) override {
        if (ptr == nullptr) {
            elvast::RaiseAssertion("ptrP", __FILE__, __LINE__);
            return;
        }
        BlockHeader* header = HeaderOf(ptr);
        SubtractAllocated(tally_, header->size + kCountedHeader);
        std::free(header);
    }

    uint32_t GetPtrSize(Ptr ptr) override {
        if (ptr == nullptr) {
            elvast::RaiseAssertion("ptrP", __FILE__, __LINE__);
            return 0;
        }
        return HeaderOf(ptr)->size;
    }

    Ptr ResizePtr(Ptr ptr, uint32_t size) override {
        if (ptr == nullptr) {
            elvast::RaiseAssertion("ptrP", __FILE__, __LINE__);
            return nullptr;
        }
        BlockHeader* header = HeaderOf(ptr);
        // Saved first, because realloc may release the old header.
        const uint32_t oldSize = header->size;
        void* block = Reallocate(header, sizeof(BlockHeader) + size);
        if (block == nullptr) return nullptr;
        header = static_cast<BlockHeader*>(block);
        header->size = size;
        // The 8 counted for the header stay, so only the difference moves: going from 100 to 40
        // takes off 60. The two branches keep the unsigned subtraction from wrapping.
        if (size >= oldSize)
            AddAllocated(tally_, size - oldSize);
        else
            SubtractAllocated(tally_, oldSize - size);
        return reinterpret_cast<Ptr>(header + 1);
    }

    Handle NewHandle(uint32_t size) override {
        // The master pointer comes straight from the allocator and is not counted.
        auto* master = static_cast<Handle>(Allocate(sizeof(Ptr)));
        if (master == nullptr) return nullptr;
        *master = nullptr;
        // An empty handle has no block and adds nothing to the usage, whereas NewPtr(0) would
        // create and count one.
        if (size == 0) return master;
        *master = NewPtr(size);
        if (*master == nullptr) {
            std::free(master);
            return nullptr;
        }
        return master;
    }

    uint32_t GetHandleSize(Handle handle) override {
        // An empty handle is valid and has size 0. A null one gets the same answer, without an
        // assertion.
        if (handle == nullptr || *handle == nullptr) return 0;
        return HeaderOf(*handle)->size;
    }

    void DisposeHandle(Handle handle) override {
        if (handle == nullptr) {
            elvast::RaiseAssertion("handleH", __FILE__, __LINE__);
            return;
        }
        if (*handle != nullptr) DisposePtr(*handle);
        std::free(handle);
    }

    // Only the master pointer changes, never the handle's own address. Callers may keep the handle
    // but must fetch the data pointer again after a change of size.
    int32_t SetHandleSize(Handle handle, uint32_t size) override {
        if (handle == nullptr) {
            elvast::RaiseAssertion("handleH", __FILE__, __LINE__);
            return 3;
        }
        const uint32_t oldSize = GetHandleSize(handle);
        if (size == 0 && *handle != nullptr) {
            DisposePtr(*handle);
            *handle = nullptr;
            return 0;
        }
        if (size == oldSize) return 0;
        // The new block is made before the old one is given up, so a failure leaves the handle
        // untouched. Until the end both blocks are allocated and counted.
        Handle fresh = NewHandle(size);
        if (fresh == nullptr) return 4;
        // Growing from 10 to 16 copies 10 bytes and leaves 6 uninitialised; shrinking from 10 to 4
        // copies 4. An empty handle has no source to copy from.
        if (oldSize != 0) std::memcpy(*fresh, *handle, oldSize < size ? oldSize : size);
        // The blocks change places, so that disposing fresh frees the old block together with the
        // temporary master pointer.
        Ptr old = *handle;
        *handle = *fresh;
        *fresh = old;
        DisposeHandle(fresh);
        return 0;
    }

    int32_t CheckHandleFromHeap(Handle handle) override {
        if (handle == nullptr || *handle == nullptr) return 0;
        // Reads the header in front of the data, so the handle must hold a block that some
        // MEM_StdHeap made.
        return HeaderOf(*handle)->heap == this ? 0 : 1;
    }

private:
    uint64_t tally_ = 0; // this heap's part of the allocated bytes
};

// RaiseAssertion can return, so the exports need this answer to keep them from calling through a
// null heap.
bool HeapPresent(MEM_Heap* heap) {
    if (heap != nullptr) return true;
    elvast::RaiseAssertion("heapH != NULL", __FILE__, __LINE__);
    return false;
}

} // namespace

void elvast::SetHeapAllocationFailureForTesting(bool failing) {
    g_failing = failing;
}

ELVAST_C MEM_Heap* MEM_NewHeap() {
    // operator new can throw, and an exception must not leave through the C interface. A shortage
    // becomes an assertion and a null heap.
    try {
        return new MEM_StdHeap();
    } catch (...) {
        elvast::RaiseAssertion("false", __FILE__, __LINE__);
        return nullptr;
    }
}

ELVAST_C int32_t MEM_DisposeHeap(MEM_Heap* heap) {
    if (HeapPresent(heap)) delete heap;
    return 0;
}

ELVAST_C Ptr MEM_NewPtr(MEM_Heap* heap, uint32_t size) {
    return HeapPresent(heap) ? heap->NewPtr(size) : nullptr;
}

ELVAST_C void MEM_DisposePtr(MEM_Heap* heap, Ptr ptr) {
    if (HeapPresent(heap)) heap->DisposePtr(ptr);
}

ELVAST_C uint32_t MEM_GetPtrSize(MEM_Heap* heap, Ptr ptr) {
    return HeapPresent(heap) ? heap->GetPtrSize(ptr) : 0;
}

ELVAST_C Ptr MEM_ResizePtr(MEM_Heap* heap, Ptr ptr, uint32_t size) {
    return HeapPresent(heap) ? heap->ResizePtr(ptr, size) : nullptr;
}

ELVAST_C Handle MEM_NewHandle(MEM_Heap* heap, uint32_t size) {
    return HeapPresent(heap) ? heap->NewHandle(size) : nullptr;
}

ELVAST_C void MEM_DisposeHandle(MEM_Heap* heap, Handle handle) {
    if (HeapPresent(heap)) heap->DisposeHandle(handle);
}

ELVAST_C uint32_t MEM_GetHandleSize(MEM_Heap* heap, Handle handle) {
    return HeapPresent(heap) ? heap->GetHandleSize(handle) : 0;
}

ELVAST_C int32_t MEM_SetHandleSize(MEM_Heap* heap, Handle handle, uint32_t size) {
    return HeapPresent(heap) ? heap->SetHandleSize(handle, size) : 3;
}

ELVAST_C int32_t MEM_CheckHandleFromHeap(MEM_Heap* heap, Handle handle) {
    return HeapPresent(heap) ? heap->CheckHandleFromHeap(handle) : 1;
}

ELVAST_C uint64_t MEM_GetMemUsage() {
    return g_allocatedBytes + static_cast<uint64_t>(g_extraBytes);
}

ELVAST_C int32_t MEM_AccountAllocation(int32_t amount) {
    g_extraBytes += amount;
    // With 100 accounted, an amount of -150 gives -50: the assertion is raised and the sum starts
    // again at 0.
    if (g_extraBytes < 0) {
        elvast::RaiseAssertion("S_extra_bytes_allocatedLL >= 0", __FILE__, __LINE__);
        g_extraBytes = 0;
    }
    return 0;
}

ELVAST_C int32_t MEM_SetMemUsageLimits(uint64_t soft, uint64_t hard) {
    g_softLimit = soft;
    g_hardLimit = hard;
    return 0;
}

ELVAST_C int32_t MEM_GetMemUsageLimits(uint64_t* soft, uint64_t* hard) {
    if (soft != nullptr) *soft = g_softLimit;
    if (hard != nullptr) *hard = g_hardLimit;
    return 0;
}

namespace {
elvast::AssertionSink& TheAssertionSink() {
    // A function-local static is built on first use, so an assertion raised during another file's
    // static initialisation still finds a constructed sink.
    static elvast::AssertionSink sink;
    return sink;
}
} // namespace

void elvast::SetAssertionSink(AssertionSink sink) {
    TheAssertionSink() = std::move(sink);
}

void elvast::RaiseAssertion(const char* expression, const char* file, int line) {
    const AssertionSink& sink = TheAssertionSink();
    if (sink) {
        // A sink replaces the stderr line. If it returns, so does this function, and the caller
        // must still handle the failed check.
        sink(expression, file, line);
        return;
    }
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
}
