// The real-time recording set-up end to end: a thread ring, the producer's stream over it and the
// mover feeding a device stream on a simulated recorder, for lengths that end inside a block.
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/platform/streams/DeviceStream.h"
#include "dvd/platform/streams/ThreadedStreams.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32-ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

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
        ::testing::internal::CaptureStdout(); // the recorder reports each refused size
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
        (void)::testing::internal::GetCapturedStdout();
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
