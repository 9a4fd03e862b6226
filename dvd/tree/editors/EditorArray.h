// Typed array and set editors: container editors that hand out element editors of one class.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorBase.h"

// Walks a container editor's children by index, from 0 to the child count, and gives the element
// editor at its index. The container editor must outlive the iterator.
template <class Container, class Element> class EditorElementIterator {
public:
    EditorElementIterator(const Container* container, uint32_t index) noexcept
        : container_(container), index_(index) {}
    Element operator*() const { return container_->GetAt(index_); }
    EditorElementIterator& operator++() noexcept {
        ++index_;
        return *this;
    }
    uint32_t Index() const noexcept { return index_; }
    friend bool operator==(const EditorElementIterator& a, const EditorElementIterator& b) noexcept {
        return a.index_ == b.index_;
    }

private:
    const Container* container_;
    uint32_t index_;
};

// The typed operations of every list editor, given once for arrays (Base EditorArrayBase: the
// elements of an array node, by index) and sets (Base EditorSetBase: the uniquely named children
// of a tree node). `Element` is an editor constructible from an EditorLocator; when it is a
// schema editor (it has a static descriptor kSchema), new elements are bound to that class.
//
// Every insertion is a logged edit through the list editor's accessor and stores a new empty
// element (an empty array when Element is itself an array editor, else an empty tree). The list
// editor is checked first (BadEditorExcept with the element class's name when unbound).
template <class Base, class Element> class EditorList : public Base {
public:
    using iterator = EditorElementIterator<EditorList, Element>;

    using Base::Base;

    // The element editor over GetChildAt(index); an index not below the child count raises
    // BadEditorExcept "Not multi-node in container.".
    Element GetAt(uint32_t index) const { return Element(this->GetChildAt(index)); }
    // The element editor over FindChild(name); unbound when there is no such element. An empty
    // name raises std::runtime_error "Node name is empty".
    Element FindByName(std::string_view name) const { return Element(this->FindChild(name)); }
    iterator begin() const noexcept { return iterator(this, 0); }
    iterator end() const noexcept { return iterator(this, this->GetChildCount()); }

    // A new empty element under a new unique name (MakeUniqueName): in an array at the index
    // (clamped to the child count); in a set, whose children keep name order, the index is not
    // used. Its editor, made by MakeElement.
    Element InsertAt(uint32_t index) {
        this->CheckValid();
        const NodePtr empty = NewEmptyElement();
        if constexpr (kIsSet) {
            return MakeElement(this->AddChild(*empty->AsMultiNode()));
        } else {
            return MakeElement(this->InsertChildAt(*empty->AsMultiNode(), index));
        }
    }
    // As InsertAt under the given name. A name the list already holds raises std::runtime_error
    // "\"<name>\" already in array." and changes nothing. An empty name makes an unnamed array
    // element; a set element needs a name: std::runtime_error "Node name is empty".
    Element InsertNamed(uint32_t index, std::string_view name) {
        this->CheckValid();
        const NodePtr empty = NewEmptyElement();
        if constexpr (kIsSet) {
            if (name.empty()) throw std::runtime_error("Node name is empty");
            if (this->HasChild(name))
                throw std::runtime_error("\"" + std::string(name) + "\" already in array.");
            return MakeElement(this->SetNamedChild(*empty->AsMultiNode(), name));
        } else {
            return MakeElement(this->InsertNamedChild(*empty->AsMultiNode(), index, name));
        }
    }
    // InsertAt(child count).
    Element Append() { return InsertAt(this->GetChildCount()); }
    // The element of that name when there is one (nothing is recorded), else InsertNamed at the
    // end. An empty name raises std::runtime_error "Node name is empty".
    Element FindOrAppendByName(std::string_view name) {
        Element found = FindByName(name);
        if (found.IsValid()) return found;
        return InsertNamed(this->GetChildCount(), name);
    }
    // The same operations under the names of the stream and image schemas; each is the operation
    // named beside it.
    uint32_t GetCount() const noexcept { return this->GetChildCount(); } // 0 when unbound
    Element InsertNew(uint32_t index) { return InsertAt(index); }        // InsertAt
    Element AppendNew() { return Append(); }                             // Append()
    Element Find(std::string_view name) const { return FindByName(name); }
    Element FindOrCreate(std::string_view name) { return FindOrAppendByName(name); }
    void Erase(uint32_t index) { this->EraseChildAt(index); }
    void Move(uint32_t from, uint32_t to) { this->MoveChild(from, to); }

    // A copy of the node `editor` is bound to, under a new unique name: in an array at the index
    // (clamped to the child count), in a set in name order. Nothing is bound; the element editor
    // over the copy. An unbound `editor` raises its own BadEditorExcept and changes nothing.
    Element Insert(const EditorBase& editor, uint32_t index) {
        this->CheckValid();
        editor.CheckValid();
        if constexpr (kIsSet) {
            return Element(this->AddChild(*editor.GetNode()));
        } else {
            return Element(this->InsertChildAt(*editor.GetNode(), index));
        }
    }
    // Insert(editor, child count).
    Element Append(const EditorBase& editor) { return Insert(editor, this->GetChildCount()); }

    // The editor of a new element: when Element has a descriptor and the node that owns this list
    // (the list node's parent) is bound to its key table, the element is first bound to the
    // element class (flags 0); otherwise it stays plain.
    Element MakeElement(const EditorLocator& locator) const {
        if constexpr (requires { Element::kSchema.BindSchema(locator.node, 0u); }) {
            if (locator.node != nullptr && this->IsInStaticParent())
                Element::kSchema.BindSchema(locator.node, 0);
        }
        return Element(locator);
    }

private:
    static constexpr bool kIsSet = std::is_base_of_v<EditorSetBase, Base>;

    static NodePtr NewEmptyElement() {
        if constexpr (std::is_base_of_v<EditorArrayBase, Element>) {
            return NodePtr(new AVTreeArray(NameAtom()));
        } else {
            return NodePtr(new AVTree(NameAtom()));
        }
    }
};

// An array editor whose elements are edited with `Element`, for example EditorArray<PGCEditor>.
template <class Element> class EditorArray : public EditorList<EditorArrayBase, Element> {
public:
    EditorArray() noexcept = default;
    explicit EditorArray(const EditorLocator& locator) : EditorList<EditorArrayBase, Element>(locator) {}
    // Bound to the array child that `parent` keeps for the element class (GetArrayLocator).
    EditorArray(EditorBase& parent, ElementClass& elementClass)
        : EditorList<EditorArrayBase, Element>(parent.GetArrayLocator(elementClass)) {}
    EditorArray(const EditorArray& other) = default;
    EditorArray& operator=(const EditorArray& other) = default;
    ~EditorArray() override = default;

    EditorBase* Clone() const override { return new EditorArray(*this); }
};

// A set editor whose elements are edited with `Element`, for example EditorSet<SFEditor>.
template <class Element> class EditorSet : public EditorList<EditorSetBase, Element> {
public:
    EditorSet() noexcept = default;
    explicit EditorSet(const EditorLocator& locator) : EditorList<EditorSetBase, Element>(locator) {}
    EditorSet(const EditorSet& other) = default;
    EditorSet& operator=(const EditorSet& other) = default;
    ~EditorSet() override = default;

    EditorBase* Clone() const override { return new EditorSet(*this); }
};
