// Machine-wide registration of the stage and scene holders: one record per block in a named mapping
// that every process loading the library shares, each guarded by a named semaphore. A process that
// takes a block over from another makes the holder give it up by running the holder's own shutdown
// routine in the holder's process, and waits for it.
#pragma once

#include <cstdint>

namespace morvith {

// A holder's shutdown routine: ends its use of the stage or scene; its answer is not read.
using ShutdownRoutine = int32_t (*)(uint32_t userData);

// A block's record: the routine (an address in the holder's process; 0 none), its argument and the
// holder's process id. All zero: nobody holds the block.
struct FxIntercomRecord {
    uint64_t routine = 0;
    uint32_t userData = 0;
    uint32_t processId = 0;
    bool operator==(const FxIntercomRecord&) const = default;
};

enum class IntercomBlock { Stage = 0, Scene = 1 };

// Makes or opens both blocks and this process's listener for shutdown calls; 1 when both blocks are
// there. ReleaseIntercom clears a shared record still equal to what this process last wrote, then
// lets go of everything.
int32_t InitIntercom();
void ReleaseIntercom();

// Registers (flags bit 0 set) this process as the holder with the routine and its argument, making
// another holder shut down first (1; 0 when its shutdown fails or runs out of time, every record as
// it was), or clears the record whoever holds it (1). 0 when the block is unavailable.
int32_t RegisterScene(ShutdownRoutine routine, uint32_t userData, uint32_t flags);
int32_t RegisterStage(ShutdownRoutine routine, uint32_t userData, uint32_t flags);

// Runs a record's shutdown routine: directly in this process, else in its holder's through its
// listener, waiting up to 6 s. 1 when it ended in time; 0 for no routine, a holder that is gone or
// runs out of time. The holder runs only the routine it registered itself: a record naming another
// address is refused there.
int32_t IntercomShutdown(const FxIntercomRecord& record);

// Takes the stage lock (up to 12 s; running out goes on as if taken) and gives it back: the answer
// of StageLock goes to StageUnlock.
bool StageLock();
void StageUnlock(bool taken);

// Tests: the time a shutdown in another process is awaited (0: the usual 6 s).
void SetShutdownWaitForTesting(uint32_t milliseconds);

// The shared record of a block as it is now (zeros when the block is unavailable).
FxIntercomRecord SharedRecord(IntercomBlock block);

} // namespace morvith
