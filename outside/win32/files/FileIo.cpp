// File calls of the Windows stand-in on open handles: reads, writes, overlapped I/O, pointer, times.
#include "outside/win32/files/Files.h"

#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Fail.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Metadata.h"
#include "outside/win32/files/OpenFiles.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace win32 {
namespace detail {
namespace {

// Moves bytes between caller buffers and host files, and keeps the file pointer, size and times of
// open handles. ReadFile and WriteFile meet in ReadOrWrite, which transfers at once under the
// file's pointer lock or passes the request to OverlappedTransfer; these and WriteFileEx end in
// Transfer, while CopyFileRange lets the kernel move the data. A deferred request is marked
// pending, run by one worker thread and published through StoreOutcome, where GetOverlappedResult
// finds it. Its buffer and Overlapped record are held by plain pointer and must outlive the
// operation. The globals are process-wide settings and counters.
std::atomic<OverlappedCompletion> g_completion{OverlappedCompletion::Immediate};
// The value 0 means no limit. A shortened write still succeeds and reports the smaller count, so a
// caller has to compare the count with what it asked for.
std::atomic<uint32_t> g_overlappedWriteLimit{0};
std::atomic<bool> g_zeroBlocksAsHoles{false};

// Compares piece by piece with a fixed block of zeros: 10000 bytes take pieces of 4096, 4096 and
// 1808. The first piece that differs ends the search. A length of 0 answers true, which is why
// Transfer tests the length itself.
bool AllZero(const unsigned char* bytes, uint32_t length) {
    static const unsigned char zeros[4096] = {};
    for (uint32_t at = 0; at < length; at += sizeof zeros) {
        const uint32_t part = std::min<uint32_t>(length - at, sizeof zeros);
        if (std::memcmp(bytes + at, zeros, part) != 0) return false;
    }
    return true;
}
// These three counters are raised at the start of WriteFile, before its arguments are checked, so
// refused calls count as well. WriteFileEx does not touch them.
std::atomic<uint64_t> g_writeFileCalls{0};
std::atomic<uint32_t> g_lastWriteFileLength{0};
std::atomic<uint64_t> g_writeFileBytes{0};
// SetKernelCopyFailureForTesting's errno (0: none) and the bytes each copy moves before it.
std::atomic<int> g_kernelCopyFailure{0};
std::atomic<uint64_t> g_kernelCopyFailureAfter{0};

// The bytes an overlapped write takes of length.
uint32_t OverlappedWriteLength(bool write, uint32_t length) {
    // With a limit of 4096, a write of 10000 bytes becomes 4096 and one of 100 stays 100. Reads
    // keep their length.
    const uint32_t most = g_overlappedWriteLimit.load();
    return write && most != 0 ? std::min(length, most) : length;
}

// The process's file-size limit (RLIMIT_FSIZE) in bytes, UINT64_MAX for none. Growing a file past
// it raises SIGXFSZ, which ends the process; Windows knows no such signal and fails the call
// instead, so the stand-in answers "file too large" before the host call.
uint64_t FileSizeLimit() {
    // A failed query counts as no limit.
    struct rlimit limit {};
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
               ? static_cast<uint64_t>(limit.rlim_cur)
               : UINT64_MAX;
}

// True when a file that ends at `end` would pass the process's file-size limit.
bool PastFileSizeLimit(uint64_t end) {
    return end > FileSizeLimit();
}

// Where waits for a deferred completion without an event sleep; notified after each completion.
std::mutex g_completedMutex;
// The mutex guards no data, since the status lives in the caller's record. A completing thread
// takes and drops it between storing the status and notifying; otherwise a waiter that had just
// seen "pending" could miss the notification and sleep on.
std::condition_variable g_completed;

// The thread that completes deferred overlapped operations, in the order they were issued.
class CompletionWorker {
public:
    // Lets a job that is already running finish and drops those still queued, because Run tests
    // stopping_ before it takes another. The thread is joinable only if something was ever posted.
    ~CompletionWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // The thread starts with the first job. Starting it under the mutex keeps two first callers
    // from both assigning thread_, which would end the process if one were already running.
    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        changed_.notify_all();
    }

    // Holding affects the next job to be taken, not one that is running. Releasing wakes the
    // thread, which then works through the queue in its old order.
    void SetHeld(bool held) {
        {
            std::lock_guard lock(mutex_);
            held_ = held;
        }
        changed_.notify_all();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // The stop request is tested apart from the hold; otherwise a held worker would never
            // wake and the destructor's join would hang.
            changed_.wait(lock, [this] { return stopping_ || (!held_ && !jobs_.empty()); });
            if (stopping_) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // The job runs without the mutex, so other threads can post or change the hold during
            // a long transfer. The job was moved out of the queue first, so nothing refers to the
            // deque meanwhile.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    // Guards jobs_, held_, stopping_ and the start of thread_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool held_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

CompletionWorker& Worker() {
    // Built at first use and destroyed at process exit, where the destructor joins the thread.
    static CompletionWorker worker;
    return worker;
}

// The acquire pairs with the release in StoreOutcome: a thread that sees a final status also sees
// the count and, after a read, the bytes in the buffer. The caller's record has plain integer
// fields, hence atomic_ref.
uintptr_t LoadStatus(Overlapped& overlapped) {
    return std::atomic_ref<uintptr_t>(overlapped.internal).load(std::memory_order_acquire);
}

// The count first, then the status that publishes it.
void StoreOutcome(Overlapped& overlapped, uint32_t error, uint32_t count) {
    std::atomic_ref<uintptr_t>(overlapped.internalHigh).store(count, std::memory_order_relaxed);
    std::atomic_ref<uintptr_t>(overlapped.internal).store(error, std::memory_order_release);
}

// A failed status call gives 0, so callers then count the whole end of a write as growth.
uint64_t FileSize(const FileObject& file) {
    struct stat st;
    return fstat(file.fd(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Both fields can be set at once: a transfer that fails halfway keeps the count of bytes moved
// before the error.
struct Outcome {
    uint32_t error = 0;
    uint32_t count = 0;
};

// One read or write at offset. A read of at least one byte that finds the end of the file gives
// kErrorHandleEof when endIsError is set. A write with reserve set may reserve the file's space
// ahead of it.
Outcome Transfer(FileObject& file, bool write, void* buffer, uint32_t length, uint64_t offset,
                 bool endIsError, bool reserve) {
    Outcome outcome;
    // The length is subtracted from the maximum instead of added to the offset, since that sum
    // could wrap around. An offset of all ones is refused here.
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - length) {
        outcome.error = kErrorInvalidParameter;
        return outcome;
    }
    if (write) {
        const uint64_t end = offset + length;
        const uint64_t limit = FileSizeLimit();
        const bool zeroHoles = g_zeroBlocksAsHoles.load();
        // The file's size matters only to a drive with a capacity, to a write that ends past the
        // size limit, and to zero blocks kept as holes: any other write spares the host's status
        // call (the size may change under it anyway, from another handle or process).
        if (file.settings().capacity != 0 || end > limit || zeroHoles) {
            const uint64_t size = FileSize(file);
            // Only growth counts against the capacity. For a file of 1000 bytes, 300 bytes written
            // at 900 add 200, and a write that ends inside the file adds 0.
            outcome.error = CheckCapacity(file, end > size ? end - size : 0);
            // The test on the old size lets a file that is already larger than the limit be
            // overwritten within its present length.
            if (outcome.error == 0 && end > size && end > limit) outcome.error = kErrorFileTooLarge;
            if (outcome.error != 0) return outcome;
            // Only zeros that start at or after the end can become a hole. Zeros over existing
            // data have to be written, or the old bytes would stay.
            if (zeroHoles && length > 0 && offset >= size &&
                AllZero(static_cast<const unsigned char*>(buffer), length)) {
                if (ftruncate(file.fd(), static_cast<off_t>(end)) != 0)
                    outcome.error = ErrorFromErrno(errno);
                else
                    outcome.count = length;
                return outcome;
            }
        }
        // Space reserved past the end would turn into allocated zeros where a later extension
        // should leave holes, and under a size limit the write alone decides.
        if (reserve && !zeroHoles && limit == UINT64_MAX) file.Reserve(offset, end);
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    // The host may move fewer bytes than asked, so the rest is requested again from where the last
    // call stopped. The offset is passed explicitly and the descriptor's own position is never
    // used.
    while (outcome.count < length) {
        const size_t wanted = length - outcome.count;
        const off_t at = static_cast<off_t>(offset + outcome.count);
        const ssize_t done = write ? pwrite(file.fd(), bytes + outcome.count, wanted, at)
                                   : pread(file.fd(), bytes + outcome.count, wanted, at);
        if (done < 0) {
            // An interrupted call moved nothing, so the same piece is tried again.
            if (errno == EINTR) continue;
            outcome.error = ErrorFromErrno(errno);
            return outcome;
        }
        if (done == 0) break; // end of the file (reads) or nothing more taken (writes)
        outcome.count += static_cast<uint32_t>(done);
    }
    // In a file of 100 bytes, a read of 50 at 80 gives 20 bytes and no error, while one at 100
    // gives none and, if endIsError is set, kErrorHandleEof. A read of length 0 succeeds anywhere.
    if (!write && endIsError && length > 0 && outcome.count == 0) outcome.error = kErrorHandleEof;
    if (write && outcome.count < length && outcome.error == 0) outcome.error = kErrorDiskFull;
    return outcome;
}

// True means finished and successful. In the deferred modes the answer is false with
// kErrorIoPending, which a caller must tell apart from a real failure.
bool OverlappedTransfer(const std::shared_ptr<FileObject>& file, bool write, void* buffer, uint32_t length,
                        uint32_t* count, Overlapped* overlapped) {
    std::shared_ptr<EventObject> event;
    if (overlapped->event != nullptr) {
        event = FindObjectAs<EventObject>(overlapped->event);
        if (!event) return Fail(kErrorInvalidHandle);
        // Reset before the request is issued, so that a signal left from an earlier operation is
        // not taken for this one.
        event->Reset();
    }
    const uint64_t offset = (static_cast<uint64_t>(overlapped->offsetHigh) << 32) | overlapped->offset;
    if (count != nullptr) *count = 0;
    // Must come before the job is posted: the worker could otherwise finish first and have its
    // result overwritten with "pending", leaving waiters asleep.
    StoreOutcome(*overlapped, kStatusPending, 0);
    length = OverlappedWriteLength(write, length);
    const OverlappedCompletion mode = g_completion.load();
    if (mode == OverlappedCompletion::Immediate) {
        const Outcome outcome = Transfer(*file, write, buffer, length, offset, true, true);
        StoreOutcome(*overlapped, outcome.error, outcome.count);
        // A failure found at once is told by the return value and leaves the event unset. The
        // deferred path below sets the event for failures too, as its caller has already returned.
        if (outcome.error != 0) return Fail(outcome.error);
        if (event) event->Set();
        if (count != nullptr) *count = outcome.count;
        return true;
    }
    // The shared pointers keep the file and event objects alive until the job has run, even if
    // their handles are closed. The offset is captured by value, so it no longer depends on the
    // record.
    Worker().Post([file, write, buffer, length, offset, overlapped, event] {
        const Outcome outcome = Transfer(*file, write, buffer, length, offset, true, true);
        StoreOutcome(*overlapped, outcome.error, outcome.count);
        // Set after the outcome is stored, so that a thread woken by the event finds the final
        // status.
        if (event) event->Set();
        { std::lock_guard lock(g_completedMutex); }
        g_completed.notify_all();
    });
    return Fail(kErrorIoPending);
}

// A WriteFileEx routine waiting for its thread's alertable wait; owned by the queue until it runs.
struct QueuedCompletion {
    OverlappedCompletionRoutine routine = nullptr;
    Overlapped* overlapped = nullptr;
};

void RunQueuedCompletion(uintptr_t data) {
    // Takes back the ownership that WriteFileEx released into the integer, so the entry is freed
    // once the routine returns.
    const std::unique_ptr<QueuedCompletion> queued(reinterpret_cast<QueuedCompletion*>(data));
    Overlapped& overlapped = *queued->overlapped;
    const uintptr_t count =
        std::atomic_ref<uintptr_t>(overlapped.internalHigh).load(std::memory_order_relaxed);
    queued->routine(static_cast<uint32_t>(LoadStatus(overlapped)), static_cast<uint32_t>(count), &overlapped);
}

bool ReadOrWrite(Handle handle, bool write, void* buffer, uint32_t length, uint32_t* count,
                 Overlapped* overlapped) {
    const std::shared_ptr<FileObject> file = FindObjectAs<FileObject>(handle);
    if (!file) return Fail(kErrorInvalidHandle);
    if (!(write ? file->CanWrite() : file->CanRead())) return Fail(kErrorAccessDenied);
    if (buffer == nullptr && length > 0) return Fail(kErrorInvalidParameter);
    // The mode comes from how the handle was opened, not from whether a record was passed. Such a
    // handle needs a record for its offset and leaves the file pointer alone.
    if (file->settings().overlapped) {
        if (overlapped == nullptr) return Fail(kErrorInvalidParameter);
        return OverlappedTransfer(file, write, buffer, length, count, overlapped);
    }
    if (overlapped == nullptr && count == nullptr) return Fail(kErrorInvalidParameter);
    // Held through the whole transfer, so two threads using one handle get successive ranges
    // instead of both starting from the same pointer.
    std::lock_guard lock(file->pointerMutex);
    const uint64_t offset = overlapped != nullptr
                                ? (static_cast<uint64_t>(overlapped->offsetHigh) << 32) | overlapped->offset
                                : file->pointer;
    // Here the end of the file is no error: a read at the end succeeds with a count of 0. Space is
    // reserved for writes only.
    const Outcome outcome = Transfer(*file, write, buffer, length, offset, false, write);
    // The pointer moves even after a failure, by the bytes that were transferred. With a record it
    // ends up behind the record's range: offset 4096 and 100 bytes leave it at 4196.
    file->pointer = offset + outcome.count;
    if (count != nullptr) *count = outcome.count;
    if (overlapped != nullptr) {
        // A record on a handle without overlapped I/O: done at once at its offset.
        StoreOutcome(*overlapped, outcome.error, outcome.count);
        if (outcome.error == 0 && overlapped->event != nullptr) SetEvent(overlapped->event);
    }
    return outcome.error == 0 || Fail(outcome.error);
}

} // namespace
} // namespace detail

using namespace detail;

void SetZeroBlocksAsHolesForTesting(bool on) {
    g_zeroBlocksAsHoles.store(on);
}

void SetShortOverlappedWritesForTesting(uint32_t mostBytes) {
    g_overlappedWriteLimit.store(mostBytes);
}

void SetOverlappedCompletion(OverlappedCompletion mode) {
    g_completion.store(mode);
    // Leaving the held mode releases the queue, so operations issued while it was held still
    // complete, also when the new mode is immediate.
    Worker().SetHeld(mode == OverlappedCompletion::Held);
}

bool ReadFile(Handle file, void* buffer, uint32_t length, uint32_t* bytesRead, Overlapped* overlapped) {
    return ReadOrWrite(file, false, buffer, length, bytesRead, overlapped);
}

// Clones the whole blocks where it can and lets the kernel copy the rest. The file pointers of
// both handles are neither read nor moved. Once moving has begun, result tells how far it came,
// also on failure.
bool CopyFileRange(Handle from, uint64_t fromOffset, Handle to, uint64_t toOffset, uint64_t bytes,
                   FileRangeCopy* result) {
    FileRangeCopy done;
    if (result != nullptr) *result = done;
    const std::shared_ptr<FileObject> source = FindObjectAs<FileObject>(from);
    const std::shared_ptr<FileObject> target = FindObjectAs<FileObject>(to);
    if (!source || !target) return Fail(kErrorInvalidHandle);
    if (!source->CanRead() || !target->CanWrite()) return Fail(kErrorAccessDenied);
    const auto most = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    // The test of bytes comes first because the two subtractions after it would wrap for a larger
    // value.
    if (bytes > most || fromOffset > most - bytes || toOffset > most - bytes)
        return Fail(kErrorInvalidParameter);
    if (bytes == 0) return true;
    // The checks a write of the range makes, before anything moves: the kernel would end the
    // process (SIGXFSZ) for a copy past the size limit.
    const uint64_t end = toOffset + bytes;
    const uint64_t size = FileSize(*target);
    if (const uint32_t error = CheckCapacity(*target, end > size ? end - size : 0)) return Fail(error);
    if (end > size && end > FileSizeLimit()) return Fail(kErrorFileTooLarge);

    // A clone takes whole blocks at block offsets; a file system without clones refuses at once
    // (EOPNOTSUPP, EXDEV between file systems, EINVAL), and the kernel's copy moves the range.
    struct statfs volume {};
    const uint64_t block =
        fstatfs(target->fd(), &volume) == 0 && volume.f_bsize > 0 ? uint64_t(volume.f_bsize) : 0;
    const int failure = g_kernelCopyFailure.load();
    const uint64_t failureAfter = g_kernelCopyFailureAfter.load();
    // With 4096-byte blocks and aligned offsets, 10000 bytes are cloned as 8192 and the remaining
    // 1808 are left to the loop. An unknown block size, or a failure set for testing, skips the
    // clone.
    if (failure == 0 && block != 0 && fromOffset % block == 0 && toOffset % block == 0 && bytes >= block) {
        struct file_clone_range range {};
        range.src_fd = source->fd();
        range.src_offset = fromOffset;
        range.src_length = bytes / block * block;
        range.dest_offset = toOffset;
        // A refused clone is not an error: copied stays 0 and the loop moves the full range.
        if (ioctl(target->fd(), FICLONERANGE, &range) == 0) done.copied = done.cloned = range.src_length;
    }
    // At most a gigabyte a call: the kernel's own limit on one transfer is about 2 GiB.
    constexpr uint64_t kCopyPiece = uint64_t{1} << 30;
    while (done.copied < bytes) {
        // Offsets are worked out anew on each pass from what was copied. Passing them by pointer
        // keeps the kernel from using the descriptors' own positions.
        loff_t in = static_cast<loff_t>(fromOffset + done.copied);
        loff_t out = static_cast<loff_t>(toOffset + done.copied);
        uint64_t want = std::min(bytes - done.copied, kCopyPiece);
        // With a failure set after 5000 bytes, the first piece is cut to 5000 and the next comes
        // out as 0. Since bytes are still left at that point, 0 can only mean that the set failure
        // is due.
        if (failure != 0) want = std::min(want, failureAfter > done.copied ? failureAfter - done.copied : 0);
        const ssize_t moved =
            want == 0 ? -1 : copy_file_range(source->fd(), &in, target->fd(), &out, want, 0);
        if (moved < 0) {
            const int error = want == 0 ? failure : errno;
            if (error == EINTR) continue;
            if (result != nullptr) *result = done;
            // Kernels and file systems that cannot copy between these two files.
            if (error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL ||
                error == EBADF || error == ETXTBSY)
                return Fail(kErrorNotSupported);
            return Fail(ErrorFromErrno(error));
        }
        // A source shorter than the range still ends in success, so the caller has to compare
        // copied with the bytes it asked for.
        if (moved == 0) break; // the source's end
        done.copied += static_cast<uint64_t>(moved);
    }
    if (result != nullptr) *result = done;
    return true;
}

void SetKernelCopyFailureForTesting(int error, uint64_t afterBytes) {
    // The byte count is stored before the errno, and CopyFileRange loads them the other way round,
    // so a copy that sees the new errno does not pair it with the old count.
    g_kernelCopyFailureAfter.store(afterBytes);
    g_kernelCopyFailure.store(error);
}

WriteFileCalls WriteFileCallsForTesting() {
    // The three values are loaded one after another, so they belong together only while no other
    // thread is writing.
    return WriteFileCalls{g_writeFileCalls.load(), g_lastWriteFileLength.load(), g_writeFileBytes.load()};
}

bool WriteFile(Handle file, const void* buffer, uint32_t length, uint32_t* bytesWritten,
               Overlapped* overlapped) {
    g_lastWriteFileLength.store(length);
    g_writeFileCalls.fetch_add(1);
    g_writeFileBytes.fetch_add(length);
    // Casting away const is harmless because Transfer only reads from the buffer when write is
    // set.
    return ReadOrWrite(file, true, const_cast<void*>(buffer), length, bytesWritten, overlapped);
}

// True means the write was issued. An error in the transfer itself is not reported here but handed
// to the routine, together with the count.
bool WriteFileEx(Handle handle, const void* buffer, uint32_t length, Overlapped* overlapped,
                 OverlappedCompletionRoutine routine) {
    const std::shared_ptr<FileObject> file = FindObjectAs<FileObject>(handle);
    if (!file) return Fail(kErrorInvalidHandle);
    if (!file->CanWrite()) return Fail(kErrorAccessDenied);
    if (!file->settings().overlapped || overlapped == nullptr || routine == nullptr ||
        (buffer == nullptr && length > 0)) {
        return Fail(kErrorInvalidParameter);
    }
    auto queued = std::make_unique<QueuedCompletion>();
    queued->routine = routine;
    queued->overlapped = overlapped;
    const uint64_t offset = (static_cast<uint64_t>(overlapped->offsetHigh) << 32) | overlapped->offset;
    StoreOutcome(*overlapped, kStatusPending, 0);
    // The job may run on the worker thread, while the routine belongs to the thread that issued
    // the write, so its id is taken now.
    const std::thread::id caller = std::this_thread::get_id();
    length = OverlappedWriteLength(true, length);
    // The queue entry travels as an integer because std::function needs a copyable callable, which
    // a captured unique_ptr would prevent. From here on RunQueuedCompletion is responsible for
    // freeing it.
    auto job = [file, buffer, length, offset, overlapped, caller,
                data = reinterpret_cast<uintptr_t>(queued.release())] {
        const Outcome outcome = Transfer(*file, true, const_cast<void*>(buffer), length, offset, true, true);
        StoreOutcome(*overlapped, outcome.error, outcome.count);
        // Queued after the outcome is stored, because RunQueuedCompletion reads the error and
        // count from the record.
        QueueCompletionRoutine(caller, RunQueuedCompletion, data);
        { std::lock_guard lock(g_completedMutex); }
        g_completed.notify_all();
    };
    // Even when the job runs right here, the routine is merely queued and not called from within
    // WriteFileEx.
    if (g_completion.load() == OverlappedCompletion::Immediate)
        job();
    else
        Worker().Post(std::move(job));
    return true;
}

bool GetOverlappedResult(Handle file, Overlapped* overlapped, uint32_t* bytesTransferred, bool wait) {
    if (!FindObjectAs<FileObject>(file)) return Fail(kErrorInvalidHandle);
    if (overlapped == nullptr) return Fail(kErrorInvalidParameter);
    if (LoadStatus(*overlapped) == kStatusPending) {
        // The caller's count is left untouched while the operation is pending.
        if (!wait) return Fail(kErrorIoIncomplete);
        if (overlapped->event != nullptr) {
            if (const auto event = FindObjectAs<EventObject>(overlapped->event)) {
                if (event->Wait(kInfinite) == kWaitFailed) return false;
            }
        }
        // The event alone is no proof of completion, as other code can set it, and its handle may
        // not resolve at all. The status decides, and this wait lasts until it is final.
        std::unique_lock lock(g_completedMutex);
        g_completed.wait(lock, [overlapped] { return LoadStatus(*overlapped) != kStatusPending; });
    }
    // Loaded again after the wait. The count is handed out for failed operations too, so a partial
    // transfer stays visible.
    const uintptr_t status = LoadStatus(*overlapped);
    if (bytesTransferred != nullptr) {
        *bytesTransferred = static_cast<uint32_t>(
            std::atomic_ref<uintptr_t>(overlapped->internalHigh).load(std::memory_order_relaxed));
    }
    return status == 0 || Fail(static_cast<uint32_t>(status));
}

bool SetFilePointerEx(Handle handle, int64_t distance, int64_t* newPosition, uint32_t origin) {
    const std::shared_ptr<FileObject> file = FindObjectAs<FileObject>(handle);
    if (!file) return Fail(kErrorInvalidHandle);
    if (origin > kFileEnd) return Fail(kErrorInvalidParameter);
    std::lock_guard lock(file->pointerMutex);
    const uint64_t base = origin == kFileBegin ? 0 : origin == kFileCurrent ? file->pointer : FileSize(*file);
    // Capped so that the conversion to a signed value cannot turn negative.
    const int64_t signedBase = static_cast<int64_t>(std::min<uint64_t>(base, INT64_MAX));
    int64_t target = 0;
    if (__builtin_add_overflow(signedBase, distance, &target)) return Fail(kErrorInvalidParameter);
    // From position 100, a distance of -150 gives -50 and fails with the pointer unchanged. A
    // target past the end is accepted, and the file does not grow until something is written or
    // SetEndOfFile is called.
    if (target < 0) return Fail(kErrorNegativeSeek);
    file->pointer = static_cast<uint64_t>(target);
    if (newPosition != nullptr) *newPosition = target;
    return true;
}

uint32_t SetFilePointer(Handle file, int32_t distanceLow, int32_t* distanceHigh, uint32_t origin) {
    // Without a high half the low one keeps its sign, so -10 moves back by 10. With one, the low
    // half is taken as unsigned, or its sign bits would overwrite the high half: high -1 and low
    // 0xFFFFFFF6 also make -10.
    const int64_t distance =
        distanceHigh == nullptr
            ? distanceLow
            : static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                   static_cast<uint32_t>(distanceLow));
    int64_t position = 0;
    if (!SetFilePointerEx(file, distance, &position, origin)) return kInvalidSetFilePointer;
    if (distanceHigh != nullptr) *distanceHigh = static_cast<int32_t>(static_cast<uint64_t>(position) >> 32);
    return static_cast<uint32_t>(position);
}

// Cuts or extends the file to the handle's pointer, which stays locked throughout so that a
// concurrent read or write cannot move the target between the checks and the truncation.
bool SetEndOfFile(Handle handle) {
    const std::shared_ptr<FileObject> file = FindObjectAs<FileObject>(handle);
    if (!file) return Fail(kErrorInvalidHandle);
    if (!file->CanWrite()) return Fail(kErrorAccessDenied);
    std::lock_guard lock(file->pointerMutex);
    struct stat st;
    const bool sizeKnown = fstat(file->fd(), &st) == 0;
    const uint64_t size = sizeKnown ? static_cast<uint64_t>(st.st_size) : 0;
    if (file->pointer > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return Fail(kErrorInvalidParameter);
    // An end where the file ends already changes nothing. The host's truncation would still stamp
    // the file's times, and on ext4 a truncation to size 0 makes the file's last close write all its
    // data out at once, in the caller's time (a file made empty and then filled).
    if (sizeKnown && file->pointer == size) {
        file->GiveBackReservedAlone(); // the end stays, and with it the file's times
        return true;
    }
    if (const uint32_t error = CheckCapacity(*file, file->pointer > size ? file->pointer - size : 0);
        error != 0) {
        return Fail(error);
    }
    // Cutting a file is allowed even if the new end is still above the limit.
    if (file->pointer > size && detail::PastFileSizeLimit(file->pointer)) return Fail(kErrorFileTooLarge);
    if (ftruncate(file->fd(), static_cast<off_t>(file->pointer)) != 0) return Fail(ErrorFromErrno(errno));
    // Tells the file object the old and new end, and only when the old size was really read and is
    // not the 0 put in its place.
    if (sizeKnown) file->Truncated(size, file->pointer);
    return true;
}

uint32_t GetFileSize(Handle handle, uint32_t* sizeHigh) {
    const std::shared_ptr<FileObject> file = FindObjectAs<FileObject>(handle);
    struct stat st;
    if (!file) {
        SetLastError(kErrorInvalidHandle);
        return kInvalidFileSize;
    }
    if (fstat(file->fd(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return kInvalidFileSize;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // A file of 5 GiB (0x140000000 bytes) gives 1 here and 0x40000000 as the answer. Without
    // sizeHigh the upper half is lost to the caller.
    if (sizeHigh != nullptr) *sizeHigh = static_cast<uint32_t>(size >> 32);
    return static_cast<uint32_t>(size);
}

bool FlushFileBuffers(Handle handle) {
    const std::shared_ptr<FileObject> file = FindObjectAs<FileObject>(handle);
    if (!file) return Fail(kErrorInvalidHandle);
    if (!file->CanWrite()) return Fail(kErrorAccessDenied);
    return fsync(file->fd()) == 0 || Fail(ErrorFromErrno(errno));
}

bool GetFileTime(Handle handle, FileTime* creationTime, FileTime* lastAccessTime, FileTime* lastWriteTime) {
    const std::shared_ptr<FileObject> file = FindObjectAs<FileObject>(handle);
    if (!file) return Fail(kErrorInvalidHandle);
    struct stat st;
    if (fstat(file->fd(), &st) != 0) return Fail(ErrorFromErrno(errno));
    // The creation time is looked up through the base path as well as the status data; the other
    // two times come from the open descriptor alone.
    if (creationTime != nullptr) *creationTime = CreationTimeOf(file->settings().baseHostPath, st);
    if (lastAccessTime != nullptr) *lastAccessTime = ToFileTime(st.st_atim);
    if (lastWriteTime != nullptr) *lastWriteTime = ToFileTime(st.st_mtim);
    return true;
}

bool GetFileInformationByHandle(Handle handle, ByHandleFileInformation* info) {
    const std::shared_ptr<FileObject> file = FindObjectAs<FileObject>(handle);
    if (!file) return Fail(kErrorInvalidHandle);
    if (info == nullptr) return Fail(kErrorInvalidParameter);
    struct stat st;
    if (fstat(file->fd(), &st) != 0) return Fail(ErrorFromErrno(errno));
    const std::string& base = file->settings().baseHostPath;
    const auto device = static_cast<uint64_t>(st.st_dev);
    const auto inode = static_cast<uint64_t>(st.st_ino);
    const auto size = static_cast<uint64_t>(st.st_size);
    info->fileAttributes = AttributesOf(base, st);
    info->creationTime = CreationTimeOf(base, st);
    info->lastAccessTime = ToFileTime(st.st_atim);
    info->lastWriteTime = ToFileTime(st.st_mtim);
    // The number is folded from the host's device number: device 0x100000002 gives 3. It is not
    // the serial number set in a DriveConfig.
    info->volumeSerialNumber = uint32_t(device ^ (device >> 32));
    info->fileSizeHigh = uint32_t(size >> 32);
    info->fileSizeLow = uint32_t(size);
    info->numberOfLinks = uint32_t(st.st_nlink);
    info->fileIndexHigh = uint32_t(inode >> 32);
    info->fileIndexLow = uint32_t(inode);
    return true;
}

bool SetFileTime(Handle handle, const FileTime* creationTime, const FileTime* lastAccessTime,
                 const FileTime* lastWriteTime) {
    const std::shared_ptr<FileObject> file = FindObjectAs<FileObject>(handle);
    if (!file) return Fail(kErrorInvalidHandle);
    if (!file->CanWrite()) return Fail(kErrorAccessDenied);
    // Null, 0 and all ones leave a time alone.
    const auto given = [](const FileTime* time) {
        return time != nullptr && FileTimeValue(*time) != 0 && FileTimeValue(*time) != UINT64_MAX;
    };
    const std::string& base = file->settings().baseHostPath;
    struct timespec times[2];
    // UTIME_OMIT makes utimensat leave a time as it is, so both start that way and a given time
    // replaces its entry.
    times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
    if (given(lastAccessTime)) times[0] = ToTimespec(*lastAccessTime);
    if (given(lastWriteTime)) times[1] = ToTimespec(*lastWriteTime);
    if ((given(lastAccessTime) || given(lastWriteTime)) && utimensat(AT_FDCWD, base.c_str(), times, 0) != 0) {
        return Fail(ErrorFromErrno(errno));
    }
    // Done last, so if storing the creation time fails, the access and write times have already
    // been changed.
    if (given(creationTime)) {
        struct stat st;
        if (stat(base.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno));
        if (const uint32_t error = StoreCreationTime(base, st, *creationTime); error != 0) return Fail(error);
    }
    return true;
}

} // namespace win32
