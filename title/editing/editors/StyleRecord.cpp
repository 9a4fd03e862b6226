// The editors' names for the style records and their initialisers.
#include "title/editing/editors/StyleRecord.h"

namespace Lumaret::Implementation {

// Passes each call straight to its counterpart in the style layering. The editors' record types
// are aliases of the layering's own, so a pointer goes through without conversion and both sides
// work on the same memory.
void InitStyleRecord(StyleRecord* record) {
    StyleDataDefaults(record);
}

void InitStyleFragmentRecord(StyleFragmentRecord* record) {
    EmbellishmentDataDefaults(record);
}

void InitDefaultShaderRecord(ShaderRecord* record) {
    ShaderDefaults(record);
}

void InitDefaultTextureRecord(LDLayout layout, TextureRecord* record) {
    TextureDefaults(layout, record);
}

void InitDefaultFragmentRecord(restrel::FragmentRecord* record) {
    FragmentDefaults(record);
}

void CopyTextureRecord(const TextureRecord& texture, StyleTextureRecord* part) {
    TextureRecordToData(texture, part);
}

int32_t GetFragmentPainter(const restrel::FragmentRecord& fragment) {
    return PainterOfFragment(fragment);
}

void SetColouringType(StyleShaderRecord* shader, int32_t type) {
    ConvertColouring(shader, type);
}

// Overwrites the colourings that are not the remembered one, so values set in those beforehand are
// lost.
void DeriveColourings(StyleShaderRecord* shader) {
    SpreadColours(shader);
}

} // namespace Lumaret::Implementation
