// Status and progress of long operations: message, amount done of a total, times, cancel state.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class TesmarMessage;

// One worker thread reports into a status object; another thread (an image target's status
// thread, every 1000 ms) may call Notify, GetMessageText and GetPercent meanwhile, and a user
// interface thread SetCancelled. The message and the 64-bit values are guarded by a small lock
// that is never held while Notify runs, so a reader sees whole values; the flags are atomic.
//
// Every progress or message report calls the virtual Notify, which subclasses override to
// publish the state. When Notify throws CancelException or KV_X, the report passes it on unless
// deferred cancel is on, in which case it is dropped and the worker is expected to poll
// CheckCancel or IsCancelled at safe points.
//
// Times are milliseconds of GetMilliseconds. Parent and linked status are not owned and are fixed
// at construction; the engine passes neither.
class TesmarStatus {
public:
    explicit TesmarStatus(TesmarStatus* parent = nullptr, TesmarStatus* linked = nullptr);
    TesmarStatus(const TesmarStatus&) = delete;
    TesmarStatus& operator=(const TesmarStatus&) = delete;

    virtual ~TesmarStatus();
    // Everything back to its state after construction, then Notify, then the linked status's Reset.
    virtual void Reset();
    virtual void NoOp();
    virtual void SetEnabled(bool enabled);
    virtual bool IsEnabled();
    // The record's text through the error-message finder, to SetMessageText.
    virtual void SetMessage(const TesmarMessage& record);
    // Ignored when equal to the current message; otherwise stored, written to the debug log as a
    // line, and Notify is called.
    virtual void SetMessageText(const std::string& text);
    virtual std::string GetMessageText();
    // Total := value, progress and checkpoint progress := 0, start time := now.
    virtual void SetTotal(int64_t total);
    virtual int64_t GetTotal();
    // Progress := value, update time := now, then Notify.
    virtual void SetProgress(int64_t progress);
    virtual int64_t GetProgress();
    virtual int64_t SetCheckpointProgress(int64_t progress);
    virtual int64_t GetCheckpointProgress();
    // 0 means now. Also sets the checkpoint time and the update time to it.
    virtual void SetStartTime(int64_t time);
    virtual int64_t GetStartTime();
    // 0 means now.
    virtual void SetUpdateTime(int64_t time);
    virtual int64_t GetUpdateTime();
    // 0 means now.
    virtual void SetCheckpointTime(int64_t time);
    virtual int64_t GetCheckpointTime();
    // Remembers update time and progress.
    virtual void Checkpoint();
    // With an expected duration: elapsed time against it, capped at 100. Otherwise progress
    // against total (0 without a total), not capped.
    virtual int64_t GetPercent();
    virtual int64_t SetExpectedDuration(int64_t milliseconds);
    virtual int64_t GetExpectedDuration();
    // The parent's Notify, if any.
    virtual void Notify();
    // The parent's CheckCancel, if any.
    virtual void CheckCancel();
    // Also passed on to the parent.
    virtual void SetCancelled(bool cancelled);
    // The own request, or the parent's.
    virtual bool IsCancelled();
    virtual void SetDeferredCancel(bool deferred);
    virtual bool IsDeferredCancel();
    // Lets a time-based percentage run up to 100: shortens the expected duration by a tenth of the
    // time that was left (at least 1 ms) every 250 ms, notifying each time, until it has run out;
    // then waits 1000 ms. Without an expected duration, or when it has passed, only waits. Not paced
    // (for a drive that answers at once, whose work took no time): the same reports without the waits.
    virtual void CompleteTimedProgress(bool paced = true);

private:
    // Notify with the exception rule of the reports.
    void NotifyReport();

    std::mutex mutex_; // guards the message and the 64-bit values
    std::string message_;
    int64_t total_ = 0;
    int64_t progress_ = 0;
    int64_t checkpointProgress_ = 0;
    int64_t startTime_ = 0;
    int64_t updateTime_ = 0;
    int64_t checkpointTime_ = 0;
    TesmarStatus* const parent_;
    TesmarStatus* const linked_;
    int64_t expectedDuration_ = 0;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> deferredCancel_{false};
};

// Replaces the pause of CompleteTimedProgress (SleepMs) for the whole process; null restores it.
// For tests, which must not wait seconds.
void SetStatusSleepForTesting(void (*sleep)(uint32_t milliseconds));
