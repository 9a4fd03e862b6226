// Memory figures of the Windows kernel stand-in over sysconf and /proc/self/statm.
#include "outside/win32/MemoryStatus.h"
#include "outside/win32/LastError.h"

#include <unistd.h>

#include <cstdio>

namespace win32 {

namespace {
uint64_t g_physicalOverride = 0;
uint32_t g_workingSetFailures = 0;
uint64_t g_workingSetMinimum = 0;
uint64_t g_workingSetMaximum = 0;
// Any non-null address serves as the pseudo handle; the kernel's own is (HANDLE)-1.
char g_currentProcessToken;
} // namespace

bool GlobalMemoryStatusEx(MemoryStatusEx* status) {
    if (status == nullptr || status->length != sizeof(MemoryStatusEx)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (g_physicalOverride != 0) {
        status->totalPhys = g_physicalOverride;
        status->availPhys = g_physicalOverride / 2;
    } else {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long available = sysconf(_SC_AVPHYS_PAGES);
        status->totalPhys = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
        status->availPhys = available > 0 && pageSize > 0 ? uint64_t(available) * uint64_t(pageSize) : 0;
    }
    status->memoryLoad =
        status->totalPhys == 0 ? 0 : uint32_t(100 - status->availPhys * 100 / status->totalPhys);
    return true;
}

void SetPhysicalMemoryForTesting(uint64_t bytes) {
    g_physicalOverride = bytes;
}

void* GetCurrentProcess() {
    return &g_currentProcessToken;
}

bool GetProcessMemoryInfo(void* process, ProcessMemoryCounters* counters, uint32_t size) {
    if (process != GetCurrentProcess()) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    if (counters == nullptr || size < sizeof(ProcessMemoryCounters)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long virtualPages = 0;
    unsigned long long residentPages = 0;
    unsigned long long sharedPages = 0;
    const bool read = statm != nullptr &&
                      std::fscanf(statm, "%llu %llu %llu", &virtualPages, &residentPages, &sharedPages) == 3;
    if (statm != nullptr) std::fclose(statm);
    if (!read) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const auto pageSize = uint64_t(sysconf(_SC_PAGESIZE));
    counters->cb = sizeof(ProcessMemoryCounters);
    counters->workingSetSize = residentPages * pageSize;
    counters->pagefileUsage = (residentPages > sharedPages ? residentPages - sharedPages : 0) * pageSize;
    if (counters->peakWorkingSetSize < counters->workingSetSize)
        counters->peakWorkingSetSize = counters->workingSetSize;
    if (counters->peakPagefileUsage < counters->pagefileUsage)
        counters->peakPagefileUsage = counters->pagefileUsage;
    return true;
}

bool SetProcessWorkingSetSize(void* process, uint64_t minimum, uint64_t maximum) {
    if (process != GetCurrentProcess()) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    if (g_workingSetFailures > 0) {
        --g_workingSetFailures;
        SetLastError(kErrorNotEnoughMemory);
        return false;
    }
    g_workingSetMinimum = minimum;
    g_workingSetMaximum = maximum;
    return true;
}

void GetRecordedWorkingSetSize(uint64_t* minimum, uint64_t* maximum) {
    if (minimum != nullptr) *minimum = g_workingSetMinimum;
    if (maximum != nullptr) *maximum = g_workingSetMaximum;
}

void FailWorkingSetSizeForTesting(uint32_t failures) {
    g_workingSetFailures = failures;
}

} // namespace win32
