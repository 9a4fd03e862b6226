// Streams and threads that move data between a producer thread and a consumer thread through a
// shared ring: the waiting ring, the producer's buffered stream and the two draining threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/system/Threads.h"

class TesmarSemaphore;
class TesmarStatus;

// A ring shared by exactly two threads: the producer (Write, CopyFrom, WriteZeros, SkipWrite,
// Drain) and the consumer (Read, CopyTo, SkipRead). A reader waits until at least the data
// threshold is available, a writer until at least the space threshold is free; every transfer
// moves its position through SkipRead or SkipWrite, which wake the other side once its
// threshold is reached. No lock is held while data is copied: the ring's positions carry the
// hand-over (release after writing data, acquire before reading it).
//
// Errors cross sides: the producer's last ring write result (write error) and the consumer's
// last ring read result (read error) are shared; a non-zero one ends the other side's wait and
// is answered by its next transfer. GetError gives the producer's error precedence, then the
// consumer's, then the ring's own. A ring whose buffer could not be allocated answers -16033
// from the start.
//
// Drain (producer) makes the consumer's waits non-blocking checks and its CopyTo pad the last
// block of a destination with a block size, and returns once the ring is empty or an error
// appeared. A consumer thread that is asked to stop releases the reader (SetReaderRelease), so
// that a wait on an empty ring ends without data or Drain.
class thread_ring_rt_stream : public ring_rt_stream {
public:
    // How a waiting reader is let go without data.
    enum class ReaderRelease : int32_t {
        kNone = 0,      // it waits for the data threshold or Drain
        kWhenEmpty = 1, // it leaves at once when the ring is empty
        kAlways = 2,    // it never waits
    };

    // Each threshold is raised to at least 2,048 bytes and then cut to the capacity; when the two
    // together exceed the capacity both are cut in proportion so that their sum is the capacity,
    // and one side's wait can always be satisfied. Throws KV_X 'KVer' 1 when the semaphores cannot be
    // created.
    thread_ring_rt_stream(int32_t capacity, int32_t spaceThreshold, int32_t dataThreshold);
    ~thread_ring_rt_stream() override;

    // The free space a waiting writer needs. CopyTo lowers it for a destination whose block fits
    // the ring but is larger than the capacity less this threshold: the writer is then let in
    // whenever the ring holds less than a block, since the destination takes nothing before.
    int32_t GetSpaceThreshold() const noexcept { return spaceThreshold_.load(std::memory_order_seq_cst); }
    int32_t GetDataThreshold() const noexcept { return dataThreshold_; }
    bool IsDraining() const noexcept { return draining_.load(std::memory_order_acquire); }
    // The waits for space registered and not yet taken by a wake-up. A writer blocked on a full
    // ring has registered twice (its first wait ends without cause and it registers again).
    int32_t GetWritersWaiting() const noexcept { return writersWaiting_.load(std::memory_order_seq_cst); }

    // Write error if not 0, else read error if not 0, else the ring's own error.
    int32_t GetError() override;
    // Consumer: waits for data, then reads what is there (at most n bytes).
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    // Consumer: waits for data, then writes what is there (at most n bytes) into dst at the
    // ring's read position (dst's write position is moved there first). While draining, a dst
    // with a block size first gets the ring's tail padded with zeros up to a whole block. A dst
    // that takes nothing and reports success while the ring drains or is full, or whose block
    // size exceeds the capacity, fails the copy with its error (-1 when it has none), which ends
    // the mover and Drain.
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    // Consumer: moves the read position and wakes a waiting writer once half the ring is free, or
    // sooner where the consumer stops earlier for want of data (less than the data threshold or
    // than a block of its destination waiting), and never below the space threshold. A writer
    // woken for another cause still leaves at the space threshold. On one processor a wake-up at
    // each threshold's worth made writer and consumer take turns for every chunk.
    int32_t SkipRead(int64_t n) override;
    // Producer: waits for space, then writes what fits.
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    // Producer: waits for space, then reads from src what fits. A source that has nothing more
    // (-16072) answers that code but leaves no error in the ring.
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    int32_t WriteZeros(uint32_t n, uint32_t* written) override;
    // Producer: moves the write position and wakes a waiting reader once enough data is there.
    int32_t SkipWrite(int64_t n) override;

    // Slot 34 (consumer): returns once the data threshold is available, the ring drains, an error
    // is set, or the reader is released; answers GetError.
    [[nodiscard]] virtual int32_t WaitForData();
    // Slot 35 (producer): returns once the space threshold is free, the ring drains or an error
    // is set; answers GetError.
    [[nodiscard]] virtual int32_t WaitForSpace();

    // Signal the reader (writer) when one is registered as waiting.
    void WakeReader();
    void WakeWriter();

    // Producer: waits until the consumer has taken everything or an error appeared, waking both
    // sides at least every 100 ms; answers GetError. The consumer's waits do not block meanwhile.
    // A status (may be null) gets the amount waiting as its total and the amount taken as its
    // progress each round; an exception of its report leaves Drain with the draining state ended.
    [[nodiscard]] int32_t Drain(TesmarStatus* status = nullptr);

    // Any thread: sets how a waiting reader is let go without data and wakes it. Consumer threads
    // use kWhenEmpty when asked to stop and kAlways when destroyed, and kNone once they have
    // ended, so that a new consumer may wait again.
    void SetReaderRelease(ReaderRelease how);

private:
    struct DrainSignal;

    bool ReaderMayLeave();
    bool WriterMayLeave();
    // Consumer: lowers the space threshold so that a ring holding less than one block of the
    // destination always has room for the writer; wakes a writer waiting for more.
    void FitSpaceThresholdToBlock(int64_t block);
    // Wakes a Drain that waits for the ring to empty or fail.
    void NotifyDrain();
    // The free space at which the consumer's SkipRead wakes a waiting writer.
    int32_t WriterWakeMark() const noexcept;

    // Lowered by the consumer (CopyTo), read by both sides.
    std::atomic<int32_t> spaceThreshold_;
    int32_t dataThreshold_;
    std::unique_ptr<TesmarSemaphore> dataSemaphore_;
    std::unique_ptr<TesmarSemaphore> spaceSemaphore_;
    std::unique_ptr<DrainSignal> drainSignal_;
    std::atomic<int32_t> readersWaiting_{0};
    std::atomic<int32_t> writersWaiting_{0};
    // The largest destination block the consumer has copied to (0 for none); consumer only.
    int64_t consumerBlock_ = 0;
    std::atomic<bool> draining_{false};
    std::atomic<int32_t> readerRelease_{0};
    std::atomic<int32_t> writeError_{0};
    std::atomic<int32_t> readError_{0};
};

// The producer's stream over a thread ring: a buffered stream without inner stream whose write
// ring is the thread ring, so that every write goes straight into the ring, waiting while it is
// full. Flush drains the ring.
class thread_buffered_rt_stream : public buffered_rt_stream {
public:
    // A null ring throws KV_X 'KVer' 1. The ring is not owned.
    thread_buffered_rt_stream(int32_t readSize, int32_t writeSize, thread_ring_rt_stream* ring);
    ~thread_buffered_rt_stream() override;

    // Drains the ring when it holds data and answers the drain's result; an empty ring answers
    // its error (0 when the consumer has taken everything without failing).
    int32_t Flush() override;
    // n = 0 does nothing. Otherwise writes "thread_buffered_rt_stream::Advance read pos: " and n
    // as a line to standard output, flushes (a failure is answered), and moves both ring
    // positions n bytes on: the skipped range is never sent.
    int32_t SkipWrite(int64_t n) override;
    // A move away from the current write position flushes first; the ring's positions stay.
    int32_t SetWritePos(int64_t pos) override;
    // No read cache to drop: 0.
    int32_t DropReadCache() override;

private:
    thread_ring_rt_stream* ring_;
};

// Copies from a thread ring into a destination stream in chunks, on its own thread, until an
// error or until it is asked to stop and finds the ring empty. Created suspended; its creator
// calls Resume. Neither stream is owned; both must outlive the thread.
class data_mover_thread : public TesmarThread {
public:
    // A null source or destination makes a thread that ends at once with -1. Chunk sizes below 1
    // count as 1.
    data_mover_thread(thread_ring_rt_stream* source, rt_stream* destination, int32_t chunkSize);
    // Stops the body (the ring's reader is released, so a wait for data ends) and joins it.
    ~data_mover_thread() override;

    // Slot 8: bytes moved so far; any thread.
    virtual int64_t GetTotal();
    // Slot 9: the thread ends once it finds the ring empty; a wait on an empty ring ends at once.
    virtual void RequestStop();
    // Slot 10: bytes per CopyTo from the next round on.
    virtual void SetChunkSize(int32_t bytes);

    // The body's result once it has ended: the first error, 0 when it left on request.
    int32_t GetResult() const noexcept { return result_.load(std::memory_order_acquire); }
    // True once the body has returned.
    bool HasEnded() const noexcept { return ended_.load(std::memory_order_acquire); }

protected:
    // Slot 7: the body.
    void Run() override;

private:
    thread_ring_rt_stream* source_;
    rt_stream* destination_;
    std::atomic<int32_t> chunkSize_;
    std::atomic<int64_t> total_{0};
    std::atomic<bool> stop_{false};
    std::atomic<int32_t> result_{0};
    std::atomic<bool> ended_{false};
};

// Reads a ring in chunks into a scratch buffer and discards them, pausing after each chunk's
// worth of bytes to behave like a slow device; ends when a read delivers nothing or fails.
// Created suspended; its creator calls Resume. The ring is not owned and must outlive it.
class data_to_nulldev_thread : public TesmarThread {
public:
    // A null source, or a scratch buffer that cannot be allocated (-16033), makes a thread that
    // ends at once. Chunk sizes below 1 count as 1.
    data_to_nulldev_thread(ring_rt_stream* source, int32_t pauseMs, int32_t chunkSize);
    // Stops the body (a thread ring's reader is released) and joins it.
    ~data_to_nulldev_thread() override;

    // Slot 8: bytes drained so far; any thread.
    virtual int64_t GetTotal();

    // Waits until the drain has counted at least `bytes` (a ring found empty may still be counting
    // its last read) or its body has ended; true when the count was reached. Any thread but the
    // drain's own; the thread must have been resumed.
    bool WaitForTotal(int64_t bytes);

    // The body's result once it has ended.
    int32_t GetResult() const noexcept { return result_.load(std::memory_order_acquire); }
    // True once the body has returned.
    bool HasEnded() const noexcept { return ended_.load(std::memory_order_acquire); }

protected:
    // Slot 7: the body.
    void Run() override;

private:
    ring_rt_stream* source_;
    int32_t pauseMs_;
    int32_t chunkSize_;
    std::unique_ptr<uint8_t[]> chunk_;
    std::atomic<int64_t> total_{0};
    std::atomic<int32_t> result_{0};
    std::atomic<bool> ended_{false};
    struct CountSignal;
    std::unique_ptr<CountSignal> counted_; // signalled after each count and at the end
};
