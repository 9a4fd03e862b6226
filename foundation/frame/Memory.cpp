// The frame's memory interface over the library heap: limits and purging, allocation with named
// failure reports, handle utilities, the new handlers and the tracked objects' operators.
#include "foundation/frame/Memory.h"

#include "foundation/frame/Catalogue.h"
#include "foundation/frame/Heaps.h"
#include "foundation/frame/Internal.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Services.h"

#include <cinttypes>
#include <cstring>
#include <new>

namespace {

// The largest int32_t, so a size that passed this bound can be cast to uint32_t for the heap or to
// int32_t for the platform service.
constexpr uint64_t kLargestRequest = 0x7FFFFFFF;
// 60 MiB, with a hard limit of 300 MiB below. Both hold as long as the stored soft limit is 0.
constexpr uint64_t kDefaultSoftLimit = 0x3C00000;
constexpr uint64_t kDefaultHardLimit = 0x12C00000;
constexpr uint64_t kPurgeMargin = 0x100000;
constexpr int32_t kMemFullError = -108;

MEM_Heap* g_libraryHeap = nullptr;
uint64_t g_nonVMLimit = 0;
U_PurgeRequestCallback g_purgeCallback = nullptr;
void* g_purgeReference = nullptr;
U_GrowZoneProcedure g_growZone = nullptr;
double g_compactionTime = 0;

class FrameBadAlloc : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

// Rounds up: 1024 gives 1, 1025 gives 2 and 0 stays 0. The clamp keeps the result at 2097152 or
// less, so the callers' cast to long cannot overflow.
uint64_t KilobytesRoundedUp(uint64_t bytes) {
    if (bytes > kLargestRequest) bytes = kLargestRequest;
    return (bytes + 1023) / 1024;
}

// Prefers the service's figure. A missing service or a non-zero result falls back to the heaps'
// account. Both limits are measured against the figure answered here.
uint64_t MemoryUsed() {
    const elvast::FrameServices& services = elvast::Services();
    uint64_t used = 0;
    if (services.totalMemoryUsed != nullptr && services.totalMemoryUsed(&used) == 0) return used;
    return MEM_GetMemUsage();
}

// Asks the client to free memory until usage plus amount fits under the soft limit. A non-zero
// answer, or a round that did not lower the usage, ends it early. With a soft limit of 60 MiB, a
// usage of 61 and an amount of 2, the callback is told of an excess of 3. If the usage then reads
// 59, a second round asks for 1.
void PurgeLoop(uint64_t amount) {
    if (g_purgeCallback == nullptr) return;
    uint64_t soft = 0;
    U_GetMemUsageLimits(&soft, nullptr);
    bool havePrevious = false;
    uint64_t previous = 0;
    for (;;) {
        const uint64_t usage = MemoryUsed();
        if (usage + amount <= soft) return;
        if (havePrevious && usage >= previous) return; // the last round freed nothing
        // The excess cannot wrap below 0, because a sum within the soft limit has already returned
        // above. The last two arguments differ from the grow-zone call, which passes 1 and the
        // address of a flag.
        if (g_purgeCallback(g_purgeReference, amount, usage + amount - soft, 0, nullptr) != 0) return;
        previous = usage;
        havePrevious = true;
    }
}

// Run by the platform when its own heap is short. The answer is the flag the callback sets, not
// the callback's result. A negative request becomes 0 first, since the unsigned cast would turn it
// into a huge one.
int32_t LibraryGrowZone(int32_t bytesNeeded) {
    if (g_purgeCallback == nullptr) return 0;
    Boolean freed = 0;
    const auto bytes = static_cast<uint64_t>(bytesNeeded < 0 ? 0 : bytesNeeded);
    g_purgeCallback(g_purgeReference, bytes, bytes, 1, &freed);
    return freed;
}

enum class Kind { Handle, Ptr, Platform };

// One member of the allocation family. named: a failure is reported with code and name.
void* AllocateBlock(Kind kind, bool clear, bool named, int32_t code, const char* name, uint64_t size) {
    // Tested before the casts to 32 bits, which would cut a larger size short. The report then
    // shows the clamped size and no name.
    if (size > kLargestRequest) {
        if (named) elvast::ReportAllocationFailure(code, nullptr, kLargestRequest);
        return nullptr;
    }
    // A refused admission, a missing heap or service and a failed allocation all fall through to
    // the single report at the end.
    if (elvast::AdmitAllocation(size)) {
        const auto bytes = static_cast<uint32_t>(size);
        Handle handle = nullptr;
        Ptr ptr = nullptr;
        // A platform handle comes from the newHandle service, so it is not one of the library
        // heap's blocks and does not need that heap to be set.
        if (kind == Kind::Platform) {
            const elvast::FrameServices& services = elvast::Services();
            if (services.newHandle != nullptr) handle = services.newHandle(static_cast<int32_t>(bytes));
        } else if (g_libraryHeap != nullptr) {
            if (kind == Kind::Handle)
                handle = MEM_NewHandle(g_libraryHeap, bytes);
            else
                ptr = MEM_NewPtr(g_libraryHeap, bytes);
        }
        if (handle != nullptr) {
            // A handle of size 0 is a success with a null master pointer, so there may be no block
            // to clear.
            if (clear && *handle != nullptr) std::memset(*handle, 0, bytes);
            return handle;
        }
        if (ptr != nullptr) {
            if (clear) std::memset(ptr, 0, bytes);
            return ptr;
        }
    }
    if (named) elvast::ReportAllocationFailure(code, name, size);
    return nullptr;
}

// operator new calls its handler again and again until memory is found or the handler throws, so
// one that freed nothing and simply returned would loop forever.
[[noreturn]] void ThrowingNewHandler() {
    throw FrameBadAlloc();
}

// The standard handler is told no size: the report says 0K.
[[noreturn]] void ReportingNewHandler() {
    Up_G_err_buf = 0;
    std::snprintf(Up_G_buffer, sizeof Up_G_buffer, Up_EnglishString(112), 0L);
    Up_ReportError(0x170028, 2);
    throw FrameBadAlloc();
}

std::new_handler g_previousNewHandler = nullptr;
// Kept apart from the saved handler because null is a valid saved value: it means that no handler
// was installed before.
bool g_loadTimeInstalled = false;

} // namespace

MEM_Heap* elvast::LibraryHeap() {
    return g_libraryHeap;
}

void elvast::SetLibraryHeap(MEM_Heap* heap) {
    g_libraryHeap = heap;
}

// Kind 4 is the room left under the hard limit at this moment, so the value depends on when this
// is called. Later changes of usage or limits do not alter it.
void elvast::CaptureNonVMProcessLimit() {
    U_GetMemoryStat(4, &g_nonVMLimit);
}

// Shows the request and the room left under the hard limit, both in kilobytes rounded up: 1500
// bytes appear as 2. Text 7 takes the name before the two numbers and text 117 takes the numbers
// alone, so a null or empty name must select 117.
void elvast::ReportAllocationFailure(int32_t code, const char* name, uint64_t size) {
    Up_G_err_buf = 0;
    uint64_t available = 0;
    U_GetMemoryStat(5, &available);
    const long requestedK = static_cast<long>(KilobytesRoundedUp(size));
    const long availableK = static_cast<long>(KilobytesRoundedUp(available));
    if (name != nullptr && name[0] != '\0')
        std::snprintf(Up_G_buffer, sizeof Up_G_buffer, Up_EnglishString(7), name, requestedK, availableK);
    else
        std::snprintf(Up_G_buffer, sizeof Up_G_buffer, Up_EnglishString(117), requestedK, availableK);
    Up_ReportError(code, 2);
}

// Passing the soft limit only starts a purge, which aims 1 MiB lower than strictly needed so that
// the next small request does not purge again at once. With a soft limit of 60 MiB, a usage of
// 59.5 and a request of 1, PurgeLoop gets an amount of 2 and tries to bring the usage down to 58.
bool elvast::AdmitAllocation(uint64_t bytes) {
    uint64_t soft = 0;
    uint64_t hard = 0;
    U_GetMemUsageLimits(&soft, &hard);
    if (MemoryUsed() + bytes > soft) PurgeLoop(bytes + kPurgeMargin);
    // The usage is read again because the purge may have lowered it. Only the hard limit refuses;
    // a request that fits it exactly is admitted.
    return MemoryUsed() + bytes <= hard;
}

// Call it once before each restore: a second call would save ThrowingNewHandler as the previous
// handler and lose the real one.
void elvast::InstallLoadTimeNewHandler() {
    g_previousNewHandler = std::set_new_handler(ThrowingNewHandler);
    g_loadTimeInstalled = true;
}

void elvast::RestorePreviousNewHandler() {
    if (!g_loadTimeInstalled) return;
    std::set_new_handler(g_previousNewHandler);
    g_loadTimeInstalled = false;
}

void elvast::UseReportingNewHandler(bool reporting) {
    // Leaves g_previousNewHandler alone, so RestorePreviousNewHandler still brings back the
    // handler from before the load.
    std::set_new_handler(reporting ? ReportingNewHandler : ThrowingNewHandler);
}

// A null name makes the call quiet, while an empty but non-null name still reports a failure, with
// text 117. The same holds for the other allocators that take a code and a name.
ELVAST_C Handle U_AllocateHandle(int32_t code, const char* name, uint64_t size) {
    return static_cast<Handle>(AllocateBlock(Kind::Handle, false, name != nullptr, code, name, size));
}

ELVAST_C Handle U_AllocateHandleClear(int32_t code, const char* name, uint64_t size) {
    return static_cast<Handle>(AllocateBlock(Kind::Handle, true, name != nullptr, code, name, size));
}

ELVAST_C Handle U_AllocateHandleQuiet(uint64_t size) {
    return static_cast<Handle>(AllocateBlock(Kind::Handle, false, false, 0, nullptr, size));
}

ELVAST_C Handle U_AllocateHandleClearQuiet(uint64_t size) {
    return static_cast<Handle>(AllocateBlock(Kind::Handle, true, false, 0, nullptr, size));
}

ELVAST_C Ptr U_AllocatePtr(int32_t code, const char* name, uint64_t size) {
    return static_cast<Ptr>(AllocateBlock(Kind::Ptr, false, name != nullptr, code, name, size));
}

ELVAST_C Ptr U_AllocatePtrClear(int32_t code, const char* name, uint64_t size) {
    return static_cast<Ptr>(AllocateBlock(Kind::Ptr, true, name != nullptr, code, name, size));
}

ELVAST_C Ptr U_AllocatePtrQuiet(uint64_t size) {
    return static_cast<Ptr>(AllocateBlock(Kind::Ptr, false, false, 0, nullptr, size));
}

ELVAST_C Ptr U_AllocatePtrClearQuiet(uint64_t size) {
    return static_cast<Ptr>(AllocateBlock(Kind::Ptr, true, false, 0, nullptr, size));
}

ELVAST_C Handle U_AllocatePlatformHandle(int32_t code, const char* name, uint64_t size) {
    return static_cast<Handle>(AllocateBlock(Kind::Platform, false, name != nullptr, code, name, size));
}

// A null pointer raises the heap's "ptrP" assertion, and the answer is still 0.
ELVAST_C int32_t U_FreePtr(Ptr ptr) {
    MEM_DisposePtr(g_libraryHeap, ptr);
    return 0;
}

ELVAST_C int32_t U_GetPtrSize(Ptr ptr, uint64_t* size) {
    if (size != nullptr) *size = MEM_GetPtrSize(g_libraryHeap, ptr);
    return 0;
}

ELVAST_C int32_t U_FreeHandle(Handle handle) {
    U_CheckHandleFromHeap(handle);
    MEM_DisposeHandle(g_libraryHeap, handle);
    const elvast::FrameServices& services = elvast::Services();
    // The disposal itself answers nothing, so the result is the platform's memError, or 0 without
    // that service.
    return services.memError != nullptr ? services.memError() : 0;
}

// An empty handle succeeds with size 0; a null one is reported as a bad parameter. *size is
// written on success only, so callers should set it beforehand.
ELVAST_C int32_t U_GetHandleSize(Handle handle, uint64_t* size) {
    U_CheckHandleFromHeap(handle);
    if (handle == nullptr)
        return Up_ReportCoSAErrString(0x170017, 8, elvast::kBadParameter, Up_EnglishString(93));
    const uint32_t bytes = MEM_GetHandleSize(g_libraryHeap, handle);
    if (bytes > kLargestRequest)
        return Up_ReportSyserrString(0x170017, 8, kMemFullError, Up_EnglishString(93));
    if (size != nullptr) *size = bytes;
    return 0;
}

ELVAST_C int32_t U_CheckHandleFromHeap(Handle handle) {
    if (handle == nullptr || *handle == nullptr) return 0;
    // The heap is tested first, because MEM_CheckHandleFromHeap would raise an assertion of its
    // own for a null heap. Without a library heap, any handle that holds a block counts as
    // foreign.
    if (g_libraryHeap != nullptr && MEM_CheckHandleFromHeap(g_libraryHeap, handle) == 0) return 0;
    char expression[96];
    // Two addresses of 16 hexadecimal digits make a text of 65 characters, which fits the 96.
    std::snprintf(expression, sizeof expression, "Handle is not from U heap. MP:%" PRIxPTR " P:%" PRIxPTR,
                  reinterpret_cast<uintptr_t>(handle), reinterpret_cast<uintptr_t>(*handle));
    Up_AssertFailed(expression, __FILE__, 1317);
    return 1;
}

ELVAST_C int32_t U_AccountAllocation(int32_t amount) {
    return MEM_AccountAllocation(amount);
}

// Resizes the block under the handle. The handle's own value stays the same, but pointers to its
// data must be fetched again. The request goes straight to the heap, without the admission check
// that AllocateBlock makes.
ELVAST_C int32_t U_ResizeHandle(int32_t code, uint64_t size, const char* name, Handle* handle) {
    if (handle == nullptr) return elvast::kBadParameter;
    U_CheckHandleFromHeap(*handle);
    if (size > kLargestRequest) {
        elvast::ReportAllocationFailure(code, nullptr, kLargestRequest);
        return kMemFullError;
    }
    // An empty handle has no block to resize and is reported here, so this call cannot give one
    // its first block.
    if (*handle == nullptr)
        return Up_ReportCoSAErrString(code, 8, elvast::kBadParameter, Up_EnglishString(68));
    uint64_t current = 0;
    const int32_t sized = U_GetHandleSize(*handle, &current);
    if (sized != 0) return sized;
    const int32_t result = MEM_SetHandleSize(g_libraryHeap, *handle, static_cast<uint32_t>(size));
    // On a shortage the heap leaves the old block in place, so the caller's handle and its data
    // remain usable.
    if (result == elvast::kOutOfMemory) {
        elvast::ReportAllocationFailure(code, name, size);
        return result;
    }
    if (result != 0) return Up_ReportSyserrString(code, 2, result, Up_EnglishString(66));
    return 0;
}

// On failure the caller keeps its pointer: the old block is still valid.
ELVAST_C int32_t U_ResizePtr(int32_t code, uint64_t size, const char* /*name*/, Ptr* ptr) {
    if (ptr == nullptr) return elvast::kBadParameter;
    if (size > kLargestRequest) {
        elvast::ReportAllocationFailure(code, nullptr, kLargestRequest);
        return kMemFullError;
    }
    if (*ptr == nullptr) return Up_ReportCoSAErrString(code, 8, elvast::kBadParameter, Up_EnglishString(69));
    // Unlike a handle, a pointer may move. *ptr is therefore replaced after success only, and
    // other copies of the old pointer must then no longer be used.
    Ptr resized = MEM_ResizePtr(g_libraryHeap, *ptr, static_cast<uint32_t>(size));
    if (resized == nullptr)
        return Up_ReportCoSAErrString(code, 2, elvast::kOutOfMemory, Up_EnglishString(66));
    *ptr = resized;
    return 0;
}

ELVAST_C int32_t U_ReallocateHandle(uint64_t size, const char* name, Handle handle) {
    // Size 0 is turned away here; releasing the block while keeping the handle is what
    // U_EmptyHandle does.
    if (size == 0 || handle == nullptr) {
        U_ReportFailedVerification(0x17002D, 139, nullptr, "U_ReallocateHandle: bad parameter.");
        return elvast::kBadParameter;
    }
    // The address of the local parameter is enough, because U_ResizeHandle changes the block under
    // the handle and never the handle itself.
    return U_ResizeHandle(0x17002D, size, name, &handle);
}

ELVAST_C int32_t U_EmptyHandle(Handle handle) {
    if (handle == nullptr) {
        U_ReportFailedVerification(0x17002E, 157, nullptr, "U_EmptyHandle: Bad parameter.");
        return elvast::kBadParameter;
    }
    // Size 0 frees the block and sets the master pointer to null. The handle itself stays
    // allocated and still has to go through U_FreeHandle.
    return U_ResizeHandle(0x17002E, 0, "Empty Handle", &handle);
}

ELVAST_C int32_t U_SwapHandleData(Handle a, Handle b) {
    uint64_t sizeA = 0;
    uint64_t sizeB = 0;
    int32_t result = U_GetHandleSize(a, &sizeA);
    if (result == 0) result = U_GetHandleSize(b, &sizeB);
    if (result != 0) return result;
    // The blocks stay where they are and only their bytes change places, so both must have the
    // same length. Two empty handles pass with size 0, and the loop then never touches their null
    // pointers.
    if (sizeA != sizeB)
        return Up_ReportCoSAErrString(0x170018, 8, elvast::kBadParameter, Up_EnglishString(94));
    for (uint64_t i = 0; i < sizeA; ++i) {
        const char kept = (*a)[i];
        (*a)[i] = (*b)[i];
        (*b)[i] = kept;
    }
    return 0;
}

// *copy is set to null first, so no stale handle survives an error. A failed allocation shows only
// as a null *copy while the answer stays 0, so callers must test both.
ELVAST_C int32_t U_DuplicateHandle(Handle handle, const char* name, Handle* copy) {
    if (copy == nullptr) return elvast::kBadParameter;
    *copy = nullptr;
    uint64_t size = 0;
    const int32_t result = U_GetHandleSize(handle, &size);
    if (result != 0) return result;
    *copy = U_AllocateHandle(0x17001C, name, size);
    if (*copy != nullptr && size != 0) std::memcpy(**copy, *handle, size);
    return result;
}

ELVAST_C int32_t U_DuplicateHandleFromPlatform(Handle platformHandle, const char* name, Handle* copy) {
    if (copy == nullptr) return elvast::kBadParameter;
    const elvast::FrameServices& services = elvast::Services();
    // A missing service or a null handle counts as size 0, and a negative size is treated as 0
    // below. The copy is then an empty handle of the library heap.
    const int32_t size = services.getHandleSize != nullptr && platformHandle != nullptr
                             ? services.getHandleSize(platformHandle)
                             : 0;
    *copy = U_AllocateHandle(0x170000, name, size < 0 ? 0 : static_cast<uint64_t>(size));
    if (*copy != nullptr && size > 0) std::memcpy(**copy, *platformHandle, static_cast<size_t>(size));
    return 0;
}

ELVAST_C int32_t U_DuplicateHandleToPlatform(Handle handle, const char* name, Handle* copy) {
    if (copy == nullptr) return elvast::kBadParameter;
    uint64_t size = 0;
    const int32_t result = U_GetHandleSize(handle, &size);
    if (result != 0) return result;
    *copy = U_AllocatePlatformHandle(0x170000, name, size);
    // Here a shortage is an error result, unlike in U_DuplicateHandle, where it shows in *copy
    // alone.
    if (*copy == nullptr) return elvast::kOutOfMemory;
    if (size != 0) std::memcpy(**copy, *handle, size);
    return 0;
}

// Replaces a resource handle by a copy on the library heap. The copy is complete before the
// resource is let go, and *slot changes last, so a shortage leaves both the slot and the resource
// as they were. A null or empty slot means there is nothing to do.
ELVAST_C int32_t U_DetachResource(Handle resource, const char* name, Handle* slot) {
    if (slot == nullptr || *slot == nullptr) return 0;
    const elvast::FrameServices& services = elvast::Services();
    const int32_t size =
        services.getHandleSize != nullptr && resource != nullptr ? services.getHandleSize(resource) : 0;
    Handle copy = U_AllocateHandle(0, name, size < 0 ? 0 : static_cast<uint64_t>(size));
    if (copy == nullptr) return elvast::kOutOfMemory;
    if (size > 0) std::memcpy(*copy, *resource, static_cast<size_t>(size));
    // Detaching must come before disposing: a handle that the Resource Manager still owns may not
    // be disposed as an ordinary one.
    if (services.detachResource != nullptr) services.detachResource(resource);
    if (services.disposeHandle != nullptr) services.disposeHandle(resource);
    *slot = copy;
    return services.resError != nullptr ? services.resError() : 0;
}

// Adjusts the pair in a fixed order: hard is raised to soft, then capped, then soft is held at
// least 1 MiB below hard. A soft limit of 100 MiB with a hard one of 50 becomes 99 and 100. The
// last step needs the final hard limit, so it cannot move up.
ELVAST_C int32_t U_SetMemUsageLimits(uint64_t soft, uint64_t hard) {
    if (hard < soft) hard = soft;
    // The cap is 2047 MiB, which keeps the highest soft limit at 2046 MiB.
    if (hard > 0x7FEFFFFF) hard = 0x7FF00000;
    // Never below 0: a hard limit under 1 MiB leaves no room for a soft one.
    const uint64_t highestSoft = hard > kPurgeMargin ? hard - kPurgeMargin : 0;
    if (soft >= highestSoft) soft = highestSoft;
    return MEM_SetMemUsageLimits(soft & 0xFFFFFFFF, hard & 0xFFFFFFFF);
}

ELVAST_C int32_t U_GetMemUsageLimits(uint64_t* soft, uint64_t* hard) {
    uint64_t storedSoft = 0;
    uint64_t storedHard = 0;
    MEM_GetMemUsageLimits(&storedSoft, &storedHard);
    // A stored soft limit of 0 stands for "not set" and brings in both defaults, replacing
    // whatever hard limit is stored.
    if (storedSoft == 0) {
        storedSoft = kDefaultSoftLimit;
        storedHard = kDefaultHardLimit;
    }
    if (soft != nullptr) *soft = storedSoft;
    if (hard != nullptr) *hard = storedHard;
    return 0;
}

ELVAST_C int32_t U_GetMemoryStat(int32_t kind, uint64_t* value) {
    if (value == nullptr) return elvast::kBadParameter;
    const elvast::FrameServices& services = elvast::Services();
    uint64_t soft = 0;
    uint64_t hard = 0;
    U_GetMemUsageLimits(&soft, &hard);
    const uint64_t used = MemoryUsed();
    switch (kind) {
    // Zeroed first, so that the answer is defined without the service.
    case 0:
        *value = 0;
        if (services.totalRAMInstalled != nullptr) services.totalRAMInstalled(value);
        break;
    case 1:
        *value = used;
        break;
    case 2:
    // Above the limit the answer is 0, since the unsigned subtraction would wrap. With a usage of
    // 70 MiB and the default limits, kinds 2 and 3 give 0 while 4 and 5 give 230 MiB.
    case 3:
        *value = used >= soft ? 0 : soft - used;
        break;
    case 4:
    case 5:
        *value = used >= hard ? 0 : hard - used;
        break;
    // An unknown kind is not an error: the value is 0 and so is the result.
    default:
        *value = 0;
    }
    return 0;
}

ELVAST_C int32_t U_GetNonVMProcessLimit(uint64_t* value) {
    if (value != nullptr) *value = g_nonVMLimit;
    return 0;
}

ELVAST_C int32_t U_IsRealVMSystem(Boolean* flag) {
    if (flag != nullptr) *flag = 1;
    return 0;
}

// LibraryGrowZone is installed even for a null callback and then answers 0. It goes through the
// same service as U_SetGrowZonePointer, so the later of the two calls decides which procedure was
// handed over last.
ELVAST_C int32_t U_SetPurgeRequestCallback(U_PurgeRequestCallback callback, void* reference) {
    g_purgeCallback = callback;
    g_purgeReference = reference;
    const elvast::FrameServices& services = elvast::Services();
    if (services.setGrowZone != nullptr) services.setGrowZone(LibraryGrowZone);
    return 0;
}

ELVAST_C int32_t U_GetPurgeRequestCallback(U_PurgeRequestCallback* callback, void** reference) {
    if (callback != nullptr) *callback = g_purgeCallback;
    if (reference != nullptr) *reference = g_purgeReference;
    return 0;
}

ELVAST_C int32_t U_SetGrowZonePointer(U_GrowZoneProcedure procedure) {
    g_growZone = procedure;
    const elvast::FrameServices& services = elvast::Services();
    if (services.setGrowZone != nullptr) services.setGrowZone(procedure);
    return services.memError != nullptr ? services.memError() : 0;
}

ELVAST_C int32_t U_SetMaxHeapCompactionTime(double seconds) {
    g_compactionTime = seconds < 60.0 ? seconds : 60.0;
    return 0;
}

ELVAST_C int32_t U_PurgeHandlesAndCompact() {
    const elvast::FrameServices& services = elvast::Services();
    int32_t grow = 0;
    // Called for its effect: the Toolbox's MaxMem purges and compacts the heap. The growth it
    // reports is not used.
    if (services.maxMem != nullptr) services.maxMem(&grow);
    return 0;
}

ELVAST_C int32_t U_DisableProactivePrePurging() {
    const elvast::FrameServices& services = elvast::Services();
    if (services.disableProactivePrePurging != nullptr) services.disableProactivePrePurging();
    return 0;
}

ELVAST_C int32_t U_EnableProactivePrePurging() {
    const elvast::FrameServices& services = elvast::Services();
    if (services.enableProactivePrePurging != nullptr) services.enableProactivePrePurging();
    return 0;
}

ELVAST_C int32_t U_CheckRAMPurgeLimit(Boolean* reached) {
    if (reached == nullptr) return elvast::kBadParameter;
    *reached = 1;
    const elvast::FrameServices& services = elvast::Services();
    // Without the service *reached keeps the 1 set above, so the limit counts as reached.
    return services.nonPurgableRAMLimitReached != nullptr ? services.nonPurgableRAMLimitReached(reached) : 0;
}

void* U_MemTrackedObject::operator new(std::size_t size, int32_t code, const char* name) {
    void* ptr = U_AllocatePtr(code, name, size);
    // An operator new that is not declared noexcept must not return null, because the new
    // expression does not test for it. A shortage has to leave as an exception.
    if (ptr == nullptr) throw FrameBadAlloc();
    return ptr;
}

void* U_MemTrackedObject::operator new[](std::size_t size, int32_t code, const char* name) {
    return operator new(size, code, name);
}

void* U_MemTrackedObject::operator new(std::size_t size) {
    return TrackedNew(size, false);
}

void* U_MemTrackedObject::operator new[](std::size_t size) {
    return TrackedNew(size, false);
}

void U_MemTrackedObject::operator delete(void* ptr) {
    TrackedDelete(ptr);
}

// The compiler calls this form when a constructor throws after the matching new with code and
// name. Without it that block would never be freed.
void U_MemTrackedObject::operator delete(void* ptr, int32_t, const char*) {
    TrackedDelete(ptr);
}

void U_MemTrackedObject::operator delete[](void* ptr) {
    TrackedDelete(ptr);
}

// The array counterpart, called when the constructor of an element throws.
void U_MemTrackedObject::operator delete[](void* ptr, int32_t, const char*) {
    TrackedDelete(ptr);
}

void* U_MemTrackedObject::TrackedNew(std::size_t size, bool clear) {
    // The name passed is not null, so AllocateBlock reports a shortage before the exception below
    // is thrown.
    void* ptr = clear ? U_AllocatePtrClear(0, "", size) : U_AllocatePtr(0, "", size);
    if (ptr == nullptr) throw FrameBadAlloc();
    return ptr;
}

void U_MemTrackedObject::TrackedDelete(void* ptr) {
    // Deleting null must do nothing, whereas U_FreePtr would raise the heap's assertion for it.
    if (ptr != nullptr) U_FreePtr(static_cast<Ptr>(ptr));
}
