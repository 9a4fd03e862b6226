// One FFTW plan per order, made once and counted, executed on the caller's split arrays.
#include "outside/spl/Nsp.h"

#include <atomic>
#include <mutex>

#include <fftw3.h>

namespace spl {

namespace {

struct PlanSlot {
    std::atomic<fftwf_plan> plan{nullptr};
    int preparations = 0;
};

std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

PlanSlot& slot(int order) {
    static PlanSlot slots[kMaxOrder + 1];
    return slots[order];
}

// In place and alignment-free, so that one plan serves every pair of arrays of the order.
fftwf_plan makePlan(int order) {
    const int n = 1 << order;
    float* re = fftwf_alloc_real(static_cast<size_t>(n));
    float* im = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_plan plan = nullptr;
    if (re != nullptr && im != nullptr) {
        fftwf_iodim dim{n, 1, 1};
        plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_ESTIMATE | FFTW_UNALIGNED);
    }
    fftwf_free(re);
    fftwf_free(im);
    return plan;
}

} // namespace

int nspcrFft(float* re, float* im, int order, int flags) {
    if (order < 0 || order > kMaxOrder) return NSP_StsBadArg;
    PlanSlot& s = slot(order);
    if (flags & NSP_Init) {
        std::lock_guard<std::mutex> guard(plannerLock());
        if (s.preparations == 0) {
            fftwf_plan plan = makePlan(order);
            if (plan == nullptr) return NSP_StsNoMem;
            s.plan.store(plan, std::memory_order_release);
        }
        ++s.preparations;
        return NSP_StsOk;
    }
    if (flags & NSP_Free) {
        std::lock_guard<std::mutex> guard(plannerLock());
        if (s.preparations == 0) return NSP_StsNotReady;
        if (--s.preparations == 0) {
            fftwf_destroy_plan(s.plan.exchange(nullptr, std::memory_order_acq_rel));
        }
        return NSP_StsOk;
    }
    if (flags != NSP_Forw || re == nullptr || im == nullptr) return NSP_StsBadArg;
    fftwf_plan plan = s.plan.load(std::memory_order_acquire);
    if (plan == nullptr) return NSP_StsNotReady;
    fftwf_execute_split_dft(plan, re, im, re, im);
    return NSP_StsOk;
}

int nspPreparedCount(int order) {
    if (order < 0 || order > kMaxOrder) return 0;
    std::lock_guard<std::mutex> guard(plannerLock());
    return slot(order).preparations;
}

void nspsbCopy(const float* src, float* dst, int n) {
    if (src == nullptr || dst == nullptr) return;
    for (int i = n - 1; i >= 0; --i) dst[i] = src[i];
}

} // namespace spl
