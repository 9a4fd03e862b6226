// The threaded compression's queues: results come back in frame order whichever worker finishes
// first, and a compression that throws fails its frame instead of ending the process.
#include "media/exporters/VfwFramePipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace exporters {
namespace {

TEST(VfwFramePipeline, ResultsComeBackInFrameOrderAndEveryFrameIsReleased) {
    std::atomic<int32_t> released{0};
    VfwFramePipeline pipeline(
        4, 8,
        [](size_t, const QueuedFrame& frame, uint8_t* out, uint32_t* size, bool* key) {
            std::memcpy(out, &frame.frame, 4);
            *size = 4;
            *key = true;
            return frame.frame == 5 ? kCompileCompressorFailed : 0;
        },
        [&released](const QueuedFrame&) { ++released; });
    for (int32_t frame = 0; frame < 3; ++frame) pipeline.Ready({frame, 0, nullptr, 0, 0, 0});
    for (int32_t frame = 0; frame < 8; ++frame) {
        if (frame + 3 < 8) pipeline.Ready({frame + 3, frame + 3 == 6 ? 9 : 0, nullptr, 0, 0, 0});
        const VfwFramePipeline::Result result = pipeline.Take(frame);
        EXPECT_EQ(result.frame, frame);
        // A failed render comes back with its answer and no buffer; a failed compression with its.
        EXPECT_EQ(result.sourceAnswer, frame == 6 ? 9 : 0) << frame;
        EXPECT_EQ(result.compileAnswer, frame == 5 ? kCompileCompressorFailed : 0) << frame;
        if (frame != 6) {
            int32_t written = -1;
            std::memcpy(&written, result.bytes, 4);
            EXPECT_EQ(written, frame);
        }
        pipeline.Give(result);
    }
    pipeline.Stop();
    EXPECT_EQ(released.load(), 7);
}

TEST(VfwFramePipeline, ACompressionThatThrowsFailsItsFrame) {
    std::atomic<int32_t> released{0};
    VfwFramePipeline pipeline(
        2, 8,
        [](size_t, const QueuedFrame& frame, uint8_t*, uint32_t* size, bool*) -> int32_t {
            if (frame.frame == 1) throw std::bad_alloc();
            *size = 0;
            return 0;
        },
        [&released](const QueuedFrame&) { ++released; });
    pipeline.Ready({0, 0, nullptr, 0, 0, 0});
    pipeline.Ready({1, 0, nullptr, 0, 0, 0});
    pipeline.Ready({2, 0, nullptr, 0, 0, 0});
    const VfwFramePipeline::Result first = pipeline.Take(0);
    EXPECT_EQ(first.compileAnswer, 0);
    pipeline.Give(first);
    const VfwFramePipeline::Result second = pipeline.Take(1);
    EXPECT_EQ(second.compileAnswer, kCompileNoMemory);
    pipeline.Give(second);
    pipeline.Stop();
    // Stopped: a frame handed over now goes straight back.
    pipeline.Ready({3, 0, nullptr, 0, 0, 0});
    EXPECT_EQ(released.load(), 4);
}

} // namespace
} // namespace exporters
