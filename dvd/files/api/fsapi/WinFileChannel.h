// Local Windows file channels: WIN98_FILE_CHANNEL and NTFS_FILE_CHANNEL, with the background I/O thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "dvd/files/api/fsapi/BaseFileChannel.h"
#include "outside/win32/files/Files.h"

class BASE_DIR_ENTRY;
class BASE_VOLUME;
class FsChannelHandle;
struct FsAsyncRequest;

// What the two channel classes share (they differ only in their volume type, the path form that
// getFileEntry reads and the source file named in their debug-log lines). A channel owns one open
// Windows file handle and keeps the channel's 64-bit position. Every operation returns a result
// code; Windows failures are mapped by the table of FsErrors.h and, where said "logged", also
// written with checkLastError under the operation's name.
//
// Synchronous channel: reads and writes go through the Windows file pointer and wait.
//
// Overlapped mode (open flag 0x10000 on a volume whose platform is Windows NT): the handle is an
// overlapped one and the channel reads and writes at its own position through its one overlapped
// record. A call without a request waits for the transfer. A call with a request (the caller's
// FsAsyncRequest, kept alive by the caller until its pending word is 0) issues the transfer and
// returns at once; the channel's background I/O thread then stores the byte count, then 0 in the
// pending word (release order), then calls the callback on that thread. Asynchronous transfers
// never move the position. When the thread could not be started, a call with a request completes
// the transfer before it returns (bytes, pending 0, callback), so no waiter is left hanging.
//
// A transfer that fails after it was issued reaches the request only as its byte count and a
// pending word of 0; the channel keeps the failure and the next read, write, flush or purge
// returns it (mapped and logged under the failed operation's name) instead of doing its work,
// and close returns it when closing itself succeeds.
//
// Threads: callers use a channel from one thread at a time and issue the next transfer only after
// the previous request's pending word has dropped to 0 (or from its callback). A callback must not
// destroy the channel. Destruction waits for a transfer in flight, then stops the background
// thread (stop flag, wake-up, join) before it closes the handle.
//
// The virtual operations are those of BASE_FILE_CHANNEL, in its slot order; no slot is added.
class WIN_FILE_CHANNEL : public BASE_FILE_CHANNEL {
public:
    // Waits for a transfer in flight, stops and joins the background thread, closes the handle
    // when still open and both events, and drops the opening entry's reference (deleting it when
    // that was the last one).
    ~WIN_FILE_CHANNEL() override;

    // Makes `entry` (of the opening entry's class) stand for the channel's file on the channel's
    // volume, marked as existing: the entry's init result, or the failure of reading the opening
    // entry's path. An entry of another class gives -16071; a path of 256 characters or more
    // (it does not fit the 256-place buffer with its terminator) gives -16021 and fills nothing.
    int32_t getFileEntry(BASE_DIR_ENTRY* entry) override = 0;
    // Moves the channel's position (mode 1 from the position, 2 from the end of the file, any
    // other from the start) and the Windows file pointer with it; on success both the channel and
    // *position hold the new absolute position. A value whose high 32 bits are not 0 (every
    // negative one too) needs volume feature 0x01, else not implemented (-16063). Windows
    // failures (a target before the start of the file) are mapped, not logged.
    int32_t setPos(int64_t* position, int32_t mode) override;
    // Sets the end of the file; logged as "setEof". The position never changes.
    int32_t setEof(uint64_t length) override;
    // The file's size; logged as "getEof".
    int32_t getEof(uint64_t* length) override;
    // Reads up to `length` bytes at the position into `buffer`; logged as "read". Synchronous
    // transfers store the count in *count and advance the position by it; at the end of the file
    // they succeed with count 0. With a request in overlapped mode *count is 0, the request's
    // bytes word is cleared and the count arrives in it; at the end of the file the pending word
    // is 0 at return and the callback is not called. A synchronous channel ignores the request.
    // `reserved` is not read.
    int32_t read(void* buffer, uint32_t length, uint32_t* count, uint32_t reserved,
                 FsAsyncRequest* request) override;
    // Writes `length` bytes at the position, as read does (logged as "write"); the bytes word of a
    // request is not cleared when the transfer is issued.
    int32_t write(const void* buffer, uint32_t length, uint32_t reserved, FsAsyncRequest* request) override;
    // Writes the file's buffers through; logged as "flush".
    int32_t flush() override;
    // The same as flush.
    int32_t purge() override;
    // Closes the handle and forgets it even when closing fails; logged as "close". A second close
    // fails with the Windows invalid-handle error (a positive code); so do later transfers.
    int32_t close() override;
    // The base dump, then "SHFS_FILE_CHANNEL" (both classes print this title).
    int32_t dump(int32_t indent, bool recurse) override;
    // The open state: 1 from construction.
    int32_t getOpenState(uint32_t* state) override;

    // Whether the channel works in overlapped mode, and whether its background thread runs.
    bool overlappedMode() const noexcept { return fOverlapped; }
    bool hasIoThread() const noexcept { return threadHandle != nullptr; }

    // The host kernel's copy of `bytes` bytes of the source channel's file from sourceOffset into
    // this channel's file at offset (win32::CopyFileRange: a clone of the extents where the file
    // system shares them, else the kernel's file copy; the bytes never pass through memory here).
    // Neither position moves; a transfer of either channel in flight is waited for first.
    // *copied gets what arrived (fewer than `bytes` only where the source ends first), *cloned how
    // much of it is a clone; either may be null. Answers -16063 (not implemented, quietly, nothing
    // copied) when the host cannot copy between the two files: the caller moves the bytes itself;
    // the mapped and logged Windows error of a copy that failed (a full disk), after a late failure
    // of either channel's own transfers (that one's error, as read and write give it); a closed
    // channel's guard result. Not a slot: no channel class but these two copies so.
    int32_t copyBytesFrom(WIN_FILE_CHANNEL& source, uint64_t sourceOffset, uint64_t offset, uint64_t bytes,
                          uint64_t* copied, uint64_t* cloned);

protected:
    // Takes `file` (the channel closes it), holds `volume` and `openingEntry` with one reference
    // each (either may be null) and, in overlapped mode, creates the events and starts the
    // background thread; when it cannot be started, "Unable to create bg thread!\n" goes to the
    // debug log and the channel stays in overlapped mode without a thread. `source` names the
    // source file in debug-log lines (a constant text).
    WIN_FILE_CHANNEL(int32_t volumeType, const char* source, win32::Handle file, BASE_VOLUME* volume,
                     uint32_t openFlags, BASE_DIR_ENTRY* openingEntry);

    // checkLastError with this class's source name.
    int32_t logLastError(const char* operation, int32_t line);

    win32::Handle fileHandle;                             // null after close
    BASE_DIR_ENTRY* openingEntry;                         // counted
    std::atomic<FsAsyncRequest*> currentRequest{nullptr}; // the caller's, not owned
    win32::Overlapped overlapped;                         // the channel's only overlapped record
    win32::Handle threadHandle = nullptr;
    uint32_t threadId = 0;
    win32::Handle syncEvent = nullptr;  // auto-reset: transfers the caller waits for itself
    win32::Handle asyncEvent = nullptr; // auto-reset: the background thread waits on it
    bool fOverlapped = false;

private:
    static uint32_t IoThreadStart(void* channel);
    void runIoThread();
    // Stores the count in the request, then 0 in its pending word (release), then calls its
    // callback; nothing for null.
    static void completeRequest(FsAsyncRequest* request, uint32_t count);
    // Issues an overlapped transfer; see read.
    int32_t transferOverlapped(bool writing, void* buffer, uint32_t length, uint32_t* count,
                               FsAsyncRequest* request);
    // The failure kept from a transfer that failed after it was issued: 0 when there is none;
    // otherwise it is mapped, logged and forgotten.
    int32_t takeLateFailure();

    const char* sourceName;
    // Transfers issued and not yet completed (callback returned); the destructor waits for 0.
    std::atomic<int32_t> inFlight{0};
    std::atomic<bool> stopping{false};
    // The Windows error of a transfer that failed after it was issued (0: none) and the name of
    // that transfer ("read" or "write"); written by the background thread, taken by the caller.
    std::atomic<uint32_t> lateError{0};
    std::atomic<const char*> lateOperation{nullptr};
};

// The 95/98 channel, made by WIN98_DIR_ENTRY::open: volume type 19; getFileEntry reads the
// opening entry's 8-bit path (at most 255 bytes); debug-log source "win98_filechan".
class WIN98_FILE_CHANNEL final : public WIN_FILE_CHANNEL {
public:
    WIN98_FILE_CHANNEL(win32::Handle file, BASE_VOLUME* volume, uint32_t openFlags,
                       BASE_DIR_ENTRY* openingEntry);
    int32_t getFileEntry(BASE_DIR_ENTRY* entry) override;
};

// The NT channel, made by NTFS_DIR_ENTRY::open: volume type 14 (VT_NTFS); getFileEntry reads the
// opening entry's wide path (at most 255 units); debug-log source "ntfs_filechan".
class NTFS_FILE_CHANNEL final : public WIN_FILE_CHANNEL {
public:
    NTFS_FILE_CHANNEL(win32::Handle file, BASE_VOLUME* volume, uint32_t openFlags,
                      BASE_DIR_ENTRY* openingEntry);
    int32_t getFileEntry(BASE_DIR_ENTRY* entry) override;
};

// The host kernel's copy between the files of two channels of the access layer, as
// WIN_FILE_CHANNEL::copyBytesFrom copies; -16063 (not implemented, nothing copied) for an empty handle
// or a channel of another volume kind: the caller moves the bytes itself then.
int32_t CopyChannelBytes(const FsChannelHandle& source, uint64_t sourceOffset,
                         const FsChannelHandle& destination, uint64_t offset, uint64_t bytes,
                         uint64_t* copied, uint64_t* cloned);
