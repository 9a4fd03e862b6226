// Tests of the progress a thread ring's drain reports to a status object.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/CancelException.h"
#include "dvd/platform/io/Status.h"
#include "dvd/platform/io/ThreadedStreams.h"

namespace {

// Records the progress values reported; Notify throws a cancel when asked to.
class RecordingStatus : public TesmarStatus {
public:
    void Notify() override {
        std::lock_guard lock(mutex);
        reported.push_back(GetProgress());
        if (cancel) throw CancelException();
    }
    std::mutex mutex;
    std::vector<int64_t> reported;
    bool cancel = false;
};

TEST(StatusDrain, TheAmountWaitingIsTheTotalAndTakenBytesTheProgress) {
    thread_ring_rt_stream ring(16384, 2048, 2048);
    MemoryStream dst;
    std::vector<uint8_t> data(1000, 0x5A);
    uint32_t written = 0;
    ASSERT_EQ(ring.Write(data.data(), 1000, &written), kStreamOK);
    uint32_t copied = 0;
    std::thread consumer([&] { EXPECT_EQ(ring.CopyTo(&dst, 16384, &copied), kStreamOK); });
    RecordingStatus status;
    EXPECT_EQ(ring.Drain(&status), kStreamOK);
    consumer.join();
    EXPECT_EQ(status.GetTotal(), 1000);
    ASSERT_FALSE(status.reported.empty());
    for (const int64_t progress : status.reported) {
        EXPECT_GE(progress, 0);
        EXPECT_LE(progress, 1000);
    }
    EXPECT_EQ(copied, 1000u);
}

TEST(StatusDrain, ACancelFromTheReportLeavesTheRingNotDraining) {
    thread_ring_rt_stream ring(16384, 2048, 2048);
    std::vector<uint8_t> data(100, 1);
    uint32_t written = 0;
    ASSERT_EQ(ring.Write(data.data(), 100, &written), kStreamOK);
    RecordingStatus status;
    status.cancel = true;
    EXPECT_THROW((void)ring.Drain(&status), CancelException);
    EXPECT_FALSE(ring.IsDraining());
    // With deferred cancel the report swallows it, and the drain goes on until the ring is empty.
    status.SetDeferredCancel(true);
    MemoryStream dst;
    uint32_t copied = 0;
    std::thread consumer([&] { EXPECT_EQ(ring.CopyTo(&dst, 16384, &copied), kStreamOK); });
    EXPECT_EQ(ring.Drain(&status), kStreamOK);
    consumer.join();
    EXPECT_EQ(copied, 100u);
}

} // namespace
