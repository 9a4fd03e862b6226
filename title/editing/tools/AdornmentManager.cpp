// The adornment manager's registry, requests, blink phase, host attachment, preference watch and Draw.
#include "title/editing/tools/AdornmentManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "title/editing/tools/AdornmentTimer.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/WritableStructures.h"
#include "title/layout/Environment.h"
#include "title/layout/ImageInterfaces.h"

namespace Lumaret::Implementation {

namespace {

// Keeps the registry of adornments and gathers what changed until the next paint. Changes are
// noted as dirty handles, invalid rectangles or flags under the display's lock, and RequestRedraw
// asks the timer for a paint. Draw then runs the damage pass and the compositor, clears those
// notes and hands the damage to the host. Preference changes come in through PreferenceLink, whose
// task on the deferred worker may outlive the manager. SetHost replaces the timer and attaches the
// live adornments again, with busy_ holding back redraw requests meanwhile.
constexpr char kEditorPreferencesKey[] = "CG Preferences";
constexpr char kAdornmentPreferencesKey[] = "adornments";
// The observation's value: the group itself changed, or something below it.
constexpr uintptr_t kPreferenceObservation = 12;

Lumaret::Structure* ChildStructure(Lumaret::Structure* parent, const char* key) {
    Lumaret::Structure* child = nullptr;
    if (static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(parent)->GetStructure(key, &child) != 0) {
        return nullptr;
    }
    return child;
}

} // namespace

Lumaret::Structure* GetAdornmentPreferences() {
    Lumaret::Structure* const root = GetLumaretEnvironment()->GetPreferences();
    if (root == nullptr) return nullptr;
    Lumaret::Structure* const editor = ChildStructure(root, kEditorPreferencesKey);
    if (editor == nullptr) return nullptr;
    Lumaret::Structure* const adornments = ChildStructure(editor, kAdornmentPreferencesKey);
    // The intermediate group's reference is given back whether or not the child was found; the
    // caller has to release only the child.
    editor->Release();
    return adornments;
}

// The preference watch's handle on its manager. The observer registration, every queued preference
// task and the manager each hold one count; the manager's destructor clears the pointer under the
// display's lock, so a task that runs later finds no manager. While a task is queued the display's
// lock object is kept referenced (when it is counted).
class PreferenceLink {
public:
    // The count starts at 1 for the manager. A lock that is not reference counted leaves
    // lockCount_ null, and it must then outlive the queued tasks by other means.
    PreferenceLink(ActualAdornmentManager* manager, Lumaret::ThreadSafety* lock)
        : manager_(manager), lock_(lock), lockCount_(dynamic_cast<Lumaret::ReferenceCount*>(lock)) {}

    void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        // Acquire and release ordering lets the thread that drops the last count see the other
        // holders' writes before it deletes the link. Adding needs no ordering, since the caller
        // already relies on a held count.
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // Under the display's lock.
    void Clear() { manager_.store(nullptr, std::memory_order_release); }

    // The observer: no work of its own, a task on the deferred worker.
    static void Observe(Lumaret::ReadOnlyStructure*, int32_t, uintptr_t context) {
        auto* const link = reinterpret_cast<PreferenceLink*>(context);
        // Only a shortcut taken without the lock; the manager can still go away before the task
        // runs, so RunTask looks again under the lock.
        if (link->manager_.load(std::memory_order_acquire) == nullptr) return;
        // Both counts are taken before queueing, because the worker may run the task, and release
        // them, before the queue call returns.
        link->AddRef();
        if (link->lockCount_ != nullptr) link->lockCount_->AddRef();
        GetLumaretEnvironment()->QueueDeferredTask(&PreferenceLink::RunTask, link);
    }
    static void RunTask(void* argument) {
        auto* const link = static_cast<PreferenceLink*>(argument);
        {
            // The inner scope gives up the lock before the counts are released below; otherwise
            // the last Release could destroy the lock object while it is still held.
            WriteLock lock(link->lock_);
            ActualAdornmentManager* const manager = link->manager_.load(std::memory_order_acquire);
            if (manager != nullptr) manager->NotePreferencesChanged();
        }
        // Goes before the link's own Release, which may delete the link and with it lockCount_.
        if (link->lockCount_ != nullptr) link->lockCount_->Release();
        link->Release();
    }
    // The registration's count, given back on the deferred worker after any delivery already queued.
    static void ReleaseTask(void* argument) { static_cast<PreferenceLink*>(argument)->Release(); }

private:
    std::atomic<int32_t> count_{1};
    std::atomic<ActualAdornmentManager*> manager_;
    Lumaret::ThreadSafety* const lock_;
    Lumaret::ReferenceCount* const lockCount_;
};

DrawingContext::DrawingContext()
    : clearRun(PLGetClearPixelsRoutine()), compositeOver(PLGetCompositeOverRoutine()),
      maxAlpha(PLGetMaxAlphaRoutine()), copyRun(PLGetCopyPixelsRoutine()) {
    rowBuffer.reserve(2048);
    mergeBuffer.reserve(2048);
    drawnSpans.reserve(256);
    groupSpans.reserve(256);
    mergeSpans.reserve(256);
}

ActualAdornmentManager::ActualAdornmentManager(Lumaret::ThreadSafety* displayLock)
    : AggregateThreadSafe(displayLock), displayLock_(displayLock) {
    // Without the preferences group there is no link and no watch, and the registration stays 0.
    Lumaret::Structure* const group = GetAdornmentPreferences();
    if (group != nullptr) {
        preferenceLink_ = new PreferenceLink(this, displayLock);
        // Taken before registering, since a change may be delivered as soon as the observer is
        // known. The count goes from 1 to 2 and returns to 1 if registration yields 0.
        preferenceLink_->AddRef(); // the registration's
        observerRegistration_ = static_cast<Lumaret::Observation::Structure::Observable*>(group)->AddObserver(
            reinterpret_cast<uintptr_t>(&PreferenceLink::Observe), kPreferenceObservation,
            reinterpret_cast<uintptr_t>(preferenceLink_));
        if (observerRegistration_ == 0) preferenceLink_->Release();
        group->Release();
    }
}

ActualAdornmentManager::~ActualAdornmentManager() {
    // Comes first so that the timer is detached, and the adornments lose their host, while the
    // manager's members are still intact.
    SetHost(nullptr);
    if (preferenceLink_ != nullptr) {
        if (observerRegistration_ != 0) {
            // Looked up again because the constructor gave its reference back after registering.
            Lumaret::Structure* const group = GetAdornmentPreferences();
            if (group != nullptr) {
                static_cast<Lumaret::Observation::Structure::Observable*>(group)->RemoveObserver(
                    observerRegistration_);
                group->Release();
            }
        }
        {
            // Taking the lock waits for a RunTask that is already using the manager; later ones
            // load null and leave it alone.
            WriteLock lock(this);
            preferenceLink_->Clear();
        }
        if (observerRegistration_ != 0) {
            // A delivery already queued still carries the bare link pointer, so the registration's
            // count must last until the worker has passed it.
            GetLumaretEnvironment()->QueueDeferredTask(&PreferenceLink::ReleaseTask, preferenceLink_);
        }
        preferenceLink_->Release();
        preferenceLink_ = nullptr;
    }
    EndAccess();
}

// RunTask already holds the display's lock when it calls this, and the lock is taken again here
// and in RequestRedraw. The lock must therefore allow nested locking by one thread, as many
// methods here rely on.
void ActualAdornmentManager::NotePreferencesChanged() {
    WriteLock lock(this);
    preferencesChanged_ = true;
    RequestRedraw();
}

void ActualAdornmentManager::MarkDirty(int32_t handle) {
    WriteLock lock(this);
    // Appended without a search, so one handle may be listed several times.
    dirtyHandles_.push_back(handle);
    RequestRedraw();
}

void ActualAdornmentManager::MarkGroupDirty(int32_t group) {
    WriteLock lock(this);
    for (const AdornmentEntry& entry : entries_) {
        if (entry.adornment != nullptr && entry.handle != 0 && entry.group == group) MarkDirty(entry.handle);
    }
}

// Pure scaling without the view's origin: at scale 2, {3,4,10,5} becomes {6,8,20,10}. Draw adds
// the origin to the list it passes to the host.
Rect ActualAdornmentManager::ToDisplayRect(const Rect& rect) {
    return {rect.x * view_.scaleX, rect.y * view_.scaleY, rect.width * view_.scaleX,
            rect.height * view_.scaleY};
}

Rect ActualAdornmentManager::ToLayoutRect(const Rect& rect) {
    return {ToLayoutX(rect.x), ToLayoutY(rect.y), ToLayoutX(rect.width), ToLayoutY(rect.height)};
}

void ActualAdornmentManager::GetScale(double* scaleX, double* scaleY) {
    if (scaleX != nullptr) *scaleX = view_.scaleX;
    if (scaleY != nullptr) *scaleY = view_.scaleY;
}

int32_t ActualAdornmentManager::AddAdornment(AdornmentInterface* adornment, uint32_t depth) {
    if (adornment == nullptr) return 0;
    WriteLock lock(this);
    const int32_t group = CreateGroup(depth);
    const int32_t handle = AddToGroup(group, adornment);
    if (handle == 0) RemoveGroup(group);
    return handle;
}

// Needs a non-null adornment, which is let go but not deleted. The slot stays in entries_, so
// callers may clear while iterating. The area painted last is invalidated so that what lay under
// the adornment gets repainted.
void ActualAdornmentManager::ClearEntry(AdornmentEntry& entry) {
    entry.adornment->SetHost(nullptr);
    entry.adornment->Attach(nullptr, 0, 0);
    entry.adornment = nullptr;
    entry.handle = 0;
    entry.group = 0;
    for (const Rect& rect : entry.displayArea) Invalidate(rect);
}

bool ActualAdornmentManager::RemoveAdornment(int32_t handle) {
    WriteLock lock(this);
    if (handle == 0) return false;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const AdornmentEntry& e) {
        return e.handle == handle && e.adornment != nullptr;
    });
    if (it == entries_.end()) return false;
    // Copied first, as ClearEntry sets the entry's group to 0.
    const int32_t group = it->group;
    ClearEntry(*it);
    const bool groupLeft = std::any_of(entries_.begin(), entries_.end(), [&](const AdornmentEntry& e) {
        return e.adornment != nullptr && e.handle != 0 && e.group == group;
    });
    if (!groupLeft) RemoveGroup(group);
    return true;
}

int32_t ActualAdornmentManager::CreateGroup(uint32_t depth) {
    WriteLock lock(this);
    // Numbering starts at 1, which leaves 0 free to mean no group; handles and sub-manager ids are
    // counted the same way.
    const int32_t group = ++lastGroup_;
    groups_[group] = depth;
    return group;
}

bool ActualAdornmentManager::RemoveGroup(int32_t group) {
    WriteLock lock(this);
    for (AdornmentEntry& entry : entries_) {
        if (entry.adornment != nullptr && entry.handle != 0 && entry.group == group) ClearEntry(entry);
    }
    return true;
}

// The owner is set first, so an adornment can already turn to its manager when the host, scale and
// visible rectangle arrive.
void ActualAdornmentManager::AttachEntry(AdornmentEntry& entry) {
    entry.adornment->Attach(this, entry.handle, entry.group);
    entry.adornment->SetHost(host_);
    entry.adornment->SetScale(view_.scaleX, view_.scaleY);
    entry.adornment->SetVisibleRect(view_.visibleRect);
}

int32_t ActualAdornmentManager::AddToGroup(int32_t group, AdornmentInterface* adornment) {
    if (adornment == nullptr) return 0;
    WriteLock lock(this);
    AdornmentEntry entry;
    entry.adornment = adornment;
    entry.handle = ++lastHandle_;
    entry.group = group;
    const auto known = groups_.find(group);
    // An unknown group is accepted and gives depth 0.
    entry.depth = known != groups_.end() ? known->second : 0;
    AttachEntry(entry);
    // Works before the entry is in entries_, since MarkDirty only records the number.
    MarkDirty(entry.handle);
    entries_.push_back(std::move(entry));
    return lastHandle_;
}

bool ActualAdornmentManager::RemoveFromGroup(int32_t group, int32_t handle) {
    (void)group;
    // Handles are unique across groups, so the handle alone selects the entry.
    return RemoveAdornment(handle);
}

void ActualAdornmentManager::Invalidate(const Rect& rect) {
    WriteLock lock(this);
    // Once a full redraw is pending, single rectangles add nothing; InvalidateAll empties the list
    // for the same reason.
    if (!fullRedraw_) invalidRects_.push_back(rect);
    RequestRedraw();
}

void ActualAdornmentManager::InvalidateAll() {
    WriteLock lock(this);
    invalidRects_.clear();
    fullRedraw_ = true;
    RequestRedraw();
}

void ActualAdornmentManager::RequestRedraw() {
    WriteLock lock(this);
    // While busy_ is set, changes are recorded but no paint is scheduled. Without a host there is
    // no timer and the request is dropped, but the records stay for a later Draw.
    if (!busy_ && timer_ != nullptr) timer_->Schedule();
}

void ActualAdornmentManager::ToggleBlink() {
    WriteLock lock(this);
    if (!blinkEnabled_) return;
    blinkPhase_ = !blinkPhase_;
    // SetBlinkPhase must not add adornments to this manager: growing entries_ would invalidate
    // this loop.
    for (AdornmentEntry& entry : entries_) {
        if (entry.adornment != nullptr && entry.handle != 0) entry.adornment->SetBlinkPhase(blinkPhase_);
    }
}

void ActualAdornmentManager::SuspendBlinking() {
    WriteLock lock(this);
    // Must precede the disabling below, after which ToggleBlink does nothing. Blinking thus stops
    // with the phase true, and after resuming the first toggle makes it false.
    if (!blinkPhase_) ToggleBlink();
    blinkEnabled_ = false;
}

void ActualAdornmentManager::ResumeBlinking() {
    WriteLock lock(this);
    blinkEnabled_ = true;
}

int32_t ActualAdornmentManager::AddSubManager(SubAdornmentManager* manager) {
    if (manager == nullptr) return 0;
    WriteLock lock(this);
    const int32_t id = ++lastSubManagerId_;
    subManagers_.emplace_back(manager, id);
    return id;
}

void ActualAdornmentManager::RemoveSubManager(int32_t id) {
    WriteLock lock(this);
    const auto it = std::find_if(subManagers_.begin(), subManagers_.end(),
                                 [&](const auto& pair) { return pair.second == id; });
    if (it != subManagers_.end()) subManagers_.erase(it);
}

bool ActualAdornmentManager::UpdateScale() {
    double scaleX = 1.0, scaleY = 1.0;
    if (host_ != nullptr) {
        Lumaret::ViewTransform record; // origin 0, 0 and scale 1, 1 until the host fills it
        static_cast<Lumaret::HostView*>(host_)->GetViewTransform(&record);
        // The origin is stored even when the scale is unchanged; the result reports the scale
        // only. Without a host the scale returns to 1 and the origin keeps its last value.
        view_.originX = record.originX;
        view_.originY = record.originY;
        scaleX = record.scaleX;
        scaleY = record.scaleY;
    }
    // A NaN differs from everything: taken (and then found unusable by ViewUsable).
    if (NearlyEqual(scaleX, view_.scaleX) && NearlyEqual(scaleY, view_.scaleY)) return false;
    view_.scaleX = scaleX;
    view_.scaleY = scaleY;
    return true;
}

bool ActualAdornmentManager::UpdateVisibleRect() {
    Rect rect;
    if (host_ != nullptr) static_cast<Lumaret::HostView*>(host_)->GetVisibleLayoutRect(&rect);
    const Rect& old = view_.visibleRect;
    // Differences within the tolerance are not stored, so a slow drift keeps adding up against the
    // old rectangle until it counts as a change.
    if (NearlyEqual(rect.x, old.x) && NearlyEqual(rect.y, old.y) && NearlyEqual(rect.width, old.width) &&
        NearlyEqual(rect.height, old.height)) {
        return false;
    }
    view_.visibleRect = rect;
    return true;
}

bool ActualAdornmentManager::ViewUsable() const {
    constexpr double kLimit = 1 << 30; // display pixels: whole rows and columns stay within 32 bits
    const auto scaleUsable = [](double s) { return std::isfinite(s) && s > kGeometryTolerance; };
    if (!scaleUsable(view_.scaleX) || !scaleUsable(view_.scaleY)) return false;
    const Rect& r = view_.visibleRect;
    if (!IsFinite(r)) return false;
    const double left = r.x * view_.scaleX, top = r.y * view_.scaleY;
    const double right = left + r.width * view_.scaleX, bottom = top + r.height * view_.scaleY;
    for (double v : {left, top, right, bottom, view_.originX, view_.originY}) {
        // Written as a negated comparison so that NaN fails too. An x of 600000000 at scale 2
        // gives 1200000000, above the limit of 1073741824, and the view is refused.
        if (!(std::fabs(v) < kLimit)) return false;
    }
    return true;
}

void ActualAdornmentManager::SetHost(Lumaret::InteractiveHost* host) {
    WriteLock lock(this);
    if (host == host_) return;
    host_ = host;
    if (timer_ != nullptr) {
        // The old timer is detached and its pointer dropped; it is not deleted here.
        timer_->Detach();
        timer_ = nullptr;
    }
    if (host != nullptr)
        timer_ = new AdornmentTimer(static_cast<Lumaret::HostTimers*>(host), this, displayLock_);
    // Both reads come before the loop, because AttachEntry passes on the stored scale and
    // rectangle. Their results can be ignored, as each live entry is marked dirty anyway.
    UpdateScale();
    UpdateVisibleRect();
    // Keeps the MarkDirty calls in the loop from each scheduling a paint; the RequestRedraw at the
    // end asks once for all of them.
    busy_ = true;
    for (AdornmentEntry& entry : entries_) {
        if (entry.adornment == nullptr || entry.handle == 0) continue;
        AttachEntry(entry);
        MarkDirty(entry.handle);
    }
    busy_ = false;
    RequestRedraw();
}

void ActualAdornmentManager::Draw() {
    WriteLock lock(this);
    // Adornments and sub-managers called during the paint may request redraws; these must not
    // schedule another one.
    busy_ = true;
    damage_.clear();
    drawList_.clear();
    RunDamagePass();
    SortRectsByTop(damage_.data(), damage_.data() + damage_.size());
    Composite();
    // DrawFinished must not add or remove sub-managers, since that would change the vector being
    // walked.
    for (const auto& [manager, id] : subManagers_) manager->DrawFinished();
    // Whatever was recorded up to here counts as handled by this paint, including marks made from
    // DrawFinished.
    dirtyHandles_.clear();
    pendingHandles_.clear();
    invalidRects_.clear();
    fullRedraw_ = false;
    preferencesChanged_ = false;
    // Copied before the shift below, so LastDamage stays free of the origin. With origin 100, 50
    // the host gets {100,50,10,10} for a recorded {0,0,10,10}.
    lastDamage_ = damage_;
    lastDrawCount_ = drawList_.size();
    if (host_ != nullptr) {
        OffsetRects(damage_, view_.originX, view_.originY);
        static_cast<Lumaret::HostView*>(host_)->InvalidateRects(damage_.data(),
                                                                damage_.data() + damage_.size());
    }
    busy_ = false;
}

} // namespace Lumaret::Implementation
