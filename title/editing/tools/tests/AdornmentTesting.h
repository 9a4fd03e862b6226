// What the adornment tests share: the environment started once, the host's overlay image over a
// BGRA vector (origin, size and stride scriptable), a counted display lock, a recording adornment
// with a fixed display area and colour, and a gate that holds the deferred-task worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "title/editing/tools/AdornmentManager.h"
#include "title/editing/tools/PreferenceAdornment.h"
#include "title/editing/tools/tests/FakeHost.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/layout/ImageInterfaces.h"

// Rectangles compare field by field in the tests (found by argument lookup from the containers).
namespace Lumaret {
inline bool operator==(const Box& a, const Box& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace Lumaret

namespace tools_tests {

// One start-up of the environment (preferences, the deferred-task worker) for the whole process, at
// the first call; the tests give it back at their end (AdornmentEnvironment.cpp). It joins a start-up
// made before (another test environment's, with the layout engine's services) instead of building
// the environment first.
void StartEnvironment();
bool EnvironmentStarted();
// Returns when every deferred task queued before has run.
void FlushTasks();
// The structure at a path below "CG Preferences" / "adornments", with a reference; null when missing.
Lumaret::Structure* PreferenceStructure(std::initializer_list<const char*> path);
// The host's live one-shot timer (the last started), 0 when none.
Lumaret::HostToken LiveOneShotTimer(const FakeHost& host);

// The overlay image: width x height pixels of 32 bits (B, G, R, A), rows stride bytes apart; a
// negative stride stands for a bottom-up buffer (the first row at the highest address).
class MemoryOverlay final : public Lumaret::Image,
                            public Lumaret::Implementation::ReferenceCount,
                            public Lumaret::Implementation::MutexThreadSafe {
public:
    static constexpr uint32_t kSentinel = 0x5A5A5A5Au;

    MemoryOverlay(int32_t width, int32_t height, int32_t stride = 0, uint32_t fill = kSentinel);

    int32_t GetWidth() override { return width_; }
    int32_t GetHeight() override { return height_; }
    bool GetSize(int32_t* width, int32_t* height) override;
    int32_t NotificationState() override { return 0; }
    void NotificationReset() override {}
    void NotifyChanged(int32_t, int32_t, int32_t, int32_t) override {}
    Lumaret::ImageAccessToken BeginAccess(uint8_t** address, int32_t* width, int32_t* height,
                                          int32_t* stride) override;
    Lumaret::ImageAccessToken BeginAccessRect(int32_t, int32_t, int32_t, int32_t, uint8_t**, int32_t*,
                                              int32_t*, int32_t*) override {
        return nullptr;
    }
    int32_t AccessValue3(int32_t, int32_t, int32_t) override { return 0; }
    int32_t AccessValue5(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void EndAccess(Lumaret::ImageAccessToken token) override;

    uint32_t At(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, uint32_t pixel);
    void Fill(uint32_t pixel);
    void RefuseAccess(bool refuse) { refuse_ = refuse; }
    // What BeginAccess reports, whatever the buffer holds (for bad answers of a host).
    void ReportSize(int32_t width, int32_t height, int32_t stride);
    int32_t Accesses() const { return accesses_; }
    int32_t OpenAccesses() const { return open_; }

private:
    size_t Index(int32_t x, int32_t y) const; // in words
    uint8_t* FirstRow();

    int32_t width_, height_, stride_;
    int32_t reportedWidth_, reportedHeight_, reportedStride_;
    std::vector<uint32_t> words_;
    bool refuse_ = false;
    int32_t accesses_ = 0;
    int32_t open_ = 0;
};

// A display's lock object: counted, locking through one recursive mutex.
class TestDisplayLock final : public Lumaret::Implementation::ReferenceCount,
                              public Lumaret::Implementation::MutexThreadSafe {
public:
    TestDisplayLock() : ReferenceCount("TestDisplayLock") {}
    ~TestDisplayLock() override { destroyed->store(true); }
    std::atomic<bool>* destroyed = &unused_;

private:
    std::atomic<bool> unused_{false};
};

// One DrawSpan the recording adornment was asked for.
struct SpanCall {
    int32_t x, count, y;
    bool operator==(const SpanCall&) const = default;
};

// An adornment with a fixed display area painting one colour (or a colour per column); it logs its
// DrawSpan calls and the attach calls it receives.
class RecordingAdornment final : public Lumaret::Implementation::BasicAdornment {
public:
    RecordingAdornment(std::vector<Lumaret::Implementation::Rect> area, uint32_t colour)
        : area_(std::move(area)), colour_(colour) {}

    Lumaret::Implementation::AdornmentDrawingManager* GetOwner() override { return owner_; }
    int32_t GetHandle() override { return handle_; }
    int32_t GetGroup() override { return group_; }
    Lumaret::InteractiveHost* GetHost() override { return host_; }
    void Attach(Lumaret::Implementation::AdornmentDrawingManager* owner, int32_t handle,
                int32_t group) override;
    void SetHost(Lumaret::InteractiveHost* host) override;
    bool IsVisible() override { return visible_; }
    void Show() override { visible_ = true; }
    void Hide() override { visible_ = false; }
    void SetBlinkPhase(bool phase) override { phases.push_back(phase); }
    void SetScale(double scaleX, double scaleY) override;
    void SetVisibleRect(const Lumaret::Implementation::Rect& rect) override;
    void PreferencesChanged() override { ++preferenceCalls; }
    void Update() override { ++updates; }
    bool AddLayoutExtent(std::vector<Lumaret::Implementation::Rect>& rects) override;
    bool AddDisplayExtent(std::vector<Lumaret::Implementation::Rect>& rects) override;
    void DrawSpan(uint32_t* pixels, int32_t x, int32_t count, int32_t y) override;

    void SetArea(std::vector<Lumaret::Implementation::Rect> area) { area_ = std::move(area); }
    void SetColour(uint32_t colour) { colour_ = colour; }
    // Reports its area in layout units instead of display pixels.
    void ReportInLayoutUnits(bool layout) { layoutUnits_ = layout; }
    void MarkDirty() {
        if (owner_ != nullptr) owner_->MarkDirty(handle_);
    }

    std::vector<SpanCall> spans;
    std::vector<std::string> calls; // "Attach", "SetHost", "SetScale", "SetVisibleRect" in order
    std::vector<bool> phases;
    int updates = 0;
    int preferenceCalls = 0;

private:
    std::vector<Lumaret::Implementation::Rect> area_;
    uint32_t colour_;
    bool visible_ = true;
    bool layoutUnits_ = false;
    Lumaret::Implementation::AdornmentDrawingManager* owner_ = nullptr;
    int32_t handle_ = 0;
    int32_t group_ = 0;
    Lumaret::InteractiveHost* host_ = nullptr;
};

// An owner that only records the redraws asked of it; conversions multiply by a scale (1 at first).
class RecordingOwner final : public Lumaret::Implementation::AdornmentDrawingManager {
public:
    using Point = Lumaret::Implementation::Point;
    using Rect = Lumaret::Implementation::Rect;
    void MarkDirty(int32_t handle) override { marked.push_back(handle); }
    void MarkGroupDirty(int32_t) override {}
    double ToDisplayX(double x) override { return x * scale; }
    double ToDisplayY(double y) override { return y * scale; }
    Point ToDisplayPoint(double x, double y) override { return {x * scale, y * scale}; }
    Rect ToDisplayRect(const Rect& r) override {
        return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
    }
    double ToLayoutX(double x) override { return x / scale; }
    double ToLayoutY(double y) override { return y / scale; }
    Point ToLayoutPoint(double x, double y) override { return {x / scale, y / scale}; }
    Rect ToLayoutRect(const Rect& r) override {
        return {r.x / scale, r.y / scale, r.width / scale, r.height / scale};
    }
    void GetScale(double* x, double* y) override { *x = *y = scale; }
    Rect GetDisplayVisibleRect() override { return ToDisplayRect(visible); }
    Rect GetVisibleRect() override { return visible; }
    std::vector<int32_t> marked;
    double scale = 1;
    Rect visible{0, 0, 1000, 1000};
};

// A single-colour preference kind over a fixed display area, painting its colour.
class FilledPreferenceAdornment final : public Lumaret::Implementation::SingleColourPreferenceAdornment {
public:
    FilledPreferenceAdornment(const char* const* first, const char* const* last,
                              Lumaret::Implementation::Rect area)
        : SingleColourPreferenceAdornment(first, last), area_(area) {}
    bool AddDisplayExtent(std::vector<Lumaret::Implementation::Rect>& rects) override {
        if (IsVisible()) rects.push_back(area_);
        return true;
    }
    void DrawSpan(uint32_t* pixels, int32_t, int32_t count, int32_t) override {
        const uint32_t colour = GetColour("colour");
        for (int32_t i = 0; i < count; ++i) pixels[i] = colour;
    }

private:
    Lumaret::Implementation::Rect area_;
};

// Holds the deferred-task worker on a task until Open (which then flushes) or Lift (which does not).
class WorkerGate {
public:
    WorkerGate();
    ~WorkerGate();
    void Open();
    void Lift();
    // Returns once the worker has reached the gate (every task queued before it has run).
    void WaitArrived();

private:
    struct Events {
        morlane::SysHandle open, arrived;
    } events_;
    bool open_ = false;
};

} // namespace tools_tests
