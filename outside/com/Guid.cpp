// GUID comparison and the text form of GUIDs ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}").
#include "outside/com/Com.h"

#include <cstdio>
#include <cstring>

namespace com {

// Compares GUIDs and converts them to and from text. The parser walks one cursor through the text
// by way of ReadHex and Expect, and any mismatch gives the zero GUID, so a caller cannot tell bad
// text from the text of a zero GUID. What GuidToString writes, GuidFromString reads back to the
// same value.
const GUID kIidIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool operator==(const GUID& a, const GUID& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[*at] into *value; false on any other character.
bool ReadHex(const char* text, size_t* at, int digits, uint32_t* value) {
    // Each digit shifts the earlier ones up by four bits, so "1F" gives 1 and then 31. The
    // terminator is no hex digit, so a short text stops here.
    uint32_t result = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexValue(text[*at]);
        if (digit < 0) return false;
        result = result << 4 | uint32_t(digit);
        ++*at;
    }
    *value = result;
    return true;
}

bool Expect(const char* text, size_t* at, char c) {
    if (text[*at] != c) return false;
    ++*at;
    return true;
}

} // namespace

GUID GuidFromString(const char* text) {
    const GUID zero{};
    if (text == nullptr) return zero;
    const size_t length = std::strlen(text);
    size_t at = 0;
    bool braced = false;
    // Braces count only as a pair: 38 characters with both, or 36 with neither.
    if (length == 38 && text[0] == '{' && text[37] == '}') {
        braced = true;
        at = 1;
    } else if (length != 36) {
        return zero;
    }
    GUID guid;
    uint32_t value = 0;
    if (!ReadHex(text, &at, 8, &value)) return zero;
    guid.data1 = value;
    if (!Expect(text, &at, '-') || !ReadHex(text, &at, 4, &value)) return zero;
    guid.data2 = uint16_t(value);
    if (!Expect(text, &at, '-') || !ReadHex(text, &at, 4, &value)) return zero;
    guid.data3 = uint16_t(value);
    if (!Expect(text, &at, '-')) return zero;
    for (int i = 0; i < 8; ++i) {
        // The last hyphen stands after the second byte of data4.
        if (i == 2 && !Expect(text, &at, '-')) return zero;
        if (!ReadHex(text, &at, 2, &value)) return zero;
        guid.data4[i] = uint8_t(value);
    }
    if (at != (braced ? 37u : 36u)) return zero;
    return guid;
}

std::string GuidToString(const GUID& guid) {
    // 38 characters and the terminator need 39 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(guid.data1), unsigned(guid.data2), unsigned(guid.data3), guid.data4[0],
                  guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6],
                  guid.data4[7]);
    return text;
}

} // namespace com
