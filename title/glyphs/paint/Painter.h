// The painter set of one character face and its painters. The set has seventeen slots: the coverage
// grid's 4-bit ids choose slots 0..15 (ids 0 and 1 are never painted), slot 16 holds the soft shadow.
// A painter answers, for a pixel of the character image, an alpha on the 0..255 scale (the soft
// shadow's on 0..1) and leaves its colour (floats blue, green, red on 0..255) in its colour fields.
// The set is also the coverage grid record the rasteriser fills and the resolvers read.
#pragma once

#include <cstdint>

#include "title/glyphs/GlyphRecords.h"
#include "title/glyphs/paint/Image.h"
#include "title/glyphs/raster/CoverageGrid.h"

namespace glyphs {

inline constexpr int32_t kPainterSlots = 17;
inline constexpr int32_t kSoftShadowSlot = 16;

struct PainterPoint {
    double x = 0.0;
    double y = 0.0;
};

// Blue, green, red, alpha.
struct Colour4 {
    float b = 255.0f, g = 255.0f, r = 255.0f, a = 255.0f;
};

// A 32-bit colour (blue in the low byte, alpha in the high byte) as four floats on 0..255.
Colour4 UnpackColour(uint32_t colour);

// The texture mixing block: mode at byte 0, mix factor at 8, texture and painter alpha exponents at 16
// and 24 (little-endian).
struct TextureMixing {
    int32_t mode = 0; // 0 alpha mix, 1 tint, 2 key (classic painter only)
    double mix = 0.0;
    double textureExponent = 0.0;
    double painterExponent = 0.0;
};
// A null block reads as 32 zero bytes.
TextureMixing ReadTextureMixing(const uint8_t* block);

// The two factors whose product is v, by the exponent e.
struct SplitFactors {
    double first, second;
};
SplitFactors Split(double v, double e);
// The shine profile: the weight of the ramp colour at t = distance / shine width (below 1), that of the
// shine colour being 1 minus it.
double ShineWeight(double t);
// Stripes: a loop "while t > period, flip and subtract a period" done in one step (a stripe count in the
// millions would take as many steps a pixel). Returns the remainder; odd is set when the loop would
// have flipped an odd number of times.
double StripeRemainder(double t, double period, bool* odd);
// The alpha mix of a texel into a colour by the mixing block's factor and exponents (mode 0); a mixed
// alpha factor below 0.0001 leaves transparent black.
void AlphaMix(Colour4* colour, const Colour4& texel, const TextureMixing& mixing);
// The classic two-colour ramp's weights of colour A and B at distance d between start and end, with
// stripes (0: A before the start; below 0: one smooth ramp).
void ClassicWeights(float d, float start, float end, int32_t stripes, float* wa, float* wb);
// The key mode: alpha scaled by the texel's key channel (1 red, 2 green, 3 blue, 4 alpha; inverted
// with the flag); another channel number leaves alpha.
int32_t KeyAlpha(uint32_t texel, int32_t keyChannel, uint8_t invert, int32_t alpha);
// The tint of a painter channel r (truncated) by a texture byte t, as a signed 16-bit value.
int32_t Tint(int32_t r, int32_t t);

class CShaderMixer;
struct ShaderContext;

// The base of every painter kind.
class CColorApplicator {
public:
    CColorApplicator() = default;
    virtual ~CColorApplicator();
    CColorApplicator(const CColorApplicator&) = delete;
    CColorApplicator& operator=(const CColorApplicator&) = delete;

    virtual float Apply(int32_t x, int32_t y);
    virtual int32_t CoverageAt(int32_t x, int32_t y);
    // Whether Apply answers the same at every pixel and changes nothing, so that a resolver may reuse
    // what it made of one pixel's counts for another's.
    virtual bool PaintsAlike() const { return false; }
    virtual int32_t GetShadowOffsetX() { return 0; }
    virtual int32_t GetShadowOffsetY() { return 0; }
    virtual int32_t GetImageMarginX() { return 0; }
    virtual int32_t GetImageMarginY() { return 0; }
    virtual void SetImageMarginX(int32_t) {}
    virtual void SetImageMarginY(int32_t) {}
    virtual int32_t GetImageWidth() { return 0; }
    virtual int32_t GetImageHeight() { return 0; }
    virtual void SetImageWidth(int32_t) {}
    virtual void SetImageHeight(int32_t) {}
    // Takes the image; a previous one is released.
    virtual void AttachImage(CImage* attached);
    virtual void Prepare(int32_t gridWidth, int32_t gridHeight, double originX, double originY);

    CImage* image = nullptr; // owned unless its keep flag is set
    Colour4 colour;
    double scaleFactor = 1.0;
    uint8_t needsImage = 0;
    uint8_t depthSort = 0;
    double ownCentreX = 0.0, ownCentreY = 0.0, ownHalfWidth = 0.0, ownHalfHeight = 0.0, ownAngle = 0.0;
    uint8_t hasOwnBox = 0;
    uint8_t isStack = 0;
    double halfWidth = 0.0, halfHeight = 0.0, centreX = 0.0, centreY = 0.0; // working box
    double cosTheta = 1.0, sinTheta = 0.0;
    double painterAngle = 0.0;
    int32_t integerOriginX = 0, integerOriginY = 0;
    GRTextureCallback texture = nullptr;
    void* textureUser = nullptr;
    TextureMixing mixing;

protected:
    // Applies the own box, when there is one, to the working box.
    void ApplyOwnBox();
    // (u, v): the pixel's position inside the working box, 0..2W by 0..2H.
    void BoxPosition(int32_t x, int32_t y, float* u, float* v) const;
    // Mixes the texture at (x, y) into the colour: modes 0 and 1 (others leave it).
    void MixTexture(int32_t x, int32_t y);
};

// The shine line shared by the ramp, classic and bevel painters.
struct ShineLine {
    Colour4 colour;
    double width = 0.0, angle = 0.0, position = 0.0;
    double slope = 0.0, intercept = 0.0, shiftX = 0.0, shiftY = 0.0;
    // The geometry over a working box of half extents w, h; negate for the ramp's slope.
    void Prepare(double w, double h, bool negate);
    void Paint(Colour4* c, float u, float v) const;
};

class CNullColor final : public CColorApplicator {
public:
    CNullColor() { colour = {0.0f, 0.0f, 0.0f, 255.0f}; }
    float Apply(int32_t, int32_t) override { return 0.0f; }
    bool PaintsAlike() const override { return true; }
};

class CColor final : public CColorApplicator {
public:
    explicit CColor(uint32_t value) { colour = UnpackColour(value); }
    bool PaintsAlike() const override { return true; }
};

class CRamp final : public CColorApplicator {
public:
    CRamp(const GRRampRecord& record, GRTextureCallback callback, const uint8_t* mixingBlock, void* user);
    float Apply(int32_t x, int32_t y) override;
    void Prepare(int32_t gridWidth, int32_t gridHeight, double originX, double originY) override;

    Colour4 corners[4];
    ShineLine shine;
    double scale = 0.0, ratio = 0.0; // 1 / 2W and 2W / 2H
};

class CClassicPainter final : public CColorApplicator {
public:
    CClassicPainter(const GRClassicRampRecord* ramp, const GRTextureRecord* textureRecord,
                    const uint8_t* mixingBlock);
    float Apply(int32_t x, int32_t y) override;
    void Prepare(int32_t gridWidth, int32_t gridHeight, double originX, double originY) override;

    uint8_t hasRamp = 0, hasTexture = 0;
    int32_t kind = 0;
    Colour4 a, b;
    float startPercent = 0.0f, endPercent = 0.0f, rampAngle = 0.0f;
    int32_t stripes = 0;
    ShineLine shine;
    int32_t keyChannel = 0;
    uint8_t tint = 0, invert = 0;
    float w = 0.0f, h = 0.0f;
    float start = 0.0f, end = 0.0f, band = 0.0f;
};

class CBevel final : public CColorApplicator {
public:
    CBevel(const GRBevelRecord& record, GRTextureCallback callback, const uint8_t* mixingBlock, void* user);
    float Apply(int32_t x, int32_t y) override;
    int32_t CoverageAt(int32_t x, int32_t y) override;
    void Prepare(int32_t gridWidth, int32_t gridHeight, double originX, double originY) override;

    int32_t kind = 0;
    uint8_t twoChannel = 0, fold = 0;
    double balance = 0.0, mix = 0.0;
    Colour4 a, b;
    double offset = 0.0, distance = 0.0, size = 0.0;
    const uint8_t* table = nullptr; // 256 bytes, the caller's
    ShineLine shine;
    int32_t rowStride = 0;
    double mixWeight = 0.0, balanceScale = 0.0, balanceBase = 1.0;
    uint8_t balanced = 0;

private:
    // The low and high byte at (x, y); false outside the image.
    bool Sample(int32_t x, int32_t y, int32_t* low, int32_t* high) const;
};

class CSoftShadow final : public CColorApplicator {
public:
    CSoftShadow(uint8_t casting, double softnessValue, uint32_t value, double offsetXValue,
                float offsetYValue);
    float Apply(int32_t, int32_t) override { return colour.a; }
    int32_t CoverageAt(int32_t x, int32_t y) override;
    int32_t GetShadowOffsetX() override;
    int32_t GetShadowOffsetY() override;
    int32_t GetImageMarginX() override { return marginX; }
    int32_t GetImageMarginY() override { return marginY; }
    void SetImageMarginX(int32_t v) override { marginX = v; }
    void SetImageMarginY(int32_t v) override { marginY = v; }
    int32_t GetImageWidth() override { return imageWidth; }
    int32_t GetImageHeight() override { return imageHeight; }
    void SetImageWidth(int32_t v) override { imageWidth = v; }
    void SetImageHeight(int32_t v) override { imageHeight = v; }
    void Prepare(int32_t gridWidth, int32_t gridHeight, double originX, double originY) override;

    uint8_t castingSlot = 0;
    int32_t softness = 0;
    double offsetX = 0.0, offsetY = 0.0;
    int32_t marginX = 0, marginY = 0, imageWidth = 0, imageHeight = 0;
};

// What a shader of a stack painter sees: the pixel, sixteen colour registers, the character geometry
// and the mask images.
struct ShaderContext {
    int32_t x = 0, y = 0;
    Colour4 registers[16];
    uint32_t* pixels = nullptr;
    int32_t originX = 0, originY = 0;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    int32_t pixelStride = 0;
    double aspectRatio = 0.0;
    const uint16_t* grid = nullptr;
    int32_t gridWidth = 0, gridHeight = 0;
    double angle = 0.0;
    PainterPoint facePoints[4], extentPoints[4], originPoint;
    CImage* masks[4] = {};
    int32_t shadowOffsetX = 0, shadowOffsetY = 0;
};

// The shader base: Bind once per painting, Shade once per pixel, Release when the painter goes.
class CShaderMixer {
public:
    virtual ~CShaderMixer() = default;
    virtual void Bind(ShaderContext*) {}
    virtual void Shade(ShaderContext* context) = 0;
    // Deletes the shader.
    virtual void Release() { delete this; }
    uint8_t onceOnly = 0; // 1: bound but not shaded per pixel
};

class CStackPainter final : public CColorApplicator {
public:
    explicit CStackPainter(bool sortByDepth);
    ~CStackPainter() override;
    float Apply(int32_t x, int32_t y) override;
    int32_t CoverageAt(int32_t x, int32_t y) override;
    int32_t GetShadowOffsetX() override { return context.shadowOffsetX; }
    int32_t GetShadowOffsetY() override { return context.shadowOffsetY; }
    int32_t GetImageMarginX() override { return context.masks[0] != nullptr ? context.masks[0]->marginX : 0; }
    int32_t GetImageMarginY() override { return context.masks[0] != nullptr ? context.masks[0]->marginY : 0; }
    int32_t GetImageWidth() override { return context.masks[0] != nullptr ? context.masks[0]->width : 0; }
    int32_t GetImageHeight() override { return context.masks[0] != nullptr ? context.masks[0]->height : 0; }
    // Its position in the shader list; -1 when the lists are full.
    int32_t AddShader(CShaderMixer* shader);
    void Bind();

    static constexpr int32_t kMaxShaders = 32;
    CShaderMixer* shaders[kMaxShaders] = {};
    CShaderMixer* perPixel[kMaxShaders] = {};
    int32_t shaderCount = 0, perPixelCount = 0;
    ShaderContext context;
    uint8_t parameters[4][32] = {};
};

// Fields in record order. Owns the painters in its slots; refers to the grid and the pixels.
class CPainter {
public:
    CPainter() = default;
    virtual ~CPainter();
    CPainter(const CPainter&) = delete;
    CPainter& operator=(const CPainter&) = delete;

    // The id at sub-sample (x, y) of the attached grid; the caller keeps x and y inside it.
    int32_t IdAt(int32_t x, int32_t y) const { return GridIdAt(grid, gridWidth, x, y); }
    // Attaches a grid of width × height pixels (unitsPerRow 4 × width).
    void AttachGrid(uint16_t* attached, int32_t width, int32_t height);

    // Installers: slots 0..15 (a larger one uses 1; a negative one installs nothing). Each deletes the
    // painter the slot held and returns the new one, or null.
    CColorApplicator* InstallNull(int32_t slot);
    CColorApplicator* InstallColour(int32_t slot, uint32_t value);
    CRamp* InstallRamp(int32_t slot, const GRRampRecord& record, GRTextureCallback callback,
                       const uint8_t* mixingBlock, void* user);
    CBevel* InstallBevel(int32_t slot, const GRBevelRecord& record, GRTextureCallback callback,
                         const uint8_t* mixingBlock, void* user);
    CClassicPainter* InstallClassic(int32_t slot, const GRClassicRampRecord* ramp,
                                    const GRTextureRecord* texture, const uint8_t* mixingBlock);
    // Always slot 16.
    CSoftShadow* InstallSoftShadow(uint8_t casting, double softness, uint32_t value, double offsetX,
                                   float offsetY);
    // Slots 0..16, a larger one uses 1.
    CStackPainter* InstallStack(int32_t slot, bool depthSortFlag);
    // Adds a shader to the stack painter of slot 0..16: its position, or -1 when nothing was added.
    int32_t AddShader(int32_t slot, CShaderMixer* shader);
    // Copies a 32-byte block into parameter block 0..3: block × 32, or -1 when nothing was copied.
    int32_t SetParameterBlock(int32_t slot, int32_t block, const uint8_t* data);
    // The own box of the painter in slot 0..15; others change nothing.
    void SetOwnBox(int32_t slot, double cx, double cy, double hw, double hh, double angleValue);

    // Hands every painter the set's scale factor, box, angle and origin and prepares it; stack
    // painters get their shader context and bind their shaders.
    void PreparePainters(int32_t x, int32_t y);

    // Resolvers of one layer (the painter set's own grid): see Resolvers.cpp.
    void ResolveRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void ResolveShadowRect(int32_t x, int32_t y, int32_t width, int32_t height);

    const uint16_t* row = nullptr; // the row IdAt last read
    int32_t unitsPerRow = 0;       // 4 × gridWidth
    int32_t wordsPerRow = 0;       // 2 × gridWidth
    int32_t gridHeight = 0;
    double boxHalfWidth = 0.0, boxHalfHeight = 0.0, boxCentreX = 0.0, boxCentreY = 0.0;
    double angle = 0.0;                  // radians
    double originX = 0.0, originY = 0.0; // the grid's origin in surface pixels
    int32_t pixelStride = 0;
    // 0 composites over the surface, other values replace it within the coverage; 2 also paints the
    // plans one by one.
    int32_t mode = 0;
    int32_t gridWidth = 0;
    CColorApplicator* slots[kPainterSlots] = {};
    uint16_t* grid = nullptr;
    uint32_t* pixels = nullptr;
    double aspectRatio = 0.0;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    PainterPoint facePoints[4] = {};
    PainterPoint extentPoints[4] = {};
    PainterPoint originPoint;
    double scaleFactor = 1.0; // GRSetOpacity

private:
    template <typename T> T* Put(int32_t slot, T* painter);
};

// The slot an installer uses for n: n for 0..last, 1 above it, -1 below 0.
int32_t InstallSlot(int32_t n, int32_t last);

} // namespace glyphs
