// The data iterator over a vector of read-only structures: a small counted object that stands on one
// element of the vector and presents it as a key-less read-only value of kind 61. It holds a reference
// on the vector's owner, so the vector outlives every iterator handed out over it.
#pragma once

#include <cstdint>
#include <new>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// Iterator: a position in the vector (a pointer to a ReadOnlyStructure* cell). The position moves only
// by Next and Previous, which compare positions and take no lock; the iterator's own mutex serves only
// its count.
template <class Iterator>
class RODataIterator_from_iterator_base : public virtual Lumaret::ReadOnlyDataIterator,
                                          public TextSides::KeylessString,
                                          public TextSides::KeylessWString,
                                          public ReferenceCount,
                                          public MutexThreadSafe,
                                          private HasDestroyCode {
public:
    bool Next() override {
        if (current_ == end_ || current_ + 1 == end_) return false;
        ++current_;
        return true;
    }
    bool Previous() override {
        if (current_ == begin_) return false;
        --current_;
        return true;
    }

    int32_t GetType() override { return ValueType::kStructureReference; }
    // Only the read-only structure is given; every other kind is refused.
    int32_t GetBoolean(bool*) override { return Result::kNotConvertible; }
    int32_t GetInteger(int32_t*) override { return Result::kNotConvertible; }
    int32_t GetReal(double*) override { return Result::kNotConvertible; }
    int32_t GetIdentifier(Guid*) override { return Result::kNotConvertible; }
    int32_t GetAlias(const char**) override { return Result::kNotConvertible; }
    int32_t GetOpaque(int32_t*) override { return Result::kNotConvertible; }
    int32_t Get(char*, int32_t) override { return Result::kNotConvertible; }
    int32_t Get(StringBuffer*) override { return Result::kNotConvertible; }
    int32_t Get(char16_t*, int32_t) override { return Result::kNotConvertible; }
    int32_t Get(WStringBuffer*) override { return Result::kNotConvertible; }
    // The structure under the iterator with one reference for the caller (none for a null cell); a
    // null output takes nothing. Always 0.
    int32_t GetStructure(ReadOnlyStructure** out) override {
        if (out == nullptr) return Result::kOk;
        *out = *current_;
        if (*out != nullptr) (*out)->AddRef();
        return Result::kOk;
    }
    int32_t GetList(ReadOnlyList**) override { return Result::kNotConvertible; }
    int32_t GetEnumeration(ReadOnlyEnumeration**) override { return Result::kNotConvertible; }

protected:
    RODataIterator_from_iterator_base(Lumaret::ReferenceCount* owner, Iterator begin, Iterator end,
                                      Iterator current)
        : ReferenceCount("RODataIterator_from_iterator_base"), begin_(begin), end_(end), current_(current),
          owner_(owner) {
        if (owner_ != nullptr) owner_->AddRef();
    }

    // The length a text reader would be told: the framework's fixed answer for this kind.
    int32_t GetStringLength() override { return 63; }
    int32_t GetWStringLength() override { return 63; }

private:
    // Gives the owner's reference back once, when the iterator ends.
    void DestroyCode() override {
        Lumaret::ReferenceCount* const owner = owner_;
        owner_ = nullptr;
        ReleaseReference(owner);
    }

    const Iterator begin_;
    const Iterator end_;
    Iterator current_;
    Lumaret::ReferenceCount* owner_;
};

template <class Iterator>
class RODataIterator_from_iterator final : public RODataIterator_from_iterator_base<Iterator> {
public:
    // An iterator standing on current within [begin, end), with one reference for the caller and one
    // on the owner (null allowed); null for an empty range, for a position outside the range, or
    // when it cannot be made.
    static Lumaret::ReadOnlyDataIterator* Create(Lumaret::ReferenceCount* owner, Iterator begin, Iterator end,
                                                 Iterator current) {
        if (begin == end || current < begin || !(current < end)) return nullptr;
        auto* const made = new (std::nothrow) RODataIterator_from_iterator(owner, begin, end, current);
        return made;
    }

private:
    RODataIterator_from_iterator(Lumaret::ReferenceCount* owner, Iterator begin, Iterator end,
                                 Iterator current)
        : RODataIterator_from_iterator_base<Iterator>(owner, begin, end, current) {}
};

// The one instance: positions in a vector of read-only structure pointers.
using StructureVectorIterator = RODataIterator_from_iterator<ReadOnlyStructure* const*>;

} // namespace Lumaret::Implementation
