// The interface of a font technology handler: the catalog asks it to list its faces, and open fonts ask
// it to open, measure, outline and release. Slot order is the handler's contract; slot 9 is the
// destructor.
#pragma once

#include <cstdint>

namespace tirrel {

// The identifiers the handler over the font library stands under: technology-1 (TrueType) faces are
// described as 5, every other face as 6.
inline constexpr int32_t kMainTechnology = 6, kSecondTechnology = 5;

class FontCatalog;
struct FontHandle;
struct CharMetrics;
struct FontLineMetrics;
struct GlyphMetrics;
struct GlyphRun;

class FontTypeInterface {
public:
    FontTypeInterface() = default;
    FontTypeInterface(const FontTypeInterface&) = delete;
    FontTypeInterface& operator=(const FontTypeInterface&) = delete;

    // 0: reports every face through catalog.AddFace; answers how many it reported.
    virtual int32_t EnumerateFonts(FontCatalog& catalog, int32_t option) = 0;
    // 1: called once when the catalog is made, with reserved 0.
    virtual void Attach(FontCatalog& catalog, int32_t option, int32_t reserved) = 0;
    // 2: metrics of one character; false when the character cannot be measured (out then undefined).
    virtual bool GetCharMetrics(FontHandle& font, uint32_t code, CharMetrics& out) = 0;
    // 3: the font's line metrics.
    virtual void GetFontMetrics(FontHandle& font, FontLineMetrics& out) = 0;
    // 4: opens the font the reference names (one reference for the caller), or null.
    virtual FontHandle* OpenFont(FontCatalog& catalog, const uint8_t* reference, int32_t size,
                                 uint32_t style) = 0;
    // 5: drops one reference of the font.
    virtual void ReleaseFont(FontCatalog* catalog, FontHandle& font) = 0;
    // 6: the glyphs of count characters (count at most GlyphRun::kCapacity) and their total advance.
    virtual int32_t GetStringGlyphs(FontHandle& font, const char16_t* text, int32_t count, GlyphRun& run);
    // 7: the outline of one character into buffer (size bytes); its length, 0 when it fails or does not
    // fit; with a null buffer or size 0 only the length and the metrics.
    virtual int32_t GetGlyphOutline(FontCatalog* catalog, FontHandle& font, uint32_t code, int32_t unused,
                                    GlyphMetrics* metrics, int32_t size, uint8_t* buffer,
                                    int32_t unused2) = 0;
    // 8: kerning of the pair in font units, from the font's kerning-pair map; 0 when absent.
    virtual int32_t GetKerning(FontHandle& font, uint32_t left, uint32_t right);
    // 9.
    virtual ~FontTypeInterface();
    // 10: called before the catalog destroys the handler.
    virtual void Shutdown(FontCatalog& catalog);
    // 11: a name to use for a family that matched nothing, into out (at least 70 units); false when none.
    virtual bool FindSubstitute(FontCatalog& catalog, const char16_t* family, char16_t* out);
};

} // namespace tirrel
