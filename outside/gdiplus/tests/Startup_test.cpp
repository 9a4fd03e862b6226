// Tests of the graphics library's start-up: counted sessions, and the module "gdiplus.dll" found by name
// only while it is entered.
#include "outside/gdiplus/Startup.h"

#include "outside/win32/Modules.h"

#include <gtest/gtest.h>

namespace gdiplus {
namespace {

// Walks the module through its whole life: not found by name, entered, loaded, started and stopped
// through the addresses looked up in it, freed, left, and not found again. The order matters, as
// the name resolves only between entering and leaving. Session counts are compared with the count
// read at the start, so sessions already open do not disturb the test.
TEST(Startup, SessionsAreCountedAndTheModuleIsFoundOnlyWhileEntered) {
    void* absent = win32::LoadLibraryA("gdiplus.dll");
    EXPECT_EQ(absent, nullptr);
    ASSERT_TRUE(EnterGdiplusModule());
    void* module = win32::LoadLibraryA("gdiplus.dll");
    ASSERT_NE(module, nullptr);
    using Start = Status (*)(uintptr_t*, const GdiplusStartupInput*, void*);
    auto start = reinterpret_cast<Start>(win32::GetProcAddress(module, "GdiplusStartup"));
    auto stop = reinterpret_cast<void (*)(uintptr_t)>(win32::GetProcAddress(module, "GdiplusShutdown"));
    ASSERT_TRUE(start != nullptr && stop != nullptr);
    const int32_t sessions = GdiplusSessionCount();
    GdiplusStartupInput input;
    uintptr_t token = 0;
    ASSERT_EQ(start(&token, &input, nullptr), Ok);
    EXPECT_EQ(GdiplusSessionCount(), sessions + 1);
    input.GdiplusVersion = 2;
    uintptr_t refused = 0;
    EXPECT_EQ(start(&refused, &input, nullptr), InvalidParameter);
    stop(token);
    // One stop returns to the starting count, which also shows that the refused start with version
    // 2 added no session.
    EXPECT_EQ(GdiplusSessionCount(), sessions);
    win32::FreeLibrary(module);
    LeaveGdiplusModule();
    EXPECT_EQ(win32::LoadLibraryA("gdiplus.dll"), nullptr);
}

} // namespace
} // namespace gdiplus
