// Tests of the screen stand-in: metrics and work area of the monitor list, the monitor queries, and
// the multi-monitor entries of the in-process module "USER32".
#include "outside/win32-ui/Monitors.h"

#include "outside/win32/Modules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the metrics, lookups and enumeration over a monitor list that the tests can replace,
// first with the default screen and then with two monitors side by side. CountMonitor is the
// enumeration callback: it gets a vector through the data argument, adds the monitor and its
// rectangle, and returns 1 to go on. The list and the forced lookup failure are kept outside the
// tests, so each test undoes what it set.
int32_t CountMonitor(win32::HMonitor monitor, gdi::HDC, win32::Rect* rect, win32::LParam data) {
    auto* seen = reinterpret_cast<std::vector<std::pair<win32::HMonitor, win32::Rect>>*>(data);
    seen->push_back({monitor, *rect});
    return 1;
}

TEST(MonitorsStandInTest, DefaultScreenAndUser32Entries) {
    EXPECT_EQ(win32::GetSystemMetrics(win32::kSmCxScreen), 1920);
    EXPECT_EQ(win32::GetSystemMetrics(win32::kSmCyScreen), 1080);
    EXPECT_EQ(win32::GetSystemMetrics(win32::kSmCMonitors), 1);
    win32::Rect work;
    ASSERT_TRUE(win32::SystemParametersInfoA(win32::kSpiGetWorkArea, 0, &work, 0));
    EXPECT_EQ(work.bottom, 1040);
    win32::HMODULE user32 = win32::LoadLibraryA("user32.dll");
    ASSERT_NE(user32, nullptr);
    // A caller that looks the function up at run time gets the very function that is linked here.
    EXPECT_EQ(win32::GetProcAddress(user32, "MonitorFromPoint"),
              reinterpret_cast<void*>(&win32::MonitorFromPoint));
    win32::SetProcLookupFailureForTesting("MonitorFromPoint", true);
    EXPECT_EQ(win32::GetProcAddress(user32, "MonitorFromPoint"), nullptr);
    win32::SetProcLookupFailureForTesting("MonitorFromPoint", false);
    win32::FreeLibrary(user32);
}

TEST(MonitorsStandInTest, TwoMonitorsSideBySide) {
    // Each entry is the full rectangle, then the work area; only the first monitor gives up 40
    // rows.
    win32::SetMonitorsForTesting(
        {{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{1280, 0, 2560, 1024}, {1280, 0, 2560, 1024}}});
    EXPECT_EQ(win32::GetSystemMetrics(win32::kSmCxVirtualScreen), 2560);
    EXPECT_EQ(win32::GetSystemMetrics(win32::kSmCMonitors), 2);
    // Handles count up from 0x10001 in list order. A point on no monitor gives 0 unless a flag
    // names a fallback.
    EXPECT_EQ(win32::MonitorFromPoint(win32::Point{1300, 5}, 0), 0x10002u);
    EXPECT_EQ(win32::MonitorFromPoint(win32::Point{5000, 5}, 0), 0u);
    EXPECT_EQ(win32::MonitorFromPoint(win32::Point{5000, 5}, win32::kMonitorDefaultToNearest), 0x10002u);
    EXPECT_EQ(win32::MonitorFromPoint(win32::Point{5000, 5}, win32::kMonitorDefaultToPrimary), 0x10001u);
    // Columns 1200 to 1279 put 80 on the first monitor, 1280 to 1399 put 120 on the second.
    const win32::Rect straddling{1200, 0, 1400, 10}; // more on the second
    EXPECT_EQ(win32::MonitorFromRect(&straddling, 0), 0x10002u);
    win32::MonitorInfoExA info;
    // The size tells which structure the caller has: 40 bytes is the form without the device name
    // (4 + 16 + 16 + 4), and 60 is refused.
    info.cbSize = 40;
    ASSERT_TRUE(win32::GetMonitorInfoA(0x10001, &info));
    EXPECT_EQ(info.dwFlags, win32::kMonitorInfoFPrimary);
    EXPECT_EQ(info.rcWork.bottom, 984);
    info.cbSize = 60;
    EXPECT_FALSE(win32::GetMonitorInfoA(0x10001, &info));
    std::vector<std::pair<win32::HMonitor, win32::Rect>> seen;
    const win32::Rect clip{1000, 0, 1500, 10};
    EXPECT_TRUE(
        win32::EnumDisplayMonitors(nullptr, &clip, CountMonitor, reinterpret_cast<win32::LParam>(&seen)));
    ASSERT_EQ(seen.size(), 2u);
    // The edges checked are the shared border, which is the same whether or not the rectangles are
    // cut to the clip.
    EXPECT_EQ(seen[0].second.right, 1280);
    EXPECT_EQ(seen[1].second.left, 1280);
    win32::DisplayDeviceA device;
    // The index counts from 0 and the device names from 1.
    EXPECT_TRUE(win32::EnumDisplayDevicesA(nullptr, 1, &device, 0));
    EXPECT_STREQ(device.deviceName, "\\\\.\\DISPLAY2");
    EXPECT_FALSE(win32::EnumDisplayDevicesA(nullptr, 2, &device, 0));
    win32::SetMonitorsForTesting({});
}

} // namespace
