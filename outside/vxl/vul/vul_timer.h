// A stopwatch over a monotonic clock: it starts when made, mark() restarts it, and real() gives the
// whole milliseconds since the last start. The stabiliser's engine and frame source add these readings
// to their counters. The clock is a parameter so that tests can move time by hand.
#pragma once

#include <chrono>

template <class Clock> class vul_timer_on {
public:
    vul_timer_on() : start_(Clock::now()) {}

    void mark() { start_ = Clock::now(); }
    // Milliseconds since the last mark, rounded toward zero.
    long real() const {
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
    }

private:
    typename Clock::time_point start_;
};

using vul_timer = vul_timer_on<std::chrono::steady_clock>;
