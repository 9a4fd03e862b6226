// Tests of the volume lock and dismount of removable and CD/DVD drives mapped to temporary folders.
#include "dvd/platform/base/system/WinIOCTL.h"

#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/win32/files/DeviceControl.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> g_sleeps;         // pauses asked for, in milliseconds
win32::Handle g_closeOnSleep = nullptr; // a file the third pause closes
void RecordSleep(uint32_t milliseconds) {
    g_sleeps.push_back(milliseconds);
    if (g_sleeps.size() == 3 && g_closeOnSleep != nullptr) {
        win32::CloseHandle(g_closeOnSleep);
        g_closeOnSleep = nullptr;
    }
}

class WinIOCTLTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-ioctl-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        win32::SetStreamStoreFolder((folder_ / "streams").string());
        Map('F', win32::kDriveFixed);
        Map('R', win32::kDriveRemovable);
        Map('D', win32::kDriveCdrom);
        win32::ClearDeviceControlLog();
        g_sleeps.clear();
        WinIOCTL::SetRetrySleep(&RecordSleep);
    }
    void TearDown() override {
        WinIOCTL::SetRetrySleep(nullptr);
        win32::ResetDrives();
        win32::SetStreamStoreFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    void Map(char letter, uint32_t type) {
        win32::DriveConfig config;
        config.hostFolder = (folder_ / std::string(1, letter)).string();
        std::filesystem::create_directories(config.hostFolder);
        config.driveType = type;
        ASSERT_TRUE(win32::MapDrive(letter, config));
    }
    std::filesystem::path folder_;
};

TEST_F(WinIOCTLTest, AFixedDiskIsRefusedOnceAndEveryRequestFails) {
    for (const char letter : {'F', 'Q'}) { // a fixed disk, and a letter with no drive
        debugcapture::Start();
        {
            WinIOCTL control(letter);
            EXPECT_EQ(control.Error(), 0);
            EXPECT_FALSE(control.LockVolume());
            EXPECT_FALSE(control.DismountVolume());
            EXPECT_FALSE(control.UnlockVolume());
            EXPECT_EQ(control.Error(), static_cast<int32_t>(win32::kErrorInvalidHandle));
        } // destroying it closes nothing
        EXPECT_EQ(debugcapture::Take(), "Cannot eject.  Drive type is incorrect.\n");
    }
    EXPECT_TRUE(win32::GetDeviceControlLog().empty());
    EXPECT_TRUE(g_sleeps.empty());
}

TEST_F(WinIOCTLTest, RemovableAndCdDrivesAreOpenedWithTheirAccess) {
    struct Row {
        char letter;
        uint32_t access;
    };
    const Row rows[] = {{'R', win32::kGenericRead | win32::kGenericWrite}, {'D', win32::kGenericRead}};
    for (const Row& row : rows) {
        win32::ClearDeviceControlLog();
        debugcapture::Start();
        {
            WinIOCTL control(row.letter);
            EXPECT_TRUE(control.LockVolume());
            EXPECT_TRUE(control.DismountVolume());
            EXPECT_TRUE(control.UnlockVolume());
            EXPECT_EQ(control.Error(), 0);
        }
        EXPECT_EQ(debugcapture::Take(), "");
        const std::vector<win32::DeviceControlCall> log = win32::GetDeviceControlLog();
        const uint32_t codes[] = {win32::kFsctlLockVolume, win32::kFsctlDismountVolume,
                                  win32::kFsctlUnlockVolume};
        ASSERT_EQ(log.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(log[i].driveLetter, row.letter);
            EXPECT_EQ(log[i].access, row.access);
            EXPECT_EQ(log[i].controlCode, codes[i]);
            EXPECT_TRUE(log[i].succeeded);
        }
    }
    EXPECT_TRUE(g_sleeps.empty());
}

TEST_F(WinIOCTLTest, AVolumeInUseFailsAfterTwentyAttempts) {
    const win32::Handle file =
        win32::CreateFileA("D:\\busy", win32::kGenericWrite, 0, nullptr, win32::kCreateNew, 0, nullptr);
    ASSERT_NE(file, win32::kInvalidHandleValue);
    WinIOCTL control('d');
    EXPECT_FALSE(control.LockVolume());
    EXPECT_EQ(control.Error(), static_cast<int32_t>(win32::kErrorAccessDenied));
    EXPECT_EQ(win32::GetDeviceControlLog().size(), 20u);
    EXPECT_EQ(g_sleeps, std::vector<uint32_t>(20, 500));
    win32::CloseHandle(file);
}

TEST_F(WinIOCTLTest, ALockRetriedUntilTheVolumeIsFree) {
    g_closeOnSleep =
        win32::CreateFileA("R:\\busy", win32::kGenericWrite, 0, nullptr, win32::kCreateNew, 0, nullptr);
    ASSERT_NE(g_closeOnSleep, win32::kInvalidHandleValue);
    WinIOCTL control('R');
    EXPECT_TRUE(control.LockVolume());
    EXPECT_EQ(g_sleeps.size(), 3u);
    const std::vector<win32::DeviceControlCall> log = win32::GetDeviceControlLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log.back().succeeded);
    // The error of the failed attempts stays; callers look at it only after a failure.
    EXPECT_EQ(control.Error(), static_cast<int32_t>(win32::kErrorAccessDenied));
}

TEST_F(WinIOCTLTest, ClosingTheDeviceGivesTheLockUp) {
    {
        WinIOCTL control('R');
        ASSERT_TRUE(control.LockVolume());
    }
    WinIOCTL again('R');
    EXPECT_TRUE(again.LockVolume());
    EXPECT_TRUE(g_sleeps.empty());
}

} // namespace
