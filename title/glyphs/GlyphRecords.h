// The records that cross Valdric's interface: the surface and face records, the 16.16 matrix and the
// outline callback that delivers a character's outline block, and the painter records the exports
// pass on. In-memory records keep the field order of the interface; pointers are pointer-sized.
#pragma once

#include <cstdint>

// A surface over a block of 32-bit pixels (bytes B, G, R, A in memory, straight alpha).
struct GRSurfaceRecord {
    void* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;       // bytes from one row to the next
    double aspectRatio = 0.0; // 0.0 stands for 10/9
};

// The script record of GRRecordScript: the caller's callbacks around a replay and the bytes of each
// texture context record a script keeps (at most 256).
using GRScriptPrepare = int32_t (*)(void* context, int32_t xShift, int32_t yShift, int32_t argument);
using GRScriptRelease = int32_t (*)(void* context);
struct GRScriptRecord {
    GRScriptPrepare prepare = nullptr;
    GRScriptRelease release = nullptr;
    int32_t contextSize = 0;
};

// A block of 32-bit pixels (0xAARRGGBB) that the direct ramp exports paint.
struct GRPixelBlock {
    void* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0; // bytes from one row to the next
};

// The face of a character: ten doubles in this order.
struct GRFaceRecord {
    double size = 0.0;            // divides the outline scale
    double verticalScale = 0.0;   // its absolute value is used
    double horizontalScale = 0.0; // its absolute value is used
    double shearX = 0.0;          // radians
    double shearY = 0.0;          // radians
    double rotation = 0.0;        // radians
    double originX = 0.0;         // surface pixels
    double originY = 0.0;
    double perspectiveA = 0.0;
    double perspectiveB = 0.0;
};
static_assert(sizeof(GRFaceRecord) == 80);

// A 16.16 fixed-point value as the outline callback's matrix holds it: fraction, then integer part.
struct GRFixed {
    uint16_t fraction = 0;
    int16_t value = 0;
};

// A 2 × 2 transformation matrix of 16.16 values, row by row.
struct GRFixedMatrix {
    GRFixed m11, m12, m21, m22;
};

// The caller's outline callback: (context as given, character code, the 20-byte glyph metrics record
// it fills, buffer size in bytes, buffer, matrix) → the bytes the outline needs (asked with size 0 and
// no buffer) or the bytes written; below 1 means no outline.
using GROutlineCallback = int32_t (*)(void* context, uint16_t code, uint8_t* metrics, int32_t size,
                                      uint8_t* buffer, const GRFixedMatrix* matrix);

// The bevel record of GRSetBevel (doubles aligned to 8 bytes).
struct GRBevelRecord {
    int32_t kind = 0; // 0 flat out, 2 glow, 3 flat in, 5 pipe
    uint8_t depthSort = 0;
    uint8_t twoChannel = 0;
    uint8_t fold = 0;
    double balance = 0.0;
    double mix = 0.0;
    uint32_t colourA = 0;
    uint32_t colourB = 0;
    double offset = 0.0;
    double distance = 0.0;
    double size = 0.0;
    const uint8_t* lookup = nullptr; // 256 bytes, or null
    double shineWidth = 0.0;
    uint32_t shineColour = 0;
    double shineAngle = 0.0;
    double shinePosition = 0.0;
};

// A texture callback: (x, y, user data) → a 32-bit colour.
using GRTextureCallback = uint32_t (*)(int32_t x, int32_t y, void* user);

// The ramp record of GRSetRamp (doubles aligned to 8 bytes).
struct GRRampRecord {
    uint8_t unused[8] = {};
    double angle = 0.0; // radians
    uint32_t corners[4] = {};
    double shineWidth = 0.0;
    uint32_t shineColour = 0;
    double shineAngle = 0.0;
    double shinePosition = 0.0;
};

// The classic two-colour ramp record of GRSetClassicPainter.
struct GRClassicRampRecord {
    int32_t kind = 0; // 0 linear, other radial
    uint32_t colourA = 0;
    uint32_t colourB = 0;
    double startPercent = 0.0;
    double endPercent = 0.0;
    double angle = 0.0;
    int32_t stripes = 0;
    double shineWidth = 0.0;
    uint32_t shineColour = 0;
    double shineAngle = 0.0;
    double shinePosition = 0.0;
};

// The texture record of GRSetClassicPainter.
struct GRTextureRecord {
    GRTextureCallback callback = nullptr;
    void* user = nullptr;
    int32_t keyChannel = 0; // 1 red, 2 green, 3 blue, 4 alpha of the texture
    uint8_t tint = 0;
    uint8_t invert = 0;
};
