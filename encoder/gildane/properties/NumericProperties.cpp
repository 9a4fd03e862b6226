// The real and integer property kinds and their ranges.
#include "encoder/gildane/properties/NumericProperties.h"

#include <cstring>

namespace gildane {

using namespace Tondrel;

namespace {

using NumberGuard = std::lock_guard<std::recursive_mutex>;

uint32_t CoreType(CProperty* core) {
    uint32_t type = 0;
    core->GetDataType(&type);
    return type;
}

VResult GiveDouble(double* out, double value) {
    if (out == nullptr) return kVErrNotFound;
    *out = value;
    return kVOk;
}

VResult GiveUnsigned(uint32_t* out, uint32_t value) {
    if (out == nullptr) return kVErrNotFound;
    *out = value;
    return kVOk;
}

} // namespace

// ---- real ----

CRealProperty* CRealProperty::Create(const char* label, const char* help, uint32_t parentKey, uint32_t key,
                                     uint32_t dataType, double defaultValue, double value, double minimum,
                                     double maximum, IVUnknown* owner, IVPropertyListener* listener) {
    CRealProperty* property = NewKind<CRealProperty>(owner, listener);
    if (property == nullptr) return nullptr;
    property->minimum_ = minimum;
    property->maximum_ = maximum;
    CProperty* core = property->Core();
    LabelCore(core, label, help, parentKey, key, dataType);
    core->SetDefaultData(&defaultValue, 8);
    if (value >= minimum && value <= maximum) {
        if (dataType == kVFloat) {
            const float single = float(value);
            core->SetData(&single, 4);
        } else if (dataType == kVDouble) {
            core->SetData(&value, 8);
        }
    }
    property->SetRange(minimum, maximum);
    core->SetFlags(9);
    return property;
}

CRealProperty::CRealProperty(IVUnknown* owner, CProperty* core) : CKindProperty(owner, core) {}

void CRealProperty::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CRealProperty::SetData(const void* bytes, uint32_t length) {
    if (bytes == nullptr) return kVErrNotFound;
    // The listener runs without this property's lock (see CIntegerProperty::Put).
    return Core()->SetData(bytes, length);
}

VResult CRealProperty::Clone(IVProperty** copy) {
    NumberGuard guard(Lock());
    return CloneKind(copy, [this]() -> IVProperty* {
        CRealProperty* made = WrapClonedCore<CRealProperty>(Owner(), Core());
        if (made == nullptr) return nullptr;
        GetMinimum(&made->minimum_);
        GetMaximum(&made->maximum_);
        GetFormat(&made->format_);
        return made;
    });
}

VResult CRealProperty::GetMinimum(double* minimum) {
    return GiveDouble(minimum, minimum_);
}

VResult CRealProperty::GetMaximum(double* maximum) {
    return GiveDouble(maximum, maximum_);
}

VResult CRealProperty::GetValue(double* value) {
    if (value == nullptr) return kVErrNotFound;
    const uint32_t type = CoreType(Core());
    if (type == kVFloat) {
        float single = 0;
        if (Core()->ReadData(&single, 4)) *value = double(single);
    } else if (type == kVDouble) {
        double stored = 0;
        if (Core()->ReadData(&stored, 8)) *value = stored;
    }
    return kVOk;
}

VResult CRealProperty::Put(double value, bool ask) {
    CProperty* core = Core();
    uint32_t type = 0;
    {
        NumberGuard guard(Lock());
        if (minimum_ != 0 && maximum_ != 0 && (value < minimum_ || value > maximum_))
            return kVValueOutOfRange;
        type = CoreType(core);
    }
    // The listener runs without this property's lock (see CIntegerProperty::Put).
    if (type == kVFloat) {
        const float single = float(value);
        return ask ? core->SetData(&single, 4) : core->StoreData(&single, 4);
    }
    if (type == kVDouble) return ask ? core->SetData(&value, 8) : core->StoreData(&value, 8);
    return kVOk;
}

VResult CRealProperty::SetValue(double value) {
    return Put(value, true);
}

VResult CRealProperty::StoreValue(double value) {
    return Put(value, false);
}

VResult CRealProperty::GetFormat(uint32_t* format) {
    if (format == nullptr) return kVErrNullPointer;
    *format = format_;
    return kVOk;
}

VResult CRealProperty::SetFormat(uint32_t format) {
    NumberGuard guard(Lock());
    format_ = format;
    return kVOk;
}

VResult CRealProperty::SetRange(double minimum, double maximum) {
    NumberGuard guard(Lock());
    minimum_ = minimum;
    maximum_ = maximum;
    double value = 0;
    if (const VResult read = GetValue(&value); read != kVOk) return read;
    if (value > maximum) {
        if (const VResult lowered = StoreValue(maximum); lowered != kVOk) return lowered;
    }
    if (value < minimum) return StoreValue(minimum);
    return kVOk;
}

// ---- integer ----

CIntegerProperty* CIntegerProperty::Create(const char* label, const char* help, uint32_t parentKey,
                                           uint32_t key, uint32_t dataType, uint32_t defaultValue,
                                           uint32_t value, uint32_t minimum, uint32_t maximum,
                                           IVUnknown* owner, IVPropertyListener* listener) {
    CIntegerProperty* property = NewKind<CIntegerProperty>(owner, listener);
    if (property == nullptr) return nullptr;
    CProperty* core = property->Core();
    LabelCore(core, label, help, parentKey, key, dataType);
    core->SetDefaultData(&defaultValue, 4);
    property->SetValue(value);
    property->SetRange(minimum, maximum);
    core->SetFlags(9);
    return property;
}

CIntegerProperty::CIntegerProperty(IVUnknown* owner, CProperty* core) : CKindProperty(owner, core) {}

void CIntegerProperty::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

bool CIntegerProperty::Less(uint32_t a, uint32_t b) {
    if (CoreType(Core()) == kVInt32) return int32_t(a) < int32_t(b);
    return a < b;
}

VResult CIntegerProperty::SetData(const void* bytes, uint32_t length) {
    if (bytes == nullptr) return kVErrNotFound;
    {
        NumberGuard guard(Lock());
        if (RangeInForce() && (length == 1 || length == 2 || length == 4)) {
            const auto* b = static_cast<const uint8_t*>(bytes);
            uint32_t value = b[0];
            if (length >= 2) value |= uint32_t(b[1]) << 8;
            if (length == 4) value |= uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            // Bytes and 16-bit numbers compare unsigned whatever the data type.
            const bool outside = length == 4 ? (Less(value, minimum_) || Less(maximum_, value))
                                             : (value < minimum_ || value > maximum_);
            if (outside) return kVValueOutOfRange;
        }
    }
    // The listener runs without this property's lock (see Put).
    return Core()->SetData(bytes, length);
}

VResult CIntegerProperty::Clone(IVProperty** copy) {
    NumberGuard guard(Lock());
    return CloneKind(copy, [this]() -> IVProperty* {
        CIntegerProperty* made = WrapClonedCore<CIntegerProperty>(Owner(), Core());
        if (made == nullptr) return nullptr;
        GetMinimum(&made->minimum_);
        GetMaximum(&made->maximum_);
        return made;
    });
}

VResult CIntegerProperty::GetMinimum(uint32_t* minimum) {
    return GiveUnsigned(minimum, minimum_);
}

VResult CIntegerProperty::GetMaximum(uint32_t* maximum) {
    return GiveUnsigned(maximum, maximum_);
}

VResult CIntegerProperty::GetValue(uint32_t* value) {
    if (value == nullptr) return kVErrNotFound;
    CProperty* core = Core();
    switch (CoreType(core)) {
    case kVUInt8: {
        uint8_t byte = 0;
        if (core->ReadData(&byte, 1)) *value = byte;
        break;
    }
    case kVUInt16: {
        uint16_t half = 0;
        if (core->ReadData(&half, 2)) *value = half;
        break;
    }
    case kVUInt32:
    case kVInt32: {
        uint32_t word = 0;
        if (core->ReadData(&word, 4)) *value = word;
        break;
    }
    default:
        break;
    }
    return kVOk;
}

VResult CIntegerProperty::Put(uint32_t value, bool ask) {
    CProperty* core = Core();
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    uint32_t length = 0;
    {
        NumberGuard guard(Lock());
        if (RangeInForce() && (Less(value, minimum_) || Less(maximum_, value))) return kVValueOutOfRange;
        switch (CoreType(core)) {
        case kVUInt8:
            length = 1;
            break;
        case kVUInt16:
            length = 2;
            break;
        case kVUInt32:
        case kVInt32:
            length = 4;
            break;
        default:
            return kVOk;
        }
    }
    // A value that asks goes through the listener without this property's lock: the listener's
    // handlers read the settings tree, whose collections lock before they touch a property, so
    // holding ours would take the two in the opposite order.
    return ask ? core->SetData(bytes, length) : core->StoreData(bytes, length);
}

VResult CIntegerProperty::SetValue(uint32_t value) {
    return Put(value, true);
}

VResult CIntegerProperty::StoreValue(uint32_t value) {
    return Put(value, false);
}

VResult CIntegerProperty::SetRange(uint32_t minimum, uint32_t maximum) {
    NumberGuard guard(Lock());
    minimum_ = minimum;
    maximum_ = maximum;
    uint32_t value = 0;
    if (const VResult read = GetValue(&value); read != kVOk) return read;
    if (!RangeInForce()) return kVOk;
    if (Less(maximum, value)) {
        if (const VResult lowered = StoreValue(maximum); lowered != kVOk) return lowered;
    }
    if (Less(value, minimum)) return StoreValue(minimum);
    return kVOk;
}

} // namespace gildane
