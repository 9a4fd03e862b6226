// The observation master: observers by path, marking, links and delivery.
#include "title/editing/ObservationMaster.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "title/framework/DeferredTasks.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// Names travel as addresses in integer form and the tree stores only the address, so a name's text
// must stay alive and unchanged for as long as a node or link uses it.
const char* NameOf(uintptr_t link) {
    return reinterpret_cast<const char*>(link);
}

// Names compare byte by byte as signed characters, the terminating zero taking part; a null name
// compares by address.
struct NameLess {
    bool operator()(uintptr_t left, uintptr_t right) const {
        // Null is settled before anything is read through the pointers; as address 0 it sorts
        // ahead of every real name.
        if (left == 0 || right == 0) return left < right;
        const char* a = NameOf(left);
        const char* b = NameOf(right);
        for (;; ++a, ++b) {
            const auto x = static_cast<signed char>(*a);
            const auto y = static_cast<signed char>(*b);
            if (x != y) return x < y;
            if (x == 0) return false;
        }
    }
};

// Equality is derived from the ordering, so it always agrees with the map keys: two addresses
// holding the same text are one name.
bool SameName(uintptr_t left, uintptr_t right) {
    const NameLess less;
    return !less(left, right) && !less(right, left);
}

// The shorter path is smaller; paths of one length compare name by name.
struct PathLess {
    // The order serves only to keep the link set free of duplicates and is not alphabetical: a
    // one-name path z comes before the two-name path a, b.
    bool operator()(const NamePath& left, const NamePath& right) const {
        if (left.size() != right.size()) return left.size() < right.size();
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(), NameLess{});
    }
};

bool SamePath(const NamePath& left, const NamePath& right) {
    // The size test must come first, since the comparison walks the left path's length over both.
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), SameName);
}

// One registration. The mask filters which change bits gather in pending, and pending holds them
// until Visit hands them over and clears them.
struct Observer {
    int32_t mask = 0;
    ObserverCallback callback = nullptr;
    uintptr_t context = 0;
    int32_t pending = 0;
};

// One name in the tree of observed paths. Its links are the paths to mark as well whenever a
// change reaches or passes through this node.
struct Node {
    std::map<uintptr_t, std::unique_ptr<Node>, NameLess> children;
    std::map<int32_t, Observer> observers;
    std::set<NamePath, PathLess> links;
};

// The names after the first `used` of the path.
NamePath Rest(const NamePath& path, size_t used) {
    return NamePath(path.begin() + static_cast<std::ptrdiff_t>(std::min(used, path.size())), path.end());
}

NamePath Joined(const NamePath& head, const NamePath& tail) {
    NamePath joined = head;
    joined.insert(joined.end(), tail.begin(), tail.end());
    return joined;
}

// Marking walks the tree and gathers bits in the observers, ScheduleDelivery queues at most one
// task, and that task's Deliver moves the bits into a list and calls back. The tree, the ids and
// the flags are all guarded by the object's own lock. Where the owner's lock is needed too, it is
// taken first; keep that order, or two threads could each wait for the lock the other holds.
class ObservationMasterImplementation final : public virtual ObservationMaster,
                                              public virtual MutexThreadSafe {
public:
    explicit ObservationMasterImplementation(Lumaret::ThreadSafety* ownerLock) : ownerLock_(ownerLock) {}

    // The ReportBacker at the top of the chain.
    uintptr_t SetParent(ReportBacker*, uintptr_t linkValue) override { return linkValue; }
    int32_t ForwardChange(ReportPath* path, uintptr_t) override {
        if (path == nullptr) return 0;
        // The path arrives with the deepest name first and the tree is walked from the root. The
        // reversal happens in place, so the caller's path is changed.
        std::reverse(path->begin(), path->end());
        MarkChanged(*path);
        return 0;
    }
    int32_t ForwardPathChange(ReportPath* otherPath, ReportPath* path) override {
        if (otherPath == nullptr || path == nullptr) return 0;
        // A path linked to itself would add nothing, so it is answered with 1 and no link is made.
        // Otherwise a change at otherPath will also mark path.
        if (SamePath(*otherPath, *path)) return 1;
        std::reverse(otherPath->begin(), otherPath->end());
        std::reverse(path->begin(), path->end());
        AddLink(*path, *otherPath);
        return 0;
    }
    int32_t ForwardAddObserver(ReportPath* path, uintptr_t callback, uintptr_t mask,
                               uintptr_t context) override {
        if (path == nullptr) return 0;
        std::reverse(path->begin(), path->end());
        return AddObserver(*path, reinterpret_cast<ObserverCallback>(callback), static_cast<int32_t>(mask),
                           context);
    }
    int32_t ForwardRemoveObserver(ReportPath* path, int32_t id) override {
        if (path == nullptr) return 0;
        std::reverse(path->begin(), path->end());
        return RemoveObserver(*path, id) ? 1 : 0;
    }
    void ForwardIgnored(ReportPath*) override {}

    int32_t AddObserver(const NamePath& path, ObserverCallback callback, int32_t mask,
                        uintptr_t context) override {
        WriteLock lock(static_cast<MutexThreadSafe*>(this));
        if (!lock.IsLocked()) return 0;
        try {
            Node* const node = MakePath(path);
            int32_t id = kFirstObserverId;
            // Finds the lowest free id by stepping over the unbroken run of used ones: if the
            // first, second and fourth are taken, the third is given out. Ids of removed observers
            // are therefore used again.
            for (auto used = usedIds_.lower_bound(id); used != usedIds_.end() && *used == id; ++used) ++id;
            usedIds_.insert(id);
            try {
                node->observers[id] = Observer{mask, callback, context, 0};
            } catch (const std::bad_alloc&) {
                // The id was reserved before the observer was stored, so it is given back here, or
                // it would stay taken with no observer behind it. The rethrow lets the outer
                // handler prune the path.
                usedIds_.erase(id);
                throw;
            }
            return id;
        } catch (const std::bad_alloc&) {
            PruneEmpty(&root_, path, 0);
            return 0;
        }
    }

    bool RemoveObserver(const NamePath& path, int32_t id) override {
        WriteLock lock(static_cast<MutexThreadSafe*>(this));
        if (!lock.IsLocked()) return false;
        // The list being delivered was gathered before this call, so erasing the observer is not
        // enough: the id is noted for Deliver to skip its remaining entry. This happens when a
        // callback removes an observer.
        if (delivering_) {
            try {
                removedIds_.insert(id);
            } catch (const std::bad_alloc&) {
            }
        }
        Node* const node = Find(path);
        if (node == nullptr) return false;
        const auto found = node->observers.find(id);
        if (found == node->observers.end()) return false;
        node->observers.erase(found);
        usedIds_.erase(id);
        return true;
    }

    void AddLink(const NamePath& path, const NamePath& otherPath) override {
        WriteLock lock(static_cast<MutexThreadSafe*>(this));
        if (!lock.IsLocked()) return;
        try {
            // The link is stored at the path that changes and names the path to be marked with it.
            // Missing nodes are made, so a link can precede any observer, and the set keeps a
            // repeated link once.
            MakePath(otherPath)->links.insert(path);
        } catch (const std::bad_alloc&) {
        }
    }

    void MarkChanged(const NamePath& path) override {
        WriteLock lock(static_cast<MutexThreadSafe*>(this));
        if (!lock.IsLocked()) return;
        std::vector<const Node*> following;
        Mark(path, false, following);
    }

    void MarkSubtreeChanged(const NamePath& path) override {
        // An empty path would name the root and mark the whole tree. FollowLinks skips empty
        // targets in subtree mode for the same reason.
        if (path.empty()) return;
        WriteLock lock(static_cast<MutexThreadSafe*>(this));
        if (!lock.IsLocked()) return;
        std::vector<const Node*> following;
        Mark(path, true, following);
    }

    // Takes the gathered bits out of the tree, so a second call without new marks adds nothing.
    // Each entry holds a reference on its structure, which the receiver of the list must release.
    void CollectPending(Lumaret::ReadOnlyStructure* root, std::vector<PendingNotification>& list) override {
        WriteLock lock(static_cast<MutexThreadSafe*>(this));
        if (!lock.IsLocked() || markCount_ == 0) return;
        Visit(root_, root, list);
        markCount_ = 0;
    }

    void ScheduleDelivery(Lumaret::ReadOnlyStructure* root) override {
        ReadLock owner(ownerLock_);
        WriteLock lock(static_cast<MutexThreadSafe*>(this));
        // While a task is waiting, later marks need no task of their own, because the waiting
        // delivery will pick them up.
        if (!lock.IsLocked() || scheduled_ || markCount_ == 0) return;
        scheduled_ = true;
        auto* const task = new (std::nothrow) DeliveryTask{this, root};
        if (task == nullptr) {
            scheduled_ = false;
            return;
        }
        // The waiting task needs the root alive; RunDelivery gives this reference back after the
        // delivery.
        if (root != nullptr) root->AddRef();
        GetDeferredTaskManager()->Queue(&RunDelivery, task);
    }

    void Deliver(Lumaret::ReadOnlyStructure* root) override {
        ReadLock owner(ownerLock_);
        WriteLock lock(static_cast<MutexThreadSafe*>(this));
        if (!lock.IsLocked()) return;
        // Cleared before the callbacks run, so that a change made by a callback can schedule a
        // further delivery instead of being held back by this one.
        scheduled_ = false;
        removedIds_.clear();
        std::vector<PendingNotification> list;
        // If memory runs out the gathering ends early, and the entries already in the list are
        // still delivered below.
        try {
            CollectPending(root, list);
        } catch (const std::bad_alloc&) {
        }
        delivering_ = true;
        // The callbacks work from the list and not from the tree, so they may add or remove
        // observers. They run with the locks held and must not wait for a thread that needs one of
        // them.
        for (const PendingNotification& pending : list) {
            if (pending.structure != nullptr && pending.callback != nullptr &&
                removedIds_.count(pending.id) == 0)
                pending.callback(pending.structure, pending.bits, pending.context);
            // Released for skipped entries too, since each one took its own reference in Visit.
            ReleaseReference(pending.structure);
        }
        delivering_ = false;
        removedIds_.clear();
    }

private:
    struct DeliveryTask {
        ObservationMasterImplementation* master;
        Lumaret::ReadOnlyStructure* root;
    };

    static void RunDelivery(void* argument) {
        // Owning the task here frees it on return, once the root's reference has been released.
        std::unique_ptr<DeliveryTask> task(static_cast<DeliveryTask*>(argument));
        task->master->Deliver(task->root);
        ReleaseReference(task->root);
    }

    // The node of the path, made with every missing node on the way; throws std::bad_alloc.
    Node* MakePath(const NamePath& path) {
        Node* node = &root_;
        for (const uintptr_t name : path) {
            std::unique_ptr<Node>& child = node->children[name];
            if (!child) child = std::make_unique<Node>();
            node = child.get();
        }
        return node;
    }

    // Unlike MakePath this creates nothing, so asking after an unknown path leaves the tree
    // unchanged.
    Node* Find(const NamePath& path) {
        Node* node = &root_;
        for (const uintptr_t name : path) {
            const auto child = node->children.find(name);
            if (child == node->children.end()) return nullptr;
            node = child->second.get();
        }
        return node;
    }

    // Drops the nodes left without children and observers along the path, from its end.
    static bool PruneEmpty(Node* node, const NamePath& path, size_t depth) {
        if (depth < path.size()) {
            const auto child = node->children.find(path[depth]);
            // The recursion goes to the end of the path first, so a parent is judged only after
            // its emptied child is gone, and a whole chain of empty nodes can disappear in one
            // call.
            if (child != node->children.end() && PruneEmpty(child->second.get(), path, depth + 1))
                node->children.erase(child);
        }
        return node->children.empty() && node->observers.empty();
    }

    void MarkNode(Node& node, int32_t bits) {
        for (auto& [id, observer] : node.observers) {
            observer.pending |= bits & observer.mask;
            // Counts marks, not observers: one that is marked twice adds 2, and so does one still
            // holding older bits. Only zero or not zero matters to the readers of the count.
            if (observer.pending != 0) ++markCount_;
        }
    }

    // Follows the links met on the way. A link already being followed is skipped: a cycle of links would
    // otherwise recurse without end.
    void FollowLinks(const Node& node, const NamePath& path, size_t used, bool subtree,
                     std::vector<const Node*>& following) {
        if (node.links.empty() || std::find(following.begin(), following.end(), &node) != following.end())
            return;
        following.push_back(&node);
        // What remains of the path is carried over to the link's target: with a link to x stored
        // at a, b, a change at a, b, c has used 2 names, leaves c and marks x, c.
        const NamePath rest = Rest(path, used);
        for (const NamePath& link : node.links) {
            const NamePath target = Joined(link, rest);
            if (subtree && target.empty()) continue;
            Mark(target, subtree, following);
        }
        // The list holds only the nodes on the current chain of links, so a node reached again by
        // a separate branch is followed again, while a cycle is still cut.
        following.pop_back();
    }

    // For the path a, b the root and a are told of a change below them and b of a change at
    // itself. In subtree mode each node on the way and everything under b receives the subtree bit
    // instead.
    void Mark(const NamePath& path, bool subtree, std::vector<const Node*>& following) {
        Node* node = &root_;
        for (size_t used = 0;; ++used) {
            // Done before the end test, so the links of the last node count as well, with nothing
            // left to append.
            FollowLinks(*node, path, used, subtree, following);
            if (used == path.size()) {
                if (subtree)
                    MarkWhole(*node, following);
                else
                    MarkNode(*node, kChangedHere);
                return;
            }
            MarkNode(*node, subtree ? kSubtreeChanged : kChangedBelow);
            const auto child = node->children.find(path[used]);
            // No node means no observer further down, but the links and ancestors passed so far
            // have already been served.
            if (child == node->children.end()) return;
            node = child->second.get();
        }
    }

    // The node and everything below it, with the links of every node below.
    void MarkWhole(Node& node, std::vector<const Node*>& following) {
        // The links of this node itself were followed by the caller, so only those of the children
        // are followed here, each with an empty rest because the whole target subtree is meant.
        MarkNode(node, kSubtreeChanged);
        for (auto& [name, child] : node.children) {
            FollowLinks(*child, NamePath{}, 0, true, following);
            MarkWhole(*child, following);
        }
    }

    void Visit(Node& node, Lumaret::ReadOnlyStructure* structure, std::vector<PendingNotification>& list) {
        for (auto& [id, observer] : node.observers) {
            const int32_t bits = observer.pending;
            // Cleared before the structure is tested, so a mark on an observer visited without a
            // structure is dropped and not kept for a later delivery.
            observer.pending = 0;
            if (bits == 0 || structure == nullptr) continue;
            structure->AddRef();
            list.push_back(PendingNotification{structure, id, bits, observer.callback, observer.context});
        }
        if (structure == nullptr) return;
        for (auto& [name, child] : node.children) {
            Lumaret::ReadOnlyStructure* childStructure = ChildStructure(structure, NameOf(name));
            if (childStructure == nullptr) continue;
            Visit(*child, childStructure, list);
            // This gives back the reference obtained from ChildStructure; list entries made below
            // it hold their own.
            ReleaseReference(childStructure);
        }
    }

    // The structure under the key, or the first structure of a list under it; null when neither.
    static Lumaret::ReadOnlyStructure* ChildStructure(Lumaret::ReadOnlyStructure* parent, const char* name) {
        if (name == nullptr) return nullptr;
        Lumaret::ReadOnlyStructure* child = nullptr;
        if (parent->GetStructure(name, &child) == 0) return child;
        Lumaret::ReadOnlyList* list = nullptr;
        if (parent->GetList(name, &list) != 0 || list == nullptr) return nullptr;
        Lumaret::ReadOnlyDataIterator* const iteration = list->CreateIterator();
        // Reset because the failed GetStructure above may have written to it, and it is the answer
        // if no iterator can be made.
        child = nullptr;
        if (iteration != nullptr) {
            if (iteration->GetStructure(&child) != 0) child = nullptr;
            ReleaseReference(iteration);
        }
        ReleaseReference(list);
        return child;
    }

    // Belongs to the creator; this class only takes it for reading, ahead of its own lock.
    Lumaret::ThreadSafety* const ownerLock_;
    Node root_;
    // The ids of all registered observers across the tree, kept so that an id is unique whatever
    // path it was given for.
    std::set<int32_t> usedIds_;
    int32_t markCount_ = 0;
    // A delivery task is queued and has not started its work yet.
    bool scheduled_ = false;
    bool delivering_ = false; // a Deliver holds the master lock (only one thread can see it set)
    // Ids removed while callbacks run; emptied before and after each delivery, because a freed id
    // can be given out again.
    std::set<int32_t> removedIds_;
};

} // namespace

// Puts the new master at the top of the given reporter's chain, so its forwarded reports end here.
// Answers null when memory runs out, and then the reporter is left as it was.
ObservationMaster* CreateObservationMaster(ReportBacker* childLink, Lumaret::ThreadSafety* ownerLock) {
    auto* const master = new (std::nothrow) ObservationMasterImplementation(ownerLock);
    if (master != nullptr && childLink != nullptr) childLink->SetParent(master, 0);
    return master;
}

} // namespace Lumaret::Implementation
