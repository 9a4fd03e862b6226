// The module stand-ins over a real shared library: loading by Windows path, exports by plain and
// decorated name, and the errors of missing files, foreign files and missing exports.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

TEST(Modules, LoadFindAndFree) {
    const std::string path = win32::HostPathToDriveC(MODULES_TEST_LIBRARY);
    win32::HMODULE module = win32::LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr);
    // A second load is the same module.
    win32::HMODULE again = win32::LoadLibraryA(path.c_str());
    EXPECT_EQ(again, module);
    void* plain = win32::GetProcAddress(module, "TPEncAPIDispatcher");
    EXPECT_NE(plain, nullptr);
    EXPECT_EQ(win32::GetProcAddress(module, "_TPEncAPIDispatcher@16"), plain);
    EXPECT_EQ(win32::GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorProcNotFound);
    EXPECT_TRUE(win32::FreeLibrary(again));
    EXPECT_TRUE(win32::FreeLibrary(module));
    EXPECT_FALSE(win32::FreeLibrary(nullptr));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
}

TEST(Modules, MissingAndForeignFiles) {
    EXPECT_EQ(win32::LoadLibraryA("C:\\no\\such\\module.dll"), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorModNotFound);
    EXPECT_EQ(win32::LoadLibraryA(""), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorModNotFound);
    char name[] = "/tmp/corvane-module-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    std::ofstream(name) << "not a library";
    EXPECT_EQ(win32::LoadLibraryA(win32::HostPathToDriveC(name).c_str()), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorBadExeFormat);
    std::remove(name);
    EXPECT_EQ(win32::GetProcAddress(nullptr, "x"), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
}
