// Local Windows file channels: synchronous and overlapped transfers, the background I/O thread, end of file.
#include "dvd/files/api/fsapi/WinFileChannel.h"

#include <cstdio>
#include <string>

#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsAsyncRequest.h"
#include "dvd/files/api/fsapi/FsDump.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/WinDirEntry.h"
#include "dvd/files/api/fsapi/WinVolume.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Kernel.h"

namespace {

// Longest path getFileEntry takes from the opening entry, terminator included (bytes or units). The
// path is read into one more place, so that a longer path is seen whole and refused rather than cut
// to a prefix that names another file.
constexpr uint32_t kEntryPathCapacity = 256;

// Overlapped transfers take their start from the record, in two 32-bit halves: position
// 0x100000010 gives offset 0x10 and offsetHigh 1.
void SplitOffset(uint64_t position, win32::Overlapped& record) {
    record.offset = static_cast<uint32_t>(position);
    record.offsetHigh = static_cast<uint32_t>(position >> 32);
}

} // namespace

// The channel owns `file` from here on and holds one reference on `entry`; the destructor gives
// both back. The events and the I/O thread are made only for an overlapped channel.
WIN_FILE_CHANNEL::WIN_FILE_CHANNEL(int32_t type, const char* source, win32::Handle file,
                                   BASE_VOLUME* channelVolume, uint32_t openFlags, BASE_DIR_ENTRY* entry)
    : BASE_FILE_CHANNEL(type, channelVolume, -1, openFlags), fileHandle(file), openingEntry(entry),
      sourceName(source) {
    if (openingEntry != nullptr) openingEntry->addReference();
    fPos = 0;
    if ((openFlags & kWinOpenAsync) == 0) return;
    // The flag alone is not enough: on a volume that does not run on Windows NT the channel stays
    // synchronous.
    fOverlapped = VolumeRunsOnWindowsNT(channelVolume);
    if (!fOverlapped) return;
    overlapped = win32::Overlapped{};
    // Two events keep the waits apart: a caller waiting for its own transfer uses syncEvent, while
    // a signal on asyncEvent wakes the I/O thread.
    syncEvent = win32::CreateEvent(false, false);
    asyncEvent = win32::CreateEvent(false, false);
    overlapped.event = syncEvent;
    threadHandle = win32::BeginThreadEx(&WIN_FILE_CHANNEL::IoThreadStart, this, &threadId);
    // Not fatal: transferOverlapped sees the null thread handle and completes requests on the
    // caller's thread.
    if (threadHandle == nullptr) DebugPrintf("Unable to create bg thread!\n");
}

// The order matters: transfers are drained while the thread can still count them down, then the
// thread is stopped, and only then are the handles it uses closed.
WIN_FILE_CHANNEL::~WIN_FILE_CHANNEL() {
    // A transfer still in flight would complete into a closed handle and a freed record: wait.
    for (int32_t pending = inFlight.load(std::memory_order_acquire); pending > 0;
         pending = inFlight.load(std::memory_order_acquire)) {
        inFlight.wait(pending, std::memory_order_acquire);
    }
    if (threadHandle != nullptr) {
        // Stop flag and wake-up; TerminateThread then joins the thread (it never kills it).
        stopping.store(true, std::memory_order_release);
        // The thread waits without a time limit, so it needs this signal to look at the stop flag,
        // which is set first.
        win32::SetEvent(asyncEvent);
        win32::TerminateThread(threadHandle, 0);
        win32::CloseHandle(threadHandle);
        threadHandle = nullptr;
    }
    // Null after close(), so the handle is not closed twice.
    if (fileHandle != nullptr) win32::CloseHandle(fileHandle);
    if (syncEvent != nullptr) win32::CloseHandle(syncEvent);
    if (asyncEvent != nullptr) win32::CloseHandle(asyncEvent);
    FsReleaseObject(openingEntry);
}

uint32_t WIN_FILE_CHANNEL::IoThreadStart(void* channel) {
    static_cast<WIN_FILE_CHANNEL*>(channel)->runIoThread();
    return 0;
}

// One wake-up stands for one finished transfer. There is a single overlapped record and a single
// currentRequest, so a caller must let one request finish before it issues the next transfer.
void WIN_FILE_CHANNEL::runIoThread() {
    for (;;) {
        // A failed wait means the thread's stop was requested (or the event is gone).
        if (win32::WaitForSingleObject(asyncEvent, win32::kInfinite) != win32::kWaitObject0) return;
        // Checked before anything else, because the destructor's wake-up has no transfer behind
        // it.
        if (stopping.load(std::memory_order_acquire) || win32::IsThreadStopRequested()) return;
        FsAsyncRequest* const request = currentRequest.load(std::memory_order_acquire);
        uint32_t count = 0;
        // The last argument asks not to wait: the event has already told that the transfer is
        // over.
        if (!win32::GetOverlappedResult(fileHandle, &overlapped, &count, false)) {
            // Kept for the caller's next call; published by the request's pending word below.
            const uint32_t error = win32::GetLastError();
            // Errors that translate to success, such as the end of the file, are not kept; the
            // request then simply reports its count.
            if (MapWindowsError(error).code != kFsNoError) lateError.store(error, std::memory_order_release);
        }
        // The callback runs on this thread before inFlight drops. It must not destroy the channel,
        // whose destructor would wait for this very count.
        completeRequest(request, count);
        inFlight.fetch_sub(1, std::memory_order_acq_rel);
        // The destructor may already have read 0, but it joins this thread before the members go,
        // so inFlight can still be used here.
        inFlight.notify_all();
    }
}

void WIN_FILE_CHANNEL::completeRequest(FsAsyncRequest* request, uint32_t count) {
    if (request == nullptr) return;
    // Read first: a caller that polls may let go of the record once the pending word is 0.
    const FsAsyncCallback callback = request->callback;
    // Stored before the release of the pending word, so a caller that sees pending at 0 (with
    // acquire) also sees the count.
    request->bytes = count;
    request->pending.store(0, std::memory_order_release);
    if (callback != nullptr) callback(request);
}

// Works from the calling thread's last error, so call it straight after the Windows call that
// failed, or after setting that error again.
int32_t WIN_FILE_CHANNEL::logLastError(const char* operation, int32_t line) {
    return checkLastError(operation, sourceName, line, false);
}

// Hands a failure of the I/O thread to the next read, write, flush, copy or close. The exchange
// clears it, so it is reported once.
int32_t WIN_FILE_CHANNEL::takeLateFailure() {
    const uint32_t error = lateError.exchange(0, std::memory_order_acq_rel);
    if (error == 0) return kFsNoError;
    const char* operation = lateOperation.load(std::memory_order_relaxed);
    // Windows keeps the last error per thread; the code saved by the I/O thread has to be put back
    // on the caller's.
    win32::SetLastError(error);
    return logLastError(operation != nullptr ? operation : "read", __LINE__);
}

// Starts at fPos either way, but only a transfer without a request advances it. At position 100, a
// plain read that gets 30 bytes leaves 130; with a request it leaves 100 and puts 30 in
// request->bytes, so the caller moves the position itself.
int32_t WIN_FILE_CHANNEL::transferOverlapped(bool writing, void* buffer, uint32_t length, uint32_t* count,
                                             FsAsyncRequest* request) {
    const char* const operation = writing ? "write" : "read";
    SplitOffset(fPos, overlapped);
    if (count != nullptr) *count = 0;
    // No count pointer is passed: for overlapped transfers the count comes from
    // GetOverlappedResult.
    const auto issue = [&] {
        return writing ? win32::WriteFile(fileHandle, buffer, length, nullptr, &overlapped)
                       : win32::ReadFile(fileHandle, buffer, length, nullptr, &overlapped);
    };

    // Without a request, or without a thread to complete one: the caller waits on its own event.
    if (request == nullptr || threadHandle == nullptr) {
        if (request != nullptr) {
            request->pending.store(1, std::memory_order_relaxed);
            if (!writing) request->bytes = 0;
        }
        // Chosen anew for each transfer, since a channel may mix both kinds. With asyncEvent left
        // in the record, the I/O thread would wake for this transfer too and count down one that
        // was never counted up.
        overlapped.event = syncEvent;
        uint32_t transferred = 0;
        bool done = issue();
        // kErrorIoPending means the transfer has started, not failed; the call below then blocks
        // until it ends.
        if (done || win32::GetLastError() == win32::kErrorIoPending) {
            done = win32::GetOverlappedResult(fileHandle, &overlapped, &transferred, true);
        }
        if (!done) {
            // The end of the file translates to 0: success with count 0 (and no callback).
            const int32_t rc = logLastError(operation, __LINE__);
            // Cleared on failure too, or a caller polling the request would wait forever.
            if (request != nullptr) request->pending.store(0, std::memory_order_release);
            return rc;
        }
        if (request != nullptr) {
            // As the thread would report it: the count in the request, the position unchanged.
            completeRequest(request, transferred);
            return kFsNoError;
        }
        if (count != nullptr) *count = transferred;
        fPos += transferred;
        return kFsNoError;
    }

    // All that the I/O thread reads is set before the transfer is issued, as it may complete, and
    // the thread run, before issue() returns.
    overlapped.event = asyncEvent;
    currentRequest.store(request, std::memory_order_release);
    request->pending.store(1, std::memory_order_relaxed);
    if (!writing) request->bytes = 0;
    lateOperation.store(operation, std::memory_order_relaxed);
    inFlight.fetch_add(1, std::memory_order_acq_rel);
    // A transfer finished at once takes the same way: its event is signalled as well, so the
    // thread completes the request and nothing is counted here.
    if (issue() || win32::GetLastError() == win32::kErrorIoPending) return kFsNoError;
    // Failed at once: the event is not set, so the thread will not report this transfer.
    const uint32_t error = win32::GetLastError();
    // Undoes the bookkeeping made before the issue; otherwise the destructor would wait for a
    // transfer that never began.
    request->pending.store(0, std::memory_order_release);
    inFlight.fetch_sub(1, std::memory_order_acq_rel);
    inFlight.notify_all();
    // A read that starts at the end of the file succeeds with request->bytes at 0, and its
    // callback is not called.
    if (error == win32::kErrorHandleEof) return setRetval(kFsNoError, false);
    return logLastError(operation, __LINE__);
}

// A kept background failure is returned in place of reading, with count 0. On a synchronous
// channel the request is left untouched: the transfer is over on return and the caller gets its
// size through `count`.
int32_t WIN_FILE_CHANNEL::read(void* buffer, uint32_t length, uint32_t* count, uint32_t,
                               FsAsyncRequest* request) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = takeLateFailure()) {
        if (count != nullptr) *count = 0;
        return rc;
    }
    if (!fOverlapped) {
        uint32_t transferred = 0;
        // At the end of the file a synchronous ReadFile succeeds with 0 bytes, so the caller sees
        // success, count 0 and an unchanged position.
        if (!win32::ReadFile(fileHandle, buffer, length, &transferred, nullptr)) {
            if (count != nullptr) *count = 0;
            return logLastError("read", __LINE__);
        }
        if (count != nullptr) *count = transferred;
        fPos += transferred;
        return kFsNoError;
    }
    return transferOverlapped(false, buffer, length, count, request);
}

// Gives no count back: a plain write shows its size only in the advanced position, an overlapped
// one with a request in request->bytes. As in read, an earlier background failure comes first and
// nothing is written.
int32_t WIN_FILE_CHANNEL::write(const void* buffer, uint32_t length, uint32_t, FsAsyncRequest* request) {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = takeLateFailure()) return rc;
    if (!fOverlapped) {
        uint32_t transferred = 0;
        if (!win32::WriteFile(fileHandle, buffer, length, &transferred, nullptr)) {
            return logLastError("write", __LINE__);
        }
        fPos += transferred;
        return kFsNoError;
    }
    // The cast only lets both directions share one routine; with `writing` true the buffer goes to
    // WriteFile, which just reads it.
    return transferOverlapped(true, const_cast<void*>(buffer), length, nullptr, request);
}

// Mode 1 counts from the current position, mode 2 from the end of the file, any other value from
// the start. On success *position receives the absolute position reached; on failure it and fPos
// stay as they were.
int32_t WIN_FILE_CHANNEL::setPos(int64_t* position, int32_t mode) {
    if (const int32_t rc = guard()) return rc;
    retval = kFsNoError;
    const uint64_t requested = static_cast<uint64_t>(*position);
    const bool largeFiles = volume != nullptr && volume->checkFeature(kVolumeFeatureLargeFiles);
    // Without the large-file feature 4294967295 still passes, while 4294967296 is refused.
    if ((requested >> 32) != 0 && !largeFiles) return notImplementedHere("setPos", __LINE__);
    // Relative moves start from the channel's position: overlapped transfers do not move the
    // Windows file pointer, so it may lag behind.
    int64_t distance = *position;
    uint32_t origin = win32::kFileBegin;
    if (mode == 1) {
        // Turns the relative move into an absolute one: fPos 100 with *position -30 seeks to 70
        // from the start. A sum outside the signed 64-bit range is refused as an invalid
        // parameter.
        if (__builtin_add_overflow(static_cast<int64_t>(fPos), *position, &distance)) {
            return mapOSError(win32::kErrorInvalidParameter, false);
        }
    } else if (mode == 2) {
        origin = win32::kFileEnd;
    }
    int64_t reached = 0;
    if (!win32::SetFilePointerEx(fileHandle, distance, &reached, origin)) {
        return mapOSError(win32::GetLastError(), false);
    }
    // Taken from what Windows reports, since for a move from the end the result is not known
    // beforehand.
    fPos = static_cast<uint64_t>(reached);
    *position = reached;
    return kFsNoError;
}

// SetEndOfFile cuts or extends the file at the Windows file pointer, so the pointer is moved there
// and back. With fPos 500 and length 200 the file ends at 200 and the position remains 500.
int32_t WIN_FILE_CHANNEL::setEof(uint64_t length) {
    if (const int32_t rc = guard()) return rc;
    if (!win32::SetFilePointerEx(fileHandle, static_cast<int64_t>(length), nullptr, win32::kFileBegin)) {
        return mapOSError(win32::GetLastError(), false);
    }
    // Kept rather than returned, so that the pointer is restored even when the change fails; this
    // first failure then wins over one from the way back.
    int32_t failure = kFsNoError;
    if (!win32::SetEndOfFile(fileHandle)) failure = logLastError("setEof", __LINE__);
    int32_t back = kFsNoError;
    if (!win32::SetFilePointerEx(fileHandle, static_cast<int64_t>(fPos), nullptr, win32::kFileBegin)) {
        back = mapOSError(win32::GetLastError(), false);
    }
    return failure != kFsNoError ? failure : back;
}

int32_t WIN_FILE_CHANNEL::getEof(uint64_t* length) {
    if (const int32_t rc = guard()) return rc;
    // GetFileSize returns 0xFFFFFFFF both for a failure and as a valid low half, so the last error
    // decides and must be cleared beforehand.
    win32::SetLastError(0);
    uint32_t high = 0;
    const uint32_t low = win32::GetFileSize(fileHandle, &high);
    *length = (static_cast<uint64_t>(high) << 32) | low;
    if (win32::GetLastError() == 0) return kFsNoError;
    return logLastError("getEof", __LINE__);
}

// When a background failure is waiting, it is returned and this call flushes nothing; the next one
// does.
int32_t WIN_FILE_CHANNEL::flush() {
    if (const int32_t rc = guard()) return rc;
    if (const int32_t rc = takeLateFailure()) return rc;
    if (!win32::FlushFileBuffers(fileHandle)) return logLastError("flush", __LINE__);
    return kFsNoError;
}

// Copies between explicit offsets and changes neither channel's fPos. Both counts are zeroed
// first, so every early return leaves them defined. Failures of the source's own checks are stored
// on the source, the rest on this channel.
int32_t WIN_FILE_CHANNEL::copyBytesFrom(WIN_FILE_CHANNEL& source, uint64_t sourceOffset, uint64_t offset,
                                        uint64_t bytes, uint64_t* copied, uint64_t* cloned) {
    if (copied != nullptr) *copied = 0;
    if (cloned != nullptr) *cloned = 0;
    if (const int32_t rc = source.guard()) return rc;
    if (const int32_t rc = guard()) return rc;
    // Both channels are drained first, so the copy neither reads a range still being written nor
    // overlaps a pending write to the destination.
    for (WIN_FILE_CHANNEL* channel : {&source, this})
        for (int32_t flying = channel->inFlight.load(std::memory_order_acquire); flying > 0;
             flying = channel->inFlight.load(std::memory_order_acquire))
            channel->inFlight.wait(flying, std::memory_order_acquire);
    // Asked only after the wait, because the I/O thread saves its error before it lowers inFlight.
    // If the source fails, this channel's own failure stays kept for its next call.
    if (const int32_t rc = source.takeLateFailure()) return rc;
    if (const int32_t rc = takeLateFailure()) return rc;
    win32::FileRangeCopy moved;
    const bool done =
        win32::CopyFileRange(source.fileHandle, sourceOffset, fileHandle, offset, bytes, &moved);
    // Handed out before the result is looked at, so a failed copy also reports what was recorded
    // as moved.
    if (copied != nullptr) *copied = moved.copied;
    if (cloned != nullptr) *cloned = moved.cloned;
    if (done) return kFsNoError;
    // The same code that CopyChannelBytes gives for other kinds of channel, so a caller can treat
    // both cases alike.
    if (win32::GetLastError() == win32::kErrorNotSupported) return setRetval(kFsNotImplemented, true);
    return logLastError("copy", __LINE__);
}

// Discards nothing; effect and errors are those of flush.
int32_t WIN_FILE_CHANNEL::purge() {
    return flush();
}

int32_t WIN_FILE_CHANNEL::close() {
    if (const int32_t rc = guard()) return rc;
    const bool closed = win32::CloseHandle(fileHandle);
    // Dropped even when closing failed, so the destructor does not try the handle again.
    fileHandle = nullptr;
    if (!closed) return logLastError("close", __LINE__);
    // The last call that can report a failed background transfer; the destructor drops it
    // silently.
    return takeLateFailure();
}

int32_t WIN_FILE_CHANNEL::dump(int32_t indent, bool recurse) {
    if (const int32_t rc = BASE_FILE_CHANNEL::dump(indent, recurse)) return rc;
    const FsDumpIndent pad(indent);
    DebugPrintf("%sSHFS_FILE_CHANNEL\n", pad.text());
    return kFsNoError;
}

int32_t WIN_FILE_CHANNEL::getOpenState(uint32_t* state) {
    *state = 0;
    if (const int32_t rc = guard()) return rc;
    *state = fOpen ? 1 : 0;
    return kFsNoError;
}

WIN98_FILE_CHANNEL::WIN98_FILE_CHANNEL(win32::Handle file, BASE_VOLUME* channelVolume, uint32_t openFlags,
                                       BASE_DIR_ENTRY* entry)
    : WIN_FILE_CHANNEL(kVolumeTypeWin98, "win98_filechan", file, channelVolume, openFlags, entry) {}

// Makes `entry`, which must be of this class, stand for the opening entry's path as it is at the
// time of this call, not as it was when the file was opened.
int32_t WIN98_FILE_CHANNEL::getFileEntry(BASE_DIR_ENTRY* entry) {
    if (const int32_t rc = guard()) return rc;
    auto* const target = dynamic_cast<WIN98_DIR_ENTRY*>(entry);
    if (target == nullptr || openingEntry == nullptr) return setRetval(kFsParameterError, false);
    char path[kEntryPathCapacity + 1] = {};
    if (const int32_t rc = openingEntry->getPath(kEntryPathCapacity + 1, path)) return setRetval(rc, false);
    // Up to 255 characters pass. A path of 300 is cut to 256 by getPath, and that length shows it
    // was too long.
    if (std::char_traits<char>::length(path) >= kEntryPathCapacity) return setRetval(kFsNameTooLong, false);
    return target->init(path, volume, true);
}

NTFS_FILE_CHANNEL::NTFS_FILE_CHANNEL(win32::Handle file, BASE_VOLUME* channelVolume, uint32_t openFlags,
                                     BASE_DIR_ENTRY* entry)
    : WIN_FILE_CHANNEL(kVolumeTypeNtfs, "ntfs_filechan", file, channelVolume, openFlags, entry) {}

// The wide twin: the same limit, counted in UTF-16 units, and the path is read with getPathW so
// that no character is lost to the ANSI code page.
int32_t NTFS_FILE_CHANNEL::getFileEntry(BASE_DIR_ENTRY* entry) {
    if (const int32_t rc = guard()) return rc;
    auto* const target = dynamic_cast<NTFS_DIR_ENTRY*>(entry);
    if (target == nullptr || openingEntry == nullptr) return setRetval(kFsParameterError, false);
    char16_t path[kEntryPathCapacity + 1] = {};
    if (const int32_t rc = openingEntry->getPathW(kEntryPathCapacity + 1, path)) return setRetval(rc, false);
    if (std::char_traits<char16_t>::length(path) >= kEntryPathCapacity)
        return setRetval(kFsNameTooLong, false);
    return target->init(path, volume, true);
}

// Both ends must be local Windows channels. Any other kind, or an empty handle, gives
// kFsNotImplemented with both counts 0 and stores no failure on either channel.
int32_t CopyChannelBytes(const FsChannelHandle& source, uint64_t sourceOffset,
                         const FsChannelHandle& destination, uint64_t offset, uint64_t bytes,
                         uint64_t* copied, uint64_t* cloned) {
    if (copied != nullptr) *copied = 0;
    if (cloned != nullptr) *cloned = 0;
    auto* const from = dynamic_cast<WIN_FILE_CHANNEL*>(source.get());
    auto* const to = dynamic_cast<WIN_FILE_CHANNEL*>(destination.get());
    if (from == nullptr || to == nullptr) return kFsNotImplemented;
    return to->copyBytesFrom(*from, sourceOffset, offset, bytes, copied, cloned);
}
