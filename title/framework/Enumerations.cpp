// The enumeration manager, the descriptors of enumeration kinds and their registration.
#include "title/framework/Enumerations.h"

#include <atomic>
#include <iterator>
#include <new>
#include <utility>

#include "title/framework/ScopedLocks.h"
#include "title/framework/StructureVectorIterator.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

namespace {
std::atomic<EnumerationManagerSource> enumerationManagerSource{nullptr};
} // namespace

Lumaret::EnumerationManager* FrameworkEnumerationManager() {
    const EnumerationManagerSource source = enumerationManagerSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : nullptr;
}

EnumerationManagerSource SetEnumerationManagerSource(EnumerationManagerSource source) {
    return enumerationManagerSource.exchange(source, std::memory_order_acq_rel);
}

EnumerationManagerImpl::~EnumerationManagerImpl() {
    for (auto& [identifier, descriptor] : descriptors_) descriptor->Release();
    descriptors_.clear();
}

int32_t EnumerationManagerImpl::Find(int32_t identifier, EnumerationDescriptor** out) {
    std::lock_guard lock(mutex_);
    const auto found = descriptors_.find(static_cast<uint32_t>(identifier));
    if (found == descriptors_.end()) return kNotHeld;
    if (out != nullptr) {
        found->second->AddRef();
        *out = found->second;
    }
    return Result::kOk;
}

int32_t EnumerationManagerImpl::Register(int32_t identifier, EnumerationDescriptor* descriptor) {
    if (descriptor == nullptr) return Result::kNoBuffer;
    int32_t own = 0;
    if (!descriptor->GetID(&own) || own != identifier) return Result::kNoBuffer;
    std::lock_guard lock(mutex_);
    const auto [place, inserted] = descriptors_.try_emplace(static_cast<uint32_t>(identifier), descriptor);
    if (!inserted) return kAlreadyHeld;
    descriptor->AddRef();
    return Result::kOk;
}

bool EnumerationManagerImpl::IsRegistered(int32_t identifier) {
    return Find(identifier, nullptr) == Result::kOk;
}

ManagedEnumeration::~ManagedEnumeration() {
    ReleaseReference(descriptor_.exchange(nullptr, std::memory_order_acq_rel));
    ReleaseReference(elementList_.exchange(nullptr, std::memory_order_acq_rel));
}

void ManagedEnumeration::SetIdentifier(int32_t identifier) {
    if (identifier == -1) return;
    identifier_ = identifier;
    hasIdentifier_ = true;
}

bool ManagedEnumeration::GetID(int32_t* out) {
    if (hasIdentifier_ && out != nullptr) *out = identifier_;
    return hasIdentifier_;
}

namespace {

// Keeps found in the cache unless another thread was first: then found's reference is given back and
// the kept one answered.
template <class T> T* KeepFirst(std::atomic<T*>& cache, T* found) {
    T* expected = nullptr;
    if (cache.compare_exchange_strong(expected, found, std::memory_order_acq_rel, std::memory_order_acquire))
        return found;
    ReleaseReference(found);
    return expected;
}

} // namespace

Lumaret::EnumerationDescriptor* ManagedEnumeration::GetDescriptor() {
    if (!hasIdentifier_) return nullptr;
    if (Lumaret::EnumerationDescriptor* const kept = descriptor_.load(std::memory_order_acquire)) return kept;
    Lumaret::EnumerationManager* const manager = FrameworkEnumerationManager();
    if (manager == nullptr) return nullptr;
    Lumaret::EnumerationDescriptor* found = nullptr;
    if (manager->Find(identifier_, &found) != Result::kOk || found == nullptr) return nullptr;
    return KeepFirst(descriptor_, found);
}

Lumaret::ReadOnlyList* ManagedEnumeration::GetElementList() {
    if (Lumaret::ReadOnlyList* const kept = elementList_.load(std::memory_order_acquire)) return kept;
    Lumaret::EnumerationDescriptor* const descriptor = GetDescriptor();
    if (descriptor == nullptr) return nullptr;
    Lumaret::ReadOnlyList* found = nullptr;
    if (static_cast<KeyAccess::Read::ReadOnlyHighLevelTypes*>(descriptor)->GetList("Elements", &found) !=
            Result::kOk ||
        found == nullptr)
        return nullptr;
    return KeepFirst(elementList_, found);
}

void EnumerationDescriptorListDataContainer::DestroyData() {
    for (ReadOnlyStructure*& element : elements_) {
        ReleaseReference(element);
        element = nullptr;
    }
    elements_.clear();
}

Lumaret::ReadOnlyList* EnumerationDescriptorList::Create(ReadOnlyStructure* const* first,
                                                         ReadOnlyStructure* const* last) {
    auto* const list = new (std::nothrow) EnumerationDescriptorList;
    if (list == nullptr) {
        for (ReadOnlyStructure* const* element = first; element != last; ++element)
            ReleaseReference(*element);
        return nullptr;
    }
    if (first != nullptr) list->elements_.assign(first, last);
    return list;
}

int32_t EnumerationDescriptorList::GetAt(uint32_t index, Access::Read::ReadOnlyAccessor** out) {
    if (out == nullptr || elements_.empty() || index >= elements_.size()) return Result::kBadArgument;
    ReadOnlyStructure* const* const begin = elements_.data();
    Lumaret::ReadOnlyDataIterator* const iterator = StructureVectorIterator::Create(
        static_cast<ReadOnlyList*>(this), begin, begin + elements_.size(), begin + index);
    *out = iterator;
    return iterator != nullptr ? Result::kOk : Result::kNoValue;
}

int32_t EnumerationDescriptorList::GetCount() {
    return static_cast<int32_t>(elements_.size());
}

Lumaret::ReadOnlyDataIterator* EnumerationDescriptorList::CreateIterator() {
    if (elements_.empty()) return nullptr;
    ReadOnlyStructure* const* const begin = elements_.data();
    return StructureVectorIterator::Create(static_cast<ReadOnlyList*>(this), begin, begin + elements_.size(),
                                           begin);
}

namespace {

// The inner structure's one key over the element-list field: the list itself, read-only, no changed
// mark. Shared by every descriptor.
constexpr KeyTableRow kElementsTable[] = {
    {"Elements", ValueType::kListReadOnly, 0, 0, 0, -1},
};

} // namespace

bool EnumerationDescriptorImpl_base::Initialise(ReadOnlyList* list, int32_t identifier,
                                                int32_t defaultIndex) {
    defaultIndex_ = defaultIndex;
    elementList_ = list;
    if (list != nullptr) list->AddRef();
    inner_ = UA_Details::StandAloneUniversalKeyAccessor::Create(
        &elementList_, &elementList_ + 1, std::begin(kElementsTable), std::end(kElementsTable), -1, nullptr);
    SetIdentifier(identifier);
    return inner_ != nullptr;
}

void EnumerationDescriptorImpl_base::ReleaseParts() {
    ReleaseReference(std::exchange(inner_, nullptr));
    ReleaseReference(std::exchange(elementList_, nullptr));
}

int32_t EnumerationDescriptorImpl_base::GetElements(ReadOnlyList** out) {
    return static_cast<KeyAccess::Read::ReadOnlyHighLevelTypes*>(this)->GetList("Elements", out);
}

int32_t EnumerationDescriptorImpl_base::GetCount() {
    return elementList_ != nullptr ? elementList_->GetCount() : 0;
}

int32_t EnumerationDescriptorImpl_base::GetIndex(int32_t* out) {
    ReadLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (out == nullptr) return Result::kBadArgument;
    *out = defaultIndex_;
    return Result::kOk;
}

// Everything else the inner structure answers; after the destroy codes have run there is none, and
// the reads answer as for an unknown key.
Lumaret::ReadOnlyDataIterator* EnumerationDescriptorImpl_base::CreateIterator() {
    return inner_ != nullptr ? inner_->CreateIterator() : nullptr;
}
Lumaret::ReadOnlyKeyDataIterator* EnumerationDescriptorImpl_base::CreateKeyIterator() {
    return inner_ != nullptr ? inner_->CreateKeyIterator() : nullptr;
}
bool EnumerationDescriptorImpl_base::GetStructureType(int32_t* out) {
    return inner_ != nullptr && inner_->GetStructureType(out);
}
int32_t EnumerationDescriptorImpl_base::RawType(const char* key) {
    return inner_ != nullptr ? inner_->GetType(key) : ValueType::kNone;
}
int32_t EnumerationDescriptorImpl_base::RawLength(const char* key) {
    return inner_ != nullptr ? static_cast<KeyAccess::Read::String*>(inner_)->GetLength(key) : 0;
}
int32_t EnumerationDescriptorImpl_base::RawWLength(const char* key) {
    return inner_ != nullptr ? static_cast<KeyAccess::Read::WString*>(inner_)->GetLength(key) : 0;
}
int32_t EnumerationDescriptorImpl_base::RawBoolean(const char* key, bool* out) {
    return inner_ != nullptr ? inner_->GetBoolean(key, out) : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawInteger(const char* key, int32_t* out) {
    return inner_ != nullptr ? inner_->GetInteger(key, out) : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawReal(const char* key, double* out) {
    return inner_ != nullptr ? inner_->GetReal(key, out) : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawGuid(const char* key, Guid* out) {
    return inner_ != nullptr ? inner_->GetIdentifier(key, out) : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawName(const char* key, const char** out) {
    return inner_ != nullptr ? inner_->GetAlias(key, out) : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawString(const char* key, StringBuffer* record) {
    return inner_ != nullptr ? static_cast<KeyAccess::Read::String*>(inner_)->Get(key, record)
                             : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawWString(const char* key, WStringBuffer* record) {
    return inner_ != nullptr ? static_cast<KeyAccess::Read::WString*>(inner_)->Get(key, record)
                             : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawStructure(const char* key, ReadOnlyStructure** out) {
    return inner_ != nullptr ? inner_->GetStructure(key, out) : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawList(const char* key, ReadOnlyList** out) {
    return inner_ != nullptr ? inner_->GetList(key, out) : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawEnumeration(const char* key, ReadOnlyEnumeration** out) {
    return inner_ != nullptr ? inner_->GetEnumeration(key, out) : Result::kNoValue;
}
int32_t EnumerationDescriptorImpl_base::RawFlag(const char* key) {
    bool present = false;
    return inner_ != nullptr ? inner_->GetBoolean(key, &present) : Result::kNoValue;
}

EnumerationDescriptorImpl* EnumerationDescriptorImpl::Create(ReadOnlyList* list, int32_t identifier,
                                                             int32_t defaultIndex) {
    auto* const descriptor = new (std::nothrow) EnumerationDescriptorImpl;
    if (descriptor == nullptr) return nullptr;
    if (!descriptor->Initialise(list, identifier, defaultIndex)) {
        static_cast<Lumaret::ReferenceCount*>(static_cast<ReferenceCount*>(descriptor))->Release();
        return nullptr;
    }
    return descriptor;
}

Lumaret::EnumerationDescriptor* CreateEnumerationDescriptor(int32_t identifier,
                                                            ReadOnlyStructure* const* first,
                                                            ReadOnlyStructure* const* last,
                                                            int32_t defaultIndex) {
    const std::vector<ReadOnlyStructure*> elements(first, first != nullptr ? last : first);
    Lumaret::ReadOnlyList* const list =
        EnumerationDescriptorList::Create(elements.data(), elements.data() + elements.size());
    EnumerationDescriptorImpl* const descriptor =
        EnumerationDescriptorImpl::Create(list, identifier, defaultIndex);
    ReleaseReference(list); // the descriptor holds its own
    return descriptor;
}

int32_t RegisterEnumeration(ReadOnlyStructure* const* first, ReadOnlyStructure* const* end,
                            int32_t identifier, int32_t defaultIndex) {
    Lumaret::EnumerationDescriptor* const descriptor =
        CreateEnumerationDescriptor(identifier, first, end, defaultIndex);
    if (descriptor == nullptr) return Result::kNotSupported;
    Lumaret::EnumerationManager* const manager = FrameworkEnumerationManager();
    const int32_t answer =
        manager != nullptr ? manager->Register(identifier, descriptor) : Result::kNotSupported;
    descriptor->Release();
    return answer;
}

} // namespace Lumaret::Implementation
