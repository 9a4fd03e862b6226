// Big-endian atom bodies of the stand-in's 'moov' writers: fields appended in order, atoms nested
// with their size and type in front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qt {

inline uint32_t FourCC(const char* text) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

inline void PutBe32(std::vector<char>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
}

// Appends an atom of the type holding the body.
inline void AppendAtom(std::vector<char>& to, uint32_t type, const std::vector<char>& body) {
    const size_t at = to.size();
    to.resize(at + 8);
    PutBe32(to, at, uint32_t(8 + body.size()));
    PutBe32(to, at + 4, type);
    to.insert(to.end(), body.begin(), body.end());
}

struct Body {
    std::vector<char> bytes;
    Body& U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(char(value >> (24 - 8 * i)));
        return *this;
    }
    Body& U16(uint32_t value) {
        bytes.push_back(char(value >> 8));
        bytes.push_back(char(value));
        return *this;
    }
    Body& U8(uint32_t value) {
        bytes.push_back(char(value));
        return *this;
    }
    Body& Zeros(size_t count) {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    Body& Text(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    Body& Raw(const std::vector<char>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // A length byte, then the text.
    Body& Pascal(const std::string& text) { return U8(uint32_t(text.size())).Text(text); }
    Body& Atom(uint32_t type, const std::vector<char>& body) {
        AppendAtom(bytes, type, body);
        return *this;
    }
    Body& Atom(uint32_t type, const Body& body) { return Atom(type, body.bytes); }
    Body& Atom(const char* type, const Body& body) { return Atom(FourCC(type), body.bytes); }
    // The identity matrix of movie and track headers.
    Body& Matrix() {
        return U32(0x10000).U32(0).U32(0).U32(0).U32(0x10000).U32(0).U32(0).U32(0).U32(0x40000000);
    }
};

} // namespace qt
