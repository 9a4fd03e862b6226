// Stand-ins for the host's side of a display: an interactive surface over a B, G, R, A image that
// records what it is shown and asked to reveal, with a scriptable full-redraw answer and failures, and
// timers the test fires itself; and a display of fixed geometry for entries tested without a display.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/layout/DisplayInterfaces.h"
#include "title/layout/tests/LayoutTesting.h"

namespace layout_tests {

// The surface's operations; counted by CountedDouble (or a test's own counting class).
class SurfaceDouble : public virtual Lumaret::RenderTarget, public virtual Lumaret::SurfaceTimer {
public:
    // An image of width × height, shown whole (visible area (0, 0, width, height)).
    explicit SurfaceDouble(int32_t width = 64, int32_t height = 48);
    ~SurfaceDouble() override;

    int32_t GetImage(Lumaret::Image** image) override;
    int32_t GetVisibleArea(Lumaret::Box* area) override;
    bool NeedsFullRedraw(int32_t width, int32_t height) override;
    void RevealRect(const Lumaret::Box& rect) override;
    void PresentRects(const Lumaret::Box* first, const Lumaret::Box* last) override;
    uint32_t StartTimer(Lumaret::SurfaceTimerCallback callback, void* user, uint32_t period) override;
    void StopTimer(uint32_t id) override;

    // Calls every running timer's callback once, on the calling thread.
    void FireTimers();
    // The running timers' periods by id.
    std::map<uint32_t, uint32_t> RunningTimers();
    // Each PresentRects call's rectangles, in call order, and the revealed rectangles.
    std::vector<std::vector<Lumaret::Box>> Presented();
    std::vector<Lumaret::Box> Revealed();
    std::vector<std::string> RevealThreads();
    void SetVisibleArea(const Lumaret::Box& area);

    TestImage* const image;              // counted: the surface holds one reference
    std::atomic<bool> failImage{false};  // GetImage answers -1
    std::atomic<bool> failArea{false};   // GetVisibleArea answers -1
    std::atomic<bool> fullRedraw{false}; // NeedsFullRedraw's answer
    // Called inside each PresentRects, with its rectangles (may be empty).
    std::function<void(const std::vector<Lumaret::Box>&)> onPresent;

private:
    struct Timer {
        Lumaret::SurfaceTimerCallback callback;
        void* user;
        uint32_t period;
    };
    std::mutex mutex_;
    Lumaret::Box visibleArea_;
    std::vector<std::vector<Lumaret::Box>> presented_;
    std::vector<Lumaret::Box> revealed_;
    std::vector<std::string> revealThreads_;
    std::map<uint32_t, Timer> timers_;
    uint32_t nextTimer_ = 0;
};

// A display of fixed geometry: render size width × height at an aspect, the second area filled
// with the content box. Only GetRenderGeometry does anything.
class DisplayDouble : public virtual Lumaret::UIDisplay {
public:
    int32_t AttachLayout(Lumaret::Layout*) override { return 0; }
    int32_t AttachInteractive(Lumaret::RenderTarget*) override { return 0; }
    void InvalidateRect(int32_t, int32_t, uint32_t, uint32_t) override {}
    void InvalidateAdornments(int32_t, int32_t, uint32_t, uint32_t) override {}
    void InvalidateRects(const Lumaret::Box*, const Lumaret::Box*) override {}
    void StopBlinking() override {}
    void StartBlinking() override {}
    void GetRenderGeometry(Lumaret::Box* area, Lumaret::Box* secondArea, int32_t* width, int32_t* height,
                           double* aspect) override;
    void GetLayoutGeometry(Lumaret::Box*, Lumaret::Box*, int32_t*, int32_t*, double*) override {}
    void SetZoom(double, double) override {}
    void GetZoom(double*, double*) override {}

    std::atomic<int32_t> width{64}, height{48};
    std::atomic<double> aspect{1.0};
    Lumaret::Box content{0, 0, 64, 48};
    // Called before each GetRenderGeometry answers, with the number of calls so far (from 1).
    std::function<void(int)> beforeGeometry;
    std::atomic<int> geometryCalls{0};
};

// A double made whole: counted, with one mutex for its locks.
template <class Double>
class CountedDouble final : public Double,
                            public Lumaret::Implementation::ReferenceCount,
                            public Lumaret::Implementation::MutexThreadSafe {
public:
    template <class... Arguments>
    explicit CountedDouble(Arguments... arguments) : Double(arguments...), ReferenceCount("CountedDouble") {}
};

using TestSurface = CountedDouble<SurfaceDouble>;
using TestDisplay = CountedDouble<DisplayDouble>;

} // namespace layout_tests
