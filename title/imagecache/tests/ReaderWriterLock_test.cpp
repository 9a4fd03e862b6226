// Tests of the reader-writer lock with real threads: nested holds, the reader that becomes the
// writer, readers held off by a writer, newcomers queued at the gate, and a randomised stress run.
#include "title/imagecache/ReaderWriterLock.h"
#include "title/imagecache/tests/LockTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using imagecache::ReaderWriterLock;
using imagecache::Section;
using imagecache::WriterSection;

// The cast gives the id the int32_t type of the snapshot's writer and readers, so it compares with
// them directly.
int32_t Me() {
    return int32_t(morlane::SysGetCurrentThreadId());
}

using imagecache_testing::WaitUntilQueued;

// Builds a section on the lock through the Unheld tag, so a test can watch what its destruction
// does when no hold was taken.
class UnheldSection : public Section {
public:
    explicit UnheldSection(ReaderWriterLock& lock) : Section(lock, 0, Unheld{}) {}
};

TEST(ReaderWriterLock, WriterNestsWriteAndReadSections) {
    ReaderWriterLock lock;
    std::atomic<bool> otherHolds{false};
    // Declared outside the write block because the thread must be joined after the outer section
    // ends; joining inside would wait for a reader that waits for this thread.
    std::optional<std::thread> other;
    {
        WriterSection outer(lock);
        {
            WriterSection inner(lock);
            EXPECT_EQ(lock.Inspect().writerDepth, 2);
            Section read(lock);
            EXPECT_EQ(lock.Inspect().readers, std::vector<int32_t>{Me()});
        }
        // Leaving the block destroyed the read section first and then the inner write section, so
        // the depth went from 2 to 1 and the outer hold remains.
        EXPECT_TRUE(lock.Inspect().readers.empty()) << "the read section took its entry back";
        EXPECT_EQ(lock.Inspect().writerDepth, 1);
        EXPECT_EQ(lock.Inspect().writer, Me());
        other.emplace([&] {
            Section read(lock);
            otherHolds = true;
        });
        // Without this wait the next check could pass merely because the other thread had not
        // started yet.
        WaitUntilQueued(lock);
        EXPECT_FALSE(otherHolds.load()) << "a reader waits for the last write hold";
    }
    other->join();
    EXPECT_TRUE(otherHolds.load());
    const ReaderWriterLock::Snapshot free = lock.Inspect();
    EXPECT_EQ(free.writer, 0);
    EXPECT_EQ(free.writerDepth, 0);
    EXPECT_TRUE(free.readers.empty());
}

TEST(ReaderWriterLock, ReaderBecomesWriterAfterTheOtherReaderLeavesAndKeepsItsEntry) {
    ReaderWriterLock lock;
    // Both threads must hold their read sections before the upgrader asks to write; otherwise it
    // could become writer with no other reader in its way.
    std::latch bothRead(2);
    std::latch otherMayLeave(1);
    std::atomic<bool> writing{false};
    std::atomic<int32_t> upgraderId{0};
    ReaderWriterLock::Snapshot whileWriting;
    ReaderWriterLock::Snapshot afterWriting;
    std::thread upgrader([&] {
        upgraderId = Me();
        Section read(lock);
        bothRead.arrive_and_wait();
        {
            WriterSection write(lock);
            writing = true;
            // Snapshots are stored here and compared only after the join, which makes the plain
            // variables safe to read from the test's thread.
            whileWriting = lock.Inspect();
        }
        afterWriting = lock.Inspect();
    });
    std::thread reader([&] {
        Section read(lock);
        bothRead.arrive_and_wait();
        otherMayLeave.wait();
    });
    WaitUntilQueued(lock);
    // The other reader keeps its entry until the latch is counted down, so the write section
    // cannot have been entered yet.
    EXPECT_FALSE(writing.load());
    otherMayLeave.count_down();
    reader.join();
    upgrader.join();
    EXPECT_TRUE(writing.load());
    EXPECT_EQ(whileWriting.writer, upgraderId.load());
    EXPECT_EQ(whileWriting.readers, std::vector<int32_t>{upgraderId.load()}) << "holds both";
    EXPECT_EQ(afterWriting.writer, 0);
    EXPECT_EQ(afterWriting.readers, std::vector<int32_t>{upgraderId.load()}) << "its read entry stays";
}

TEST(ReaderWriterLock, NewcomersQueueAtTheGateWhileHoldersReenter) {
    ReaderWriterLock lock;
    std::atomic<int> order{0};
    std::atomic<int> writerAt{0};
    std::atomic<int> newcomerAt{0};
    // The optional lets the test end this hold at a chosen moment with reset() instead of at the
    // end of a scope.
    std::optional<Section> first(std::in_place, lock);
    std::thread writer([&] {
        WriterSection write(lock);
        // The stamp is taken inside the section, so it records the order of entry: 1 for the
        // first, 2 for the second, while 0 means not entered.
        writerAt = ++order;
    });
    WaitUntilQueued(lock);
    {
        Section again(lock); // a holder re-enters without waiting at the gate
        // The readers list has one entry for each hold, not for each thread, so the same id
        // appears twice.
        EXPECT_EQ(lock.Inspect().readers, (std::vector<int32_t>{Me(), Me()}));
    }
    std::thread newcomer([&] {
        Section read(lock);
        newcomerAt = ++order;
    });
    // The newcomer cannot pass the gate that the writer holds; give it time to try.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(newcomerAt.load(), 0);
    EXPECT_EQ(writerAt.load(), 0);
    // This was the last read hold: the writer may now enter, and the newcomer follows once the
    // gate is free.
    first.reset();
    writer.join();
    newcomer.join();
    EXPECT_EQ(writerAt.load(), 1);
    EXPECT_EQ(newcomerAt.load(), 2);
}

TEST(ReaderWriterLock, UnheldSectionReleasesNothing) {
    ReaderWriterLock lock;
    Section read(lock);
    { UnheldSection never(lock); }
    // The thread's own real entry must survive, which shows that the unheld section did not take
    // back a hold belonging to someone else.
    EXPECT_EQ(lock.Inspect().readers, std::vector<int32_t>{Me()});
}

TEST(ReaderWriterLock, RandomisedStressFindsNoDeadlockAndKeepsWritersAlone) {
    ReaderWriterLock lock;
    std::atomic<bool> finished{false};
    // In a deadlock the joins below would never return, so a separate thread has to end the
    // process.
    std::thread watchdog([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!finished.load()) {
            if (std::chrono::steady_clock::now() > limit) {
                std::fprintf(stderr, "reader-writer lock stress: deadlock\n");
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::atomic<int> readersInside{0};
    std::atomic<int> writersInside{0};
    std::atomic<int> violations{0};
    std::vector<std::thread> threads;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        // The seed is captured by value because the loop goes on changing it; each thread's
        // sequence of modes is repeatable, though the interleaving is not.
        threads.emplace_back([&, seed] {
            std::mt19937 random(seed);
            for (int round = 0; round < 400; ++round) {
                // Nested holds of random modes, two deep at most.
                const bool outerWrite = random() % 3 == 0;
                const bool innerWrite = random() % 4 == 0;
                // A read hold with a write nested in it, the upgrade case, comes up in about 2/3 ×
                // 1/4 × 1/2 = 1/12 of the rounds, some 200 of 2400.
                const bool nest = random() % 2 == 0;
                Section outer(lock, outerWrite ? 1 : 0);
                auto check = [&](bool write) {
                    if (write) {
                        // fetch_add returns the count before the addition, so anything but 0 means
                        // another writer was inside. The counters drop back before check returns,
                        // so a thread's outer and inner checks never count against each other.
                        if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) ++violations;
                        writersInside.fetch_sub(1);
                    } else {
                        readersInside.fetch_add(1);
                        if (writersInside.load() != 0) ++violations;
                        readersInside.fetch_sub(1);
                    }
                };
                check(outerWrite);
                if (nest) {
                    Section inner(lock, innerWrite ? 1 : 0);
                    // A read section inside a write hold is still exclusive, so it is checked as a
                    // write.
                    check(innerWrite || outerWrite);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Set only after the workers are joined, so the whole run is watched, and before the
    // watchdog's join, which would otherwise last until the abort.
    finished = true;
    watchdog.join();
    EXPECT_EQ(violations.load(), 0);
    const ReaderWriterLock::Snapshot free = lock.Inspect();
    EXPECT_TRUE(free.readers.empty());
    EXPECT_EQ(free.writerDepth, 0);
}

} // namespace
