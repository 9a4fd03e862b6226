// The layout file's number forms over std::to_chars, which no locale setting changes.
#include "title/document/rendering/XmlNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace restrel::xml {

namespace {

// The cast to unsigned char keeps a negative char from widening to a code unit of 0xFF80 or above;
// the ASCII of to_chars passes unchanged.
void AppendAscii(std::u16string& out, const char* first, const char* last) {
    for (; first != last; ++first) out.push_back(char16_t(static_cast<unsigned char>(*first)));
}

// The stable form of the values no decimal text holds; true when value was one of them.
bool AppendNonFinite(std::u16string& out, double value) {
    // The sign of a NaN is dropped, unlike that of an infinity.
    if (std::isnan(value)) {
        out += u"nan";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? u"-inf" : u"inf";
        return true;
    }
    return false;
}

// The exponent part of a to_chars text ("e+06", "e-123") as "e", sign and at least three digits.
void AppendWideExponent(std::u16string& out, const char* exponent, const char* last) {
    // `exponent` must point at the 'e'. "e+06" has two digits, so one zero goes in and "e+006"
    // comes out; "e-123" gets none.
    out.push_back(u'e');
    const char* digits = exponent + 1;
    if (digits != last && (*digits == '+' || *digits == '-')) out.push_back(char16_t(*digits++));
    for (ptrdiff_t n = last - digits; n < 3; ++n) out.push_back(u'0');
    AppendAscii(out, digits, last);
}

} // namespace

void AppendUnsigned(std::u16string& out, uint32_t value) {
    // Ten digits, or eleven characters with a sign, always fit, so the error code needs no check.
    // to_chars writes no terminator; result.ptr marks the end.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    AppendAscii(out, text, result.ptr);
}

void AppendSigned(std::u16string& out, int32_t value) {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    AppendAscii(out, text, result.ptr);
}

void AppendReal(std::u16string& out, double value) {
    // Has to come first: the digit loop below would take the letters of "inf" for digits.
    if (AppendNonFinite(out, value)) return;
    // 17 significant digits: "d.dddddddddddddddde±x".
    char text[40];
    const char* const end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 16).ptr;
    // At most a sign, 25 integer digits, the point and 16 fraction digits.
    char16_t form[48];
    int n = 0;
    const char* p = text;
    // The sign is taken from the text, not from a comparison, so -0.0 keeps its minus and becomes
    // "-0.".
    if (*p == '-') form[n++] = u'-', ++p;
    char digits[17];
    int count = 0;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.' && count < 17) digits[count++] = *p;
    int exponent = 0;
    // from_chars accepts a minus but not a plus, so a plus is stepped over.
    if (p != end) std::from_chars(p + 1 + (p + 1 != end && p[1] == '+'), end, exponent);
    if (value == 0.0) exponent = -1;
    // Only the fraction is cut at `used`. Integer digits are read up to `count`, so 100 still
    // gives "100." although `used` is 1.
    int used = count;
    while (used > 0 && digits[used - 1] == '0') --used;
    if (exponent >= -1 && exponent <= 24) {
        if (exponent < 0) {
            form[n++] = u'0';
        } else {
            // Exponent 24 needs 25 integer digits but only 17 are known; the last eight are filled
            // with '0'.
            for (int i = 0; i <= exponent; ++i) form[n++] = i < count ? char16_t(digits[i]) : u'0';
        }
        form[n++] = u'.';
        // 12.5 has digits 125 and exponent 1: "12" stands before the point and this loop starts at
        // index 2 with the '5'.
        for (int i = exponent + 1; i < used; ++i) form[n++] = char16_t(digits[i]);
    } else {
        // 1e25 is the first power of ten too large for the fixed form and gives "1.e+025".
        form[n++] = char16_t(digits[0]);
        form[n++] = u'.';
        for (int i = 1; i < used; ++i) form[n++] = char16_t(digits[i]);
        form[n++] = u'e';
        form[n++] = exponent < 0 ? u'-' : u'+';
        // Decimal exponents of a double stay within -324 to 308, so three digits are enough.
        const int power = std::abs(exponent);
        form[n++] = char16_t(u'0' + power / 100);
        form[n++] = char16_t(u'0' + power / 10 % 10);
        form[n++] = char16_t(u'0' + power % 10);
    }
    out.append(form, size_t(n));
}

void AppendReal6(std::u16string& out, double value) {
    if (AppendNonFinite(out, value)) return;
    char text[40];
    // 1234567 becomes "1.23457e+06" here and "1.23457e+006" once widened; 123456 has no exponent
    // and is copied whole.
    const char* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    const char* exponent = text;
    while (exponent != end && *exponent != 'e') ++exponent;
    AppendAscii(out, text, exponent);
    if (exponent != end) AppendWideExponent(out, exponent, end);
}

void AppendFixed6(std::u16string& out, double value) {
    if (AppendNonFinite(out, value)) return;
    // The largest double has 309 integer digits; with sign, point and six decimals that is 317
    // characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    AppendAscii(out, text, result.ptr);
}

} // namespace restrel::xml
