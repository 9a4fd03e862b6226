// The stage library loader over three test stage libraries in an installation's "Stages" folder:
// probing order, the stored choice and options, what initialisation receives, reloads after an
// update, and stage settings that name nothing loadable.
#include "video/panzoom/global/stage/StageLoader.h"

#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/tests/RegistryFolder.h"
#include "video/panzoom/global/settings/Settings.h"
#include "video/panzoom/global/stage/Intercom.h"
#include "video/panzoom/global/startup/Startup.h"

#include <gtest/gtest.h>

#include "video/panzoom/global/tests/TestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using morvith::FXSStageInit;

// What a test stage library's initialisation last received, and how often it ran.
struct StageInitSeen {
    uint32_t size;
    uint8_t options[64];
    void* sharedBlock;
    void* registerStage;
};
// The library's record is read through a cast to StageInitSeen, so the two layouts must agree.
// This checks the total size only; fields that change places within the same size would still
// compile.
static_assert(sizeof(StageInitSeen) == sizeof(morvith::FXSStageInit));

class StageLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(registry_.path().empty());
        // The process id in the value gives test processes that run at the same time different
        // namespaces.
        setenv("CORVANE_WIN32_NAMESPACE", ("stages-" + std::to_string(getpid())).c_str(), 1);
    }
    void TearDown() override {
        // The loader lets its stage go first, then the test's own holds are released. Each Seen
        // call added one entry to held_, so each load is matched by one free.
        morvith::UnloadStage();
        for (win32::HMODULE held : held_) win32::FreeLibrary(held);
        unsetenv("CORVANE_WIN32_NAMESPACE");
    }
    static std::string Install() { return win32::HostPathToDriveC(STAGE_INSTALL_DIR); }
    void NameInstallation() { morvith_test::NameInstallation(STAGE_INSTALL_DIR); }
    // Holds a test stage library loaded, so that its record outlives the loader's unloads.
    const StageInitSeen* Seen(const char* name, int32_t* inits) {
        win32::HMODULE library = win32::LoadLibraryA((Install() + "\\Stages\\" + name + ".DLL").c_str());
        if (library == nullptr) return nullptr;
        // Recorded before the export is looked up, so a library without that export is still freed
        // in TearDown.
        held_.push_back(library);
        auto last =
            reinterpret_cast<const void* (*)(int32_t*)>(win32::GetProcAddress(library, "FakeStageLastInit"));
        // The pointer leads into the library's own record, which later initialisations change.
        // Tests therefore keep the first pointer and call Seen again only to refresh the count.
        return last != nullptr ? static_cast<const StageInitSeen*>(last(inits)) : nullptr;
    }
    static std::string UserString(const char* subKey, const char* name) {
        char value[64] = {};
        // One byte less than the array, which starts zeroed, so the text ends in a zero even if
        // the stored value has none.
        uint32_t size = sizeof value - 1;
        return morvith::ReadUserValue(win32::kRegSz, subKey, name, value, &size, nullptr) ? value : "(none)";
    }
    static bool UserOptions(const char* subKey, uint8_t* options) {
        // The caller's array must hold 64 bytes. A stored value of another length counts as no
        // options, since the size that comes back must be exactly 64.
        uint32_t size = 64;
        return morvith::ReadUserValue(win32::kRegBinary, subKey, "StageData", options, &size, nullptr) &&
               size == 64;
    }

    win32_test::RegistryFolder registry_;
    std::vector<win32::HMODULE> held_;
};

TEST_F(StageLoaderTest, TheFirstCreateProbesStoresLoadsAndAnUpdateReloads) {
    NameInstallation();
    int32_t inits = 0;
    const StageInitSeen* seen = Seen("PARDISK", &inits);
    ASSERT_NE(seen, nullptr);
    int parameters = 0;
    EXPECT_EQ(morvith::DestroyStage(&parameters), 0) << "nothing loaded yet";
    // The test stage returns the pointer it was given, so an equal pointer shows that the call
    // reached the library; a failed create gives null.
    EXPECT_EQ(morvith::CreateStage(&parameters), &parameters);
    // KOLVETRA is unusable here: PARDISK is chosen, its defaults stored and handed over.
    EXPECT_EQ(UserString(nullptr, "Stage"), "PARDISK");
    uint8_t expected[64];
    // The bytes run from 1 to 64 with no zero among them, so these defaults cannot be mistaken for
    // the zero options of a stage without defaults.
    for (int i = 0; i < 64; ++i) expected[i] = static_cast<uint8_t>(i + 1);
    uint8_t stored[64] = {};
    ASSERT_TRUE(UserOptions("PARDISK", stored));
    EXPECT_EQ(std::memcmp(stored, expected, 64), 0);
    Seen("PARDISK", &inits);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(seen->size, morvith::kStageInitSize);
    EXPECT_EQ(std::memcmp(seen->options, expected, 64), 0);
    EXPECT_EQ(seen->sharedBlock, morvith::Shared().sharedBlock);
    EXPECT_EQ(seen->registerStage, reinterpret_cast<void*>(&morvith::RegisterStage));
    // The 7 comes from the loaded stage, against the 0 given above while nothing was loaded.
    EXPECT_EQ(morvith::DestroyStage(&parameters), 7);

    // Loaded once; another process's update makes the next create reload first.
    EXPECT_EQ(morvith::CreateStage(&parameters), &parameters);
    Seen("PARDISK", &inits);
    EXPECT_EQ(inits, 1);
    // The intercom must be up before the update is sent. Here this same process plays the part of
    // the other one.
    ASSERT_EQ(morvith::InitIntercom(), 1);
    EXPECT_EQ(morvith::UpdateStage(), 1);
    morvith::ReleaseIntercom();
    EXPECT_EQ(morvith::CreateStage(&parameters), &parameters);
    Seen("PARDISK", &inits);
    // The count goes on from 1 to 2, not back to 1, because the test's own hold kept the library
    // and its counter in memory across the reload.
    EXPECT_EQ(inits, 2);
}

TEST_F(StageLoaderTest, AStageWithoutDefaultsGetsZeroOptionsAndNothingStored) {
    NameInstallation();
    // With a choice already stored the loader has no need to probe. The size 9 is the eight
    // letters and the zero.
    ASSERT_TRUE(morvith::WriteUserValue(win32::kRegSz, nullptr, "Stage", "VENMORAL", 9));
    int32_t inits = 0;
    const StageInitSeen* seen = Seen("VENMORAL", &inits);
    ASSERT_NE(seen, nullptr);
    int parameters = 0;
    EXPECT_EQ(morvith::CreateStage(&parameters), &parameters);
    Seen("VENMORAL", &inits);
    EXPECT_EQ(inits, 1);
    const uint8_t zeros[64] = {};
    EXPECT_EQ(std::memcmp(seen->options, zeros, 64), 0);
    uint8_t stored[64];
    EXPECT_FALSE(UserOptions("VENMORAL", stored));
}

TEST_F(StageLoaderTest, AStageThatCannotBeLoadedGivesNullWithoutProbing) {
    NameInstallation();
    ASSERT_TRUE(morvith::WriteUserValue(win32::kRegSz, nullptr, "Stage", "NOSUCH", 7));
    int parameters = 0;
    EXPECT_EQ(morvith::CreateStage(&parameters), nullptr);
    // The second call shows that a failed load does not make the loader fall back to probing
    // later.
    EXPECT_EQ(morvith::CreateStage(&parameters), nullptr);
    EXPECT_EQ(UserString(nullptr, "Stage"), "NOSUCH");
    uint8_t stored[64];
    // The first test shows that choosing PARDISK stores its options, so their absence here rules
    // that choice out.
    EXPECT_FALSE(UserOptions("PARDISK", stored)) << "no candidate was probed";
}

TEST_F(StageLoaderTest, WithoutAnInstallationNothingIsChosen) {
    // Starts as "x" so that the empty text below must have been written by DetectStage.
    char path[256] = "x";
    EXPECT_EQ(morvith::DetectStage(path), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(UserString(nullptr, "Stage"), "(none)");
    int parameters = 0;
    EXPECT_EQ(morvith::CreateStage(&parameters), nullptr);
}

} // namespace
