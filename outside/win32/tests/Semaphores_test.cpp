// Named semaphores: counts and their maximum, names shared and ended with their last handle, and a
// second process woken by a release.
#include "outside/win32/Semaphores.h"

#include "outside/win32/LastError.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/FileErrors.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class SemaphoresTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("CORVANE_WIN32_NAMESPACE", ("semaphores-" + std::to_string(getpid())).c_str(), 1);
    }
    void TearDown() override { unsetenv("CORVANE_WIN32_NAMESPACE"); }
};

TEST_F(SemaphoresTest, CountsStayWithinTheMaximumAndTheNameEndsWithItsLastHandle) {
    for (const auto& [initial, maximum] : {std::pair{2, 1}, std::pair{-1, 1}, std::pair{0, 0}}) {
        EXPECT_EQ(win32::CreateSemaphoreA(nullptr, initial, maximum, "Lock"), nullptr);
        EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    }
    win32::Handle first = win32::CreateSemaphoreA(nullptr, 1, 1, "Lock");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorSuccess);
    win32::Handle second = win32::CreateSemaphoreA(nullptr, 0, 5, "Lock");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorAlreadyExists);
    win32::Handle opened = win32::OpenSemaphoreA(win32::kSemaphoreAllAccess, false, "Lock");
    ASSERT_NE(opened, nullptr);

    // One count, shared by every handle; the maximum is the maker's.
    EXPECT_EQ(win32::WaitForSingleObject(second, 0), win32::kWaitObject0);
    EXPECT_EQ(win32::WaitForSingleObject(first, 0), win32::kWaitTimeout);
    EXPECT_EQ(win32::WaitForSingleObject(opened, 0), win32::kWaitTimeout);
    int32_t previous = -1;
    EXPECT_TRUE(win32::ReleaseSemaphore(opened, 1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(win32::ReleaseSemaphore(first, 1, &previous));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorTooManyPosts);
    EXPECT_FALSE(win32::ReleaseSemaphore(first, 0, nullptr));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);

    // Unnamed ones are their own.
    win32::Handle own = win32::CreateSemaphoreA(nullptr, 0, 1, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(win32::WaitForSingleObject(own, 0), win32::kWaitTimeout);
    EXPECT_TRUE(win32::CloseHandle(own));

    for (win32::Handle handle : {first, second, opened}) EXPECT_TRUE(win32::CloseHandle(handle));
    EXPECT_EQ(win32::OpenSemaphoreA(win32::kSemaphoreAllAccess, false, "Lock"), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorFileNotFound);
}

TEST_F(SemaphoresTest, AReleaseReachesAWaiterInAnotherProcess) {
    win32::Handle gate = win32::CreateSemaphoreA(nullptr, 0, 1, "Gate");
    ASSERT_NE(gate, nullptr);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Waits without a limit for the parent's release, then says so.
        close(pipeEnds[0]);
        win32::Handle mine = win32::OpenSemaphoreA(win32::kSemaphoreAllAccess, false, "Gate");
        const char said =
            mine != nullptr && win32::WaitForSingleObject(mine, win32::kInfinite) == win32::kWaitObject0
                ? 'y'
                : 'n';
        if (mine != nullptr) win32::CloseHandle(mine);
        const bool written = write(pipeEnds[1], &said, 1) == 1;
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    EXPECT_TRUE(win32::ReleaseSemaphore(gate, 1, nullptr));
    char said = 0;
    EXPECT_EQ(read(pipeEnds[0], &said, 1), 1);
    EXPECT_EQ(said, 'y');
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(pipeEnds[0]);
    // The child took the count.
    EXPECT_EQ(win32::WaitForSingleObject(gate, 0), win32::kWaitTimeout);
    EXPECT_TRUE(win32::CloseHandle(gate));
}

} // namespace
