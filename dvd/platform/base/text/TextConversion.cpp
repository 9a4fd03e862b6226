// Code-page, UTF-8 and case conversions of the engine's narrow and 16-bit text.
#include "dvd/platform/base/text/TextConversion.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <ostream>
#include <sstream>

#include "outside/win32/CodePages.h"

namespace {

// 'A'-'Z' to 'a'-'z', every other byte to itself.
constexpr std::array<unsigned char, 256> MakeCaseFold() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // Example: 'A' (65) becomes 97, while '[' (91) and 0xC9 keep their values. The counter is
        // an int because an unsigned char would wrap from 255 to 0 and never leave the loop.
        table[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    }
    return table;
}
constexpr std::array<unsigned char, 256> kCaseFold = MakeCaseFold();

// All public comparisons end here. Lengths come in separately, so zero bytes inside a std::string
// are compared like others, and a null pointer is harmless as long as its length is 0.
int CompareNoCase(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
    const std::size_t shorter = aLength < bLength ? aLength : bLength;
    for (std::size_t i = 0; i < shorter; ++i) {
        // The cast matters where char is signed: byte 0xE9 would otherwise index the table at -23.
        const int x = kCaseFold[static_cast<unsigned char>(a[i])];
        const int y = kCaseFold[static_cast<unsigned char>(b[i])];
        // Letters compare as lower case, so "[" against "A" gives 91 - 97 = -6, although '[' has
        // the higher code before folding.
        if (x != y) return x - y;
    }
    if (aLength == bLength) return 0;
    return aLength > bLength ? 1 : -1;
}

std::size_t CLength(const char* text) {
    return text == nullptr ? 0 : std::strlen(text);
}

// In the C library's default locale the wide-to-multibyte count yields one byte per unit and
// fails for a unit above 0xFF (the Windows C runtime's C locale is Latin-1 wide). glibc's own
// C locale refuses every unit above 0x7F, so the count is made here rather than by wcstombs.
bool CLocaleNarrowCount(const std::u16string& text, std::size_t& count) {
    // The count is meaningful only when the result is true; after a refusal it holds the number of
    // units before the refused one.
    count = 0;
    for (char16_t unit : text) {
        if (unit == 0) break;
        if (unit > 0xFF) return false;
        ++count;
    }
    return true;
}

} // namespace

bool WideToMultiByteString(const std::u16string& in, std::string& out, uint32_t codePage) {
    if (in.empty()) {
        out.clear();
        return true;
    }
    std::size_t count = 0;
    // This check does not look at the code page, so a unit above 0xFF is refused even for a page
    // that could represent it.
    if (!CLocaleNarrowCount(in, count)) return false;
    if (count == 0) {
        // The text starts with a zero unit: nothing before it to convert.
        out.clear();
        return true;
    }
    // Keeps the buffer size below within int32_t: the largest accepted count, 715827881, gives
    // 715827881 * 3 + 3 = 2147483646.
    if (count > static_cast<std::size_t>(INT32_MAX / 3 - 1)) return false;
    std::string buffer(count * 3 + 3, '\0');
    // The explicit count ends the input before any zero unit, and every byte written is kept.
    // MultiByteToWideString differs: it passes -1 and has a terminator to drop.
    const int32_t written = win32::WideCharToMultiByte(codePage, in.data(), static_cast<int32_t>(count),
                                                       buffer.data(), static_cast<int32_t>(buffer.size()));
    if (written <= 0) return false;
    buffer.resize(static_cast<std::size_t>(written));
    // The output is replaced only here, after the last check that can fail, which is what keeps it
    // untouched on failure.
    out = std::move(buffer);
    return true;
}

bool MultiByteToWideString(const std::string& in, std::u16string& out, uint32_t codePage) {
    if (in.empty()) {
        out.clear();
        return true;
    }
    // Up to the first zero byte, which the converted text keeps as its terminator.
    const char* text = in.c_str();
    // The first call, with no buffer, only asks for the size; the second fills a buffer of that
    // size. Both counts include the terminator, so "ab" needs 3.
    const int32_t needed = win32::MultiByteToWideChar(codePage, text, -1, nullptr, 0);
    if (needed <= 0) return false;
    std::u16string buffer(static_cast<std::size_t>(needed), u'\0');
    const int32_t written = win32::MultiByteToWideChar(codePage, text, -1, buffer.data(), needed);
    if (written <= 0) return false;
    // The check above guarantees at least 1, so the subtraction cannot wrap; an input that starts
    // with a zero byte ends up empty with a true result.
    buffer.resize(static_cast<std::size_t>(written) - 1); // drop the terminator
    out = std::move(buffer);
    return true;
}

// The bool can be dropped because a failed conversion leaves the result as it was, which is empty.
std::string WideToNarrow(const std::u16string& text) {
    std::string result;
    result.reserve(text.size());
    (void)WideToMultiByteString(text, result, win32::kCodePageAnsi);
    return result;
}

std::u16string NarrowToWide(const std::string& text) {
    std::u16string result;
    result.reserve(text.size());
    (void)MultiByteToWideString(text, result, win32::kCodePageAnsi);
    return result;
}

// Looks at the whole text, including units after a zero, so it can refuse a text that
// WideToMultiByteString would accept up to that zero.
bool FitsInNarrow(const std::u16string& text) {
    for (char16_t unit : text) {
        if (unit > 0xFF) return false;
    }
    return true;
}

bool TryWideToNarrow(const std::u16string& text, std::string& out) {
    if (!FitsInNarrow(text)) return false;
    out = WideToNarrow(text);
    return true;
}

std::u16string Latin1ToWide(const std::string& text) {
    std::u16string result(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the unsigned step a signed char would be sign-extended, turning 0xE9 into
        // 0xFFE9. No code page is involved: 0x80 stays 0x80 and does not become the euro sign.
        result[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
    return result;
}

std::u16string SwapWideBytes(const std::u16string& text) {
    std::u16string result(text);
    for (char16_t& unit : result) {
        // 0x1234 becomes 0x3400 | 0x12 = 0x3412. Swapping twice restores the text.
        unit = static_cast<char16_t>(((unit & 0xFF) << 8) | (unit >> 8));
    }
    return result;
}

// ---- UTF-8

std::size_t Utf8EncodedLength(uint32_t value) {
    // The limits follow from the payload bits of each form: 7, 11, 16, 21, 26 and 31.
    if (value < 0x80) return 1;
    if (value < 0x800) return 2;
    if (value < 0x10000) return 3;
    if (value < 0x200000) return 4;
    if (value < 0x4000000) return 5;
    return 6;
}

void EncodeUtf8(uint32_t value, std::string& out) {
    // Masking comes first so that the six-byte lead gets at most one payload bit (0xFC or 0xFD).
    value &= 0x7FFFFFFF;
    const std::size_t length = Utf8EncodedLength(value);
    if (length == 1) {
        out.push_back(static_cast<char>(value));
        return;
    }
    // Lead byte: `length` one bits, a zero, then the top bits of the value.
    static constexpr unsigned char kLeadMarks[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // Example 0x20AC: length 3, shift 12, lead 0xE0 | 0x2 = 0xE2; the loop then adds 0x80 | 0x02 =
    // 0x82 and 0x80 | 0x2C = 0xAC.
    const unsigned shift = static_cast<unsigned>(6 * (length - 1));
    out.push_back(static_cast<char>(kLeadMarks[length] | (value >> shift)));
    for (std::size_t i = length - 1; i > 0; --i) {
        out.push_back(static_cast<char>(0x80 | ((value >> (6 * (i - 1))) & 0x3F)));
    }
}

uint32_t DecodeUtf8(const char*& pos, const char* end) {
    // One byte is consumed before anything is decided, so a caller looping until the end makes
    // progress on malformed input too.
    const auto lead = static_cast<unsigned char>(*pos++);
    std::size_t following = 0;
    uint32_t value = 0;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        following = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        following = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        following = 3;
        value = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
        following = 4;
        value = lead & 0x03;
    } else if ((lead & 0xFE) == 0xFC) {
        following = 5;
        value = lead & 0x01;
    } else {
        // 10xxxxxx, 0xFE, 0xFF cannot lead a sequence: the byte stands for itself.
        return lead;
    }
    for (; following > 0 && pos < end; --following) {
        // Only the low six bits are used and the 10 marker is not checked. Even the longest form,
        // 1 + 5 * 6 = 31 bits, fits the value.
        value = (value << 6) | (static_cast<unsigned char>(*pos++) & 0x3F);
    }
    return value;
}

std::string WideToUtf8(const std::u16string& text) {
    // The first pass adds up the exact size, so the appends in the second need no reallocation.
    std::size_t length = 0;
    for (char16_t unit : text) length += Utf8EncodedLength(unit);
    std::string result;
    result.reserve(length);
    for (char16_t unit : text) EncodeUtf8(unit, result);
    return result;
}

std::u16string Utf8ToWide(const std::string& text) {
    std::u16string result;
    // Each decoded unit consumes at least one byte, so the byte count is an upper bound.
    result.reserve(text.size());
    const char* pos = text.data();
    const char* end = pos + text.size();
    while (pos < end) result.push_back(static_cast<char16_t>(DecodeUtf8(pos, end) & 0xFFFF));
    return result;
}

// ---- Case

std::string ToUpper(const std::string& text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
    return result;
}

std::string ToLower(const std::string& text) {
    std::string result(text);
    // Uses the same table as CompareNoCase, so two texts compare equal there exactly when their
    // ToLower results are identical.
    for (char& c : result) c = static_cast<char>(kCaseFold[static_cast<unsigned char>(c)]);
    return result;
}

int CompareNoCase(const std::string& a, const std::string& b) {
    return CompareNoCase(a.data(), a.size(), b.data(), b.size());
}
int CompareNoCase(const std::string& a, const char* b) {
    return CompareNoCase(a.data(), a.size(), b, CLength(b));
}
int CompareNoCase(const char* a, const char* b) {
    return CompareNoCase(a, CLength(a), b, CLength(b));
}
bool EqualNoCase(const std::string& a, const std::string& b) {
    return CompareNoCase(a, b) == 0;
}
bool EqualNoCase(const std::string& a, const char* b) {
    return CompareNoCase(a, b) == 0;
}
bool EqualNoCase(const char* a, const char* b) {
    return CompareNoCase(a, b) == 0;
}

// ---- Zero-terminated 16-bit buffers

std::size_t WideLength(const char16_t* text) {
    if (text == nullptr) return 0;
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

void WideCopy(char16_t* destination, const char16_t* source) {
    if (destination == nullptr || source == nullptr) return;
    // The unit is stored before it is tested, so the terminator is copied too; the destination
    // needs WideLength(source) + 1 units.
    while ((*destination++ = *source++) != 0) {
    }
}

char16_t* WideCopyN(char16_t* destination, const char16_t* source, std::size_t n) {
    if (destination == nullptr || source == nullptr) return destination;
    std::size_t i = 0;
    for (; i < n && source[i] != 0; ++i) destination[i] = source[i];
    for (; i < n; ++i) destination[i] = 0;
    return destination;
}

bool WideEqualN(const char16_t* a, const char16_t* b, std::size_t n) {
    if (a == nullptr || b == nullptr) return a == b;
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
        // Both units are equal at this point, so a zero in one is a zero in both; stopping here
        // avoids reading past the terminators when n is larger.
        if (a[i] == 0) return true;
    }
    return true;
}

const char16_t* WideFindLast(const char16_t* text, char16_t unit) {
    if (text == nullptr) return nullptr;
    const char16_t* found = nullptr;
    // The terminator is never compared, so searching for unit 0 gives null, unlike strrchr.
    for (; *text != 0; ++text) {
        if (*text == unit) found = text;
    }
    return found;
}

char16_t* WideFindLast(char16_t* text, char16_t unit) {
    // The static_cast selects the const overload; without it this function would call itself
    // endlessly. Casting const away is sound because the result points into the caller's writable
    // text.
    return const_cast<char16_t*>(WideFindLast(static_cast<const char16_t*>(text), unit));
}

// ---- Other

int32_t ParseInt(const std::string& text) {
    std::istringstream in(text);
    // Read into a wider type so that values just outside the int range still extract and are
    // clamped by the second pair of tests.
    long long value = 0;
    if (!(in >> value)) {
        // No number, or one out of range (extraction then stores the nearest limit).
        if (value > INT32_MAX) return INT32_MAX;
        if (value < INT32_MIN) return INT32_MIN;
        return 0;
    }
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::string IntToString(int32_t value) {
    return std::to_string(value);
}

std::string ExtractField(const std::string& text, int32_t n, char separator) {
    if (n <= 0) return std::string();
    std::string closers; // stack of expected closing characters
    int32_t field = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The closer test must precede the switch because '"' both opens and closes: otherwise the
        // second quote would open another group. A closer that is not the innermost expected one
        // is treated as ordinary text.
        if (!closers.empty() && c == closers.back()) {
            closers.pop_back();
        } else {
            switch (c) {
            case '"':
                closers.push_back('"');
                break;
            case '(':
                closers.push_back(')');
                break;
            case '<':
                closers.push_back('>');
                break;
            case '[':
                closers.push_back(']');
                break;
            case '{':
                closers.push_back('}');
                break;
            default:
                break;
            }
        }
        if (c == separator && closers.empty()) {
            // "SET (A B) C" with n = 2: the space at 3 sets start to 4, the one at 6 is inside the
            // group, and the one at 9 returns substr(4, 5), "(A B)".
            if (field == n) return text.substr(start, i - start);
            ++field;
            start = i + 1;
        }
    }
    // After a trailing separator start equals the text's size, for which substr gives an empty
    // text and does not throw.
    return field == n ? text.substr(start) : std::string();
}

std::size_t ToLengthPrefixedString(uint8_t* destination, const char* text) {
    if (destination == nullptr) return 0;
    std::size_t length = CLength(text);
    if (length > 255) length = 255;
    destination[0] = static_cast<uint8_t>(length);
    // The guard keeps a null text away from memcpy, which must not receive a null pointer even for
    // zero bytes.
    if (length > 0) std::memcpy(destination + 1, text, length);
    return length;
}

std::ostream& WriteIndent(std::ostream& out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out.put('\t');
    return out;
}
