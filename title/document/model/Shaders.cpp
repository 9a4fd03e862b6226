// Shaders and textures over the flat interface.
#include "title/document/model/Shaders.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "title/document/model/Bytes.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"

namespace restrel {

namespace {

// Keeps the shader and texture tables behind the flat interface: records come in and go out field
// by field, and each edit is passed on to whatever uses the edited entry. Setters open change
// scopes, write the stored record, then propagate: a texture change reaches the shaders that refer
// to it, a shader change reaches the styles that hold it and, for the background shader, the
// layout's own change sets. The getters and setters return 0 for a null layout, a zero or unknown
// id, or a null record, and touch nothing then.
bool UsesShader(const StyleRecord& style, uint32_t shader) {
    if (style.shadowShader == shader) return true;
    // Both slot tables have sixteen entries and an empty slot holds 0, so a search for shader 0
    // would match styles that merely have a free slot. PropagateShaderChange turns 0 away before
    // it gets here.
    auto in = [shader](const std::array<uint32_t, 16>& slots) {
        return std::find(slots.begin(), slots.end(), shader) != slots.end();
    };
    return in(style.painterShaders) || in(style.placeHolderShaders);
}

// Leaves the stored id alone and does not read cReference, so a record fetched from one shader can
// be written to another without changing which shader it is.
void StoreShader(ShaderRecord& to, const ShaderData& from) {
    to.textureRef = from.textureRef;
    to.colorOption = from.colorOption;
    to.glintSize = from.glintSize;
    to.glintOffset = from.glintOffset;
    to.rampPosTop = from.rampPosTop;
    to.rampPosBottom = from.rampPosBottom;
    to.rampAngle = from.rampAngle;
    to.bevelBalance = from.bevelBalance;
    to.rampCycle = from.rampCycle;
    to.classicStyle = from.classicStyle;
    to.rampType = from.rampType;
    for (size_t i = 0; i < to.colors.size(); ++i)
        to.colors[i] = {from.colors[i].red, from.colors[i].green, from.colors[i].blue, from.colors[i].xpar};
    to.glintAngle = from.glintAngle;
    to.bevelSize = from.bevelSize;
    to.bevelDirection = from.bevelDirection;
    to.bevelPipe = BoolWord(from.bevelPipe);
    to.bevelShape = from.bevelShape;
    to.bevelShining = from.bevelShining;
    to.bevelAngle = from.bevelAngle;
    to.bevelLight = BoolWord(from.bevelLight);
    to.bevelMerge = BoolWord(from.bevelMerge);
    to.sheenOn = BoolWord(from.sheenOn);
    // A caller with a record older than version 4 has no such field, so the stored value stays as
    // it was.
    if (from.version >= 4) to.shaderOn = BoolWord(from.shaderOn);
}

// Requested id 0 means no preference. When Insert gives null for a requested id, the search for a
// free id takes over, so the caller must use the returned id and not assume it got the one it
// asked for.
template <typename Record> uint32_t InsertUnder(IdTable<Record>& table, uint32_t requested) {
    if (requested != 0) {
        if (Record* made = table.Insert(requested)) {
            if (made->id == 0) made->id = requested;
            return requested;
        }
    }
    const uint32_t id = table.FirstFreeId(kFirstTableId);
    Record* made = table.Insert(id);
    // A record that already carries an id of its own belongs to a live entry; returning 0 keeps it
    // from being renumbered.
    if (!made || made->id != 0) return 0;
    made->id = id;
    return id;
}

} // namespace

ShaderData DefaultShaderData() {
    ShaderData data{};
    // The version has to be set for StoreShader to take shaderOn from this record; with the zero
    // left by the initialiser that field would be skipped.
    data.version = kShaderVersion;
    data.colorOption = 4;
    data.glintSize = 10.0;
    data.rampPosTop = 75.0;
    data.rampPosBottom = 25.0;
    data.bevelShape = 1.0;
    data.bevelMerge = 1;
    data.shaderOn = 1;
    data.colors[4] = {250, 250, 250, 0};
    return data;
}

uint32_t NewShader(LayoutRecord* layout, uint32_t requested) {
    if (!layout) return 0;
    const uint32_t id = InsertUnder(layout->tables.shaders, requested);
    if (id == 0) return 0;
    // Opened only once the entry exists, so a failed creation reports nothing.
    NotificationScope scope(*layout);
    NoteShaderChange(*layout, id, kCreated);
    return id;
}

uint32_t NextShader(LayoutRecord* layout, uint32_t id) {
    return layout ? layout->tables.shaders.Next(id) : 0;
}

// The caller fills in the version before the call: it is read here, not written, and decides
// whether shaderOn may be stored in the record.
uint8_t GetShader(LayoutRecord* layout, uint32_t id, ShaderData* record) {
    const ShaderRecord* shader = layout && id ? layout->tables.shaders.Find(id) : nullptr;
    if (!shader || !record) return 0;
    record->cReference = shader->id;
    record->textureRef = shader->textureRef;
    record->colorOption = shader->colorOption;
    record->glintSize = shader->glintSize;
    record->glintOffset = shader->glintOffset;
    record->rampPosTop = shader->rampPosTop;
    record->rampPosBottom = shader->rampPosBottom;
    record->rampAngle = shader->rampAngle;
    record->bevelBalance = shader->bevelBalance;
    record->rampCycle = shader->rampCycle;
    record->classicStyle = shader->classicStyle;
    record->rampType = shader->rampType;
    for (size_t i = 0; i < shader->colors.size(); ++i) {
        const ColorSpec& c = shader->colors[i];
        record->colors[i] = {c.red, c.green, c.blue, c.xpar};
    }
    record->glintAngle = shader->glintAngle;
    record->bevelSize = shader->bevelSize;
    record->bevelDirection = shader->bevelDirection;
    record->bevelPipe = shader->bevelPipe;
    record->bevelShape = shader->bevelShape;
    record->bevelShining = shader->bevelShining;
    record->bevelAngle = shader->bevelAngle;
    record->bevelLight = shader->bevelLight;
    record->bevelMerge = shader->bevelMerge;
    record->sheenOn = shader->sheenOn;
    if (record->version >= 4) record->shaderOn = shader->shaderOn;
    return 1;
}

// The shader's own change is noted first, then the styles that use it and perhaps the background
// are marked. The scopes opened here enclose those that PropagateShaderChange opens for itself.
uint8_t SetShader(LayoutRecord* layout, uint32_t id, const ShaderData* record) {
    ShaderRecord* shader = layout && id ? layout->tables.shaders.Find(id) : nullptr;
    if (!shader || !record) return 0;
    ChangeScopes scopes(*layout);
    StoreShader(*shader, *record);
    NoteShaderChange(*layout, id, kContentChanged);
    PropagateShaderChange(*layout, id);
    return 1;
}

// Writes the defaults without opening a scope, noting a change or propagating one, so reporting is
// left to the caller. An unknown id is ignored.
void SetDefaultShaderValues(LayoutRecord& layout, uint32_t shader) {
    if (ShaderRecord* record = layout.tables.shaders.Find(shader)) StoreShader(*record, DefaultShaderData());
}

uint32_t NewTexture(LayoutRecord* layout, uint32_t requested) {
    if (!layout) return 0;
    const uint32_t id = InsertUnder(layout->tables.textures, requested);
    // A new texture starts with the layout's own pixel aspect, the same value SetTexture falls
    // back to for records before version 7.
    if (TextureRecord* made = id ? layout->tables.textures.Find(id) : nullptr)
        made->pixelAspect = layout->pSCREENAR;
    return id;
}

uint32_t NextTexture(LayoutRecord* layout, uint32_t id) {
    return layout ? layout->tables.textures.Next(id) : 0;
}

uint8_t GetTexture(LayoutRecord* layout, uint32_t id, TextureData* record) {
    const TextureRecord* texture = layout && id ? layout->tables.textures.Find(id) : nullptr;
    if (!texture || !record) return 0;
    record->textureRef = texture->id;
    record->textureNameRef = texture->textureNameRef;
    record->compositeRule = texture->compositeRule;
    // The stored rules are wider than the caller's fields; the cast keeps the low 16 bits, so a
    // stored 65537 would read back as 1.
    record->scaleXRule = uint16_t(texture->scaleXRule);
    record->scaleX = texture->scaleX;
    record->scaleYRule = uint16_t(texture->scaleYRule);
    record->scaleY = texture->scaleY;
    record->tileX = texture->tileX;
    record->tileY = texture->tileY;
    record->alignXRule = uint16_t(texture->alignXRule);
    record->alignXSubRule = uint16_t(texture->alignXSubRule);
    record->textureXDelta = texture->textureXDelta;
    record->alignYRule = uint16_t(texture->alignYRule);
    record->alignYSubRule = uint16_t(texture->alignYSubRule);
    record->textureYDelta = texture->textureYDelta;
    record->textureMix = texture->textureMix;
    record->alphaScale = texture->alphaScale;
    record->invertComposite = texture->invertComposite;
    record->autoReflect = texture->autoReflect;
    record->autoRotate = texture->autoRotate;
    record->textureAlphavsKey = texture->textureAlphavsKey;
    record->rampAlphavsKey = texture->rampAlphavsKey;
    record->classicTint = texture->classicTint;
    record->textureOn = texture->textureOn;
    // Records before version 7 end ahead of this field, so writing it would run past the caller's
    // memory.
    if (record->version >= 7) record->pixelAspect = texture->pixelAspect;
    return 1;
}

uint8_t SetTexture(LayoutRecord* layout, uint32_t id, const TextureData* record) {
    TextureRecord* texture = layout && id ? layout->tables.textures.Find(id) : nullptr;
    if (!texture || !record) return 0;
    ChangeScopes scopes(*layout);
    texture->textureNameRef = record->textureNameRef;
    texture->compositeRule = record->compositeRule;
    texture->scaleXRule = record->scaleXRule;
    texture->scaleX = record->scaleX;
    texture->scaleYRule = record->scaleYRule;
    texture->scaleY = record->scaleY;
    texture->tileX = BoolWord(record->tileX);
    texture->tileY = BoolWord(record->tileY);
    texture->alignXRule = record->alignXRule;
    texture->alignXSubRule = record->alignXSubRule;
    texture->textureXDelta = record->textureXDelta;
    texture->alignYRule = record->alignYRule;
    texture->alignYSubRule = record->alignYSubRule;
    texture->textureYDelta = record->textureYDelta;
    texture->textureMix = record->textureMix;
    // Not-a-number fails both comparisons and would be kept: it counts as fully opaque.
    const double alpha = record->alphaScale;
    // Keeps the opacity between 0 and 1: 1.7 becomes 1.0, -0.2 becomes 0.0 and 0.35 is kept. The
    // last test is false only for not-a-number.
    texture->alphaScale = alpha > 1.0 ? 1.0 : alpha < 0.0 ? 0.0 : alpha == alpha ? alpha : 1.0;
    texture->invertComposite = BoolWord(record->invertComposite);
    texture->autoReflect = BoolWord(record->autoReflect);
    texture->autoRotate = BoolWord(record->autoRotate);
    texture->textureAlphavsKey = record->textureAlphavsKey;
    texture->rampAlphavsKey = record->rampAlphavsKey;
    texture->classicTint = BoolWord(record->classicTint);
    texture->textureOn = BoolWord(record->textureOn);
    // Unlike shaderOn in StoreShader, an older record does not keep the stored value here: it
    // resets the aspect to the layout's.
    texture->pixelAspect = record->version >= 7 ? record->pixelAspect : layout->pSCREENAR;
    // No change is noted for the texture itself; shaders that refer to it carry the news to the
    // styles.
    PropagateTextureChange(*layout, id);
    return 1;
}

void PropagateShaderChange(LayoutRecord& layout, uint32_t shader) {
    ChangeScopes scopes(layout);
    // Zero stands for no shader; without this return, styles with an empty slot would be marked as
    // changed.
    if (shader == 0) return;
    // The loop walks the table's entries in place, so nothing called from it may insert or erase
    // styles.
    for (const auto& entry : layout.tables.styles.entries) {
        // An entry whose record does not carry its own key is not a finished style and is passed
        // over.
        if (entry.record.id != entry.key || !UsesShader(entry.record, shader)) continue;
        PropagateStyleChange(layout, entry.key);
        NoteStyleChange(layout, entry.key, kContentChanged);
    }
    if (shader != layout.tables.backgroundShader) return;
    if (layout.tables.backgroundOn) {
        // The background covers the whole plane.
        constexpr double kMax = std::numeric_limits<double>::max();
        ChangeRecord record{};
        record.kind = 7;
        // The first two values are the low corner and the last two the high one, so the box runs
        // from -max to max both ways.
        record.newBox[0] = record.newBox[1] = -kMax;
        record.newBox[2] = record.newBox[3] = kMax;
        RecordObjectChange(layout, record);
        if (layout.state) layout.state->changeSets[size_t(kChangedObjects)][0] |= 2;
    }
    // Set for the background shader even when the background is off; only the whole-plane record
    // above depends on backgroundOn.
    if (layout.state) layout.state->changeSets[size_t(kChangedExtents)][0] |= 4;
}

// Goes one level up and lets PropagateShaderChange do the rest. With texture 4096 used by shaders
// 5 and 9, both are propagated in turn, and a style holding both is marked twice.
void PropagateTextureChange(LayoutRecord& layout, uint32_t texture) {
    ChangeScopes scopes(layout);
    if (texture == 0) return;
    for (const auto& entry : layout.tables.shaders.entries) {
        // As with styles, entries whose id and key differ are skipped. Texture 0 was refused
        // above, so shaders without a texture never match.
        if (entry.record.id != entry.key || entry.record.textureRef != texture) continue;
        PropagateShaderChange(layout, entry.key);
        NoteShaderChange(layout, entry.key, kContentChanged);
    }
}

} // namespace restrel
