// The player instance tests' fixtures: a host library with the playmod suites, a test window and
// monitor, a scratch registry, and an instance set up through the host's own record.
#pragma once

#include "media/player/Displays.h"
#include "media/player/DvDeviceManager.h"
#include "media/player/HostSupport.h"
#include "media/player/PlayerInstance.h"
#include "media/player/tests/PlayerTesting.h"
#include "media/support/HostServices.h"
#include "outside/com/Com.h"
#include "outside/direct3d/Direct3D9.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Marquel.h"
#include "outside/host/PlaymodHost.h"
#include "outside/host/VrpixSuite.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace playertest {

using delvar::Delvar;

// Builds a simulated host around each player test and takes it down again, in layers.
// InstanceDisplayTest resets the process-wide host, Direct3D and monitor state and makes a window;
// InstanceSetUpTest adds COM and the parameter record that creation calls read. That record leads
// to HostProperties::Query, so a test steers the player by what it stores in HostProperties. A
// derived fixture calls its base's SetUp first and its base's TearDown last.
class InstanceDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearHostLibraryRecords();
        ASSERT_TRUE(host::EnterHostLibrary());
        media::hostlib::ForgetForTesting();
        host::SetHostAssertAnswer(1);
        host::ResetPlaymodHost();
        host::ResetVrpixSuiteForTesting();
        delvar::SetSuiteAcquirer(host::VrpixSuiteAcquirer());
        d3d9::ResetForTesting();
        win32::SetMonitorsForTesting({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}});
        win32::WndClassA windowClass;
        windowClass.windowProc = &win32::DefWindowProcA;
        windowClass.className = "InstanceTestWindow";
        win32::RegisterClassA(&windowClass);
        window_ = win32::CreateWindowExA(0, "InstanceTestWindow", nullptr, 0, 0, 0, 640, 480, 0, 0, nullptr,
                                         nullptr);
        delvar::ResetSwitchesForTesting();
    }
    void TearDown() override {
        win32::DestroyWindow(window_);
        delvar::ResetSwitchesForTesting();
        win32::SetMonitorsForTesting({});
        d3d9::ResetForTesting();
        delvar::SetSuiteAcquirer(nullptr);
        host::ResetVrpixSuiteForTesting();
        host::LeaveHostLibrary();
        media::hostlib::ForgetForTesting();
    }
    // Fills in by hand what a creation record would bring. A failed ASSERT_EQ returns from Prepare
    // alone: no displays are made, and the calling test runs on.
    void Prepare(Delvar& instance) {
        instance.Playback().render = host::PlaymodRenderSuiteTable();
        instance.Playback().instanceId = 6;
        ASSERT_EQ(instance.SetUpTimeline(720, 480, 48000), 0);
        instance.MakeDisplays();
    }
    static std::string FailureText() {
        win32::HKey key = nullptr;
        if (win32::RegOpenKeyExA(win32::kHKeyCurrentUser, delvar::kPlayerSettingsKey, 0, win32::kKeyRead,
                                 &key) != 0)
            return "";
        // Zeroed because the query's answer is not checked: a missing value then reads as empty
        // text, as a missing key does.
        char text[512] = {};
        uint32_t size = sizeof text;
        uint32_t type = 0;
        win32::RegQueryValueExA(key, delvar::kFailureMessageValue, nullptr, &type,
                                reinterpret_cast<uint8_t*>(text), &size);
        win32::RegCloseKey(key);
        return text;
    }

    playertest::ScratchRegistry registry_;
    win32::Hwnd window_ = 0;
};

// The settings callback is a plain function pointer with no object behind it, hence the static
// members. Their values outlive a test, so whoever changes them puts them back.
struct HostProperties {
    static inline int32_t width = 720, height = 480, audio = 48000;
    // Other properties the tests set, and every property asked, in order.
    static inline std::map<int32_t, intptr_t> others;
    static inline std::vector<int32_t> asked;
    // Numbers 1, 2 and 10 take precedence, so an entry for them in others has no effect. A number
    // set nowhere gives 0, and the call still succeeds.
    static int32_t Query(int32_t number, intptr_t* value) {
        asked.push_back(number);
        const auto other = others.find(number);
        *value = number == 1             ? width
                 : number == 2           ? height
                 : number == 10          ? audio
                 : other != others.end() ? other->second
                                         : 0;
        return 0;
    }
};

class InstanceSetUpTest : public InstanceDisplayTest {
protected:
    void SetUp() override {
        InstanceDisplayTest::SetUp();
        ASSERT_EQ(com::CoInitialize(nullptr), com::kSOk);
        host::RefusePlaymodSuite("");
        utilities_.settingsQuery = &HostProperties::Query;
        utilities_.suiteAcquirer = host::PlaymodSuiteAcquirer();
    }
    // The manager is released while COM is still initialized and before the base leaves the host
    // library, through whose class data it is found.
    void TearDown() override {
        host::RefusePlaymodSuite("");
        if (auto* manager = reinterpret_cast<delvar::DvDeviceManager*>(
                media::hostlib::GetClassData(delvar::kManagerClassDataKey)))
            manager->Release();
        com::CoUninitialize();
        InstanceDisplayTest::TearDown();
    }

    // suites_ points at utilities_ and parms_ at suites_, so a change a test makes to utilities_
    // after SetUp is seen by the next call given parms_.
    host::HostUtilityFuncs utilities_{};
    host::HostSuitesTable suites_{nullptr, nullptr, nullptr, nullptr, &utilities_, nullptr};
    host::HostStandardParams parms_{1, nullptr, &suites_};
};

} // namespace playertest
