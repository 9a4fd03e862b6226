// Numeric properties with a minimum and a maximum: reals (float or double data) and integers (8,
// 16 or 32 bits). A range is in force only while both bounds are nonzero; both ends are allowed.
// Data whose length is not the data type's own reads as no value.
#pragma once

#include "encoder/gildane/properties/KindProperty.h"

namespace gildane {

class CRealProperty final : public CKindProperty<Tondrel::IVRealProperty, &Tondrel::kIID_IVRealProperty> {
public:
    // dataType kVFloat or kVDouble. The initial value is stored only inside [minimum, maximum]
    // (zero bounds included); SetRange then applies. Format 2, flags 9. Null when memory is short.
    static CRealProperty* Create(const char* label, const char* help, uint32_t parentKey, uint32_t key,
                                 uint32_t dataType, double defaultValue, double value, double minimum,
                                 double maximum, Tondrel::IVUnknown* owner,
                                 Tondrel::IVPropertyListener* listener);
    CRealProperty(Tondrel::IVUnknown* owner, CProperty* core);

    // Null bytes: kVErrNotFound; no range check.
    Tondrel::VResult SetData(const void* bytes, uint32_t length) override;
    Tondrel::VResult Clone(Tondrel::IVProperty** copy) override;
    Tondrel::VResult GetMinimum(double* minimum) override;
    Tondrel::VResult GetMaximum(double* maximum) override;
    Tondrel::VResult GetValue(double* value) override;
    Tondrel::VResult SetValue(double value) override;
    Tondrel::VResult GetFormat(uint32_t* format) override;
    void Destroy(uint32_t flags) override;
    Tondrel::VResult SetFormat(uint32_t format) override;

    // As SetValue, without the listener.
    Tondrel::VResult StoreValue(double value);
    // New bounds; a value above the maximum or below the minimum is brought to it without the
    // listener.
    Tondrel::VResult SetRange(double minimum, double maximum);

private:
    ~CRealProperty() = default;
    template <typename T> friend void DestroyObject(T*, uint32_t);
    Tondrel::VResult Put(double value, bool ask);

    double minimum_ = 0;
    double maximum_ = 0;
    uint32_t format_ = 2;
};

class CIntegerProperty final
    : public CKindProperty<Tondrel::IVIntegerProperty, &Tondrel::kIID_IVIntegerProperty> {
public:
    // dataType kVUInt8, kVUInt16, kVUInt32 or kVInt32; the default is kept as 4 bytes. Flags 9.
    static CIntegerProperty* Create(const char* label, const char* help, uint32_t parentKey, uint32_t key,
                                    uint32_t dataType, uint32_t defaultValue, uint32_t value,
                                    uint32_t minimum, uint32_t maximum, Tondrel::IVUnknown* owner,
                                    Tondrel::IVPropertyListener* listener);
    CIntegerProperty(Tondrel::IVUnknown* owner, CProperty* core);

    // Null bytes: kVErrNotFound; 1, 2 or 4 bytes are checked against a range in force
    // (kVValueOutOfRange), other lengths pass unchecked.
    Tondrel::VResult SetData(const void* bytes, uint32_t length) override;
    Tondrel::VResult Clone(Tondrel::IVProperty** copy) override;
    Tondrel::VResult GetMinimum(uint32_t* minimum) override;
    Tondrel::VResult GetMaximum(uint32_t* maximum) override;
    Tondrel::VResult GetValue(uint32_t* value) override;
    Tondrel::VResult SetValue(uint32_t value) override;
    void Destroy(uint32_t flags) override;
    Tondrel::VResult StoreValue(uint32_t value) override;

    Tondrel::VResult SetRange(uint32_t minimum, uint32_t maximum);

private:
    ~CIntegerProperty() = default;
    template <typename T> friend void DestroyObject(T*, uint32_t);
    Tondrel::VResult Put(uint32_t value, bool ask);
    bool RangeInForce() const { return minimum_ != 0 && maximum_ != 0; }
    // a < b by the data type's comparison (signed for kVInt32).
    bool Less(uint32_t a, uint32_t b);

    uint32_t minimum_ = 0;
    uint32_t maximum_ = 0xFFFFFFFFu;
};

} // namespace gildane
