// Tests of the clipboard stand-in and its global memory blocks: one opener at a time, blocks taken
// over and freed when replaced or emptied, and registered format names.
#include "outside/win32-ui/Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace win32;

TEST(ClipboardTest, AFixedBlockIsItsOwnAddress) {
    // Counts are compared with this starting value, so blocks still live from elsewhere don't
    // upset the test.
    const size_t before = LiveGlobalBlocksForTesting();
    HGlobal fixed = GlobalAlloc(kGptr, 16);
    // A zero-byte request still yields a distinct, non-null handle that counts as a live block and
    // has to be freed, hence before + 3 below.
    HGlobal empty = GlobalAlloc(kGmemFixed, 0);
    HGlobal moveable = GlobalAlloc(kGmemMoveable, 16);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty, fixed);
    EXPECT_EQ(GlobalLock(fixed), fixed);
    EXPECT_TRUE(GlobalUnlock(fixed));
    // A moveable handle is not the data's address, so callers must go through GlobalLock to reach
    // the bytes.
    EXPECT_NE(GlobalLock(moveable), moveable);
    EXPECT_EQ(GlobalSize(fixed), 16u);
    EXPECT_EQ(GlobalSize(empty), 0u);
    const auto* bytes = static_cast<const uint8_t*>(fixed);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(LiveGlobalBlocksForTesting(), before + 3);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
    EXPECT_EQ(GlobalFree(empty), nullptr);
    EXPECT_EQ(GlobalFree(moveable), nullptr);
    EXPECT_EQ(LiveGlobalBlocksForTesting(), before);
}

TEST(ClipboardTest, BlocksBelongToTheClipboard) {
    ResetClipboardForTesting();
    // Taken after the reset, so that anything the reset frees cannot skew the final count.
    const size_t before = LiveGlobalBlocksForTesting();
    HGlobal refused = GlobalAlloc(kGmemMoveable, 1);
    EXPECT_EQ(SetClipboardData(kCfText, refused), nullptr); // not open: the block stays the caller's
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_FALSE(OpenClipboard(0));
    HGlobal first = GlobalAlloc(kGmemMoveable, 3);
    // Three bytes hold the two letters and the terminating null.
    std::memcpy(GlobalLock(first), "ab", 3);
    EXPECT_TRUE(GlobalUnlock(first));
    EXPECT_EQ(SetClipboardData(kCfText, first), first);
    EXPECT_EQ(GetClipboardData(kCfText), first);
    EXPECT_EQ(GlobalSize(first), 3u);
    HGlobal second = GlobalAlloc(kGmemMoveable, 5);
    SetClipboardData(kCfText, second); // the first is freed
    // The stale handle is only looked up here, never dereferenced; a freed block reports size 0.
    EXPECT_EQ(GlobalSize(first), 0u);
    EXPECT_EQ(GetClipboardData(7), nullptr);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(kCfText), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(kCfText), nullptr); // closed
    EXPECT_FALSE(EmptyClipboard());
    ShutClipboardForTesting(true);
    EXPECT_FALSE(OpenClipboard(0));
    ShutClipboardForTesting(false);
    FailNextGlobalAllocForTesting();
    EXPECT_EQ(GlobalAlloc(0, 4), nullptr);
    // GlobalFree returns null on success and the handle itself on failure, as for this value that
    // no allocation returned.
    EXPECT_EQ(GlobalFree(reinterpret_cast<HGlobal>(8)), reinterpret_cast<HGlobal>(8));
    // Only the refused block remains: replacing freed the first, emptying freed the second, and
    // the failed allocation added nothing.
    EXPECT_EQ(LiveGlobalBlocksForTesting(), before + 1);
    EXPECT_EQ(GlobalFree(refused), nullptr);
    ResetClipboardForTesting();
}

TEST(ClipboardTest, RegisteredNames) {
    const uint32_t format = RegisterClipboardFormatA("Some Format");
    // Registered formats start at 0xC000, which keeps them apart from predefined ones such as
    // kCfText; 0 signals failure.
    EXPECT_GE(format, 0xC000u);
    // Names match regardless of case, so registering one again returns the same number.
    EXPECT_EQ(RegisterClipboardFormatA("some format"), format);
    EXPECT_NE(RegisterClipboardFormatA("Other"), format);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
    EXPECT_EQ(RegisterClipboardFormatA(nullptr), 0u);
}

} // namespace
