// The font technology handler over the font library Ruskade: lists the installed faces, opens them by
// PostScript name, fills their metric blocks and measures, kerns and outlines their glyphs. Every call
// into Ruskade is made inside Belvin's critical section, one call per entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "title/fonts/tirrel/FontTypeInterface.h"
#include "title/fonts/tirrel/GlyphOutlines.h"
#include "title/fonts/tirrel/OpenFonts.h"

namespace ruskade {
struct Font;
struct Encoding;
} // namespace ruskade

namespace tirrel {

// What the enumeration hands to the catalog's insertion step for one face.
struct EnumeratedFace {
    const char16_t* nativeFullName = nullptr; // UTF-16 native names: Japanese faces only
    const char16_t* nativeStyleName = nullptr;
    const char16_t* nativeFamilyName = nullptr;
    const char* fullName8 = nullptr; // 8-bit names (Latin-1), null when absent
    const char* styleName8 = nullptr;
    const char* familyName8 = nullptr;
    const char* fontName8 = nullptr; // the PostScript name
    int32_t index = 0;               // running position in this enumeration
    int32_t weight = 400;
    FontCatalog* catalog = nullptr;
    uint8_t bold = 0, italic = 0, namesWide = 0;
    int32_t technology = 6;
    uint32_t flags = 0; // the writing script; bit 31: the system default font
};

// The catalog's insertion step for one enumerated face: the description goes into its family.
void AddEnumeratedFace(EnumeratedFace& face);

// The font-library link of an open font: its Ruskade font, null while unbound, and what the font
// library reports of that font that cannot change, asked once at the first glyph: units per em, the
// writing script (0 when it cannot be read), the technology (-1) and the encoding the symbol rule
// chooses (null until chosen).
class ctT1FontPointer final : public FontPointer {
public:
    ruskade::Font* font = nullptr;
    bool factsRead = false;
    int32_t unitsPerEm = 0;
    int32_t writingScript = 0;
    int32_t technology = -1;
    ruskade::Encoding* encoding = nullptr;
};

// One element of an outline path as Ruskade reports it (16.16 em, y up).
struct PathStep {
    int32_t kind = 0;
    int32_t values[6] = {};
    int32_t unused = 0; // makes a step 32 bytes: walking the steps of a path takes no division
};
// Builds the contours of a path: a restart drops every contour and pending segment before it; a close
// ends a contour; segments without a close are dropped. point maps a path point to an outline point.
Outline BuildOutline(const std::vector<PathStep>& steps,
                     const std::function<OutlinePoint(int32_t x, int32_t y)>& point);

class FontTypeT1 : public FontTypeInterface {
public:
    int32_t EnumerateFonts(FontCatalog& catalog, int32_t option) override;
    void Attach(FontCatalog& catalog, int32_t option, int32_t reserved) override;
    bool GetCharMetrics(FontHandle& font, uint32_t code, CharMetrics& out) override;
    void GetFontMetrics(FontHandle& font, FontLineMetrics& out) override;
    FontHandle* OpenFont(FontCatalog& catalog, const uint8_t* reference, int32_t size,
                         uint32_t style) override;
    void ReleaseFont(FontCatalog* catalog, FontHandle& font) override;
    int32_t GetStringGlyphs(FontHandle& font, const char16_t* text, int32_t count, GlyphRun& run) override;
    int32_t GetGlyphOutline(FontCatalog* catalog, FontHandle& font, uint32_t code, int32_t unused,
                            GlyphMetrics* metrics, int32_t size, uint8_t* buffer, int32_t unused2) override;
    int32_t GetKerning(FontHandle& font, uint32_t left, uint32_t right) override;
};

// Makes the handler (the deliverable's handler factory).
std::unique_ptr<FontTypeInterface> MakeFontTypeT1();

} // namespace tirrel
