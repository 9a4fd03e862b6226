// The structure key iteration.
#include "title/framework/KeyIterators.h"

namespace Lumaret::Implementation {

template <class S, class StructureLock>
BareKeyAccessorIterator<S, StructureLock>::BareKeyAccessorIterator(const char* const* first,
                                                                   const char* const* last, S* structure)
    : ReferenceCount("StructureKeyIterator"), structure_(structure) {
    if (structure_ == nullptr) return;
    static_cast<Lumaret::ReferenceCount*>(structure_)->AddRef();
    structureLock_ = new StructureLock(structure_);
    keys_.assign(first, last);
}

template <class S, class StructureLock> void BareKeyAccessorIterator<S, StructureLock>::DestroyCode() {
    delete structureLock_;
    structureLock_ = nullptr;
    if (structure_ != nullptr) static_cast<Lumaret::ReferenceCount*>(structure_)->Release();
    structure_ = nullptr;
    std::vector<const char*>().swap(keys_);
}

template <class S, class StructureLock>
template <bool kWrite, class Fallback, class Call>
std::invoke_result_t<Call, S&, const char*>
BareKeyAccessorIterator<S, StructureLock>::Answer(Fallback fallback, Call call) {
    using OwnLock = std::conditional_t<kWrite, WriteLock, ReadLock>;
    OwnLock lock(this);
    if (!lock.IsLocked() || structure_ == nullptr || cursor_ >= keys_.size()) return fallback;
    return call(*structure_, keys_[cursor_]);
}

template <class S, class StructureLock> const char* BareKeyAccessorIterator<S, StructureLock>::GetKey() {
    return Answer<false>(nullptr, [](S&, const char* key) { return key; });
}

template <class S, class StructureLock> bool BareKeyAccessorIterator<S, StructureLock>::Next() {
    return Answer<true>(false, [this](S&, const char*) {
        if (cursor_ + 1 >= keys_.size()) return false;
        ++cursor_;
        return true;
    });
}

template <class S, class StructureLock> bool BareKeyAccessorIterator<S, StructureLock>::Previous() {
    return Answer<true>(false, [this](S&, const char*) {
        if (cursor_ == 0) return false;
        --cursor_;
        return true;
    });
}

namespace KeyedRead = KeyAccess::Read;
namespace KeyedWrite = KeyAccess::Write;

template <class S, class L> int32_t StructureKeyReadOnlyIterator_base<S, L>::GetType() {
    return this->template Answer<false>(ValueType::kNone, [](S& s, const char* key) {
        return static_cast<KeyedRead::Type&>(s).GetType(key);
    });
}

// Operation n of the key-less set is answered by operation n of the keyed set of the same name.
#define LUMARET_FORWARD_READ(interface, slot, operation, argument, kind, rule)                               \
    template <class S, class L> int32_t StructureKeyReadOnlyIterator_base<S, L>::operation(argument out) {   \
        return this->template Answer<false>(Result::kNoValue, [out](S& s, const char* key) {                 \
            return static_cast<KeyedRead::interface&>(s).operation(key, out);                                \
        });                                                                                                  \
    }
LUMARET_BASIC_READ_SLOTS(LUMARET_FORWARD_READ)
#undef LUMARET_FORWARD_READ

template <class S, class L> int32_t StructureKeyReadOnlyIterator_base<S, L>::GetStringLength() {
    return this->template Answer<false>(
        0, [](S& s, const char* key) { return static_cast<KeyedRead::String&>(s).GetLength(key); });
}
template <class S, class L> int32_t StructureKeyReadOnlyIterator_base<S, L>::GetWStringLength() {
    return this->template Answer<false>(
        0, [](S& s, const char* key) { return static_cast<KeyedRead::WString&>(s).GetLength(key); });
}
template <class S, class L>
int32_t StructureKeyReadOnlyIterator_base<S, L>::Get(char* buffer, int32_t capacity) {
    return this->template Answer<false>(Result::kNoValue, [=](S& s, const char* key) {
        return static_cast<KeyedRead::String&>(s).Get(key, buffer, capacity);
    });
}
template <class S, class L> int32_t StructureKeyReadOnlyIterator_base<S, L>::Get(StringBuffer* record) {
    return this->template Answer<false>(Result::kNoValue, [=](S& s, const char* key) {
        return static_cast<KeyedRead::String&>(s).Get(key, record);
    });
}
template <class S, class L>
int32_t StructureKeyReadOnlyIterator_base<S, L>::Get(char16_t* buffer, int32_t capacity) {
    return this->template Answer<false>(Result::kNoValue, [=](S& s, const char* key) {
        return static_cast<KeyedRead::WString&>(s).Get(key, buffer, capacity);
    });
}
template <class S, class L> int32_t StructureKeyReadOnlyIterator_base<S, L>::Get(WStringBuffer* record) {
    return this->template Answer<false>(Result::kNoValue, [=](S& s, const char* key) {
        return static_cast<KeyedRead::WString&>(s).Get(key, record);
    });
}
template <class S, class L>
int32_t StructureKeyReadOnlyIterator_base<S, L>::GetStructure(ReadOnlyStructure** out) {
    return this->template Answer<false>(Result::kNoValue, [=](S& s, const char* key) {
        return static_cast<KeyedRead::ReadOnlyHighLevelTypes&>(s).GetStructure(key, out);
    });
}
template <class S, class L> int32_t StructureKeyReadOnlyIterator_base<S, L>::GetList(ReadOnlyList** out) {
    return this->template Answer<false>(Result::kNoValue, [=](S& s, const char* key) {
        return static_cast<KeyedRead::ReadOnlyHighLevelTypes&>(s).GetList(key, out);
    });
}
template <class S, class L>
int32_t StructureKeyReadOnlyIterator_base<S, L>::GetEnumeration(ReadOnlyEnumeration** out) {
    return this->template Answer<false>(Result::kNoValue, [=](S& s, const char* key) {
        return static_cast<KeyedRead::ReadOnlyHighLevelTypes&>(s).GetEnumeration(key, out);
    });
}

template class BareKeyAccessorIterator<Lumaret::ReadOnlyStructure, ReadLock>;
template class BareKeyAccessorIterator<Lumaret::Structure, TransactionLock>;
template class StructureKeyReadOnlyIterator_base<Lumaret::ReadOnlyStructure, ReadLock>;
template class StructureKeyReadOnlyIterator_base<Lumaret::Structure, TransactionLock>;

Lumaret::ReadOnlyKeyDataIterator*
StructureKeyReadOnlyIterator::Create(const char* const* first, const char* const* last,
                                     Lumaret::ReadOnlyStructure* structure) {
    if (first == last) return nullptr;
    return new StructureKeyReadOnlyIterator(first, last, structure);
}

Lumaret::KeyDataIterator* StructureKeyIterator::Create(const char* const* first, const char* const* last,
                                                       Lumaret::Structure* structure) {
    if (first == last) return nullptr;
    return new StructureKeyIterator(first, last, structure);
}

using Writable = Lumaret::Structure;

int32_t StructureKeyIterator::GetStructure(Lumaret::Structure** out) {
    return Answer<false>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedRead::HighLevelTypes&>(s).GetStructure(key, out);
    });
}
int32_t StructureKeyIterator::GetList(Lumaret::List** out) {
    return Answer<false>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedRead::HighLevelTypes&>(s).GetList(key, out);
    });
}
int32_t StructureKeyIterator::GetEnumeration(Lumaret::Enumeration** out) {
    return Answer<false>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedRead::HighLevelTypes&>(s).GetEnumeration(key, out);
    });
}
int32_t StructureKeyIterator::GetDynamicList(Lumaret::DynamicList** out) {
    return Answer<false>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedRead::DynamicHighLevelTypes&>(s).GetDynamicList(key, out);
    });
}

#define LUMARET_FORWARD_WRITE(interface, slot, operation, argument, kind, rule)                              \
    int32_t StructureKeyIterator::operation(argument value) {                                                \
        return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {                            \
            return static_cast<KeyedWrite::interface&>(s).operation(key, value);                             \
        });                                                                                                  \
    }
LUMARET_BASIC_WRITE_SLOTS(LUMARET_FORWARD_WRITE)
#undef LUMARET_FORWARD_WRITE

int32_t StructureKeyIterator::Set(int32_t length, const char* text) {
    return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedWrite::String&>(s).Set(key, length, text);
    });
}
int32_t StructureKeyIterator::Set(int32_t length, const char16_t* text) {
    return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedWrite::WString&>(s).Set(key, length, text);
    });
}
int32_t StructureKeyIterator::SetStructure(ReadOnlyStructure* value) {
    return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedWrite::HighLevelTypes&>(s).SetStructure(key, value);
    });
}
int32_t StructureKeyIterator::SetList(ReadOnlyList* value) {
    return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedWrite::HighLevelTypes&>(s).SetList(key, value);
    });
}
int32_t StructureKeyIterator::SetEnumeration(ReadOnlyEnumeration* value) {
    return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedWrite::HighLevelTypes&>(s).SetEnumeration(key, value);
    });
}
int32_t StructureKeyIterator::AddInteger(int32_t value) {
    return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedWrite::Delta&>(s).AddInteger(key, value);
    });
}
int32_t StructureKeyIterator::AddReal(double value) {
    return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedWrite::Delta&>(s).AddReal(key, value);
    });
}
int32_t StructureKeyIterator::MultiplyInteger(int32_t value) {
    return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedWrite::Multiply&>(s).MultiplyInteger(key, value);
    });
}
int32_t StructureKeyIterator::MultiplyReal(double value) {
    return Answer<true>(Result::kNoValue, [=](Writable& s, const char* key) {
        return static_cast<KeyedWrite::Multiply&>(s).MultiplyReal(key, value);
    });
}

} // namespace Lumaret::Implementation
