// The editing state: its assembly, initialisation and destruction, the attachment to a layout, the
// observers it keeps at the layout and at its own selection, and its listeners.
#include "title/editing/LayoutRecState.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "title/editing/LayoutActions.h"
#include "title/framework/EnumerationValues.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

namespace {

// The catalogue of named actions unless a caller installs another maker.
std::atomic<LayoutActionsMaker> actionsMaker{&CreateLayoutActions};

// The place is a byte offset into StatePropertyRecord, so a row follows its field when the
// record's fields are moved.
constexpr KeyTableRow Row(const char* key, int32_t type, size_t place) {
    return {key, type, 0, 0, place, -1};
}

} // namespace

// Returns the maker that was installed, so a caller can put it back later. States initialised
// before the exchange keep the catalogue they have. With a null maker, new states get no catalogue
// and their "actions" word stays null.
LayoutActionsMaker SetLayoutActionsMaker(LayoutActionsMaker maker) {
    return actionsMaker.exchange(maker);
}

LayoutActionsMaker GetLayoutActionsMaker() {
    return actionsMaker.load();
}

// "current object" is the one enumeration among structures. The record's currentObjectValue, root
// and editedLayout have no row, so they cannot be reached by key.
const KeyTableRow kStatePropertyKeys[kStatePropertyKeyCount] = {
    Row("text attributes", ValueType::kStructure, offsetof(StatePropertyRecord, textAttributes)),
    Row("graphics attributes", ValueType::kStructure, offsetof(StatePropertyRecord, graphicsAttributes)),
    Row("text and graphics attributes", ValueType::kStructure,
        offsetof(StatePropertyRecord, textAndGraphicsAttributes)),
    Row("current object", ValueType::kEnumeration, offsetof(StatePropertyRecord, currentObject)),
    Row("background", ValueType::kStructure, offsetof(StatePropertyRecord, background)),
    Row("action areas", ValueType::kStructure, offsetof(StatePropertyRecord, actionAreas)),
    Row("actions", ValueType::kStructure, offsetof(StatePropertyRecord, actions)),
    Row("control point attributes", ValueType::kStructure,
        offsetof(StatePropertyRecord, controlPointAttributes)),
    Row("default attributes", ValueType::kStructure, offsetof(StatePropertyRecord, defaultAttributes)),
    Row("multiple object position", ValueType::kStructure,
        offsetof(StatePropertyRecord, multipleObjectPosition)),
    Row("layout properties", ValueType::kStructure, offsetof(StatePropertyRecord, layoutProperties)),
};

LayoutRecState* CreateLayoutRecState() {
    auto* const state = new (std::nothrow) LayoutRecStateImpl;
    if (state == nullptr) return nullptr;
    if (!state->InitialiseState()) {
        // The destructor is protected, so a state that failed to initialise goes by giving up its
        // first reference, not by delete.
        static_cast<Lumaret::ReferenceCount*>(state)->Release();
        return nullptr;
    }
    return state;
}

} // namespace Lumaret::Implementation

using namespace Lumaret::Implementation;

namespace {

// What the two steps of a hand-over share.
struct HandOver {
    LayoutRecStateImpl* state;
    // Null for a detach. Borrowed from the caller until WhileBothLocked takes a reference for the
    // record.
    LayoutRecStateImpl::LayoutRecInterface* incoming;
    // Filled by WhileBothLocked; it carries the record's former reference to AfterHandOver, which
    // gives it up.
    LayoutRecStateImpl::LayoutRecInterface* outgoing;
};

Lumaret::ThreadSafety* Locks(LayoutRecStateImpl* state) {
    return static_cast<Lumaret::ThreadSafety*>(state);
}

} // namespace

LayoutRecStateImpl::LayoutRecStateImpl() : ReferenceCount("LayoutRecStateImpl") {
    // The navigation queries reach the document through the state: its lock, its edited layout.
    SetNavigationLayout(this);
}

// StateDestroyCode takes the observers off the layout but leaves the record's reference in place;
// it is given up here.
LayoutRecStateImpl::~LayoutRecStateImpl() {
    if (record_.editedLayout != nullptr) record_.editedLayout->Release();
    record_.editedLayout = nullptr;
}

// The editors come first because the record's words are taken from them, and the words are filled
// before the property root is built over the record. Failed editors, a missing root or a failed
// observation master make the result false; a missing catalogue or "current object" just leaves
// its word null.
bool LayoutRecStateImpl::InitialiseState() {
    if (!CreateEditors()) return false;
    record_.textAttributes = GetAttributeStructure(kTextAttributes);
    record_.graphicsAttributes = GetAttributeStructure(kGraphicsAttributes);
    record_.textAndGraphicsAttributes = GetAttributeStructure(kTextAndGraphicsAttributes);
    record_.controlPointAttributes = GetAttributeStructure(kControlPointAttributes);
    record_.multipleObjectPosition = GetAttributeStructure(kMultipleObjectPosition);
    record_.layoutProperties = GetAttributeStructure(kLayoutProperties);
    record_.background = GetAttributeStructure(kBackground);
    record_.actionAreas = GetAttributeStructure(kActionAreas);
    record_.defaultAttributes = GetAttributeStructure(kDefaultAttributes);

    // The maker is loaded once into a local, so the null test and the call concern the same
    // function even if another thread exchanges it in between.
    if (const LayoutActionsMaker maker = GetLayoutActionsMaker(); maker != nullptr) {
        actions_ = maker(this);
        // The catalogue owns this structure and the record merely borrows it, which is why
        // StateDestroyCode clears the word without a release.
        if (actions_ != nullptr) record_.actions = actions_->GetActions();
    }

    // Null when the enumeration is not registered: the key then holds no value.
    record_.currentObject = EnumerationImpl<const char*>::Create(
        Locks(this), kCurrentObjectEnumeration, 0, &record_.currentObjectValue, nullptr, nullptr, nullptr);

    // The two record pointers bound the memory that the offsets of kStatePropertyKeys refer to.
    // The root therefore works directly on record_, which must stay at its address as long as the
    // root is used.
    WrappedStructure* const root = UA_Details::ChildUniversalKeyAccessor::Create(
        static_cast<Lumaret::TransactionSafety*>(this), static_cast<Lumaret::ReferenceCount*>(this), &record_,
        &record_ + 1, std::begin(kStatePropertyKeys), std::end(kStatePropertyKeys),
        kStatePropertyStructureType, nullptr, nullptr);
    if (root == nullptr) return false;
    record_.root = root;
    root->LinkChildren();

    selectionObserverId_ = AddSelectionObserver(&LayoutRecStateImpl::OnSelectionChanged, this);
    highlightObserverId_ = AddHighlightObserver(&LayoutRecStateImpl::OnHighlightChanged, this);
    // Zero means "not registered", and the code that removes observers tests for it. No layout is
    // attached yet.
    structureObserverId_ = 0;
    return CreateObservationMaster();
}

void LayoutRecStateImpl::StateDestroyCode() {
    // The layout must not call a state that is going: its four observers leave it here.
    if (LayoutRecInterface* const layout = record_.editedLayout) {
        if (structureObserverId_ != 0) layout->RemoveEventListener(structureObserverId_);
        if (flushObserverId_ != 0) layout->RemoveLayoutChangeCheck(flushObserverId_);
        // The render id answers for the keys listener as well, since SetEditedLayout registers the
        // two together.
        if (renderObserverId_ != 0) {
            layout->RemoveObjectsChangedListener(renderObserverId_);
            layout->RemoveKeysChangedListener(objectsObserverId_);
        }
    }
    structureObserverId_ = flushObserverId_ = renderObserverId_ = objectsObserverId_ = 0;
    // The catalogue's actions work on this state's selection and editing parts, so it goes while
    // those still exist. The property root is released before DestroyEditors because the record it
    // shows holds the editors' structures.
    delete actions_;
    actions_ = nullptr;
    record_.actions = nullptr;
    // The exchange empties the word before the release, so code reached during the release finds
    // null and not a dying object.
    Lumaret::ReleaseReference(std::exchange(record_.currentObject, nullptr));
    Lumaret::ReleaseReference(std::exchange(record_.root, nullptr));
    DestroyEditors();
}

// The user value must have been made from a LayoutRecStateImpl pointer. With this many bases, a
// base pointer turned into void* can hold another address, and the cast back would be wrong.
LayoutRecStateImpl* LayoutRecStateImpl::FromUser(void* user) {
    return static_cast<LayoutRecStateImpl*>(user);
}

template <class Call> void LayoutRecStateImpl::ForEachListener(Call call) {
    // Because of the copy, a listener removed during the walk is still called in this round, and
    // one added during it is first called in the next. A removed listener must therefore outlive
    // the walk.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& listener : listeners) call(listener.first);
}

// ---- the main interface

bool LayoutRecStateImpl::SetEditedLayout(LayoutRecInterface* layout) {
    // The change runs in three stages: observers leave the old layout, AttachWith swaps the
    // layouts, and observers join the new one. The state's lock is held in the first and last
    // stage but not during the removal calls to the old layout.
    HandOver handOver{this, layout, nullptr};
    LayoutRecInterface* old = nullptr;
    LayoutRegistrations ids;
    {
        const WriteLock lock(Locks(this));
        if (!lock.IsLocked()) return false;
        // Setting the same layout again, or null when there is none, succeeds without touching
        // registrations, selection or editors.
        if (layout == record_.editedLayout) return true;
        old = record_.editedLayout;
        ids = Registrations();
        // The ids are copied and cleared under one lock, so a later detach or StateDestroyCode
        // does not remove the same registrations a second time.
        structureObserverId_ = flushObserverId_ = renderObserverId_ = objectsObserverId_ = 0;
    }
    if (old != nullptr) {
        if (ids.structure != 0) old->RemoveEventListener(ids.structure);
        if (ids.flush != 0) old->RemoveLayoutChangeCheck(ids.flush);
        if (ids.render != 0) {
            old->RemoveObjectsChangedListener(ids.render);
            old->RemoveKeysChangedListener(ids.objects);
        }
    }
    // Both steps receive a pointer to handOver, a local of this call, so they must have run by the
    // time AttachWith returns.
    AttachWith(layout != nullptr ? static_cast<Lumaret::TransactionSafety*>(layout) : nullptr,
               &LayoutRecStateImpl::WhileBothLocked, &LayoutRecStateImpl::AfterHandOver, &handOver);
    {
        const WriteLock lock(Locks(this));
        // The layout is read back from the record, not from the argument, so registration follows
        // what the hand-over stored. After a detach it is null and the four ids stay 0.
        if (lock.IsLocked() && record_.editedLayout != nullptr) {
            LayoutRecInterface* const now = record_.editedLayout;
            structureObserverId_ = now->AddEventListener(&LayoutRecStateImpl::OnStructureChange, this);
            flushObserverId_ = now->AddLayoutChangeCheck(&LayoutRecStateImpl::OnTransactionEnd, this);
            renderObserverId_ = now->AddObjectsChangedListener(&LayoutRecStateImpl::OnRenderChange, this);
            objectsObserverId_ = now->AddKeysChangedListener(&LayoutRecStateImpl::OnObjectsChanged, this);
        }
    }
    // A detach counts as a replacement too, so this runs with or without a new layout.
    MarkAllLayoutReplaced();
    return true;
}

// Going from layout A to B, outgoing becomes A, the record holds B, and B gains a reference; A's
// reference is given up later in AfterHandOver. A detach stops after the swap, without resetting
// the selection or refreshing the editors.
void LayoutRecStateImpl::WhileBothLocked(void* user) {
    auto* const handOver = static_cast<HandOver*>(user);
    LayoutRecStateImpl* const state = handOver->state;
    handOver->outgoing = state->record_.editedLayout;
    state->record_.editedLayout = handOver->incoming;
    if (handOver->incoming == nullptr) return;
    handOver->incoming->AddRef();
    // The selection is reset before the editors are refreshed, so that they do not read positions
    // that belonged to the previous layout.
    state->LayoutStateSelection::Reset();
    static_cast<TextAttributesState*>(state)->RefreshAllEditors();
}

void LayoutRecStateImpl::AfterHandOver(void* user) {
    auto* const handOver = static_cast<HandOver*>(user);
    // This may be the old layout's last reference. Giving it up waits for this second step so the
    // layout is not destroyed while its lock is still held for the swap.
    if (handOver->outgoing != nullptr) handOver->outgoing->Release();
    handOver->outgoing = nullptr;
}

int32_t LayoutRecStateImpl::GetSelectionStateSize(uint32_t* size) {
    // The qualified name selects the selection part's version. An unqualified call would come back
    // to this override and recurse without end; the same holds for the next two methods.
    return LayoutStateSelection::GetSelectionStateSize(size);
}

int32_t LayoutRecStateImpl::SaveSelectionState(Lumaret::DataBlock* block) {
    return LayoutStateSelection::SaveSelectionState(block);
}

int32_t LayoutRecStateImpl::RestoreSelectionState(Lumaret::ReadOnlyDataBlock* block) {
    return LayoutStateSelection::RestoreSelectionState(block);
}

// The state stores the bare pointer, so the listener must stay alive until it is removed. Adding
// one listener twice gives two ids and two calls per event. A refused lock also answers 0.
int32_t LayoutRecStateImpl::AddStateListener(LayoutStateChangeObserver* listener) {
    if (listener == nullptr) return 0;
    const WriteLock lock(Locks(this));
    if (!lock.IsLocked()) return 0;
    try {
        // The counter moves on after the insertion has succeeded. With lastListenerId_ at 4, the
        // entry gets 5 and 5 is returned; if memory runs out, the counter stays at 4.
        listeners_.emplace_back(listener, lastListenerId_ + 1);
    } catch (const std::bad_alloc&) {
        return 0; // no memory to keep it: not registered
    }
    return ++lastListenerId_;
}

void LayoutRecStateImpl::RemoveStateListener(int32_t id) {
    const WriteLock lock(Locks(this));
    if (!lock.IsLocked()) return;
    const auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                    [id](const Listener& l) { return l.second == id; });
    // Erasing keeps the order of the remaining entries, and with it the order in which listeners
    // are called.
    if (found != listeners_.end()) listeners_.erase(found);
}

LayoutRecStateImpl::LayoutRecInterface* LayoutRecStateImpl::GetLayoutRecInterface() {
    const ReadLock lock(Locks(this));
    // No reference is added for the caller and the lock ends with this return, so the pointer is
    // good for as long as the layout stays attached.
    return lock.IsLocked() ? record_.editedLayout : nullptr;
}

// Takes no lock itself, unlike GetLayoutRecInterface, so the caller has to keep the layout from
// being replaced meanwhile.
LDLayout LayoutRecStateImpl::GetLayoutRec() {
    LayoutRecInterface* const layout = record_.editedLayout;
    return layout != nullptr ? layout->GetConstLayoutRec() : nullptr;
}

Lumaret::Structure* LayoutRecStateImpl::GetLayoutStructure() {
    const ReadLock lock(Locks(this));
    return lock.IsLocked() ? record_.root : nullptr;
}

int32_t LayoutRecStateImpl::ForwardChange(ReportPath* path, uintptr_t value) {
    SetFirst();
    // A value of 0x100 has a low byte of 0 and sets both flags; 0x101 sets just the first.
    // OnTransactionEnd later reads and clears them.
    if ((value & 0xFF) == 0) SetSecond();
    return ReportBackerSimple::ForwardChange(path, value);
}

// ---- the layout's observers

void LayoutRecStateImpl::OnStructureChange(const Lumaret::LayoutEvent* event, void* user) {
    LayoutRecStateImpl* const state = FromUser(user);
    if (state == nullptr) return;
    const WriteLock lock(Locks(state));
    if (!lock.IsLocked()) return;
    if (event == nullptr) {
        // Replaced as a whole: the selection's positions are worked out anew, and everything that
        // depends on the lists, the settings and the document hears of it.
        state->LayoutStateSelection::Refresh();
        state->RecordListsChanged(0);
        state->ForEachListener([](LayoutStateChangeObserver* l) { l->ListsChanged(); });
        state->RecordSettingChanged(1);
        state->ForEachListener([](LayoutStateChangeObserver* l) { l->SettingsChanged(); });
        state->MarkAllLayoutReplaced();
        static_cast<TextAttributesState*>(state)->RefreshAllEditors();
        return;
    }
    // List and setting changes are recorded and also passed to the listeners at once. Shader, text
    // description and style changes are recorded without a listener call, and other kinds are
    // ignored.
    switch (event->kind) {
    case Lumaret::ListChanged:
        state->RecordListsChanged(event->value);
        state->ForEachListener([](LayoutStateChangeObserver* l) { l->ListsChanged(); });
        break;
    case Lumaret::ShaderChanged:
        state->RecordShaderChanged(event->value);
        break;
    // Just the low 16 bits count, so 0xFFFF is recorded as -1.
    case Lumaret::SettingChanged:
        // The 16-bit code as a signed value.
        state->RecordSettingChanged(static_cast<int16_t>(event->value));
        state->ForEachListener([](LayoutStateChangeObserver* l) { l->SettingsChanged(); });
        break;
    case Lumaret::TextDescriptionChanged:
        state->RecordTextDescriptionChanged(event->value);
        break;
    case Lumaret::StyleChanged:
        state->RecordStyleChanged(event->value);
        break;
    default:
        break;
    }
}

void LayoutRecStateImpl::OnRenderChange(const Lumaret::ChangedObject* first,
                                        const Lumaret::ChangedObject* end, void* user) {
    LayoutRecStateImpl* const state = FromUser(user);
    if (state == nullptr) return;
    const ReadLock lock(Locks(state));
    if (!lock.IsLocked()) return;
    // An empty range does not mean "nothing changed": it stands for a change without a list of
    // objects, and every target is rendered anew.
    if (first == end)
        state->RenderAllTargets();
    else
        state->AddChangesToAllTargets(first, end);
}

void LayoutRecStateImpl::OnObjectsChanged(const uint16_t* first, const uint16_t* end, void* user) {
    LayoutRecStateImpl* const state = FromUser(user);
    if (state == nullptr) return;
    const WriteLock lock(Locks(state));
    if (!lock.IsLocked()) return;
    // Listeners hear of the ids before DropChangedObjects runs. The editors come last, so their
    // refresh sees the state after the drop.
    state->ForEachListener([first, end](LayoutStateChangeObserver* l) { l->ObjectsChanged(first, end); });
    state->DropChangedObjects(first, end);
    auto* const attributes = static_cast<TextAttributesState*>(state);
    // The qualified call runs this class's own version without virtual dispatch. Despite the name,
    // it is given the ids of the changed objects.
    attributes->TextAttributesState::OnSelectionChanged(first, end);
    attributes->RunDeferredRefresh();
}

bool LayoutRecStateImpl::OnTransactionEnd(void* user) {
    LayoutRecStateImpl* const state = FromUser(user);
    if (state == nullptr) return false;
    const WriteLock lock(Locks(state));
    if (!lock.IsLocked()) return false;
    state->FlushChanges();
    state->Validate();
    state->ClearSecond();
    // The flag is tested after FlushChanges and Validate, so a change they report through
    // ForwardChange still counts for this transaction. True is returned once per set flag: a
    // following end without new changes answers false.
    if (!state->IsFirstSet()) return false;
    state->ClearFirst();
    return true;
}

// ---- the selection's observers

void LayoutRecStateImpl::OnSelectionChanged(LayoutStateSelection*, void* user) {
    LayoutRecStateImpl* const state = FromUser(user);
    if (state == nullptr) return;
    // Kinds 1 to 3 map to index 0, 6 to 1 and 7 to 2. For other kinds wanted stays -1 and "current
    // object" keeps its last value.
    int32_t wanted = -1;
    switch (state->GetKind()) {
    case 1:
    case 2:
    case 3:
        wanted = 0;
        break;
    case 6:
        wanted = 1;
        break;
    case 7:
        wanted = 2;
        break;
    default:
        break;
    }
    if (Lumaret::Enumeration* const current = state->record_.currentObject;
        current != nullptr && wanted >= 0) {
        int32_t index = -1;
        // An index that cannot be read counts as different and is set; one that already matches is
        // left alone. This happens before the listeners are called, so they find "current object"
        // up to date.
        if (current->GetIndex(&index) != Lumaret::Result::kOk || index != wanted) current->SetIndex(wanted);
    }
    state->ForEachListener([](LayoutStateChangeObserver* l) { l->SelectionChanged(); });
    // A selection change alone (no document change) also brings the editors to the new selection.
    static_cast<TextAttributesState*>(state)->RunDeferredRefresh();
}

void LayoutRecStateImpl::OnHighlightChanged(LayoutStateSelection*, void* user) {
    LayoutRecStateImpl* const state = FromUser(user);
    if (state == nullptr) return;
    // A highlight change leaves "current object" and the editors as they are; just the listeners
    // are told.
    state->ForEachListener([](LayoutStateChangeObserver* l) { l->HighlightChanged(); });
}
