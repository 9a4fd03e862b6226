// Text routines over multi-byte strings, numbers in the user's form, ^-placeholder substitution,
// length-prefixed strings, byte swaps and fills.
#include "foundation/frame/Strings.h"

#include "foundation/frame/Internal.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Services.h"
#include "outside/win32/Locale.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr size_t kWorkBuffer = 1024;
constexpr size_t kNumberLimit = 31;
// Classification offsets are 16-bit: a scan re-bases on a character start before it gets this far.
constexpr std::ptrdiff_t kRebaseDistance = 0x4000;

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Class of the byte at `at`, given `base`, a character start at or before it; moves base forward
// along character starts when `at` is far from it.
int16_t ClassFrom(const char*& base, const char* at) {
    // One classification per step: the byte kRebaseDistance on is a character start unless it ends one.
    while (at - base > kRebaseDistance)
        base += U_CharByte(base, static_cast<int16_t>(kRebaseDistance)) > 0 ? kRebaseDistance + 1
                                                                            : kRebaseDistance;
    return U_CharByte(base, static_cast<int16_t>(at - base));
}

// The largest cut (bytes kept) not above max that splits no double-byte character of text.
size_t CutPoint(const char* text, size_t max) {
    const char* base = text;
    size_t cut = max;
    while (cut > 0 && ClassFrom(base, text + cut) > 0) --cut;
    return cut;
}

// The next character start after at.
const char* NextCharacter(const char* text, const char* at) {
    const char* base = text;
    const char* next = at + 1;
    while (*next != '\0' && ClassFrom(base, next) > 0) ++next;
    return next;
}

// Copies source into destination (room for size bytes, size > 0) without splitting a character.
void CopyBounded(const char* source, size_t size, char* destination) {
    const size_t length = std::strlen(source);
    const size_t kept = length < size ? length : CutPoint(source, size - 1);
    std::memmove(destination, source, kept);
    destination[kept] = '\0';
}

// Joins two texts and cuts the result to room - 1 bytes on a character boundary.
std::string Bounded(std::string text, size_t room) {
    if (text.size() >= room) text.resize(CutPoint(text.c_str(), room - 1));
    return text;
}

char g_decimal = '.';
char g_thousands = ',';
bool g_separatorsRead = false;

void ReadSeparators() {
    if (g_separatorsRead) return;
    g_separatorsRead = true;
    char text[8];
    if (win32::GetLocaleInfoA(win32::kLocaleUserDefault, win32::kLocaleSDecimal, text, sizeof text) == 2)
        g_decimal = text[0];
    if (win32::GetLocaleInfoA(win32::kLocaleUserDefault, win32::kLocaleSThousand, text, sizeof text) == 2)
        g_thousands = text[0];
}

// Converts single-byte separators that precede a single-byte digit.
void ConvertSeparators(char* text, char fromDecimal, char toDecimal, char fromThousands, char toThousands) {
    const char* base = text;
    for (char* at = text; *at != '\0'; ++at) {
        if (ClassFrom(base, at) != 0) continue;
        if (!IsAsciiDigit(at[1]) || ClassFrom(base, at + 1) != 0) continue;
        if (*at == fromDecimal)
            *at = toDecimal;
        else if (*at == fromThousands)
            *at = toThousands;
    }
}

char NarrowFullWidth(uint8_t lead, uint8_t trail) {
    if (lead == 0x81) {
        switch (trail) {
        case 0x40:
            return ' ';
        case 0x42:
        case 0x44:
            return '.';
        case 0x46:
            return ':';
        case 0x47:
            return ';';
        case 0x7B:
            return '+';
        case 0x7C:
            return '-';
        default:
            return '@';
        }
    }
    if (trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + (trail - 0x4F));
    if (trail == 0x64) return 'E';
    if (trail == 0x85) return 'e';
    return '@';
}

void ReportUnknownFormatLetter(char letter) {
    char text[64];
    std::snprintf(text, sizeof text, "unknown format char '%c'", letter);
    Up_ReportErrString(0x17001B, 4, text);
}

// Parses "@" [width ["." precision]] [letters] "@" at text (just after ^Fn). Answers the bytes the
// format takes (0: none), filling width, precision and flags.
size_t ParseNumberFormat(const char* text, int32_t* width, int32_t* precision, uint32_t* flags) {
    if (text[0] != '@') return 0;
    *width = 1;
    *precision = 2;
    *flags = 0;
    const char* at = text + 1;
    if (IsAsciiDigit(*at)) *width = static_cast<int32_t>(std::strtol(at, const_cast<char**>(&at), 10));
    if (*at == '.') {
        ++at;
        *precision = static_cast<int32_t>(std::strtol(at, const_cast<char**>(&at), 10));
    }
    for (; *at != '\0' && *at != '@'; ++at) {
        switch (*at) {
        case 'n':
            *flags |= 1;
            break;
        case ' ':
            *flags |= 2;
            break;
        case 'z':
            *flags |= 4;
            break;
        case 's':
            *flags |= 8;
            break;
        case '+':
            *flags |= 16;
            break;
        case 'p':
            *flags |= 32;
            break;
        default:
            ReportUnknownFormatLetter(*at);
        }
    }
    if (*at != '@') {
        Up_ReportErrString(0x17001B, 4, "missing 2nd '@' in format string");
        return static_cast<size_t>(at - text);
    }
    return static_cast<size_t>(at + 1 - text);
}

// Moves the single-byte letters first..last to the range starting at to; double-byte characters stay.
int32_t ShiftCase(char* text, char first, char last, char to) {
    if (text == nullptr) return elvast::kBadParameter;
    const char* base = text;
    for (char* at = text; *at != '\0'; ++at)
        if (*at >= first && *at <= last && ClassFrom(base, at) == 0)
            *at = static_cast<char>(*at - first + to);
    return 0;
}

} // namespace

void elvast::ResetSeparatorsForTesting() {
    g_separatorsRead = false;
    g_decimal = '.';
    g_thousands = ',';
}

ELVAST_C int16_t U_CharByte(const char* text, int16_t offset) {
    const elvast::FrameServices& services = elvast::Services();
    return services.charByte != nullptr ? services.charByte(text, offset) : 0;
}

ELVAST_C int16_t U_CharByteFromScript(const char* text, int16_t offset) {
    return U_CharByte(text, offset);
}

ELVAST_C int32_t U_CharNextByte(const char* text, int16_t offset, int16_t* next) {
    if (text == nullptr || next == nullptr) return elvast::kBadParameter;
    *next = static_cast<int16_t>(NextCharacter(text, text + offset) - text);
    return 0;
}

ELVAST_C int32_t U_TruncateString(int32_t maxLength, char* text) {
    if (text == nullptr || maxLength < 0) return elvast::kBadParameter;
    if (std::strlen(text) > static_cast<size_t>(maxLength))
        text[CutPoint(text, static_cast<size_t>(maxLength))] = '\0';
    return 0;
}

ELVAST_C int32_t U_CopyString(const char* source, int32_t size, char* destination) {
    if (size <= 0 || source == nullptr || destination == nullptr) return 0;
    CopyBounded(source, static_cast<size_t>(size), destination);
    return 0;
}

ELVAST_C int32_t U_ConcatString(const char* source, int32_t size, char* destination) {
    if (size <= 0 || source == nullptr || destination == nullptr) return 0;
    const size_t used = std::strlen(destination);
    if (used + 1 >= static_cast<size_t>(size)) return 0;
    CopyBounded(source, static_cast<size_t>(size) - used, destination + used);
    return 0;
}

ELVAST_C int32_t U_StringToUpper(char* text) {
    return ShiftCase(text, 'a', 'z', 'A');
}

ELVAST_C int32_t U_StringToLower(char* text) {
    return ShiftCase(text, 'A', 'Z', 'a');
}

ELVAST_C int32_t U_stricmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = static_cast<uint8_t>(*a);
        int cb = static_cast<uint8_t>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb || ca == 0) return ca - cb;
    }
}

ELVAST_C int32_t U_strcmp(const char* a, const char* b) {
    if (a[0] == '\0') return b[0] == '\0' ? 0 : -1;
    if (b[0] == '\0') return 1;
    const char x = a[0];
    const char y = b[0];
    if (x != y) {
        const bool upper = x >= 'A' && x <= 'Z' && y >= 'A' && y <= 'Z';
        const bool lower = x >= 'a' && x <= 'z' && y >= 'a' && y <= 'z';
        const bool digits = IsAsciiDigit(x) && IsAsciiDigit(y);
        if (upper || lower || digits) return x - y;
    }
    const elvast::FrameServices& services = elvast::Services();
    if (services.compareText != nullptr)
        return services.compareText(a, b, static_cast<int16_t>(std::strlen(a)),
                                    static_cast<int16_t>(std::strlen(b)), nullptr);
    const int order = std::strcoll(a, b);
    return static_cast<int16_t>(order < 0 ? -1 : order > 0 ? 1 : 0);
}

ELVAST_C char* U_strstr(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr) return nullptr;
    const char* base = text;
    const char* start = text;
    for (;;) {
        const char* hit = std::strstr(start, pattern);
        if (hit == nullptr) return nullptr;
        if (ClassFrom(base, hit) <= 0) return const_cast<char*>(hit);
        start = NextCharacter(base, hit);
        base = start; // a character start: later classifications walk from here
    }
}

ELVAST_C char* U_strchr(const char* text, int32_t character) {
    if (text == nullptr) return nullptr;
    const char* base = text;
    const char* start = text;
    for (;;) {
        const char* hit = std::strchr(start, character);
        if (hit == nullptr) return nullptr;
        if (*hit == '\0' || ClassFrom(base, hit) <= 0) return const_cast<char*>(hit);
        start = NextCharacter(base, hit);
        base = start; // a character start: later classifications walk from here
    }
}

ELVAST_C char* U_strrstr(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr) return nullptr;
    const size_t length = std::strlen(pattern);
    if (length == 0) return const_cast<char*>(text + std::strlen(text));
    char* last = nullptr;
    for (char* hit = U_strstr(text, pattern); hit != nullptr; hit = U_strstr(hit + length, pattern))
        last = hit;
    return last;
}

ELVAST_C char* U_strrchr(const char* text, int32_t character) {
    if (text == nullptr) return nullptr;
    if (static_cast<char>(character) == '\0') return const_cast<char*>(text + std::strlen(text));
    char* last = nullptr;
    for (char* hit = U_strchr(text, character); hit != nullptr;
         hit = U_strchr(NextCharacter(text, hit), character))
        last = hit;
    return last;
}

ELVAST_C uint8_t* U_Pstrcpy(uint8_t* destination, const uint8_t* source) {
    std::memmove(destination, source, static_cast<size_t>(source[0]) + 1);
    return destination;
}

ELVAST_C uint8_t* U_Pstrcat(uint8_t* destination, const uint8_t* source) {
    if (destination[0] + source[0] >= 256) return nullptr;
    std::memmove(destination + 1 + destination[0], source + 1, source[0]);
    destination[0] = static_cast<uint8_t>(destination[0] + source[0]);
    return destination;
}

ELVAST_C char U_DecimalChar() {
    ReadSeparators();
    return g_decimal;
}

ELVAST_C char U_ThousandsChar() {
    ReadSeparators();
    return g_thousands;
}

ELVAST_C int32_t U_InternationalizeNum(char* text) {
    if (text == nullptr) return elvast::kBadParameter;
    ConvertSeparators(text, '.', U_DecimalChar(), ',', U_ThousandsChar());
    return 0;
}

ELVAST_C int32_t U_DeInternationalizeNum(char* text) {
    if (text == nullptr) return elvast::kBadParameter;
    ConvertSeparators(text, U_DecimalChar(), '.', U_ThousandsChar(), ',');
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        const auto lead = static_cast<uint8_t>(*in);
        if (lead != 0x81 && lead != 0x82) {
            *out++ = *in;
            continue;
        }
        if (in[1] == '\0') {
            *out++ = '@';
            break;
        }
        *out++ = NarrowFullWidth(lead, static_cast<uint8_t>(in[1]));
        ++in;
    }
    *out = '\0';
    return 0;
}

ELVAST_C int32_t U_FormatNum(double value, uint32_t flags, int32_t width, int32_t precision,
                             char* destination) {
    if (destination == nullptr) return elvast::kBadParameter;
    const bool negative = value < 0;
    if (value == 0 || negative) value = value == 0 ? 0.0 : -value;
    // Any precision above 22 gives more than 22 characters, which the exponent form replaces.
    if (precision > 23) precision = 23;
    char number[400];
    std::snprintf(number, sizeof number, "%1.*f", precision, value);
    const bool exponent = std::strlen(number) > 22;
    std::string text = number;
    if (exponent) {
        std::snprintf(number, sizeof number, "%e", value);
        text = number;
    } else {
        size_t integer = text.find('.');
        if (integer == std::string::npos) integer = text.size();
        // The padding is bounded by the result's own limit.
        size_t padded = width < 0 ? 0 : static_cast<size_t>(width);
        if (padded > kNumberLimit) padded = kNumberLimit;
        if (integer < padded) {
            text.insert(0, padded - integer, (flags & 2) != 0 ? ' ' : '0');
            integer = padded;
        }
        if ((flags & 8) != 0)
            for (size_t at = integer; at > 3; at -= 3) text.insert(at - 3, 1, ',');
    }
    if (negative)
        text.insert(0, 1, '-');
    else if ((flags & 16) != 0)
        text.insert(0, 1, '+');
    else if ((flags & 32) != 0)
        text.insert(0, 1, ' ');
    if (text.size() > kNumberLimit) text.resize(kNumberLimit);
    if (!exponent && (flags & 4) != 0 && text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    std::memcpy(destination, text.c_str(), text.size() + 1);
    if ((flags & 1) == 0) U_InternationalizeNum(destination);
    return 0;
}

ELVAST_C int32_t U_ScanNum(const char* text, uint32_t flags, double* value) {
    if (text == nullptr || value == nullptr) return elvast::kBadParameter;
    char copy[31];
    const char* program = text;
    if ((flags & 1) == 0) {
        CopyBounded(text, sizeof copy, copy);
        U_DeInternationalizeNum(copy);
        program = copy;
    }
    *value = std::atof(program);
    return 0;
}

ELVAST_C int32_t U_SubString(char* destination, int32_t size, const char* templateText, ...) {
    if (destination == nullptr || templateText == nullptr) return elvast::kBadParameter;
    std::va_list arguments;
    va_start(arguments, templateText);
    std::string work = Bounded(templateText, kWorkBuffer);
    for (char n = '1'; n <= '9'; ++n) {
        const std::string plain = std::string("^") + n;
        const std::string longForm = std::string("^L") + n;
        const std::string doubleForm = std::string("^F") + n;
        std::string placeholder;
        if (std::strstr(templateText, plain.c_str()) != nullptr)
            placeholder = plain;
        else if (std::strstr(templateText, longForm.c_str()) != nullptr)
            placeholder = longForm;
        else if (std::strstr(templateText, doubleForm.c_str()) != nullptr)
            placeholder = doubleForm;
        else
            break;
        const size_t at = work.find(placeholder);
        if (at == std::string::npos) break;
        size_t taken = placeholder.size();
        std::string argument;
        if (placeholder == plain) {
            const char* text = va_arg(arguments, const char*);
            argument = text != nullptr ? text : "";
        } else if (placeholder == longForm) {
            argument = std::to_string(va_arg(arguments, int32_t));
        } else {
            const double number = va_arg(arguments, double);
            int32_t width = 1;
            int32_t precision = 2;
            uint32_t flags = 4;
            taken += ParseNumberFormat(work.c_str() + at + taken, &width, &precision, &flags);
            char formatted[32];
            U_FormatNum(number, flags, width, precision, formatted);
            argument = formatted;
        }
        work = Bounded(work.substr(0, at) + argument + work.substr(at + taken), kWorkBuffer);
    }
    va_end(arguments);
    if (size > 0) work = Bounded(work, static_cast<size_t>(size));
    std::memcpy(destination, work.c_str(), work.size() + 1);
    return 0;
}

ELVAST_C uint32_t U_LongSwap(uint32_t x) {
    return (x >> 24) | ((x >> 8) & 0xFF00) | ((x << 8) & 0xFF0000) | (x << 24);
}

ELVAST_C uint16_t U_ShortSwap(uint16_t x) {
    return static_cast<uint16_t>((x >> 8) | (x << 8));
}

ELVAST_C void U_FpLongSwap(double* x) {
    auto* bytes = reinterpret_cast<uint8_t*>(x);
    for (int i = 0; i < 4; ++i) std::swap(bytes[i], bytes[7 - i]);
}

ELVAST_C void U_FpShortSwap(float* x) {
    auto* bytes = reinterpret_cast<uint8_t*>(x);
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
}

ELVAST_C void Up_Memset8(uint8_t value, int32_t count, void* destination) {
    if (count > 0) std::memset(destination, value, static_cast<size_t>(count));
}

ELVAST_C void Up_Memset16(uint16_t value, int32_t count, void* destination) {
    auto* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) std::memcpy(out + 2 * static_cast<size_t>(i), &value, 2);
}

ELVAST_C void Up_Memset32(uint32_t value, int32_t count, void* destination) {
    auto* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) std::memcpy(out + 4 * static_cast<size_t>(i), &value, 4);
}
