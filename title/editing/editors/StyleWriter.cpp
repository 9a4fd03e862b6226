// The style editors' writer over the editing state's style layering.
#include "title/editing/editors/StyleWriter.h"

namespace Lumaret::Implementation {

// Passes each style write on to the editing state's store calls, changing only the order of the
// arguments and returning the result as it comes; no checks are made and no state is kept here.
uint32_t WriteStyleToDocument(LDLayout layout, const StyleRecord& record, uint32_t id) {
    return StoreStyle(record, layout, id);
}

uint32_t WriteShader(LDLayout layout, int32_t* painter, const StyleShaderRecord& shader, int32_t mode,
                     bool chooseOnly, uint32_t shaderId) {
    return StoreShader(shaderId, layout, shader, painter, mode, chooseOnly);
}

uint32_t WriteTexture(LDLayout layout, const StyleTextureRecord& texture) {
    return StoreTexture(layout, texture, 0);
}

} // namespace Lumaret::Implementation
