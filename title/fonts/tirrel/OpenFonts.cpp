// Open fonts: the handle key, the ten-slot cache of open fonts and the exports that open, release,
// measure, kern and outline them through their handler.
#include "title/fonts/tirrel/OpenFonts.h"

#include <cstring>

#include "title/fonts/tirrel/FontCatalog.h"
#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/FontTypeInterface.h"
#include "title/fonts/tirrel/NameNumbers.h"

namespace tirrel {
namespace {

// An open goes to the handler registered for the reference's technology, which builds a handle,
// takes a cached font of the same key if there is one, and otherwise has its own handle adopted.
// Metrics, kerning, glyph and outline calls then go through the handler stored in that handle,
// while character metrics and the glyph codes of a and z are remembered in the handle itself. One
// process-wide cache, ordered by last opening, holds a reference of its own, so a font can outlive
// its caller's release. The reference count decides both when a handle is deleted and which cached
// font may lose its slot.
constexpr size_t kCacheSlots = 10;

// Most recently used first; each cached font holds one reference of the cache's.
struct OpenFontCache {
    // Slots 0 to count - 1 are filled without gaps; those from count on are null.
    std::array<FontHandle*, kCacheSlots> slots{};
    size_t count = 0;
};

OpenFontCache& FontCache() {
    static OpenFontCache cache; // fonts left in it when the library ends are not released
    return cache;
}

// Gives up the slot but not the cache's reference, which the caller must release afterwards. The
// slot must be below count: on an empty cache the decrement would wrap.
void RemoveSlot(OpenFontCache& cache, size_t slot) {
    for (size_t i = slot; i + 1 < cache.count; ++i) cache.slots[i] = cache.slots[i + 1];
    cache.slots[--cache.count] = nullptr;
}

// Character metrics cache index: the code's two low bytes folded together.
size_t CharMetricsSlot(uint32_t code) {
    // U+3042 gives 0x30 ^ 0x42 = 0x72, slot 114. U+4230 lands there too, so the entry also stores
    // its code and a lookup compares it.
    return ((code >> 8) ^ code) & 255;
}

} // namespace

FontPointer::~FontPointer() = default;

uint32_t FontHandleKey(const uint8_t* reference, uint32_t style) {
    const uint16_t slant = reference::SlantCode(reference);
    const bool italic = slant == reference::kItalicSlant || slant == reference::kOtherItalicSlant ||
                        (style & kStyleItalic) != 0;
    const bool bold = reference::Weight(reference) == reference::kBoldWeight || (style & kStyleBold) != 0;
    const uint32_t vertical = (style & kStyleVertical) != 0 ? 1 : 0;
    // The low three bits hold the style, so two names can't share a key: name number 3 in bold
    // italic gives 3 * 8 + 4 + 1 = 29.
    return NameNumber(reference::Name(reference)) * 8 + 4 * (italic ? 1 : 0) + 2 * vertical + (bold ? 1 : 0);
}

std::unique_ptr<FontHandle> NewFontHandle(FontCatalog* catalog, const uint8_t* reference, uint32_t style,
                                          std::unique_ptr<FontPointer> link) {
    auto handle = std::make_unique<FontHandle>();
    handle->technology = reference::Technology(reference);
    handle->catalog = catalog;
    handle->style = style;
    handle->link = std::move(link);
    handle->key = FontHandleKey(reference, style);
    return handle;
}

// A miss leaves fresh with the caller. A hit destroys it without calling Detach on its link, so
// the link is to be bound only after a miss.
FontHandle* TakeCachedFont(std::unique_ptr<FontHandle>& fresh) {
    OpenFontCache& cache = FontCache();
    for (size_t slot = 0; slot < cache.count; ++slot) {
        FontHandle* cached = cache.slots[slot];
        if (cached->key != fresh->key) continue;
        // The fonts ahead of the hit move back one slot each, which keeps their order and
        // overwrites the hit's old slot.
        for (size_t i = slot; i > 0; --i) cache.slots[i] = cache.slots[i - 1];
        cache.slots[0] = cached;
        ++cached->references;
        fresh.reset();
        return cached;
    }
    return nullptr;
}

FontHandle* AdoptOpenFont(std::unique_ptr<FontHandle> owned, FontTypeInterface* handler) {
    FontHandle* handle = owned.release();
    handle->references = 1;
    handle->handler = handler;
    OpenFontCache& cache = FontCache();
    if (cache.count == kCacheSlots) {
        size_t victim = kCacheSlots;
        // The search runs from the least recently opened end. A count of 1 means that only the
        // cache still holds the font, so dropping it takes nothing from a caller.
        for (size_t slot = kCacheSlots; slot-- > 0;) {
            if (cache.slots[slot]->references == 1) {
                victim = slot;
                break;
            }
        }
        if (victim == kCacheSlots) return handle; // every cached font is held: not cached
        FontHandle* dropped = cache.slots[victim];
        RemoveSlot(cache, victim);
        // The release comes after the slot is gone, since it may delete the font, and it goes
        // through the handler that opened the font.
        FEReleaseFont(dropped->catalog, dropped);
    }
    for (size_t i = cache.count; i > 0; --i) cache.slots[i] = cache.slots[i - 1];
    cache.slots[0] = handle;
    // A newly cached font stands at 2 references, one for the caller and one for the cache. An
    // uncached one stays at 1 and goes with the caller's release.
    ++handle->references;
    ++cache.count;
    return handle;
}

void ReleaseFontReference(FontHandle& font) {
    if (--font.references > 0) return;
    // Detach must run while the handle and its link are still whole; the delete then destroys
    // both. The handle has to come from the heap, as AdoptOpenFont's does.
    if (font.link) font.link->Detach();
    delete &font; // the link and the kerning-pair map go with it
}

FontLineMetrics LineMetricsFromBlock(const FontMetricBlock& block) {
    FontLineMetrics line;
    // Only the low 16 bits count, read as signed: 0xFF38 becomes -200.
    line.ascent = static_cast<int16_t>(block.ascent & 0xFFFF);
    line.descent = static_cast<int16_t>(block.descent & 0xFFFF);
    line.height = block.height;
    line.emWidth = block.averageWidth;
    line.firstChar = block.firstChar;
    line.lastChar = block.lastChar;
    return line;
}

void DropCachedFontsOf(FontCatalog* catalog) {
    OpenFontCache& cache = FontCache();
    // Walking backwards lets RemoveSlot shift only slots that were already looked at, so no font
    // is skipped.
    for (size_t slot = cache.count; slot-- > 0;) {
        FontHandle* font = cache.slots[slot];
        if (font->catalog != catalog) continue;
        RemoveSlot(cache, slot);
        FEReleaseFont(catalog, font);
    }
}

size_t CachedFontCount() {
    return FontCache().count;
}
FontHandle* CachedFont(size_t slot) {
    return slot < FontCache().count ? FontCache().slots[slot] : nullptr;
}

FontHandle* FEOpenFont(FontCatalog* catalog, const uint8_t* reference, int32_t size, uint32_t style) {
    if (catalog == nullptr || reference == nullptr) return nullptr;
    auto found = catalog->handlers.find(int32_t{reference::Technology(reference)});
    if (found == catalog->handlers.end() || found->second == nullptr) return nullptr;
    return found->second->OpenFont(*catalog, reference, size, style);
}

void FEReleaseFont(FontCatalog* catalog, FontHandle* font) {
    if (font == nullptr || font->handler == nullptr) return;
    font->handler->ReleaseFont(catalog, *font);
}

uint32_t FEGetFontKey(FontCatalog* /*catalog*/, FontHandle* font) {
    return font == nullptr ? 0 : font->key;
}

void FEGetFontMetrics(FontHandle* font, uint8_t* out) {
    if (font == nullptr || font->handler == nullptr || out == nullptr) return;
    FontLineMetrics metrics;
    font->handler->GetFontMetrics(*font, metrics);
    metrics.Write(out);
}

uint8_t FEGetCharMetrics(FontHandle* font, uint32_t code, uint8_t* out) {
    if (font == nullptr || font->handler == nullptr || out == nullptr) return 0;
    CharMetricsEntry& entry = font->charMetrics[CharMetricsSlot(code)];
    // This test must precede the comparison with the entry, whose code has only 16 bits.
    if (code > 0xFFFF) {
        // Never a hit, and not stored: its low 16 bits would answer for another character later.
        CharMetrics measured;
        if (!font->handler->GetCharMetrics(*font, code, measured)) return 0;
        measured.Write(out);
        return 1;
    }
    if (uint32_t{entry.code} != code) {
        // The measuring works on a copy, so a failed call leaves the slot still answering for its
        // earlier character.
        CharMetrics measured = entry.metrics;
        if (!font->handler->GetCharMetrics(*font, code, measured)) return 0;
        entry.metrics = measured;
        entry.code = static_cast<uint16_t>(code);
    }
    entry.metrics.Write(out);
    return 1;
}

int32_t FEGetKerning(FontHandle* font, uint32_t left, uint32_t right) {
    if (font == nullptr || font->handler == nullptr) return 0;
    return font->handler->GetKerning(*font, left, right);
}

int32_t FEIsLowercase(FontHandle* font, uint32_t code) {
    if (font == nullptr) return 0;
    uint32_t lower = u'a', upper = u'z';
    if ((font->style & kStyleGlyphCodes) != 0) {
        // The two glyph codes are asked for once per font and kept; a stored 0 for the letter a
        // means not asked yet.
        if (font->lowercase[0] == 0 && font->handler != nullptr) {
            GlyphRun run;
            font->handler->GetStringGlyphs(*font, u"az", 2, run);
            font->lowercase = {run.codes[0], run.codes[1]};
        }
        lower = font->lowercase[0];
        upper = font->lowercase[1];
    }
    return lower <= code && code <= upper ? 1 : 0;
}

int32_t FEGetStringGlyphs(FontHandle* font, const char16_t* text, int32_t count, uint8_t* run) {
    // A run holds at most 256 glyphs: a longer string is refused rather than written past the record.
    if (font == nullptr || font->handler == nullptr || text == nullptr || run == nullptr || count <= 0 ||
        count > int32_t{GlyphRun::kCapacity})
        return 0;
    // The handler fills a local run, so the caller's record is written only once the handler has
    // returned.
    GlyphRun glyphs;
    const int32_t total = font->handler->GetStringGlyphs(*font, text, count, glyphs);
    glyphs.Write(run);
    return total;
}

int32_t FEGetGlyphOutline(FontCatalog* catalog, FontHandle* font, uint32_t code, int32_t unused,
                          uint8_t* metrics, int32_t size, uint8_t* buffer, int32_t unused2) {
    if (font == nullptr || font->handler == nullptr) return 0;
    GlyphMetrics measured;
    // A caller that passes no metrics record has the handler told so by a null pointer; otherwise
    // the record is written whatever length comes back.
    const int32_t length = font->handler->GetGlyphOutline(
        catalog, *font, code, unused, metrics == nullptr ? nullptr : &measured, size, buffer, unused2);
    if (metrics != nullptr) measured.Write(metrics);
    return length;
}

uint16_t FEGetCharCode(int32_t /*unused*/, uint32_t code) {
    // Keeps the low 16 bits: 0x1F600 becomes 0xF600.
    return static_cast<uint16_t>(code);
}

int32_t FEIsExtendedChar(uint32_t code) {
    return code > 127 ? 1 : 0;
}

} // namespace tirrel
