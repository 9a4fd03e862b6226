// Memory figures of the Windows kernel stand-in: installed physical memory, the process's memory
// counters and its working-set bounds.
#pragma once

#include <cstdint>

namespace win32 {

// What GlobalMemoryStatusEx answers (lengths in bytes); only the fields our callers read.
struct MemoryStatusEx {
    uint32_t length = sizeof(MemoryStatusEx); // must be this size, else the call fails
    uint32_t memoryLoad = 0;                  // percent of physical memory in use
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
};

// Physical memory from sysconf (pages x page size), or the figure set for tests. False with
// kErrorInvalidParameter for a null record or a wrong length.
bool GlobalMemoryStatusEx(MemoryStatusEx* status);
// Makes totalPhys (and availPhys, half of it) answer bytes; 0 goes back to the machine's figure.
void SetPhysicalMemoryForTesting(uint64_t bytes);

// The process-memory counters of the process-status library; the figures are read from
// /proc/self/statm: the working set is the resident size, the page-file usage (the memory committed
// to the process alone) the resident pages not shared with other processes. The virtual size is no
// measure here: sanitizers reserve terabytes of it.
struct ProcessMemoryCounters {
    uint32_t cb = sizeof(ProcessMemoryCounters);
    uint32_t pageFaultCount = 0;
    uint64_t workingSetSize = 0;
    uint64_t peakWorkingSetSize = 0;
    uint64_t pagefileUsage = 0;
    uint64_t peakPagefileUsage = 0;
};

// The pseudo handle of the calling process.
void* GetCurrentProcess();
// Fills counters for the calling process (its pseudo handle); false with the last error for another
// handle (kErrorInvalidHandle), a size below the record's or a file that cannot be read.
bool GetProcessMemoryInfo(void* process, ProcessMemoryCounters* counters, uint32_t size);
// Working-set bounds are recorded, not applied (Linux has no such bound for a process): the call
// succeeds for the calling process unless tests made the next `failures` calls fail with
// kErrorNotEnoughMemory (the error a bound above the available memory gives).
bool SetProcessWorkingSetSize(void* process, uint64_t minimum, uint64_t maximum);
// The bounds of the last successful call (0 and 0 before any).
void GetRecordedWorkingSetSize(uint64_t* minimum, uint64_t* maximum);
void FailWorkingSetSizeForTesting(uint32_t failures);

} // namespace win32
