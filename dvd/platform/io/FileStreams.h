// File streams: over file-system channels (plain, asynchronous, universal), iostreams, read-ahead.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "dvd/files/api/fsapi/FsAsyncRequest.h"
#include "dvd/platform/base/streams/rt_stream.h"

class FileSpec;
class FsChannelHandle;
class FsHandle;
class ring_rt_stream;

// The completion record of an asynchronous transfer (the layer's request record).
using CompletionRecord = FsAsyncRequest;

// Open flags of universal_file_rt_stream, as bits.
inline constexpr int32_t kFileStreamAppend = 0x01;   // write position at the end after opening
inline constexpr int32_t kFileStreamAtEnd = 0x02;    // write and read positions at the end
inline constexpr int32_t kFileStreamUnused = 0x04;   // no effect
inline constexpr int32_t kFileStreamRead = 0x08;     // open mode 513 instead of 512
inline constexpr int32_t kFileStreamWrite = 0x10;    // open mode plus 2 (write access)
inline constexpr int32_t kFileStreamTruncate = 0x20; // size 0 after opening

// A file-like stream over an open channel of the file-system layer: each transfer positions the
// channel and reads or writes synchronously. The entry and channel handles are the owner's (not
// released here). Every result of the layer is also kept as the stream's error.
class qse_file_rt_stream : public file_rt_stream {
public:
    qse_file_rt_stream(FsHandle* entry, FsChannelHandle* channel) noexcept;
    ~qse_file_rt_stream() override;

    // Up to n bytes at pos; fewer near the end of the file, 0 at or after it.
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    // All n bytes at pos, or the layer's code with nothing counted.
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t GetSize(int64_t* size) override;
    int32_t SetSize(int64_t size) override;
    // 1 while the channel reports itself open, 0 otherwise or without a channel.
    int32_t GetChannelFlag() override;

    // The asynchronous stream's controls; here they answer 0 and change nothing.
    virtual int32_t GetPendingCount();
    virtual void SetPendingCount(int32_t count);
    virtual int64_t GetWrapSize();
    virtual void SetWrapSize(int64_t size);
    virtual void GetCompletion(CompletionRecord* record);
    // Answers this stream.
    virtual qse_file_rt_stream* SetCompletion(const CompletionRecord* record);

protected:
    FsHandle* entry_;
    FsChannelHandle* channel_;
};

// Transfers complete on the channel's I/O thread (a channel opened for overlapped transfers) and
// are counted: each one issued raises the pending count, its completion lowers it again, and
// ReadAt and WriteAt report the whole count asked for as soon as the transfers are issued. The
// caller waits for GetPendingCount to reach 0 before it uses what was read or lets go of what was
// written. A wrap size W folds positions into [0, W): a transfer that passes W is split in two,
// the part up to W first and the rest from position 0.
//
// Threads: one caller thread at a time; only the completions run on the I/O thread. A call made
// while another one runs answers -1. The channel carries one transfer at a time, so a call first
// waits for the previous transfer on the record it uses to complete, and the second part of a
// split transfer is issued once the first has completed. A transfer that the channel completes
// without a completion call (a failure, a channel without overlapped transfers, a read at or
// after the end of the file) is taken off the count at once. The destructor waits until the
// pending count is 0.
//
// Both completion records start with the counting completion; SetCompletion replaces it, and a
// completion set there must lower the count itself (SetPendingCount) or the destructor waits.
class qse_async_file_rt_stream : public qse_file_rt_stream {
public:
    qse_async_file_rt_stream(FsHandle* entry, FsChannelHandle* channel) noexcept;
    ~qse_async_file_rt_stream() override;

    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;

    int32_t GetPendingCount() override;
    void SetPendingCount(int32_t count) override;
    int64_t GetWrapSize() override;
    // 0 (or a negative size) means no wrapping.
    void SetWrapSize(int64_t size) override;
    // Copies the primary record's callback, context and reserved word.
    void GetCompletion(CompletionRecord* record) override;
    // Copies the callback, context and reserved word into both records. Not while transfers are
    // pending.
    qse_file_rt_stream* SetCompletion(const CompletionRecord* record) override;

private:
    static int32_t CountingCompletion(CompletionRecord* record);
    int32_t Transfer(bool writing, int64_t pos, void* buf, uint32_t n, uint32_t* count);
    int32_t Issue(bool writing, int64_t pos, void* buf, uint32_t n, CompletionRecord& record);

    CompletionRecord primary_;
    CompletionRecord second_;
    std::atomic<int32_t> pending_{0};
    bool busy_ = false;
    int64_t wrapSize_ = 0;
};

// The clock and the pause between attempts that universal_file_rt_stream::RemoveFile uses; tests
// replace them. `nowMilliseconds` reads a monotonic clock.
struct RemoveFileTiming {
    int64_t (*nowMilliseconds)();
    void (*pause)();
};
// Null puts back the steady clock and a 10 ms sleep. Process-wide; change it only while no
// RemoveFile runs. The record is not copied: it must stay alive until replaced.
void SetRemoveFileTiming(const RemoveFileTiming* timing);

// The stream the engine opens on a path or a FileSpec. It owns the entry handle, the open channel
// and the inner stream (qse_async_file_rt_stream with asyncTransfers, else qse_file_rt_stream),
// to which every stream operation forwards. Its own error field holds the result of the last
// file-system call it made itself.
//
// Opening: mode 513 with kFileStreamRead else 512, plus 2 with kFileStreamWrite, plus
// extraModeBits (0x10000 asks the local Windows volumes for overlapped transfers; 0x400 opens the
// resource part in place of the data part). A file that
// does not exist is created first (whatever the flags). Then the channel is opened, the inner
// stream made, the file truncated with kFileStreamTruncate, and the positions moved to the end
// with kFileStreamAppend / kFileStreamAtEnd. Any failure throws KV_X ('DVer', the layer's code,
// -16033 when memory runs out) whose text names the file and whether it could not be created or
// opened for reading or writing; the path form throws FileError for a text the layer refuses
// (UNC -16074, two backslashes -16071), and ignores a failure to create the file, which then
// shows as the failure to open it.
class universal_file_rt_stream : public file_rt_stream {
public:
    universal_file_rt_stream(const char* path, int32_t flags, bool asyncTransfers = false,
                             int32_t extraModeBits = 0);
    // The file specification is only read; a failure to create the file throws KV_X ('DVer', the code).
    universal_file_rt_stream(FileSpec* spec, int32_t flags, bool asyncTransfers = false,
                             int32_t extraModeBits = 0);
    // Deletes the inner stream (waiting for pending transfers), closes and releases the channel,
    // releases the entry.
    ~universal_file_rt_stream() override;

    // The inner stream's error while there is one, else the error field.
    int32_t GetError() override;
    int32_t SetReadPos(int64_t pos) override;
    int64_t GetReadPos() override;
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t SkipRead(int64_t n) override;
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    int32_t SetWritePos(int64_t pos) override;
    int64_t GetWritePos() override;
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t SkipWrite(int64_t n) override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    void ResetPositions() override;
    int64_t GetMaxSize() override;
    int64_t GetReadRemaining() override;
    // 1, or 2 after RemoveFile.
    int32_t GetKind() override;
    int32_t DropReadCache() override;
    int32_t Flush() override;
    int32_t GetSize(int64_t* size) override;
    int32_t SetSize(int64_t size) override;
    int32_t GetChannelFlag() override;

    // Closes the file and deletes it. While the layer answers -16056 ("File in use") the removal
    // is tried again, for up to 5 seconds from the first attempt. The last result is kept and
    // answered. Afterwards positioning answers -1, transfers and sizes the kept result, the
    // position and size queries 0.
    virtual int32_t RemoveFile();
    // Writes b into bytes 0-3 and a into bytes 4-7 of the entry's finder information, each
    // big-endian, the rest unchanged; 0 without doing anything when the volume keeps no finder
    // information.
    virtual int32_t SetFinderCodes(uint32_t a, uint32_t b);
    // The host kernel's copy of `bytes` bytes of the source's file from sourcePos into this file at
    // pos (CopyChannelBytes: a clone of the extents where the file system shares them, else the
    // kernel's file copy), the bytes never passing through memory here; no position of either stream
    // moves, and the file grows where the range ends past its end. *copied gets what arrived (fewer
    // only where the source ends first), *cloned how much of it is a clone; either may be null.
    // kStreamUnimplemented, nothing copied, when the kernel cannot copy between the two (files of
    // another kind of volume, a stream after RemoveFile, negative values): the caller moves the
    // bytes itself. Otherwise the layer's result (a full disk, with what arrived counted). Not kept
    // as the stream's error: a caller that then writes the bytes finds the stream as it was. Not a
    // slot of the stream classes.
    int32_t CopyBytesFrom(universal_file_rt_stream& source, int64_t sourcePos, int64_t pos, int64_t bytes,
                          int64_t* copied, int64_t* cloned);
    // The inner stream's controls (qse_async_file_rt_stream); 0 and nothing after RemoveFile.
    virtual int32_t GetPendingCount();
    virtual void SetPendingCount(int32_t count);
    virtual int64_t GetWrapSize();
    virtual void SetWrapSize(int64_t size);
    virtual void GetCompletion(CompletionRecord* record);
    // Answers the inner stream (null after RemoveFile).
    virtual qse_file_rt_stream* SetCompletion(const CompletionRecord* record);

private:
    void Open(FileSpec& spec, int32_t flags, bool asyncTransfers, int32_t extraModeBits);
    // Keeps the code and throws KV_X ('DVer', the code) with `what` (the file and what failed) as its
    // text; without a text, the bare code.
    [[noreturn]] void Fail(int32_t code, const std::string& what);

    std::unique_ptr<FsHandle> entry_;
    std::unique_ptr<FsChannelHandle> channel_;
    std::unique_ptr<qse_file_rt_stream> inner_;
};

// A file-like stream over a standard input stream and a standard output stream (either may be
// null; neither owned). Each transfer seeks the standard stream to the position asked when it
// stands elsewhere, clearing its end-of-file and failure state (never a bad state) first.
// Positions beyond what std::streamoff holds answer -16072.
class ios_rt_stream : public file_rt_stream {
public:
    ios_rt_stream(std::istream* in, std::ostream* out) noexcept : in_(in), out_(out) {}
    ~ios_rt_stream() override;

    // -1 without an input stream, a failed seek or a failed read; at the end of the input the
    // count is what lay between pos and the end (with a null count the answer is -16072).
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    // The count is how far the output position moved; -1 without an output stream, for a failed
    // seek and when the output stream has failed.
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    // Seeks the input to its end: -1 without an input stream or when that fails.
    int32_t GetSize(int64_t* size) override;
    // -1: not supported.
    int32_t SetSize(int64_t size) override;
    // Flushes the output stream: -1 when that fails, 0 without an output stream.
    int32_t Flush() override;

private:
    std::istream* in_;
    std::ostream* out_;
};

// A read-only stream that keeps a 128 KiB ring of the file (not owned) ahead of the reads, so that
// parsers that read with random access touch the file only when they leave the ring's window.
// The ring is filled from the file's read position at construction (that result is the stream's
// error) and refilled 64 KiB at a time while reading. Writes and sizes answer -1 (so
// GetReadRemaining answers 0).
class buffered_file_stream : public file_rt_stream {
public:
    static constexpr int32_t kRingSize = 131072;
    static constexpr uint32_t kRefillSize = 65536;

    explicit buffered_file_stream(universal_file_rt_stream* file);
    ~buffered_file_stream() override;

    // A position outside the window of data held refills the ring from there. Reading past the
    // end of the file answers 0 with a short count. The read-ahead after a request the ring served
    // whole is not asked of the file again where the file's end was met with nothing held past
    // it: a parser reading a file that fits in the ring would otherwise ask the file once per
    // request. A request that needs bytes past the ring always asks the file, so a file that grew
    // since is still read.
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t GetSize(int64_t* size) override;
    int32_t SetSize(int64_t size) override;

private:
    // Sets the ring to start at pos and fills it from the file.
    int32_t Refill(int64_t pos);

    universal_file_rt_stream* file_;
    std::unique_ptr<ring_rt_stream> ring_;
    // The ring's write position at which a refill delivered nothing (the file's end then); -1 for
    // none. Only the ring's own fills move the write position, so a later position is a new fill.
    int64_t endMetAt_ = -1;
};
