// The compact form of one style through which the style editors read and write the document: the
// same records as the editing state's style layering, under the names the editors use, with their
// initialisers.
#pragma once

#include <cstdint>

#include "title/editing/StyleLayering.h"

namespace Lumaret::Implementation {

// One style: distort, face, twelve embellishments, inner count, depth angle, shadow, the switches,
// personality (carried) and ramp domain.
using StyleRecord = StyleData;
// A shader: the four colourings with the colouring type (kind) and the remembered type (second kind),
// texture, sheen and on.
using StyleShaderRecord = ShaderData;
using StyleTextureRecord = TextureData;
// An embellishment; its exists, invisible and unused bytes are the on, off and excluded flags.
using StyleFragmentRecord = EmbellishmentData;
using StyleShadowRecord = ShadowData;

// The colouring types by the editors' names.
inline constexpr int32_t kEliminateColouring = kPainterZero;
inline constexpr int32_t kGhostColouring = kPainterOne;

void InitStyleRecord(StyleRecord* record);
void InitStyleFragmentRecord(StyleFragmentRecord* record);
void InitDefaultShaderRecord(ShaderRecord* record);
// Pixel aspect from the layout's screen aspect, 1 without a layout.
void InitDefaultTextureRecord(LDLayout layout, TextureRecord* record);
void InitDefaultFragmentRecord(restrel::FragmentRecord* record);
// Every texture field but the file name.
void CopyTextureRecord(const TextureRecord& texture, StyleTextureRecord* part);
int32_t GetFragmentPainter(const restrel::FragmentRecord& fragment);
// Switches a shader to another colouring type, carrying the remembered colouring's colours over.
void SetColouringType(StyleShaderRecord* shader, int32_t type);
// Fills every colouring from the remembered one, keeping both types.
void DeriveColourings(StyleShaderRecord* shader);

} // namespace Lumaret::Implementation
