// Tests of engine threads: suspended start, resume, priorities, cooperative stop, the end-of-life message.
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Threads.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kWillNotExit = "Thread will not exit.... killing thread\n";

// A thread whose body records that it ran and on which thread, then returns.
class RecordingThread : public TesmarThread {
public:
    RecordingThread() : TesmarThread(1, 0, 4) {}
    ~RecordingThread() override { StopAndJoin(); }

    std::atomic<int> runs{0};
    std::atomic<bool> done{false};
    std::thread::id ranOn;

protected:
    void Run() override {
        ranOn = std::this_thread::get_id();
        runs.fetch_add(1);
        done.store(true);
    }
};

// A body that never returns on its own: it polls for a stop request.
class PollingThread : public TesmarThread {
public:
    PollingThread() : TesmarThread(1, 0, 4) {}
    ~PollingThread() override { StopAndJoin(); }

    std::atomic<bool> started{false};
    std::atomic<int64_t> rounds{0};

protected:
    void Run() override {
        started.store(true);
        while (!StopRequested()) {
            rounds.fetch_add(1);
            Yield();
        }
    }
};

// A body that pauses between rounds for a long time, waking at once when asked to stop.
class PausingThread : public TesmarThread {
public:
    PausingThread() : TesmarThread(1, 0, 4) {}
    ~PausingThread() override { StopAndJoin(); }

    std::atomic<bool> started{false};

protected:
    void Run() override {
        started.store(true);
        while (!WaitForStopRequest(60'000)) {
        }
    }
};

// A body that keeps running for a while after it is asked to stop.
class LingeringThread : public TesmarThread {
public:
    LingeringThread() : TesmarThread(1, 0, 4) {}
    ~LingeringThread() override { StopAndJoin(); }

    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};

protected:
    void Run() override {
        started.store(true);
        while (!StopRequested()) Yield();
        SleepMs(300); // well past the 100 ms the destructor waits
        finished.store(true);
    }
};

void WaitFor(const std::atomic<bool>& flag) {
    while (!flag.load()) Yield();
}

TEST(ThreadsTest, RunStartsOnlyAfterResumeOnAnotherThread) {
    RecordingThread thread;
    EXPECT_EQ(thread.Suspend(), 1); // still before the start: 1 -> 2
    EXPECT_EQ(thread.Resume(), 2);  // 2 -> 1: still suspended
    EXPECT_EQ(thread.runs.load(), 0);
    EXPECT_EQ(thread.Resume(), 1); // 1 -> 0: starts
    WaitFor(thread.done);
    EXPECT_EQ(thread.runs.load(), 1);
    EXPECT_NE(thread.ranOn, std::this_thread::get_id());
}

TEST(ThreadsTest, AFinishedBodyIsJoinedSilently) {
    debugcapture::Start();
    {
        RecordingThread thread;
        thread.Resume();
        WaitFor(thread.done);
    }
    EXPECT_EQ(debugcapture::Take(), "");
}

TEST(ThreadsTest, AThreadDestroyedBeforeResumeNeverRuns) {
    class CountingThread : public TesmarThread {
    public:
        explicit CountingThread(std::atomic<int>& runs) : TesmarThread(1, 0, 4), runs_(runs) {}
        ~CountingThread() override { StopAndJoin(); }

    protected:
        void Run() override { runs_.fetch_add(1); }

    private:
        std::atomic<int>& runs_;
    };
    std::atomic<int> runs{0};
    debugcapture::Start();
    { CountingThread thread(runs); }
    {
        CountingThread suspendedTwice(runs);
        suspendedTwice.Suspend();
        suspendedTwice.Resume();
    }
    // It had not ended, so the message is written each time; but Run never ran.
    EXPECT_EQ(debugcapture::Take(), std::string(kWillNotExit) + kWillNotExit);
    EXPECT_EQ(runs.load(), 0);
}

TEST(ThreadsTest, AnEndlessBodyEndsOnItsStopRequestSilently) {
    debugcapture::Start();
    {
        PollingThread thread;
        thread.Resume();
        WaitFor(thread.started);
    }
    EXPECT_EQ(debugcapture::Take(), "");
}

TEST(ThreadsTest, APausingBodyWakesOnItsStopRequest) {
    debugcapture::Start();
    {
        PausingThread thread;
        thread.Resume();
        WaitFor(thread.started);
    }
    EXPECT_EQ(debugcapture::Take(), "");
}

TEST(ThreadsTest, ABodyStillRunningAfterTheWaitIsReportedThenJoined) {
    debugcapture::Start();
    auto thread = std::make_unique<LingeringThread>();
    thread->Resume();
    WaitFor(thread->started);
    thread->StopAndJoin();
    // Joined, never killed: the body ran to its end.
    EXPECT_TRUE(thread->finished.load());
    thread.reset();
    EXPECT_EQ(debugcapture::Take(), kWillNotExit);
}

TEST(ThreadsTest, StopAndJoinIsIdempotent) {
    debugcapture::Start();
    PollingThread thread;
    thread.Resume();
    thread.StopAndJoin();
    thread.StopAndJoin();
    EXPECT_TRUE(thread.StopRequested());
    EXPECT_EQ(debugcapture::Take(), "");
}

TEST(ThreadsTest, PriorityLevelsAreStoredAndAnsweredBack) {
    RecordingThread thread;
    EXPECT_EQ(thread.GetPriority(), 2); // normal before any SetPriority
    for (int level : {0, 1, 2, 3, 4, 5, 7, -1}) {
        SCOPED_TRACE(level);
        EXPECT_NE(thread.SetPriority(level), 0);
        EXPECT_EQ(thread.GetPriority(), level);
    }
    thread.Resume();
}

TEST(ThreadsTest, FixedSlotsAnswerAsDocumented) {
    RecordingThread thread;
    EXPECT_EQ(thread.AlwaysTrue(), 1);
    thread.EmptyHook();
    thread.Resume();
}

TEST(ThreadsTest, ARunningThreadCannotBeSuspended) {
    PollingThread thread;
    thread.Resume();
    WaitFor(thread.started);
    try {
        thread.Suspend();
        FAIL() << "Suspend of a running thread did not throw";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainOS);
        EXPECT_EQ(error.GetError(), 50); // not supported
    }
}

TEST(ThreadsTest, ResumeAfterTheThreadWasJoinedThrows) {
    PollingThread thread;
    thread.Resume();
    thread.StopAndJoin();
    try {
        thread.Resume();
        FAIL() << "Resume of a joined thread did not throw";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainOS);
        EXPECT_EQ(error.GetError(), 6); // invalid handle
    }
    EXPECT_EQ(thread.SetPriority(3), 6);
    EXPECT_EQ(thread.GetPriority(), 3);
}

TEST(ThreadsTest, ThreadsHaveDistinctIdsAndTakeAStackSize) {
    class SizedThread : public TesmarThread {
    public:
        SizedThread() : TesmarThread(1, 256 * 1024, 4) {}
        ~SizedThread() override { StopAndJoin(); }
        std::atomic<bool> done{false};

    protected:
        void Run() override {
            char buffer[128 * 1024]; // fits in the requested stack
            buffer[0] = 1;
            buffer[sizeof(buffer) - 1] = 2;
            done.store(buffer[0] + buffer[sizeof(buffer) - 1] == 3);
        }
    };
    SizedThread sized;
    RecordingThread other;
    EXPECT_NE(sized.ThreadId(), other.ThreadId());
    sized.Resume();
    other.Resume();
    WaitFor(sized.done);
}

TEST(ThreadsTest, AnExceptionFromTheBodyEndsOnlyThatThread) {
    class ThrowingThread : public TesmarThread {
    public:
        ThrowingThread() : TesmarThread(1, 0, 4) {}
        ~ThrowingThread() override { StopAndJoin(); }

    protected:
        void Run() override { throw std::runtime_error("broken body"); }
    };
    debugcapture::Start();
    {
        ThrowingThread thread;
        thread.Resume();
    }
    EXPECT_EQ(debugcapture::Take(), "Thread ended by exception: broken body\n");
}

TEST(ThreadsTest, ABodyMayDestroyItsOwnObject) {
    static std::atomic<bool> destroyed{false};
    class SelfEndingThread : public TesmarThread {
    public:
        SelfEndingThread() : TesmarThread(1, 0, 4) {}
        ~SelfEndingThread() override {
            StopAndJoin();
            destroyed.store(true);
        }

    protected:
        void Run() override { delete this; }
    };
    destroyed = false;
    auto* thread = new SelfEndingThread();
    thread->Resume();
    WaitFor(destroyed);
}

TEST(ThreadsTest, ManyThreadsStartAndEndCleanly) {
    // Each body runs to its end exactly once, whatever the order of resume, stop and destruction.
    class CountingPollingThread : public TesmarThread {
    public:
        explicit CountingPollingThread(std::atomic<int>& ends) : TesmarThread(1, 0, 4), ends_(ends) {}
        ~CountingPollingThread() override { StopAndJoin(); }

    protected:
        void Run() override {
            while (!StopRequested()) Yield();
            ends_.fetch_add(1);
        }

    private:
        std::atomic<int>& ends_;
    };
    constexpr int kThreads = 8;
    constexpr int kRounds = 4;
    std::atomic<int> ends{0};
    std::vector<std::unique_ptr<CountingPollingThread>> threads;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kThreads; ++i) threads.push_back(std::make_unique<CountingPollingThread>(ends));
        for (auto& thread : threads) thread->Resume();
        for (auto& thread : threads) thread->RequestThreadStop();
        threads.clear();
    }
    EXPECT_EQ(ends.load(), kThreads * kRounds);
}

} // namespace
