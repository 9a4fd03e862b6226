// Change notification and the tree cache: registries, the per-node cache, marking and delivery.
#include "dvd/tree/undo/TreeCache.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/UndoInternal.h"

// "a/b/c" returns "a" and leaves "b/c" in tail; "a" returns "a" with an empty tail, and so does
// "a/". Both results are views into the caller's text, which has to outlive them.
std::string_view SplitChildPath(std::string_view path, std::string_view& tail) noexcept {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        tail = std::string_view();
        return path;
    }
    const std::string_view head = path.substr(0, slash);
    tail = path.substr(slash + 1); // may be the same variable as path: head is taken first
    return head;
}

// Drops the first name: "doc/a/b" gives "a/b", and a path of one name gives an empty view.
std::string_view SplitChildPathTail(std::string_view path) noexcept {
    const std::size_t slash = path.find('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
}

namespace AVUndo {

namespace {

[[noreturn]] void ThrowForeignCache() {
    throw std::runtime_error("AVTreeMultiNode contains a cache not managed by AVUndo.");
}

// The multi-node child at the index when it is present: a dynamic child, or a static subtree
// slot whose subtree exists. Null otherwise.
AVTreeMultiNode* PresentMultiChild(const AVTreeMultiNode& node, uint32_t index) {
    AVTreeRef ref;
    node.GetChildRef(index, ref);
    // A leaf is a node too, and AsMultiNode is what turns it into null here.
    if (ref.Node() != nullptr) return ref.Node()->AsMultiNode();
    const int32_t storageClass = ref.GetStorageClass();
    if ((storageClass == StorageClass::Tree || storageClass == StorageClass::Array) &&
        ref.Value() != nullptr) {
        return ref.Value()->subtree;
    }
    return nullptr;
}

// Calls `visit` with the name of each present child of the node, in child order (static slots at
// their default are not present), until it returns false; false when it did.
template <class Visit> bool ForEachPresentName(const AVTreeMultiNode& node, Visit&& visit) {
    const uint32_t count = node.ChildCount();
    const bool fixed = node.HasStaticContainer();
    AVTreeRef ref;
    for (uint32_t i = 0; i < count; ++i) {
        node.GetChildRef(i, ref);
        if (fixed && AVTreeBase::IsAbsent(AVTreeBase::ConstChildIterator(&node, i))) continue;
        if (!visit(ref.GetName())) return false;
    }
    return true;
}

std::vector<NameAtom> PresentNames(const AVTreeMultiNode& node) {
    std::vector<NameAtom> names;
    names.reserve(node.ChildCount());
    ForEachPresentName(node, [&](const NameAtom& name) {
        names.push_back(name);
        return true;
    });
    return names;
}

// The present children's names equal the snapshot, name by name (exact).
bool MatchesSnapshot(const AVTreeMultiNode& node, const std::vector<NameAtom>& snapshot) {
    std::size_t k = 0;
    // The size check ends the walk when the node has more children than the snapshot, and the
    // final test of k catches the opposite: snapshot a, b against the single child a stops at k =
    // 1 and does not match.
    const bool prefix = ForEachPresentName(
        node, [&](const NameAtom& name) { return k < snapshot.size() && snapshot[k++] == name; });
    return prefix && k == snapshot.size();
}

// Has to order names as the merge in Deliver compares them, ignoring case. With another order the
// merge would pair the wrong names.
bool NameLess(const NameAtom& a, const NameAtom& b) {
    return CompareNoCase(a.Text(), b.Text()) < 0;
}

// Clears the busy flag however the delivery ends.
class BusyScope {
public:
    explicit BusyScope(NotifyRegistry& registry) noexcept : registry_(registry) { registry_.SetBusy(true); }
    ~BusyScope() { registry_.SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    NotifyRegistry& registry_;
};

// The delivery for one node whose changed flag is set.
void Deliver(AVTreeMultiNode& node, NotifyRegistry& registry, EditorBase* editor) {
    if (registry.IsBusy()) return; // started from inside a receiver of this node
    const BusyScope busy(registry);
    if (!registry.GetChangedNames().empty()) {
        // Taken out of the registry before the call, so names recorded by a receiver's own edits
        // go into a fresh set and do not change the one being delivered.
        const NameSet names = registry.TakeChangedNames();
        registry.OnValueChanged(editor, names);
    }
    // The child comparison needs an editor on a container. Without one the snapshot stays as it
    // was and only the changed names have been reported.
    if (!EditorLink::IsBoundContainer(editor)) return;
    if (MatchesSnapshot(node, registry.GetSnapshot())) return;
    // Read after OnValueChanged, so children added or removed by a receiver in that call are
    // covered too. Without receivers only the snapshot is brought up to date, and a later receiver
    // is not told of these changes.
    std::vector<NameAtom> current = PresentNames(node);
    if (registry.HasReceivers()) {
        // Names that stand at the same place in both lists did not move.
        const std::vector<NameAtom>& snapshot = registry.GetSnapshot();
        const std::size_t common = std::min(snapshot.size(), current.size());
        std::vector<NameAtom> before;
        std::vector<NameAtom> after;
        // Snapshot a, b, c against a, c: place 1 differs, so b goes to before and c to after, then
        // the rest of the snapshot adds c to before. The merge reports b as removed and finds c in
        // both lists.
        for (std::size_t i = 0; i < common; ++i) {
            if (snapshot[i] == current[i]) continue;
            before.push_back(snapshot[i]);
            after.push_back(current[i]);
        }
        before.insert(before.end(), snapshot.begin() + static_cast<std::ptrdiff_t>(common), snapshot.end());
        after.insert(after.end(), current.begin() + static_cast<std::ptrdiff_t>(common), current.end());
        // When before is empty, names were only added at the end. They need no pairing and are
        // reported in child order.
        if (!before.empty()) {
            const bool isArray = node.GetStorageClass() == StorageClass::Array;
            // The merge needs both lists sorted, but an array's children stand in any order.
            if (isArray) {
                // A tree's lists are in name order already.
                std::stable_sort(before.begin(), before.end(), NameLess);
                std::stable_sort(after.begin(), after.end(), NameLess);
            }
            std::size_t i = 0;
            std::size_t j = 0;
            while (i < before.size() && j < after.size()) {
                const int order = CompareNoCase(before[i].Text(), after[j].Text());
                if (order == 0) {
                    // The name is in both lists at different places. In an array that is a move:
                    // x, y turned into y, x reports both names. In a tree the child was merely
                    // shifted by an insertion or removal elsewhere, which is reported under its
                    // own name.
                    if (isArray) registry.OnOtherChange(editor, after[j].Text());
                    ++i;
                    ++j;
                } else if (order > 0) {
                    // The new name sorts before all that is left of the old ones, so it was not
                    // there before.
                    registry.OnChildInserted(editor, after[j++].Text());
                } else {
                    // The child has already left the node when this is called, so a receiver gets
                    // its name but can no longer find it under the node.
                    registry.OnChildRemoving(editor, before[i++].Text());
                }
            }
            while (i < before.size()) registry.OnChildRemoving(editor, before[i++].Text());
            while (j < after.size()) registry.OnChildInserted(editor, after[j++].Text());
        } else {
            for (const NameAtom& name : after) registry.OnChildInserted(editor, name.Text());
        }
    }
    // Stored last, and from the list read before the child calls: what receivers change during
    // those calls still differs from the snapshot at the next comparison.
    registry.SetSnapshot(std::move(current));
}

} // namespace

// ---- Receivers -----------------------------------------------------------------------------------

NotifyBase::~NotifyBase() = default;
// The defaults do nothing, so a receiver overrides just the notices it wants.
void NotifyBase::OnValueChanged(EditorBase*, const NameSet&) {}
void NotifyBase::OnChildInserted(EditorBase*, const std::string&) {}
void NotifyBase::OnOtherChange(EditorBase*, const std::string&) {}
void NotifyBase::OnChildRemoving(EditorBase*, const std::string&) {}
void NotifyBase::OnBeginChange(EditorBase*, bool) {}
void NotifyBase::OnEndChange(EditorBase*) {}

NotifyRelay::~NotifyRelay() = default;

// Each call goes to the receivers registered when it began that are still registered when their
// turn comes (one may unregister another, which may then be gone).
#define CORVANE_RELAY(call)                                                                                  \
    const std::vector<NotifyBase*> receivers = receivers_;                                                   \
    for (NotifyBase * receiver : receivers) {                                                                \
        if (HasReceiver(receiver)) receiver->call;                                                           \
    }

void NotifyRelay::OnValueChanged(EditorBase* editor, const NameSet& names) {
    CORVANE_RELAY(OnValueChanged(editor, names))
}
void NotifyRelay::OnChildInserted(EditorBase* editor, const std::string& name) {
    CORVANE_RELAY(OnChildInserted(editor, name))
}
void NotifyRelay::OnOtherChange(EditorBase* editor, const std::string& name) {
    CORVANE_RELAY(OnOtherChange(editor, name))
}
void NotifyRelay::OnChildRemoving(EditorBase* editor, const std::string& name) {
    CORVANE_RELAY(OnChildRemoving(editor, name))
}
void NotifyRelay::OnBeginChange(EditorBase* editor, bool changed) {
    CORVANE_RELAY(OnBeginChange(editor, changed))
}
void NotifyRelay::OnEndChange(EditorBase* editor) {
    CORVANE_RELAY(OnEndChange(editor))
}
#undef CORVANE_RELAY

bool NotifyRelay::AddReceiver(NotifyBase* receiver) {
    // Null and repeated receivers are refused. Each one stands in the list at most once, and
    // removing a single entry is enough to unregister it.
    if (receiver == nullptr || HasReceiver(receiver)) return false;
    receivers_.push_back(receiver);
    return true;
}

bool NotifyRelay::RemoveReceiver(NotifyBase* receiver) noexcept {
    const auto found = std::find(receivers_.begin(), receivers_.end(), receiver);
    if (found == receivers_.end()) return false;
    receivers_.erase(found);
    return true;
}

bool NotifyRelay::HasReceiver(const NotifyBase* receiver) const noexcept {
    return std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end();
}

// ---- Registry ------------------------------------------------------------------------------------

NotifyRegistry::~NotifyRegistry() {
    // Editors may outlive the registry, so they are made to let go of the node here. After the
    // cache's destructor has done the same, the list is empty and this does nothing.
    DetachEditors();
}

void NotifyRegistry::AddEditor(EditorBase* editor) {
    if (editor == nullptr || HasEditor(editor)) return;
    editors_.push_back(editor);
}

void NotifyRegistry::RemoveEditor(EditorBase* editor) noexcept {
    // Editors mostly come and go in stack order: search from the newest.
    for (std::size_t i = editors_.size(); i-- > 0;) {
        if (editors_[i] == editor) {
            editors_.erase(editors_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool NotifyRegistry::HasEditor(const EditorBase* editor) const noexcept {
    return std::find(editors_.rbegin(), editors_.rend(), editor) != editors_.rend();
}

void NotifyRegistry::DetachEditors() noexcept {
    // The list is moved out before the calls, so a RemoveEditor arriving during Detach finds an
    // empty list and cannot disturb the loop. The clear is there because a moved-from vector has
    // no guaranteed content.
    const std::vector<EditorBase*> editors = std::move(editors_);
    editors_.clear();
    for (EditorBase* editor : editors) EditorLink::Detach(*editor);
}

void NotifyRegistry::RecordChangedName(const std::string& name) {
    // Without receivers nobody would take the names and the set would keep growing. A receiver
    // registered later therefore does not hear of names changed before it came.
    if (HasReceivers()) changedNames_.insert(name);
}

NameSet NotifyRegistry::TakeChangedNames() noexcept {
    // The swap leaves the registry with an empty set and copies no names.
    NameSet names;
    names.swap(changedNames_);
    return names;
}

// ---- Caches --------------------------------------------------------------------------------------

namespace {

// The client caches that listen to edits, in every document of the process: while there are none,
// marking stops at the first node already marked, as it always did.
std::atomic<uint32_t> editListeners{0};

} // namespace

// The listening flag is not taken over. editListeners counts each listening cache once and the
// destructor subtracts for its own flag, so a copied flag would lower the count too often.
ClientCache::ClientCache(const ClientCache&) noexcept {}

// The target keeps its own listening state, which keeps the count of listeners right.
ClientCache& ClientCache::operator=(const ClientCache&) noexcept {
    return *this;
}

ClientCache::~ClientCache() {
    // Relaxed order is enough here: the counter is a plain count, and no other data is handed
    // between threads through it.
    if (listening_) editListeners.fetch_sub(1, std::memory_order_relaxed);
}

// By default a client cache does not follow its node into a clone: AVTreeCache::Clone then leaves
// the copy without one.
ClientCache* ClientCache::Clone() const {
    return nullptr;
}

void ClientCache::OnEditBelow(const AVTreeMultiNode&, const AVTreeBase*, const AVTreeBase&) noexcept {}

void ClientCache::ListenToEdits() noexcept {
    // A second call must not count again, as the destructor subtracts just once.
    if (listening_) return;
    listening_ = true;
    editListeners.fetch_add(1, std::memory_order_relaxed);
}

AVTreeCache::AVTreeCache() = default;

AVTreeCache::~AVTreeCache() {
    // The client cache goes first, while the registry and the editors of this node still exist.
    clientCache_.reset();
    // Detached first, so that destroying them does not reach back into this node.
    registry_.DetachEditors();
    EditorLink::Delete(notifyEditor_);
    for (EditorBase* editor : retiredEditors_) EditorLink::Delete(editor);
}

// The clone gets the child factory and whatever the client cache gives as its own clone.
// Receivers, editors, the snapshot and the changed flag belong to the original node and stay
// behind. The unique_ptr frees the copy if cloning the client cache throws; the caller owns the
// result.
AVTreeCacheBase* AVTreeCache::Clone() const {
    auto copy = std::make_unique<AVTreeCache>();
    copy->factory_ = factory_;
    if (clientCache_ != nullptr) copy->clientCache_.reset(clientCache_->Clone());
    return copy.release();
}

void AVTreeCache::SetClientCache(ClientCache* cache) noexcept {
    // Setting the cache already held has to be a no-op, because reset with the same pointer would
    // delete the object and keep its address.
    if (cache == clientCache_.get()) return;
    clientCache_.reset(cache);
}

// The cache owns the editor passed in. The replaced one is kept until the cache dies, since a
// running Notify may still hold its pointer in an open frame and pass it to OnEndChange.
void AVTreeCache::SetNotifyEditor(EditorBase* editor) {
    if (editor == notifyEditor_) return;
    if (notifyEditor_ != nullptr) {
        retiredEditors_.reserve(retiredEditors_.size() + 1); // before the hand-over, so it cannot fail after
        retiredEditors_.push_back(notifyEditor_);
    }
    notifyEditor_ = editor;
}

// ---- Operations on a node ------------------------------------------------------------------------

AVTreeCache* FindCache(const AVTreeMultiNode* node) noexcept {
    // Null for a null node, for a node without a cache and for a cache of another class. Callers
    // that must tell the last two apart look at the node's own cache.
    return node != nullptr ? dynamic_cast<AVTreeCache*>(node->GetCache()) : nullptr;
}

// Creates the cache on first use and gives null for a null node, which is why the callers below
// test the result. A cache of another class raises instead of being replaced.
AVTreeCache* EnsureCache(AVTreeMultiNode* node) {
    if (node == nullptr) return nullptr;
    AVTreeCacheBase* held = node->GetCache();
    if (held == nullptr) {
        auto* cache = new AVTreeCache();
        node->SetCache(cache);
        return cache;
    }
    auto* cache = dynamic_cast<AVTreeCache*>(held);
    if (cache == nullptr) ThrowForeignCache();
    return cache;
}

void SetChildFactory(AVTreeMultiNode* node, const ChildFactory& factory) {
    if (AVTreeCache* cache = EnsureCache(node)) cache->SetChildFactory(factory);
}

// The next GetNotifyEditor finds no editor and asks the factory again. Receivers, registered
// editors and the client cache are left alone.
void ClearCache(AVTreeMultiNode* node) {
    if (AVTreeCache* cache = EnsureCache(node)) cache->SetNotifyEditor(nullptr);
}

void SetCache(AVTreeMultiNode* node, ClientCache* cache) {
    // Owned from the first line on, so a null node or an exception destroys the cache instead of
    // leaking it. The caller gives it up in every case.
    std::unique_ptr<ClientCache> owned(cache);
    if (node == nullptr) return;
    if (node->GetCache() != nullptr && FindCache(node) == nullptr) {
        // Tested ahead of EnsureCache, which would refuse the same node with a message that does
        // not name this call.
        throw std::runtime_error(
            "AVUndo::SetCache failed: AVTreeMultiNode contains a cache not managed by AVUndo.");
    }
    EnsureCache(node)->SetClientCache(owned.release());
}

ClientCache* GetClientCache(const AVTreeMultiNode* node) noexcept {
    const AVTreeCache* cache = FindCache(node);
    return cache != nullptr ? cache->GetClientCache() : nullptr;
}

void RegisterNotify(AVTreeMultiNode* node, NotifyBase* receiver) {
    // A repeated registration is silently ignored, so one UnregisterNotify undoes any number of
    // them.
    if (AVTreeCache* cache = EnsureCache(node)) cache->GetRegistry().AddReceiver(receiver);
}

void UnregisterNotify(AVTreeMultiNode* node, NotifyBase* receiver) {
    AVTreeCache* cache = FindCache(node);
    if (cache == nullptr) return;
    // A receiver that is not in the list raises, so unregistering twice is an error; a node
    // without a cache was passed over above. Notifier::Detach asks IsNotifyRegistered first for
    // this reason.
    if (!cache->GetRegistry().RemoveReceiver(receiver))
        throw std::runtime_error("Unregistered a unknown notifier.");
}

bool IsNotifyRegistered(const AVTreeMultiNode* node, const NotifyBase* receiver) noexcept {
    const AVTreeCache* cache = FindCache(node);
    return cache != nullptr && cache->GetRegistry().HasReceiver(receiver);
}

void RegisterEditor(AVTreeMultiNode* node, EditorBase* editor) {
    if (AVTreeCache* cache = EnsureCache(node)) cache->GetRegistry().AddEditor(editor);
}

void UnregisterEditor(AVTreeMultiNode* node, EditorBase* editor) noexcept {
    // Uses FindCache because this function is noexcept: EnsureCache could allocate or raise.
    if (AVTreeCache* cache = FindCache(node)) cache->GetRegistry().RemoveEditor(editor);
}

EditorBase* GetNotifyEditor(AVTreeMultiNode* node, AVTreeMultiNode* root, const AVUndoAccessor& accessor) {
    if (node == nullptr) return nullptr;
    AVTreeCache* cache = EnsureCache(node);
    if (cache->GetNotifyEditor() == nullptr) {
        // The factory is kept on the root alone, so the root needs a cache before the first editor
        // is made anywhere below it. Once a node has its editor, the root's cache is no longer
        // consulted.
        const AVTreeCache* rootCache = FindCache(root);
        if (rootCache == nullptr) throw std::runtime_error("Root node uninitialized.");
        const ChildFactory& factory = rootCache->GetChildFactory();
        if (factory) {
            const std::string path = node->GetPathText();
            // The factory is given the path below the root: "a/b" for a node whose path text is
            // "doc/a/b", and an empty path for the root itself. Its prototype is cloned and not
            // taken over. When it answers null the node has no editor, and the factory is asked
            // again next time.
            if (EditorBase* prototype = factory(SplitChildPathTail(path))) {
                cache->SetNotifyEditor(EditorLink::Clone(*prototype));
            }
        }
    }
    EditorBase* editor = cache->GetNotifyEditor();
    // Bound anew on every call, since the kept editor may come from a call with another root or
    // accessor.
    if (editor != nullptr) EditorLink::Bind(*editor, node, root, accessor);
    return editor;
}

void Notify(AVTreeMultiNode* node, AVTreeMultiNode* root, const AVUndoAccessor& accessor) {
    if (node == nullptr) return;
    // The nodes entered and not yet left, depth first, each with the next child to visit: kept in a
    // list rather than on the stack, so that a deep tree (a loaded file) costs no stack.
    struct Frame {
        AVTreeMultiNode* node;
        AVTreeCache* cache;
        EditorBase* editor;
        bool descend;
        uint32_t next;
    };
    // The frames hold bare pointers, so a node and its cache must live until the node's
    // OnEndChange has been sent.
    std::vector<Frame> open;
    const auto enter = [&](AVTreeMultiNode* at) {
        AVTreeCache* cache = FindCache(at);
        EditorBase* editor = nullptr;
        bool changed = false;
        if (cache != nullptr) {
            editor = GetNotifyEditor(at, root, accessor);
            NotifyRegistry& registry = cache->GetRegistry();
            changed = registry.IsChanged();
            // Sent to every node with a cache that the walk enters, changed or not; the flag tells
            // which. The editor may be null here and in the calls that follow.
            registry.OnBeginChange(editor, changed);
            if (changed) {
                Deliver(*at, registry, editor);
                // Cleared after the delivery: when a receiver throws, the node stays marked and
                // the next Notify delivers to it again.
                registry.SetChanged(false);
            }
        }
        // A node without a cache cannot carry a mark, so its children have to be looked at. A node
        // with an unmarked cache has nothing to report below it, because MarkForNotify marks the
        // cached nodes all the way up.
        open.push_back({at, cache, editor, cache == nullptr || changed, 0});
    };
    enter(node);
    while (!open.empty()) {
        Frame& frame = open.back();
        // By index, re-reading the count: receivers may have changed the children.
        if (frame.descend && frame.next < frame.node->ChildCount()) {
            // The index is advanced before enter runs, because its push_back may move the frames
            // and leave the reference dangling. The loop then fetches the top frame again.
            if (AVTreeMultiNode* child = PresentMultiChild(*frame.node, frame.next++)) enter(child);
            continue;
        }
        // Copied because pop_back destroys the frame. The end notice goes out after those of all
        // children entered, so begin and end calls nest like brackets.
        const Frame done = frame;
        open.pop_back();
        if (done.cache != nullptr) done.cache->GetRegistry().OnEndChange(done.editor);
    }
}

// ---- Marking, names and removal ------------------------------------------------------------------

void MarkForNotify(AVTreeBase* node) noexcept {
    // With listeners about, the walk goes on to the root past the marked nodes to find them.
    const bool listening = editListeners.load(std::memory_order_relaxed) != 0;
    bool marking = true;
    const AVTreeBase* child = nullptr;
    for (AVTreeBase* at = node; at != nullptr; child = at, at = at->GetParent()) {
        AVTreeMultiNode* multi = at->AsMultiNode();
        AVTreeCache* cache = FindCache(multi);
        // A node without a cache has no receivers and nothing to mark, but the nodes above it may,
        // so the walk goes on.
        if (cache == nullptr) continue;
        // A marked node is taken as the sign that the cached nodes above it are marked too, which
        // makes repeated edits in one place cheap. With listeners the walk continues just to call
        // them.
        if (marking && cache->GetRegistry().IsChanged()) {
            if (!listening) return;
            marking = false;
        } else if (marking) {
            cache->GetRegistry().SetChanged(true);
        }
        ClientCache* client = listening ? cache->GetClientCache() : nullptr;
        // The listener gets its own node, the child through which the edit was reached (null when
        // the edited node is its own) and the node where the edit began. It runs inside a noexcept
        // walk and must not throw.
        if (client != nullptr && client->IsListening()) client->OnEditBelow(*multi, child, *node);
    }
}

void RecordChangedName(AVTreeMultiNode* node, const NameAtom& name) {
    // A node without a cache has no receivers, so the name is dropped and no cache is made for it.
    if (AVTreeCache* cache = FindCache(node)) cache->GetRegistry().RecordChangedName(name.Text());
}

void AnnounceRemoval(const AVTreeRef& ref) {
    if (ref.IsEmpty()) return;
    if (ref.Node() != nullptr) {
        AnnounceRemoval(ref.Node());
        return;
    }
    const int32_t storageClass = ref.GetStorageClass();
    // A static slot has no node of its own; its subtree, if there is one, hangs on the slot's
    // value. The node overload accepts a null subtree.
    if ((storageClass == StorageClass::Tree || storageClass == StorageClass::Array) &&
        ref.Value() != nullptr) {
        AnnounceRemoval(ref.Value()->subtree);
    }
}

void AnnounceRemoval(AVTreeBase* node) {
    // Null and leaves end here: only nodes that can have children carry a registry to notify.
    AVTreeMultiNode* top = node != nullptr ? node->AsMultiNode() : nullptr;
    if (top == nullptr) return;
    // Depth first without recursion, each node after its children.
    struct Frame {
        AVTreeMultiNode* node;
        uint32_t next;
    };
    std::vector<Frame> stack{{top, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.node->ChildCount()) {
            // The index is advanced first, as the push_back below may move the frames.
            AVTreeMultiNode* child = PresentMultiChild(*frame.node, frame.next++);
            if (child != nullptr) stack.push_back({child, 0});
            continue;
        }
        AVTreeMultiNode* done = frame.node;
        stack.pop_back();
        // For A with children B and C, and D inside B, the order is D, B, C, A. The registry
        // passes the notice on to its receivers, and an attached Notifier detaches on it, so this
        // has to run while the nodes still exist.
        if (AVTreeCache* cache = FindCache(done)) EditorLink::SendNodeRemoved(cache->GetRegistry(), *done);
    }
}

} // namespace AVUndo
