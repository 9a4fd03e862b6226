// Shaders and textures of the style editors exchanged with the document library.
#include "title/editing/ShaderExchange.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Lumaret::Implementation {

namespace {

// Translates the colouring an editor works on into shader, texture and fragment records of a
// layout, and back. Storing runs from BuildFragment through StoreShader, which fills a record with
// ShaderDataToRecord and calls StoreTexture; loading runs from LoadShader through
// ShaderRecordToData and LoadTexture. These paths begin with default records, because the version
// in them is handed to the library and a failed read leaves the defaults standing. A colouring
// holds the colours of several kinds side by side, and its second kind names the set that
// conversions read.
restrel::ColorSpecRecord ToDocument(const PackedColour& c) {
    return restrel::ColorSpecRecord{c.red, c.green, c.blue, c.transparency};
}

PackedColour FromDocument(const restrel::ColorSpecRecord& c) {
    return PackedColour{c.red, c.green, c.blue, c.xpar};
}

// The four colours a conversion carries over, taken from the second kind.
std::array<PackedColour, 4> SourceColours(const ShaderData& data) {
    // The order is top left, top right, bottom left, bottom right, so a two-colour ramp from A to
    // B yields A, A, B, B. ConvertColouring takes entries 1 and 3 as top and bottom, which makes
    // converting a kind to itself give back its own colours.
    switch (data.secondKind) {
    case kFourColourRamp:
        return {data.fourColourRamp[0], data.fourColourRamp[1], data.fourColourRamp[2],
                data.fourColourRamp[3]};
    case kTwoColourRamp:
        return {data.twoColourRamp.top, data.twoColourRamp.top, data.twoColourRamp.bottom,
                data.twoColourRamp.bottom};
    case kTwoColourBevel:
        return {data.bevel.colour0, data.bevel.colour0, data.bevel.colour1, data.bevel.colour1};
    case kSolidColour:
        return {data.solidColour, data.solidColour, data.solidColour, data.solidColour};
    // The painter kinds carry no colours, so a colouring whose second kind is one of them converts
    // to four zero colours.
    default:
        return {};
    }
}

bool IsPainterKind(int32_t kind) {
    return kind == kPainterZero || kind == kPainterOne;
}

} // namespace

// Value-initialising first zeroes the fields not named below, among them textureRef and colours 0
// to 3, so the default is an opaque black solid colour without a texture. The version has to be in
// place before a read, since GetShaderRecord passes it to the library.
void ShaderDefaults(ShaderRecord* out) {
    *out = ShaderRecord{};
    out->version = 4;
    out->colorOption = 4;
    out->glintSize = 10.0;
    out->rampPosTop = 75.0;
    out->rampPosBottom = 25.0;
    out->bevelShape = 1.0;
    // Entry 4 is the sheen's colour; entries 0 to 3 belong to the colouring itself.
    out->colors[4] = PackedColour{250, 250, 250, 0};
    out->bevelMerge = 1;
    out->shaderOn = 1;
}

void TextureDefaults(LDLayout layout, TextureRecord* out) {
    // The record has no initialisers of its own, so this is what gives both references and the
    // reserved bytes a defined value.
    std::memset(out, 0, sizeof(*out));
    out->version = 7;
    out->compositeRule = 4;
    out->scaleXRule = 1;
    out->scaleYRule = 1;
    out->scaleX = 1.0;
    out->scaleY = 1.0;
    out->tileX = 1;
    out->tileY = 1;
    out->alignXRule = 1;
    out->alignYRule = 1;
    out->textureMix = 1.0;
    out->alphaScale = 1.0;
    out->autoRotate = 1;
    out->textureAlphavsKey = 1.0;
    out->textureOn = 1;
    out->pixelAspect = layout != nullptr ? LDGetScreenAspect(layout) : 1.0;
}

void TextureRecordToData(const TextureRecord& r, TextureData* d) {
    d->compositeRule = r.compositeRule;
    d->invertComposite = r.invertComposite != 0;
    d->pixelAspect = r.pixelAspect;
    d->scaleXRule = r.scaleXRule;
    d->scaleX = r.scaleX;
    d->scaleYRule = r.scaleYRule;
    d->scaleY = r.scaleY;
    d->tileX = r.tileX;
    d->tileY = r.tileY;
    d->alignXRule = r.alignXRule;
    d->alignXSubRule = r.alignXSubRule;
    d->xDelta = r.textureXDelta;
    d->alignYRule = r.alignYRule;
    d->alignYSubRule = r.alignYSubRule;
    d->yDelta = r.textureYDelta;
    d->textureMix = r.textureMix;
    // The record holds these two as doubles, the editor as flags. A value of 0.3 loads as true and
    // StoreTexture writes it back as 1.0, so a load followed by a store does not keep the
    // fraction.
    d->rampAlphaIsKey = r.rampAlphavsKey > 0.0;
    d->textureAlphaIsKey = r.textureAlphavsKey > 0.0;
    d->alphaScale = r.alphaScale;
    d->autoRotate = r.autoRotate != 0;
    d->autoReflect = r.autoReflect != 0;
    d->classicTint = r.classicTint != 0;
    d->textureOn = r.textureOn != 0;
}

void TextureDataDefaults(TextureData* out) {
    TextureRecord record;
    TextureDefaults(nullptr, &record);
    *out = TextureData();
    TextureRecordToData(record, out);
    // This has to follow the copy, because the default record has the texture switched on while an
    // editor's default texture is off.
    out->textureOn = false;
}

void ShaderDataDefaults(ShaderData* out) {
    ShaderRecord record;
    ShaderDefaults(&record);
    *out = ShaderData();
    // The default parameters with every colour 0.
    ShaderRecordToRampData(record, &out->twoColourRamp);
    // The ramp and the bevel each go through their own converter, since ShaderRecordToData would
    // take parameters only for the one kind the record names, here the solid colour.
    ShaderRecordToBevelData(record, &out->bevel);
    out->twoColourRamp.top = out->twoColourRamp.bottom = PackedColour();
    out->bevel.colour0 = out->bevel.colour1 = PackedColour();
    out->kind = kSolidColour;
    out->secondKind = kSolidColour;
    TextureDataDefaults(&out->texture);
    out->sheen.on = record.sheenOn != 0;
    out->sheen.colour = record.colors[4];
    out->sheen.size = record.glintSize;
    out->sheen.angle = record.glintAngle;
    out->sheen.offset = record.glintOffset;
    out->on = record.shaderOn != 0;
}

void FragmentDefaults(restrel::FragmentRecord* out) {
    std::memset(out, 0, sizeof(*out));
    out->version = 5;
    out->placeHolderShaderIndex = uint32_t(-1);
}

// The caller must set record->version beforehand, as it goes to the library with the request. A
// refused read returns before the first assignment, so the record keeps what it held; LoadShader
// and StoreTexture's counterpart call both build on that.
bool GetShaderRecord(LDLayout layout, uint32_t id, ShaderRecord* record) {
    restrel::ShaderData d{};
    d.version = uint32_t(record->version);
    if (LDGetShader(layout, id, &d) == 0) return false;
    // The version the library answers with replaces the requested one, so a later SetShaderRecord
    // with this record writes under the version that was read.
    record->version = int32_t(d.version);
    record->cReference = d.cReference;
    record->textureRef = d.textureRef;
    record->colorOption = int32_t(d.colorOption);
    record->glintSize = d.glintSize;
    record->glintOffset = d.glintOffset;
    record->rampPosTop = d.rampPosTop;
    record->rampPosBottom = d.rampPosBottom;
    record->rampAngle = d.rampAngle;
    record->bevelBalance = d.bevelBalance;
    record->rampCycle = d.rampCycle;
    record->classicStyle = d.classicStyle;
    record->rampType = int32_t(d.rampType);
    for (size_t i = 0; i < 5; ++i) record->colors[i] = FromDocument(d.colors[i]);
    record->glintAngle = d.glintAngle;
    record->bevelSize = d.bevelSize;
    record->bevelDirection = d.bevelDirection;
    record->bevelPipe = d.bevelPipe;
    record->bevelShape = d.bevelShape;
    record->bevelShining = d.bevelShining;
    record->bevelAngle = d.bevelAngle;
    record->bevelLight = d.bevelLight;
    record->bevelMerge = d.bevelMerge;
    record->sheenOn = d.sheenOn;
    record->shaderOn = d.shaderOn;
    return true;
}

bool SetShaderRecord(LDLayout layout, uint32_t id, const ShaderRecord& record) {
    // Zeroing the struct means that a library field without a counterpart in ShaderRecord is sent
    // as 0 rather than as an indeterminate value.
    restrel::ShaderData d{};
    d.version = uint32_t(record.version);
    d.cReference = record.cReference;
    d.textureRef = record.textureRef;
    d.colorOption = uint32_t(record.colorOption);
    d.glintSize = record.glintSize;
    d.glintOffset = record.glintOffset;
    d.rampPosTop = record.rampPosTop;
    d.rampPosBottom = record.rampPosBottom;
    d.rampAngle = record.rampAngle;
    d.bevelBalance = record.bevelBalance;
    d.rampCycle = record.rampCycle;
    d.classicStyle = record.classicStyle;
    d.rampType = uint32_t(record.rampType);
    for (size_t i = 0; i < 5; ++i) d.colors[i] = ToDocument(record.colors[i]);
    d.glintAngle = record.glintAngle;
    d.bevelSize = record.bevelSize;
    d.bevelDirection = record.bevelDirection;
    d.bevelPipe = record.bevelPipe;
    d.bevelShape = record.bevelShape;
    d.bevelShining = record.bevelShining;
    d.bevelAngle = record.bevelAngle;
    d.bevelLight = record.bevelLight;
    d.bevelMerge = record.bevelMerge;
    d.sheenOn = record.sheenOn;
    d.shaderOn = record.shaderOn;
    return LDSetShader(layout, id, &d) != 0;
}

// Follows the same contract as GetShaderRecord: the version is set by the caller, and the record
// stays untouched on failure. The reserved bytes are not exchanged and keep the caller's values.
bool GetTextureRecord(LDLayout layout, uint32_t id, TextureRecord* record) {
    restrel::TextureData d{};
    d.version = uint32_t(record->version);
    if (LDGetTexture(layout, id, &d) == 0) return false;
    record->version = int32_t(d.version);
    record->textureRef = d.textureRef;
    record->textureNameRef = d.textureNameRef;
    record->compositeRule = d.compositeRule;
    record->scaleXRule = d.scaleXRule;
    record->scaleX = d.scaleX;
    record->scaleYRule = d.scaleYRule;
    record->scaleY = d.scaleY;
    record->tileX = d.tileX;
    record->tileY = d.tileY;
    record->alignXRule = d.alignXRule;
    record->alignXSubRule = d.alignXSubRule;
    record->textureXDelta = d.textureXDelta;
    record->alignYRule = d.alignYRule;
    record->alignYSubRule = d.alignYSubRule;
    record->textureYDelta = d.textureYDelta;
    record->textureMix = d.textureMix;
    record->alphaScale = d.alphaScale;
    record->invertComposite = d.invertComposite;
    record->autoReflect = d.autoReflect;
    record->autoRotate = d.autoRotate;
    record->textureAlphavsKey = d.textureAlphavsKey;
    record->rampAlphavsKey = d.rampAlphavsKey;
    record->classicTint = d.classicTint;
    record->textureOn = d.textureOn;
    record->pixelAspect = d.pixelAspect;
    return true;
}

bool SetTextureRecord(LDLayout layout, uint32_t id, const TextureRecord& record) {
    restrel::TextureData d{};
    d.version = uint32_t(record.version);
    d.textureRef = record.textureRef;
    d.textureNameRef = record.textureNameRef;
    d.compositeRule = record.compositeRule;
    d.scaleXRule = record.scaleXRule;
    d.scaleX = record.scaleX;
    d.scaleYRule = record.scaleYRule;
    d.scaleY = record.scaleY;
    d.tileX = record.tileX;
    d.tileY = record.tileY;
    d.alignXRule = record.alignXRule;
    d.alignXSubRule = record.alignXSubRule;
    d.textureXDelta = record.textureXDelta;
    d.alignYRule = record.alignYRule;
    d.alignYSubRule = record.alignYSubRule;
    d.textureYDelta = record.textureYDelta;
    d.textureMix = record.textureMix;
    d.alphaScale = record.alphaScale;
    d.invertComposite = record.invertComposite;
    d.autoReflect = record.autoReflect;
    d.autoRotate = record.autoRotate;
    d.textureAlphavsKey = record.textureAlphavsKey;
    d.rampAlphavsKey = record.rampAlphavsKey;
    d.classicTint = record.classicTint;
    d.textureOn = record.textureOn;
    d.pixelAspect = record.pixelAspect;
    return LDSetTexture(layout, id, &d) != 0;
}

// Writes only the fields of the active kind. The rest keep what the record held, so storing a ramp
// over an existing bevel shader preserves the bevel's size, angle and balance in the document.
void ShaderDataToRecord(ShaderRecord* record, int32_t* slot, const ShaderData& data, int32_t mode) {
    switch (data.kind) {
    case kFourColourRamp:
        record->colorOption = 0;
        record->rampType = 0;
        for (size_t i = 0; i < 4; ++i) record->colors[i] = data.fourColourRamp[i];
        break;
    case kTwoColourRamp:
        record->colorOption = 0;
        // Both ramps use colour option 0, so this value alone tells them apart on loading. Colours
        // 1 and 3 are left as they were.
        record->rampType = -1;
        record->colors[0] = data.twoColourRamp.top;
        record->colors[2] = data.twoColourRamp.bottom;
        record->rampAngle = data.twoColourRamp.angle;
        record->rampPosTop = data.twoColourRamp.topPosition;
        record->rampPosBottom = data.twoColourRamp.bottomPosition;
        record->rampCycle = uint32_t(data.twoColourRamp.cycle);
        record->classicStyle = data.twoColourRamp.classic ? 1 : 0;
        break;
    case kTwoColourBevel:
        record->colorOption = 1;
        record->colors[0] = data.bevel.colour0;
        record->colors[1] = data.bevel.colour1;
        record->bevelBalance = data.bevel.balance;
        record->bevelPipe = data.bevel.tube;
        record->bevelSize = data.bevel.size;
        record->bevelShape = data.bevel.shape;
        record->bevelShining = data.bevel.shining;
        record->bevelAngle = data.bevel.angle;
        record->bevelLight = data.bevel.lit ? 1 : 0;
        // Light and merge are written as opposites: a lit bevel gives 1 and 0, an unlit one 0 and
        // 1. Loading looks at bevelLight alone.
        record->bevelMerge = data.bevel.lit ? 0 : 1;
        record->bevelDirection = mode == kOwnSlotMode ? 1 : 0;
        break;
    // The painter kinds are expressed through the caller's slot and leave the record, including
    // its colour option, unchanged.
    case kPainterZero:
        *slot = 0;
        break;
    case kPainterOne:
        *slot = 1;
        break;
    case kSolidColour:
        record->colorOption = 4;
        record->colors[0] = data.solidColour;
        break;
    default:
        break;
    }
}

void ShaderRecordToBevelData(const ShaderRecord& record, BevelData* bevel) {
    bevel->colour0 = record.colors[0];
    bevel->colour1 = record.colors[1];
    bevel->balance = record.bevelBalance;
    bevel->tube = record.bevelPipe != 0 ? 1 : 0;
    bevel->size = record.bevelSize;
    bevel->angle = record.bevelAngle;
    bevel->shining = record.bevelShining;
    bevel->shape = record.bevelShape;
    bevel->lit = record.bevelLight != 0;
}

void ShaderRecordToRampData(const ShaderRecord& record, TwoColourRampData* ramp) {
    ramp->top = record.colors[0];
    ramp->bottom = record.colors[2];
    ramp->angle = record.rampAngle;
    ramp->topPosition = record.rampPosTop;
    ramp->bottomPosition = record.rampPosBottom;
    ramp->cycle = int32_t(record.rampCycle);
    // Only the value 1 counts as classic; a record holding 2 would load as false.
    ramp->classic = record.classicStyle == 1;
}

// Parameters are written only for the kind found, while colours are spread to the other kinds. A
// bevel's size, for example, keeps the caller's value when the record is a ramp, so the data
// should hold defaults beforehand. A colour option outside the cases, such as 2, leaves the kind
// as it was.
void ShaderRecordToData(const ShaderRecord& record, ShaderData* data) {
    switch (record.colorOption) {
    case 0:
        // Every non-zero type loads as a two-colour ramp, not just the -1 that ShaderDataToRecord
        // writes.
        if (record.rampType != 0) {
            data->kind = kTwoColourRamp;
            ShaderRecordToRampData(record, &data->twoColourRamp);
        } else {
            data->kind = kFourColourRamp;
            for (size_t i = 0; i < 4; ++i) data->fourColourRamp[i] = record.colors[i];
        }
        break;
    case 1:
        data->kind = kTwoColourBevel;
        ShaderRecordToBevelData(record, &data->bevel);
        break;
    case 3:
        data->kind = kPainterZero;
        break;
    case 4:
        data->kind = kSolidColour;
        data->solidColour = record.colors[0];
        break;
    default:
        break;
    }
    // The second kind has to be set before the spread, because SourceColours selects the colours
    // by it.
    data->secondKind = data->kind;
    SpreadColours(data);
}

void ConvertColouring(ShaderData* data, int32_t target) {
    // A target equal to the current kind returns here without touching the second kind.
    // SpreadColours also relies on this to leave the active kind's own colours alone.
    if (target == data->kind || target < kFourColourRamp || target > kSolidColour) return;
    const std::array<PackedColour, 4> c = SourceColours(*data);
    switch (target) {
    case kFourColourRamp:
        for (size_t i = 0; i < 4; ++i) data->fourColourRamp[i] = c[i];
        break;
    case kTwoColourRamp:
        // Four colours A, B, C, D become a ramp from B to D. Converting back gives B, B, D, D, so
        // the left-hand colours do not survive the round trip. Angle and positions are not
        // touched.
        data->twoColourRamp.top = c[1];
        data->twoColourRamp.bottom = c[3];
        break;
    case kTwoColourBevel:
        data->bevel.colour0 = c[1];
        data->bevel.colour1 = c[3];
        break;
    case kSolidColour:
        data->solidColour = c[1];
        break;
    default:
        break;
    }
    data->kind = target;
    // A painter target leaves the second kind in place, so the colours can be found again. A
    // two-colour ramp switched to painter 0 has kind 3 and second kind 1, and a later switch to a
    // solid colour still takes the ramp's top colour.
    if (!IsPainterKind(target)) data->secondKind = target;
}

void SpreadColours(ShaderData* data) {
    const int32_t kind = data->kind;
    const int32_t second = data->secondKind;
    for (int32_t target : {kFourColourRamp, kTwoColourRamp, kTwoColourBevel}) {
        ConvertColouring(data, target);
        // ConvertColouring changes both kinds, so they are put back after each step. Otherwise the
        // next step would no longer recognise the active kind and would overwrite its colours
        // whenever the second kind differs from it.
        data->kind = kind;
        data->secondKind = second;
    }
    if (kind != kSolidColour) ConvertColouring(data, kSolidColour);
    data->kind = kind;
    data->secondKind = second;
}

uint32_t StoreTexture(LDLayout layout, const TextureData& data, uint32_t id) {
    if (layout == nullptr) return 0;
    // The name as the document keeps it: cut, and terminated whatever the caller's array holds.
    char16_t name[kTextureNameCharacters + 1] = {};
    for (size_t i = 0; i < kTextureNameCharacters && data.fileName[i] != 0; ++i) name[i] = data.fileName[i];
    const uint16_t reference = LDAddTextureFileReference(layout, name);
    TextureRecord record;
    TextureDefaults(layout, &record);
    // An existing texture is updated in place; id 0 or a refused read creates a new one, and the
    // record then still holds the defaults. Of the values sent to the library, only the version
    // survives from this point, since the assignments below replace the others.
    if (id == 0 || !GetTextureRecord(layout, id, &record)) {
        id = LDCreateTexture(layout, 0);
        if (id == 0) return 0;
    }
    record.textureNameRef = reference;
    record.compositeRule = data.compositeRule;
    record.invertComposite = data.invertComposite ? 1 : 0;
    record.pixelAspect = data.pixelAspect;
    record.scaleXRule = data.scaleXRule;
    record.scaleX = data.scaleX;
    record.scaleYRule = data.scaleYRule;
    record.scaleY = data.scaleY;
    record.tileX = data.tileX;
    record.tileY = data.tileY;
    record.alignXRule = data.alignXRule;
    record.alignXSubRule = data.alignXSubRule;
    record.textureXDelta = data.xDelta;
    record.alignYRule = data.alignYRule;
    record.alignYSubRule = data.alignYSubRule;
    record.textureYDelta = data.yDelta;
    record.textureMix = data.textureMix;
    record.rampAlphavsKey = data.rampAlphaIsKey ? 1.0 : 0.0;
    record.textureAlphavsKey = data.textureAlphaIsKey ? 1.0 : 0.0;
    record.alphaScale = data.alphaScale;
    record.autoRotate = data.autoRotate ? 1 : 0;
    record.autoReflect = data.autoReflect ? 1 : 0;
    record.classicTint = data.classicTint ? 1 : 0;
    record.textureOn = data.textureOn ? 1 : 0;
    record.textureRef = id;
    return SetTextureRecord(layout, id, record) ? id : 0;
}

// Returns true on every path. A missing layout, id 0 or a refused read counts as a texture without
// a file: the name is emptied and the other fields keep the caller's values.
bool LoadTexture(LDLayout layout, TextureData* data, uint32_t id) {
    // The whole array is cleared, not just its first unit, because TextureData's equality compares
    // all 512 units and the tail of a longer earlier name would make equal textures differ.
    std::fill(std::begin(data->fileName), std::end(data->fileName), char16_t(0));
    if (layout == nullptr || id == 0) return true;
    TextureRecord record;
    TextureDefaults(layout, &record);
    if (!GetTextureRecord(layout, id, &record)) return true;
    restrel::FileReferenceData reference{};
    reference.version = 1;
    if (record.textureNameRef != 0 &&
        LDGetTextureFileReference(layout, record.textureNameRef, &reference) != 0) {
        // At most 259 of the 512 units are filled, so the zeros written above always terminate the
        // name.
        for (size_t i = 0; i < kTextureNameCharacters && i < restrel::kFileReferenceUnits; ++i) {
            if (reference.fileString[i] == 0) break;
            data->fileName[i] = reference.fileString[i];
        }
    }
    TextureRecordToData(record, data);
    return true;
}

uint32_t StoreShader(uint32_t id, LDLayout layout, const ShaderData& data, int32_t* slot, int32_t mode,
                     bool slotOnly) {
    // In this mode the document is not touched: a painter kind sets the slot to 0 or 1, and other
    // kinds leave it as passed.
    if (slotOnly) {
        if (data.kind == kPainterZero) *slot = 0;
        if (data.kind == kPainterOne) *slot = 1;
        return 0;
    }
    if (id == 0) id = LDCreateShader(layout, 0);
    ShaderRecord record;
    ShaderDefaults(&record);
    // An id the library cannot read is passed on to LDCreateShader, and the id that call returns
    // is used from then on. The read after it must succeed, or nothing is stored. Reading before
    // writing keeps the fields of inactive kinds.
    if (!GetShaderRecord(layout, id, &record)) {
        id = LDCreateShader(layout, id);
        ShaderDefaults(&record);
        if (id == 0 || !GetShaderRecord(layout, id, &record)) return 0;
    }
    record.sheenOn = data.sheen.on ? 1 : 0;
    record.colors[4] = data.sheen.colour;
    record.glintSize = data.sheen.size;
    record.glintAngle = data.sheen.angle;
    record.glintOffset = data.sheen.offset;
    ShaderDataToRecord(&record, slot, data, mode);
    // Id 0 makes StoreTexture create a new texture on each store instead of rewriting the one the
    // record referred to. If that fails the reference becomes 0, and the shader is still written
    // without a texture.
    record.textureRef = StoreTexture(layout, data.texture, 0);
    record.shaderOn = data.on ? 1 : 0;
    return SetShaderRecord(layout, id, record) ? id : 0;
}

// A refused read is ignored on purpose of the defaults set first: the data then show a solid
// colour of 0, the default sheen and an empty texture name, with the shader on. Texture fields
// other than the name keep the caller's values when the shader has no texture.
void LoadShader(ShaderData* data, LDLayout layout, uint32_t id) {
    ShaderRecord record;
    ShaderDefaults(&record);
    static_cast<void>(GetShaderRecord(layout, id, &record));
    ShaderRecordToData(record, data);
    data->sheen.on = record.sheenOn != 0;
    data->sheen.colour = record.colors[4];
    data->sheen.size = record.glintSize;
    data->sheen.angle = record.glintAngle;
    data->sheen.offset = record.glintOffset;
    static_cast<void>(LoadTexture(layout, &data->texture, record.textureRef));
    data->on = record.shaderOn != 0;
}

void BuildFragment(LDLayout layout, restrel::FragmentRecord* out, uint32_t style, int32_t mode,
                   int32_t position, int32_t slot, const ShaderData& data, bool withReferences) {
    FragmentDefaults(out);
    // A second shader is stored only when the two kinds differ. With kind 3, a ramp as second kind
    // and slot 5, the ramp becomes the style's shader 1005 and the place-holder index is 5, while
    // the fragment itself paints with 0.
    if (withReferences && data.secondKind != data.kind) {
        ShaderData second = data;
        second.kind = data.secondKind;
        // The copy shields the slot, which is still needed for the reference and for the main
        // shader below.
        int32_t secondSlot = slot;
        const uint32_t shader = StoreShader(0, layout, second, &secondSlot, mode, IsPainterKind(second.kind));
        static_cast<void>(LDSetShaderRef(layout, style, slot + 1000, shader));
        out->placeHolderShaderIndex = uint32_t(slot);
    }
    // Without references nothing is stored and only the painter is worked out. The painter kinds
    // need no shader either, as the slot number says everything.
    const bool slotOnly = !withReferences || IsPainterKind(data.kind);
    // This call may change slot to 0 or 1, so it has to come after the second shader's reference
    // and place-holder index, which use the original slot.
    const uint32_t shader = StoreShader(0, layout, data, &slot, mode, slotOnly);
    if (withReferences && !IsPainterKind(data.kind))
        static_cast<void>(LDSetShaderRef(layout, style, slot, shader));
    const uint8_t painter = uint8_t(slot);
    if (mode == kOwnSlotMode || mode == kSlotZeroMode) {
        for (size_t i = 0; i < 16; ++i) out->painterMix[i] = uint8_t(i);
        // In own-slot mode, position 3 with painter 5 gives 0, 1, 2, 5, 4, 5, 6 and so on up to
        // 15. A negative position turns into a huge size_t, so the bound check below rejects it
        // like one of 16 or more, and the plain sequence remains.
        const size_t at = mode == kOwnSlotMode ? size_t(position) : 0;
        if (at < 16) out->painterMix[at] = painter;
    } else {
        std::fill(std::begin(out->painterMix), std::end(out->painterMix), painter);
    }
}

int32_t PainterOfFragment(const restrel::FragmentRecord& fragment) {
    // In the slot-zero and all-slots modes entry 0 is the painter itself. Values 0 and 1 are
    // ambiguous, because the own-slot sequence also starts with 0, so they go on to the count.
    if (fragment.painterMix[0] >= 2) return fragment.painterMix[0];
    std::array<int, 16> counts{};
    for (uint8_t value : fragment.painterMix) {
        // In an own-slot mix the painter usually appears twice, at its own index and at the
        // position: 0, 1, 2, 5, 4, 5 and so on counts 5 twice and yields 5. The test keeps larger
        // bytes from indexing past the array.
        if (value < 16) ++counts[value];
    }
    int32_t best = 0;
    for (int32_t value = 1; value < 16; ++value) {
        // The strict comparison keeps the smaller value on a tie, so the plain sequence 0 to 15,
        // where each value occurs once, yields 0.
        if (counts[size_t(value)] > counts[size_t(best)]) best = value;
    }
    return best;
}

} // namespace Lumaret::Implementation
