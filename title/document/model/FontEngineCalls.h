// The font engine Tirrel's exports that the document library calls, gathered in one table so that a
// test can wrap them (to count the opens, say) and hand them on. Records are Tirrel's byte layouts: the
// 1064-byte font description with its 776-byte font reference at offset 288.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tirrel {
class FontCatalog;
struct FontHandle;
} // namespace tirrel

namespace restrel {

inline constexpr size_t kEngineDescriptionSize = 1064;
inline constexpr size_t kFontReferenceOffset = 288;
inline constexpr size_t kFontReferenceSize = 776;

struct FontEngineCalls {
    tirrel::FontCatalog* (*createEngine)(int32_t, int32_t);
    void (*destroyEngine)(tirrel::FontCatalog*);
    int32_t (*rebuildFontList)(tirrel::FontCatalog*, int32_t);
    int32_t (*getFontCount)(tirrel::FontCatalog*, uint32_t);
    int32_t (*getFontInfo)(tirrel::FontCatalog*, int32_t, uint8_t*, uint32_t);
    uint8_t (*getFontInfoByKey)(tirrel::FontCatalog*, uint32_t, uint8_t*);
    // The style variants of the family of the font at a one-based position of the engine's list.
    int32_t (*getFamilyStyles)(tirrel::FontCatalog*, int32_t);
    uint8_t (*findSubstituteName)(tirrel::FontCatalog*, const char16_t*, char16_t*);
    // (catalog, 1064-byte description in and out, previous 288-byte description or null).
    int32_t (*mapFont)(tirrel::FontCatalog*, uint8_t*, const uint8_t*);
    // (catalog, 776-byte font reference, size in font units, style flags).
    tirrel::FontHandle* (*openFont)(tirrel::FontCatalog*, const uint8_t*, int32_t, uint32_t);
    void (*releaseFont)(tirrel::FontCatalog*, tirrel::FontHandle*);
    // Writes 20 bytes: ascent, descent, height, em width, first and last character.
    void (*getFontMetrics)(tirrel::FontHandle*, uint8_t*);
    // Writes the 12-byte metrics of one character: top and bottom row, ink width, left bearing, advance.
    uint8_t (*getCharMetrics)(tirrel::FontHandle*, uint32_t, uint8_t*);
    // The pair kerning of two codes in font units.
    int32_t (*getKerning)(tirrel::FontHandle*, uint32_t, uint32_t);
    // The font's 16-bit key as Valdric's character caches know it.
    uint32_t (*getFontKey)(tirrel::FontCatalog*, tirrel::FontHandle*);
    // Whether the font calls the code lower case (non-zero).
    int32_t (*isLowercase)(tirrel::FontHandle*, uint32_t);
    // (catalog, font, code, unused, 20-byte glyph box, buffer size, buffer or null, unused): the outline
    // stream's length in bytes.
    int32_t (*getGlyphOutline)(tirrel::FontCatalog*, tirrel::FontHandle*, uint32_t, int32_t, uint8_t*,
                               int32_t, uint8_t*, int32_t);
};

// The table in use: Tirrel's exports unless a test installed another. Answers the table it replaces.
const FontEngineCalls& EngineCalls();
FontEngineCalls SetEngineCalls(const FontEngineCalls& calls);
// Tirrel's own exports.
FontEngineCalls TirrelEngineCalls();

} // namespace restrel
