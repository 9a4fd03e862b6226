// The font engine's exports, bound by name to the Tirrel deliverable the library links.
#include "title/document/model/FontEngineCalls.h"

extern "C" {
// Declares the engine's exports with C linkage, gathers their addresses in one FontEngineCalls
// table and hands that table out. The first request builds it, and later requests share the same
// object. The argument types here must agree with the exports, because C names carry no types and
// a mismatch would still link.
tirrel::FontCatalog* FECreateEngine(int32_t unused, int32_t option);
void FEDestroyEngine(tirrel::FontCatalog* catalog);
int32_t FERebuildFontList(tirrel::FontCatalog* catalog, int32_t option);
int32_t FEGetFontCount(tirrel::FontCatalog* catalog, uint32_t byKey);
int32_t FEGetFontInfo(tirrel::FontCatalog* catalog, int32_t position, uint8_t* out, uint32_t byKey);
uint8_t FEGetFontInfoByKey(tirrel::FontCatalog* catalog, uint32_t key, uint8_t* out);
int32_t FEGetFamilyStyles(tirrel::FontCatalog* catalog, int32_t position);
uint8_t FEFindSubstituteName(tirrel::FontCatalog* catalog, const char16_t* family, char16_t* out);
int32_t FEMapFont(tirrel::FontCatalog* catalog, uint8_t* desc, const uint8_t* prev);
tirrel::FontHandle* FEOpenFont(tirrel::FontCatalog* catalog, const uint8_t* reference, int32_t size,
                               uint32_t style);
void FEReleaseFont(tirrel::FontCatalog* catalog, tirrel::FontHandle* font);
void FEGetFontMetrics(tirrel::FontHandle* font, uint8_t* out);
uint8_t FEGetCharMetrics(tirrel::FontHandle* font, uint32_t code, uint8_t* out);
int32_t FEGetKerning(tirrel::FontHandle* font, uint32_t left, uint32_t right);
uint32_t FEGetFontKey(tirrel::FontCatalog* catalog, tirrel::FontHandle* font);
int32_t FEIsLowercase(tirrel::FontHandle* font, uint32_t code);
int32_t FEGetGlyphOutline(tirrel::FontCatalog* catalog, tirrel::FontHandle* font, uint32_t code,
                          int32_t unused, uint8_t* metrics, int32_t size, uint8_t* buffer, int32_t unused2);
}

namespace restrel {

namespace {

FontEngineCalls& InstalledEngineCalls() {
    // Built on first use, so it is ready however early a caller asks. The reference is not const
    // because SetEngineCalls assigns through it.
    static FontEngineCalls calls = TirrelEngineCalls();
    return calls;
}

} // namespace

FontEngineCalls TirrelEngineCalls() {
    // The order must follow the members of FontEngineCalls. rebuildFontList and getFamilyStyles
    // have the same pointer type, so swapping those two would compile unnoticed.
    return FontEngineCalls{&FECreateEngine,   &FEDestroyEngine,    &FERebuildFontList, &FEGetFontCount,
                           &FEGetFontInfo,    &FEGetFontInfoByKey, &FEGetFamilyStyles, &FEFindSubstituteName,
                           &FEMapFont,        &FEOpenFont,         &FEReleaseFont,     &FEGetFontMetrics,
                           &FEGetCharMetrics, &FEGetKerning,       &FEGetFontKey,      &FEIsLowercase,
                           &FEGetGlyphOutline};
}

const FontEngineCalls& EngineCalls() {
    return InstalledEngineCalls();
}

FontEngineCalls SetEngineCalls(const FontEngineCalls& calls) {
    // Copied before the assignment, so the caller can pass it back later to restore it. References
    // already obtained from EngineCalls() see the new table.
    const FontEngineCalls previous = InstalledEngineCalls();
    InstalledEngineCalls() = calls;
    return previous;
}

} // namespace restrel
