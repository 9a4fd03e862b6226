// Tests of the stack walker and symbol lookup stand-in.
#include "outside/win32/StackWalk.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

TEST(StackWalk, YieldsFramesInnermostFirst) {
    win32::StackFrame frames[64];
    const std::size_t count = win32::WalkStack(frames, 64, 0);
    ASSERT_GE(count, 2u);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_NE(0u, frames[i].programCounter);
        EXPECT_NE(0u, frames[i].frameAddress);
    }
    // Outer frames sit higher on a downward-growing stack.
    EXPECT_LE(frames[0].frameAddress, frames[1].frameAddress);
}

TEST(StackWalk, SkipAndCapacity) {
    win32::StackFrame all[64];
    const std::size_t count = win32::WalkStack(all, 64, 0);
    ASSERT_GE(count, 3u);
    win32::StackFrame skipped[64];
    EXPECT_EQ(count - 1, win32::WalkStack(skipped, 64, 1));
    EXPECT_EQ(all[2].programCounter, skipped[1].programCounter);
    win32::StackFrame two[2];
    EXPECT_EQ(2u, win32::WalkStack(two, 2, 0));
    EXPECT_EQ(0u, win32::WalkStack(nullptr, 8, 0));
}

TEST(StackWalk, SymbolOfAnExportedFunction) {
    // snprintf lives in the C library, whose symbols are exported.
    const auto address = reinterpret_cast<uintptr_t>(&std::snprintf) + 4;
    std::string name;
    uintptr_t displacement = 0;
    ASSERT_TRUE(win32::SymInitialize());
    ASSERT_TRUE(win32::SymFromAddress(address, 512, name, displacement));
    EXPECT_NE(std::string::npos, name.find("printf"));
    EXPECT_EQ(4u, displacement);
    ASSERT_TRUE(win32::SymFromAddress(address, 3, name, displacement));
    EXPECT_EQ(3u, name.size());
    EXPECT_FALSE(win32::SymFromAddress(0, 512, name, displacement));
}

TEST(StackWalk, LocatesModuleAndSegment) {
    const auto address = reinterpret_cast<uintptr_t>(&std::snprintf);
    Dl_info info{};
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(address), &info));
    const win32::ModuleLocation where = win32::LocateAddress(address);
    EXPECT_EQ(std::string(info.dli_fname), where.path);
    EXPECT_GE(where.section, 1u);
    const win32::ModuleLocation nowhere = win32::LocateAddress(16);
    EXPECT_TRUE(nowhere.path.empty());
    EXPECT_EQ(0u, nowhere.section);
    EXPECT_EQ(0u, nowhere.offset);
}

TEST(StackWalk, ProcessNumber) {
    EXPECT_EQ(static_cast<uint32_t>(getpid()), win32::CurrentProcessNumber());
    EXPECT_NE(0u, win32::CurrentThreadNumber());
}

} // namespace
