// The boolean property kind.
#include "encoder/gildane/properties/BooleanProperty.h"

namespace gildane {

using namespace Tondrel;

namespace {
using BooleanGuard = std::lock_guard<std::recursive_mutex>;
}

CBooleanProperty* CBooleanProperty::Create(const char* label, const char* help, uint32_t parentKey,
                                           uint32_t key, uint8_t defaultValue, uint8_t value,
                                           IVUnknown* owner, IVPropertyListener* listener) {
    CBooleanProperty* property = NewKind<CBooleanProperty>(owner, listener);
    if (property == nullptr) return nullptr;
    CProperty* core = property->Core();
    LabelCore(core, label, help, parentKey, key, kVBoolean);
    property->SetDefault(defaultValue);
    property->SetValue(value);
    core->SetFlags(1);
    return property;
}

CBooleanProperty::CBooleanProperty(IVUnknown* owner, CProperty* core) : CKindProperty(owner, core) {}

VResult CBooleanProperty::SetData(const void* bytes, uint32_t length) {
    BooleanGuard guard(Lock());
    if (bytes == nullptr) return kVErrNotFound;
    return Core()->SetData(bytes, length);
}

VResult CBooleanProperty::Clone(IVProperty** copy) {
    BooleanGuard guard(Lock());
    return CloneKind(copy,
                     [this]() -> IVProperty* { return WrapClonedCore<CBooleanProperty>(Owner(), Core()); });
}

VResult CBooleanProperty::GetValue(uint8_t* value) {
    if (value == nullptr) return kVErrNotFound;
    Core()->ReadData(value, 1);
    return kVOk;
}

VResult CBooleanProperty::SetValue(uint8_t value) {
    BooleanGuard guard(Lock());
    return Core()->SetData(&value, 1);
}

VResult CBooleanProperty::StoreValue(uint8_t value) {
    BooleanGuard guard(Lock());
    return Core()->StoreData(&value, 1);
}

VResult CBooleanProperty::SetDefault(uint8_t value) {
    BooleanGuard guard(Lock());
    Core()->SetDefaultData(&value, 1);
    return kVOk;
}

void CBooleanProperty::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

} // namespace gildane
