// The property core that carries a property's label, key, data and flags (alone it serves for
// groups), and the value hook every property hands out.
#pragma once

#include <cstdint>
#include <mutex>

#include "encoder/gildane/plugin/PluginMemory.h"
#include "outside/encoder-framework/Properties.h"

namespace gildane {

// The hook: a value for the framework and a callback of the codec. Objects of this kind live in
// Memory Service memory and end when their last reference goes.
class CPropertyHook final : public Tondrel::IVPropertyHook {
public:
    // One reference; null when memory is short. owner may be null.
    static CPropertyHook* Create(Tondrel::IVUnknown* owner);
    explicit CPropertyHook(Tondrel::IVUnknown* owner);

    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    Tondrel::VResult SetValue(uint32_t value) override;
    Tondrel::VResult GetValue(uint32_t* value) override;
    Tondrel::VResult Notify(uintptr_t argument) override;

    // Called from Notify with (argument, userData); null removes it.
    void SetCallback(Tondrel::PropertyHookCallback callback, uintptr_t userData);
    void GetCallback(Tondrel::PropertyHookCallback* callback, uintptr_t* userData);
    // Releases the owner; frees the hook when bit 0 of flags is set.
    void Destroy(uint32_t flags);

private:
    ~CPropertyHook();
    template <typename T> friend void DestroyObject(T*, uint32_t);

    Tondrel::IVUnknown* owner_;
    Tondrel::PropertyHookCallback callback_ = nullptr;
    uintptr_t userData_ = 0;
    uint32_t value_ = 0;
    int32_t references_ = 1;
    std::recursive_mutex lock_;
};

// The core. Getters read under the core's lock as well, so that a value replaced on another thread
// is never read half freed.
class CProperty final : public Tondrel::IVProperty {
public:
    // Label, help and data absent, key, parent key and data type 0, flags 1, a fresh identifier and
    // a new hook; one reference to owner and listener when given. Null when memory is short.
    static CProperty* Create(Tondrel::IVUnknown* owner, Tondrel::IVPropertyListener* listener);
    CProperty(Tondrel::IVUnknown* owner, Tondrel::IVPropertyListener* listener);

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
    // Groups refuse with kVGroupHasNoValue, empty or null data with kVErrNotFound. A listener sees a
    // copy with the previous value; its refusal puts the previous block back and is the answer.
    // kVErrNoMemory, and no change, when that copy cannot be made.
    Tondrel::VResult SetData(const void* bytes, uint32_t length) override;
    Tondrel::VResult GetFlags(uint32_t* flags) override;
    Tondrel::VResult GetAttribute(uint32_t attribute, uint32_t reserved, uint32_t* value,
                                  uint32_t* size) override;
    Tondrel::VResult Clone(Tondrel::IVProperty** copy) override;
    Tondrel::VResult SetListener(Tondrel::IVPropertyListener* listener) override;
    Tondrel::VResult GetIdentifier(Tondrel::_VGUID* identifier) override;
    Tondrel::VResult ResetToDefault() override;
    // Releases owner, listener and hook and frees texts and blocks; frees the object with bit 0.
    virtual void Destroy(uint32_t flags);

    // The codec's own operations. Label and help from narrow text (kVErrNotFound for null; short
    // memory leaves the text absent).
    Tondrel::VResult SetLabel(const char* text);
    Tondrel::VResult SetHelp(const char* text);
    void SetKey(uint32_t key);
    void SetParentKey(uint32_t key);
    void SetDataType(uint32_t type);
    void SetFlags(uint32_t flags);
    void SetAttribute1(uint32_t value);
    // Replace the block without the listener (StoreData also sets kVFlagChanged); length 0 leaves
    // it absent; kVErrStoreFailed when memory is short (the block is then absent).
    Tondrel::VResult StoreData(const void* bytes, uint32_t length);
    Tondrel::VResult SetDefaultData(const void* bytes, uint32_t length);
    // Copies the data into out only when it is exactly size bytes long; false otherwise.
    bool ReadData(void* out, uint32_t size);
    // A copy as Clone makes it, with its own type; null when memory is short (ok true) or the copy
    // could not be made (ok false).
    CProperty* CloneCore(bool* ok);
    CPropertyHook* Hook() { return hook_; }

private:
    ~CProperty();
    template <typename T> friend void DestroyObject(T*, uint32_t);
    Tondrel::VResult SetNarrowText(char16_t** field, const char* text);
    void CopyFrom(CProperty& source);

    Tondrel::IVUnknown* owner_;
    char16_t* label_ = nullptr;
    char16_t* help_ = nullptr;
    uint32_t key_ = 0;
    uint32_t parentKey_ = 0;
    uint32_t dataType_ = 0;
    void* data_ = nullptr;
    uint32_t dataLength_ = 0;
    void* defaultData_ = nullptr;
    uint32_t defaultLength_ = 0;
    uint32_t flags_ = 1;
    Tondrel::_VGUID identifier_;
    int32_t references_ = 1;
    uint32_t attribute1_ = 0;
    CPropertyHook* hook_ = nullptr;
    Tondrel::IVPropertyListener* listener_;
    std::recursive_mutex lock_;
};

} // namespace gildane
