// Tests of the frame's services table as the emulation fills it: the frame's platform handles,
// memory figures, purge requests and error conversion reach the emulation's calls.
#include "ToolboxTestSupport.h"

#include "foundation/frame/Heaps.h"
#include "foundation/frame/Internal.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Services.h"
#include "foundation/frame/System.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Load.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Ports.h"

namespace {

// Counts over the whole process and is not reset; a single test installs the callback, so that
// test can expect exactly 1.
int g_purgeRequests = 0;
Boolean g_purgeFromGrowZone = 0;

// Says that nothing was freed, so the failing allocation gives up after this one request instead
// of trying on.
int32_t CountingPurgeRequest(void*, uint64_t, uint64_t, Boolean fromGrowZone, Boolean* freed) {
    ++g_purgeRequests;
    g_purgeFromGrowZone = fromGrowZone;
    if (freed != nullptr) *freed = 0;
    return 0;
}

class LoadTest : public toolboxtest::ToolboxTest {
protected:
    // The present table is copied before the emulation's is installed, so that TearDown can put it
    // back.
    void SetUp() override {
        ToolboxTest::SetUp();
        saved_ = elvast::Services();
        elvast::toolbox::InstallToolboxServices();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
    }
    // A callback or failure switch left behind would act on the tests that follow, so both are
    // cleared before the base class cleans up.
    void TearDown() override {
        U_SetPurgeRequestCallback(nullptr, nullptr);
        elvast::SetHeapAllocationFailureForTesting(false);
        elvast::InstallFrameServices(saved_);
        ToolboxTest::TearDown();
    }
    elvast::FrameServices saved_;
};

TEST_F(LoadTest, TheFrameReachesTheEmulationThroughItsServices) {
    const elvast::FrameServices& services = elvast::Services();
    EXPECT_EQ(services.newHandle, &NewHandle);
    EXPECT_EQ(services.convertError(2), -43);
    // The profile lacks the key, so the default 12 comes back and is also written to the profile.
    EXPECT_EQ(services.getRequiredProfileInt("SomeKey", 12), 12);
    EXPECT_EQ(PrefsValue("SomeKey"), "12");

    uint64_t installed = 0;
    EXPECT_EQ(U_GetMemoryStat(0, &installed), 0);
    EXPECT_EQ(installed, 1024ull << 20);
    uint64_t soft = 0, hard = 0;
    EXPECT_EQ(U_GetMemUsageLimits(&soft, &hard), 0);
    // The fractions are dropped: 751619276.8 and 1503238553.6 before rounding down.
    EXPECT_EQ(soft, 751619276u); // 70 % and 140 % of the pinned gigabyte
    EXPECT_EQ(hard, 1503238553u);

    Handle platform = U_AllocatePlatformHandle(1, "platform block", 100);
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(GetHandleSize(platform), 100); // an emulation handle
    DisposeHandle(platform);
}

TEST_F(LoadTest, AFailingEmulationAllocationAsksTheFramesPurgeCallback) {
    ASSERT_EQ(U_SetPurgeRequestCallback(CountingPurgeRequest, nullptr), 0);
    elvast::SetHeapAllocationFailureForTesting(true);
    EXPECT_EQ(NewHandle(64), nullptr);
    EXPECT_EQ(MemError(), -108);
    EXPECT_EQ(g_purgeRequests, 1); // it freed nothing: the retry loop stops
    EXPECT_EQ(g_purgeFromGrowZone, 1);
}

} // namespace

namespace {

TEST_F(LoadTest, TheFrameSeesTheMainScreenOfTheGraphicsDevices) {
    // Screen and depth are globals, restored at the end. The checks between are EXPECT, which
    // carry on after a failure, so the restoring lines still run.
    const BitMap savedScreen = qd.screenBits;
    const int16_t savedDepth = gbits_per_pixel;
    gbits_per_pixel = 16;
    // The order is top, left, bottom, right: 640 wide and 480 high.
    qd.screenBits.bounds = Rect{0, 0, 480, 640};
    EXPECT_EQ(U_ColorDepth(), 16);
    Rect screen{};
    EXPECT_EQ(U_GetMainScreenRect(&screen), 0);
    EXPECT_EQ(screen.bottom, 480);
    EXPECT_EQ(screen.right, 640);
    EXPECT_EQ(elvast::Services().getMBarHeight(), GetMBarHeight());
    elvast::toolbox::ReleaseMainDeviceForTesting();
    qd.screenBits = savedScreen;
    gbits_per_pixel = savedDepth;
}

} // namespace
