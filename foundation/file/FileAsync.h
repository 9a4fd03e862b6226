// Asynchronous writes of a file's buffer: the availability test, a file's asynchronous-write
// setting, the start of one overlapped write of the gathered bytes, its completion routine and the
// wait for and collection of its result. The write completes in the thread that started it, in
// that thread's next alertable wait; waiting and collecting belong to that thread. One write per
// file at a time: writing, flushing, closing or disposing of a file first collects its pending one.
#pragma once

#include "foundation/frame/System.h"
#include "foundation/toolbox/FileManager.h"

namespace elvast::file {

inline constexpr int32_t kFILEAsyncSentinel = static_cast<int32_t>(0xBAD00A55u);
inline constexpr int32_t kAsyncIdle = 0;
inline constexpr int32_t kAsyncWritePending = 1;
inline constexpr int32_t kAsyncReadPending = 2;
inline constexpr int32_t kAsyncCollected = 3;

// The asynchronous record behind a file record's handle (a tracked handle of the class "File
// Asynchronous Data"). The completion routine sets result and actual and releases the semaphore,
// in the thread that started the write; the waiter reads them after acquiring it.
struct FILEp_AsyncData {
    int32_t sentinel;      // 0xBAD00A55
    int32_t state;         // idle, write pending, read pending (never started here), collected
    int32_t result;        // the write's platform result
    int32_t requested;     // bytes handed to the write
    int32_t actual;        // bytes written
    ParamBlockRec block;   // the emulation's parameter block of the write
    U_Semaphore semaphore; // count 0, maximum 1
};

// The record of a file record's asynchronous data, or null when it has none.
FILEp_AsyncData* AsyncOf(Handle spec);

// *available := whether asynchronous I/O may be used (for a file, or in general when spec is null);
// always 0.
int32_t GetFileAsynch(Handle spec, Boolean* available);
// With flag set, the file's buffer grows to hold every later write until FlushAsync (increment -1:
// 8192 bytes of room added beyond each write). 783 for a closed file; nothing happens (0) when
// asynchronous I/O is not available or the file has no buffer or was not opened asynchronously.
int32_t SetAsynchWrite(Handle spec, int32_t increment, Boolean flag);
// Starts the overlapped write of the buffer's gathered bytes when asynchronous I/O is available
// and the file's asynchronous-write flag is set (*started 1); otherwise writes them at once
// (*started 0). started may be null.
int32_t FlushAsync(Handle spec, Boolean* started);
// *pending := 1 from the start of a write until it is collected (also after it has completed).
int32_t IsOperationPending(Handle spec, Boolean* pending);
// Waits alertably, without limit, for the pending write (its completion runs inside the wait),
// collects it and starts the buffer empty at the file's position; 0 when nothing is pending.
int32_t WaitOnPendingOperation(Handle spec);
// Waits for a pending write, then gives the bytes handed to the last write and the bytes written;
// a failed write is reported here and its platform code returned. Outputs may be null.
int32_t GetPendingOperationResult(Handle spec, int32_t* requested, int32_t* written);

// Collects a pending write before its buffer's memory is written, moved or freed: the failure of a
// write that failed is reported and returned; 0 when none is pending.
int32_t CollectPendingWrite(Handle spec);
// Frees the asynchronous record (after collecting its write) and clears the handle.
int32_t ReleaseAsync(Handle spec);
// The completion procedure handed to the emulation (through FILE_Birth's routine).
void AsynchronousWriteDone(ParamBlockRec* block);

// Tests only: the memory class is registered again on the next allocation.
void ForgetAsyncClassForTesting();

} // namespace elvast::file
