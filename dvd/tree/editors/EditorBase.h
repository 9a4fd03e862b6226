// Editors: value objects that view one tree node without owning it, and their child operations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

class AVTreeMultiNode;
class AVTree;
class AVTreeArray;
class NameRecord;
namespace AVUndo {
class ClientCache;
class NotifyBase;
} // namespace AVUndo

// The registration record of one element class of arrays and sets: the element-name record of the
// vocabulary (dvd/vocabulary/KeyGroup.h), whose text is the class name ("pgc", "sf") and whose
// prototype slot owns the container editor registered for it (see SetElementPrototype).
using ElementClass = NameRecord;

// What child getters return and editor constructors take. Nothing in it is owned.
struct EditorLocator {
    AVTreeMultiNode* node = nullptr;      // the viewed tree or array; null for an unbound editor
    AVTreeMultiNode* root = nullptr;      // the document root; null when unknown
    AVUndoAccessor accessor;              // the log edits are recorded in; unbound in this system
    ElementClass* elementClass = nullptr; // container editors only: the class of the elements
};

// The base of every editor. An editor holds its node, the document root and the undo accessor,
// and owns none of them. While it has a node it is registered with that node's tree cache; when
// the node dies the cache detaches it (the node becomes null) and every operation that needs the
// node raises BadEditorExcept instead of touching freed memory. Editors, their registrations and
// the unique-name counters take no lock: a document and its editors are used by one thread at a
// time.
class EditorBase {
public:
    // Unbound: no node, no root, an unbound accessor.
    EditorBase() noexcept = default;
    // Takes node, root and accessor (not the element class) and registers with the node's cache.
    explicit EditorBase(const EditorLocator& locator);
    EditorBase(const EditorBase& other);
    // Nothing for self-assignment; otherwise unregisters from the old node and registers with the
    // new one.
    EditorBase& operator=(const EditorBase& other);

    // Virtual operations, in slot order.
    virtual ~EditorBase(); // 0: unregisters
    // A new heap copy of the most-derived class, bound to the same locator; the caller owns it.
    virtual EditorBase* Clone() const = 0; // 1
    // The class name for messages; "EditorBase" here.
    virtual const char* GetClassName() const; // 2
    // Raises BadEditorExcept with GetClassName when the editor has no node.
    virtual void CheckValid() const; // 3
    // Forgets the node without unregistering (its cache is going away).
    virtual void Detach() noexcept; // 4

    AVTreeMultiNode* GetNode() const noexcept { return node_; }
    AVTreeMultiNode* GetRoot() const noexcept { return root_; }
    const AVUndoAccessor& GetAccessor() const noexcept { return accessor_; }
    // {node, root, accessor}, without element class.
    EditorLocator GetLocator() const;

    // ---- Reading the node.

    bool IsValid() const noexcept { return node_ != nullptr; }
    bool IsSameNode(const EditorBase& other) const noexcept { return node_ == other.node_; }
    // Deep equality of the two nodes (AVTreeRef::Equals); two unbound editors are equal.
    bool HasEqualTree(const EditorBase& other) const;
    // CheckValid, then the node as a tree; an array raises BadEditorExcept "Using an array as a
    // tree.".
    AVTree& GetTreeNode() const { return AsTree(); }
    AVTree& AsTree() const;
    // CheckValid, then the node as an array; a tree raises BadEditorExcept "Using an tree as an
    // array.".
    AVTreeArray& AsArray() const;
    // The node's name (the node must be a tree, as AsTree).
    std::string GetName() const;
    // 0 when unbound or without parent; else the node's position among its parent's children
    // (the node must be a tree, as AsTree).
    int32_t GetIndexInParent() const;
    // The node has a parent whose children are held in a dynamic container.
    bool IsInDynamicParent() const noexcept;
    // The node has a parent bound to a key table (false when unbound or without parent).
    bool IsInStaticParent() const noexcept;
    // 0 when unbound.
    uint32_t GetChildCount() const noexcept;
    // False when unbound or the name is empty; else whether a child of that name
    // (case-insensitive) exists.
    bool HasChild(std::string_view name) const;
    // CheckValid; the name of the child at the index, clamped to the last child ("" for an
    // unnamed child). A node without children raises std::out_of_range "index out of range".
    std::string GetChildNameAt(uint32_t index) const;
    // CheckValid; {child, root, accessor}. No tree or array child at the index raises
    // BadEditorExcept "Not multi-node in container.".
    EditorLocator GetChildAt(uint32_t index) const;
    // CheckValid; an empty name raises std::runtime_error "Node name is empty". The locator of
    // the tree or array child of that name, or an all-null locator when there is none.
    EditorLocator FindChild(std::string_view name) const;
    // CheckValid; turns the node dynamic (SetStatic with an empty key range and these flags).
    void UnbindSchema(uint32_t flags);
    // The array child of the tree node named after the element class with "Array" appended
    // (created empty, unlogged, when absent), with root, accessor and the element class.
    EditorLocator GetArrayLocator(ElementClass& elementClass);
    // Raises this document's unique-name counters to those of the other editor's document, so that
    // names made here stay unique after nodes were pasted from there.
    void MergeUniqueCounts(const EditorBase& other);
    // Unregisters from the old node, takes node, root and accessor, registers with the new node.
    void Rebind(const EditorLocator& locator);
    // Returns when valid; otherwise raises BadEditorExcept with the text given.
    void RequireValid(std::string_view name) const;

    // ---- Changing the children. Each change goes through the logged edits with this editor's
    // accessor and stores a copy of the node given; the caller keeps its node.

    // Inserts a copy of `tree` into the array at the index (clamped to the child count) under a
    // new unique name (MakeUniqueName of a container editor, else "<letters>unknown"); the
    // locator of the child now at the index. The counter is raised before the node's kind is
    // checked: a call on a tree node raises "Using an tree as an array." having used one name.
    EditorLocator InsertChildAt(const AVTreeMultiNode& tree, uint32_t index);
    // As InsertChildAt under the given name (empty: an unnamed element). A name that the node
    // already has raises std::runtime_error "\"<name>\" already in array.".
    EditorLocator InsertNamedChild(const AVTreeMultiNode& tree, uint32_t index, std::string_view name);
    // Sets a copy of `tree` as the child of a new unique name of the tree node; its locator.
    EditorLocator AddChild(const AVTreeMultiNode& tree);
    // Sets a copy of `tree` as the named child of the tree node (inserted or replaced).
    EditorLocator SetNamedChild(const AVTreeMultiNode& tree, std::string_view name);
    // Erases the child at the index, clamped to the last child; an empty node raises
    // std::out_of_range "index out of range".
    void EraseChildAt(uint32_t index);
    // Moves the array child at `from` to stand before the child that was at `to` (both clamped by
    // the logged edit). The node must be an array (as AsArray): moving a tree's children would
    // break its name order.
    void MoveChild(uint32_t from, uint32_t to);
    // Erases every child, the last first.
    void Clear();
    // Nothing when `node` is this editor's node; else Clear, then a copy of every present child of
    // `node` (null: none) is inserted under its own name at index 0, 1, 2, ... `node` may lie
    // inside this editor's node: it is kept alive until the copy is done.
    void AssignTree(const AVTreeMultiNode* node);
    // AssignTree with the other editor's node: this node's children become copies of the other's;
    // nothing when both are bound to the same node, and an unbound other only clears.
    void CopyChildrenFrom(const EditorBase& other) { AssignTree(other.GetNode()); }

    // The editor of the parent node, of its class, kept by the parent's cache (made through the
    // document root's child factory) and rebound to {parent, root, accessor}. The editor belongs
    // to the cache and is shared by every caller: use it in place and never delete it. No parent
    // raises std::runtime_error "Tree has no parent."; no editor for the parent's path "Parent
    // class is unregistered."; a root without the undo layer's cache "Root node uninitialized.".
    EditorBase& GetParentEditor() const;
    // The same for the document root; no root raises std::runtime_error "Editor has no root.".
    EditorBase& GetRootEditor() const;

    // CheckValid; the node's client cache (null when none) / takes ownership of `cache` and keeps
    // it as the node's client cache.
    AVUndo::ClientCache* GetCache() const;
    void SetCache(AVUndo::ClientCache* cache);
    // Change notification on the node; nothing (false) when unbound. Unregistering a receiver
    // that is not registered raises std::runtime_error "Unregistered a unknown notifier.".
    void RegisterNotify(AVUndo::NotifyBase* receiver);
    void UnregisterNotify(AVUndo::NotifyBase* receiver);
    bool IsNotifyRegistered(const AVUndo::NotifyBase* receiver) const;
    // Delivers the pending change notifications from the node down; nothing when unbound.
    void NotifySubtree();

protected:
    // The unique name for a new child: MakeUniqueName for a container editor, else the name made
    // with the class name "unknown".
    std::string NextUniqueName();
    // The scheme behind MakeUniqueName, over the given class name.
    std::string MakeUniqueNameFor(const std::string& className);

private:
    void Bind(AVTreeMultiNode* node);

    AVTreeMultiNode* node_ = nullptr; // not owned; registered with its cache while set
    AVTreeMultiNode* root_ = nullptr; // not owned
    AVUndoAccessor accessor_;
};

// A read-only view of one node: no root, no accessor, no registration. It is what notification
// receivers are handed; it is valid only during the call it is given to.
class ConstEditorBase {
public:
    ConstEditorBase() noexcept = default;
    explicit ConstEditorBase(const AVTreeMultiNode* node) noexcept : node_(node) {}
    virtual ~ConstEditorBase();               // 0
    virtual void CheckValid() const;          // 1: BadEditorExcept with GetClassName when unbound
    virtual const char* GetClassName() const; // 2: "EditorBase"

    const AVTreeMultiNode* GetNode() const noexcept { return node_; }
    bool IsValid() const noexcept { return node_ != nullptr; }
    // CheckValid; the node's name.
    std::string GetName() const;
    // 0 when unbound.
    uint32_t GetChildCount() const noexcept;

private:
    const AVTreeMultiNode* node_ = nullptr;
};

// The base of array and set editors: an editor with the class of its elements, which names new
// children.
class EditorContainerBase : public EditorBase {
public:
    EditorContainerBase() noexcept = default;
    // Takes the element class from the locator too.
    explicit EditorContainerBase(const EditorLocator& locator)
        : EditorBase(locator), elementClass_(locator.elementClass) {}
    EditorContainerBase(const EditorContainerBase& other) = default;
    EditorContainerBase& operator=(const EditorContainerBase& other) = default;
    ~EditorContainerBase() override;

    // Raises BadEditorExcept with the element class's name (empty without one) when unbound.
    void CheckValid() const override; // 3
    // A new child name: letters counted up in the document root's "uniqueCounts" subtree followed
    // by the element class's name ("unknown" without one): Apgc, Bpgc, ... Zpgc, AApgc, BApgc, ...
    // ZZpgc, AAApgc. The counter skips every name this editor's node already holds (letter case
    // aside), so a counter missing or behind never names an element twice; it stops at
    // 4294967295, after which KV_X ('KVer', 2) refuses and nothing changes. Without a document
    // root, the class name alone and nothing is stored. The counters are not logged: undo does
    // not roll them back.
    virtual std::string MakeUniqueName(); // 5

    ElementClass* GetElementClass() const noexcept { return elementClass_; }
    void SetElementClass(ElementClass* elementClass) noexcept { elementClass_ = elementClass; }
    // The base's locator with the element class.
    EditorLocator GetContainerLocator() const;

private:
    ElementClass* elementClass_ = nullptr; // a static record; not owned
};

// An array editor: children by index.
class EditorArrayBase : public EditorContainerBase {
public:
    using EditorContainerBase::EditorContainerBase;
    EditorArrayBase(const EditorArrayBase& other) = default;
    EditorArrayBase& operator=(const EditorArrayBase& other) = default;
    ~EditorArrayBase() override;

    // CheckValid; the index of the child of that name; none raises NamedItemNotFound.
    uint32_t IndexOfName(std::string_view name) const;
    // EraseChildAt(IndexOfName(name)).
    void EraseByName(std::string_view name);
};

// A set editor: uniquely named children.
class EditorSetBase : public EditorContainerBase {
public:
    using EditorContainerBase::EditorContainerBase;
    EditorSetBase(const EditorSetBase& other) = default;
    EditorSetBase& operator=(const EditorSetBase& other) = default;
    ~EditorSetBase() override;
};

// Deletes the prototype held for the element class, then keeps a Clone of `prototype` whose
// element class is this record. Called at engine start-up, before editors are made.
void SetElementPrototype(ElementClass& elementClass, const EditorContainerBase& prototype);
// The container prototype of the element class, or null.
EditorContainerBase* GetElementPrototype(const ElementClass& elementClass) noexcept;
