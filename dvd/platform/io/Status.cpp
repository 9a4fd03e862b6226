// Status and progress of long operations: message, amount done of a total, times, cancel state.
#include "dvd/platform/io/Status.h"

#include <algorithm>

#include "dvd/platform/base/system/CancelException.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

std::atomic<void (*)(uint32_t)> g_statusSleep{nullptr};

void Pause(uint32_t milliseconds) {
    // The pointer is loaded once, so the null test and the call use the same function even if
    // another thread replaces it in between.
    if (auto sleep = g_statusSleep.load()) {
        sleep(milliseconds);
    } else {
        SleepMs(milliseconds);
    }
}

int64_t Now() {
    return static_cast<int64_t>(GetMilliseconds());
}

} // namespace

void SetStatusSleepForTesting(void (*sleep)(uint32_t milliseconds)) {
    g_statusSleep.store(sleep);
}

TesmarStatus::TesmarStatus(TesmarStatus* parent, TesmarStatus* linked) : parent_(parent), linked_(linked) {}

TesmarStatus::~TesmarStatus() = default;

void TesmarStatus::Reset() {
    {
        std::lock_guard lock(mutex_);
        message_.clear();
        total_ = progress_ = checkpointProgress_ = 0;
        startTime_ = updateTime_ = checkpointTime_ = 0;
        expectedDuration_ = 0;
    }
    enabled_ = true;
    cancelled_ = false;
    deferredCancel_ = false;
    // The lock is released by now because an override of Notify may call GetMessageText or
    // GetPercent, which take the same non-recursive mutex. An exception from Notify leaves before
    // the linked status is reset.
    Notify();
    if (linked_ != nullptr) linked_->Reset();
}

void TesmarStatus::NoOp() {}

void TesmarStatus::SetEnabled(bool enabled) {
    enabled_ = enabled;
}

bool TesmarStatus::IsEnabled() {
    return enabled_;
}

void TesmarStatus::SetMessage(const TesmarMessage& record) {
    CErrorMessageFinder finder;
    SetMessageText(finder.GetMessage(record));
}

void TesmarStatus::SetMessageText(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        // A repeated message returns here, so a worker may set the same text in a loop without
        // filling the log or calling Notify again.
        if (text == message_) return;
        message_ = text;
    }
    (void)LogLine(text.c_str());
    NotifyReport();
}

std::string TesmarStatus::GetMessageText() {
    std::lock_guard lock(mutex_);
    return message_;
}

void TesmarStatus::SetTotal(int64_t total) {
    {
        std::lock_guard lock(mutex_);
        total_ = total;
        progress_ = 0;
        checkpointProgress_ = 0;
    }
    // Called after the block above has ended, since the time setters lock mutex_ themselves.
    // Notify is not called here; the new total is published with the next report.
    SetStartTime(0);
}

int64_t TesmarStatus::GetTotal() {
    std::lock_guard lock(mutex_);
    return total_;
}

void TesmarStatus::SetProgress(int64_t progress) {
    {
        std::lock_guard lock(mutex_);
        progress_ = progress;
    }
    SetUpdateTime(0);
    NotifyReport();
}

int64_t TesmarStatus::GetProgress() {
    std::lock_guard lock(mutex_);
    return progress_;
}

int64_t TesmarStatus::SetCheckpointProgress(int64_t progress) {
    std::lock_guard lock(mutex_);
    checkpointProgress_ = progress;
    return progress;
}

int64_t TesmarStatus::GetCheckpointProgress() {
    std::lock_guard lock(mutex_);
    return checkpointProgress_;
}

void TesmarStatus::SetStartTime(int64_t time) {
    // Zero is resolved once and the result handed on, so that start, checkpoint and update time
    // agree exactly instead of each reading the clock.
    const int64_t t = time != 0 ? time : Now();
    int64_t start = 0;
    {
        std::lock_guard lock(mutex_);
        startTime_ = t;
        start = startTime_;
    }
    SetCheckpointTime(t);
    SetUpdateTime(start);
}

int64_t TesmarStatus::GetStartTime() {
    std::lock_guard lock(mutex_);
    return startTime_;
}

void TesmarStatus::SetUpdateTime(int64_t time) {
    const int64_t t = time != 0 ? time : Now();
    std::lock_guard lock(mutex_);
    updateTime_ = t;
}

int64_t TesmarStatus::GetUpdateTime() {
    std::lock_guard lock(mutex_);
    return updateTime_;
}

void TesmarStatus::SetCheckpointTime(int64_t time) {
    const int64_t t = time != 0 ? time : Now();
    std::lock_guard lock(mutex_);
    checkpointTime_ = t;
}

int64_t TesmarStatus::GetCheckpointTime() {
    std::lock_guard lock(mutex_);
    return checkpointTime_;
}

// Each getter and setter locks on its own, so the pair is consistent only while no other thread
// reports progress in between.
void TesmarStatus::Checkpoint() {
    SetCheckpointTime(GetUpdateTime());
    SetCheckpointProgress(GetProgress());
}

// The expected duration takes precedence over progress. Started at 5000 with 20000 expected, a
// call at 10000 gives 25. In the other form 3 of 8 gives 37, as the fraction is cut off; working
// in double keeps progress times 100 from overflowing.
int64_t TesmarStatus::GetPercent() {
    const int64_t now = Now();
    std::lock_guard lock(mutex_);
    if (expectedDuration_ != 0) {
        const double elapsed = static_cast<double>(now - startTime_);
        const double percent = elapsed / static_cast<double>(expectedDuration_) * 100.0;
        if (percent > 100.0) return 100;
        return static_cast<int64_t>(percent);
    }
    if (total_ == 0) return 0;
    return static_cast<int64_t>(static_cast<double>(progress_) / static_cast<double>(total_) * 100.0);
}

int64_t TesmarStatus::SetExpectedDuration(int64_t milliseconds) {
    std::lock_guard lock(mutex_);
    expectedDuration_ = milliseconds;
    return milliseconds;
}

int64_t TesmarStatus::GetExpectedDuration() {
    std::lock_guard lock(mutex_);
    return expectedDuration_;
}

// An override that does not call this base version ends the chain, and the parent is then not
// notified.
void TesmarStatus::Notify() {
    if (parent_ != nullptr) parent_->Notify();
}

void TesmarStatus::CheckCancel() {
    if (parent_ != nullptr) parent_->CheckCancel();
}

// Clearing travels upwards as well: false also withdraws a request made on the parent.
void TesmarStatus::SetCancelled(bool cancelled) {
    cancelled_ = cancelled;
    if (parent_ != nullptr) parent_->SetCancelled(cancelled);
}

bool TesmarStatus::IsCancelled() {
    if (parent_ != nullptr) return parent_->IsCancelled() || cancelled_;
    return cancelled_;
}

void TesmarStatus::SetDeferredCancel(bool deferred) {
    deferredCancel_ = deferred;
}

bool TesmarStatus::IsDeferredCancel() {
    return deferredCancel_;
}

void TesmarStatus::CompleteTimedProgress(bool paced) {
    const auto wait = [paced](uint32_t milliseconds) {
        if (paced) Pause(milliseconds);
    };
    int64_t expected = GetExpectedDuration();
    if (expected != 0) {
        const int64_t left = expected - (Now() - GetStartTime());
        if (expected > 0 && left > 0) {
            // With less than 10 ms left a tenth would be 0 and the loop would never end.
            const int64_t step = std::max<int64_t>(left / 10, 1);
            do {
                expected -= step;
                // Stored as at least 1, because 0 would mean no expected duration and switch
                // GetPercent back to progress against total. The local value may go to 0 or below
                // and ends the loop.
                SetExpectedDuration(std::max<int64_t>(expected, 1));
                Notify();
                wait(250);
            } while (expected > 0);
        }
    }
    wait(1000);
}

// Callers store the new state before this call, so a dropped exception loses no message or
// progress. Only the two listed types are subject to deferral; others pass through regardless.
void TesmarStatus::NotifyReport() {
    try {
        Notify();
    } catch (const CancelException&) {
        if (!IsDeferredCancel()) throw;
    } catch (const KV_X&) {
        if (!IsDeferredCancel()) throw;
    }
}
