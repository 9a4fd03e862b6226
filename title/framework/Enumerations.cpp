// The enumeration manager, the descriptors of enumeration kinds and their registration.
#include "title/framework/Enumerations.h"

#include <atomic>

#include "title/framework/ScopedLocks.h"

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

EnumerationDescriptorImpl::EnumerationDescriptorImpl(ReadOnlyStructure* const* first,
                                                     ReadOnlyStructure* const* end, int32_t identifier,
                                                     int32_t defaultIndex)
    : ReferenceCount("EnumerationDescriptorImpl"), identifier_(identifier), defaultIndex_(defaultIndex) {
    for (ReadOnlyStructure* const* element = first; element != nullptr && element != end; ++element) {
        if (*element != nullptr) (*element)->AddRef();
        elements_.push_back(*element);
    }
}

bool EnumerationDescriptorImpl::GetID(int32_t* out) {
    if (identifier_ == -1) return false;
    if (out != nullptr) *out = identifier_;
    return true;
}

int32_t EnumerationDescriptorImpl::GetCount() {
    return static_cast<int32_t>(elements_.size());
}

int32_t EnumerationDescriptorImpl::GetIndex(int32_t* out) {
    if (out == nullptr) return Result::kNoBuffer;
    ReadLock lock(this);
    *out = defaultIndex_;
    return Result::kOk;
}

int32_t EnumerationDescriptorImpl::GetElement(int32_t index, ReadOnlyStructure** out) {
    if (index < 0 || static_cast<size_t>(index) >= elements_.size()) return Result::kNoBuffer;
    ReadOnlyStructure* const element = elements_[static_cast<size_t>(index)];
    if (element == nullptr) return Result::kNoValue;
    if (out != nullptr) {
        element->AddRef();
        *out = element;
    }
    return Result::kOk;
}

void EnumerationDescriptorImpl::DestroyCode() {
    for (ReadOnlyStructure*& element : elements_) {
        ReleaseReference(element);
        element = nullptr;
    }
    elements_.clear();
}

int32_t RegisterEnumeration(ReadOnlyStructure* const* first, ReadOnlyStructure* const* end,
                            int32_t identifier, int32_t defaultIndex) {
    Lumaret::EnumerationManager* const manager = FrameworkEnumerationManager();
    if (manager == nullptr) return Result::kNotSupported;
    auto* const descriptor = new EnumerationDescriptorImpl(first, end, identifier, defaultIndex);
    const int32_t answer = manager->Register(identifier, descriptor);
    static_cast<Lumaret::ReferenceCount*>(descriptor)->Release();
    return answer;
}

} // namespace Lumaret::Implementation
