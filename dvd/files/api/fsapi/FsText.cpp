// Bounded name copies and the ANSI code-page conversion of the file-system access layer.
#include "dvd/files/api/fsapi/FsText.h"

#include <algorithm>

#include "dvd/platform/base/text/TextConversion.h"

namespace {

// Copies names into fixed buffers and widens 8-bit text. Both FsCopyName forms share CopyBounded,
// whose capacity counts units of the buffer's type, terminator included: with capacity 5,
// "abcdefg" becomes "abcd" and one zero, and "ab" is followed by three zeros.
template <class Char> void CopyBounded(Char* buffer, uint32_t capacity, const std::basic_string<Char>& text) {
    if (buffer == nullptr || capacity == 0) return;
    const std::size_t limit = capacity - 1;
    std::size_t length = text.find(Char(0));
    if (length == std::basic_string<Char>::npos) length = text.size();
    length = std::min(length, limit);
    std::copy_n(text.data(), length, buffer);
    std::fill(buffer + length, buffer + capacity, Char(0));
}

} // namespace

void FsCopyName(char* buffer, uint32_t capacity, const std::string& text) {
    CopyBounded(buffer, capacity, text);
}

void FsCopyName(char16_t* buffer, uint32_t capacity, const std::u16string& text) {
    CopyBounded(buffer, capacity, text);
}

std::u16string FsAnsiToWide(const char* text) {
    // A null text is taken as empty, because std::string must not be built from a null pointer.
    const std::string narrow = text != nullptr ? text : "";
    std::u16string wide;
    if (MultiByteToWideString(narrow, wide, 0)) return wide;
    return NarrowToWide(narrow);
}
