// Stream time over a reference clock.
#include "media/dshow/shared/StreamClock.h"

namespace media::dshow {

// Keeps one counted reference to a replaceable clock and turns its readings into time since
// Start(). One mutex guards the clock together with the start reading. Set the clock before
// Start(), because StreamTime() subtracts a start that was read from the clock held then.
com::HRESULT StreamClock::SetSyncSource(::dshow::IReferenceClock* clock) {
    if (clock != nullptr) clock->AddRef();
    ::dshow::IReferenceClock* old = nullptr;
    {
        std::lock_guard hold(mutex_);
        old = clock_;
        clock_ = clock;
    }
    // Comes after the new clock's AddRef, so setting the same clock again does not drop its count
    // to zero, and outside the lock, since a last release may run the clock's own teardown.
    if (old != nullptr) old->Release();
    return com::kSOk;
}

com::HRESULT StreamClock::GetSyncSource(::dshow::IReferenceClock** clock) const {
    if (clock == nullptr) return com::kEPointer;
    std::lock_guard hold(mutex_);
    *clock = clock_;
    if (clock_ != nullptr) clock_->AddRef();
    return com::kSOk;
}

void StreamClock::Start() {
    std::lock_guard hold(mutex_);
    int64_t now = 0;
    if (clock_ == nullptr || com::Failed(clock_->GetTime(&now))) now = 0;
    start_ = now;
}

com::HRESULT StreamClock::StreamTime(int64_t* time) const {
    if (time == nullptr) return com::kEPointer;
    std::lock_guard hold(mutex_);
    if (clock_ == nullptr) return kVfwENoClock;
    int64_t now = 0;
    const com::HRESULT result = clock_->GetTime(&now);
    if (com::Failed(result)) return result;
    *time = now - start_;
    return com::kSOk;
}

} // namespace media::dshow
