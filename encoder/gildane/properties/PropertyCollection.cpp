// The settings tree root and the change list.
#include "encoder/gildane/properties/PropertyCollection.h"

#include "encoder/gildane/plugin/CountedLock.h"

#include <algorithm>
#include <cstring>

namespace gildane {

using namespace Tondrel;

namespace {

using ListGuard = std::lock_guard<std::recursive_mutex>;

IVProperty* Referenced(IVProperty* property) {
    if (property != nullptr) property->AddRef();
    return property;
}

// Stores the property with a new reference, or null.
VResult Hand(IVProperty** out, IVProperty* property, VResult result) {
    *out = Referenced(property);
    return result;
}

} // namespace

CPropertyCollection* CPropertyCollection::Create(IVUnknown* owner) {
    try {
        return NewObject<CPropertyCollection>(owner);
    } catch (...) {
        return nullptr;
    }
}

CPropertyCollection::CPropertyCollection(IVUnknown* owner) : owner_(owner) {
    if (owner_ != nullptr) owner_->AddRef();
}

CPropertyCollection::~CPropertyCollection() {
    ListGuard guard(lock_);
    if (owner_ != nullptr) owner_->Release();
    for (IVProperty* property : properties_) property->Release();
    properties_.clear();
    FreeBuffer(version_);
}

void CPropertyCollection::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CPropertyCollection::QueryInterface(const _VGUID& iid, void** out) {
    return AnswerInterface(static_cast<IVPropertyCollection*>(this), kIID_IVPropertyCollection, iid, out);
}

uint32_t CPropertyCollection::AddRef() {
    return AddReference(references_, lock_);
}

uint32_t CPropertyCollection::Release() {
    return DropReference(this, references_, lock_);
}

VResult CPropertyCollection::GetCount(uint32_t* count) {
    if (count == nullptr) return kVErrNotFound;
    ListGuard guard(lock_);
    *count = uint32_t(properties_.size());
    return kVOk;
}

VResult CPropertyCollection::GetAt(uint32_t index, IVProperty** property) {
    ListGuard guard(lock_);
    if (property == nullptr || index >= properties_.size()) return kVErrNotFound;
    return Hand(property, properties_[index], kVOk);
}

uint32_t CPropertyCollection::IndexOfKey(uint32_t key) {
    for (uint32_t i = 0; i < properties_.size(); ++i) {
        uint32_t own = 0;
        if (properties_[i]->GetKey(&own) == kVOk && own == key) return i;
    }
    return uint32_t(properties_.size());
}

VResult CPropertyCollection::FindByKey(uint32_t key, IVProperty** property) {
    return FindByKeyAt(key, property, nullptr);
}

VResult CPropertyCollection::FindByKeyAt(uint32_t key, IVProperty** property, uint32_t* position) {
    if (property == nullptr) return kVErrNullPointer;
    ListGuard guard(lock_);
    const uint32_t index = IndexOfKey(key);
    if (position != nullptr) *position = index;
    if (index == properties_.size()) return Hand(property, nullptr, kVErrEncoderLibrary);
    return Hand(property, properties_[index], kVOk);
}

VResult CPropertyCollection::FindByLabel(const char16_t* label, IVProperty** property) {
    if (property == nullptr) return kVErrNullPointer;
    *property = nullptr;
    if (label == nullptr) return kVErrNotFound;
    const size_t wanted = WideLength(label);
    ListGuard guard(lock_);
    for (IVProperty* candidate : properties_) {
        uint32_t length = 0;
        candidate->GetLabel(nullptr, &length);
        if (length != wanted) continue;
        auto* text = static_cast<char16_t*>(Allocate((size_t(length) + 1) * sizeof(char16_t)));
        if (text == nullptr) return kVErrNoMemory;
        candidate->GetLabel(text, &length);
        const bool same = std::memcmp(text, label, wanted * sizeof(char16_t)) == 0;
        FreeBuffer(text);
        if (same) return Hand(property, candidate, kVOk);
    }
    return kVErrNotFound;
}

VResult CPropertyCollection::GetVersion(char16_t* buffer, uint32_t* length) {
    ListGuard guard(lock_);
    const size_t units = WideLength(version_);
    if (length != nullptr) *length = uint32_t(units);
    if (buffer != nullptr && version_ != nullptr)
        std::memcpy(buffer, version_, (units + 1) * sizeof(char16_t));
    return kVOk;
}

VResult CPropertyCollection::Add(IVProperty* property) {
    return InsertAt(UINT32_MAX, property);
}

VResult CPropertyCollection::RemoveByKey(uint32_t key) {
    ListGuard guard(lock_);
    const uint32_t index = IndexOfKey(key);
    if (index < properties_.size()) RemoveAt(index);
    return kVOk;
}

VResult CPropertyCollection::RemoveAt(uint32_t index) {
    ListGuard guard(lock_);
    if (index >= properties_.size()) return kVErrOutOfRange;
    IVProperty* removed = properties_[index];
    properties_.erase(properties_.begin() + index);
    removed->Release();
    return kVOk;
}

VResult CPropertyCollection::InsertAt(uint32_t index, IVProperty* property) {
    if (property == nullptr) return kVErrNotFound;
    ListGuard guard(lock_);
    const auto at = index < properties_.size() ? properties_.begin() + index : properties_.end();
    try {
        properties_.insert(at, property);
    } catch (...) {
        return kVErrNoMemory;
    }
    property->AddRef();
    return kVOk;
}

VResult CPropertyCollection::NoOperation() {
    ListGuard guard(lock_);
    return kVOk;
}

VResult CPropertyCollection::SetVersion(const char16_t* version) {
    if (version == nullptr) return kVErrNotFound;
    ListGuard guard(lock_);
    char16_t* copy = CopyWideText(version, WideLength(version));
    if (copy == nullptr) return kVErrNoMemory;
    FreeBuffer(version_);
    version_ = copy;
    return kVOk;
}

// ---- change list ----

CPropertyChangeList* CPropertyChangeList::Create() {
    try {
        return NewObject<CPropertyChangeList>();
    } catch (...) {
        return nullptr;
    }
}

void CPropertyChangeList::Destroy() {
    DestroyObject(this, 1);
}

CPropertyChangeList::~CPropertyChangeList() {
    for (const Entry& entry : entries_) {
        if (entry.tree != nullptr) entry.tree->Release();
        if (entry.copy != nullptr) entry.copy->Release();
    }
}

VResult CPropertyChangeList::Add(uint32_t position, IVProperty* tree, IVProperty* copy, uint32_t kind) {
    ListGuard guard(lock_);
    try {
        entries_.push_back({tree, copy, kind, position});
    } catch (...) {
        return kVErrNoMemory;
    }
    Referenced(tree);
    Referenced(copy);
    return kVOk;
}

VResult CPropertyChangeList::Sort() {
    ListGuard guard(lock_);
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.position < b.position; });
    return kVOk;
}

uint32_t CPropertyChangeList::Count() {
    ListGuard guard(lock_);
    return uint32_t(entries_.size());
}

VResult CPropertyChangeList::GetAt(uint32_t index, IVProperty** tree, IVProperty** copy, uint32_t* kind) {
    ListGuard guard(lock_);
    if (index >= entries_.size()) return kVErrOutOfRange;
    const Entry& entry = entries_[index];
    if (tree != nullptr) *tree = Referenced(entry.tree);
    if (copy != nullptr) *copy = Referenced(entry.copy);
    if (kind != nullptr) *kind = entry.kind;
    return kVOk;
}

} // namespace gildane
