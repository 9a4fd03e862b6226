// What a style owns: its shaders, and through them their textures. A duplicated style gets fresh
// shaders numbered from its own id, each with a fresh copy of its texture; a deleted style takes its
// shaders and they their textures. And the equality of styles, shaders, fragment lists and text
// descriptions that merging content from another layout relies on.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

// The first id from start that no entry holds, walking the run of ids that begins there (wrapping from
// the top value to 1).
template <typename Record> uint32_t FindFreeTableId(IdTable<Record>& table, uint32_t start) {
    return table.FirstFreeId(start);
}
// The body under id, a default body of own id 0 inserted at its place when there is none.
ShaderRecord& FindOrInsertShader(IdTable<ShaderRecord>& table, uint32_t id);
TextureRecord& FindOrInsertTexture(IdTable<TextureRecord>& table, uint32_t id);

// A copy of the shader numbered from the owner's id times 65536 plus 2, with a copy of its texture; 0
// when the source is missing or the id chosen is taken.
uint32_t DuplicateShader(LayoutRecord& layout, const StyleRecord& owner, uint32_t shader);
// The style's shader references in the order they are copied and deleted: entry i of the painter table,
// then of the place-holder table, for i from 0 to 15, then its own shader.
std::vector<uint32_t*> OwnedShaderSlots(StyleRecord& style);
void DeleteTexture(LayoutRecord& layout, uint32_t texture);
bool DeleteTextDescriptionIfUnused(LayoutRecord& layout, uint32_t id);

bool ShaderBodiesEqual(LayoutRecord& layout, const ShaderRecord& x, const ShaderRecord& y);
bool ShadersEqual(LayoutRecord& layout, uint32_t a, uint32_t b);
bool FragmentListsEqual(const std::vector<Fragment>& a, const std::vector<Fragment>& b);
bool StylesEqual(LayoutRecord& layout, const StyleRecord& x, const StyleRecord& y);
bool TextDescriptionsEqual(const TextDescriptionRecord& x, const TextDescriptionRecord& y);
// Everything but the id and the use counts.
void CopyTextDescriptionValues(TextDescriptionRecord& destination, const TextDescriptionRecord& source);

} // namespace restrel
