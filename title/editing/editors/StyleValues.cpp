// Style records and the values the property panels show, converted both ways.
#include "title/editing/editors/StyleValues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Lumaret::Implementation {

namespace {

// Converts a style between the record read from and written to the document and the plain values
// the property panels show. Loading and storing mirror each other field by field, so a field added
// to one side needs its partner in the other. The style functions handle distort, embellishments
// and shadow themselves and pass the face and each embellishment's colouring to the shader
// functions, which in turn use the texture and colour helpers. Colours change from bytes to reals,
// flags become 0 or 1, and the distort offset is kept in two forms, of which storing picks one.
constexpr double kByteStep = 0.00392156862745098; // 1 / 255
// An offset component smaller than this counts as zero, which also keeps the division in
// AngleFromOffset away from a zero divisor.
constexpr double kAxisTolerance = 0.00001;

// A byte truncated toward zero; values outside its range (or NaN) are held to it.
uint8_t TruncatedByte(double scaled) {
    // Written as a negated test so that NaN, which fails every comparison, also gives 0. The range
    // must be settled before the cast, because converting an out-of-range real to a byte is
    // undefined.
    if (!(scaled > 0.0)) return 0;
    return scaled >= 255.0 ? 255 : uint8_t(scaled);
}

// The channels alone: the colour's change records and structure stay.
void LoadColour(const PackedColour& c, ColourValues* v) {
    v->red = c.red * kByteStep;
    v->green = c.green * kByteStep;
    v->blue = c.blue * kByteStep;
    // The record stores transparency and the panels show opacity, so the scale is reversed: 0
    // loads as 1.0 and 255 as 0.0.
    v->alpha = 1.0 - c.transparency / 255.0;
}

void LoadOffset(double angle, double magnitude, PolarOffsetValues* v) {
    v->angle = angle;
    v->magnitude = magnitude;
}

PackedColour StoreColour(const ColourValues& v) {
    // Colour channels are cut, so red 0.5 gives 127.5 and stores 127. Transparency gets a half
    // added first and so rounds to nearest: alpha 0.5 gives 128.
    return PackedColour{TruncatedByte(v.red * 255.0), TruncatedByte(v.green * 255.0),
                        TruncatedByte(v.blue * 255.0), TruncatedByte(255.0 - v.alpha * 255.0 + 0.5)};
}

void LoadTextureValues(const StyleTextureRecord& r, TextureValues* v) {
    // Copies the entire array, terminator and tail included, so both arrays must have the same
    // length; storing relies on this too.
    std::copy(std::begin(r.fileName), std::end(r.fileName), v->fileName);
    v->on = r.textureOn ? 1 : 0;
    v->mix = r.textureMix;
    v->rampAlphaIsKey = r.rampAlphaIsKey ? 1 : 0;
    v->textureAlphaIsKey = r.textureAlphaIsKey ? 1 : 0;
    v->compositeRule = r.compositeRule;
    // Any nonzero tile value becomes 1, so a record holding 2 comes back as 1 after a load and a
    // store.
    v->tileX = r.tileX != 0 ? 1 : 0;
    v->tileY = r.tileY != 0 ? 1 : 0;
    v->offsetX = r.xDelta;
    v->offsetY = r.yDelta;
    v->alphaScale = r.alphaScale;
    v->autoRotate = r.autoRotate ? 1 : 0;
    v->autoReflect = r.autoReflect ? 1 : 0;
    v->invertComposite = r.invertComposite ? 1 : 0;
    v->pixelAspectRatio = r.pixelAspect;
    v->autoAlignObjectX = r.alignXRule;
    v->autoAlignObjectY = r.alignYRule;
    v->autoAlignRuleX = r.alignXSubRule;
    v->autoAlignRuleY = r.alignYSubRule;
    v->scalingObjectX = r.scaleXRule;
    v->scalingObjectY = r.scaleYRule;
    v->horizontalScale = r.scaleX;
    v->verticalScale = r.scaleY;
}

void StoreTextureValues(const TextureValues& v, StyleTextureRecord* r) {
    std::copy(std::begin(v.fileName), std::end(v.fileName), r->fileName);
    r->textureOn = v.on != 0;
    r->textureMix = v.mix;
    r->rampAlphaIsKey = v.rampAlphaIsKey != 0;
    r->textureAlphaIsKey = v.textureAlphaIsKey != 0;
    // The panels hold rules as 32-bit numbers; here and for the align and scale rules below only
    // the low 16 bits are kept.
    r->compositeRule = uint16_t(v.compositeRule);
    r->tileX = v.tileX != 0 ? 1 : 0;
    r->tileY = v.tileY != 0 ? 1 : 0;
    r->xDelta = v.offsetX;
    r->yDelta = v.offsetY;
    r->alphaScale = v.alphaScale;
    r->autoRotate = v.autoRotate != 0;
    r->autoReflect = v.autoReflect != 0;
    r->invertComposite = v.invertComposite != 0;
    r->pixelAspect = v.pixelAspectRatio;
    r->alignXRule = uint16_t(v.autoAlignObjectX);
    r->alignYRule = uint16_t(v.autoAlignObjectY);
    r->alignXSubRule = uint16_t(v.autoAlignRuleX);
    r->alignYSubRule = uint16_t(v.autoAlignRuleY);
    r->scaleXRule = uint16_t(v.scalingObjectX);
    r->scaleYRule = uint16_t(v.scalingObjectY);
    r->scaleX = v.horizontalScale;
    r->scaleY = v.verticalScale;
}

int32_t ExistenceOf(const StyleFragmentRecord& r) {
    // The order decides when several flags are set: excluded wins over a cleared on flag, and that
    // wins over off.
    if (r.excluded) return kUnusedExistence;
    if (!r.on) return kHiddenExistence;
    if (r.off) return kInvisibleExistence;
    return kExistsExistence;
}

} // namespace

double AngleFromOffset(double x, double y) {
    // Catches the zero offset as well, which gets angle 0.
    if (std::fabs(x) < kAxisTolerance) return y < 0.0 ? 180.0 : 0.0;
    if (std::fabs(y) < kAxisTolerance) return x < 0.0 ? 90.0 : 270.0;
    // The arctangent covers only half a turn, so offsets with negative y get another 180 degrees.
    // For x 1, y -1 it is -45: 360 + 45 + 180 = 585, which the loop below brings to 225, between
    // -y and +x.
    double a = 360.0 - std::atan(x / y) * 180.0 / std::numbers::pi;
    if (y < 0.0) a += 180.0;
    while (a < 0.0) a += 360.0;
    while (a >= 360.0) a -= 360.0;
    return a;
}

void LoadShaderValues(const StyleShaderRecord& r, ShaderValues* v) {
    LoadColour(r.fourColourRamp[0], &v->fourColourRamp.topLeft);
    LoadColour(r.fourColourRamp[1], &v->fourColourRamp.topRight);
    LoadColour(r.fourColourRamp[2], &v->fourColourRamp.bottomLeft);
    LoadColour(r.fourColourRamp[3], &v->fourColourRamp.bottomRight);
    TwoColourRampValues& ramp = v->twoColourRamp;
    LoadColour(r.twoColourRamp.top, &ramp.top);
    LoadColour(r.twoColourRamp.bottom, &ramp.bottom);
    ramp.angle = r.twoColourRamp.angle;
    ramp.topStart = r.twoColourRamp.topPosition;
    ramp.bottomStart = r.twoColourRamp.bottomPosition;
    ramp.repeat = r.twoColourRamp.cycle;
    // The record's classic flag is what the panels call radial; storing uses the same pairing.
    ramp.radial = r.twoColourRamp.classic ? 1 : 0;
    TwoColourBevelValues& bevel = v->twoColourBevel;
    LoadColour(r.bevel.colour0, &bevel.top);
    LoadColour(r.bevel.colour1, &bevel.bottom);
    bevel.balance = r.bevel.balance;
    bevel.shape = r.bevel.shape;
    bevel.lit = r.bevel.lit ? 1 : 0;
    bevel.tube = r.bevel.tube != 0 ? 1 : 0;
    bevel.size = r.bevel.size;
    // The light's magnitude carries the bevel's shining value, not a distance.
    LoadOffset(r.bevel.angle, r.bevel.shining, &bevel.light);
    LoadColour(r.solidColour, &v->solidColour);
    // Both types are copied as they are and no colouring is derived from another here.
    v->colouringType = r.kind;
    v->rememberedColouringType = r.secondKind;
    LoadTextureValues(r.texture, &v->texture);
    v->sheen.on = r.sheen.on ? 1 : 0;
    LoadColour(r.sheen.colour, &v->sheen.colour);
    v->sheen.size = r.sheen.size;
    LoadOffset(r.sheen.angle, r.sheen.offset, &v->sheen.position);
    v->on = r.on ? 1 : 0;
}

// Writes all the colourings whatever the type, so those not in use keep their values too.
void StoreShaderValues(const ShaderValues& v, StyleShaderRecord* r) {
    r->fourColourRamp[0] = StoreColour(v.fourColourRamp.topLeft);
    r->fourColourRamp[1] = StoreColour(v.fourColourRamp.topRight);
    r->fourColourRamp[2] = StoreColour(v.fourColourRamp.bottomLeft);
    r->fourColourRamp[3] = StoreColour(v.fourColourRamp.bottomRight);
    const TwoColourRampValues& ramp = v.twoColourRamp;
    r->twoColourRamp.top = StoreColour(ramp.top);
    r->twoColourRamp.bottom = StoreColour(ramp.bottom);
    r->twoColourRamp.angle = ramp.angle;
    r->twoColourRamp.topPosition = ramp.topStart;
    r->twoColourRamp.bottomPosition = ramp.bottomStart;
    r->twoColourRamp.cycle = ramp.repeat;
    r->twoColourRamp.classic = ramp.radial != 0;
    const TwoColourBevelValues& bevel = v.twoColourBevel;
    r->bevel.colour0 = StoreColour(bevel.top);
    r->bevel.colour1 = StoreColour(bevel.bottom);
    r->bevel.balance = bevel.balance;
    r->bevel.shape = bevel.shape;
    r->bevel.lit = bevel.lit != 0;
    r->bevel.tube = bevel.tube != 0 ? 1 : 0;
    r->bevel.size = bevel.size;
    r->bevel.angle = bevel.light.angle;
    r->bevel.shining = bevel.light.magnitude;
    r->solidColour = StoreColour(v.solidColour);
    r->kind = v.colouringType;
    r->secondKind = v.rememberedColouringType;
    StoreTextureValues(v.texture, &r->texture);
    r->sheen.on = v.sheen.on != 0;
    r->sheen.colour = StoreColour(v.sheen.colour);
    r->sheen.size = v.sheen.size;
    r->sheen.angle = v.sheen.position.angle;
    r->sheen.offset = v.sheen.position.magnitude;
    r->on = v.on != 0;
}

void LoadStyleValues(const StyleRecord& record, StyleValueRecord* values) {
    DistortValues& distort = values->distort;
    distort.x = record.distortX;
    distort.y = record.distortY;
    // Both forms are filled from the same offset: x 3, y 4 gives magnitude 5 and an angle of about
    // 323.13.
    distort.magnitude = std::sqrt(record.distortX * record.distortX + record.distortY * record.distortY);
    distort.angle = AngleFromOffset(record.distortX, record.distortY);
    // Cleared so that a flag set later means an edit made after this load.
    distort.polarWritten = 0;
    distort.cartesianWritten = 0;
    LoadShaderValues(record.face, &values->face);
    for (int j = 0; j < kEmbellishmentCount; ++j) {
        const StyleFragmentRecord& r = record.embellishments[j];
        EmbellishmentValues& v = values->embellishments[j];
        // The record has one size, shown under both names; the type decides which of them is
        // stored.
        v.edgeSize = r.size;
        v.depthSize = r.size;
        LoadOffset(r.angle, r.offset, &v.dropOffset);
        v.type = r.type;
        LoadShaderValues(r.colouring, &v.shader);
        v.existence = ExistenceOf(r);
    }
    values->innerEmbellishmentCount = record.innerCount;
    values->depthAngle = record.depthAngle;
    LoadColour(record.shadow.colour, &values->shadow.colour);
    LoadOffset(record.shadow.angle, record.shadow.offset, &values->shadow.offset);
    values->shadow.softness = record.shadow.softness;
    values->shadow.glow = record.shadow.glow;
    values->shadow.on = record.shadow.on ? 1 : 0;
    values->linked = record.linked ? 1 : 0;
    values->absoluteEmbellishmentSizes = record.absoluteSizes ? 1 : 0;
    values->personality = int32_t(record.personality);
    values->rampDomain = record.rampDomain;
}

void StoreStyleValues(const StyleValueRecord& values, StyleRecord* record) {
    const DistortValues& distort = values.distort;
    // The cartesian form is used only when it alone was written. If both or neither were, the
    // polar form decides, so an untouched offset is recomputed and may differ by rounding.
    if (distort.cartesianWritten != 0 && distort.polarWritten == 0) {
        record->distortX = distort.x;
        record->distortY = distort.y;
    } else {
        const double radians = distort.angle * std::numbers::pi / 180.0;
        // Inverse of AngleFromOffset, where 90 degrees points along -x, hence the minus sign.
        // Magnitude 5 at 323.13 degrees gives back x 3, y 4.
        record->distortX = -distort.magnitude * std::sin(radians);
        record->distortY = distort.magnitude * std::cos(radians);
    }
    StoreShaderValues(values.face, &record->face);
    for (int j = 0; j < kEmbellishmentCount; ++j) {
        const EmbellishmentValues& v = values.embellishments[j];
        StyleFragmentRecord& r = record->embellishments[j];
        // A type that is neither depth nor edge has no size, and any size the record held becomes
        // 0.
        r.size = v.type == kDepthEmbellishment  ? v.depthSize
                 : v.type == kEdgeEmbellishment ? v.edgeSize
                                                : 0.0;
        r.offset = v.dropOffset.magnitude;
        r.angle = v.dropOffset.angle;
        r.type = v.type;
        StoreShaderValues(v.shader, &r.colouring);
        // An unused embellishment is stored with on set as well as excluded; ExistenceOf tests
        // excluded first and so still reads it as unused.
        r.on = v.existence != kHiddenExistence;
        r.off = v.existence == kInvisibleExistence;
        r.excluded = v.existence == kUnusedExistence;
    }
    // Clamped before narrowing, since a bare cast would wrap: 256 would become 0 instead of 255.
    record->innerCount = uint8_t(std::clamp<int32_t>(values.innerEmbellishmentCount, 0, 255));
    record->depthAngle = values.depthAngle;
    record->shadow.colour = StoreColour(values.shadow.colour);
    record->shadow.angle = values.shadow.offset.angle;
    record->shadow.offset = values.shadow.offset.magnitude;
    record->shadow.softness = values.shadow.softness;
    record->shadow.glow = values.shadow.glow;
    record->shadow.on = values.shadow.on != 0;
    record->linked = values.linked != 0;
    record->absoluteSizes = values.absoluteEmbellishmentSizes != 0;
    record->personality = uint32_t(values.personality);
    record->rampDomain = values.rampDomain;
}

} // namespace Lumaret::Implementation
