// Fonts of the 2-D graphics stand-in: font families and fonts found through the system's font
// configuration and measured with the font files' own metrics, and string formats.
#pragma once

#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdiplus {

// Private font collections do not exist here: every family comes from the current font
// configuration (which tests may replace). Calls that take a collection accept only null.
class FontCollection;

namespace detail {
struct FamilyRecord;
struct FaceRecord;
} // namespace detail

// The faces of one installed family. Bold means a weight of demibold or more; italic covers
// oblique faces. A style is available when a face has its bold and italic bits; underline and
// strikeout are drawn over any face and do not count. Safe to use from several threads.
class FontFamily {
public:
    // The installed family of that name (compared without regard to case), or else the first
    // installed family the font configuration names as its metric-compatible stand-in (as
    // "Liberation Sans" stands in for "Arial"). Null with
    // FontFamilyNotFound when there is none, InvalidParameter for a null or empty name or a
    // collection.
    static std::unique_ptr<FontFamily>
    Create(const char16_t* name, const FontCollection* collection = nullptr, Status* status = nullptr);
    // "DejaVu Sans"; null with FontFamilyNotFound when it is not installed.
    static std::unique_ptr<FontFamily> GenericSansSerif(Status* status = nullptr);

    FontFamily(const FontFamily&) = delete;
    FontFamily& operator=(const FontFamily&) = delete;
    ~FontFamily();

    std::unique_ptr<FontFamily> Clone() const;
    bool IsStyleAvailable(int32_t style) const;
    std::u16string GetFamilyName() const;
    // Metrics of the face used for the style, in font design units: the em square, the ascent
    // and descent of the line, and the distance between lines. 0 when the style is missing.
    uint16_t GetEmHeight(int32_t style) const;
    uint16_t GetCellAscent(int32_t style) const;
    uint16_t GetCellDescent(int32_t style) const;
    uint16_t GetLineSpacing(int32_t style) const;
    Status GetLastStatus() const { return lastStatus_; }

    const detail::FamilyRecord& Record() const { return *family_; }

private:
    explicit FontFamily(std::shared_ptr<const detail::FamilyRecord> family);
    friend class Font;

    std::shared_ptr<const detail::FamilyRecord> family_;
    mutable Status lastStatus_ = Ok;
};

// A face of a family at an em size. Sizes in points and the other physical units are taken at
// 96 pixels per inch. Safe to use from several threads.
class Font {
public:
    // The named family, or the generic sans-serif family when no family of that name is
    // installed. Null with FontStyleNotFound when the family lacks the style, InvalidParameter
    // for an em size that is not above 0 or a collection, FontFamilyNotFound when not even the
    // generic family exists.
    static std::unique_ptr<Font> Create(const char16_t* familyName, float emSize,
                                        int32_t style = FontStyleRegular, Unit unit = UnitPoint,
                                        const FontCollection* collection = nullptr, Status* status = nullptr);
    static std::unique_ptr<Font> Create(const FontFamily& family, float emSize,
                                        int32_t style = FontStyleRegular, Unit unit = UnitPoint,
                                        Status* status = nullptr);

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    std::unique_ptr<Font> Clone() const;
    float GetSize() const { return emSize_; }
    int32_t GetStyle() const { return style_; }
    Unit GetUnit() const { return unit_; }
    std::unique_ptr<FontFamily> GetFamily() const;
    // The em size in pixels.
    float GetEmPixels() const;
    // The distance between lines in pixels.
    float GetHeight() const;
    Status GetLastStatus() const { return lastStatus_; }

    const detail::FaceRecord& Face() const { return *face_; }

private:
    Font() = default;

    std::shared_ptr<const detail::FamilyRecord> family_;
    std::shared_ptr<const detail::FaceRecord> face_;
    float emSize_ = 0.0f;
    int32_t style_ = FontStyleRegular;
    Unit unit_ = UnitPoint;
    mutable Status lastStatus_ = Ok;
};

// How text is laid out. Measuring (Graphics::MeasureString) follows these rules:
// - advances come from the face's horizontal metrics scaled to the em size; no kerning;
// - each line carries a margin of one sixth of the em size at either end;
// - "\n" ends a line ("\r" before it is ignored);
// - without StringFormatFlagsNoWrap and with a layout width above 0, lines break after the
//   last space that lets the line fit, and a word longer than a line breaks between letters;
// - trailing spaces of a line count only with StringFormatFlagsMeasureTrailingSpaces;
// - lines are the family's line spacing apart; with a layout height above 0, lines that start
//   below it are left out (with StringFormatFlagsLineLimit also a line cut by it), and the box
//   is no higher than the layout nor wider than a layout width above 0;
// - the box is placed in the layout rectangle by the alignment and the line alignment.
// Drawing (Graphics::DrawString, GraphicsPath::AddString) places each line in a layout width above
// 0 by the alignment (the line with its margins), below the previous one, its baseline the face's
// ascent below the line's top.
class StringFormat {
public:
    explicit StringFormat(int32_t flags = 0, uint16_t language = 0) : flags_(flags), language_(language) {}

    Status SetFormatFlags(int32_t flags) {
        flags_ = flags;
        return Ok;
    }
    int32_t GetFormatFlags() const { return flags_; }
    Status SetAlignment(StringAlignment alignment);
    StringAlignment GetAlignment() const { return alignment_; }
    Status SetLineAlignment(StringAlignment alignment);
    StringAlignment GetLineAlignment() const { return lineAlignment_; }
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const { return trimming_; }
    uint16_t GetLanguage() const { return language_; }
    Status GetLastStatus() const { return lastStatus_; }
    // The ranges Graphics::MeasureCharacterRanges measures (InvalidParameter for a negative count
    // or null ranges with a count, or a range of negative first unit or length).
    Status SetMeasurableCharacterRanges(int32_t count, const CharacterRange* ranges);
    int32_t GetMeasurableCharacterRangeCount() const { return int32_t(ranges_.size()); }
    const std::vector<CharacterRange>& MeasurableRanges() const { return ranges_; }

private:
    std::vector<CharacterRange> ranges_;
    int32_t flags_;
    uint16_t language_;
    StringAlignment alignment_ = StringAlignmentNear;
    StringAlignment lineAlignment_ = StringAlignmentNear;
    StringTrimming trimming_ = StringTrimmingCharacter;
    mutable Status lastStatus_ = Ok;
};

namespace detail {

struct PathOutline;

// A glyph as drawing places it, in device pixels under a world scale: its code point and text
// units, its origin on the baseline, its advance, and the top and height of its line.
struct PlacedGlyph {
    char32_t codePoint = 0;
    int32_t firstUnit = 0;
    int32_t units = 1;
    double x = 0.0;
    double baseline = 0.0;
    double advance = 0.0;
    double lineTop = 0.0;
    double lineHeight = 0.0;
};

// The glyphs of the lines the layout keeps (line breaks left out), placed as drawing places them
// under the world scale (sx, sy): each line's start and baseline rounded to whole device pixels.
Status PlaceText(const char16_t* text, int32_t length, const Font& font, const RectF& layout,
                 const StringFormat* format, double scaleX, double scaleY, std::vector<PlacedGlyph>* glyphs);

// Appends the outline of every placed glyph (one piece per glyph) in device pixels.
Status AppendTextOutlines(const char16_t* text, int32_t length, const Font& font, const RectF& layout,
                          const StringFormat* format, double scaleX, double scaleY, PathOutline& outline);

// The layout rules above applied to the text; the box is written on success.
Status MeasureText(const char16_t* text, int32_t length, const Font& font, const RectF& layout,
                   const StringFormat* format, RectF* box, int32_t* codepointsFitted, int32_t* linesFilled);

} // namespace detail
} // namespace gdiplus
