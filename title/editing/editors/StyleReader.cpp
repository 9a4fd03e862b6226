// The style editors' reader over the editing state's style layering.
#include "title/editing/editors/StyleReader.h"

namespace Lumaret::Implementation {

// Hands each read to the style layering, in the argument order that side takes. Only the style
// read returns a result, so with the other four a caller cannot tell a failed read from a record
// that already held those values.
bool ReadStyleFromDocument(LDLayout layout, uint32_t id, StyleRecord* record) {
    return LoadStyle(layout, id, record);
}

void ReadFragmentShader(LDLayout layout, uint32_t id, StyleShaderRecord* shader,
                        const restrel::FragmentRecord& fragment) {
    LoadFragmentColouring(layout, id, shader, fragment);
}

void ReadShader(LDLayout layout, uint32_t shaderId, StyleShaderRecord* shader) {
    LoadShader(shader, layout, shaderId);
}

void ReadColouring(StyleShaderRecord* shader, const ShaderRecord& record) {
    ShaderRecordToData(record, shader);
}

void ReadTexture(LDLayout layout, StyleTextureRecord* texture, uint32_t textureId) {
    // The load's result ends here; nothing reports a failure.
    static_cast<void>(LoadTexture(layout, texture, textureId));
}

} // namespace Lumaret::Implementation
