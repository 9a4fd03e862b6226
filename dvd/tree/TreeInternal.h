// Internals shared by the tree's source files: child containers, typed slot access, node access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "dvd/tree/AVTree.h"

class EditorBase;

// True for the classes whose nodes hold children: trees and arrays.
inline bool IsContainerClass(int32_t storageClass) {
    return storageClass == StorageClass::Tree || storageClass == StorageClass::Array;
}

// Deletes an editor: the deleter of element-class and schema prototypes.
void DeleteEditor(EditorBase* editor) noexcept;

// Raises std::runtime_error "Illegal operator (<operation>) on static tree.".
[[noreturn]] void ThrowStaticTreeError(const char* operation);

// The checks of AVTreeBase::ReorderChildren (the errors it raises for the node and the order), without
// changing anything; true when the order moves a child.
bool CheckReorder(const AVTreeMultiNode& node, const std::vector<uint32_t>& order);

// The text a child is ordered and looked up by: its name, or a special-name search key's text.
// Comparison folds ASCII letters to lower case and compares unsigned bytes.
int CompareNodeText(const AVTreeBase& a, const AVTreeBase& b);
int CompareNodeText(const AVTreeBase& node, const char* text);

// A hash of the text with ASCII letters folded, as CompareNoCase compares it: texts equal without
// regard to letter case hash alike. HashNodeText hashes the text CompareNodeText compares.
std::size_t HashNoCase(std::string_view text) noexcept;
std::size_t HashNodeText(const AVTreeBase& node) noexcept;

struct NodeTextHash {
    std::size_t operator()(const AVTreeBase* node) const noexcept { return HashNodeText(*node); }
};
struct NodeTextEqual {
    bool operator()(const AVTreeBase* a, const AVTreeBase* b) const { return CompareNodeText(*a, *b) == 0; }
};
// An array's children by their text, not counted: a hash table, so that an entry goes in, out or is
// found in constant time whatever its name and however many the array holds (an array gains its
// children in any name order). Search keys are looked up as the children they stand for.
using ChildNameIndex = std::unordered_multiset<AVTreeBase*, NodeTextHash, NodeTextEqual>;

class AVTreeMultiNode::ContainerBase {
public:
    // Virtual operations, in slot order.
    virtual ~ContainerBase(); // 0
    // A container of the same kind with deep copies of the children, parented to newOwner.
    virtual ContainerBase* Clone(AVTreeMultiNode* newOwner) const = 0; // 1
    // Every child that exists as a node gets owner as its parent.
    virtual void Attach(AVTreeMultiNode* owner) noexcept = 0; // 2
    // Every child node whose parent is owner forgets it (before the container is dropped).
    virtual void Detach(AVTreeMultiNode* owner) noexcept = 0; // 3
    virtual uint32_t Size() const noexcept = 0;               // 4

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    bool IsStatic() const noexcept { return isStatic_; }

protected:
    explicit ContainerBase(bool isStatic) noexcept : isStatic_(isStatic) {}

private:
    bool isStatic_;
};

class AVTreeMultiNode::DynamicContainer final : public ContainerBase {
public:
    DynamicContainer() noexcept : ContainerBase(false) {}
    ~DynamicContainer() override;
    ContainerBase* Clone(AVTreeMultiNode* newOwner) const override;
    void Attach(AVTreeMultiNode* owner) noexcept override;
    void Detach(AVTreeMultiNode* owner) noexcept override;
    uint32_t Size() const noexcept override { return static_cast<uint32_t>(children.size()); }

    AVTreeBase* NodeAt(uint32_t index) const noexcept { return children[index].Get(); }

    // Makes room for one more entry: 16 at first, then half as many again as held; more than
    // 0x3FFFFFFF entries raise std::length_error "vector<T> too long".
    void ReserveOneMore();
    // A counted entry before the position, also entered into the name index when it exists.
    void InsertAt(uint32_t position, AVTreeBase* node);
    // Takes the entry out of the vector and the name index and returns its count to the caller.
    NodePtr TakeAt(uint32_t position);
    // True when the node has an entry in this container.
    bool Holds(const AVTreeBase* node) const noexcept;

    // Trees: first position whose text is not below the key's, and the end of the equal run.
    uint32_t LowerBound(const AVTreeBase& key) const;
    uint32_t UpperBound(const AVTreeBase& key) const;

    // Arrays: the one child of that text through the name index (built on first use); null when
    // none; several raise std::logic_error "Item <name> is not unique.".
    AVTreeBase* FindUnique(const AVTreeBase& key);
    // Arrays: how many children carry the key's text, through the name index (built on first use).
    std::size_t CountNamed(const AVTreeBase& key);
    void IndexInsert(AVTreeBase* node);
    // Removes this very pointer from the run of its name; std::runtime_error (the name) when it is
    // not there.
    void IndexRemove(AVTreeBase* node);
    // Gives the node the new name and moves its index entry to the run of that name, without
    // allocating (the entry is moved, not made again); std::runtime_error as IndexRemove.
    void IndexRename(AVTreeBase* node, const NameAtom& name);
    bool HasNameIndex() const noexcept { return nameIndex != nullptr; }

    std::vector<NodePtr> children;
    ChildNameIndex* nameIndex = nullptr; // the children by name, made on first use; owned
};

class AVTreeMultiNode::StaticContainer final : public ContainerBase {
public:
    // Every slot at its key's default. Slot allocation failure raises KV_X 'KVer' 1.
    StaticContainer(const AVTreeKey* const* first, const AVTreeKey* const* last);
    ~StaticContainer() override;
    ContainerBase* Clone(AVTreeMultiNode* newOwner) const override;
    void Attach(AVTreeMultiNode* owner) noexcept override;
    void Detach(AVTreeMultiNode* owner) noexcept override;
    uint32_t Size() const noexcept override { return static_cast<uint32_t>(last - first); }

    const AVTreeKey& KeyAt(uint32_t index) const noexcept { return *first[index]; }
    AVTreeSlot& SlotAt(uint32_t index) const noexcept { return slots[index]; }
    bool SameRange(const AVTreeKey* const* f, const AVTreeKey* const* l) const noexcept {
        return f == first && l == last;
    }

    struct Range {
        const AVTreeKey* const* firstKey;
        const AVTreeKey* const* lastKey;
        AVTreeSlot* firstSlot;
        AVTreeSlot* lastSlot;
    };
    // The keys whose names equal the text without regard to letter case (binary search).
    Range EqualRange(const AVTreeBase& key) const;
    // Returns a slot to its key's default; a subtree held elsewhere forgets owner as its parent.
    void ResetSlot(uint32_t index, AVTreeMultiNode* owner);

    const AVTreeKey* const* first;
    const AVTreeKey* const* last;
    AVTreeSlot* slots = nullptr; // from the node pool; null for an empty range
    AVTreeSlot* slotsEnd = nullptr;
};

// A deep copy of a container for owner: Clone of either container kind, and the contents a
// multi-node's AssignContents takes. Built level by level with a worklist, so that a tree of any
// depth is copied without deep recursion; on an error everything made so far is freed.
AVTreeMultiNode::ContainerBase* DeepCopyContainer(const AVTreeMultiNode::ContainerBase& source,
                                                  AVTreeMultiNode* owner);

// Access to node internals for the tree's own source files.
struct TreeAccess {
    static void SetParent(AVTreeBase& node, AVTreeMultiNode* parent) noexcept { node.parent_ = parent; }
    static void SetName(AVTreeValueHeader& header, const NameAtom& name) noexcept { header.name_ = name; }
    static void SetStorageClass(AVTreeValueHeader& header, int32_t code) noexcept {
        header.storageClass_ = code;
    }
    static uint16_t& Flags(AVTreeValueHeader& header) noexcept { return header.flags_; }
    static void Retain(AVTreeBase* node) noexcept { ++node->refCount_; }
    // Drops one count; the node is deleted with its last one.
    static void Release(AVTreeBase* node) noexcept {
        if (--node->refCount_ == 0) delete node;
    }
    static AVTreeMultiNode::ContainerBase*& Container(AVTreeMultiNode& node) noexcept {
        return node.container_;
    }
    // Records where a dynamic container holds the node; a guess that look-ups check before use.
    static void SetIndexHint(const AVTreeBase& node, uint32_t position) noexcept {
        node.indexHint_.store(position, std::memory_order_relaxed);
    }
};

// The members of a new AVTree as a file reader meets them, in whatever order the file lists them.
// Add tells a duplicate at once (a name equal to an earlier member's without regard to letter case),
// so a reader reports it where the checked add would; Finish sorts once and hands the members to the
// tree. n members cost O(n) in ascending or descending name order and O(n log n) in any other
// order, where adding each with the checked add would shift the sorted vector every time.
class TreeMemberCollector {
public:
    // Takes a counted hold on the member; false, keeping nothing, when its name is already present.
    bool Add(AVTreeBase* member);
    // Gives the members, in name order, to the tree (a dynamic AVTree without children, else
    // std::logic_error), parented to it, and marks the tree changed. The collector is empty after.
    void Finish(AVTreeMultiNode& tree);
    bool Empty() const noexcept { return members_.empty(); }

private:
    struct NoCaseHash {
        std::size_t operator()(std::string_view text) const noexcept;
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };

    // How the names have come so far: each above the one before, each below it, or neither.
    enum class Order { Ascending, Descending, Mixed };

    std::vector<NodePtr> members_; // reading order
    // The members' names (views of their interned texts); filled from the first member out of order.
    std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual> names_;
    Order order_ = Order::Ascending;
};

// A node leaving a slot or an entry of owner: when it still names owner as its parent, it forgets
// it (it may live on elsewhere).
void ForgetParent(AVTreeBase* node, const AVTreeMultiNode* owner) noexcept;

// ---- Typed slot access. T is one of bool, int32_t, uint32_t, int64_t, uint64_t, double,
// std::string, std::u16string (stored as UTF-8).

template <class T>
inline constexpr int32_t kClassOf = std::is_same_v<T, bool> ? StorageClass::Bool
                                    : (std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>)
                                        ? StorageClass::Int
                                    : (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>)
                                        ? StorageClass::Int64
                                    : std::is_same_v<T, double> ? StorageClass::Float
                                                                : StorageClass::String;

// The slot's value (of the header's class) as T: read directly when the class is T's, converted
// with StorageClass::DispatchScalar otherwise (which raises TreeBadCast where the table has no
// conversion).
template <class T> T SlotAs(const AVTreeValueHeader& header, const AVTreeSlot& slot);
// Stores a value into a slot that already is of T's class.
template <class T> void StoreSlot(AVTreeSlot& slot, const T& value);
// Reads through a reference's value slot; a reference without one raises TreeBadCast "Attempt to
// convert a tree/array to a scalar data type.".
template <class T> T RefAs(const AVTreeRef& ref);
