// The waiting ring between a producer and a consumer thread, the producer's stream over it, and
// the threads that empty it into a destination or into nothing.
#include "dvd/platform/io/ThreadedStreams.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <mutex>
#include <new>

#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/io/Status.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Smallest threshold: the two threads do not wake each other for every few bytes.
constexpr int32_t kMinThreshold = 2048;
// Longest pause of Drain between two rounds of waking both sides.
constexpr auto kDrainPoll = std::chrono::milliseconds(100);
// Pause of the mover when the ring gave nothing.
constexpr uint32_t kMoverIdleMs = 5;

int32_t ThresholdOf(int32_t requested, int32_t capacity) {
    const int32_t t = std::max(requested, kMinThreshold);
    return capacity > 0 ? std::min(t, capacity) : t;
}

// Cuts both thresholds in proportion when together they exceed the capacity. Data available plus
// free space is always the capacity, so with a sum of at most the capacity one side's wait is
// always satisfied; otherwise a ring holding neither enough data nor enough space stops both.
void FitThresholds(int32_t capacity, int32_t* space, int32_t* data) {
    if (capacity <= 0 || int64_t(*space) + *data <= capacity) return;
    const int64_t sum = int64_t(*space) + *data;
    *space = static_cast<int32_t>(int64_t(capacity) * *space / sum);
    *data = capacity - *space;
}

// Takes one registered waiter off the counter; true when there was one.
bool TakeWaiter(std::atomic<int32_t>* waiting) {
    int32_t v = waiting->load(std::memory_order_seq_cst);
    while (v > 0) {
        if (waiting->compare_exchange_weak(v, v - 1, std::memory_order_seq_cst)) return true;
    }
    return false;
}

} // namespace

// Lets Drain sleep between rounds but wake as soon as the ring is empty or has failed.
struct thread_ring_rt_stream::DrainSignal {
    std::mutex mutex;
    std::condition_variable changed;
};

// ---------------------------------------------------------------------------------------------
// thread_ring_rt_stream

thread_ring_rt_stream::thread_ring_rt_stream(int32_t capacity, int32_t spaceThreshold, int32_t dataThreshold)
    : ring_rt_stream(capacity), spaceThreshold_(ThresholdOf(spaceThreshold, GetCapacity())),
      dataThreshold_(ThresholdOf(dataThreshold, GetCapacity())) {
    int32_t space = spaceThreshold_.load(std::memory_order_relaxed);
    FitThresholds(GetCapacity(), &space, &dataThreshold_);
    spaceThreshold_.store(space, std::memory_order_seq_cst);
    // Binary semaphores that start signalled: a waiter may wake once without cause and always
    // checks its condition again.
    dataSemaphore_ = std::make_unique<TesmarSemaphore>(1);
    spaceSemaphore_ = std::make_unique<TesmarSemaphore>(1);
    try {
        drainSignal_ = std::make_unique<DrainSignal>();
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
}

thread_ring_rt_stream::~thread_ring_rt_stream() = default;

int32_t thread_ring_rt_stream::GetError() {
    if (const int32_t e = writeError_.load(std::memory_order_acquire)) return e;
    if (const int32_t e = readError_.load(std::memory_order_acquire)) return e;
    return ring_rt_stream::GetError();
}

void thread_ring_rt_stream::WakeReader() {
    if (TakeWaiter(&readersWaiting_)) dataSemaphore_->Signal();
}

void thread_ring_rt_stream::WakeWriter() {
    if (TakeWaiter(&writersWaiting_)) spaceSemaphore_->Signal();
}

void thread_ring_rt_stream::NotifyDrain() {
    if (!draining_.load(std::memory_order_acquire)) return;
    // Taking the mutex orders this after a Drain's check of its condition, so it is not lost.
    { std::lock_guard lock(drainSignal_->mutex); }
    drainSignal_->changed.notify_all();
}

void thread_ring_rt_stream::SetReaderRelease(ReaderRelease how) {
    readerRelease_.store(static_cast<int32_t>(how), std::memory_order_seq_cst);
    // Unconditionally: a reader about to wait finds the semaphore set and checks again. A
    // semaphore already set stays set.
    if (how != ReaderRelease::kNone) dataSemaphore_->Signal();
}

int32_t thread_ring_rt_stream::SkipWrite(int64_t n) {
    const int32_t rc = ring_rt_stream::SkipWrite(n);
    // Pairs with the fence in WaitForData: either the reader sees the new data, or this sees the
    // reader registered as waiting.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (GetDataAvailable() >= dataThreshold_ && readersWaiting_.load(std::memory_order_seq_cst) > 0)
        WakeReader();
    return rc;
}

int32_t thread_ring_rt_stream::WriterWakeMark() const noexcept {
    const int64_t capacity = GetCapacity();
    // The consumer goes on taking while the ring holds its data threshold and a whole block of its
    // destination; once it holds less, at least capacity - max(threshold, block) + 1 is free.
    const int64_t stopsAt = capacity - std::max<int64_t>(dataThreshold_, consumerBlock_) + 1;
    const int64_t mark = std::min(capacity / 2, std::max<int64_t>(stopsAt, 0));
    return static_cast<int32_t>(std::max<int64_t>(GetSpaceThreshold(), mark));
}

int32_t thread_ring_rt_stream::SkipRead(int64_t n) {
    const int32_t rc = ring_rt_stream::SkipRead(n);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (GetFreeSpace() >= WriterWakeMark() && writersWaiting_.load(std::memory_order_seq_cst) > 0)
        WakeWriter();
    if (GetDataAvailable() == 0) NotifyDrain();
    return rc;
}

bool thread_ring_rt_stream::ReaderMayLeave() {
    if (draining_.load(std::memory_order_acquire)) return true;
    if (GetError() != kStreamOK) return true;
    if (GetDataAvailable() >= dataThreshold_) return true;
    const auto release = static_cast<ReaderRelease>(readerRelease_.load(std::memory_order_seq_cst));
    if (release == ReaderRelease::kAlways) return true;
    return release == ReaderRelease::kWhenEmpty && GetDataAvailable() == 0;
}

bool thread_ring_rt_stream::WriterMayLeave() {
    if (draining_.load(std::memory_order_acquire)) return true;
    if (GetError() != kStreamOK) return true;
    return GetFreeSpace() >= GetSpaceThreshold();
}

void thread_ring_rt_stream::FitSpaceThresholdToBlock(int64_t block) {
    const int32_t capacity = GetCapacity();
    if (block <= 0 || block > capacity) return;
    consumerBlock_ = std::max(consumerBlock_, block);
    // A ring holding at most block - 1 bytes has at least capacity - block + 1 free.
    const auto fit = static_cast<int32_t>(capacity - block + 1);
    if (fit >= GetSpaceThreshold()) return;
    spaceThreshold_.store(fit, std::memory_order_seq_cst);
    // Pairs with the fence in WaitForSpace: either the writer sees the lower threshold, or this
    // sees the writer registered as waiting.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (GetFreeSpace() >= fit && writersWaiting_.load(std::memory_order_seq_cst) > 0) WakeWriter();
}

int32_t thread_ring_rt_stream::WaitForData() {
    for (;;) {
        if (ReaderMayLeave()) break;
        readersWaiting_.fetch_add(1, std::memory_order_seq_cst);
        // A writer that committed data just before the registration did not signal: look again
        // before sleeping. The registration then stays counted; the next wake is without cause.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (ReaderMayLeave()) break;
        dataSemaphore_->Wait();
    }
    const int32_t rc = GetError();
    if (rc != kStreamOK) WakeWriter();
    return rc;
}

int32_t thread_ring_rt_stream::WaitForSpace() {
    for (;;) {
        if (WriterMayLeave()) break;
        writersWaiting_.fetch_add(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (WriterMayLeave()) break;
        spaceSemaphore_->Wait();
    }
    const int32_t rc = GetError();
    if (rc != kStreamOK) WakeReader();
    return rc;
}

int32_t thread_ring_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    const int32_t rc = WaitForData();
    if (rc != kStreamOK) return rc;
    const int32_t result = ring_rt_stream::Read(buf, n, got);
    readError_.store(result, std::memory_order_release);
    if (result != kStreamOK) {
        WakeWriter();
        NotifyDrain();
    }
    return GetError();
}

int32_t thread_ring_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    *copied = 0;
    int32_t rc = WaitForData();
    if (rc != kStreamOK) {
        WakeWriter();
        return rc;
    }
    if (GetDataAvailable() == 0) return kStreamOK;
    // Read once: a round that started before the drain did not pad, and may take nothing.
    const bool draining = draining_.load(std::memory_order_acquire);
    const int64_t block = dst->GetBlockSize();
    FitSpaceThresholdToBlock(block);
    if (draining) {
        // The last block a device takes must be whole: zeros up to the next multiple of the
        // destination's block size, counted in stream positions. Once the write position is there,
        // later rounds add nothing.
        if (block > 0) {
            const int64_t over = GetWritePos() % block;
            if (over != 0) {
                uint32_t padded = 0;
                const int64_t pad = std::min<int64_t>(block - over, GetCapacity());
                (void)ring_rt_stream::WriteZeros(static_cast<uint32_t>(pad), &padded);
            }
        }
    }
    const int64_t readPos = GetReadPos();
    if (dst->GetWritePos() != readPos) (void)dst->SetWritePos(readPos);
    const int32_t before = GetDataAvailable();
    rc = ring_rt_stream::CopyTo(dst, n, copied);
    // A destination that takes nothing of what is offered, and reports success, while the ring
    // drains or is full, or whose block is larger than the whole ring, would leave both sides
    // waiting for ever: no later round offers more. The copy fails instead with the destination's
    // error (-1 when it reports none).
    if (rc == kStreamOK && *copied == 0 && n > 0 && before > 0 &&
        (draining || before == GetCapacity() || block > GetCapacity())) {
        const int32_t dstError = dst->GetError();
        rc = dstError != kStreamOK ? dstError : kStreamFailed;
    }
    readError_.store(rc, std::memory_order_release);
    if (rc != kStreamOK) {
        WakeWriter();
        NotifyDrain();
    }
    return GetError();
}

int32_t thread_ring_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    const int32_t rc = WaitForSpace();
    if (rc != kStreamOK) {
        WakeReader();
        return rc;
    }
    const int32_t result = ring_rt_stream::Write(buf, n, written);
    writeError_.store(result, std::memory_order_release);
    if (result != kStreamOK) WakeReader();
    return GetError();
}

int32_t thread_ring_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    const int32_t rc = WaitForSpace();
    if (rc != kStreamOK) {
        WakeReader();
        return rc;
    }
    const int32_t result = ring_rt_stream::CopyFrom(src, n, copied);
    // The end of the source is no failure of the ring: kept, it would end the consumer.
    writeError_.store(result == kStreamNoMoreData ? kStreamOK : result, std::memory_order_release);
    if (result == kStreamNoMoreData) return result;
    if (result != kStreamOK) WakeReader();
    return GetError();
}

int32_t thread_ring_rt_stream::WriteZeros(uint32_t n, uint32_t* written) {
    *written = 0;
    const int32_t rc = WaitForSpace();
    if (rc != kStreamOK) {
        WakeReader();
        return rc;
    }
    const int32_t result = ring_rt_stream::WriteZeros(n, written);
    writeError_.store(result, std::memory_order_release);
    if (result != kStreamOK) WakeReader();
    return GetError();
}

int32_t thread_ring_rt_stream::Drain(TesmarStatus* status) {
    draining_.store(true, std::memory_order_seq_cst);
    struct EndDraining {
        std::atomic<bool>& flag;
        ~EndDraining() { flag.store(false, std::memory_order_seq_cst); }
    } endDraining{draining_};
    const int64_t total = GetDataAvailable();
    if (status != nullptr) status->SetTotal(total);
    for (;;) {
        WakeReader();
        WakeWriter();
        if (status != nullptr) status->SetProgress(total - GetDataAvailable());
        std::unique_lock lock(drainSignal_->mutex);
        const bool done = drainSignal_->changed.wait_for(
            lock, kDrainPoll, [this] { return GetDataAvailable() == 0 || GetError() != kStreamOK; });
        if (done) break;
    }
    return GetError();
}

// ---------------------------------------------------------------------------------------------
// thread_buffered_rt_stream

thread_buffered_rt_stream::thread_buffered_rt_stream(int32_t readSize, int32_t writeSize,
                                                     thread_ring_rt_stream* ring)
    : buffered_rt_stream(nullptr, readSize, writeSize, ring), ring_(ring) {
    if (ring == nullptr) ThrowKVErr(kErrOutOfMemory);
}

thread_buffered_rt_stream::~thread_buffered_rt_stream() = default;

int32_t thread_buffered_rt_stream::Flush() {
    ring_rt_stream* ring = WriteRing();
    if (ring == nullptr) return kStreamOK;
    if (ring->GetDataAvailable() > 0) return ring_->Drain();
    return ring_->GetError();
}

int32_t thread_buffered_rt_stream::SkipWrite(int64_t n) {
    if (n == 0) return kStreamOK;
    DebugPrintf("thread_buffered_rt_stream::Advance read pos: %" PRId64 "\n", n);
    const int32_t rc = Flush();
    if (rc != kStreamOK) return rc;
    writePosition_ += n;
    readPosition_ = writePosition_;
    // The read side moves first, so the consumer never sees the skipped range as data.
    const int64_t target = ring_->GetWritePos() + n;
    (void)ring_->SetReadPos(target);
    (void)ring_->SkipWrite(n);
    return kStreamOK;
}

int32_t thread_buffered_rt_stream::SetWritePos(int64_t pos) {
    if (pos == writePosition_) return kStreamOK;
    const int32_t rc = Flush();
    if (rc != kStreamOK) return rc;
    writePosition_ = pos;
    readPosition_ = pos;
    return kStreamOK;
}

int32_t thread_buffered_rt_stream::DropReadCache() {
    return kStreamOK;
}

// ---------------------------------------------------------------------------------------------
// data_mover_thread

data_mover_thread::data_mover_thread(thread_ring_rt_stream* source, rt_stream* destination, int32_t chunkSize)
    : TesmarThread(1, 0, 4), source_(source), destination_(destination),
      chunkSize_(std::max<int32_t>(1, chunkSize)) {}

data_mover_thread::~data_mover_thread() {
    stop_.store(true, std::memory_order_release);
    RequestThreadStop();
    if (source_) source_->SetReaderRelease(thread_ring_rt_stream::ReaderRelease::kAlways);
    StopAndJoin();
    if (source_) source_->SetReaderRelease(thread_ring_rt_stream::ReaderRelease::kNone);
}

int64_t data_mover_thread::GetTotal() {
    return total_.load(std::memory_order_acquire);
}

void data_mover_thread::RequestStop() {
    stop_.store(true, std::memory_order_release);
    if (source_) source_->SetReaderRelease(thread_ring_rt_stream::ReaderRelease::kWhenEmpty);
}

void data_mover_thread::SetChunkSize(int32_t bytes) {
    chunkSize_.store(std::max<int32_t>(1, bytes), std::memory_order_release);
}

void data_mover_thread::Run() {
    int32_t rc = kStreamOK;
    if (source_ == nullptr || destination_ == nullptr) {
        rc = kStreamFailed;
    } else {
        while (!StopRequested()) {
            uint32_t moved = 0;
            rc = source_->CopyTo(destination_,
                                 static_cast<uint32_t>(chunkSize_.load(std::memory_order_acquire)), &moved);
            if (moved == 0) {
                if (stop_.load(std::memory_order_acquire)) break;
                (void)WaitForStopRequest(kMoverIdleMs);
            }
            total_.fetch_add(moved, std::memory_order_acq_rel);
            if (rc != kStreamOK) break;
        }
    }
    result_.store(rc, std::memory_order_release);
    ended_.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// data_to_nulldev_thread

struct data_to_nulldev_thread::CountSignal {
    std::mutex mutex;
    std::condition_variable changed;
    // Wakes the waiters after a change of the count or of the end flag (made before the call).
    void Notify() {
        { const std::lock_guard lock(mutex); }
        changed.notify_all();
    }
};

data_to_nulldev_thread::data_to_nulldev_thread(ring_rt_stream* source, int32_t pauseMs, int32_t chunkSize)
    : TesmarThread(1, 0, 4), source_(source), pauseMs_(std::max<int32_t>(0, pauseMs)),
      chunkSize_(std::max<int32_t>(1, chunkSize)),
      chunk_(new (std::nothrow) uint8_t[static_cast<size_t>(chunkSize_)]),
      counted_(std::make_unique<CountSignal>()) {}

data_to_nulldev_thread::~data_to_nulldev_thread() {
    RequestThreadStop();
    auto* ring = dynamic_cast<thread_ring_rt_stream*>(source_);
    if (ring) ring->SetReaderRelease(thread_ring_rt_stream::ReaderRelease::kAlways);
    StopAndJoin();
    if (ring) ring->SetReaderRelease(thread_ring_rt_stream::ReaderRelease::kNone);
}

int64_t data_to_nulldev_thread::GetTotal() {
    return total_.load(std::memory_order_acquire);
}

bool data_to_nulldev_thread::WaitForTotal(int64_t bytes) {
    std::unique_lock lock(counted_->mutex);
    counted_->changed.wait(lock, [&] {
        return total_.load(std::memory_order_acquire) >= bytes || ended_.load(std::memory_order_acquire);
    });
    return total_.load(std::memory_order_acquire) >= bytes;
}

void data_to_nulldev_thread::Run() {
    int32_t rc = kStreamOK;
    if (source_ == nullptr) {
        rc = kStreamFailed;
    } else if (!chunk_) {
        rc = kStreamOutOfMemory;
    } else {
        int64_t since = 0;
        while (!StopRequested()) {
            uint32_t got = 0;
            rc = source_->Read(chunk_.get(), static_cast<uint32_t>(chunkSize_), &got);
            if (got == 0) break;
            total_.fetch_add(got, std::memory_order_acq_rel);
            counted_->Notify();
            since += got;
            if (since >= chunkSize_) {
                (void)WaitForStopRequest(static_cast<uint32_t>(pauseMs_));
                since = 0;
            }
            if (rc != kStreamOK) break;
        }
    }
    result_.store(rc, std::memory_order_release);
    ended_.store(true, std::memory_order_release);
    counted_->Notify();
}
