// The shaders of the stack painter. Per-pixel arithmetic is in doubles over float registers; every
// division that a degenerate geometry, radius or stripe count could make undefined is guarded, so no
// pixel becomes a NaN.
#include "title/glyphs/paint/Shaders.h"

#include <algorithm>
#include <cmath>

namespace glyphs {

namespace {

// The arguments come as red, green, blue, alpha, while Colour4 is filled in the order blue, green,
// red, alpha.
Colour4 Doubles(double red, double green, double blue, double alpha) {
    return {float(blue), float(green), float(red), float(alpha)};
}

double Distance(PainterPoint a, PainterPoint b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

PainterPoint Midpoint(PainterPoint a, PainterPoint b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// 1 / aspect ratio; 1 for a ratio that is not a positive number.
double InverseAspect(const ShaderContext& c) {
    return c.aspectRatio > 0 && std::isfinite(c.aspectRatio) ? 1.0 / c.aspectRatio : 1.0;
}

// The line through two points as slope and intercept, both slopes kept away from 0.
void LineThrough(PainterPoint a, PainterPoint b, double* slope, double* intercept) {
    // A vertical line becomes a very steep one: through (5, 0) and (5, 10) the slope is 1,000,000.
    // Two equal points end up as a nearly level line through that point.
    double dx = b.x - a.x;
    if (std::fabs(dx) < 0.00001) dx = 0.00001;
    double k = (b.y - a.y) / dx;
    if (!std::isfinite(k)) k = 0.00001;
    // LineDistance divides by the slope, so a level line must not keep a slope of 0.
    if (std::fabs(k) < 0.00001) k = 0.00001;
    *slope = k;
    *intercept = a.y - k * a.x;
}

// The distance of (x, y) from the line, horizontal distances scaled by 1 / aspect; dy on the side.
double LineDistance(double k, double c, double inverseAspect, double x, double y, double* side) {
    // The vertical and horizontal gaps to the line are the legs of a right triangle, and the
    // distance is its height over the hypotenuse. For the line y = x and the point (0, 2) the gaps
    // are −2 and 2, so the distance is 4 / √8, about 1.414, and side is −2.
    const double dy = k * x + c - y;
    const double dx = ((y - c) / k - x) * inverseAspect;
    *side = dy;
    const double s = dx * dx + dy * dy;
    // A point exactly on the line has both gaps 0 and would divide by zero; a NaN also ends here.
    if (!(s > 0)) return 0.0;
    const double d = std::fabs(dx * dy) / std::sqrt(s);
    return std::isfinite(d) ? d : 0.0;
}

// The weights are not normalised here; the callers pass pairs that add up to 1.
Colour4 Blend(const Colour4& a, double wa, const Colour4& b, double wb) {
    return {float(wa * a.b + wb * b.b), float(wa * a.g + wb * b.g), float(wa * a.r + wb * b.r),
            float(wa * a.a + wb * b.a)};
}

// r² / (r² + (1 − r)²): the smooth step of the two-colour ramps.
double Smooth(double r) {
    // Smooth(0.25) is 0.0625 / 0.625 = 0.1 and Smooth(0.5) is 0.5. Smooth(1 − r) equals 1 −
    // Smooth(r), so a ramp can be run backwards by passing 1 − r.
    const double a = r * r, b = (1 - r) * (1 - r);
    return a + b > 0 ? a / (a + b) : 0.0;
}

} // namespace

PainterPoint ImagePoint(const ShaderContext& c, double x, double y) {
    return {x - c.originX, y - c.originY};
}

// Shows mask 0 as an opaque grey in register 0; without a mask, or outside it, the pixel is black.
void CTestShader::Shade(ShaderContext* c) {
    const CImage* mask = c->masks[0];
    int32_t v = 0;
    if (mask != nullptr) {
        // Adding the margins lets pixels left of or above the character read the mask's border:
        // with a margin of 3, x = −2 reads column 1.
        const int64_t column = int64_t(mask->marginX) + c->x, line = int64_t(mask->marginY) + c->y;
        const uint64_t at = uint64_t(line) * uint64_t(mask->width) + uint64_t(column);
        // The column is checked against the width because a column too far right would otherwise
        // read from the next row; the buffer size bounds the rows.
        if (column >= 0 && line >= 0 && column < mask->width && at < mask->pixels.size())
            v = mask->pixels[at];
    }
    c->registers[0] = {float(v), float(v), float(v), 255.0f};
}

CSetRGBA::CSetRGBA(int32_t reg, double red, double green, double blue, double alpha)
    : target(reg), value(Doubles(red, green, blue, alpha)) {
    // The register is written once in Bind, and the inherited Shade does nothing.
    onceOnly = 1;
}

void CSetRGBA::Bind(ShaderContext* c) {
    // The base Bind must come first, because Register reaches the registers through the context it
    // stores.
    CShaderMixer_implementation::Bind(c);
    Register(target) = value;
}

CTranslateShadow::CTranslateShadow(int32_t x, int32_t y) : offsetX(x), offsetY(y) {
    onceOnly = 1;
}

void CTranslateShadow::Bind(ShaderContext* c) {
    CShaderMixer_implementation::Bind(c);
    // The offset replaces the context's value rather than adding to it, so the last such shader
    // bound to a context wins.
    c->shadowOffsetX = offsetX;
    c->shadowOffsetY = offsetY;
}

void CScaleAlpha::Shade(ShaderContext* c) {
    Colour4& r = c->registers[target & 15];
    // The product is not clamped: an alpha of 200 with a factor of 1.5 is stored as 300.
    r.a = float(r.a * factor);
}

void CClassicTexture::Shade(ShaderContext* c) {
    // Without a callback the register keeps whatever an earlier shader left in it.
    if (callback == nullptr) return;
    // The callback gets surface coordinates, so the origin that ImagePoint takes off is added back
    // here.
    const uint32_t t = callback(c->x + c->originX, c->y + c->originY, user);
    // The packed colour has blue in its low byte and alpha in its high byte: 0x80FF0040 becomes
    // blue 64, green 0, red 255, alpha 128.
    c->registers[target & 15] = {float(t & 0xFF), float((t >> 8) & 0xFF), float((t >> 16) & 0xFF),
                                 float(t >> 24)};
}

CClassicFourCornerRamp::CClassicFourCornerRamp(int32_t reg, int32_t geometry, const double corners[8],
                                               const uint32_t colours[4])
    : target(reg), mode(geometry) {
    std::copy(corners, corners + 8, given);
    for (int32_t i = 0; i < 4; ++i) colour[i] = UnpackColour(colours[i]);
}

void CClassicFourCornerRamp::Bind(ShaderContext* c) {
    CShaderMixer_implementation::Bind(c);
    // Modes 1 and 2 take the context's points in reverse, so corner 0 is point 3. Any other mode
    // reads the given array as x, y pairs in surface pixels.
    for (int32_t i = 0; i < 4; ++i) {
        if (mode == 1)
            corner[i] = c->facePoints[3 - i];
        else if (mode == 2)
            corner[i] = c->extentPoints[3 - i];
        else
            corner[i] = ImagePoint(*c, given[2 * i], given[2 * i + 1]);
    }
    // The angle of the edge from corner 0 to corner 1 turns pixel offsets into a position along
    // that edge and one across it.
    const double a = std::atan2(corner[1].y - corner[0].y, corner[1].x - corner[0].x);
    sinA = std::sin(a);
    cosA = std::cos(a);
    const double d01 = Distance(corner[0], corner[1]), d12 = Distance(corner[1], corner[2]);
    // Reciprocals are kept so that Shade only multiplies; an edge of no length gets 0, which holds
    // its coordinate at 0.
    l01 = d01 > 0 ? 1 / d01 : 0;
    l12 = d12 > 0 ? 1 / d12 : 0;
}

void CClassicFourCornerRamp::Shade(ShaderContext* c) {
    const double dx = c->x - corner[0].x, dy = c->y - corner[0].y;
    // Here s runs from 0 to 1 along the edge 0–1 and t from 0 to 1 across it. Pixels beyond the
    // quadrilateral are clamped to its border.
    const double s = std::clamp((dy * sinA + dx * cosA) * l01, 0.0, 1.0);
    const double t = std::clamp((dy * cosA - dx * sinA) * l12, 0.0, 1.0);
    // Each weight is 1 minus the distance to a corner of the unit square. At the centre all four
    // are about 0.293, so each colour counts a quarter; at s = t = 0 only corner 0 has any weight.
    double w[4] = {1 - std::sqrt(t * t + s * s), 1 - std::sqrt(t * t + (1 - s) * (1 - s)),
                   1 - std::sqrt((1 - t) * (1 - t) + (1 - s) * (1 - s)),
                   1 - std::sqrt((1 - t) * (1 - t) + s * s)};
    double sum = 0;
    for (double& v : w) {
        // Corners more than one unit away would weigh negative and are dropped. The next step
        // favours near corners: 0.5 becomes 1, while 1 becomes 3.
        v = std::max(v, 0.0);
        v = v * (2 * v + 1);
        sum += v;
    }
    Colour4 out{0, 0, 0, 0};
    if (sum > 0)
        for (int32_t i = 0; i < 4; ++i) {
            const double k = w[i] / sum;
            out.b = float(out.b + k * colour[i].b);
            out.g = float(out.g + k * colour[i].g);
            out.r = float(out.r + k * colour[i].r);
            out.a = float(out.a + k * colour[i].a);
        }
    Register(target) = out;
}

// The strength arrives on 0..255 and is kept as a fraction, and the colour is stored blue first to
// match the channel order used in Shade.
CClassicShine::CClassicShine(int32_t out, int32_t in, int32_t geometry, double w, double x1, double y1,
                             double x2, double y2, double red, double green, double blue,
                             double strengthValue)
    : target(out), source(in), mode(geometry), width(w), given{x1, y1, x2, y2}, shine{blue, green, red},
      strength(strengthValue / 255) {}

void CClassicShine::Bind(ShaderContext* c) {
    CShaderMixer_implementation::Bind(c);
    const PainterPoint* f = c->facePoints;
    const PainterPoint* e = c->extentPoints;
    PainterPoint a, b;
    // Modes 1 and 2 are the diagonals of the face points, and 5 and 6 those of the extent points.
    // Mode 3 is a vertical line midway between points 0 and 2, mode 4 a level one midway between
    // points 1 and 3.
    switch (mode) {
    case 1:
        a = f[0], b = f[2];
        break;
    case 2:
        a = f[1], b = f[3];
        break;
    case 3:
        a = {(f[0].x + f[2].x) / 2, f[0].y}, b = {(f[0].x + f[2].x) / 2, f[2].y};
        break;
    case 4:
        a = {f[1].x, (f[1].y + f[3].y) / 2}, b = {f[3].x, (f[1].y + f[3].y) / 2};
        break;
    case 5:
        a = e[0], b = e[2];
        break;
    case 6:
        a = e[1], b = e[3];
        break;
    default:
        a = ImagePoint(*c, given[0], given[1]), b = ImagePoint(*c, given[2], given[3]);
        break;
    }
    // Only slope and intercept are kept, so the shine runs along the whole line and does not stop
    // at the two points.
    LineThrough(a, b, &slope, &intercept);
    inverseAspect = InverseAspect(*c);
}

void CClassicShine::Shade(ShaderContext* c) {
    const Colour4& in = Register(source);
    Colour4& out = Register(target);
    double side = 0;
    const double dist = LineDistance(slope, intercept, inverseAspect, c->x, c->y, &side);
    // The distance is never negative, so passing this test means the width is above 0 and the
    // division below is defined.
    if (dist < width) {
        const double h = (1 - ShineWeight(dist / width)) * strength;
        // Source and target may be the same register, so the source is copied before the output is
        // written. Its alpha passes through unchanged.
        const Colour4 from = in;
        out = {float((1 - h) * from.b + h * shine[0]), float((1 - h) * from.g + h * shine[1]),
               float((1 - h) * from.r + h * shine[2]), from.a};
    } else if (&in != &out) {
        // Off the line the source still has to reach the target register, unless they are one and
        // the same.
        out = in;
    }
}

CClassicTwoColorLineralRamp::CClassicTwoColorLineralRamp(int32_t reg, int32_t geometry, int32_t stripeCount,
                                                         double w, double x1, double y1, double x2, double y2,
                                                         uint32_t x, uint32_t y)
    : target(reg), mode(geometry), stripes(stripeCount), givenWidth(w), given{x1, y1, x2, y2},
      colourX(UnpackColour(x)), colourY(UnpackColour(y)) {}

void CClassicTwoColorLineralRamp::Bind(ShaderContext* c) {
    CShaderMixer_implementation::Bind(c);
    const PainterPoint* f = c->facePoints;
    PainterPoint a, b;
    // The axis joins the midpoints of two opposite sides, and the distance from a corner to the
    // midpoint is half a side. For a side of 40, mode 1 has a half width of 20 and mode 2 one of
    // 10; modes 3 and 4 do the same with the other pair of sides.
    if (mode == 1 || mode == 2) {
        a = Midpoint(f[0], f[3]);
        b = Midpoint(f[1], f[2]);
        halfWidth = Distance(f[0], a) / (mode == 2 ? 2 : 1);
    } else if (mode == 3 || mode == 4) {
        a = Midpoint(f[0], f[1]);
        b = Midpoint(f[3], f[2]);
        halfWidth = Distance(f[0], a) / (mode == 4 ? 2 : 1);
    } else {
        a = ImagePoint(*c, given[0], given[1]);
        b = ImagePoint(*c, given[2], given[3]);
        halfWidth = givenWidth;
    }
    // The gain maps distances 0..halfWidth to 0..0.5. A half width of 0 makes it infinite, but
    // Shade's band test returns before using it.
    gain = 0.5 / halfWidth;
    period = stripes > 0 ? halfWidth / stripes : 0;
    // Slope and intercept are the same in both directions of the line. A line that runs leftwards
    // therefore needs the sign of side turned to keep colourX on the same hand of its direction.
    if (std::fabs(std::atan2(b.y - a.y, b.x - a.x)) > 1.5708) flip = 1;
    LineThrough(a, b, &slope, &intercept);
    inverseAspect = InverseAspect(*c);
}

void CClassicTwoColorLineralRamp::Shade(ShaderContext* c) {
    double side = 0;
    const double dist = LineDistance(slope, intercept, inverseAspect, c->x, c->y, &side);
    if (flip != 0) side = -side;
    Colour4& out = Register(target);
    // A half width that is not positive leaves no band between the two colours.
    const bool band = halfWidth > 0 && dist <= halfWidth;
    double wx = 0;
    // Without stripes there is one transition centred on the line, with a solid colour on either
    // side of the band.
    if (stripes <= 0) {
        if (!band) {
            out = side > 0 ? colourX : colourY;
            return;
        }
        // With a half width of 20, a pixel 10 away on the positive side gives r = 0.25, then
        // Smooth(0.75) = 0.9 of colourX; on the line itself the colours are equal.
        double r = dist * gain;
        if (side < 0) r = -r;
        wx = Smooth(r + 0.5);
    } else {
        // With stripes, everything outside the band is colourY on both sides.
        if (!band || !(period > 0)) {
            out = colourY;
            return;
        }
        bool odd = false;
        // The distance has no sign, so the stripes mirror each other across the line. Odd stripes
        // run the ramp backwards, so neighbours meet in the same colour without a jump.
        const double r = StripeRemainder(dist + halfWidth, period, &odd) / period;
        wx = odd ? Smooth(1 - r) : Smooth(r);
    }
    out = Blend(colourX, wx, colourY, 1 - wx);
}

CClassicTwoColorRadialRamp::CClassicTwoColorRadialRamp(int32_t reg, int32_t geometry, int32_t stripeCount,
                                                       double cx, double cy, double outer, double inner,
                                                       uint32_t p, uint32_t q)
    : target(reg), mode(geometry), stripes(stripeCount), given{cx, cy, outer, inner},
      colourP(UnpackColour(p)), colourQ(UnpackColour(q)) {}

void CClassicTwoColorRadialRamp::Bind(ShaderContext* c) {
    CShaderMixer_implementation::Bind(c);
    const PainterPoint* f = c->facePoints;
    // The centre is the mean of the four face points and the radii follow the shorter side. For a
    // side of 40, modes 1 and 3 have an outer radius of 20 and modes 2 and 4 one of 10; only mode
    // 4 has an inner radius, here 5.
    if (mode >= 1 && mode <= 4) {
        centreX = (f[0].x + f[1].x + f[2].x + f[3].x) / 4;
        centreY = (f[0].y + f[1].y + f[2].y + f[3].y) / 4;
        const double shorter = std::min(Distance(f[0], f[3]), Distance(f[0], f[1]));
        outerRadius = (mode == 1 || mode == 3 ? 0.5 : 0.25) * shorter;
        innerRadius = mode == 4 ? outerRadius / 2 : 0;
    } else {
        const PainterPoint centre = ImagePoint(*c, given[0], given[1]);
        centreX = centre.x;
        centreY = centre.y;
        outerRadius = given[2];
        innerRadius = given[3];
    }
    band = outerRadius - innerRadius;
    // Each stripe is a pair of half-stripes, out to colourP and back: a band of 20 with 2 stripes
    // has a period of 5.
    period = stripes > 0 ? band / (2.0 * stripes) : 0;
    inverseAspect = InverseAspect(*c);
}

void CClassicTwoColorRadialRamp::Shade(ShaderContext* c) {
    // The horizontal distance is scaled by the aspect, so rings are drawn as ellipses in pixels
    // when the aspect ratio is not 1.
    const double dx = (centreX - c->x) * inverseAspect, dy = centreY - c->y;
    const double dist = std::sqrt(dx * dx + dy * dy);
    Colour4& out = Register(target);
    double wp = 0;
    if (stripes <= 0) {
        if (dist > outerRadius) {
            out = colourQ;
            return;
        }
        if (dist < innerRadius) {
            out = colourP;
            return;
        }
        // With equal radii only a pixel exactly on that radius gets here; s is then 0, which gives
        // pure colourP instead of dividing by zero.
        const double s = band > 0 ? (dist - innerRadius) / band : 0.0;
        wp = Smooth(1 - s);
    } else {
        // With stripes, the inside of the inner radius is colourQ, whereas the plain ramp fills it
        // with colourP.
        if (dist > outerRadius || dist < innerRadius || !(period > 0)) {
            out = colourQ;
            return;
        }
        bool odd = false;
        // The ramp begins with colourQ at the inner radius. The number of half-stripes is even, so
        // it comes back to colourQ at the outer one.
        const double r = StripeRemainder(dist - innerRadius, period, &odd) / period;
        wp = odd ? Smooth(1 - r) : Smooth(r);
    }
    out = Blend(colourP, wp, colourQ, 1 - wp);
}

void CClassicMix::Shade(ShaderContext*) {
    Colour4& out = Register(target);
    // Both sources are copied first, since the output may be one of them.
    const Colour4 a = Register(one), b = Register(two);
    switch (kind) {
    case Kind::Tint: {
        // Channels are cut to whole numbers before tinting, and the output takes its alpha from
        // the first register alone.
        auto tint = [](float r, float t) { return float(Tint(int32_t(r), int32_t(t))); };
        out = {tint(a.b, b.b), tint(a.g, b.g), tint(a.r, b.r), a.a};
        break;
    }
    case Kind::KeyKey:
        // A mix of 1 gives the first register's colour and 0 the second's. The alphas are
        // multiplied on a 0..255 scale whatever the mix: 255 with 128 gives 128.
        out = {float(b.b + (a.b - b.b) * mix), float(b.g + (a.g - b.g) * mix), float(b.r + (a.r - b.r) * mix),
               a.a * b.a * 0.003921569f};
        break;
    case Kind::AlphaKey: {
        // This is the first register's alpha drawn towards 255 as the mix falls. With alpha 0 and
        // a mix of 0.5 it is 127.5, and the channel formula then returns the second colour
        // unchanged.
        const double e = (a.a - 255.0) * mix + 255.0;
        // Register 1 fully transparent and mixed in whole: nothing is left to show.
        if (!(std::fabs(e) > 0)) {
            out = {0, 0, 0, 0};
            break;
        }
        auto channel = [&](float c1, float c2) {
            return float((c2 + (c1 * a.a / 255.0 - c2) * mix) * (255.0 / e));
        };
        out = {channel(a.b, b.b), channel(a.g, b.g), channel(a.r, b.r), float(e * b.a / 255.0)};
        break;
    }
    case Kind::AlphaAlpha: {
        out.a = float(b.a + (a.a - b.a) * mix);
        // The alpha is the divisor below, so a result that is almost transparent is cleared
        // instead.
        if (out.a < 0.0001f) {
            out = {0, 0, 0, 0};
            break;
        }
        // The sources' alphas are read again: an output register that is a source has its new alpha.
        const float a1 = Register(one).a, a2 = Register(two).a, alpha = out.a;
        auto channel = [&](float c1, float c2) {
            // Colours are mixed weighted by alpha and divided by the mixed alpha, so a transparent
            // source adds no colour. With a separate output, 200 at alpha 255 mixed half and half
            // with anything at alpha 0 stays 200.
            return float((c2 * a2 + (c1 * a1 - c2 * a2) * mix) / alpha);
        };
        out.b = channel(a.b, b.b);
        out.g = channel(a.g, b.g);
        out.r = channel(a.r, b.r);
        break;
    }
    }
}

CBevelShader::CBevelShader(Kind k, int32_t out, int32_t maskIndex, double balanceValue, double offsetValue,
                           double mixValue, int32_t foldFlag, uint32_t high, uint32_t low)
    : kind(k), target(out), mask(maskIndex & 3), offset(offsetValue), fold(foldFlag != 0 ? 1 : 0),
      colourHigh(UnpackColour(high)), colourLow(UnpackColour(low)) {
    // The balance becomes a straight line over the height: 0.25 gives values from 0.75 to 1, −0.25
    // from 1 down to 0.75, and 0 gives 1 everywhere.
    const double beta = std::clamp(std::isnan(balanceValue) ? 0.0 : balanceValue, -1.0, 1.0);
    scale = beta;
    base = beta > 0 ? 1 - beta : 1;
    // A mix of −1 gives 1, 0 gives 0.5 and 1 gives 0. A NaN passes through clamp, which is why it
    // is replaced afterwards.
    lightMix = std::clamp(0.5 - 0.5 * mixValue, 0.0, 1.0);
    if (std::isnan(lightMix)) lightMix = 0.5;
}

void CBevelShader::Shade(ShaderContext* c) {
    const CImage* image = c->masks[mask];
    // DepthLight reads two bytes a pixel, shade then height, and the other kinds one, so the mask
    // must have been made with the matching layout.
    const int32_t bytes = kind == Kind::DepthLight ? 2 : 1;
    int32_t low = 0, high = 0;
    // Without a mask, or for a pixel outside it, both bytes stay 0 and the arithmetic below still
    // runs.
    if (image != nullptr && c->x >= 0 && c->y >= 0 && c->x < image->width) {
        const uint64_t at = (uint64_t(c->y) * uint64_t(image->width) + uint64_t(c->x)) * uint64_t(bytes);
        if (at + uint64_t(bytes) <= image->pixels.size()) {
            low = image->pixels[at];
            high = bytes == 2 ? image->pixels[at + 1] : low;
        }
    }
    double v = 0;
    if (kind == Kind::Simple) {
        v = low / 255.0;
    } else {
        v = high / 255.0 * scale + base;
        // Folding turns the ramp into a tent: 0.25 and 0.75 both become 0.5, and 0.5 becomes 1.
        // The offset is added after the fold, so it shifts the tent as a whole.
        if (fold != 0) v = 2 * (v > 0.5 ? 1 - v : v);
        v = std::clamp(v + offset, 0.0, 1.0);
        if (std::isnan(v)) v = 0;
        // A lightMix of 0 leaves the shade byte alone and 1 leaves the height value alone.
        if (kind == Kind::DepthLight) v = low / 255.0 + (v - low / 255.0) * lightMix;
    }
    Colour4& out = Register(target);
    if (kind == Kind::Simple)
        out = Blend(colourLow, 1 - v, colourHigh, v);
    else
        out = {float(colourLow.b + v * (colourHigh.b - colourLow.b)),
               float(colourLow.g + v * (colourHigh.g - colourLow.g)),
               float(colourLow.r + v * (colourHigh.r - colourLow.r)),
               float(colourLow.a + v * (colourHigh.a - colourLow.a))};
}

CDebugShader::CDebugShader(Kind k, uint32_t value, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    : kind(k), colour(value), points{x1, y1, x2, y2} {
    // Nothing is done per pixel; the drawing waits for Release, which uses the context stored by
    // Bind.
    onceOnly = 1;
}

void CDebugShader::Plot(double x, double y) const {
    const ShaderContext& c = *context_;
    const double column = std::trunc(c.originX + x), row = std::trunc(c.originY + y);
    // Written as a negation so that NaN coordinates are turned away along with points off the
    // surface.
    if (!(column >= 0 && column < c.surfaceWidth && row >= 0 && row < c.surfaceHeight) || c.pixels == nullptr)
        return;
    // The stride is in bytes and is divided by 4 to step in 32-bit pixels; signed arithmetic keeps
    // a negative stride working.
    c.pixels[ptrdiff_t(row) * ptrdiff_t(c.pixelStride / 4) + ptrdiff_t(column)] = colour;
}

void CDebugShader::DrawLine(double x1, double y1, double x2, double y2) const {
    Plot(x1, y1);
    Plot(x2, y2);
    // For a vertical line this is infinite, but then only the walk along y runs, and its x step of
    // 1 / h is 0. For a level line only the walk along x runs, so 1 / 0 is never taken.
    const double h = (y2 - y1) / (x2 - x1);
    // A walk is as long as its points are apart; one from beyond any surface stops after 2^22 steps.
    constexpr int32_t kLongestWalk = 1 << 22;
    int32_t steps = 0;
    if (x2 > x1)
        for (double x = x1, y = y1; x < x2 && steps < kLongestWalk; x += 1, y += h, ++steps) Plot(x, y);
    else if (x2 < x1)
        for (double x = x1, y = y1; x > x2 && steps < kLongestWalk; x -= 1, y -= h, ++steps) Plot(x, y);
    // The line is walked a second time by rows to close the gaps of a steep one: from (0, 0) to
    // (2, 10) the first walk plots 2 points and this one 10.
    steps = 0;
    if (y2 > y1)
        for (double y = y1, x = x1; y < y2 && steps < kLongestWalk; y += 1, x += 1 / h, ++steps) Plot(x, y);
    else if (y2 < y1)
        for (double y = y1, x = x1; y > y2 && steps < kLongestWalk; y -= 1, x -= 1 / h, ++steps) Plot(x, y);
}

void CDebugShader::Release() {
    // A shader that was never bound has nowhere to draw and is only deleted. For a bound one, the
    // context and its surface must still exist at this moment.
    if (context_ != nullptr) {
        const ShaderContext& c = *context_;
        const PainterPoint* four =
            kind == Kind::FacePoints || kind == Kind::FaceLines ? c.facePoints : c.extentPoints;
        switch (kind) {
        case Kind::Origin:
            Plot(c.originPoint.x, c.originPoint.y);
            break;
        case Kind::FacePoints:
        case Kind::ExtentPoints:
            for (int32_t i = 0; i < 4; ++i) Plot(four[i].x, four[i].y);
            break;
        case Kind::Point:
            // The given points are surface pixels and Plot adds the origin, so it is taken off
            // first.
            Plot(points[0] - c.originX, points[1] - c.originY);
            break;
        case Kind::Line:
            DrawLine(points[0] - c.originX, points[1] - c.originY, points[2] - c.originX,
                     points[3] - c.originY);
            break;
        case Kind::FaceLines:
        case Kind::ExtentLines:
            // The remainder joins point 3 back to point 0 and closes the outline.
            for (int32_t i = 0; i < 4; ++i)
                DrawLine(four[i].x, four[i].y, four[(i + 1) % 4].x, four[(i + 1) % 4].y);
            break;
        }
    }
    // The shader frees itself, so it must have been created with new and must not be used after
    // this call.
    delete this;
}

} // namespace glyphs
