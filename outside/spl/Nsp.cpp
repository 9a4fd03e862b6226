// FFTW plans per order, one for each preparation, with an output buffer each. FFTW's in-place split
// transforms are not safe to run on several threads at once, so the plans are out of place: the
// transform writes into the claimed plan's buffer and copies the result back into the caller's
// arrays. Each transform claims a plan of its order that no other transform holds; every user that
// prepared the order brings one plan into the pool.
#include "outside/spl/Nsp.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include <fftw3.h>

namespace spl {

namespace {

// Preparations one order holds at most.
constexpr int kPoolSize = 64;

struct PlanEntry {
    std::atomic<fftwf_plan> plan{nullptr};
    std::atomic<bool> busy{false};
    float* outRe = nullptr; // 2^order floats each, owned with the plan
    float* outIm = nullptr;
};

struct OrderPool {
    PlanEntry entries[kPoolSize];
    int preparations = 0; // under the planner lock
};

std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

OrderPool& pool(int order) {
    static OrderPool pools[kMaxOrder + 1];
    return pools[order];
}

// Out of place into the entry's buffers and alignment-free, so that the plan serves every pair of
// arrays of the order. False (nothing kept) when memory or the plan cannot be had.
bool makePlan(PlanEntry& entry, int order) {
    const auto n = static_cast<size_t>(1) << order;
    float* re = fftwf_alloc_real(n);
    float* im = fftwf_alloc_real(n);
    float* outRe = fftwf_alloc_real(n);
    float* outIm = fftwf_alloc_real(n);
    fftwf_plan plan = nullptr;
    if (re != nullptr && im != nullptr && outRe != nullptr && outIm != nullptr) {
        fftwf_iodim dim{static_cast<int>(n), 1, 1};
        plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, outRe, outIm,
                                         FFTW_ESTIMATE | FFTW_UNALIGNED);
    }
    fftwf_free(re);
    fftwf_free(im);
    if (plan == nullptr) {
        fftwf_free(outRe);
        fftwf_free(outIm);
        return false;
    }
    entry.outRe = outRe;
    entry.outIm = outIm;
    entry.plan.store(plan, std::memory_order_release);
    return true;
}

bool claim(PlanEntry& entry) {
    bool expected = false;
    return entry.busy.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

int prepare(OrderPool& p, int order) {
    std::lock_guard<std::mutex> guard(plannerLock());
    for (PlanEntry& entry : p.entries) {
        if (entry.plan.load(std::memory_order_relaxed) != nullptr) continue;
        if (!makePlan(entry, order)) return NSP_StsNoMem;
        ++p.preparations;
        return NSP_StsOk;
    }
    return NSP_StsNoMem;
}

int release(OrderPool& p) {
    std::lock_guard<std::mutex> guard(plannerLock());
    if (p.preparations == 0) return NSP_StsNotReady;
    // A plan no transform holds; the releasing user runs no transform of its own meanwhile, so one
    // is free (or becomes free when a transform of another user ends).
    for (;;) {
        for (PlanEntry& entry : p.entries) {
            if (entry.plan.load(std::memory_order_relaxed) == nullptr || !claim(entry)) continue;
            fftwf_plan plan = entry.plan.exchange(nullptr, std::memory_order_acq_rel);
            if (plan != nullptr) {
                fftwf_destroy_plan(plan);
                fftwf_free(entry.outRe);
                fftwf_free(entry.outIm);
                entry.outRe = nullptr;
                entry.outIm = nullptr;
            }
            entry.busy.store(false, std::memory_order_release);
            if (plan == nullptr) continue;
            --p.preparations;
            return NSP_StsOk;
        }
    }
}

int transform(OrderPool& p, int order, float* re, float* im) {
    const size_t bytes = (static_cast<size_t>(1) << order) * sizeof(float);
    for (PlanEntry& entry : p.entries) {
        if (entry.plan.load(std::memory_order_acquire) == nullptr || !claim(entry)) continue;
        // Claimed: the plan and its buffers cannot be released until the claim ends.
        fftwf_plan plan = entry.plan.load(std::memory_order_acquire);
        if (plan != nullptr) {
            fftwf_execute_split_dft(plan, re, im, entry.outRe, entry.outIm);
            std::memcpy(re, entry.outRe, bytes);
            std::memcpy(im, entry.outIm, bytes);
        }
        entry.busy.store(false, std::memory_order_release);
        if (plan != nullptr) return NSP_StsOk;
    }
    return NSP_StsNotReady;
}

} // namespace

int nspcrFft(float* re, float* im, int order, int flags) {
    if (order < 0 || order > kMaxOrder) return NSP_StsBadArg;
    OrderPool& p = pool(order);
    if (flags & NSP_Init) return prepare(p, order);
    if (flags & NSP_Free) return release(p);
    if (flags != NSP_Forw || re == nullptr || im == nullptr) return NSP_StsBadArg;
    return transform(p, order, re, im);
}

int nspPreparedCount(int order) {
    if (order < 0 || order > kMaxOrder) return 0;
    std::lock_guard<std::mutex> guard(plannerLock());
    return pool(order).preparations;
}

void nspsbCopy(const float* src, float* dst, int n) {
    if (src == nullptr || dst == nullptr) return;
    for (int i = n - 1; i >= 0; --i) dst[i] = src[i];
}

} // namespace spl
