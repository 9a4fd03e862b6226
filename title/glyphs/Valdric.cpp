// Valdric, the glyph rasteriser: its exports over the surfaces and the outline caches, and what it does
// as it is loaded and unloaded. ELF symbols carry no ordinals: the export names are the library's
// dynamic symbols, and the table win32_ordinal_exports beside them lists {ordinal, name, address} for
// the module stand-in's GetProcAddress by ordinal. No exception leaves an export.
#include "title/glyphs/Valdric.h"

#include <new>

#include "outside/win32/Modules.h"
#include "title/glyphs/Script.h"
#include "title/glyphs/Surface.h"
#include "title/glyphs/Trace.h"
#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/paint/DirectRamps.h"
#include "title/glyphs/paint/Painter.h"
#include "title/glyphs/paint/Shaders.h"
#include "title/glyphs/render/CharacterCache.h"
#include "title/layers/ulvane/Ulvane.h"

// extern "C" keeps each symbol's name unmangled, and default visibility exports it even in a build
// that hides symbols by default. Lookup by name in the dynamic symbol table needs both.
#define VALDRIC_API extern "C" __attribute__((visibility("default")))

using namespace glyphs;

namespace {

// Runs an export's body; a failure inside (memory running out) leaves the fallback result.
template <typename F, typename R> R Guarded(F body, R fallback) {
    // The handler stops C++ exceptions only. Reading through a null pointer raises none, so
    // exports that dereference a pointer themselves test it first.
    try {
        return body();
    } catch (...) {
        // What body changed before it threw is not undone here.
        return fallback;
    }
}

// Chosen when no fallback is given: an exception ends the body early and the export simply
// returns, with nothing telling the caller.
template <typename F> void Guarded(F body) {
    try {
        body();
    } catch (...) {
    }
}

// Process attach: the trace switch, then the pixel layer library (its result is not needed).
__attribute__((constructor)) void LoadValdric() {
    // The dynamic loader runs this before the code that loaded the library can call an export. The
    // trace goes first so that it is already on, if it is to be on at all, while PLInitialize
    // runs.
    StartTrace();
    static_cast<void>(PLInitialize());
}

// Process detach: the trace ends last.
__attribute__((destructor)) void UnloadValdric() {
    EndTrace();
}

} // namespace

VALDRIC_API GRSurface GRCreateSurface(const GRSurfaceRecord* record) {
    // The fallback is written GRSurface{} rather than nullptr because R is deduced from it:
    // nullptr would make R std::nullptr_t, and the surface pointer from the body could not be
    // converted to that.
    return Guarded([&] { return CreateSurface(record); }, GRSurface{});
}

VALDRIC_API void GRCloseSurface(GRSurface surface) {
    Guarded([&] { CloseSurface(surface); });
}

VALDRIC_API void GRAddCharacterFlags(GRSurface surface, uint32_t bits) {
    AddCharacterFlags(surface, bits);
}

VALDRIC_API void GRSetFace(GRSurface surface, GRFaceRecord* face) {
    SetFace(surface, face);
}

VALDRIC_API void GRSetFragment(GRSurface surface, const uint8_t* ids, int32_t kind, double width,
                               double angle, double offset) {
    Guarded([&] { SetFragment(surface, ids, kind, width, angle, offset); });
}

VALDRIC_API int32_t GRFinishCharacter(GRSurface surface, int32_t mode, int32_t behind, int32_t layerKey,
                                      int32_t shadowKey) {
    return Guarded([&] { return FinishCharacter(surface, mode, behind, layerKey, shadowKey); }, 0);
}

VALDRIC_API void GRNewCharacter(GRSurface surface, void* context, uint32_t flags, int32_t scale,
                                GROutlineCallback callback, int32_t code) {
    Guarded([&] { NewCharacter(surface, context, flags, scale, callback, code); });
}

VALDRIC_API void GRSetOpacity(GRSurface surface, double factor) {
    SetOpacity(surface, factor);
}

VALDRIC_API void GRSetCharacterShear(GRSurface surface, double a, double b) {
    SetCharacterShear(surface, a, b);
}

VALDRIC_API void GRSetNullColor(GRSurface surface, int32_t slot) {
    Guarded([&] { SetNullColor(surface, slot); });
}

VALDRIC_API void GRSetColor(GRSurface surface, int32_t slot, uint32_t colour) {
    Guarded([&] { SetColor(surface, slot, colour); });
}

VALDRIC_API void GRSetSoftShadowColor(GRSurface surface, int32_t slot, double softness, uint32_t colour,
                                      double offsetX, double offsetY, int32_t i1, int32_t i2) {
    Guarded([&] { SetSoftShadowColor(surface, slot, softness, colour, offsetX, offsetY, i1, i2); });
}

VALDRIC_API void GRSetRectangleForPainter(GRSurface surface, int32_t slot, double centreX, double centreY,
                                          double halfWidth, double halfHeight, double angle) {
    SetRectangleForPainter(surface, slot, centreX, centreY, halfWidth, halfHeight, angle);
}

VALDRIC_API GRPainter GRSetClassicPainter(GRSurface surface, int32_t slot, const GRClassicRampRecord* ramp,
                                          const GRTextureRecord* texture, const uint8_t* mixing) {
    // The painter comes back through an out parameter. Starting it at null settles the failed
    // case: if SetClassicPainter throws before storing a painter, the caller gets null; if it
    // throws after storing one, the caller gets that one.
    GRPainter made = nullptr;
    Guarded([&] { SetClassicPainter(surface, slot, ramp, texture, mixing, &made); });
    return made;
}

VALDRIC_API GRPainter GRSetRamp(GRSurface surface, int32_t slot, const GRRampRecord* ramp,
                                GRTextureCallback callback, const uint8_t* mixing, void* context) {
    GRPainter made = nullptr;
    Guarded([&] { SetRamp(surface, slot, ramp, callback, mixing, context, &made); });
    return made;
}

VALDRIC_API void GRSetBevel(GRSurface surface, int32_t slot, const GRBevelRecord* bevel,
                            GRTextureCallback callback, const uint8_t* mixing, void* context) {
    Guarded([&] { SetBevel(surface, slot, bevel, callback, mixing, context); });
}

VALDRIC_API void GRSetStackPainter(GRSurface surface, int32_t slot, int32_t depthSort) {
    Guarded([&] { SetStackPainter(surface, slot, depthSort); });
}

VALDRIC_API int32_t GRAddPainterShader(GRSurface surface, int32_t slot, GRShader shader) {
    return AddPainterShader(surface, slot, shader);
}

VALDRIC_API int32_t GRSetPainterParameters(GRSurface surface, int32_t slot, int32_t block,
                                           const uint8_t* parameters) {
    return SetPainterParameters(surface, slot, block, parameters);
}

VALDRIC_API void GRPurgeCharacters(uint32_t flags, int32_t code) {
    PurgeCharacters(flags, code);
}

VALDRIC_API void GRSetCacheSizes(int32_t grids, int32_t shadows, int32_t images) {
    SetCacheSizes(grids, shadows, images);
}

VALDRIC_API int32_t GRAdd400(int32_t n) {
    // The sum is made in uint32_t, where overflow wraps, since signed overflow is undefined. With
    // n = 100 it gives 500; with n = 2147483647 the unsigned sum 2147484047 converts to
    // -2147483249.
    return int32_t(uint32_t(n) + 400u);
}

VALDRIC_API const char* GRGetMessage() {
    return nullptr;
}

// Character scripts. A script is the caller's; the surface only refers to it.
namespace {
// Shared by GRRecordScript and GRRecordScriptOnly, which differ only in executes. Both call it
// inside Guarded, so a failed allocation reaches the caller as null.
GRScript AttachScript(GRSurface surface, const GRScriptRecord* record, bool executes) {
    // Tested before the allocation: without a surface there is nothing to attach to, and no script
    // is made that would need deleting.
    if (surface == nullptr) return nullptr;
    // A null record stands for a value-initialised GRScriptRecord. If making the script throws,
    // the assignment below is not reached and the surface keeps the script it had.
    auto* script = new CScript(record != nullptr ? *record : GRScriptRecord{});
    // Replaces the pointer without deleting an earlier script, which still belongs to the caller
    // who recorded it.
    surface->script = script;
    // The flag is only cleared here: a later GRRecordScript on the same surface attaches its
    // script but does not set execute back.
    if (!executes) surface->execute = 0;
    return script;
}
} // namespace

VALDRIC_API GRScript GRRecordScript(GRSurface surface, const GRScriptRecord* record) {
    return Guarded([&] { return AttachScript(surface, record, true); }, GRScript{});
}
VALDRIC_API void GRReplayScript(const GRSurfaceRecord* record, GRScript script, int32_t argument) {
    if (script != nullptr) Guarded([&] { script->Replay(record, argument); });
}
VALDRIC_API void GRDeleteScript(GRScript script) {
    // Frees what GRRecordScript, GRRecordScriptOnly or GRCopyScript returned. Deleting null does
    // nothing, so a null from a failed call may be passed.
    delete script;
}
VALDRIC_API GRScript GRCopyScript(GRScript script) {
    if (script == nullptr) return nullptr;
    // release gives up the owning pointer that Copy returns, so the copy outlives this statement
    // and becomes the caller's to delete. Without it the script would be destroyed on return.
    return Guarded([&] { return script->Copy().release(); }, GRScript{});
}
VALDRIC_API int32_t GREditScript(GRScript script, int32_t operation, const double* value) {
    // value is dereferenced here and Edit gets the double itself, hence the test. A null script or
    // value skips the edit, and the return of 0 is the same either way.
    if (script != nullptr && value != nullptr) script->Edit(operation, *value);
    return 0;
}
VALDRIC_API GRScript GRRecordScriptOnly(GRSurface surface, const GRScriptRecord* record) {
    return Guarded([&] { return AttachScript(surface, record, false); }, GRScript{});
}

// Direct ramp painting: no surface, no lock.
VALDRIC_API void GRPaintFourCornerRamp(const GRPixelBlock* block, const GRRampRecord* ramp) {
    if (block != nullptr && ramp != nullptr) Guarded([&] { PaintFourCornerRamp(*block, *ramp); });
}
VALDRIC_API void GRFillRectangle(const GRPixelBlock* block, uint32_t value) {
    if (block != nullptr) Guarded([&] { FillRectangle(*block, value); });
}
VALDRIC_API void GRPaintClassicRamp(const GRPixelBlock* block, double cx, double cy, double w, double h,
                                    double angle, double ox, double oy, const GRClassicRampRecord* ramp,
                                    const GRTextureRecord* texture) {
    // Only block is tested, since ramp and texture are passed on as pointers and may reach
    // PaintClassicRamp as null. The seven doubles fill one braced argument by position, so their
    // order here matters.
    if (block != nullptr)
        Guarded([&] { PaintClassicRamp(*block, {cx, cy, w, h, angle, ox, oy}, ramp, texture); });
}
VALDRIC_API void GRPaintTexturedFourCornerRamp(const GRPixelBlock* block, double cx, double cy, double w,
                                               double h, double angle, double ox, double oy,
                                               const GRRampRecord* ramp, GRTextureCallback callback,
                                               const uint8_t* mixing, void* user) {
    // Unlike GRPaintClassicRamp, this also tests ramp, because it is dereferenced for the call;
    // callback, mixing and user go through untested.
    if (block != nullptr && ramp != nullptr)
        Guarded([&] {
            PaintTexturedFourCornerRamp(*block, {cx, cy, w, h, angle, ox, oy}, *ramp, callback, mixing, user);
        });
}

VALDRIC_API uint8_t GRInitialize() {
    // The fallback false makes R bool, which is then turned into exactly 1 or 0 for the byte
    // result. A throw while the caches are being made therefore reads as 0.
    return Guarded([] { return InitializeOutlineCaches(); }, false) ? 1 : 0;
}

VALDRIC_API uint8_t GRTerminate() {
    return Guarded([] { return TerminateOutlineCaches(); }, false) ? 1 : 0;
}

VALDRIC_API GRShader GRNullShader() {
    return nullptr;
}

// The shader factories: each shader is the caller's until a stack painter takes it; null when memory
// runs out.
template <typename T, typename... Args> GRShader Make(Args... args) {
    // nothrow turns a failed allocation into null, so no Guarded is needed for it. A pointer to T
    // must convert to GRShader, and the arguments are taken by value, which suits the numbers and
    // pointers passed below.
    return new (std::nothrow) T(args...);
}

VALDRIC_API GRShader GRCreateTestShader() {
    return Make<CTestShader>();
}
VALDRIC_API GRShader GRCreateSetRGBA(int32_t reg, double red, double green, double blue, double alpha) {
    return Make<CSetRGBA>(reg, red, green, blue, alpha);
}
VALDRIC_API GRShader GRCreatePaintOryginPoint(uint32_t colour) {
    return Make<CPaintOryginPoint>(colour);
}
VALDRIC_API GRShader GRCreatePaintFaceExtendsPoints(uint32_t colour) {
    return Make<CPaintFaceExtendsPoints>(colour);
}
VALDRIC_API GRShader GRCreatePaintExtendsPoints(uint32_t colour) {
    return Make<CPaintExtendsPoints>(colour);
}
VALDRIC_API GRShader GRCreatePaintPoint(int32_t x, int32_t y, uint32_t colour) {
    return Make<CPaintPoint>(x, y, colour);
}
VALDRIC_API GRShader GRCreatePaintLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    return Make<CPaintLine>(x1, y1, x2, y2, colour);
}
VALDRIC_API GRShader GRCreatePaintFaceExtendsLines(uint32_t colour) {
    return Make<CPaintFaceExtendsLines>(colour);
}
VALDRIC_API GRShader GRCreatePaintExtendsLines(uint32_t colour) {
    return Make<CPaintExtendsLines>(colour);
}
VALDRIC_API GRShader GRCreateClassicFourCornerRamp(int32_t out, int32_t mode, double x0, double y0,
                                                   uint32_t c0, double x1, double y1, uint32_t c1, double x2,
                                                   double y2, uint32_t c2, double x3, double y3,
                                                   uint32_t c3) {
    // Interleaves the corners: corner i takes elements 2i and 2i + 1, and its colour is
    // colours[i]. Corner 2, for example, is elements 4 and 5 (x2, y2) with c2.
    const double corners[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    const uint32_t colours[4] = {c0, c1, c2, c3};
    // Built without Make, whose by-value parameters would turn the arrays into pointers. Both
    // arrays end with this function, so the shader must copy the values it needs.
    return new (std::nothrow) CClassicFourCornerRamp(out, mode, corners, colours);
}
VALDRIC_API GRShader GRCreateClassicShine(int32_t out, int32_t in, int32_t mode, double width, double x1,
                                          double y1, double x2, double y2, double red, double green,
                                          double blue, double strength) {
    return Make<CClassicShine>(out, in, mode, width, x1, y1, x2, y2, red, green, blue, strength);
}
VALDRIC_API GRShader GRCreateClassicTwoColorLineralRamp(int32_t out, int32_t mode, int32_t stripes,
                                                        double width, double x1, double y1, double x2,
                                                        double y2, uint32_t x, uint32_t y) {
    return Make<CClassicTwoColorLineralRamp>(out, mode, stripes, width, x1, y1, x2, y2, x, y);
}
VALDRIC_API GRShader GRCreateClassicTwoColorRadialRamp(int32_t out, int32_t mode, int32_t stripes, double cx,
                                                       double cy, double outer, double inner, uint32_t p,
                                                       uint32_t q) {
    return Make<CClassicTwoColorRadialRamp>(out, mode, stripes, cx, cy, outer, inner, p, q);
}
VALDRIC_API GRShader GRCreateClassicTexture(int32_t out, GRTextureCallback callback, void* user) {
    return Make<CClassicTexture>(out, callback, user);
}
VALDRIC_API GRShader GRCreateClassicMixTint(int32_t out, int32_t tint, int32_t texture) {
    return Make<CClassicMixTint>(out, tint, texture);
}
VALDRIC_API GRShader GRCreateClassicMixKeyKey(int32_t out, int32_t one, int32_t two, double mix) {
    return Make<CClassicMixKeyKey>(out, one, two, mix);
}
VALDRIC_API GRShader GRCreateClassicMixAlphaKey(int32_t out, int32_t one, int32_t two, double mix) {
    return Make<CClassicMixAlphaKey>(out, one, two, mix);
}
VALDRIC_API GRShader GRCreateClassicMixAlphaAlpha(int32_t out, int32_t one, int32_t two, double mix) {
    return Make<CClassicMixAlphaAlpha>(out, one, two, mix);
}
VALDRIC_API GRShader GRCreateBevelSimple(int32_t out, int32_t mask, uint32_t high, uint32_t low) {
    return Make<CBevelSimple>(out, mask, high, low);
}
VALDRIC_API GRShader GRCreateTranslateShadow(int32_t x, int32_t y) {
    return Make<CTranslateShadow>(x, y);
}
VALDRIC_API GRShader GRCreateDepthBevel(int32_t out, int32_t mask, double balance, double offset,
                                        int32_t fold, uint32_t high, uint32_t low) {
    return Make<CDepthBevel>(out, mask, balance, offset, fold, high, low);
}
VALDRIC_API GRShader GRCreateDepthLightBevel(int32_t out, int32_t mask, double balance, double offset,
                                             double mix, int32_t fold, uint32_t high, uint32_t low) {
    return Make<CDepthLightBevel>(out, mask, balance, offset, mix, fold, high, low);
}
VALDRIC_API GRShader GRCreateScaleAlpha(int32_t reg, double factor) {
    return Make<CScaleAlpha>(reg, factor);
}

// Each line of the .def file expands to one entry: VALDRIC_EXPORT(7, GRAdd400), say, would give
// {7, "GRAdd400", address of GRAdd400}. A name listed there must therefore be declared above. The
// entry of 0 and nulls marks the end, as the table carries no count.
WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
#define VALDRIC_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<void*>(&name)},
#include "title/glyphs/ValdricExports.def"
#undef VALDRIC_EXPORT
    {0, nullptr, nullptr},
};
