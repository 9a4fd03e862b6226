// Allocation and release of image buffers: the padding rule, the refusals, and release of bottom-up
// buffers from the block's lowest address.
#include "video/panzoom/global/image/FxsBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXTEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PIXTEST_ASAN 1
#endif
#ifdef PIXTEST_ASAN
// The block size the address sanitizer's allocator keeps. Both runtimes (clang's and g++'s) have this
// call; only clang ships the header that declares it, so it is declared here.
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace {

using morvith::AllocateBuffer;
using morvith::ReleaseBuffer;

struct AllocationRow {
    const char* name;
    uint32_t format;
    int32_t width, height, stride;
    uint32_t bits, size;
    bool allocated;
    int32_t wantStride;
    uint32_t wantBits;
    size_t wantBytes;
};

class AllocationRows : public testing::TestWithParam<AllocationRow> {};

TEST_P(AllocationRows, FollowTheRule) {
    const AllocationRow& row = GetParam();
    FXSBuffer buffer{row.format, row.width, row.height, row.stride, row.bits, nullptr};
    ASSERT_EQ(AllocateBuffer(&buffer, row.size), row.allocated);
    EXPECT_EQ(buffer.stride, row.wantStride);
    EXPECT_EQ(buffer.bitsPerPixel, row.wantBits);
    EXPECT_EQ(buffer.width, row.width);
    EXPECT_EQ(buffer.height, row.height);
    if (!row.allocated) {
        EXPECT_EQ(buffer.pixels, nullptr);
        return;
    }
    ASSERT_NE(buffer.pixels, nullptr);
#ifdef PIXTEST_ASAN
    EXPECT_EQ(__sanitizer_get_allocated_size(buffer.pixels), row.wantBytes);
#endif
    std::memset(buffer.pixels, 0x5A, row.wantBytes);
    ReleaseBuffer(&buffer);
    EXPECT_EQ(buffer.pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, AllocationRows,
    testing::Values(AllocationRow{"Rgb24FiveByTwo", 3, 5, 2, 0, 0, 0, true, 16, 24, 32},
                    AllocationRow{"Yuy2OddWidth", 0, 5, 3, 0, 0, 0, true, 12, 16, 36},
                    AllocationRow{"RgbqKeepsBits", 1, 3, 2, 0, 32, 0, true, 12, 32, 24},
                    AllocationRow{"EightBits", 4, 5, 1, 0, 0, 0, true, 8, 8, 8},
                    AllocationRow{"CallerStride", 1, 3, 2, 100, 0, 0, true, 100, 0, 200},
                    AllocationRow{"GivenSize", 1, 3, 2, 0, 0, 10, true, 0, 0, 10},
                    AllocationRow{"BothSizesZero", 3, 0, 0, 0, 0, 0, false, 0, 0, 0},
                    AllocationRow{"NegativeStride", 3, 5, 2, -16, 24, 0, false, -16, 24, 0},
                    AllocationRow{"NegativeStrideGivenSize", 3, 5, 2, -16, 24, 32, false, -16, 24, 0},
                    AllocationRow{"FormatAboveFour", 5, 5, 2, 0, 0, 0, false, 0, 0, 0},
                    AllocationRow{"NegativeHeight", 3, 5, -2, 0, 0, 0, false, 0, 0, 0},
                    AllocationRow{"NegativeWidth", 3, -5, 2, 0, 0, 0, false, 0, 0, 0},
                    // 25000 × 25000 at 32 bits is 2.5 × 10^9 bytes: more than a signed 32-bit size holds.
                    AllocationRow{"AboveTheLargestBlock", 1, 25000, 25000, 0, 0, 0, false, 0, 0, 0},
                    // 65536 × 65537 bytes is 2^32 + 65536: in 32 bits a block of 65536 bytes.
                    AllocationRow{"SizeThatWrapsIn32Bits", 4, 65536, 65537, 0, 0, 0, false, 0, 0, 0},
                    // 4 × 0x40000000 wraps a 32-bit padded row to 0.
                    AllocationRow{"RowThatWrapsIn32Bits", 1, 0x40000000, 1, 0, 0, 0, false, 0, 0, 0}),
    [](const testing::TestParamInfo<AllocationRow>& info) { return info.param.name; });

TEST(FxsBuffer, NullRecordIsRefused) {
    EXPECT_FALSE(AllocateBuffer(nullptr, 0));
    EXPECT_FALSE(AllocateBuffer(nullptr, 64));
    ReleaseBuffer(nullptr);
    FXSBuffer empty{};
    ReleaseBuffer(&empty);
    EXPECT_EQ(empty.pixels, nullptr);
}

TEST(FxsBuffer, BottomUpBufferIsFreedFromItsLowestAddress) {
    FXSBuffer buffer{3, 5, 4, 0, 0, nullptr};
    ASSERT_TRUE(AllocateBuffer(&buffer, 0));
    // Made bottom-up as an image loader does: the top row is the block's last row.
    buffer.pixels += buffer.stride * (buffer.height - 1);
    buffer.stride = -buffer.stride;
    std::memset(buffer.pixels, 1, 15);
    // Freeing anything but the block's first byte is an error the address sanitizer reports.
    ReleaseBuffer(&buffer);
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_EQ(buffer.stride, -16);
    EXPECT_EQ(buffer.height, 4);
}

TEST(FxsBuffer, FailedAllocationLeavesTheRecord) {
    morvith::SetAllocationFailureForTesting(true);
    FXSBuffer buffer{3, 5, 2, 0, 0, nullptr};
    EXPECT_FALSE(AllocateBuffer(&buffer, 0));
    morvith::SetAllocationFailureForTesting(false);
    EXPECT_EQ(buffer.stride, 0);
    EXPECT_EQ(buffer.bitsPerPixel, 0u);
    EXPECT_EQ(buffer.pixels, nullptr);
}

} // namespace
