// The conversion rules of every converting getter, and the engine's own text formatters and parsers.
#include "title/framework/Conversions.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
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
    // This test must come before the subtraction below: a capacity of 0 would otherwise wrap to a
    // huge room.
    if (buffer == nullptr || capacity <= 0) return;
    const size_t room = static_cast<size_t>(capacity) - 1;
    const size_t copied = length < room ? length : room;
    for (size_t i = 0; i < copied; ++i) buffer[i] = text[i];
    // The bound is inclusive, because index room is the last element and has to hold the
    // terminator. With capacity 4, "False" becomes "Fal" and a zero; with capacity 8, "True" is
    // followed by four zeros.
    for (size_t i = copied; i <= room; ++i) buffer[i] = Char(0);
}

// The text must be non-null and terminated; callers test for null first.
template <class Char> size_t TextLength(const Char* text) {
    size_t length = 0;
    while (text[length] != Char(0)) ++length;
    return length;
}

template <class Record> int32_t FormatInto(std::string_view text, Record* record) {
    if (record == nullptr || record->buffer == nullptr) return Result::kNoBuffer;
    using Char = std::remove_pointer_t<decltype(record->buffer)>;
    // 32 characters cover what the formatters here pass in: at most 5 for a boolean, 11 for an
    // integer and 18 for a real such as -1.2345678901e-308. A longer kind of text would need a
    // larger array, since the loop below does not check it.
    Char wide[32];
    for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<Char>(static_cast<unsigned char>(text[i]));
    CopyCut(wide, text.size(), record->capacity, record->buffer);
    return Result::kOk;
}

// Both words are also in the lists ParseBoolean accepts, letter case ignored, so a formatted
// boolean can be read back.
std::string_view BooleanText(bool value) {
    return value ? std::string_view("True") : std::string_view("False");
}

// "%-.11g": 11 significant digits, trailing zeros removed, exponent form below 1e-4 and from 1e11.
// The form of printf in the C locale, whatever the process's locale.
template <class Record> int32_t FormatReal(double value, Record* record) {
    // The room is judged before formatting, whatever the length of the result: even 1.0, whose
    // text is just "1", needs a capacity of at least 12. Integers and booleans have no such
    // minimum and are cut instead.
    if (record == nullptr || record->buffer == nullptr || record->capacity <= 11) return Result::kNoBuffer;
    char text[32];
    // to_chars writes no terminator, so the length comes from the returned pointer. 12345678901.0
    // gives "12345678901", while 1e11 gives "1e+11".
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 11);
    return FormatInto(std::string_view(text, static_cast<size_t>(written.ptr - text)), record);
}

template <class Record> int32_t FormatInteger(int32_t value, Record* record) {
    // The longest result, -2147483648, takes 11 characters, so the conversion cannot run out of
    // space.
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return FormatInto(std::string_view(text, static_cast<size_t>(written.ptr - text)), record);
}

// White space of the C locale.
template <class Char> bool IsSpace(Char c) {
    // The characters are listed by hand so that one rule serves both character widths and no
    // locale can widen it; a no-break space, for example, is not white space here.
    return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\v') || c == Char('\f') ||
           c == Char('\r');
}

// An empty rest counts as only space. The terminator is not a space, so the scan stops there at
// the latest.
template <class Char> bool OnlySpaceFrom(const Char* text) {
    while (IsSpace(*text)) ++text;
    return *text == Char(0);
}

// 99 lies above each base in use, so the single test "value below base" rejects letters that are
// no digits and digits too large for the base alike: '8' fails in base 8 just as 'z' does.
template <class Char> int DigitValue(Char c) {
    if (c >= Char('0') && c <= Char('9')) return static_cast<int>(c - Char('0'));
    if (c >= Char('a') && c <= Char('f')) return static_cast<int>(c - Char('a')) + 10;
    if (c >= Char('A') && c <= Char('F')) return static_cast<int>(c - Char('A')) + 10;
    return 99;
}

// "%i" followed by nothing but white space. The value is taken as the C library takes it: a long
// (clamped to its range), of which an int keeps the low 32 bits.
// "%i" from the start of the text: the number's end, or null when no number begins there.
template <class Char> const Char* ScanIntegerOf(const Char* text, int32_t* out) {
    while (IsSpace(*text)) ++text;
    // At most one sign is taken, and no space may follow it: "- 5" finds no digit after the sign
    // and yields null.
    bool negative = false;
    if (*text == Char('+') || *text == Char('-')) {
        negative = *text == Char('-');
        ++text;
    }
    int base = 10;
    // The prefix counts only when a hexadecimal digit follows: "0x1F" is 31, but in "0x" the
    // number is the 0 alone and the scan ends at the x. The tests run left to right and stop at
    // the first failure, so no character past the terminator is read.
    if (text[0] == Char('0') && (text[1] == Char('x') || text[1] == Char('X')) && DigitValue(text[2]) < 16) {
        base = 16;
        text += 2;
    } else if (text[0] == Char('0')) {
        // The leading 0 is not skipped, so that a lone "0" still has a digit to read. "010" gives
        // 8; "08" gives 0 with the end at the 8, which ParseInteger then refuses.
        base = 8;
    }
    // At least one digit is required. Here out is still untouched, so a null return leaves the
    // caller's value as it was.
    if (DigitValue(*text) >= base) return nullptr;
    // kLimit is 2^63, the magnitude of the lowest 64-bit integer and one more than that of the
    // highest.
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    uint64_t magnitude = 0;
    // The loop keeps consuming digits after the value has reached its limit, so the returned end
    // lies behind the whole number and not in its middle.
    for (; DigitValue(*text) < base; ++text) {
        const auto digit = static_cast<uint64_t>(DigitValue(*text));
        // Dividing the limit instead of multiplying the magnitude finds an overflow before it
        // happens. Once at kLimit the value stays there, as kLimit is larger than any quotient of
        // this division.
        magnitude = magnitude > (kLimit - digit) / static_cast<uint64_t>(base)
                        ? kLimit
                        : magnitude * static_cast<uint64_t>(base) + digit;
    }
    // A positive number has one value less of room than a negative one, so a clamped positive
    // becomes 2^63 - 1.
    if (!negative && magnitude == kLimit) magnitude = kLimit - 1;
    // Negation is done in unsigned arithmetic, which is defined even for 2^63. "-1" keeps the low
    // word 0xFFFFFFFF and reads -1; "4294967297" keeps 1; a number too large reads -1 when
    // positive and 0 when negative.
    const uint64_t bits = negative ? ~magnitude + 1 : magnitude;
    if (out != nullptr) *out = static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
    return text;
}

// The value passes through a local because the scan can succeed and the rest still be refused: "
// 42 " gives 42, while "42a" answers kNotConvertible and leaves out alone. A null out makes this a
// mere check.
template <class Char> int32_t ParseInteger(const Char* text, int32_t* out) {
    if (text == nullptr) return Result::kNoBuffer;
    int32_t value = 0;
    const Char* end = ScanIntegerOf(text, &value);
    if (end == nullptr || !OnlySpaceFrom(end)) return Result::kNotConvertible;
    if (out != nullptr) *out = value;
    return Result::kOk;
}

// "%lf" followed by nothing but white space, read in the C locale whatever the process's locale.
int32_t ParseNarrowReal(const char* text, double* out) {
    // The locale is made once, on the first call, and kept for the life of the process. Using it
    // explicitly keeps the point as the decimal sign even when the process locale uses a comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    while (IsSpace(*text)) ++text;
    char* end = nullptr;
    const double value = strtod_l(text, &end, cLocale);
    // strtod_l hands back its starting address when it finds no number. Leading space was skipped
    // beforehand, so that address is text itself. Range errors are not looked at: "1e999" is
    // accepted as infinity.
    if (end == text || !OnlySpaceFrom(static_cast<const char*>(end))) return Result::kNotConvertible;
    if (out != nullptr) *out = value;
    return Result::kOk;
}

// The words must be ASCII and lower case, because EqualsNoCase folds only the text it compares
// with them.
constexpr std::string_view kTrueWords[] = {"true", "pravda", "yes", "y", "t", "on", "#true", "#t", "1"};
constexpr std::string_view kFalseWords[] = {"false", "no", "n", "f", "nyet", "off", "#false", "#f", "0"};

template <class Char> bool EqualsNoCase(std::string_view word, const Char* text) {
    size_t i = 0;
    for (; text[i] != Char(0); ++i) {
        // This test guards the index into word below: a text longer than the word, such as "yess"
        // against "yes", ends here.
        if (i == word.size()) return false;
        Char c = text[i];
        // Only A to Z are folded; other letters have to match as they stand.
        if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
        if (c != static_cast<Char>(static_cast<unsigned char>(word[i]))) return false;
    }
    // A text that is only the start of the word fails here: "ye" stops at 2 while "yes" has 3
    // characters.
    return i == word.size();
}

template <class Char> int32_t ParseBoolean(const Char* text, bool* out) {
    if (text == nullptr) return Result::kNoBuffer;
    // Both lists are searched to the end, the false words last, so a word added to both would read
    // as false. The whole text must match: " true" with its leading space answers kNotConvertible.
    bool found = false;
    bool value = false;
    for (std::string_view word : kTrueWords) {
        if (EqualsNoCase(word, text)) found = value = true;
    }
    for (std::string_view word : kFalseWords) {
        if (EqualsNoCase(word, text)) {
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
    // The caller sets this before ReadRaw, which then fills just the field or fields of that kind;
    // the others keep their defaults.
    int32_t type = ValueType::kNone;
    bool boolean = false;
    int32_t integer = 0;
    double real = 0.0;
    Guid guid{};
    const char* name = nullptr;
    std::vector<char> text;
    // The buffer points into the vector above, so the vector must not be resized once the record
    // is set. It stays null when the source reports no length.
    StringBuffer textRecord{};
    std::vector<char16_t> wtext;
    WStringBuffer wtextRecord{};
    ReadOnlyStructure* structure = nullptr;
    ReadOnlyList* list = nullptr;
    ReadOnlyEnumeration* enumeration = nullptr;

    // Copying is ruled out because a copy's records would point into the other object's vectors
    // and both destructors would release the same references.
    RawRead() = default;
    RawRead(const RawRead&) = delete;
    RawRead& operator=(const RawRead&) = delete;
    // Whoever hands one of these objects on must set its field to null first, as DirectStructure,
    // DirectList and DirectEnumeration do; otherwise the reference is released here as well.
    ~RawRead() {
        ReleaseReference(structure);
        ReleaseReference(list);
        ReleaseReference(enumeration);
    }
};

// Alias links one request of this thread follows before it gives up (an alias naming itself, or a
// cycle): the request then answers 130.
constexpr int kMaxAliasLinks = 16;
// The count is that of links open at the moment, raised and lowered by ThroughAlias, so separate
// requests do not add up. Being per thread, it needs no lock.
thread_local int aliasLinks = 0;

// The rows of the read matrix: the stored type codes that are read by the same rules.
enum Row : uint8_t {
    // These values index the rows of kReadMatrix, so their order must be the order of its lines.
    kRowBoolean,     // 0 and 100: a trigger reads as its enabled state
    kRowInteger,     // 10
    kRowReal,        // 20
    kRowGuid,        // 30
    kRowString,      // 40
    kRowWString,     // 50
    kRowStructure,   // 60, 61
    kRowList,        // 80, 81, 82
    kRowEnumeration, // 90, 91
    kRowFlag,        // 110
    kRowAlias,       // 120
    kRowCount,
};

// The columns: the kinds a getter asks for.
enum Column : uint8_t {
    // These values index the cells within each matrix line; a new column must be inserted at the
    // same place in each row.
    kAskBoolean,
    kAskInteger,
    kAskReal,
    kAskGuid,
    kAskName,
    kAskIndex, // the opaque word, the enumeration index of the converting reads
    kAskText,
    kAskWText,
    kAskStructure,
    kAskList,
    kAskEnumeration,
    kColumnCount,
};

// What a cell does once the stored value is read.
enum Rule : uint8_t {
    // This is the value 0, so a cell left out of the matrix would silently become kConvert. A new
    // row or column therefore needs its cells written out.
    kConvert,        // the conversion answers, success or failure
    kConvertOrAlias, // the conversion; when it fails the key's alias, with the conversion's code without one
    kAlias,          // no conversion: the key's alias, 130 without one
    kRefuse,         // 130
};

// The read matrix. C convert, A convert or alias, L alias, R refuse.
constexpr Rule C = kConvert, A = kConvertOrAlias, L = kAlias, R = kRefuse;
// clang-format off
constexpr Rule kReadMatrix[kRowCount][kColumnCount] = {
    //               bool int real guid name index text wtext struct list enum
    /* 0, 100 */    {C,   C,  C,   L,   R,   L,    A,   A,    L,     L,   L},
    /* 10 */        {C,   C,  C,   L,   R,   L,    A,   A,    L,     L,   L},
    /* 20 */        {C,   C,  C,   L,   R,   L,    A,   A,    L,     L,   L},
    /* 30 */        {L,   L,  L,   C,   R,   L,    L,   L,    L,     L,   L},
    /* 40 */        {A,   A,  A,   L,   R,   L,    C,   C,    L,     L,   L},
    /* 50 */        {A,   A,  A,   L,   R,   L,    A,   C,    L,     L,   L},
    /* 60, 61 */    {A,   A,  A,   L,   C,   L,    A,   A,    C,     L,   L},
    /* 80-82 */     {L,   L,  L,   L,   R,   L,    L,   L,    L,     C,   L},
    /* 90, 91 */    {A,   A,  A,   L,   C,   A,    A,   A,    L,     L,   C},
    /* 110 */       {C,   L,  L,   L,   R,   L,    L,   L,    L,     L,   L},
    /* 120 */       {L,   L,  L,   L,   C,   L,    C,   C,    L,     L,   L},
};
// clang-format on

// The row of a stored type code; -1 for a code the matrix does not list (an opaque word, an unknown
// key).
int RowOf(int32_t type) {
    // Several codes share a row here, yet the raw value keeps its exact code: ReadRaw and the
    // Direct functions switch on the type again, so a new code has to be added there too.
    switch (type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        return kRowBoolean;
    case ValueType::kInteger:
        return kRowInteger;
    case ValueType::kReal:
        return kRowReal;
    case ValueType::kGuid:
        return kRowGuid;
    case ValueType::kString:
        return kRowString;
    case ValueType::kWString:
        return kRowWString;
    case ValueType::kStructure:
    case ValueType::kStructureReference:
        return kRowStructure;
    case ValueType::kList:
    case ValueType::kListReadOnly:
    case ValueType::kListDynamic:
        return kRowList;
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        return kRowEnumeration;
    case ValueType::kFlag:
        return kRowFlag;
    case ValueType::kAlias:
        return kRowAlias;
    default:
        return -1;
    }
}

int32_t ReadRaw(RawValueSource& source, const char* key, RawRead& raw) {
    // The type must already be set and have a row in the matrix. Dispatch and Probe check that
    // first, which is what lets the default case stand for the flag.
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
        // The length is asked first so that the text can be read into storage owned by raw.
        // Without a positive length the source is still asked, with an empty record, so that its
        // own code decides the answer.
        const int32_t length = source.RawLength(key);
        if (length > 0) {
            raw.text.assign(static_cast<size_t>(length), '\0');
            raw.textRecord = {length, raw.text.data()};
        }
        return source.RawString(key, &raw.textRecord);
    }
    case ValueType::kWString: {
        // Wide texts have their own length query, counted in char16_t elements to match the
        // vector.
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
        // kFlag is the one listed code without a case above. It has no value to fetch, so the
        // source's code is the whole result.
        return source.RawFlag(key);
    }
}

// The conversions of the cells that convert, into a local value. The matrix sends no other stored code
// here; one that came would answer -1.
int32_t DirectBoolean(RawRead& raw, bool* value) {
    switch (raw.type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        *value = raw.boolean;
        return Result::kOk;
    case ValueType::kInteger:
        *value = raw.integer != 0;
        return Result::kOk;
    // Zero of either sign is false and NaN is true. No tolerance applies, so 1e-9 reads as true.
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
    // The flag's value is its presence: ReadRaw has already succeeded when this runs, so the
    // answer is true.
    case ValueType::kFlag:
        *value = true;
        return Result::kOk;
    default:
        return Result::kNoValue;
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
    // Rounded down, not towards zero: 2.9 reads 2 and -0.5 reads -1.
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
        return Result::kNoValue;
    }
}

int32_t DirectReal(RawRead& raw, double* value) {
    switch (raw.type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        *value = raw.boolean ? 1.0 : 0.0;
        return Result::kOk;
    // Exact for the whole range, as a double holds each 32-bit integer without rounding.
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
        return Result::kNoValue;
    }
}

int32_t DirectGuid(RawRead& raw, Guid* value) {
    if (raw.type != ValueType::kGuid) return Result::kNoValue;
    *value = raw.guid;
    return Result::kOk;
}

int32_t DirectEnumerationIndex(RawRead& raw, int32_t* value) {
    if (raw.type != ValueType::kEnumeration && raw.type != ValueType::kEnumerationReadOnly)
        return Result::kNoValue;
    // This asks for the element's index, whereas DirectInteger asks the same object for its
    // integer value; the two may differ.
    return static_cast<ReadOnlyEnumerationIndex*>(raw.enumeration)->GetIndex(value);
}

int32_t DirectStructure(RawRead& raw, ReadOnlyStructure** value) {
    if (raw.type != ValueType::kStructure && raw.type != ValueType::kStructureReference)
        return Result::kNoValue;
    *value = raw.structure;
    // The reference moves from raw to the value. Without this line the destructor of raw would
    // release what the caller is about to receive.
    raw.structure = nullptr;
    return Result::kOk;
}

int32_t DirectList(RawRead& raw, ReadOnlyList** value) {
    if (raw.type != ValueType::kList && raw.type != ValueType::kListReadOnly &&
        raw.type != ValueType::kListDynamic)
        return Result::kNoValue;
    *value = raw.list;
    // Ownership moves out as in DirectStructure, for all three list codes alike.
    raw.list = nullptr;
    return Result::kOk;
}

int32_t DirectEnumeration(RawRead& raw, ReadOnlyEnumeration** value) {
    if (raw.type != ValueType::kEnumeration && raw.type != ValueType::kEnumerationReadOnly)
        return Result::kNoValue;
    *value = raw.enumeration;
    // Ownership moves out here too; Deliver then passes the reference on or releases it.
    raw.enumeration = nullptr;
    return Result::kOk;
}

// A value handed to a caller who gave no output keeps no reference.
template <class T> void Deliver(T value, T* out) {
    // The choice is made at compile time for the kind: a number or name without an output is
    // simply dropped, an object pointer is released so that the reference taken by the read does
    // not leak.
    if (out != nullptr) {
        *out = value;
    } else if constexpr (std::is_convertible_v<T, Lumaret::ReferenceCount*>) {
        ReleaseReference(value);
    }
}

template <class Record> int32_t DirectText(RawRead& raw, Record* record) {
    // The record's type selects the branch at compile time, so each instance contains only the
    // calls its record offers. The record must not be null, because the text cases call its
    // methods directly; DispatchText sees to that.
    constexpr bool kWide = std::is_same_v<Record, WStringBuffer>;
    switch (raw.type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        return FormatInto(BooleanText(raw.boolean), record);
    case ValueType::kInteger:
        return FormatInteger(raw.integer, record);
    case ValueType::kReal:
        return FormatReal(raw.real, record);
    case ValueType::kString:
        // Narrow to wide goes through the ANSI code page, narrow to narrow is a bounded copy.
        // Either way a text too long for the record is cut.
        if constexpr (kWide) {
            record->AssignFromString(raw.textRecord.buffer);
        } else {
            record->Assign(raw.textRecord.buffer);
        }
        return Result::kOk;
    case ValueType::kWString:
        if constexpr (kWide) {
            record->Assign(raw.wtextRecord.buffer);
        } else {
            // Wide to narrow also uses the ANSI code page.
            WStringToString(raw.wtextRecord.buffer, record);
        }
        return Result::kOk;
    case ValueType::kStructure:
    case ValueType::kStructureReference:
        if constexpr (kWide) {
            return DescriptorDefault::GetWString(&raw.structure, record);
        } else {
            return DescriptorDefault::GetString(&raw.structure, record);
        }
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        // The cast picks the interface of the wanted width, as the enumeration offers a Get for
        // each.
        if constexpr (kWide) {
            return static_cast<Access::Read::WString*>(raw.enumeration)->Get(record);
        } else {
            return static_cast<Access::Read::String*>(raw.enumeration)->Get(record);
        }
    case ValueType::kAlias:
        // The alias's target name itself.
        if constexpr (kWide) {
            record->AssignFromString(raw.name);
        } else {
            record->Assign(raw.name);
        }
        return Result::kOk;
    default:
        return Result::kNoValue;
    }
}

// The name a value refers to: an alias's name, a structure's "Default" read as a name, an enumeration
// element's name.
int32_t DirectName(RawRead& raw, const char** value) {
    // The name column of the matrix converts just these kinds and refuses the others, so the
    // default case is not reached through Dispatch.
    switch (raw.type) {
    case ValueType::kAlias:
        *value = raw.name;
        return Result::kOk;
    case ValueType::kStructure:
    case ValueType::kStructureReference:
        return DescriptorDefault::GetName(&raw.structure, value);
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        return raw.enumeration->GetAlias(value);
    default:
        return Result::kNoValue;
    }
}

// The one dispatcher of every converting read. The stored value is read in its own kind first (a
// failure there ends the request); the key's cell of the read matrix then decides. The alias route
// re-enters the structure through its public interface: the key's name with GetAlias, then the same
// request on the named key, under the lock the caller already holds. Key-less reads (self null) have
// no alias route and answer the failure instead.
template <class Convert, class Request>
int32_t Dispatch(RawValueSource& source, KeyedReads* self, const char* key, Column column, Convert convert,
                 Request request) {
    // This code stands for cells that go straight to the alias. Where a conversion was tried, its
    // own code replaces it: an integer read of the text "abc" fails to parse, and that failure is
    // the answer if the key has no alias.
    int32_t failure = Result::kNotConvertible;
    {
        // The inner scope ends before the alias route starts, so the objects and text buffers of
        // this read are released before the next request is made.
        RawRead raw;
        raw.type = source.RawType(key);
        const int row = RowOf(raw.type);
        // The row is checked before it is used as an index and before ReadRaw, whose default case
        // would take an unlisted code for a flag.
        if (row < 0) return Result::kNoValue;
        // A failed raw read is final, even for cells that have an alias route: the alias helps
        // with a kind that does not fit, not with a value that cannot be read.
        if (const int32_t read = ReadRaw(source, key, raw); read != Result::kOk) return read;
        const Rule rule = kReadMatrix[row][column];
        if (rule == kRefuse) return Result::kNotConvertible;
        if (rule == kConvert || rule == kConvertOrAlias) {
            const int32_t answer = convert(raw);
            // Success ends the request under both rules, while a failure is final only under
            // kConvert. That is why a text key read as text never falls back to an alias.
            if (answer == Result::kOk || rule == kConvert) return answer;
            failure = answer;
        }
    }
    if (self == nullptr) return failure;
    // The name is written out in full because the template parameter Convert hides the namespace
    // of that name here.
    return ::Lumaret::Implementation::Convert::ThroughAlias(*self, key, failure, request);
}

// A value kind: converted into a local value, handed to the caller only on success.
template <class T, int32_t (*Direct)(RawRead&, T*), class Request>
int32_t DispatchValue(RawValueSource& source, KeyedReads* self, const char* key, Column column, T* out,
                      Request request) {
    return Dispatch(
        source, self, key, column,
        [out](RawRead& raw) {
            // The conversion works on a local so that a failure leaves the caller's output
            // untouched, even if the converter wrote something before failing.
            T value{};
            const int32_t answer = Direct(raw, &value);
            // Deliver runs only on success, when the value holds a reference to pass on or
            // release.
            if (answer == Result::kOk) Deliver(value, out);
            return answer;
        },
        [out, request](KeyedReads& face, const char* name) { return request(face, name, out); });
}

// A text kind: written into the caller's record (a missing record reads as one without buffer).
template <class Record, class Request>
int32_t DispatchText(RawValueSource& source, KeyedReads* self, const char* key, Column column,
                     Record* callerRecord, Request request) {
    return Dispatch(
        source, self, key, column,
        [callerRecord](RawRead& raw) {
            Record none{};
            return DirectText(raw, callerRecord != nullptr ? callerRecord : &none);
        },
        [callerRecord, request](KeyedReads& face, const char* name) {
            // The named key is asked with the caller's own record, null included, so the follow-up
            // request handles it by the same rules.
            return request(face, name, callerRecord);
        });
}

} // namespace

int32_t BooleanToString(bool value, StringBuffer* record) {
    return FormatInto(BooleanText(value), record);
}
int32_t IntegerToString(int32_t value, StringBuffer* record) {
    // A short record gets the first digits and the answer kOk: 12345 with capacity 4 leaves "123".
    // Callers that need the whole number must give 12 characters.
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
    // 2^63 is exact as a double, but is itself one too many for int64_t, hence the strict upper
    // bound.
    constexpr double kTwo63 = 9223372036854775808.0;
    // Casting a double outside the range would be undefined, so such values take the lowest 64-bit
    // integer instead. NaN fails both comparisons and goes the same way.
    const int64_t whole = floored >= -kTwo63 && floored < kTwo63 ? static_cast<int64_t>(floored)
                                                                 : std::numeric_limits<int64_t>::min();
    // Only the low 32 bits are kept, without clamping: 4294967298.7 gives 2, -1.5 gives -2, and
    // the replacement value for NaN or a huge number gives 0.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole) & 0xFFFFFFFFu));
}

int32_t StringToInteger(const char* text, int32_t* out) {
    return ParseInteger(text, out);
}
int32_t WStringToInteger(const char16_t* text, int32_t* out) {
    return ParseInteger(text, out);
}

const char* ScanInteger(const char* text, int32_t* out) {
    // Unlike StringToInteger, this leaves the rest of the text to the caller: "12,34" stores 12
    // and returns the address of the comma, from which a list can be read on.
    return text == nullptr ? nullptr : ScanIntegerOf(text, out);
}

int32_t StringToReal(const char* text, double* out) {
    if (text == nullptr) return Result::kNoBuffer;
    return ParseNarrowReal(text, out);
}

int32_t WStringToReal(const char16_t* text, double* out) {
    if (text == nullptr) return Result::kNoBuffer;
    // A character outside ASCII is never part of a number: it stands as one that ends the scan.
    std::vector<char> narrow;
    // Replacing is needed rather than dropping: without the '#', a foreign character between two
    // digits would vanish and join them, so that 1 and 5 would read as 15.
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
bool TextEqualsNoCase(const char* word, const char* text) {
    // word has to be in lower case already, since only text is folded: "Yes" as word matches
    // nothing, "yes" matches "YES".
    return text != nullptr && word != nullptr && EqualsNoCase(std::string_view(word), text);
}

bool TextEqualsNoCase(const char* word, const char16_t* text) {
    return text != nullptr && word != nullptr && EqualsNoCase(std::string_view(word), text);
}

void WStringToString(const char16_t* text, StringBuffer* record) {
    // With nothing to read or nowhere to write, the record keeps its old content.
    if (text == nullptr || record == nullptr || record->buffer == nullptr || record->capacity <= 0) return;
    const auto units = static_cast<int32_t>(TextLength(text));
    std::vector<char> narrow;
    // An empty text needs no conversion; the vector stays empty and the final copy clears the
    // record.
    if (units > 0) {
        // The first call, without a buffer, only asks for the size; the second converts. The
        // explicit length leaves the terminator out of both, and CopyCut adds it.
        const int32_t bytes = win32::WideCharToMultiByte(win32::kCodePageAnsi, text, units, nullptr, 0);
        narrow.resize(static_cast<size_t>(bytes > 0 ? bytes : 0));
        if (bytes > 0) win32::WideCharToMultiByte(win32::kCodePageAnsi, text, units, narrow.data(), bytes);
    }
    // A conversion that yields no bytes also arrives here with an empty vector, so the old text is
    // cleared and not kept.
    CopyCut(narrow.data(), narrow.size(), record->capacity, record->buffer);
}

namespace Convert {

using Keyed = KeyAccess::Read::ReadOnlyAccessor;

int32_t ThroughAlias(KeyedReads& self, const char* key, int32_t failure,
                     const std::function<int32_t(KeyedReads&, const char*)>& request) {
    const char* name = nullptr;
    // A null name counts as no alias. The caller's failure code is returned then, so the reason
    // the first conversion failed is not lost.
    if (self.GetAlias(key, &name) != Result::kOk || name == nullptr) return failure;
    // With a naming b and b naming a, each round opens another link; when 16 are open, the next
    // answers 130, and that code passes back through the open requests.
    if (aliasLinks >= kMaxAliasLinks) return Result::kNotConvertible;
    ++aliasLinks;
    // The count must go down again on each way out after the increment. A return added in between
    // would use up one of this thread's links for good.
    const int32_t answer = request(self, name);
    --aliasLinks;
    return answer;
}

// Tells whether the stored value can be read in its own kind: no conversion, no alias. The value
// is dropped, and the destructor of raw releases any object it fetched.
int32_t Probe(RawValueSource& source, const char* key) {
    RawRead raw;
    raw.type = source.RawType(key);
    if (RowOf(raw.type) < 0) return Result::kNoValue;
    return ReadRaw(source, key, raw);
}

int32_t Boolean(RawValueSource& source, KeyedReads* self, const char* key, bool* out) {
    // The last argument repeats the same request on the key the alias names, through the public
    // getter, so that key goes through its own type lookup. The getters below follow this pattern.
    return DispatchValue<bool, DirectBoolean>(
        source, self, key, kAskBoolean, out,
        [](Keyed& f, const char* n, bool* o) { return f.GetBoolean(n, o); });
}
int32_t Integer(RawValueSource& source, KeyedReads* self, const char* key, int32_t* out) {
    return DispatchValue<int32_t, DirectInteger>(
        source, self, key, kAskInteger, out,
        [](Keyed& f, const char* n, int32_t* o) { return f.GetInteger(n, o); });
}
int32_t Real(RawValueSource& source, KeyedReads* self, const char* key, double* out) {
    return DispatchValue<double, DirectReal>(
        source, self, key, kAskReal, out, [](Keyed& f, const char* n, double* o) { return f.GetReal(n, o); });
}
int32_t ToGuid(RawValueSource& source, KeyedReads* self, const char* key, Guid* out) {
    // Only a stored Guid converts in this column; other listed kinds go straight to the alias.
    return DispatchValue<Guid, DirectGuid>(
        source, self, key, kAskGuid, out,
        [](Keyed& f, const char* n, Guid* o) { return f.GetIdentifier(n, o); });
}
int32_t EnumerationIndex(RawValueSource& source, KeyedReads* self, const char* key, int32_t* out) {
    // The alias request uses GetOpaque because this column serves that getter: only enumerations
    // convert, and a failed index read still tries the alias.
    return DispatchValue<int32_t, DirectEnumerationIndex>(
        source, self, key, kAskIndex, out,
        [](Keyed& f, const char* n, int32_t* o) { return f.GetOpaque(n, o); });
}
int32_t Structure(RawValueSource& source, KeyedReads* self, const char* key, ReadOnlyStructure** out) {
    // On success the caller owns one reference, which came from RawStructure. The cast in the
    // request selects the read-only GetStructure among those the accessor inherits.
    return DispatchValue<ReadOnlyStructure*, DirectStructure>(
        source, self, key, kAskStructure, out, [](Keyed& f, const char* n, ReadOnlyStructure** o) {
            return static_cast<KeyAccess::Read::ReadOnlyHighLevelTypes&>(f).GetStructure(n, o);
        });
}
int32_t List(RawValueSource& source, KeyedReads* self, const char* key, ReadOnlyList** out) {
    return DispatchValue<ReadOnlyList*, DirectList>(
        source, self, key, kAskList, out, [](Keyed& f, const char* n, ReadOnlyList** o) {
            return static_cast<KeyAccess::Read::ReadOnlyHighLevelTypes&>(f).GetList(n, o);
        });
}
int32_t Enumeration(RawValueSource& source, KeyedReads* self, const char* key, ReadOnlyEnumeration** out) {
    return DispatchValue<ReadOnlyEnumeration*, DirectEnumeration>(
        source, self, key, kAskEnumeration, out, [](Keyed& f, const char* n, ReadOnlyEnumeration** o) {
            return static_cast<KeyAccess::Read::ReadOnlyHighLevelTypes&>(f).GetEnumeration(n, o);
        });
}
int32_t Text(RawValueSource& source, KeyedReads* self, const char* key, StringBuffer* record) {
    // A stored narrow text or an alias's name is the final answer; a wide text, a number, a
    // structure or an enumeration may still fall back to the alias when its conversion fails.
    return DispatchText(source, self, key, kAskText, record, [](Keyed& f, const char* n, StringBuffer* r) {
        return static_cast<KeyAccess::Read::String&>(f).Get(n, r);
    });
}
int32_t WText(RawValueSource& source, KeyedReads* self, const char* key, WStringBuffer* record) {
    // Here both narrow and wide stored texts are final, as neither conversion can fail.
    return DispatchText(source, self, key, kAskWText, record, [](Keyed& f, const char* n, WStringBuffer* r) {
        return static_cast<KeyAccess::Read::WString&>(f).Get(n, r);
    });
}
// The name column never takes the alias route.
int32_t Name(RawValueSource& source, const char* key, const char** out) {
    // The null accessor makes Dispatch stop before the alias route, so the request below only
    // satisfies the template and is not called.
    return DispatchValue<const char*, DirectName>(
        source, nullptr, key, kAskName, out,
        [](Keyed&, const char*, const char**) { return static_cast<int32_t>(Result::kNotConvertible); });
}

} // namespace Convert

} // namespace Lumaret::Implementation

namespace Lumaret {

void StringBuffer::Assign(const char* source) {
    // Assigning a record's own buffer to itself changes nothing, not even the characters behind
    // the terminator. A null source leaves the old text in place.
    if (source == nullptr || source == buffer || buffer == nullptr || capacity <= 0) return;
    Implementation::CopyCut(source, std::strlen(source), capacity, buffer);
}

void WStringBuffer::Assign(const char16_t* source) {
    // The same guards as in the narrow Assign; the capacity counts char16_t elements, not bytes.
    if (source == nullptr || source == buffer || buffer == nullptr || capacity <= 0) return;
    Implementation::CopyCut(source, Implementation::TextLength(source), capacity, buffer);
}

void WStringBuffer::AssignFromString(const char* source) {
    if (source == nullptr || buffer == nullptr || capacity <= 0) return;
    const auto bytes = static_cast<int32_t>(std::strlen(source));
    std::vector<char16_t> wide;
    if (bytes > 0) {
        // Size first, then conversion, as in WStringToString. The number of wide characters can be
        // smaller than that of bytes, so the byte count cannot serve as the size.
        const int32_t units = win32::MultiByteToWideChar(win32::kCodePageAnsi, source, bytes, nullptr, 0);
        wide.resize(static_cast<size_t>(units > 0 ? units : 0));
        if (units > 0) win32::MultiByteToWideChar(win32::kCodePageAnsi, source, bytes, wide.data(), units);
    }
    // An empty or unconvertible source ends here with no characters, which fills the record with
    // zeros.
    Implementation::CopyCut(wide.data(), wide.size(), capacity, buffer);
}

} // namespace Lumaret
