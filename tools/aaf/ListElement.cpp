// Arrays of integers given as text lists.
#include "tools/aaf/ListElement.h"

#include "tools/aaf/ValueText.h"

#include <cstdint>
#include <vector>

namespace {

bool isSeparator(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

} // namespace

size_t aafListCount(const std::u16string& text) {
    size_t count = 0;
    size_t at = 0;
    size_t used = 0;
    (void)aafReadInteger(text.c_str(), &used);
    at += used;
    for (;;) {
        if (at >= text.size()) return count + 1;
        if (!isSeparator(text[at])) return count;
        ++count;
        (void)aafReadInteger(text.c_str() + at, &used);
        if (used == 0) return count;
        at += used;
    }
}

void aafListElement::begin(aafElementFrame& own) {
    trace(own, "aafListElement", ")::begin");
}

void aafListElement::newitem(aafElementFrame&) {}

void aafListElement::end(aafElementFrame& own) {
    trace(own, "aafListElement", ")::end");
}

void aafListElement::parse(aafElementFrame& own, int32_t typeCategory, const std::u16string& text) {
    trace(own, "aafListElement", ")::parse");
    aafHolder<aaf::IAAFTypeDefFixedArray> fixed;
    aafHolder<aaf::IAAFTypeDefVariableArray> variable;
    aafHolder<aaf::IAAFTypeDef> elementType;
    if (typeCategory == aaf::kCategoryFixedArray) {
        aafQuery(own.typeDef.get(), aaf::kIidIAAFTypeDefFixedArray, fixed);
        aafCheck(fixed->GetType(elementType.out()));
    } else if (typeCategory == aaf::kCategoryVariableArray) {
        aafQuery(own.typeDef.get(), aaf::kIidIAAFTypeDefVariableArray, variable);
        aafCheck(variable->GetType(elementType.out()));
    } else {
        raise(u"Internal Error: UNIMPLEMENTED List type");
    }
    int32_t elementCategory = 0;
    aafCheck(elementType->GetTypeCategory(&elementCategory));
    if (elementCategory != aaf::kCategoryInt) raise(u"Internal Error: UNIMPLEMENTED List format");
    aafHolder<aaf::IAAFTypeDefInt> integer;
    aafQuery(elementType.get(), aaf::kIidIAAFTypeDefInt, integer);
    uint32_t size = 0;
    aafCheck(integer->GetSize(&size));

    // The count is at most one per unit of text plus one, so count times size fits 64 bits; what
    // does not fit the SDK's 32-bit byte count is refused as out of memory.
    const size_t count = aafListCount(text);
    const uint64_t total = uint64_t(count) * size;
    if (total > UINT32_MAX) aafCheck(com::kEOutOfMemory);
    std::vector<uint8_t> bytes(size_t(total), 0);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t used = 0;
        const int32_t number = at <= text.size() ? aafReadInteger(text.c_str() + at, &used) : 0;
        at += used;
        // Little-endian, the low bytes of the 32-bit number, sign-extended past its four bytes.
        for (uint32_t b = 0; b < size; ++b)
            bytes[i * size + b] = b < 4 ? uint8_t(uint32_t(number) >> (8 * b)) : (number < 0 ? 0xFF : 0x00);
    }
    value.clear();
    if (fixed) {
        aafCheck(fixed->CreateValueFromCArray(bytes.data(), uint32_t(total), value.out()));
    } else {
        aafCheck(variable->CreateValueFromCArray(bytes.data(), uint32_t(total), value.out()));
    }
    wrapInRename(own);
}
