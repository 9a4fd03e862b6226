// The adornment managers of an interactive layout display: the registry of the display's adornments
// by handle, group and depth, the record of what changed since the last paint, the coordinate service
// (layout units to display pixels and back) and the blink phase. A paint (Draw) runs the damage pass,
// which decides what to repaint, and the scanline compositor, which repaints the damaged pixels of the
// host's overlay image; redraw requests are coalesced by the manager's AdornmentTimer.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "title/editing/tools/AdornmentGeometry.h"
#include "title/editing/tools/AdornmentInterface.h"
#include "title/editing/tools/InteractiveHost.h"
#include "title/framework/Aggregates.h"
#include "title/layers/ulvane/PixelRoutines.h"

namespace Lumaret {
class Image;
class Structure;
} // namespace Lumaret

namespace Lumaret::Implementation {

class AdornmentTimer;
class PreferenceLink;

// What an adornment sees of its manager. These take no lock of their own: adornments are called
// under the manager's write lock.
class AdornmentDrawingManager {
public:
    virtual ~AdornmentDrawingManager() = default;
    virtual void MarkDirty(int32_t handle) = 0;
    virtual void MarkGroupDirty(int32_t group) = 0;
    virtual double ToDisplayX(double x) = 0;
    virtual double ToDisplayY(double y) = 0;
    virtual Point ToDisplayPoint(double x, double y) = 0;
    virtual Rect ToDisplayRect(const Rect& rect) = 0;
    virtual double ToLayoutX(double x) = 0;
    virtual double ToLayoutY(double y) = 0;
    virtual Point ToLayoutPoint(double x, double y) = 0;
    virtual Rect ToLayoutRect(const Rect& rect) = 0;
    virtual void GetScale(double* scaleX, double* scaleY) = 0;
    virtual Rect GetDisplayVisibleRect() = 0;
    virtual Rect GetVisibleRect() = 0;
};

// An owner of adornments that the manager tells about each paint; nothing by default.
class SubAdornmentManager {
public:
    virtual void Refresh(bool visibleRectChanged, bool scaleChanged, bool preferencesChanged) {
        (void)visibleRectChanged;
        (void)scaleChanged;
        (void)preferencesChanged;
    }
    virtual void DrawFinished() {}
    virtual ~SubAdornmentManager() = default;
};

// What the owners of adornments call; every operation takes the manager's write lock.
class AdornmentManager : public virtual AdornmentDrawingManager {
public:
    // 0 for a null adornment.
    virtual int32_t AddAdornment(AdornmentInterface* adornment, uint32_t depth) = 0;
    virtual bool RemoveAdornment(int32_t handle) = 0;
    virtual int32_t CreateGroup(uint32_t depth) = 0;
    virtual bool RemoveGroup(int32_t group) = 0;
    virtual int32_t AddToGroup(int32_t group, AdornmentInterface* adornment) = 0;
    virtual bool RemoveFromGroup(int32_t group, int32_t handle) = 0;
    // Display pixels.
    virtual void Invalidate(const Rect& rect) = 0;
    virtual void InvalidateAll() = 0;
    virtual void RequestRedraw() = 0;
    virtual void Draw() = 0;
    virtual void ToggleBlink() = 0;
    virtual void SuspendBlinking() = 0;
    virtual void ResumeBlinking() = 0;
    virtual int32_t AddSubManager(SubAdornmentManager* manager) = 0;
    virtual void RemoveSubManager(int32_t id) = 0;
};

// One registered adornment; a cleared entry (adornment null, handle 0, group 0) waits for the next
// damage pass to be dropped.
struct AdornmentEntry {
    AdornmentInterface* adornment = nullptr;
    int32_t handle = 0;
    int32_t group = 0;
    uint32_t depth = 0;
    std::vector<Rect> layoutArea;
    std::vector<Rect> displayArea; // display pixels, whole-pixel aligned, clipped: what was painted last
};

// The compositor's state, built once with the manager: the pixel routines, the image accessed during
// a paint, the row buffers (entirely 0 between uses) and the span lists of the current row.
struct DrawingContext {
    ulvane::RunProc clearRun = nullptr;
    ulvane::TwoRunProc compositeOver = nullptr;
    ulvane::TwoRunProc maxAlpha = nullptr;
    ulvane::CopyProc copyRun = nullptr;
    uint8_t* pixels = nullptr;
    Lumaret::Image* image = nullptr;
    void* accessToken = nullptr;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    std::vector<uint32_t> rowBuffer;
    std::vector<uint32_t> mergeBuffer;
    std::vector<Rect> drawnSpans;
    std::vector<Rect> groupSpans;
    std::vector<Rect> bufferedSpans;
    std::vector<Rect> directSpans;
    std::vector<Rect> mergeSpans;
    Lumaret::ViewTransform view;

    DrawingContext();
};

// The adornment preferences group ("adornments" inside "CG Preferences") with one reference for the
// caller; null when either is missing.
Lumaret::Structure* GetAdornmentPreferences();

class ActualAdornmentManager final : public AdornmentManager, public AggregateThreadSafe {
public:
    // What the manager last read of the host's view.
    struct ViewTransform {
        double scaleX = 1.0;
        double scaleY = 1.0;
        double originX = 0.0;
        double originY = 0.0;
        Rect visibleRect;
    };

    // Every lock taken on the manager is taken on displayLock (the display's).
    explicit ActualAdornmentManager(Lumaret::ThreadSafety* displayLock);
    ~ActualAdornmentManager() override;
    ActualAdornmentManager(const ActualAdornmentManager&) = delete;
    ActualAdornmentManager& operator=(const ActualAdornmentManager&) = delete;

    void MarkDirty(int32_t handle) override;
    void MarkGroupDirty(int32_t group) override;
    double ToDisplayX(double x) override { return x * view_.scaleX; }
    double ToDisplayY(double y) override { return y * view_.scaleY; }
    Point ToDisplayPoint(double x, double y) override { return {x * view_.scaleX, y * view_.scaleY}; }
    Rect ToDisplayRect(const Rect& rect) override;
    double ToLayoutX(double x) override { return (1 / view_.scaleX) * x; }
    double ToLayoutY(double y) override { return (1 / view_.scaleY) * y; }
    Point ToLayoutPoint(double x, double y) override { return {ToLayoutX(x), ToLayoutY(y)}; }
    Rect ToLayoutRect(const Rect& rect) override;
    void GetScale(double* scaleX, double* scaleY) override;
    Rect GetDisplayVisibleRect() override { return ToDisplayRect(view_.visibleRect); }
    Rect GetVisibleRect() override { return view_.visibleRect; }

    int32_t AddAdornment(AdornmentInterface* adornment, uint32_t depth) override;
    bool RemoveAdornment(int32_t handle) override;
    int32_t CreateGroup(uint32_t depth) override;
    bool RemoveGroup(int32_t group) override;
    int32_t AddToGroup(int32_t group, AdornmentInterface* adornment) override;
    bool RemoveFromGroup(int32_t group, int32_t handle) override;
    void Invalidate(const Rect& rect) override;
    void InvalidateAll() override;
    void RequestRedraw() override;
    void Draw() override;
    void ToggleBlink() override;
    void SuspendBlinking() override;
    void ResumeBlinking() override;
    int32_t AddSubManager(SubAdornmentManager* manager) override;
    void RemoveSubManager(int32_t id) override;

    // Attaches a host (null detaches): a new redraw timer over its timers, every live adornment
    // attached again and marked dirty.
    void SetHost(Lumaret::InteractiveHost* host);

    // For tests and the display: what the manager holds now.
    Lumaret::InteractiveHost* Host() const { return host_; }
    AdornmentTimer* Timer() const { return timer_; }
    const ViewTransform& View() const { return view_; }
    bool BlinkPhase() const { return blinkPhase_; }
    bool BlinkEnabled() const { return blinkEnabled_; }
    // The damage list of the last paint (display pixels) and how many entries it painted.
    const std::vector<Rect>& LastDamage() const { return lastDamage_; }
    size_t LastDrawCount() const { return lastDrawCount_; }
    const std::vector<AdornmentEntry>& Entries() const { return entries_; }
    int32_t ObserverRegistration() const { return observerRegistration_; }

private:
    // The preference task's work, on the deferred-task worker under the write lock.
    friend class PreferenceLink;
    void NotePreferencesChanged();

    void AttachEntry(AdornmentEntry& entry);
    void ClearEntry(AdornmentEntry& entry);
    bool UpdateScale();
    bool UpdateVisibleRect();
    // Whether the view last read can be painted: finite positive scales, a finite visible rectangle
    // and display coordinates that fit in 32 bits.
    bool ViewUsable() const;
    void RunDamagePass();
    void Composite();
    void PaintRow(int32_t row, const std::vector<Rect>& spans);
    void PaintGroup(size_t first, size_t last, int32_t row, uint32_t* imageRow);
    void PlaceGroup(uint32_t* imageRow);
    void Coverage(const AdornmentEntry& entry, int32_t row, const std::vector<Rect>& spans,
                  std::vector<Rect>& out);
    void EndAccess();

    Lumaret::ThreadSafety* const displayLock_;
    Lumaret::InteractiveHost* host_ = nullptr;
    AdornmentTimer* timer_ = nullptr;
    bool busy_ = false;
    int32_t lastHandle_ = 0;
    int32_t lastGroup_ = 0;
    std::map<int32_t, uint32_t> groups_;
    std::vector<AdornmentEntry> entries_;
    std::vector<int32_t> dirtyHandles_;
    std::vector<int32_t> pendingHandles_;
    std::vector<Rect> invalidRects_;
    bool fullRedraw_ = false;
    bool preferencesChanged_ = false;
    int32_t observerRegistration_ = 0;
    ViewTransform view_;
    std::vector<Rect> damage_;
    std::vector<Rect> scratchRects_;
    std::vector<Rect> coverage_;
    std::vector<Rect> rowSpans_;
    std::vector<double> scratchEdges_;
    std::vector<AdornmentEntry> drawList_;
    std::vector<std::pair<double, double>> drawListRows_; // top and bottom of each draw-list entry's area
    DrawingContext drawing_;
    bool blinkPhase_ = true;
    bool blinkEnabled_ = true;
    std::vector<std::pair<SubAdornmentManager*, int32_t>> subManagers_;
    int32_t lastSubManagerId_ = 0;
    PreferenceLink* preferenceLink_ = nullptr;
    std::vector<Rect> lastDamage_;
    size_t lastDrawCount_ = 0;
};

} // namespace Lumaret::Implementation
