// The property core and its value hook: data blocks, the change listener's veto, cloning.
#include "encoder/gildane/properties/Property.h"

#include <cstring>

#include "encoder/gildane/plugin/CountedLock.h"
#include "encoder/gildane/properties/PropertyText.h"

namespace gildane {

using namespace Tondrel;

namespace {

using CoreGuard = std::lock_guard<std::recursive_mutex>;

// Length in characters without terminator, and a copy with terminator into a buffer; an absent
// text has length 0 and copies nothing.
VResult GiveText(const char16_t* text, char16_t* buffer, uint32_t* length) {
    const size_t units = WideLength(text);
    if (length != nullptr) *length = uint32_t(units);
    if (buffer != nullptr && text != nullptr) std::memcpy(buffer, text, (units + 1) * sizeof(char16_t));
    return kVOk;
}

VResult GiveBlock(const void* block, uint32_t size, void* buffer, uint32_t* length) {
    if (length != nullptr) *length = size;
    if (buffer != nullptr && block != nullptr) std::memcpy(buffer, block, size);
    return kVOk;
}

// A copy of the bytes replaces *block (the copy is made first: the bytes may be the old block);
// length 0 or null bytes leave it absent; kVErrStoreFailed, absent, when memory is short.
VResult ReplaceBlock(void** block, uint32_t* blockLength, const void* bytes, uint32_t length) {
    void* fresh = CopyBlock(bytes, length);
    FreeBuffer(*block);
    *block = fresh;
    *blockLength = fresh != nullptr ? length : 0;
    return (length != 0 && bytes != nullptr && fresh == nullptr) ? kVErrStoreFailed : kVOk;
}

VResult GiveValue(uint32_t* out, uint32_t value) {
    if (out != nullptr) *out = value;
    return kVOk;
}

} // namespace

// ---- hook ----

CPropertyHook* CPropertyHook::Create(IVUnknown* owner) {
    return NewObject<CPropertyHook>(owner);
}

CPropertyHook::CPropertyHook(IVUnknown* owner) : owner_(owner) {
    if (owner_ != nullptr) owner_->AddRef();
}

CPropertyHook::~CPropertyHook() {
    if (owner_ != nullptr) owner_->Release();
}

VResult CPropertyHook::QueryInterface(const _VGUID& iid, void** out) {
    CoreGuard guard(lock_);
    return AnswerInterface(static_cast<IVPropertyHook*>(this), kIID_IVPropertyHook, iid, out);
}

uint32_t CPropertyHook::AddRef() {
    return AddReference(references_, lock_);
}

uint32_t CPropertyHook::Release() {
    return DropReference(this, references_, lock_);
}

void CPropertyHook::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CPropertyHook::SetValue(uint32_t value) {
    CoreGuard guard(lock_);
    value_ = value;
    return kVOk;
}

VResult CPropertyHook::GetValue(uint32_t* value) {
    if (value == nullptr) return kVErrNullPointer;
    CoreGuard guard(lock_);
    *value = value_;
    return kVOk;
}

VResult CPropertyHook::Notify(uintptr_t argument) {
    if (argument == 0) return kVErrNullPointer;
    PropertyHookCallback callback = nullptr;
    uintptr_t userData = 0;
    GetCallback(&callback, &userData);
    if (callback != nullptr) callback(argument, userData);
    return kVOk;
}

void CPropertyHook::SetCallback(PropertyHookCallback callback, uintptr_t userData) {
    CoreGuard guard(lock_);
    callback_ = callback;
    userData_ = userData;
}

void CPropertyHook::GetCallback(PropertyHookCallback* callback, uintptr_t* userData) {
    CoreGuard guard(lock_);
    *callback = callback_;
    *userData = userData_;
}

// ---- core ----

CProperty* CProperty::Create(IVUnknown* owner, IVPropertyListener* listener) {
    return NewObject<CProperty>(owner, listener);
}

CProperty::CProperty(IVUnknown* owner, IVPropertyListener* listener) : owner_(owner), listener_(listener) {
    if (owner_ != nullptr) owner_->AddRef();
    if (listener_ != nullptr) listener_->AddRef();
    hook_ = CPropertyHook::Create(owner);
    NewIdentifier(&identifier_);
}

CProperty::~CProperty() {
    CoreGuard guard(lock_);
    if (owner_ != nullptr) owner_->Release();
    if (listener_ != nullptr) listener_->Release();
    if (hook_ != nullptr) hook_->Release();
    FreeBuffer(label_);
    FreeBuffer(help_);
    FreeBuffer(data_);
    FreeBuffer(defaultData_);
}

void CProperty::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CProperty::QueryInterface(const _VGUID& iid, void** out) {
    if (out == nullptr) return kVErrNullPointer;
    *out = nullptr;
    if (iid == kIID_IVProperty || iid == kIID_IVUnknown) {
        *out = static_cast<IVProperty*>(this);
        AddRef();
        return kVOk;
    }
    if (iid == kIID_IVPropertyHook && hook_ != nullptr) return hook_->QueryInterface(iid, out);
    return kVNoInterface;
}

uint32_t CProperty::AddRef() {
    return AddReference(references_, lock_);
}

uint32_t CProperty::Release() {
    return DropReference(this, references_, lock_);
}

VResult CProperty::GetLabel(char16_t* buffer, uint32_t* length) {
    CoreGuard guard(lock_);
    return GiveText(label_, buffer, length);
}

VResult CProperty::GetHelp(char16_t* buffer, uint32_t* length) {
    CoreGuard guard(lock_);
    return GiveText(help_, buffer, length);
}

VResult CProperty::GetKey(uint32_t* key) {
    return GiveValue(key, key_);
}

VResult CProperty::GetParentKey(uint32_t* key) {
    return GiveValue(key, parentKey_);
}

VResult CProperty::GetDataType(uint32_t* type) {
    return GiveValue(type, dataType_);
}

VResult CProperty::GetDefaultData(void* buffer, uint32_t* length) {
    CoreGuard guard(lock_);
    return GiveBlock(defaultData_, defaultLength_, buffer, length);
}

VResult CProperty::GetData(void* buffer, uint32_t* length) {
    CoreGuard guard(lock_);
    return GiveBlock(data_, dataLength_, buffer, length);
}

VResult CProperty::SetData(const void* bytes, uint32_t length) {
    IVPropertyListener* listener = nullptr;
    IVProperty* previous = nullptr;
    void* kept = nullptr;
    uint32_t keptLength = 0;
    {
        CoreGuard guard(lock_);
        if (dataType_ == kVGroup) return kVGroupHasNoValue;
        if (length == 0 || bytes == nullptr) return kVErrNotFound;
        if (listener_ == nullptr) return StoreData(bytes, length);
        // The listener is never handed a missing copy: without one nothing changes.
        if (Clone(&previous) != kVOk || previous == nullptr) return kVErrNoMemory;
        // The previous block is kept aside, not copied: StoreData would free it.
        kept = data_;
        keptLength = dataLength_;
        data_ = nullptr;
        dataLength_ = 0;
        if (const VResult stored = StoreData(bytes, length); stored != kVOk) {
            FreeBuffer(data_);
            data_ = kept;
            dataLength_ = keptLength;
            previous->Release();
            return stored;
        }
        listener = listener_;
        listener->AddRef();
    }
    // The listener runs without this property's lock: its handlers read the settings tree, whose
    // collections take their own lock before they touch a property, so holding ours here would take
    // the two locks in the opposite order.
    const VResult result = listener->OnChange(previous, this);
    listener->Release();
    previous->Release();
    CoreGuard guard(lock_);
    if (result != kVOk) {
        FreeBuffer(data_);
        data_ = kept;
        dataLength_ = keptLength;
    } else {
        FreeBuffer(kept);
    }
    return result;
}

VResult CProperty::GetFlags(uint32_t* flags) {
    if (flags == nullptr) return kVErrNullPointer;
    CoreGuard guard(lock_);
    *flags = flags_;
    return kVOk;
}

VResult CProperty::GetAttribute(uint32_t attribute, uint32_t, uint32_t* value, uint32_t* size) {
    if (attribute != 1) return kVAttributeUnknown;
    if (size != nullptr) *size = 4;
    if (value != nullptr) *value = attribute1_;
    return kVOk;
}

CProperty* CProperty::CloneCore(bool* ok) {
    *ok = true;
    CProperty* copy = nullptr;
    try {
        copy = NewObject<CProperty>(owner_, nullptr);
    } catch (...) {
        *ok = false;
        return nullptr;
    }
    if (copy != nullptr) copy->CopyFrom(*this);
    return copy;
}

void CProperty::CopyFrom(CProperty& source) {
    CoreGuard guard(lock_);
    source.GetDataType(&dataType_);
    source.GetParentKey(&parentKey_);
    source.GetKey(&key_);
    source.GetFlags(&flags_);
    source.GetIdentifier(&identifier_);
    CoreGuard sourceGuard(source.lock_);
    label_ = CopyWideText(source.label_, WideLength(source.label_));
    if (WideLength(source.help_) != 0) help_ = CopyWideText(source.help_, WideLength(source.help_));
    if (source.dataLength_ != 0) {
        data_ = CopyBlock(source.data_, source.dataLength_);
        dataLength_ = data_ != nullptr ? source.dataLength_ : 0;
    }
    if (source.defaultLength_ != 0) {
        defaultData_ = CopyBlock(source.defaultData_, source.defaultLength_);
        defaultLength_ = defaultData_ != nullptr ? source.defaultLength_ : 0;
    }
    uint32_t hookValue = 0;
    if (source.hook_ != nullptr && hook_ != nullptr) {
        source.hook_->GetValue(&hookValue);
        hook_->SetValue(hookValue);
    }
}

VResult CProperty::Clone(IVProperty** copy) {
    if (copy == nullptr) return kVErrNullPointer;
    bool ok = true;
    CProperty* made = CloneCore(&ok);
    *copy = made;
    return ok ? kVOk : kVErrNoMemory;
}

VResult CProperty::SetListener(IVPropertyListener* listener) {
    if (listener == nullptr) return kVOk;
    CoreGuard guard(lock_);
    listener->AddRef();
    if (listener_ != nullptr) listener_->Release();
    listener_ = listener;
    return kVOk;
}

VResult CProperty::GetIdentifier(_VGUID* identifier) {
    if (identifier != nullptr) *identifier = identifier_;
    return kVOk;
}

VResult CProperty::ResetToDefault() {
    CoreGuard guard(lock_);
    const VResult result = StoreData(defaultData_, defaultLength_);
    flags_ &= ~kVFlagChanged;
    return result;
}

VResult CProperty::SetNarrowText(char16_t** field, const char* text) {
    if (text == nullptr) return kVErrNotFound;
    CoreGuard guard(lock_);
    FreeBuffer(*field);
    *field = NewWideFromNarrow(text);
    return kVOk;
}

VResult CProperty::SetLabel(const char* text) {
    return SetNarrowText(&label_, text);
}

VResult CProperty::SetHelp(const char* text) {
    return SetNarrowText(&help_, text);
}

void CProperty::SetKey(uint32_t key) {
    key_ = key;
}

void CProperty::SetParentKey(uint32_t key) {
    parentKey_ = key;
}

void CProperty::SetDataType(uint32_t type) {
    dataType_ = type;
}

void CProperty::SetFlags(uint32_t flags) {
    CoreGuard guard(lock_);
    flags_ = flags;
}

void CProperty::SetAttribute1(uint32_t value) {
    attribute1_ = value;
}

VResult CProperty::StoreData(const void* bytes, uint32_t length) {
    CoreGuard guard(lock_);
    flags_ |= kVFlagChanged;
    return ReplaceBlock(&data_, &dataLength_, bytes, length);
}

VResult CProperty::SetDefaultData(const void* bytes, uint32_t length) {
    CoreGuard guard(lock_);
    return ReplaceBlock(&defaultData_, &defaultLength_, bytes, length);
}

bool CProperty::ReadData(void* out, uint32_t size) {
    CoreGuard guard(lock_);
    if (data_ == nullptr || dataLength_ != size) return false;
    std::memcpy(out, data_, size);
    return true;
}

} // namespace gildane
