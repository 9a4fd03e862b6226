// The C interface of Valdric, the glyph rasteriser: character surfaces and their characters, faces,
// fragments and painters, the character script, direct ramp painting, shader factories and the
// outline caches. Callers bind these by ordinal (ValdricExports.def). Nothing reports an error: results
// are handles, plan indexes, shaders, or 0 and null.
#pragma once

#include <cstdint>

#include "title/glyphs/GlyphRecords.h"

namespace glyphs {
// Only declared, so callers can hold and pass these pointers but not look inside or free them with
// delete; a script goes back through GRDeleteScript, a surface through GRCloseSurface.
class CSurface;
class CScript;
class CShaderMixer;
class CColorApplicator;
} // namespace glyphs

// Records whose layout the painters, the script and the direct ramp painting define.
struct GRRampRecord;
struct GRClassicRampRecord;
struct GRTextureRecord;
struct GRScriptRecord;
struct GRPixelBlock;

using GRSurface = glyphs::CSurface*;
using GRScript = glyphs::CScript*;
using GRShader = glyphs::CShaderMixer*;
using GRPainter = glyphs::CColorApplicator*;

extern "C" {

// Surfaces and characters.
GRSurface GRCreateSurface(const GRSurfaceRecord* record);
// The export table stores plain void pointers, so a caller that looks a function up by ordinal
// must cast it to exactly the signature declared here; the compiler cannot catch a mismatch.
void GRCloseSurface(GRSurface surface);
void GRAddCharacterFlags(GRSurface surface, uint32_t bits);
// Rounds the record's origin x and y to 1/16 pixel in place.
void GRSetFace(GRSurface surface, GRFaceRecord* face);
// No length travels with ids, so the caller must supply as many bytes as the call reads.
void GRSetFragment(GRSurface surface, const uint8_t* ids, int32_t kind, double width, double angle,
                   double offset);
int32_t GRFinishCharacter(GRSurface surface, int32_t mode, int32_t behind, int32_t layerKey,
                          int32_t shadowKey);
// context comes before the callback here, whereas GRSetRamp and GRSetBevel take theirs last.
void GRNewCharacter(GRSurface surface, void* context, uint32_t flags, int32_t scale,
                    GROutlineCallback callback, int32_t code);
void GRSetOpacity(GRSurface surface, double factor);
void GRSetCharacterShear(GRSurface surface, double a, double b);

// Painters.
void GRSetNullColor(GRSurface surface, int32_t slot);
void GRSetColor(GRSurface surface, int32_t slot, uint32_t colour);
void GRSetSoftShadowColor(GRSurface surface, int32_t slot, double softness, uint32_t colour, double offsetX,
                          double offsetY, int32_t i1, int32_t i2);
void GRSetRectangleForPainter(GRSurface surface, int32_t slot, double centreX, double centreY,
                              double halfWidth, double halfHeight, double angle);
// Null when an exception stops the work before a painter is stored.
GRPainter GRSetClassicPainter(GRSurface surface, int32_t slot, const GRClassicRampRecord* ramp,
                              const GRTextureRecord* texture, const uint8_t* mixing);
GRPainter GRSetRamp(GRSurface surface, int32_t slot, const GRRampRecord* ramp, GRTextureCallback callback,
                    const uint8_t* mixing, void* context);
void GRSetBevel(GRSurface surface, int32_t slot, const GRBevelRecord* bevel, GRTextureCallback callback,
                const uint8_t* mixing, void* context);
void GRSetStackPainter(GRSurface surface, int32_t slot, int32_t depthSort);
int32_t GRAddPainterShader(GRSurface surface, int32_t slot, GRShader shader);
// No size is passed, so parameters must hold as many bytes as the chosen block reads.
int32_t GRSetPainterParameters(GRSurface surface, int32_t slot, int32_t block, const uint8_t* parameters);

// Rendered-character caches.
void GRPurgeCharacters(uint32_t flags, int32_t code);
void GRSetCacheSizes(int32_t grids, int32_t shadows, int32_t images);

int32_t GRAdd400(int32_t n);
// Always null. A caller must test it before reading it as a string.
const char* GRGetMessage();

// Character scripts.
GRScript GRRecordScript(GRSurface surface, const GRScriptRecord* record);
void GRReplayScript(const GRSurfaceRecord* record, GRScript script, int32_t argument);
void GRDeleteScript(GRScript script);
// The copy is a separate script that needs its own GRDeleteScript call; null gives null.
GRScript GRCopyScript(GRScript script);
// Always 0, whether or not an edit was made. value points at one double, and null for it or for
// the script skips the edit.
int32_t GREditScript(GRScript script, int32_t operation, const double* value);
// Attaches a script as GRRecordScript does and also clears the surface's execute flag.
GRScript GRRecordScriptOnly(GRSurface surface, const GRScriptRecord* record);

// Direct ramp painting.
void GRPaintFourCornerRamp(const GRPixelBlock* block, const GRRampRecord* ramp);
void GRFillRectangle(const GRPixelBlock* block, uint32_t value);
// The definition names b0 to b6 cx, cy, w, h, angle, ox and oy, in that order. A null block paints
// nothing; ramp and texture are passed on even when null.
void GRPaintClassicRamp(const GRPixelBlock* block, double b0, double b1, double b2, double b3, double b4,
                        double b5, double b6, const GRClassicRampRecord* ramp,
                        const GRTextureRecord* texture);
// b0 to b6 are as in GRPaintClassicRamp. Here ramp must be given as well as block, or nothing is
// painted.
void GRPaintTexturedFourCornerRamp(const GRPixelBlock* block, double b0, double b1, double b2, double b3,
                                   double b4, double b5, double b6, const GRRampRecord* ramp,
                                   GRTextureCallback callback, const uint8_t* mixing, void* user);

// Outline caches: 1 when made (or destroyed), 0 otherwise.
uint8_t GRInitialize();
uint8_t GRTerminate();

// Shader factories: a new shader for GRAddPainterShader, or null.
GRShader GRNullShader();
GRShader GRCreateTestShader();
GRShader GRCreateSetRGBA(int32_t reg, double red, double green, double blue, double alpha);
GRShader GRCreatePaintOryginPoint(uint32_t colour);
GRShader GRCreatePaintFaceExtendsPoints(uint32_t colour);
GRShader GRCreatePaintExtendsPoints(uint32_t colour);
GRShader GRCreatePaintPoint(int32_t x, int32_t y, uint32_t colour);
GRShader GRCreatePaintLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
GRShader GRCreatePaintFaceExtendsLines(uint32_t colour);
GRShader GRCreatePaintExtendsLines(uint32_t colour);
// Each corner is a run of x, y and colour, so c0 belongs to (x0, y0). The definition calls
// geometry mode.
GRShader GRCreateClassicFourCornerRamp(int32_t out, int32_t geometry, double x0, double y0, uint32_t c0,
                                       double x1, double y1, uint32_t c1, double x2, double y2, uint32_t c2,
                                       double x3, double y3, uint32_t c3);
// Takes its colour as three separate doubles, where the two-colour ramps take single uint32_t
// values.
GRShader GRCreateClassicShine(int32_t out, int32_t in, int32_t geometry, double width, double x1, double y1,
                              double x2, double y2, double red, double green, double blue, double strength);
// halfWidth is handed on unchanged, under the name width in the definition.
GRShader GRCreateClassicTwoColorLineralRamp(int32_t out, int32_t geometry, int32_t stripes, double halfWidth,
                                            double x1, double y1, double x2, double y2, uint32_t colourX,
                                            uint32_t colourY);
GRShader GRCreateClassicTwoColorRadialRamp(int32_t out, int32_t geometry, int32_t stripes, double centreX,
                                           double centreY, double outer, double inner, uint32_t colourP,
                                           uint32_t colourQ);
// user is handed to the shader with the callback; the factory itself neither reads nor frees it.
GRShader GRCreateClassicTexture(int32_t out, GRTextureCallback callback, void* user);
GRShader GRCreateClassicMixTint(int32_t out, int32_t tint, int32_t texture);
// This and the next two share one parameter list, so only the function name tells the three mixes
// apart.
GRShader GRCreateClassicMixKeyKey(int32_t out, int32_t r1, int32_t r2, double mix);
GRShader GRCreateClassicMixAlphaKey(int32_t out, int32_t r1, int32_t r2, double mix);
GRShader GRCreateClassicMixAlphaAlpha(int32_t out, int32_t r1, int32_t r2, double mix);
GRShader GRCreateBevelSimple(int32_t out, int32_t mask, uint32_t high, uint32_t low);
GRShader GRCreateTranslateShadow(int32_t x, int32_t y);
GRShader GRCreateDepthBevel(int32_t out, int32_t mask, double balance, double offset, int32_t fold,
                            uint32_t high, uint32_t low);
// Differs from GRCreateDepthBevel by mix, placed between offset and fold.
GRShader GRCreateDepthLightBevel(int32_t out, int32_t mask, double balance, double offset, double mix,
                                 int32_t fold, uint32_t high, uint32_t low);
GRShader GRCreateScaleAlpha(int32_t reg, double factor);

} // extern "C"
