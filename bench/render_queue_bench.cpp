// The render queue's worker hand-off: a Flush round trip on an idle "VexilRender" beside a bare
// condition-variable round trip between two threads; and 10,000 requests from 4 threads to one entry,
// which the entry's queued mark folds into a few passes (counter "passes").
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ScopedLocks.h"
#include "title/layout/RenderQueue.h"

namespace {

using Lumaret::Implementation::WriteLock;

// An entry that counts its passes; a request enqueues it unless it is queued already.
class CountingEntry final : public QueuedRender, public Lumaret::Implementation::MutexThreadSafe {
public:
    CountingEntry() : idle_(morlane::SysCreateEvent(1, 1, nullptr)) {}
    ~CountingEntry() override { morlane::SysDestroyEvent(idle_); }
    void AddRects(const Lumaret::Box*, const Lumaret::Box*) override { RenderAll(); }
    void RenderAll() override {
        WriteLock lock(this);
        if (queued_) return;
        queued_ = true;
        RenderQueue::Enqueue(RenderQueue::Instance(), this);
    }
    void AddChanges(const Lumaret::ChangedObject*, const Lumaret::ChangedObject*) override { RenderAll(); }
    void MarkLayoutReplaced() override {}
    morlane::SysHandle GetIdleEvent() override { return idle_; }
    void Process() override {
        WriteLock lock(this);
        queued_ = false;
        ++passes;
    }
    void ClearQueued() override { queued_ = false; }

    std::atomic<int64_t> passes{0};

private:
    const morlane::SysHandle idle_;
    bool queued_ = false;
};

void BM_FlushRoundTripIdleWorker(benchmark::State& state) {
    RenderQueue::StartWorker();
    for (auto _ : state) RenderQueue::Flush();
}
BENCHMARK(BM_FlushRoundTripIdleWorker);

// The outside reference: one request and its answer through a mutex and two condition variables.
void BM_ConditionVariableRoundTrip(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable asked, answered;
    int64_t requests = 0, answers = 0;
    bool stop = false;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            asked.wait(lock, [&] { return stop || requests > answers; });
            if (stop) return;
            answers = requests;
            answered.notify_one();
        }
    });
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        ++requests;
        asked.notify_one();
        answered.wait(lock, [&] { return answers == requests; });
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    asked.notify_one();
    worker.join();
}
BENCHMARK(BM_ConditionVariableRoundTrip);

void BM_TenThousandRequestsOneEntry(benchmark::State& state) {
    RenderQueue::StartWorker();
    CountingEntry entry;
    for (auto _ : state) {
        std::vector<std::thread> requesters;
        for (int t = 0; t < 4; ++t)
            requesters.emplace_back([&] {
                for (int i = 0; i < 2500; ++i) entry.RenderAll();
            });
        for (std::thread& requester : requesters) requester.join();
        RenderQueue::Flush();
    }
    state.counters["passes"] =
        benchmark::Counter(static_cast<double>(entry.passes.load()), benchmark::Counter::kAvgIterations);
    RenderQueue::Cancel(&entry);
}
BENCHMARK(BM_TenThousandRequestsOneEntry)->Unit(benchmark::kMillisecond);

} // namespace
