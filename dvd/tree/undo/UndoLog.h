// Views of the undo log's records: change records, action records and cursors over their arrays.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace AVUndo {

// A view of one change record (an element of "UndoArray"). Change records are plain dynamic
// trees: a key at its default has no child, so a missing "type" reads as 0. The view holds no
// count on the element.
class Change {
public:
    Change() noexcept = default;
    explicit Change(AVTreeMultiNode* element) noexcept : element_(element) {}
    virtual ~Change() = default;

    AVTreeMultiNode* GetNode() const noexcept { return element_; }

    uint32_t GetChangeNumber() const;
    void SetChangeNumber(uint32_t number) const;
    uint32_t GetType() const;
    void SetType(uint32_t type) const;
    std::string GetPath() const;
    void SetPath(const std::string& path) const;
    uint32_t GetTo() const;
    void SetTo(uint32_t index) const;
    uint32_t GetFrom() const;
    void SetFrom(uint32_t index) const;
    std::string GetName() const;
    void SetName(const std::string& name) const;

    // The saved child: the first child of "data", or an empty reference.
    AVTreeRef GetData() const;
    // Empties "data", then stores a copy of the referenced child in it when the reference is set
    // (a scalar static slot is stored as a leaf of its class).
    void SetData(const AVTreeRef& child) const;

    // Reverts the change on the document whose root is `rollbackRoot` through the logged edits,
    // so that the reverse is recorded in `target`: the text of "path" before its first "/" (the
    // root's name) is dropped, the text up to the last "/" is the parent path (the rollback root
    // itself when empty) and the rest the child's name. Type 0 sets the child back from "data" (a
    // tree parent is needed); 1 erases the child at "to", 2 inserts "data" at "to", 3 moves the
    // child from "from" to "to" (a tree or an array is needed; for 3 an array); other types do
    // nothing. A parent of the wrong kind, or a path that reaches nothing, raises
    // std::runtime_error "Tree undo on a non-tree: <parent path>" or "Array undo on a
    // non-container: <parent path>".
    void UndoChange(AVTreeBase* rollbackRoot, const AVUndoAccessor& target) const;

private:
    AVTreeMultiNode* element_ = nullptr;
};

// A view of one action record (an element of "ActionArray", bound to the action key table), with
// the log that owns it.
class ActionAccessor {
public:
    ActionAccessor() noexcept = default;
    ActionAccessor(AVTreeMultiNode* element, AVTreeMultiNode* owner) noexcept
        : element_(element), owner_(owner) {}
    virtual ~ActionAccessor() = default;
    // The element; BadAccessorExcept "Action" when the view is unbound.
    virtual AVTreeMultiNode* GetNode() const;

    AVTreeMultiNode* GetOwner() const noexcept { return owner_; }

    uint32_t GetEnd() const;
    void SetEnd(uint32_t number) const;
    uint32_t GetID() const;
    void SetID(uint32_t id) const;
    bool GetRepeated() const;
    void SetRepeated(bool repeated) const;
    uint32_t GetStart() const;
    void SetStart(uint32_t number) const;
    uint32_t GetType() const;
    void SetType(uint32_t type) const;
    // Still open: "End" below "Start".
    bool IsOpen() const { return GetEnd() < GetStart(); }

private:
    AVTreeMultiNode* element_ = nullptr;
    AVTreeMultiNode* owner_ = nullptr;
};

} // namespace AVUndo

// A cursor over an array child of a log: the owner (handed to the element views), the array, the
// current element and its index. Appends make the new element current.
class CAVTreeArrayAccessor {
public:
    CAVTreeArrayAccessor(AVTreeMultiNode* owner, AVTreeMultiNode* array) noexcept
        : owner_(owner), array_(array) {}
    virtual ~CAVTreeArrayAccessor() = default;

    // Appends a new empty tree element of that name, binds it and makes it current.
    virtual void AppendNamed(const NameAtom& name);
    // The same without a name; returns the new index.
    virtual uint32_t Append();
    // Inserts a new element at the index (clamped to the count), binds it and makes it current;
    // returns the index.
    virtual uint32_t InsertNamedAt(const NameAtom& name, uint32_t index);
    // Prepares a new element for its kind of record.
    virtual void BindElement(AVTreeMultiNode& element) const;

    uint32_t Count() const noexcept;
    // The element at the index becomes current (none when the index is past the end).
    void SetIndex(uint32_t index);
    // The current element's index: the stored one while it still designates that element, else
    // found by search (and stored). Count() when there is no current element.
    uint32_t CurrentIndex();
    // Erases element i; the element now at i becomes current, or the last one when i is past the
    // end, or none when the array is empty.
    void EraseAt(uint32_t index);
    void EraseCurrent();
    bool HasCurrent() const noexcept { return current_ != nullptr; }

protected:
    AVTreeMultiNode* owner_;
    AVTreeMultiNode* array_;
    AVTreeMultiNode* current_ = nullptr;
    uint32_t index_ = 0;
};

// The cursor with typed element views: ArrayAccessor<AVUndo::ActionAccessor> over "ActionArray"
// (new elements are bound to the action key table with End, ID, Start and Type at 0) and
// ArrayAccessor<AVUndo::Change> over "UndoArray" (new elements stay plain trees).
template <class Element> class ArrayAccessor : public CAVTreeArrayAccessor {
public:
    using CAVTreeArrayAccessor::CAVTreeArrayAccessor;
    void BindElement(AVTreeMultiNode& element) const override;
    // The view of the current element (an unbound view when there is none).
    Element Current() const;
    // The view of element i; the last one for an index past the end; unbound when empty.
    Element At(uint32_t index) const;
    Element Last() const;
};

template <> void ArrayAccessor<AVUndo::ActionAccessor>::BindElement(AVTreeMultiNode& element) const;
template <> void ArrayAccessor<AVUndo::Change>::BindElement(AVTreeMultiNode& element) const;
extern template class ArrayAccessor<AVUndo::ActionAccessor>;
extern template class ArrayAccessor<AVUndo::Change>;
