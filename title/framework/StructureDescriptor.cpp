// Structure descriptors: building them from key tables, their key descriptions and default readers.
#include "title/framework/StructureDescriptor.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

#include "title/framework/KeyIterators.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/StructureManager.h"

namespace Lumaret::Implementation {

namespace {

constexpr const char* kDefaultAttribute = "Default";

struct LifetimePool {
    std::mutex mutex;
    std::vector<std::unique_ptr<std::max_align_t[]>> blocks;
};

// Never destroyed: what it holds is referenced by structures until the process ends.
LifetimePool& Pool() {
    static auto* const pool = new LifetimePool();
    return *pool;
}

struct RealLimitsRecord {
    double defaultValue;
    double max;
    double min;
    double step;
};

const KeyTableRow kRealLimitsTable[] = {
    {"Default", ValueType::kReal, 0, 0, offsetof(RealLimitsRecord, defaultValue), -1},
    {"Max", ValueType::kReal, 0, 0, offsetof(RealLimitsRecord, max), -1},
    {"Min", ValueType::kReal, 0, 0, offsetof(RealLimitsRecord, min), -1},
    {"Step", ValueType::kReal, 0, 0, offsetof(RealLimitsRecord, step), -1},
};

} // namespace

void* AllocateForProcessLifetime(size_t bytes) {
    const size_t units = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    auto block = std::make_unique<std::max_align_t[]>(units > 0 ? units : 1);
    void* const memory = block.get();
    LifetimePool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    pool.blocks.push_back(std::move(block));
    return memory;
}

bool KeyOrder::operator()(const char* left, const char* right) const {
    for (size_t i = 0;; ++i) {
        const auto l = static_cast<signed char>(left[i]);
        const auto r = static_cast<signed char>(right[i]);
        if (l != r) return l < r;
        if (l == 0) return false;
    }
}

StructureDescriptor_Base::StructureDescriptor_Base(ReadOnlyStructure* descriptions, const KeyRecord* first,
                                                   const KeyRecord* end, int32_t identifier)
    : ReferenceCount("StructureDescriptor"), descriptions_(descriptions) {
    if (descriptions_ != nullptr) descriptions_->AddRef();
    if (identifier != -1) SetStructureType(identifier);
    for (const KeyRecord* record = first; record != nullptr && record != end; ++record) {
        keyMap_.insert_or_assign(record->key, KeyInfo{record->type, record->identifier});
        keyList_.push_back(record->key);
    }
    if (descriptions_ != nullptr) {
        if (ReadOnlyKeyDataIterator* keys = descriptions_->CreateKeyIterator()) {
            do {
                keyList_.push_back(keys->GetKey());
            } while (keys->Next());
            static_cast<Lumaret::ReferenceCount*>(keys)->Release();
        }
    }
    std::sort(keyList_.begin(), keyList_.end(), KeyOrder());
    keyList_.erase(std::unique(keyList_.begin(), keyList_.end(),
                               [](const char* a, const char* b) { return std::strcmp(a, b) == 0; }),
                   keyList_.end());
}

void StructureDescriptor_Base::DestroyCode() {
    ReleaseReference(descriptions_);
    descriptions_ = nullptr;
}

int32_t StructureDescriptor_Base::GetKeyDescriptor(const char* key, ReadOnlyStructure** out) {
    ReadLock lock(this);
    if (key == nullptr) return Result::kNoValue;
    const auto found = keyMap_.find(key);
    if (found != keyMap_.end() &&
        (found->second.type == ValueType::kStructure ||
         found->second.type == ValueType::kStructureReference) &&
        found->second.identifier != -1) {
        Lumaret::StructureManager* const manager = FrameworkStructureManager();
        if (manager == nullptr) return Result::kNotSupported;
        Lumaret::StructureDescriptor* nested = nullptr;
        if (manager->Find(found->second.identifier, &nested) == Result::kOk) {
            auto* const structure = static_cast<ReadOnlyStructure*>(nested);
            if (out != nullptr) {
                *out = structure;
            } else {
                structure->Release();
            }
            return Result::kOk;
        }
    }
    if (descriptions_ == nullptr) return Result::kNotHeld;
    return descriptions_->GetStructure(key, out);
}

int32_t StructureDescriptor_Base::GetKeyDescriptorReserved1(const char*, ReadOnlyStructure**) {
    return Result::kNotSupported;
}

int32_t StructureDescriptor_Base::GetKeyDescriptorReserved2(const char*, ReadOnlyStructure**) {
    return Result::kNotSupported;
}

ReadOnlyDataIterator* StructureDescriptor_Base::CreateIterator() {
    return CreateKeyIterator();
}

ReadOnlyKeyDataIterator* StructureDescriptor_Base::CreateKeyIterator() {
    return StructureKeyReadOnlyIterator::Create(keyList_.data(), keyList_.data() + keyList_.size(), this);
}

int32_t StructureDescriptor_Base::RawType(const char* key) {
    ReadLock lock(this);
    if (key == nullptr) return ValueType::kNone;
    const auto found = keyMap_.find(key);
    if (found != keyMap_.end()) return found->second.type;
    ReadOnlyStructure* description = nullptr;
    if (GetKeyDescriptor(key, &description) != Result::kOk || description == nullptr) return ValueType::kNone;
    const int32_t type = description->GetType(kDefaultAttribute);
    description->Release();
    return type;
}

// Reads the description's "Default" with the reader: a failed description lookup becomes 100, a
// missing description -1.
template <class Read> int32_t StructureDescriptor_Base::ReadDefault(const char* key, Read read) {
    ReadLock lock(this);
    ReadOnlyStructure* description = nullptr;
    if (GetKeyDescriptor(key, &description) != Result::kOk) return Result::kNotHeld;
    if (description == nullptr) return Result::kNoValue;
    const int32_t answer = read(*description);
    description->Release();
    return answer;
}

int32_t StructureDescriptor_Base::RawLength(const char* key) {
    ReadLock lock(this);
    ReadOnlyStructure* description = nullptr;
    if (GetKeyDescriptor(key, &description) != Result::kOk) return 0;
    if (description == nullptr) return -1;
    const int32_t length = static_cast<KeyAccess::Read::String*>(description)->GetLength(kDefaultAttribute);
    description->Release();
    return length;
}

int32_t StructureDescriptor_Base::RawWLength(const char* key) {
    ReadLock lock(this);
    ReadOnlyStructure* description = nullptr;
    if (GetKeyDescriptor(key, &description) != Result::kOk) return 0;
    if (description == nullptr) return -1;
    const int32_t length = static_cast<KeyAccess::Read::WString*>(description)->GetLength(kDefaultAttribute);
    description->Release();
    return length;
}

int32_t StructureDescriptor_Base::RawBoolean(const char* key, bool* out) {
    return ReadDefault(key, [out](ReadOnlyStructure& d) { return d.GetBoolean(kDefaultAttribute, out); });
}
int32_t StructureDescriptor_Base::RawInteger(const char* key, int32_t* out) {
    return ReadDefault(key, [out](ReadOnlyStructure& d) { return d.GetInteger(kDefaultAttribute, out); });
}
int32_t StructureDescriptor_Base::RawReal(const char* key, double* out) {
    return ReadDefault(key, [out](ReadOnlyStructure& d) { return d.GetReal(kDefaultAttribute, out); });
}
int32_t StructureDescriptor_Base::RawGuid(const char* key, Guid* out) {
    return ReadDefault(key, [out](ReadOnlyStructure& d) { return d.GetIdentifier(kDefaultAttribute, out); });
}
int32_t StructureDescriptor_Base::RawName(const char* key, const char** out) {
    return ReadDefault(key, [out](ReadOnlyStructure& d) { return d.GetAlias(kDefaultAttribute, out); });
}
int32_t StructureDescriptor_Base::RawString(const char* key, StringBuffer* record) {
    return ReadDefault(key, [record](ReadOnlyStructure& d) {
        return static_cast<KeyAccess::Read::String&>(d).Get(kDefaultAttribute, record);
    });
}
int32_t StructureDescriptor_Base::RawWString(const char* key, WStringBuffer* record) {
    return ReadDefault(key, [record](ReadOnlyStructure& d) {
        return static_cast<KeyAccess::Read::WString&>(d).Get(kDefaultAttribute, record);
    });
}
int32_t StructureDescriptor_Base::RawList(const char* key, ReadOnlyList** out) {
    return ReadDefault(key, [out](ReadOnlyStructure& d) { return d.GetList(kDefaultAttribute, out); });
}
int32_t StructureDescriptor_Base::RawEnumeration(const char* key, ReadOnlyEnumeration** out) {
    return ReadDefault(key, [out](ReadOnlyStructure& d) { return d.GetEnumeration(kDefaultAttribute, out); });
}

// A nested structure's raw value is its description itself.
int32_t StructureDescriptor_Base::RawStructure(const char* key, ReadOnlyStructure** out) {
    return GetKeyDescriptor(key, out);
}

// A flag has no default: 100 when nothing describes it, -1 otherwise.
int32_t StructureDescriptor_Base::RawFlag(const char* key) {
    ReadLock lock(this);
    ReadOnlyStructure* description = nullptr;
    if (GetKeyDescriptor(key, &description) != Result::kOk) return Result::kNotHeld;
    ReleaseReference(description);
    return Result::kNoValue;
}

Lumaret::StructureDescriptor* CreateStructureDescriptor(ReadOnlyStructure* descriptions,
                                                        const KeyRecord* first, const KeyRecord* end,
                                                        int32_t identifier) {
    return new StructureDescriptor(descriptions, first, end, identifier);
}

ReadOnlyStructure* MakeRealLimits(double defaultValue, double min, double max, double step,
                                  const char* const* flagNames) {
    auto* const record = static_cast<RealLimitsRecord*>(AllocateForProcessLifetime(sizeof(RealLimitsRecord)));
    *record = RealLimitsRecord{defaultValue, max, min, step};
    return UA_Details::StandAloneUniversalKeyAccessor::Create(
        record, record + 1, std::begin(kRealLimitsTable), std::end(kRealLimitsTable), -1, flagNames);
}

ReadOnlyStructure* MakeRealLimitsPlain(double defaultValue, double min, double max, double step) {
    return MakeRealLimits(defaultValue, min, max, step, nullptr);
}

void MakeKeyRecordEntry(KeyTableRow* entry, const char* key, ReadOnlyStructure* description) {
    auto* const cell =
        static_cast<ReadOnlyStructure**>(AllocateForProcessLifetime(sizeof(ReadOnlyStructure*)));
    *cell = description;
    *entry =
        KeyTableRow{key, ValueType::kStructureReference, 0, 0, reinterpret_cast<std::uintptr_t>(cell), 0};
}

Lumaret::StructureDescriptor* BuildDescriptor(const KeyRecord* first, const KeyRecord* end,
                                              const KeyTableRow* descriptionsFirst,
                                              const KeyTableRow* descriptionsEnd, int32_t identifier) {
    ReadOnlyStructure* descriptions = nullptr;
    if (descriptionsFirst != descriptionsEnd) {
        descriptions = UA_Details::StandAloneUniversalKeyAccessor::CreateOverTable(
            descriptionsFirst, descriptionsEnd, -1, nullptr);
    }
    Lumaret::StructureDescriptor* const descriptor =
        CreateStructureDescriptor(descriptions, first, end, identifier);
    ReleaseReference(descriptions);
    return descriptor;
}

} // namespace Lumaret::Implementation
