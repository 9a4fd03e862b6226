// Open fonts: the font handle a technology handler opens, its identity key, the process-wide cache of
// the ten most recently opened fonts, and the steps a handler's open and release are made of. Not
// locked: one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "title/fonts/tirrel/FontRecords.h"

namespace tirrel {

class FontCatalog;
class FontTypeInterface;

// Style flags of an open font.
inline constexpr uint32_t kStyleItalic = 1, kStyleBold = 2, kStyleVertical = 8, kStyleGlyphCodes = 16;

// The font's line metrics in font units, filled by the handler when the font is opened.
struct FontMetricBlock {
    int32_t height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0, averageWidth = 0,
            maximumWidth = 0, weight = 0, overhang = 0, aspectX = 0, aspectY = 0;
    uint16_t firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0;
    uint8_t italic = 0, underlined = 0, struckOut = 0, pitchAndFamily = 0, charSet = 0;
};

// The handler's per-font link to its font library; destroyed with the font.
class FontPointer {
public:
    FontPointer() = default;
    FontPointer(const FontPointer&) = delete;
    FontPointer& operator=(const FontPointer&) = delete;
    virtual ~FontPointer();
    // Called before the link is destroyed; true when detached.
    virtual bool Detach() { return true; }
};

struct CharMetricsEntry {
    uint16_t code = 0;
    CharMetrics metrics;
};

// An open font. Lives while its reference count is above 0; the cache holds one reference of its own.
struct FontHandle {
    uint32_t technology = 0;        // the reference's first 16-bit word
    FontCatalog* catalog = nullptr; // the catalog it was opened through
    uint32_t key = 0;               // see FontHandleKey
    FontMetricBlock metrics;
    std::unique_ptr<FontPointer> link;
    FontTypeInterface* handler = nullptr; // the handler that opened it
    uint32_t style = 0;
    int32_t references = 0;
    std::array<uint16_t, 2> lowercase{}; // glyph codes of "a" and "z"; 0 until first needed
    std::array<CharMetricsEntry, 256> charMetrics{};
    std::map<std::pair<uint32_t, uint32_t>, int32_t> kerning; // (left, right) -> kerning
};

// (name number of the reference's name) x 8 + 4 x italic + 2 x vertical + bold, where italic is slant
// code 6 or 22 or style bit 0, bold weight 700 or style bit 1. Registers the name when it is new.
uint32_t FontHandleKey(const uint8_t* reference, uint32_t style);

// The steps of a handler's OpenFont. First a new handle (technology, catalog, style, link and key set;
// count 0). Then, when the cache holds a font of the same key, that font (moved to the front, one
// reference more) and the new handle is freed; else null, and the handler binds its link and fills the
// metric block and hands the handle to AdoptOpenFont, which gives it one reference for the caller and
// caches it when there is room or a font held only by the cache to drop.
std::unique_ptr<FontHandle> NewFontHandle(FontCatalog* catalog, const uint8_t* reference, uint32_t style,
                                          std::unique_ptr<FontPointer> link);
FontHandle* TakeCachedFont(std::unique_ptr<FontHandle>& fresh);
FontHandle* AdoptOpenFont(std::unique_ptr<FontHandle> handle, FontTypeInterface* handler);
// A handler's ReleaseFont: one reference less; at 0 the link is detached and destroyed with the handle.
void ReleaseFontReference(FontHandle& font);
// Line metrics from the metric block: ascent and descent sign-extended from their low 16 bits.
FontLineMetrics LineMetricsFromBlock(const FontMetricBlock& block);

// Drops the cache's reference to every font opened through the catalog (which is being destroyed,
// its handler still alive), so that no later open is handed a font of a destroyed catalog.
void DropCachedFontsOf(FontCatalog* catalog);
// The cached fonts, most recent first (tests and benchmarks).
size_t CachedFontCount();
FontHandle* CachedFont(size_t slot);

} // namespace tirrel
