// How changes to a layout reach the layout engine: the object batch and the notification queue that
// every changing call opens (only the outermost of each kind delivers), the change records and queued
// notifications, the nine change sets, the six hook slots and the change listeners.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace restrel {

struct LayoutRecord;
class GenericRenderObject;

// A hook record of the caller: the function and a context word handed back unchanged. The library
// reads the record at every call; it stays the caller's.
struct HookRecord {
    void* function = nullptr;
    void* context = nullptr;
};

enum HookSlot : int {
    kChangeHook = 0,
    kStyleHook,
    kShaderHook,
    kTextDescriptionHook,
    kSettingHook,
    kListHook
};
inline constexpr int kHookSlots = 6;

// A change of one object (id 0: of the whole layout), 72 bytes as the change hook receives it.
struct ChangeRecord {
    uint16_t objectId = 0;
    uint16_t objectKey = 0;
    int32_t kind = 0; // 0 changed, 1 re-measured or brought into view, 2 taken away, 3 extent, 7 background
    double oldBox[4] = {};
    double newBox[4] = {};
};
static_assert(sizeof(ChangeRecord) == 72);

// Hook functions; the context word comes last.
using ChangeHookFn = void (*)(LayoutRecord* layout, const ChangeRecord* record, void* context);
using PairHookFn = void (*)(LayoutRecord* layout, const uint32_t* idAndFlags, void* context);
using SettingHookFn = void (*)(LayoutRecord* layout, uint32_t code, void* context);
using ListHookFn = void (*)(LayoutRecord* layout, void* context);

struct QueuedNotification;
using DispatchRoutine = void (*)(LayoutRecord& layout, const QueuedNotification& entry);

struct QueuedNotification {
    uint32_t key = 0;
    uint32_t flags = 0;
    DispatchRoutine dispatch = nullptr;
};

// An object of the caller told of each changed object id when an object batch closes.
class ChangeListener {
public:
    virtual void OnObjectChanged(uint16_t id) = 0;

protected:
    ~ChangeListener() = default;
};

// A visitor of the caller called once per entry of a change set, in ascending key order.
class ChangeVisitor {
public:
    virtual void Visit(uint32_t key, uint32_t flags) = 0;

protected:
    ~ChangeVisitor() = default;
};

// The nine change sets, in storage order.
enum ChangeSetKind : int {
    kChangedObjects = 0,
    kChangedObjectKeys,
    kChangedStyles,
    kChangedTextDescriptions,
    kChangedShaders,
    kChangedSettings,
    kChangedLists,
    kChangedExtents,
    kChangedLayoutProperties,
};
inline constexpr int kChangeSets = 9;
using ChangeSet = std::map<uint32_t, uint32_t>;

// Flags of the styles, text-description and shader sets.
enum ResourceChange : uint32_t {
    kContentChanged = 1,
    kUseAdded = 2,
    kUseDropped = 4,
    kCreated = 8,
    kDeleted = 16,
};

using ObjectBatch = std::vector<ChangeRecord>;
using NotificationQueue = std::vector<QueuedNotification>;

// Opens the layout's object batch when none is open, and delivers it when the scope that opened it
// closes: listeners once per distinct id in ascending order, then the change hook per record in order.
// The batch is taken out of its slot before anything is delivered, so a hook that changes the layout
// again opens fresh scopes instead of growing the batch being walked.
class ObjectBatchScope {
public:
    explicit ObjectBatchScope(LayoutRecord& layout);
    ~ObjectBatchScope();
    ObjectBatchScope(const ObjectBatchScope&) = delete;
    ObjectBatchScope& operator=(const ObjectBatchScope&) = delete;

private:
    LayoutRecord& layout_;
    std::unique_ptr<ObjectBatch> owned_;
};

// Opens the layout's notification queue when none is open; the opener delivers the queue in order as it
// closes, after taking it out of its slot.
class NotificationScope {
public:
    explicit NotificationScope(LayoutRecord& layout);
    ~NotificationScope();
    NotificationScope(const NotificationScope&) = delete;
    NotificationScope& operator=(const NotificationScope&) = delete;

private:
    LayoutRecord& layout_;
    std::unique_ptr<NotificationQueue> owned_;
};

// Both scopes as a changing call opens them: the object batch first, the queue second, so the queue's
// hook calls are delivered before the batch's records.
class ChangeScopes {
public:
    explicit ChangeScopes(LayoutRecord& layout) : batch_(layout), queue_(layout) {}

private:
    ObjectBatchScope batch_;
    NotificationScope queue_;
};

// Suspends laying out text chains while it lives.
class SuspendLayoutScope {
public:
    explicit SuspendLayoutScope(LayoutRecord& layout);
    ~SuspendLayoutScope();
    SuspendLayoutScope(const SuspendLayoutScope&) = delete;
    SuspendLayoutScope& operator=(const SuspendLayoutScope&) = delete;

private:
    LayoutRecord& layout_;
};

ChangeRecord MakeChangeRecord(const GenericRenderObject& object);
void RecordObjectChange(LayoutRecord& layout, const ChangeRecord& record);
// Appends to the open queue; a notification with no open queue is lost.
void QueueNotification(LayoutRecord& layout, uint32_t key, uint32_t flags, DispatchRoutine dispatch);
void NoteStyleChange(LayoutRecord& layout, uint32_t id, uint32_t flags);
void NoteTextDescriptionChange(LayoutRecord& layout, uint32_t id, uint32_t flags);
void NoteShaderChange(LayoutRecord& layout, uint32_t id, uint32_t flags);
void NoteSettingChange(LayoutRecord& layout, uint32_t code);
void NoteListChange(LayoutRecord& layout, uint32_t key, uint32_t flags);
void NoteExtentChange(LayoutRecord& layout);
void SetLoading(LayoutRecord& layout, bool on);

// Installs a hook record (null switches the hook off); answers the one it replaces.
HookRecord* SetHook(LayoutRecord& layout, HookSlot slot, HookRecord* record);
void AddChangeListener(LayoutRecord& layout, ChangeListener* listener);
// Removes the first occurrence; nothing when absent.
void RemoveChangeListener(LayoutRecord& layout, ChangeListener* listener);
void VisitChangeSet(LayoutRecord& layout, ChangeSetKind kind, ChangeVisitor* visitor);
void ClearChangeSet(LayoutRecord& layout, ChangeSetKind kind);

} // namespace restrel
