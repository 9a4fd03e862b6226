// FFTW plans per transform and order, one for each preparation, with work buffers each. FFTW's in-place
// transforms are not safe to run on several threads at once, so the plans are out of place: the
// transform writes into the claimed plan's buffers and copies the result back into the caller's
// arrays. Each transform claims a plan of its kind and order that no other transform holds; every user
// that prepared the order brings one plan into the pool. The real transforms repack FFTW's half-complex
// order (r0, r1 .. rN/2, iN/2-1 .. i1) into the kit's packed order (r0, r1, i1, r2, i2, .., rN/2).
#include "outside/spl/Nsp.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include <fftw3.h>

namespace spl {

namespace {

// Preparations one order holds at most.
constexpr int kPoolSize = 64;

// The transforms the kit prepares per order.
enum Kind { kComplex, kRealForward, kPackedInverse, kKinds };

struct PlanEntry {
    std::atomic<fftwf_plan> plan{nullptr};
    std::atomic<bool> busy{false};
    float* outRe = nullptr; // 2^order floats each, owned with the plan
    float* outIm = nullptr; // the real transforms' second work buffer
};

struct OrderPool {
    PlanEntry entries[kPoolSize];
    int preparations = 0; // under the planner lock
};

std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

OrderPool& pool(Kind kind, int order) {
    static OrderPool pools[kKinds][kMaxOrder + 1];
    return pools[kind][order];
}

// Out of place into the entry's buffers and alignment-free, so that the plan serves every array of
// the order. False (nothing kept) when memory or the plan cannot be had.
bool makePlan(PlanEntry& entry, Kind kind, int order) {
    const auto n = static_cast<size_t>(1) << order;
    float* re = fftwf_alloc_real(n);
    float* im = fftwf_alloc_real(n);
    float* outRe = fftwf_alloc_real(n);
    float* outIm = fftwf_alloc_real(n);
    fftwf_plan plan = nullptr;
    if (re != nullptr && im != nullptr && outRe != nullptr && outIm != nullptr) {
        if (kind == kComplex) {
            fftwf_iodim dim{static_cast<int>(n), 1, 1};
            plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, outRe, outIm,
                                             FFTW_ESTIMATE | FFTW_UNALIGNED);
        } else {
            plan = fftwf_plan_r2r_1d(static_cast<int>(n), re, outRe,
                                     kind == kRealForward ? FFTW_R2HC : FFTW_HC2R,
                                     FFTW_ESTIMATE | FFTW_UNALIGNED | FFTW_DESTROY_INPUT);
        }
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

int prepare(OrderPool& p, Kind kind, int order) {
    std::lock_guard<std::mutex> guard(plannerLock());
    for (PlanEntry& entry : p.entries) {
        if (entry.plan.load(std::memory_order_relaxed) != nullptr) continue;
        if (!makePlan(entry, kind, order)) return NSP_StsNoMem;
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

// FFTW's half-complex order into the packed order, and back.
void toPacked(const float* hc, float* packed, int n) {
    packed[0] = hc[0];
    for (int k = 1; 2 * k < n; ++k) {
        packed[2 * k - 1] = hc[k];
        packed[2 * k] = hc[n - k];
    }
    if (n > 1) packed[n - 1] = hc[n / 2];
}

void fromPacked(const float* packed, float* hc, int n) {
    hc[0] = packed[0];
    for (int k = 1; 2 * k < n; ++k) {
        hc[k] = packed[2 * k - 1];
        hc[n - k] = packed[2 * k];
    }
    if (n > 1) hc[n / 2] = packed[n - 1];
}

void run(Kind kind, PlanEntry& entry, fftwf_plan plan, int order, float* re, float* im) {
    const int n = 1 << order;
    const size_t bytes = static_cast<size_t>(n) * sizeof(float);
    switch (kind) {
    case kComplex:
        fftwf_execute_split_dft(plan, re, im, entry.outRe, entry.outIm);
        std::memcpy(re, entry.outRe, bytes);
        std::memcpy(im, entry.outIm, bytes);
        break;
    case kRealForward:
        std::memcpy(entry.outIm, re, bytes);
        fftwf_execute_r2r(plan, entry.outIm, entry.outRe);
        toPacked(entry.outRe, re, n);
        break;
    case kPackedInverse: {
        fromPacked(re, entry.outIm, n);
        fftwf_execute_r2r(plan, entry.outIm, entry.outRe);
        const float scale = 1.0f / static_cast<float>(n);
        for (int i = 0; i < n; ++i) re[i] = entry.outRe[i] * scale;
        break;
    }
    case kKinds:
        break;
    }
}

int transform(OrderPool& p, Kind kind, int order, float* re, float* im) {
    for (PlanEntry& entry : p.entries) {
        if (entry.plan.load(std::memory_order_acquire) == nullptr || !claim(entry)) continue;
        // Claimed: the plan and its buffers cannot be released until the claim ends.
        fftwf_plan plan = entry.plan.load(std::memory_order_acquire);
        if (plan != nullptr) run(kind, entry, plan, order, re, im);
        entry.busy.store(false, std::memory_order_release);
        if (plan != nullptr) return NSP_StsOk;
    }
    return NSP_StsNotReady;
}

} // namespace

namespace {

// One entry for every transform: preparation, release, or the transform in the direction it allows.
int entry(Kind kind, int direction, float* re, float* im, int order, int flags) {
    if (order < 0 || order > kMaxOrder) return NSP_StsBadArg;
    OrderPool& p = pool(kind, order);
    if (flags & NSP_Init) return prepare(p, kind, order);
    if (flags & NSP_Free) return release(p);
    if (flags != direction || re == nullptr || im == nullptr) return NSP_StsBadArg;
    return transform(p, kind, order, re, im);
}

} // namespace

int nspcrFft(float* re, float* im, int order, int flags) {
    return entry(kComplex, NSP_Forw, re, im, order, flags);
}

int nspsRealFftl(float* data, int order, int flags) {
    return entry(kRealForward, NSP_Forw, data, data, order, flags);
}

int nspsCcsFftl(float* data, int order, int flags) {
    return entry(kPackedInverse, NSP_Inv, data, data, order, flags);
}

int nspPreparedCount(int order) {
    if (order < 0 || order > kMaxOrder) return 0;
    std::lock_guard<std::mutex> guard(plannerLock());
    return pool(kComplex, order).preparations;
}

int nspRealPreparedCount(int order) {
    if (order < 0 || order > kMaxOrder) return 0;
    std::lock_guard<std::mutex> guard(plannerLock());
    return pool(kRealForward, order).preparations + pool(kPackedInverse, order).preparations;
}

void nspsbCopy(const float* src, float* dst, int n) {
    if (src == nullptr || dst == nullptr) return;
    for (int i = n - 1; i >= 0; --i) dst[i] = src[i];
}

} // namespace spl
