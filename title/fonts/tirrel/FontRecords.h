// The font engine's byte records: the 1064-byte font description with its public part and stored font
// reference, read and written field by field little-endian, and the metric records its exports fill.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tirrel {

inline constexpr size_t kFontDescriptionSize = 1064;
inline constexpr size_t kPublicDescriptionSize = 288; // what the document library hands on
inline constexpr size_t kFontReferenceSize = 776;     // the long form, at kPublicDescriptionSize
inline constexpr size_t kFullNameUnits = 64;
inline constexpr size_t kFamilyNameUnits = 32;
inline constexpr size_t kStyleNameUnits = 32;
inline constexpr size_t kLongReferenceNameUnits = 384;
// A short reference's name runs from offset 2 to the end of the long form's room.
inline constexpr size_t kShortReferenceNameUnits = (kFontReferenceSize - 2) / 2;

// Reads UTF-16 units stored little-endian up to a zero unit or maxUnits, whichever comes first: a name
// without a terminator is cut at its field's end, never read beyond it.
std::u16string ReadUnits(const uint8_t* at, size_t maxUnits);
// Writes at most fieldUnits - 1 units of text and zero-fills the rest of the field.
void WriteUnits(uint8_t* at, size_t fieldUnits, std::u16string_view text);

// The public fields of a description at `at` (288 readable bytes suffice), by offset.
namespace description {
inline constexpr size_t kSize = 0, kVersion = 4, kFullName = 8, kFamilyName = 136, kStyleName = 200,
                        kBold = 264, kItalic = 268, kVerticalCompanion = 272, kTechnology = 276,
                        kWritingScript = 280, kKey = 284, kReference = 288;
std::u16string FullName(const uint8_t* at);
std::u16string FamilyName(const uint8_t* at);
std::u16string StyleName(const uint8_t* at);
uint32_t Field(const uint8_t* at, size_t offset);
void SetField(uint8_t* at, size_t offset, uint32_t value);
// 0 regular, 1 italic, 2 bold, 3 bold italic, from bit 0 of bold and of italic.
uint8_t StyleIndex(const uint8_t* at);
// Writes the public part of a fresh record: size 288, version 1, empty names, verticalCompanion 2,
// everything else 0. The reference after it is left as it is.
void Initialise(uint8_t* at);
} // namespace description

// A whole description, as the catalog keeps it.
class FontDescription {
public:
    FontDescription() = default;
    explicit FontDescription(const uint8_t* bytes); // copies kFontDescriptionSize bytes

    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* reference() { return bytes_.data() + description::kReference; }
    const uint8_t* reference() const { return bytes_.data() + description::kReference; }

    void Initialise() { description::Initialise(data()); }
    std::u16string FullName() const { return description::FullName(data()); }
    std::u16string FamilyName() const { return description::FamilyName(data()); }
    std::u16string StyleName() const { return description::StyleName(data()); }
    void SetFullName(std::u16string_view name);
    void SetFamilyName(std::u16string_view name);
    void SetStyleName(std::u16string_view name);
    uint32_t bold() const { return description::Field(data(), description::kBold); }
    uint32_t italic() const { return description::Field(data(), description::kItalic); }
    uint32_t verticalCompanion() const { return description::Field(data(), description::kVerticalCompanion); }
    uint32_t technology() const { return description::Field(data(), description::kTechnology); }
    uint32_t writingScript() const { return description::Field(data(), description::kWritingScript); }
    uint32_t key() const { return description::Field(data(), description::kKey); }
    void set(size_t offset, uint32_t value) { description::SetField(data(), offset, value); }
    uint8_t StyleIndex() const { return description::StyleIndex(data()); }

private:
    std::array<uint8_t, kFontDescriptionSize> bytes_{};
};

// A stored font reference. Long form: technology, slant code (6 italic, 7 upright; 22 also reads as
// italic), weight (700 reads as bold), the reserved word 200, then the name at offset 8. Short form: the
// technology, then the name at offset 2. A second 16-bit word below 32 marks the long form.
namespace reference {
inline constexpr uint16_t kItalicSlant = 6, kUprightSlant = 7, kOtherItalicSlant = 22;
inline constexpr uint16_t kReserved = 200, kBoldWeight = 700;
bool IsLong(const uint8_t* at);
uint16_t Technology(const uint8_t* at);
// The slant code and weight of a long form; 0 for a short one.
uint16_t SlantCode(const uint8_t* at);
uint16_t Weight(const uint8_t* at);
// The name by the form rule, cut at 384 (long) or 387 (short) units.
std::u16string Name(const uint8_t* at);
// Where the name's units start.
const uint8_t* NameAt(const uint8_t* at);
void WriteLong(uint8_t* at, uint16_t technology, uint16_t slantCode, uint16_t weight,
               std::u16string_view name);
} // namespace reference

// Character metrics (12 bytes: six signed 16-bit values; rows count down from the ascent line).
struct CharMetrics {
    int16_t firstRow = 0, lastRow = 0, width = 0, left = 0, advance = 0, reserved = 0;
    void Write(uint8_t* out) const;
    static CharMetrics Read(const uint8_t* at);
    bool operator==(const CharMetrics&) const = default;
};
inline constexpr size_t kCharMetricsSize = 12;

// Line metrics of an open font (20 bytes).
struct FontLineMetrics {
    int32_t ascent = 0, descent = 0, height = 0, emWidth = 0;
    uint16_t firstChar = 0, lastChar = 0;
    void Write(uint8_t* out) const;
};
inline constexpr size_t kFontLineMetricsSize = 20;

// Metrics of one glyph (20 bytes: four signed 32-bit, two signed 16-bit values).
struct GlyphMetrics {
    int32_t width = 0, height = 0, left = 0, rise = 0;
    int16_t advance = 0, sixth = 0;
    void Write(uint8_t* out) const;
};
inline constexpr size_t kGlyphMetricsSize = 20;

// The glyphs of a string of at most 256 characters (3592 bytes).
struct GlyphRun {
    static constexpr size_t kCapacity = 256;
    std::array<uint16_t, kCapacity> codes{};
    std::array<int32_t, kCapacity> positions{}; // sum of the advances up to and including glyph i
    std::array<int32_t, kCapacity> advances{};
    std::array<int32_t, kCapacity> indices{};
    int32_t count = 0;
    int32_t flags = 0;
    void Write(uint8_t* out) const;
};
inline constexpr size_t kGlyphRunSize = 3592;

} // namespace tirrel
