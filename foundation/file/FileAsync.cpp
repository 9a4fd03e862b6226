// Asynchronous writes: availability, a file's asynchronous-write setting, the start of an overlapped
// write of the buffer, its completion routine, and waiting for and collecting its result.
#include "foundation/file/FileAsync.h"

#include "foundation/file/FileAccess.h"
#include "foundation/file/FileBuffer.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Tracked.h"
#include "foundation/toolbox/Monitors.h"

#include <cstddef>
#include <cstring>

namespace elvast::file {
namespace {

// The routine numbers tell a report where it came from; for an allocation the number is added to
// kLocationBase.
constexpr int32_t kAsyncRoutineSetAsynchWrite = 129;
constexpr int32_t kAsyncRoutineFlushAsync = 131;
constexpr int32_t kAsyncRoutineStart = 134;
constexpr int32_t kAsyncRoutinePending = 135;
constexpr int32_t kAsyncRoutineAllocate = 137;
constexpr int32_t kAsyncRoutineRelease = 138;
constexpr int32_t kAsyncRoutineResult = 141;
constexpr int32_t kAsyncActionReading = 16;
constexpr int32_t kAsyncActionWriting = 24;
constexpr int32_t kAsyncMessageWriteFileOnly = 25;
constexpr int32_t kAsyncLabelRecord = 116;

bool g_asyncClassRegistered = false;
uint32_t g_asyncClass = 0;

// Stays true after the platform has finished, because only WaitOnPendingOperation moves a started
// write out of this state.
bool Pending(const FILEp_AsyncData& async) {
    return async.state == kAsyncWritePending || async.state == kAsyncReadPending;
}

// The locks a pending write holds: the buffer record, its memory and the asynchronous record.
void LockWriteSources(const FILEp_SpecRec& record, const FILEp_BufferData& buffer) {
    // Locked handles keep the addresses given to PBWriteAsync valid while the write is in flight;
    // UnlockWriteSources undoes this once per write.
    for (Handle handle : {record.bufferData, buffer.memory, record.asyncData})
        static_cast<void>(U_LockHogHandle(handle, nullptr));
}

void UnlockWriteSources(Handle spec) {
    const FILEp_SpecRec& record = *ValidRecord(spec);
    const FILEp_BufferData* buffer = BufferOf(spec);
    static_cast<void>(U_UnlockHogHandle(record.bufferData));
    if (buffer != nullptr) static_cast<void>(U_UnlockHogHandle(buffer->memory));
    static_cast<void>(U_UnlockHogHandle(record.asyncData));
}

// The class is registered once for the process, and the flag is set only on success, so a failed
// registration is tried again by the next allocation.
int32_t AllocateAsync(FILEp_SpecRec& record) {
    if (!g_asyncClassRegistered) {
        if (const int32_t result = U_RegisterHog("File Asynchronous Data", &g_asyncClass); result != 0)
            return result;
        g_asyncClassRegistered = true;
    }
    Handle made = nullptr;
    const int32_t result = U_NewHogHandle(g_asyncClass, kLocationBase + kAsyncRoutineAllocate,
                                          Text(kAsyncLabelRecord), sizeof(FILEp_AsyncData), 1, &made);
    if (result != 0) return result;
    // AsyncOf answers null for a record without the sentinel, so it has to be set before the
    // record can be used.
    reinterpret_cast<FILEp_AsyncData*>(TrackedData(made))->sentinel = kFILEAsyncSentinel;
    record.asyncData = made;
    return 0;
}

// No write may be pending here, since the platform would still hold the address of the block
// inside this record.
void FreeAsync(FILEp_SpecRec& record) {
    auto* async = reinterpret_cast<FILEp_AsyncData*>(TrackedData(record.asyncData));
    if (async != nullptr) {
        // The semaphore goes first, because the memset below erases the only reference to it.
        static_cast<void>(U_DisposeSemaphore(&async->semaphore));
        std::memset(static_cast<void*>(async), 0, sizeof *async);
    }
    static_cast<void>(U_FreeHogHandle(record.asyncData));
    record.asyncData = nullptr;
}

// Starts the overlapped write of the buffer's unwritten bytes at the file's position.
int32_t StartWrite(Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kAsyncRoutineStart, spec);
    if (record == nullptr) return kDamaged;
    if (const int32_t result = LookUpTypeCreator(spec); result != 0) return result;
    if (record->fileType == kDirectoryType) {
        ReportMessage(kAsyncRoutineStart, 8, kAsyncMessageWriteFileOnly);
        return kIsDirectory;
    }
    Boolean pending = 0;
    static_cast<void>(IsOperationPending(spec, &pending));
    // The record has room for one write, so an earlier one has to be out of the way before its
    // block and semaphore are reused.
    if (pending != 0) {
        if (const int32_t flushed = Flush(spec); flushed != 0) return flushed;
    }
    FILEp_BufferData* buffer = BufferOf(spec);
    if (buffer == nullptr) return ReportError(kAsyncRoutineStart, kInvalidParameter, nullptr);
    if (record->asyncData == nullptr) {
        if (const int32_t result = AllocateAsync(*record); result != 0) return result;
    }
    FILEp_AsyncData* async = AsyncOf(spec);
    // The asynchronous record is locked twice: here for the set-up, and in LockWriteSources for
    // the life of the write. A successful start drops only this first lock.
    static_cast<void>(U_LockHogHandle(record->asyncData, nullptr));
    // The record is kept between writes, so the semaphore of the previous one is disposed of
    // before it is replaced.
    static_cast<void>(U_DisposeSemaphore(&async->semaphore));
    U_Semaphore semaphore = nullptr;
    // With a starting count of 0 the waiter blocks until the completion routine releases it. The
    // new semaphore is held in a local variable because the record is cleared below.
    if (const int32_t made = U_NewSemaphore(0, 1, &semaphore); made != 0) {
        static_cast<void>(U_UnlockHogHandle(record->asyncData));
        return made;
    }
    LockWriteSources(*record, *buffer);
    // Only gathered bytes are written: a buffer that holds read data writes nothing.
    const int32_t count = buffer->mode == kBufferWriting ? buffer->fill : 0;
    // Clearing the record drops the result and byte counts of the previous write; the semaphore
    // and sentinel must then be put back.
    std::memset(static_cast<void*>(async), 0, sizeof *async);
    async->semaphore = semaphore;
    async->sentinel = kFILEAsyncSentinel;
    async->state = kAsyncWritePending;
    async->requested = count;
    IOParam& io = async->block.ioParam;
    // The routine FILE_Birth made; the procedure itself when the package was not born, so that the
    // wait still ends.
    void* routine = CompletionRoutine();
    io.ioCompletion =
        routine != nullptr ? reinterpret_cast<IOCompletionUPP>(routine) : &AsynchronousWriteDone;
    io.ioRefNum = record->dataRef;
    io.ioVRefNum = record->volume;
    io.ioNamePtr = record->name;
    io.ioBuffer = reinterpret_cast<Ptr>(TrackedData(buffer->memory));
    io.ioReqCount = count;
    // Mode 0 writes at the file's current mark. That is the place of the buffer's first byte, as
    // gathering bytes moves only the cursor and leaves the real position at the buffer's start.
    io.ioPosMode = 0;
    io.ioPosOffset = 0;
    const OSErr error = PBWriteAsync(&async->block);
    if (error == 0) {
        // The write may change the file's length, so the remembered sizes are dropped.
        record->dataSize = -1;
        record->resourceSize = -1;
        static_cast<void>(U_UnlockHogHandle(record->asyncData));
        return 0;
    }
    ReportSysError(kAsyncRoutineStart, error, kAsyncActionWriting, record->name);
    // Nothing is in flight after a failed start, so both sets of locks are released and the record
    // is freed. The buffer's fill is left alone: the gathered bytes are still there.
    UnlockWriteSources(spec);
    static_cast<void>(U_UnlockHogHandle(record->asyncData));
    async->state = kAsyncIdle;
    FreeAsync(*record);
    return error;
}

} // namespace

FILEp_AsyncData* AsyncOf(Handle spec) {
    const FILEp_SpecRec* record = ValidRecord(spec);
    if (record == nullptr || record->asyncData == nullptr) return nullptr;
    auto* async = reinterpret_cast<FILEp_AsyncData*>(TrackedData(record->asyncData));
    return async != nullptr && async->sentinel == kFILEAsyncSentinel ? async : nullptr;
}

int32_t GetFileAsynch(Handle spec, Boolean* available) {
    if (available == nullptr) return 0;
    *available = 0;
    // The process switch is tested first and is the whole test when spec is null; the system
    // version counts only for a file.
    if (!FileAsynch()) return 0;
    // An NT-family system of version 4 or later runs overlapped I/O.
    *available = spec != nullptr ? EMUL_IsAtLeastOSVersion(4) : 1;
    return 0;
}

int32_t SetAsynchWrite(Handle spec, int32_t increment, Boolean flag) {
    Boolean available = 0;
    static_cast<void>(GetFileAsynch(spec, &available));
    if (available == 0) return 0;
    FILEp_SpecRec* record = CheckedRecord(kAsyncRoutineSetAsynchWrite, spec);
    if (record == nullptr) return kDamaged;
    if (record->dataOpen == 0) return ReportError(kAsyncRoutineSetAsynchWrite, kFileClosed, nullptr);
    if (BufferOf(spec) == nullptr || (record->openFlags & kOpenAsynchronous) == 0) return 0;
    // The increment is stored even when the flag is being cleared; GrowForWrite reads it when a
    // write does not fit.
    record->asyncIncrement = increment == -1 ? kDefaultBufferSize : increment;
    // Bytes gathered under the old setting are written out before the flag changes.
    if (const int32_t flushed = Flush(spec); flushed != 0) return flushed;
    BufferOf(spec)->asyncWrite = flag != 0 ? 1 : 0;
    return 0;
}

int32_t FlushAsync(Handle spec, Boolean* started) {
    if (started != nullptr) *started = 0;
    if (CheckedRecord(kAsyncRoutineFlushAsync, spec) == nullptr) return kDamaged;
    Boolean available = 0;
    static_cast<void>(GetFileAsynch(spec, &available));
    const FILEp_BufferData* buffer = BufferOf(spec);
    // Without all three conditions the bytes are written before this returns, and *started stays 0
    // to show that there is nothing to wait for.
    if (available == 0 || buffer == nullptr || buffer->asyncWrite == 0) return Flush(spec);
    const int32_t result = StartWrite(spec);
    if (result == 0 && started != nullptr) *started = 1;
    return result;
}

int32_t IsOperationPending(Handle spec, Boolean* pending) {
    if (pending != nullptr) *pending = 0;
    if (CheckedRecord(kAsyncRoutinePending, spec) == nullptr) return kDamaged;
    const FILEp_AsyncData* async = AsyncOf(spec);
    if (async != nullptr && pending != nullptr) *pending = Pending(*async) ? 1 : 0;
    return 0;
}

int32_t WaitOnPendingOperation(Handle spec) {
    if (CheckedRecord(kAsyncRoutinePending, spec) == nullptr) return kDamaged;
    FILEp_AsyncData* async = AsyncOf(spec);
    if (async == nullptr || !Pending(*async)) return 0;
    // The completion routine runs inside this wait, in this thread, and releases the semaphore.
    Boolean acquired = 0;
    int32_t result = U_WaitForSemaphore(&async->semaphore, -1, &acquired);
    // The state leaves pending before the buffer is restarted, so a call that comes back through
    // CollectPendingWrite does not wait a second time.
    async->state = kAsyncCollected;
    if (result == 0) {
        if (FILEp_BufferData* buffer = BufferOf(spec); buffer != nullptr) {
            // The bytes have been handed over. With a fill of 0 RestartBuffer sees nothing
            // unwritten and just takes up the real position; otherwise it would write the same
            // bytes again.
            buffer->fill = 0;
            result = RestartBuffer(spec);
        }
    }
    UnlockWriteSources(spec);
    return result;
}

// The numbers stay in the record after collection, so a repeated call gives them again until the
// next write starts or the record is released.
int32_t GetPendingOperationResult(Handle spec, int32_t* requested, int32_t* written) {
    if (requested != nullptr) *requested = 0;
    if (written != nullptr) *written = 0;
    FILEp_SpecRec* record = CheckedRecord(kAsyncRoutineResult, spec);
    if (record == nullptr) return kDamaged;
    FILEp_AsyncData* async = AsyncOf(spec);
    if (async == nullptr) return 0;
    const bool wasPending = Pending(*async);
    if (wasPending) {
        if (const int32_t waited = WaitOnPendingOperation(spec); waited != 0) return waited;
    }
    if (async->state != kAsyncCollected) return 0;
    // Both counts are set before the failure is looked at: a write of 5000 bytes that stopped
    // after 3000 gives 5000 and 3000 along with its error.
    if (requested != nullptr) *requested = async->requested;
    if (written != nullptr) *written = async->actual;
    if (async->result == 0) return 0;
    return ReportSysError(kAsyncRoutineResult, async->result,
                          wasPending ? kAsyncActionWriting : kAsyncActionReading, record->name);
}

int32_t CollectPendingWrite(Handle spec) {
    const FILEp_AsyncData* async = AsyncOf(spec);
    // An already collected write is passed over, so its failure is not reported again by every
    // later flush or buffered write.
    if (async == nullptr || !Pending(*async)) return 0;
    return GetPendingOperationResult(spec, nullptr, nullptr);
}

int32_t ReleaseAsync(Handle spec) {
    FILEp_SpecRec* record = CheckedRecord(kAsyncRoutineRelease, spec);
    if (record == nullptr) return kDamaged;
    if (record->asyncData == nullptr) return 0;
    // The platform may still be writing from the buffer and into the record.
    const int32_t result = CollectPendingWrite(spec);
    // The record is freed even when the collected write failed; the failure is still returned.
    FreeAsync(*record);
    return result;
}

void AsynchronousWriteDone(ParamBlockRec* block) {
    // The platform passes back only the parameter block. The record is found by subtracting the
    // block's offset, so the block must stay embedded in FILEp_AsyncData.
    auto* async = reinterpret_cast<FILEp_AsyncData*>(reinterpret_cast<uint8_t*>(block) -
                                                     offsetof(FILEp_AsyncData, block));
    async->actual = block->ioParam.ioActCount;
    const int32_t released = U_UnacquireSemaphore(&async->semaphore);
    // A platform error takes precedence over a failed release. Storing it after the release works
    // because this routine runs in the waiting thread, which reads the result only after its wait
    // returns.
    async->result = block->ioParam.ioResult != 0 ? block->ioParam.ioResult : released;
}

void ForgetAsyncClassForTesting() {
    // Only the flag is cleared; the next AllocateAsync overwrites the old class number.
    g_asyncClassRegistered = false;
}

} // namespace elvast::file
