// The font engine deliverable Tirrel: its C exports, each under its fixed ordinal.
//
// ELF symbols carry no ordinals: the export names are the library's dynamic symbols (`nm -D`), and the
// table win32_ordinal_exports beside them lists {ordinal, name, address} for the module stand-in's
// GetProcAddress by ordinal. No exception leaves an export: one that escapes the engine (memory running
// out inside its maps) gives the export's zero result.
#include <cstdint>

#include "outside/win32/Modules.h"
#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/FontTypeT1.h"

// Each exported function passes its arguments unchanged to the function of the same name in
// namespace tirrel, most of them through a guard that turns an exception into a zero result.
// Loading the library installs the factory for the font handlers, before a caller can create a
// catalog through these exports. The table at the end repeats the exports by ordinal, so a new
// export needs both a function and a row there. The calls spell out tirrel:: because the global
// functions share those names: unqualified, a call would be ambiguous or would call the export
// itself.
#define TIRREL_EXPORT extern "C" __attribute__((visibility("default")))

using tirrel::FontCatalog;
using tirrel::FontHandle;

namespace {

// Runs the body at once, so the lambdas below may capture their parameters by reference. R must be
// named by the caller, as it appears only in the return type.
template <class R, class F> R Guarded(F body) noexcept {
    try {
        return body();
    } catch (...) {
        // A value-initialised R is a null pointer or 0, the same answer many calls give for an
        // ordinary refusal, so a caller can't tell the two apart.
        return R{};
    }
}

// Every catalog of the deliverable gets the handler over the font library, from load on.
const bool g_handlerInstalled = (tirrel::SetHandlerFactory(tirrel::MakeFontTypeT1), true);

// Separate from Guarded because R{} in its handler has no meaning as a result when nothing is
// returned. The caller gets no sign that the body was cut short.
template <class F> void GuardedVoid(F body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

} // namespace

TIRREL_EXPORT FontCatalog* FECreateEngine(int32_t unused, int32_t option) {
    return Guarded<FontCatalog*>([&] { return tirrel::FECreateEngine(unused, option); });
}
// Fonts opened through the catalog must not be used afterwards, since their handles point back to
// it and to its handler.
TIRREL_EXPORT void FEDestroyEngine(FontCatalog* catalog) {
    GuardedVoid([&] { tirrel::FEDestroyEngine(catalog); });
}
TIRREL_EXPORT int32_t FERebuildFontList(FontCatalog* catalog, int32_t option) {
    return Guarded<int32_t>([&] { return tirrel::FERebuildFontList(catalog, option); });
}
TIRREL_EXPORT int32_t FEGetFontCount(FontCatalog* catalog, uint32_t byKey) {
    return Guarded<int32_t>([&] { return tirrel::FEGetFontCount(catalog, byKey); });
}
TIRREL_EXPORT int32_t FEGetFontInfo(FontCatalog* catalog, int32_t position, uint8_t* out, uint32_t byKey) {
    return Guarded<int32_t>([&] { return tirrel::FEGetFontInfo(catalog, position, out, byKey); });
}
TIRREL_EXPORT uint8_t FEGetFontInfoByKey(FontCatalog* catalog, uint32_t key, uint8_t* out) {
    return Guarded<uint8_t>([&] { return tirrel::FEGetFontInfoByKey(catalog, key, out); });
}
TIRREL_EXPORT int32_t FEGetFamilyStyles(FontCatalog* catalog, int32_t position) {
    return Guarded<int32_t>([&] { return tirrel::FEGetFamilyStyles(catalog, position); });
}
// An exception gives null here, not dst, so the result has to be tested before it is used as a
// position in the text.
TIRREL_EXPORT char16_t* FEGetFontDisplayName(FontCatalog* catalog, char16_t* dst, const uint8_t* reference,
                                             int32_t append) {
    return Guarded<char16_t*>([&] { return tirrel::FEGetFontDisplayName(catalog, dst, reference, append); });
}
TIRREL_EXPORT uint8_t FEFindSubstituteName(FontCatalog* catalog, const char16_t* family, char16_t* out) {
    return Guarded<uint8_t>([&] { return tirrel::FEFindSubstituteName(catalog, family, out); });
}
TIRREL_EXPORT int32_t FEMapFont(FontCatalog* catalog, uint8_t* desc, const uint8_t* prev) {
    return Guarded<int32_t>([&] { return tirrel::FEMapFont(catalog, desc, prev); });
}
// Null stands for a null argument, a technology without a handler, a refusal by the handler or an
// exception. A font that is returned carries one reference for the caller, to be given back
// through FEReleaseFont.
TIRREL_EXPORT FontHandle* FEOpenFont(FontCatalog* catalog, const uint8_t* reference, int32_t size,
                                     uint32_t style) {
    return Guarded<FontHandle*>([&] { return tirrel::FEOpenFont(catalog, reference, size, style); });
}
// Takes back one reference. The font may live on in the cache, but the caller must treat the
// pointer as gone.
TIRREL_EXPORT void FEReleaseFont(FontCatalog* catalog, FontHandle* font) {
    GuardedVoid([&] { tirrel::FEReleaseFont(catalog, font); });
}
// Needs no guard, as it only reads a field of the handle or answers 0 for null.
TIRREL_EXPORT uint32_t FEGetFontKey(FontCatalog* catalog, FontHandle* font) {
    return tirrel::FEGetFontKey(catalog, font);
}
// The record is written after the handler returns, so an exception in the handler leaves out as it
// was.
TIRREL_EXPORT void FEGetFontMetrics(FontHandle* font, uint8_t* out) {
    GuardedVoid([&] { tirrel::FEGetFontMetrics(font, out); });
}
TIRREL_EXPORT uint8_t FEGetCharMetrics(FontHandle* font, uint32_t code, uint8_t* out) {
    return Guarded<uint8_t>([&] { return tirrel::FEGetCharMetrics(font, code, out); });
}
TIRREL_EXPORT int32_t FEGetKerning(FontHandle* font, uint32_t left, uint32_t right) {
    return Guarded<int32_t>([&] { return tirrel::FEGetKerning(font, left, right); });
}
TIRREL_EXPORT int32_t FEIsLowercase(FontHandle* font, uint32_t code) {
    return Guarded<int32_t>([&] { return tirrel::FEIsLowercase(font, code); });
}
TIRREL_EXPORT int32_t FEGetStringGlyphs(FontHandle* font, const char16_t* text, int32_t count, uint8_t* run) {
    return Guarded<int32_t>([&] { return tirrel::FEGetStringGlyphs(font, text, count, run); });
}
// The buffer goes straight to the handler, while metrics is filled only after the handler returns.
// An exception in between therefore leaves metrics unwritten, whatever has happened to the buffer.
TIRREL_EXPORT int32_t FEGetGlyphOutline(FontCatalog* catalog, FontHandle* font, uint32_t code, int32_t unused,
                                        uint8_t* metrics, int32_t size, uint8_t* buffer, int32_t unused2) {
    return Guarded<int32_t>([&] {
        return tirrel::FEGetGlyphOutline(catalog, font, code, unused, metrics, size, buffer, unused2);
    });
}
TIRREL_EXPORT uint16_t FEGetCharCode(int32_t unused, uint32_t code) {
    return tirrel::FEGetCharCode(unused, code);
}
TIRREL_EXPORT int32_t FEIsExtendedChar(uint32_t code) {
    return tirrel::FEIsExtendedChar(code);
}

// Rows are in ascending ordinal order with gaps, and the row with ordinal 0 and null pointers ends
// the table. Ordinals are what callers look up, so a row's number must stay with its function; the
// position in the array carries no meaning.
WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
    {1, "FECreateEngine", reinterpret_cast<void*>(&FECreateEngine)},
    {2, "FEDestroyEngine", reinterpret_cast<void*>(&FEDestroyEngine)},
    {3, "FERebuildFontList", reinterpret_cast<void*>(&FERebuildFontList)},
    {4, "FEGetFontCount", reinterpret_cast<void*>(&FEGetFontCount)},
    {5, "FEGetFontInfo", reinterpret_cast<void*>(&FEGetFontInfo)},
    {20, "FEOpenFont", reinterpret_cast<void*>(&FEOpenFont)},
    {21, "FEReleaseFont", reinterpret_cast<void*>(&FEReleaseFont)},
    {22, "FEGetCharMetrics", reinterpret_cast<void*>(&FEGetCharMetrics)},
    {24, "FEGetStringGlyphs", reinterpret_cast<void*>(&FEGetStringGlyphs)},
    {25, "FEGetGlyphOutline", reinterpret_cast<void*>(&FEGetGlyphOutline)},
    {26, "FEGetFontMetrics", reinterpret_cast<void*>(&FEGetFontMetrics)},
    {39, "FEGetFontKey", reinterpret_cast<void*>(&FEGetFontKey)},
    {41, "FEIsLowercase", reinterpret_cast<void*>(&FEIsLowercase)},
    {42, "FEGetCharCode", reinterpret_cast<void*>(&FEGetCharCode)},
    {43, "FEGetFontDisplayName", reinterpret_cast<void*>(&FEGetFontDisplayName)},
    {44, "FEIsExtendedChar", reinterpret_cast<void*>(&FEIsExtendedChar)},
    {45, "FEGetKerning", reinterpret_cast<void*>(&FEGetKerning)},
    {46, "FEGetFamilyStyles", reinterpret_cast<void*>(&FEGetFamilyStyles)},
    {47, "FEMapFont", reinterpret_cast<void*>(&FEMapFont)},
    {48, "FEGetFontInfoByKey", reinterpret_cast<void*>(&FEGetFontInfoByKey)},
    {60, "FEFindSubstituteName", reinterpret_cast<void*>(&FEFindSubstituteName)},
    {0, nullptr, nullptr},
};
