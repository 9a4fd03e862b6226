// Codec settings as numbered properties: each property kind read and written through its own
// interface, its value packed in the framework's data types.
#include "outside/encoder-framework/CodecSettings.h"

#include <cstring>
#include <vector>

#include "outside/encoder-framework/Presets.h"

namespace Tondrel {

namespace {

// One reference to the property of the key, or null.
IVProperty* FindSetting(IVPropertyCollection& settings, uint32_t key) {
    IVProperty* property = nullptr;
    // A failed lookup becomes null whatever its code, so callers can tell only present from
    // absent. A property that is returned must be released by them.
    if (settings.FindByKey(key, &property) != kVOk) return nullptr;
    return property;
}

// The property's kind interface with one reference, or null.
template <typename Kind> Kind* KindOf(IVProperty& property, const _VGUID& iid) {
    // The cast at the end holds only when iid is the identifier of Kind. Nothing here checks that
    // pairing, so each call has to name the matching type and constant.
    void* kind = nullptr;
    if (property.QueryInterface(iid, &kind) != kVOk) return nullptr;
    return static_cast<Kind*>(kind);
}

// Calls use(kind) on the property's kind interface and releases it; kVErrNotFound without it.
template <typename Kind, typename Use> VResult WithKind(IVProperty& property, const _VGUID& iid, Use use) {
    Kind* kind = KindOf<Kind>(property, iid);
    if (kind == nullptr) return kVErrNotFound;
    // The interface is released once use has returned, so a callback that wants to keep the
    // interface must take its own reference.
    const VResult result = use(*kind);
    kind->Release();
    return result;
}

// The type of the argument decides the packed width: a uint32_t gives 4 bytes, a double 8. The
// vector ends up exactly that long, and GetCodecSetting reports its length as the setting's size.
template <typename T> void Pack(std::vector<uint8_t>* out, T value) {
    out->resize(sizeof value);
    std::memcpy(out->data(), &value, sizeof value);
}

// The framework's data type of a codec kind; false for a group or an unknown kind.
bool FrameworkType(uint32_t kind, uint32_t* type) {
    switch (kind) {
    case kVBoolean:
        *type = kDataBool;
        return true;
    // All unsigned widths and the enumerated integers share one 32-bit type, so even an 8-bit
    // property is read and written as 4 bytes.
    case kVUInt8:
    case kVUInt16:
    case kVUInt32:
    case kVEnumeratedInt:
        *type = kDataUInt32;
        return true;
    case kVInt32:
        *type = kDataInt32;
        return true;
    case kVChoiceList:
        *type = kDataEnum;
        return true;
    case kVFloat:
        *type = kDataFloat;
        return true;
    case kVDouble:
        *type = kDataDouble;
        return true;
    default:
        return false;
    }
}

// The value of a property of the kind, packed as its framework type.
VResult ReadValue(IVProperty& property, uint32_t kind, std::vector<uint8_t>* out) {
    switch (kind) {
    case kVBoolean:
        return WithKind<IVBooleanProperty>(property, kIID_IVBooleanProperty, [out](IVBooleanProperty& one) {
            uint8_t value = 0;
            const VResult result = one.GetValue(&value);
            // Any nonzero byte is stored as 1. The vector is filled even when the getter fails, so
            // the result must be looked at before the bytes are used.
            out->assign(1, value != 0 ? 1 : 0);
            return result;
        });
    case kVChoiceList:
        return WithKind<IVListProperty>(property, kIID_IVListProperty, [out](IVListProperty& one) {
            uint32_t value = 0;
            const VResult result = one.GetSelectedValue(&value);
            Pack(out, value);
            return result != kVOk ? kVErrNotFound : kVOk;
        });
    case kVEnumeratedInt:
        return WithKind<IVEnumProperty>(property, kIID_IVEnumProperty, [out](IVEnumProperty& one) {
            uint32_t value = 0;
            const VResult result = one.GetSelectedValue(&value);
            Pack(out, value);
            return result != kVOk ? kVErrNotFound : kVOk;
        });
    case kVFloat:
    case kVDouble:
        return WithKind<IVRealProperty>(property, kIID_IVRealProperty, [out, kind](IVRealProperty& one) {
            double value = 0;
            const VResult result = one.GetValue(&value);
            // The interface deals in doubles for both real kinds. A kVFloat is narrowed to 4 bytes
            // here so that its length agrees with kDataFloat and with the size SetCodecSetting
            // demands.
            if (kind == kVFloat)
                Pack(out, float(value));
            else
                Pack(out, value);
            return result;
        });
    // Only kinds that FrameworkType accepts get this far, which leaves the three unsigned widths
    // and kVInt32. A signed value travels as its bit pattern: the bytes of 0xFFFFFFFF read as
    // kDataInt32 are -1.
    default: // the integers
        return WithKind<IVIntegerProperty>(property, kIID_IVIntegerProperty, [out](IVIntegerProperty& one) {
            uint32_t value = 0;
            const VResult result = one.GetValue(&value);
            Pack(out, value);
            return result;
        });
    }
}

// Copying with memcpy lets the caller's buffer have any alignment. It reads sizeof(T) bytes
// unconditionally, so the length must have been checked before.
template <typename T> T Unpack(const void* bytes) {
    T value{};
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The counterpart of ReadValue, one case per kind. It is not told the buffer's length, so
// SetCodecSetting compares that with TypeSize first; the setter's own result is passed back
// unchanged.
VResult WriteValue(IVProperty& property, uint32_t kind, const void* bytes) {
    switch (kind) {
    case kVBoolean:
        return WithKind<IVBooleanProperty>(property, kIID_IVBooleanProperty, [bytes](IVBooleanProperty& one) {
            return one.SetValue(*static_cast<const uint8_t*>(bytes) != 0 ? 1 : 0);
        });
    case kVChoiceList:
        return WithKind<IVListProperty>(property, kIID_IVListProperty, [bytes](IVListProperty& one) {
            return one.SelectValue(Unpack<uint32_t>(bytes));
        });
    case kVEnumeratedInt:
        return WithKind<IVEnumProperty>(property, kIID_IVEnumProperty, [bytes](IVEnumProperty& one) {
            return one.SelectValue(Unpack<uint32_t>(bytes));
        });
    case kVFloat:
        return WithKind<IVRealProperty>(property, kIID_IVRealProperty, [bytes](IVRealProperty& one) {
            return one.SetValue(double(Unpack<float>(bytes)));
        });
    case kVDouble:
        return WithKind<IVRealProperty>(property, kIID_IVRealProperty, [bytes](IVRealProperty& one) {
            return one.SetValue(Unpack<double>(bytes));
        });
    default:
        return WithKind<IVIntegerProperty>(property, kIID_IVIntegerProperty, [bytes](IVIntegerProperty& one) {
            return one.SetValue(Unpack<uint32_t>(bytes));
        });
    }
}

// These sizes must stay equal to what ReadValue packs, or a value just read could not be written
// back: 1 byte for a boolean, 8 for a double, 4 for the rest.
uint32_t TypeSize(uint32_t type) {
    return type == kDataBool ? 1 : type == kDataDouble ? 8 : 4;
}

} // namespace

// The value is first read into a local buffer, so the property can be released in one place before
// any of the caller's slots is filled.
VResult GetCodecSetting(IVPropertyCollection& settings, uint32_t key, uint32_t* type, void* value,
                        uint32_t* size) {
    if (size == nullptr) return kVErrNullPointer;
    // Used for every failure to find or read the setting: size and type are zeroed so that the
    // caller cannot mistake their old contents for an answer.
    const auto missing = [size, type] {
        *size = 0;
        if (type != nullptr) *type = 0;
        return kVErrNotFound;
    };
    IVProperty* property = FindSetting(settings, key);
    if (property == nullptr) return missing();
    uint32_t kind = 0;
    uint32_t dataType = 0;
    std::vector<uint8_t> bytes;
    // The order matters: the kind has to be known before it can be mapped, and the mapping keeps
    // groups and unknown kinds away from ReadValue, whose default case would treat them as
    // integers.
    const bool read = property->GetDataType(&kind) == kVOk && FrameworkType(kind, &dataType) &&
                      ReadValue(*property, kind, &bytes) == kVOk;
    property->Release();
    if (!read) return missing();
    if (type != nullptr) *type = dataType;
    const uint32_t needed = uint32_t(bytes.size());
    if (value != nullptr) {
        // The type is already stored here, so a caller with too small a buffer learns both type
        // and size while value stays untouched. A double asked for with *size 4 gives
        // kVErrOutOfRange and *size 8.
        if (*size < needed) {
            *size = needed;
            return kVErrOutOfRange;
        }
        std::memcpy(value, bytes.data(), needed);
    }
    *size = needed;
    return kVOk;
}

VResult SetCodecSetting(IVPropertyCollection& settings, uint32_t key, const void* value, uint32_t size) {
    if (value == nullptr) return kVErrNullPointer;
    IVProperty* property = FindSetting(settings, key);
    if (property == nullptr) return kVErrNotFound;
    uint32_t kind = 0;
    uint32_t dataType = 0;
    // Stays the answer when the kind cannot be read or has no framework type, as with a group.
    // Only a known kind goes on to the size check.
    VResult result = kVErrNotFound;
    if (property->GetDataType(&kind) == kVOk && FrameworkType(kind, &dataType))
        result = size == TypeSize(dataType) ? WriteValue(*property, kind, value) : kVErrOutOfRange;
    property->Release();
    return result;
}

} // namespace Tondrel
