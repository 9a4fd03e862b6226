// The shaders and text descriptions of a layout as far as creating a layout needs them: creation under
// a new id from 4096, retains, deletion and copies, and writing a type specification into a text
// description. Their paint and type fields and the rest of their calls grow beside these.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// A new shader (no source: default values); its id, 0 when none is free.
uint32_t CreateShader(LayoutRecord* layout, uint32_t source);
void SetDefaultShaderValues(LayoutRecord& layout, uint32_t shader);
void DeleteShader(LayoutRecord& layout, uint32_t shader);

// A new text description, a copy of source or (0) of the layout's default one; its id or 0.
uint32_t CreateTextDescription(LayoutRecord* layout, uint32_t source);
uint32_t DuplicateTextDescription(LayoutRecord* layout, uint32_t source);
uint8_t RetainTextDescription(LayoutRecord* layout, uint32_t id, uint32_t kind);
// Drops one use of the kind; the description is deleted when both counts are then 0 (answers 1).
uint8_t ReleaseTextDescription(LayoutRecord* layout, uint32_t id, uint32_t kind);
// Resolves the type specification's font for the layout and writes its values into the description.
// With substitution a font that is not installed is replaced by the default font and kept in the
// missing-font list; without, such a spec resolves nothing (0) and leaves the description.
uint8_t SetTypeSpec(LayoutRecord* layout, uint32_t id, const uint8_t* spec, bool substitution);
// Fills the caller's 368-byte type spec (its version word gates the baseline shift); with useMissing a
// description whose font was missing gives back the wanted font. 0 when the id is absent or the font
// cannot be described (the numbers are then already written).
uint8_t GetTypeSpec(LayoutRecord* layout, uint8_t* spec, uint32_t id, bool useMissing);
// Makes the description's type spec the module's default.
uint8_t SetDefaultTypeSpec(LayoutRecord* layout, uint32_t id);
uint32_t GetDefaultTextDescription(LayoutRecord* layout);
uint32_t NextTextDescription(LayoutRecord* layout, uint32_t id);
uint8_t TextDescriptionExists(LayoutRecord* layout, uint32_t id);
// A text description under the requested id or the first free one from 4096, a copy of the layout's
// default description or, without one, made from the module's default type spec.
uint32_t NewTextDescription(LayoutRecord* layout, uint32_t requested);
uint32_t EnsureDefaultTextDescription(LayoutRecord& layout);

// A character that showed a logo (0: none) takes its logo entry away with it.
void ReleaseCharacterLogo(LayoutRecord& layout, int32_t logo);

} // namespace restrel
