// Typed array and set editors: container editors that hand out element editors of one class.
#pragma once

#include <cstdint>
#include <string_view>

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

// An array editor whose elements are edited with `Element` (an editor constructible from an
// EditorLocator), for example EditorArray<PGCEditor>.
template <class Element> class EditorArray : public EditorArrayBase {
public:
    using iterator = EditorElementIterator<EditorArray, Element>;

    EditorArray() noexcept = default;
    explicit EditorArray(const EditorLocator& locator) : EditorArrayBase(locator) {}
    // Bound to the array child that `parent` keeps for the element class (GetArrayLocator).
    EditorArray(EditorBase& parent, ElementClass& elementClass)
        : EditorArrayBase(parent.GetArrayLocator(elementClass)) {}
    EditorArray(const EditorArray& other) = default;
    EditorArray& operator=(const EditorArray& other) = default;
    ~EditorArray() override = default;

    EditorBase* Clone() const override { return new EditorArray(*this); }

    // The element editor over GetChildAt(index).
    Element GetAt(uint32_t index) const { return Element(GetChildAt(index)); }
    // The element editor over FindChild(name); unbound when there is no such element.
    Element FindByName(std::string_view name) const { return Element(FindChild(name)); }
    iterator begin() const noexcept { return iterator(this, 0); }
    iterator end() const noexcept { return iterator(this, GetChildCount()); }
};

// A set editor whose elements are edited with `Element`, for example EditorSet<SFEditor>.
template <class Element> class EditorSet : public EditorSetBase {
public:
    using iterator = EditorElementIterator<EditorSet, Element>;

    EditorSet() noexcept = default;
    explicit EditorSet(const EditorLocator& locator) : EditorSetBase(locator) {}
    EditorSet(const EditorSet& other) = default;
    EditorSet& operator=(const EditorSet& other) = default;
    ~EditorSet() override = default;

    EditorBase* Clone() const override { return new EditorSet(*this); }

    Element GetAt(uint32_t index) const { return Element(GetChildAt(index)); }
    Element FindByName(std::string_view name) const { return Element(FindChild(name)); }
    iterator begin() const noexcept { return iterator(this, 0); }
    iterator end() const noexcept { return iterator(this, GetChildCount()); }
};
