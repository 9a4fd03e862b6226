// The cache template's replacement policy: a worker thread per cache that destroys idle factories,
// cheapest to lose first, until what they hold is below five eighths of their budget, and thins out
// the empty boxes kept for their statistics.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "outside/win32/Clock.h"
#include "title/imagecache/CacheImplementation.h"

namespace imagecache {

// One idle factory of a pass: its box, the pass's tick count and the box's last access then.
template <typename Box> struct ReplacementCandidate {
    Box* box = nullptr;
    uint32_t now = 0;
    uint32_t lastAccess = 0;
};

// Production time in milliseconds per byte held, over the age in milliseconds plus one: quick to
// make, large and long unused comes first.
template <typename Box> struct DefaultFBWeight {
    static double Weight(const ReplacementCandidate<Box>& c) {
        const Box& b = *c.box;
        double w = b.cost > 0 ? 1.0 / double(b.cost) : 1.0;
        w *= double(uint32_t(b.productionTime));
        w /= double(uint32_t(c.now - c.lastAccess + 1u));
        return w;
    }
    // The smaller weight, then the smaller `now`, then the lower box address.
    static bool Less(const ReplacementCandidate<Box>& a, const ReplacementCandidate<Box>& b) {
        const double wa = Weight(a);
        const double wb = Weight(b);
        if (wa != wb) return wa < wb;
        if (a.now != b.now) return a.now < b.now;
        return reinterpret_cast<uintptr_t>(a.box) < reinterpret_cast<uintptr_t>(b.box);
    }
};

// Empty boxes kept for their statistics before a pass thins them out.
inline constexpr int32_t kKeptEmptyBoxes = 1024;
// Failed waits in a row after which the worker gives up.
inline constexpr int32_t kWorkerWaitFailures = 1024;

template <typename PrivateInterface, typename Weight> class Greedy_CRA {
public:
    using Box = typename PrivateInterface::Box;
    using Candidate = ReplacementCandidate<Box>;

    // The record a cache keeps in its craData property.
    struct ReplacementWorker {
        morlane::SysHandle event = 0; // auto-reset wake-up; 0 when it could not be made
        std::atomic<bool> stop{false};
        morlane::SysHandle thread = 0;
        PrivateInterface* cache = nullptr;
    };

    // Makes the record (kept in craData, also answered) and, when its event could be made, the
    // worker thread; without an event the cache works without background replacement.
    void* Start(PrivateInterface& cache) {
        auto* worker = new ReplacementWorker;
        worker->cache = &cache;
        worker->event = morlane::SysCreateEvent(0, 0, nullptr);
        cache.Properties().craData = worker;
        if (worker->event == 0) return worker;
        worker->thread = morlane::SysStartThread(&WorkerMain, worker, 0, 2, nullptr, 0);
        if (worker->thread != 0) morlane::SysRunThread(worker->thread);
        return worker;
    }

    // Signals the worker; called under the cache lock.
    void Wake(PrivateInterface& cache) {
        auto* worker = static_cast<ReplacementWorker*>(cache.Properties().craData);
        if (worker != nullptr && worker->event != 0) morlane::SysSetEvent(worker->event);
    }

    // Ends the worker and frees its record. The wait has no time limit: the cache is destroyed
    // right after, and a pass still running would work on freed boxes (a pass always ends, and the
    // worker looks at `stop` after it).
    void Stop(PrivateInterface& cache) {
        auto* worker = static_cast<ReplacementWorker*>(cache.Properties().craData);
        if (worker == nullptr) return;
        if (worker->thread != 0) {
            worker->stop = true;
            if (morlane::SysSetEvent(worker->event) == 0) return;
            morlane::SysWaitForObject(worker->thread, morlane::kSysNoTimeLimit);
            if (morlane::SysCloseThread(worker->thread) == 0) return;
            worker->thread = 0;
        }
        if (worker->event != 0) morlane::SysDestroyEvent(worker->event);
        delete worker;
        cache.Properties().craData = nullptr;
    }

    // The time stamp: returns, hand-outs and the swap-out at a last return set lastAccess.
    void Touch(PrivateInterface&, Box* box, int32_t event) {
        if (box != nullptr &&
            (event == kEventReturned || event == kEventHandedOut || event == kEventReturnSwapOut))
            box->lastAccess = win32::timeGetTime();
    }

    // One pass, holding the cache lock for writing throughout.
    static void Replace(PrivateInterface& cache) {
        WriterSection section(cache.GetLock());
        CacheProperties& p = cache.Properties();
        if (p.flexCacheSize >= 0 && p.flexCacheContents < p.flexCacheSize) return;
        Pass pass;
        pass.count = cache.BoxCount();
        pass.phase = pass.count > 0 ? std::rand() % pass.count : 0;
        pass.step = pass.count > kKeptEmptyBoxes ? pass.count - kKeptEmptyBoxes : 0;
        cache.ForEachBox(&Visit, &pass);
        p.flexCacheContents = pass.flexContents;
        p.totalCacheContents = pass.totalContents;
        p.flexCacheSize = int32_t(int64_t(p.totalCacheSize) + p.flexCacheContents - p.totalCacheContents);
        const uint32_t now = win32::timeGetTime();
        for (Candidate& c : pass.candidates) c.now = now;
        std::sort(pass.candidates.begin(), pass.candidates.end(), &Weight::Less);
        for (const Candidate& c : pass.candidates) {
            Box* box = c.box;
            if (!box->factory || box->refCount > 0) continue;
            if (int64_t(p.flexCacheContents) - box->cost < int64_t(p.flexCacheSize) * 5 / 8) break;
            cache.SwapOut(box, false);
        }
        p.panic = p.flexCacheSize < 0;
    }

private:
    struct Pass {
        std::vector<Candidate> candidates;
        int32_t flexContents = 0;
        int32_t totalContents = 0;
        int32_t step = 0;
        int32_t count = 0;
        int32_t phase = 0;
    };

    // 32-bit sums that wrap as the cache's own figures do.
    static int32_t Wrap(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

    static int32_t Visit(Box* box, void* context) {
        Pass& pass = *static_cast<Pass*>(context);
        pass.phase += pass.step;
        if (box == nullptr) return kVisitContinue;
        if (box->refCount > 0) {
            if (box->factory) pass.totalContents = Wrap(pass.totalContents, box->cost);
            return kVisitContinue;
        }
        if (box->factory) {
            pass.candidates.push_back({box, 0, box->lastAccess});
            pass.flexContents = Wrap(pass.flexContents, box->cost);
            pass.totalContents = Wrap(pass.totalContents, box->cost);
            return kVisitContinue;
        }
        if (pass.phase >= pass.count || box->flushed) {
            pass.phase -= pass.count;
            return kVisitRemove;
        }
        return kVisitContinue;
    }

    static uint32_t WorkerMain(void* argument) {
        auto* worker = static_cast<ReplacementWorker*>(argument);
        int32_t failures = 0;
        for (;;) {
            if (morlane::SysWaitForObject(worker->event, morlane::kSysNoTimeLimit) ==
                morlane::kSysWaitFailed) {
                if (++failures > kWorkerWaitFailures) return 0;
                continue;
            }
            failures = 0;
            if (worker->stop) return 0;
            Replace(*worker->cache);
            if (worker->stop) return 0;
        }
    }
};

} // namespace imagecache
