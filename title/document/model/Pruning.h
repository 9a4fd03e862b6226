// Removing what nothing in a layout uses any more: text descriptions, styles, the shaders and textures
// behind them, logos and file references, and the recalculation that runs them in order.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// Recounts the second use count from the character records and the default, then deletes every
// description whose two counts are both 0.
void PruneTextDescriptions(LayoutRecord& layout);
// The same for styles (characters, draw objects and the default style), then `PruneShaders`.
void PruneStyles(LayoutRecord& layout);
// Deletes the shaders that no style (either painter table or the shadow shader) and not the
// background names, then `PruneTextures`.
void PruneShaders(LayoutRecord& layout);
// Keeps the textures a shader names.
void PruneTextures(LayoutRecord& layout);
// Keeps the logos of logo graphics (other draw objects lose their logo field); when that drops any,
// the logos characters show are kept too.
void PruneLogos(LayoutRecord& layout);
// Keeps the file references of the textures and logos left.
void PruneFileReferences(LayoutRecord& layout);

// Nothing (0) without run-time state; else the prunes in order: text descriptions, styles (with
// shaders and textures), logos, file references.
int32_t RecalculateLayout(LayoutRecord* layout);

} // namespace restrel
