// The typed tree of the DVD engine: values, nodes, node handles, child references and iterators.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "dvd/platform/base/text/NameAtom.h"

class AVTreeBase;
class AVTreeLeaf;
class AVTreeMultiNode;
class AVTree;
class AVTreeArray;
class AVTreeKey;
class AVTreeValueHeader;
union AVTreeSlot;

// ---- Storage classes ------------------------------------------------------------------------

// The 32-bit storage class code of every node, slot and key definition. The codes are part of the
// text and binary file formats.
struct StorageClass {
    enum Code : int32_t {
        None = 0,        // never set; only transient
        SpecialName = 1, // pointer to a NUL-terminated text the holder does not own (search keys)
        Bool = 2,        // one byte, 0 or 1
        Int = 3,         // 32 bits, read as unsigned in text and conversions
        Int64 = 4,       // 64 bits
        Float = 5,       // IEEE double
        String = 6,      // owned string object, never null once initialised
        Tree = 7,        // counted pointer to an AVTree (null until created)
        Array = 8,       // counted pointer to an AVTreeArray (null until created)
    };

    // "bool_storage_class" and the like: the text of conversion errors; "" for 0 and unknown codes.
    static const char* Name(int32_t code) noexcept;

    // Converts the scalar in `sourceSlot` (of the source header's class) to `target` and stores it
    // in `result` in the target's layout. Conversions outside the table (strings, subtrees, class 0)
    // raise TreeBadCast with the source class's name, or "Cannot convert data type."; on failure
    // `result` is left untouched. Floats outside the signed 64-bit range (and NaN) convert to
    // integers as 0x8000000000000000 (low 32 bits for int), as the processor's conversion does.
    static void DispatchScalar(const AVTreeValueHeader& source, AVTreeSlot& result,
                               const AVTreeSlot& sourceSlot, int32_t target);
};

// Flag bits of nodes and key definitions (16 bits).
inline constexpr uint16_t kFormatBinary = 0x0002; // int/int64 written in binary digits
inline constexpr uint16_t kFormatHex = 0x0004;    // int/int64 in hex; strings as hex bytes
inline constexpr uint16_t kFormatBits = 0x0006;   // the two bits every format copy transfers
inline constexpr uint16_t kChangedMark = 0x8000;  // nodes only
inline constexpr uint16_t kKeyFlagMask = 0xFFF9;  // a key stores its declared flags AND this

// Flags of AVTreeMultiNode::SetStatic.
inline constexpr uint32_t kStaticCreateDefaults = 1; // static -> dynamic: also children at default
inline constexpr uint32_t kStaticSkipUnmatched = 2;  // dynamic -> static: skip, don't fail
inline constexpr uint32_t kStaticDropValues = 4;     // start empty / at all defaults
inline constexpr uint32_t kStaticRecursive = 8;      // apply to every tree/array subtree

// ---- Errors ----------------------------------------------------------------------------------

// The tree's bad cast: a std::bad_cast carrying one of the tree's fixed texts. Misuse of the tree
// also raises std::runtime_error, std::logic_error, std::out_of_range and std::length_error with
// fixed texts, and the static-tree error: a std::runtime_error "Illegal operator (<operation>) on
// static tree.".
class TreeBadCast : public std::bad_cast {
public:
    // `text` must be a literal (or otherwise outlive the exception).
    explicit TreeBadCast(const char* text) noexcept : text_(text) {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_;
};

// ---- Values ----------------------------------------------------------------------------------

// One 8-byte value of a storage class: in a leaf, in a static container's slot array, or as the
// default of a key definition. Which member is live is given by the header the slot belongs to.
union alignas(8) AVTreeSlot {
    uint64_t raw = 0;
    uint8_t boolValue;        // Bool: 0 or 1
    uint32_t intValue;        // Int
    int64_t int64Value;       // Int64
    double floatValue;        // Float
    const char* specialName;  // SpecialName: not owned
    std::string* stringValue; // String: owned
    AVTreeMultiNode* subtree; // Tree, Array: holds one count on the node
};
static_assert(sizeof(AVTreeSlot) == 8);

// Name, storage class and flags: the part of a value that says what it is. Nodes and key
// definitions carry one; a child reference's descriptor points at one.
class AVTreeValueHeader {
public:
    const NameAtom& GetName() const noexcept { return name_; }
    const std::string& GetNameText() const noexcept { return name_.Text(); }
    int32_t GetStorageClass() const noexcept { return storageClass_; }
    uint16_t GetFlags() const noexcept { return flags_; }
    uint16_t GetFormatFlags() const noexcept { return static_cast<uint16_t>(flags_ & kFormatBits); }
    bool IsTreeOrArray() const noexcept {
        return storageClass_ == StorageClass::Tree || storageClass_ == StorageClass::Array;
    }

protected:
    AVTreeValueHeader() = default;
    AVTreeValueHeader(NameAtom name, int32_t storageClass, uint16_t flags) noexcept
        : name_(std::move(name)), storageClass_(storageClass), flags_(flags) {}
    AVTreeValueHeader(const AVTreeValueHeader&) = default;
    AVTreeValueHeader& operator=(const AVTreeValueHeader&) = default;
    ~AVTreeValueHeader() = default;

    NameAtom name_;
    int32_t storageClass_ = StorageClass::None;
    uint16_t flags_ = 0;

    friend class AVTreeValue;
    friend class AVTreeRef;
    friend struct TreeAccess;
};

// A header with its value slot (key definitions), and the operations every value of the tree
// goes through. The operations take header and slot separately because a static container keeps
// only slots and takes the header from the slot's key; those that can create a subtree also take
// the owner, the multi-node that becomes the new subtree's parent.
class AVTreeValue : public AVTreeValueHeader {
public:
    // Writes the default of the header's class: zero bits, null pointers, a new empty string
    // (allocation failure raises KV_X 'KVer' 1).
    static void InitStorage(const AVTreeValueHeader& header, AVTreeSlot& slot);
    // Deletes an owned string, releases a held subtree (deleted with its last count); nulls them.
    static void FreeStorage(const AVTreeValueHeader& header, AVTreeSlot& slot) noexcept;
    // When `storageClass` differs from the header's: free, store the class, initialise.
    static void SetStorageClass(AVTreeValueHeader& header, AVTreeSlot& slot, int32_t storageClass);
    // Copies `source` into `destination`, both of the header's class. Strings copy into the
    // destination's existing string; subtrees are deep-copied into the destination's subtree
    // (created as a child of `owner`, named like the header, when missing); a null source
    // subtree releases the destination's.
    static void Assign(const AVTreeValueHeader& header, AVTreeSlot& destination, AVTreeMultiNode* owner,
                       const AVTreeSlot& source);
    // Sets the class to tree (array) and assigns a deep copy of `subtree`.
    static void AssignTree(AVTreeValueHeader& header, AVTreeSlot& slot, AVTreeMultiNode* owner,
                           const AVTree& subtree);
    static void AssignArray(AVTreeValueHeader& header, AVTreeSlot& slot, AVTreeMultiNode* owner,
                            const AVTreeArray& subtree);
    // Equality by the header's class: special names by pointer, numbers by value (0.0 == -0.0, NaN
    // equals nothing), strings by contents, subtrees deep (both null equal, one null unequal).
    // Class 0 and unknown classes are never equal.
    static bool Equals(const AVTreeValueHeader& header, const AVTreeSlot& a, const AVTreeSlot& b);
    // The text form of the value by class and format bits; subtrees write their WriteText, a null
    // subtree nothing. Floats leave the stream's precision at 20 with the decimal point shown; hex
    // strings leave '0' as the fill character.
    static void WriteValue(const AVTreeValueHeader& header, std::ostream& out, const AVTreeSlot& slot,
                           int32_t indent);

    const AVTreeSlot& GetValue() const noexcept { return value_; }

protected:
    AVTreeValue(NameAtom name, int32_t storageClass, uint16_t flags);
    AVTreeValue(const AVTreeValue&) = delete;
    AVTreeValue& operator=(const AVTreeValue&) = delete;
    // Frees the value; the name is released with the header.
    ~AVTreeValue();

    AVTreeSlot value_;
};

// ---- Counted node handle ---------------------------------------------------------------------

// A counted pointer to a node. Taking or copying a node adds one count; assignment takes the new
// node before it releases the old one; the last release deletes the node.
class NodePtr {
public:
    NodePtr() noexcept = default;
    NodePtr(AVTreeBase* node) noexcept; // NOLINT: implicit, nodes are handed over bare
    NodePtr(const NodePtr& other) noexcept;
    NodePtr(NodePtr&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    NodePtr& operator=(const NodePtr& other) noexcept;
    NodePtr& operator=(NodePtr&& other) noexcept;
    NodePtr& operator=(AVTreeBase* node) noexcept;
    ~NodePtr();

    AVTreeBase* Get() const noexcept { return node_; }
    AVTreeBase* operator->() const noexcept { return node_; }
    AVTreeBase& operator*() const noexcept { return *node_; }
    explicit operator bool() const noexcept { return node_ != nullptr; }

    // Releases the node (deleting it with its last count) and holds nothing.
    void Reset() noexcept;
    // Gives up this handle's count without deleting the node and hands the bare node to the
    // caller (a parser returns a fresh root with a count of 0 this way).
    AVTreeBase* Detach() noexcept;

    // The node as that class; null or another class raises TreeBadCast "Can't cast to AVTreeLeaf"
    // (AVTree, AVTreeArray).
    AVTreeLeaf* AsLeaf() const;
    AVTree* AsTree() const;
    AVTreeArray* AsArray() const;

private:
    AVTreeBase* node_ = nullptr;
};

// ---- Child references --------------------------------------------------------------------------

// The handle by which code reaches one child of a multi-node, whether it is a node or a value slot
// of a static container. Fields: the node (null for a static slot), the value slot (null for
// multi-nodes), the descriptor (node header or the slot's key; null in an empty reference) and
// the parent. A reference is a plain value; it holds no count. Operations on the referenced child
// are const on the handle.
class AVTreeRef {
public:
    AVTreeRef() noexcept = default;
    AVTreeRef(AVTreeBase* node, AVTreeSlot* value, const AVTreeValueHeader* descriptor,
              AVTreeMultiNode* parent) noexcept
        : node_(node), value_(value), descriptor_(descriptor), parent_(parent) {}
    // The reference of a node: its slot when a leaf, its header, its parent. Null gives an empty
    // reference.
    explicit AVTreeRef(AVTreeBase* node) noexcept;

    AVTreeBase* Node() const noexcept { return node_; }
    AVTreeSlot* Value() const noexcept { return value_; }
    const AVTreeValueHeader* Descriptor() const noexcept { return descriptor_; }
    AVTreeMultiNode* Parent() const noexcept { return parent_; }
    bool IsEmpty() const noexcept { return descriptor_ == nullptr; }
    // Same four fields.
    bool SameAs(const AVTreeRef& other) const noexcept {
        return node_ == other.node_ && value_ == other.value_ && descriptor_ == other.descriptor_ &&
               parent_ == other.parent_;
    }

    // Of the descriptor; the empty name and class 0 for an empty reference.
    const NameAtom& GetName() const noexcept;
    int32_t GetStorageClass() const noexcept;
    uint16_t GetFlags() const noexcept;

    // The node; for a static tree or array slot whose subtree does not exist yet, the subtree is
    // created empty, named after the key, stored counted in the slot with the static tree as its
    // parent, and returned. Null for scalar slots and empty references.
    AVTreeBase* GetNode() const;
    // GetNode as that class. No node raises TreeBadCast "AVTreeRef::AsTree()" (AsArray,
    // AsMultiNode); a node of another class raises TreeBadCast "bad cast".
    AVTree* AsTree() const;
    AVTreeArray* AsArray() const;
    AVTreeMultiNode* AsMultiNode() const;

    // Trees and arrays: this reference's subtree takes the other's contents (deep). Scalars:
    // SetType to the other's class, then the value is copied, and the child is marked changed.
    // Other combinations raise TreeBadCast "AVTreeRef::Assign()".
    void Assign(const AVTreeRef& other) const;
    // Changes a leaf's class (value re-initialised); nothing when already of that class. A static
    // slot or a multi-node raises TreeBadCast "Attempt to convert the type of a static node.".
    void SetType(int32_t storageClass) const;
    // Node: flags = (flags & 0xFFF9) | formatFlags. Static slot: formatFlags must equal the key's
    // format bits, else the static-tree error for "SetFormatFlags()".
    void SetFormatFlags(uint16_t formatFlags) const;

    // The value converted to the asked class (StorageClass::DispatchScalar). A reference without a
    // value slot raises TreeBadCast "Attempt to convert a tree/array to a scalar data type.".
    bool GetBool() const;
    uint32_t GetInt() const;
    int64_t GetInt64() const;
    double GetFloat() const;
    // Strings are never converted: another class raises TreeBadCast with its class name.
    const std::string& GetString() const;

    // A scalar slot writes its value text; otherwise the node's WriteText.
    void WriteValue(std::ostream& out, int32_t indent) const;
    // One child line of the text format ("/*i*/" index comment, name, " = ", value); elementIndex
    // is -1 for tree members and roots. Defined with the text format.
    void WriteNamed(std::ostream& out, int32_t indent, int32_t elementIndex) const;

    // Marks the node, or when there is none (static slot) the parent, and their ancestors.
    void MarkChanged() const;
    // The node's Rename; a static slot raises the static-tree error for "Rename()".
    void Rename(const NameAtom& name) const;
    void Rename(const char* name) const;

    // Deep equality: equal when the same four fields; else same class and equal values, trees and
    // arrays by child count and, pairwise in container order, case-exact child names and equal
    // children. The referenced node's own name does not take part.
    bool Equals(const AVTreeRef& other) const;
    static bool Equals(const AVTreeRef& a, const AVTreeRef& b) { return a.Equals(b); }

private:
    AVTreeBase* node_ = nullptr;
    AVTreeSlot* value_ = nullptr;
    const AVTreeValueHeader* descriptor_ = nullptr;
    AVTreeMultiNode* parent_ = nullptr;
};

// The read-only twin of AVTreeRef. Reading a static tree or array slot through GetNode still
// creates its empty subtree, as the writable form does.
class ConstAVTreeRef {
public:
    ConstAVTreeRef() noexcept = default;
    ConstAVTreeRef(const AVTreeRef& ref) noexcept : ref_(ref) {} // NOLINT: widening is implicit
    explicit ConstAVTreeRef(const AVTreeBase* node) noexcept;

    const AVTreeBase* Node() const noexcept { return ref_.Node(); }
    const AVTreeSlot* Value() const noexcept { return ref_.Value(); }
    const AVTreeValueHeader* Descriptor() const noexcept { return ref_.Descriptor(); }
    const AVTreeMultiNode* Parent() const noexcept { return ref_.Parent(); }
    bool IsEmpty() const noexcept { return ref_.IsEmpty(); }
    bool SameAs(const ConstAVTreeRef& other) const noexcept { return ref_.SameAs(other.ref_); }

    const NameAtom& GetName() const noexcept { return ref_.GetName(); }
    int32_t GetStorageClass() const noexcept { return ref_.GetStorageClass(); }
    uint16_t GetFlags() const noexcept { return ref_.GetFlags(); }

    const AVTreeBase* GetNode() const { return ref_.GetNode(); }
    // As AVTreeRef, with the texts "ConstAVTreeRef::AsTree()" (AsArray, AsMultiNode).
    const AVTree* AsTree() const;
    const AVTreeArray* AsArray() const;
    const AVTreeMultiNode* AsMultiNode() const;

    bool GetBool() const { return ref_.GetBool(); }
    uint32_t GetInt() const { return ref_.GetInt(); }
    int64_t GetInt64() const { return ref_.GetInt64(); }
    double GetFloat() const { return ref_.GetFloat(); }
    const std::string& GetString() const { return ref_.GetString(); }

    void WriteValue(std::ostream& out, int32_t indent) const { ref_.WriteValue(out, indent); }
    void WriteNamed(std::ostream& out, int32_t indent, int32_t elementIndex) const {
        ref_.WriteNamed(out, indent, elementIndex);
    }
    bool Equals(const ConstAVTreeRef& other) const { return ref_.Equals(other.ref_); }

    // The writable reference, for code that owns the tree.
    const AVTreeRef& Unconst() const noexcept { return ref_; }

private:
    AVTreeRef ref_;
};

// ---- Child iterators -------------------------------------------------------------------------

// An index, whether the index is known, and the reference of the current child. Iterators from
// ChildBegin/ChildEnd/GetChildRefAt know their index; those made from a lookup result compute it
// with IndexOf on first use. Iterators compare by index only: an invalid iterator (failed lookup)
// has index 0, so test lookups with IsValid, not against ChildEnd.
template <bool IsConst> class BasicChildIterator {
public:
    using Ref = std::conditional_t<IsConst, ConstAVTreeRef, AVTreeRef>;
    using Parent = std::conditional_t<IsConst, const AVTreeMultiNode, AVTreeMultiNode>;

    BasicChildIterator() noexcept = default;
    // The iterator at `index` of `parent`; the reference is loaded when index < ChildCount.
    BasicChildIterator(Parent* parent, uint32_t index);
    // The iterator of a lookup result; its index is computed on first use.
    explicit BasicChildIterator(const Ref& ref) noexcept : ref_(ref) {}
    // Mutable to read-only.
    template <bool C = IsConst, typename = std::enable_if_t<C>>
    BasicChildIterator(const BasicChildIterator<false>& other) // NOLINT: widening is implicit
        : index_(other.index_), known_(other.known_), ref_(other.ref_) {}

    const Ref& operator*() const noexcept { return ref_; }
    const Ref* operator->() const noexcept { return &ref_; }
    const Ref& GetRef() const noexcept { return ref_; }

    // The index (computed with the parent's IndexOf when not known; 0 without parent or
    // descriptor).
    uint32_t Index() const;
    // The reference has a descriptor and, when it has a parent, the index is below the parent's
    // child count.
    bool IsValid() const;

    // Adds one to the index and reloads the reference while the index is in range.
    BasicChildIterator& operator++();

    // The current child's node as that class (creating a static slot's subtree as GetNode does);
    // null when not valid or of another kind.
    std::conditional_t<IsConst, const AVTree*, AVTree*> AsTree() const;
    std::conditional_t<IsConst, const AVTreeArray*, AVTreeArray*> AsArray() const;
    std::conditional_t<IsConst, const AVTreeMultiNode*, AVTreeMultiNode*> AsMultiNode() const;

    friend bool operator==(const BasicChildIterator& a, const BasicChildIterator& b) {
        return a.Index() == b.Index();
    }
    friend bool operator<(const BasicChildIterator& a, const BasicChildIterator& b) {
        return a.Index() < b.Index();
    }
    friend int64_t operator-(const BasicChildIterator& a, const BasicChildIterator& b) {
        return static_cast<int64_t>(a.Index()) - static_cast<int64_t>(b.Index());
    }

private:
    template <bool> friend class BasicChildIterator;

    mutable uint32_t index_ = 0;
    mutable bool known_ = false;
    Ref ref_;
};

using AVTreeChildIterator = BasicChildIterator<false>;
using AVTreeConstChildIterator = BasicChildIterator<true>;

// The base of the caches hung on multi-nodes by the change-notification layer.
class AVTreeCacheBase {
public:
    virtual ~AVTreeCacheBase();
    // A copy for a copied node, or null when the cache is not copied.
    virtual AVTreeCacheBase* Clone() const = 0;
};

class AVUndoAccessor;

// ---- Nodes -----------------------------------------------------------------------------------

// The abstract node. Nodes are counted by NodePtr holders and allocated from the node pool. The
// parent pointer is not counted; it is cleared when the node's last entry leaves its parent, and
// when the parent is destroyed while the node lives on elsewhere. Trees are not synchronised: one
// thread uses a tree at a time.
class AVTreeBase : public AVTreeValueHeader {
public:
    using ChildIterator = AVTreeChildIterator;
    using ConstChildIterator = AVTreeConstChildIterator;

    // Virtual operations, in slot order.
    virtual ~AVTreeBase(); // 0
    // A deep copy with a count of 0, no parent, no cache, marked changed.
    virtual AVTreeBase* Clone() const = 0; // 1
    // Copies the format bits and marks this node changed; subclasses copy their contents.
    virtual void AssignContents(const AVTreeBase& other); // 2
    // Clears the changed mark (multi-nodes: of every marked descendant).
    virtual void ClearChanged(); // 3
    // The child at the index (forwards to slot 7). Leaves raise TreeBadCast "node is not array or
    // tree"; an index at or beyond ChildCount raises std::out_of_range "index out of range".
    virtual AVTreeRef At(int32_t index); // 4
    // The child a path reaches (path walk); none raises std::runtime_error "Named item (<path>)
    // not found in container". Leaves raise TreeBadCast "node is not array or tree".
    virtual AVTreeRef GetChild(const char* path);                        // 5
    virtual AVTreeRef GetChild(const std::string& path);                 // 6
    virtual AVTreeRef At(uint32_t index);                                // 7
    virtual ConstAVTreeRef GetConstChild(const char* path) const;        // 8
    virtual ConstAVTreeRef GetConstChild(const std::string& path) const; // 9
    // The text form at an indentation level (tabs before nested lines).
    virtual std::ostream& WriteText(std::ostream& out, int32_t indent) const = 0; // 10

    // Every node and container comes from the node pool.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    AVTreeMultiNode* GetParent() const noexcept { return parent_; }
    int32_t GetRefCount() const noexcept { return refCount_; }

    // The node as that class, or null.
    bool IsLeaf() const noexcept { return !IsTreeOrArray(); }
    AVTreeLeaf* AsLeaf() noexcept;
    const AVTreeLeaf* AsLeaf() const noexcept;
    AVTreeMultiNode* AsMultiNode() noexcept;
    const AVTreeMultiNode* AsMultiNode() const noexcept;
    AVTree* AsTree() noexcept;
    const AVTree* AsTree() const noexcept;
    AVTreeArray* AsArray() noexcept;
    const AVTreeArray* AsArray() const noexcept;

    // Changed marks (bit 15). MarkChanged sets it here and on each ancestor up to the first one
    // already marked.
    bool IsChanged() const noexcept { return (flags_ & kChangedMark) != 0; }
    void MarkChanged() noexcept;

    // When other is not this node: AssignContents, then this node takes other's name (through the
    // parent's RenameChild when it has a parent).
    void Assign(const AVTreeBase& other);
    // Renames through the parent's RenameChild (which keeps the parent's order and index), or
    // replaces the name without a parent; then marks this node changed.
    void Rename(const NameAtom& name);
    void Rename(const char* name);

    // ---- Children. On a leaf these raise TreeBadCast "node is not array or tree".

    // The iterator at the index, or an invalid iterator (index 0, empty reference) beyond the end.
    ChildIterator GetChildRefAt(uint32_t index);
    ConstChildIterator GetChildRefAt(uint32_t index) const;
    // The child of that name (case-insensitive): a tree by binary search (its children or its key
    // table), an array through its name index (several matches raise std::logic_error "Item
    // <name> is not unique."). No match gives an invalid iterator.
    ChildIterator Find(const char* name);
    ChildIterator Find(const NameAtom& name);
    ConstChildIterator FindConst(const char* name) const;
    ConstChildIterator FindConst(const NameAtom& name) const;
    // Inserts a counted entry before the position (dynamic containers only; a static one raises
    // the static-tree error for "Cannot add new nodes to a static tree."), parents the node to
    // this one, marks this node changed. A node with a count of 0 is deleted if this fails.
    ChildIterator InsertChild(const ChildIterator& position, AVTreeBase* node);
    // Moves the child at `from` so that it stands before the child that was at `to` (to may be
    // ChildCount); returns its new index and marks this node changed. from < ChildCount and
    // to <= ChildCount are the caller's to check. Static containers raise the static-tree error
    // for "Static arrays are not currently supported.".
    uint32_t MoveChild(uint32_t from, uint32_t to);
    // Puts an array's children in the order given in one pass: order[i] is the index of the child
    // that comes to i, and must name every index below ChildCount once (else std::invalid_argument,
    // and nothing changes); marks this node changed unless the order is the one there is. A static
    // container raises the static-tree error as MoveChild does, a tree std::invalid_argument (its
    // children stand in name order).
    void ReorderChildren(const std::vector<uint32_t>& order);
    // A new empty child array of that name, added with AddChild.
    AVTreeArray* NewChildArray(const NameAtom& name);
    AVTreeArray* NewChildArray(const char* name);
    // The child tree of that name, inserted empty when absent; null when the child of that name
    // is of another kind.
    AVTree* GetOrCreateChildTree(const NameAtom& name);
    AVTree* GetOrCreateChildTree(const char* name);

    // Logged get-or-create (defined with the logged edits, dvd/tree/undo/LoggedEdits.cpp): the
    // named child as a tree (array); when it is missing or of another kind it is set to an empty
    // tree (array) named like it by AVUndo::LogSetChild, recorded in `log` (null: not recorded).
    static AVTree* GetChildTree(AVTreeMultiNode& tree, const NameAtom& name, const AVUndoAccessor* log);
    static AVTreeArray* GetChildArray(AVTreeMultiNode& tree, const NameAtom& name, const AVUndoAccessor* log);
    // The child at the index as a tree (array); null when it is absent (past the end, or a static
    // slot at its default) or of another kind.
    static AVTree* GetChildTreeAt(AVTreeMultiNode& node, uint32_t index);
    static AVTreeArray* GetChildArrayAt(AVTreeMultiNode& node, uint32_t index);

    // True when the iterator is not valid, or points at a static slot equal to its key's default.
    static bool IsAbsent(const ConstChildIterator& it);

    // The child at the index converted to T: dynamic: the child must be a leaf (TreeBadCast "Can't
    // cast to AVTreeLeaf" otherwise); static: the slot, converted from its key's class. T is one
    // of bool, int32_t, uint32_t, int64_t, uint64_t, double, std::string, std::u16string. An index
    // at or beyond ChildCount raises std::out_of_range "index out of range".
    template <class T> T GetAt(uint32_t index) const;
    // Dynamic: the leaf at the index takes T's class and the value and is marked changed. Static:
    // the key must have T's class exactly (else TreeBadCast "bad cast"); the slot is written and
    // this node and its ancestors are marked changed.
    template <class T> void SetAt(uint32_t index, const T& value);

    // ---- Child paths (defined with the path walk).

    // The path walk; an invalid iterator when the path reaches nothing. Passing through a static
    // tree or array slot creates its empty subtree.
    ChildIterator FindPath(std::string_view path);
    ConstChildIterator FindConstPath(std::string_view path) const;
    // False when the walk reaches nothing or a static slot at its key's default.
    bool HasPath(std::string_view path) const;
    // The parent's path text, "/", and the name (or the index when unnamed); the bare name
    // without a parent.
    std::string GetPathText() const;

protected:
    AVTreeBase(NameAtom name, int32_t storageClass, uint16_t flags) noexcept;
    // Name, class and flags of the other node; no parent, count 0, marked changed.
    AVTreeBase(const AVTreeBase& other) noexcept;
    AVTreeBase& operator=(const AVTreeBase&) = delete;

    // This node as a multi-node, or TreeBadCast "node is not array or tree".
    AVTreeMultiNode& RequireMultiNode();
    const AVTreeMultiNode& RequireMultiNode() const;

    AVTreeMultiNode* parent_ = nullptr; // not counted
    int32_t refCount_ = 0;              // NodePtr holders
    // Where a dynamic container last held this node: only a guess, trusted when the entry there is
    // this node and the node has one holder (so it has no other entry that could come first); moves,
    // removals and sorts need not keep it. Written by const look-ups that may run side by side on a
    // shared tree, hence atomic (relaxed: the value carries no other data). A copy starts at 0.
    mutable std::atomic<uint32_t> indexHint_{0};

    friend class NodePtr;
    friend class AVTreeMultiNode;
    friend class AVTreeValue;
    friend class AVTreeRef;
    friend struct TreeAccess;
};

// A node holding one scalar value (classes 1 to 6).
class AVTreeLeaf : public AVTreeBase {
public:
    // Selects the search-key constructors.
    struct SearchKey {};
    // Search keys for lookups by name: class 0 with the name, or class 1 with the text (not copied,
    // not interned). A pinned key starts with a count of 1, so that counted handles used during a
    // search never delete a key that lives on the caller's stack.
    AVTreeLeaf(SearchKey, const NameAtom& name, bool pinned) noexcept;
    AVTreeLeaf(SearchKey, const char* text, bool pinned) noexcept;

    // Typed leaves, marked changed, with the given format bits (other bits of formatFlags are
    // ignored). Integers of 32 bits make int leaves, of 64 bits int64 leaves; texts make string
    // leaves; 16-bit texts are stored as UTF-8, each unit on its own.
    AVTreeLeaf(const NameAtom& name, bool value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, int32_t value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, uint32_t value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, int64_t value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, uint64_t value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, long long value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, unsigned long long value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, double value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, const char* value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, const std::string& value, uint16_t formatFlags = 0);
    AVTreeLeaf(const NameAtom& name, const std::u16string& value, uint16_t formatFlags = 0);
    // A leaf with the reference's name, class, format bits and value. A tree or array reference
    // raises TreeBadCast "AVTree to AVTreeLeaf." or "AVTreeArray to AVTreeLeaf.".
    explicit AVTreeLeaf(const AVTreeRef& ref);
    AVTreeLeaf(const AVTreeLeaf& other);
    ~AVTreeLeaf() override;

    AVTreeBase* Clone() const override;
    // Format bits, mark, then (other must be a leaf, else TreeBadCast "bad cast") class and value.
    void AssignContents(const AVTreeBase& other) override;
    std::ostream& WriteText(std::ostream& out, int32_t indent) const override;

    const AVTreeSlot& GetValue() const noexcept { return value_; }
    AVTreeSlot& GetValueSlot() noexcept { return value_; }

    // The value converted as AVTreeRef's reads do.
    bool GetBool() const;
    uint32_t GetInt() const;
    int64_t GetInt64() const;
    double GetFloat() const;
    const std::string& GetString() const;

private:
    AVTreeLeaf(const NameAtom& name, int32_t storageClass, uint16_t formatFlags, AVTreeSlot value);

    friend struct TreeAccess;
    AVTreeSlot value_;
};

// A node with children, held in a dynamic container (nodes in a vector) or a static container
// (one value slot per key of a key table).
class AVTreeMultiNode : public AVTreeBase {
public:
    class ContainerBase;
    class DynamicContainer;
    class StaticContainer;

    ~AVTreeMultiNode() override;
    // Format bits and mark; then other must be a multi-node (else TreeBadCast "bad cast"): this
    // node takes deep copies of other's children in other's container form, and a clone of other's
    // cache. The new contents are built before the old ones are dropped, so other may live inside
    // this node.
    void AssignContents(const AVTreeBase& other) override;
    void ClearChanged() override;
    AVTreeRef At(int32_t index) override;
    AVTreeRef GetChild(const char* path) override;        // path walk
    AVTreeRef GetChild(const std::string& path) override; // path walk
    AVTreeRef At(uint32_t index) override;
    ConstAVTreeRef GetConstChild(const char* path) const override;        // path walk
    ConstAVTreeRef GetConstChild(const std::string& path) const override; // path walk

    uint32_t ChildCount() const noexcept;
    bool HasStaticContainer() const noexcept;
    // The key range of a static container; both null for a dynamic one.
    const AVTreeKey* const* StaticKeysBegin() const noexcept;
    const AVTreeKey* const* StaticKeysEnd() const noexcept;

    // The reference of the child at the index, without a range check.
    void GetChildRef(uint32_t index, AVTreeRef& out) const;
    ChildIterator ChildBegin();
    ChildIterator ChildEnd();
    ConstChildIterator ChildBegin() const;
    ConstChildIterator ChildEnd() const;
    // Index of the referenced child; ChildCount for a reference without descriptor. A node that is
    // not in this container raises std::runtime_error "can't find node by pointer".
    uint32_t IndexOf(const AVTreeRef& ref) const;
    uint32_t IndexOf(const ConstAVTreeRef& ref) const { return IndexOf(ref.Unconst()); }

    // Whether a child (a key, for a static container) has that name without regard to letter case.
    // Unlike Find, several children of the name in an array are an answer (true), not an error.
    // Trees: binary search; arrays: the name index, built on first use.
    bool HoldsName(std::string_view name) const;

    // Turns the node static over [first, last) or, for an empty range, dynamic (flags
    // kStatic...). The new container is built completely before it replaces the old one; on an
    // error the node keeps its container and values. Does not mark the node changed.
    void SetStatic(const AVTreeKey* const* first, const AVTreeKey* const* last, uint32_t flags);

    // The checked add. AVTree: a child of an equal name raises std::runtime_error "Item <name>
    // already exists in tree <path>"; otherwise the node goes to its sorted place. AVTreeArray:
    // appended. A node with a count of 0 is deleted if the add fails.
    ChildIterator AddChild(AVTreeBase* node);
    // Adds a clone of the referenced node, or a new leaf for a scalar static slot.
    ChildIterator AddChildCopy(const AVTreeRef& ref);
    // As AddChildCopy under another name. On a static tree the slot of the key of that name is
    // assigned from the reference instead (std::runtime_error with the name as its text when the
    // table has no such key).
    ChildIterator AddChildNamed(const AVTreeRef& ref, const NameAtom& name);
    ChildIterator AddChildNamed(const AVTreeRef& ref, const char* name);
    AVTree* NewChildTree(const NameAtom& name);
    AVTree* NewChildTree(const char* name);
    AVTree* NewChildTree(); // unnamed
    AVTreeArray* GetOrCreateChildArray(const NameAtom& name);
    AVTreeArray* GetOrCreateChildArray(const char* name);
    // Inserts before the child at the index (appends at ChildCount); beyond ChildCount raises
    // std::out_of_range "insertion point out of array bounds".
    ChildIterator InsertChildAt(AVTreeBase* node, uint32_t index);
    ChildIterator InsertNewTreeAt(const NameAtom& name, uint32_t index);
    ChildIterator InsertCopyAt(const AVTreeRef& ref, const NameAtom& name, uint32_t index);

    // Dynamic: the entry leaves the container (the child is deleted when nobody else holds it).
    // Static: the slot returns to its key's default. Returns an iterator at the same index; an
    // iterator at or past the end changes nothing. Does not mark.
    ChildIterator Erase(const ChildIterator& position);
    // Erases the named child (tree: by name; array: by name or decimal index, read-only path
    // lookup) and marks this node changed; none raises std::runtime_error "Named item (<name>) not
    // found in container".
    void RemoveChild(const std::string& name);
    void RemoveChild(const char* name);
    // Renames a child keeping order, uniqueness (trees) and the name index (arrays). A new name
    // equal to the old one but for letter case changes nothing.
    void RenameChild(AVTreeBase* child, const NameAtom& newName);

    AVTreeCacheBase* GetCache() const noexcept { return cache_; }
    // Takes ownership; deletes the cache held before.
    void SetCache(AVTreeCacheBase* cache) noexcept;

    ContainerBase& GetContainer() const noexcept { return *container_; }

protected:
    // A new, empty, dynamic multi-node of the class (7 or 8).
    AVTreeMultiNode(NameAtom name, int32_t storageClass);
    // Deep copy of the children in the same container form; no cache.
    AVTreeMultiNode(const AVTreeMultiNode& other);

private:
    friend class AVTreeBase;
    friend class AVTreeValue;
    friend struct TreeAccess;
    // Installs a new container: the old one's children forget this parent, the old container is
    // deleted, the new one's children get this parent.
    void InstallContainer(ContainerBase* container) noexcept;

    ContainerBase* container_ = nullptr; // owned, never null after construction
    AVTreeCacheBase* cache_ = nullptr;   // owned, may be null
};

// A node whose children are found by name: kept in case-insensitive name order, names unique
// through the checked add.
class AVTree : public AVTreeMultiNode {
public:
    // The process-wide empty tree named "empty", made on first use and kept until the process
    // ends; the value the logged get-or-create inserts (as a copy).
    static const AVTree& GetEmpty();
    AVTree();
    explicit AVTree(const NameAtom& name);
    AVTree(const AVTree& other);
    AVTreeBase* Clone() const override;
    std::ostream& WriteText(std::ostream& out, int32_t indent) const override; // text format
};

// A node whose children are ordered by index; names need not be present or unique.
class AVTreeArray : public AVTreeMultiNode {
public:
    // The process-wide empty array named "empty", as AVTree::GetEmpty.
    static const AVTreeArray& GetEmpty();
    AVTreeArray();
    explicit AVTreeArray(const NameAtom& name);
    AVTreeArray(const AVTreeArray& other);
    AVTreeBase* Clone() const override;
    std::ostream& WriteText(std::ostream& out, int32_t indent) const override; // text format
};

// ---- NodePtr inline operations -----------------------------------------------------------------

inline NodePtr::NodePtr(AVTreeBase* node) noexcept : node_(node) {
    if (node_ != nullptr) ++node_->refCount_;
}
inline NodePtr::NodePtr(const NodePtr& other) noexcept : node_(other.node_) {
    if (node_ != nullptr) ++node_->refCount_;
}
inline NodePtr::~NodePtr() {
    Reset();
}
inline void NodePtr::Reset() noexcept {
    AVTreeBase* node = node_;
    node_ = nullptr;
    if (node != nullptr && --node->refCount_ == 0) delete node;
}
inline NodePtr& NodePtr::operator=(AVTreeBase* node) noexcept {
    if (node != nullptr) ++node->refCount_;
    Reset();
    node_ = node;
    return *this;
}
inline NodePtr& NodePtr::operator=(const NodePtr& other) noexcept {
    return *this = other.node_;
}
inline NodePtr& NodePtr::operator=(NodePtr&& other) noexcept {
    if (this != &other) {
        Reset();
        node_ = other.node_;
        other.node_ = nullptr;
    }
    return *this;
}
inline AVTreeBase* NodePtr::Detach() noexcept {
    AVTreeBase* node = node_;
    node_ = nullptr;
    if (node != nullptr) --node->refCount_;
    return node;
}
