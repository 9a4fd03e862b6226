// Arrays of integers given as text lists.
#include "tools/aaf/ListElement.h"

#include "tools/aaf/ValueText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool isSeparator(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

} // namespace

size_t aafListCount(const std::u16string& text) {
    // A number is counted when the blank after it is met, and the last one when the text ends. "7
    // 8 9" meets two blanks and then the end, giving 3. An empty text is at its end at once and
    // gives 1.
    size_t count = 0;
    size_t at = 0;
    at += aafReadInteger(text.c_str()).used;
    for (;;) {
        if (at >= text.size()) return count + 1;
        if (!isSeparator(text[at])) return count;
        ++count;
        const size_t used = aafReadInteger(text.c_str() + at).used;
        // Nothing readable after a blank means the blank was a trailing one: "7 8 " has already
        // counted both numbers and gives 2. Returning here also keeps the loop from standing
        // still, since at would not move.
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
    // The two array interfaces are unrelated, so exactly one of the two holders is filled, and the
    // choice of CreateValueFromCArray at the end rests on that.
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
    // The values are laid out below as plain integers of one size, so any other element type is
    // refused before a byte is written.
    if (elementCategory != aaf::kCategoryInt) raise(u"Internal Error: UNIMPLEMENTED List format");
    aafHolder<aaf::IAAFTypeDefInt> integer;
    aafQuery(elementType.get(), aaf::kIidIAAFTypeDefInt, integer);
    uint32_t size = 0;
    aafCheck(integer->GetSize(&size));

    // The count is at most one per unit of text plus one, so count times size fits 64 bits; what
    // does not fit the SDK's 32-bit byte count is refused as out of memory.
    const size_t count = aafListCount(text);
    // The product is widened before it is multiplied. 3 numbers of 4 bytes give 12, while 2^30
    // numbers of 4 bytes give 2^32, one more than the SDK's count can hold.
    const uint64_t total = uint64_t(count) * size;
    if (total > UINT32_MAX) aafCheck(com::kEOutOfMemory);
    std::vector<uint8_t> bytes(size_t(total), 0);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // Each number whole, in the element type's range: one it cannot hold is refused, never cut.
        const aafIntegerText number =
            at <= text.size() ? aafReadInteger(text.c_str() + at) : aafIntegerText{};
        // The number's own characters, without the blanks before it, since used counts from at and
        // start is where the number begins. This is the text handed to integerBytes along with the
        // parsed number.
        const std::u16string written =
            at <= text.size() ? text.substr(at + number.start, number.used - number.start) : u"";
        // Moves past the number and the blanks before it, in step with the walk in aafListCount.
        // For an empty text nothing moves, and the single element comes from an empty number.
        at += number.used;
        uint32_t elementSize = 0;
        const std::vector<uint8_t> element =
            integerBytes(own, elementType.get(), nullptr, written, number, &elementSize, i + 1);
        // Element i fills the bytes from i * size on, so the third 4-byte number starts at byte 8.
        // The element must hold at least size bytes.
        std::copy(element.begin(), element.begin() + size, bytes.begin() + std::ptrdiff_t(i * size));
    }
    value.clear();
    if (fixed) {
        aafCheck(fixed->CreateValueFromCArray(bytes.data(), uint32_t(total), value.out()));
    } else {
        aafCheck(variable->CreateValueFromCArray(bytes.data(), uint32_t(total), value.out()));
    }
    wrapInRename(own);
}
