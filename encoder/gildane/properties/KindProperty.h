// The part every property kind shares: its own reference count and lock around one core, the kind's
// identifier, and the common slots passed on to the core.
#pragma once

#include <cstdint>
#include <mutex>
#include <new>

#include "encoder/gildane/properties/Property.h"

namespace gildane {

// Interface is the kind's interface and Own its identifier. The kind holds one reference to the
// owner and the core's only reference; at zero references it is destroyed through its own destroy
// slot with bit 0 set.
template <typename Interface, const Tondrel::_VGUID* Own> class CKindProperty : public Interface {
public:
    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    Tondrel::VResult GetLabel(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult GetHelp(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult GetKey(uint32_t* key) override;
    Tondrel::VResult GetParentKey(uint32_t* key) override;
    Tondrel::VResult GetDataType(uint32_t* type) override;
    Tondrel::VResult GetDefaultData(void* buffer, uint32_t* length) override;
    Tondrel::VResult GetData(void* buffer, uint32_t* length) override;
    // Under the kind's lock, to the core without further checks.
    Tondrel::VResult SetData(const void* bytes, uint32_t length) override;
    Tondrel::VResult GetFlags(uint32_t* flags) override;
    Tondrel::VResult GetAttribute(uint32_t attribute, uint32_t reserved, uint32_t* value,
                                  uint32_t* size) override;
    Tondrel::VResult SetListener(Tondrel::IVPropertyListener* listener) override;
    Tondrel::VResult GetIdentifier(Tondrel::_VGUID* identifier) override;
    Tondrel::VResult ResetToDefault() override;

    CProperty* Core() { return core_; }

protected:
    // Takes over the core's reference; adds one to owner when given.
    CKindProperty(Tondrel::IVUnknown* owner, CProperty* core);
    ~CKindProperty();
    Tondrel::IVUnknown* Owner() { return owner_; }
    std::recursive_mutex& Lock() { return lock_; }

private:
    Tondrel::IVUnknown* owner_;
    CProperty* core_;
    int32_t references_ = 1;
    std::recursive_mutex lock_;
};

// Labels a new core as every kind does: texts from narrow text, keys and data type.
void LabelCore(CProperty* core, const char* label, const char* help, uint32_t parentKey, uint32_t key,
               uint32_t dataType);

// A new Kind around core (whose reference it takes over), sharing owner. Null, with the core
// released, when core is null or memory is short; an exception passes on after the release.
template <typename Kind> Kind* WrapCore(Tondrel::IVUnknown* owner, CProperty* core) {
    if (core == nullptr) return nullptr;
    Kind* made = nullptr;
    try {
        made = NewObject<Kind>(owner, core);
    } catch (...) {
        core->Release();
        throw;
    }
    if (made == nullptr) core->Release();
    return made;
}

// A new Kind around a clone of source's core; null when memory is short, std::bad_alloc when the
// core's copy failed.
template <typename Kind> Kind* WrapClonedCore(Tondrel::IVUnknown* owner, CProperty* source) {
    bool ok = true;
    CProperty* core = source->CloneCore(&ok);
    if (!ok) throw std::bad_alloc();
    return WrapCore<Kind>(owner, core);
}

// A new Kind around a new core (owner, listener), or null; no exception passes.
template <typename Kind> Kind* NewKind(Tondrel::IVUnknown* owner, Tondrel::IVPropertyListener* listener) {
    try {
        return WrapCore<Kind>(owner, CProperty::Create(owner, listener));
    } catch (...) {
        return nullptr;
    }
}

// Runs a kind's clone: a null out pointer answers kVErrNullPointer; an exception while making it
// kVErrNoMemory; nothing made (short memory) stores null and answers 0.
template <typename Make> Tondrel::VResult CloneKind(Tondrel::IVProperty** copy, Make make) {
    if (copy == nullptr) return Tondrel::kVErrNullPointer;
    *copy = nullptr;
    try {
        *copy = make();
    } catch (...) {
        *copy = nullptr;
        return Tondrel::kVErrNoMemory;
    }
    return Tondrel::kVOk;
}

} // namespace gildane
