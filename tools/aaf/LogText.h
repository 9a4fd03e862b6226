// Writing into the converter's narrow log: 16-bit text escaped for XML, indented line starts and
// annotation attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

// Writes each 16-bit unit converted by the current locale's wide-to-multibyte conversion: "<" as
// "&lt;", "&" as "&amp;", a unit the locale cannot convert (a lone surrogate half, or anything outside
// the "C" locale's range) as one "!", a 0 unit as nothing. Nothing else is escaped. The first form
// stops at the first 0; the second writes exactly `length` units.
std::ostream& xmlEscape(std::ostream& stream, const char16_t* text);
std::ostream& xmlEscape(std::ostream& stream, const char16_t* text, size_t length);

// The deepest level whose indentation the log shows: deeper levels are indented as this one, so
// that the log of a deeply nested document stays linear in its size (the log's own lines show the
// nesting still, by their tags).
inline constexpr uint32_t kMaxIndentLevel = 16;

// Ends the line (flushing the stream) and writes three blanks per level, for at most kMaxIndentLevel
// levels.
struct xmlIndent {
    explicit xmlIndent(uint32_t nesting) : level(nesting) {}
    uint32_t level;
};
std::ostream& operator<<(std::ostream& stream, const xmlIndent& indent);

// ` prefix:name="valuePrefix:value"`, each prefix with its colon only when it is not empty; nothing
// at all when the name or the value is empty.
struct xmlAttribute {
    xmlAttribute(std::string prefix, std::string name, std::string valuePrefix, std::u16string value);
    // A null or empty value leaves every part empty.
    xmlAttribute(const std::string& prefix, const std::string& name, const char16_t* value);
    std::string prefix;
    std::string name;
    std::string valuePrefix;
    std::u16string value;
};
std::ostream& operator<<(std::ostream& stream, const xmlAttribute& attribute);
