// Tests of the waiting ring shared by two threads, the producer's stream over it, and the threads
// that empty it into a destination or into nothing; also the real-time set-up feeding a simulated
// recorder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <ios>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/devices/DeviceStream.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/platform/io/ThreadedStreams.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using ::testing::HasSubstr;

// Waits (up to a generous bound, for slow sanitizer runs) until cond holds; answers it.
bool Eventually(const std::function<bool()>& cond) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The test data: a fixed random table repeated; its length is prime, so a byte delivered at a
// wrong position (a chunk or ring size away) does not match.
constexpr int64_t kPatternPeriod = 1048573;

const std::vector<uint8_t>& PatternTable() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(kPatternPeriod);
        uint32_t x = 12345;
        for (auto& b : t) {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 24);
        }
        return t;
    }();
    return table;
}

// Calls visit(table piece, length) for the pattern bytes of positions [from, from + n).
template <class Visit> void ForPattern(int64_t from, uint32_t n, Visit visit) {
    const uint8_t* table = PatternTable().data();
    while (n > 0) {
        const int64_t at = from % kPatternPeriod;
        const auto k = static_cast<uint32_t>(std::min<int64_t>(n, kPatternPeriod - at));
        visit(table + at, k);
        from += k;
        n -= k;
    }
}

void FillPattern(uint8_t* out, int64_t from, uint32_t n) {
    ForPattern(from, n, [&](const uint8_t* piece, uint32_t k) {
        std::memcpy(out, piece, k);
        out += k;
    });
}

// A file-like sink that checks every byte against the pattern at its position and counts them
// (mismatches counts the pieces that differed); no storage, so that large transfers stay cheap.
// Used by one thread (the mover).
class PatternCheckStream : public file_rt_stream {
public:
    int64_t checked = 0;
    int64_t mismatches = 0;
    int32_t ReadAt(int64_t, void*, uint32_t, uint32_t* got) override {
        *got = 0;
        return kStreamFailed;
    }
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override {
        const auto* b = static_cast<const uint8_t*>(buf);
        ForPattern(pos, n, [&](const uint8_t* piece, uint32_t k) {
            mismatches += std::memcmp(b, piece, k) != 0;
            b += k;
        });
        checked += n;
        *written = n;
        return kStreamOK;
    }
    int32_t GetSize(int64_t* size) override {
        *size = checked;
        return kStreamOK;
    }
    int32_t SetSize(int64_t) override { return kStreamOK; }
};

// A pattern sink that, like a device, asks for whole blocks and takes only the whole blocks of
// each write (the rest is left to a later write).
class BlockPatternStream : public PatternCheckStream {
public:
    explicit BlockPatternStream(int64_t block) : block_(block) {}
    int64_t GetBlockSize() override { return block_; }
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override {
        return PatternCheckStream::WriteAt(pos, buf, static_cast<uint32_t>(n - n % block_), written);
    }

private:
    int64_t block_;
};

// Runs transfer on its own thread; false when it has not finished within a generous bound. It is
// then ended by an error set on the ring, which every wait and Drain give up on, so that a hang
// fails the test instead of stopping the run.
bool FinishesWithoutHanging(thread_ring_rt_stream* ring, const std::function<void()>& transfer) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        transfer();
        done.store(true);
    });
    const bool finished = Eventually([&] { return done.load(); });
    if (!finished) {
        ring->SetError(-99);
        while (!done.load()) {
            ring->WakeReader();
            ring->WakeWriter();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    worker.join();
    return finished;
}

// A memory stream that asks for whole blocks, as a tape or recorder stream does.
class BlockStream : public MemoryStream {
public:
    explicit BlockStream(int64_t block) : block_(block) {}
    int64_t GetBlockSize() override { return block_; }

private:
    int64_t block_;
};

// Writes n bytes of the pattern from the stream's write position through s, in pieces.
void ProducePattern(rt_stream* s, int64_t n, uint32_t piece) {
    std::vector<uint8_t> buf(piece);
    int64_t at = s->GetWritePos();
    const int64_t end = at + n;
    while (at < end) {
        const auto k = static_cast<uint32_t>(std::min<int64_t>(piece, end - at));
        FillPattern(buf.data(), at, k);
        uint32_t written = 0;
        ASSERT_EQ(s->Write(buf.data(), k, &written), kStreamOK);
        ASSERT_EQ(written, k);
        at += k;
    }
}

// ---------------------------------------------------------------------------------------------
// Thread ring

struct ThresholdCase {
    int32_t capacity, space, data;
    int32_t wantSpace, wantData;
};

class ThreadedRingThresholdTest : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(ThreadedRingThresholdTest, RaisedToAtLeast2048) {
    const ThresholdCase& c = GetParam();
    thread_ring_rt_stream ring(c.capacity, c.space, c.data);
    EXPECT_EQ(ring.GetSpaceThreshold(), c.wantSpace);
    EXPECT_EQ(ring.GetDataThreshold(), c.wantData);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, ThreadedRingThresholdTest,
                         ::testing::Values(ThresholdCase{65536, 512, 512, 2048, 2048},
                                           ThresholdCase{65536, 4096, 100, 4096, 2048},
                                           ThresholdCase{65536, 32768, 32768, 32768, 32768},
                                           // Never more than the ring can hold, and together
                                           // never more than its capacity (cut in proportion).
                                           ThresholdCase{1000, 512, 4096, 500, 500},
                                           ThresholdCase{3000, 512, 512, 1500, 1500},
                                           ThresholdCase{5000, 512, 4096, 1666, 3334},
                                           ThresholdCase{4096, 2048, 2048, 2048, 2048}));

TEST(ThreadedRingTest, ARingWithoutBufferFailsEveryWaitAtOnce) {
    thread_ring_rt_stream ring(-5, 0, 0);
    EXPECT_EQ(ring.GetError(), -1); // a capacity below 1 gives no buffer
    uint8_t b[4] = {};
    uint32_t n = 99;
    EXPECT_EQ(ring.Write(b, 4, &n), -1);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(ring.Read(b, 4, &n), -1);
    EXPECT_EQ(ring.Drain(), -1);
}

TEST(ThreadedRingTest, ConsumerCopyToWaitsForTheDataThreshold) {
    thread_ring_rt_stream ring(16384, 2048, 2048);
    MemoryStream dst;
    std::atomic<bool> returned{false};
    uint32_t copied = 0;
    int32_t rc = -99;
    std::thread consumer([&] {
        rc = ring.CopyTo(&dst, 16384, &copied);
        returned = true;
    });
    std::vector<uint8_t> data(2048);
    FillPattern(data.data(), 0, 2048);
    uint32_t written = 0;
    ASSERT_EQ(ring.Write(data.data(), 1000, &written), kStreamOK);
    // Below the threshold the consumer keeps waiting (checked after giving it time to go wrong).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    ASSERT_EQ(ring.Write(data.data() + 1000, 1048, &written), kStreamOK);
    consumer.join();
    EXPECT_EQ(rc, kStreamOK);
    EXPECT_EQ(copied, 2048u);
    EXPECT_TRUE(dst.Data() == data);
}

TEST(ThreadedRingTest, ConsumerCopyToIsReleasedByDrain) {
    thread_ring_rt_stream ring(16384, 2048, 2048);
    MemoryStream dst;
    std::atomic<bool> returned{false};
    uint32_t copied = 0;
    std::thread consumer([&] {
        EXPECT_EQ(ring.CopyTo(&dst, 16384, &copied), kStreamOK);
        returned = true;
    });
    std::vector<uint8_t> data(1000, 0x5A);
    uint32_t written = 0;
    ASSERT_EQ(ring.Write(data.data(), 1000, &written), kStreamOK);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    EXPECT_EQ(ring.Drain(), kStreamOK);
    consumer.join();
    EXPECT_EQ(copied, 1000u);
    EXPECT_TRUE(dst.Data() == data);
    EXPECT_FALSE(ring.IsDraining());
}

// Fills a ring of capacity bytes (thresholds space and data), lets a writer wait to add 100 bytes,
// reads stillWaiting bytes and checks that the writer still waits (after giving it time to go
// wrong), then reads up to letIn bytes and checks that the writer got in.
void ExpectWriterLetInAfter(int32_t capacity, int32_t space, int32_t data, uint32_t stillWaiting,
                            uint32_t letIn) {
    thread_ring_rt_stream ring(capacity, space, data);
    std::vector<uint8_t> bytes(static_cast<size_t>(capacity), 0x11);
    uint32_t written = 0;
    ASSERT_EQ(ring.Write(bytes.data(), uint32_t(capacity), &written), kStreamOK);
    ASSERT_EQ(written, uint32_t(capacity));
    std::atomic<bool> returned{false};
    std::thread producer([&] {
        uint32_t w = 0;
        EXPECT_EQ(ring.Write(bytes.data(), 100, &w), kStreamOK);
        EXPECT_EQ(w, 100u);
        returned = true;
    });
    // The writer's first wait ends at once (the semaphore starts signalled) and finds the ring
    // full; it is asleep once it has registered its second wait. Freeing space above the space
    // threshold before that would let it leave by its own check, which is not what is tested.
    while (ring.GetWritersWaiting() < 2 && !returned) std::this_thread::yield();
    ASSERT_FALSE(returned);
    // Between its registration and its sleep the writer looks at the ring once more.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<uint8_t> out(static_cast<size_t>(capacity));
    uint32_t got = 0;
    ASSERT_EQ(ring.Read(out.data(), stillWaiting, &got), kStreamOK);
    ASSERT_EQ(got, stillWaiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    ASSERT_EQ(ring.Read(out.data(), letIn - stillWaiting, &got), kStreamOK);
    producer.join();
    EXPECT_EQ(ring.GetDataAvailable(), capacity - int32_t(letIn) + 100);
}

TEST(ThreadedRingTest, ProducerWriteWaitsForSpace) {
    // 1,000 free is below the space threshold.
    ExpectWriterLetInAfter(4096, 2048, 2048, 1000, 2048);
}

// A writer waiting on a full ring is let in once half the ring is free, not each time the consumer
// has freed the space threshold (on one processor every such wake-up was a switch to the writer and
// back), and never later than the consumer stops for want of data.
struct WriterWakeCase {
    int32_t capacity, space, data;
    uint32_t stillWaiting; // bytes read after which the writer still waits (free space above the
                           // space threshold)
    uint32_t letIn;        // bytes read after which it is let in
};

class ThreadedWriterWakeTest : public ::testing::TestWithParam<WriterWakeCase> {};

TEST_P(ThreadedWriterWakeTest, AFullRingLetsTheWriterInOnceHalfIsFree) {
    const WriterWakeCase& c = GetParam();
    ExpectWriterLetInAfter(c.capacity, c.space, c.data, c.stillWaiting, c.letIn);
}

INSTANTIATE_TEST_SUITE_P(Rings, ThreadedWriterWakeTest,
                         ::testing::Values(WriterWakeCase{16384, 2048, 2048, 6144, 8192},
                                           // The consumer stops once less than 12,288 bytes wait,
                                           // with 4,097 free: the writer is in by then.
                                           WriterWakeCase{16384, 2048, 12288, 4096, 4097}));

// An error of the producer and one of the consumer both present: the producer's comes first.
TEST(ThreadedRingTest, GetErrorGivesTheProducersErrorPrecedence) {
    thread_ring_rt_stream ring(16384, 2048, 2048);
    std::vector<uint8_t> data(4096, 0x22);
    uint32_t n = 0;
    ASSERT_EQ(ring.Write(data.data(), 4096, &n), kStreamOK);

    MemoryStream failingDst;
    failingDst.FailWritesAt(0, -7);
    // A source whose read, made inside the producer's CopyFrom, first lets the consumer fail and
    // then fails itself.
    class Source : public MemoryStream {
    public:
        std::function<void()> during;
        int32_t Read(void*, uint32_t, uint32_t* got) override {
            during();
            *got = 0;
            return -5;
        }
    } source;
    source.during = [&] {
        uint32_t copied = 0;
        EXPECT_EQ(ring.CopyTo(&failingDst, 100, &copied), -7);
        EXPECT_EQ(ring.GetError(), -7);
    };
    uint32_t copied = 0;
    EXPECT_EQ(ring.CopyFrom(&source, 100, &copied), -5);
    EXPECT_EQ(ring.GetError(), -5);
    // Both sides now answer the producer's error.
    EXPECT_EQ(ring.Write(data.data(), 1, &n), -5);
    EXPECT_EQ(ring.CopyTo(&failingDst, 1, &copied), -5);
}

TEST(ThreadedRingTest, TheEndOfACopiedSourceLeavesNoError) {
    thread_ring_rt_stream ring(16384, 2048, 2048);
    MemoryStream empty;
    uint32_t copied = 99;
    EXPECT_EQ(ring.CopyFrom(&empty, 100, &copied), kStreamNoMoreData);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(ring.GetError(), kStreamOK);
}

// ---------------------------------------------------------------------------------------------
// Producer stream and mover thread

// Ring, producer stream, mover into a destination; the mover is started unless asked not to.
struct Pipeline {
    Pipeline(int32_t capacity, int32_t threshold, rt_stream* destination, int32_t chunk, bool start = true)
        : ring(capacity, threshold, threshold), producer(0, capacity, &ring),
          mover(&ring, destination, chunk) {
        if (start) mover.Resume();
    }
    thread_ring_rt_stream ring;
    thread_buffered_rt_stream producer;
    data_mover_thread mover;
};

TEST(ThreadedMoverTest, DrainingPadsTheLastBlockOfTheDestination) {
    BlockStream dst(2048);
    {
        Pipeline p(16384, 4096, &dst, 16384);
        std::vector<uint8_t> data(1000, 0xC3);
        uint32_t written = 0;
        ASSERT_EQ(p.producer.Write(data.data(), 1000, &written), kStreamOK);
        EXPECT_EQ(p.producer.Flush(), kStreamOK);
        p.mover.RequestStop();
        ASSERT_TRUE(Eventually([&] { return p.mover.HasEnded(); }));
        EXPECT_EQ(p.mover.GetResult(), kStreamOK);
        EXPECT_EQ(p.mover.GetTotal(), 2048);
    }
    ASSERT_EQ(dst.Log().size(), 1u);
    EXPECT_TRUE(dst.Log()[0].write);
    EXPECT_EQ(dst.Log()[0].pos, 0);
    EXPECT_EQ(dst.Log()[0].n, 2048u);
    std::vector<uint8_t> expected(2048, 0);
    std::fill_n(expected.begin(), 1000, 0xC3);
    EXPECT_TRUE(dst.Data() == expected);
}

TEST(ThreadedMoverTest, AFailingDestinationReachesTheProducer) {
    MemoryStream dst;
    dst.FailWritesAt(0, -1234);
    Pipeline p(16384, 2048, &dst, 4096, /*start=*/false);
    std::vector<uint8_t> data(4096, 0x01);
    uint32_t written = 0;
    ASSERT_EQ(p.producer.Write(data.data(), 4096, &written), kStreamOK);
    p.mover.Resume();
    ASSERT_TRUE(Eventually([&] { return p.mover.HasEnded(); }));
    EXPECT_EQ(p.mover.GetResult(), -1234);
    EXPECT_EQ(p.producer.Write(data.data(), 4096, &written), -1234);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(p.ring.Drain(), -1234);
    EXPECT_EQ(p.producer.Flush(), -1234);
}

TEST(ThreadedMoverTest, SkipWriteSkipsARangeThatIsNeverSent) {
    MemoryStream dst;
    std::string printed;
    {
        Pipeline p(16384, 2048, &dst, 4096);
        std::vector<uint8_t> a(2048, 'a');
        std::vector<uint8_t> b(2048, 'b');
        uint32_t written = 0;
        ASSERT_EQ(p.producer.Write(a.data(), 2048, &written), kStreamOK);
        debugcapture::Start();
        EXPECT_EQ(p.producer.SkipWrite(0), kStreamOK);
        EXPECT_EQ(debugcapture::Take(), "");
        debugcapture::Start();
        EXPECT_EQ(p.producer.SkipWrite(4096), kStreamOK);
        printed = debugcapture::Take();
        EXPECT_EQ(p.ring.GetReadPos(), 2048 + 4096);
        EXPECT_EQ(p.ring.GetWritePos(), 2048 + 4096);
        ASSERT_EQ(p.producer.Write(b.data(), 2048, &written), kStreamOK);
        EXPECT_EQ(p.producer.Flush(), kStreamOK);
        p.mover.RequestStop();
        ASSERT_TRUE(Eventually([&] { return p.mover.HasEnded(); }));
        EXPECT_EQ(p.mover.GetTotal(), 4096);
    }
    EXPECT_EQ(printed, "thread_buffered_rt_stream::Advance read pos: 4096\n");
    ASSERT_EQ(dst.Data().size(), 8192u);
    EXPECT_TRUE(
        std::all_of(dst.Data().begin(), dst.Data().begin() + 2048, [](uint8_t v) { return v == 'a'; }));
    EXPECT_TRUE(
        std::all_of(dst.Data().begin() + 2048, dst.Data().begin() + 6144, [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(dst.Data().begin() + 6144, dst.Data().end(), [](uint8_t v) { return v == 'b'; }));
}

TEST(ThreadedMoverTest, RequestStopOnAnEmptyRingEndsTheMover) {
    MemoryStream dst;
    auto p = std::make_unique<Pipeline>(16384, 2048, &dst, 4096);
    // Give the mover time to settle into its wait for data.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    p->mover.RequestStop();
    ASSERT_TRUE(Eventually([&] { return p->mover.HasEnded(); }));
    EXPECT_EQ(p->mover.GetResult(), kStreamOK);
    EXPECT_EQ(p->mover.GetTotal(), 0);
    debugcapture::Start();
    p.reset();
    EXPECT_EQ(debugcapture::Take(), "");
}

TEST(ThreadedMoverTest, RequestStopWaitsForTheDrainOfDataBelowTheThreshold) {
    BlockStream dst(512);
    Pipeline p(16384, 4096, &dst, 4096);
    std::vector<uint8_t> data(700, 0x77);
    uint32_t written = 0;
    ASSERT_EQ(p.producer.Write(data.data(), 700, &written), kStreamOK);
    p.mover.RequestStop();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(p.mover.HasEnded()); // the tail is not sent unpadded before the drain
    EXPECT_EQ(p.producer.Flush(), kStreamOK);
    ASSERT_TRUE(Eventually([&] { return p.mover.HasEnded(); }));
    EXPECT_EQ(p.mover.GetTotal(), 1024);
}

TEST(ThreadedMoverTest, DestroyingAMoverThatWaitsOnPartialDataEndsIt) {
    MemoryStream dst;
    thread_ring_rt_stream ring(16384, 4096, 4096);
    {
        data_mover_thread mover(&ring, &dst, 4096);
        mover.Resume();
        std::vector<uint8_t> data(100, 0x42);
        uint32_t written = 0;
        ASSERT_EQ(ring.Write(data.data(), 100, &written), kStreamOK);
        // Destruction alone must end the wait, so that the join returns.
    }
    SUCCEED();
}

TEST(ThreadedMoverTest, NullStreamsEndTheThreadAtOnce) {
    thread_ring_rt_stream ring(4096, 0, 0);
    data_mover_thread mover(&ring, nullptr, 4096);
    mover.Resume();
    ASSERT_TRUE(Eventually([&] { return mover.HasEnded(); }));
    EXPECT_EQ(mover.GetResult(), kStreamFailed);
}

// ---------------------------------------------------------------------------------------------
// Null drain

TEST(ThreadedNullDrainTest, ReadsEverythingInChunksFromAPlainRing) {
    ring_rt_stream ring(16384);
    std::vector<uint8_t> data(10000, 0x3C);
    uint32_t written = 0;
    ASSERT_EQ(ring.Write(data.data(), 10000, &written), kStreamOK);
    data_to_nulldev_thread drain(&ring, 0, 4096);
    drain.Resume();
    ASSERT_TRUE(Eventually([&] { return drain.HasEnded(); }));
    EXPECT_EQ(drain.GetTotal(), 10000);
    EXPECT_EQ(drain.GetResult(), kStreamOK);
}

// The pause follows each whole chunk: three chunks read, three pauses at least.
TEST(ThreadedNullDrainTest, PausesAfterEachChunk) {
    ring_rt_stream ring(16384);
    std::vector<uint8_t> data(3 * 1024, 0x3C);
    uint32_t written = 0;
    ASSERT_EQ(ring.Write(data.data(), static_cast<uint32_t>(data.size()), &written), kStreamOK);
    const auto start = std::chrono::steady_clock::now();
    data_to_nulldev_thread drain(&ring, 15, 1024);
    drain.Resume();
    ASSERT_TRUE(Eventually([&] { return drain.HasEnded(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(drain.GetTotal(), 3 * 1024);
}

TEST(ThreadedNullDrainTest, DestroyingItWhileItWaitsOnAThreadRingEndsIt) {
    thread_ring_rt_stream ring(16384, 8192, 8192);
    {
        data_to_nulldev_thread drain(&ring, 1, 8192);
        drain.Resume();
        std::vector<uint8_t> data(100, 0x42);
        uint32_t written = 0;
        ASSERT_EQ(ring.Write(data.data(), 100, &written), kStreamOK);
    }
    SUCCEED();
}

// ---------------------------------------------------------------------------------------------
// The engine's two configurations, end to end

// Sizes of the real-time target: a ring of 2,621,440 bytes, thresholds and chunks of 262,144.
constexpr int32_t kRingBytes = 2621440;
constexpr int32_t kChunkBytes = 262144;
// Rings too small for two default thresholds, and a ring whose size is no multiple of the
// destination's blocks, so that the data wraps round the buffer's end inside a block.
struct SmallRingCase {
    int32_t capacity;
    int64_t block; // 0: the destination takes any size
    uint32_t piece;
};

class ThreadedSmallRingTest : public ::testing::TestWithParam<SmallRingCase> {};

TEST_P(ThreadedSmallRingTest, MovesEveryByteWithoutHanging) {
    const SmallRingCase& c = GetParam();
    constexpr int64_t kBytes = 64 * 2048;
    BlockPatternStream blocks(c.block);
    PatternCheckStream any;
    PatternCheckStream* dst = c.block > 0 ? &blocks : &any;
    Pipeline p(c.capacity, 512, dst, c.capacity);
    int32_t flushed = 1;
    ASSERT_TRUE(FinishesWithoutHanging(&p.ring, [&] {
        ProducePattern(&p.producer, kBytes, c.piece);
        flushed = p.producer.Flush();
    }));
    EXPECT_EQ(flushed, kStreamOK);
    p.mover.RequestStop();
    ASSERT_TRUE(Eventually([&] { return p.mover.HasEnded(); }));
    EXPECT_EQ(p.mover.GetResult(), kStreamOK);
    EXPECT_EQ(dst->checked, kBytes);
    EXPECT_EQ(dst->mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Rings, ThreadedSmallRingTest,
                         ::testing::Values(SmallRingCase{3000, 0, 1000}, SmallRingCase{1000, 0, 300},
                                           SmallRingCase{5000, 2048, 1000}, SmallRingCase{5000, 2048, 4096},
                                           SmallRingCase{7000, 2048, 777}));

// A destination block that fits the ring but is larger than the capacity less the space
// threshold: a producer writing small pieces waits for space once the ring holds more than that,
// which is still less than a block, so the destination takes nothing and neither side moves unless
// the writer is let in for the rest of the block.
struct BlockAboveSpaceCase {
    int32_t capacity, space, data;
    int64_t block;
    uint32_t piece;
};

class ThreadedBlockAboveSpaceTest : public ::testing::TestWithParam<BlockAboveSpaceCase> {};

TEST_P(ThreadedBlockAboveSpaceTest, MovesEveryByteWithoutHanging) {
    const BlockAboveSpaceCase& c = GetParam();
    const int64_t bytes = 8 * c.block;
    BlockPatternStream dst(c.block);
    thread_ring_rt_stream ring(c.capacity, c.space, c.data);
    ASSERT_GT(c.block, ring.GetCapacity() - ring.GetSpaceThreshold());
    thread_buffered_rt_stream producer(0, c.capacity, &ring);
    data_mover_thread mover(&ring, &dst, c.capacity);
    mover.Resume();
    int32_t flushed = 1;
    ASSERT_TRUE(FinishesWithoutHanging(&ring, [&] {
        ProducePattern(&producer, bytes, c.piece);
        flushed = producer.Flush();
    }));
    EXPECT_EQ(flushed, kStreamOK);
    mover.RequestStop();
    ASSERT_TRUE(Eventually([&] { return mover.HasEnded(); }));
    EXPECT_EQ(mover.GetResult(), kStreamOK);
    EXPECT_EQ(dst.checked, bytes);
    EXPECT_EQ(dst.mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Rings, ThreadedBlockAboveSpaceTest,
                         ::testing::Values(BlockAboveSpaceCase{16384, 8192, 4096, 12288, 2048},
                                           BlockAboveSpaceCase{262144, 131072, 131072, 196608, 50000},
                                           BlockAboveSpaceCase{16384, 8192, 8192, 16384, 1000},
                                           BlockAboveSpaceCase{5000, 2048, 2048, 4096, 700}));

TEST(ThreadedRingTest, DataAcrossTheWrapPointReachesABlockDestinationAsWholeBlocks) {
    // 5,000-byte ring read up to 4,000: 1,000 bytes before the end, 3,096 after it.
    ring_rt_stream ring(5000);
    std::vector<uint8_t> data(5000);
    FillPattern(data.data(), 0, 5000);
    uint32_t n = 0;
    ASSERT_EQ(ring.Write(data.data(), 4000, &n), kStreamOK);
    ASSERT_EQ(ring.SkipRead(4000), kStreamOK);
    ASSERT_EQ(ring.Write(data.data(), 4096, &n), kStreamOK);
    BlockStream dst(2048);
    ASSERT_EQ(dst.SetWritePos(4000), kStreamOK);
    uint32_t copied = 0;
    ASSERT_EQ(ring.CopyTo(&dst, 4096, &copied), kStreamOK);
    EXPECT_EQ(copied, 4096u);
    EXPECT_EQ(ring.GetDataAvailable(), 0);
    // The block that straddles the wrap point goes as one write of 2,048, then the rest.
    ASSERT_EQ(dst.Log().size(), 2u);
    EXPECT_EQ(dst.Log()[0].pos, 4000);
    EXPECT_EQ(dst.Log()[0].n, 2048u);
    EXPECT_EQ(dst.Log()[1].pos, 6048);
    EXPECT_EQ(dst.Log()[1].n, 2048u);
    const std::vector<uint8_t> got(dst.Data().begin() + 4000, dst.Data().end());
    EXPECT_TRUE(got == std::vector<uint8_t>(data.begin(), data.begin() + 4096));
}

// A destination whose writes move nothing: they answer writeRc, its GetError answers errorField.
class StuckStream : public file_rt_stream {
public:
    StuckStream(int32_t writeRc, int32_t errorField) : writeRc_(writeRc) { lastError_ = errorField; }
    int32_t ReadAt(int64_t, void*, uint32_t, uint32_t* got) override {
        *got = 0;
        return kStreamFailed;
    }
    int32_t WriteAt(int64_t, const void*, uint32_t, uint32_t* written) override {
        *written = 0;
        return writeRc_;
    }
    int32_t GetSize(int64_t* size) override {
        *size = 0;
        return kStreamOK;
    }
    int32_t SetSize(int64_t) override { return kStreamOK; }

private:
    int32_t writeRc_;
};

struct StuckCase {
    int32_t writeRc, errorField;
    int64_t bytes; // produced before the flush
    int32_t want;  // Flush's and the mover's result
};

class ThreadedStuckDestinationTest : public ::testing::TestWithParam<StuckCase> {};

TEST_P(ThreadedStuckDestinationTest, TheDrainAndTheMoverFailWithTheDestinationsResult) {
    const StuckCase& c = GetParam();
    StuckStream dst(c.writeRc, c.errorField);
    Pipeline p(65536, 4096, &dst, 65536);
    int32_t flushed = 1;
    ASSERT_TRUE(FinishesWithoutHanging(&p.ring, [&] {
        std::vector<uint8_t> data(static_cast<size_t>(c.bytes), 0x5A);
        uint32_t written = 0;
        (void)p.producer.Write(data.data(), uint32_t(c.bytes), &written);
        flushed = p.producer.Flush();
    }));
    EXPECT_EQ(flushed, c.want);
    ASSERT_TRUE(Eventually([&] { return p.mover.HasEnded(); }));
    EXPECT_EQ(p.mover.GetResult(), c.want);
    EXPECT_EQ(p.mover.GetTotal(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, ThreadedStuckDestinationTest,
    ::testing::Values(StuckCase{kStreamOK, kStreamOK, 1000, kStreamFailed},     // success with 0 bytes: -1
                      StuckCase{kStreamOK, -4321, 1000, -4321},                 // its error field
                      StuckCase{-1234, -1234, 1000, -1234},                     // a failing write
                      StuckCase{kStreamOK, kStreamOK, 200000, kStreamFailed})); // more than the ring

constexpr int64_t kTransferBytes = 64LL << 20;

TEST(ThreadedPipelineTest, RealTimeConfigurationMovesEveryByteIntact) {
    PatternCheckStream dst;
    int64_t total = 0;
    {
        Pipeline p(kRingBytes, kChunkBytes, &dst, kChunkBytes);
        ProducePattern(&p.producer, kTransferBytes, 65536);
        EXPECT_EQ(p.producer.Flush(), kStreamOK);
        p.mover.RequestStop();
        ASSERT_TRUE(Eventually([&] { return p.mover.HasEnded(); }));
        EXPECT_EQ(p.mover.GetResult(), kStreamOK);
        total = p.mover.GetTotal();
    }
    EXPECT_EQ(total, kTransferBytes);
    EXPECT_EQ(dst.checked, kTransferBytes);
    EXPECT_EQ(dst.mismatches, 0);
}

TEST(ThreadedPipelineTest, TestTargetConfigurationDrainsEverything) {
    thread_ring_rt_stream ring(kRingBytes, kRingBytes / 2, kRingBytes / 2);
    buffered_rt_stream producer(nullptr, 0, kRingBytes, &ring);
    data_to_nulldev_thread drain(&ring, 1, kRingBytes / 2);
    drain.Resume();
    ProducePattern(&producer, kTransferBytes, 65536);
    EXPECT_EQ(ring.Drain(), kStreamOK);
    // The drain may then be waiting for more; its destruction ends it.
    EXPECT_TRUE(Eventually([&] { return drain.GetTotal() == kTransferBytes; }));
    EXPECT_EQ(drain.GetTotal(), kTransferBytes);
}

// ---------------------------------------------------------------------------------------------
// The real-time recording set-up on a simulated recorder: ring, producer, mover, device stream

using RealTimeBytes = std::vector<uint8_t>;

// The engine's real-time configuration: ring, thresholds and mover chunk.
constexpr int32_t kRealTimeRing = 2621440;
constexpr int32_t kRealTimeThreshold = 262144;

// Waits up to a generous bound (sanitizer runs are slow) for cond; answers it.
bool RealTimeEventually(const std::function<bool()>& cond) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class RealTimeRecorderTest : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        DeviceTestSim::SetUp();
        win32::ResetMessageBoxes();
        mt_fuji_recorder::ResetRecordingState();
        mt_fuji_recorder::SetPauseFunction(&NoPause);
        mt_fuji_recorder::SetSleepFunction(&NoPause);
    }
    void TearDown() override {
        mt_fuji_recorder::SetPauseFunction(nullptr);
        mt_fuji_recorder::SetSleepFunction(nullptr);
        mt_fuji_recorder::ResetRecordingState();
        win32::ResetMessageBoxes();
        DeviceTestSim::TearDown();
    }

    // Sends source through ring -> producer -> mover -> device stream on a new recorder and
    // answers the producer's Flush (the drain), with the mover's result and total. A transfer that
    // does not end within the bound fails the test and is ended by an error set on the ring.
    struct Outcome {
        int32_t flushed = 1;
        int32_t moverResult = 1;
        int64_t moved = 0;
        std::string imagePath;
    };
    Outcome Record(const RealTimeBytes& source, qorvel::RecorderConfig config) {
        constexpr int kTarget = 1;
        Outcome out;
        config.imagePath = MediumPath("realtime.img");
        out.imagePath = config.imagePath;
        AddRecorder(kTarget, config);
        block_device::device probe(Address(kTarget));
        mt_fuji_recorder recorder(Address(kTarget), probe.GetInquiry());
        debugcapture::Start(); // the recorder reports each refused size
        EXPECT_EQ(mt_fuji_recorder::BeginDVDCycle(), 0);
        recorder.SetWriteParameters(false, true);
        device_rt_stream stream(&recorder);
        // The mover's large writes are refused; the user accepts the reduced size.
        win32::QueueMessageBoxAnswer(win32::kIdOk);
        {
            thread_ring_rt_stream ring(kRealTimeRing, kRealTimeThreshold, kRealTimeThreshold);
            thread_buffered_rt_stream producer(0, kRealTimeRing, &ring);
            data_mover_thread mover(&ring, &stream, kRealTimeThreshold);
            mover.Resume();
            std::atomic<bool> done{false};
            std::thread worker([&] {
                size_t at = 0;
                while (at < source.size()) {
                    const auto k = uint32_t(std::min<size_t>(65536, source.size() - at));
                    uint32_t written = 0;
                    if (producer.Write(source.data() + at, k, &written) != 0 || written == 0) break;
                    at += written;
                }
                out.flushed = producer.Flush();
                done.store(true);
            });
            const bool finished = RealTimeEventually([&] { return done.load(); });
            EXPECT_TRUE(finished) << "the transfer hung";
            if (!finished) {
                ring.SetError(-99);
                while (!done.load()) {
                    ring.WakeReader();
                    ring.WakeWriter();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            worker.join();
            mover.RequestStop();
            EXPECT_TRUE(RealTimeEventually([&] { return mover.HasEnded(); }));
            out.moverResult = mover.GetResult();
            out.moved = mover.GetTotal();
        }
        if (out.flushed == 0) {
            recorder.SynchronizeCache(0, 0, false);
            recorder.CloseTrackSession(true, false, 0);
        }
        (void)mt_fuji_recorder::EndDVDCycle();
        (void)debugcapture::Take();
        return out;
    }
};

TEST_F(RealTimeRecorderTest, ALengthInsideABlockEndsWithThePaddedLastBlock) {
    constexpr size_t kBytes = (8u << 20) + 1000;
    constexpr size_t kPadded = (8u << 20) + 2048;
    const RealTimeBytes source = Pattern(kBytes, 21);
    const Outcome out = Record(source, {});
    EXPECT_EQ(out.flushed, 0);
    EXPECT_EQ(out.moverResult, 0);
    EXPECT_EQ(out.moved, int64_t(kPadded));
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, 1).blocksWritten, int32_t(kPadded / 2048));

    RealTimeBytes expected = source;
    expected.resize(kPadded, 0); // the last block is completed with zeros
    std::ifstream image(out.imagePath, std::ios::binary);
    RealTimeBytes head(kPadded);
    image.read(reinterpret_cast<char*>(head.data()), std::streamsize(kPadded));
    ASSERT_EQ(size_t(image.gcount()), kPadded);
    EXPECT_TRUE(head == expected);
}

TEST_F(RealTimeRecorderTest, BlocksLargerThanTheRingFailTheTransferInsteadOfHanging) {
    // A 4 MiB block never fits the 2.5 MiB ring: the device stream takes nothing of it.
    qorvel::RecorderConfig config;
    config.blockLength = 4u << 20;
    config.capacityBlocks = 64;
    config.formatCapacities = {64};
    const Outcome out = Record(Pattern((8u << 20) + 1000, 22), config);
    EXPECT_EQ(out.flushed, -1);
    EXPECT_EQ(out.moverResult, -1);
    EXPECT_EQ(out.moved, 0);
}

} // namespace
