// The stream time of a filter: the reference clock set through IMediaFilter::SetSyncSource, less the
// clock's time when the filter started streaming.
#pragma once

#include "outside/dshow/Graph.h"

#include <cstdint>
#include <mutex>

namespace dshow {

inline constexpr HRESULT kVfwENoClock = int32_t(0x80040213);

class StreamClock {
public:
    StreamClock() = default;
    StreamClock(const StreamClock&) = delete;
    StreamClock& operator=(const StreamClock&) = delete;
    ~StreamClock() { SetSyncSource(nullptr); }

    HRESULT SetSyncSource(IReferenceClock* clock);
    HRESULT GetSyncSource(IReferenceClock** clock) const;
    // Takes the clock's present time as the start of the stream (0 without a clock).
    void Start();
    // The clock's time less the start; VFW_E_NO_CLOCK without a clock.
    HRESULT StreamTime(int64_t* time) const;

private:
    mutable std::mutex mutex_;
    IReferenceClock* clock_ = nullptr; // counted
    int64_t start_ = 0;
};

} // namespace dshow
