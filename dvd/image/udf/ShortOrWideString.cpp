// 8-bit or 16-bit names of the image builder.
#include "dvd/image/udf/ShortOrWideString.h"

#include "dvd/platform/base/text/TextConversion.h"

// Turns a name into 8-bit text, raw bytes or a byte-swapped copy, with isNarrow_ deciding which of
// the two strings counts. The Assign methods set the flag and clear the unused string together.
std::string ShortOrWideString::AsNarrowText() const {
    if (isNarrow_) return narrow_;
    std::string converted;
    if (WideToMultiByteString(wide_, converted, 0)) return converted;
    return WideToNarrow(wide_);
}

void ShortOrWideString::CopyBytesTo(uint8_t* destination) const {
    if (isNarrow_) {
        for (const char c : narrow_) *destination++ = static_cast<uint8_t>(c);
        return;
    }
    // The unit 0x0041 gives the bytes 41 00; after ToBigEndianCopy it is 0x4100 and gives 00 41.
    for (const char16_t unit : wide_) {
        *destination++ = static_cast<uint8_t>(unit & 0xFF);
        *destination++ = static_cast<uint8_t>(unit >> 8);
    }
}

void ShortOrWideString::AssignNarrow(const std::string& text) {
    narrow_ = text;
    wide_.clear();
    isNarrow_ = true;
}

void ShortOrWideString::AssignWide(const std::u16string& text) {
    wide_ = text;
    narrow_.clear();
    isNarrow_ = false;
}

ShortOrWideString ShortOrWideString::ToBigEndianCopy() const {
    return isNarrow_ ? *this : ShortOrWideString(SwapWideBytes(wide_));
}
