// Reading the text forms of scalar values.
#include "tools/aaf/ValueText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The bits of an integer of `size` bytes that carry its value: 8 a byte, at most 64.
uint32_t ValueBits(uint32_t size) {
    return std::min<uint32_t>(size, 8) * 8;
}

// A number as a formatted scan with that base reads it (0: automatic), its magnitude kept whole.
aafIntegerText readNumber(const char16_t* text, int base) {
    aafIntegerText number;
    if (text == nullptr) return number;
    size_t at = 0;
    while (isBlank(text[at])) ++at;
    number.start = at;
    bool negative = false;
    if (text[at] == u'-' || text[at] == u'+') negative = text[at++] == u'-';
    int radix = base == 0 ? 10 : base;
    // "0x" begins a hexadecimal number only when a digit follows; otherwise the 0 alone is read.
    if (base == 0 && text[at] == u'0') {
        const bool hexadecimal =
            (text[at + 1] == u'x' || text[at + 1] == u'X') && hexValue(text[at + 2]) >= 0;
        radix = hexadecimal ? 16 : 8;
        if (hexadecimal) at += 2;
    }
    const size_t digits = at;
    for (int digit; (digit = hexValue(text[at])) >= 0 && digit < radix; ++at) {
        if (number.magnitude > (UINT64_MAX - uint64_t(digit)) / uint64_t(radix)) number.tooLong = true;
        number.magnitude = number.magnitude * uint64_t(radix) + uint64_t(digit);
    }
    if (at == digits) return aafIntegerText{};
    number.used = at;
    number.negative = negative && number.magnitude != 0;
    return number;
}

std::u16string Widened(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The number as the text writes it, without the blanks before it.
std::u16string Written(const char16_t* text, const aafIntegerText& number) {
    return std::u16string(text + number.start, number.used - number.start);
}

// Refuses a number of a field that does not fit the field's integer.
void CheckField(const char16_t* text, const aafIntegerText& number, const char* field, uint32_t size,
                bool isSigned) {
    if (aafIntegerFits(number, size, isSigned)) return;
    throw aafValueRefused{u"the " + Widened(field) + u" " + Written(text, number) + u" does not fit " +
                          Widened(isSigned ? "a signed " : "an unsigned ") +
                          Widened(std::to_string(size * 8)) + u"-bit integer (" +
                          aafIntegerRange(size, isSigned) + u")"};
}

// A cursor over the text that reads fields the way a formatted scan does: white space before a
// number is skipped, literals must match, and the scan stops at the first field that fails.
class Scanner {
public:
    explicit Scanner(const std::u16string& text, size_t from = 0) : text_(text), at_(from) {}
    size_t at() const { return at_; }
    void skipBlanks() {
        while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    }
    bool literal(char16_t c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Up to `digits` hexadecimal digits, at least one.
    bool hex(int digits, uint64_t& value) {
        skipBlanks();
        value = 0;
        int read = 0;
        for (; read < digits && at_ < text_.size() && hexValue(text_[at_]) >= 0; ++read, ++at_)
            value = value * 16 + uint64_t(hexValue(text_[at_]));
        return read > 0;
    }
    // A signed decimal (base 10) or automatic-base (0) integer; false when no number stands.
    bool integer(int base, aafIntegerText& value) {
        value = readNumber(text_.c_str() + at_, base);
        at_ += value.used;
        return value.used > 0;
    }
    // Up to three units that are not white space, at least one.
    bool word(std::u16string& value) {
        skipBlanks();
        value.clear();
        while (value.size() < 3 && at_ < text_.size() && !isBlank(text_[at_])) value += text_[at_++];
        return !value.empty();
    }

private:
    const std::u16string& text_;
    size_t at_;
};

void putLe(uint8_t* bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

void putBe(uint8_t* bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[i] = uint8_t(value >> (8 * (size - 1 - i)));
}

} // namespace

aafIntegerText aafReadInteger(const char16_t* text) {
    return readNumber(text, 0);
}

bool aafIntegerFits(const aafIntegerText& number, uint32_t size, bool isSigned) {
    if (number.tooLong) return false;
    const uint32_t bits = ValueBits(size);
    if (bits == 0) return number.magnitude == 0;
    if (isSigned) {
        const uint64_t half = uint64_t(1) << (bits - 1);
        return number.negative ? number.magnitude <= half : number.magnitude < half;
    }
    return !number.negative && (bits == 64 || number.magnitude < (uint64_t(1) << bits));
}

std::u16string aafIntegerRange(uint32_t size, bool isSigned) {
    const uint32_t bits = ValueBits(size);
    if (bits == 0) return u"0 to 0";
    if (isSigned) {
        const uint64_t half = uint64_t(1) << (bits - 1);
        return u"-" + Widened(std::to_string(half)) + u" to " + Widened(std::to_string(half - 1));
    }
    const uint64_t top = bits == 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
    return u"0 to " + Widened(std::to_string(top));
}

aaf::AUID aafReadAuid(const std::u16string& text) {
    aaf::AUID id;
    uint64_t f[7] = {};
    int fields = 0;
    Scanner label(text);
    label.skipBlanks();
    if (label.literal(u'[')) {
        const int digits[7] = {4, 4, 4, 4, 8, 4, 4};
        const char16_t before[7] = {0, 0, u'.', u'.', u'.', u'.', 0};
        for (; fields < 7; ++fields) {
            if (before[fields] && !label.literal(before[fields])) break;
            if (!label.hex(digits[fields], f[fields])) break;
        }
    }
    if (fields == 7) {
        putBe(id.data4, f[0], 2);
        putBe(id.data4 + 2, f[1], 2);
        putBe(id.data4 + 4, f[2], 2);
        putBe(id.data4 + 6, f[3], 2);
        id.data1 = uint32_t(f[4]);
        id.data2 = uint16_t(f[5]);
        id.data3 = uint16_t(f[6]);
        return id;
    }
    if (fields != 0) return aaf::AUID{};
    Scanner brace(text);
    brace.skipBlanks();
    if (!brace.literal(u'{')) return aaf::AUID{};
    const int digits[7] = {8, 4, 4, 4, 4, 4, 4};
    const char16_t before[7] = {0, u'-', u'-', u'-', u'-', 0, 0};
    for (fields = 0; fields < 7; ++fields) {
        if (before[fields] && !brace.literal(before[fields])) return aaf::AUID{};
        if (!brace.hex(digits[fields], f[fields])) return aaf::AUID{};
    }
    id.data1 = uint32_t(f[0]);
    id.data2 = uint16_t(f[1]);
    id.data3 = uint16_t(f[2]);
    for (int i = 0; i < 4; ++i) putBe(id.data4 + 2 * i, f[3 + i], 2);
    return id;
}

std::array<uint8_t, 16> aafPackAuid(const aaf::AUID& id) {
    std::array<uint8_t, 16> bytes{};
    putLe(bytes.data(), id.data1, 4);
    putLe(bytes.data() + 4, id.data2, 2);
    putLe(bytes.data() + 6, id.data3, 2);
    std::memcpy(bytes.data() + 8, id.data4, 8);
    return bytes;
}

std::array<uint8_t, 32> aafReadMobId(const std::u16string& text) {
    std::array<uint8_t, 32> bytes{};
    Scanner scan(text);
    scan.skipBlanks();
    uint64_t v = 0;
    // Label groups of 8, 4, 4 and 8 digits, then the four one-byte fields after commas.
    const int digits[4] = {8, 4, 4, 8};
    const int offsets[4] = {0, 4, 6, 8};
    bool going = scan.literal(u'[');
    for (int g = 0; going && g < 4; ++g) {
        if (g > 0) going = scan.literal(u'.');
        if (going) going = scan.hex(digits[g], v);
        if (going) putBe(bytes.data() + offsets[g], v, digits[g] / 2);
    }
    going = going && scan.literal(u']');
    for (int i = 0; going && i < 4; ++i) {
        scan.skipBlanks();
        going = scan.literal(u',') && scan.hex(2, v);
        if (going) bytes[12 + i] = uint8_t(v);
    }
    size_t commas = 0;
    size_t at = 0;
    for (; at < text.size(); ++at)
        if (text[at] == u',' && ++commas == 5) break;
    if (commas == 5) {
        const std::array<uint8_t, 16> material = aafPackAuid(aafReadAuid(text.substr(at + 1)));
        std::memcpy(bytes.data() + 16, material.data(), 16);
    }
    return bytes;
}

std::array<uint8_t, 8> aafReadRational(const std::u16string& text) {
    std::array<uint8_t, 8> bytes{};
    Scanner scan(text);
    aafIntegerText numerator;
    // A denominator the text does not give is 1, so that the value stays a rational ("25" is 25/1).
    aafIntegerText denominator;
    denominator.magnitude = 1;
    size_t denominatorAt = 0;
    if (scan.integer(0, numerator)) {
        scan.skipBlanks();
        aafIntegerText given;
        if (scan.literal(u',')) {
            denominatorAt = scan.at();
            if (scan.integer(0, given)) denominator = given;
        }
    }
    CheckField(text.c_str(), numerator, "numerator", 4, true);
    CheckField(text.c_str() + denominatorAt, denominator, "denominator", 4, true);
    if (denominator.magnitude == 0 || denominator.negative)
        throw aafValueRefused{u"the denominator " + Written(text.c_str() + denominatorAt, denominator) +
                              u" is not above 0"};
    putLe(bytes.data(), numerator.bits(), 4);
    putLe(bytes.data() + 4, denominator.bits(), 4);
    return bytes;
}

std::array<uint8_t, 8> aafReadTimeStamp(const std::u16string& text) {
    static const char16_t* const kMonths[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    std::array<uint8_t, 8> bytes{};
    Scanner scan(text);
    std::u16string month;
    if (!scan.word(month)) return bytes;
    for (int m = 0; m < 12; ++m)
        if (month == kMonths[m]) bytes[2] = uint8_t(m + 1);
    // Day, year, hour, minute, second and hundredths, each after its separator; 0 where the text stops.
    const char16_t before[6] = {0, u',', 0, u':', u':', u'.'};
    const int slot[6] = {3, 0, 4, 5, 6, 7};
    const char* const field[6] = {"day", "year", "hour", "minute", "second", "hundredths"};
    for (int i = 0; i < 6; ++i) {
        if (before[i]) {
            scan.skipBlanks();
            if (!scan.literal(before[i])) break;
        }
        const size_t from = scan.at();
        aafIntegerText value;
        if (!scan.integer(10, value)) break;
        // The year is a signed 16-bit integer, the others unsigned bytes.
        CheckField(text.c_str() + from, value, field[i], slot[i] == 0 ? 2 : 1, slot[i] == 0);
        if (slot[i] == 0) {
            putLe(bytes.data(), value.bits(), 2);
        } else {
            bytes[size_t(slot[i])] = uint8_t(value.bits());
        }
    }
    return bytes;
}
