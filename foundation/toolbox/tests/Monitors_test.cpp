// Tests of the multi-monitor queries with and without the system's entries (each of the seven
// hidden in turn), the string-constant table and the Windows version codes.
#include "foundation/toolbox/Monitors.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the EMUL_ monitor queries in two modes: with the seven system entries found, and with one
// of them failing its lookup so that the fallback answers. The fixture sets up two monitors, and
// Hide changes the lookup failures and then makes the entries be looked up again, so a test calls
// Hide before its queries. Enumeration results travel through RecordMonitor into a shared vector.
// The remaining tests use no fixture: they take the string-constant table through birth, change
// and death in a fixed order, and set one Windows version after another before asking for its
// code.
constexpr const char* kMonitorEntries[] = {"GetSystemMetrics",   "MonitorFromWindow",   "MonitorFromRect",
                                           "MonitorFromPoint",   "EnumDisplayMonitors", "GetMonitorInfoA",
                                           "EnumDisplayDevicesA"};

// Holds what one call back received. The rectangle is copied, so a record does not depend on the
// storage behind the pointer once the call back has returned.
struct Callback {
    win32::HMonitor monitor;
    win32::Rect rect;
    win32::LParam data;
};
std::vector<Callback> g_callbacks;

int32_t RecordMonitor(win32::HMonitor monitor, gdi::HDC, win32::Rect* rect, win32::LParam data) {
    g_callbacks.push_back({monitor, *rect, data});
    // Any nonzero value lets a Win32 enumeration go on. Because it is 7, the result 1 expected
    // from the fallback below cannot be this value passed through.
    return 7;
}

class MonitorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two monitors: the system's answers differ from the fallbacks'.
        win32::SetMonitorsForTesting(
            {{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{1280, 0, 2560, 1024}, {1280, 0, 2560, 1024}}});
        // The vector is a global and outlives each fixture object, so records of an earlier test
        // would still be in it.
        g_callbacks.clear();
    }
    void TearDown() override {
        // Lookup failures also live outside the fixture object; an entry left hidden would push
        // later tests onto the fallback.
        Hide(nullptr);
        win32::SetMonitorsForTesting({});
    }
    // Hides one entry (null: none) and makes the emulation look the entries up again.
    void Hide(const char* entry) {
        // Clearing every failure first keeps at most one entry hidden, so a test can go from one
        // hidden entry to the next without a step between.
        for (const char* name : kMonitorEntries) win32::SetProcLookupFailureForTesting(name, false);
        if (entry != nullptr) win32::SetProcLookupFailureForTesting(entry, true);
        // This comes after the flags are set: the new lookup must see them, and entries found
        // earlier would otherwise stay in use.
        elvast::toolbox::ResetMonitorEntriesForTesting();
    }
};

TEST_F(MonitorsTest, TheSystemAnswersWhileAllSevenEntriesExist) {
    Hide(nullptr);
    EXPECT_EQ(EMUL_GetSystemMetrics(win32::kSmCMonitors), 2);
    // The two monitors lie side by side, 1280 + 1280 = 2560; the fallback would report 1280.
    EXPECT_EQ(EMUL_GetSystemMetrics(win32::kSmCxVirtualScreen), 2560);
    // x = 1500 lies in the second monitor's 1280 to 2560. The handle also differs from the
    // fallback's 0x12340042, which shows who answered.
    EXPECT_EQ(EMUL_MonitorFromPoint(win32::Point{1500, 10}, 0), 0x10002u);
    Rect gray;
    EMUL_GetGrayRect(&gray);
    EXPECT_EQ(gray.right, 2560);
    win32::MonitorInfoExA info;
    // The caller states the structure's size before the call: 40 bytes of plain monitor
    // information plus 32 for the device name.
    info.cbSize = 72;
    EXPECT_EQ(EMUL_GetMonitorInfo(0x10002, &info), 1);
    EXPECT_EQ(info.rcMonitor.left, 1280);
    EXPECT_STREQ(info.szDevice, "\\\\.\\DISPLAY2");
}

TEST_F(MonitorsTest, EveryFallbackWithAnyEntryHidden) {
    // One missing entry switches all these queries over. With just EnumDisplayDevicesA hidden, the
    // monitor count is still 1, although GetSystemMetrics itself can be found.
    for (const char* hidden : kMonitorEntries) {
        SCOPED_TRACE(hidden);
        Hide(hidden);
        EXPECT_EQ(EMUL_GetSystemMetrics(win32::kSmCMonitors), 1);
        EXPECT_EQ(EMUL_GetSystemMetrics(win32::kSmSameDisplayFormat), 1);
        EXPECT_EQ(EMUL_GetSystemMetrics(win32::kSmXVirtualScreen), 0);
        EXPECT_EQ(EMUL_GetSystemMetrics(win32::kSmCxVirtualScreen), 1280);
        EXPECT_EQ(EMUL_GetSystemMetrics(win32::kSmCyVirtualScreen), 1024);
        EXPECT_EQ(EMUL_GetSystemMetrics(win32::kSmCxScreen), 1280);
        Rect gray;
        EMUL_GetGrayRect(&gray);
        EXPECT_EQ(gray.top, 0);
        EXPECT_EQ(gray.left, 0);
        EXPECT_EQ(gray.bottom, 1024);
        EXPECT_EQ(gray.right, 1280);

        // Right and bottom edges are exclusive: 1279,1023 is inside, while x = 1280 or y = 1024 is
        // outside. A point outside gives 0 with flags 0 and the single monitor with either default
        // flag. The second monitor set up by the fixture does not count here, so 1280,5 finds
        // nothing.
        const struct {
            int32_t x, y;
            uint32_t flags;
            win32::HMonitor result;
        } points[] = {{-1, 0, 0, 0},
                      {-1, 0, win32::kMonitorDefaultToNearest, 0x12340042},
                      {-1, 0, win32::kMonitorDefaultToPrimary, 0x12340042},
                      {0, 0, 0, 0x12340042},
                      {1279, 1023, 0, 0x12340042},
                      {1280, 5, 0, 0},
                      {5, 1024, 0, 0}};
        for (const auto& p : points)
            EXPECT_EQ(EMUL_MonitorFromPoint(win32::Point{p.x, p.y}, p.flags), p.result) << p.x << "," << p.y;

        // Touching is not overlapping: a rectangle that ends at x = 0 or starts at x = 1280 misses
        // the monitor, while the one from 1279,1023 shares a single pixel and hits.
        const struct {
            win32::Rect rect;
            uint32_t flags;
            win32::HMonitor result;
        } rects[] = {{{-10, -10, 0, 5}, 0, 0},
                     {{-10, -10, 5, 0}, 0, 0},
                     {{1280, 0, 1300, 5}, 0, 0},
                     {{1279, 1023, 1300, 1100}, 0, 0x12340042},
                     {{5, 1024, 9, 1100}, 0, 0},
                     {{5, 1024, 9, 1100}, win32::kMonitorDefaultToNearest, 0x12340042},
                     {{-5, -5, 10, 10}, 0, 0x12340042}};
        for (const auto& r : rects)
            EXPECT_EQ(EMUL_MonitorFromRect(&r.rect, r.flags), r.result) << r.rect.left;

        win32::MonitorInfoExA info;
        info.cbSize = 72;
        EXPECT_EQ(EMUL_GetMonitorInfo(0x12340042, &info), 1);
        EXPECT_EQ(info.cbSize, 72u);
        EXPECT_EQ(info.rcMonitor.right, 1280);
        // The work area comes from the first monitor of SetUp, 40 rows shorter than its 1024.
        EXPECT_EQ(info.rcWork.bottom, 984);
        EXPECT_EQ(info.dwFlags, 1u);
        EXPECT_STREQ(info.szDevice, "DISPLAY");
        win32::MonitorInfoExA small;
        // A size between 40 and 72 has no room for the whole device name. The call still succeeds,
        // but it treats the structure as the short one: cbSize becomes 40 and szDevice is not
        // written.
        small.cbSize = 60;
        std::strcpy(small.szDevice, "untouched");
        EXPECT_EQ(EMUL_GetMonitorInfo(0x12340042, &small), 1);
        EXPECT_EQ(small.cbSize, 40u);
        EXPECT_STREQ(small.szDevice, "untouched");
        // The fallback knows a single handle and refuses others with 0.
        EXPECT_EQ(EMUL_GetMonitorInfo(0x10001, &info), 0);

        // The enclosing loop runs once per hidden entry, and the count of two checked below is for
        // one round.
        g_callbacks.clear();
        // Without a call back the enumeration fails with 0.
        EXPECT_EQ(EMUL_EnumDisplayMonitors(nullptr, nullptr, nullptr, 0), 0);
        // The call back gets the clip cut to the monitor: 100 to 2000 becomes 100 to 1280.
        const win32::Rect clip{100, 200, 2000, 300};
        EXPECT_EQ(EMUL_EnumDisplayMonitors(nullptr, &clip, RecordMonitor, 99), 1);
        const win32::Rect outside{2000, 0, 2100, 10};
        EXPECT_EQ(EMUL_EnumDisplayMonitors(nullptr, &outside, RecordMonitor, 98), 1); // no call back
        // With a dc the rectangle is limited to the dc's own area as well, so the 1 x 1 bitmap
        // gives right = 1 and bottom = 1.
        const gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);                         // 1 x 1 stock bitmap
        EXPECT_EQ(EMUL_EnumDisplayMonitors(dc, nullptr, RecordMonitor, 97), 1);
        gdi::DeleteDC(dc);
        // Three enumerations had a call back and the one outside the monitor made no call. The
        // assertion stops the test before the indexing below could run past the end.
        ASSERT_EQ(g_callbacks.size(), 2u);
        EXPECT_EQ(g_callbacks[0].monitor, 0x12340042u);
        EXPECT_EQ(g_callbacks[0].rect.left, 100);
        EXPECT_EQ(g_callbacks[0].rect.right, 1280);
        EXPECT_EQ(g_callbacks[0].data, 99);
        EXPECT_EQ(g_callbacks[1].rect.right, 1);
        EXPECT_EQ(g_callbacks[1].rect.bottom, 1);
    }
}

TEST_F(MonitorsTest, WindowsGoByTheirRectangleInTheFallback) {
    Hide("EnumDisplayDevicesA");
    win32::WndClassA windowClass;
    windowClass.windowProc = win32::DefWindowProcA;
    windowClass.className = "MonitorsTestWindow";
    win32::RegisterClassA(&windowClass);
    // Covers x from 100 to 150, inside the monitor; the second window starts at 1500, right of its
    // edge at 1280.
    const win32::Hwnd on =
        win32::CreateWindowExA(0, "MonitorsTestWindow", nullptr, 0, 100, 100, 50, 50, 0, 0, nullptr, nullptr);
    const win32::Hwnd off = win32::CreateWindowExA(0, "MonitorsTestWindow", nullptr, 0, 1500, 100, 50, 50, 0,
                                                   0, nullptr, nullptr);
    EXPECT_EQ(EMUL_MonitorFromWindow(on, 0), 0x12340042u);
    EXPECT_EQ(EMUL_MonitorFromWindow(off, 0), 0u);
    EXPECT_EQ(EMUL_MonitorFromWindow(off, win32::kMonitorDefaultToPrimary), 0x12340042u);
    // A handle that belongs to neither window gives 0 here.
    EXPECT_EQ(EMUL_MonitorFromWindow(0x7FFFFFF0u, 0), 0u);
    // Both windows go before their class, since Win32 does not unregister a class that still has
    // windows.
    win32::DestroyWindow(on);
    win32::DestroyWindow(off);
    win32::UnregisterClassA("MonitorsTestWindow", nullptr);
}

// The order of the steps matters: death is refused before the first birth, and a second birth is
// refused for good, so these calls cannot be repeated within one process.
TEST(StringConstantsTest, PointersAreStoredAndBirthsCountedOnce) {
    EXPECT_STREQ(elvast::toolbox::StringConstant(1), "All Files");
    // Positions 24 and -1 lie outside the table: reading them gives an empty string, not null, and
    // setting them below gives -50.
    EXPECT_STREQ(elvast::toolbox::StringConstant(24), "");
    EXPECT_STREQ(elvast::toolbox::StringConstant(-1), "");
    EXPECT_EQ(elvast::toolbox::StringConstantNumber(6), 0);
    EXPECT_EQ(elvast::toolbox::StringConstantNumber(1), 0); // no "="
    EXPECT_EQ(EMUL_StringDeath(), -50);                     // before any birth
    EXPECT_EQ(EMUL_SetStringConstant(24, "x"), -50);
    EXPECT_EQ(EMUL_SetStringConstant(-1, "x"), -50);
    EXPECT_EQ(EMUL_StringBirth(), 0);
    char text[] = "A=0x10";
    EXPECT_EQ(EMUL_SetStringConstant(6, text), 0);
    EXPECT_EQ(elvast::toolbox::StringConstant(6), text); // the pointer, not a copy
    EXPECT_EQ(elvast::toolbox::StringConstantNumber(6), 16);
    // Turns "A=0x10" into "A=0x7" in place. The new number shows that the text is parsed at each
    // call and not when it is set.
    text[4] = '7';
    text[5] = '\0';
    EXPECT_EQ(elvast::toolbox::StringConstantNumber(6), 7); // "A=0x7": the caller's text as it is now
    // The number starts after the last "=", and its leading 0 makes it octal: 010 is 8. Reading
    // from the first "=" would meet "a" and give no number.
    const char octal[] = "X=a=010";
    EMUL_SetStringConstant(7, octal);
    EXPECT_EQ(elvast::toolbox::StringConstantNumber(7), 8);
    // Death brings the default texts back. Until then entry 6 points into the local array, which
    // ends with this test.
    EXPECT_EQ(EMUL_StringDeath(), 0);
    EXPECT_STREQ(elvast::toolbox::StringConstant(6), "VERTICAL_FONT_HEIGHT_ADJUSTMENT=0");
    EXPECT_EQ(EMUL_StringBirth(), -50); // the saved copy is never cleared
    EXPECT_EQ(EMUL_StringDeath(), 0);
}

TEST(StringConstantsTest, WinStringsFallBackToTheDefaultText) {
    // Room for seven characters and the terminator, so "Default text" is cut to "Default".
    char buffer[8];
    EXPECT_EQ(EMUL_LoadWinString(4242, buffer, sizeof buffer, "Default text"), 0);
    EXPECT_STREQ(buffer, "Default");
}

TEST(OSVersionTest, CodesAndAtLeastOverEveryVersion) {
    const struct {
        uint32_t platform, major, minor;
        int16_t code;
        // Position n answers "at least code n". The answers are not a simple ordering: 5.2 has no
        // code and says yes to 4 and 5 alone, while 6.0, also without a code, says yes to all
        // seven.
        const char* atLeast; // codes 0..6
    } rows[] = {
        {win32::kVerPlatformWin32Windows, 4, 0, 0, "1000000"},
        {win32::kVerPlatformWin32Windows, 4, 10, 1, "1100000"},
        {win32::kVerPlatformWin32Windows, 4, 90, 2, "1110000"},
        {win32::kVerPlatformWin32NT, 3, 51, 3, "0001000"},
        {win32::kVerPlatformWin32NT, 4, 0, 4, "0000100"},
        {win32::kVerPlatformWin32NT, 5, 0, 5, "0000110"},
        {win32::kVerPlatformWin32NT, 5, 1, 6, "1111111"},
        {win32::kVerPlatformWin32NT, 5, 2, -1, "0000110"},
        {win32::kVerPlatformWin32NT, 6, 0, -1, "1111111"},
        {win32::kVerPlatformWin32s, 3, 1, -1, "0000000"},
    };
    for (const auto& row : rows) {
        win32::OsVersionInfo info;
        info.platformId = row.platform;
        info.majorVersion = row.major;
        info.minorVersion = row.minor;
        win32::SetVersionForTesting(&info);
        EXPECT_EQ(EMUL_GetOSVersion(), row.code) << row.major << "." << row.minor;
        std::string atLeast;
        for (int16_t code = 0; code <= 6; ++code) atLeast += EMUL_IsAtLeastOSVersion(code) ? '1' : '0';
        EXPECT_EQ(atLeast, row.atLeast) << row.major << "." << row.minor;
        // Codes outside 0 to 6 get 0 even in the rows that answer yes to everything else.
        EXPECT_EQ(EMUL_IsAtLeastOSVersion(7), 0);
        EXPECT_EQ(EMUL_IsAtLeastOSVersion(-1), 0);
    }
    win32::SetVersionForTesting(nullptr, true);
    EXPECT_EQ(EMUL_GetOSVersion(), -1);
    EXPECT_EQ(EMUL_IsAtLeastOSVersion(0), 0);
    win32::SetVersionForTesting(nullptr);
    EXPECT_EQ(EMUL_GetOSVersion(), 6); // the stand-in's own: 5.1
}

} // namespace
