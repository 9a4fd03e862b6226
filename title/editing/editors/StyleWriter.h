// The style editors' writer: a StyleRecord into the document's base record, annotated fragments,
// shaders and textures, through the editing state's style layering.
#pragma once

#include <cstdint>

#include "title/editing/editors/StyleRecord.h"

namespace Lumaret::Implementation {

// The id of the style written, 0 when no style has the id and none can be created.
uint32_t WriteStyleToDocument(LDLayout layout, const StyleRecord& record, uint32_t id);
// Writes one shader under shaderId (0: a new one) and answers its id; "eliminate" and "ghost" write
// no colouring and choose painter 0 or 1; with chooseOnly only the painter is chosen and 0 answered.
uint32_t WriteShader(LDLayout layout, int32_t* painter, const StyleShaderRecord& shader, int32_t mode,
                     bool chooseOnly, uint32_t shaderId);
// A new texture record of the part; its id, 0 when it cannot be created or written.
uint32_t WriteTexture(LDLayout layout, const StyleTextureRecord& texture);

} // namespace Lumaret::Implementation
