// An iterator over the indexes of an editor list whose element passes a test, shared by the lists'
// typed and selected-element walks.
#pragma once

#include <cstdint>
#include <utility>

// Starts at the first index at or after the one given whose element passes the test, steps to the
// next such index, and stops at the list's child count (the end). `List` has GetChildCount() and
// GetAt(index); `Test` is called with GetAt's result and answers whether to stop there. The iterator
// holds its own copy of the list editor; two iterators are equal when they stand at the same index.
template <class List, class Test> class FilteredIndexIterator {
public:
    FilteredIndexIterator(const List& list, Test test, uint32_t index)
        : list_(list), test_(std::move(test)), index_(index) {
        Advance();
    }
    auto operator*() const { return list_.GetAt(index_); }
    FilteredIndexIterator& operator++() {
        ++index_;
        Advance();
        return *this;
    }
    uint32_t Index() const noexcept { return index_; }
    friend bool operator==(const FilteredIndexIterator& a, const FilteredIndexIterator& b) noexcept {
        return a.index_ == b.index_;
    }

private:
    void Advance() {
        const uint32_t count = list_.GetChildCount();
        while (index_ < count && !test_(list_.GetAt(index_))) ++index_;
    }

    List list_;
    Test test_;
    uint32_t index_;
};
