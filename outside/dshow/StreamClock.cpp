// Stream time over a reference clock.
#include "outside/dshow/StreamClock.h"

namespace dshow {

// Measures time since Start on a shared, reference-counted clock. The new clock is referenced
// before the old one is released, so setting the same clock again cannot destroy it.
HRESULT StreamClock::SetSyncSource(IReferenceClock* clock) {
    if (clock != nullptr) clock->AddRef();
    IReferenceClock* old = nullptr;
    {
        std::lock_guard hold(mutex_);
        old = clock_;
        clock_ = clock;
    }
    // Released outside the lock, as this may run the clock's own cleanup.
    if (old != nullptr) old->Release();
    return com::kSOk;
}

HRESULT StreamClock::GetSyncSource(IReferenceClock** clock) const {
    if (clock == nullptr) return com::kEPointer;
    std::lock_guard hold(mutex_);
    *clock = clock_;
    // Referenced under the lock, before SetSyncSource can swap the clock out and release it.
    if (clock_ != nullptr) clock_->AddRef();
    return com::kSOk;
}

void StreamClock::Start() {
    std::lock_guard hold(mutex_);
    int64_t now = 0;
    // No clock, or one that fails, gives a start of 0.
    if (clock_ == nullptr || com::Failed(clock_->GetTime(&now))) now = 0;
    start_ = now;
}

HRESULT StreamClock::StreamTime(int64_t* time) const {
    if (time == nullptr) return com::kEPointer;
    std::lock_guard hold(mutex_);
    if (clock_ == nullptr) return kVfwENoClock;
    int64_t now = 0;
    const HRESULT result = clock_->GetTime(&now);
    if (com::Failed(result)) return result;
    *time = now - start_;
    return com::kSOk;
}

} // namespace dshow
