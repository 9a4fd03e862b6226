// Change notification and the tree cache: receivers, the per-node cache, child factories.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"

class AVUndoAccessor;
class ConstEditorBase;
class EditorBase;

// Child paths as child factories receive them: components separated by "/", the document root's
// own name left out ("" for the root itself).
//
// The text before the first "/" (the whole path when there is none); `tail` gets the text after
// it (empty when there is none). The views point into `path`.
std::string_view SplitChildPath(std::string_view path, std::string_view& tail) noexcept;
// The text after the first "/", empty when there is none.
std::string_view SplitChildPathTail(std::string_view path) noexcept;

namespace AVUndo {

// Child names handed to OnValueChanged: sorted, exact texts.
using NameSet = std::set<std::string>;

// The receiver of change notification. Every operation does nothing in the base (OnTreeGone only
// drops its argument). The editor passed is the node's notification editor: owned by the node's
// cache, valid during the call, possibly null (no child factory on the document root, or the
// factory does not know the node's path). Receivers are not owned by the nodes they register
// with; a receiver must unregister before it dies. Calls come on the thread that asks for
// delivery. A receiver may throw: the exception leaves AVUndo::Notify and the node stays marked as
// changed.
class NotifyBase {
public:
    virtual ~NotifyBase(); // 0
    // The named children of the editor's node changed value.
    virtual void OnValueChanged(EditorBase* editor, const NameSet& names); // 1
    // A child of that name appeared.
    virtual void OnChildInserted(EditorBase* editor, const std::string& name); // 2
    // In an array, a child of that name is there before and after a change of the child list.
    virtual void OnOtherChange(EditorBase* editor, const std::string& name); // 3
    // A child of that name disappeared.
    virtual void OnChildRemoving(EditorBase* editor, const std::string& name); // 4
    // Delivery reaches a node with a cache; `changed` tells whether it (or something below) changed.
    virtual void OnBeginChange(EditorBase* editor, bool changed); // 5
    // Delivery of that node and its subtree is finished.
    virtual void OnEndChange(EditorBase* editor); // 6
    // The node is leaving the document (a read-only view of it, valid during the call).
    virtual void OnTreeGone(ConstEditorBase node); // 7
};

// Forwards every call to each registered receiver in registration order. Receivers are not owned
// and appear once. A receiver may register or unregister others (or itself) during a call: the
// call goes to the receivers registered when it began.
class NotifyRelay : public NotifyBase {
public:
    ~NotifyRelay() override;
    void OnValueChanged(EditorBase* editor, const NameSet& names) override;
    void OnChildInserted(EditorBase* editor, const std::string& name) override;
    void OnOtherChange(EditorBase* editor, const std::string& name) override;
    void OnChildRemoving(EditorBase* editor, const std::string& name) override;
    void OnBeginChange(EditorBase* editor, bool changed) override;
    void OnEndChange(EditorBase* editor) override;
    void OnTreeGone(ConstEditorBase node) override;

    // Appends the receiver unless it is there; false when it was.
    bool AddReceiver(NotifyBase* receiver);
    // False when the receiver was not there.
    bool RemoveReceiver(NotifyBase* receiver) noexcept;
    bool HasReceiver(const NotifyBase* receiver) const noexcept;
    bool HasReceivers() const noexcept { return !receivers_.empty(); }

private:
    std::vector<NotifyBase*> receivers_;
};

// The notification state of one node: its receivers, the editors bound to it, the child names at
// the last delivery, the names changed since, and the busy and changed flags. Its destruction
// detaches every registered editor (they become unbound) and forgets the receivers without
// telling them.
class NotifyRegistry : public NotifyRelay {
public:
    NotifyRegistry() = default;
    NotifyRegistry(const NotifyRegistry&) = delete;
    NotifyRegistry& operator=(const NotifyRegistry&) = delete;
    ~NotifyRegistry() override;

    void AddEditor(EditorBase* editor);
    void RemoveEditor(EditorBase* editor) noexcept;
    bool HasEditor(const EditorBase* editor) const noexcept;
    std::size_t EditorCount() const noexcept { return editors_.size(); }
    // Detaches every registered editor and forgets them.
    void DetachEditors() noexcept;

    // Adds the name once, when at least one receiver is registered.
    void RecordChangedName(const std::string& name);
    const NameSet& GetChangedNames() const noexcept { return changedNames_; }
    // Hands the changed names to the caller and empties the registry's set.
    NameSet TakeChangedNames() noexcept;

    const std::vector<NameAtom>& GetSnapshot() const noexcept { return snapshot_; }
    void SetSnapshot(std::vector<NameAtom> names) noexcept { snapshot_ = std::move(names); }

    bool IsBusy() const noexcept { return busy_; }
    void SetBusy(bool busy) noexcept { busy_ = busy; }
    bool IsChanged() const noexcept { return changed_; }
    void SetChanged(bool changed) noexcept { changed_ = changed; }

private:
    std::vector<EditorBase*> editors_; // not owned
    std::vector<NameAtom> snapshot_;   // child names in child order at the last delivery
    NameSet changedNames_;
    bool busy_ = false;
    bool changed_ = false;
};

// The base of client caches: one object of the client's choosing that lives and dies with a
// node. The base Clone returns null, so a client cache is not copied with its node unless its
// class copies itself.
//
// A cache that keeps an index of what lies below its node calls ListenToEdits once: from then on
// every logged edit of the node or of anything below it is told to OnEditBelow as the edit begins,
// before the tree changes (delivery, by contrast, waits for AVUndo::Notify). `child` is the node's
// child on the way down to the edited container, null when the edit is of the node's own children
// or slots; `edited` is the container the edit changes. The call comes on the editing thread, in
// the middle of the edit: it must neither read the tree nor change it, and must not throw. Edits
// that bypass the logged edits (a tree built or converted in place) are not told.
class ClientCache {
public:
    ClientCache() noexcept = default;
    ClientCache(const ClientCache& other) noexcept;
    ClientCache& operator=(const ClientCache& other) noexcept;
    virtual ~ClientCache();
    virtual ClientCache* Clone() const;
    virtual void OnEditBelow(const AVTreeMultiNode& node, const AVTreeBase* child,
                             const AVTreeBase& edited) noexcept;
    bool IsListening() const noexcept { return listening_; }

protected:
    // Idempotent. A copy does not listen until it calls this itself.
    void ListenToEdits() noexcept;

private:
    bool listening_ = false;
};

// The child factory of a document root: from a child path (see SplitChildPath) to the prototype
// editor of the node class at that path, or null for a path it does not know. The prototype is
// not handed over: the cache keeps a Clone of it. `context` is passed back to the function
// unchanged (a schema's descriptor, for example); a plain function ignores it.
struct ChildFactory {
    using Function = EditorBase* (*)(const void* context, std::string_view path);
    Function function = nullptr;
    const void* context = nullptr;

    explicit operator bool() const noexcept { return function != nullptr; }
    EditorBase* operator()(std::string_view path) const {
        return function ? function(context, path) : nullptr;
    }
    bool operator==(const ChildFactory& other) const noexcept {
        return function == other.function && context == other.context;
    }
};

// The cache that the undo layer hangs on a multi-node: client cache, notification registry,
// notification editor and child factory. Owned by its node; one thread uses it at a time.
class AVTreeCache : public AVTreeCacheBase {
public:
    AVTreeCache();
    AVTreeCache(const AVTreeCache&) = delete;
    AVTreeCache& operator=(const AVTreeCache&) = delete;
    // Destroys the client cache; detaches every editor still registered, then destroys the
    // notification editor and the editors ClearCache dropped; forgets the receivers.
    ~AVTreeCache() override;
    // For a copied node: an empty registry, no notification editor, the same child factory and a
    // clone of the client cache (when it copies itself).
    AVTreeCacheBase* Clone() const override;

    NotifyRegistry& GetRegistry() noexcept { return registry_; }
    const NotifyRegistry& GetRegistry() const noexcept { return registry_; }
    ClientCache* GetClientCache() const noexcept { return clientCache_.get(); }
    // Takes the client cache; destroys the one held before (unless it is the same).
    void SetClientCache(ClientCache* cache) noexcept;
    const ChildFactory& GetChildFactory() const noexcept { return factory_; }
    void SetChildFactory(const ChildFactory& factory) noexcept { factory_ = factory; }
    EditorBase* GetNotifyEditor() const noexcept { return notifyEditor_; }
    // Takes the editor as the notification editor (null allowed). One held before is kept alive,
    // unchanged, until the cache dies: callers may still hold it.
    void SetNotifyEditor(EditorBase* editor);

private:
    std::unique_ptr<ClientCache> clientCache_;
    NotifyRegistry registry_;
    EditorBase* notifyEditor_ = nullptr;      // owned
    std::vector<EditorBase*> retiredEditors_; // owned: notification editors dropped by ClearCache
    ChildFactory factory_;
};

// ---- Operations on a multi-node. Each tolerates a null node: it then does nothing, answers null
// or false. A cache slot that holds a cache of another kind counts as no cache for the queries; the
// operations that need the undo layer's cache raise std::runtime_error for it (SetCache with its
// own text, below; the others with "AVTreeMultiNode contains a cache not managed by AVUndo.").

// The node's cache, created empty when the slot is empty. Null for a null node.
AVTreeCache* EnsureCache(AVTreeMultiNode* node);
// The node's cache when it is the undo layer's, else null (never creates one).
AVTreeCache* FindCache(const AVTreeMultiNode* node) noexcept;

void SetChildFactory(AVTreeMultiNode* node, const ChildFactory& factory);
// Drops the notification editor so that the next request makes a new one (the dropped one stays
// valid until the cache dies).
void ClearCache(AVTreeMultiNode* node);
// Takes ownership of `cache` and keeps it as the node's client cache, destroying the previous one.
// A slot holding a cache of another kind: `cache` is destroyed and std::runtime_error
// "AVUndo::SetCache failed: AVTreeMultiNode contains a cache not managed by AVUndo." is raised.
// A null node destroys `cache`.
void SetCache(AVTreeMultiNode* node, ClientCache* cache);
ClientCache* GetClientCache(const AVTreeMultiNode* node) noexcept;

// Appends the receiver unless it is registered already.
void RegisterNotify(AVTreeMultiNode* node, NotifyBase* receiver);
// A receiver that is not registered raises std::runtime_error "Unregistered a unknown notifier.";
// nothing when the node has no cache.
void UnregisterNotify(AVTreeMultiNode* node, NotifyBase* receiver);
bool IsNotifyRegistered(const AVTreeMultiNode* node, const NotifyBase* receiver) noexcept;

// Editors call these whenever they bind to a node, and when they unbind or die.
void RegisterEditor(AVTreeMultiNode* node, EditorBase* editor);
void UnregisterEditor(AVTreeMultiNode* node, EditorBase* editor) noexcept;

// The notification editor of the node, bound to (node, root, accessor): made on first need as a
// Clone of the prototype that the root's child factory gives for the node's path below the root;
// owned by the node's cache (callers use it in place and never delete it). Null for a null node
// or when the factory gives nothing. A root whose cache is not the undo layer's (or a null root)
// raises std::runtime_error "Root node uninitialized." when the editor has to be made.
EditorBase* GetNotifyEditor(AVTreeMultiNode* node, AVTreeMultiNode* root, const AVUndoAccessor& accessor);

// Delivers the pending notifications from the node down: each node with a cache gets OnBeginChange,
// its changes when it changed, then its subtree, then OnEndChange; unchanged subtrees under a cached
// node are skipped. Changed flags are cleared as delivery passes. Receivers' exceptions propagate.
void Notify(AVTreeMultiNode* node, AVTreeMultiNode* root, const AVUndoAccessor& accessor);

// ---- Used by the logged edits.

// Sets the changed flag of the node's cache and of each ancestor's, up to the first already set;
// nodes without a cache are passed through.
void MarkForNotify(AVTreeBase* node) noexcept;
// Records the child name as changed in the node's cache when a receiver is registered there.
void RecordChangedName(AVTreeMultiNode* node, const NameAtom& name);
// Announces that the subtree leaves the document: OnTreeGone for every node with a cache,
// children before their parents. Static slots at their default are skipped. Nothing for a leaf,
// an empty reference or a static subtree slot that was never created.
void AnnounceRemoval(const AVTreeRef& ref);
void AnnounceRemoval(AVTreeBase* node);

} // namespace AVUndo
