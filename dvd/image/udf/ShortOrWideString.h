// A name held as 8-bit or as 16-bit text, as the image builder keeps its ISO 9660 and Joliet names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Holds one form at a time: 8-bit text (IsNarrow true) or 16-bit text (false); the other form is empty.
class ShortOrWideString {
public:
    explicit ShortOrWideString(const std::string& narrow) : narrow_(narrow), isNarrow_(true) {}
    explicit ShortOrWideString(const std::u16string& wide) : wide_(wide), isNarrow_(false) {}
    ShortOrWideString(const ShortOrWideString&) = default;
    ShortOrWideString& operator=(const ShortOrWideString&) = default;
    ShortOrWideString(ShortOrWideString&&) noexcept = default;
    ShortOrWideString& operator=(ShortOrWideString&&) noexcept = default;
    virtual ~ShortOrWideString() = default;

    bool IsNarrow() const { return isNarrow_; }
    const std::string& Narrow() const { return narrow_; }
    const std::u16string& Wide() const { return wide_; }

    // The 8-bit length, or twice the number of 16-bit units.
    std::size_t ByteLength() const { return isNarrow_ ? narrow_.size() : 2 * wide_.size(); }
    // The 8-bit text, or the 16-bit text in the ANSI code page; text the code page conversion refuses
    // (a unit above 255) gets WideToNarrow's result, which may be empty.
    std::string AsNarrowText() const;
    // Copies ByteLength() bytes to `destination`: the 8-bit characters, or each 16-bit unit low byte
    // first. The caller gives room for ByteLength() bytes.
    void CopyBytesTo(uint8_t* destination) const;
    // Replace the content with the given form and empty the other one.
    void AssignNarrow(const std::string& text);
    void AssignWide(const std::u16string& text);
    // An 8-bit copy unchanged, or a 16-bit copy with the two bytes of every unit exchanged, so that
    // CopyBytesTo gives the units big-endian (the form Joliet records).
    ShortOrWideString ToBigEndianCopy() const;

private:
    std::string narrow_;
    std::u16string wide_;
    bool isNarrow_;
};
