// The shaders a stack painter runs for each pixel over its shader context: colour registers set once,
// ramps, a shine line, a texture, mixes of two registers, bevels read from the mask images, and the
// debug shaders that draw points and lines straight into the surface when their painter goes. Colours
// given as doubles are red, green, blue, alpha on 0..255; register numbers are 0..15 (others are taken
// modulo 16) and mask indices 0..3 (others modulo 4).
#pragma once

#include <cstdint>

#include "title/glyphs/GlyphRecords.h"
#include "title/glyphs/paint/Painter.h"

namespace glyphs {

// The base of the shaders: the context it was bound to (null before).
class CShaderMixer_implementation : public CShaderMixer {
public:
    void Bind(ShaderContext* context) override { context_ = context; }
    void Shade(ShaderContext*) override {}

protected:
    Colour4& Register(int32_t n) const { return context_->registers[n & 15]; }
    ShaderContext* context_ = nullptr;
};

// The geometry modes of the ramps and the shine: a point given in surface pixels, moved into the
// character image by the context's integer origin.
PainterPoint ImagePoint(const ShaderContext& c, double x, double y);

class CTestShader final : public CShaderMixer_implementation {
public:
    void Shade(ShaderContext* c) override;
};

class CSetRGBA final : public CShaderMixer_implementation {
public:
    CSetRGBA(int32_t reg, double red, double green, double blue, double alpha);
    void Bind(ShaderContext* c) override;
    int32_t target;
    Colour4 value;
};

class CTranslateShadow final : public CShaderMixer_implementation {
public:
    CTranslateShadow(int32_t x, int32_t y);
    void Bind(ShaderContext* c) override;
    int32_t offsetX, offsetY;
};

class CScaleAlpha final : public CShaderMixer_implementation {
public:
    CScaleAlpha(int32_t reg, double f) : target(reg), factor(f) {}
    void Shade(ShaderContext* c) override;
    int32_t target;
    double factor;
};

class CClassicTexture final : public CShaderMixer_implementation {
public:
    CClassicTexture(int32_t reg, GRTextureCallback cb, void* u) : target(reg), callback(cb), user(u) {}
    void Shade(ShaderContext* c) override;
    int32_t target;
    GRTextureCallback callback;
    void* user;
};

class CClassicFourCornerRamp final : public CShaderMixer_implementation {
public:
    CClassicFourCornerRamp(int32_t reg, int32_t geometry, const double corners[8], const uint32_t colours[4]);
    void Bind(ShaderContext* c) override;
    void Shade(ShaderContext* c) override;
    int32_t target, mode;
    double given[8];
    PainterPoint corner[4];
    Colour4 colour[4];
    double sinA = 0, cosA = 1, l01 = 0, l12 = 0;
};

class CClassicShine final : public CShaderMixer_implementation {
public:
    CClassicShine(int32_t out, int32_t in, int32_t geometry, double w, double x1, double y1, double x2,
                  double y2, double red, double green, double blue, double strengthValue);
    void Bind(ShaderContext* c) override;
    void Shade(ShaderContext* c) override;
    int32_t target, source, mode;
    double width, given[4];
    double shine[3]; // blue, green, red
    double strength;
    double slope = 0, intercept = 0, inverseAspect = 1;
};

class CClassicTwoColorLineralRamp final : public CShaderMixer_implementation {
public:
    CClassicTwoColorLineralRamp(int32_t reg, int32_t geometry, int32_t stripeCount, double w, double x1,
                                double y1, double x2, double y2, uint32_t x, uint32_t y);
    void Bind(ShaderContext* c) override;
    void Shade(ShaderContext* c) override;
    int32_t target, mode, stripes;
    double givenWidth, given[4];
    Colour4 colourX, colourY;
    double halfWidth = 0, gain = 0, period = 0, slope = 0, intercept = 0, inverseAspect = 1;
    uint8_t flip = 0;
};

class CClassicTwoColorRadialRamp final : public CShaderMixer_implementation {
public:
    CClassicTwoColorRadialRamp(int32_t reg, int32_t geometry, int32_t stripeCount, double cx, double cy,
                               double outer, double inner, uint32_t p, uint32_t q);
    void Bind(ShaderContext* c) override;
    void Shade(ShaderContext* c) override;
    int32_t target, mode, stripes;
    double given[4]; // centre x, y, outer and inner radius
    Colour4 colourP, colourQ;
    double centreX = 0, centreY = 0, outerRadius = 0, innerRadius = 0, band = 0, period = 0,
           inverseAspect = 1;
};

// Mixes of two registers (or a tint register and a texture register) into the output register.
class CClassicMix : public CShaderMixer_implementation {
public:
    enum class Kind { Tint, KeyKey, AlphaKey, AlphaAlpha };
    CClassicMix(Kind k, int32_t out, int32_t first, int32_t second, double m)
        : kind(k), target(out), one(first), two(second), mix(m) {}
    void Shade(ShaderContext* c) override;
    Kind kind;
    int32_t target, one, two;
    double mix;
};

// The bevels read mask image `mask` at the pixel, rows width pixels apart.
class CBevelShader : public CShaderMixer_implementation {
public:
    enum class Kind { Simple, Depth, DepthLight };
    CBevelShader(Kind k, int32_t out, int32_t maskIndex, double balanceValue, double offsetValue,
                 double mixValue, int32_t foldFlag, uint32_t high, uint32_t low);
    void Shade(ShaderContext* c) override;
    Kind kind;
    int32_t target, mask;
    double scale, base, offset, lightMix;
    uint8_t fold;
    Colour4 colourHigh, colourLow;
};

// The debug shaders: points and lines of one colour, drawn into the surface when released.
class CDebugShader : public CShaderMixer_implementation {
public:
    enum class Kind { Origin, FacePoints, ExtentPoints, Point, Line, FaceLines, ExtentLines };
    CDebugShader(Kind k, uint32_t value, int32_t x1 = 0, int32_t y1 = 0, int32_t x2 = 0, int32_t y2 = 0);
    void Release() override;
    Kind kind;
    uint32_t colour;
    int32_t points[4];

private:
    void Plot(double x, double y) const;
    void DrawLine(double x1, double y1, double x2, double y2) const;
};

// The shaders of the export table by name: each is one kind of the general shader above it.
class CClassicMixTint final : public CClassicMix {
public:
    CClassicMixTint(int32_t out, int32_t tint, int32_t texture)
        : CClassicMix(Kind::Tint, out, tint, texture, 0.0) {}
};
class CClassicMixKeyKey final : public CClassicMix {
public:
    CClassicMixKeyKey(int32_t out, int32_t one, int32_t two, double mix)
        : CClassicMix(Kind::KeyKey, out, one, two, mix) {}
};
class CClassicMixAlphaKey final : public CClassicMix {
public:
    CClassicMixAlphaKey(int32_t out, int32_t one, int32_t two, double mix)
        : CClassicMix(Kind::AlphaKey, out, one, two, mix) {}
};
class CClassicMixAlphaAlpha final : public CClassicMix {
public:
    CClassicMixAlphaAlpha(int32_t out, int32_t one, int32_t two, double mix)
        : CClassicMix(Kind::AlphaAlpha, out, one, two, mix) {}
};
class CBevelSimple final : public CBevelShader {
public:
    CBevelSimple(int32_t out, int32_t mask, uint32_t high, uint32_t low)
        : CBevelShader(Kind::Simple, out, mask, 0.0, 0.0, 0.0, 0, high, low) {}
};
class CDepthBevel final : public CBevelShader {
public:
    CDepthBevel(int32_t out, int32_t mask, double balance, double offset, int32_t fold, uint32_t high,
                uint32_t low)
        : CBevelShader(Kind::Depth, out, mask, balance, offset, 0.0, fold, high, low) {}
};
class CDepthLightBevel final : public CBevelShader {
public:
    CDepthLightBevel(int32_t out, int32_t mask, double balance, double offset, double mix, int32_t fold,
                     uint32_t high, uint32_t low)
        : CBevelShader(Kind::DepthLight, out, mask, balance, offset, mix, fold, high, low) {}
};
class CPaintOryginPoint final : public CDebugShader {
public:
    explicit CPaintOryginPoint(uint32_t colour) : CDebugShader(Kind::Origin, colour) {}
};
class CPaintFaceExtendsPoints final : public CDebugShader {
public:
    explicit CPaintFaceExtendsPoints(uint32_t colour) : CDebugShader(Kind::FacePoints, colour) {}
};
class CPaintExtendsPoints final : public CDebugShader {
public:
    explicit CPaintExtendsPoints(uint32_t colour) : CDebugShader(Kind::ExtentPoints, colour) {}
};
class CPaintPoint final : public CDebugShader {
public:
    CPaintPoint(int32_t x, int32_t y, uint32_t colour) : CDebugShader(Kind::Point, colour, x, y) {}
};
class CPaintLine final : public CDebugShader {
public:
    CPaintLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
        : CDebugShader(Kind::Line, colour, x1, y1, x2, y2) {}
};
class CPaintFaceExtendsLines final : public CDebugShader {
public:
    explicit CPaintFaceExtendsLines(uint32_t colour) : CDebugShader(Kind::FaceLines, colour) {}
};
class CPaintExtendsLines final : public CDebugShader {
public:
    explicit CPaintExtendsLines(uint32_t colour) : CDebugShader(Kind::ExtentLines, colour) {}
};

} // namespace glyphs
