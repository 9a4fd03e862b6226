// Field-by-field little-endian reading and writing of the font engine's records.
#include "title/fonts/tirrel/FontRecords.h"

#include <algorithm>
#include <cstring>

#include "base/ByteOrder.h"

namespace tirrel {

using byteorder::GetLE16;
using byteorder::GetLE32;
using byteorder::PutLE16;
using byteorder::PutLE32;

// Moves the font engine's records between memory and fixed little-endian byte layouts, one value
// at a time, so neither struct padding nor the host's byte order shows in the bytes. Names go
// through one pair of routines that stop at a field's end, and the description and reference
// accessors add only offsets and widths. Callers supply buffers of the full record size, since
// nothing here checks them.
std::u16string ReadUnits(const uint8_t* at, size_t maxUnits) {
    std::u16string text;
    for (size_t i = 0; i < maxUnits; ++i) {
        const char16_t unit = GetLE16(at + 2 * i);
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

void WriteUnits(uint8_t* at, size_t fieldUnits, std::u16string_view text) {
    // Without this return, fieldUnits - 1 would wrap to a huge count and the write would run past
    // the field.
    if (fieldUnits == 0) return;
    const size_t units = std::min(text.size(), fieldUnits - 1);
    for (size_t i = 0; i < units; ++i) PutLE16(at + 2 * i, text[i]);
    // At least one zero unit always remains, and no tail of a longer old name survives. In a
    // 32-unit field, 40 units of text are cut to 31 and 2 bytes cleared; 5 units leave 54 bytes to
    // clear.
    std::memset(at + 2 * units, 0, 2 * (fieldUnits - units));
}

namespace description {

std::u16string FullName(const uint8_t* at) {
    return ReadUnits(at + kFullName, kFullNameUnits);
}
std::u16string FamilyName(const uint8_t* at) {
    return ReadUnits(at + kFamilyName, kFamilyNameUnits);
}
std::u16string StyleName(const uint8_t* at) {
    return ReadUnits(at + kStyleName, kStyleNameUnits);
}
uint32_t Field(const uint8_t* at, size_t offset) {
    return GetLE32(at + offset);
}
void SetField(uint8_t* at, size_t offset, uint32_t value) {
    PutLE32(at + offset, value);
}

uint8_t StyleIndex(const uint8_t* at) {
    // Masking bit 0 keeps the result within 0 to 3 whatever the fields hold: bold 1 with italic 5
    // gives 1 * 2 + 1 = 3.
    return static_cast<uint8_t>((Field(at, kBold) & 1) * 2 + (Field(at, kItalic) & 1));
}

void Initialise(uint8_t* at) {
    // Has to come before the three fields below, which it would otherwise wipe.
    std::memset(at, 0, kPublicDescriptionSize);
    SetField(at, kSize, kPublicDescriptionSize);
    SetField(at, kVersion, 1);
    SetField(at, kVerticalCompanion, 2);
}

} // namespace description

// The source must be a whole record; a 288-byte public part is too short.
FontDescription::FontDescription(const uint8_t* bytes) {
    std::memcpy(bytes_.data(), bytes, bytes_.size());
}

// Keeps at most 63 units, so a full name compared with a stored one must be cut the same way to
// match.
void FontDescription::SetFullName(std::u16string_view name) {
    WriteUnits(data() + description::kFullName, kFullNameUnits, name);
}
void FontDescription::SetFamilyName(std::u16string_view name) {
    WriteUnits(data() + description::kFamilyName, kFamilyNameUnits, name);
}
void FontDescription::SetStyleName(std::u16string_view name) {
    WriteUnits(data() + description::kStyleName, kStyleNameUnits, name);
}

namespace reference {

// The word at offset 2 is a slant code in the long form and the name's first character in the
// short one: 6 means long, 'A' (65) short. A short form with an empty name has 0 there and reads
// as long.
bool IsLong(const uint8_t* at) {
    return GetLE16(at + 2) < 32;
}
uint16_t Technology(const uint8_t* at) {
    return GetLE16(at);
}
// In a short form this word is a letter of the name, so 0 is returned, which equals none of the
// slant constants.
uint16_t SlantCode(const uint8_t* at) {
    return IsLong(at) ? GetLE16(at + 2) : 0;
}
uint16_t Weight(const uint8_t* at) {
    return IsLong(at) ? GetLE16(at + 4) : 0;
}
const uint8_t* NameAt(const uint8_t* at) {
    return IsLong(at) ? at + 8 : at + 2;
}

std::u16string Name(const uint8_t* at) {
    return ReadUnits(NameAt(at), IsLong(at) ? kLongReferenceNameUnits : kShortReferenceNameUnits);
}

// The slant code must stay below 32, or the record reads back as a short form. The name field is
// zero-filled to its end, so all 776 bytes (8 + 2 * 384) are written.
void WriteLong(uint8_t* at, uint16_t technology, uint16_t slantCode, uint16_t weight,
               std::u16string_view name) {
    PutLE16(at, technology);
    PutLE16(at + 2, slantCode);
    PutLE16(at + 4, weight);
    PutLE16(at + 6, kReserved);
    WriteUnits(at + 8, kLongReferenceNameUnits, name);
}

} // namespace reference

void CharMetrics::Write(uint8_t* out) const {
    const int16_t values[] = {firstRow, lastRow, width, left, advance, reserved};
    for (size_t i = 0; i < 6; ++i) PutLE16(out + 2 * i, static_cast<uint16_t>(values[i]));
}

CharMetrics CharMetrics::Read(const uint8_t* at) {
    auto value = [at](size_t i) { return static_cast<int16_t>(GetLE16(at + 2 * i)); };
    // Same order as in Write and in the member declarations; the signed cast restores negatives,
    // so -3 stored as 0xFFFD comes back as -3.
    return {value(0), value(1), value(2), value(3), value(4), value(5)};
}

void FontLineMetrics::Write(uint8_t* out) const {
    PutLE32(out, static_cast<uint32_t>(ascent));
    PutLE32(out + 4, static_cast<uint32_t>(descent));
    PutLE32(out + 8, static_cast<uint32_t>(height));
    PutLE32(out + 12, static_cast<uint32_t>(emWidth));
    PutLE16(out + 16, firstChar);
    PutLE16(out + 18, lastChar);
}

void GlyphMetrics::Write(uint8_t* out) const {
    PutLE32(out, static_cast<uint32_t>(width));
    PutLE32(out + 4, static_cast<uint32_t>(height));
    PutLE32(out + 8, static_cast<uint32_t>(left));
    PutLE32(out + 12, static_cast<uint32_t>(rise));
    PutLE16(out + 16, static_cast<uint16_t>(advance));
    PutLE16(out + 18, static_cast<uint16_t>(sixth));
}

void GlyphRun::Write(uint8_t* out) const {
    // All 256 slots are written whatever count says. The arrays therefore start at fixed offsets:
    // 512 = 256 * 2, then 1024 bytes for each 32-bit array, which puts count at 3584.
    for (size_t i = 0; i < kCapacity; ++i) {
        PutLE16(out + 2 * i, codes[i]);
        PutLE32(out + 512 + 4 * i, static_cast<uint32_t>(positions[i]));
        PutLE32(out + 1536 + 4 * i, static_cast<uint32_t>(advances[i]));
        PutLE32(out + 2560 + 4 * i, static_cast<uint32_t>(indices[i]));
    }
    PutLE32(out + 3584, static_cast<uint32_t>(count));
    PutLE32(out + 3588, static_cast<uint32_t>(flags));
}

} // namespace tirrel
