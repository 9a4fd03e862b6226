// The Toolbox Memory Manager over the emulation heap, with its retry loop, usage estimate and limits.
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Profile.h"

#include "foundation/frame/Heaps.h"

#include "outside/win32/MemoryStatus.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Serves the Toolbox's handle and pointer calls from one emulation heap and keeps its memory use
// near two limits, a lower one that triggers purging and a higher maximum. Failed allocations and
// purge requests share GrowZoneStep, which decides whether to call the application's grow-zone
// procedure and try again. Room is judged by UsageEstimate, a cheap figure corrected now and then
// from the system's own count. EMUL_InitializeMemorySubsystem has to run before anything can be
// allocated, and EMUL_ShutdownMemory runs the registered release steps before it disposes the
// heap. The state is global and has no lock.
constexpr OSErr kMemFullErr = -108;
constexpr OSErr kNilHandleErr = -109;
constexpr OSErr kMemWZErr = -111;
constexpr uint32_t kOneMegabyte = 1048576;
// Number of UsageEstimate calls between two readings of the process's real memory use.
constexpr int32_t kReanchorInterval = 40000;
constexpr uint64_t kSmallestLimit = 29360128; // 28 MB
// The largest signed 32-bit value, so limits and budgets capped by it also fit an int32_t.
constexpr uint64_t kLargestLimit = 2147483647;

MEM_Heap* g_emulationHeap = nullptr;
OSErr g_memError = 0;
GrowZoneProcPtr g_growZone = nullptr;
bool g_inGrowZone = false;
// A count, not a flag, so that disabling can nest; each disable needs its own enable.
int16_t g_prePurgingDisabled = 0;
int32_t g_globalOutstanding = 0;
int32_t g_globalHighest = 0;

// The usage estimate's state.
bool g_estimateStarted = false;
bool g_trackProcessMemory = false;
// Starts at the interval so that the very first estimate takes a reading.
int32_t g_estimateCalls = kReanchorInterval;
// Bytes the process uses beyond what the heap reports; negative when the heap reports more.
int32_t g_correction = 0;

// One step of the retry loop: true to try the allocation again. attempt counts the steps of one
// allocation (or one purge) and rises after each.
bool GrowZoneStep(int32_t size, int32_t& attempt) {
    if (g_inGrowZone) return false; // the procedure itself allocates: no second call
    const int32_t step = attempt++;
    if (step == 0) return true;
    if (step > 5 || g_growZone == nullptr) return false;
    g_inGrowZone = true;
    const int32_t freed = g_growZone(size);
    g_inGrowZone = false;
    return freed != 0;
}

// Callers clear g_memError beforehand; this sets it only on failure. The sign test must come
// before the cast, which would turn a negative size into a huge request.
template <typename Block, typename Allocate> Block AllocateWithRetry(Size size, Allocate allocate) {
    if (size < 0 || g_emulationHeap == nullptr) {
        g_memError = kMemFullErr;
        return nullptr;
    }
    int32_t attempt = 0;
    for (;;) {
        if (Block block = allocate(static_cast<uint32_t>(size)); block != nullptr) return block;
        if (!GrowZoneStep(size, attempt)) {
            g_memError = kMemFullErr;
            return nullptr;
        }
    }
}

uint64_t InstalledMemory() {
    win32::MemoryStatusEx status;
    return win32::GlobalMemoryStatusEx(&status) ? status.totalPhys : 0;
}

uint32_t PurgeLimit() {
    uint64_t soft = 0;
    MEM_GetMemUsageLimits(&soft, nullptr);
    return static_cast<uint32_t>(soft);
}

uint32_t MaximumLimit() {
    uint64_t hard = 0;
    MEM_GetMemUsageLimits(nullptr, &hard);
    return static_cast<uint32_t>(hard);
}

// Room left below the purge limit, not the largest free block: a limit of 100 MB and an estimate
// of 70 MB give 30 MB. Above the limit it is 0, as the unsigned difference would wrap.
uint32_t MaxBlockBytes() {
    const uint32_t limit = PurgeLimit();
    const uint32_t estimate = elvast::toolbox::UsageEstimate();
    return estimate > limit ? 0 : limit - estimate;
}

// A profile percentage of at least 25; a smaller one is rewritten to 25.
int32_t ProfilePercentage(const char* key, int32_t defaultValue) {
    const int32_t percent = EMUL_GetRequiredProfileInt(key, defaultValue);
    if (percent >= 25) return percent;
    (void)EMUL_SetProfileInt(key, 25);
    return 25;
}

// A profile text of kilobytes as bytes; false when it is empty or holds no positive number.
bool ProfileKilobytes(const char* key, uint64_t* bytes) {
    char text[32];
    elvast::toolbox::GetProfileText(key, text, sizeof text);
    char* end = nullptr;
    // Text after the digits is ignored, so "2048K" reads as 2048 and gives 2097152 bytes.
    const long long kilobytes = std::strtoll(text, &end, 10);
    if (end == text || kilobytes <= 0) return false;
    // The cap of 2^53 - 1 kilobytes keeps the product below 2^63, so it also survives the later
    // cast to int64_t.
    const auto capped = static_cast<uint64_t>(kilobytes) > (UINT64_MAX >> 11)
                            ? (UINT64_MAX >> 11)
                            : static_cast<uint64_t>(kilobytes);
    *bytes = capped * 1024;
    return true;
}

} // namespace

// Adds a stored correction to the heap's own count, so that most calls need no system query. If
// the process uses 90 MB while the heap reports 60 MB, the correction is 30 MB; when the heap then
// grows to 65 MB the estimate is 95 MB. With tracking off the correction stays 0, and a failed
// reading keeps the old one until the next interval.
uint32_t elvast::toolbox::UsageEstimate() {
    if (!g_estimateStarted) {
        g_estimateStarted = true;
        g_trackProcessMemory = EMUL_GetRequiredProfileInt("TrackMemoryWithGPMI", 1) != 0;
    }
    if (g_estimateCalls == kReanchorInterval) {
        g_estimateCalls = 0;
        win32::ProcessMemoryCounters counters;
        if (g_trackProcessMemory &&
            win32::GetProcessMemoryInfo(win32::GetCurrentProcess(), &counters, sizeof counters)) {
            // Modulo 2^32, as the estimate is a 32-bit figure.
            g_correction = static_cast<int32_t>(static_cast<uint32_t>(counters.pagefileUsage) -
                                                static_cast<uint32_t>(MEM_GetMemUsage()));
        }
    }
    ++g_estimateCalls;
    return static_cast<uint32_t>(MEM_GetMemUsage()) + static_cast<uint32_t>(g_correction);
}

// Runs grow-zone steps until the room reaches wanted, and returns whether it did. Enough room at
// the start means no purge at all. A graphics purge starts at step 1, skipping the step that
// merely checks again. A goal above the purge limit cannot be met, but the step count still ends
// the loop. Within the grow-zone procedure no step is granted, so the call only reports.
bool elvast::toolbox::PurgeToSize(uint32_t wanted, bool graphicsPurge) {
    int32_t attempt = graphicsPurge ? 1 : 0;
    const auto size = static_cast<int32_t>(wanted > INT32_MAX ? INT32_MAX : wanted);
    while (MaxBlockBytes() < wanted && GrowZoneStep(size, attempt)) {
    }
    return MaxBlockBytes() >= wanted;
}

// Crossing the purge limit only triggers a purge; the maximum alone decides. With limits of 100
// and 200 MB, an estimate of 90 MB and a request of 20 MB, it tries for 21 MB of room, yet admits
// the request even if nothing was freed, since 110 MB is below 200 MB. While pre-purging is
// disabled, neither limit is checked.
bool elvast::toolbox::AdmitLargeAllocation(uint32_t bytes) {
    if (g_prePurgingDisabled > 0) return true;
    const uint64_t estimate = UsageEstimate();
    if (estimate + bytes > PurgeLimit())
        PurgeToSize(static_cast<uint32_t>(
            uint64_t(bytes) + kOneMegabyte > UINT32_MAX ? UINT32_MAX : bytes + kOneMegabyte));
    return MaximumLimit() >= uint64_t(UsageEstimate()) + bytes;
}

bool elvast::toolbox::PurgeUntilAllocatable(uint32_t bytes) {
    uint32_t previous = UsageEstimate();
    for (;;) {
        // Asking for the present room plus bytes forces new memory to be freed: 5 MB wanted with
        // 20 MB of room makes the goal 25 MB.
        const uint64_t wanted = uint64_t(bytes) + MaxBlockBytes();
        const auto size = static_cast<uint32_t>(wanted > UINT32_MAX ? UINT32_MAX : wanted);
        PurgeToSize(size);
        // The trial allocation tests for one contiguous block, which the estimate cannot show. It
        // is freed at once, so nothing is reserved for the caller.
        if (void* probe = std::malloc(size); probe != nullptr) {
            std::free(probe);
            return true;
        }
        const uint32_t now = UsageEstimate();
        // Another round is made only if usage fell, which guarantees that the loop ends.
        if (now >= previous) return false;
        previous = now;
    }
}

void elvast::toolbox::GlobalAllocationCounts(int32_t* outstanding, int32_t* highest) {
    if (outstanding != nullptr) *outstanding = g_globalOutstanding;
    if (highest != nullptr) *highest = g_globalHighest;
}

void elvast::toolbox::ResetUsageEstimateForTesting() {
    g_estimateStarted = false;
    g_trackProcessMemory = false;
    g_estimateCalls = kReanchorInterval;
    g_correction = 0;
}

ELVAST_C Handle NewHandle(Size size) {
    g_memError = 0;
    return AllocateWithRetry<Handle>(size,
                                     [](uint32_t bytes) { return MEM_NewHandle(g_emulationHeap, bytes); });
}

ELVAST_C Handle NewHandleClear(Size size) {
    Handle handle = NewHandle(size);
    // The block pointer is tested as well as the handle, since a handle may have no block behind
    // it.
    if (handle != nullptr && *handle != nullptr) std::memset(*handle, 0, static_cast<size_t>(size));
    return handle;
}

ELVAST_C Handle NewHandleSys(Size size) {
    Handle handle = NewHandle(size);
    // The error follows the result alone, whatever calls made by the grow-zone procedure left in
    // it.
    g_memError = handle == nullptr ? kMemFullErr : 0;
    return handle;
}

ELVAST_C Handle NewEmptyHandle() {
    g_memError = 0;
    return g_emulationHeap == nullptr ? nullptr : MEM_NewHandle(g_emulationHeap, 0);
}

ELVAST_C void DisposeHandle(Handle handle) {
    g_memError = 0;
    if (handle != nullptr && g_emulationHeap != nullptr) MEM_DisposeHandle(g_emulationHeap, handle);
}

ELVAST_C Size GetHandleSize(Handle handle) {
    if (handle == nullptr || g_emulationHeap == nullptr) return 0;
    return static_cast<Size>(MEM_GetHandleSize(g_emulationHeap, handle));
}

// Resizes without the retry loop, so the grow-zone procedure is not called. Failure shows only in
// MemError: -109 for a null handle or no heap, -108 for a negative size or a refused resize.
ELVAST_C void SetHandleSize(Handle handle, Size size) {
    g_memError = 0;
    if (handle == nullptr || g_emulationHeap == nullptr) {
        g_memError = kNilHandleErr;
        return;
    }
    if (size < 0 || MEM_SetHandleSize(g_emulationHeap, handle, static_cast<uint32_t>(size)) != 0)
        g_memError = kMemFullErr;
}

ELVAST_C void ReallocateHandle(Handle handle, Size size) {
    SetHandleSize(handle, size);
}

// Shrinks the block to 0 bytes but keeps the handle, which can be given a size again.
ELVAST_C void EmptyHandle(Handle handle) {
    g_memError = 0;
    if (handle == nullptr) {
        g_memError = kNilHandleErr;
        return;
    }
    if (*handle != nullptr && g_emulationHeap != nullptr) MEM_SetHandleSize(g_emulationHeap, handle, 0);
}

// No lock state is kept; the call only checks for a null handle.
ELVAST_C void HLock(Handle handle) {
    if (handle == nullptr) g_memError = kMemWZErr;
}

ELVAST_C void HUnlock(Handle handle) {
    g_memError = 0;
    if (handle == nullptr) g_memError = kMemWZErr;
}

ELVAST_C Ptr NewPtr(Size size) {
    g_memError = 0;
    return AllocateWithRetry<Ptr>(size, [](uint32_t bytes) { return MEM_NewPtr(g_emulationHeap, bytes); });
}

ELVAST_C Ptr NewPtrClear(Size size) {
    Ptr ptr = NewPtr(size);
    if (ptr != nullptr) std::memset(ptr, 0, static_cast<size_t>(size));
    return ptr;
}

ELVAST_C Ptr NewPtrSys(Size) {
    return nullptr;
}

ELVAST_C void DisposePtr(Ptr ptr) {
    g_memError = 0;
    if (ptr == nullptr) {
        g_memError = kMemWZErr;
        return;
    }
    if (g_emulationHeap != nullptr) MEM_DisposePtr(g_emulationHeap, ptr);
}

ELVAST_C Size GetPtrSize(Ptr ptr) {
    if (ptr == nullptr || g_emulationHeap == nullptr) return 0;
    return static_cast<Size>(MEM_GetPtrSize(g_emulationHeap, ptr));
}

// Replaces the caller's handle with a copy and does not dispose the original, so the caller must
// keep its own reference to it. On failure the handle is left as it was.
ELVAST_C OSErr HandToHand(Handle* handle) {
    if (handle == nullptr || *handle == nullptr) return kNilHandleErr;
    const Size size = GetHandleSize(*handle);
    Handle copy = NewHandle(size);
    if (copy == nullptr) return kMemFullErr;
    if (size > 0) std::memcpy(*copy, **handle, static_cast<size_t>(size));
    *handle = copy;
    return 0;
}

ELVAST_C OSErr PtrToHand(const void* source, Handle* destination, Size size) {
    if (destination == nullptr) return kMemFullErr;
    *destination = nullptr;
    Handle copy = NewHandle(size);
    if (copy == nullptr) return kMemFullErr;
    if (size > 0 && source != nullptr) std::memcpy(*copy, source, static_cast<size_t>(size));
    *destination = copy;
    return 0;
}

// The ranges may overlap; a zero or negative count moves nothing.
ELVAST_C void BlockMove(const void* source, void* destination, Size count) {
    if (count > 0 && source != nullptr && destination != nullptr)
        std::memmove(destination, source, static_cast<size_t>(count));
}

ELVAST_C OSErr MemError() {
    return g_memError;
}

// Capped because Size is signed and the room is an unsigned 32-bit figure.
ELVAST_C Size MaxBlock() {
    const uint32_t room = MaxBlockBytes();
    return static_cast<Size>(room > INT32_MAX ? INT32_MAX : room);
}

// Reports the present room without purging, and a possible growth of 0.
ELVAST_C Size MaxMem(Size* grow) {
    g_memError = 0;
    if (grow != nullptr) *grow = 0;
    return MaxBlock();
}

ELVAST_C void PurgeSpace(int32_t* total, int32_t* contiguous) {
    if (total != nullptr) *total = 0;
    if (contiguous != nullptr) *contiguous = 0;
    g_memError = 0;
}

ELVAST_C void ReserveMem(Size) {
    g_memError = 0;
}

// Null removes the procedure; a failed allocation then gets just the one plain retry.
ELVAST_C void SetGrowZone(GrowZoneProcPtr procedure) {
    g_growZone = procedure;
    g_memError = 0;
}

ELVAST_C Ptr GetApplLimit() {
    return nullptr;
}

ELVAST_C void SetApplLimit(void*) {}
ELVAST_C void MoreMasters() {}

ELVAST_C OSErr EMUL_InitializeMemorySubsystem() {
    if (g_emulationHeap == nullptr) g_emulationHeap = MEM_NewHeap();
    // A maximum of 0 means that no limits are set yet; limits set earlier are kept.
    if (MaximumLimit() == 0) {
        const int32_t purgePercent = ProfilePercentage("MaxMemoryBeforePurgePercentage", 70);
        const int32_t maximumPercent = ProfilePercentage("MaxMemoryUsePercentage", 140);
        EMUL_SetMemUsagePercentages(purgePercent, maximumPercent);
    }
    return 0;
}

// Works out the memory budget in bytes and returns it. With 67108864 bytes installed and default
// settings, the reserve is 11184810 + 5840896 = 17025706, and half of the remaining 50083158 gives
// 25041550. The result lies between 1 MB and 2147483647.
ELVAST_C int32_t EMUL_InitMem() {
    uint64_t installed = 0;
    if (!ProfileKilobytes("ApplicationMemory", &installed)) installed = InstalledMemory();
    (void)elvast::toolbox::SetProfileNumber("FreeB4SlopAdjust", static_cast<int64_t>(installed));

    int32_t percent = EMUL_GetRequiredProfileInt("MemoryUsage", 50);
    if (percent < 1 || percent > 100) {
        percent = 50;
        (void)EMUL_SetProfileInt("MemoryUsage", 50);
    }

    uint64_t reserve = 0;
    if (!ProfileKilobytes("BaseReserve", &reserve)) {
        const int32_t slop = EMUL_GetRequiredProfileInt("Slop", 0);
        // A negative slop works through unsigned wrap-around and lowers the reserve. If the sum
        // falls below zero it becomes huge, and the budget stays at 1 MB.
        reserve = installed / 6 + (slop != 0 ? static_cast<uint64_t>(int64_t(slop) * 1024) : 5840896u);
    }

    uint64_t budget = kOneMegabyte;
    // Comparing first keeps the unsigned subtraction from wrapping when the reserve exceeds the
    // installed memory.
    if (installed > reserve && installed - reserve >= kOneMegabyte) {
        budget = (installed - reserve) / 100 * static_cast<uint64_t>(percent);
        if (budget < kOneMegabyte) budget = kOneMegabyte;
    }
    (void)elvast::toolbox::SetProfileNumber("FreeSpace", static_cast<int64_t>(budget));

    if (EMUL_GetRequiredProfileInt("AdjustWorkingSetSize", 0) != 0) {
        // Lowers the budget by 1 MB until the system accepts it as working set, so a refusal also
        // reduces the returned value. The FreeSpace entry written above keeps the earlier figure.
        while (!win32::SetProcessWorkingSetSize(win32::GetCurrentProcess(), budget, budget) &&
               budget > kOneMegabyte)
            budget -= kOneMegabyte;
    }
    // The last subtraction can go below the floor: 1572864 becomes 524288 and is raised to 1048576
    // again.
    if (budget < kOneMegabyte) budget = kOneMegabyte;
    return static_cast<int32_t>(budget > kLargestLimit ? kLargestLimit : budget);
}

namespace {

// The release steps of the managers above this one. Constant-initialised (no constructor runs), so
// steps named while the library's objects are initialised always find it.
constexpr size_t kMostShutdownSteps = 8;
void (*g_shutdownSteps[kMostShutdownSteps])() = {};
size_t g_shutdownStepCount = 0;

} // namespace

// Steps run in the order they were added. A repeated step is ignored, even when the table is full;
// a ninth different one aborts.
void elvast::toolbox::AtMemoryShutdown(void (*release)()) {
    void (** const end)() = g_shutdownSteps + g_shutdownStepCount;
    if (std::find(g_shutdownSteps, end, release) != end) return;
    if (g_shutdownStepCount == kMostShutdownSteps) std::abort(); // a step more than the managers name
    g_shutdownSteps[g_shutdownStepCount++] = release;
}

ELVAST_C void EMUL_ShutdownMemory() {
    // The steps come before the heap's disposal so that they can still release their blocks
    // through it.
    for (size_t k = 0; k < g_shutdownStepCount; ++k) g_shutdownSteps[k]();
    if (g_emulationHeap != nullptr) MEM_DisposeHeap(g_emulationHeap);
    // With the pointer cleared, later allocations fail with -108 and DisposeHandle leaves its
    // handle alone.
    g_emulationHeap = nullptr;
}

ELVAST_C OSErr EMUL_TotalMemoryUsed(uint64_t* bytes) {
    if (bytes != nullptr) *bytes = elvast::toolbox::UsageEstimate();
    return 0;
}

ELVAST_C OSErr EMUL_TotalRAMInstalled(uint64_t* bytes) {
    if (bytes != nullptr) *bytes = InstalledMemory();
    return 0;
}

ELVAST_C OSErr EMUL_SetMemUsageLimits(uint32_t purgeLimit, uint32_t maximum) {
    MEM_SetMemUsageLimits(purgeLimit, maximum);
    return 0;
}

ELVAST_C void EMUL_GetMemUsageLimits(uint32_t* purgeLimit, uint32_t* maximum) {
    if (purgeLimit != nullptr) *purgeLimit = PurgeLimit();
    if (maximum != nullptr) *maximum = MaximumLimit();
}

ELVAST_C void EMUL_SetMemUsagePercentages(double purgePercent, double maximumPercent) {
    const double installed = static_cast<double>(InstalledMemory());
    // Clamps before converting, as casting an out-of-range double is undefined. With 1073741824
    // bytes installed, 70 and 140 percent give 751619276 and 1503238553. If the installed size
    // cannot be read, both limits fall to the 28 MB floor.
    const auto limit = [installed](double percent) {
        const double bytes = installed * percent / 100.0;
        if (!(bytes >= double(kSmallestLimit))) return static_cast<uint32_t>(kSmallestLimit); // NaN too
        if (bytes >= double(kLargestLimit)) return static_cast<uint32_t>(kLargestLimit);
        return static_cast<uint32_t>(bytes);
    };
    EMUL_SetMemUsageLimits(limit(purgePercent), limit(maximumPercent));
}

ELVAST_C OSErr EMUL_NonPurgableRAMLimitReached(Boolean* reached) {
    if (reached == nullptr) return 0;
    *reached = 0;
    // Reached means that usage is above the purge limit and purging could not win back a single
    // byte of room. Asking can therefore run the grow-zone procedure.
    if (elvast::toolbox::UsageEstimate() > PurgeLimit() && !elvast::toolbox::PurgeToSize(1)) *reached = 1;
    return 0;
}

ELVAST_C void EMUL_AccountGlobalMemoryAllocation(int32_t bytes) {
    MEM_AccountAllocation(bytes);
    // Counts blocks, not bytes: a positive size adds one, a negative size removes one, and 0
    // changes nothing.
    g_globalOutstanding += bytes > 0 ? 1 : bytes < 0 ? -1 : 0;
    if (g_globalOutstanding > g_globalHighest) g_globalHighest = g_globalOutstanding;
}

ELVAST_C void EMUL_DisableProactivePrePurging() {
    ++g_prePurgingDisabled;
}

ELVAST_C void EMUL_EnableProactivePrePurging() {
    --g_prePurgingDisabled;
}
