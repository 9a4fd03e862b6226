// Tests of the deferred task manager and the thread registry. Both are process-wide and StopAll ends
// the worker for good, so every test runs in a forked child that makes them afresh: tasks in queue
// order on the named worker, tasks queued by tasks, the flush barrier, StopAll joining the last
// registered first, tasks queued afterwards, the process's end without StopAll, and producers on
// eight threads.
#include "title/framework/DeferredTasks.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

#include "title/framework/tests/FrameworkTesting.h"

// Under ThreadSanitizer every process sleeps a second at its end, to catch races there; these tests end
// a child per test, and the races of a child still fail it by its exit code.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FRAMEWORK_TESTS_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(FRAMEWORK_TESTS_UNDER_TSAN)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
    return "atexit_sleep_ms=0";
}
#endif

namespace {

using namespace framework_testing;
using Lumaret::DeferredTaskManager;
using Lumaret::Implementation::GetDeferredTaskManager;
using Lumaret::Implementation::ThreadRegistry;

// Waits until every task queued so far has run: a task that sets a wait event goes last in the queue.
void Flush(DeferredTaskManager& manager) {
    const morlane::SysHandle event = ThreadRegistry::CreateWaitEvent();
    ASSERT_NE(event, 0u);
    manager.Queue([](void* argument) { morlane::SysSetEvent(morlane::SysHandle(argument)); },
                  reinterpret_cast<void*>(event));
    EXPECT_EQ(morlane::SysWaitForObject(event, morlane::kSysNoTimeLimit), morlane::kSysWaitSignalled);
    ThreadRegistry::CloseWaitEvent(event);
}

// What the tasks of one test saw. Written by the tasks on the worker and read after a flush, which
// orders them (the event's set and wait).
struct Journal {
    std::string order;
    std::atomic<int> inside{0};
    bool overlapped = false;
    bool onCallingThread = false;
    std::string threadName;
    pthread_t caller = pthread_self();
    morlane::SysHandle gate = 0; // when set, the first task waits for it
};

struct Step {
    Journal* journal;
    char name;
    DeferredTaskManager* requeue = nullptr; // queues step 'D' when set
};

void RunStep(void* argument) {
    Step& step = *static_cast<Step*>(argument);
    Journal& journal = *step.journal;
    if (journal.inside.fetch_add(1) != 0) journal.overlapped = true;
    if (journal.gate != 0 && journal.order.empty())
        morlane::SysWaitForObject(journal.gate, morlane::kSysNoTimeLimit);
    journal.order += step.name;
    if (pthread_equal(pthread_self(), journal.caller)) journal.onCallingThread = true;
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    journal.threadName = name;
    if (step.requeue != nullptr) {
        static Step later;
        later = Step{&journal, 'D'};
        step.requeue->Queue(&RunStep, &later);
    }
    journal.inside.fetch_sub(1);
}

// The names of this process's threads, as the kernel lists them. A thread that was joined a moment ago
// may still be listed while the kernel ends it, so only a thread's presence is tested by name.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        closedir(tasks);
    }
    return names;
}

int CountNamed(const char* name) {
    int count = 0;
    for (const std::string& each : ThreadNames()) count += each == name;
    return count;
}

TEST(DeferredTasks, TasksRunInQueueOrderOneAtATimeOnTheNamedWorker) {
    InChild([] {
        DeferredTaskManager& manager = *GetDeferredTaskManager();
        EXPECT_EQ(GetDeferredTaskManager(), &manager) << "one manager per process";
        Journal journal;
        journal.gate = morlane::SysCreateEvent(0, 0, nullptr);
        Step a{&journal, 'A'}, b{&journal, 'B'}, c{&journal, 'C'};
        manager.Queue(&RunStep, &a);
        manager.QueueTask(&RunStep, &b);
        manager.Queue(&RunStep, &c);
        morlane::SysSetEvent(journal.gate); // A held the worker while B and C queued behind it
        Flush(manager);
        EXPECT_EQ(journal.order, "ABC");
        EXPECT_FALSE(journal.overlapped);
        EXPECT_FALSE(journal.onCallingThread);
        EXPECT_EQ(journal.threadName, "VexilTaskQ");
        EXPECT_EQ(CountNamed("VexilTaskQ"), 1) << "started once";
        morlane::SysDestroyEvent(journal.gate);
    });
}

TEST(DeferredTasks, ATaskQueuedByATaskRunsAfterThoseAlreadyQueued) {
    InChild([] {
        DeferredTaskManager& manager = *GetDeferredTaskManager();
        Journal journal;
        journal.gate = morlane::SysCreateEvent(0, 0, nullptr);
        Step a{&journal, 'A', &manager}, b{&journal, 'B'}, c{&journal, 'C'};
        manager.Queue(&RunStep, &a);
        manager.Queue(&RunStep, &b);
        manager.Queue(&RunStep, &c);
        morlane::SysSetEvent(journal.gate);
        Flush(manager); // queued before A queued D
        Flush(manager); // queued after D
        EXPECT_EQ(journal.order, "ABCD");
        morlane::SysDestroyEvent(journal.gate);
    });
}

TEST(DeferredTasks, TheFlushBarrierReturnsOnlyAfterEarlierTasksRan) {
    InChild([] {
        DeferredTaskManager& manager = *GetDeferredTaskManager();
        Watchdog watchdog("flush barrier");
        Journal journal;
        journal.gate = morlane::SysCreateEvent(0, 0, nullptr);
        Step a{&journal, 'A'}, b{&journal, 'B'};
        manager.Queue(&RunStep, &a);
        manager.Queue(&RunStep, &b);
        // The setter is queued while A still waits at its gate.
        const morlane::SysHandle event = ThreadRegistry::CreateWaitEvent();
        struct Setter {
            Journal* journal;
            morlane::SysHandle event;
            std::string seen;
        } setter{&journal, event, {}};
        manager.Queue(
            [](void* argument) {
                auto* self = static_cast<Setter*>(argument);
                self->seen = self->journal->order;
                morlane::SysSetEvent(self->event);
            },
            &setter);
        EXPECT_EQ(morlane::SysWaitForObject(event, 0), morlane::kSysWaitTimedOut) << "A holds the worker";
        morlane::SysSetEvent(journal.gate);
        EXPECT_EQ(morlane::SysWaitForObject(event, morlane::kSysNoTimeLimit), morlane::kSysWaitSignalled);
        ThreadRegistry::CloseWaitEvent(event);
        EXPECT_EQ(setter.seen, "AB") << "the setter ran after both";
        morlane::SysDestroyEvent(journal.gate);
    });
}

// A registered worker of the test's own: waits for the shutdown event, then for its gate.
struct OwnWorker {
    morlane::SysHandle gate = morlane::SysCreateEvent(1, 0, nullptr);
    morlane::SysHandle thread = 0;
    static uint32_t Main(void* argument) {
        auto* self = static_cast<OwnWorker*>(argument);
        morlane::SysWaitForObject(ThreadRegistry::GetShutdownEvent(), morlane::kSysNoTimeLimit);
        morlane::SysWaitForObject(self->gate, morlane::kSysNoTimeLimit);
        return 0;
    }
};

bool HandleClosed(morlane::SysHandle thread) {
    return morlane::SysWaitForObject(thread, 0) == morlane::kSysWaitFailed;
}

TEST(DeferredTasks, StopAllJoinsTheLastRegisteredFirstAndLaterTasksNeverRun) {
    InChild([] {
        DeferredTaskManager& manager = *GetDeferredTaskManager();
        Flush(manager); // the worker runs
        EXPECT_EQ(CountNamed("VexilTaskQ"), 1);
        manager.RunOne(); // nothing queued: nothing happens
        OwnWorker first, second;
        for (OwnWorker* worker : {&first, &second}) {
            worker->thread = morlane::SysStartThread(&OwnWorker::Main, worker, 0, 0, "OwnWorker", 0);
            ThreadRegistry::Register(worker->thread);
        }
        std::thread stopper([] { ThreadRegistry::StopAll(); });
        // The first registered may end; StopAll still waits for the second, so the first's handle
        // stays open until the second is joined.
        morlane::SysSetEvent(first.gate);
        EXPECT_EQ(morlane::SysWaitForObject(first.thread, morlane::kSysNoTimeLimit),
                  morlane::kSysWaitSignalled);
        EXPECT_EQ(morlane::SysWaitForObject(first.thread, 0), morlane::kSysWaitSignalled)
            << "not joined before the later registered";
        morlane::SysSetEvent(second.gate);
        stopper.join();
        EXPECT_TRUE(HandleClosed(first.thread));
        EXPECT_TRUE(HandleClosed(second.thread));
        EXPECT_EQ(morlane::SysWaitForObject(ThreadRegistry::GetShutdownEvent(), 0),
                  morlane::kSysWaitSignalled)
            << "the shutdown event stays set";

        // Queued later: accepted (its count is there), never run by a worker; it is still queued.
        Journal journal;
        Step late{&journal, 'L'};
        manager.Queue(&RunStep, &late);
        EXPECT_EQ(GetDeferredTaskManager(), &manager) << "the worker is not started again";
        EXPECT_EQ(morlane::SysWaitForObject(manager.GetSemaphore(), 0), morlane::kSysWaitSignalled);
        EXPECT_EQ(journal.order, "");
        manager.RunOne();
        EXPECT_EQ(journal.order, "L");
        EXPECT_TRUE(journal.onCallingThread) << "RunOne runs on its caller";
        manager.Queue(nullptr, nullptr);
        manager.RunOne(); // a null callback is skipped
        morlane::SysDestroyEvent(first.gate);
        morlane::SysDestroyEvent(second.gate);
    });
}

// The program ends while the worker is still draining a long queue: the manager's end stops and joins
// the worker before the queue and the semaphore go.
TEST(DeferredTasks, AProgramThatEndsWithoutStopAllEndsWell) {
    InChild(
        [] {
            DeferredTaskManager& manager = *GetDeferredTaskManager();
            static std::atomic<int> ran{0};
            for (int i = 0; i < 20000; ++i) manager.Queue([](void*) { ++ran; }, nullptr);
        },
        ChildEnd::kNormalExit);
}

// Producers on eight threads queue numbered tasks; the worker checks each producer's order, the flush
// then shows that every task ran once. The tasks' payload is plain memory written by the producers.
TEST(DeferredTasks, ProducersOnEightThreadsAgainstTheWorker) {
    InChild([] {
        DeferredTaskManager& manager = *GetDeferredTaskManager();
        constexpr int kProducers = 8;
        constexpr int kTasks = 400;
        struct Item {
            int producer;
            int sequence;
            int* lastSeen; // per producer, touched only by the worker
            int* outOfOrder;
            int* ran;
        };
        std::vector<int> lastSeen(kProducers, -1);
        int outOfOrder = 0;
        int ran = 0;
        std::vector<std::vector<Item>> items(kProducers);
        {
            Watchdog watchdog("producers against the worker");
            std::vector<std::thread> producers;
            for (int p = 0; p < kProducers; ++p) {
                producers.emplace_back([&, p] {
                    items[p].reserve(kTasks);
                    for (int i = 0; i < kTasks; ++i) {
                        items[p].push_back(Item{p, i, &lastSeen[p], &outOfOrder, &ran});
                        manager.Queue(
                            [](void* argument) {
                                const Item& item = *static_cast<Item*>(argument);
                                if (*item.lastSeen != item.sequence - 1) ++*item.outOfOrder;
                                *item.lastSeen = item.sequence;
                                ++*item.ran;
                            },
                            &items[p].back());
                    }
                });
            }
            for (std::thread& producer : producers) producer.join();
            Flush(manager);
        }
        EXPECT_EQ(ran, kProducers * kTasks);
        EXPECT_EQ(outOfOrder, 0);
        for (int p = 0; p < kProducers; ++p) EXPECT_EQ(lastSeen[p], kTasks - 1);
    });
}

} // namespace
