// Font library stand-in of the title engine: the installed faces (from the font listing the GDI
// stand-in shares, opened through its one FreeType library and store of faces), their attributes,
// encodings, glyph contexts, glyph metrics, kerning and outline paths. Values are 16.16 fixed point in
// em units. Every call is to be made inside Belvin's critical section; a call made outside it is counted
// (UnlockedCallsForTesting) and noted in the debug log (all but RuskadeNextPathElement, which walks the
// caller's own path object once for every element).
#pragma once

#include <cstdint>

struct FT_FaceRec_;

namespace ruskade {

using Fixed = int32_t; // 16.16

struct Family;
struct Font;
struct Encoding;
struct GlyphContext;
struct Path;
struct Converter;

// What a string maps to: 16 bytes, the glyph id at offset 8, the advance filled by RuskadePositionGlyphs.
struct GlyphRecord {
    int32_t code = 0;
    int32_t reserved = 0;
    uint32_t glyph = 0;
    Fixed advance = 0;
};
static_assert(sizeof(GlyphRecord) == 16);

// Encoding kinds.
inline constexpr int32_t kEncodingUtf8 = 8, kEncodingUnicode = 9, kEncodingSymbol = 3;

// Path element kinds of RuskadeNextPathElement.
inline constexpr int32_t kPathEnd = 0, kPathRestart = 1, kPathMove = 2, kPathLine = 3, kPathCurve = 4,
                         kPathClose = 5;

// The global font list (list null, key "familyname"): the families of the installed faces, listed
// afresh by each count, in name order. A font object lives as long as the process.
int32_t RuskadeCountList(void* list, const char* key);
Family* RuskadeGetListEntry(void* list, const char* key, int32_t index, void* scratch);
int32_t RuskadeCountFaces(void* list, Family* family);
// Null when the face cannot be read (a truncated or corrupt file).
Font* RuskadeGetFace(void* list, Family* family, int32_t index);
// The face whose PostScript name ("fontname") is name; null when none is.
Font* RuskadeFindFont(void* list, const char* name, int32_t which);

// String attributes are zero-terminated 8-bit text whose size counts the terminator; 0: absent.
// "stylebits" comes from the font configuration: bit 0 a slanted face, bit 1 a face of demibold weight
// or heavier. The faces of a family are listed nearest the nominal face of their style first.
int32_t RuskadeAttributeSize(Font* font, const char* key);
// Non-zero when the attribute exists and fits size bytes (then copied into buffer).
int32_t RuskadeGetAttribute(Font* font, const char* key, void* buffer, int32_t size);

// The encoding of a kind (9 Unicode, 3 symbol, 8 UTF-8 text); null for any other kind. Never released.
Encoding* RuskadeCreateEncoding(int32_t kind);
void RuskadeUseEncoding(Font* font, Encoding* encoding);

// A context for measuring glyphs of a font under a 2 x 2 matrix; turned: vertical layout.
GlyphContext* RuskadeCreateGlyphContext(Font* font, const Fixed matrix[4], int32_t reserved,
                                        Encoding* encoding, int32_t turned);
void RuskadeReleaseGlyphContext(GlyphContext* context);
// The glyph id of a code given as bytes (low, high); 0 when the face has none.
uint32_t RuskadeMapCode(GlyphContext* context, const uint8_t* bytes, int32_t count, int32_t reserved);
// Advance (ax, ay), box (left, top, right, bottom with y growing downwards: -yMax and -yMin), and in font
// units the vertical bearing e1 and the vertical advance e2. Advances, kerning, the box's left and top
// and its width and height (right − left, bottom − top) are whole font units times the units per em,
// truncated, as the value given: each rounded away from zero to 16.16 em.
void RuskadeGlyphMetrics(GlyphContext* context, uint32_t glyph, Fixed* ax, Fixed* ay, Fixed box[4], Fixed* e1,
                         Fixed* e2);
int32_t RuskadeHasKerning(GlyphContext* context);
void RuskadeGetKerning(GlyphContext* context, uint32_t left, uint32_t right, int32_t reserved, Fixed* kerning,
                       Fixed* other);

// Maps codes given as byte pairs (low, high): byteCount / 2 records.
void RuskadeMapString(Font* font, const uint8_t* bytes, int32_t byteCount, Encoding* encoding,
                      int32_t reserved, GlyphRecord* records, int32_t* count);
// Fills each record's advance: the glyph's advance scaled by the matrix's first element (none: 1).
void RuskadePositionGlyphs(Font* font, GlyphRecord* records, int32_t count, const Fixed* matrix,
                           int32_t reserved, void* out, int32_t turned);
// The outline of the first record's glyph as a path (null in *path when the glyph cannot be loaded).
void RuskadeBuildPath(Font* font, Path** path, const Fixed matrix[4], int32_t reserved,
                      const GlyphRecord* records, int32_t count, int32_t reserved2);
// The next element: 2 move to (x, y), 3 line to (x, y), 4 cubic through (x, y), (x1, y1) to (x2, y2),
// 5 close, 0 end. Quadratic pieces come raised to cubics; each contour is closed, a last line back
// to its start point left out.
int32_t RuskadeNextPathElement(Path* path, Fixed* x, Fixed* y, Fixed* x1, Fixed* y1, Fixed* x2, Fixed* y2);
void RuskadeEndPath(Path* path);

Converter* RuskadeCreateConverter(Font* font, Encoding* encoding);
// UTF-8 text to UTF-16, at most capacity units; *count the units written.
void RuskadeConvertText(Converter* converter, const char* text, int32_t length, Encoding* encoding,
                        char16_t* out, int32_t capacity, int32_t* count, int32_t reserved);
void RuskadeReleaseConverter(Converter* converter);

// Calls made while the calling thread did not hold Belvin's critical section.
int32_t UnlockedCallsForTesting();
// The FreeType face beneath a font object (one of the shared face store's).
FT_FaceRec_* FaceForTesting(Font* font);

} // namespace ruskade
