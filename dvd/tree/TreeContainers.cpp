// Child containers and child management: lookup, insertion, removal, renaming, static form.
#include "dvd/tree/AVTree.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/NodePool.h"
#include "dvd/tree/TreeInternal.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The cap is 1,073,741,823 entries. ReserveOneMore and TreeMemberCollector::Finish both raise
// length_error at it, so child positions and counts always fit the uint32_t used for them.
constexpr std::size_t kMaxChildren = 0x3FFFFFFF;

// The text of a special-name search key, or null for a node compared by its name.
const char* SpecialText(const AVTreeBase& node) {
    // Null means "compare by name", so a search key whose text pointer is null must answer ""
    // instead. Otherwise the callers would fall back to the key's node name.
    if (node.GetStorageClass() != StorageClass::SpecialName) return nullptr;
    const char* text = static_cast<const AVTreeLeaf&>(node).GetValue().specialName;
    return text != nullptr ? text : "";
}

// The text a node is looked up by: a search key's text, or its name.
std::string_view NodeText(const AVTreeBase& node) {
    // The view borrows the text without copying it, so it must not outlive the node or be kept
    // across a rename.
    const char* special = SpecialText(node);
    return special != nullptr ? std::string_view(special) : std::string_view(node.GetNameText());
}

// The search text of a key node, for messages.
std::string KeyText(const AVTreeBase& key) {
    const char* special = SpecialText(key);
    return special != nullptr ? std::string(special) : key.GetNameText();
}

// Compares a name with a search key's text.
int CompareNameWithKey(const std::string& name, const AVTreeBase& key) {
    // Negative when the name sorts before the key's text, zero when they differ in letter case at
    // most. EqualRange depends on this sign for its binary search over the key table.
    const char* special = SpecialText(key);
    return special != nullptr ? CompareNoCase(name, special) : CompareNoCase(name, key.GetNameText());
}

using DynamicContainer = AVTreeMultiNode::DynamicContainer;
using StaticContainer = AVTreeMultiNode::StaticContainer;

// The cast is unchecked, here and in Static below: the caller must already know from
// HasStaticContainer which kind of container the node has.
DynamicContainer& Dynamic(AVTreeMultiNode& node) {
    return static_cast<DynamicContainer&>(node.GetContainer());
}
StaticContainer& Static(AVTreeMultiNode& node) {
    return static_cast<StaticContainer&>(node.GetContainer());
}

// Lookup by a search key in a multi-node's container.
AVTreeChildIterator FindChild(AVTreeMultiNode& node, const AVTreeBase& key) {
    // There are three ways to search. Static trees use a binary search over the key table, dynamic
    // trees a binary search over the children, which are kept in name order, and arrays the hash
    // index, because their order is free and names may repeat.
    if (node.HasStaticContainer()) {
        if (node.GetStorageClass() == StorageClass::Array) {
            ThrowStaticTreeError("Static arrays are not currently supported.");
        }
        StaticContainer& fixed = Static(node);
        // Keys and slots run in parallel, so the distance from the table's start is the child's
        // index: a match at first + 3 is child 3.
        const StaticContainer::Range range = fixed.EqualRange(key);
        if (range.firstKey == range.lastKey) return AVTreeChildIterator();
        return AVTreeChildIterator(&node, static_cast<uint32_t>(range.firstKey - fixed.first));
    }
    DynamicContainer& dynamic = Dynamic(node);
    if (node.GetStorageClass() == StorageClass::Tree) {
        // LowerBound answers where the name would belong, not whether it is there. With children
        // "a" and "c", the key "b" gives position 1, which holds "c", so the text has to be
        // compared again before the position counts as a match.
        const uint32_t position = dynamic.LowerBound(key);
        if (position < dynamic.Size() && CompareNodeText(*dynamic.NodeAt(position), key) == 0) {
            return AVTreeChildIterator(&node, position);
        }
        return AVTreeChildIterator();
    }
    // An array that holds the name more than once raises logic_error here instead of picking one
    // of the children.
    AVTreeBase* found = dynamic.FindUnique(key);
    if (found == nullptr) return AVTreeChildIterator();
    // The index yields the node but not its position, so the iterator is made from a reference to
    // the node. Trees and arrays have no value slot, hence the null for anything but a leaf.
    AVTreeLeaf* leaf = found->AsLeaf();
    return AVTreeChildIterator(
        AVTreeRef(found, leaf != nullptr ? &leaf->GetValueSlot() : nullptr, found, &node));
}

// A copy of the referenced child: the clone of its node, or a new leaf for a scalar static slot.
AVTreeBase* CopyOfRef(const AVTreeRef& ref) {
    // A scalar in a static slot has no node of its own, so its value goes into a new leaf. Nothing
    // holds the result yet: the caller has to pass it on to something that takes ownership, as
    // AddChildCopy does with AddChild.
    AVTreeBase* node = ref.GetNode();
    return node != nullptr ? node->Clone() : new AVTreeLeaf(ref);
}

} // namespace

// Either side may be a search key, which lets the same function serve sorted inserts and look-ups.
// When a alone is a key the operands are swapped and the sign is turned back: for key "b" against
// a node named "a", CompareNoCase("a", "b") is negative, and negating it says that "b" sorts after
// "a".
int CompareNodeText(const AVTreeBase& a, const AVTreeBase& b) {
    const char* textA = SpecialText(a);
    if (textA == nullptr) return CompareNameWithKey(a.GetNameText(), b);
    const char* textB = SpecialText(b);
    if (textB == nullptr) return -CompareNoCase(b.GetNameText(), textA);
    return CompareNoCase(textA, textB);
}

int CompareNodeText(const AVTreeBase& node, const char* text) {
    const char* special = SpecialText(node);
    return special != nullptr ? CompareNoCase(special, text) : CompareNoCase(node.GetNameText(), text);
}

// ---- Deep copies -----------------------------------------------------------------------------------

namespace {

// A multi-node whose container is still the empty one it was made with, and the node to copy into it.
struct PendingCopy {
    // Neither pointer owns its node. The copy belongs to the container being built and the source
    // to the tree being copied, so that tree must not change until the list is empty.
    AVTreeMultiNode* copy;
    const AVTreeMultiNode* source;
};

// The copy constructor's node without its children: the source's class, name and flags, marked
// changed, no parent, no cache.
AVTreeMultiNode* NewEmptyCopy(const AVTreeMultiNode& source) {
    AVTreeMultiNode* copy = source.GetStorageClass() == StorageClass::Tree
                                ? static_cast<AVTreeMultiNode*>(new AVTree(source.GetName()))
                                : new AVTreeArray(source.GetName());
    TreeAccess::Flags(*copy) = static_cast<uint16_t>(source.GetFlags() | kChangedMark);
    return copy;
}

// One level of a deep copy: a container like the source, for owner, whose leaves and scalar slots
// are copied and whose trees and arrays are empty copies, each listed in `pending` to be filled in
// turn. Dynamic children are copied as Clone copies them; the subtrees of static slots as a slot
// assignment copies them (a new node named like the key, parented to owner, taking the source's
// format bits, cache and name).
AVTreeMultiNode::ContainerBase* CopyOneLevel(const AVTreeMultiNode::ContainerBase& source,
                                             AVTreeMultiNode* owner, std::vector<PendingCopy>& pending) {
    // Works on one level only. Each nested tree or array is put in place empty and left to
    // DeepCopyContainer, so this function never calls itself.
    if (!source.IsStatic()) {
        const auto& from = static_cast<const DynamicContainer&>(source);
        auto copy = std::make_unique<DynamicContainer>();
        copy->children.reserve(from.children.size());
        for (const NodePtr& child : from.children) {
            NodePtr made;
            if (const AVTreeMultiNode* multi = child ? child->AsMultiNode() : nullptr) {
                AVTreeMultiNode* empty = NewEmptyCopy(*multi);
                // The NodePtr takes hold of the new node before push_back, which can fail to
                // allocate; the node is then freed instead of lost.
                made = empty;
                pending.push_back({empty, multi});
            } else if (child) {
                made = child->Clone();
            }
            // A null entry is copied as a null entry, so every child keeps the position it has in
            // the source.
            if (made) TreeAccess::SetParent(*made, owner);
            copy->children.push_back(std::move(made));
        }
        return copy.release();
    }
    const auto& from = static_cast<const StaticContainer&>(source);
    // The new container starts with each key's default value, and the loop then overwrites slot by
    // slot. If a copy fails part way, the remaining slots still hold defaults and the destructor
    // can free them all alike.
    auto copy = std::make_unique<StaticContainer>(from.first, from.last);
    for (uint32_t i = 0; i < copy->Size(); ++i) {
        const AVTreeKey& key = copy->KeyAt(i);
        if (!key.IsTreeOrArray()) {
            // A scalar is complete after this one assignment, so it needs no entry in the pending
            // list.
            AVTreeValue::Assign(key, copy->SlotAt(i), owner, from.SlotAt(i));
            continue;
        }
        const AVTreeMultiNode* subtree = from.SlotAt(i).subtree;
        if (subtree == nullptr) continue; // the slot keeps its default: no subtree
        const bool isTree = key.GetStorageClass() == StorageClass::Tree;
        if (subtree->HasStaticContainer() && !isTree)
            ThrowStaticTreeError("Static arrays are not currently supported.");
        AVTreeMultiNode* created = isTree ? static_cast<AVTreeMultiNode*>(new AVTree(key.GetName()))
                                          : new AVTreeArray(key.GetName());
        // A slot refers to its subtree by a plain pointer, unlike the NodePtr entries of a dynamic
        // container, so the slot's reference has to be counted by hand.
        TreeAccess::Retain(created);
        TreeAccess::SetParent(*created, owner);
        copy->SlotAt(i).subtree = created;
        uint16_t& flags = TreeAccess::Flags(*created);
        // Just the format bits are replaced by those of the source; the other flags stay as the
        // new node was made with them.
        flags = static_cast<uint16_t>((flags & ~kFormatBits) | subtree->GetFormatFlags());
        if (const AVTreeCacheBase* cache = subtree->GetCache()) created->SetCache(cache->Clone());
        TreeAccess::SetName(*created, subtree->GetName());
        pending.push_back({created, subtree});
    }
    return copy.release();
}

} // namespace

AVTreeMultiNode::ContainerBase* DeepCopyContainer(const AVTreeMultiNode::ContainerBase& source,
                                                  AVTreeMultiNode* owner) {
    // The list works as a stack in place of recursion, so the depth of the tree costs heap and not
    // call stack. For a root holding tree B, which holds tree C, the first call lists B, filling B
    // lists C, and filling C lists nothing, which ends the loop. The order of filling does not
    // matter, as each entry names its own target.
    std::vector<PendingCopy> pending;
    std::unique_ptr<AVTreeMultiNode::ContainerBase> top(CopyOneLevel(source, owner, pending));
    // Every pending node already sits in the copy, so an error part way frees it with `top`.
    while (!pending.empty()) {
        // Copied out before the pop because CopyOneLevel appends to the same vector, which would
        // invalidate a reference into it.
        const PendingCopy next = pending.back();
        pending.pop_back();
        AVTreeMultiNode::ContainerBase* level = CopyOneLevel(next.source->GetContainer(), next.copy, pending);
        // A reference to the node's own container pointer, so the assignment below installs the
        // new level directly. CopyOneLevel has already made next.copy the parent of the children,
        // so no separate attach step follows.
        AVTreeMultiNode::ContainerBase*& held = TreeAccess::Container(*next.copy);
        delete held; // the empty container the node was made with
        held = level;
    }
    return top.release();
}

// ---- ContainerBase -----------------------------------------------------------------------------

AVTreeMultiNode::ContainerBase::~ContainerBase() = default;

// Containers come from the node pool's blocks when they are small enough: an object of 40 bytes,
// for example, is served from size class (40 - 1) / 8 = 4. Larger ones go to the general heap by
// way of the pool.
void* AVTreeMultiNode::ContainerBase::operator new(std::size_t size) {
    return NodePool::Global().Allocate(size);
}

// The pool picks the size class, or the heap, from the size alone, so this must be the same size
// the block was allocated with.
void AVTreeMultiNode::ContainerBase::operator delete(void* block, std::size_t size) noexcept {
    NodePool::Global().Free(block, size);
}

// ---- DynamicContainer ----------------------------------------------------------------------------

AVTreeMultiNode::DynamicContainer::~DynamicContainer() {
    // The index holds plain node pointers and owns no nodes. It goes before the children vector is
    // destroyed, so it never refers to freed nodes.
    delete nameIndex;
}

AVTreeMultiNode::ContainerBase* AVTreeMultiNode::DynamicContainer::Clone(AVTreeMultiNode* newOwner) const {
    return DeepCopyContainer(*this, newOwner);
}

// Null entries are legal in a dynamic container and are skipped here, as they are when the name
// index is built.
void AVTreeMultiNode::DynamicContainer::Attach(AVTreeMultiNode* owner) noexcept {
    for (const NodePtr& child : children) {
        if (child) TreeAccess::SetParent(*child, owner);
    }
}

void AVTreeMultiNode::DynamicContainer::Detach(AVTreeMultiNode* owner) noexcept {
    for (const NodePtr& child : children) ForgetParent(child.Get(), owner);
}

// Guarantees room for one more entry, or throws and leaves the children as they were. Capacity
// goes 0, 16, 24, 36, 54 and so on, up to the cap. The size + 1 matters for tiny vectors: a
// capacity of 1 plus its half is still 1, which would not grow at all.
void AVTreeMultiNode::DynamicContainer::ReserveOneMore() {
    const std::size_t size = children.size();
    if (size >= kMaxChildren) throw std::length_error("vector<T> too long");
    if (size < children.capacity()) return;
    std::size_t capacity = children.capacity();
    capacity = capacity == 0 ? 16 : std::max(capacity + capacity / 2, size + 1);
    children.reserve(std::min(capacity, kMaxChildren));
}

// A position beyond the end appends. The caller is left to choose a position that keeps a tree in
// name order, to set the parent and to mark the node changed. If this throws, the container has
// not taken the node, so the caller must still be holding a reference.
void AVTreeMultiNode::DynamicContainer::InsertAt(uint32_t position, AVTreeBase* node) {
    ReserveOneMore();
    position = std::min<uint32_t>(position, Size());
    // The index entry first: it is the step that can fail (an allocation), and the vector's insertion
    // into reserved room does not.
    if (nameIndex != nullptr && node != nullptr) IndexInsert(node);
    children.insert(children.begin() + position, NodePtr(node));
    // A new entry's place is known now, so the first look-up of it need not scan.
    if (node != nullptr) TreeAccess::SetIndexHint(*node, position);
}

// The position must be below Size(). The index entry goes first, while the child is still listed:
// if IndexRemove throws, the vector is untouched. The returned pointer keeps the node alive until
// the caller drops it, and later children move down by one.
NodePtr AVTreeMultiNode::DynamicContainer::TakeAt(uint32_t position) {
    if (nameIndex != nullptr && children[position]) IndexRemove(children[position].Get());
    NodePtr taken = std::move(children[position]);
    children.erase(children.begin() + position);
    return taken;
}

// Compares identity, not names, because the same node can be listed more than once, as it is for a
// moment inside MoveChild.
bool AVTreeMultiNode::DynamicContainer::Holds(const AVTreeBase* node) const noexcept {
    return std::any_of(children.begin(), children.end(),
                       [node](const NodePtr& child) { return child.Get() == node; });
}

// Needs children in name order and no null entries, which holds for trees but not for arrays. For
// children "a" and "c", the keys "b" and "c" both give 1 and "d" gives 2, which is Size().
uint32_t AVTreeMultiNode::DynamicContainer::LowerBound(const AVTreeBase& key) const {
    const auto it = std::lower_bound(
        children.begin(), children.end(), key,
        [](const NodePtr& child, const AVTreeBase& k) { return CompareNodeText(*child, k) < 0; });
    return static_cast<uint32_t>(it - children.begin());
}

// std::upper_bound passes the searched value first and the element second, the reverse of
// lower_bound, hence the swapped lambda parameters.
uint32_t AVTreeMultiNode::DynamicContainer::UpperBound(const AVTreeBase& key) const {
    const auto it = std::upper_bound(
        children.begin(), children.end(), key,
        [](const AVTreeBase& k, const NodePtr& child) { return CompareNodeText(k, *child) < 0; });
    return static_cast<uint32_t>(it - children.begin());
}

void AVTreeMultiNode::DynamicContainer::IndexInsert(AVTreeBase* node) {
    nameIndex->insert(node);
}

namespace {

// The index entry of this very node within the run of its text; the end when it is not there.
ChildNameIndex::iterator IndexEntryOf(ChildNameIndex& index, AVTreeBase* node) {
    // Array children may share a name, so the run of equal texts is walked until this exact node
    // turns up. The node must still carry the name it was indexed under, or the search looks in
    // the wrong run.
    auto [it, end] = index.equal_range(node);
    while (it != end && *it != node) ++it;
    // The end of the run can be an ordinary entry of another name, so a miss is turned into
    // index.end(), which is what the callers test for.
    return it == end ? index.end() : it;
}

} // namespace

// Other children of the same name keep their entries. A node without an entry means that index and
// children disagree, and that raises an error.
void AVTreeMultiNode::DynamicContainer::IndexRemove(AVTreeBase* node) {
    const auto it = IndexEntryOf(*nameIndex, node);
    if (it == nameIndex->end()) throw std::runtime_error(KeyText(*node));
    nameIndex->erase(it);
}

void AVTreeMultiNode::DynamicContainer::IndexRename(AVTreeBase* node, const NameAtom& name) {
    const auto it = IndexEntryOf(*nameIndex, node);
    if (it == nameIndex->end()) throw std::runtime_error(KeyText(*node));
    // Room for the entry again before it is taken out: putting it back then cannot rehash.
    nameIndex->reserve(nameIndex->size());
    // Entries are placed by the text of the node's name, so the entry must be out of the index
    // while the name changes; renamed in place, it could no longer be found. Moving the extracted
    // entry back in allocates nothing.
    ChildNameIndex::node_type entry = nameIndex->extract(it);
    TreeAccess::SetName(*node, name);
    nameIndex->insert(std::move(entry));
}

// The index is built by the first look-up that needs it and then kept in step by InsertAt, TakeAt
// and IndexRename. Until then inserting and removing children costs no index work.
std::size_t AVTreeMultiNode::DynamicContainer::CountNamed(const AVTreeBase& key) {
    if (nameIndex == nullptr) {
        // Owned here until it is complete, so a failed insertion frees the partial index and
        // leaves nameIndex null for the next attempt.
        auto index = std::make_unique<ChildNameIndex>();
        for (const NodePtr& child : children) {
            if (child) index->insert(child.Get());
        }
        nameIndex = index.release();
    }
    // The cast only fits the index's element type; counting reads the key's text and does not
    // change it.
    return nameIndex->count(const_cast<AVTreeBase*>(&key));
}

// Null means that no child has the name. Two or more raise an error, so a caller never gets an
// arbitrary one of several.
AVTreeBase* AVTreeMultiNode::DynamicContainer::FindUnique(const AVTreeBase& key) {
    const std::size_t count = CountNamed(key);
    if (count == 0) return nullptr;
    if (count > 1) throw std::logic_error("Item " + KeyText(key) + " is not unique.");
    return *nameIndex->find(const_cast<AVTreeBase*>(&key));
}

// ---- TreeMemberCollector ---------------------------------------------------------------------------

namespace {

// Only A to Z is folded: 'A' is 65, and 65 - 65 + 97 gives 97, which is 'a'. Going through
// unsigned char leaves bytes above 0x7F as they are, whether or not char is signed.
unsigned char FoldByte(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

} // namespace

// Equal names must hash alike, so hashing folds with the same FoldByte that NoCaseEqual uses:
// "PGC" and "pgc" give one value. The multiplication wraps modulo 2^64 by design of the hash.
std::size_t HashNoCase(std::string_view text) noexcept {
    uint64_t hash = 14695981039346656037ull; // FNV-1a over the folded bytes
    for (const char c : text) hash = (hash ^ FoldByte(c)) * 1099511628211ull;
    return static_cast<std::size_t>(hash);
}

// A search key hashes by its text and an ordinary node by its name, so a key with the text "x"
// lands where a node named "x" does.
std::size_t HashNodeText(const AVTreeBase& node) noexcept {
    return HashNoCase(NodeText(node));
}

std::size_t TreeMemberCollector::NoCaseHash::operator()(std::string_view text) const noexcept {
    return HashNoCase(text);
}

bool TreeMemberCollector::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    // Folding never changes the length, so differing sizes settle the answer without looking at
    // the bytes.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldByte(a[i]) != FoldByte(b[i])) return false;
    }
    return true;
}

bool TreeMemberCollector::Add(AVTreeBase* member) {
    // Takes the member over at once, so it is released on the error below and also when a
    // duplicate name is refused with false.
    NodePtr hold(member);
    if (member == nullptr) throw std::logic_error("tree contains NULL pointer");
    const std::string& name = member->GetNameText();
    // Names that arrive already sorted, upwards or downwards, are checked against the last member
    // alone. Adding "b" then "a" makes the run descending; "c" then breaks it, so the earlier
    // names go into the set and later duplicates are found there. A repeated name gives step 0,
    // which also leaves the run and is refused by the set.
    if (order_ != Order::Mixed) {
        // A run in either direction holds no two equal names: comparing with the last one suffices.
        const int step = members_.empty() ? 0 : CompareNoCase(members_.back()->GetNameText(), name);
        // The second member fixes the direction; a single member fits either.
        if (members_.size() == 1 && step != 0) order_ = step < 0 ? Order::Ascending : Order::Descending;
        if (members_.empty() || (order_ == Order::Ascending && step < 0) ||
            (order_ == Order::Descending && step > 0)) {
            members_.push_back(std::move(hold));
            return true;
        }
        // Out of order: from here on the names are looked up in a set.
        order_ = Order::Mixed;
        // Room for twice the members seen so far, so that the set need not rehash soon after the
        // switch.
        names_.reserve(members_.size() * 2);
        for (const NodePtr& earlier : members_) names_.insert(earlier->GetNameText());
    }
    if (!names_.insert(name).second) return false;
    members_.push_back(std::move(hold));
    return true;
}

void TreeMemberCollector::Finish(AVTreeMultiNode& tree) {
    // The members replace the tree's children wholesale, without the checks of AddChild, so the
    // tree has to be dynamic and empty. This is tested even when nothing was collected.
    if (tree.GetStorageClass() != StorageClass::Tree || tree.HasStaticContainer() || tree.ChildCount() != 0) {
        throw std::logic_error("members go only into an empty dynamic tree");
    }
    if (members_.empty()) return;
    if (members_.size() > kMaxChildren) throw std::length_error("vector<T> too long");
    // Names are distinct, so name order is the one order the checked add would have built.
    if (order_ == Order::Descending) {
        std::reverse(members_.begin(), members_.end());
    } else if (order_ == Order::Mixed) {
        std::sort(members_.begin(), members_.end(), [](const NodePtr& a, const NodePtr& b) {
            return CompareNoCase(a->GetNameText(), b->GetNameText()) < 0;
        });
    }
    DynamicContainer& dynamic = Dynamic(tree);
    // Moves the whole vector in one step, so no per-child insertion takes place and the parents
    // have to be set afterwards.
    dynamic.children = std::move(members_);
    for (const NodePtr& member : dynamic.children) TreeAccess::SetParent(*member, &tree);
    // A moved-from vector has no promised content, so it is cleared explicitly. With the set and
    // the direction reset as well, the collector can be used for another tree.
    members_.clear();
    names_.clear();
    order_ = Order::Ascending;
    tree.MarkChanged();
}

// ---- StaticContainer -----------------------------------------------------------------------------

AVTreeMultiNode::StaticContainer::StaticContainer(const AVTreeKey* const* firstKey,
                                                  const AVTreeKey* const* lastKey)
    : ContainerBase(true), first(firstKey), last(lastKey) {
    // An empty key range leaves slots null, and the destructor uses that to recognise that there
    // is nothing to free.
    const std::size_t count = static_cast<std::size_t>(last - first);
    if (count == 0) return;
    slots = static_cast<AVTreeSlot*>(NodePool::Global().Allocate(count * sizeof(AVTreeSlot)));
    slotsEnd = slots + count;
    // Every slot is constructed before the first one is initialised, because the cleanup below
    // runs FreeStorage over all of them, including those the failed loop never reached.
    for (std::size_t i = 0; i < count; ++i) new (&slots[i]) AVTreeSlot();
    try {
        for (std::size_t i = 0; i < count; ++i) {
            AVTreeValue::InitStorage(*first[i], slots[i]);
            AVTreeKey::CopyDefault(*first[i], slots[i]);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so slots and block
        // are given back here.
        for (std::size_t i = 0; i < count; ++i) AVTreeValue::FreeStorage(*first[i], slots[i]);
        NodePool::Global().Free(slots, count * sizeof(AVTreeSlot));
        throw;
    }
}

AVTreeMultiNode::StaticContainer::~StaticContainer() {
    const std::size_t count = static_cast<std::size_t>(last - first);
    if (slots == nullptr) return;
    // What a slot holds is known only from its key, so the key table is still needed here and must
    // outlive the container. The byte count given to Free repeats the one used for Allocate, as
    // the pool requires.
    for (std::size_t i = 0; i < count; ++i) AVTreeValue::FreeStorage(*first[i], slots[i]);
    NodePool::Global().Free(slots, count * sizeof(AVTreeSlot));
}

AVTreeMultiNode::ContainerBase* AVTreeMultiNode::StaticContainer::Clone(AVTreeMultiNode* newOwner) const {
    return DeepCopyContainer(*this, newOwner);
}

void AVTreeMultiNode::StaticContainer::Attach(AVTreeMultiNode* owner) noexcept {
    for (uint32_t i = 0; i < Size(); ++i) {
        // A slot's subtree pointer has meaning only under a tree or array key, so the key's class
        // is tested before the pointer is used.
        if (KeyAt(i).IsTreeOrArray() && slots[i].subtree != nullptr)
            TreeAccess::SetParent(*slots[i].subtree, owner);
    }
}

void AVTreeMultiNode::StaticContainer::Detach(AVTreeMultiNode* owner) noexcept {
    for (uint32_t i = 0; i < Size(); ++i) {
        if (KeyAt(i).IsTreeOrArray()) ForgetParent(slots[i].subtree, owner);
    }
}

AVTreeMultiNode::StaticContainer::Range
AVTreeMultiNode::StaticContainer::EqualRange(const AVTreeBase& key) const {
    // The binary search relies on the table being in case-insensitive name order. For the keys "A"
    // and "C", looking up "c" gives the range from first + 1 to first + 2 and the slots at the
    // same offsets. A missing name gives an empty range, which callers detect by firstKey ==
    // lastKey.
    const auto lower = std::lower_bound(first, last, &key, [](const AVTreeKey* k, const AVTreeBase* s) {
        return CompareNameWithKey(k->GetNameText(), *s) < 0;
    });
    auto upper = lower;
    while (upper != last && CompareNameWithKey((*upper)->GetNameText(), key) == 0) ++upper;
    return Range{lower, upper, slots + (lower - first), slots + (upper - first)};
}

void AVTreeMultiNode::StaticContainer::ResetSlot(uint32_t index, AVTreeMultiNode* owner) {
    const AVTreeKey& key = KeyAt(index);
    // The subtree must lose its parent while the slot still refers to it, since CopyDefault then
    // replaces the slot's value.
    if (key.IsTreeOrArray()) ForgetParent(slots[index].subtree, owner);
    AVTreeKey::CopyDefault(key, slots[index]);
}

// ---- Lookup and insertion on any node -------------------------------------------------------------

AVTreeBase::ChildIterator AVTreeBase::Find(const char* name) {
    AVTreeMultiNode& node = RequireMultiNode();
    // A null name is looked up as the empty name. The key is a temporary leaf that lives for this
    // search and never joins the tree.
    AVTreeLeaf key(AVTreeLeaf::SearchKey{}, name != nullptr ? name : "", true);
    return FindChild(node, key);
}

AVTreeBase::ChildIterator AVTreeBase::Find(const NameAtom& name) {
    AVTreeMultiNode& node = RequireMultiNode();
    AVTreeLeaf key(AVTreeLeaf::SearchKey{}, name, true);
    return FindChild(node, key);
}

AVTreeBase::ConstChildIterator AVTreeBase::FindConst(const char* name) const {
    // Shares the non-const search and hands the result back as a const iterator. In an array the
    // first such look-up builds the name index, so even a const search can write to the container.
    return const_cast<AVTreeBase*>(this)->Find(name);
}

AVTreeBase::ConstChildIterator AVTreeBase::FindConst(const NameAtom& name) const {
    return const_cast<AVTreeBase*>(this)->Find(name);
}

bool AVTreeMultiNode::HoldsName(std::string_view name) const {
    // A string_view need not end in a zero byte, so the text is copied to get the terminated
    // string the search key takes. The copy lives as long as the key.
    const std::string text(name);
    const AVTreeLeaf key(AVTreeLeaf::SearchKey{}, text.c_str(), true);
    auto& self = const_cast<AVTreeMultiNode&>(*this);
    if (container_->IsStatic()) {
        const StaticContainer::Range range = Static(self).EqualRange(key);
        return range.firstKey != range.lastKey;
    }
    DynamicContainer& dynamic = Dynamic(self);
    if (GetStorageClass() == StorageClass::Tree) {
        const uint32_t position = dynamic.LowerBound(key);
        return position < dynamic.Size() && CompareNodeText(*dynamic.NodeAt(position), key) == 0;
    }
    // Counts instead of calling FindUnique: a name that occurs several times in an array answers
    // true here, where Find would throw.
    return dynamic.CountNamed(key) != 0;
}

AVTreeBase::ChildIterator AVTreeBase::InsertChild(const ChildIterator& position, AVTreeBase* node) {
    // Holds the node from the start, so that one nobody else refers to is freed on each error
    // below.
    NodePtr hold(node);
    AVTreeMultiNode& self = RequireMultiNode();
    if (self.HasStaticContainer()) ThrowStaticTreeError("Cannot add new nodes to a static tree.");
    if (node == nullptr) throw std::logic_error("tree contains NULL pointer");
    DynamicContainer& dynamic = Dynamic(self);
    // An end position, or one beyond it, appends. The name order of a tree is not checked here;
    // AddChild works out the right position before it calls this.
    const uint32_t index = std::min(position.Index(), dynamic.Size());
    dynamic.InsertAt(index, node);
    // Set after the insertion has succeeded, so a failed one does not leave the node pointing to a
    // parent that does not hold it.
    TreeAccess::SetParent(*node, &self);
    self.MarkChanged();
    return ChildIterator(&self, index);
}

uint32_t AVTreeBase::MoveChild(uint32_t from, uint32_t to) {
    AVTreeMultiNode& self = RequireMultiNode();
    if (self.HasStaticContainer()) ThrowStaticTreeError("Static arrays are not currently supported.");
    DynamicContainer& dynamic = Dynamic(self);
    if (from >= dynamic.Size() || to > dynamic.Size()) throw std::out_of_range("index out of range");
    if (from == to) return from;
    AVTreeBase* node = dynamic.NodeAt(from);
    // Here to counts positions before the old entry leaves. Moving 1 to 3 in a b c d gives a b c b
    // d, then entry 1 is taken, leaving a c b d and the result 2. Moving 3 to 1 gives a d b c d,
    // where the old entry has shifted to 4, leaving a d b c and the result 1. Inserting first also
    // keeps the node referenced throughout.
    dynamic.InsertAt(to, node); // a second entry; the old one leaves below
    const NodePtr taken = dynamic.TakeAt(from < to ? from : from + 1);
    self.MarkChanged();
    return from < to ? to - 1 : to;
}

bool CheckReorder(const AVTreeMultiNode& node, const std::vector<uint32_t>& order) {
    if (node.HasStaticContainer()) ThrowStaticTreeError("Static arrays are not currently supported.");
    if (node.GetStorageClass() != StorageClass::Array)
        throw std::invalid_argument("only the children of an array can be reordered");
    // The right length, no index out of range and none used twice together prove that every child
    // is named exactly once. For three children, {2, 0, 1} puts the old last child first and
    // answers true, {0, 1, 2} answers false, and {0, 0, 2} throws at its second entry.
    const uint32_t count = node.ChildCount();
    if (order.size() != count) throw std::invalid_argument("the order does not name every child once");
    std::vector<bool> named(count, false);
    bool moves = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t from = order[i];
        if (from >= count || named[from])
            throw std::invalid_argument("the order does not name every child once");
        named[from] = true;
        moves = moves || from != i;
    }
    return moves;
}

void AVTreeBase::ReorderChildren(const std::vector<uint32_t>& order) {
    AVTreeMultiNode& self = RequireMultiNode();
    // The full check comes before the first child is moved, so a bad order throws with the array
    // untouched. An order that changes nothing returns without marking the array changed.
    if (!CheckReorder(self, order)) return;
    // The same children under the same names: the name index stays as it is.
    DynamicContainer& dynamic = Dynamic(self);
    std::vector<NodePtr> children;
    // Reserved up front, so that no allocation can fail once children have been moved out of their
    // old places.
    children.reserve(order.size());
    for (const uint32_t from : order) children.push_back(std::move(dynamic.children[from]));
    dynamic.children.swap(children);
    self.MarkChanged();
}

AVTreeArray* AVTreeBase::NewChildArray(const NameAtom& name) {
    return RequireMultiNode().AddChild(new AVTreeArray(name)).AsArray();
}

AVTreeArray* AVTreeBase::NewChildArray(const char* name) {
    return NewChildArray(InternName(name != nullptr ? name : ""));
}

AVTree* AVTreeBase::GetOrCreateChildTree(const NameAtom& name) {
    AVTreeMultiNode& self = RequireMultiNode();
    // In an array that holds the name more than once this look-up throws, so a further child is
    // not added.
    ChildIterator it = Find(name);
    if (!it.IsValid()) it = self.AddChild(new AVTree(name));
    return it.AsTree();
}

AVTree* AVTreeBase::GetOrCreateChildTree(const char* name) {
    return GetOrCreateChildTree(InternName(name != nullptr ? name : ""));
}

// ---- Child management of multi-nodes ------------------------------------------------------------

AVTreeMultiNode::ChildIterator AVTreeMultiNode::AddChild(AVTreeBase* node) {
    NodePtr hold(node);
    if (node == nullptr) throw std::logic_error("tree contains NULL pointer");
    // Arrays keep the order of insertion and take repeated names, so the node goes to the end. A
    // static node takes the same way, and InsertChild raises its error.
    if (GetStorageClass() == StorageClass::Array || container_->IsStatic()) {
        return InsertChild(ChildIterator(this, ChildCount()), node);
    }
    DynamicContainer& dynamic = static_cast<DynamicContainer&>(*container_);
    // One binary search serves both rules of a tree: it finds an equal name, which is refused, and
    // otherwise the position that keeps the children sorted.
    const uint32_t position = dynamic.LowerBound(*node);
    if (position < dynamic.Size() && CompareNodeText(*dynamic.NodeAt(position), *node) == 0) {
        throw std::runtime_error("Item " + node->GetNameText() + " already exists in tree " + GetPathText());
    }
    return InsertChild(ChildIterator(this, position), node);
}

AVTreeMultiNode::ChildIterator AVTreeMultiNode::AddChildCopy(const AVTreeRef& ref) {
    return AddChild(CopyOfRef(ref));
}

AVTreeMultiNode::ChildIterator AVTreeMultiNode::AddChildNamed(const AVTreeRef& ref, const NameAtom& name) {
    // A static tree cannot gain nodes, so adding a named child means assigning to the slot of that
    // name. A name that the key table lacks raises an error with the name as its message.
    if (container_->IsStatic() && GetStorageClass() == StorageClass::Tree) {
        StaticContainer& fixed = static_cast<StaticContainer&>(*container_);
        AVTreeLeaf key(AVTreeLeaf::SearchKey{}, name, true);
        const StaticContainer::Range range = fixed.EqualRange(key);
        if (range.firstKey == range.lastKey) throw std::runtime_error(name.Text());
        const auto index = static_cast<uint32_t>(range.firstKey - fixed.first);
        AVTreeRef slot(nullptr, &fixed.SlotAt(index), &fixed.KeyAt(index), this);
        slot.Assign(ref);
        return ChildIterator(this, index);
    }
    AVTreeBase* copy = CopyOfRef(ref);
    // The name must be set before AddChild, which derives the position and the duplicate check
    // from it.
    TreeAccess::SetName(*copy, name);
    return AddChild(copy);
}

AVTreeMultiNode::ChildIterator AVTreeMultiNode::AddChildNamed(const AVTreeRef& ref, const char* name) {
    return AddChildNamed(ref, InternName(name != nullptr ? name : ""));
}

AVTree* AVTreeMultiNode::NewChildTree(const NameAtom& name) {
    return AddChild(new AVTree(name)).AsTree();
}
AVTree* AVTreeMultiNode::NewChildTree(const char* name) {
    return NewChildTree(InternName(name != nullptr ? name : ""));
}
AVTree* AVTreeMultiNode::NewChildTree() {
    return AddChild(new AVTree()).AsTree();
}

AVTreeArray* AVTreeMultiNode::GetOrCreateChildArray(const NameAtom& name) {
    ChildIterator it = Find(name);
    if (!it.IsValid()) it = AddChild(new AVTreeArray(name));
    return it.AsArray();
}

AVTreeArray* AVTreeMultiNode::GetOrCreateChildArray(const char* name) {
    return GetOrCreateChildArray(InternName(name != nullptr ? name : ""));
}

AVTreeMultiNode::ChildIterator AVTreeMultiNode::InsertChildAt(AVTreeBase* node, uint32_t index) {
    NodePtr hold(node);
    // An index equal to the count appends, and a larger one is an error here, whereas InsertChild
    // would quietly clamp it.
    if (index > ChildCount()) throw std::out_of_range("insertion point out of array bounds");
    return InsertChild(ChildIterator(this, index), node);
}

AVTreeMultiNode::ChildIterator AVTreeMultiNode::InsertNewTreeAt(const NameAtom& name, uint32_t index) {
    return InsertChildAt(new AVTree(name), index);
}

AVTreeMultiNode::ChildIterator AVTreeMultiNode::InsertCopyAt(const AVTreeRef& ref, const NameAtom& name,
                                                             uint32_t index) {
    AVTreeBase* copy = CopyOfRef(ref);
    TreeAccess::SetName(*copy, name);
    return InsertChildAt(copy, index);
}

AVTreeMultiNode::ChildIterator AVTreeMultiNode::Erase(const ChildIterator& position) {
    const uint32_t index = position.Index();
    if (index >= ChildCount()) return ChildEnd();
    if (container_->IsStatic()) {
        // The slots of a static node are fixed by its key table, so erasing puts the default value
        // back. The count stays the same and the returned iterator still refers to the same slot,
        // while after a dynamic erase the same index refers to the next child.
        static_cast<StaticContainer&>(*container_).ResetSlot(index, this);
        return ChildIterator(this, index);
    }
    DynamicContainer& dynamic = static_cast<DynamicContainer&>(*container_);
    // This pointer accounts for one reference itself, so a count above 1 in the test below means
    // that somebody else still holds the node.
    const NodePtr taken = dynamic.TakeAt(index);
    // The node may live on elsewhere; once its last entry here is gone it has no parent.
    if (taken && taken->GetRefCount() > 1 && !dynamic.Holds(taken.Get())) ForgetParent(taken.Get(), this);
    return ChildIterator(this, index);
}

void AVTreeMultiNode::RemoveChild(const char* name) {
    RemoveChild(std::string(name != nullptr ? name : ""));
}

void AVTreeMultiNode::RemoveChild(const std::string& name) {
    ChildIterator found;
    if (GetStorageClass() == StorageClass::Array) {
        const ConstChildIterator it = FindConstPath(name);
        // The path search can end at a deeper node; one whose parent is not this array is treated
        // as not found.
        if (it.IsValid() && it->Parent() == this) found = ChildIterator(this, it.Index());
    } else {
        found = Find(name.c_str());
    }
    if (!found.IsValid()) throw std::runtime_error("Named item (" + name + ") not found in container");
    Erase(found);
    MarkChanged();
}

void AVTreeMultiNode::RenameChild(AVTreeBase* child, const NameAtom& newName) {
    if (child == nullptr) {
        if (container_->IsStatic()) ThrowStaticTreeError("RenameChild");
        throw std::logic_error("tree contains NULL pointer");
    }
    // Names that differ in letter case alone count as the same, so such a rename returns without
    // effect and the old spelling stays. This comes before the static check, so a static node does
    // not raise an error for it.
    if (CompareNoCase(child->GetNameText(), newName.Text()) == 0) return;
    if (container_->IsStatic()) ThrowStaticTreeError("RenameChild");
    DynamicContainer& dynamic = static_cast<DynamicContainer&>(*container_);
    if (GetStorageClass() == StorageClass::Tree) {
        // The clash is looked for before the child is taken out, so a refused name leaves the tree
        // as it was.
        AVTreeLeaf key(AVTreeLeaf::SearchKey{}, newName, true);
        const uint32_t clash = dynamic.LowerBound(key);
        if (clash < dynamic.Size() && CompareNodeText(*dynamic.NodeAt(clash), key) == 0) {
            throw std::runtime_error("Item " + newName.Text() + " already exists in tree " + GetPathText());
        }
        const uint32_t position = IndexOf(AVTreeRef(child, nullptr, child, this));
        // Order depends on the name, so the child leaves, is renamed and is added at its new
        // place. Renaming "a" to "bb" among a, b, c takes entry 0 and puts it back at 1, giving b,
        // bb, c. The local pointer keeps the child alive while the container does not hold it.
        NodePtr hold = dynamic.TakeAt(position);
        TreeAccess::SetName(*child, newName);
        AddChild(child);
        return;
    }
    // An array's order does not depend on names, so the child stays where it is and just an
    // existing index needs updating. An index built later reads the new name anyway.
    if (dynamic.HasNameIndex()) {
        dynamic.IndexRename(child, newName);
    } else {
        TreeAccess::SetName(*child, newName);
    }
}

// ---- Static and dynamic form ----------------------------------------------------------------------

void AVTreeMultiNode::SetStatic(const AVTreeKey* const* first, const AVTreeKey* const* last, uint32_t flags) {
    // An empty key range asks for the dynamic form and any other range for the static form. The
    // recursive flag takes effect with an empty range alone.
    if (first == last && (flags & kStaticRecursive) != 0) {
        // Every multi-node below that the conversion reaches, parents before children: the subtrees
        // of static slots (unless their values are dropped) and the trees and arrays of dynamic
        // containers. Each is converted on its own, children before parents as a recursive
        // conversion does, without recursion, so that depth costs no stack.
        std::vector<AVTreeMultiNode*> order{this};
        // The list grows while it is walked, so it is indexed and its size read anew on each
        // round; iterators would not survive the push_back calls.
        for (std::size_t k = 0; k < order.size(); ++k) {
            const ContainerBase& container = order[k]->GetContainer();
            if (!container.IsStatic()) {
                const auto& dynamic = static_cast<const DynamicContainer&>(container);
                for (const NodePtr& child : dynamic.children) {
                    if (child && child->IsTreeOrArray()) order.push_back(child->AsMultiNode());
                }
            } else if ((flags & kStaticDropValues) == 0) {
                const auto& fixed = static_cast<const StaticContainer&>(container);
                for (uint32_t i = 0; i < fixed.Size(); ++i) {
                    AVTreeMultiNode* subtree = fixed.SlotAt(i).subtree;
                    if (fixed.KeyAt(i).IsTreeOrArray() && subtree != nullptr) order.push_back(subtree);
                }
            }
        }
        // Without the recursive bit each call converts one node and returns; with it, each call
        // would start the whole walk again.
        const uint32_t single = flags & ~kStaticRecursive;
        // For a root holding A, which holds B, the list is root, A, B and the conversion runs B,
        // A, root. The order also protects the plain pointers in the list: converting a parent may
        // leave out a subtree equal to its default and release it, and by then that subtree has
        // had its turn.
        for (std::size_t k = order.size(); k-- > 0;) order[k]->SetStatic(first, last, single);
        return;
    }
    if (first == last) {
        if (!container_->IsStatic()) return;
        const StaticContainer& fixed = static_cast<const StaticContainer&>(*container_);
        auto dynamic = std::make_unique<DynamicContainer>();
        // The conversion changes no value: nodes it creates under an unchanged tree are unchanged
        // too, so that later changes inside them still mark this tree and its ancestors.
        const bool markNew = IsChanged();
        if ((flags & kStaticDropValues) == 0) {
            dynamic->children.reserve(fixed.Size());
            for (uint32_t i = 0; i < fixed.Size(); ++i) {
                const AVTreeKey& key = fixed.KeyAt(i);
                AVTreeSlot& slot = fixed.SlotAt(i);
                // A slot that still equals its key's default gets no child unless the flag asks
                // for one, so the dynamic form normally lists just the values that differ.
                if ((flags & kStaticCreateDefaults) == 0 &&
                    AVTreeValue::Equals(key, slot, key.GetDefaultSlot())) {
                    continue;
                }
                NodePtr child;
                bool created = true;
                switch (key.GetStorageClass()) {
                case StorageClass::Bool:
                case StorageClass::Int:
                case StorageClass::Int64:
                case StorageClass::Float:
                case StorageClass::String:
                    child = new AVTreeLeaf(AVTreeRef(nullptr, &slot, &key, this));
                    break;
                case StorageClass::Tree:
                case StorageClass::Array:
                    if (slot.subtree != nullptr) {
                        // The existing subtree is shared and not copied: the child pointer takes
                        // its own reference, so the node survives the release of the static
                        // container. As it is not new, its changed mark is left alone below.
                        child = slot.subtree;
                        created = false;
                    } else if (key.GetStorageClass() == StorageClass::Tree) {
                        child = new AVTree(key.GetName());
                    } else {
                        child = new AVTreeArray(key.GetName());
                    }
                    break;
                default:
                    throw std::logic_error("Tree contains illegal data type.");
                }
                uint16_t& childFlags = TreeAccess::Flags(*child);
                // The key decides the format bits, for an adopted subtree as well as for a new
                // node; the remaining flags are kept.
                childFlags = static_cast<uint16_t>((childFlags & ~kFormatBits) | key.GetFormatFlags());
                if (created && !markNew) childFlags &= static_cast<uint16_t>(~kChangedMark);
                // The key table is in name order, so appending in slot order gives the sorted
                // children that a dynamic tree needs for its binary searches.
                dynamic->children.push_back(std::move(child));
            }
        }
        // The old container stays installed up to this point. An error in the loop frees the new
        // one through its unique_ptr and leaves the node in static form.
        InstallContainer(dynamic.release());
        return;
    }

    if (GetStorageClass() != StorageClass::Tree)
        ThrowStaticTreeError("Static arrays are not currently supported.");
    // The same key table is already in place, so the current values stay, even when the flags ask
    // for them to be dropped.
    if (container_->IsStatic() && static_cast<const StaticContainer&>(*container_).SameRange(first, last))
        return;
    // Every slot starts with its key's default, which is what remains for keys without a matching
    // child. Values are carried over from a dynamic container only; coming from another key table,
    // the slots keep these defaults.
    auto fixed = std::make_unique<StaticContainer>(first, last);
    if ((flags & kStaticDropValues) == 0 && !container_->IsStatic()) {
        const DynamicContainer& dynamic = static_cast<const DynamicContainer&>(*container_);
        for (uint32_t i = 0; i < dynamic.Size(); ++i) {
            AVTreeBase* child = dynamic.NodeAt(i);
            if (child == nullptr) continue;
            // The child itself serves as the search key, so its name is matched without regard to
            // letter case.
            const StaticContainer::Range range = fixed->EqualRange(*child);
            if (range.firstKey == range.lastKey) {
                if ((flags & kStaticSkipUnmatched) != 0) continue;
                throw std::runtime_error("Named item (" + child->GetNameText() + ") not found in container");
            }
            const AVTreeKey& key = **range.firstKey;
            // The classes must be identical, with no widening: an Int child does not fit an Int64
            // key. Depending on the flag, such a child is skipped or the whole conversion fails.
            if (key.GetStorageClass() != child->GetStorageClass()) {
                if ((flags & kStaticSkipUnmatched) != 0) continue;
                throw TreeBadCast("Can not convert types in static trees.");
            }
            AVTreeSlot& slot = *range.firstSlot;
            if (child->IsTreeOrArray()) {
                // The slot refers to the very node the dynamic tree held.
                AVTreeMultiNode* subtree = child->AsMultiNode();
                // Counts the slot's own reference, which the node needs to outlive the dynamic
                // container. The slot's earlier storage is then freed before the plain pointer
                // overwrites it.
                TreeAccess::Retain(subtree);
                AVTreeValue::FreeStorage(key, slot);
                slot.subtree = subtree;
            } else {
                // A scalar is copied by value into the slot, so its leaf is not needed afterwards.
                AVTreeValue::Assign(key, slot, this, static_cast<AVTreeLeaf*>(child)->GetValue());
            }
        }
        // An adopted subtree takes its key's spelling ("pgc" matched the key "PGC"): paths are
        // built from node names and matched against key names exactly, so the file's spelling
        // would leave the subtree without an editor class. The names differ in letter case only,
        // so no container that also holds the node loses its name order.
        for (uint32_t i = 0; i < fixed->Size(); ++i) {
            const AVTreeKey& key = fixed->KeyAt(i);
            AVTreeMultiNode* subtree = fixed->SlotAt(i).subtree;
            if (key.IsTreeOrArray() && subtree != nullptr && subtree->GetNameText() != key.GetNameText())
                TreeAccess::SetName(*subtree, key.GetName());
        }
    }
    InstallContainer(fixed.release());
}
