// Tests of the window stand-in: class registration, creation and destruction messages, window data,
// sent and posted messages, painting and visibility.
#include "outside/win32-ui/ClassLocks.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/gdi/GdiFonts.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Process.h"

namespace {

// Every message the recording procedure saw: (window, message, wParam, lParam).
struct Seen {
    win32::Hwnd window;
    uint32_t message;
    win32::WParam wParam;
    win32::LParam lParam;
};
// Shared by all tests and appended to by RecordingProc in order of arrival, across windows. Tests
// clear it midway so that the entries left belong to the step under test.
std::vector<Seen> g_seen;
// The last argument of the latest CreateWindowExA, as seen in WM_NCCREATE. SetUp does not reset
// it, so it means something only after a creation in the same test.
void* g_createParam = nullptr;
// What RecordingProc returns for WM_NCCREATE: nonzero lets the creation go on, zero refuses it.
// SetUp puts back 1, because one test leaves it at 0.
win32::LResult g_ncCreateAnswer = 1;
win32::WindowPos g_placed;     // what the last WM_WINDOWPOSCHANGED carried
win32::Hwnd g_focusAtKill = 0; // GetFocus() inside the last WM_KILLFOCUS

// Records first and handles afterwards, so a message sent from inside the default handling lands
// in g_seen after the one that caused it. Apart from WM_NCCREATE, whose answer the test chooses,
// everything goes on to DefWindowProcA.
win32::LResult RecordingProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                             win32::LParam lParam) {
    g_seen.push_back({window, message, wParam, lParam});
    if (message == win32::kWmKillFocus) g_focusAtKill = win32::GetFocus();
    // Copied by value because lParam points at the sender's structure, while the test reads the
    // fields after the call has returned.
    if (message == win32::kWmWindowPosChanged) g_placed = *reinterpret_cast<const win32::WindowPos*>(lParam);
    if (message == win32::kWmNcCreate) {
        g_createParam = reinterpret_cast<win32::CreateStructA*>(lParam)->createParams;
        return g_ncCreateAnswer;
    }
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// Filters g_seen by handle and keeps the order. It only compares handles, so it works for windows
// already destroyed and gives an empty list for one that received nothing.
std::vector<uint32_t> MessagesOf(win32::Hwnd window) {
    std::vector<uint32_t> messages;
    for (const Seen& seen : g_seen)
        if (seen.window == window) messages.push_back(seen.message);
    return messages;
}

// Gives each test a freshly registered class whose procedure is RecordingProc, and clears away the
// test's windows, the class and the queued messages afterwards.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        g_ncCreateAnswer = 1;
        win32::WndClassA windowClass;
        windowClass.windowProc = RecordingProc;
        windowClass.className = "RecordingWindow";
        windowClass.background = win32::GetStockObject(win32::kBlackBrush);
        // Registering a name twice fails, so this also depends on the previous test's TearDown
        // having unregistered the class. A fatal failure here keeps the test body from running.
        ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
    }
    void TearDown() override {
        // Some handles are dead by now: the test destroyed them, they went with their parent, or
        // the creation failed and stored 0. IsWindow skips those.
        for (const win32::Hwnd window : made_)
            if (win32::IsWindow(window)) win32::DestroyWindow(window);
        // Comes after the windows, since Win32 does not unregister a class that still has windows.
        win32::UnregisterClassA("RecordingWindow", nullptr);
        win32::Msg drained;
        // Empties the queue so that posted messages don't reach the next test. A WM_PAINT ends the
        // loop because peeking doesn't take it away: it comes back until its window is validated,
        // and the loop would not end.
        while (win32::PeekMessageA(&drained, 0, 0, 0, win32::kPmRemove) &&
               drained.message != win32::kWmPaint) {
        }
    }
    // The class name is in lower case on purpose, so each creation also looks the class up
    // regardless of letter case. The place (10, 20) and size 64 x 48 are what later tests compute
    // their expected values from.
    win32::Hwnd Make(win32::Hwnd parent, uint32_t style, void* param = nullptr) {
        const win32::Hwnd window = win32::CreateWindowExA(win32::kWsExLeft, "recordingwindow", nullptr, style,
                                                          10, 20, 64, 48, parent, 0, nullptr, param);
        // Stored even when the creation failed and the handle is 0; TearDown passes over it.
        made_.push_back(window);
        return window;
    }
    std::vector<win32::Hwnd> made_;
};

TEST_F(WindowsTest, AClassRegistersOnceByNameInAnyLetterCase) {
    win32::WndClassA again;
    again.windowProc = RecordingProc;
    again.className = "RECORDINGWINDOW";
    // The refused registration must leave the first one as it was. This second class sets no
    // background, so finding the black brush below shows that SetUp's registration still stands.
    EXPECT_EQ(win32::RegisterClassA(&again), 0);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorClassAlreadyExists);
    win32::WndClassA found;
    ASSERT_TRUE(win32::GetClassInfoA(nullptr, "recordingWindow", &found));
    EXPECT_EQ(found.windowProc, &RecordingProc);
    EXPECT_EQ(found.background, win32::GetStockObject(win32::kBlackBrush));
    // Without this, the comparison above would also pass if both sides were 0.
    EXPECT_NE(found.background, 0u);
    EXPECT_EQ(win32::LoadIconA(nullptr, "AppIcon"), 0u); // no icon resources here
    EXPECT_EQ(win32::CreateWindowExA(0, "NoSuchClass", nullptr, 0, 0, 0, 1, 1, 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorCannotFindWndClass);
}

TEST_F(WindowsTest, CreationSendsTheParameterAndDestructionTakesChildrenFirst) {
    // Only the address matters: it must come back unchanged through the creation structure.
    int object = 0;
    const win32::Hwnd parent = Make(0, win32::kWsVisible, &object);
    ASSERT_NE(parent, 0u);
    EXPECT_EQ(g_createParam, &object);
    const win32::Hwnd child = Make(parent, win32::kWsChild | win32::kWsVisible);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(win32::GetParent(child), parent);
    // The whole list is compared, so a further message during creation would fail here even though
    // the window is visible.
    EXPECT_EQ(MessagesOf(child), (std::vector<uint32_t>{win32::kWmNcCreate, win32::kWmCreate}));
    // Leaves only the destruction's messages for the counts below.
    g_seen.clear();
    EXPECT_TRUE(win32::DestroyWindow(parent));
    // Two messages for each of the two windows. As the first two belong to the child, it has
    // received both of its own before the parent hears anything.
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[0].window, child);
    EXPECT_EQ(g_seen[1].window, child);
    EXPECT_EQ(MessagesOf(parent), (std::vector<uint32_t>{win32::kWmDestroy, win32::kWmNcDestroy}));
    EXPECT_FALSE(win32::IsWindow(child));
    // The handle died with the first call, so a second destruction reports failure.
    EXPECT_FALSE(win32::DestroyWindow(parent));
}

// The per-user lock file that shows other processes a top-level window of the class (named by the
// class's bytes in hexadecimal) is there while one window of the class is, and goes with the last.
TEST_F(WindowsTest, TheClassLockFileGoesWithTheLastTopLevelWindowOfItsClass) {
    const std::string folder = win32::PrivateTempHostFolder();
    // With an empty folder the lock's path would begin at the root of the file system, so the test
    // stops here.
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path lock = folder + "/window-class-7265636f7264696e6777696e646f77.lock";
    // Both are top-level (no parent) and hidden (style 0), so the lock and the search below are
    // shown not to depend on visibility.
    const win32::Hwnd first = Make(0, 0), second = Make(0, 0);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_TRUE(std::filesystem::exists(lock));
    EXPECT_TRUE(win32::DestroyWindow(first));
    EXPECT_TRUE(std::filesystem::exists(lock)) << "one window of the class is left";
    // The destroyed window must no longer be found, which leaves the second as the only match.
    EXPECT_EQ(win32::FindWindowA("RecordingWindow", nullptr), second);
    EXPECT_TRUE(win32::DestroyWindow(second));
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_EQ(win32::FindWindowA("RecordingWindow", nullptr), 0u);
    const win32::Hwnd again = Make(0, 0);
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(std::filesystem::exists(lock)) << "the next window takes a new file";
    EXPECT_TRUE(win32::DestroyWindow(again));
    EXPECT_FALSE(std::filesystem::exists(lock));
}

// A process that ends with a top-level window it never destroyed lets its class lock go with it; a
// forked child (the death test's) takes and lets go its own.
TEST_F(WindowsTest, TheClassLockFileOfAWindowNeverDestroyedGoesWithTheProcess) {
    const std::string folder = win32::PrivateTempHostFolder();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path lock = folder + "/window-class-656e646f6670726f6365737377696e646f77.lock";
    // The statement runs in a child process, where a failed expectation would not reach this test.
    // The exit code carries the result instead: 0 when the window was made and its lock file was
    // there, 1 otherwise.
    EXPECT_EXIT(
        {
            win32::WndClassA windowClass;
            windowClass.windowProc = &win32::DefWindowProcA;
            windowClass.className = "EndOfProcessWindow";
            win32::RegisterClassA(&windowClass);
            const win32::Hwnd window = win32::CreateWindowExA(0, "EndOfProcessWindow", nullptr, 0, 0, 0, 8, 8,
                                                              0, 0, nullptr, nullptr);
            std::exit(window != 0 && std::filesystem::exists(lock) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The macro has waited for the child to end, so this look cannot come too early.
    EXPECT_FALSE(std::filesystem::exists(lock));
}

// Processes that ask for a class's window over and over (as a program waiting for another's window
// does) never get in the way of a process taking the class: each of a run of short-lived processes
// finds no window of the class, makes one, and is then found by this one, while three others ask all
// the time. A question that took the lock for a moment made such a process see its class held or hold
// nothing.
TEST(ClassLocksAcrossProcesses, AskingForAWindowNeverGetsInTheWayOfAProcessTakingItsClass) {
    // This process makes no window of this class, so whatever FindWindowA finds here belongs to
    // another process.
    constexpr const char* kClass = "ProbedClassWindow";
    // A process that ended early has closed its pipe: the write to it fails instead of ending this one.
    // The askers and the signal's handling go back with the test, however it ends.
    struct Askers {
        std::vector<pid_t> pids;
        // Holds the former handling of SIGPIPE and is meaningful only once `ignoring` is true. The
        // word `struct` is needed because a function has the same name.
        struct sigaction before {};
        // Set only after the signal's handling was really changed, so the destructor doesn't
        // install the zeroed structure above.
        bool ignoring = false;
        // Runs on the early return of a failed ASSERT too. The askers loop forever, so they have
        // to be killed, and waitpid then collects them so that no zombies stay behind.
        ~Askers() {
            for (const pid_t asker : pids) {
                ::kill(asker, SIGKILL);
                ::waitpid(asker, nullptr, 0);
            }
            if (ignoring) ::sigaction(SIGPIPE, &before, nullptr);
        }
    } askerProcesses;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // The forked processes inherit this setting, so a taker's failed write also returns an error,
    // which it reports as exit code 4.
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &askerProcesses.before), 0);
    askerProcesses.ignoring = true;
    // A reference, not a copy: the destructor must see each process added below.
    std::vector<pid_t>& askers = askerProcesses.pids;
    // The askers are forked before any pipe exists and so hold no pipe ends. A copy of a write end
    // in an asker would keep the test's read from seeing the end of the pipe.
    for (int i = 0; i < 3; ++i) {
        const pid_t asker = ::fork();
        ASSERT_GE(asker, 0);
        // The child must not leave this loop, or it would run the rest of the test as a second
        // test process.
        if (asker == 0)
            for (;;) static_cast<void>(win32::FindWindowA(kClass, nullptr));
        // Noted at once, so that a later fork that fails still gets the earlier askers killed.
        askers.push_back(asker);
    }
    int found = 0, failures = 0;
    std::string firstFailure;
    // A clash between asking and taking depends on timing, so one round would prove little.
    constexpr int kRounds = 150;
    for (int round = 0; round < kRounds; ++round) {
        // Two one-way signals: `made` tells the test that the window exists, `go` tells the taker
        // that it may end. Between them the taker stays alive with its window while the test looks
        // for it.
        int made[2], go[2];
        ASSERT_EQ(::pipe(made), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t taker = ::fork();
        ASSERT_GE(taker, 0);
        // Each way out of this branch is _exit, which skips destructors and exit handlers.
        // Returning normally would run the copied ~Askers here and kill the askers the test still
        // needs.
        if (taker == 0) {
            // 2: the class looked held before this process had a window; 3: no window was made.
            if (win32::FindWindowA(kClass, nullptr) != 0) ::_exit(2);
            win32::WndClassA windowClass;
            windowClass.windowProc = &win32::DefWindowProcA;
            windowClass.className = kClass;
            win32::RegisterClassA(&windowClass);
            if (win32::CreateWindowExA(0, kClass, nullptr, 0, 0, 0, 8, 8, 0, 0, nullptr, nullptr) == 0)
                ::_exit(3);
            char byte = 1;
            // Reports the window, then blocks until the test has looked. Exit code 4 means that
            // one of the two steps failed.
            if (::write(made[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(4);
            ::_exit(0); // the class's lock goes with the process
        }
        ::close(made[1]);
        ::close(go[0]);
        char byte = 0;
        // If the taker ended without writing, read returns 0 rather than blocking, because this
        // process closed its own copy of the write end above.
        const bool madeIt = ::read(made[0], &byte, 1) == 1;
        // The search is made only when the taker reported a window. A window of another process is
        // answered with a fixed marker value, not with a handle of this process.
        const bool seen = madeIt && win32::FindWindowA(kClass, nullptr) == win32::detail::kOtherProcessWindow;
        found += seen ? 1 : 0;
        // Sent whether or not the window was found, since a waiting taker would otherwise block
        // and waitpid below with it. The byte's value doesn't matter, and if the taker is already
        // gone the write merely fails.
        static_cast<void>(::write(go[1], &byte, 1));
        ::close(made[0]);
        ::close(go[1]);
        int status = 0;
        // The round must end with the taker gone: its lock goes with it, and the next taker would
        // otherwise find the class held and exit with 2.
        ASSERT_EQ(::waitpid(taker, &status, 0), taker);
        // A taker ended by a signal has no exit code; -1 cannot be mistaken for a real one, which
        // lies in 0 to 255.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code != 0 || !seen) {
            // Only the first failure is described, the others are counted. A round can fail with
            // exit code 0 when the taker did its part but its window was not found.
            if (failures++ == 0)
                firstFailure = "round " + std::to_string(round) + ": exit " + std::to_string(code) +
                               (seen ? "" : ", its window not found");
        }
    }
    EXPECT_EQ(failures, 0) << firstFailure;
    EXPECT_EQ(found, kRounds);
}

TEST_F(WindowsTest, ARefusedNcCreateFailsTheCreation) {
    g_ncCreateAnswer = 0;
    EXPECT_EQ(Make(0, 0), 0u);
    ASSERT_FALSE(g_seen.empty());
    // Even a refused window ends with WM_NCDESTROY, so a procedure that frees its data there also
    // gets its chance here.
    EXPECT_EQ(g_seen.back().message, win32::kWmNcDestroy);
}

TEST_F(WindowsTest, UserDataHoldsAWholePointer) {
    const win32::Hwnd window = Make(0, 0);
    // Has bits set in both 32-bit halves, so a slot that kept only 32 bits would give back a
    // different value.
    const auto wide = static_cast<intptr_t>(0x123456789ABCDEF0LL);
    // Setting answers with the previous value, which is 0 for a new window.
    EXPECT_EQ(win32::SetWindowLongPtrA(window, win32::kGwlUserData, wide), 0);
    EXPECT_EQ(win32::GetWindowLongPtrA(window, win32::kGwlUserData), wide);
    EXPECT_EQ(win32::SetWindowLongPtrA(window, win32::kGwlUserData, 7), wide);
    EXPECT_EQ(win32::GetWindowLongPtrA(window, win32::kGwlStyle) & win32::kWsVisible, 0);
    // Zero could also be a previous value, so the last error tells the failure. Offsets from 0 up
    // address the extra bytes and fail with one error; an unknown negative index, as below, fails
    // with another.
    EXPECT_EQ(win32::SetWindowLongPtrA(window, 4, 1), 0); // the class has no window-extra bytes
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidIndex);
    EXPECT_EQ(win32::SetWindowLongPtrA(window, -100, 1), 0);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
}

TEST_F(WindowsTest, WindowExtraBytesHoldPointersWithinTheClassSize) {
    win32::WndClassA extraClass;
    extraClass.windowProc = RecordingProc;
    extraClass.className = "ExtraWindow";
    extraClass.windowExtra = 20;
    ASSERT_NE(win32::RegisterClassA(&extraClass), 0);
    const win32::Hwnd window =
        win32::CreateWindowExA(0, "ExtraWindow", nullptr, 0, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
    ASSERT_NE(window, 0u);
    const auto wide = static_cast<intptr_t>(0x0102030405060708LL);
    // Extra bytes start as zero. Offset 12 is the last one where a pointer fits: 12 + 8 = 20, the
    // size registered above.
    EXPECT_EQ(win32::GetWindowLongPtrA(window, 12), 0);
    EXPECT_EQ(win32::SetWindowLongPtrA(window, 12, wide), 0);
    EXPECT_EQ(win32::GetWindowLongPtrA(window, 12), wide);
    // Reads bytes 8 to 15: the first four are still zero and the next four are the low half of the
    // value stored at 12. That half therefore ends up on top: 0x0506070800000000.
    EXPECT_EQ(win32::GetWindowLongPtrA(window, 8), 0x05060708LL << 32); // overlapping, little-endian
    EXPECT_EQ(win32::GetWindowLongPtrA(window, 13), 0);                 // 13..20 is beyond 20 bytes
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidIndex);
    // This window was not made through Make, so TearDown doesn't know it; the test must remove it
    // before its class.
    win32::DestroyWindow(window);
    win32::UnregisterClassA("ExtraWindow", nullptr);
}

TEST_F(WindowsTest, SystemControlClassesAreThereFromTheStart) {
    const struct {
        const char* name;
        int32_t extra;
    } rows[] = {{"button", 8}, {"ComboBox", 16}, {"edit", 24}, {"static", 16}, {"scrollbar", 0}};
    for (const auto& row : rows) {
        win32::WndClassA info;
        ASSERT_TRUE(win32::GetClassInfoA(nullptr, row.name, &info)) << row.name;
        EXPECT_EQ(info.windowExtra, row.extra) << row.name;
        EXPECT_NE(info.windowProc, nullptr);
    }
    const win32::Hwnd bar =
        win32::CreateWindowExA(0, "scrollbar", nullptr, 0, 0, 0, 10, 50, 0, 0, nullptr, nullptr);
    // Each call answers with the position before it: 0 at first, then 7, which shows that the
    // first call stored its value.
    EXPECT_EQ(win32::SendMessageA(bar, win32::kSbmSetPos, 7, 1), 0);
    EXPECT_EQ(win32::SendMessageA(bar, win32::kSbmSetPos, 9, 1), 7);
    win32::DestroyWindow(bar);
}

TEST_F(WindowsTest, PropertiesByNameLiveWithTheWindow) {
    const win32::Hwnd window = Make(0, 0);
    const auto wide = static_cast<intptr_t>(0x7766554433221100LL);
    EXPECT_TRUE(win32::SetPropA(window, "Some Prop", wide));
    EXPECT_EQ(win32::GetPropA(window, "some prop"), wide);
    EXPECT_EQ(win32::GetPropA(window, "Other"), 0);
    // Removing answers with the value removed. Three spellings of the name reach the same
    // property, so names compare without regard to letter case.
    EXPECT_EQ(win32::RemovePropA(window, "SOME PROP"), wide);
    EXPECT_EQ(win32::GetPropA(window, "Some Prop"), 0);
    // Set once more so that the window still has a property when it is destroyed; the checks after
    // that show that it went along.
    EXPECT_TRUE(win32::SetPropA(window, "Some Prop", 5));
    win32::DestroyWindow(window);
    EXPECT_FALSE(win32::SetPropA(window, "Some Prop", 5));
    EXPECT_EQ(win32::GetPropA(window, "Some Prop"), 0);
}

TEST_F(WindowsTest, GetDCGivesTheWindowsOwnContext) {
    const win32::Hwnd window = Make(0, win32::kWsVisible);
    const gdi::HDC dc = win32::GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(win32::ReleaseDC(window, dc), 1);
    // Taking and releasing the context leaves the pending paint in place; it is for BeginPaint
    // below to start the painting.
    EXPECT_TRUE(win32::GetUpdateRect(window, nullptr, false)); // not validated
    win32::PaintStruct paint;
    EXPECT_EQ(win32::BeginPaint(window, &paint), dc);
    win32::EndPaint(window, &paint);
    EXPECT_EQ(win32::GetDC(0x7FFFFFF0u), nullptr);
    // No window: the screen, which is the desktop window's surface.
    const gdi::HDC screen = win32::GetDC(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen, win32::GetDC(win32::GetDesktopWindow()));
    EXPECT_EQ(win32::ReleaseDC(0, screen), 1);
    // The context belongs to the window, not to the screen that 0 stands for, so this release is
    // refused.
    EXPECT_EQ(win32::ReleaseDC(0, dc), 0);
}

TEST_F(WindowsTest, PostedMessagesArriveInOrderThroughPeekAndDispatch) {
    const win32::Hwnd window = Make(0, 0);
    g_seen.clear();
    // The negative lParam checks that the sign survives the queue.
    EXPECT_TRUE(win32::PostMessageA(window, win32::kWmUser + 99, 3, -4));
    // Mouse messages pack the point into lParam, y in the high word and x in the low one: here (6,
    // 5).
    EXPECT_TRUE(win32::PostMessageA(window, win32::kWmMouseMove, 0, 0x00050006));
    EXPECT_TRUE(g_seen.empty()); // nothing is delivered before the queue is read
    win32::Msg message;
    // Looks without taking, so the next peek must return the same message.
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, 0, 0, win32::kPmNoRemove));
    EXPECT_EQ(message.message, win32::kWmUser + 99);
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove));
    win32::DispatchMessageA(&message);
    ASSERT_TRUE(win32::PeekMessageA(&message, window, 0, 0, win32::kPmRemove));
    win32::DispatchMessageA(&message);
    // The window is hidden, so no paint is due and the queue really is empty.
    EXPECT_FALSE(win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, win32::kWmUser + 99);
    EXPECT_EQ(g_seen[0].wParam, 3u);
    EXPECT_EQ(g_seen[0].lParam, -4);
    EXPECT_EQ(g_seen[1].lParam, 0x00050006);
    EXPECT_FALSE(win32::PostMessageA(0x7FFFFFF0, win32::kWmUser, 0, 0));
}

TEST_F(WindowsTest, APaintComesUntilTheWindowIsValidatedAndDrawsIntoItsSurface) {
    const win32::Hwnd window = Make(0, win32::kWsVisible);
    win32::Rect update;
    EXPECT_TRUE(win32::GetUpdateRect(window, &update, false));
    EXPECT_EQ(update.right, 64);
    EXPECT_EQ(update.bottom, 48);
    win32::Msg message;
    // Nothing was posted: the paint message arises from the pending update area.
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove));
    EXPECT_EQ(message.message, win32::kWmPaint);
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)); // still there: not painted
    g_seen.clear();
    win32::DispatchMessageA(&message); // the default procedure paints nothing and validates
    // The erase message is sent while the paint is being handled. RecordingProc notes a message
    // before passing it on, hence the paint comes first.
    EXPECT_EQ(MessagesOf(window), (std::vector<uint32_t>{win32::kWmPaint, win32::kWmEraseBkgnd}));
    EXPECT_FALSE(win32::GetUpdateRect(window, nullptr, false));
    EXPECT_FALSE(win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove));
    // The paint's device context is the window's own surface, of its client size.
    win32::PaintStruct paint;
    // Nothing is pending any more, yet BeginPaint still succeeds and reports the full client area.
    ASSERT_NE(win32::BeginPaint(window, &paint), nullptr);
    EXPECT_EQ(paint.paint.right, 64);
    EXPECT_EQ(paint.paint.bottom, 48);
    EXPECT_TRUE(win32::EndPaint(window, &paint));
    EXPECT_TRUE(win32::InvalidateRect(window, nullptr, false));
    // Paints without the message queue: no peek or dispatch happens between the invalidation and
    // the check that nothing is pending.
    EXPECT_TRUE(win32::UpdateWindow(window));
    EXPECT_FALSE(win32::GetUpdateRect(window, nullptr, false));
}

TEST_F(WindowsTest, VisibilityFollowsTheParentsAndShowingNeedsAPaint) {
    const win32::Hwnd parent = Make(0, 0);
    const win32::Hwnd child = Make(parent, win32::kWsChild | win32::kWsVisible);
    // The child has the visible style itself, but its parent is hidden, and both count.
    EXPECT_FALSE(win32::IsWindowVisible(child));
    // ShowWindow answers whether the window was visible before, not whether the call worked: false
    // here, true when the child is hidden below.
    EXPECT_FALSE(win32::ShowWindow(parent, win32::kSwShow));
    EXPECT_TRUE(win32::IsWindowVisible(child));
    EXPECT_TRUE(win32::GetUpdateRect(parent, nullptr, false));
    EXPECT_TRUE(win32::ShowWindow(child, win32::kSwHide));
    EXPECT_FALSE(win32::IsWindowVisible(child));
    EXPECT_TRUE(win32::MoveWindow(child, 1, 2, 30, 40, false));
    win32::Rect rect;
    ASSERT_TRUE(win32::GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 31);
    EXPECT_EQ(rect.bottom, 42);
    EXPECT_FALSE(win32::IsWindowVisible(0x7FFFFFF0));
}

TEST_F(WindowsTest, AdjustingARectangleAddsTheFramesOfTheStyle) {
    const struct {
        uint32_t style;
        win32::Rect expected;
    } rows[] = {
        {win32::kWsChild | win32::kWsClipChildren | win32::kWsClipSiblings, {10, 20, 74, 68}},
        {win32::kWsBorder, {9, 19, 75, 69}},
        {win32::kWsCaption, {7, 17 - win32::kCaptionHeight, 77, 71}},
        {win32::kWsCaption | win32::kWsThickFrame, {6, 16 - win32::kCaptionHeight, 78, 72}},
    };
    for (const auto& row : rows) {
        // A fresh rectangle for each row, because the call changes it in place. A caption adds 3
        // on each side and the caption height on top: left 10 - 3 = 7, right 74 + 3 = 77, bottom
        // 68 + 3 = 71. The thick frame makes the 3 a 4.
        win32::Rect rect{10, 20, 74, 68};
        ASSERT_TRUE(win32::AdjustWindowRectEx(&rect, row.style, false, win32::kWsExLeft));
        EXPECT_EQ(rect.left, row.expected.left) << row.style;
        EXPECT_EQ(rect.top, row.expected.top) << row.style;
        EXPECT_EQ(rect.right, row.expected.right) << row.style;
        EXPECT_EQ(rect.bottom, row.expected.bottom) << row.style;
    }
    EXPECT_FALSE(win32::AdjustWindowRectEx(nullptr, 0, false, 0));
}

TEST_F(WindowsTest, TheFocusGoesToWindowsOnlyAndLeavesWithThem) {
    const win32::Hwnd first = Make(0, win32::kWsVisible);
    const win32::Hwnd second = Make(0, win32::kWsVisible);
    // Puts the focus in a known state, so that the next call must name no previous holder.
    win32::SetFocus(0);
    EXPECT_EQ(win32::SetFocus(first), 0u);
    EXPECT_EQ(win32::GetFocus(), first);
    EXPECT_EQ(win32::SetFocus(second), first);
    // SetFocus returns 0 both for a refusal and when nobody held the focus. Clearing the error
    // first makes sure that the one read below comes from the refusal.
    win32::SetLastError(0);
    EXPECT_EQ(win32::SetFocus(0x7FFFFFFF), 0u); // no window: refused, the focus stays
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidWindowHandle);
    EXPECT_EQ(win32::GetFocus(), second);
    win32::DestroyWindow(second);
    // The focus falls to no window; it does not go back to the first one.
    EXPECT_EQ(win32::GetFocus(), 0u);
}

TEST_F(WindowsTest, AFocusChangeSendsKillFocusToTheLoserThenSetFocusToTheWinner) {
    const win32::Hwnd first = Make(0, win32::kWsVisible);
    const win32::Hwnd second = Make(0, win32::kWsVisible);
    win32::SetFocus(0);
    // Returns the focus messages since the last call and empties the whole record, so each step is
    // compared with its own messages only.
    const auto focusMessages = [] {
        std::vector<Seen> kept;
        for (const Seen& seen : g_seen)
            if (seen.message == win32::kWmSetFocus || seen.message == win32::kWmKillFocus)
                kept.push_back(seen);
        g_seen.clear();
        return kept;
    };
    g_seen.clear();
    // Each step: the focus asked for, then the (window, message, wParam) expected in order.
    struct Step {
        win32::Hwnd to;
        // In wParam the loser is told who gets the focus and the winner who had it, 0 for none.
        // The lParam given here is not compared.
        std::vector<Seen> expected;
    };
    const Step steps[] = {
        {first, {{first, win32::kWmSetFocus, 0, 0}}},
        {first, {}}, // already there: nothing
        {second, {{first, win32::kWmKillFocus, second, 0}, {second, win32::kWmSetFocus, first, 0}}},
        {0, {{second, win32::kWmKillFocus, 0, 0}}},
        {0, {}},
    };
    for (const Step& step : steps) {
        win32::SetFocus(step.to);
        const std::vector<Seen> got = focusMessages();
        // Fatal on purpose: the loop below uses the same index for both lists.
        ASSERT_EQ(got.size(), step.expected.size()) << "focus to " << step.to;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].window, step.expected[i].window) << i;
            EXPECT_EQ(got[i].message, step.expected[i].message) << i;
            EXPECT_EQ(got[i].wParam, step.expected[i].wParam) << i;
        }
    }
    win32::SetFocus(first);
    // Reset so that the value checked below can only come from the WM_KILLFOCUS of the next call.
    g_focusAtKill = 0;
    win32::SetFocus(second);
    EXPECT_EQ(g_focusAtKill, first) << "the loser still holds the focus while it hears of the loss";
    // A refused change sends nothing.
    g_seen.clear();
    win32::SetFocus(0x7FFFFFFF);
    EXPECT_TRUE(focusMessages().empty());
    EXPECT_EQ(win32::GetFocus(), second);
}

TEST_F(WindowsTest, StaticsKeepTheirIconAndTheGuiFontIsTheGdiOne) {
    // Each call also makes its own parent through Make, which enters made_ before the child.
    // TearDown therefore destroys the parent first and then finds the child already gone.
    const auto make = [&](const char* className) {
        const win32::Hwnd window = win32::CreateWindowExA(0, className, "", win32::kWsChild, 0, 0, 32, 32,
                                                          Make(0, 0), 0, nullptr, nullptr);
        made_.push_back(window);
        return window;
    };
    const win32::Hwnd icon = make("Static");
    EXPECT_EQ(win32::SendMessageA(icon, win32::kStmGetIcon, 0, 0), 0);
    // Setting answers with the icon held before. The numbers are only stored and handed back, so
    // they need only differ from each other.
    EXPECT_EQ(win32::SendMessageA(icon, win32::kStmSetIcon, 0x51, 0), 0) << "no icon before";
    EXPECT_EQ(win32::SendMessageA(icon, win32::kStmSetIcon, 0x52, 0), 0x51) << "the one before";
    EXPECT_EQ(win32::SendMessageA(icon, win32::kStmGetIcon, 0, 0), 0x52);
    EXPECT_EQ(win32::SendMessageA(make("static"), win32::kStmGetIcon, 0, 0), 0) << "one icon per window";

    const win32::HBrush gui = win32::GetStockObject(win32::kDefaultGuiFont);
    ASSERT_NE(gui, 0u);
    // The stock object is the font's own pointer in another type, so both libraries name the same
    // font.
    EXPECT_EQ(gui, reinterpret_cast<win32::HBrush>(gdi::GetDefaultGuiFont()));
    EXPECT_EQ(win32::GetStockObject(13), 0u) << "no system font";
    win32::SendMessageA(icon, win32::kWmSetFont, gui, 0);
    EXPECT_EQ(win32::SendMessageA(icon, win32::kWmGetFont, 0, 0), static_cast<win32::LResult>(gui));
}

} // namespace

namespace {

// A procedure that takes a window over: it counts what it sees and hands everything to the one before.
win32::WndProc g_before = nullptr;
// Counts messages for whichever window has TakingOverProc installed; the test resets it before
// use.
int g_overSeen = 0;

// Needs g_before set before it is installed, since it forwards each message there and messages may
// come as soon as it is in place.
win32::LResult TakingOverProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                              win32::LParam lParam) {
    ++g_overSeen;
    return win32::CallWindowProcA(g_before, window, message, wParam, lParam);
}

} // namespace

TEST_F(WindowsTest, ATakenOverProcedureSeesMessagesFirstAndPassesThemOn) {
    const win32::Hwnd window = Make(0, 0);
    g_overSeen = 0;
    // Read before the replacement is installed: afterwards this slot gives TakingOverProc, which
    // would then forward to itself without end.
    g_before = reinterpret_cast<win32::WndProc>(win32::GetWindowLongPtrA(window, win32::kGwlpWndProc));
    EXPECT_EQ(g_before, &RecordingProc);
    EXPECT_EQ(
        win32::SetWindowLongPtrA(window, win32::kGwlpWndProc, reinterpret_cast<intptr_t>(&TakingOverProc)),
        reinterpret_cast<intptr_t>(&RecordingProc));
    g_seen.clear();
    win32::SendMessageA(window, win32::kWmKeyDown, 65, 0);
    // One message sent is counted once here and appears once in the record below, so it passed
    // through both procedures.
    EXPECT_EQ(g_overSeen, 1);
    EXPECT_EQ(MessagesOf(window), std::vector<uint32_t>{win32::kWmKeyDown});
    // A null procedure is refused and the one installed stays.
    EXPECT_EQ(win32::SetWindowLongPtrA(window, win32::kGwlpWndProc, 0), 0);
    EXPECT_EQ(win32::GetWindowLongPtrA(window, win32::kGwlpWndProc),
              reinterpret_cast<intptr_t>(&TakingOverProc));
    // Calling through a null procedure does nothing and answers 0.
    EXPECT_EQ(win32::CallWindowProcA(nullptr, window, win32::kWmKeyDown, 0, 0), 0);
}

TEST_F(WindowsTest, MovingAWindowTellsItWhereItIsNow) {
    const win32::Hwnd window = Make(0, 0);
    g_seen.clear();
    ASSERT_TRUE(win32::MoveWindow(window, 3, 4, 50, -7, false));
    // Fatal, because g_placed is filled only by this message and would otherwise hold what an
    // earlier move left.
    ASSERT_EQ(MessagesOf(window), std::vector<uint32_t>{win32::kWmWindowPosChanged});
    EXPECT_EQ(g_placed.window, window);
    EXPECT_EQ(g_placed.x, 3);
    EXPECT_EQ(g_placed.y, 4);
    EXPECT_EQ(g_placed.cx, 50);
    // The message carries the corrected height, 0 for the -7 asked for, and so agrees with the
    // rectangle read below.
    EXPECT_EQ(g_placed.cy, 0);
    win32::Rect rect;
    ASSERT_TRUE(win32::GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 3);
    EXPECT_EQ(rect.top, 4);
    EXPECT_EQ(rect.right, 53);
    EXPECT_EQ(rect.bottom, 4); // a negative height is none
    EXPECT_FALSE(win32::MoveWindow(0x7FFFFFF0, 0, 0, 1, 1, false));
}

TEST_F(WindowsTest, ANewParentMustNotBeTheWindowOrBelowIt) {
    const win32::Hwnd first = Make(0, 0);
    const win32::Hwnd second = Make(0, 0);
    const win32::Hwnd child = Make(first, win32::kWsChild);
    // A successful change answers with the old parent, so 0 can mean a refusal, with the last
    // error giving the reason.
    EXPECT_EQ(win32::SetParent(child, second), first);
    EXPECT_EQ(win32::GetParent(child), second);
    EXPECT_EQ(win32::SetParent(second, child), 0u); // would make second its own ancestor
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    EXPECT_EQ(win32::SetParent(child, child), 0u);
    EXPECT_EQ(win32::SetParent(child, 0x7FFFFFF0), 0u);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidWindowHandle);
    // None of the three refusals may have changed the parent.
    EXPECT_EQ(win32::GetParent(child), second);
    EXPECT_EQ(win32::SetParent(child, 0), second);
    // Destroying the old parent leaves the window that was moved away.
    win32::DestroyWindow(first);
    // Were the child still listed under its first parent, it would have been destroyed with it.
    // The same is checked for the second parent below.
    EXPECT_TRUE(win32::IsWindow(child));
    win32::DestroyWindow(second);
    EXPECT_TRUE(win32::IsWindow(child));
}

TEST_F(WindowsTest, MessageTimeIsThatOfTheLastMessageTaken) {
    const win32::Hwnd window = Make(0, 0);
    ASSERT_TRUE(win32::PostMessageA(window, win32::kWmUser, 1, 2));
    win32::Msg message;
    ASSERT_TRUE(win32::PeekMessageA(&message, window, 0, 0, win32::kPmRemove));
    // The time comes from the message taken, not from the clock at the moment of asking.
    EXPECT_EQ(win32::GetMessageTime(), message.time);
    EXPECT_EQ(win32::GetMessagePos(), 0u); // no pointer on a headless screen
}

namespace {

TEST_F(WindowsTest, PeekMessageKeepsToItsFilterRange) {
    // Visible, so a paint is pending besides the three posted messages.
    const win32::Hwnd window = Make(0, win32::kWsVisible);
    win32::PostMessageA(window, 0x201, 0, 0);
    win32::PostMessageA(window, 0x100, 0, 0);
    win32::PostMessageA(window, 0x202, 0, 0);
    win32::Msg message;
    // The filter reaches past the 0x201 posted earlier, which must stay queued for the last check.
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, 0x100, 0x108, win32::kPmRemove));
    EXPECT_EQ(message.message, 0x100u);
    EXPECT_FALSE(win32::PeekMessageA(&message, 0, 0x100, 0x108, win32::kPmRemove));
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, 0x202, 0x202, win32::kPmRemove));
    EXPECT_EQ(message.message, 0x202u);
    EXPECT_FALSE(win32::PeekMessageA(&message, 0, 0x10, 0x1FF, win32::kPmNoRemove)); // paint is 0x0F
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, win32::kWmPaint, win32::kWmPaint, win32::kPmNoRemove));
    EXPECT_EQ(message.message, win32::kWmPaint);
    // Without a filter the posted 0x201 comes before the paint, although the paint has been
    // pending all along.
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove));
    EXPECT_EQ(message.message, 0x201u);
}

} // namespace

namespace {

TEST_F(WindowsTest, ClientPointsMapThroughEveryParentAndTheDesktopCoversTheScreen) {
    const win32::Hwnd parent = Make(0, win32::kWsVisible); // at (10, 20)
    const win32::Hwnd child = Make(parent, win32::kWsVisible);
    win32::Point point{3, 4};
    ASSERT_TRUE(win32::ClientToScreen(child, &point));
    // Both windows sit at (10, 20) in their parents, so x is 3 + 10 + 10 = 23 and y is 4 + 20 + 20
    // = 44. Mapping back through the parent alone takes off one step: (13, 24).
    EXPECT_EQ(point.x, 23);
    EXPECT_EQ(point.y, 44);
    ASSERT_TRUE(win32::ScreenToClient(parent, &point));
    EXPECT_EQ(point.x, 13);
    EXPECT_EQ(point.y, 24);
    EXPECT_FALSE(win32::ClientToScreen(0x7FFFFFF0, &point));

    const win32::Hwnd desktop = win32::GetDesktopWindow();
    EXPECT_EQ(win32::GetDesktopWindow(), desktop);
    win32::Rect rect;
    ASSERT_TRUE(win32::GetClientRect(desktop, &rect));
    EXPECT_EQ(rect.right, win32::GetSystemMetrics(win32::kSmCxScreen));
    EXPECT_EQ(rect.bottom, win32::GetSystemMetrics(win32::kSmCyScreen));
    // The desktop window cannot be destroyed; other calls go on using it as the screen.
    EXPECT_FALSE(win32::DestroyWindow(desktop));
    EXPECT_TRUE(win32::IsWindow(desktop));

    // The counters are shared, so they start from zero here. GetWindowDC and GetDC both count as a
    // get, which makes two against one release.
    win32::ResetDcCallsForTesting();
    gdi::HDC dc = win32::GetWindowDC(child);
    EXPECT_EQ(dc, win32::GetDC(child));
    EXPECT_EQ(win32::ReleaseDC(child, dc), 1);
    EXPECT_EQ(win32::DcCallsForTesting().gets, 2u);
    EXPECT_EQ(win32::DcCallsForTesting().releases, 1u);

    const win32::HCursor arrow = win32::LoadCursorA(nullptr, win32::kIdcArrow);
    EXPECT_NE(arrow, nullptr);
    // The same system cursor gives the same handle each time, and another number gives another
    // handle.
    EXPECT_EQ(win32::LoadCursorA(nullptr, win32::kIdcArrow), arrow);
    EXPECT_NE(win32::LoadCursorA(nullptr, 32513), arrow);
    // A non-null module asks for that module's own cursor, and there is none to give.
    EXPECT_EQ(win32::LoadCursorA(reinterpret_cast<win32::HInstance>(1), win32::kIdcArrow), nullptr);
}

} // namespace
