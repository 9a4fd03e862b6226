// A stand-in's record of the calls made to it, for tests: rows appended and read from any thread, and
// kept only while a test asks for them (a host converting frames for hours keeps nothing).
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

namespace win32 {

template <typename Call> class CallRecord {
public:
    // Appends a copy of the row while recording is on; does nothing otherwise.
    void Add(const Call& call) {
        if (!recording_.load(std::memory_order_relaxed)) return;
        std::lock_guard lock(mutex_);
        if (recording_.load(std::memory_order_relaxed)) calls_.push_back(call);
    }
    // On: the record empties and keeps the calls made from now on. Off: it empties and keeps none.
    void Record(bool on) {
        std::lock_guard lock(mutex_);
        calls_.clear();
        recording_.store(on);
    }
    // The rows since recording was turned on, oldest first.
    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    std::atomic<bool> recording_{false};
    std::vector<Call> calls_;
};

} // namespace win32
