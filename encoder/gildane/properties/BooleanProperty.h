// On/off settings: one byte of data, 0 off; flags stay 1 after creation.
#pragma once

#include "encoder/gildane/properties/KindProperty.h"

namespace gildane {

class CBooleanProperty final
    : public CKindProperty<Tondrel::IVBooleanProperty, &Tondrel::kIID_IVBooleanProperty> {
public:
    // One reference for the caller; null when memory is short. value goes through the listener.
    static CBooleanProperty* Create(const char* label, const char* help, uint32_t parentKey, uint32_t key,
                                    uint8_t defaultValue, uint8_t value, Tondrel::IVUnknown* owner,
                                    Tondrel::IVPropertyListener* listener);
    CBooleanProperty(Tondrel::IVUnknown* owner, CProperty* core);

    // Null bytes: kVErrNotFound.
    Tondrel::VResult SetData(const void* bytes, uint32_t length) override;
    Tondrel::VResult Clone(Tondrel::IVProperty** copy) override;
    // Null: kVErrNotFound; the byte is written only when the property holds one.
    Tondrel::VResult GetValue(uint8_t* value) override;
    Tondrel::VResult SetValue(uint8_t value) override;
    void Destroy(uint32_t flags) override;
    Tondrel::VResult StoreValue(uint8_t value) override;
    Tondrel::VResult SetDefault(uint8_t value);

private:
    ~CBooleanProperty() = default;
    template <typename T> friend void DestroyObject(T*, uint32_t);
};

} // namespace gildane
