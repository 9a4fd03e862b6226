// Change scopes, change records, queued notifications, change sets, hooks and listeners.
#include "title/document/model/ChangeScopes.h"

#include <algorithm>
#include <limits>

#include "title/document/model/Layout.h"

namespace restrel {

namespace {

// Collects what changes in a layout and delivers it to the caller's hooks and listeners once the
// outermost scope closes. Object changes go into a batch and other changes into a queue whose
// entries carry their own dispatch routine. Both hang off the layout's state, where a scope puts
// them only if the slot is empty. Most changes are also merged into change sets, which need no
// open scope and keep their entries until cleared.
ChangeSet& Set(LayoutRecord& layout, ChangeSetKind kind) {
    return layout.state->changeSets[size_t(kind)];
}

// Fn has to be the signature belonging to the slot, since the cast from void* checks nothing. The
// context is written only when a function is returned.
template <typename Fn> Fn HookFunction(LayoutRecord& layout, HookSlot slot, void*& context) {
    HookRecord* record = layout.hooks[size_t(slot)];
    if (!record || !record->function) return nullptr;
    context = record->context;
    return reinterpret_cast<Fn>(record->function);
}

void DispatchPair(LayoutRecord& layout, const QueuedNotification& entry, HookSlot slot) {
    // Id 0 never reaches a pair hook, although the Note functions still enter it in their change
    // set.
    if (entry.key == 0) return;
    void* context = nullptr;
    if (auto fn = HookFunction<PairHookFn>(layout, slot, context)) {
        // The pair lives on the stack, so a hook that needs it after returning has to copy it.
        const uint32_t pair[2] = {entry.key, entry.flags};
        fn(&layout, pair, context);
    }
}

void DispatchStyle(LayoutRecord& layout, const QueuedNotification& entry) {
    DispatchPair(layout, entry, kStyleHook);
}
void DispatchShader(LayoutRecord& layout, const QueuedNotification& entry) {
    DispatchPair(layout, entry, kShaderHook);
}
void DispatchTextDescription(LayoutRecord& layout, const QueuedNotification& entry) {
    DispatchPair(layout, entry, kTextDescriptionHook);
}
void DispatchSetting(LayoutRecord& layout, const QueuedNotification& entry) {
    void* context = nullptr;
    if (auto fn = HookFunction<SettingHookFn>(layout, kSettingHook, context)) fn(&layout, entry.key, context);
}
// The hook gets neither key nor flags, but it is called once per queued entry: three list changes
// give three calls.
void DispatchList(LayoutRecord& layout, const QueuedNotification&) {
    void* context = nullptr;
    if (auto fn = HookFunction<ListHookFn>(layout, kListHook, context)) fn(&layout, context);
}

} // namespace

ObjectBatchScope::ObjectBatchScope(LayoutRecord& layout) : layout_(layout) {
    // A nested scope, or one on a layout without state, leaves owned_ empty, and its destructor
    // then does nothing.
    if (layout_.state && !layout_.state->objectBatch) {
        owned_ = std::make_unique<ObjectBatch>();
        layout_.state->objectBatch = owned_.get();
    }
}

ObjectBatchScope::~ObjectBatchScope() {
    if (!owned_) return;
    // Detached first: what a hook or listener changes goes into scopes of its own.
    const std::unique_ptr<ObjectBatch> batch = std::move(owned_);
    layout_.state->objectBatch = nullptr;
    if (batch->empty()) return;
    // RecordObjectChange leaves the extent valid for id 0, so a batch holding only such records
    // invalidates it here.
    layout_.tables.contentExtentValid = 0;
    std::vector<uint16_t> ids;
    ids.reserve(batch->size());
    for (const ChangeRecord& record : *batch) ids.push_back(record.objectId);
    // Records for objects 7, 3, 7 reach each listener as 3, 7, while the change hook below still
    // gets all three in recorded order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Walking a copy lets a callback add or remove listeners without invalidating the loop. One
    // removed meanwhile is still called, so it has to live until the walk ends.
    const std::vector<ChangeListener*> listeners = layout_.listeners;
    for (uint16_t id : ids) {
        if (id == 0) continue; // a change of the whole layout reaches the hook only
        for (ChangeListener* listener : listeners) listener->OnObjectChanged(id);
    }
    for (const ChangeRecord& record : *batch) {
        void* context = nullptr;
        // Looked up again for each record, so a hook replaced during delivery takes effect from
        // the next record.
        if (auto fn = HookFunction<ChangeHookFn>(layout_, kChangeHook, context))
            fn(&layout_, &record, context);
    }
}

NotificationScope::NotificationScope(LayoutRecord& layout) : layout_(layout) {
    if (layout_.state && !layout_.state->notificationQueue) {
        owned_ = std::make_unique<NotificationQueue>();
        layout_.state->notificationQueue = owned_.get();
    }
}

NotificationScope::~NotificationScope() {
    if (!owned_) return;
    const std::unique_ptr<NotificationQueue> queue = std::move(owned_);
    layout_.state->notificationQueue = nullptr;
    // Inside ChangeScopes the object batch is still open here, so object changes made by these
    // hooks join it.
    for (const QueuedNotification& entry : *queue) entry.dispatch(layout_, entry);
}

// A count rather than a flag, so that nested scopes lift the suspension only when the last one
// closes.
SuspendLayoutScope::SuspendLayoutScope(LayoutRecord& layout) : layout_(layout) {
    if (layout_.state) ++layout_.state->batchNesting;
}

SuspendLayoutScope::~SuspendLayoutScope() {
    if (layout_.state && layout_.state->batchNesting > 0) --layout_.state->batchNesting;
}

ChangeRecord MakeChangeRecord(const GenericRenderObject& object) {
    ChangeRecord record;
    record.objectId = object.GetId();
    record.objectKey = object.GetBaseId();
    return record;
}

void RecordObjectChange(LayoutRecord& layout, const ChangeRecord& record) {
    if (!layout.state) return;
    if (record.objectId != 0) {
        // An object's entry gets all bits set, whereas its key's entry only gains bit 0 and keeps
        // the others.
        Set(layout, kChangedObjects)[record.objectId] = 0xFFFFFFFFu;
        Set(layout, kChangedObjectKeys)[record.objectKey] |= 1;
        layout.tables.contentExtentValid = 0;
    }
    if (layout.state->objectBatch) layout.state->objectBatch->push_back(record);
}

void QueueNotification(LayoutRecord& layout, uint32_t key, uint32_t flags, DispatchRoutine dispatch) {
    if (layout.state && layout.state->notificationQueue)
        layout.state->notificationQueue->push_back(QueuedNotification{key, flags, dispatch});
}

void NoteStyleChange(LayoutRecord& layout, uint32_t id, uint32_t flags) {
    QueueNotification(layout, id, flags, &DispatchStyle);
    // Flags accumulate per id: kContentChanged (1) followed by kUseAdded (2) leaves 3 in the set,
    // while the queue holds two separate entries.
    if (layout.state) Set(layout, kChangedStyles)[id] |= flags;
}

void NoteTextDescriptionChange(LayoutRecord& layout, uint32_t id, uint32_t flags) {
    QueueNotification(layout, id, flags, &DispatchTextDescription);
    if (layout.state) Set(layout, kChangedTextDescriptions)[id] |= flags;
}

void NoteShaderChange(LayoutRecord& layout, uint32_t id, uint32_t flags) {
    QueueNotification(layout, id, flags, &DispatchShader);
    if (layout.state) Set(layout, kChangedShaders)[id] |= flags;
}

void NoteSettingChange(LayoutRecord& layout, uint32_t code) {
    QueueNotification(layout, code, 0, &DispatchSetting);
    // OR with 0 adds no flag; the indexing creates the entry, and its presence marks the setting
    // as changed.
    if (layout.state) Set(layout, kChangedSettings)[code] |= 0;
}

void NoteListChange(LayoutRecord& layout, uint32_t key, uint32_t flags) {
    QueueNotification(layout, key, flags, &DispatchList);
    if (layout.state) Set(layout, kChangedLists)[key] |= flags;
}

// Marks only the sets, under key 0 for the whole layout; nothing is queued or batched, so no hook
// hears of it from here.
void NoteExtentChange(LayoutRecord& layout) {
    if (!layout.state) return;
    Set(layout, kChangedExtents)[0] |= 2;
    Set(layout, kChangedObjects)[0] |= 2;
}

// Shares the nesting count with SuspendLayoutScope, so loading also suspends layout. Calls have to
// be paired: the count nests, but the loading flag just takes the last value.
void SetLoading(LayoutRecord& layout, bool on) {
    if (!layout.state) return;
    if (on) {
        ++layout.state->batchNesting;
    } else if (layout.state->batchNesting > 0) {
        --layout.state->batchNesting;
    }
    layout.state->loading = on ? 1 : 0;
}

HookRecord* SetHook(LayoutRecord& layout, HookSlot slot, HookRecord* record) {
    HookRecord* previous = layout.hooks[size_t(slot)];
    layout.hooks[size_t(slot)] = record;
    return previous;
}

// Duplicates are kept: a listener added twice is told twice per id and needs two removals. The
// pointer must not be null, as delivery calls it unchecked.
void AddChangeListener(LayoutRecord& layout, ChangeListener* listener) {
    layout.listeners.push_back(listener);
}

void RemoveChangeListener(LayoutRecord& layout, ChangeListener* listener) {
    const auto at = std::find(layout.listeners.begin(), layout.listeners.end(), listener);
    if (at != layout.listeners.end()) layout.listeners.erase(at);
}

void VisitChangeSet(LayoutRecord& layout, ChangeSetKind kind, ChangeVisitor* visitor) {
    if (!layout.state || !visitor) return;
    // A copy: a visitor that clears or changes the set does not pull entries from under the walk.
    const ChangeSet entries = Set(layout, kind);
    for (const auto& [key, flags] : entries) visitor->Visit(key, flags);
}

void ClearChangeSet(LayoutRecord& layout, ChangeSetKind kind) {
    if (layout.state) Set(layout, kind).clear();
}

} // namespace restrel
