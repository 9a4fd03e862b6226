// The older looks and spline paths.
#include "title/document/model/LegacyLooks.h"

#include "title/document/model/Bytes.h"
#include "title/document/model/References.h"

namespace restrel {

namespace {

// The cast makes the little-endian word signed, so the bytes FF FF read as -1 and not 65535.
// Callers that need the bits cast back to uint16_t before shifting.
int16_t LookValue(const uint8_t* at, size_t offset) {
    return int16_t(byteorder::GetLE16(at + offset));
}

// A control point whose first handle is 2/3 of the way from the point before it, the second its negative.
ControlPoint SplinePoint(Point2 at, Point2 before) {
    // Handles are offsets, not positions: with at (3,0) and before (0,0) they are (2,0) and
    // (-2,0). Taking before as the quadratic's control, at plus the second handle is the cubic
    // control on the incoming side.
    const Point2 handle{(at.x - before.x) * 2.0 / 3.0, (at.y - before.y) * 2.0 / 3.0};
    return ControlPoint{at, handle, {-handle.x, -handle.y}, 0};
}
Point2 HalfWay(Point2 a, Point2 b) {
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

// The shadow of a text or draw record: size t along the direction byte, the shadow code's class
// choosing a drop shadow (3) or a second layer.
void ApplyShadow(LookDescription& out, const LegacyLookRecord& look, double t, uint8_t code,
                 uint8_t direction, bool graphic, LayoutRecord* layout) {
    const EdgeStyle edge = EdgeStyleOf(code);
    const double angle = DirectionAngle(direction);
    // Kind 3 comes from code 3 as well as codes 8 to 37. It returns early, so layer 1 and the
    // look's direction keep their earlier values.
    if (edge.kind == 3) {
        out.shadow.colour = look.colours[0][2];
        // A graphic look calls this with any t, so a zero distance has to switch the shadow off
        // here; the text caller has already skipped t = 0.
        out.shadow.flag = graphic ? (t != 0.0 ? 1 : 0) : 1;
        // Code 20 has sub 12, which gives a softness of 12 for a graphic and 40 for a text.
        out.shadowSoftness = graphic ? double(edge.sub) : double(edge.sub) * 3.3333333333333335;
        // The pair is polar despite its names: StyleFromLook passes offsetY on as the fragment's
        // offset and offsetX as its angle.
        out.shadow.offsetY = t;
        out.shadow.offsetX = angle;
        return;
    }
    LookLayer& layer = out.layers[1];
    layer.enabled = 1;
    layer.hidden = 0;
    layer.paint = RampFromLookLayer(look, 2, layout);
    if (edge.kind == 1) {
        // Growth mode 2 is placed by distance and angle, which PutLayer takes from offsetX and
        // offsetY; the other kinds become a running layer whose extent is its size.
        layer.growthMode = 2;
        layer.offsetX = t;
        layer.offsetY = angle;
    } else {
        layer.growthMode = 0;
        layer.size = t;
    }
    out.direction = angle;
}

// Layer 1 of a look: an enabled, visible width layer of the edge size.
LookLayer& EdgeLayer(LookDescription& out, double size) {
    LookLayer& layer = out.layers[0];
    layer.enabled = 1;
    layer.hidden = 0;
    layer.growthMode = 1;
    layer.size = size;
    return layer;
}

// A shaded paint that keeps the texture of the look layer it came from.
void SetShaded(LookLayer& layer, LookPaint shaded) {
    // The shaded paint replaces the whole layer paint, so the texture must be carried over first
    // or it would be lost.
    shaded.texture = layer.paint.texture;
    layer.paint = shaded;
}

uint32_t ExtendedWord(const uint8_t (&extended)[kLegacyExtendedLookSize], size_t at) {
    return byteorder::GetLE32(extended + at);
}

// The texture that value set 2 entry l of the look names (its low 6 bits), none when 0 or absent.
LookTexture LookLayerTexture(const LegacyLookRecord& look, size_t l, LayoutRecord* layout) {
    LookTexture texture;
    // Bit 6 of the same value is the flag LookRecordFlag tests, so it is masked off: 0x45 names
    // texture file 5 with the flag set.
    const uint32_t number = uint16_t(look.values[2][l]) & 0x3Fu;
    FileReferenceData file{};
    if (number != 0 && layout && GetFileReference(layout, number, kTextureFile, &file)) {
        texture.path = file.fileString;
        DefaultTextureRecord(texture.mapping, layout);
    }
    return texture;
}

// Four corner colours; with `opaque` each gets the fourth byte 255.
LookPaint FourColours(std::array<uint32_t, 4> colours, bool opaque) {
    LookPaint paint;
    if (opaque)
        for (uint32_t& colour : colours) colour |= 0xFF000000u;
    paint.corners = colours;
    paint.kind = paint.liveKind = paint.secondKind = 0;
    return paint;
}

// The paint an extended look's face (entry 0, colours at +10 and +6) or layer (entry 1, colours at +22
// and +18) code gives: 1 a shaded colour, 3 none, 0 and 2 four colours; other codes keep `kept`.
LookPaint ExtendedPaint(const LegacyLookRecord& look, const uint8_t (&extended)[kLegacyExtendedLookSize],
                        uint8_t code, size_t entry, size_t third, size_t fourth, const LookPaint& kept) {
    // Bits 1 to 8 of the value are a signed byte: 0x00B4 shifted right gives 0x5A, which is 90,
    // and 0x01FE gives 0xFF, which is -1.
    const double angle = double(int8_t(uint8_t(uint16_t(look.values[3][entry]) >> 1)));
    switch (code) {
    case 0:
    case 2:
        return FourColours({look.colours[0][entry], look.colours[1][entry], ExtendedWord(extended, third),
                            ExtendedWord(extended, fourth)},
                           code == 2);
    case 1: {
        LookPaint paint;
        paint.kind = paint.liveKind = paint.secondKind = 2;
        paint.shade.colours = {look.colours[0][entry], look.colours[1][entry]};
        paint.shade.angle = angle / 90.0;
        paint.shade.size = look.values[0][entry] != 0 ? double(look.values[0][entry]) : 40.0;
        return paint;
    }
    case 3: {
        // Only the kinds change. The colours and liveKind stay as in the kept paint, so
        // ConvertColourKind can still recover a colour from it later.
        LookPaint paint = kept;
        paint.kind = paint.secondKind = 3;
        return paint;
    }
    default:
        return kept;
    }
}

// An enabled, visible width layer of the given size and paint.
void ExtendedLayer(LookLayer& layer, double size, const LookPaint& paint) {
    layer.enabled = 1;
    layer.hidden = 0;
    layer.growthMode = 1;
    layer.size = size;
    layer.paint = paint;
}

// As both kinds become 4, Register makes neither a shader nor a place-holder and answers painter
// 1. liveKind still says which colours are held.
void NoShader(LookPaint& paint) {
    paint.kind = paint.secondKind = 4;
}

} // namespace

std::optional<LookDescription> ExtendedLookFromRecord(const LegacyLookRecord& look,
                                                      const uint8_t (&extended)[kLegacyExtendedLookSize],
                                                      double edgeSize, LayoutRecord* layout) {
    // Types above 5 are refused before anything is built, so the switch below sees 0 to 5 and its
    // default branch is type 5.
    const std::optional<int> type = ExtendedLookType(extended[0]);
    if (!type) return std::nullopt;
    LookDescription out;
    out.face = ExtendedPaint(look, extended, extended[3], 0, 10, 6, out.face);
    // The texture is set after the paint because ExtendedPaint may answer a newly made one without
    // it.
    out.face.texture = LookLayerTexture(look, 0, layout);
    const int16_t soft0 = look.values[0][0];
    out.face.softColour = ExtendedWord(extended, 14);
    out.face.softOn = soft0 > 0 ? 1 : 0;
    out.face.soft = {double(soft0), -double(int8_t(uint8_t(uint16_t(look.values[3][0]) >> 1))),
                     double(look.values[1][0])};
    // With both bytes zero the description keeps its own default base words; one nonzero byte is
    // enough to replace both.
    if (extended[1] != 0 || extended[2] != 0) out.baseWords = {double(extended[1]), double(extended[2])};

    LookPaint layerPaint = ExtendedPaint(look, extended, extended[4], 1, 22, 18, LookLayer{}.paint);
    layerPaint.texture = LookLayerTexture(look, 1, layout);
    // The shadow-like outer layer and the drop shadow.
    const LookPaint outerPaint = FourColours(
        {look.colours[0][2], look.colours[1][2], ExtendedWord(extended, 34), ExtendedWord(extended, 30)},
        false);
    const double outerDirection = 90.0 - double(int16_t(byteorder::GetLE16(extended + 50)));
    // The shadow is filled for each type. Its flag follows the softness byte at +49, so with a
    // zero there it is still described but switched off, whatever its distance.
    out.shadow.colour = ExtendedWord(extended, 42);
    out.shadow.offsetX = double(int16_t(byteorder::GetLE16(extended + 46)));
    out.shadow.offsetY = double(extended[48]);
    out.shadowSoftness = double(extended[49]);
    out.shadow.flag = extended[49] != 0 ? 1 : 0;

    auto& layers = out.layers;
    switch (*type) {
    case 0: // one edge layer and the outer layer outside the face
        ExtendedLayer(layers[0], edgeSize, layerPaint);
        ExtendedLayer(layers[1], edgeSize, outerPaint);
        out.direction = outerDirection;
        // Byte +76 holds these bits for type 0 only; type 4 reads a colour from the same place.
        // The calls follow ExtendedLayer because that would overwrite the kinds.
        if (extended[76] & 1u) NoShader(out.face);
        if (extended[76] & 2u) NoShader(layers[0].paint);
        if (extended[76] & 4u) NoShader(layers[1].paint);
        break;
    case 1: // two layers of half the edge size inside
        // The inner count must match the number of layers filled, since StyleFromLook draws layers
        // up to it inside the face and the rest outside.
        out.innerCount = 2;
        ExtendedLayer(layers[0], edgeSize / 2.0, layerPaint);
        ExtendedLayer(layers[1], edgeSize / 2.0, layerPaint);
        break;
    case 2: // ten layers inside, a tenth of the edge size each
        out.innerCount = 10;
        for (size_t i = 0; i < 10; ++i) ExtendedLayer(layers[i], edgeSize / 10.0, layerPaint);
        break;
    case 3: // no face, the edge layer, and the outer layer when it has colours
        // Kind 3 also makes StyleFromLook paint the face in two passes and add the inner drop
        // shadow.
        out.face.kind = out.face.secondKind = 3;
        ExtendedLayer(layers[0], edgeSize, layerPaint);
        if (ExtendedWord(extended, 30) != 0 || ExtendedWord(extended, 34) != 0) {
            ExtendedLayer(layers[1], edgeSize, outerPaint);
            out.direction = outerDirection;
        }
        break;
    case 4: { // two to four ramp layers from the colour tables at +76 and +96
        // The count reaches to the last slot with a colour, gaps included: colours only in slot 3
        // give four layers, and an edge size of 8 then gives 2 to each. Slot 3 of the second table
        // is read at +108 and ends exactly at the record's 112 bytes.
        size_t count = 2;
        for (size_t i = 2; i < 4; ++i)
            if (ExtendedWord(extended, 76 + 4 * i) != 0 || ExtendedWord(extended, 96 + 4 * i) != 0)
                count = i + 1;
        for (size_t i = 0; i < count; ++i) {
            LookPaint ramp;
            ramp.kind = ramp.liveKind = ramp.secondKind = 1;
            ramp.ramp = {ExtendedWord(extended, 76 + 4 * i), ExtendedWord(extended, 96 + 4 * i)};
            ramp.rampEnd = 100.0;
            ExtendedLayer(layers[i], edgeSize / double(count), ramp);
        }
        break;
    }
    default: // 5: two layers of a third of the edge size
        ExtendedLayer(layers[0], edgeSize / 3.0, layerPaint);
        ExtendedLayer(layers[1], edgeSize / 3.0, layerPaint);
        break;
    }
    return out;
}

LookDescription TextLookFromRecord(const LegacyLookRecord& look,
                                   const uint8_t (&text)[kLegacyObjectRecordSize], LayoutRecord* layout) {
    LookDescription out;
    // The edge size is a signed byte here, whereas a draw record's is unsigned.
    const double s = double(int8_t(text[11]));
    const uint8_t edge = text[12];
    out.face = RampFromLookLayer(look, 0, layout);
    LookLayer& layer = EdgeLayer(out, s);
    layer.paint = RampFromLookLayer(look, 1, layout);
    // The low two bits choose the edge: plain ramp, shaded with fixed settings, soft shadow in
    // place of an edge, or shaded along the record's direction.
    switch (edge & 3u) {
    case 0:
        out.sizeRuleFlag = 1;
        break;
    case 1: {
        LookPaint shaded = ShadedFromLookLayer(look, 1, 0.5, true);
        shaded.shade.angle = -45.0;
        shaded.shade.balance = -0.25;
        shaded.shade.shining = 0.5;
        shaded.shade.shape = 1.0;
        shaded.shade.size = s;
        SetShaded(layer, shaded);
        out.sizeRuleFlag = 1;
        break;
    }
    case 2:
        // A hidden layer gets no fragment and adds nothing to the running sums, so the shadow set
        // below stands in for the edge.
        layer.enabled = 0;
        layer.hidden = 1;
        out.shadow.colour = look.colours[0][1];
        out.shadowSoftness = 20.0;
        out.shadow.flag = s != 0.0 ? 1 : 0;
        out.sizeRuleFlag = 1;
        break;
    default: {
        LookPaint shaded = ShadedFromLookLayer(look, 1, 0.7, true);
        shaded.shade.angle = DirectionAngle(text[10]);
        shaded.shade.size = s;
        SetShaded(layer, shaded);
        break;
    }
    }
    // Bit 7 takes precedence, and bits 2 and 3 are then ignored. Otherwise their value 2 gives the
    // face one flat colour, and 3 also derives the edge's shade colours from it: 0x0F means a
    // shaded edge in the face's colour.
    if (edge & 0x80u) {
        out.innerCount = 1;
    } else if (((edge >> 2) & 3u) >= 2) {
        const uint32_t colour = out.face.ramp[0];
        out.face.kind = out.face.liveKind = out.face.secondKind = 5;
        out.face.single = colour;
        if (((edge >> 2) & 3u) == 3) layer.paint.shade.colours = {colour, ShadeColour(colour, 0.7)};
    }
    // This runs after the edge switch, so a drop shadow found here replaces the soft shadow of
    // edge case 2; with t = 0 that one stays.
    const double t = DirectionalSize(int8_t(text[8]), text[10]);
    if (t != 0.0) ApplyShadow(out, look, t, text[9], text[10], false, layout);
    // Bits 5 and 6 of +6 are compared as a number, so 0x40 gives 2 and sets the kind, while 0x60
    // gives 3 and does not.
    if (((text[6] >> 5) & 3u) == 2) out.kind = 1;
    return out;
}

LookDescription GraphicLookFromRecord(const LegacyLookRecord& look,
                                      const uint8_t (&draw)[kLegacyObjectRecordSize], uint32_t primitive,
                                      LayoutRecord* layout) {
    LookDescription out;
    const double s = double(draw[2]);
    out.face = RampFromLookLayer(look, 0, layout);
    // liveKind stays at the ramp, so the face's colours survive although it is not painted.
    if (draw[0] & 0x80u) out.face.kind = out.face.secondKind = 3;
    LookLayer& layer = EdgeLayer(out, s);
    layer.paint = RampFromLookLayer(look, 1, layout);
    // For these primitives an edge code of 1 gives the angled shade and 2 or 3 the plain one;
    // other codes and primitives keep the ramp.
    if (primitive == 1 || primitive == 8 || primitive == 9 || primitive == 12) {
        if (draw[3] == 1 || draw[3] == 2 || draw[3] == 3) {
            LookPaint shaded = ShadedFromLookLayer(look, 1, 0.7, draw[3] == 1);
            shaded.shade.size = s;
            SetShaded(layer, shaded);
        }
    }
    const bool polyline = primitive == 10 || primitive == 11 || (primitive >= 16 && primitive <= 18);
    // The inner count decides on which side of the face the edge layer falls: with 0 it is an
    // outer layer, with 1 an inner one.
    out.innerCount = polyline ? 0 : 1;
    ApplyShadow(out, look, DirectionalSize(int8_t(draw[4]), draw[6]), draw[5], draw[6], true, layout);
    return out;
}

LegacyLookRecord ReadLegacyLookRecord(const uint8_t (&bytes)[kLegacyLookRecordSize]) {
    LegacyLookRecord look;
    look.key = LookValue(bytes, 2);
    // The colours fill +4 to +27 and the values +28 to +51; values[3][2], for example, lies at 28
    // + 18 + 4 = 50. The bytes from +52 on are not used.
    for (size_t g = 0; g < 2; ++g)
        for (size_t l = 0; l < 3; ++l) look.colours[g][l] = Word(bytes, 4 + 12 * g + 4 * l);
    for (size_t s = 0; s < 4; ++s)
        for (size_t l = 0; l < 3; ++l) look.values[s][l] = LookValue(bytes, 28 + 6 * s + 2 * l);
    return look;
}

LookPaint RampFromLookLayer(const LegacyLookRecord& look, int l, LayoutRecord* layout) {
    LookPaint paint;
    const size_t i = size_t(l);
    paint.kind = paint.liveKind = paint.secondKind = 1;
    paint.ramp = {look.colours[0][i], look.colours[1][i]};
    // One word packs three fields: 0x025B gives flag 1 (bit 0), angle 45 (bits 1 to 8, signed) and
    // type 1 (bits 9 to 15). Being unsigned, it brings no sign bits into the type.
    const uint16_t set3 = uint16_t(look.values[3][i]);
    paint.rampAngle = double(int8_t(uint8_t(set3 >> 1)));
    // The stored positions are biased: 0 gives a start of about 75.3 and an end of about 25.1. A
    // start of -192 maps to 0 and 63 to 100.
    paint.rampStart = (double(look.values[0][i]) + 192.0) * 100.0 / 255.0;
    paint.rampEnd = (double(look.values[1][i]) + 64.0) * 100.0 / 255.0;
    paint.rampType = set3 >> 9;
    paint.rampFlag = set3 & 1u;
    paint.texture = LookLayerTexture(look, i, layout);
    return paint;
}

uint32_t ShadeColour(uint32_t colour, double factor) {
    // With factor 0.5, 0x80C86432 becomes 0x80643219. The factor has to stay within 0 to 1,
    // because a product above 255 would spill into the next byte.
    uint32_t shaded = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        shaded |= uint32_t(double((colour >> shift) & 0xFFu) * factor) << shift;
    return shaded;
}

LookPaint ShadedFromLookLayer(const LegacyLookRecord& look, int l, double factor, bool angled) {
    LookPaint paint;
    paint.kind = paint.liveKind = paint.secondKind = 2;
    // Only the group 0 colour is used, and the darker one is computed from it. No texture is set
    // here, so callers go through SetShaded to keep the layer's.
    const uint32_t colour = look.colours[0][size_t(l)];
    paint.shade.colours = {colour, ShadeColour(colour, factor)};
    if (angled) {
        paint.shade.angle = 45.0;
        paint.shade.angleFlag = 1;
    } else {
        paint.shade.alternative = 1;
    }
    return paint;
}

EdgeStyle EdgeStyleOf(int code) {
    // Codes below 8 are their own kind with sub 0; after that come blocks of 30 codes. So 37 is
    // kind 3 sub 29, 38 is kind 5 sub 0, and everything from 98 up is kind 7.
    if (code < 8) return {code, 0};
    if (code <= 37) return {3, code - 8};
    if (code <= 67) return {5, code - 38};
    if (code <= 97) return {6, code - 68};
    return {7, code - 98};
}

double DirectionAngle(uint8_t direction) {
    static constexpr double kAngles[8] = {0.0, 45.0, 90.0, 135.0, 180.0, -135.0, -90.0, -45.0};
    // The mask keeps the index inside the table: direction 9 reads entry 1, 45 degrees.
    return kAngles[direction & 7u];
}

double DirectionalSize(int size, uint8_t direction) {
    // Odd directions are the diagonals of DirectionAngle's table. Size 10 along direction 3 gives
    // 14.142, and a negative size keeps its sign.
    return (direction & 1u) ? double(size) * 1.4142 : double(size);
}

uint8_t LookRecordFlag(const LegacyLookRecord& look) {
    for (int16_t value : look.values[2])
        if (uint16_t(value) & 0x40u) return 1;
    return 0;
}

uint8_t ExtendedLookFlag(uint8_t first) {
    return (first >> 5) & 1u;
}

std::optional<int> ExtendedLookType(uint8_t first) {
    // The flag in bit 5 is outside the mask, so 0x25 is type 5 with the flag and 0x26 is type 6,
    // which is refused.
    const int type = first & 0x0F;
    if (type > 5) return std::nullopt;
    return type;
}

ControlPoints OpenPathControlPoints(const std::vector<Point2>& p) {
    ControlPoints out;
    const size_t n = p.size();
    if (n < 3) return out;
    // The first point has no predecessor, so p[1] is mirrored through p[0]. For (0,0), (6,0) that
    // is (-6,0), and the first handle becomes (4,0), towards p[1].
    out.push_back(SplinePoint(p[0], {2.0 * p[0].x - p[1].x, 2.0 * p[0].y - p[1].y}));
    // Inner points act as quadratic controls and the curve passes half way between them, so n
    // points give n - 1 control points; three points skip this loop.
    for (size_t i = 2; i + 2 <= n; ++i) out.push_back(SplinePoint(HalfWay(p[i - 1], p[i]), p[i - 1]));
    out.push_back(SplinePoint(p[n - 1], p[n - 2]));
    return out;
}

ControlPoints ClosedPathControlPoints(const std::vector<Point2>& p) {
    ControlPoints out;
    const size_t n = p.size();
    if (n < 3) return out;
    // The modulo joins the last point to the first, so a closed path gets one control point for
    // each side, at its middle.
    for (size_t i = 0; i < n; ++i) out.push_back(SplinePoint(HalfWay(p[i], p[(i + 1) % n]), p[i]));
    return out;
}

} // namespace restrel
