// The module stand-ins over a real shared library: loading by Windows path, exports by plain and
// decorated name, and the errors of missing files, foreign files and missing exports.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

#include <dlfcn.h>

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

TEST(Modules, ALibraryFindsItsOwnHandleAndFile) {
    const std::string path = win32::HostPathToDriveC(MODULES_TEST_LIBRARY);
    win32::HMODULE module = win32::LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr);
    const void* code = win32::GetProcAddress(module, "TPEncAPIDispatcher");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(win32::ModuleOfAddress(code), module);
    char resolved[4096];
    ASSERT_NE(realpath(MODULES_TEST_LIBRARY, resolved), nullptr);
    EXPECT_EQ(win32::ModulePathOfAddress(code), win32::HostPathToDriveC(resolved));
    // Neither the program itself, nor a stack address, nor null is a library.
    int local = 0;
    EXPECT_EQ(win32::ModuleOfAddress(&local), nullptr);
    EXPECT_EQ(win32::ModulePathOfAddress(&local), "");
    EXPECT_EQ(win32::ModuleOfAddress(nullptr), nullptr);
    EXPECT_TRUE(win32::FreeLibrary(module));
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

namespace {
int ModulesTestOne() {
    return 1;
}
int ModulesTestTwo() {
    return 2;
}
} // namespace

// In-process modules: found by bare name in any letter case with or without ".dll", exports by name
// and ordinal, failures on demand, and handles that outlive the module's removal.
TEST(Modules, NamedModulesByNameAndOrdinal) {
    const win32::ModuleExport rows[] = {{1, "One", reinterpret_cast<void*>(&ModulesTestOne)},
                                        {7, nullptr, reinterpret_cast<void*>(&ModulesTestTwo)}};
    ASSERT_TRUE(win32::RegisterModule("TESTMOD.dll", rows, 2));
    win32::HMODULE module = win32::LoadLibraryA("testmod");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(win32::LoadLibraryA("TestMod.DLL"), module);
    EXPECT_EQ(win32::GetProcAddress(module, "One"), reinterpret_cast<void*>(&ModulesTestOne));
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(1)),
              reinterpret_cast<void*>(&ModulesTestOne));
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(7)),
              reinterpret_cast<void*>(&ModulesTestTwo));
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(2)), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorProcNotFound);

    win32::SetProcLookupFailureForTesting("One", true);
    EXPECT_EQ(win32::GetProcAddress(module, "One"), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorProcNotFound);
    win32::SetProcLookupFailureForTesting("One", false);

    win32::SetModuleLoadFailureForTesting("TESTMOD.DLL", 1114);
    EXPECT_EQ(win32::LoadLibraryA("testmod.dll"), nullptr);
    EXPECT_EQ(win32::GetLastError(), 1114u);
    win32::SetModuleLoadFailureForTesting("TESTMOD.DLL", 0);

    // Taken out: held handles find nothing, a new load goes to the host's search and fails.
    EXPECT_TRUE(win32::UnregisterModule("testmod"));
    EXPECT_FALSE(win32::UnregisterModule("testmod"));
    EXPECT_EQ(win32::GetProcAddress(module, "One"), nullptr);
    EXPECT_EQ(win32::LoadLibraryA("testmod.dll"), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorModNotFound);
    EXPECT_TRUE(win32::FreeLibrary(module));
    EXPECT_TRUE(win32::FreeLibrary(module));
    EXPECT_FALSE(win32::FreeLibrary(module)); // no reference left
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);

    // The system module of the service calls is always there.
    win32::HMODULE advapi = win32::LoadLibraryA("ADVAPI32.DLL");
    ASSERT_NE(advapi, nullptr);
    for (const char* name : {"OpenSCManagerA", "OpenServiceA", "ChangeServiceConfigA", "CreateServiceA",
                             "DeleteService", "CloseServiceHandle"})
        EXPECT_NE(win32::GetProcAddress(advapi, name), nullptr) << name;
    EXPECT_TRUE(win32::FreeLibrary(advapi));
}

TEST(Modules, AttachRoutineRefusesTheLoad) {
    const std::string path = win32::HostPathToDriveC(REFUSING_MODULE);
    setenv("REFUSING_MODULE_REFUSE", "1", 1);
    EXPECT_EQ(win32::LoadLibraryA(path.c_str()), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorDllInitFailed);
    // Unloaded again: the host's loader no longer holds it.
    EXPECT_EQ(dlopen(REFUSING_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);
    unsetenv("REFUSING_MODULE_REFUSE");
    win32::HMODULE module = win32::LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr);
    // Asked once per load of the library, not per reference.
    win32::HMODULE again = win32::LoadLibraryA(path.c_str());
    EXPECT_EQ(again, module);
    const auto attaches =
        reinterpret_cast<int32_t (*)()>(win32::GetProcAddress(module, "RefusingModuleAttaches"));
    ASSERT_NE(attaches, nullptr);
    EXPECT_EQ(attaches(), 1);
    EXPECT_TRUE(win32::FreeLibrary(again));
    EXPECT_TRUE(win32::FreeLibrary(module));
}
