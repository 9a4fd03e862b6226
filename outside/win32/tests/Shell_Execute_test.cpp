// Tests of the shell's open request: recorded with every argument, answered as done, never run.
#include <gtest/gtest.h>

#include "outside/win32/shell/ShellExecute.h"

namespace {

TEST(ShellExecuteStandIn, RequestsAreRecordedInOrderAndAnsweredAsDone) {
    win32::ResetShellExecuteCalls();
    EXPECT_GT(
        win32::ShellExecuteA(0x10002, "open", "C:\\Help\\dvd.chm", nullptr, nullptr, win32::kSwShowNormal),
        32);
    EXPECT_GT(win32::ShellExecuteA(0, nullptr, "x", "-a", "C:\\", 0), 32);
    const std::vector<win32::ShellExecuteCall> calls = win32::ShellExecuteCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].owner, 0x10002u);
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, "C:\\Help\\dvd.chm");
    EXPECT_EQ(calls[0].parameters, "");
    EXPECT_EQ(calls[0].show, win32::kSwShowNormal);
    EXPECT_EQ(calls[1].verb, "");
    EXPECT_EQ(calls[1].parameters, "-a");
    EXPECT_EQ(calls[1].directory, "C:\\");
    win32::ResetShellExecuteCalls();
    EXPECT_TRUE(win32::ShellExecuteCalls().empty());
}

} // namespace
