// What the frame's sources share among themselves and with the library's start-up and its tests:
// the library heap, the assertion sink, the new-handler switches, the tracked-memory table's life.
#pragma once

#include "foundation/frame/Export.h"

#include <functional>

class MEM_Heap;

namespace elvast {

// The heap of the current birth; null outside birth and death.
MEM_Heap* LibraryHeap();
void SetLibraryHeap(MEM_Heap* heap);

// Runtime assertions (a failed argument check of the heaps): expression text, source file, line.
// The default sink writes one line to stderr; the call that raised it then goes on.
using AssertionSink = std::function<void(const char* expression, const char* file, int line)>;
void SetAssertionSink(AssertionSink sink); // empty: the default
void RaiseAssertion(const char* expression, const char* file, int line);

// The new handler: the load-time one throws std::bad_alloc ("bad allocation"); the reporting one
// (between birth and death) first reports the failure. Install at load, restore at unload.
void InstallLoadTimeNewHandler();
void RestorePreviousNewHandler();
void UseReportingNewHandler(bool reporting);

// Reports a failed allocation as the allocation family does (catalogue text 7, or 117 without a name).
void ReportAllocationFailure(int32_t code, const char* name, uint64_t size);
// The usage may grow by bytes: runs the purge loop above the soft limit; false above the hard one.
bool AdmitAllocation(uint64_t bytes);
// The non-VM process limit, captured at birth.
void CaptureNonVMProcessLimit();

// The tracked-memory table of a birth: 0 or 4; the leak report and teardown of a death.
int32_t CreateTrackedMemoryTable();
void ReportAndFreeTrackedMemoryTable();

// Tests only: the separators are read from the user locale again on their next use.
void ResetSeparatorsForTesting();
// Tests only: the clock decides its mode again on its next use.
void ResetClockForTesting();
// Tests only: STR_CheckVersions runs its first-call U check again.
void ResetVersionCheckForTesting();
// Tests only: DBCS-safe mode is undecided again, the replacement tag and generation writer removed.
void ResetStringTablesForTesting();
// Tests only: while on, the heaps' allocations fail as when the process allocator runs out.
void SetHeapAllocationFailureForTesting(bool failing);

} // namespace elvast
