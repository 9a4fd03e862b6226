// The font engine's exports as the library implements them (the deliverable's entry source exports
// each under its ordinal): catalogs, the font list, matching, open fonts and their metrics and
// outlines. Byte flags are tested on their low byte; records are the byte layouts of FontRecords.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tirrel {

class FontCatalog;
class FontTypeInterface;
struct FontHandle;

// Makes the technology handler of each new catalog. Empty (the default) makes catalogs without a
// handler, whose font list stays empty. Answers the factory it replaces.
using HandlerFactory = std::function<std::unique_ptr<FontTypeInterface>()>;
HandlerFactory SetHandlerFactory(HandlerFactory factory);

// Catalogs and the font list.
FontCatalog* FECreateEngine(int32_t unused, int32_t option);
void FEDestroyEngine(FontCatalog* catalog);
int32_t FERebuildFontList(FontCatalog* catalog, int32_t option);
int32_t FEGetFontCount(FontCatalog* catalog, uint32_t byKey);
// out: 1064 bytes.
int32_t FEGetFontInfo(FontCatalog* catalog, int32_t position, uint8_t* out, uint32_t byKey);
uint8_t FEGetFontInfoByKey(FontCatalog* catalog, uint32_t key, uint8_t* out);
int32_t FEGetFamilyStyles(FontCatalog* catalog, int32_t position);
// dst: at least 75 units (a 69-unit name, " (TT)" and the terminator).
char16_t* FEGetFontDisplayName(FontCatalog* catalog, char16_t* dst, const uint8_t* reference, int32_t append);
uint8_t FEFindSubstituteName(FontCatalog* catalog, const char16_t* family, char16_t* out);

// Matching: desc is a 1064-byte description, prev (may be null) 288 readable bytes.
int32_t FEMapFont(FontCatalog* catalog, uint8_t* desc, const uint8_t* prev);

// Open fonts.
FontHandle* FEOpenFont(FontCatalog* catalog, const uint8_t* reference, int32_t size, uint32_t style);
void FEReleaseFont(FontCatalog* catalog, FontHandle* font);
uint32_t FEGetFontKey(FontCatalog* catalog, FontHandle* font);
void FEGetFontMetrics(FontHandle* font, uint8_t* out);
uint8_t FEGetCharMetrics(FontHandle* font, uint32_t code, uint8_t* out);
int32_t FEGetKerning(FontHandle* font, uint32_t left, uint32_t right);
int32_t FEIsLowercase(FontHandle* font, uint32_t code);
// run: 3592 bytes; count at most 256.
int32_t FEGetStringGlyphs(FontHandle* font, const char16_t* text, int32_t count, uint8_t* run);
// metrics: 20 bytes.
int32_t FEGetGlyphOutline(FontCatalog* catalog, FontHandle* font, uint32_t code, int32_t unused,
                          uint8_t* metrics, int32_t size, uint8_t* buffer, int32_t unused2);
uint16_t FEGetCharCode(int32_t unused, uint32_t code);
int32_t FEIsExtendedChar(uint32_t code);

} // namespace tirrel
