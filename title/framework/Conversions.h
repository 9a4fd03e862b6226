// Value conversions: how a value of any type is read in the type a reader asks for. The text
// formatters and parsers are the engine's own, independent of the C locale; texts cross between the
// two widths over the ANSI code page.
#pragma once

#include <cstdint>
#include <functional>

#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// Formatting into a record of capacity c: -30 without buffer (a real also when c is 11 or less), else
// at most c - 1 characters and a terminator, and 0 even when the text was cut. Booleans read "True"
// or "False", integers "%d", reals "%-.11g".
int32_t BooleanToString(bool value, StringBuffer* record);
int32_t IntegerToString(int32_t value, StringBuffer* record);
int32_t RealToString(double value, StringBuffer* record);
int32_t BooleanToWString(bool value, WStringBuffer* record);
int32_t IntegerToWString(int32_t value, WStringBuffer* record);
int32_t RealToWString(double value, WStringBuffer* record);

// A real as an integer: rounded down and taken as a 64-bit integer, of which the low 32 bits are the
// result. A value with no 64-bit form (NaN, infinities, beyond the range) takes the processor's answer,
// the lowest 64-bit integer, whose low 32 bits are 0.
int32_t FloorToLow32(double value);

// Parsing by the "%i" and "%lf" rules with nothing but white space after the number: -30 for a null
// text, 130 for anything that is not exactly one number.
int32_t StringToInteger(const char* text, int32_t* out);
int32_t WStringToInteger(const char16_t* text, int32_t* out);
int32_t StringToReal(const char* text, double* out);
// The "%i" number at the start of a text (white space skipped, a sign, "0x" for base 16, a leading 0 for
// base 8), taken as StringToInteger takes it: its end, or null (nothing stored) when none begins there.
const char* ScanInteger(const char* text, int32_t* out);
int32_t WStringToReal(const char16_t* text, double* out);
// The boolean words, letter case ignored, nothing trimmed; a false word decides. 130 for other
// texts, -30 for a null text.
int32_t StringToBoolean(const char* text, bool* out);
int32_t WStringToBoolean(const char16_t* text, bool* out);
// True when the texts have the same length and the same characters after lower-casing (the "C"
// locale's rule, ASCII letters only); false for a null text.
bool TextEqualsNoCase(const char* word, const char* text);
bool TextEqualsNoCase(const char* word, const char16_t* text);

// Narrows a 16-bit text into the ANSI code page: at most capacity - 1 bytes and a terminator; nothing
// for a null text, a null buffer or a capacity of 0 or less.
void WStringToString(const char16_t* text, StringBuffer* record);

// The raw readers a converting accessor wraps, one per source type, for a key (a key-less source
// ignores the key). Each answers a result code and, on success, the value.
class RawValueSource {
public:
    virtual int32_t RawType(const char* key) = 0;
    virtual int32_t RawLength(const char* key) = 0;  // 8-bit text, terminator included
    virtual int32_t RawWLength(const char* key) = 0; // 16-bit text, terminator included
    virtual int32_t RawBoolean(const char* key, bool* out) = 0;
    virtual int32_t RawInteger(const char* key, int32_t* out) = 0;
    virtual int32_t RawReal(const char* key, double* out) = 0;
    virtual int32_t RawGuid(const char* key, Guid* out) = 0;
    virtual int32_t RawName(const char* key, const char** out) = 0;
    virtual int32_t RawString(const char* key, StringBuffer* record) = 0;
    virtual int32_t RawWString(const char* key, WStringBuffer* record) = 0;
    virtual int32_t RawStructure(const char* key, ReadOnlyStructure** out) = 0;
    virtual int32_t RawList(const char* key, ReadOnlyList** out) = 0;
    virtual int32_t RawEnumeration(const char* key, ReadOnlyEnumeration** out) = 0;
    // 0 when the flag is there.
    virtual int32_t RawFlag(const char* key) = 0;

protected:
    ~RawValueSource() = default;
};

// The keyed reads a converting structure offers, through which its alias route re-enters it.
using KeyedReads = KeyAccess::Read::ReadOnlyAccessor;

// The converting getters over a raw source, one dispatcher over the read matrix: a stored code the
// matrix does not list (an opaque word, an unknown key) answers -1. Keyed getters pass the structure
// (self) and follow the key's alias where the matrix says so, re-entering the structure's own
// interface; a chain of more than 16 links answers 130, so a cycle cannot recurse without end.
// Key-less getters pass null and answer the failure instead.
namespace Convert {
// The alias route of a request the key's own value cannot answer: the key's name through self, then
// the request on the named key; failure when the key names nothing, 130 past 16 links of one request.
int32_t ThroughAlias(KeyedReads& self, const char* key, int32_t failure,
                     const std::function<int32_t(KeyedReads&, const char*)>& request);
// The stored value read in its own kind and dropped, so that a failing read (100, 120, 150, -1) comes
// before any alias step: 0, the read's failure, or -1 for a stored code the matrix does not list.
int32_t Probe(RawValueSource& source, const char* key);
int32_t Boolean(RawValueSource& source, KeyedReads* self, const char* key, bool* out);
int32_t Integer(RawValueSource& source, KeyedReads* self, const char* key, int32_t* out);
int32_t Real(RawValueSource& source, KeyedReads* self, const char* key, double* out);
int32_t ToGuid(RawValueSource& source, KeyedReads* self, const char* key, Guid* out);
// Never follows an alias: the name of an alias is its stored name.
int32_t Name(RawValueSource& source, const char* key, const char** out);
int32_t EnumerationIndex(RawValueSource& source, KeyedReads* self, const char* key, int32_t* out);
int32_t Text(RawValueSource& source, KeyedReads* self, const char* key, StringBuffer* record);
int32_t WText(RawValueSource& source, KeyedReads* self, const char* key, WStringBuffer* record);
int32_t Structure(RawValueSource& source, KeyedReads* self, const char* key, ReadOnlyStructure** out);
int32_t List(RawValueSource& source, KeyedReads* self, const char* key, ReadOnlyList** out);
int32_t Enumeration(RawValueSource& source, KeyedReads* self, const char* key, ReadOnlyEnumeration** out);
} // namespace Convert

} // namespace Lumaret::Implementation
