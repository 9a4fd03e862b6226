// Values of the typed tree: slot initialisation, copying, comparison, conversion and text forms.
#include "dvd/tree/AVTree.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/TreeInternal.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Truncation toward zero to 64 bits. Values outside the signed 64-bit range and NaN give the
// processor's "integer indefinite" 0x8000000000000000 instead of undefined behaviour.
int64_t TruncateToInt64(double value) noexcept {
    if (value >= -0x1p63 && value < 0x1p63) return static_cast<int64_t>(value);
    return INT64_MIN;
}

std::string* NewString() {
    auto* text = new (std::nothrow) std::string();
    if (text == nullptr) ThrowKVErr(kErrOutOfMemory);
    return text;
}

void WriteChars(std::ostream& out, const char* first, const char* last) {
    out.write(first, last - first);
}

void WriteUnsigned(std::ostream& out, uint64_t value, int base) {
    char buffer[72];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    WriteChars(out, buffer, result.ptr);
}

void WriteBinary(std::ostream& out, uint64_t value, int bits) {
    char buffer[65];
    buffer[0] = '%';
    for (int i = 0; i < bits; ++i) buffer[1 + i] = ((value >> (bits - 1 - i)) & 1) != 0 ? '1' : '0';
    WriteChars(out, buffer, buffer + 1 + bits);
}

// Like %#.20g with the exponent written in at least three digits (1.0000000000000000000e+021).
void WriteFloat(std::ostream& out, double value) {
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%#.20g", value);
    if (length < 0) length = 0;
    if (length >= static_cast<int>(sizeof buffer)) length = sizeof buffer - 1;
    const char* exponent = std::strchr(buffer, 'e');
    if (exponent == nullptr || std::isnan(value) || std::isinf(value)) {
        WriteChars(out, buffer, buffer + length);
    } else {
        const char* digits = exponent + 2; // past "e+" or "e-"
        const auto digitCount = static_cast<int>(buffer + length - digits);
        WriteChars(out, buffer, digits);
        for (int i = digitCount; i < 3; ++i) out.put('0');
        WriteChars(out, digits, buffer + length);
    }
    out.precision(20);
    out.setf(std::ios_base::showpoint);
}

constexpr char kHexDigits[] = "0123456789abcdef";

void WriteQuotedString(std::ostream& out, const std::string& text) {
    out.put('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '\t':
            out.write("\\t", 2);
            break;
        case '\n':
            out.write("\\n", 2);
            break;
        case '\r':
            out.write("\\r", 2);
            break;
        case '"':
            out.write("\\\"", 2);
            break;
        case '\\':
            out.write("\\\\", 2);
            break;
        default:
            if (byte >= 0x20 && byte <= 0x7E) {
                out.put(c);
            } else {
                const char escape[4] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
                out.write(escape, 4);
            }
        }
    }
    out.put('"');
}

// "\$" and two hex digits per byte; a line break, the indentation and three spaces before every
// 32nd byte, one space before every 4th.
void WriteHexString(std::ostream& out, const std::string& text, int32_t indent) {
    out.write("\"\\$", 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && i % 32 == 0) {
            out.put('\n');
            for (int32_t t = 0; t < indent; ++t) out.put('\t');
            out.write("   ", 3);
        } else if (i > 0 && i % 4 == 0) {
            out.put(' ');
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        const char digits[2] = {kHexDigits[byte >> 4], kHexDigits[byte & 15]};
        out.write(digits, 2);
    }
    out.put('"');
    out.fill('0');
}

} // namespace

// ---- Storage classes --------------------------------------------------------------------------

const char* StorageClass::Name(int32_t code) noexcept {
    static const char* const kNames[] = {
        "",
        "special_name_storage_class",
        "bool_storage_class",
        "int_storage_class",
        "int64_storage_class",
        "float_storage_class",
        "string_storage_class",
        "tree_storage_class",
        "array_storage_class",
    };
    return code >= 0 && code <= Array ? kNames[code] : "";
}

void StorageClass::DispatchScalar(const AVTreeValueHeader& source, AVTreeSlot& result,
                                  const AVTreeSlot& sourceSlot, int32_t target) {
    const int32_t sourceClass = source.GetStorageClass();
    AVTreeSlot converted = result;
    switch (sourceClass) {
    case Bool: {
        const bool value = sourceSlot.boolValue != 0;
        switch (target) {
        case Bool:
            converted.boolValue = value ? 1 : 0;
            break;
        case Int:
            converted.intValue = value ? 1 : 0;
            break;
        case Int64:
            converted.int64Value = value ? 1 : 0;
            break;
        case Float:
            converted.floatValue = value ? 1.0 : 0.0;
            break;
        default:
            throw TreeBadCast(Name(sourceClass));
        }
        break;
    }
    case Int: {
        const uint32_t value = sourceSlot.intValue;
        switch (target) {
        case Bool:
            converted.boolValue = value != 0 ? 1 : 0;
            break;
        case Int:
            converted.intValue = value;
            break;
        case Int64:
            converted.int64Value = static_cast<int64_t>(static_cast<uint64_t>(value));
            break;
        case Float:
            converted.floatValue = static_cast<double>(value);
            break;
        default:
            throw TreeBadCast(Name(sourceClass));
        }
        break;
    }
    case Int64: {
        const int64_t value = sourceSlot.int64Value;
        switch (target) {
        case Bool:
            converted.boolValue = value != 0 ? 1 : 0;
            break;
        case Int:
            converted.intValue = static_cast<uint32_t>(static_cast<uint64_t>(value));
            break;
        case Int64:
            converted.int64Value = value;
            break;
        case Float:
            converted.floatValue = static_cast<double>(value);
            break;
        default:
            throw TreeBadCast(Name(sourceClass));
        }
        break;
    }
    case Float: {
        const double value = sourceSlot.floatValue;
        switch (target) {
        case Int:
            converted.intValue = static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(value)));
            break;
        case Int64:
            converted.int64Value = TruncateToInt64(value);
            break;
        case Float:
            converted.floatValue = value;
            break;
        default:
            throw TreeBadCast(Name(sourceClass)); // bool included
        }
        break;
    }
    case SpecialName:
    case String:
    case Tree:
    case Array:
        throw TreeBadCast(Name(sourceClass));
    default:
        throw TreeBadCast("Cannot convert data type.");
    }
    result = converted;
}

// ---- Typed slot access -------------------------------------------------------------------------

template <class T> T SlotAs(const AVTreeValueHeader& header, const AVTreeSlot& slot) {
    const int32_t storageClass = header.GetStorageClass();
    if constexpr (std::is_same_v<T, std::string>) {
        if (storageClass == StorageClass::String) return *slot.stringValue;
        AVTreeSlot unused;
        StorageClass::DispatchScalar(header, unused, slot, StorageClass::String); // always raises
        return std::string();
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        return Utf8ToWide(SlotAs<std::string>(header, slot));
    } else {
        AVTreeSlot converted;
        const AVTreeSlot* source = &slot;
        if (storageClass != kClassOf<T>) {
            StorageClass::DispatchScalar(header, converted, slot, kClassOf<T>);
            source = &converted;
        }
        if constexpr (std::is_same_v<T, bool>)
            return source->boolValue != 0;
        else if constexpr (kClassOf<T> == StorageClass::Int)
            return static_cast<T>(source->intValue);
        else if constexpr (kClassOf<T> == StorageClass::Int64)
            return static_cast<T>(source->int64Value);
        else
            return source->floatValue;
    }
}

template <class T> void StoreSlot(AVTreeSlot& slot, const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        slot.boolValue = value ? 1 : 0;
    else if constexpr (kClassOf<T> == StorageClass::Int)
        slot.intValue = static_cast<uint32_t>(value);
    else if constexpr (kClassOf<T> == StorageClass::Int64)
        slot.int64Value = static_cast<int64_t>(value);
    else if constexpr (std::is_same_v<T, double>)
        slot.floatValue = value;
    else if constexpr (std::is_same_v<T, std::string>)
        *slot.stringValue = value;
    else
        *slot.stringValue = WideToUtf8(value);
}

template <class T> T RefAs(const AVTreeRef& ref) {
    if (ref.Value() == nullptr || ref.Descriptor() == nullptr) {
        throw TreeBadCast("Attempt to convert a tree/array to a scalar data type.");
    }
    return SlotAs<T>(*ref.Descriptor(), *ref.Value());
}

#define CORVANE_TREE_TYPED(T)                                                                                \
    template T SlotAs<T>(const AVTreeValueHeader&, const AVTreeSlot&);                                       \
    template void StoreSlot<T>(AVTreeSlot&, const T&);                                                       \
    template T RefAs<T>(const AVTreeRef&);
CORVANE_TREE_TYPED(bool)
CORVANE_TREE_TYPED(int32_t)
CORVANE_TREE_TYPED(uint32_t)
CORVANE_TREE_TYPED(int64_t)
CORVANE_TREE_TYPED(uint64_t)
CORVANE_TREE_TYPED(double)
CORVANE_TREE_TYPED(std::string)
CORVANE_TREE_TYPED(std::u16string)
#undef CORVANE_TREE_TYPED

// ---- Values --------------------------------------------------------------------------------------

AVTreeValue::AVTreeValue(NameAtom name, int32_t storageClass, uint16_t flags)
    : AVTreeValueHeader(std::move(name), storageClass, flags) {
    InitStorage(*this, value_);
}

AVTreeValue::~AVTreeValue() {
    FreeStorage(*this, value_);
}

void AVTreeValue::InitStorage(const AVTreeValueHeader& header, AVTreeSlot& slot) {
    slot.raw = 0;
    if (header.GetStorageClass() == StorageClass::String) slot.stringValue = NewString();
}

void AVTreeValue::FreeStorage(const AVTreeValueHeader& header, AVTreeSlot& slot) noexcept {
    switch (header.GetStorageClass()) {
    case StorageClass::String:
        delete slot.stringValue;
        slot.stringValue = nullptr;
        break;
    case StorageClass::Tree:
    case StorageClass::Array:
        if (slot.subtree != nullptr) {
            AVTreeBase* subtree = slot.subtree;
            slot.subtree = nullptr;
            TreeAccess::Release(subtree);
        }
        break;
    default:
        break;
    }
}

void AVTreeValue::SetStorageClass(AVTreeValueHeader& header, AVTreeSlot& slot, int32_t storageClass) {
    if (header.storageClass_ == storageClass) return;
    FreeStorage(header, slot);
    header.storageClass_ = storageClass;
    try {
        InitStorage(header, slot);
    } catch (...) {
        header.storageClass_ = StorageClass::None;
        slot.raw = 0;
        throw;
    }
}

namespace {

// A subtree slot's counted subtree: created empty (named like the header, parented to owner) when
// missing, then given a deep copy of the source's contents and its name. Slot subtrees are not
// container entries, so the name is set directly rather than through the parent's rename.
template <class Node>
void AssignSubtree(const AVTreeValueHeader& header, AVTreeSlot& destination, AVTreeMultiNode* owner,
                   const AVTreeMultiNode* source) {
    if (source == nullptr) {
        if (destination.subtree != nullptr) {
            AVTreeMultiNode* old = destination.subtree;
            destination.subtree = nullptr;
            ForgetParent(old, owner);
            TreeAccess::Release(old);
        }
        return;
    }
    if (destination.subtree == source) return;
    if (destination.subtree == nullptr) {
        auto* created = new Node(header.GetName());
        TreeAccess::Retain(created);
        TreeAccess::SetParent(*created, owner);
        destination.subtree = created;
    }
    NodePtr keep(destination.subtree);
    destination.subtree->AssignContents(*source);
    TreeAccess::SetName(*destination.subtree, source->GetName());
}

} // namespace

void AVTreeValue::Assign(const AVTreeValueHeader& header, AVTreeSlot& destination, AVTreeMultiNode* owner,
                         const AVTreeSlot& source) {
    switch (header.GetStorageClass()) {
    case StorageClass::SpecialName:
        destination.specialName = source.specialName;
        break;
    case StorageClass::Bool:
        destination.boolValue = source.boolValue;
        break;
    case StorageClass::Int:
        destination.intValue = source.intValue;
        break;
    case StorageClass::Int64:
    case StorageClass::Float:
        destination.raw = source.raw;
        break;
    case StorageClass::String:
        if (destination.stringValue != source.stringValue) *destination.stringValue = *source.stringValue;
        break;
    case StorageClass::Tree:
        AssignSubtree<AVTree>(header, destination, owner, source.subtree);
        break;
    case StorageClass::Array:
        AssignSubtree<AVTreeArray>(header, destination, owner, source.subtree);
        break;
    default:
        break;
    }
}

void AVTreeValue::AssignTree(AVTreeValueHeader& header, AVTreeSlot& slot, AVTreeMultiNode* owner,
                             const AVTree& subtree) {
    SetStorageClass(header, slot, StorageClass::Tree);
    AssignSubtree<AVTree>(header, slot, owner, &subtree);
}

void AVTreeValue::AssignArray(AVTreeValueHeader& header, AVTreeSlot& slot, AVTreeMultiNode* owner,
                              const AVTreeArray& subtree) {
    SetStorageClass(header, slot, StorageClass::Array);
    AssignSubtree<AVTreeArray>(header, slot, owner, &subtree);
}

bool AVTreeValue::Equals(const AVTreeValueHeader& header, const AVTreeSlot& a, const AVTreeSlot& b) {
    switch (header.GetStorageClass()) {
    case StorageClass::SpecialName:
        return a.specialName == b.specialName;
    case StorageClass::Bool:
        return a.boolValue == b.boolValue;
    case StorageClass::Int:
        return a.intValue == b.intValue;
    case StorageClass::Int64:
        return a.int64Value == b.int64Value;
    case StorageClass::Float:
        return a.floatValue == b.floatValue;
    case StorageClass::String:
        if (a.stringValue == b.stringValue) return true;
        return a.stringValue != nullptr && b.stringValue != nullptr && *a.stringValue == *b.stringValue;
    case StorageClass::Tree:
    case StorageClass::Array:
        if (a.subtree == b.subtree) return true;
        if (a.subtree == nullptr || b.subtree == nullptr) return false;
        return AVTreeRef(a.subtree).Equals(AVTreeRef(b.subtree));
    default:
        return false;
    }
}

void AVTreeValue::WriteValue(const AVTreeValueHeader& header, std::ostream& out, const AVTreeSlot& slot,
                             int32_t indent) {
    const uint16_t flags = header.GetFlags();
    switch (header.GetStorageClass()) {
    case StorageClass::SpecialName:
        if (slot.specialName != nullptr) out << slot.specialName;
        break;
    case StorageClass::Bool:
        out << (slot.boolValue != 0 ? "true" : "false");
        break;
    case StorageClass::Int:
        if ((flags & kFormatBinary) != 0) {
            WriteBinary(out, slot.intValue, 32);
        } else if ((flags & kFormatHex) != 0) {
            out.put('$');
            WriteUnsigned(out, slot.intValue, 16);
        } else {
            WriteUnsigned(out, slot.intValue, 10);
        }
        break;
    case StorageClass::Int64: {
        const auto value = static_cast<uint64_t>(slot.int64Value);
        if ((flags & kFormatBinary) != 0) {
            WriteBinary(out, value, 64);
        } else if ((flags & kFormatHex) != 0) {
            out.put('$');
            WriteUnsigned(out, value, 16);
        } else {
            WriteUnsigned(out, value, 10);
            out.write("ULL", 3);
        }
        break;
    }
    case StorageClass::Float:
        WriteFloat(out, slot.floatValue);
        break;
    case StorageClass::String:
        if ((flags & kFormatHex) != 0) {
            WriteHexString(out, *slot.stringValue, indent);
        } else {
            WriteQuotedString(out, *slot.stringValue);
        }
        break;
    case StorageClass::Tree:
    case StorageClass::Array:
        if (slot.subtree != nullptr) slot.subtree->WriteText(out, indent);
        break;
    default:
        break;
    }
}
