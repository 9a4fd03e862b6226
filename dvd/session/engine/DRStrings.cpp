// The C interface's text records on the engine's heap.
#include "dvd/session/engine/DRStrings.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "dvd/api/DravelAPI.h"
#include "dvd/platform/base/text/TextConversion.h"

namespace DRStrings {

namespace {

size_t UnitBytes(int32_t kind) {
    if (kind == 2) return 2;
    if (kind == 3) return 4;
    return 1;
}

// The units of text a kind-0 or kind-2 record holds. A length above INT32_MAX is a negative length of
// the caller's signed field: refused, as nothing can be read by it.
size_t TextUnits(const DR_String& record) {
    if (record.length > uint32_t(INT32_MAX))
        throw std::invalid_argument("a text record's length is negative");
    return size_t(record.length);
}

// Kind 0: the bytes up to the first zero, never past the record's length (a buffer without a zero
// is cut there rather than read beyond).
std::string NarrowUnits(const DR_String& record) {
    const auto* bytes = static_cast<const char*>(record.data);
    if (bytes == nullptr) return std::string();
    return std::string(bytes, strnlen(bytes, TextUnits(record)));
}

std::u16string WideUnits(const DR_String& record) {
    const auto* units = static_cast<const char16_t*>(record.data);
    return units != nullptr ? std::u16string(units, TextUnits(record)) : std::u16string();
}

} // namespace

DR_String* Create(int32_t kind, uint32_t length) {
    auto* record = static_cast<DR_String*>(std::calloc(1, sizeof(DR_String)));
    if (!record) throw std::bad_alloc();
    record->data = std::calloc(size_t(length) + 1, UnitBytes(kind));
    if (!record->data) {
        std::free(record);
        throw std::bad_alloc();
    }
    record->length = length;
    record->kind = kind;
    return record;
}

void Free(DR_String* record) {
    if (!record) return;
    std::free(record->data);
    record->data = nullptr;
    std::free(record);
}

std::string& ToNarrow(const DR_String& record, std::string& out) {
    if (record.kind == 0) {
        out = NarrowUnits(record);
    } else if (record.kind == 2) {
        out = WideToNarrow(WideUnits(record));
    }
    return out;
}

std::u16string& ToWide(const DR_String& record, std::u16string& out) {
    if (record.kind == 0) {
        out = NarrowToWide(NarrowUnits(record));
    } else if (record.kind == 2) {
        out = WideUnits(record);
    }
    return out;
}

} // namespace DRStrings
