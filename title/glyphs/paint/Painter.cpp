// The painter kinds, their installers and their preparation.
#include "title/glyphs/paint/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace glyphs {

namespace {

// Turns caller records into painters held in numbered slots, which then give a colour and a
// coverage for single pixels. Installing a painter replaces and deletes the slot's former one.
// Preparation then copies the shared box, angle, origin and scale into each painter, and the
// painter derives its own constants from them, so it has to come before pixels are asked for and
// again after any of these change. Per pixel, the ramp, classic and bevel painters find a base
// colour, mix in the texture and lay the shine over it; a stack painter runs its shaders over a
// shared context instead.
constexpr double kInverse255 = 0.00392156862745098;
constexpr float kInversePi = 0.31830987f;

// Built from byte 7 down to byte 0, so the block is read as little-endian on any host and need not
// be aligned. The memcpy moves the bits over without breaking the aliasing rules.
double ReadDouble(const uint8_t* p) {
    uint64_t bits = 0;
    for (int32_t i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// NaN fails both comparisons and passes through unchanged; CRamp::Apply turns the resulting weight
// into 0 later.
float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// A channel value as an integer byte for the tint and key formulas (NaN and out-of-range values as 0
// and 255).
int32_t ChannelInt(float v) {
    // Written as a negation so that NaN leaves here too, since casting it to an integer would be
    // undefined.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : int32_t(v);
}

} // namespace

// Blue is the lowest byte and alpha the highest: 0x80402010 gives b = 16, g = 32, r = 64 and a =
// 128, still on the 0 to 255 scale.
Colour4 UnpackColour(uint32_t c) {
    return {float(c & 0xFF), float((c >> 8) & 0xFF), float((c >> 16) & 0xFF), float(c >> 24)};
}

TextureMixing ReadTextureMixing(const uint8_t* block) {
    TextureMixing m;
    if (block == nullptr) return m;
    // The mode is a little-endian integer in bytes 0 to 3. Bytes 4 to 7 are not read, and three
    // doubles follow from byte 8, so the block must hold 32 bytes.
    m.mode = int32_t(uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 |
                     uint32_t(block[3]) << 24);
    m.mix = ReadDouble(block + 8);
    m.textureExponent = ReadDouble(block + 16);
    m.painterExponent = ReadDouble(block + 24);
    return m;
}

// Splits v into two factors whose product is v, with the exponent setting how much goes into the
// first. For v = 0.25, an exponent of 1 gives (0.25, 1), 0.5 gives (0.5, 0.5) and 0 gives (1,
// 0.25).
SplitFactors Split(double v, double e) {
    if (e >= 1.0) return {v, 1.0};
    if (e > 0.0) {
        // Zero to a positive power is 0, and the second factor would then be 0 / 0.
        if (v == 0.0) return {0.0, 0.0};
        const double p = std::pow(v, e);
        return {p, v / p};
    }
    return {1.0, v};
}

// The share of the underlying colour that remains under the shine, by distance over width: 0.05 on
// the line, 0.125 at 0.1, 0.875 at 0.7 and about 1 at the edge. The pieces meet at both joints, so
// changing one needs its neighbour changed too.
double ShineWeight(double t) {
    if (t < 0.1) return 0.75 * t + 0.05;
    if (t < 0.7) return 1.25 * t;
    return std::min(1.0, 0.416666 * t + 0.58333);
}

double StripeRemainder(double t, double period, bool* odd) {
    *odd = false;
    if (!(t > period)) return t;
    // Rounding up and taking one off keeps an exact multiple in the period it ends. With a period
    // of 10, t = 25 passes 2 periods and leaves 5; t = 20 passes 1 and leaves 10, not 0.
    const double steps = std::ceil(t / period) - 1.0;
    // A period of 0 makes the quotient infinite; t then comes back as it was, with odd left false.
    if (!std::isfinite(steps)) return t;
    *odd = std::fmod(steps, 2.0) != 0.0;
    return t - steps * period;
}

// Each alpha is split in two. The second factors weigh the colours in the blend, and the first
// factors scale the final alpha. With both exponents 0, an opaque painter, a fully transparent
// texel and a mix of 0.5, k is 0.5: the painter's colour survives unchanged and its alpha becomes
// 127.5.
void AlphaMix(Colour4* colour, const Colour4& tc, const TextureMixing& mixing) {
    const double m = mixing.mix;
    const SplitFactors tf = Split(tc.a * kInverse255, mixing.textureExponent);
    const SplitFactors cf = Split(colour->a * kInverse255, mixing.painterExponent);
    const double k = cf.second + (tf.second - cf.second) * m;
    // k divides the channels below. The negated test also sends NaN to transparent black.
    if (!(k >= 0.0001)) {
        *colour = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const auto channel = [&](float c, float texel) {
        const double cc = c * kInverse255 * cf.second;
        return float((cc + (texel * kInverse255 * tf.second - cc) * m) / k * 255.0);
    };
    colour->b = channel(colour->b, tc.b);
    colour->g = channel(colour->g, tc.g);
    colour->r = channel(colour->r, tc.r);
    colour->a = float(k * cf.first * tf.first * 255.0);
}

// Gives the shares of the two colours at distance d; they add up to 1. Without stripes the first
// colour fills everything up to start, while with stripes both sides outside the band take the
// second.
void ClassicWeights(float d, float start, float end, int32_t stripes, float* wa, float* wb) {
    const float band = end - start;
    if (stripes == 0 && d <= start) {
        *wa = 1.0f;
        *wb = 0.0f;
    } else if (d >= end || d <= start) {
        *wa = 0.0f;
        *wb = 1.0f;
    } else if (stripes <= 0) {
        // d lies strictly between start and end here, so band is positive. For start 20, end 80
        // and d = 35, p is 0.25 and r is 0.75, and the first colour gets 0.5625 / 0.625 = 0.9.
        const float p = (d - start) / band, r = (end - d) / band;
        *wa = r * r / (p * p + r * r);
        *wb = 1.0f - *wa;
    } else {
        // The stripe the distance falls in, counted in whole periods: every period passed flips the
        // colours (a loop subtracting periods one by one would take a step per stripe).
        const float period = band / (2.0f * float(stripes));
        bool odd = false;
        const float t = float(StripeRemainder(double(d - start), double(period), &odd)) / period;
        // In an even period the second colour fades out, in an odd one it returns, so neighbouring
        // periods join without a step. With 2 stripes over a band of 80 the period is 20; 25 past
        // the start is period 1 with t = 0.25, k = 0.9 and a second share of 0.1.
        const float k = (1.0f - t) * (1.0f - t) / (t * t + (1.0f - t) * (1.0f - t));
        *wb = odd ? 1.0f - k : k;
        *wa = 1.0f - *wb;
    }
}

int32_t KeyAlpha(uint32_t texel, int32_t keyChannel, uint8_t invert, int32_t alpha) {
    if (keyChannel < 1 || keyChannel > 4) return alpha;
    // Channels 1 to 4 pick red, green, blue and alpha, the reverse of the byte order for the first
    // three. Any other number has already returned the alpha as it came.
    const int32_t bytes[4] = {int32_t((texel >> 16) & 0xFF), int32_t((texel >> 8) & 0xFF),
                              int32_t(texel & 0xFF), int32_t(texel >> 24)};
    const int32_t key = invert != 0 ? 255 - bytes[keyChannel - 1] : bytes[keyChannel - 1];
    // Adding 255 before the shift lets full values survive: 255 times 255 gives 255, and a key of
    // 0 still gives 0.
    return ((key * alpha + 255) >> 8) & 255;
}

int32_t Tint(int32_t r, int32_t t) {
    // The further the channel lies from 128, the more of it is kept. With a texel value of 200, a
    // channel of 128 gives 199, while a channel of 0 weighs the texel by 95 and gives 74.
    const int32_t d = std::abs(128 - r);
    return int32_t(int16_t((((32640 - 160 * d) >> 7) * t + ((160 * d) >> 7) * r + 127) >> 8));
}

// An image whose keep flag is set outlives the painter; any other dies here, so nobody else may
// still hold it.
CColorApplicator::~CColorApplicator() {
    ReleaseImage(image);
}

float CColorApplicator::Apply(int32_t, int32_t) {
    return colour.a;
}

int32_t CColorApplicator::CoverageAt(int32_t, int32_t) {
    return 255;
}

void CColorApplicator::AttachImage(CImage* attached) {
    // Attaching the image already held must not release it, or the painter would keep a pointer to
    // freed memory.
    if (attached != image) ReleaseImage(image);
    image = attached;
}

void CColorApplicator::Prepare(int32_t, int32_t, double, double) {}

// Replaces the shared box by the painter's own. Prepare calls it first, because the shine line and
// the ramp scales are derived from the half sizes it sets.
void CColorApplicator::ApplyOwnBox() {
    if (hasOwnBox == 0) return;
    halfWidth = ownHalfWidth;
    halfHeight = ownHalfHeight;
    // The own centre is given with the origin still in it, so the origin comes off here.
    // PreparePainters must therefore have set the integer origin before it calls Prepare.
    centreX = ownCentreX - integerOriginX;
    centreY = ownCentreY - integerOriginY;
    const double theta = -ownAngle - painterAngle;
    cosTheta = std::cos(theta);
    sinTheta = std::sin(theta);
}

// Turns the pixel into the box's axes. The centre maps to (halfWidth, halfHeight) and the box
// spans 0 to twice each half size, the coordinates that the ramps and ShineLine::Paint work in.
void CColorApplicator::BoxPosition(int32_t x, int32_t y, float* u, float* v) const {
    const float dx = float(x - centreX), dy = float(y - centreY);
    const float c = float(cosTheta), s = float(sinTheta);
    *u = dx * c + dy * s + float(halfWidth);
    *v = dy * c - dx * s + float(halfHeight);
}

void CColorApplicator::MixTexture(int32_t x, int32_t y) {
    if (texture == nullptr) return;
    const uint32_t t = texture(x + integerOriginX, y + integerOriginY, textureUser);
    const Colour4 tc = UnpackColour(t);
    // Mode 0 blends with alpha; mode 1 tints the three colours and leaves alpha alone. Other modes
    // change nothing here, and CClassicPainter handles mode 2 before it gets this far.
    if (mixing.mode == 0) {
        AlphaMix(&colour, tc, mixing);
    } else if (mixing.mode == 1) {
        colour.b = float(Tint(ChannelInt(colour.b), ChannelInt(tc.b)));
        colour.g = float(Tint(ChannelInt(colour.g), ChannelInt(tc.g)));
        colour.r = float(Tint(ChannelInt(colour.r), ChannelInt(tc.r)));
    }
}

// Takes half sizes, unlike the full sizes of the direct ramps' axis. negate turns the slope alone;
// the shift below keeps the sign of the angle.
void ShineLine::Prepare(double w, double h, bool negate) {
    double g = angle;
    // Paint divides by the slope, so an angle near 0 is moved to 0.001.
    if (g > -0.001 && g < 0.001) g = 0.001;
    angle = g;
    slope = std::tan(negate ? -g : g);
    intercept = (2.0 * h - slope * 2.0 * w) * 0.5;
    const double d = std::sqrt(4.0 * w * w + 4.0 * h * h);
    shiftX = std::cos(g + 1.570796325) * d * position * 0.5;
    shiftY = std::sin(g + 1.570796325) * d * position * 0.5;
}

void ShineLine::Paint(Colour4* c, float u, float v) const {
    if (width == 0.0) return;
    const double uu = u + shiftX, vv = v + shiftY;
    const double e1 = std::fabs(uu * slope + intercept - vv);
    const double e2 = std::fabs((vv - intercept) / slope - uu);
    // A point exactly on the line would give 0 / 0; distance 0 gives it the full shine instead.
    const double dist = e1 + e2 == 0.0 ? 0.0 : e1 * e2 / std::sqrt(e1 * e1 + e2 * e2);
    if (!(dist < width)) return;
    const double t = ShineWeight(dist / width);
    // The shine's own alpha limits its strength: on the line t is 0.05, so an opaque shine covers
    // 95 percent and one with alpha 0 nothing. The alpha of the painted colour is not touched.
    const float f = float((1.0 - t) * colour.a / 255.0);
    c->b = (1.0f - f) * c->b + f * colour.b;
    c->g = (1.0f - f) * c->g + f * colour.g;
    c->r = (1.0f - f) * c->r + f * colour.r;
}

CRamp::CRamp(const GRRampRecord& record, GRTextureCallback callback, const uint8_t* mixingBlock, void* user) {
    painterAngle = record.angle;
    for (int32_t i = 0; i < 4; ++i) corners[i] = UnpackColour(record.corners[i]);
    shine.colour = UnpackColour(record.shineColour);
    shine.width = float(record.shineWidth);
    shine.angle = -record.shineAngle - record.angle;
    shine.position = float(record.shinePosition);
    texture = callback;
    textureUser = user;
    mixing = ReadTextureMixing(mixingBlock);
}

void CRamp::Prepare(int32_t, int32_t, double, double) {
    ApplyOwnBox();
    shine.Prepare(halfWidth, halfHeight, true);
    scale = 1.0 / (2.0 * halfWidth);
    // Stretches v to the scale of u so that Apply can treat the box as a square: in a box of 200
    // by 100, v = 50 becomes 100.
    ratio = (2.0 * halfWidth) / (2.0 * halfHeight);
}

float CRamp::Apply(int32_t x, int32_t y) {
    float u, v;
    BoxPosition(x, y, &u, &v);
    const float side = float(2.0 * halfWidth);
    const float vq = float(v * ratio);
    // Distances to the four sides, held within the square, so a pixel outside the box takes the
    // colour of the nearest point on its edge.
    const float a = Clamp(u, 0.0f, side), b = Clamp(vq, 0.0f, side);
    const float c = Clamp(side - u, 0.0f, side), d = Clamp(side - vq, 0.0f, side);
    const float s = float(scale);
    float w[4] = {1.0f - std::sqrt(a * a + b * b) * s, 1.0f - std::sqrt(c * c + b * b) * s,
                  1.0f - std::sqrt(c * c + d * d) * s, 1.0f - std::sqrt(a * a + d * d) * s};
    float sum = 0.0f;
    for (float& k : w) {
        if (!(k > 0.0f)) k = 0.0f;
        // After the cut at 0, the weight k(k + 1) favours near corners: 1 becomes 2 and 0.5
        // becomes 0.75. At a corner the other three distances are at least a full side, so that
        // corner's colour comes out pure.
        k = k * (k + 1.0f);
        sum += k;
    }
    Colour4 out{0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 4; ++i) {
        const float k = sum > 0.0f ? w[i] / sum : 0.0f;
        out.b += k * corners[i].b;
        out.g += k * corners[i].g;
        out.r += k * corners[i].r;
        out.a += k * corners[i].a;
    }
    colour = out;
    MixTexture(x, y);
    // The shine goes on after the texture so that it lies over it. The scale factor enters just
    // the returned alpha; colour.a stays unscaled.
    shine.Paint(&colour, u, v);
    return float(colour.a * scaleFactor);
}

CClassicPainter::CClassicPainter(const GRClassicRampRecord* ramp, const GRTextureRecord* textureRecord,
                                 const uint8_t* mixingBlock) {
    mixing = ReadTextureMixing(mixingBlock);
    if (ramp != nullptr) {
        hasRamp = 1;
        kind = ramp->kind;
        a = UnpackColour(ramp->colourA);
        b = UnpackColour(ramp->colourB);
        startPercent = float(ramp->startPercent);
        endPercent = float(ramp->endPercent);
        rampAngle = float(ramp->angle);
        stripes = ramp->stripes;
        shine.colour = UnpackColour(ramp->shineColour);
        shine.width = ramp->shineWidth;
        shine.angle = ramp->shineAngle;
        shine.position = ramp->shinePosition;
    }
    if (textureRecord != nullptr) {
        hasTexture = 1;
        texture = textureRecord->callback;
        textureUser = textureRecord->user;
        keyChannel = textureRecord->keyChannel;
        tint = textureRecord->tint;
        invert = textureRecord->invert;
    }
}

void CClassicPainter::Prepare(int32_t, int32_t, double, double) {
    ApplyOwnBox();
    shine.Prepare(halfWidth, halfHeight, false);
    w = float(halfWidth);
    h = float(halfHeight);
    if (hasRamp == 0) return;
    if (kind == 0) {
        // With h = 50, a start of 80 percent gives 20 of the full height of 100. The other kinds
        // measure a radius from the centre, so the same percentage gives 10.
        start = 2.0f * (100.0f - startPercent) * 0.01f * h;
        end = 2.0f * (100.0f - endPercent) * 0.01f * h;
    } else {
        start = (100.0f - startPercent) * 0.01f * h;
        end = (100.0f - endPercent) * 0.01f * h;
    }
    band = end - start;
}

float CClassicPainter::Apply(int32_t x, int32_t y) {
    float u, v;
    BoxPosition(x, y, &u, &v);
    if (hasRamp != 0) {
        float d;
        if (kind == 0) {
            d = h + (u - w) * std::sin(rampAngle) + (v - h) * std::cos(rampAngle);
        } else {
            // The angle moves the centre of the circles along u instead of turning anything: a
            // quarter turn puts it on u = 0.
            const float e = (u - w) + 2.0f * rampAngle * kInversePi * w;
            d = std::sqrt(e * e + (v - h) * (v - h));
        }
        float wa, wb;
        ClassicWeights(d, start, end, stripes, &wa, &wb);
        colour = {wa * a.b + wb * b.b, wa * a.g + wb * b.g, wa * a.r + wb * b.r, wa * a.a + wb * b.a};
    }
    if (hasTexture != 0 && texture != nullptr) {
        // Mode 2 treats the texture as a key: one of its channels scales the alpha, and its
        // colours replace the ramp's or tint them. The remaining modes go through MixTexture.
        if (mixing.mode == 2) {
            const uint32_t t = texture(x + integerOriginX, y + integerOriginY, textureUser);
            const int32_t alpha = KeyAlpha(t, keyChannel, invert, ChannelInt(colour.a));
            const int32_t tb = int32_t(t & 0xFF), tg = int32_t((t >> 8) & 0xFF),
                          tr = int32_t((t >> 16) & 0xFF);
            if (tint != 0) {
                colour.b = float(Tint(ChannelInt(colour.b), tb));
                colour.g = float(Tint(ChannelInt(colour.g), tg));
                colour.r = float(Tint(ChannelInt(colour.r), tr));
            } else {
                colour.b = float(tb);
                colour.g = float(tg);
                colour.r = float(tr);
            }
            colour.a = float(alpha);
        } else {
            MixTexture(x, y);
        }
    }
    shine.Paint(&colour, u, v);
    return float(colour.a * scaleFactor);
}

CBevel::CBevel(const GRBevelRecord& record, GRTextureCallback callback, const uint8_t* mixingBlock,
               void* user) {
    needsImage = 1;
    depthSort = record.depthSort;
    kind = record.kind;
    twoChannel = record.twoChannel;
    fold = record.fold;
    balance = record.balance;
    mix = record.mix;
    a = UnpackColour(record.colourA);
    b = UnpackColour(record.colourB);
    offset = record.offset;
    distance = record.distance;
    size = record.size;
    table = record.lookup;
    shine.colour = UnpackColour(record.shineColour);
    shine.width = record.shineWidth;
    shine.angle = record.shineAngle;
    shine.position = record.shinePosition;
    texture = callback;
    textureUser = user;
    mixing = ReadTextureMixing(mixingBlock);
}

void CBevel::Prepare(int32_t, int32_t gridHeightValue, double, double) {
    ApplyOwnBox();
    shine.Prepare(halfWidth, halfHeight, false);
    // The row length follows from the image's size and the grid's height. Without an image it is
    // 0, which makes Sample fail for every pixel.
    rowStride =
        image != nullptr && gridHeightValue > 0 ? int32_t(image->byteSize / uint32_t(gridHeightValue)) : 0;
    // Maps a mix of -1, 0 and 1 to a weight of 1, 0.5 and 0.
    mixWeight = std::clamp(0.5 - 0.5 * mix, 0.0, 1.0);
    balanced = balance != 0.0 ? 1 : 0;
    balanceScale = balance;
    // The base keeps the scaled value at 1 or below: a balance of 0.4 spreads 0..1 over 0.6..1,
    // and -0.4 runs it from 1 down to 0.6.
    balanceBase = balance > 0.0 ? 1.0 - balance : 1.0;
}

bool CBevel::Sample(int32_t x, int32_t y, int32_t* low, int32_t* high) const {
    if (image == nullptr || x < 0 || y < 0 || rowStride <= 0) return false;
    const size_t at = size_t(y) * size_t(rowStride) + size_t(x) * 2;
    // The first test keeps a wide x from reading into the next row, the second keeps both bytes
    // inside the image. The offset is formed in size_t to avoid overflow in 32 bits.
    if (x * 2 + 1 >= rowStride || at + 1 >= image->pixels.size()) return false;
    *low = image->pixels[at];
    *high = image->pixels[at + 1];
    return true;
}

int32_t CBevel::CoverageAt(int32_t x, int32_t y) {
    int32_t low = 0, high = 0;
    return Sample(x, y, &low, &high) ? high : 0;
}

float CBevel::Apply(int32_t x, int32_t y) {
    int32_t low = 0, high = 0;
    // Without its image (not made, or memory ran out) the bevel paints nothing.
    if (!Sample(x, y, &low, &high)) return 0.0f;
    double t;
    if (twoChannel == 0) {
        const int32_t hv = table != nullptr ? table[high] : high;
        // Values 1 to 254 span 0 to 1; 0 and 255 fall just outside and are caught by the clamp. A
        // lookup table is indexed by the raw byte, so it needs 256 entries.
        t = (hv - 1) / 253.0;
        if (fold != 0 && t > 0.5) t = 1.0 - t;
        // With a balance of 0 the distance drops out: t is 1, and the offset alone decides how
        // much of the second colour shows.
        t = balance == 0.0 ? 1.0 : t * balanceScale + balanceBase;
        t = std::clamp(t - offset, 0.0, 1.0);
        colour.b = float(a.b * t + b.b * (1.0 - t));
        colour.g = float(a.g * t + b.g * (1.0 - t));
        colour.r = float(a.r * t + b.r * (1.0 - t));
        colour.a = float(a.a * t + b.a * (1.0 - t));
    } else {
        const double p = low / 255.0;
        t = (high / 255.0) * balanceScale + balanceBase;
        if (fold != 0) {
            if (t > 0.5) t = 1.0 - t;
            // Folding leaves at most 0.5, so doubling restores the full range: 0.8 becomes 0.2 and
            // then 0.4.
            t = 2.0 * t;
        }
        t = std::clamp(t + offset, 0.0, 1.0);
        // Moves from the low byte's value toward the high byte's by the mix weight: p = 0.2, t =
        // 0.6 and a weight of 0.5 give 0.4.
        const double f = (t - p) * mixWeight + p;
        colour.b = float((a.b - b.b) * f + b.b);
        colour.g = float((a.g - b.g) * f + b.g);
        colour.r = float((a.r - b.r) * f + b.r);
        colour.a = float((a.a - b.a) * f + b.a);
    }
    MixTexture(x, y);
    float u, v;
    BoxPosition(x, y, &u, &v);
    shine.Paint(&colour, u, v);
    return float(colour.a * scaleFactor);
}

CSoftShadow::CSoftShadow(uint8_t casting, double softnessValue, uint32_t value, double offsetXValue,
                         float offsetYValue) {
    needsImage = 1;
    castingSlot = casting;
    softness =
        std::isfinite(softnessValue) && std::fabs(softnessValue) < 2147483647.0 ? int32_t(softnessValue) : 0;
    colour = UnpackColour(value);
    // Alpha is kept on a 0 to 1 scale here, while the colour channels stay on 0 to 255.
    colour.a = float((value >> 24) / 255.0);
    offsetX = offsetXValue;
    offsetY = offsetYValue;
}

namespace {
// Cuts toward zero, so -2.7 gives -2. Values that an int32_t cannot hold count as no offset, since
// casting them would be undefined.
int32_t TruncOffset(double v) {
    return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? int32_t(v) : 0;
}
} // namespace

int32_t CSoftShadow::GetShadowOffsetX() {
    return TruncOffset(offsetX);
}

int32_t CSoftShadow::GetShadowOffsetY() {
    return TruncOffset(offsetY);
}

int32_t CSoftShadow::CoverageAt(int32_t x, int32_t y) {
    if (image == nullptr) return 0;
    // The margins shift the pixel into the larger blurred image, so slightly negative coordinates
    // can still have coverage. The sums are made in 64 bits so that they cannot overflow.
    const int64_t column = int64_t(x) + marginX, line = int64_t(y) + marginY;
    if (column < 0 || line < 0 || column >= imageWidth) return 0;
    const uint64_t at = uint64_t(line) * uint64_t(imageWidth) + uint64_t(column);
    return at < image->pixels.size() ? image->pixels[at] : 0;
}

void CSoftShadow::Prepare(int32_t, int32_t, double, double) {
    colour.a = float(colour.a * scaleFactor);
}

CStackPainter::CStackPainter(bool sortByDepth) {
    isStack = 1;
    depthSort = sortByDepth ? 1 : 0;
}

CStackPainter::~CStackPainter() {
    for (int32_t i = 0; i < shaderCount; ++i) shaders[i]->Release();
    for (CImage*& mask : context.masks) {
        // The base destructor releases image afterwards, so a mask that is the same object is
        // skipped here and not deleted twice.
        if (mask != image) ReleaseImage(mask);
        mask = nullptr;
    }
}

// Returns the shader's index in the list of distinct shaders. Adding one again gives the same
// index but a further run per pixel; since it is listed once, it is released once.
int32_t CStackPainter::AddShader(CShaderMixer* shader) {
    if (shader == nullptr) return -1;
    int32_t at = 0;
    while (at < shaderCount && shaders[at] != shader) ++at;
    if (at == shaderCount && shaderCount == kMaxShaders) return -1;
    if (shader->onceOnly == 0) {
        // Both limits are tested before either list is written, so a refused shader leaves the
        // painter as it was and is not released by it.
        if (perPixelCount == kMaxShaders) return -1;
        perPixel[perPixelCount++] = shader;
    }
    if (at == shaderCount) shaders[shaderCount++] = shader;
    return at;
}

void CStackPainter::Bind() {
    for (int32_t i = 0; i < shaderCount; ++i) shaders[i]->Bind(&context);
}

float CStackPainter::Apply(int32_t x, int32_t y) {
    context.x = x;
    context.y = y;
    // Shaders run in the order they were added and work on one shared context, so an earlier one
    // can feed a later one; register 0 holds the result at the end.
    for (int32_t i = 0; i < perPixelCount; ++i) perPixel[i]->Shade(&context);
    colour = context.registers[0];
    return colour.a;
}

int32_t CStackPainter::CoverageAt(int32_t x, int32_t y) {
    const CImage* mask = context.masks[0];
    if (mask == nullptr) return 0;
    const int64_t column = int64_t(x) + mask->marginX, line = int64_t(y) + mask->marginY;
    if (column < 0 || line < 0 || column >= mask->width) return 0;
    const uint64_t at = uint64_t(line) * uint64_t(mask->width) + uint64_t(column);
    return at < mask->pixels.size() ? mask->pixels[at] : 0;
}

CPainter::~CPainter() {
    for (CColorApplicator*& painter : slots) {
        delete painter;
        painter = nullptr;
    }
}

void CPainter::AttachGrid(uint16_t* attached, int32_t width, int32_t height) {
    grid = attached;
    gridWidth = width;
    gridHeight = height;
    unitsPerRow = 4 * width;
    wordsPerRow = 2 * width;
    row = attached;
}

// A negative slot is refused, but one past the last falls back to slot 1: with a last slot of 15,
// a request for 20 replaces whatever slot 1 holds.
int32_t InstallSlot(int32_t n, int32_t last) {
    if (n < 0) return -1;
    return n <= last ? n : 1;
}

// Pointers handed out earlier for this slot dangle after the call. The new painter is built before
// the call, so if its construction throws, the old one stays in place.
template <typename T> T* CPainter::Put(int32_t slot, T* painter) {
    delete slots[slot];
    slots[slot] = painter;
    return painter;
}

CColorApplicator* CPainter::InstallNull(int32_t slot) {
    const int32_t s = InstallSlot(slot, 15);
    return s < 0 ? nullptr : Put(s, new CNullColor);
}

CColorApplicator* CPainter::InstallColour(int32_t slot, uint32_t value) {
    const int32_t s = InstallSlot(slot, 15);
    return s < 0 ? nullptr : Put(s, new CColor(value));
}

CRamp* CPainter::InstallRamp(int32_t slot, const GRRampRecord& record, GRTextureCallback callback,
                             const uint8_t* mixingBlock, void* user) {
    const int32_t s = InstallSlot(slot, 15);
    return s < 0 ? nullptr : Put(s, new CRamp(record, callback, mixingBlock, user));
}

CBevel* CPainter::InstallBevel(int32_t slot, const GRBevelRecord& record, GRTextureCallback callback,
                               const uint8_t* mixingBlock, void* user) {
    const int32_t s = InstallSlot(slot, 15);
    return s < 0 ? nullptr : Put(s, new CBevel(record, callback, mixingBlock, user));
}

CClassicPainter* CPainter::InstallClassic(int32_t slot, const GRClassicRampRecord* ramp,
                                          const GRTextureRecord* texture, const uint8_t* mixingBlock) {
    const int32_t s = InstallSlot(slot, 15);
    return s < 0 ? nullptr : Put(s, new CClassicPainter(ramp, texture, mixingBlock));
}

CSoftShadow* CPainter::InstallSoftShadow(uint8_t casting, double softness, uint32_t value, double offsetX,
                                         float offsetY) {
    return Put(kSoftShadowSlot, new CSoftShadow(casting, softness, value, offsetX, offsetY));
}

CStackPainter* CPainter::InstallStack(int32_t slot, bool depthSortFlag) {
    const int32_t s = InstallSlot(slot, 16);
    return s < 0 ? nullptr : Put(s, new CStackPainter(depthSortFlag));
}

int32_t CPainter::AddShader(int32_t slot, CShaderMixer* shader) {
    // The stack flag is tested before the cast below, because a slot can hold any kind of painter.
    if (slot < 0 || slot > 16 || slots[slot] == nullptr || slots[slot]->isStack == 0) return -1;
    return static_cast<CStackPainter*>(slots[slot])->AddShader(shader);
}

int32_t CPainter::SetParameterBlock(int32_t slot, int32_t block, const uint8_t* data) {
    if (slot < 0 || slot > 16 || slots[slot] == nullptr || slots[slot]->isStack == 0) return -1;
    if (block < 0 || block > 3 || data == nullptr) return -1;
    // The 32 bytes are copied, so the caller's data need not outlive the call. The result is the
    // block's byte offset: block 2 gives 64.
    std::memcpy(static_cast<CStackPainter*>(slots[slot])->parameters[block], data, 32);
    return block * 32;
}

// Takes effect at the next preparation, through ApplyOwnBox. The box belongs to the painter and
// not to the slot, so installing another painter there loses it.
void CPainter::SetOwnBox(int32_t slot, double cx, double cy, double hw, double hh, double angleValue) {
    if (slot < 0 || slot > 15 || slots[slot] == nullptr) return;
    CColorApplicator* p = slots[slot];
    p->ownCentreX = cx;
    p->ownCentreY = cy;
    p->ownHalfWidth = hw;
    p->ownHalfHeight = hh;
    p->ownAngle = angleValue;
    p->hasOwnBox = 1;
}

namespace {
int32_t FloorToInt(double v) {
    const double f = std::floor(v);
    return std::isfinite(f) && std::fabs(f) < 2147483647.0 ? int32_t(f) : 0;
}
} // namespace

void CPainter::PreparePainters(int32_t, int32_t) {
    for (CColorApplicator* p : slots) {
        if (p == nullptr) continue;
        p->scaleFactor = scaleFactor;
        if (p->isStack != 0) {
            auto* stack = static_cast<CStackPainter*>(p);
            ShaderContext& c = stack->context;
            c.pixels = pixels;
            c.originX = FloorToInt(originX);
            c.originY = FloorToInt(originY);
            c.surfaceWidth = surfaceWidth;
            c.surfaceHeight = surfaceHeight;
            c.pixelStride = pixelStride;
            c.aspectRatio = aspectRatio;
            c.grid = grid;
            c.gridWidth = gridWidth;
            c.gridHeight = gridHeight;
            c.angle = angle;
            std::copy(std::begin(facePoints), std::end(facePoints), c.facePoints);
            std::copy(std::begin(extentPoints), std::end(extentPoints), c.extentPoints);
            c.originPoint = originPoint;
            // Shaders are bound after the context is filled, so whatever they read from it while
            // binding is current.
            stack->Bind();
            continue;
        }
        p->halfWidth = boxHalfWidth;
        p->halfHeight = boxHalfHeight;
        p->centreX = boxCentreX;
        p->centreY = boxCentreY;
        const double theta = -angle - p->painterAngle;
        p->cosTheta = std::cos(theta);
        p->sinTheta = std::sin(theta);
        // The origin is rounded down, so -3.2 gives -4, where the direct ramps cut toward zero and
        // get -3.
        p->integerOriginX = FloorToInt(originX);
        p->integerOriginY = FloorToInt(originY);
        // Called last, since Prepare may replace the shared box and angle set above and derives
        // its constants from whichever remain.
        p->Prepare(gridWidth, gridHeight, originX, originY);
    }
}

} // namespace glyphs
