#include "outside/win32/MultimediaTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace win32 {

namespace {

struct Timer {
    LiveTimer info{};
    Handle event = nullptr;
    bool manual = false;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

struct Timers {
    std::mutex lock;
    std::map<uint32_t, std::shared_ptr<Timer>> live;
    uint32_t next = 1;
    bool manual = false;
};

Timers& AllTimers() {
    static Timers timers;
    return timers;
}

void Fire(const Timer& timer) {
    if (timer.info.flags & (kTimeCallbackEventPulse | kTimeCallbackEventSet)) SetEvent(timer.event);
}

void Run(Timer* timer) {
    std::unique_lock<std::mutex> hold(timer->lock);
    do {
        if (timer->wake.wait_for(hold, std::chrono::milliseconds(timer->info.delay),
                                 [timer] { return timer->stopping; }))
            return;
        Fire(*timer);
    } while (timer->info.flags & kTimePeriodic);
}

} // namespace

uint32_t timeGetDevCaps(TimeCaps* caps, uint32_t size) {
    if (caps == nullptr || size < sizeof(TimeCaps)) return kTimerErrorNoCanDo;
    caps->periodMin = 1;
    caps->periodMax = 1000000;
    return kTimerErrorNone;
}

uint32_t timeSetEvent(uint32_t delay, uint32_t resolution, Handle target, uintptr_t, uint32_t flags) {
    if (delay < 1 || delay > 1000000 || (flags & (kTimeCallbackEventPulse | kTimeCallbackEventSet)) == 0)
        return 0;
    Timers& timers = AllTimers();
    auto timer = std::make_shared<Timer>();
    timer->event = target;
    std::lock_guard<std::mutex> hold(timers.lock);
    timer->info = LiveTimer{timers.next++, delay, resolution, flags};
    timer->manual = timers.manual;
    if (!timer->manual) timer->thread = std::thread(&Run, timer.get());
    timers.live[timer->info.id] = timer;
    return timer->info.id;
}

uint32_t timeKillEvent(uint32_t id) {
    Timers& timers = AllTimers();
    std::shared_ptr<Timer> timer;
    {
        std::lock_guard<std::mutex> hold(timers.lock);
        const auto found = timers.live.find(id);
        if (found == timers.live.end()) return kTimerErrorNoCanDo;
        timer = found->second;
        timers.live.erase(found);
    }
    {
        std::lock_guard<std::mutex> hold(timer->lock);
        timer->stopping = true;
    }
    timer->wake.notify_all();
    if (timer->thread.joinable()) timer->thread.join();
    return kTimerErrorNone;
}

void SetMultimediaTimersManualForTesting(bool manual) {
    Timers& timers = AllTimers();
    std::lock_guard<std::mutex> hold(timers.lock);
    timers.manual = manual;
}

void TickMultimediaTimersForTesting() {
    Timers& timers = AllTimers();
    std::lock_guard<std::mutex> hold(timers.lock);
    for (const auto& [id, timer] : timers.live)
        if (timer->manual) Fire(*timer);
}

std::vector<LiveTimer> LiveMultimediaTimersForTesting() {
    Timers& timers = AllTimers();
    std::lock_guard<std::mutex> hold(timers.lock);
    std::vector<LiveTimer> live;
    for (const auto& [id, timer] : timers.live) live.push_back(timer->info);
    return live;
}

} // namespace win32
