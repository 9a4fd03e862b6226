// Writing into the converter's narrow log.
#include "tools/aaf/LogText.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <utility>

namespace {

void writeUnit(std::ostream& stream, char16_t unit) {
    // Only the counted form of xmlEscape can bring a 0 here. It is dropped, and the text after it
    // is still written.
    if (unit == 0) return;
    char bytes[MB_LEN_MAX];
    // A fresh state for each unit keeps a failed conversion from affecting the next one.
    std::mbstate_t state{};
    const size_t length = std::wcrtomb(bytes, wchar_t(unit), &state);
    // Each 16-bit unit is converted alone, so both halves of a surrogate pair fail like lone ones.
    if (length == static_cast<size_t>(-1) || (unit >= 0xD800 && unit <= 0xDFFF)) {
        stream << '!';
    } else if (bytes[0] == '<') {
        // The escapes are chosen after conversion, by the first byte written, so "a<b&c" goes out
        // as "a&lt;b&amp;c".
        stream << "&lt;";
    } else if (bytes[0] == '&') {
        stream << "&amp;";
    } else {
        stream.write(bytes, std::streamsize(length));
    }
}

} // namespace

std::ostream& xmlEscape(std::ostream& stream, const char16_t* text) {
    if (!text) return stream;
    for (; *text; ++text) writeUnit(stream, *text);
    return stream;
}

std::ostream& xmlEscape(std::ostream& stream, const char16_t* text, size_t length) {
    if (!text) return stream;
    for (size_t i = 0; i < length; ++i) writeUnit(stream, text[i]);
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const xmlIndent& indent) {
    stream << std::endl;
    // Level 2 gives 6 blanks; level 20 is held at 16 and gives 48.
    for (uint32_t i = 0; i < std::min(indent.level, kMaxIndentLevel); ++i) stream << "   ";
    return stream;
}

xmlAttribute::xmlAttribute(std::string prefix_, std::string name_, std::string valuePrefix_,
                           std::u16string value_)
    : prefix(std::move(prefix_)), name(std::move(name_)), valuePrefix(std::move(valuePrefix_)),
      value(std::move(value_)) {}

xmlAttribute::xmlAttribute(const std::string& prefix_, const std::string& name_, const char16_t* value_) {
    // The empty name left here is what makes the output operator write nothing, so callers can
    // stream an optional attribute without testing it first.
    if (!value_ || !*value_) return;
    prefix = prefix_;
    name = name_;
    value = value_;
}

std::ostream& operator<<(std::ostream& stream, const xmlAttribute& attribute) {
    // The blank before an attribute is written only after this test, so a skipped one leaves no
    // gap in the tag. Prefix "a", name "id", no value prefix and value "x<y" give `
    // a:id="x&lt;y"`.
    if (attribute.name.empty() || attribute.value.empty()) return stream;
    stream << ' ';
    if (!attribute.prefix.empty()) stream << attribute.prefix << ':';
    stream << attribute.name << "=\"";
    if (!attribute.valuePrefix.empty()) stream << attribute.valuePrefix << ':';
    xmlEscape(stream, attribute.value.data(), attribute.value.size());
    return stream << '"';
}
