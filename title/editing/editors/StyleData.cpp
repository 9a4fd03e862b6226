// The style data tree over a StyleValueRecord: key tables, structures, enumerations and intersections,
// built children first so that every parent's table points at its children's structures.
#include "title/editing/editors/StyleData.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <new>
#include <vector>

#include "title/framework/StructureIntersections.h"

namespace Lumaret::Implementation {

namespace {

// Builds the tree of structures, enumerations and intersections through which a style's values are
// read and written by key. BuildStyleValueRecord passes one StyleBuild down to the part builders,
// which reset their change records, stop there for a values-only build, and otherwise make the
// children's objects before their own structure. The tree shares one ball and one modified flag.
// Key tables hold byte offsets, so each one fits only the record type it was written for. The
// Reset functions walk the same tree without making anything, and StyleDataBall holds the record
// and loads the initial style into it.
#define STYLE_KEY(name, type, Record, field)                                                                 \
    { name, ValueType::type, 0, 0, offsetof(Record, field), -1 }
// The last field is the offset of a flag beside the value, where STYLE_KEY has -1. Several keys
// may name the same flag, as the distort keys do.
#define STYLE_WRITTEN_KEY(name, type, Record, field, flag)                                                   \
    { name, ValueType::type, 0, 0, offsetof(Record, field), int32_t(offsetof(Record, flag)) }

// Change records are not part of a table; the builder ties them to the keys by name.
const KeyTableEntry kColourValueKeys[] = {
    STYLE_KEY("red", kReal, ColourValues, red),
    STYLE_KEY("green", kReal, ColourValues, green),
    STYLE_KEY("blue", kReal, ColourValues, blue),
    STYLE_KEY("alpha", kReal, ColourValues, alpha),
};

// Differs from the next table only in key order. Both address the same two fields, so a structure
// made with either works on the same values.
const KeyTableEntry kAngleFirstOffsetKeys[] = {
    STYLE_KEY("angle", kReal, PolarOffsetValues, angle),
    STYLE_KEY("magnitude", kReal, PolarOffsetValues, magnitude),
};

// The drop offset of a drop face presents its length first.
const KeyTableEntry kMagnitudeFirstOffsetKeys[] = {
    STYLE_KEY("magnitude", kReal, PolarOffsetValues, magnitude),
    STYLE_KEY("angle", kReal, PolarOffsetValues, angle),
};

// The corner keys lead to the colours' own structures, the edge keys and all to intersections
// stored in the ramp. BuildFourColourRamp has to fill all nine pointers.
const KeyTableEntry kFourColourRampKeys[] = {
    STYLE_KEY("top left", kStructure, FourColourRampValues, topLeft.structure),
    STYLE_KEY("top right", kStructure, FourColourRampValues, topRight.structure),
    STYLE_KEY("bottom left", kStructure, FourColourRampValues, bottomLeft.structure),
    STYLE_KEY("bottom right", kStructure, FourColourRampValues, bottomRight.structure),
    STYLE_KEY("top", kStructure, FourColourRampValues, top),
    STYLE_KEY("bottom", kStructure, FourColourRampValues, bottom),
    STYLE_KEY("left", kStructure, FourColourRampValues, left),
    STYLE_KEY("right", kStructure, FourColourRampValues, right),
    STYLE_KEY("all", kStructure, FourColourRampValues, all),
};

const KeyTableEntry kTwoColourRampKeys[] = {
    STYLE_KEY("top", kStructure, TwoColourRampValues, top.structure),
    STYLE_KEY("bottom", kStructure, TwoColourRampValues, bottom.structure),
    STYLE_KEY("all", kStructure, TwoColourRampValues, all),
    STYLE_KEY("angle", kReal, TwoColourRampValues, angle),
    STYLE_KEY("top start", kReal, TwoColourRampValues, topStart),
    STYLE_KEY("bottom start", kReal, TwoColourRampValues, bottomStart),
    STYLE_KEY("repeat", kInteger, TwoColourRampValues, repeat),
    STYLE_KEY("radial", kBoolean, TwoColourRampValues, radial),
};

// The key size leads to bevel.size for faces and embellishments alike; what differs between them
// is the change record tied to it.
const KeyTableEntry kTwoColourBevelKeys[] = {
    STYLE_KEY("top", kStructure, TwoColourBevelValues, top.structure),
    STYLE_KEY("bottom", kStructure, TwoColourBevelValues, bottom.structure),
    STYLE_KEY("all", kStructure, TwoColourBevelValues, all),
    STYLE_KEY("balance", kReal, TwoColourBevelValues, balance),
    STYLE_KEY("tube", kBoolean, TwoColourBevelValues, tube),
    STYLE_KEY("light", kStructure, TwoColourBevelValues, light.structure),
    STYLE_KEY("lit", kBoolean, TwoColourBevelValues, lit),
    STYLE_KEY("size", kReal, TwoColourBevelValues, size),
    STYLE_KEY("shape", kReal, TwoColourBevelValues, shape),
};

// The solid colour's one key is the colour itself, not an intersection.
const KeyTableEntry kSolidColourKeys[] = {
    STYLE_KEY("all", kStructure, ShaderValues, solidColour.structure),
};

// The four ways of colouring stand side by side, each with values of its own, next to an
// enumeration over colouringType.
const KeyTableEntry kColouringKeys[] = {
    STYLE_KEY("four colour ramp", kStructure, ShaderValues, fourColourRamp.structure),
    STYLE_KEY("two colour ramp", kStructure, ShaderValues, twoColourRamp.structure),
    STYLE_KEY("two colour bevel", kStructure, ShaderValues, twoColourBevel.structure),
    STYLE_KEY("solid colour", kStructure, ShaderValues, solidColourStructure),
    STYLE_KEY("type", kEnumeration, ShaderValues, colouringTypeEnumeration),
};

const KeyTableEntry kSheenKeys[] = {
    STYLE_KEY("on", kBoolean, SheenValues, on),
    STYLE_KEY("colour", kStructure, SheenValues, colour.structure),
    STYLE_KEY("size", kReal, SheenValues, size),
    STYLE_KEY("position", kStructure, SheenValues, position.structure),
};

const KeyTableEntry kTextureOffsetKeys[] = {
    STYLE_KEY("x", kInteger, TextureValues, offsetX),
    STYLE_KEY("y", kInteger, TextureValues, offsetY),
};

// The keys object and rule lead to intersections of the x and y enumerations listed after them, so
// each setting can be reached jointly or for one axis.
const KeyTableEntry kAutoAlignKeys[] = {
    STYLE_KEY("object", kEnumeration, TextureValues, autoAlignObject),
    STYLE_KEY("object x", kEnumeration, TextureValues, autoAlignObjectXEnumeration),
    STYLE_KEY("object y", kEnumeration, TextureValues, autoAlignObjectYEnumeration),
    STYLE_KEY("rule", kEnumeration, TextureValues, autoAlignRule),
    STYLE_KEY("rule x", kEnumeration, TextureValues, autoAlignRuleXEnumeration),
    STYLE_KEY("rule y", kEnumeration, TextureValues, autoAlignRuleYEnumeration),
};

// Only the object setting has a joint key; the two scales are separate reals.
const KeyTableEntry kScalingKeys[] = {
    STYLE_KEY("object", kEnumeration, TextureValues, scalingObject),
    STYLE_KEY("object x", kEnumeration, TextureValues, scalingObjectXEnumeration),
    STYLE_KEY("object y", kEnumeration, TextureValues, scalingObjectYEnumeration),
    STYLE_KEY("horizontal", kReal, TextureValues, horizontalScale),
    STYLE_KEY("vertical", kReal, TextureValues, verticalScale),
};

// The file name is spelled out because a wide string also needs its length in units, a field that
// the macros set to 0.
const KeyTableEntry kTextureKeys[] = {
    {"filename", ValueType::kWString, int32_t(kTextureNameUnits), 0, offsetof(TextureValues, fileName), -1},
    STYLE_KEY("on", kBoolean, TextureValues, on),
    STYLE_KEY("mix", kReal, TextureValues, mix),
    STYLE_KEY("texture alpha is key", kBoolean, TextureValues, textureAlphaIsKey),
    STYLE_KEY("ramp alpha is key", kBoolean, TextureValues, rampAlphaIsKey),
    STYLE_KEY("offset", kStructure, TextureValues, offsetStructure),
    STYLE_KEY("auto align", kStructure, TextureValues, autoAlignStructure),
    STYLE_KEY("scaling", kStructure, TextureValues, scalingStructure),
    STYLE_KEY("composite rule", kEnumeration, TextureValues, compositeRuleEnumeration),
    STYLE_KEY("invert composite", kBoolean, TextureValues, invertComposite),
    STYLE_KEY("pixel aspect ratio", kReal, TextureValues, pixelAspectRatio),
    STYLE_KEY("tile x", kBoolean, TextureValues, tileX),
    STYLE_KEY("tile y", kBoolean, TextureValues, tileY),
    STYLE_KEY("alpha scale", kReal, TextureValues, alphaScale),
    STYLE_KEY("auto rotate", kBoolean, TextureValues, autoRotate),
    STYLE_KEY("auto reflect", kBoolean, TextureValues, autoReflect),
};

const KeyTableEntry kShaderKeys[] = {
    STYLE_KEY("colouring", kStructure, ShaderValues, colouringStructure),
    STYLE_KEY("texture", kStructure, ShaderValues, texture.structure),
    STYLE_KEY("sheen", kStructure, ShaderValues, sheen.structure),
    STYLE_KEY("on", kBoolean, ShaderValues, on),
};

// A face is nothing but its shader, so the table starts at ShaderValues and its one key leads to
// the shader's own structure.
const KeyTableEntry kFaceKeys[] = {
    STYLE_KEY("shader", kStructure, ShaderValues, structure),
};

// Edge and depth both name their key size but reach different fields, edgeSize and depthSize.
// Separate structures keep the two apart.
const KeyTableEntry kEdgeKeys[] = {
    STYLE_KEY("size", kReal, EmbellishmentValues, edgeSize),
};

const KeyTableEntry kDepthKeys[] = {
    STYLE_KEY("size", kReal, EmbellishmentValues, depthSize),
};

const KeyTableEntry kDropFaceKeys[] = {
    STYLE_KEY("offset", kStructure, EmbellishmentValues, dropOffset.structure),
};

const KeyTableEntry kGeometryKeys[] = {
    STYLE_KEY("edge", kStructure, EmbellishmentValues, edgeStructure),
    STYLE_KEY("depth", kStructure, EmbellishmentValues, depthStructure),
    STYLE_KEY("drop face", kStructure, EmbellishmentValues, dropFaceStructure),
    STYLE_KEY("type", kEnumeration, EmbellishmentValues, typeEnumeration),
};

const KeyTableEntry kEmbellishmentKeys[] = {
    STYLE_KEY("shader", kStructure, EmbellishmentValues, shader.structure),
    STYLE_KEY("geometry", kStructure, EmbellishmentValues, geometryStructure),
    STYLE_KEY("existence", kEnumeration, EmbellishmentValues, existenceEnumeration),
};

// Angle and magnitude raise one flag, x and y another, so a reader can tell in which form the
// distortion was written: writing x alone marks cartesianWritten.
const KeyTableEntry kDistortKeys[] = {
    STYLE_WRITTEN_KEY("angle", kReal, DistortValues, angle, polarWritten),
    STYLE_WRITTEN_KEY("magnitude", kReal, DistortValues, magnitude, polarWritten),
    STYLE_WRITTEN_KEY("x", kReal, DistortValues, x, cartesianWritten),
    STYLE_WRITTEN_KEY("y", kReal, DistortValues, y, cartesianWritten),
};

const KeyTableEntry kShadowKeys[] = {
    STYLE_KEY("softness", kReal, ShadowValues, softness),
    STYLE_KEY("on", kBoolean, ShadowValues, on),
    STYLE_KEY("glow", kReal, ShadowValues, glow),
    STYLE_KEY("colour", kStructure, ShadowValues, colour.structure),
    STYLE_KEY("offset", kStructure, ShadowValues, offset.structure),
};

// A one-digit embellishment number is preceded by two blanks.
#define STYLE_EMBELLISHMENT_KEY(name, n)                                                                     \
    STYLE_KEY(name, kStructure, StyleValueRecord, embellishments[n].shader.ownerStructure)

// The embellishment keys go through shader.ownerStructure, where BuildEmbellishmentValues stores
// the structure of the whole embellishment. Numbers 0 to 11 are listed by hand, so an array of
// another length needs a changed table. Names that also stand in the map of BuildStyleValueRecord
// must be spelled the same in both places.
const KeyTableEntry kStyleDataKeys[] = {
    STYLE_KEY("distort", kStructure, StyleValueRecord, distort.structure),
    STYLE_KEY("face", kStructure, StyleValueRecord, face.ownerStructure),
    STYLE_EMBELLISHMENT_KEY("embellishment  0", 0),
    STYLE_EMBELLISHMENT_KEY("embellishment  1", 1),
    STYLE_EMBELLISHMENT_KEY("embellishment  2", 2),
    STYLE_EMBELLISHMENT_KEY("embellishment  3", 3),
    STYLE_EMBELLISHMENT_KEY("embellishment  4", 4),
    STYLE_EMBELLISHMENT_KEY("embellishment  5", 5),
    STYLE_EMBELLISHMENT_KEY("embellishment  6", 6),
    STYLE_EMBELLISHMENT_KEY("embellishment  7", 7),
    STYLE_EMBELLISHMENT_KEY("embellishment  8", 8),
    STYLE_EMBELLISHMENT_KEY("embellishment  9", 9),
    STYLE_EMBELLISHMENT_KEY("embellishment 10", 10),
    STYLE_EMBELLISHMENT_KEY("embellishment 11", 11),
    STYLE_KEY("inner embellishment count", kInteger, StyleValueRecord, innerEmbellishmentCount),
    STYLE_KEY("depth angle", kReal, StyleValueRecord, depthAngle),
    STYLE_KEY("shadow", kStructure, StyleValueRecord, shadow.structure),
    STYLE_KEY("absolute embelishment sizes", kBoolean, StyleValueRecord, absoluteEmbellishmentSizes),
    STYLE_KEY("linked", kBoolean, StyleValueRecord, linked),
    STYLE_WRITTEN_KEY("style ref", kInteger, StyleValueRecord, styleRef, styleRefWritten),
    STYLE_KEY("ramp domain", kEnumeration, StyleValueRecord, rampDomainEnumeration),
};

#undef STYLE_EMBELLISHMENT_KEY
#undef STYLE_WRITTEN_KEY
#undef STYLE_KEY

// A structure of the part over [start, end): the map only when the tree consults change records.
template <class Record, size_t N>
Lumaret::Structure* MakeStructure(const StyleBuild& build, Record* start, const KeyTableEntry (&table)[N],
                                  int32_t structureType, const ChangeRecordMap& records) {
    // The offsets in the table are taken from start, which must therefore be the record type the
    // table was written for; the template does not check this. The same modified pointer goes to
    // each structure, so a write through any of them is seen in one place.
    return CreateEditorStructure(build.ball, start, RecordEnd(start), std::begin(table), std::end(table),
                                 structureType, build.modified,
                                 build.withChangeRecords ? records : ChangeRecordMap{});
}

Lumaret::Enumeration* MakeEnumeration(const StyleBuild& build, int32_t identifier, int32_t* value,
                                      ChangeRecord* record) {
    // An enumeration gets its change record directly, which is why the parents leave enumeration
    // keys out of their maps.
    return CreateEditorEnumeration(build.ball, identifier, value, build.modified,
                                   build.withChangeRecords ? record : nullptr);
}

// A colour-shaped intersection of the members, held by the ball.
Lumaret::Structure* MakeColourIntersection(const StyleBuild& build,
                                           std::initializer_list<const ColourValues*> members) {
    // The structure pointers are read right here, so the member colours must already be built. The
    // callers return earlier on a values-only or failed build.
    std::vector<Lumaret::Structure*> structures;
    for (const ColourValues* member : members) structures.push_back(member->structure);
    const StructureIntersectionHandle made(build.ball, kColourStructureType, structures.data(),
                                           structures.data() + structures.size());
    if (made.intersection != nullptr) made.intersection->SetParent(build.ball, 0);
    return made.structure;
}

// Both enumerations as one, x first, held by the ball.
Lumaret::Enumeration* MakeEnumerationIntersection(const StyleBuild& build, Lumaret::Enumeration* x,
                                                  Lumaret::Enumeration* y) {
    auto* const made = new (std::nothrow) ChildEnumerationIntersection(
        static_cast<Lumaret::ThreadSafety*>(build.ball), build.ball->CountFace());
    // A failed allocation returns before the ball or the members are touched.
    if (made == nullptr) return nullptr;
    build.ball->AddReference(static_cast<Lumaret::ReferenceCount*>(made));
    Lumaret::Enumeration* const members[] = {x, y};
    made->AddMembers(std::begin(members), std::end(members));
    return static_cast<Lumaret::Enumeration*>(made);
}

// Resets the change records only. The colour values and the structure pointer stay, so a tree
// already built can go on being used.
void ResetColour(ColourValues* colour) {
    ResetChangeRecord(&colour->redChange);
    ResetChangeRecord(&colour->greenChange);
    ResetChangeRecord(&colour->blueChange);
    ResetChangeRecord(&colour->alphaChange);
}

void ResetOffset(PolarOffsetValues* offset) {
    ResetChangeRecord(&offset->angleChange);
    ResetChangeRecord(&offset->magnitudeChange);
}

void ResetTexture(TextureValues* t) {
    // This list is kept by hand and serves both a plain reset and a new build. A change record
    // added to TextureValues must be added here too, or it would keep its old state in both cases.
    for (ChangeRecord* record : {&t->fileNameChange,
                                 &t->onChange,
                                 &t->mixChange,
                                 &t->rampAlphaIsKeyChange,
                                 &t->textureAlphaIsKeyChange,
                                 &t->compositeRuleChange,
                                 &t->tileXChange,
                                 &t->tileYChange,
                                 &t->offsetXChange,
                                 &t->offsetYChange,
                                 &t->alphaScaleChange,
                                 &t->autoRotateChange,
                                 &t->autoReflectChange,
                                 &t->invertCompositeChange,
                                 &t->pixelAspectRatioChange,
                                 &t->autoAlignObjectXChange,
                                 &t->autoAlignObjectYChange,
                                 &t->autoAlignRuleXChange,
                                 &t->autoAlignRuleYChange,
                                 &t->scalingObjectXChange,
                                 &t->scalingObjectYChange,
                                 &t->horizontalScaleChange,
                                 &t->verticalScaleChange})
        ResetChangeRecord(record);
}

void ResetDistort(DistortValues* d) {
    for (ChangeRecord* record : {&d->angleChange, &d->magnitudeChange, &d->xChange, &d->yChange})
        ResetChangeRecord(record);
}

void ResetShadow(ShadowValues* s) {
    ResetColour(&s->colour);
    ResetOffset(&s->offset);
    for (ChangeRecord* record : {&s->softnessChange, &s->glowChange, &s->onChange}) ResetChangeRecord(record);
}

// Covers just the change records that lie directly in StyleValueRecord; the parts reset their own.
void ResetTopLevel(StyleValueRecord* v) {
    for (ChangeRecord* record : {&v->innerEmbellishmentCountChange, &v->depthAngleChange, &v->linkedChange,
                                 &v->absoluteEmbellishmentSizesChange, &v->personalityChange,
                                 &v->rampDomainChange, &v->styleRefChange})
        ResetChangeRecord(record);
}

} // namespace

// Goes through all the colourings, not only the one that colouringType names, because each keeps
// change records of its own.
void ResetShaderValues(ShaderValues* s) {
    FourColourRampValues& four = s->fourColourRamp;
    for (ColourValues* colour : {&four.topLeft, &four.topRight, &four.bottomLeft, &four.bottomRight})
        ResetColour(colour);
    TwoColourRampValues& two = s->twoColourRamp;
    ResetColour(&two.top);
    ResetColour(&two.bottom);
    for (ChangeRecord* record : {&two.angleChange, &two.topStartChange, &two.bottomStartChange,
                                 &two.repeatChange, &two.radialChange})
        ResetChangeRecord(record);
    TwoColourBevelValues& bevel = s->twoColourBevel;
    ResetColour(&bevel.top);
    ResetColour(&bevel.bottom);
    ResetOffset(&bevel.light);
    // embellishmentSizeChange is reset along with the others; it stands in for sizeChange when the
    // bevel belongs to an embellishment.
    for (ChangeRecord* record : {&bevel.embellishmentSizeChange, &bevel.balanceChange, &bevel.shapeChange,
                                 &bevel.litChange, &bevel.tubeChange, &bevel.sizeChange})
        ResetChangeRecord(record);
    ResetColour(&s->solidColour);
    ResetChangeRecord(&s->colouringTypeChange);
    ResetTexture(&s->texture);
    ResetColour(&s->sheen.colour);
    ResetOffset(&s->sheen.position);
    ResetChangeRecord(&s->sheen.onChange);
    ResetChangeRecord(&s->sheen.sizeChange);
    ResetChangeRecord(&s->onChange);
}

void ResetEmbellishmentValues(EmbellishmentValues* e) {
    ResetChangeRecord(&e->edgeSizeChange);
    ResetChangeRecord(&e->depthSizeChange);
    ResetOffset(&e->dropOffset);
    ResetChangeRecord(&e->typeChange);
    ResetShaderValues(&e->shader);
    ResetChangeRecord(&e->existenceChange);
}

// Takes the parts in the same order as BuildStyleValueRecord but leaves values, written flags and
// structures alone.
void ResetStyleValueRecord(StyleValueRecord* values) {
    ResetDistort(&values->distort);
    ResetShaderValues(&values->face);
    for (EmbellishmentValues& embellishment : values->embellishments)
        ResetEmbellishmentValues(&embellishment);
    ResetShadow(&values->shadow);
    ResetTopLevel(values);
}

// Shows the pattern of the part builders: reset, return true at once for a values-only build,
// otherwise make the structure and report whether it exists. On a values-only build the structure
// pointer is not assigned.
bool BuildColourValues(const StyleBuild& build, ColourValues* colour) {
    ResetColour(colour);
    if (build.valuesOnly) return true;
    colour->structure = MakeStructure(build, colour, kColourValueKeys, kColourStructureType,
                                      {{"red", &colour->redChange},
                                       {"green", &colour->greenChange},
                                       {"blue", &colour->blueChange},
                                       {"alpha", &colour->alphaChange}});
    return colour->structure != nullptr;
}

// The structure type comes from the caller because the same two values serve as a bevel's light, a
// sheen's position and a shadow's offset, each under its own type.
bool BuildPolarOffset(const StyleBuild& build, PolarOffsetValues* offset, int32_t structureType) {
    ResetOffset(offset);
    if (build.valuesOnly) return true;
    const ChangeRecordMap records{{"angle", &offset->angleChange}, {"magnitude", &offset->magnitudeChange}};
    offset->structure = MakeStructure(build, offset, kAngleFirstOffsetKeys, structureType, records);
    return offset->structure != nullptr;
}

namespace {

// The drop face's offset: structure 14 as the shadow's, presented with its length first.
bool BuildDropOffset(const StyleBuild& build, PolarOffsetValues* offset) {
    ResetOffset(offset);
    if (build.valuesOnly) return true;
    offset->structure =
        MakeStructure(build, offset, kMagnitudeFirstOffsetKeys, kPolarOffsetStructureType,
                      {{"angle", &offset->angleChange}, {"magnitude", &offset->magnitudeChange}});
    return offset->structure != nullptr;
}

} // namespace

bool BuildFourColourRamp(const StyleBuild& build, FourColourRampValues* ramp) {
    bool built = true;
    // The call stands left of the test of built, so the remaining corners are still reset after
    // one of them has failed.
    for (ColourValues* colour : {&ramp->topLeft, &ramp->topRight, &ramp->bottomLeft, &ramp->bottomRight})
        built = BuildColourValues(build, colour) && built;
    // Intersections need the structures of all the corners, so a values-only or failed build
    // leaves before the first one.
    if (build.valuesOnly || !built) return built;
    // The edges overlap: topLeft belongs to top, to left and to all, so three keys besides its own
    // lead to the same colour values.
    ramp->top = MakeColourIntersection(build, {&ramp->topLeft, &ramp->topRight});
    ramp->bottom = MakeColourIntersection(build, {&ramp->bottomLeft, &ramp->bottomRight});
    ramp->left = MakeColourIntersection(build, {&ramp->bottomLeft, &ramp->topLeft});
    ramp->right = MakeColourIntersection(build, {&ramp->bottomRight, &ramp->topRight});
    ramp->all = MakeColourIntersection(
        build, {&ramp->bottomRight, &ramp->topRight, &ramp->bottomLeft, &ramp->topLeft});
    // The map is empty because the ramp has no plain values; its colours carry their own change
    // records.
    ramp->structure = MakeStructure(build, ramp, kFourColourRampKeys, kFourColourRampStructureType, {});
    return ramp->structure != nullptr;
}

bool BuildTwoColourRamp(const StyleBuild& build, TwoColourRampValues* ramp) {
    bool built = BuildColourValues(build, &ramp->top);
    built = BuildColourValues(build, &ramp->bottom) && built;
    // Done before the early return, so that a values-only or failed build also ends with these
    // records reset.
    for (ChangeRecord* record : {&ramp->angleChange, &ramp->topStartChange, &ramp->bottomStartChange,
                                 &ramp->repeatChange, &ramp->radialChange})
        ResetChangeRecord(record);
    if (build.valuesOnly || !built) return built;
    ramp->all = MakeColourIntersection(build, {&ramp->top, &ramp->bottom});
    // Only the five plain values are in the map, as the keys top, bottom and all lead to
    // structures.
    ramp->structure = MakeStructure(build, ramp, kTwoColourRampKeys, kTwoColourRampStructureType,
                                    {{"angle", &ramp->angleChange},
                                     {"top start", &ramp->topStartChange},
                                     {"bottom start", &ramp->bottomStartChange},
                                     {"repeat", &ramp->repeatChange},
                                     {"radial", &ramp->radialChange}});
    return ramp->structure != nullptr;
}

bool BuildTwoColourBevel(const StyleBuild& build, TwoColourBevelValues* bevel, bool embellishment) {
    bool built = BuildColourValues(build, &bevel->top);
    built = BuildColourValues(build, &bevel->bottom) && built;
    built = BuildPolarOffset(build, &bevel->light, kBevelLightStructureType) && built;
    for (ChangeRecord* record : {&bevel->balanceChange, &bevel->shapeChange, &bevel->litChange,
                                 &bevel->tubeChange, &bevel->sizeChange, &bevel->embellishmentSizeChange})
        ResetChangeRecord(record);
    if (build.valuesOnly || !built) return built;
    bevel->all = MakeColourIntersection(build, {&bevel->top, &bevel->bottom});
    // There are three outcomes. Without change records a face gets an empty map and an
    // embellishment just the size entry. With them both get five entries, and for an embellishment
    // size is then pointed away from sizeChange to embellishmentSizeChange.
    ChangeRecordMap records;
    if (build.withChangeRecords)
        records = {{"balance", &bevel->balanceChange},
                   {"tube", &bevel->tubeChange},
                   {"lit", &bevel->litChange},
                   {"size", &bevel->sizeChange},
                   {"shape", &bevel->shapeChange}};
    // An embellishment's bevel is as wide as the embellishment: its "size" is held Untouched, with or
    // without the other records.
    if (embellishment) records["size"] = &bevel->embellishmentSizeChange;
    // Calls CreateEditorStructure directly because MakeStructure drops the map when the tree has
    // no change records, and the size entry of an embellishment would be lost with it.
    bevel->structure = CreateEditorStructure(build.ball, bevel, RecordEnd(bevel),
                                             std::begin(kTwoColourBevelKeys), std::end(kTwoColourBevelKeys),
                                             kTwoColourBevelStructureType, build.modified, records);
    return bevel->structure != nullptr;
}

bool BuildSolidColour(const StyleBuild& build, ShaderValues* shader) {
    // The colour is the only child and nothing else has to be reset here, so a failure can return
    // at once.
    if (!BuildColourValues(build, &shader->solidColour)) return false;
    if (build.valuesOnly) return true;
    // Starts at the shader and not at the colour, because the key's offset to
    // solidColour.structure is counted from ShaderValues.
    shader->solidColourStructure =
        MakeStructure(build, shader, kSolidColourKeys, kSolidColourStructureType, {});
    return shader->solidColourStructure != nullptr;
}

bool BuildColouringValues(const StyleBuild& build, ShaderValues* shader, bool embellishment) {
    bool built = BuildFourColourRamp(build, &shader->fourColourRamp);
    built = BuildTwoColourRamp(build, &shader->twoColourRamp) && built;
    built = BuildTwoColourBevel(build, &shader->twoColourBevel, embellishment) && built;
    built = BuildSolidColour(build, shader) && built;
    // Reached even when a child has failed, so the state of the type is reset in each case.
    ResetChangeRecord(&shader->colouringTypeChange);
    if (build.valuesOnly || !built) return built;
    // Made before the structure below, whose type key leads to this pointer.
    shader->colouringTypeEnumeration = MakeEnumeration(build, kColouringTypeEnumeration,
                                                       &shader->colouringType, &shader->colouringTypeChange);
    // The colouring, the solid colour and the shader itself all start at the same address. Their
    // tables and structure types are what tell them apart.
    shader->colouringStructure = MakeStructure(build, shader, kColouringKeys, kColouringStructureType, {});
    return shader->colouringStructure != nullptr;
}

bool BuildSheenValues(const StyleBuild& build, SheenValues* sheen) {
    bool built = BuildColourValues(build, &sheen->colour);
    built = BuildPolarOffset(build, &sheen->position, kSheenPositionStructureType) && built;
    ResetChangeRecord(&sheen->onChange);
    ResetChangeRecord(&sheen->sizeChange);
    if (build.valuesOnly || !built) return built;
    // The colour and the position track changes in their own structures, so the map holds only the
    // two plain values.
    sheen->structure = MakeStructure(build, sheen, kSheenKeys, kSheenStructureType,
                                     {{"on", &sheen->onChange}, {"size", &sheen->sizeChange}});
    return sheen->structure != nullptr;
}

bool BuildTextureValues(const StyleBuild& build, TextureValues* t) {
    ResetTexture(t);
    if (build.valuesOnly) return true;
    // The offset, alignment, scaling and texture structures all start at t, and each table picks
    // its own fields from it.
    t->offsetStructure = MakeStructure(build, t, kTextureOffsetKeys, kTextureOffsetStructureType,
                                       {{"x", &t->offsetXChange}, {"y", &t->offsetYChange}});
    t->compositeRuleEnumeration =
        MakeEnumeration(build, kCompositeRuleEnumeration, &t->compositeRule, &t->compositeRuleChange);
    // Both axes use one enumeration identifier but have a value and a change record each, so x can
    // change while y stays.
    t->autoAlignObjectXEnumeration =
        MakeEnumeration(build, kAutoAlignObjectEnumeration, &t->autoAlignObjectX, &t->autoAlignObjectXChange);
    t->autoAlignObjectYEnumeration =
        MakeEnumeration(build, kAutoAlignObjectEnumeration, &t->autoAlignObjectY, &t->autoAlignObjectYChange);
    t->autoAlignRuleXEnumeration =
        MakeEnumeration(build, kAutoAlignRuleEnumeration, &t->autoAlignRuleX, &t->autoAlignRuleXChange);
    t->autoAlignRuleYEnumeration =
        MakeEnumeration(build, kAutoAlignRuleEnumeration, &t->autoAlignRuleY, &t->autoAlignRuleYChange);
    t->scalingObjectXEnumeration =
        MakeEnumeration(build, kScalingObjectEnumeration, &t->scalingObjectX, &t->scalingObjectXChange);
    t->scalingObjectYEnumeration =
        MakeEnumeration(build, kScalingObjectEnumeration, &t->scalingObjectY, &t->scalingObjectYChange);
    // The joint enumerations are given the x and y pointers as they are at this moment, so they
    // have to come after both axes.
    t->autoAlignObject =
        MakeEnumerationIntersection(build, t->autoAlignObjectXEnumeration, t->autoAlignObjectYEnumeration);
    t->autoAlignRule =
        MakeEnumerationIntersection(build, t->autoAlignRuleXEnumeration, t->autoAlignRuleYEnumeration);
    t->scalingObject =
        MakeEnumerationIntersection(build, t->scalingObjectXEnumeration, t->scalingObjectYEnumeration);
    // All six keys are enumerations that need no entry here: their change records went in through
    // MakeEnumeration.
    t->autoAlignStructure = MakeStructure(build, t, kAutoAlignKeys, kAutoAlignStructureType, {});
    t->scalingStructure =
        MakeStructure(build, t, kScalingKeys, kScalingStructureType,
                      {{"horizontal", &t->horizontalScaleChange}, {"vertical", &t->verticalScaleChange}});
    // Made last, because its table leads to the three structures and the composite rule
    // enumeration made above. The composite rule is missing from the map since its enumeration
    // already holds the change record.
    t->structure = MakeStructure(build, t, kTextureKeys, kTextureStructureType,
                                 {{"filename", &t->fileNameChange},
                                  {"on", &t->onChange},
                                  {"mix", &t->mixChange},
                                  {"texture alpha is key", &t->textureAlphaIsKeyChange},
                                  {"ramp alpha is key", &t->rampAlphaIsKeyChange},
                                  {"invert composite", &t->invertCompositeChange},
                                  {"pixel aspect ratio", &t->pixelAspectRatioChange},
                                  {"tile x", &t->tileXChange},
                                  {"tile y", &t->tileYChange},
                                  {"alpha scale", &t->alphaScaleChange},
                                  {"auto rotate", &t->autoRotateChange},
                                  {"auto reflect", &t->autoReflectChange}});
    return t->offsetStructure != nullptr && t->autoAlignStructure != nullptr &&
           t->scalingStructure != nullptr && t->structure != nullptr;
}

// The embellishment flag is passed down to the colouring, where it matters to the bevel alone.
// Texture and sheen are built the same way for faces and embellishments.
bool BuildShaderValues(const StyleBuild& build, ShaderValues* shader, bool embellishment) {
    bool built = BuildColouringValues(build, shader, embellishment);
    built = BuildTextureValues(build, &shader->texture) && built;
    built = BuildSheenValues(build, &shader->sheen) && built;
    ResetChangeRecord(&shader->onChange);
    if (build.valuesOnly || !built) return built;
    shader->structure =
        MakeStructure(build, shader, kShaderKeys, kShaderStructureType, {{"on", &shader->onChange}});
    return shader->structure != nullptr;
}

bool BuildFaceValues(const StyleBuild& build, ShaderValues* face) {
    // Passing false keeps the bevel's size on its own change record, so a face can change it
    // independently.
    if (!BuildShaderValues(build, face, false)) return false;
    if (build.valuesOnly) return true;
    // A face has no record type of its own. In its ShaderValues, structure is the shader and
    // ownerStructure is the face around it.
    face->ownerStructure = MakeStructure(build, face, kFaceKeys, kFaceStructureType, {});
    return face->ownerStructure != nullptr;
}

bool BuildEmbellishmentGeometry(const StyleBuild& build, EmbellishmentValues* e) {
    const bool built = BuildDropOffset(build, &e->dropOffset);
    // These resets run even if the drop offset failed, so the geometry ends with its change
    // records reset either way.
    ResetChangeRecord(&e->edgeSizeChange);
    ResetChangeRecord(&e->depthSizeChange);
    ResetChangeRecord(&e->typeChange);
    if (build.valuesOnly || !built) return built;
    // All three geometries are made without a look at e->type, so the edge size, for example, can
    // be reached while another type is set.
    e->edgeStructure = MakeStructure(build, e, kEdgeKeys, kEdgeStructureType, {{"size", &e->edgeSizeChange}});
    e->depthStructure =
        MakeStructure(build, e, kDepthKeys, kDepthStructureType, {{"size", &e->depthSizeChange}});
    e->dropFaceStructure = MakeStructure(build, e, kDropFaceKeys, kDropFaceStructureType, {});
    e->typeEnumeration = MakeEnumeration(build, kEmbellishmentTypeEnumeration, &e->type, &e->typeChange);
    // Comes after the three structures and the enumeration because each of its four keys leads to
    // one of them.
    e->geometryStructure = MakeStructure(build, e, kGeometryKeys, kGeometryStructureType, {});
    return e->edgeStructure != nullptr && e->depthStructure != nullptr && e->dropFaceStructure != nullptr &&
           e->geometryStructure != nullptr;
}

// A missing enumeration counts as a failure here, and BuildEmbellishmentValues then leaves out the
// embellishment's structure.
bool BuildExistence(const StyleBuild& build, EmbellishmentValues* e) {
    ResetChangeRecord(&e->existenceChange);
    if (build.valuesOnly) return true;
    e->existenceEnumeration =
        MakeEnumeration(build, kExistenceEnumeration, &e->existence, &e->existenceChange);
    return e->existenceEnumeration != nullptr;
}

bool BuildEmbellishmentValues(const StyleBuild& build, EmbellishmentValues* e) {
    bool built = BuildEmbellishmentGeometry(build, e);
    // Passing true ties the key size of the bevel to embellishmentSizeChange.
    built = BuildShaderValues(build, &e->shader, true) && built;
    built = BuildExistence(build, e) && built;
    if (build.valuesOnly || !built) return built;
    // The table starts at the embellishment, yet the result is stored inside its shader, because
    // that is where the style's key table looks for it.
    e->shader.ownerStructure = MakeStructure(build, e, kEmbellishmentKeys, kEmbellishmentStructureType, {});
    return e->shader.ownerStructure != nullptr;
}

bool BuildDistortValues(const StyleBuild& build, DistortValues* d) {
    ResetDistort(d);
    if (build.valuesOnly) return true;
    // Each of the four keys has its own change record, even though they share two written flags in
    // pairs.
    d->structure = MakeStructure(build, d, kDistortKeys, kDistortStructureType,
                                 {{"angle", &d->angleChange},
                                  {"magnitude", &d->magnitudeChange},
                                  {"x", &d->xChange},
                                  {"y", &d->yChange}});
    return d->structure != nullptr;
}

bool BuildShadowValues(const StyleBuild& build, ShadowValues* s) {
    bool built = BuildColourValues(build, &s->colour);
    // The drop offset uses this structure type too; here the angle is the first key.
    built = BuildPolarOffset(build, &s->offset, kPolarOffsetStructureType) && built;
    for (ChangeRecord* record : {&s->softnessChange, &s->glowChange, &s->onChange}) ResetChangeRecord(record);
    if (build.valuesOnly || !built) return built;
    // The colour and the offset keep their changes in their own structures and are left out of the
    // map.
    s->structure =
        MakeStructure(build, s, kShadowKeys, kShadowStructureType,
                      {{"softness", &s->softnessChange}, {"on", &s->onChange}, {"glow", &s->glowChange}});
    return s->structure != nullptr;
}

bool BuildStyleValueRecord(SuperReferenceBall* ball, bool* modified, bool withChangeRecords, bool valuesOnly,
                           StyleValueRecord* v) {
    // One StyleBuild goes by reference through all the builders, so the whole tree reports writes
    // through the same modified flag.
    const StyleBuild build{ball, modified, withChangeRecords, valuesOnly};
    // Structures need a ball to be made on, so null is accepted only for a values-only build, in
    // which the builders return before using it.
    if (!valuesOnly && ball == nullptr) return false;
    bool built = BuildDistortValues(build, &v->distort);
    built = BuildFaceValues(build, &v->face) && built;
    // A failed embellishment does not stop the loop. The others and the shadow are still built and
    // their change records reset; only the structure of the style as a whole is then not made.
    for (EmbellishmentValues& embellishment : v->embellishments)
        built = BuildEmbellishmentValues(build, &embellishment) && built;
    built = BuildShadowValues(build, &v->shadow) && built;
    // Stands before the early return because a values-only build needs these change records reset
    // as well.
    ResetTopLevel(v);
    if (valuesOnly || !built) return built;
    v->rampDomainEnumeration =
        MakeEnumeration(build, kRampDomainEnumeration, &v->rampDomain, &v->rampDomainChange);
    // The root of the tree, made last so that its keys lead to finished parts. The ramp domain is
    // not in the map, as its enumeration holds the change record.
    v->structure = MakeStructure(build, v, kStyleDataKeys, kStyleDataStructureType,
                                 {{"inner embellishment count", &v->innerEmbellishmentCountChange},
                                  {"depth angle", &v->depthAngleChange},
                                  {"absolute embelishment sizes", &v->absoluteEmbellishmentSizesChange},
                                  {"linked", &v->linkedChange},
                                  {"style ref", &v->styleRefChange},
                                  {"personality", &v->personalityChange}});
    return v->structure != nullptr;
}

// A null ball hands a null count face to the base class and fits only a values-only build; with
// structures wanted, built_ becomes false.
StyleDataBall::StyleDataBall(SuperReferenceBall* ball, bool withChangeRecords, bool valuesOnly)
    : AggregateReferenceCount(ball != nullptr ? ball->CountFace() : nullptr, "StyleDataBall") {
    // The structures work by address on values_ and modified_ inside this object, so it must stay
    // in place for as long as they are in use.
    built_ = BuildStyleValueRecord(ball, &modified_, withChangeRecords, valuesOnly, &values_);
    // The initial style is loaded whether or not the build succeeded, so values_ is filled from it
    // even when there are no structures.
    StyleRecord initial;
    InitStyleRecord(&initial);
    LoadStyleValues(initial, &values_);
    // Comes last, so that a new ball starts without a pending change whatever building and loading
    // did to the flag.
    modified_ = false;
}

} // namespace Lumaret::Implementation
