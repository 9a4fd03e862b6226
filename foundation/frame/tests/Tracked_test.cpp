// Tests of tracked memory: category IDs and table growth, bad IDs, locking against resizing, sizes
// without the header, conversions and the leak report at death.
#include "FrameTestSupport.h"

#include "foundation/frame/Memory.h"
#include "foundation/frame/Tracked.h"

#include <cstring>
#include <string>

namespace {

using frametest::FrameTest;
using frametest::Reports;

TEST_F(FrameTest, CategoryIdsSurviveTheTableGrowing) {
    uint32_t ids[12];
    for (uint32_t i = 0; i < 12; ++i) {
        const std::string name = "category " + std::to_string(i);
        ASSERT_EQ(U_RegisterHog(name.c_str(), &ids[i]), 0);
        EXPECT_EQ(ids[i], i ^ 0x31415926u);
    }
    Handle handles[12];
    for (uint32_t i = 0; i < 12; ++i)
        ASSERT_EQ(U_NewHogHandle(ids[i], 0x170080, "hog", 10 + i, 0, &handles[i]), 0);
    for (uint32_t i = 0; i < 12; ++i) {
        int32_t live = 0;
        int32_t bytes = 0;
        ASSERT_EQ(U_GetHogStats(ids[i], &live, &bytes), 0);
        EXPECT_EQ(live, 1);
        EXPECT_EQ(bytes, static_cast<int32_t>(10 + i));
        EXPECT_EQ(U_FreeHogHandle(handles[i]), 0);
        U_GetHogStats(ids[i], &live, &bytes);
        EXPECT_EQ(live, 0);
        EXPECT_EQ(bytes, 0);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FrameTest, UnregisteredIdsAndForeignHandlesAreRefused) {
    uint32_t first = 0;
    uint32_t second = 0;
    U_RegisterHog("first", &first);
    U_RegisterHog("second", &second);
    Handle handle = reinterpret_cast<Handle>(1);
    EXPECT_EQ(U_NewHogHandle(0x31415926u ^ 5, 0x170081, "hog", 10, 0, &handle), 2);
    EXPECT_EQ(handle, nullptr);
    int32_t live = 0;
    EXPECT_EQ(U_GetHogStats(0x31415926u ^ 2, &live, nullptr), 2);
    Ptr data = nullptr;
    EXPECT_EQ(U_LockHogHandle(nullptr, &data), 2);
    ASSERT_EQ(Reports().size(), 3u);
    EXPECT_EQ(Reports()[0].text, "Frame test error: bad tracked memory ID");
    EXPECT_EQ(Reports()[0].code, 0x170081);
    EXPECT_EQ(Reports()[1].code, 0x170027);
    EXPECT_EQ(Reports()[2].code, 0x170022);
}

TEST_F(FrameTest, LockedHandlesCannotBeResized) {
    uint32_t id = 0;
    U_RegisterHog("images", &id);
    Handle handle = nullptr;
    ASSERT_EQ(U_NewHogHandle(id, 0x170082, "image", 100, 1, &handle), 0);
    uint64_t size = 0;
    EXPECT_EQ(U_GetHogHandleSize(handle, &size), 0);
    EXPECT_EQ(size, 100u);
    Ptr data = nullptr;
    ASSERT_EQ(U_LockHogHandle(handle, &data), 0);
    EXPECT_EQ(data, *handle + 8);
    EXPECT_EQ(data[0], 0); // cleared
    std::memcpy(data, "pixels", 7);
    ASSERT_EQ(U_LockHogHandle(handle, &data), 0);
    ASSERT_EQ(U_UnlockHogHandle(handle), 0);
    EXPECT_EQ(U_ResizeHogHandle(0x170083, "image", 300, &handle), 1);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "Frame test error: Cannot resize a locked handle.");
    EXPECT_EQ(Reports()[0].code, 0x170025);
    ASSERT_EQ(U_UnlockHogHandle(handle), 0);
    ASSERT_EQ(U_UnlockHogHandle(handle), 0); // stays at 0
    EXPECT_EQ(U_ResizeHogHandle(0x170083, "image", 300, &handle), 0);
    int32_t bytes = 0;
    U_GetHogStats(id, nullptr, &bytes);
    EXPECT_EQ(bytes, 300);
    U_GetHogHandleSize(handle, &size);
    EXPECT_EQ(size, 300u);
    U_LockHogHandle(handle, &data);
    EXPECT_STREQ(data, "pixels");
    U_UnlockHogHandle(handle);

    Handle plain = nullptr;
    EXPECT_EQ(U_NewHandleFromHogHandle(handle, &plain), 0);
    U_GetHandleSize(plain, &size);
    EXPECT_EQ(size, 300u);
    EXPECT_STREQ(*plain, "pixels");
    Handle again = nullptr;
    EXPECT_EQ(U_NewHogHandleFromHandle(id, plain, &again), 0);
    U_LockHogHandle(again, &data);
    EXPECT_STREQ(data, "pixels");
    U_UnlockHogHandle(again);
    U_GetHogStats(id, nullptr, &bytes);
    EXPECT_EQ(bytes, 600);
    U_FreeHogHandle(again);
    U_FreeHogHandle(handle);
    U_FreeHandle(plain);
}

TEST_F(FrameTest, QuietTrackedHandlesFailSilently) {
    uint32_t id = 0;
    U_RegisterHog("big", &id);
    Handle handle = nullptr;
    EXPECT_EQ(U_NewHogHandle(id, 0x170084, "huge", 3ull << 30, 2, &handle), 4);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(U_NewHogHandle(id, 0x170084, "huge", 3ull << 30, 0, &handle), 4);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(FrameTest, LeaksAreReportedAtDeathWhenReportingIsOn) {
    uint32_t cache = 0;
    uint32_t other = 0;
    U_RegisterHog("cache", &cache);
    U_RegisterHog("other", &other);
    Handle leaked = nullptr;
    ASSERT_EQ(U_NewHogHandle(cache, 0, "leak", 4096, 0, &leaked), 0);
    U_SetHogReportingOn(1);
    ASSERT_EQ(U_Death(), 0);
    born_ = false;
    U_SetHogReportingOn(0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text,
              "Frame test warning: Tracked Memory leaks detected\rcache: 4096 bytes leaked\r");
    EXPECT_EQ(Reports()[0].severity, 4);
    EXPECT_EQ(Reports()[0].code, 0x170026);
    // The leaked block outlives the heap; it goes back to the allocator here.
    MEM_DisposeHandle(frametest::Fakes().heap, leaked);
}

TEST_F(FrameTest, NoLeakReportWithReportingOff) {
    uint32_t cache = 0;
    U_RegisterHog("cache", &cache);
    Handle leaked = nullptr;
    ASSERT_EQ(U_NewHogHandle(cache, 0, "leak", 64, 0, &leaked), 0);
    ASSERT_EQ(U_Death(), 0);
    born_ = false;
    EXPECT_TRUE(Reports().empty());
    MEM_DisposeHandle(frametest::Fakes().heap, leaked);
}

} // namespace
