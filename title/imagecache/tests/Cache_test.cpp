// Tests of the cache template on a small instantiation: a fake factory whose cost, busy and valid
// answers the tests set, a recording replacement policy, the accounting table, lookups, returns,
// flushes, re-entrant extraction and destruction.
#include "title/imagecache/CacheImplementation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "outside/win32/Clock.h"
#include "title/imagecache/tests/FakeCache.h"
#include "title/imagecache/tests/LockTesting.h"

namespace {

using namespace imagecache;
using namespace imagecache_testing;

using Private = CachePrivateInterface<TestTicket, TestData, TestFactory>;
using Box = Factory_Box<TestFactory, TestTicket>;

// The default event of -1 marks a call that carries none. Equality compares both fields, so
// {"Start"} matches only a recorded call without an event.
struct PolicyCall {
    std::string what;
    int32_t event = -1;
    bool operator==(const PolicyCall&) const = default;
};
std::vector<PolicyCall> g_policyCalls;
// Only its address matters: Start returns it, and a test looks for it in craData.
int g_workerRecord = 0;

// Records the calls; its time stamp sets lastAccess as the real policy's does.
struct RecordingPolicy {
    void* Start(Private&) {
        g_policyCalls.push_back({"Start"});
        return &g_workerRecord;
    }
    // Checked at every wake in every test: the idle contents must exceed what is left of the
    // budget, whichever call caused it.
    void Wake(Private& cache) {
        EXPECT_GT(cache.Properties().flexCacheContents, cache.Properties().flexCacheSize);
        g_policyCalls.push_back({"Wake"});
    }
    void Stop(Private&) { g_policyCalls.push_back({"Stop"}); }
    // Events 0, 1 and 6 stamp the box; the others leave lastAccess alone. The takeover and wrap
    // tests depend on these stamps.
    void Touch(Private&, Box* box, int32_t event) {
        g_policyCalls.push_back({"Touch", event});
        if (event == 0 || event == 1 || event == 6) box->lastAccess = win32::timeGetTime();
    }
};

using TestCache = CacheImplementation<TestTicket, TestData, TestFactory, TestMeta, RecordingPolicy>;

// Boxes with equal tickets come in the order they were made, so front() is the old one and back()
// the new one in the tests below. The pointers are borrowed: one dangles as soon as the cache
// discards its box.
std::vector<Box*> Boxes(TestCache& cache) {
    return AllBoxes(cache);
}

class CacheTest : public ::testing::Test {
protected:
    // The globals are cleared before the cache is built, because its constructor already calls
    // Start. Clearing them afterwards would lose the entry that the policy test expects first.
    void SetUp() override {
        g_factories.clear();
        g_policyCalls.clear();
        g_failCreation = false;
        cache = std::make_unique<TestCache>(1000);
    }
    // The clock offset is global, so it is put back for the tests that follow. Resetting the cache
    // again is harmless where a test has already destroyed it.
    void TearDown() override {
        cache.reset();
        win32::SetClockOffsetForTesting(0);
    }
    CacheProperties& P() { return cache->Properties(); }
    std::unique_ptr<TestCache> cache;
};

TEST_F(CacheTest, EqualTicketsShareOneBox) {
    EXPECT_EQ(P().totalCacheSize, 1000);
    EXPECT_EQ(P().flexCacheSize, 1000);
    EXPECT_EQ(P().craData, &g_workerRecord);
    TestData first;
    TestData second;
    ASSERT_TRUE(cache->Get(Ticket(7), &first));
    ASSERT_TRUE(cache->Get(Ticket(7), &second));
    // The second Get found the first one's box: one miss and one production for the first call,
    // one hit for the second, and both hold a reference.
    ASSERT_EQ(Boxes(*cache).size(), 1u);
    Box* box = Boxes(*cache).front();
    EXPECT_EQ(box->misses, 1);
    EXPECT_EQ(box->swappedIn, 1);
    EXPECT_EQ(box->hits, 1);
    EXPECT_EQ(box->refCount, 2);
    EXPECT_EQ(g_factories.size(), 1u);
    EXPECT_TRUE(cache->Return(first));
    EXPECT_TRUE(cache->Return(second));
    // At count 0 the factory stays cached and its cost of 100 counts as idle contents, which a
    // replacement pass may reclaim.
    EXPECT_EQ(box->refCount, 0);
    EXPECT_EQ(P().flexCacheContents, 100);
    EXPECT_EQ(P().totalCacheContents, 100);
    // The factory is still cached and its Owns would accept this handle, so the refusal cannot
    // come from an unknown handle.
    EXPECT_FALSE(cache->Return(second)) << "already returned";
}

TEST_F(CacheTest, TicketsThatProduceNothingLeaveNoBox) {
    // Has a key but no steps, so there is no first step to create a factory from.
    TestTicket empty;
    empty.key = 1;
    TestTicket missingWord = Ticket(2);
    // One null function is enough to make Complete() false, even though `create` is still set.
    missingWord.steps[0].header.describe = nullptr;
    TestData data;
    EXPECT_FALSE(cache->Get(empty, &data));
    EXPECT_FALSE(cache->Get(missingWord, &data));
    // MakeFactory now returns null before it records any knobs, so this ticket is well formed and
    // fails only in production.
    g_failCreation = true;
    EXPECT_FALSE(cache->Get(Ticket(3), &data));
    EXPECT_EQ(cache->BoxCount(), 0);
    EXPECT_EQ(g_policyCalls.back(), (PolicyCall{"Touch", kEventProductionFailed}));
    EXPECT_FALSE(cache->Get(Ticket(3), nullptr));
}

TEST_F(CacheTest, UnknownDataComesBackFalseAndChangesNothing) {
    TestData data;
    ASSERT_TRUE(cache->Get(Ticket(5), &data));
    // A copy, not a reference, or the comparisons below would compare the figures with themselves.
    const CacheProperties before = P();
    // The same low 32 bits under other high bits: another pointer.
    const uintptr_t handle = reinterpret_cast<uintptr_t>(data.handle);
    // For the first factory the handle is 0xA50000000010, so the last two values are
    // 0xA51000000010 and 0x10. A lookup that compared only 32 bits would accept both.
    for (uintptr_t other : {uintptr_t{12345}, handle ^ (uintptr_t{1} << 36), handle & 0xFFFFFFFFu}) {
        TestData stranger;
        stranger.handle = reinterpret_cast<void*>(other);
        EXPECT_FALSE(cache->Return(stranger)) << std::hex << other;
    }
    EXPECT_EQ(Boxes(*cache).front()->refCount, 1);
    EXPECT_EQ(P().flexCacheSize, before.flexCacheSize);
    EXPECT_EQ(P().flexCacheContents, before.flexCacheContents);
    EXPECT_TRUE(cache->Return(data));
}

TEST_F(CacheTest, FlushAllWhileOutstandingMakesASecondBox) {
    TestData old;
    ASSERT_TRUE(cache->Get(Ticket(9), &old));
    // The factory is still in use, so the flush can only mark its box. The marked box no longer
    // serves lookups, and the next Get of the same ticket has to produce again.
    EXPECT_TRUE(cache->FlushAll());
    TestData fresh;
    ASSERT_TRUE(cache->Get(Ticket(9), &fresh));
    ASSERT_EQ(cache->BoxCount(), 2);
    ASSERT_EQ(g_factories.size(), 2u);
    EXPECT_NE(old.handle, fresh.handle);
    EXPECT_TRUE(cache->Return(old));
    EXPECT_FALSE(g_factories[0]->alive) << "a flushed box's factory goes with its last Data";
    EXPECT_TRUE(g_factories[1]->alive);
    ASSERT_EQ(cache->BoxCount(), 2) << "the old box stays as an empty flushed entry";
    // Unlike a stale box, which is discarded with its last Data, a flushed one stays listed
    // without a factory until something else removes it.
    Box* oldBox = Boxes(*cache).front();
    EXPECT_TRUE(oldBox->flushed);
    EXPECT_EQ(oldBox->factory, nullptr);
    EXPECT_TRUE(cache->Return(fresh));
}

TEST_F(CacheTest, StaleBoxHandsItsStatisticsToTheNewOne) {
    TestData old;
    ASSERT_TRUE(cache->Get(Ticket(4), &old));
    Box* oldBox = Boxes(*cache).front();
    // A known time makes the average checkable: with a new production of t ms the result is (40 +
    // t) / 2, which is 20 for t = 0 and stays within 40 while t is at most 40.
    oldBox->productionTime = 40;
    // The next Get finds this factory invalid, marks its box stale and makes a second box. The
    // outstanding Data keeps the old box alive meanwhile.
    g_factories[0]->valid = false;
    TestData fresh;
    ASSERT_TRUE(cache->Get(Ticket(4), &fresh));
    ASSERT_EQ(cache->BoxCount(), 2);
    EXPECT_TRUE(oldBox->stale);
    Box* newBox = Boxes(*cache).back();
    EXPECT_EQ(newBox->misses, 2) << "the old box's miss, and its own";
    EXPECT_EQ(newBox->swappedIn, 2);
    EXPECT_EQ(newBox->hits, 0);
    EXPECT_LE(newBox->productionTime, 40u) << "averaged with the old box's";
    EXPECT_GE(newBox->productionTime, 20u);
    EXPECT_TRUE(cache->Return(old));
    // From here on oldBox points at a box that is gone and must not be read.
    EXPECT_EQ(cache->BoxCount(), 1) << "the stale box is discarded with its last Data";
    EXPECT_FALSE(g_factories[0]->alive);
    EXPECT_TRUE(cache->Return(fresh));
}

TEST_F(CacheTest, NewBoxTakesOverTheMostRecentlyAccessedStaleOrProducingBox) {
    TestData first;
    TestData second;
    ASSERT_TRUE(cache->Get(Ticket(6), &first));
    g_factories[0]->valid = false;
    ASSERT_TRUE(cache->Get(Ticket(6), &second));
    g_factories[1]->valid = false;
    ASSERT_EQ(cache->BoxCount(), 2);
    Box* older = Boxes(*cache)[0];
    Box* newer = Boxes(*cache)[1];
    // List order and access order are made to disagree: the older box gets the later access, 900
    // against 500. The hit counts 11 and 22 then tell which box the new one copied.
    older->lastAccess = 900;
    older->hits = 11;
    newer->lastAccess = 500;
    newer->hits = 22;
    TestData third;
    ASSERT_TRUE(cache->Get(Ticket(6), &third));
    ASSERT_EQ(cache->BoxCount(), 3);
    EXPECT_EQ(Boxes(*cache)[2]->hits, 11) << "the box accessed last, not the one met last";
    // A box in production counts as well.
    g_factories[2]->valid = false;
    Box* thirdBox = Boxes(*cache)[2];
    // 5000 is later than the 900 and 500 of the other two, so this box wins only if boxes in
    // production are considered at all.
    thirdBox->lastAccess = 5000;
    thirdBox->hits = 33;
    thirdBox->producing = true;
    TestData fourth;
    ASSERT_TRUE(cache->Get(Ticket(6), &fourth));
    EXPECT_EQ(Boxes(*cache)[3]->hits, 33);
    // The flag was raised by hand with no production running, so nothing else would lower it
    // before the returns.
    thirdBox->producing = false;
    for (const TestData& data : {first, second, third, fourth}) EXPECT_TRUE(cache->Return(data));
}

TEST_F(CacheTest, NoBudgetDestroysTheFactoryAtItsReturn) {
    EXPECT_EQ(cache->SetSize(0), 0);
    EXPECT_EQ(cache->GetSize(), 0);
    TestData data;
    ASSERT_TRUE(cache->Get(Ticket(1), &data));
    // Handing out a factory of cost 100 takes its cost from a budget of 0. The flexible size
    // becomes -100, below the idle contents of 0, and that is panic.
    EXPECT_TRUE(P().panic);
    EXPECT_TRUE(cache->Return(data));
    Box* box = Boxes(*cache).front();
    // The factory goes during the Return itself, without a replacement pass, while the box remains
    // and keeps its statistics.
    EXPECT_EQ(box->swappedOut, 1);
    EXPECT_EQ(box->factory, nullptr);
    EXPECT_FALSE(g_factories[0]->alive);
}

TEST_F(CacheTest, InvalidateMarksOnce) {
    TestData data;
    ASSERT_TRUE(cache->Get(Ticket(3), &data));
    // False when no box has the ticket, and below also when the box is already marked; true means
    // that this call did the marking.
    EXPECT_FALSE(cache->Invalidate(Ticket(2)));
    EXPECT_TRUE(cache->Invalidate(Ticket(3)));
    EXPECT_FALSE(cache->Invalidate(Ticket(3)));
    EXPECT_TRUE(cache->Return(data));
}

TEST_F(CacheTest, AccountFollowsTheEventTable) {
    // This box is never put into the cache, so the figures move only through the Account calls
    // below.
    Box box;
    auto knobs = std::make_shared<Knobs>();
    box.factory = std::make_unique<TestFactory>(knobs);
    struct Row {
        int32_t cost; // the factory's cost before the event; -1 destroys the factory first
        int32_t event;
        int32_t refCount, total, flexContents, flexSize;
        bool panic;
    };
    // The rows build on each other, so their order matters. While the box is referenced, flexSize
    // plus its booked cost stays 1000: 700 + 300, then 600 + 400. When the count reaches 0 with
    // the cost now 500, the size regains the 400 booked earlier (600 + 400 = 1000) and the
    // contents gain the new 500.
    const Row rows[] = {
        {300, 2, 0, 300, 300, 1000, false},    // produced
        {300, 1, 1, 300, 0, 700, false},       // handed out, count becomes 1
        {400, 1, 2, 400, 0, 600, false},       // count above 1: − delta
        {400, 0, 1, 400, 0, 600, false},       // count still above 0
        {500, 0, 0, 500, 500, 1000, false},    // count reaches 0: + new cost, + old cost
        {500, 4, 0, 500, 500, 1000, false},    // production failed
        {500, 5, 0, 500, 500, 1000, false},    // destruction refused
        {-1, 3, 0, 0, 0, 1000, false},         // destroyed: − old cost
        {-1, 0, 0, 0, 0, 1000, false},         // a return below 0 stays at 0
        {1200, 2, 0, 1200, 1200, 1000, false}, // produced again
        {1200, 1, 1, 1200, 0, -200, true},     // over budget
    };
    for (const Row& row : rows) {
        // The factory goes before the event is booked, so Account can no longer ask it for a cost
        // and has to subtract the one remembered in the box, 500 in this table.
        if (row.cost < 0) {
            box.factory.reset();
        } else if (!box.factory) {
            box.factory = std::make_unique<TestFactory>(knobs);
        }
        knobs->cost = row.cost;
        cache->Account(&box, row.event);
        SCOPED_TRACE("event " + std::to_string(row.event) + " cost " + std::to_string(row.cost));
        EXPECT_EQ(box.refCount, row.refCount);
        EXPECT_EQ(P().totalCacheContents, row.total);
        EXPECT_EQ(P().flexCacheContents, row.flexContents);
        EXPECT_EQ(P().flexCacheSize, row.flexSize);
        EXPECT_EQ(P().panic, row.panic);
    }
    // A null box must be tolerated; this passes by not crashing.
    cache->Account(nullptr, 1);
    box.factory.reset();
}

TEST_F(CacheTest, PolicyHearsTheEventsAndWakesOnlyOverBudget) {
    EXPECT_EQ(g_policyCalls, (std::vector<PolicyCall>{{"Start"}}));
    g_policyCalls.clear();
    TestData data;
    ASSERT_TRUE(cache->Get(Ticket(1), &data));
    // A miss is booked as two events, produced and then handed out. Nothing is over budget, so
    // there is no Wake.
    EXPECT_EQ(g_policyCalls, (std::vector<PolicyCall>{{"Touch", 2}, {"Touch", 1}}));
    ASSERT_TRUE(cache->Return(data));
    EXPECT_EQ(g_policyCalls.back(), (PolicyCall{"Touch", 0}));
    // 100 idle bytes against a budget of 50: the next check wakes the worker.
    cache->SetSize(50);
    ASSERT_TRUE(cache->Get(Ticket(1), &data));
    // Cleared after the Get, so that the comparison sees the calls of the Return alone.
    g_policyCalls.clear();
    ASSERT_TRUE(cache->Return(data));
    EXPECT_EQ(g_policyCalls, (std::vector<PolicyCall>{{"Touch", 0}, {"Wake"}}));
    // A busy factory refuses its destruction.
    g_factories[0]->busy = true;
    g_factories[0]->valid = false;
    g_policyCalls.clear();
    ASSERT_TRUE(cache->Get(Ticket(1), &data));
    // The Get first tries to destroy the invalid factory, is refused because it is busy, and then
    // produces a second box beside it.
    EXPECT_EQ(g_policyCalls.front(), (PolicyCall{"Touch", 5}));
    EXPECT_TRUE(g_factories[0]->alive) << "the busy factory stays tracked";
    EXPECT_EQ(cache->BoxCount(), 2);
    ASSERT_TRUE(cache->Return(data));
    g_factories[0]->busy = false;
    g_policyCalls.clear();
    cache.reset();
    // Stop has to precede the swap-outs: a policy with a worker thread could otherwise still be
    // walking boxes that are being destroyed.
    EXPECT_EQ(g_policyCalls.front(), (PolicyCall{"Stop"}));
}

TEST_F(CacheTest, TickCountWrapsInsideProductionAndAccess) {
    // Start half a second before the 32-bit tick count wraps (the clock runs on: the margin keeps the
    // production on this side of the wrap on a loaded machine), then move past it.
    const uint32_t now = win32::timeGetTime();
    // The clock now reads 0xFFFFFFFF - 500. The sum is done in 64 bits, so the offset itself does
    // not wrap.
    win32::SetClockOffsetForTesting(int64_t{0xFFFFFFFFu} - now - 500);
    TestData data;
    ASSERT_TRUE(cache->Get(Ticket(8), &data));
    Box* box = Boxes(*cache).front();
    EXPECT_LT(box->productionTime, 1000u) << "differences, not absolute ticks";
    EXPECT_GE(box->lastAccess, 0xFFFFFFFFu - 60000u) << "just before the wrap";
    // The clock now stands at 0xFFFFFFFF + 20, which reads as 19 in 32 bits, plus the milliseconds
    // run since `now` was taken.
    win32::SetClockOffsetForTesting(int64_t{0xFFFFFFFFu} - now + 20);
    ASSERT_TRUE(cache->Return(data));
    EXPECT_LT(box->lastAccess, 1000u) << "the tick count wrapped";
}

TEST_F(CacheTest, ExtractMayAskTheSameCache) {
    TestData inner;
    ASSERT_TRUE(cache->Get(Ticket(2), &inner));
    ASSERT_TRUE(cache->Return(inner));
    const TestTicket innerTicket = Ticket(2);
    g_failCreation = false;
    TestData outer;
    // The next factory made asks for ticket 2 from inside its Extract, under the held lock.
    ASSERT_TRUE(cache->Get(Ticket(3), &outer));
    // The knobs exist only once the first Get has made the factory, so the nested request takes
    // effect at the second Get. They hold a bare pointer, and innerTicket must outlive that call.
    g_factories[1]->nested = &innerTicket;
    ASSERT_TRUE(cache->Return(outer));
    ASSERT_TRUE(cache->Get(Ticket(3), &outer));
    EXPECT_TRUE(g_factories[1]->nestedOk);
    // The front box is ticket 2, the lower key; its single hit is the nested Get.
    EXPECT_EQ(Boxes(*cache).front()->hits, 1);
    ASSERT_TRUE(cache->Return(outer));
}

// While the replacement pass holds the lock on its thread, the marking and sizing calls wait for it.
TEST_F(CacheTest, MarkingAndSizingWaitForTheLockHolder) {
    TestData data;
    ASSERT_TRUE(cache->Get(Ticket(1), &data));
    ASSERT_TRUE(cache->Return(data));
    std::latch holding(1);
    std::latch release(1);
    std::thread pass([&] {
        // The lock must be held by another thread, since its own holder may enter again, as the
        // nested Extract does.
        WriterSection section(cache->GetLock());
        holding.count_down();
        release.wait();
    });
    holding.wait();
    std::atomic<int> done{0};
    std::thread caller([&] {
        cache->Invalidate(Ticket(1));
        ++done;
        cache->FlushAll();
        cache->SetSize(500);
        done += cache->GetSize() == 500 ? 1 : 0;
    });
    // Without this wait a count of 0 could merely mean that the caller had not started yet.
    imagecache_testing::WaitUntilQueued(cache->GetLock());
    EXPECT_EQ(done.load(), 0);
    release.count_down();
    pass.join();
    caller.join();
    // One for the finished Invalidate and one for GetSize reading back the 500 just set.
    EXPECT_EQ(done.load(), 2);
}

TEST_F(CacheTest, DestructionSwapsEveryFactoryOut) {
    TestData kept;
    TestData returned;
    ASSERT_TRUE(cache->Get(Ticket(1), &kept));
    // The three tickets cover the three states at destruction: still handed out, idle, and idle
    // with a factory that refuses to be destroyed.
    ASSERT_TRUE(cache->Get(Ticket(2), &returned));
    ASSERT_TRUE(cache->Return(returned));
    ASSERT_TRUE(cache->Get(Ticket(3), &returned));
    g_factories[2]->busy = true;
    ASSERT_TRUE(cache->Return(returned));
    g_policyCalls.clear();
    cache.reset();
    // The knobs are shared with g_factories, so they can still be read after the factories are
    // gone.
    for (const auto& knobs : g_factories) EXPECT_FALSE(knobs->alive);
    int destroyed = 0;
    for (const PolicyCall& call : g_policyCalls) destroyed += call == PolicyCall{"Touch", 3};
    EXPECT_EQ(destroyed, 2) << "the busy one goes with its box";
}

} // namespace

namespace {

TEST_F(CacheTest, StatisticsReportEveryBoxThenTheSummary) {
    // Leaves ample budget for the cost of 4096 set below, so the factory is still cached when the
    // report is made.
    cache->SetSize(1000000);
    TestData first;
    TestData second;
    ASSERT_TRUE(cache->Get(Ticket(3), &first));
    g_factories.back()->cost = 4096;
    ASSERT_TRUE(cache->Get(Ticket(3), &second));
    ASSERT_TRUE(cache->Return(first));
    ASSERT_TRUE(cache->Return(second));
    // The leading "<" shows that the report is appended to the text already in the buffer, not
    // written over it.
    char text[2048] = "<";
    int room = 2000;
    ASSERT_TRUE(cache->GetStatistics(text, &room));
    // The room is read but not reduced by what was written.
    EXPECT_EQ(room, 2000);
    EXPECT_STREQ(text,
                 "<Factory_Box:\n Cost in Memory: 4096\n Reference Count: 0\n Hit Count: 1\n Miss Count: 1"
                 "\n Hit Ratio: 0.500000\n Num Times Swapped In: 1\n Num Times Swapped Out: 0"
                 "\n Is currently cached.\n"
                 "Hit Count: 1\nMiss Count: 1\nHit Ratio: 0.500000\nRef Count: 0\n Total Currently Cached: 1"
                 "\n Total FBs: 1\n");
    // The block fits but the summary does not: still true.
    const size_t block = std::strlen(text) - 1 - std::strlen(std::strstr(text, "Hit Count: 1\nMiss"));
    // `block` is the length of the box's part alone. The search for the summary skips the box's
    // own hit line, because there a space follows the line break before "Miss".
    text[0] = 0;
    room = int(block) + 5;
    EXPECT_TRUE(cache->GetStatistics(text, &room));
    EXPECT_EQ(std::strlen(text), block);
    text[0] = 0;
    room = 11; // shorter than "Factory_Box:"
    EXPECT_FALSE(cache->GetStatistics(text, &room));
    // A block that does not fit is left out whole, with no partial text.
    EXPECT_STREQ(text, "");
}

TEST_F(CacheTest, StatisticsOfAnEmptyCacheAreTheSummaryAlone) {
    char text[512] = "";
    int room = 500;
    // Without boxes there is still a summary to write, so the result is true, and the hit ratio of
    // no lookups is reported as 0, not as a division by zero.
    EXPECT_TRUE(cache->GetStatistics(text, &room));
    EXPECT_STREQ(text,
                 "Hit Count: 0\nMiss Count: 0\nHit Ratio: 0.000000\nRef Count: 0\n Total Currently Cached: 0"
                 "\n Total FBs: 0\n");
}

TEST_F(CacheTest, StatisticsWaitForTheLockHolder) {
    std::atomic<bool> reported{false};
    // Declared outside the block so that the join comes after the lock is released; joining inside
    // would wait forever for a reader that needs the lock.
    std::thread reader;
    {
        WriterSection held(cache->GetLock());
        reader = std::thread([&] {
            char text[512] = "";
            int room = 500;
            cache->GetStatistics(text, &room);
            reported = true;
        });
        imagecache_testing::WaitUntilQueued(cache->GetLock());
        EXPECT_FALSE(reported);
    }
    reader.join();
    EXPECT_TRUE(reported);
}

} // namespace
