// Tests of the frame buffers handed to the host's video callback and of the frame time.
#include "media/exporters/zpi/FrameBuffer.h"

#include <gtest/gtest.h>

namespace {

using namespace zpi;

TEST(FrameBuffer, BottomUpRowsStrideAndTopRow) {
    struct Row {
        int32_t format, bits, width, height, stride;
    };
    // 'DIB ' frames are 32 bits (stride 4 × width); a compressor's 24 bits round 2163 up to 2164.
    const Row rows[] = {{kZpiPixelBgra, 32, 720, 480, -2880},
                        {kZpiPixelBgr, 24, 721, 480, -2164},
                        {kZpiPixelBgr, 24, 1, 1, -4}};
    for (const Row& row : rows) {
        FrameBuffer frame;
        ASSERT_TRUE(LayOutBottomUp(row.format, row.bits, row.width, row.height, frame)) << row.width;
        EXPECT_EQ(frame.record.size, sizeof(ZPIFrameRecord));
        EXPECT_EQ(frame.record.pixelFormat, row.format);
        // The stride is negative because the top row lies last in memory: adding it to topRow
        // steps down the picture and back through the buffer.
        EXPECT_EQ(frame.record.stride, row.stride);
        EXPECT_EQ(frame.record.bitsPerPixel, row.bits);
        EXPECT_EQ(frame.record.constant3, 3);
        EXPECT_EQ(frame.pixels.size(), static_cast<size_t>(-row.stride) * static_cast<size_t>(row.height));
        // The record points into the pixel vector of the same FrameBuffer, so it is valid as long
        // as that storage is neither freed nor reallocated.
        EXPECT_EQ(frame.record.topRow,
                  frame.pixels.data() + static_cast<size_t>(-row.stride) * (row.height - 1));
    }
}

TEST(FrameBuffer, SizesTheRecordCannotHoldAreRefused) {
    FrameBuffer frame;
    // Non-positive sides are refused, and so are byte counts beyond 32 bits: 65536 × 16384 × 4 is
    // exactly 4 GiB, one more than fits.
    for (const auto& [width, height] :
         {std::pair{0, 480}, {720, 0}, {-1, 480}, {100000, 100000}, {65536, 16384}}) {
        EXPECT_FALSE(BottomUpFrameFits(32, width, height)) << width << " x " << height;
        EXPECT_FALSE(LayOutBottomUp(kZpiPixelBgra, 32, width, height, frame));
        EXPECT_TRUE(frame.pixels.empty());
    }
    // 65535 × 16384 × 4 bytes is the last size below 4 GiB.
    EXPECT_TRUE(BottomUpFrameFits(32, 65535, 16384));
}

TEST(FrameBuffer, FrameTimeOfTheDescription) {
    ZPIOutputDesc desc;
    desc.timeScale = 30000;
    desc.frameDuration = 1001;
    const int64_t time = FrameTime(desc);
    // The time is in units of 100 ns, rounded down: 10,000,000 × 1001 / 30000 = 333,666.67 gives
    // 333,666.
    EXPECT_EQ(time, 333'666);
    EXPECT_EQ(2 * time, 667'332);
    // Multiples carry the rounding along: three frames give 1,000,998 where the exact time is
    // 1,001,000.
    EXPECT_EQ(3 * time, 1'000'998);
    desc.timeScale = 25;
    desc.frameDuration = 1;
    EXPECT_EQ(FrameTime(desc), 400'000);
    desc.timeScale = 0;
    // A zero time scale would be the divisor, so it is answered with 0.
    EXPECT_EQ(FrameTime(desc), 0);
    desc.timeScale = 25;
    desc.frameDuration = 0;
    EXPECT_EQ(FrameTime(desc), 0);
}

} // namespace
