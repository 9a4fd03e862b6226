// The surface and display stand-ins of the layout engine's tests.
#include "title/layout/tests/SurfaceDoubles.h"

#include "title/layout/tests/LayoutTestSupport.h"

namespace layout_tests {

// Test doubles that answer the layout engine's surface and display calls from preset values and
// record what the engine asks for. The surface's calls append to lists and a timer map under one
// mutex, and the test reads them back as copies, so it can look while other threads still draw.
// Timers run only when the test calls FireTimers. Code supplied by the test is called with that
// mutex free, so it may call back into the surface.
SurfaceDouble::SurfaceDouble(int32_t width, int32_t height)
    : image(new TestImage(width, height)), visibleArea_{0, 0, double(width), double(height)} {}

SurfaceDouble::~SurfaceDouble() {
    image->Release();
}

int32_t SurfaceDouble::GetImage(Lumaret::Image** out) {
    if (failImage.load()) return -1;
    // This reference is the caller's to release; a failed call returns earlier, taking none and
    // leaving the out pointer untouched.
    image->AddRef();
    *out = image;
    return 0;
}

int32_t SurfaceDouble::GetVisibleArea(Lumaret::Box* area) {
    if (failArea.load()) return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    *area = visibleArea_;
    return 0;
}

bool SurfaceDouble::NeedsFullRedraw(int32_t, int32_t) {
    return fullRedraw.load();
}

void SurfaceDouble::RevealRect(const Lumaret::Box& rect) {
    std::lock_guard<std::mutex> lock(mutex_);
    revealed_.push_back(rect);
    revealThreads_.push_back(CurrentThreadName());
}

void SurfaceDouble::PresentRects(const Lumaret::Box* first, const Lumaret::Box* last) {
    std::vector<Lumaret::Box> rects(first, last);
    // Runs before the rectangles are recorded, so a hook that calls Presented() sees only earlier
    // calls.
    if (onPresent) onPresent(rects);
    std::lock_guard<std::mutex> lock(mutex_);
    presented_.push_back(std::move(rects));
}

uint32_t SurfaceDouble::StartTimer(Lumaret::SurfaceTimerCallback callback, void* user, uint32_t period) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids start at 1 and a stopped timer's id is not handed to the next one: start, stop, start
    // gives 1, then 2.
    timers_[++nextTimer_] = Timer{callback, user, period};
    return nextTimer_;
}

void SurfaceDouble::StopTimer(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    timers_.erase(id);
}

void SurfaceDouble::FireTimers() {
    // The copy fixes the round: a timer started by a callback waits for the next call, and one
    // stopped by a callback still runs in this round.
    std::vector<Timer> running;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, timer] : timers_) running.push_back(timer);
    }
    for (const Timer& timer : running) timer.callback(timer.user);
}

std::map<uint32_t, uint32_t> SurfaceDouble::RunningTimers() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<uint32_t, uint32_t> periods;
    for (const auto& [id, timer] : timers_) periods[id] = timer.period;
    return periods;
}

std::vector<std::vector<Lumaret::Box>> SurfaceDouble::Presented() {
    std::lock_guard<std::mutex> lock(mutex_);
    return presented_;
}

std::vector<Lumaret::Box> SurfaceDouble::Revealed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return revealed_;
}

std::vector<std::string> SurfaceDouble::RevealThreads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return revealThreads_;
}

void SurfaceDouble::SetVisibleArea(const Lumaret::Box& area) {
    std::lock_guard<std::mutex> lock(mutex_);
    visibleArea_ = area;
}

void DisplayDouble::GetRenderGeometry(Lumaret::Box* area, Lumaret::Box* secondArea, int32_t* w, int32_t* h,
                                      double* a) {
    const int call = ++geometryCalls;
    // Runs before the fields are read, so a hook can change the geometry at a chosen call, say the
    // second, and that same call answers with it.
    if (beforeGeometry) beforeGeometry(call);
    if (area != nullptr) *area = content;
    if (secondArea != nullptr) *secondArea = content;
    if (w != nullptr) *w = width.load();
    if (h != nullptr) *h = height.load();
    if (a != nullptr) *a = aspect.load();
}

} // namespace layout_tests
