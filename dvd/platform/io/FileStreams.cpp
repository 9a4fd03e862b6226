// File streams: opening and removing files, plain and counted async transfers, iostreams, read-ahead.
#include "dvd/platform/io/FileStreams.h"

#include <algorithm>
#include <chrono>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <thread>

#include "base/ByteOrder.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/WinFileChannel.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Open modes of the file-system layer: data part, plus read access; plus 2 for write access.
constexpr uint32_t kModeData = 512;
// Same bits as kModeData plus bit 0 (0x201). Open builds on these values: reading and writing
// gives 513 | 2 = 515.
constexpr uint32_t kModeDataRead = 513;
constexpr uint32_t kModeWriteBit = 2;
constexpr uint32_t kModeDataBit = 0x200;
constexpr uint32_t kModeResourceBit = 0x400;
// Volume feature: the volume keeps finder information.
constexpr uint32_t kFinderRecordBytes = 32;

// A completion record the channel has not taken: it never writes this value into the pending
// word (it writes 1 when it issues the transfer and 0 when the transfer is over).
constexpr int32_t kRecordNotTaken = -1;
// The one value that makes WaitUntilIdle wait. 0 and kRecordNotTaken both count as idle, so a
// record the channel left alone holds nobody up.
constexpr int32_t kRecordInFlight = 1;

// RemoveFile tries again for this long while the file is in use.
constexpr int64_t kRemoveRetrySeconds = 5;

// Waiting for a transfer on the channel's I/O thread.
void PauseForCompletion() {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void WaitUntilIdle(const CompletionRecord& record) {
    while (record.pending.load(std::memory_order_acquire) == kRecordInFlight) PauseForCompletion();
}

// The steady clock does not jump when the system time is set. Its zero point is arbitrary, so only
// differences between two readings mean anything.
int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepBetweenAttempts() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

constexpr RemoveFileTiming kDefaultTiming{&SteadyMilliseconds, &SleepBetweenAttempts};
// Holds a pointer, not a copy. Whatever is installed must stay alive until no RemoveFile call can
// still be using it.
std::atomic<const RemoveFileTiming*> gRemoveTiming{&kDefaultTiming};

// The largest position a standard stream can seek to.
constexpr int64_t kLargestStreamOffset =
    static_cast<int64_t>(std::min<std::streamoff>(std::numeric_limits<std::streamoff>::max(), INT64_MAX));

// Clears end-of-file and failure, keeping a bad state: a stream whose buffer failed stays failed.
void ClearRecoverableState(std::ios& stream) {
    // clear(state) replaces the whole state, so the kept bit has to be passed back in: eof and
    // fail together become good, bad and fail together become bad.
    stream.clear(stream.rdstate() & std::ios::badbit);
}

} // namespace

// Null puts the default clock and pause back. A RemoveFile call already running keeps the timing
// it loaded at its start.
void SetRemoveFileTiming(const RemoveFileTiming* timing) {
    gRemoveTiming.store(timing != nullptr ? timing : &kDefaultTiming, std::memory_order_release);
}

// ---- qse_file_rt_stream ---------------------------------------------------------------------

qse_file_rt_stream::qse_file_rt_stream(FsHandle* entry, FsChannelHandle* channel) noexcept
    : entry_(entry), channel_(channel) {}

// Entry and channel are not freed here: universal_file_rt_stream owns both, hands over plain
// pointers and destroys this stream before it closes the channel.
qse_file_rt_stream::~qse_file_rt_stream() = default;

// Positions the channel and then reads, as two separate calls. Nothing else may move the same
// channel's position between them. setPos takes a pointer, so it gets a local copy of pos.
int32_t qse_file_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    if (channel_ == nullptr) return lastError_ = kStreamFailed;
    int64_t position = pos;
    lastError_ = channel_->setPos(&position, 0);
    if (lastError_ != kStreamOK) return lastError_;
    lastError_ = channel_->read(buf, n, got, 0, nullptr);
    return lastError_;
}

int32_t qse_file_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    if (channel_ == nullptr) return lastError_ = kStreamFailed;
    int64_t position = pos;
    lastError_ = channel_->setPos(&position, 0);
    if (lastError_ != kStreamOK) return lastError_;
    lastError_ = channel_->write(buf, n, 0, nullptr);
    // The channel's write reports no byte count, so success is taken to mean all n bytes, and any
    // failure reports 0.
    if (lastError_ == kStreamOK) *written = n;
    return lastError_;
}

int32_t qse_file_rt_stream::GetSize(int64_t* size) {
    *size = 0;
    if (channel_ == nullptr) return lastError_ = kStreamFailed;
    // Starts at 0 so that *size has a defined value even if getEof fails without storing one.
    uint64_t end = 0;
    lastError_ = channel_->getEof(&end);
    *size = static_cast<int64_t>(end);
    return lastError_;
}

int32_t qse_file_rt_stream::SetSize(int64_t size) {
    // Negative sizes are refused before the cast below, which would turn -1 into the largest
    // unsigned 64-bit value.
    if (channel_ == nullptr || size < 0) return lastError_ = kStreamFailed;
    lastError_ = channel_->setEof(static_cast<uint64_t>(size));
    return lastError_;
}

// Answers 1 only when the channel reports a nonzero open state. A failed query reads as 0 and
// leaves lastError_ as it was.
int32_t qse_file_rt_stream::GetChannelFlag() {
    if (channel_ == nullptr) return 0;
    uint32_t state = 0;
    if (channel_->getOpenState(&state) != kFsNoError) return 0;
    return state != 0 ? 1 : 0;
}

// This class hands no completion records to the channel, so it has nothing to count, wrap or call
// back. The neutral answers from here to SetCompletion let universal_file_rt_stream forward these
// calls without asking which kind of stream it holds.
int32_t qse_file_rt_stream::GetPendingCount() {
    return 0;
}

void qse_file_rt_stream::SetPendingCount(int32_t) {}

int64_t qse_file_rt_stream::GetWrapSize() {
    return 0;
}

void qse_file_rt_stream::SetWrapSize(int64_t) {}

void qse_file_rt_stream::GetCompletion(CompletionRecord*) {}

qse_file_rt_stream* qse_file_rt_stream::SetCompletion(const CompletionRecord*) {
    return this;
}

// ---- qse_async_file_rt_stream ---------------------------------------------------------------

qse_async_file_rt_stream::qse_async_file_rt_stream(FsHandle* entry, FsChannelHandle* channel) noexcept
    : qse_file_rt_stream(entry, channel) {
    // The second record counts too, so a split transfer never leaves the count raised.
    for (CompletionRecord* record : {&primary_, &second_}) {
        record->callback = &CountingCompletion;
        // The static callback finds its stream through this pointer, so the object must stay at
        // its address while a transfer is running.
        record->context = this;
    }
}

qse_async_file_rt_stream::~qse_async_file_rt_stream() {
    // Every completion lowers the count as its last step, so at 0 none touches this stream again.
    while (pending_.load(std::memory_order_acquire) != 0) PauseForCompletion();
}

// Runs when the channel finishes a transfer that took the record. Any added code that uses the
// stream must come before the decrement, because the destructor may finish as soon as it sees 0.
int32_t qse_async_file_rt_stream::CountingCompletion(CompletionRecord* record) {
    auto* stream = static_cast<qse_async_file_rt_stream*>(record->context);
    stream->pending_.fetch_sub(1, std::memory_order_acq_rel);
    return 0;
}

// May return while the channel is still filling buf. The buffer has to stay valid, and its
// contents are not to be relied on, until the transfer has completed.
int32_t qse_async_file_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    return Transfer(false, pos, buf, n, got);
}

int32_t qse_async_file_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    // The channel only reads from the buffer of a write.
    return Transfer(true, pos, const_cast<void*>(buf), n, written);
}

// Carries out one read or write, in two parts when it crosses the wrap size. It first waits for
// the previous call's transfer, so at most one is left running when it returns.
int32_t qse_async_file_rt_stream::Transfer(bool writing, int64_t pos, void* buf, uint32_t n,
                                           uint32_t* count) {
    *count = 0;
    // A call that arrives while another is still inside Transfer is refused rather than queued,
    // and lastError_ does not change.
    if (busy_) return kStreamFailed;
    busy_ = true;
    // The channel carries one transfer at a time: the previous call's may still be running.
    WaitUntilIdle(primary_);
    WaitUntilIdle(second_);
    auto* bytes = static_cast<uint8_t*>(buf);
    int64_t position = pos;
    uint32_t first = 0;
    int32_t rc = kStreamOK;
    if (wrapSize_ > 0) {
        // Maps any position into 0 to wrapSize_ - 1. The C++ remainder keeps the sign of the
        // dividend, hence the correction below: with a wrap size of 1000, -100 stays -100 and then
        // becomes 900.
        position %= wrapSize_;
        if (position < 0) position += wrapSize_;
        // With a wrap size of 1000, pos 2900 and n 300, position is 900 and the end would be 1200.
        // So 100 bytes go at 900 and the other 200 at 0.
        if (position + n > wrapSize_) {
            first = static_cast<uint32_t>(wrapSize_ - position);
            // The part before the wrap uses second_ and is waited for at once, since the channel
            // must be idle before the rest is issued. Only the rest, under primary_, can outlast
            // this call.
            rc = Issue(writing, position, bytes, first, second_);
            WaitUntilIdle(second_);
            position = 0;
        }
    }
    // A write still sends its second part after the first has failed, while a read stops there.
    // Without a wrap, first is 0 and this issues the whole transfer.
    if (writing || rc == kStreamOK) {
        const int32_t rest = Issue(writing, position, bytes + first, n - first, primary_);
        // A failed first part is not hidden by a second part that went well.
        if (rc == kStreamOK) rc = rest;
    }
    busy_ = false;
    // After a failure the count stays 0, even if one part of a split transfer went through. On
    // success it is the requested n, whether or not the channel has finished yet.
    if (rc != kStreamOK) return rc;
    *count = n;
    return kStreamOK;
}

// Starts one transfer under the given record and keeps pending_ balanced: each raise is undone
// either by the completion callback or at the end of this method, not by both.
int32_t qse_async_file_rt_stream::Issue(bool writing, int64_t pos, void* buf, uint32_t n,
                                        CompletionRecord& record) {
    if (channel_ == nullptr) return lastError_ = kStreamFailed;
    int64_t position = pos;
    lastError_ = channel_->setPos(&position, 0);
    if (lastError_ != kStreamOK) return lastError_;
    if (!writing) {
        // The channel ends a read at or after the end of the file at once and without a
        // completion: such a read is not issued at all.
        uint64_t end = 0;
        lastError_ = channel_->getEof(&end);
        if (lastError_ != kStreamOK) return lastError_;
        if (static_cast<uint64_t>(pos) >= end) return kStreamOK;
    }
    // Has to be set before the channel sees the record, as the check after the call depends on
    // whether this value was overwritten.
    record.pending.store(kRecordNotTaken, std::memory_order_relaxed);
    // Raised before the transfer is issued, because the completion may run before read or write
    // returns. Raising it afterwards could take the count to -1 and let the destructor see 0 too
    // early.
    pending_.fetch_add(1, std::memory_order_acq_rel);
    if (writing) {
        lastError_ = channel_->write(buf, n, 0, &record);
    } else {
        // Needed only to satisfy the channel's signature. The value is dropped, and Transfer
        // reports the count itself.
        uint32_t got = 0;
        lastError_ = channel_->read(buf, n, &got, 0, &record);
    }
    // A failed transfer, and one the channel did synchronously without the record, gets no
    // completion call.
    if (lastError_ != kStreamOK || record.pending.load(std::memory_order_acquire) == kRecordNotTaken) {
        // Takes back the raise made above, for example from 1 to 0. When the channel did take the
        // record, the callback does this instead.
        pending_.fetch_sub(1, std::memory_order_acq_rel);
    }
    return lastError_;
}

int32_t qse_async_file_rt_stream::GetPendingCount() {
    return pending_.load(std::memory_order_acquire);
}

// Overwrites the count that Issue raises and CountingCompletion lowers. The destructor waits for
// exactly 0, so a value that no completion brings back to 0 would keep it waiting.
void qse_async_file_rt_stream::SetPendingCount(int32_t count) {
    pending_.store(count, std::memory_order_release);
}

int64_t qse_async_file_rt_stream::GetWrapSize() {
    return wrapSize_;
}

// Zero and negative sizes both switch wrapping off. Transfer divides by the size only when it is
// above 0.
void qse_async_file_rt_stream::SetWrapSize(int64_t size) {
    wrapSize_ = size > 0 ? size : 0;
}

// Copies the callback fields and leaves out pending, which is the state of a live transfer.
// Reading primary_ is enough, since both records are always given the same values.
void qse_async_file_rt_stream::GetCompletion(CompletionRecord* record) {
    if (record == nullptr) return;
    record->callback = primary_.callback;
    record->context = primary_.context;
    record->reserved = primary_.reserved;
}

// Replaces the counting callback on both records, while Issue goes on raising pending_ for each
// transfer. A replacement must therefore see to it that the count comes down again, for instance
// by calling the callback saved from GetCompletion with its own context.
qse_file_rt_stream* qse_async_file_rt_stream::SetCompletion(const CompletionRecord* record) {
    if (record == nullptr) return this;
    for (CompletionRecord* own : {&primary_, &second_}) {
        own->callback = record->callback;
        own->context = record->context;
        own->reserved = record->reserved;
    }
    return this;
}

// ---- universal_file_rt_stream ---------------------------------------------------------------

universal_file_rt_stream::universal_file_rt_stream(const char* path, int32_t flags, bool asyncTransfers,
                                                   int32_t extraModeBits) {
    FileSpec spec(path != nullptr ? path : "");
    // A failure to create shows as the failure to open.
    if (!spec.Exists()) (void)spec.GetHandle().createFile(0);
    Open(spec, flags, asyncTransfers, extraModeBits);
}

universal_file_rt_stream::universal_file_rt_stream(FileSpec* spec, int32_t flags, bool asyncTransfers,
                                                   int32_t extraModeBits) {
    // Fail does not return, so the null pointer is not used below. The empty text makes it throw
    // the plain error for the code.
    if (spec == nullptr) Fail(kFsParameterError, std::string());
    if (!spec->Exists()) {
        if (const int32_t rc = spec->GetHandle().createFile(0))
            Fail(rc, spec->GetPathNoThrow() + " cannot be created");
    }
    Open(*spec, flags, asyncTransfers, extraModeBits);
}

// Called from the constructors. If Fail throws here, ~universal_file_rt_stream does not run, and
// only the members' own destructors release what has been stored so far.
void universal_file_rt_stream::Open(FileSpec& spec, int32_t flags, bool asyncTransfers,
                                    int32_t extraModeBits) {
    uint32_t mode = (flags & kFileStreamRead) != 0 ? kModeDataRead : kModeData;
    if ((flags & kFileStreamWrite) != 0) mode |= kModeWriteBit;
    mode |= static_cast<uint32_t>(extraModeBits);
    // The resource part replaces the data part.
    if ((mode & kModeResourceBit) != 0) mode &= ~kModeDataBit;

    // A failure names the file and what it was opened for.
    const std::string failed =
        spec.GetPathNoThrow() +
        ((flags & kFileStreamWrite) != 0 ? " cannot be opened for writing" : " cannot be opened for reading");
    // The non-throwing new turns a lack of memory into a null pointer, so it is reported with a
    // stream error code and the file's name like the other failures here.
    entry_.reset(new (std::nothrow) FsHandle(spec.GetHandle()));
    if (!entry_) Fail(kStreamOutOfMemory, failed);
    FsChannelHandle* opened = nullptr;
    const int32_t rc = entry_->open(mode, &opened, nullptr);
    // Taken over before rc is looked at, so that a channel handed out along with an error still
    // has an owner.
    channel_.reset(opened);
    if (rc != kFsNoError) Fail(rc, failed);
    if (!channel_) Fail(kStreamOutOfMemory, failed);

    // The choice of transfer kind is made only here. From now on everything goes through inner_,
    // which borrows entry_ and channel_.
    if (asyncTransfers) {
        inner_.reset(new (std::nothrow) qse_async_file_rt_stream(entry_.get(), channel_.get()));
    } else {
        inner_.reset(new (std::nothrow) qse_file_rt_stream(entry_.get(), channel_.get()));
    }
    if (!inner_) Fail(kStreamOutOfMemory, failed);
    if (const int32_t error = inner_->GetError()) Fail(error, failed);

    // Has to come before the size is read: after truncation the size is 0, and the append position
    // below follows from it.
    if ((flags & kFileStreamTruncate) != 0) {
        if (const int32_t error = inner_->SetSize(0)) Fail(error, failed);
    }
    int64_t size = 0;
    if (const int32_t error = inner_->GetSize(&size)) Fail(error, failed);
    // Append moves only the write position, at-end moves both. For a 700-byte file, append writes
    // from 700 and leaves the read position where it was, while at-end also reads from 700.
    if ((flags & (kFileStreamAppend | kFileStreamAtEnd)) != 0) (void)inner_->SetWritePos(size);
    if ((flags & kFileStreamAtEnd) != 0) (void)inner_->SetReadPos(size);
}

// Records the code and always ends in an exception: a plain one for the code when there is no
// text, otherwise a KV_X carrying the text.
void universal_file_rt_stream::Fail(int32_t code, const std::string& what) {
    lastError_ = code;
    if (what.empty()) ThrowDVDErr(code);
    throw KV_X(kDomainDVD, code, what);
}

// The inner stream goes first because it uses the entry and channel through plain pointers, and an
// asynchronous one waits in its destructor for completions that come from the channel. Closing the
// channel comes last.
universal_file_rt_stream::~universal_file_rt_stream() {
    inner_.reset();
    entry_.reset();
    if (channel_) {
        (void)channel_->close();
        channel_.reset();
    }
}

// inner_ is null once RemoveFile has run, and then the code stored in this object answers. The
// forwarding methods below check for the same case and fall back to a fixed value or to
// lastError_.
int32_t universal_file_rt_stream::GetError() {
    return inner_ ? inner_->GetError() : lastError_;
}

int32_t universal_file_rt_stream::SetReadPos(int64_t pos) {
    return inner_ ? inner_->SetReadPos(pos) : kStreamFailed;
}

int64_t universal_file_rt_stream::GetReadPos() {
    return inner_ ? inner_->GetReadPos() : 0;
}

int32_t universal_file_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    if (inner_) return inner_->ReadAt(pos, buf, n, got);
    *got = 0;
    return lastError_;
}

int32_t universal_file_rt_stream::SkipRead(int64_t n) {
    return inner_ ? inner_->SkipRead(n) : kStreamFailed;
}

int32_t universal_file_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    if (inner_) return inner_->Read(buf, n, got);
    *got = 0;
    return lastError_;
}

int32_t universal_file_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    if (inner_) return inner_->CopyTo(dst, n, copied);
    *copied = 0;
    return lastError_;
}

int32_t universal_file_rt_stream::SetWritePos(int64_t pos) {
    return inner_ ? inner_->SetWritePos(pos) : kStreamFailed;
}

int64_t universal_file_rt_stream::GetWritePos() {
    return inner_ ? inner_->GetWritePos() : 0;
}

int32_t universal_file_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    if (inner_) return inner_->WriteAt(pos, buf, n, written);
    *written = 0;
    return lastError_;
}

int32_t universal_file_rt_stream::SkipWrite(int64_t n) {
    return inner_ ? inner_->SkipWrite(n) : kStreamFailed;
}

int32_t universal_file_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    if (inner_) return inner_->Write(buf, n, written);
    *written = 0;
    return lastError_;
}

int32_t universal_file_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    if (inner_) return inner_->CopyFrom(src, n, copied);
    *copied = 0;
    return lastError_;
}

void universal_file_rt_stream::ResetPositions() {
    if (inner_) inner_->ResetPositions();
}

int64_t universal_file_rt_stream::GetMaxSize() {
    return inner_ ? inner_->GetMaxSize() : 0;
}

int64_t universal_file_rt_stream::GetReadRemaining() {
    return inner_ ? inner_->GetReadRemaining() : 0;
}

int32_t universal_file_rt_stream::GetKind() {
    return inner_ ? inner_->GetKind() : kStreamKindOther;
}

int32_t universal_file_rt_stream::DropReadCache() {
    return inner_ ? inner_->DropReadCache() : kStreamOK;
}

int32_t universal_file_rt_stream::Flush() {
    return inner_ ? inner_->Flush() : kStreamOK;
}

int32_t universal_file_rt_stream::GetSize(int64_t* size) {
    if (inner_) return inner_->GetSize(size);
    *size = 0;
    return lastError_;
}

int32_t universal_file_rt_stream::SetSize(int64_t size) {
    return inner_ ? inner_->SetSize(size) : lastError_;
}

int32_t universal_file_rt_stream::GetChannelFlag() {
    return inner_ ? inner_->GetChannelFlag() : 0;
}

// Gives up the stream and the channel before removing, so that this object does not itself keep
// the file open. entry_ is kept, so the call can be repeated, but reading and writing are over
// even if the removal fails.
int32_t universal_file_rt_stream::RemoveFile() {
    inner_.reset();
    if (channel_) {
        (void)channel_->close();
        channel_.reset();
    }
    // Loaded once, so the start time and the later readings come from the same clock even if
    // SetRemoveFileTiming is called meanwhile.
    const RemoveFileTiming* timing = gRemoveTiming.load(std::memory_order_acquire);
    const int64_t start = timing->nowMilliseconds();
    int32_t rc = kStreamOutOfMemory;
    for (;;) {
        rc = entry_ ? entry_->remove() : kFsOutOfMemory;
        // Only a file in use is worth another try. Success and every other error end the loop at
        // once.
        if (rc != kFsFileInUse) break;
        // Whole seconds are compared: at 4999 ms the division gives 4 and the loop goes on, at
        // 5000 ms it gives 5 and the in-use error is returned. The file is always tried at least
        // once.
        if ((timing->nowMilliseconds() - start) / 1000 >= kRemoveRetrySeconds) break;
        timing->pause();
    }
    lastError_ = rc;
    return rc;
}

int32_t universal_file_rt_stream::CopyBytesFrom(universal_file_rt_stream& source, int64_t sourcePos,
                                                int64_t pos, int64_t bytes, int64_t* copied,
                                                int64_t* cloned) {
    if (copied != nullptr) *copied = 0;
    if (cloned != nullptr) *cloned = 0;
    // A missing channel and a negative argument get the same answer as a copy the channels do not
    // support. The sign check must precede the unsigned casts below.
    if (!channel_ || !source.channel_ || sourcePos < 0 || pos < 0 || bytes < 0) return kStreamUnimplemented;
    uint64_t arrived = 0;
    uint64_t shared = 0;
    const int32_t rc =
        CopyChannelBytes(*source.channel_, static_cast<uint64_t>(sourcePos), *channel_,
                         static_cast<uint64_t>(pos), static_cast<uint64_t>(bytes), &arrived, &shared);
    // Stored whatever rc is, so after a failure the caller can still see how far the copy got.
    if (copied != nullptr) *copied = static_cast<int64_t>(arrived);
    if (cloned != nullptr) *cloned = static_cast<int64_t>(shared);
    // Translates the file-system layer's code into the stream code, giving callers one value to
    // test for. Other results pass unchanged, and lastError_ is not touched.
    return rc == kFsNotImplemented ? kStreamUnimplemented : rc;
}

int32_t universal_file_rt_stream::SetFinderCodes(uint32_t a, uint32_t b) {
    // On a volume without finder information there is nothing to set, and that counts as success.
    if (!entry_ || !entry_->hasVolumeFeature(kVolumeFeatureFinderInfo)) return kStreamOK;
    uint8_t record[kFinderRecordBytes] = {};
    // Reads the record first because it is written back whole: only the first 8 bytes change, and
    // the other 24 return as they were read.
    lastError_ = entry_->getFinderInfo(record, nullptr);
    if (lastError_ != kFsNoError) return lastError_;
    // The second argument comes first in the record: b fills bytes 0 to 3 and a bytes 4 to 7, most
    // significant byte first.
    byteorder::PutBE32(record, b);
    byteorder::PutBE32(record + 4, a);
    lastError_ = entry_->setFinderInfo(record, nullptr);
    return lastError_;
}

int32_t universal_file_rt_stream::GetPendingCount() {
    return inner_ ? inner_->GetPendingCount() : 0;
}

void universal_file_rt_stream::SetPendingCount(int32_t count) {
    if (inner_) inner_->SetPendingCount(count);
}

int64_t universal_file_rt_stream::GetWrapSize() {
    return inner_ ? inner_->GetWrapSize() : 0;
}

void universal_file_rt_stream::SetWrapSize(int64_t size) {
    if (inner_) inner_->SetWrapSize(size);
}

void universal_file_rt_stream::GetCompletion(CompletionRecord* record) {
    if (inner_) inner_->GetCompletion(record);
}

// Returns the inner stream, not this object, or null when there is none. The pointer is good only
// until RemoveFile or the destructor.
qse_file_rt_stream* universal_file_rt_stream::SetCompletion(const CompletionRecord* record) {
    return inner_ ? inner_->SetCompletion(record) : nullptr;
}

// ---- ios_rt_stream --------------------------------------------------------------------------

ios_rt_stream::~ios_rt_stream() = default;

// Here got may be null, unlike in the other ReadAt methods, and the end of the input is then
// reported by the return code instead.
int32_t ios_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    if (got != nullptr) *got = 0;
    if (in_ == nullptr) return kStreamFailed;
    if (pos > kLargestStreamOffset) return kStreamNoMoreData;
    if (pos < 0) return kStreamFailed;
    // Seeking is skipped when the stream already stands at pos, as in sequential reads. A failed
    // stream reports -1, which never equals pos here, so it is cleared and repositioned.
    if (in_->tellg() != std::streampos(pos)) {
        ClearRecoverableState(*in_);
        if (!in_->seekg(pos)) return kStreamFailed;
    }
    // Shortens the request so that pos + count cannot pass the largest offset a stream can hold.
    const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(n, kLargestStreamOffset - pos));
    in_->read(static_cast<char*>(buf), count);
    // Tested before fail(), because a read cut short by the end of the input sets both flags and
    // is not an error here.
    if (in_->eof()) {
        if (got == nullptr) return kStreamNoMoreData;
        // What lay between pos and the end of the input.
        int64_t size = 0;
        // For an input of 100 bytes, pos 80 and n 50 give 20, while pos 120 gives -20, clamped to
        // 0. GetSize leaves the stream at its end, and the next ReadAt seeks again if it has to.
        if (GetSize(&size) == kStreamOK)
            *got = static_cast<uint32_t>(std::clamp<int64_t>(size - pos, 0, count));
        return kStreamOK;
    }
    if (in_->fail()) {
        if (got != nullptr) *got = static_cast<uint32_t>(std::max<std::streamsize>(in_->gcount(), 0));
        return kStreamFailed;
    }
    if (got != nullptr) *got = count;
    return kStreamOK;
}

int32_t ios_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    if (out_ == nullptr) return kStreamFailed;
    if (pos > kLargestStreamOffset) return kStreamNoMoreData;
    if (pos < 0) return kStreamFailed;
    if (out_->tellp() != std::streampos(pos)) {
        ClearRecoverableState(*out_);
        if (!out_->seekp(pos)) return kStreamFailed;
    }
    const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(n, kLargestStreamOffset - pos));
    out_->write(static_cast<const char*>(buf), count);
    // A failed stream gives -1 here, so the test below leaves *written at 0.
    const std::streamoff after = out_->tellp();
    if (after > pos) *written = static_cast<uint32_t>(std::min<int64_t>(after - pos, count));
    return out_->fail() ? kStreamFailed : kStreamOK;
}

// Finds the size by seeking to the end and does not restore the read position. ReadAt copes
// because it compares the position before each read.
int32_t ios_rt_stream::GetSize(int64_t* size) {
    *size = 0;
    if (in_ == nullptr) return kStreamFailed;
    ClearRecoverableState(*in_);
    if (!in_->seekg(0, std::ios::end)) return kStreamFailed;
    const std::streamoff end = in_->tellg();
    if (end < 0) return kStreamFailed;
    *size = end;
    return kStreamOK;
}

int32_t ios_rt_stream::SetSize(int64_t) {
    return kStreamFailed;
}

// Without an output stream there is nothing to flush, which counts as success.
int32_t ios_rt_stream::Flush() {
    if (out_ == nullptr) return kStreamOK;
    return out_->flush() ? kStreamOK : kStreamFailed;
}

// ---- buffered_file_stream -------------------------------------------------------------------

buffered_file_stream::buffered_file_stream(universal_file_rt_stream* file)
    : file_(file), ring_(new ring_rt_stream(kRingSize)) {
    // Fills the ring from the file's current read position, so the first read there can be served
    // from memory.
    lastError_ = file_ != nullptr ? Refill(file_->GetReadPos()) : kStreamFailed;
}

buffered_file_stream::~buffered_file_stream() = default;

// Restarts the ring at pos. Its read and write positions are set to file offsets, which is what
// lets ReadAt compare pos with them directly. The old contents are given up.
int32_t buffered_file_stream::Refill(int64_t pos) {
    // No ring position is negative here in normal use, so -1 stands for no known end.
    endMetAt_ = -1;
    (void)ring_->SetWritePos(pos);
    (void)ring_->SetReadPos(pos);
    (void)file_->SetReadPos(pos);
    // Asks for no more than the ring holds. If pos lies past the end of the file, a negative
    // remainder becomes 0 instead of a huge unsigned count.
    const int64_t wanted = std::clamp<int64_t>(file_->GetReadRemaining(), 0, ring_->GetCapacity());
    uint32_t copied = 0;
    return file_->CopyTo(ring_.get(), static_cast<uint32_t>(wanted), &copied);
}

int32_t buffered_file_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    if (file_ == nullptr) return kStreamFailed;
    if (ring_->GetCapacity() == 0) return ring_->GetError();
    int32_t last = kStreamOK;
    const int64_t start = ring_->GetReadPos();
    const int64_t end = start + ring_->GetReadRemaining();
    // The end itself is still inside: with 400 bytes held from 1000, positions 1000 to 1400 keep
    // the ring, while 999 and 1401 restart it. At 1400 the ring is empty and the loop below tops
    // it up.
    if (pos < start || pos > end) {
        last = Refill(pos);
        if (last != kStreamOK && last != kStreamNoMoreData) return last;
    } else if (pos != start) {
        (void)ring_->SetReadPos(pos);
    }

    auto* out = static_cast<uint8_t*>(buf);
    uint32_t done = 0;
    // Each round takes what the ring has and then tops it up, so a request larger than the ring is
    // served in several rounds.
    while (done < n) {
        uint32_t delivered = 0;
        int32_t rc = ring_->Read(out + done, n - done, &delivered);
        done += delivered;
        if (rc != kStreamOK) {
            last = rc;
            break;
        }
        uint32_t refilled = 0;
        const int64_t fillAt = ring_->GetWritePos();
        // True when the caller has everything and the last refill at this same position brought
        // nothing, which saves asking the file again on each small read near its end. An
        // unfinished request still asks, so data added since then is found.
        const bool aheadOnly = done == n && fillAt == endMetAt_;
        // Refills only once a whole block fits, so small reads do not each cause a small file
        // read.
        if (ring_->GetFreeSpace() >= static_cast<int32_t>(kRefillSize) && !aheadOnly) {
            // The file's read position may have been moved by another user of the file.
            (void)file_->SetReadPos(fillAt);
            rc = file_->CopyTo(ring_.get(), kRefillSize, &refilled);
            last = rc;
            if (rc != kStreamOK && rc != kStreamNoMoreData) break;
            // Remembers where the file had nothing more to give. Any bytes that arrive clear the
            // mark.
            endMetAt_ = refilled == 0 ? fillAt : -1;
        }
        if (done == n) break;
        if (delivered == 0 && refilled == 0) break; // end of the file
    }
    *got = done;
    // Reaching the end is not an error for the caller, who sees it as *got smaller than n.
    return last == kStreamNoMoreData ? kStreamOK : last;
}

// This stream only reads ahead: writing, asking for the size and resizing all fail without
// touching the file.
int32_t buffered_file_stream::WriteAt(int64_t, const void*, uint32_t, uint32_t* written) {
    *written = 0;
    return kStreamFailed;
}

int32_t buffered_file_stream::GetSize(int64_t* size) {
    *size = 0;
    return kStreamFailed;
}

int32_t buffered_file_stream::SetSize(int64_t) {
    return kStreamFailed;
}
