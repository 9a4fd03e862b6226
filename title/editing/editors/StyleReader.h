// The style editors' reader: a document style back into a StyleRecord the caller initialised, through
// the editing state's style layering.
#pragma once

#include <cstdint>

#include "title/editing/editors/StyleRecord.h"

namespace Lumaret::Implementation {

// False when the style does not exist (the record untouched); true whatever its fragments hold.
bool ReadStyleFromDocument(LDLayout layout, uint32_t id, StyleRecord* record);
// The shader of the fragment's painter, with the remembered colouring its place-holder index names.
void ReadFragmentShader(LDLayout layout, uint32_t id, StyleShaderRecord* shader,
                        const restrel::FragmentRecord& fragment);
// One shader over the default shader record (a failed read keeps the defaults).
void ReadShader(LDLayout layout, uint32_t shaderId, StyleShaderRecord* shader);
// The colouring of a shader record; the remembered type becomes the type and the other colourings
// are derived.
void ReadColouring(StyleShaderRecord* shader, const ShaderRecord& record);
// The file name cut to 259 characters; without the layout, the id or the record the other fields
// keep their values.
void ReadTexture(LDLayout layout, StyleTextureRecord* texture, uint32_t textureId);

} // namespace Lumaret::Implementation
