// A stand-in's record of the calls made to it, for tests: rows appended and read from any thread.
#pragma once

#include <mutex>
#include <vector>

namespace win32 {

template <typename Call> class CallRecord {
public:
    // Appends a copy of the row.
    void Add(const Call& call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    // The rows since the last clear, oldest first.
    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

} // namespace win32
