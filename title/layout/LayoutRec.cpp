// The layout object: its operations, listeners, hooks, change sets and commit.
#include "title/layout/LayoutRec.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "title/framework/ScopedLocks.h"

using Lumaret::Box;
using Lumaret::ChangedObject;
using Lumaret::LayoutEvent;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

namespace {

// A result of -30: a kind that is not still, roll or crawl.
constexpr int32_t kBadArgument = -30;

// The document library's hook types (it answers nothing); each forwards to the layout's own hook.
void ListHook(LDLayout layout, void* context) {
    // The context is the layout object stored beside the function when the hook was installed. The
    // bool that the layout's hook returns is dropped here, as in the four hooks below.
    LayoutRecImpl::OnListChanged(layout, context);
}
void ShaderHook(LDLayout layout, const uint32_t* data, void* context) {
    LayoutRecImpl::OnShaderChanged(layout, data, context);
}
void SettingHook(LDLayout layout, uint32_t code, void* context) {
    LayoutRecImpl::OnSettingChanged(layout, code, context);
}
void TextDescriptionHook(LDLayout layout, const uint32_t* data, void* context) {
    LayoutRecImpl::OnTextDescriptionChanged(layout, data, context);
}
void StyleHook(LDLayout layout, const uint32_t* data, void* context) {
    LayoutRecImpl::OnStyleChanged(layout, data, context);
}

// Lets functions of different types share one stored pointer type. Whoever calls the function must
// cast it back to exactly the type it was given with.
template <class Function> void* Erased(Function function) {
    return reinterpret_cast<void*>(function);
}

bool KindIsKnown(int32_t kind) {
    return kind == 0 || kind == 1 || kind == 2;
}

} // namespace

class LayoutRecImpl::BuildVectorVisitor final : public restrel::ChangeVisitor {
public:
    // Keeps a reference to the caller's vector, which must outlive the visit.
    explicit BuildVectorVisitor(std::vector<ChangedObject>& out) : out_(out) {}
    // The id is the low 16 bits of the key; the flags are kept whole.
    void Visit(uint32_t key, uint32_t flags) override { out_.push_back({uint16_t(key), flags}); }

private:
    std::vector<ChangedObject>& out_;
};

class LayoutRecImpl::BuildIDListVisitor final : public restrel::ChangeVisitor {
public:
    explicit BuildIDListVisitor(std::vector<uint16_t>& out) : out_(out) {}
    // The flags are dropped: listeners to changed keys receive ids alone.
    void Visit(uint32_t key, uint32_t) override { out_.push_back(uint16_t(key)); }

private:
    std::vector<uint16_t>& out_;
};

// The object takes over the document and destroys it in its destructor. A null handle is accepted:
// the object then has no document, its kind reads as -1 and its sizes as 0.
LayoutRecImpl::LayoutRecImpl(LDLayout handle, int32_t kind)
    : ReferenceCount("LayoutRecImpl"), layoutRec_(handle) {
    shaderHook_ = {Erased(&ShaderHook), this};
    settingHook_ = {Erased(&SettingHook), this};
    listHook_ = {Erased(&ListHook), this};
    textDescriptionHook_ = {Erased(&TextDescriptionHook), this};
    styleHook_ = {Erased(&StyleHook), this};
    if (layoutRec_ != nullptr) {
        // Set before the hooks are installed, so giving the layout its first kind calls none of
        // them.
        LDSetEffectType(layoutRec_, int16_t(kind));
        // The library is given the addresses of members, not copies made here, so the object must
        // stay in place for as long as the hooks are installed.
        LDSetStyleChangedHook(layoutRec_, &styleHook_);
        LDSetShaderChangedHook(layoutRec_, &shaderHook_);
        LDSetSettingChangedHook(layoutRec_, &settingHook_);
        LDSetTextDescriptionChangedHook(layoutRec_, &textDescriptionHook_);
        LDSetListChangedHook(layoutRec_, &listHook_);
    }
    // Both registrations pass this object as the context, and they are made even without a
    // document; DestroyCode takes them back.
    commitObserverId_ = AddCommitObserver(&LayoutRecImpl::OnLayoutCommitted, this);
    changeCheckId_ = AddChangeCheck(&LayoutRecImpl::CheckLayoutChanges, this);
}

LayoutRecImpl::~LayoutRecImpl() {
    if (owner_ != nullptr) owner_->Release();
    owner_ = nullptr;
    if (layoutRec_ != nullptr) {
        // Every hook the layout installed points into this object.
        LDSetChangeCallbacks(layoutRec_, nullptr);
        LDSetStyleChangedHook(layoutRec_, nullptr);
        LDSetShaderChangedHook(layoutRec_, nullptr);
        LDSetSettingChangedHook(layoutRec_, nullptr);
        LDSetTextDescriptionChangedHook(layoutRec_, nullptr);
        LDSetListChangedHook(layoutRec_, nullptr);
        // Destroyed only after the hooks are cleared, so nothing the library does while destroying
        // the document can call into this half-destroyed object.
        LDDestroyLayout(layoutRec_);
    }
    layoutRec_ = nullptr;
}

// The change check goes first: each removal is a write lock whose end asks the checks still
// registered, and the layout's own check would hand the change sets to listeners once more while the
// layout is being destroyed.
void LayoutRecImpl::DestroyCode() {
    // The destructor does not take back these two registrations, so they end here. Setting each id
    // to 0 makes a second call do nothing.
    if (changeCheckId_ != 0) {
        RemoveChangeCheck(changeCheckId_);
        changeCheckId_ = 0;
    }
    if (commitObserverId_ != 0) {
        RemoveCommitObserver(commitObserverId_);
        commitObserverId_ = 0;
    }
}

// Null detaches the present owner. When the lock is refused the answer is -1 and the owner stays
// as it was.
int32_t LayoutRecImpl::AttachOwner(Lumaret::LayoutOwner* owner) {
    WriteLock lock(this);
    if (!lock.IsLocked()) return -1;
    Lumaret::LayoutOwner* const old = owner_;
    owner_ = owner;
    if (owner != nullptr) {
        // The new owner gets its reference before the old one loses its own, so attaching the same
        // owner again cannot drop its count to zero in between. It is told of the layout at once,
        // under the lock.
        owner->AddRef();
        owner->LayoutChanged(AsLayout());
    }
    // Given back before the old owner is released, so that any destruction this causes does not
    // run under the layout's lock.
    lock.Release();
    if (old != nullptr) old->Release();
    return 0;
}

int32_t LayoutRecImpl::GetLayoutKind() {
    ReadLock lock(this);
    if (!lock.IsLocked() || layoutRec_ == nullptr) return -1;
    const int32_t kind = LDGetEffectType(layoutRec_);
    // Other values stored in the document are reported as -1, the same answer as for a refused
    // lock or an absent document.
    return KindIsKnown(kind) ? kind : -1;
}

int32_t LayoutRecImpl::GetWidth() {
    ReadLock lock(this);
    return lock.IsLocked() && layoutRec_ != nullptr ? int32_t(LDGetXPixels(layoutRec_)) : 0;
}

int32_t LayoutRecImpl::GetHeight() {
    ReadLock lock(this);
    return lock.IsLocked() && layoutRec_ != nullptr ? int32_t(LDGetYLines(layoutRec_)) : 0;
}

int32_t LayoutRecImpl::GetTotalWidth() {
    ReadLock lock(this);
    return lock.IsLocked() && layoutRec_ != nullptr ? Lumaret::Implementation::GetLayoutTotalWidth(layoutRec_)
                                                    : 0;
}

int32_t LayoutRecImpl::GetTotalHeight() {
    ReadLock lock(this);
    return lock.IsLocked() && layoutRec_ != nullptr
               ? Lumaret::Implementation::GetLayoutTotalHeight(layoutRec_)
               : 0;
}

// Without a lock or a document the answer is 1.0, not 0, so a caller may still divide by it.
double LayoutRecImpl::GetScreenAspect() {
    ReadLock lock(this);
    return lock.IsLocked() && layoutRec_ != nullptr ? LDGetScreenAspect(layoutRec_) : 1.0;
}

// A refused lock or an absent document is answered before an unknown kind: 7 gives -30 on a usable
// layout but -1 on one without a document.
int32_t LayoutRecImpl::SetLayoutKind(int32_t kind) {
    if (kind == -1) return kBadArgument;
    {
        WriteLock lock(this);
        if (!lock.IsLocked() || layoutRec_ == nullptr) return -1;
        if (!KindIsKnown(kind)) return kBadArgument;
        LDSetEffectType(layoutRec_, int16_t(kind));
        // The kind is read back, and listeners hear of the change only when the document really
        // holds it.
        if (LDGetEffectType(layoutRec_) != kind) return -1;
        NotifyChanged();
    }
    return 0;
}

int32_t LayoutRecImpl::ExtendLayout(double left, double top, double right, double bottom, uint32_t flags) {
    WriteLock lock(this);
    if (!lock.IsLocked() || layoutRec_ == nullptr) return -1;
    LDExtendLayout(layoutRec_, left, top, right, bottom, flags);
    NotifyChanged();
    return 0;
}

// The extent is already in whole pixels (see PixelAlignedExtent), so the conversion to int32_t
// cuts off no fraction.
int32_t LayoutRecImpl::GetContentWidth() {
    Box box;
    static_cast<Lumaret::Layout*>(this)->GetContentExtent(&box);
    return int32_t(box.width);
}

int32_t LayoutRecImpl::GetContentHeight() {
    Box box;
    static_cast<Lumaret::Layout*>(this)->GetContentExtent(&box);
    return int32_t(box.height);
}

// On a refused lock or an absent document the box is left untouched, so a caller should start it
// with the values it wants in that case.
void LayoutRecImpl::GetContentExtent(Box* box) {
    if (box == nullptr) return;
    ReadLock lock(this);
    if (!lock.IsLocked() || layoutRec_ == nullptr) return;
    Lumaret::Implementation::GetLayoutContentExtent(layoutRec_, box);
}

void LayoutRecImpl::UpdateContentExtent() {
    WriteLock lock(this);
    if (lock.IsLocked() && layoutRec_ != nullptr) LDUpdateContentExtent(layoutRec_);
}

// ---- listeners

int32_t LayoutRecImpl::AddListener(std::vector<Listener>& list, void* function, void* user) {
    // One counter serves all four lists, so an id is not shared between them, and removing it
    // through the wrong list finds nothing. An answer of 0 means that the lock was refused and
    // nothing was added.
    WriteLock lock(this);
    if (!lock.IsLocked()) return 0;
    list.push_back({function, user, ++nextListenerId_});
    return nextListenerId_;
}

void LayoutRecImpl::RemoveListener(std::vector<Listener>& list, int32_t id) {
    WriteLock lock(this);
    if (!lock.IsLocked()) return;
    const auto found = std::find_if(list.begin(), list.end(), [id](const Listener& l) { return l.id == id; });
    // An unknown id, or one removed before, is ignored.
    if (found != list.end()) list.erase(found);
}

int32_t LayoutRecImpl::AddEventListener(Lumaret::LayoutEventListener function, void* user) {
    return AddListener(eventListeners_, Erased(function), user);
}
void LayoutRecImpl::RemoveEventListener(int32_t id) {
    RemoveListener(eventListeners_, id);
}
int32_t LayoutRecImpl::AddObjectsChangedListener(Lumaret::ChangedObjectsListener function, void* user) {
    return AddListener(objectsChangedListeners_, Erased(function), user);
}
void LayoutRecImpl::RemoveObjectsChangedListener(int32_t id) {
    RemoveListener(objectsChangedListeners_, id);
}
int32_t LayoutRecImpl::AddKeysChangedListener(Lumaret::ChangedKeysListener function, void* user) {
    return AddListener(keysChangedListeners_, Erased(function), user);
}
void LayoutRecImpl::RemoveKeysChangedListener(int32_t id) {
    RemoveListener(keysChangedListeners_, id);
}
int32_t LayoutRecImpl::AddLayoutChangeCheck(Lumaret::LayoutChangeCheck function, void* user) {
    return AddListener(layoutChangeChecks_, Erased(function), user);
}
void LayoutRecImpl::RemoveLayoutChangeCheck(int32_t id) {
    RemoveListener(layoutChangeChecks_, id);
}

// Each walk goes over a copy of its list: a listener that adds or removes entries (the locks nest on
// its thread) changes the list, never the walk.
bool LayoutRecImpl::NotifyEvent(const LayoutEvent* event) {
    // The lock is held while the listeners run, so a listener that waits for another thread which
    // needs this layout would block both.
    WriteLock lock(this);
    if (!lock.IsLocked()) return false;
    const std::vector<Listener> listeners = eventListeners_;
    for (const Listener& l : listeners)
        if (l.function != nullptr) reinterpret_cast<Lumaret::LayoutEventListener>(l.function)(event, l.user);
    return true;
}

void LayoutRecImpl::NotifyChanged() {
    // A null event stands for a change without a particular kind, so event listeners must accept
    // null.
    NotifyEvent(nullptr);
}

namespace {

bool SendKind(void* context, uint16_t kind, uint16_t value) {
    // Without a layout there is nobody to tell, and the hook still answers true.
    if (context == nullptr) return true;
    LayoutEvent event;
    event.kind = kind;
    event.value = value;
    static_cast<LayoutRecImpl*>(context)->NotifyEvent(&event);
    return true;
}

} // namespace

bool LayoutRecImpl::OnListChanged(LDLayout, void* context) {
    return SendKind(context, Lumaret::ListChanged, 0);
}

bool LayoutRecImpl::OnShaderChanged(LDLayout, const uint32_t* data, void* context) {
    if (data == nullptr) return true;
    // The first word of the data is the value sent, cut to its low 16 bits.
    return SendKind(context, Lumaret::ShaderChanged, uint16_t(data[0]));
}

bool LayoutRecImpl::OnSettingChanged(LDLayout, uint32_t code, void* context) {
    return SendKind(context, Lumaret::SettingChanged, uint16_t(code));
}

bool LayoutRecImpl::OnTextDescriptionChanged(LDLayout, const uint32_t* data, void* context) {
    // With data present, only a second word of 1 leads to an event; {12, 1} sends value 12, {12,
    // 0} sends nothing and answers false. Null data passes and sends value 0. OnStyleChanged
    // follows the same rule.
    if (data != nullptr && data[1] != 1) return false;
    return SendKind(context, Lumaret::TextDescriptionChanged, data != nullptr ? uint16_t(data[0]) : 0);
}

bool LayoutRecImpl::OnStyleChanged(LDLayout, const uint32_t* data, void* context) {
    if (data != nullptr && data[1] != 1) return false;
    return SendKind(context, Lumaret::StyleChanged, data != nullptr ? uint16_t(data[0]) : 0);
}

// ---- change sets and commit

bool LayoutRecImpl::RunChangeChecks() {
    // Works on a copy, so a check may add or remove checks while the walk goes on. No check is
    // skipped once one has answered true, since each may have work of its own to do.
    const std::vector<Listener> checks = layoutChangeChecks_;
    bool changed = false;
    for (const Listener& l : checks)
        if (l.function != nullptr && reinterpret_cast<Lumaret::LayoutChangeCheck>(l.function)(l.user))
            changed = true;
    return changed;
}

// Hands the collected changes to the listeners, then empties the document's sets. The sets are
// emptied even when nobody listens; otherwise a listener added later would receive old changes.
void LayoutRecImpl::DispatchChangeSets() {
    if (layoutRec_ == nullptr) return;
    if (!objectsChangedListeners_.empty()) {
        changedObjects_.clear();
        BuildVectorVisitor visitor(changedObjects_);
        LDVisitChangedObjects(layoutRec_, &visitor);
        // Listeners receive the objects in ascending id order. The stable sort keeps entries with
        // equal ids in the order they were visited.
        std::stable_sort(changedObjects_.begin(), changedObjects_.end(),
                         [](const ChangedObject& a, const ChangedObject& b) { return a.id < b.id; });
        if (!changedObjects_.empty()) {
            const std::vector<Listener> listeners = objectsChangedListeners_;
            const ChangedObject* const first = changedObjects_.data();
            // A half-open range, with end one past the last entry. It points into changedObjects_,
            // so a listener that needs the entries later must copy them.
            const ChangedObject* const end = first + changedObjects_.size();
            for (const Listener& l : listeners)
                if (l.function != nullptr)
                    reinterpret_cast<Lumaret::ChangedObjectsListener>(l.function)(first, end, l.user);
        }
        // Swapping with an empty vector gives the memory back, which clear() would not promise; a
        // large change set is not kept until the next one.
        std::vector<ChangedObject>().swap(changedObjects_);
    }
    // Unlike the object listeners, these are also called when the set is empty, with first equal
    // to end.
    if (!keysChangedListeners_.empty()) {
        changedObjectKeys_.clear();
        BuildIDListVisitor visitor(changedObjectKeys_);
        LDVisitChangedObjectKeys(layoutRec_, &visitor);
        std::sort(changedObjectKeys_.begin(), changedObjectKeys_.end());
        const std::vector<Listener> listeners = keysChangedListeners_;
        const uint16_t* const first = changedObjectKeys_.data();
        const uint16_t* const end = first + changedObjectKeys_.size();
        for (const Listener& l : listeners)
            if (l.function != nullptr)
                reinterpret_cast<Lumaret::ChangedKeysListener>(l.function)(first, end, l.user);
        std::vector<uint16_t>().swap(changedObjectKeys_);
    }
    // Cleared after the listeners have run, so they can still ask the document about these sets
    // during their calls.
    LDClearChangedObjects(layoutRec_);
    LDClearChangedObjectKeys(layoutRec_);
    LDClearChangedStyles(layoutRec_);
    LDClearChangedTextDescriptions(layoutRec_);
    LDClearChangedShaders(layoutRec_);
    LDClearChangedLists(layoutRec_);
    LDClearChangedSettings(layoutRec_);
    LDClearChangedExtents(layoutRec_);
}

// The answer comes from the registered checks alone; having had change sets to send does not make
// it true.
bool LayoutRecImpl::CheckLayoutChanges(void* context) {
    auto* const self = static_cast<LayoutRecImpl*>(context);
    const bool changed = self->RunChangeChecks();
    self->DispatchChangeSets();
    return changed;
}

// The order matters: the checks run first, so that changes they make are covered by the extent and
// the sets; the extent is updated before the listeners are called; the owner hears of the layout
// last, when its sets have been emptied.
void LayoutRecImpl::OnLayoutCommitted(void* context) {
    auto* const self = static_cast<LayoutRecImpl*>(context);
    self->RunChangeChecks();
    self->UpdateContentExtent();
    self->DispatchChangeSets();
    if (self->owner_ != nullptr) self->owner_->LayoutChanged(self->AsLayout());
}

// ---- creation and free functions

namespace Lumaret::Implementation {

LayoutRecInterface* CreateLayoutRec(uint32_t width, uint32_t height, double screenAspect, int32_t kind) {
    const LDLayout handle = LDCreateLayoutSized(double(width), double(height), screenAspect);
    auto* const layout = new (std::nothrow) LayoutRecImpl(handle, kind);
    // No object exists to own the document, so it has to be destroyed here.
    if (layout == nullptr) {
        LDDestroyLayout(handle);
        return nullptr;
    }
    return layout;
}

// On null the handle still belongs to the caller, who has to destroy it; Wrap in the factory does
// so. On success the layout owns it. The kind is the one the document already has.
LayoutRecInterface* CreateLayoutRecFromHandle(LDLayout handle) {
    if (handle == nullptr) return nullptr;
    return new (std::nothrow) LayoutRecImpl(handle, LDGetEffectType(handle));
}

// Only copies out of the layout, so no change notification follows; CopyIntoLayout below sends one
// after a successful copy.
bool CopyLayoutInto(Lumaret::Layout* layout, LDLayout destination, uint32_t flags) {
    auto* const holder = dynamic_cast<HasLayoutRec*>(layout);
    if (holder == nullptr || destination == nullptr) return false;
    return holder->CopyLayoutTo(destination, flags);
}

bool CopyIntoLayout(Lumaret::Layout* layout, LDLayout source, uint32_t flags) {
    auto* const holder = dynamic_cast<HasLayoutRec*>(layout);
    if (holder == nullptr || source == nullptr || !holder->CopyLayoutFrom(source, flags)) return false;
    if (auto* const rec = dynamic_cast<LayoutRecInterface*>(layout)) rec->NotifyChanged();
    return true;
}

int32_t IsRollLayout(LDLayout handle) {
    return handle != nullptr && LDGetEffectType(handle) == 1 ? 1 : 0;
}

int32_t IsCrawlLayout(LDLayout handle) {
    return handle != nullptr && LDGetEffectType(handle) == 2 ? 1 : 0;
}

// A null handle counts as still, while the roll and crawl tests answer 0 for it.
// GetLayoutPageCounts therefore never asks a null handle for its extent.
bool IsStillLayout(LDLayout handle) {
    return handle == nullptr || LDGetEffectType(handle) == 0;
}

int32_t GetLayoutWidth(LDLayout handle) {
    return handle != nullptr ? int32_t(LDGetXPixels(handle)) : 0;
}

int32_t GetLayoutHeight(LDLayout handle) {
    return handle != nullptr ? int32_t(LDGetYLines(handle)) : 0;
}

void GetLayoutContentExtent(LDLayout handle, Box* rect) {
    double edges[4] = {};
    LDGetContentExtent(handle, edges);
    *rect = PixelAlignedExtent(edges);
}

// The edges are left, top, right and bottom, and the result is a position and a size. Rounding
// outwards keeps partly covered pixels: left 10.4 and right 20.2 become 10 and 21, a width of 11;
// a left edge of -0.5 becomes -1.
Box PixelAlignedExtent(const double* edges) {
    const int32_t left = int32_t(std::floor(edges[0]));
    const int32_t top = int32_t(std::floor(edges[1]));
    const int32_t right = int32_t(std::ceil(edges[2]));
    const int32_t bottom = int32_t(std::ceil(edges[3]));
    return {double(left), double(top), double(right - left), double(bottom - top)};
}

namespace {

// count / size rounded up; 0 pages for a size of 0 (a layout without lines or pixels).
int32_t PagesOver(int32_t count, int32_t size) {
    // A size of 0 has to stop here, before the division. Otherwise 1000 pixels over a width of 720
    // give 1 whole page and a rest of 280, so 2 pages.
    if (size <= 0 || count <= 0) return 0;
    return count / size + (count % size > 0 ? 1 : 0);
}

} // namespace

void GetLayoutPageCounts(LDLayout handle, int32_t* across, int32_t* down) {
    // A still layout is one page each way, however far its content reaches. Other layouts count
    // pages from the extent's size, without its position, and have 0 pages when the extent is
    // empty.
    int32_t a = 1, d = 1;
    if (!IsStillLayout(handle)) {
        Box extent;
        GetLayoutContentExtent(handle, &extent);
        a = PagesOver(int32_t(extent.width), GetLayoutWidth(handle));
        d = PagesOver(int32_t(extent.height), GetLayoutHeight(handle));
    }
    if (across != nullptr) *across = a;
    if (down != nullptr) *down = d;
}

// A roll is one page wide even when its content is wider; likewise, GetLayoutPagesDown keeps a
// crawl one page high.
int32_t GetLayoutPagesAcross(LDLayout handle) {
    if (IsRollLayout(handle)) return 1;
    int32_t across = 0;
    GetLayoutPageCounts(handle, &across, nullptr);
    return across;
}

int32_t GetLayoutPagesDown(LDLayout handle) {
    if (IsCrawlLayout(handle)) return 1;
    int32_t down = 0;
    GetLayoutPageCounts(handle, nullptr, &down);
    return down;
}

// Whole pages, not the content's exact width: a crawl 720 wide with content 1500 wide takes 3
// pages, so 2160. A null handle gives 1 page of width 0, so 0.
int32_t GetLayoutTotalWidth(LDLayout handle) {
    return GetLayoutPagesAcross(handle) * GetLayoutWidth(handle);
}

// For a roll 486 high with content 1000 high this is 3 pages, so 1458.
int32_t GetLayoutTotalHeight(LDLayout handle) {
    return GetLayoutPagesDown(handle) * GetLayoutHeight(handle);
}

} // namespace Lumaret::Implementation
