// Tree nodes: construction, copying, changed marks, indexed access, child references, iterators.
#include "dvd/tree/AVTree.h"

#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/NodePool.h"
#include "dvd/tree/TreeInternal.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Returned by reference when a reference has no descriptor, so the object has to outlive every
// call; the function-local static gives it that lifetime.
const NameAtom& EmptyName() noexcept {
    static const NameAtom empty;
    return empty;
}

// Being [[noreturn]], it lets functions with a return value end in this call without a return
// statement.
[[noreturn]] void ThrowNotMultiNode() {
    throw TreeBadCast("node is not array or tree");
}

// Builds a slot that owns a heap string. Whoever receives the slot takes over the string, as the
// leaf constructors do. Failing to allocate the string object and failing to copy its characters
// both end in the same tree error instead of std::bad_alloc.
AVTreeSlot StringSlot(const std::string& text) {
    AVTreeSlot slot;
    slot.stringValue = new (std::nothrow) std::string();
    if (slot.stringValue == nullptr) ThrowKVErr(kErrOutOfMemory);
    try {
        *slot.stringValue = text;
    } catch (const std::bad_alloc&) {
        // The slot is a local that has not been handed to anyone yet, so the string has to be
        // released here before the error leaves the function.
        delete slot.stringValue;
        ThrowKVErr(kErrOutOfMemory);
    }
    return slot;
}

template <class T> AVTreeSlot ScalarSlot(T value) {
    AVTreeSlot slot;
    StoreSlot(slot, value);
    return slot;
}

} // namespace

// The argument is the name of the refused operation: "Rename()" gives "Illegal operator (Rename())
// on static tree."
void ThrowStaticTreeError(const char* operation) {
    throw std::runtime_error(std::string("Illegal operator (") + operation + ") on static tree.");
}

// Clears the parent only while it still points at the given owner. A node held by several
// containers records one parent, and leaving a container that is not that parent must not cut the
// link to the other one.
void ForgetParent(AVTreeBase* node, const AVTreeMultiNode* owner) noexcept {
    if (node != nullptr && owner != nullptr && node->GetParent() == owner)
        TreeAccess::SetParent(*node, nullptr);
}

AVTreeCacheBase::~AVTreeCacheBase() = default;

// ---- NodePtr -------------------------------------------------------------------------------------

AVTreeLeaf* NodePtr::AsLeaf() const {
    // A null pointer and a node of another kind end in the same TreeBadCast, so the result is
    // never null. The two conversions below work the same way.
    AVTreeLeaf* leaf = node_ != nullptr ? node_->AsLeaf() : nullptr;
    if (leaf == nullptr) throw TreeBadCast("Can't cast to AVTreeLeaf");
    return leaf;
}

AVTree* NodePtr::AsTree() const {
    AVTree* tree = node_ != nullptr ? node_->AsTree() : nullptr;
    if (tree == nullptr) throw TreeBadCast("Can't cast to AVTree");
    return tree;
}

AVTreeArray* NodePtr::AsArray() const {
    AVTreeArray* array = node_ != nullptr ? node_->AsArray() : nullptr;
    if (array == nullptr) throw TreeBadCast("Can't cast to AVTreeArray");
    return array;
}

// ---- AVTreeBase ----------------------------------------------------------------------------------

AVTreeBase::AVTreeBase(NameAtom name, int32_t storageClass, uint16_t flags) noexcept
    : AVTreeValueHeader(std::move(name), storageClass, static_cast<uint16_t>(flags | kChangedMark)) {}

// The copy starts out marked as changed even when the source is not, just as a newly built node
// does.
AVTreeBase::AVTreeBase(const AVTreeBase& other) noexcept : AVTreeValueHeader(other) {
    flags_ |= kChangedMark;
}

AVTreeBase::~AVTreeBase() = default;

// Nodes come from the shared pool. Free needs the same size that Allocate was given, and a delete
// through a base pointer passes the size of the whole object only because the destructor is
// virtual.
void* AVTreeBase::operator new(std::size_t size) {
    return NodePool::Global().Allocate(size);
}

void AVTreeBase::operator delete(void* block, std::size_t size) noexcept {
    NodePool::Global().Free(block, size);
}

// The casts from here to AsArray trust the storage class instead of using dynamic_cast. They are
// correct as long as class Tree is found only on AVTree objects and class Array only on
// AVTreeArray objects, which is what the constructors set up. A mismatch gives null, not an
// exception.
AVTreeLeaf* AVTreeBase::AsLeaf() noexcept {
    return IsLeaf() ? static_cast<AVTreeLeaf*>(this) : nullptr;
}
const AVTreeLeaf* AVTreeBase::AsLeaf() const noexcept {
    return IsLeaf() ? static_cast<const AVTreeLeaf*>(this) : nullptr;
}
AVTreeMultiNode* AVTreeBase::AsMultiNode() noexcept {
    return IsTreeOrArray() ? static_cast<AVTreeMultiNode*>(this) : nullptr;
}
const AVTreeMultiNode* AVTreeBase::AsMultiNode() const noexcept {
    return IsTreeOrArray() ? static_cast<const AVTreeMultiNode*>(this) : nullptr;
}
AVTree* AVTreeBase::AsTree() noexcept {
    return storageClass_ == StorageClass::Tree ? static_cast<AVTree*>(this) : nullptr;
}
const AVTree* AVTreeBase::AsTree() const noexcept {
    return storageClass_ == StorageClass::Tree ? static_cast<const AVTree*>(this) : nullptr;
}
AVTreeArray* AVTreeBase::AsArray() noexcept {
    return storageClass_ == StorageClass::Array ? static_cast<AVTreeArray*>(this) : nullptr;
}
const AVTreeArray* AVTreeBase::AsArray() const noexcept {
    return storageClass_ == StorageClass::Array ? static_cast<const AVTreeArray*>(this) : nullptr;
}

// The throwing counterpart of AsMultiNode, used where a leaf is an error of the caller.
AVTreeMultiNode& AVTreeBase::RequireMultiNode() {
    AVTreeMultiNode* node = AsMultiNode();
    if (node == nullptr) ThrowNotMultiNode();
    return *node;
}

const AVTreeMultiNode& AVTreeBase::RequireMultiNode() const {
    const AVTreeMultiNode* node = AsMultiNode();
    if (node == nullptr) ThrowNotMultiNode();
    return *node;
}

// Walks up until it meets a node that already has the mark. This relies on the rule that a marked
// node has marked ancestors: with A over B over C and B already marked, changing C marks C and
// stops at B, because A must be marked too. A marked node under an unmarked parent would keep
// later changes from reaching the ancestors.
void AVTreeBase::MarkChanged() noexcept {
    for (AVTreeBase* node = this; node != nullptr && (node->flags_ & kChangedMark) == 0;
         node = node->parent_) {
        node->flags_ |= kChangedMark;
    }
}

// Replaces only the format bits; the remaining flags of this node, among them its own marks, stay.
// The name is left alone, since Assign deals with it separately.
void AVTreeBase::AssignContents(const AVTreeBase& other) {
    flags_ = static_cast<uint16_t>((flags_ & ~kFormatBits) | (other.flags_ & kFormatBits));
    MarkChanged();
}

// Clears the mark of this one node, which is enough for a leaf. Multi-nodes have their own version
// that also goes down into their children.
void AVTreeBase::ClearChanged() {
    flags_ &= static_cast<uint16_t>(~kChangedMark);
}

// These base versions answer for nodes without children: indexed and named access both throw
// TreeBadCast.
AVTreeRef AVTreeBase::At(int32_t) {
    ThrowNotMultiNode();
}
AVTreeRef AVTreeBase::At(uint32_t) {
    ThrowNotMultiNode();
}
AVTreeRef AVTreeBase::GetChild(const char*) {
    ThrowNotMultiNode();
}
AVTreeRef AVTreeBase::GetChild(const std::string&) {
    ThrowNotMultiNode();
}
ConstAVTreeRef AVTreeBase::GetConstChild(const char*) const {
    ThrowNotMultiNode();
}
ConstAVTreeRef AVTreeBase::GetConstChild(const std::string&) const {
    ThrowNotMultiNode();
}

// Takes over contents and name. The name is held in a local because AssignContents may drop the
// old children, and with them `other`; after that call `other` must not be read again.
void AVTreeBase::Assign(const AVTreeBase& other) {
    if (&other == this) return;
    NameAtom name = other.GetName(); // other may live inside this node
    AssignContents(other);
    Rename(name);
}

// A node with a parent is renamed through that parent, so the container takes part in the change;
// name_ is written directly only when there is no parent. The mark is set in both cases.
void AVTreeBase::Rename(const NameAtom& name) {
    if (parent_ != nullptr) {
        parent_->RenameChild(this, name);
    } else {
        name_ = name;
    }
    MarkChanged();
}

void AVTreeBase::Rename(const char* name) {
    Rename(InternName(name != nullptr ? name : ""));
}

// A leaf throws, but an index past the end is not an error here: with three children, index 3
// gives a default iterator. GetAt and SetAt throw std::out_of_range for the same index.
AVTreeBase::ChildIterator AVTreeBase::GetChildRefAt(uint32_t index) {
    AVTreeMultiNode& node = RequireMultiNode();
    if (index < node.ChildCount()) return ChildIterator(&node, index);
    return ChildIterator();
}

AVTreeBase::ConstChildIterator AVTreeBase::GetChildRefAt(uint32_t index) const {
    const AVTreeMultiNode& node = RequireMultiNode();
    if (index < node.ChildCount()) return ConstChildIterator(&node, index);
    return ConstChildIterator();
}

// A static container has a slot for every key, so a child cannot be missing from it; it counts as
// absent while its slot equals the key's default. With a default of 5, a slot holding 5 is absent
// and one holding 7 is present. A child in a dynamic container is present simply by being there,
// and an invalid iterator counts as absent.
bool AVTreeBase::IsAbsent(const ConstChildIterator& it) {
    if (!it.IsValid()) return true;
    const ConstAVTreeRef& ref = it.GetRef();
    const AVTreeMultiNode* parent = ref.Parent();
    if (ref.Node() != nullptr || ref.Value() == nullptr || parent == nullptr ||
        !parent->HasStaticContainer()) {
        return false;
    }
    const auto& container = static_cast<const AVTreeMultiNode::StaticContainer&>(parent->GetContainer());
    const AVTreeKey& key = container.KeyAt(it.Index());
    return AVTreeValue::Equals(key, *ref.Value(), key.GetDefaultSlot());
}

// Reads a scalar child from either kind of container. In a static one the key describes the type
// and the slot holds the value; in a dynamic one the leaf does both. A subtree in a dynamic
// container throws TreeBadCast, and an empty entry throws std::logic_error.
template <class T> T AVTreeBase::GetAt(uint32_t index) const {
    const AVTreeMultiNode& node = RequireMultiNode();
    if (index >= node.ChildCount()) throw std::out_of_range("index out of range");
    const AVTreeMultiNode::ContainerBase& container = node.GetContainer();
    if (container.IsStatic()) {
        const auto& fixed = static_cast<const AVTreeMultiNode::StaticContainer&>(container);
        return SlotAs<T>(fixed.KeyAt(index), fixed.SlotAt(index));
    }
    const AVTreeBase* child = static_cast<const AVTreeMultiNode::DynamicContainer&>(container).NodeAt(index);
    if (child == nullptr) throw std::logic_error("tree contains NULL pointer");
    const AVTreeLeaf* leaf = child->AsLeaf();
    if (leaf == nullptr) throw TreeBadCast("Can't cast to AVTreeLeaf");
    return SlotAs<T>(*leaf, leaf->GetValue());
}

// The two container kinds treat types differently. A static slot accepts only the class its key
// declares, so storing a string under a Float key throws. A leaf in a dynamic container is
// converted to the class of T instead, so the same call there succeeds and the leaf becomes a
// String.
template <class T> void AVTreeBase::SetAt(uint32_t index, const T& value) {
    AVTreeMultiNode& node = RequireMultiNode();
    if (index >= node.ChildCount()) throw std::out_of_range("index out of range");
    AVTreeMultiNode::ContainerBase& container = node.GetContainer();
    if (container.IsStatic()) {
        auto& fixed = static_cast<AVTreeMultiNode::StaticContainer&>(container);
        if (fixed.KeyAt(index).GetStorageClass() != kClassOf<T>) throw TreeBadCast("bad cast");
        StoreSlot(fixed.SlotAt(index), value);
        // A write into a static slot is a change of this node like any other: without the mark a
        // save that skips unchanged trees would lose it.
        node.MarkChanged();
        return;
    }
    AVTreeBase* child = static_cast<AVTreeMultiNode::DynamicContainer&>(container).NodeAt(index);
    if (child == nullptr) throw std::logic_error("tree contains NULL pointer");
    AVTreeLeaf* leaf = child->AsLeaf();
    if (leaf == nullptr) throw TreeBadCast("Can't cast to AVTreeLeaf");
    // The class is switched before the value is stored, because the leaf's class tells how its
    // slot is to be read, and the slot has to be ready for the new kind of value.
    AVTreeValue::SetStorageClass(*leaf, leaf->GetValueSlot(), kClassOf<T>);
    StoreSlot(leaf->GetValueSlot(), value);
    leaf->MarkChanged();
}

// The template bodies live in this source file, so other files can link only against the types
// listed here. Supporting another T takes a new line in this list.
#define CORVANE_TREE_GETAT(T)                                                                                \
    template T AVTreeBase::GetAt<T>(uint32_t) const;                                                         \
    template void AVTreeBase::SetAt<T>(uint32_t, const T&);
CORVANE_TREE_GETAT(bool)
CORVANE_TREE_GETAT(int32_t)
CORVANE_TREE_GETAT(uint32_t)
CORVANE_TREE_GETAT(int64_t)
CORVANE_TREE_GETAT(uint64_t)
CORVANE_TREE_GETAT(double)
CORVANE_TREE_GETAT(std::string)
CORVANE_TREE_GETAT(std::u16string)
#undef CORVANE_TREE_GETAT

// ---- AVTreeLeaf ----------------------------------------------------------------------------------

AVTreeLeaf::AVTreeLeaf(SearchKey, const NameAtom& name, bool pinned) noexcept
    : AVTreeBase(name, StorageClass::None, 0) {
    // A pinned key begins with a count of one that belongs to no holder. A holder that retains and
    // later releases it moves the count from 1 to 2 and back to 1, so it does not reach zero.
    refCount_ = pinned ? 1 : 0;
}

// Here the text goes into the slot under class SpecialName and the node's own name stays at its
// default. The search key above does the opposite: it carries the name and has class None.
AVTreeLeaf::AVTreeLeaf(SearchKey, const char* text, bool pinned) noexcept
    : AVTreeBase(NameAtom(), StorageClass::SpecialName, 0) {
    value_.specialName = text;
    refCount_ = pinned ? 1 : 0;
}

// The value constructors below all end here. The slot must already hold a value that fits
// storageClass, and the leaf owns it from now on, releasing it in its destructor. Masking the
// flags keeps a caller from setting anything but format bits.
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, int32_t storageClass, uint16_t formatFlags, AVTreeSlot value)
    : AVTreeBase(name, storageClass, static_cast<uint16_t>(formatFlags & kFormatBits)), value_(value) {}

AVTreeLeaf::AVTreeLeaf(const NameAtom& name, bool value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::Bool, formatFlags, ScalarSlot(value)) {}
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, int32_t value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::Int, formatFlags, ScalarSlot(value)) {}
// Signed and unsigned 32-bit values share class Int, and the 64-bit pair shares Int64, so the
// class does not tell whether a number was stored as signed.
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, uint32_t value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::Int, formatFlags, ScalarSlot(value)) {}
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, int64_t value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::Int64, formatFlags, ScalarSlot(value)) {}
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, uint64_t value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::Int64, formatFlags, ScalarSlot(value)) {}
// Where int64_t is long, long long is a separate type. Without this overload and the next one, a
// long long argument would convert equally well to several of the arithmetic overloads and the
// call would be ambiguous.
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, long long value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::Int64, formatFlags, ScalarSlot(static_cast<int64_t>(value))) {}
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, unsigned long long value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::Int64, formatFlags, ScalarSlot(static_cast<uint64_t>(value))) {}
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, double value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::Float, formatFlags, ScalarSlot(value)) {}
// This overload also keeps string literals away from the bool constructor: pointer to bool is a
// built-in conversion and would win over the user-defined one to std::string. A null pointer is
// stored as a string without characters.
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, const char* value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::String, formatFlags, StringSlot(value != nullptr ? value : "")) {}
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, const std::string& value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::String, formatFlags, StringSlot(value)) {}
// Class String holds narrow text, so wide text is converted to UTF-8 once, on the way in.
AVTreeLeaf::AVTreeLeaf(const NameAtom& name, const std::u16string& value, uint16_t formatFlags)
    : AVTreeLeaf(name, StorageClass::String, formatFlags, StringSlot(WideToUtf8(value))) {}

// Makes an independent leaf out of whatever scalar the reference points at, including a slot of a
// static tree, which has no node of its own. Trees and arrays are refused. The leaf begins as None
// because its slot holds nothing until the class is set below.
AVTreeLeaf::AVTreeLeaf(const AVTreeRef& ref)
    : AVTreeBase(ref.GetName(), StorageClass::None, static_cast<uint16_t>(ref.GetFlags() & kFormatBits)) {
    const int32_t storageClass = ref.GetStorageClass();
    if (storageClass == StorageClass::Tree) throw TreeBadCast("AVTree to AVTreeLeaf.");
    if (storageClass == StorageClass::Array) throw TreeBadCast("AVTreeArray to AVTreeLeaf.");
    // An empty reference, or one to a missing entry, gives a leaf of class None.
    if (ref.Value() == nullptr) return;
    AVTreeValue::SetStorageClass(*this, value_, storageClass);
    AVTreeValue::Assign(*this, value_, nullptr, *ref.Value());
}

AVTreeLeaf::AVTreeLeaf(const AVTreeLeaf& other) : AVTreeBase(other) {
    // The base copy has already taken over the other leaf's class, but this slot is still empty.
    // Going back to None makes the class agree with the slot before SetStorageClass prepares it;
    // otherwise the class would promise storage that is not there.
    storageClass_ = StorageClass::None;
    AVTreeValue::SetStorageClass(*this, value_, other.storageClass_);
    AVTreeValue::Assign(*this, value_, nullptr, other.value_);
}

AVTreeLeaf::~AVTreeLeaf() {
    // Must run while the storage class is still intact, since the class decides whether the slot
    // owns anything.
    AVTreeValue::FreeStorage(*this, value_);
}

AVTreeBase* AVTreeLeaf::Clone() const {
    return new AVTreeLeaf(*this);
}

// Takes over format bits, class and value, but not the name. Assigning a leaf to itself leaves the
// value untouched and still marks the leaf as changed.
void AVTreeLeaf::AssignContents(const AVTreeBase& other) {
    AVTreeBase::AssignContents(other);
    if (&other == this) return;
    const AVTreeLeaf* leaf = other.AsLeaf();
    if (leaf == nullptr) throw TreeBadCast("bad cast");
    // The class comes first so that the slot has the right form when the value is copied into it.
    AVTreeValue::SetStorageClass(*this, value_, leaf->storageClass_);
    AVTreeValue::Assign(*this, value_, nullptr, leaf->value_);
}

std::ostream& AVTreeLeaf::WriteText(std::ostream& out, int32_t indent) const {
    AVTreeValue::WriteValue(*this, out, value_, indent);
    return out;
}

bool AVTreeLeaf::GetBool() const {
    return SlotAs<bool>(*this, value_);
}
uint32_t AVTreeLeaf::GetInt() const {
    return SlotAs<uint32_t>(*this, value_);
}
int64_t AVTreeLeaf::GetInt64() const {
    return SlotAs<int64_t>(*this, value_);
}
double AVTreeLeaf::GetFloat() const {
    return SlotAs<double>(*this, value_);
}
// Goes through AVTreeRef to share its type check. The const_cast serves only to build the
// reference; nothing is modified. The result refers to the string inside the leaf, so it is good
// only while the leaf keeps that string.
const std::string& AVTreeLeaf::GetString() const {
    return AVTreeRef(const_cast<AVTreeLeaf*>(this)).GetString();
}

// ---- AVTreeMultiNode -----------------------------------------------------------------------------

AVTreeMultiNode::AVTreeMultiNode(NameAtom name, int32_t storageClass)
    : AVTreeBase(std::move(name), storageClass, 0), container_(new DynamicContainer()) {}

// The container makes its own copy and is told the new owner. The cache is not taken over here,
// whereas AssignContents clones it.
AVTreeMultiNode::AVTreeMultiNode(const AVTreeMultiNode& other) : AVTreeBase(other) {
    container_ = other.container_->Clone(this);
}

namespace {

// Multi-nodes whose last count went with a multi-node being destroyed on this thread, linked
// through their parent pointers. The outermost destruction deletes them one after another, so that
// destroying a tree of any depth takes no deeper recursion than one level.
thread_local AVTreeMultiNode* tDoomedNodes = nullptr;
// Tells a destructor that another one further out on this thread is already emptying the list.
thread_local bool tDestroyingNodes = false;

} // namespace

// For a chain A, B, C in which each is held once, destroying A puts B in the list. The loop at the
// end deletes B, whose destructor puts C in the list and returns early because the flag is set;
// the same loop then deletes C. The calls never nest deeper than the outer destructor and the one
// it is deleting.
AVTreeMultiNode::~AVTreeMultiNode() {
    if (container_ != nullptr) {
        // Children that live on elsewhere must not keep pointing at this node.
        container_->Detach(this);
        // Trees and arrays held only here leave the container before it goes and wait in the list.
        const auto doom = [](AVTreeMultiNode* child) noexcept {
            // The container's count was the last one, so it becomes zero here by hand. parent_ is
            // free to serve as the list link because Detach has already dealt with the real
            // parent.
            child->refCount_ = 0;
            child->parent_ = tDoomedNodes;
            tDoomedNodes = child;
        };
        if (container_->IsStatic()) {
            auto& fixed = static_cast<StaticContainer&>(*container_);
            for (uint32_t i = 0; i < fixed.Size(); ++i) {
                AVTreeSlot& slot = fixed.SlotAt(i);
                // A subtree with more than one count has other holders and lives on; it stays in
                // its slot, and the container gives up its share when it is deleted.
                if (!fixed.KeyAt(i).IsTreeOrArray() || slot.subtree == nullptr ||
                    slot.subtree->refCount_ != 1)
                    continue;
                doom(slot.subtree);
                // Emptying the slot keeps the container from releasing a subtree that now belongs
                // to the list.
                slot.subtree = nullptr;
            }
        } else {
            for (NodePtr& entry : static_cast<DynamicContainer&>(*container_).children) {
                AVTreeBase* child = entry.Get();
                // Leaves stay in the container: they have no children, so deleting them there adds
                // no depth. For the others, detaching the entry gives up the pointer without
                // releasing the child, which has to survive until the list reaches it.
                if (child == nullptr || !child->IsTreeOrArray() || child->refCount_ != 1) continue;
                (void)entry.Detach();
                doom(static_cast<AVTreeMultiNode*>(child));
            }
        }
        delete container_;
    }
    delete cache_;
    if (tDestroyingNodes) return; // an outer destruction deletes what this one left in the list
    tDestroyingNodes = true;
    while (tDoomedNodes != nullptr) {
        // The node is unlinked before it is deleted, because its destructor may push its own
        // children onto the front of the list. Its parent_ is reset so that the destructor does
        // not see the list link as a parent.
        AVTreeMultiNode* next = tDoomedNodes;
        tDoomedNodes = next->parent_;
        next->parent_ = nullptr;
        delete next;
    }
    tDestroyingNodes = false;
}

// Takes ownership of the new container and deletes the old one. Detaching comes before attaching
// because both name the same owner: in the opposite order, a child held by both containers would
// get its parent set and then lose it again.
void AVTreeMultiNode::InstallContainer(ContainerBase* container) noexcept {
    ContainerBase* old = container_;
    old->Detach(this);
    container_ = container;
    delete old;
    container_->Attach(this);
}

// Owns the cache it is given; null just drops the current one. Setting the same pointer again has
// to be a no-op, since otherwise the cache would be deleted and then kept.
void AVTreeMultiNode::SetCache(AVTreeCacheBase* cache) noexcept {
    if (cache == cache_) return;
    delete cache_;
    cache_ = cache;
}

// Gives this node copies of the source's children and cache but keeps its name. Both copies sit in
// unique_ptrs until they are complete, so if either one throws, the old children and the old cache
// are still in place.
void AVTreeMultiNode::AssignContents(const AVTreeBase& other) {
    if (&other == this) return;
    AVTreeBase::AssignContents(other);
    const AVTreeMultiNode* source = other.AsMultiNode();
    if (source == nullptr) throw TreeBadCast("bad cast");
    // Everything is copied before anything of this node is dropped: other may be a descendant.
    std::unique_ptr<ContainerBase> container;
    // A static container can go only into a tree node; a source with dynamic children has no such
    // limit.
    if (source->container_->IsStatic()) {
        if (storageClass_ != StorageClass::Tree)
            ThrowStaticTreeError("Static arrays are not currently supported.");
    }
    container.reset(DeepCopyContainer(*source->container_, this));
    std::unique_ptr<AVTreeCacheBase> cache(source->cache_ != nullptr ? source->cache_->Clone() : nullptr);
    InstallContainer(container.release());
    SetCache(cache.release());
}

// Clears the marks of this node and its descendants, going down only through marked multi-nodes.
// It depends on the rule MarkChanged keeps: an unmarked node has nothing marked below it, so its
// whole branch can be skipped.
void AVTreeMultiNode::ClearChanged() {
    if ((flags_ & kChangedMark) == 0) return; // no descendant is marked either
    // The marked multi-nodes still to clear, walked with a list so that depth costs no stack.
    std::vector<AVTreeMultiNode*> open{this};
    const auto visit = [&open](AVTreeMultiNode* child) {
        if ((child->flags_ & kChangedMark) != 0) open.push_back(child);
    };
    while (!open.empty()) {
        AVTreeMultiNode* node = open.back();
        open.pop_back();
        node->flags_ &= static_cast<uint16_t>(~kChangedMark);
        if (node->container_->IsStatic()) {
            // Subtrees held in static slots take part in the marks like node children.
            const auto& fixed = static_cast<const StaticContainer&>(*node->container_);
            for (uint32_t i = 0; i < fixed.Size(); ++i) {
                if (fixed.KeyAt(i).IsTreeOrArray() && fixed.SlotAt(i).subtree != nullptr)
                    visit(fixed.SlotAt(i).subtree);
            }
            continue;
        }
        for (const NodePtr& child : static_cast<const DynamicContainer&>(*node->container_).children) {
            // A dynamic container may hold empty entries, which have no mark to clear.
            if (!child) continue;
            if (AVTreeMultiNode* multi = child->AsMultiNode()) {
                visit(multi);
            } else {
                child->ClearChanged();
            }
        }
    }
}

AVTreeRef AVTreeMultiNode::At(int32_t index) {
    // A negative index turns into a very large one, -1 into 4294967295, and so fails the range
    // check of the unsigned version.
    return At(static_cast<uint32_t>(index));
}

// Adds the checks that GetChildRef leaves out: an index past the end throws std::out_of_range, and
// an empty entry in a dynamic container throws std::logic_error.
AVTreeRef AVTreeMultiNode::At(uint32_t index) {
    if (index >= ChildCount()) throw std::out_of_range("index out of range");
    if (!container_->IsStatic() && static_cast<DynamicContainer&>(*container_).NodeAt(index) == nullptr) {
        throw std::logic_error("tree contains NULL pointer");
    }
    AVTreeRef ref;
    GetChildRef(index, ref);
    return ref;
}

uint32_t AVTreeMultiNode::ChildCount() const noexcept {
    return container_->Size();
}

bool AVTreeMultiNode::HasStaticContainer() const noexcept {
    return container_->IsStatic();
}

// With a dynamic container both ends are null, so a loop from begin to end simply does nothing.
const AVTreeKey* const* AVTreeMultiNode::StaticKeysBegin() const noexcept {
    return container_->IsStatic() ? static_cast<const StaticContainer&>(*container_).first : nullptr;
}

const AVTreeKey* const* AVTreeMultiNode::StaticKeysEnd() const noexcept {
    return container_->IsStatic() ? static_cast<const StaticContainer&>(*container_).last : nullptr;
}

// Fills in the reference that stands for one child; the index must be below ChildCount, as it is
// not checked here. A static child has no node, only a slot described by its key, even when the
// slot holds a subtree. A dynamic child is its own descriptor and has a value only if it is a
// leaf. The reference points into the container and does not keep it alive.
void AVTreeMultiNode::GetChildRef(uint32_t index, AVTreeRef& out) const {
    auto* self = const_cast<AVTreeMultiNode*>(this);
    if (container_->IsStatic()) {
        const auto& fixed = static_cast<const StaticContainer&>(*container_);
        out = AVTreeRef(nullptr, &fixed.SlotAt(index), &fixed.KeyAt(index), self);
        return;
    }
    AVTreeBase* node = static_cast<const DynamicContainer&>(*container_).NodeAt(index);
    AVTreeLeaf* leaf = node != nullptr ? node->AsLeaf() : nullptr;
    out = AVTreeRef(node, leaf != nullptr ? &leaf->GetValueSlot() : nullptr, node, self);
}

AVTreeMultiNode::ChildIterator AVTreeMultiNode::ChildBegin() {
    return ChildIterator(this, 0);
}
// Lies one past the last child. The iterator's constructor finds no child at that index and leaves
// its reference empty.
AVTreeMultiNode::ChildIterator AVTreeMultiNode::ChildEnd() {
    return ChildIterator(this, ChildCount());
}
AVTreeMultiNode::ConstChildIterator AVTreeMultiNode::ChildBegin() const {
    return ConstChildIterator(this, 0);
}
AVTreeMultiNode::ConstChildIterator AVTreeMultiNode::ChildEnd() const {
    return ConstChildIterator(this, ChildCount());
}

// Finds the position of a child from its reference, which must come from this node. A reference
// without a descriptor gives ChildCount, the position of the end.
uint32_t AVTreeMultiNode::IndexOf(const AVTreeRef& ref) const {
    if (ref.Descriptor() == nullptr) return ChildCount();
    if (container_->IsStatic()) {
        const auto& fixed = static_cast<const StaticContainer&>(*container_);
        // The reference holds the address of its slot, so the position is the distance from the
        // first slot: the address of the third slot gives 2.
        return static_cast<uint32_t>(ref.Value() - fixed.slots);
    }
    const auto& dynamic = static_cast<const DynamicContainer&>(*container_);
    const AVTreeBase* node = ref.Node();
    const uint32_t size = dynamic.Size();
    if (node == nullptr) {
        for (uint32_t i = 0; i < size; ++i) {
            if (dynamic.NodeAt(i) == nullptr) return i;
        }
        throw std::runtime_error("can't find node by pointer");
    }
    // A path built entry by entry asks for each node's place again and again. A node with one holder
    // has one entry, so the place it was last seen at answers when the entry there is still this
    // node; a shared node may have an earlier entry, and only the scan finds the first.
    if (node->GetRefCount() == 1) {
        // Relaxed order is enough because the hint is only a guess that the next line checks. If a
        // node last seen at 4 has moved to 3 after a removal in front of it, entry 4 no longer
        // matches and the scan below takes over.
        const uint32_t hint = node->indexHint_.load(std::memory_order_relaxed);
        if (hint < size && dynamic.NodeAt(hint) == node) return hint;
    }
    // A miss means entries moved (an insert in front, a removal, a sort, a copy): one pass gives
    // every child its place again, so asking for each of them in turn stays linear overall. From the
    // back, so the first entry of a node held twice is the one found.
    uint32_t found = size;
    // Testing before decrementing lets the unsigned counter reach 0 without wrapping: a size of 3
    // visits 2, 1, 0. A node held at 1 and 4 sets `found` to 4 first and then to 1.
    for (uint32_t i = size; i-- > 0;) {
        const AVTreeBase* child = dynamic.NodeAt(i);
        if (child == nullptr) continue;
        child->indexHint_.store(i, std::memory_order_relaxed);
        if (child == node) found = i;
    }
    if (found < size) return found;
    throw std::runtime_error("can't find node by pointer");
}

// ---- AVTree, AVTreeArray ---------------------------------------------------------------------------

AVTree::AVTree() : AVTreeMultiNode(NameAtom(), StorageClass::Tree) {}
AVTree::AVTree(const NameAtom& name) : AVTreeMultiNode(name, StorageClass::Tree) {}
AVTree::AVTree(const AVTree& other) : AVTreeMultiNode(other) {}
AVTreeBase* AVTree::Clone() const {
    return new AVTree(*this);
}

AVTreeArray::AVTreeArray() : AVTreeMultiNode(NameAtom(), StorageClass::Array) {}
AVTreeArray::AVTreeArray(const NameAtom& name) : AVTreeMultiNode(name, StorageClass::Array) {}
AVTreeArray::AVTreeArray(const AVTreeArray& other) : AVTreeMultiNode(other) {}
AVTreeBase* AVTreeArray::Clone() const {
    return new AVTreeArray(*this);
}

// ---- AVTreeRef -----------------------------------------------------------------------------------

AVTreeRef::AVTreeRef(AVTreeBase* node) noexcept {
    // A null node gives an empty reference, for which the getters below have neutral answers.
    if (node == nullptr) return;
    node_ = node;
    AVTreeLeaf* leaf = node->AsLeaf();
    value_ = leaf != nullptr ? &leaf->GetValueSlot() : nullptr;
    descriptor_ = node;
    // This is the parent the node itself records. GetChildRef instead names the multi-node that
    // was asked, which can be a different one when the node is shared.
    parent_ = node->GetParent();
}

const NameAtom& AVTreeRef::GetName() const noexcept {
    return descriptor_ != nullptr ? descriptor_->GetName() : EmptyName();
}

// An empty reference reports class None and no flags, so callers can ask before checking for null.
int32_t AVTreeRef::GetStorageClass() const noexcept {
    return descriptor_ != nullptr ? descriptor_->GetStorageClass() : StorageClass::None;
}

uint16_t AVTreeRef::GetFlags() const noexcept {
    return descriptor_ != nullptr ? descriptor_->GetFlags() : 0;
}

// Gives the node behind the reference. For a tree or array slot of a static container that is
// still empty, it creates the subtree on first use and stores it in the slot, so even a read can
// allocate. A static scalar has no node and gives null.
AVTreeBase* AVTreeRef::GetNode() const {
    if (node_ != nullptr) return node_;
    if (value_ == nullptr || descriptor_ == nullptr || !descriptor_->IsTreeOrArray()) return nullptr;
    if (value_->subtree == nullptr) {
        AVTreeMultiNode* created = nullptr;
        if (descriptor_->GetStorageClass() == StorageClass::Tree) {
            created = new AVTree(descriptor_->GetName());
        } else {
            created = new AVTreeArray(descriptor_->GetName());
        }
        // This count belongs to the slot. The destructor of the owning multi-node depends on it
        // when it looks for subtrees with a count of exactly one.
        TreeAccess::Retain(created);
        TreeAccess::SetParent(*created, parent_);
        // Reading creates an empty subtree, which is no change: it is marked only when its parent
        // is, so that later changes inside it reach the parent and its ancestors.
        if (parent_ != nullptr && !parent_->IsChanged()) {
            // New nodes start out marked. If the mark stayed under an unmarked parent, MarkChanged
            // would stop right at this node and a later change inside it would never reach the
            // parent.
            TreeAccess::Flags(*created) &= static_cast<uint16_t>(~kChangedMark);
        }
        value_->subtree = created;
    }
    return value_->subtree;
}

// Never returns null. The two exceptions separate a reference with no node behind it from one
// whose node is of another kind. An empty static tree slot gets its subtree created here through
// GetNode.
AVTree* AVTreeRef::AsTree() const {
    AVTreeBase* node = GetNode();
    if (node == nullptr) throw TreeBadCast("AVTreeRef::AsTree()");
    AVTree* tree = node->AsTree();
    if (tree == nullptr) throw TreeBadCast("bad cast");
    return tree;
}

AVTreeArray* AVTreeRef::AsArray() const {
    AVTreeBase* node = GetNode();
    if (node == nullptr) throw TreeBadCast("AVTreeRef::AsArray()");
    AVTreeArray* array = node->AsArray();
    if (array == nullptr) throw TreeBadCast("bad cast");
    return array;
}

AVTreeMultiNode* AVTreeRef::AsMultiNode() const {
    AVTreeBase* node = GetNode();
    if (node == nullptr) throw TreeBadCast("AVTreeRef::AsMultiNode()");
    AVTreeMultiNode* multi = node->AsMultiNode();
    if (multi == nullptr) throw TreeBadCast("bad cast");
    return multi;
}

// Copies the value or the children into the place this reference points at; the name there stays.
// Trees and arrays must match in class, while a scalar may change the type of a leaf but not that
// of a static slot.
void AVTreeRef::Assign(const AVTreeRef& other) const {
    const int32_t otherClass = other.GetStorageClass();
    if (otherClass == StorageClass::Tree || otherClass == StorageClass::Array) {
        if (GetStorageClass() != otherClass) throw TreeBadCast("AVTreeRef::Assign()");
        AVTreeMultiNode* target = AsMultiNode();
        target->AssignContents(*other.AsMultiNode());
        return;
    }
    // Relies on the scalar classes being numbered without interruption by others from SpecialName
    // to String. Class None falls to this exception as well as a scalar without a slot.
    if (otherClass < StorageClass::SpecialName || otherClass > StorageClass::String ||
        other.value_ == nullptr) {
        throw TreeBadCast("AVTreeRef::Assign()");
    }
    // Has to come before the copy, so that the target slot has the form of the incoming value. A
    // static slot of a different class throws here, before anything has been written.
    SetType(otherClass);
    if (value_ == nullptr || descriptor_ == nullptr) throw TreeBadCast("AVTreeRef::Assign()");
    AVTreeValue::Assign(*descriptor_, *value_, parent_, *other.value_);
    MarkChanged();
}

void AVTreeRef::SetType(int32_t storageClass) const {
    // Asking for the class that is already there succeeds for static slots too; only a real change
    // needs a leaf that can be converted.
    if (GetStorageClass() == storageClass) return;
    AVTreeLeaf* leaf = node_ != nullptr ? node_->AsLeaf() : nullptr;
    if (leaf == nullptr) throw TreeBadCast("Attempt to convert the type of a static node.");
    AVTreeValue::SetStorageClass(*leaf, leaf->GetValueSlot(), storageClass);
}

void AVTreeRef::SetFormatFlags(uint16_t formatFlags) const {
    if (node_ != nullptr) {
        uint16_t& flags = TreeAccess::Flags(*node_);
        // Keeps the bits under kKeyFlagMask and replaces the rest with the given flags.
        flags = static_cast<uint16_t>((flags & kKeyFlagMask) | formatFlags);
        return;
    }
    // The flags of a static child belong to its key and cannot be set per slot. Asking for the
    // flags the key already has is accepted as doing nothing, and an empty reference is ignored.
    if (descriptor_ != nullptr && formatFlags != descriptor_->GetFormatFlags()) {
        ThrowStaticTreeError("SetFormatFlags()");
    }
}

bool AVTreeRef::GetBool() const {
    return RefAs<bool>(*this);
}
uint32_t AVTreeRef::GetInt() const {
    return RefAs<uint32_t>(*this);
}
int64_t AVTreeRef::GetInt64() const {
    return RefAs<int64_t>(*this);
}
double AVTreeRef::GetFloat() const {
    return RefAs<double>(*this);
}

const std::string& AVTreeRef::GetString() const {
    if (value_ == nullptr || descriptor_ == nullptr) {
        throw TreeBadCast("Attempt to convert a tree/array to a scalar data type.");
    }
    // The result is a reference to a stored string, so another scalar cannot be converted on the
    // fly: there would be no string to refer to.
    if (descriptor_->GetStorageClass() != StorageClass::String) {
        AVTreeSlot unused;
        StorageClass::DispatchScalar(*descriptor_, unused, *value_, StorageClass::String); // raises
    }
    return *value_->stringValue;
}

// A slot is written with the help of its descriptor, which also covers static children that have
// no node. Without a slot the node writes itself, and an empty reference writes nothing.
void AVTreeRef::WriteValue(std::ostream& out, int32_t indent) const {
    if (value_ != nullptr && descriptor_ != nullptr) {
        AVTreeValue::WriteValue(*descriptor_, out, *value_, indent);
    } else if (node_ != nullptr) {
        node_->WriteText(out, indent);
    }
}

// A static slot has no mark of its own, so its parent carries the change; both ways go on up to
// the ancestors.
void AVTreeRef::MarkChanged() const {
    if (node_ != nullptr) {
        node_->MarkChanged();
    } else if (parent_ != nullptr) {
        parent_->MarkChanged();
    }
}

void AVTreeRef::Rename(const NameAtom& name) const {
    // The name of a static child comes from its key, so there is no node whose name could be
    // changed.
    if (node_ == nullptr) ThrowStaticTreeError("Rename()");
    node_->Rename(name);
}

void AVTreeRef::Rename(const char* name) const {
    if (node_ == nullptr) ThrowStaticTreeError("Rename()");
    node_->Rename(name);
}

namespace {

// The multi-node behind a tree or array reference without creating a static slot's subtree;
// null when the slot holds none.
const AVTreeMultiNode* ExistingMultiNode(const AVTreeRef& ref) {
    // Differs from GetNode in that it creates nothing, so comparing two trees leaves them as they
    // were.
    if (ref.Node() != nullptr) return ref.Node()->AsMultiNode();
    return ref.Value() != nullptr ? ref.Value()->subtree : nullptr;
}

} // namespace

// Children are compared by position, so the same children in another order make the trees unequal.
// Names count for children only: the names of the two starting references are not looked at.
bool AVTreeRef::Equals(const AVTreeRef& other) const {
    // Two trees or arrays whose children are being compared, in container order. The walk keeps its
    // place in a list rather than on the stack, so that depth costs no stack; it visits the pairs in
    // the same order as a recursive comparison, and stops at the first difference.
    struct Pair {
        const AVTreeMultiNode* a;
        const AVTreeMultiNode* b;
        uint32_t next;
        uint32_t count;
    };
    std::vector<Pair> open;
    // False when the two differ; true when they are equal or their children are listed to compare.
    const auto compare = [&open](const AVTreeRef& x, const AVTreeRef& y) {
        if (x.SameAs(y)) return true;
        if (x.descriptor_ == nullptr || y.descriptor_ == nullptr) return false;
        const int32_t storageClass = x.GetStorageClass();
        if (storageClass != y.GetStorageClass()) return false;
        switch (storageClass) {
        case StorageClass::Int64:
            return x.GetInt64() == y.GetInt64();
        case StorageClass::SpecialName:
        case StorageClass::Bool:
        case StorageClass::Int:
        case StorageClass::Float:
        case StorageClass::String:
            if (x.value_ == nullptr || y.value_ == nullptr) {
                throw TreeBadCast("Attempt to convert a tree/array to a scalar data type.");
            }
            return AVTreeValue::Equals(*x.descriptor_, *x.value_, *y.value_);
        case StorageClass::Tree:
        case StorageClass::Array: {
            const AVTreeMultiNode* a = ExistingMultiNode(x);
            const AVTreeMultiNode* b = ExistingMultiNode(y);
            // A static slot whose subtree was never created counts as having no children and so
            // equals an empty tree of the same class.
            const uint32_t count = a != nullptr ? a->ChildCount() : 0;
            if (count != (b != nullptr ? b->ChildCount() : 0)) return false;
            // Only pairs with children are listed, so both pointers of a listed pair are non-null.
            if (count != 0) open.push_back({a, b, 0, count});
            return true;
        }
        default:
            return false;
        }
    };
    if (!compare(*this, other)) return false;
    while (!open.empty()) {
        Pair& pair = open.back();
        if (pair.next == pair.count) {
            open.pop_back();
            continue;
        }
        AVTreeRef childA;
        AVTreeRef childB;
        pair.a->GetChildRef(pair.next, childA);
        pair.b->GetChildRef(pair.next, childB);
        // Moved on before compare runs, since compare may add to the list and leave `pair`
        // dangling. A child pair added there is finished first; then the walk comes back to this
        // one at its next child.
        ++pair.next;
        if (!(childA.GetName() == childB.GetName())) return false;
        if (!compare(childA, childB)) return false; // `pair` may move from here on
    }
    return true;
}

// ---- ConstAVTreeRef ------------------------------------------------------------------------------

ConstAVTreeRef::ConstAVTreeRef(const AVTreeBase* node) noexcept : ref_(const_cast<AVTreeBase*>(node)) {}

// Even through a const reference, GetNode may create the subtree of an empty static slot. The
// result is never null.
const AVTree* ConstAVTreeRef::AsTree() const {
    const AVTreeBase* node = ref_.GetNode();
    if (node == nullptr) throw TreeBadCast("ConstAVTreeRef::AsTree()");
    const AVTree* tree = node->AsTree();
    if (tree == nullptr) throw TreeBadCast("bad cast");
    return tree;
}

const AVTreeArray* ConstAVTreeRef::AsArray() const {
    const AVTreeBase* node = ref_.GetNode();
    if (node == nullptr) throw TreeBadCast("ConstAVTreeRef::AsArray()");
    const AVTreeArray* array = node->AsArray();
    if (array == nullptr) throw TreeBadCast("bad cast");
    return array;
}

const AVTreeMultiNode* ConstAVTreeRef::AsMultiNode() const {
    const AVTreeBase* node = ref_.GetNode();
    if (node == nullptr) throw TreeBadCast("ConstAVTreeRef::AsMultiNode()");
    const AVTreeMultiNode* multi = node->AsMultiNode();
    if (multi == nullptr) throw TreeBadCast("bad cast");
    return multi;
}

// ---- Child iterators -----------------------------------------------------------------------------

namespace {

// These two overloads let the iterator template read its reference the same way whether it holds
// the const or the plain kind.
const AVTreeRef& Plain(const AVTreeRef& ref) {
    return ref;
}
const AVTreeRef& Plain(const ConstAVTreeRef& ref) {
    return ref.Unconst();
}

} // namespace

template <bool IsConst>
BasicChildIterator<IsConst>::BasicChildIterator(Parent* parent, uint32_t index)
    : index_(index), known_(true) {
    // An index at or past the end leaves the reference empty, so such an iterator has a position
    // but no parent and no child.
    if (parent != nullptr && index < parent->ChildCount()) {
        AVTreeRef ref;
        parent->GetChildRef(index, ref);
        ref_ = ref;
    }
}

// An iterator made from a reference alone does not know its position yet. It is looked up on first
// need through the parent and then kept, which avoids the search for iterators that are never
// advanced. Without a parent the position is 0.
template <bool IsConst> uint32_t BasicChildIterator<IsConst>::Index() const {
    if (!known_) {
        const AVTreeRef& ref = Plain(ref_);
        index_ = ref.Parent() != nullptr && ref.Descriptor() != nullptr ? ref.Parent()->IndexOf(ref) : 0;
        known_ = true;
    }
    return index_;
}

// Checking the reference is not enough, because an iterator moved past the last child still refers
// to that child. Its index tells the difference. A reference without a parent, such as a root, is
// valid as long as it has a descriptor.
template <bool IsConst> bool BasicChildIterator<IsConst>::IsValid() const {
    const AVTreeRef& ref = Plain(ref_);
    if (ref.Descriptor() == nullptr) return false;
    return ref.Parent() == nullptr || Index() < ref.Parent()->ChildCount();
}

// With three children, advancing from 2 sets the index to 3 and leaves the reference on the last
// child; IsValid then reports false because 3 is not below the count. Keeping the reference keeps
// the parent, which IsValid needs for that test.
template <bool IsConst> BasicChildIterator<IsConst>& BasicChildIterator<IsConst>::operator++() {
    const uint32_t next = Index() + 1;
    index_ = next;
    AVTreeMultiNode* parent = Plain(ref_).Parent();
    if (parent != nullptr && next < parent->ChildCount()) {
        AVTreeRef ref;
        parent->GetChildRef(next, ref);
        ref_ = ref;
    }
    return *this;
}

// Gives null for an invalid iterator and for a child of another kind, where the references throw
// instead. An empty static subtree slot is filled on the way, as GetNode does.
template <bool IsConst>
std::conditional_t<IsConst, const AVTree*, AVTree*> BasicChildIterator<IsConst>::AsTree() const {
    if (!IsValid()) return nullptr;
    AVTreeBase* node = Plain(ref_).GetNode();
    return node != nullptr ? node->AsTree() : nullptr;
}

template <bool IsConst>
std::conditional_t<IsConst, const AVTreeArray*, AVTreeArray*> BasicChildIterator<IsConst>::AsArray() const {
    if (!IsValid()) return nullptr;
    AVTreeBase* node = Plain(ref_).GetNode();
    return node != nullptr ? node->AsArray() : nullptr;
}

template <bool IsConst>
std::conditional_t<IsConst, const AVTreeMultiNode*, AVTreeMultiNode*>
BasicChildIterator<IsConst>::AsMultiNode() const {
    if (!IsValid()) return nullptr;
    AVTreeBase* node = Plain(ref_).GetNode();
    return node != nullptr ? node->AsMultiNode() : nullptr;
}

// The iterator's member functions are defined in this file, so both forms have to be instantiated
// here for other files to link against them.
template class BasicChildIterator<false>;
template class BasicChildIterator<true>;
