// Tests of the greedy replacement policy: the candidate order, one pass's destruction and thinning,
// the figures it recounts, and the worker thread woken through Morlane.
#include "title/imagecache/GreedyReplacement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "outside/win32/Clock.h"
#include "title/imagecache/tests/FakeCache.h"

namespace {

using namespace imagecache;
using namespace imagecache_testing;

using GreedyPrivate = CachePrivateInterface<TestTicket, TestData, TestFactory>;
using GreedyBox = Factory_Box<TestFactory, TestTicket>;
using GreedyWeight = DefaultFBWeight<GreedyBox>;
using Greedy = Greedy_CRA<GreedyPrivate, GreedyWeight>;

// The real policy without its thread: the tests run the passes themselves.
struct PassesByHand : Greedy {
    void* Start(GreedyPrivate&) { return nullptr; }
    void Wake(GreedyPrivate&) {}
    void Stop(GreedyPrivate&) {}
};

using HandCache = CacheImplementation<TestTicket, TestData, TestFactory, TestMeta, PassesByHand>;
using WorkerCache = CacheImplementation<TestTicket, TestData, TestFactory, TestMeta, Greedy>;

class GreedyTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_factories.clear();
        g_failCreation = false;
    }
    void TearDown() override { win32::SetClockOffsetForTesting(0); }
    // Produces and returns the picture of `key`, its factory then costing `cost`.
    template <typename Cache> void Produce(Cache& cache, int32_t key, int32_t cost) {
        TestData data;
        ASSERT_TRUE(cache.Get(Ticket(key), &data));
        g_factories.back()->cost = cost;
        ASSERT_TRUE(cache.Return(data));
    }
};

TEST_F(GreedyTest, LeastRecentlyUsedGoesFirstAndThePassStopsBelowFiveEighths) {
    HandCache cache(1000000);
    int64_t clock = 0;
    for (int32_t key : {1, 2, 3}) { // A, B, C
        win32::SetClockOffsetForTesting(clock += 100);
        Produce(cache, key, 400);
    }
    const std::vector<GreedyBox*> boxes = AllBoxes(cache);
    ASSERT_EQ(boxes.size(), 3u);
    for (GreedyBox* box : boxes) box->productionTime = 10;
    cache.SetSize(1000);
    EXPECT_EQ(cache.Properties().flexCacheContents, 1200);
    Greedy::Replace(cache);
    EXPECT_FALSE(boxes[0]->factory); // 1200 - 400 = 800 >= 625: A goes
    EXPECT_TRUE(boxes[1]->factory);  // 800 - 400 = 400 < 625: the pass stops
    EXPECT_TRUE(boxes[2]->factory);
    EXPECT_EQ(cache.Properties().flexCacheContents, 800);
    EXPECT_FALSE(cache.Properties().panic);
}

TEST_F(GreedyTest, CandidateOrderWeighsTimePerByteOverAge) {
    GreedyBox boxes[3];
    boxes[0].cost = 0;
    boxes[0].productionTime = 12;
    EXPECT_DOUBLE_EQ(GreedyWeight::Weight({&boxes[0], 50, 50}), 12.0); // cost 0 counts 1, age 0 counts 1
    boxes[1].cost = 4;
    boxes[1].productionTime = 12;
    EXPECT_DOUBLE_EQ(GreedyWeight::Weight({&boxes[1], 50, 48}), 1.0);         // 12 / 4 / 3
    EXPECT_DOUBLE_EQ(GreedyWeight::Weight({&boxes[1], 1, 0xFFFFFFFFu}), 1.0); // the age wraps
    EXPECT_TRUE(GreedyWeight::Less({&boxes[1], 50, 48}, {&boxes[0], 50, 50}));
    // Equal weights: the smaller `now`, then the lower box address.
    boxes[2].cost = 4;
    boxes[2].productionTime = 12;
    EXPECT_TRUE(GreedyWeight::Less({&boxes[2], 40, 38}, {&boxes[1], 50, 48}));
    EXPECT_TRUE(GreedyWeight::Less({&boxes[1], 50, 48}, {&boxes[2], 50, 48}));
    EXPECT_FALSE(GreedyWeight::Less({&boxes[2], 50, 48}, {&boxes[1], 50, 48}));
    EXPECT_FALSE(GreedyWeight::Less({&boxes[1], 50, 48}, {&boxes[1], 50, 48}));
}

TEST_F(GreedyTest, QuickFactoriesGoFirstInBoxAddressOrder) {
    HandCache cache(1000000);
    for (int32_t key = 1; key <= 4; ++key) Produce(cache, key, 100);
    std::vector<GreedyBox*> boxes = AllBoxes(cache);
    for (GreedyBox* box : boxes) box->productionTime = 0;
    boxes[1]->productionTime = 50; // the only one worth keeping
    cache.SetSize(300);            // contents 400; the pass destroys until below 187
    Greedy::Replace(cache);
    std::vector<GreedyBox*> kept;
    for (GreedyBox* box : boxes)
        if (box->factory) kept.push_back(box);
    GreedyBox* highest = nullptr; // of the three of weight 0, the one at the highest address stays
    for (GreedyBox* box : boxes)
        if (box != boxes[1] && (highest == nullptr || box > highest)) highest = box;
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE((kept[0] == boxes[1] && kept[1] == highest) || (kept[1] == boxes[1] && kept[0] == highest));
}

TEST_F(GreedyTest, APassBelowBudgetChangesNothing) {
    HandCache cache(1000);
    Produce(cache, 1, 100);
    CacheProperties& p = cache.Properties();
    p.flexCacheContents = 7; // figures a pass would recount
    p.panic = true;
    Greedy::Replace(cache);
    EXPECT_EQ(p.flexCacheContents, 7);
    EXPECT_TRUE(p.panic);
    EXPECT_TRUE(AllBoxes(cache).front()->factory);
}

TEST_F(GreedyTest, ReferencedFactoriesStayAndLeaveTheBudgetNegative) {
    HandCache cache(1000);
    TestData first;
    TestData second;
    ASSERT_TRUE(cache.Get(Ticket(1), &first));
    g_factories.back()->cost = 100;
    ASSERT_TRUE(cache.Get(Ticket(2), &second));
    g_factories.back()->cost = 100;
    cache.SetSize(150);
    cache.Properties().flexCacheSize = -1; // forces the pass
    Greedy::Replace(cache);
    EXPECT_EQ(cache.Properties().flexCacheContents, 0);
    EXPECT_EQ(cache.Properties().totalCacheContents, 200);
    EXPECT_EQ(cache.Properties().flexCacheSize, -50);
    EXPECT_TRUE(cache.Properties().panic);
    for (GreedyBox* box : AllBoxes(cache)) EXPECT_TRUE(box->factory);
    EXPECT_TRUE(cache.Return(first));
    EXPECT_TRUE(cache.Return(second));
}

TEST_F(GreedyTest, ThinningRemovesAtMostCountMinus1024EmptyBoxes) {
    HandCache cache(INT32_MAX);
    for (int32_t key = 0; key < 1500; ++key) Produce(cache, key, 1);
    std::vector<GreedyBox*> boxes = AllBoxes(cache);
    {
        WriterSection section(cache.GetLock());
        for (size_t i = 0; i < 600; ++i) cache.SwapOut(boxes[i * 2], false);
    }
    boxes[1]->flushed = true; // flushed, yet it holds a factory: it stays a candidate
    cache.Properties().flexCacheSize = -1;
    cache.Properties().totalCacheSize = INT32_MAX - 10000;
    Greedy::Replace(cache);
    const int32_t removed = 1500 - cache.BoxCount();
    EXPECT_GT(removed, 0);
    EXPECT_LE(removed, 476);
    EXPECT_EQ(cache.BoxCount() - int32_t(AllBoxes(cache).size()), 0);
    // A flushed empty box goes even where the allowance is 0.
    HandCache small(1000);
    Produce(small, 1, 10);
    Produce(small, 2, 10);
    std::vector<GreedyBox*> two = AllBoxes(small);
    {
        WriterSection section(small.GetLock());
        small.SwapOut(two[0], false);
    }
    two[0]->flushed = true;
    small.Properties().flexCacheSize = -1;
    Greedy::Replace(small);
    EXPECT_EQ(small.BoxCount(), 1);
}

TEST_F(GreedyTest, TheWorkerWakesThroughMorlaneAndStopsWithTheCache) {
    auto cache = std::make_unique<WorkerCache>(1000);
    auto* worker = static_cast<Greedy::ReplacementWorker*>(cache->Properties().craData);
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(worker->event, 0u);
    EXPECT_NE(worker->thread, 0u);
    for (int32_t key = 0; key < 30; ++key) Produce(*cache, key, 100); // 3000 over a budget of 1000
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int32_t contents = 0;
    size_t destroyed = 0;
    for (;;) {
        {
            WriterSection section(cache->GetLock());
            contents = cache->Properties().flexCacheContents;
            destroyed = 0;
            for (const auto& knobs : g_factories) destroyed += knobs->alive ? 0 : 1;
        }
        // Each wake-up (contents above 1000) ends in a pass that leaves between 525 and 625.
        if ((contents <= 1000 && destroyed > 0) || std::chrono::steady_clock::now() > limit) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LE(contents, 1000);
    EXPECT_GE(destroyed, 20u);
    cache.reset(); // joins the worker; ASan and TSan see any pass still running
}

TEST_F(GreedyTest, TouchStampsOnlyHandOutsAndReturns) {
    HandCache cache(1000);
    GreedyBox box;
    win32::SetClockOffsetForTesting(5000);
    for (int32_t event = 0; event <= 6; ++event) {
        box.lastAccess = 1;
        cache.Policy().Touch(cache, &box, event);
        const bool stamped = event == 0 || event == 1 || event == 6;
        EXPECT_EQ(box.lastAccess != 1, stamped) << event;
    }
}

} // namespace
