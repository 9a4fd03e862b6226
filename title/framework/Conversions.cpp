// The conversion rules of every converting getter, and the engine's own text formatters and parsers.
#include "title/framework/Conversions.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

#include <locale.h>

#include "outside/win32/CodePages.h"
#include "title/framework/Enumerations.h"
#include "title/layout/DescriptorDefault.h"

namespace Lumaret::Implementation {

namespace {

// Writes at most capacity - 1 characters of text and zero-fills the record up to its last character,
// as the C library's bounded copy does, so the result always ends inside the buffer.
template <class Char> void CopyCut(const Char* text, size_t length, int32_t capacity, Char* buffer) {
    if (buffer == nullptr || capacity <= 0) return;
    const size_t room = static_cast<size_t>(capacity) - 1;
    const size_t copied = length < room ? length : room;
    for (size_t i = 0; i < copied; ++i) buffer[i] = text[i];
    for (size_t i = copied; i <= room; ++i) buffer[i] = Char(0);
}

template <class Char> size_t TextLength(const Char* text) {
    size_t length = 0;
    while (text[length] != Char(0)) ++length;
    return length;
}

template <class Record> int32_t FormatInto(std::string_view text, Record* record) {
    if (record == nullptr || record->buffer == nullptr) return Result::kNoBuffer;
    using Char = std::remove_pointer_t<decltype(record->buffer)>;
    Char wide[32];
    for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<Char>(static_cast<unsigned char>(text[i]));
    CopyCut(wide, text.size(), record->capacity, record->buffer);
    return Result::kOk;
}

std::string_view BooleanText(bool value) {
    return value ? std::string_view("True") : std::string_view("False");
}

// "%-.11g": 11 significant digits, trailing zeros removed, exponent form below 1e-4 and from 1e11.
// The form of printf in the C locale, whatever the process's locale.
template <class Record> int32_t FormatReal(double value, Record* record) {
    if (record == nullptr || record->buffer == nullptr || record->capacity <= 11) return Result::kNoBuffer;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 11);
    return FormatInto(std::string_view(text, static_cast<size_t>(written.ptr - text)), record);
}

template <class Record> int32_t FormatInteger(int32_t value, Record* record) {
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return FormatInto(std::string_view(text, static_cast<size_t>(written.ptr - text)), record);
}

// White space of the C locale.
template <class Char> bool IsSpace(Char c) {
    return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\v') || c == Char('\f') ||
           c == Char('\r');
}

template <class Char> bool OnlySpaceFrom(const Char* text) {
    while (IsSpace(*text)) ++text;
    return *text == Char(0);
}

template <class Char> int DigitValue(Char c) {
    if (c >= Char('0') && c <= Char('9')) return static_cast<int>(c - Char('0'));
    if (c >= Char('a') && c <= Char('f')) return static_cast<int>(c - Char('a')) + 10;
    if (c >= Char('A') && c <= Char('F')) return static_cast<int>(c - Char('A')) + 10;
    return 99;
}

// "%i" followed by nothing but white space. The value is taken as the C library takes it: a long
// (clamped to its range), of which an int keeps the low 32 bits.
template <class Char> int32_t ParseInteger(const Char* text, int32_t* out) {
    if (text == nullptr) return Result::kNoBuffer;
    while (IsSpace(*text)) ++text;
    bool negative = false;
    if (*text == Char('+') || *text == Char('-')) {
        negative = *text == Char('-');
        ++text;
    }
    int base = 10;
    if (text[0] == Char('0') && (text[1] == Char('x') || text[1] == Char('X')) && DigitValue(text[2]) < 16) {
        base = 16;
        text += 2;
    } else if (text[0] == Char('0')) {
        base = 8;
    }
    if (DigitValue(*text) >= base) return Result::kNotConvertible;
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    uint64_t magnitude = 0;
    for (; DigitValue(*text) < base; ++text) {
        const auto digit = static_cast<uint64_t>(DigitValue(*text));
        magnitude = magnitude > (kLimit - digit) / static_cast<uint64_t>(base)
                        ? kLimit
                        : magnitude * static_cast<uint64_t>(base) + digit;
    }
    if (!OnlySpaceFrom(text)) return Result::kNotConvertible;
    if (!negative && magnitude == kLimit) magnitude = kLimit - 1;
    const uint64_t bits = negative ? ~magnitude + 1 : magnitude;
    if (out != nullptr) *out = static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
    return Result::kOk;
}

// "%lf" followed by nothing but white space, read in the C locale whatever the process's locale.
int32_t ParseNarrowReal(const char* text, double* out) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    while (IsSpace(*text)) ++text;
    char* end = nullptr;
    const double value = strtod_l(text, &end, cLocale);
    if (end == text || !OnlySpaceFrom(static_cast<const char*>(end))) return Result::kNotConvertible;
    if (out != nullptr) *out = value;
    return Result::kOk;
}

constexpr std::string_view kTrueWords[] = {"true", "pravda", "yes", "y", "t", "on", "#true", "#t", "1"};
constexpr std::string_view kFalseWords[] = {"false", "no", "n", "f", "nyet", "off", "#false", "#f", "0"};

template <class Char> bool EqualsNoCase(const Char* text, std::string_view word) {
    size_t i = 0;
    for (; text[i] != Char(0); ++i) {
        if (i == word.size()) return false;
        Char c = text[i];
        if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
        if (c != static_cast<Char>(static_cast<unsigned char>(word[i]))) return false;
    }
    return i == word.size();
}

template <class Char> int32_t ParseBoolean(const Char* text, bool* out) {
    if (text == nullptr) return Result::kNoBuffer;
    bool found = false;
    bool value = false;
    for (std::string_view word : kTrueWords) {
        if (EqualsNoCase(text, word)) found = value = true;
    }
    for (std::string_view word : kFalseWords) {
        if (EqualsNoCase(text, word)) {
            found = true;
            value = false;
        }
    }
    if (!found) return Result::kNotConvertible;
    if (out != nullptr) *out = value;
    return Result::kOk;
}

// A raw value of one source type, read for one conversion; counted values read only to be converted
// are released with it.
struct RawRead {
    int32_t type = ValueType::kNone;
    bool boolean = false;
    int32_t integer = 0;
    double real = 0.0;
    Guid guid{};
    const char* name = nullptr;
    std::vector<char> text;
    StringBuffer textRecord{};
    std::vector<char16_t> wtext;
    WStringBuffer wtextRecord{};
    ReadOnlyStructure* structure = nullptr;
    ReadOnlyList* list = nullptr;
    ReadOnlyEnumeration* enumeration = nullptr;

    RawRead() = default;
    RawRead(const RawRead&) = delete;
    RawRead& operator=(const RawRead&) = delete;
    ~RawRead() {
        ReleaseReference(structure);
        ReleaseReference(list);
        ReleaseReference(enumeration);
    }
};

constexpr int32_t kNoDirect = std::numeric_limits<int32_t>::min();
// Alias hops a keyed getter follows before it gives up (an alias naming itself, or a cycle).
constexpr int kMaxAliasHops = 16;

bool KnownSource(int32_t type) {
    switch (type) {
    case 0:
    case 10:
    case 20:
    case 30:
    case 40:
    case 50:
    case 60:
    case 61:
    case 80:
    case 81:
    case 82:
    case 90:
    case 91:
    case 100:
    case 110:
    case 120:
        return true;
    default:
        return false;
    }
}

int32_t ReadRaw(RawValueSource& source, const char* key, RawRead& raw) {
    switch (raw.type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        return source.RawBoolean(key, &raw.boolean);
    case ValueType::kInteger:
        return source.RawInteger(key, &raw.integer);
    case ValueType::kReal:
        return source.RawReal(key, &raw.real);
    case ValueType::kGuid:
        return source.RawGuid(key, &raw.guid);
    case ValueType::kAlias:
        return source.RawName(key, &raw.name);
    case ValueType::kString: {
        const int32_t length = source.RawLength(key);
        if (length > 0) {
            raw.text.assign(static_cast<size_t>(length), '\0');
            raw.textRecord = {length, raw.text.data()};
        }
        return source.RawString(key, &raw.textRecord);
    }
    case ValueType::kWString: {
        const int32_t length = source.RawWLength(key);
        if (length > 0) {
            raw.wtext.assign(static_cast<size_t>(length), u'\0');
            raw.wtextRecord = {length, raw.wtext.data()};
        }
        return source.RawWString(key, &raw.wtextRecord);
    }
    case ValueType::kStructure:
    case ValueType::kStructureReference:
        return source.RawStructure(key, &raw.structure);
    case ValueType::kList:
    case ValueType::kListReadOnly:
    case ValueType::kListDynamic:
        return source.RawList(key, &raw.list);
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        return source.RawEnumeration(key, &raw.enumeration);
    default:
        return source.RawFlag(key);
    }
}

// Direct conversions into a local value; kNoDirect where the source has none for the target.
int32_t DirectBoolean(RawRead& raw, bool* value) {
    switch (raw.type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        *value = raw.boolean;
        return Result::kOk;
    case ValueType::kInteger:
        *value = raw.integer != 0;
        return Result::kOk;
    case ValueType::kReal:
        *value = raw.real != 0.0 || std::isnan(raw.real);
        return Result::kOk;
    case ValueType::kString:
        return StringToBoolean(raw.textRecord.buffer, value);
    case ValueType::kWString:
        return WStringToBoolean(raw.wtextRecord.buffer, value);
    case ValueType::kStructure:
    case ValueType::kStructureReference:
        return DescriptorDefault::GetBoolean(&raw.structure, value);
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        return raw.enumeration->GetBoolean(value);
    case ValueType::kFlag:
        *value = true;
        return Result::kOk;
    default:
        return kNoDirect;
    }
}

int32_t DirectInteger(RawRead& raw, int32_t* value) {
    switch (raw.type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        *value = raw.boolean ? 1 : 0;
        return Result::kOk;
    case ValueType::kInteger:
        *value = raw.integer;
        return Result::kOk;
    case ValueType::kReal:
        *value = FloorToLow32(raw.real);
        return Result::kOk;
    case ValueType::kString:
        return StringToInteger(raw.textRecord.buffer, value);
    case ValueType::kWString:
        return WStringToInteger(raw.wtextRecord.buffer, value);
    case ValueType::kStructure:
    case ValueType::kStructureReference:
        return DescriptorDefault::GetInteger(&raw.structure, value);
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        return raw.enumeration->GetInteger(value);
    default:
        return kNoDirect;
    }
}

int32_t DirectReal(RawRead& raw, double* value) {
    switch (raw.type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        *value = raw.boolean ? 1.0 : 0.0;
        return Result::kOk;
    case ValueType::kInteger:
        *value = static_cast<double>(raw.integer);
        return Result::kOk;
    case ValueType::kReal:
        *value = raw.real;
        return Result::kOk;
    case ValueType::kString:
        return StringToReal(raw.textRecord.buffer, value);
    case ValueType::kWString:
        return WStringToReal(raw.wtextRecord.buffer, value);
    case ValueType::kStructure:
    case ValueType::kStructureReference:
        return DescriptorDefault::GetReal(&raw.structure, value);
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        return raw.enumeration->GetReal(value);
    default:
        return kNoDirect;
    }
}

int32_t DirectGuid(RawRead& raw, Guid* value) {
    if (raw.type != ValueType::kGuid) return kNoDirect;
    *value = raw.guid;
    return Result::kOk;
}

int32_t DirectEnumerationIndex(RawRead& raw, int32_t* value) {
    if (raw.type != ValueType::kEnumeration && raw.type != ValueType::kEnumerationReadOnly) return kNoDirect;
    return static_cast<ReadOnlyEnumerationIndex*>(raw.enumeration)->GetIndex(value);
}

int32_t DirectStructure(RawRead& raw, ReadOnlyStructure** value) {
    if (raw.type != ValueType::kStructure && raw.type != ValueType::kStructureReference) return kNoDirect;
    *value = raw.structure;
    raw.structure = nullptr;
    return Result::kOk;
}

int32_t DirectList(RawRead& raw, ReadOnlyList** value) {
    if (raw.type != ValueType::kList && raw.type != ValueType::kListReadOnly &&
        raw.type != ValueType::kListDynamic)
        return kNoDirect;
    *value = raw.list;
    raw.list = nullptr;
    return Result::kOk;
}

int32_t DirectEnumeration(RawRead& raw, ReadOnlyEnumeration** value) {
    if (raw.type != ValueType::kEnumeration && raw.type != ValueType::kEnumerationReadOnly) return kNoDirect;
    *value = raw.enumeration;
    raw.enumeration = nullptr;
    return Result::kOk;
}

// A value handed to a caller who gave no output keeps no reference.
template <class T> void Deliver(T value, T* out) {
    if (out != nullptr) *out = value;
}
template <class T> void Deliver(T* value, T** out) {
    if (out != nullptr) {
        *out = value;
    } else {
        ReleaseReference(value);
    }
}

// Reads the key's raw value and converts it; where that fails, a keyed getter reads the key that the
// key's name gives instead.
template <class T, int32_t (*Direct)(RawRead&, T*)>
int32_t Run(RawValueSource& source, const char* key, T* out, bool aliasRoute, int hops) {
    int32_t failure = Result::kNotConvertible;
    {
        RawRead raw;
        raw.type = source.RawType(key);
        if (!KnownSource(raw.type)) return Result::kNoValue;
        const int32_t read = ReadRaw(source, key, raw);
        if (read != Result::kOk) return read;
        T value{};
        const int32_t direct = Direct(raw, &value);
        if (direct == Result::kOk) {
            Deliver(value, out);
            return Result::kOk;
        }
        if (direct != kNoDirect) failure = direct;
    }
    if (!aliasRoute || hops >= kMaxAliasHops) return failure;
    const char* name = nullptr;
    if (Convert::Name(source, key, &name) != Result::kOk || name == nullptr) return failure;
    return Run<T, Direct>(source, name, out, true, hops + 1);
}

// The text targets write into the caller's record; an alias answers its own name.
template <class Record>
int32_t RunText(RawValueSource& source, const char* key, Record* callerRecord, bool aliasRoute, int hops) {
    Record none{};
    Record* const record = callerRecord != nullptr ? callerRecord : &none;
    constexpr bool kWide = std::is_same_v<Record, WStringBuffer>;
    int32_t failure = Result::kNotConvertible;
    {
        RawRead raw;
        raw.type = source.RawType(key);
        if (!KnownSource(raw.type)) return Result::kNoValue;
        const int32_t read = ReadRaw(source, key, raw);
        if (read != Result::kOk) return read;
        int32_t direct = kNoDirect;
        switch (raw.type) {
        case ValueType::kBoolean:
        case ValueType::kTrigger:
            direct = FormatInto(BooleanText(raw.boolean), record);
            break;
        case ValueType::kInteger:
            direct = FormatInteger(raw.integer, record);
            break;
        case ValueType::kReal:
            direct = FormatReal(raw.real, record);
            break;
        case ValueType::kString:
            if constexpr (kWide) {
                record->AssignFromString(raw.textRecord.buffer);
            } else {
                record->Assign(raw.textRecord.buffer);
            }
            direct = Result::kOk;
            break;
        case ValueType::kWString:
            if constexpr (kWide) {
                record->Assign(raw.wtextRecord.buffer);
            } else {
                WStringToString(raw.wtextRecord.buffer, record);
            }
            direct = Result::kOk;
            break;
        case ValueType::kStructure:
        case ValueType::kStructureReference:
            if constexpr (kWide) {
                direct = DescriptorDefault::GetWString(&raw.structure, record);
            } else {
                direct = DescriptorDefault::GetString(&raw.structure, record);
            }
            break;
        case ValueType::kEnumeration:
        case ValueType::kEnumerationReadOnly:
            if constexpr (kWide) {
                direct = static_cast<Access::Read::WString*>(raw.enumeration)->Get(record);
            } else {
                direct = static_cast<Access::Read::String*>(raw.enumeration)->Get(record);
            }
            break;
        case ValueType::kAlias:
            if constexpr (kWide) {
                record->AssignFromString(raw.name);
            } else {
                record->Assign(raw.name);
            }
            direct = Result::kOk;
            break;
        default:
            break;
        }
        if (direct == Result::kOk) return Result::kOk;
        if (direct != kNoDirect) failure = direct;
    }
    if (!aliasRoute || hops >= kMaxAliasHops) return failure;
    const char* name = nullptr;
    if (Convert::Name(source, key, &name) != Result::kOk || name == nullptr) return failure;
    return RunText(source, name, callerRecord, true, hops + 1);
}

} // namespace

int32_t BooleanToString(bool value, StringBuffer* record) {
    return FormatInto(BooleanText(value), record);
}
int32_t IntegerToString(int32_t value, StringBuffer* record) {
    return FormatInteger(value, record);
}
int32_t RealToString(double value, StringBuffer* record) {
    return FormatReal(value, record);
}
int32_t BooleanToWString(bool value, WStringBuffer* record) {
    return FormatInto(BooleanText(value), record);
}
int32_t IntegerToWString(int32_t value, WStringBuffer* record) {
    return FormatInteger(value, record);
}
int32_t RealToWString(double value, WStringBuffer* record) {
    return FormatReal(value, record);
}

int32_t FloorToLow32(double value) {
    const double floored = std::floor(value);
    constexpr double kTwo63 = 9223372036854775808.0;
    const int64_t whole = floored >= -kTwo63 && floored < kTwo63 ? static_cast<int64_t>(floored)
                                                                 : std::numeric_limits<int64_t>::min();
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole) & 0xFFFFFFFFu));
}

int32_t StringToInteger(const char* text, int32_t* out) {
    return ParseInteger(text, out);
}
int32_t WStringToInteger(const char16_t* text, int32_t* out) {
    return ParseInteger(text, out);
}

int32_t StringToReal(const char* text, double* out) {
    if (text == nullptr) return Result::kNoBuffer;
    return ParseNarrowReal(text, out);
}

int32_t WStringToReal(const char16_t* text, double* out) {
    if (text == nullptr) return Result::kNoBuffer;
    // A character outside ASCII is never part of a number: it stands as one that ends the scan.
    std::vector<char> narrow;
    for (const char16_t* c = text; *c != u'\0'; ++c)
        narrow.push_back(*c < 0x80 ? static_cast<char>(*c) : '#');
    narrow.push_back('\0');
    return ParseNarrowReal(narrow.data(), out);
}

int32_t StringToBoolean(const char* text, bool* out) {
    return ParseBoolean(text, out);
}
int32_t WStringToBoolean(const char16_t* text, bool* out) {
    return ParseBoolean(text, out);
}
bool WStringEqualsNoCase(const char16_t* text, const char* word) {
    return text != nullptr && word != nullptr && EqualsNoCase(text, std::string_view(word));
}

void WStringToString(const char16_t* text, StringBuffer* record) {
    if (text == nullptr || record == nullptr || record->buffer == nullptr || record->capacity <= 0) return;
    const auto units = static_cast<int32_t>(TextLength(text));
    std::vector<char> narrow;
    if (units > 0) {
        const int32_t bytes = win32::WideCharToMultiByte(win32::kCodePageAnsi, text, units, nullptr, 0);
        narrow.resize(static_cast<size_t>(bytes > 0 ? bytes : 0));
        if (bytes > 0) win32::WideCharToMultiByte(win32::kCodePageAnsi, text, units, narrow.data(), bytes);
    }
    CopyCut(narrow.data(), narrow.size(), record->capacity, record->buffer);
}

namespace Convert {

int32_t Boolean(RawValueSource& source, const char* key, bool* out, bool aliasRoute) {
    return Run<bool, DirectBoolean>(source, key, out, aliasRoute, 0);
}
int32_t Integer(RawValueSource& source, const char* key, int32_t* out, bool aliasRoute) {
    return Run<int32_t, DirectInteger>(source, key, out, aliasRoute, 0);
}
int32_t Real(RawValueSource& source, const char* key, double* out, bool aliasRoute) {
    return Run<double, DirectReal>(source, key, out, aliasRoute, 0);
}
int32_t ToGuid(RawValueSource& source, const char* key, Guid* out, bool aliasRoute) {
    return Run<Guid, DirectGuid>(source, key, out, aliasRoute, 0);
}
int32_t EnumerationIndex(RawValueSource& source, const char* key, int32_t* out, bool aliasRoute) {
    return Run<int32_t, DirectEnumerationIndex>(source, key, out, aliasRoute, 0);
}
int32_t Structure(RawValueSource& source, const char* key, ReadOnlyStructure** out, bool aliasRoute) {
    return Run<ReadOnlyStructure*, DirectStructure>(source, key, out, aliasRoute, 0);
}
int32_t List(RawValueSource& source, const char* key, ReadOnlyList** out, bool aliasRoute) {
    return Run<ReadOnlyList*, DirectList>(source, key, out, aliasRoute, 0);
}
int32_t Enumeration(RawValueSource& source, const char* key, ReadOnlyEnumeration** out, bool aliasRoute) {
    return Run<ReadOnlyEnumeration*, DirectEnumeration>(source, key, out, aliasRoute, 0);
}
int32_t Text(RawValueSource& source, const char* key, StringBuffer* record, bool aliasRoute) {
    return RunText(source, key, record, aliasRoute, 0);
}
int32_t WText(RawValueSource& source, const char* key, WStringBuffer* record, bool aliasRoute) {
    return RunText(source, key, record, aliasRoute, 0);
}

// The name a value refers to: an alias's name, a structure's "Default" read as a name, an enumeration
// element's name; every other source 130 once its raw read succeeded. No alias route.
int32_t Name(RawValueSource& source, const char* key, const char** out) {
    RawRead raw;
    raw.type = source.RawType(key);
    if (!KnownSource(raw.type)) return Result::kNoValue;
    const int32_t read = ReadRaw(source, key, raw);
    if (read != Result::kOk) return read;
    const char* name = nullptr;
    int32_t answer = Result::kNotConvertible;
    switch (raw.type) {
    case ValueType::kAlias:
        name = raw.name;
        answer = Result::kOk;
        break;
    case ValueType::kStructure:
    case ValueType::kStructureReference:
        answer = DescriptorDefault::GetName(&raw.structure, &name);
        break;
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        answer = raw.enumeration->GetName(&name);
        break;
    default:
        break;
    }
    if (answer == Result::kOk && out != nullptr) *out = name;
    return answer;
}

} // namespace Convert

} // namespace Lumaret::Implementation

namespace Lumaret {

void StringBuffer::Assign(const char* source) {
    if (source == nullptr || source == buffer || buffer == nullptr || capacity <= 0) return;
    Implementation::CopyCut(source, std::strlen(source), capacity, buffer);
}

void WStringBuffer::Assign(const char16_t* source) {
    if (source == nullptr || source == buffer || buffer == nullptr || capacity <= 0) return;
    Implementation::CopyCut(source, Implementation::TextLength(source), capacity, buffer);
}

void WStringBuffer::AssignFromString(const char* source) {
    if (source == nullptr || buffer == nullptr || capacity <= 0) return;
    const auto bytes = static_cast<int32_t>(std::strlen(source));
    std::vector<char16_t> wide;
    if (bytes > 0) {
        const int32_t units = win32::MultiByteToWideChar(win32::kCodePageAnsi, source, bytes, nullptr, 0);
        wide.resize(static_cast<size_t>(units > 0 ? units : 0));
        if (units > 0) win32::MultiByteToWideChar(win32::kCodePageAnsi, source, bytes, wide.data(), units);
    }
    Implementation::CopyCut(wide.data(), wide.size(), capacity, buffer);
}

} // namespace Lumaret
