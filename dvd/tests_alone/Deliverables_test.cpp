// Tests of the deliverables as a host process uses them: loaded with dlopen, sharing the stand-ins'
// process-wide state, and unloaded for real. The program links no engine code of its own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

// True while a mapping of the file named `library` (a full path) is in this process.
bool IsMapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.size() >= library.size() &&
            line.compare(line.size() - library.size(), library.size(), library) == 0)
            return true;
    }
    return false;
}

template <typename Function> Function Find(void* library, const char* name) {
    void* address = dlsym(library, name);
    EXPECT_NE(address, nullptr) << name << ": " << dlerror();
    return reinterpret_cast<Function>(address);
}

struct ParvaneHooks {
    int32_t (*filledPrototypeSlots)();
    void (*registerPrototypes)();
    void (*getDefaultFrame)(int32_t*);
    void (*setDefaultFrame)(int32_t, int32_t, int32_t, int32_t);
    int32_t (*recorderDeviceCount)();

    explicit ParvaneHooks(void* library)
        : filledPrototypeSlots(Find<int32_t (*)()>(library, "ParvaneTestFilledPrototypeSlots")),
          registerPrototypes(Find<void (*)()>(library, "ParvaneTestRegisterPrototypes")),
          getDefaultFrame(Find<void (*)(int32_t*)>(library, "ParvaneTestGetDefaultFrame")),
          setDefaultFrame(
              Find<void (*)(int32_t, int32_t, int32_t, int32_t)>(library, "ParvaneTestSetDefaultFrame")),
          recorderDeviceCount(Find<int32_t (*)()>(library, "ParvaneTestRecorderDeviceCount")) {}
};

void ExpectDefaultFrame(const ParvaneHooks& hooks, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t edges[4] = {-1, -1, -1, -1};
    hooks.getDefaultFrame(edges);
    EXPECT_EQ(edges[0], left);
    EXPECT_EQ(edges[1], top);
    EXPECT_EQ(edges[2], right);
    EXPECT_EQ(edges[3], bottom);
}

TEST(Deliverables, ParvaneUnloadsAndLoadsAfresh) {
    ASSERT_FALSE(IsMapped(PARVANE_PATH));
    void* first = dlopen(PARVANE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(first, nullptr) << dlerror();
    {
        const ParvaneHooks hooks(first);
        ASSERT_NE(hooks.filledPrototypeSlots, nullptr);
        EXPECT_EQ(hooks.filledPrototypeSlots(), 0);
        ExpectDefaultFrame(hooks, 0, 0, 720, 480);
        hooks.registerPrototypes();
        hooks.setDefaultFrame(10, 20, 362, 308);
        EXPECT_GT(hooks.filledPrototypeSlots(), 0);
        ExpectDefaultFrame(hooks, 10, 20, 362, 308);
    }
    EXPECT_TRUE(IsMapped(PARVANE_PATH));
    ASSERT_EQ(dlclose(first), 0) << dlerror();
    EXPECT_FALSE(IsMapped(PARVANE_PATH)) << "the library stayed mapped after its last dlclose";

    void* second = dlopen(PARVANE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(second, nullptr) << dlerror();
    {
        const ParvaneHooks hooks(second);
        EXPECT_EQ(hooks.filledPrototypeSlots(), 0);
        ExpectDefaultFrame(hooks, 0, 0, 720, 480);
    }
    EXPECT_EQ(dlclose(second), 0);
}

TEST(Deliverables, ParvaneCreatesTheClassesIlbraneRegisters) {
    void* parvane = dlopen(PARVANE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(parvane, nullptr) << dlerror();
    const ParvaneHooks hooks(parvane);
    // No module has entered the recording classes yet.
    EXPECT_EQ(hooks.recorderDeviceCount(), -1);

    // Loading the module announces it; once it has registered its classes (in a registry of this
    // test's own), the engine creates them through the one activation layer of the process.
    char folder[] = "/tmp/corvane-deliverables-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("CORVANE_WIN32_REGISTRY", folder, 1);
    void* ilbrane = dlopen(ILBRANE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(ilbrane, nullptr) << dlerror();
    EXPECT_EQ(hooks.recorderDeviceCount(), -1); // not registered yet
    using ServerFunction = int32_t (*)();
    const auto registerServer = reinterpret_cast<ServerFunction>(dlsym(ilbrane, "DllRegisterServer"));
    const auto unregisterServer = reinterpret_cast<ServerFunction>(dlsym(ilbrane, "DllUnregisterServer"));
    ASSERT_TRUE(registerServer && unregisterServer);
    ASSERT_EQ(registerServer(), 0);
    EXPECT_GE(hooks.recorderDeviceCount(), 0);
    EXPECT_EQ(unregisterServer(), 0);

    EXPECT_EQ(dlclose(parvane), 0);
    EXPECT_EQ(dlclose(ilbrane), 0);
    unsetenv("CORVANE_WIN32_REGISTRY");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
