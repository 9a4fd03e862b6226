// The common slots of the property kinds, made once for each kind's interface.
#include "encoder/gildane/properties/KindProperty.h"

#include "encoder/gildane/plugin/CountedLock.h"

namespace gildane {

using namespace Tondrel;

namespace {
using KindGuard = std::lock_guard<std::recursive_mutex>;
}

template <typename I, const _VGUID* Own>
CKindProperty<I, Own>::CKindProperty(IVUnknown* owner, CProperty* core) : owner_(owner), core_(core) {
    if (owner_ != nullptr) owner_->AddRef();
}

template <typename I, const _VGUID* Own> CKindProperty<I, Own>::~CKindProperty() {
    KindGuard guard(lock_);
    if (owner_ != nullptr) owner_->Release();
    if (core_ != nullptr) core_->Release();
}

void LabelCore(CProperty* core, const char* label, const char* help, uint32_t parentKey, uint32_t key,
               uint32_t dataType) {
    core->SetLabel(label);
    core->SetHelp(help);
    core->SetKey(key);
    core->SetParentKey(parentKey);
    core->SetDataType(dataType);
}

template <typename I, const _VGUID* Own>
VResult CKindProperty<I, Own>::QueryInterface(const _VGUID& iid, void** out) {
    if (out == nullptr) return kVErrNullPointer;
    if (iid == *Own || iid == kIID_IVProperty || iid == kIID_IVUnknown) {
        *out = static_cast<I*>(this);
        AddRef();
        return kVOk;
    }
    return core_->QueryInterface(iid, out);
}

template <typename I, const _VGUID* Own> uint32_t CKindProperty<I, Own>::AddRef() {
    return AddReference(references_, lock_);
}

template <typename I, const _VGUID* Own> uint32_t CKindProperty<I, Own>::Release() {
    return DropReference(static_cast<I*>(this), references_, lock_);
}

template <typename I, const _VGUID* Own>
VResult CKindProperty<I, Own>::GetLabel(char16_t* buffer, uint32_t* length) {
    return core_->GetLabel(buffer, length);
}
template <typename I, const _VGUID* Own>
VResult CKindProperty<I, Own>::GetHelp(char16_t* buffer, uint32_t* length) {
    return core_->GetHelp(buffer, length);
}
template <typename I, const _VGUID* Own> VResult CKindProperty<I, Own>::GetKey(uint32_t* key) {
    return core_->GetKey(key);
}
template <typename I, const _VGUID* Own> VResult CKindProperty<I, Own>::GetParentKey(uint32_t* key) {
    return core_->GetParentKey(key);
}
template <typename I, const _VGUID* Own> VResult CKindProperty<I, Own>::GetDataType(uint32_t* type) {
    return core_->GetDataType(type);
}
template <typename I, const _VGUID* Own>
VResult CKindProperty<I, Own>::GetDefaultData(void* buffer, uint32_t* length) {
    return core_->GetDefaultData(buffer, length);
}
template <typename I, const _VGUID* Own>
VResult CKindProperty<I, Own>::GetData(void* buffer, uint32_t* length) {
    return core_->GetData(buffer, length);
}
template <typename I, const _VGUID* Own>
VResult CKindProperty<I, Own>::SetData(const void* bytes, uint32_t length) {
    KindGuard guard(lock_);
    return core_->SetData(bytes, length);
}
template <typename I, const _VGUID* Own> VResult CKindProperty<I, Own>::GetFlags(uint32_t* flags) {
    return core_->GetFlags(flags);
}
template <typename I, const _VGUID* Own>
VResult CKindProperty<I, Own>::GetAttribute(uint32_t attribute, uint32_t reserved, uint32_t* value,
                                            uint32_t* size) {
    return core_->GetAttribute(attribute, reserved, value, size);
}
template <typename I, const _VGUID* Own>
VResult CKindProperty<I, Own>::SetListener(IVPropertyListener* listener) {
    KindGuard guard(lock_);
    return core_->SetListener(listener);
}
template <typename I, const _VGUID* Own> VResult CKindProperty<I, Own>::GetIdentifier(_VGUID* identifier) {
    if (identifier == nullptr) return kVOk;
    return core_->GetIdentifier(identifier);
}
template <typename I, const _VGUID* Own> VResult CKindProperty<I, Own>::ResetToDefault() {
    KindGuard guard(lock_);
    return core_->ResetToDefault();
}

template class CKindProperty<IVBooleanProperty, &kIID_IVBooleanProperty>;
template class CKindProperty<IVListProperty, &kIID_IVListProperty>;
template class CKindProperty<IVEnumProperty, &kIID_IVEnumProperty>;
template class CKindProperty<IVRealProperty, &kIID_IVRealProperty>;
template class CKindProperty<IVIntegerProperty, &kIID_IVIntegerProperty>;

} // namespace gildane
