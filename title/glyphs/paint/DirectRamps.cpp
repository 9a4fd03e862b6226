// The direct ramps. They share the painters' records, shine profile, split, tint and key rules, but
// weigh and blend by their own formulas.
#include "title/glyphs/paint/DirectRamps.h"

#include <algorithm>
#include <cmath>

#include "title/glyphs/paint/Painter.h"

namespace glyphs {

namespace {

// A rounded π/2, as the shine axis uses it.
constexpr double kShineQuarter = 1.570796325;

// An angle within 0.001 of zero becomes 0.001, whichever its sign: 0 and -0.0005 both do, while
// -0.5 stays. A slope of 0 would make ShineAxis::Distance divide by zero.
double ShineAngle(double a) {
    return a > -0.001 && a < 0.001 ? 0.001 : a;
}

// The distance from (u, v) to the shine line through a box of width w and height h, moved along its
// normal by the position; the line is that of angle psi.
struct ShineAxis {
    double k = 0, c = 0, sx = 0, sy = 0;
    ShineAxis(double psi, double w, double h, double diagonal, double position) {
        k = std::tan(psi);
        // The intercept puts the line through the centre of the box: with w = 100, h = 50 and k =
        // 1, c is -25, and at u = 50 the line lies at 25 = h / 2.
        c = (h - k * w) * 0.5;
        // A position of 1 shifts by half the diagonal. Distance adds the shift to the sample and
        // not to the line, so the line itself appears moved the opposite way.
        const double reach = diagonal * position * 0.5;
        sx = std::cos(psi + kShineQuarter) * reach;
        sy = std::sin(psi + kShineQuarter) * reach;
    }
    // e1 on the slope's side and e2 across: negative when both are 0.
    double Distance(double u, double v) const {
        const double U = u + sx, V = v + sy;
        // e1 is the gap measured along v and e2 the gap measured along u. They are the legs of a
        // right triangle whose height over the hypotenuse is the distance: 4 and 4 give 16 /
        // sqrt(32), about 2.83.
        const double e1 = std::fabs(c + k * U - V), e2 = std::fabs((V - c) / k - U);
        // On the line both gaps are 0 and the quotient would be 0 / 0. The box ramps raise the -1
        // to 0; the whole-block ramp tests for it.
        if (e1 + e2 == 0) return -1;
        return e1 * e2 / std::sqrt(e1 * e1 + e2 * e2);
    }
};

// Pixel (x, y) of the block, rows `step` pixels apart.
uint32_t& PixelOf(const GRPixelBlock& block, int32_t x, int32_t y, int64_t step) {
    // The step counts pixels, not bytes, and the product is formed in 64 bits so that a tall, wide
    // block does not overflow it.
    return static_cast<uint32_t*>(block.pixels)[int64_t(y) * step + x];
}

bool Empty(const GRPixelBlock& block) {
    return block.pixels == nullptr || block.width <= 0 || block.height <= 0;
}

// Channels truncated toward zero and put together; kept to 0..255 (the formulas do not leave it).
uint32_t Pack(float b, float g, float r, float a) {
    // NaN fails both comparisons and gives 0, as negatives do; 254.9 gives 254 and 300 gives 255.
    // Without the tests, bits of one channel could spill into the next.
    auto byte = [](float v) { return v >= 0 && v < 256 ? uint32_t(v) : v >= 256 ? 255u : 0u; };
    return byte(b) | byte(g) << 8 | byte(r) << 16 | byte(a) << 24;
}

// The four weights (1 − distance / D)^4 of the corners at (0, 0), (w, 0), (w, h), (0, h), normalised.
void CornerWeights(double u, double v, double w, double h, double diagonal, double out[4]) {
    const double d[4] = {std::hypot(u, v), std::hypot(w - u, v), std::hypot(w - u, h - v),
                         std::hypot(u, h - v)};
    double sum = 0;
    for (int32_t k = 0; k < 4; ++k) {
        // q is 1 at the corner and 0 one diagonal away. At the centre of the box each q is 0.5,
        // each weight 0.0625 and the sum 0.25, so every corner ends up with a quarter.
        const double q = 1 - d[k] / diagonal;
        out[k] = q * q * q * q;
        sum += out[k];
    }
    for (int32_t k = 0; k < 4; ++k) out[k] = sum > 0 ? out[k] / sum : 0.25;
}

// The weights come normalised from CornerWeights, so inside the box the result stays between the
// smallest and the largest corner value. Sums are kept in double and narrowed once at the end.
Colour4 Weighted(const Colour4 corners[4], const double w[4]) {
    double b = 0, g = 0, r = 0, a = 0;
    for (int32_t k = 0; k < 4; ++k) {
        b += w[k] * corners[k].b;
        g += w[k] * corners[k].g;
        r += w[k] * corners[k].r;
        a += w[k] * corners[k].a;
    }
    return {float(b), float(g), float(r), float(a)};
}

// The box in floats, relative to a whole-pixel origin, so that the pixel loops can use block
// coordinates from 0 and add ox and oy back just for the texture callback.
struct BoxFrame {
    int32_t ox, oy;
    float cx, cy, c, s, w, h, diagonal;
    BoxFrame(const DirectBox& box, double theta) {
        // The range test comes before the cast, because converting an unrepresentable double to
        // int32_t is undefined; such an origin, or NaN, counts as 0. An origin of 100.9 gives 100,
        // and a centre of 120.5 then becomes 20.5.
        ox = int32_t(std::trunc(std::fabs(box.originX) < 2147483647.0 ? box.originX : 0));
        oy = int32_t(std::trunc(std::fabs(box.originY) < 2147483647.0 ? box.originY : 0));
        cx = float(box.centreX - ox);
        cy = float(box.centreY - oy);
        c = float(std::cos(theta));
        s = float(std::sin(theta));
        w = float(box.halfWidth);
        h = float(box.halfHeight);
        // The full diagonal from half sides: 30 and 40 give sides of 60 and 80 and a diagonal of
        // 100.
        diagonal = std::sqrt((2 * w) * (2 * w) + (2 * h) * (2 * h));
    }
};

} // namespace

// Truncation comes before the range test, so -0.5 becomes 0 while -3 gives 255. NaN gives 255 as
// well, the opposite of Pack.
uint32_t StoredChannel(double v) {
    const double t = std::trunc(v);
    return t >= 0 && t < 256 ? uint32_t(t) : 255u;
}

void FillRectangle(const GRPixelBlock& block, uint32_t value) {
    if (Empty(block)) return;
    const int64_t step = block.stride / 4;
    for (int32_t y = 0; y < block.height; ++y)
        for (int32_t x = 0; x < block.width; ++x) PixelOf(block, x, y, step) = value;
}

// Pixels are sampled at their whole coordinates, so pixel (0, 0) lies exactly on the first corner.
// In a 30 by 40 block its raw weights are 1, 0.0256, 0 and 0.0016, so that corner still gets about
// 97 percent and not all.
void PaintFourCornerRamp(const GRPixelBlock& block, const GRRampRecord& ramp) {
    if (Empty(block)) return;
    const double W = block.width, H = block.height, D = std::sqrt(W * W + H * H);
    Colour4 corners[4];
    for (int32_t k = 0; k < 4; ++k) corners[k] = UnpackColour(ramp.corners[k]);
    const Colour4 shine = UnpackColour(ramp.shineColour);
    const ShineAxis axis(ShineAngle(ramp.shineAngle), W, H, D, ramp.shinePosition);
    for (int32_t y = 0; y < block.height; ++y)
        for (int32_t x = 0; x < block.width; ++x) {
            double w[4];
            CornerWeights(x, y, W, H, D, w);
            double b = 0, g = 0, r = 0, a = 0;
            for (int32_t k = 0; k < 4; ++k) {
                b += w[k] * corners[k].b;
                g += w[k] * corners[k].g;
                r += w[k] * corners[k].r;
                a += w[k] * corners[k].a;
            }
            const double d = axis.Distance(x, y);
            // A shine width of 0 fails this test for every distance, which also keeps the division
            // below from meeting a zero.
            if (d >= 0 && d < ramp.shineWidth) {
                const double t = ShineWeight(d / ramp.shineWidth);
                // The ramp's channel is truncated before the blend and the result after it: at d /
                // width = 0.4, t is 0.5, and 100.9 under a shine of 200 gives 150. Alpha keeps the
                // ramp's value.
                b = std::trunc(t * std::trunc(b) + (1 - t) * shine.b);
                g = std::trunc(t * std::trunc(g) + (1 - t) * shine.g);
                r = std::trunc(t * std::trunc(r) + (1 - t) * shine.r);
            }
            static_cast<uint32_t*>(block.pixels)[int64_t(x) + int64_t(y) * block.width] =
                StoredChannel(b) | StoredChannel(g) << 8 | StoredChannel(r) << 16 | StoredChannel(a) << 24;
        }
}

void PaintTexturedFourCornerRamp(const GRPixelBlock& block, const DirectBox& box, const GRRampRecord& ramp,
                                 GRTextureCallback callback, const uint8_t* mixing, void* user) {
    if (Empty(block)) return;
    // The box's angle and the ramp's own angle add up, so the corner colours turn with both.
    const BoxFrame f(box, -box.angle - ramp.angle);
    const TextureMixing mix = ReadTextureMixing(mixing);
    Colour4 corners[4];
    for (int32_t k = 0; k < 4; ++k) corners[k] = UnpackColour(ramp.corners[k]);
    const Colour4 shine = UnpackColour(ramp.shineColour);
    const ShineAxis axis(ShineAngle(-ramp.shineAngle - ramp.angle), 2.0 * f.w, 2.0 * f.h, f.diagonal,
                         ramp.shinePosition);
    const int64_t step = block.stride / 4;
    for (int32_t y = 0; y < block.height; ++y)
        for (int32_t x = 0; x < block.width; ++x) {
            const float dx = float(x) - f.cx, dy = float(y) - f.cy;
            // Turns the pixel into the box's axes and moves the origin to its first corner: the
            // box's centre lands on (w, h), and the box spans 0 to 2w and 0 to 2h, as
            // CornerWeights expects.
            const float u = dx * f.c + dy * f.s + f.w, v = dy * f.c - dx * f.s + f.h;
            double w[4];
            CornerWeights(u, v, 2.0 * f.w, 2.0 * f.h, f.diagonal, w);
            Colour4 colour = Weighted(corners, w);
            // The callback gets coordinates with the origin added back. The mixing's mode is not
            // consulted here: a given callback leads to AlphaMix whatever the mode.
            if (callback != nullptr) AlphaMix(&colour, UnpackColour(callback(f.ox + x, f.oy + y, user)), mix);
            if (ramp.shineWidth != 0) {
                const double d = std::max(axis.Distance(u, v), 0.0);
                if (d < ramp.shineWidth) {
                    const double t = ShineWeight(d / ramp.shineWidth);
                    // The colours are weighed by their alphas. Where the ramp is transparent, t =
                    // 0.5 and a shine alpha of 200 give a = 0, s = 100 and alpha 100, and the
                    // colour is purely the shine's.
                    const double a = colour.a * t, s = (1 - t) * shine.a, alpha = a + s;
                    auto channel = [&](float ch, float sh) {
                        return alpha != 0 ? float((a * ch + s * sh) / alpha) : 0.0f;
                    };
                    colour = {channel(colour.b, shine.b), channel(colour.g, shine.g),
                              channel(colour.r, shine.r), float(alpha)};
                }
            }
            PixelOf(block, x, y, step) = Pack(colour.b, colour.g, colour.r, colour.a);
        }
}

void PaintClassicRamp(const GRPixelBlock& block, const DirectBox& box, const GRClassicRampRecord* ramp,
                      const GRTextureRecord* texture) {
    if (Empty(block)) return;
    const BoxFrame f(box, -box.angle);
    float start = 0, end = 0;
    Colour4 a, b, shine;
    float phi = 0;
    if (ramp != nullptr) {
        a = UnpackColour(ramp->colourA);
        b = UnpackColour(ramp->colourB);
        shine = UnpackColour(ramp->shineColour);
        phi = float(ramp->angle);
        const float s = float(ramp->startPercent), e = float(ramp->endPercent);
        if (ramp->kind == 0) {
            // Percentages count down from the far side: with h = 50, 80 percent gives 20 and 20
            // percent gives 80 on a scale of 0 to 2h. The other branch measures a radius, so its
            // scale is half as long.
            start = (100.0f - s) * 0.01f * f.h * 2.0f;
            end = (100.0f - e) * 0.01f * f.h * 2.0f;
        } else {
            start = (100.0f - s) * f.h * 0.01f;
            end = (100.0f - e) * f.h * 0.01f;
        }
    }
    const ShineAxis axis(ShineAngle(ramp != nullptr ? ramp->shineAngle : 0.0), 2.0 * f.w, 2.0 * f.h,
                         f.diagonal, ramp != nullptr ? ramp->shinePosition : 0.0);
    const int64_t step = block.stride / 4;
    for (int32_t y = 0; y < block.height; ++y)
        for (int32_t x = 0; x < block.width; ++x) {
            const float dx = float(x) - f.cx, dy = float(y) - f.cy;
            const float u = dx * f.s + dy * f.c + f.w, v = dy * f.s - dx * f.c + f.h;
            Colour4 colour{0, 0, 0, 0};
            if (ramp != nullptr) {
                float d;
                if (ramp->kind == 0) {
                    // The position is projected on the direction (sin phi, cos phi), with h added
                    // so that the box's centre gives h. At phi = 0 this is simply v.
                    d = f.h + (u - f.w) * std::sin(phi) + (v - f.h) * std::cos(phi);
                } else {
                    // Here the angle does not turn the ramp but slides the centre of the circles
                    // along u: at phi = 0 they sit in the middle, at a quarter turn on u = 0.
                    const float e = (u - f.w) + 2.0f * phi * 0.31830987f * f.w;
                    d = std::sqrt(e * e + (v - f.h) * (v - f.h));
                }
                float wa, wb;
                ClassicWeights(d, start, end, ramp->stripes, &wa, &wb);
                colour = {wa * a.b + wb * b.b, wa * a.g + wb * b.g, wa * a.r + wb * b.r, wa * a.a + wb * b.a};
            }
            if (texture != nullptr && texture->callback != nullptr) {
                const uint32_t t = texture->callback(f.ox + x, f.oy + y, texture->user);
                const int32_t cb = int32_t(colour.b), cg = int32_t(colour.g), cr = int32_t(colour.r);
                const int32_t tb = int32_t(t & 0xFF), tg = int32_t((t >> 8) & 0xFF),
                              tr = int32_t((t >> 16) & 0xFF);
                if (texture->tint != 0)
                    colour.b = float(Tint(cb, tb)), colour.g = float(Tint(cg, tg)),
                    colour.r = float(Tint(cr, tr));
                else
                    colour.b = float(tb), colour.g = float(tg), colour.r = float(tr);
                // The key scales the ramp's alpha, so with a null ramp, whose alpha is 0, the
                // pixel stays at alpha 0 whatever the texel holds.
                colour.a = float(KeyAlpha(t, texture->keyChannel, texture->invert, int32_t(colour.a)));
            }
            if (ramp != nullptr && ramp->shineWidth != 0) {
                const double d = std::max(axis.Distance(u, v), 0.0);
                if (d < ramp->shineWidth) {
                    const double t = ShineWeight(d / ramp->shineWidth);
                    // A plain blend of all four channels, alpha included, without the weighing by
                    // alpha that the textured ramp does.
                    auto mixed = [&](float ch, float sh) { return float(t * ch + (1 - t) * sh); };
                    colour = {mixed(colour.b, shine.b), mixed(colour.g, shine.g), mixed(colour.r, shine.r),
                              mixed(colour.a, shine.a)};
                }
            }
            PixelOf(block, x, y, step) = Pack(colour.b, colour.g, colour.r, colour.a);
        }
}

} // namespace glyphs
