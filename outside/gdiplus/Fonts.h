// Fonts of the 2-D graphics stand-in: font families and fonts found through the system's font
// configuration and measured with the font files' own metrics, and string formats.
#pragma once

#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstdint>
#include <memory>
#include <string>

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
    // The installed family of that name (compared without regard to case). Null with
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

private:
    int32_t flags_;
    uint16_t language_;
    StringAlignment alignment_ = StringAlignmentNear;
    StringAlignment lineAlignment_ = StringAlignmentNear;
    StringTrimming trimming_ = StringTrimmingCharacter;
    mutable Status lastStatus_ = Ok;
};

namespace detail {

// The layout rules above applied to the text; the box is written on success.
Status MeasureText(const char16_t* text, int32_t length, const Font& font, const RectF& layout,
                   const StringFormat* format, RectF* box, int32_t* codepointsFitted, int32_t* linesFilled);

} // namespace detail
} // namespace gdiplus
