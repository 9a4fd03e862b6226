// ASCII character classes of the tree's name syntax and hex digit values (internal), shared by the text
// form, child paths and the message-file reader.
#pragma once

namespace treechars {

// Letters are a-z and A-Z only: any other value (bytes above 0x7F, negative chars, EOF) is neither a
// letter nor a digit.
inline bool IsLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
// A name starts with a letter or '_' and goes on with letters, digits and '_'.
inline bool IsNameStart(int c) {
    return IsLetter(c) || c == '_';
}
inline bool IsNameChar(int c) {
    return IsNameStart(c) || IsDigit(c);
}

// The value of a hex digit (either case); -1 for any other value.
inline int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace treechars
