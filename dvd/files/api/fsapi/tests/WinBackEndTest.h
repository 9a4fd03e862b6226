// Test fixtures of the local Windows back ends: drive T: on a temporary folder and the two twins.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/FsRegistry.h"
#include "dvd/files/api/fsapi/WinDirEntry.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/files/api/fsapi/WinLocalServer.h"
#include "dvd/files/api/fsapi/WinVolume.h"
#include "outside/win32/Version.h"
#include "outside/win32/files/DeviceControl.h"
#include "outside/win32/tests/Files_TestDrive.h"

namespace wintest {

// The 95/98 back end: 8-bit classes, the engine running on Windows 95/98.
struct Win98Twin {
    using Entry = WIN98_DIR_ENTRY;
    using Volume = WIN98_VOLUME;
    using Server = WIN98_LOCAL_SERVER;
    static constexpr bool kWindows9x = true;
    static constexpr int32_t kVolumeType = kVolumeTypeWin98;
};

// The NT back end: wide classes, the engine running on Windows NT.
struct NtTwin {
    using Entry = NTFS_DIR_ENTRY;
    using Volume = NTFS_VOLUME;
    using Server = NT_LOCAL_SERVER;
    static constexpr bool kWindows9x = false;
    static constexpr int32_t kVolumeType = kVolumeTypeNtfs;
};

// Drive T: (NTFS, label "TESTVOL") on a temporary folder, both twins' flavours and server
// factories registered, an empty shared volume table before and after each test.
class WinBackEnd : public win32::filetest::TestDrive {
protected:
    void SetUp() override {
        TestDrive::SetUp();
        InstallWindowsFileSystems();
        registerFileSystem(kVolumeTypeNtfs, &TheNtFileSystem());
        registerFileSystem(kVolumeTypeWin98, &TheWin98FileSystem());
        registerServerFactory(kServerTypeNtLocal, &MakeNtLocalServer);
        registerServerFactory(kServerTypeWin98Local, &MakeWin98LocalServer);
        BASE_LOCAL_SERVER().releaseVolumes();
        win32::ClearDeviceControlLog();
    }
    void TearDown() override {
        BASE_LOCAL_SERVER().releaseVolumes();
        win32::SetWindows9xForTesting(false);
        TestDrive::TearDown();
    }

    // Maps `letter` to a new sub-folder of the temporary folder with the settings of `config`
    // (its host folder is replaced).
    void MapExtraDrive(char letter, win32::DriveConfig config, const std::string& folder) {
        const std::filesystem::path host = top_ / folder;
        std::filesystem::create_directories(host);
        config.hostFolder = host.string();
        ASSERT_TRUE(win32::MapDrive(letter, config));
    }
};

// One twin: the platform switch set for it, lookups through its own server.
template <class Twin> class WinTwin : public WinBackEnd {
protected:
    using Entry = typename Twin::Entry;

    void SetUp() override {
        WinBackEnd::SetUp();
        win32::SetWindows9xForTesting(Twin::kWindows9x);
    }

    // The entry of a full 8-bit path through a server of the twin, held by the handle (empty
    // when the server made none); the lookup's result in *result.
    FsHandle Lookup(const char* path, int32_t* result = nullptr) {
        typename Twin::Server server;
        BASE_DIR_ENTRY* entry = nullptr;
        const int32_t rc = server.lookup(path, &entry, 0);
        if (result != nullptr) *result = rc;
        return FsHandle(0, entry);
    }

    // The entry behind a handle, as the twin's class.
    static Entry* Of(const FsHandle& handle) { return dynamic_cast<Entry*>(handle.get()); }

    // The full 8-bit path of the entry of a handle.
    static std::string PathOf(FsHandle& handle) {
        char path[1024] = {};
        EXPECT_EQ(handle.getPath(sizeof path, path), kFsNoError);
        return path;
    }
};

using Twins = ::testing::Types<Win98Twin, NtTwin>;

// Names the twins in test names.
struct TwinNames {
    template <class Twin> static std::string GetName(int) { return Twin::kWindows9x ? "Win98" : "Nt"; }
};

// For the life of the guard, the process's time zone is `zone` (a TZ text); the old one is put
// back afterwards.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneGuard() {
        if (hadOld_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    bool hadOld_ = false;
    std::string old_;
};

} // namespace wintest
