// The C interface's text records on the engine's heap.
#include "dvd/session/DRStrings.h"

#include <cstdlib>
#include <new>

#include "dvd/platform/text/TextConversion.h"

namespace DRStrings {

namespace {

size_t UnitBytes(int32_t kind) {
    if (kind == 2) return 2;
    if (kind == 3) return 4;
    return 1;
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
        out = record.data ? static_cast<const char*>(record.data) : "";
    } else if (record.kind == 2) {
        const auto* units = static_cast<const char16_t*>(record.data);
        out = WideToNarrow(units ? std::u16string(units, record.length) : std::u16string());
    }
    return out;
}

std::u16string& ToWide(const DR_String& record, std::u16string& out) {
    if (record.kind == 0) {
        out = NarrowToWide(record.data ? static_cast<const char*>(record.data) : "");
    } else if (record.kind == 2) {
        const auto* units = static_cast<const char16_t*>(record.data);
        out = units ? std::u16string(units, record.length) : std::u16string();
    }
    return out;
}

} // namespace DRStrings
