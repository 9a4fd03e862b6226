// Tests of asynchronous writes: when a write is started, pending until collected, its completion in
// the starting thread's alertable wait only, its counts, a failure reported when collected, and
// writing, flushing, closing or disposing while a write is in flight.
#include "FileAccessSupport.h"

#include "foundation/file/FileAccess.h"
#include "foundation/file/FileAsync.h"
#include "foundation/file/FileBuffer.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"

#include "outside/win32/Sync.h"
#include "outside/win32/files/Files.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace {

namespace ef = elvast::file;

class AsyncTest : public filetest::AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        ef::SetFileBuffering(1);
        ef::SetFileAsynch(1);
        ASSERT_EQ(ef::Birth(), 0);
    }
    void TearDown() override {
        ef::Death();
        AccessTest::TearDown();
    }
    // An empty file opened for asynchronous writes with the asynchronous-write flag set.
    Handle OpenForAsyncWrites(const std::string& path) {
        Handle spec = SpecAt(path);
        EXPECT_EQ(ef::OpenPlus(2, 1, spec), 0);
        EXPECT_EQ(Record(spec).openFlags, 1);
        EXPECT_EQ(ef::SetAsynchWrite(spec, -1, 1), 0);
        EXPECT_EQ(ef::BufferOf(spec)->asyncWrite, 1);
        return spec;
    }
    // Gathers count bytes of `byte` in writes of 100.
    static void Gather(Handle spec, int32_t count, char byte) {
        const std::string piece(100, byte);
        for (int32_t done = 0; done < count; done += 100) ASSERT_EQ(ef::NWrite(spec, 100, piece.data()), 0);
    }
    static bool Pending(Handle spec) {
        Boolean pending = 9;
        EXPECT_EQ(ef::IsOperationPending(spec, &pending), 0);
        return pending != 0;
    }
};

TEST_F(AsyncTest, AWriteStartsOnlyWithTheSwitchABufferAndTheFlag) {
    struct Row {
        bool asynch;
        bool buffering;
        int32_t openFlags;
        bool setFlag;
        bool started;
    };
    const Row rows[] = {
        {true, true, 1, true, true},  {false, true, 1, true, false}, {true, false, 1, true, false},
        {true, true, 0, true, false}, {true, true, 1, false, false},
    };
    int index = 0;
    for (const Row& row : rows) {
        ef::SetFileAsynch(row.asynch ? 1 : 0);
        ef::SetFileBuffering(row.buffering ? 1 : 0);
        const std::string name = "f" + std::to_string(index++) + ".bin";
        MakeFile(name, "");
        Handle spec = Spec(name);
        ASSERT_EQ(ef::OpenPlus(2, row.openFlags, spec), 0);
        // Without the flag (or without asynchronous I/O) the setting changes nothing.
        EXPECT_EQ(ef::SetAsynchWrite(spec, -1, row.setFlag ? 1 : 0), 0);
        Gather(spec, 1000, 'x');
        Boolean started = 9;
        EXPECT_EQ(ef::FlushAsync(spec, &started), 0);
        EXPECT_EQ(started != 0, row.started) << name;
        if (!row.started) {
            EXPECT_EQ(HostFile(name).size(), 1000u) << name; // written at once
            EXPECT_FALSE(Pending(spec));
        }
        EXPECT_EQ(ef::WaitOnPendingOperation(spec), 0);
        EXPECT_EQ(HostFile(name), std::string(1000, 'x')) << name;
        EXPECT_EQ(ef::Close(spec), 0);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AsyncTest, CompletionRunsOnlyInTheStartingThreadsAlertableWaitAndTheWriteStaysPendingUntilCollected) {
    win32::SetOverlappedCompletion(win32::OverlappedCompletion::Deferred);
    MakeFile("a.bin", "");
    Handle spec = OpenForAsyncWrites("T:\\a.bin");
    EXPECT_FALSE(Pending(spec)); // never written asynchronously
    const uint64_t writes = win32::WriteFileCallsForTesting().count;
    Gather(spec, 100000, 'q');
    EXPECT_EQ(win32::WriteFileCallsForTesting().count, writes); // gathered in the growing buffer
    EXPECT_GE(ef::BufferOf(spec)->capacity, 100000);
    Boolean started = 0;
    ASSERT_EQ(ef::FlushAsync(spec, &started), 0);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(Pending(spec));
    // The platform finishes the write on its own thread...
    for (int i = 0; i < 500 && HostFile("a.bin").size() < 100000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(HostFile("a.bin"), std::string(100000, 'q'));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // ...but the completion waits for this thread: another thread's alertable wait does not run it.
    std::thread other([] { win32::SleepEx(20, true); });
    other.join();
    EXPECT_EQ(ef::AsyncOf(spec)->actual, 0);
    EXPECT_TRUE(Pending(spec)); // completed, not collected
    EXPECT_EQ(ef::WaitOnPendingOperation(spec), 0);
    EXPECT_EQ(ef::AsyncOf(spec)->actual, 100000);
    EXPECT_FALSE(Pending(spec));
    int32_t requested = 0;
    int32_t written = 0;
    EXPECT_EQ(ef::GetPendingOperationResult(spec, &requested, &written), 0);
    EXPECT_EQ(requested, 100000);
    EXPECT_EQ(written, 100000);
    int32_t position = 0;
    EXPECT_EQ(ef::InqPos(spec, &position), 0);
    EXPECT_EQ(position, 100000);
    // The next gathered bytes follow at the new position.
    Gather(spec, 200, 'r');
    ASSERT_EQ(ef::FlushAsync(spec, &started), 0);
    EXPECT_EQ(ef::GetPendingOperationResult(spec, &requested, &written), 0);
    EXPECT_EQ(requested, 200);
    EXPECT_EQ(written, 200);
    EXPECT_EQ(ef::Close(spec), 0);
    EXPECT_EQ(HostFile("a.bin"), std::string(100000, 'q') + std::string(200, 'r'));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AsyncTest, AFailedWriteIsReportedOnlyWhenCollected) {
    MapSmallDrive('U', 4096);
    std::ofstream(small_ / "a.bin", std::ios::binary) << "";
    Handle spec = OpenForAsyncWrites("U:\\a.bin");
    Gather(spec, 100000, 'z');
    Boolean started = 0;
    ASSERT_EQ(ef::FlushAsync(spec, &started), 0);
    EXPECT_EQ(started, 1);
    win32::SleepEx(0, true); // the completion has run: the failure is known, not reported
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Pending(spec));
    int32_t requested = 0;
    int32_t written = 7;
    EXPECT_EQ(ef::GetPendingOperationResult(spec, &requested, &written), -34);
    EXPECT_EQ(requested, 100000);
    EXPECT_EQ(written, 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3008D);
    EXPECT_EQ(Reports()[0].text.rfind("writing to file \"a.bin\"", 0), 0u) << Reports()[0].text;
    EXPECT_FALSE(Pending(spec));
    EXPECT_EQ(ef::Close(spec), 0);
}

TEST_F(AsyncTest, SettingTheFlagOnAClosedFileGives783) {
    MakeFile("a.bin", "");
    Handle spec = Spec("a.bin");
    EXPECT_EQ(ef::SetAsynchWrite(spec, -1, 1), 783);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "invalid action on closed file.");
    EXPECT_FALSE(Pending(spec));
}

// Writing, flushing, closing or disposing while the platform still writes from the buffer: the
// pending write is collected first, so its bytes reach the file whole and its memory is neither
// changed nor freed under it.
TEST_F(AsyncTest, ActionsWhileAWriteIsInFlightCollectItFirst) {
    enum class Action { Write, Flush, Close, Dispose };
    for (const Action action : {Action::Write, Action::Flush, Action::Close, Action::Dispose}) {
        MakeFile("a.bin", "");
        Handle spec = OpenForAsyncWrites("T:\\a.bin");
        Gather(spec, 100000, 'A');
        win32::SetOverlappedCompletion(win32::OverlappedCompletion::Held);
        Boolean started = 0;
        ASSERT_EQ(ef::FlushAsync(spec, &started), 0);
        ASSERT_EQ(started, 1);
        std::thread release([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            win32::SetOverlappedCompletion(win32::OverlappedCompletion::Deferred);
        });
        std::string expected(100000, 'A');
        switch (action) {
        case Action::Write:
            EXPECT_EQ(ef::NWrite(spec, 100, std::string(100, 'B').data()), 0);
            EXPECT_FALSE(Pending(spec));
            expected += std::string(100, 'B');
            EXPECT_EQ(ef::Close(spec), 0);
            break;
        case Action::Flush:
            EXPECT_EQ(ef::Flush(spec), 0);
            EXPECT_FALSE(Pending(spec));
            EXPECT_EQ(ef::Close(spec), 0);
            break;
        case Action::Close:
            EXPECT_EQ(ef::Close(spec), 0);
            break;
        case Action::Dispose:
            EXPECT_EQ(ef::Dispose(spec), 0);
            Forget(spec);
            break;
        }
        release.join();
        win32::SetOverlappedCompletion(win32::OverlappedCompletion::Immediate);
        EXPECT_EQ(HostFile("a.bin"), expected) << static_cast<int>(action);
    }
    EXPECT_TRUE(Reports().empty());
}

} // namespace
