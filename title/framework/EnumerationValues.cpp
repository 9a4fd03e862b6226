// Enumeration values: the element chain of every read, the index selection with its copy into the
// bound variable, and the creation of integer and key enumerations.
#include "title/framework/EnumerationValues.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

#include "title/framework/AssignIfChanged.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// How far the element chain got: no list or no item (reached false); the item's answer to the
// structure request (code); the structure, with one reference, when the code is 0 (may be null).
struct ElementReach {
    bool reached = false;
    int32_t code = Result::kOk;
    ReadOnlyStructure* structure = nullptr;
};

// Gives the element structure's reference back at the end of a scope.
class ElementHold {
public:
    explicit ElementHold(ReadOnlyStructure* structure) : structure_(structure) {}
    ElementHold(const ElementHold&) = delete;
    ElementHold& operator=(const ElementHold&) = delete;
    ~ElementHold() { ReleaseReference(structure_); }
    ReadOnlyStructure* operator->() const { return structure_; }

private:
    ReadOnlyStructure* structure_;
};

ElementReach Reach(ManagedEnumeration& enumeration, int32_t index) {
    ElementReach reach;
    ReadOnlyList* const list = enumeration.GetElementList();
    if (list == nullptr) return reach;
    Access::Read::ReadOnlyAccessor* item = nullptr;
    if (list->GetAt(static_cast<uint32_t>(index), &item) != Result::kOk || item == nullptr) return reach;
    reach.reached = true;
    reach.code = item->GetStructure(&reach.structure);
    static_cast<Lumaret::ReferenceCount*>(item)->Release();
    if (reach.code != Result::kOk) reach.structure = nullptr;
    return reach;
}

constexpr const char kValue[] = "Value";

} // namespace

int32_t ROEnumerationImpl_base::StateAnswer() const {
    if (stateLocation_ == nullptr) return Result::kOk;
    if (*stateLocation_ == EnumerationState::kGone) return Result::kGone;
    if (*stateLocation_ == EnumerationState::kNotSet) return Result::kIndeterminate;
    return Result::kOk;
}

int32_t ROEnumerationImpl_base::GetCount() {
    ReadLock lock(Locks());
    Lumaret::EnumerationDescriptor* const descriptor = GetDescriptor();
    return descriptor != nullptr ? static_cast<Lumaret::ReadOnlyEnumerationIndex*>(descriptor)->GetCount()
                                 : 0;
}

int32_t ROEnumerationImpl_base::GetIndex(int32_t* out) {
    ReadLock lock(Locks());
    if (const int32_t state = StateAnswer(); state != Result::kOk) return state;
    if (out != nullptr) *out = CurrentIndex();
    return Result::kOk;
}

template <class Read> int32_t ROEnumerationImpl_base::ThroughElement(Read read) {
    if (const int32_t state = StateAnswer(); state != Result::kOk) return state;
    const ElementReach reach = Reach(*this, CurrentIndex());
    if (!reach.reached) return Result::kNoValue;
    if (reach.code != Result::kOk) return reach.code;
    if (reach.structure == nullptr) return Result::kNoValue;
    ElementHold element(reach.structure);
    return read(*reach.structure);
}

int32_t ROEnumerationImpl_base::ReadBoolean(bool* out) {
    return ThroughElement([out](ReadOnlyStructure& s) { return s.GetBoolean(kValue, out); });
}
int32_t ROEnumerationImpl_base::ReadInteger(int32_t* out) {
    return ThroughElement([out](ReadOnlyStructure& s) { return s.GetInteger(kValue, out); });
}
int32_t ROEnumerationImpl_base::ReadReal(double* out) {
    return ThroughElement([out](ReadOnlyStructure& s) { return s.GetReal(kValue, out); });
}
int32_t ROEnumerationImpl_base::ReadIdentifier(Guid* out) {
    return ThroughElement([out](ReadOnlyStructure& s) { return s.GetIdentifier(kValue, out); });
}
int32_t ROEnumerationImpl_base::ReadAlias(const char** out) {
    return ThroughElement([out](ReadOnlyStructure& s) { return s.GetAlias(kValue, out); });
}
int32_t ROEnumerationImpl_base::ReadStructure(ReadOnlyStructure** out) {
    return ThroughElement([out](ReadOnlyStructure& s) { return s.GetStructure(kValue, out); });
}
int32_t ROEnumerationImpl_base::ReadList(ReadOnlyList** out) {
    return ThroughElement([out](ReadOnlyStructure& s) { return s.GetList(kValue, out); });
}
int32_t ROEnumerationImpl_base::ReadEnumeration(ReadOnlyEnumeration** out) {
    return ThroughElement([out](ReadOnlyStructure& s) { return s.GetEnumeration(kValue, out); });
}
int32_t ROEnumerationImpl_base::ReadString(StringBuffer* record) {
    return ThroughElement([record](ReadOnlyStructure& s) {
        return static_cast<KeyAccess::Read::String&>(s).Get(kValue, record);
    });
}
int32_t ROEnumerationImpl_base::ReadWString(WStringBuffer* record) {
    return ThroughElement([record](ReadOnlyStructure& s) {
        return static_cast<KeyAccess::Read::WString&>(s).Get(kValue, record);
    });
}
int32_t ROEnumerationImpl_base::ReadFlag() {
    return ThroughElement([](ReadOnlyStructure&) { return Result::kNoValue; });
}

int32_t ROEnumerationImpl_base::RawType(const char*) {
    ReadLock lock(Locks());
    const ElementReach reach = Reach(*this, CurrentIndex());
    if (reach.structure == nullptr) return ValueType::kNone;
    ElementHold element(reach.structure);
    return element->GetType(kValue);
}

namespace {

template <class Side> int32_t LengthOf(ManagedEnumeration& enumeration, int32_t index) {
    const ElementReach reach = Reach(enumeration, index);
    if (!reach.reached) return 0;
    if (reach.code != Result::kOk) return reach.code;
    if (reach.structure == nullptr) return 0;
    ElementHold element(reach.structure);
    return static_cast<Side*>(reach.structure)->GetLength(kValue);
}

} // namespace

int32_t ROEnumerationImpl_base::RawLength(const char*) {
    return LengthOf<KeyAccess::Read::String>(*this, CurrentIndex());
}
int32_t ROEnumerationImpl_base::RawWLength(const char*) {
    return LengthOf<KeyAccess::Read::WString>(*this, CurrentIndex());
}

template <class T> int32_t EnumerationImpl_base<T>::SetIndex(int32_t index) {
    WriteLock lock(this->Locks());
    if (this->stateLocation_ != nullptr) {
        if (*this->stateLocation_ == EnumerationState::kGone) return Result::kGone;
        *this->stateLocation_ = EnumerationState::kSet;
    }
    if (index < 0 || index >= GetCount()) return Result::kBadArgument;
    if (index == *this->indexLocation_) return Result::kOk;
    *this->indexLocation_ = index;
    if (changedLocation_ != nullptr) *changedLocation_ = true;
    return CopyValue(this->RawType(nullptr), true);
}

namespace {

// The text of "Value" read into a scratch record of the length the element reports.
template <class Side, class Char, class Record> struct ScratchText {
    explicit ScratchText(ReadOnlyStructure& element)
        : characters(static_cast<size_t>(std::max(static_cast<Side&>(element).GetLength(kValue), 1)), Char{}),
          record{static_cast<int32_t>(characters.size()), characters.data()},
          read(static_cast<Side&>(element).Get(kValue, &record)) {}
    std::vector<Char> characters;
    Record record;
    int32_t read;
};

// A reference read from the element, given back once the bound variable has taken it.
template <class R> class ReadReference {
public:
    ReadReference() = default;
    ReadReference(const ReadReference&) = delete;
    ReadReference& operator=(const ReadReference&) = delete;
    ~ReadReference() { ReleaseReference(object); }
    R* object = nullptr;
};

} // namespace

template <class T> int32_t EnumerationImpl_base<T>::CopyValue(int32_t kind, bool report) {
    constexpr bool kInteger = std::is_same_v<T, int32_t>;
    const ElementReach reach = Reach(*this, this->CurrentIndex());
    if (!reach.reached) return Result::kNoValue;
    if (reach.code != Result::kOk) return reach.code;
    if (reach.structure == nullptr) return Result::kNotSupported;
    T& bound = *valueLocation_;
    int32_t read = Result::kOk;
    int32_t outcome = kCopyRefused;
    ReadReference<ReadOnlyStructure> structure;
    ReadReference<ReadOnlyEnumeration> enumeration;
    {
        ElementHold element(reach.structure);
        ReadOnlyStructure& source = *reach.structure;
        switch (kind) {
        case ValueType::kBoolean:
        case ValueType::kTrigger: {
            bool value = false;
            read = source.GetBoolean(kValue, &value);
            if constexpr (kInteger)
                if (read == Result::kOk) outcome = AssignIfChanged(bound, value);
            break;
        }
        case ValueType::kInteger: {
            int32_t value = 0;
            read = source.GetInteger(kValue, &value);
            if constexpr (kInteger)
                if (read == Result::kOk) outcome = AssignIfChanged(bound, value);
            break;
        }
        case ValueType::kReal: {
            double value = 0.0;
            read = source.GetReal(kValue, &value);
            if constexpr (kInteger)
                if (read == Result::kOk) outcome = AssignIfChanged(bound, value);
            break;
        }
        case ValueType::kGuid: {
            Guid value;
            read = source.GetIdentifier(kValue, &value);
            break;
        }
        case ValueType::kString: {
            const ScratchText<KeyAccess::Read::String, char, StringBuffer> text(source);
            read = text.read;
            if constexpr (kInteger)
                if (read == Result::kOk) outcome = AssignIfChanged(bound, text.record);
            break;
        }
        case ValueType::kWString: {
            const ScratchText<KeyAccess::Read::WString, char16_t, WStringBuffer> text(source);
            read = text.read;
            if constexpr (kInteger)
                if (read == Result::kOk) outcome = AssignIfChanged(bound, text.record);
            break;
        }
        case ValueType::kStructure:
        case ValueType::kStructureReference:
            read = source.GetStructure(kValue, &structure.object);
            if (read == Result::kOk) outcome = AssignIfChanged(bound, structure.object);
            break;
        case ValueType::kList:
        case ValueType::kListReadOnly:
        case ValueType::kListDynamic: {
            ReadReference<ReadOnlyList> list;
            read = source.GetList(kValue, &list.object);
            break;
        }
        case ValueType::kEnumeration:
        case ValueType::kEnumerationReadOnly:
            read = source.GetEnumeration(kValue, &enumeration.object);
            if (read == Result::kOk) outcome = AssignIfChanged(bound, enumeration.object);
            break;
        case ValueType::kFlag:
            break;
        case ValueType::kAlias: {
            const char* name = nullptr;
            read = source.GetAlias(kValue, &name);
            if constexpr (!kInteger) {
                if (read == Result::kOk) {
                    bound = name;
                    outcome = kCopyChanged; // names are never compared
                }
            }
            break;
        }
        default:
            return Result::kNoValue;
        }
    }
    if (read != Result::kOk) return read;
    if (outcome == kCopyRefused) return Result::kNoValue;
    if (outcome == kCopyChanged && report) {
        this->ReportValueChange(0);
        if (changedLocation_ != nullptr) *changedLocation_ = true;
    }
    return Result::kOk;
}

template class EnumerationImpl_base<int32_t>;
template class EnumerationImpl_base<const char*>;

namespace {

template <class T> constexpr const char* KindText() {
    if constexpr (std::is_same_v<T, int32_t>)
        return "Integer Enumeration";
    else
        return "Key Enumeration";
}

} // namespace

template <class T>
EnumerationImpl<T>::EnumerationImpl(Lumaret::ThreadSafety* owner, int32_t* indexCell, bool* changedFlag,
                                    int32_t* stateCell, const char* kindText)
    : ROEnumerationImpl_base(indexCell), ReferenceCount(kindText != nullptr ? kindText : "EnumerationImpl"),
      AggregateThreadSafe(owner) {
    this->stateLocation_ = stateCell;
    this->changedLocation_ = changedFlag;
}

template <class T>
Lumaret::Enumeration* EnumerationImpl<T>::Create(Lumaret::ThreadSafety* owner, int32_t identifier,
                                                 int32_t initialIndex, T* boundVariable, int32_t* indexCell,
                                                 bool* changedFlag, int32_t* stateCell) {
    if (identifier == -1) return nullptr;
    auto* const object =
        new (std::nothrow) EnumerationImpl(owner, indexCell, changedFlag, stateCell, KindText<T>());
    if (object == nullptr) return nullptr;
    object->BindValue(boundVariable);
    *object->indexLocation_ = initialIndex;
    object->ManagedEnumeration::SetIdentifier(identifier);
    if (object->CopyValue(object->RawType(nullptr), false) != Result::kOk) {
        static_cast<Lumaret::ReferenceCount*>(static_cast<ReferenceCount*>(object))->Release();
        return nullptr;
    }
    return static_cast<Lumaret::Enumeration*>(object);
}

template class EnumerationImpl<int32_t>;
template class EnumerationImpl<const char*>;

} // namespace Lumaret::Implementation
