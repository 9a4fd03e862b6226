// Tests of the File Manager's asynchronous writes: completion by routine on the caller's alertable
// wait (position moved, count, result, ioCompletion), short and failed writes, a second write while
// one is in flight, and closing a file with a write in flight.
#include "FileManagerFixture.h"

#include "foundation/frame/System.h"
#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/FileManager.h"

#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using filemanagertest::FileManagerTest;

// The blocks whose completion ran, in order.
std::vector<ParmBlkPtr> g_completed;
void Completed(ParmBlkPtr block) {
    g_completed.push_back(block);
}

class AsyncWriteTest : public FileManagerTest {
protected:
    void SetUp() override {
        FileManagerTest::SetUp();
        g_completed.clear();
    }
    void TearDown() override {
        win32::SetOverlappedCompletion(win32::OverlappedCompletion::Immediate);
        win32::SetShortOverlappedWritesForTesting(0);
        FileManagerTest::TearDown();
    }
    static ParamBlockRec Block(int16_t refNum, const char* bytes, int32_t count) {
        ParamBlockRec block{};
        block.ioParam.ioRefNum = refNum;
        block.ioParam.ioBuffer = const_cast<char*>(bytes);
        block.ioParam.ioReqCount = count;
        block.ioParam.ioActCount = -1;
        block.ioParam.ioResult = 77;
        block.ioParam.ioCompletion = Completed;
        return block;
    }
    // Alertable waits of the frame, on a semaphore nobody releases, until the block's result has
    // come (at most ten seconds).
    static void WaitAlertably(const ParamBlockRec& block) {
        U_Semaphore semaphore = nullptr;
        ASSERT_EQ(U_NewSemaphore(0, 1, &semaphore), 0);
        for (int round = 0; round < 200 && block.ioParam.ioResult == 77; ++round) {
            Boolean acquired = 1;
            EXPECT_EQ(U_WaitForSemaphore(&semaphore, 50, &acquired), 0);
            EXPECT_EQ(acquired, 0);
        }
        EXPECT_EQ(U_DisposeSemaphore(&semaphore), 0);
    }
};

TEST_F(AsyncWriteTest, CompletesOnTheCallersAlertableWait) {
    Write("a.bin", "0123456789");
    const int16_t refNum = Open("P:\\a.bin", true);
    for (const auto mode : {win32::OverlappedCompletion::Immediate, win32::OverlappedCompletion::Deferred}) {
        g_completed.clear();
        win32::SetOverlappedCompletion(mode);
        ASSERT_EQ(SetFPos(refNum, 1, 2), 0);
        ParamBlockRec block = Block(refNum, "abc", 3);
        ASSERT_EQ(PBWriteAsync(&block), 0);
        EXPECT_TRUE(g_completed.empty()) << "not before the wait";
        WaitAlertably(block);
        ASSERT_EQ(g_completed.size(), 1u);
        EXPECT_EQ(g_completed[0], &block);
        EXPECT_EQ(+block.ioParam.ioResult, 0);
        EXPECT_EQ(+block.ioParam.ioActCount, 3);
        int32_t position = 0;
        EXPECT_EQ(GetFPos(refNum, &position), 0);
        EXPECT_EQ(position, 5) << "moved past the bytes written";
    }
    EXPECT_EQ(Read("a.bin"), "01abc56789");
    // No completion routine: the block alone tells.
    ParamBlockRec quiet = Block(refNum, "z", 1);
    quiet.ioParam.ioCompletion = nullptr;
    ASSERT_EQ(PBWriteAsync(&quiet), 0);
    WaitAlertably(quiet);
    EXPECT_EQ(+quiet.ioParam.ioResult, 0);
    EXPECT_EQ(Read("a.bin"), "01abcz6789");
}

TEST_F(AsyncWriteTest, ShortAndFailedWritesAnswerTheirCodes) {
    Write("s.bin", "");
    const int16_t refNum = Open("P:\\s.bin", true);
    win32::SetShortOverlappedWritesForTesting(2);
    ParamBlockRec block = Block(refNum, "abcd", 4);
    ASSERT_EQ(PBWriteAsync(&block), 0);
    win32::SetShortOverlappedWritesForTesting(0);
    WaitAlertably(block);
    EXPECT_EQ(+block.ioParam.ioResult, -39) << "a short write";
    EXPECT_EQ(+block.ioParam.ioActCount, 2);
    int32_t position = 0;
    EXPECT_EQ(GetFPos(refNum, &position), 0);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(Read("s.bin"), "ab");

    // A full drive: the write fails in its routine.
    std::filesystem::create_directories(folder_ / "small");
    win32::DriveConfig drive;
    drive.hostFolder = (folder_ / "small").string();
    drive.capacityBytes = 4;
    ASSERT_TRUE(win32::MapDrive('S', drive));
    Write("small/f.bin", "");
    int16_t full = 0;
    ASSERT_EQ(EMUL_FSOpen(filemanagertest::Str255("S:\\f.bin").get(), 0, 1, &full), 0);
    block = Block(full, "0123456789", 10);
    ASSERT_EQ(PBWriteAsync(&block), 0);
    WaitAlertably(block);
    EXPECT_EQ(+block.ioParam.ioResult, EMUL_ConvertError(win32::kErrorDiskFull));
    EXPECT_EQ(+block.ioParam.ioActCount, 0);
    EXPECT_EQ(GetFPos(full, &position), 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(FSClose(full), 0);
    ASSERT_TRUE(win32::UnmapDrive('S'));

    // Refused at once: a number not open, a file not opened for asynchronous writes.
    Write("sync.bin", "");
    const int16_t plain = Open("P:\\sync.bin");
    for (int16_t bad : {int16_t(0), int16_t(40), plain}) {
        block = Block(bad, "x", 1);
        EXPECT_EQ(PBWriteAsync(&block), -51) << bad;
        EXPECT_EQ(+block.ioParam.ioResult, -51);
    }
    // A write the file's access refuses fails at the start.
    int16_t readOnly = 0;
    Write("ro.bin", "r");
    ASSERT_EQ(EMUL_HOpen(0, GetDirectoryID("P:\\"), filemanagertest::Str255("ro.bin").get(), 1, 1, &readOnly),
              0);
    block = Block(readOnly, "x", 1);
    g_completed.clear();
    EXPECT_EQ(PBWriteAsync(&block), EMUL_ConvertError(win32::kErrorAccessDenied));
    EXPECT_EQ(win32::SleepEx(10, true), 0u);
    EXPECT_TRUE(g_completed.empty()) << "no completion for a write never started";
    EXPECT_EQ(PBWriteAsync(nullptr), -50);
}

TEST_F(AsyncWriteTest, ASecondWriteWaitsForTheFirstInFlight) {
    Write("two.bin", "");
    const int16_t refNum = Open("P:\\two.bin", true);
    win32::SetOverlappedCompletion(win32::OverlappedCompletion::Deferred);
    ParamBlockRec first = Block(refNum, "AAAA", 4);
    ParamBlockRec second = Block(refNum, "BBBB", 4);
    ASSERT_EQ(PBWriteAsync(&first), 0);
    ASSERT_EQ(PBWriteAsync(&second), 0);
    // The first one's routine ran while the second waited for it, before the second started.
    ASSERT_EQ(g_completed.size(), 1u);
    EXPECT_EQ(g_completed[0], &first);
    EXPECT_EQ(+first.ioParam.ioResult, 0);
    WaitAlertably(second);
    ASSERT_EQ(g_completed.size(), 2u);
    EXPECT_EQ(g_completed[1], &second);
    EXPECT_EQ(+second.ioParam.ioActCount, 4);
    int32_t position = 0;
    EXPECT_EQ(GetFPos(refNum, &position), 0);
    EXPECT_EQ(position, 8);
    EXPECT_EQ(Read("two.bin"), "AAAABBBB") << "each at the position the one before left";
}

TEST_F(AsyncWriteTest, ClosingWaitsForTheWriteInFlight) {
    Write("close.bin", "");
    const int16_t refNum = Open("P:\\close.bin", true);
    win32::SetOverlappedCompletion(win32::OverlappedCompletion::Deferred);
    ParamBlockRec block = Block(refNum, "data", 4);
    ASSERT_EQ(PBWriteAsync(&block), 0);
    EXPECT_EQ(FSClose(refNum), 0);
    ASSERT_EQ(g_completed.size(), 1u) << "its routine ran before the close";
    EXPECT_EQ(+block.ioParam.ioResult, 0);
    EXPECT_EQ(Read("close.bin"), "data");
    EXPECT_EQ(EMUL_GetFileHandle(refNum), nullptr);
}

TEST_F(AsyncWriteTest, InvokeCallsTheRoutineWithTheBlock) {
    ParamBlockRec block{};
    InvokeIOCompletionUPP(&block, Completed);
    InvokeIOCompletionUPP(&block, nullptr);
    ASSERT_EQ(g_completed.size(), 1u);
    EXPECT_EQ(g_completed[0], &block);
}

} // namespace
