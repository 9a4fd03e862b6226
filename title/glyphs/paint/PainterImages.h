// The images that bevels, soft shadows and stack-painter masks read, as finishing asks for them. Each
// attaches the image found in a character cache; without one it makes a new image from the character's
// grid (the painter set's) or its outline (the fragment renderer that drew the grid) and returns it for
// the caches, or null when it made none.
#pragma once

#include <cstdint>

namespace glyphs {

class CColorApplicator;
class CStackPainter;
class CPainter;
class CImage;
class CXyR;

// The soft shadow's margin for its integer softness: 1 − trunc(−2.5 × softness), at least 3.
int32_t SoftShadowMargin(int32_t softness);

// A bevel of slots 0..15: two bytes a pixel, the shade low and the height high, drawn with rounded
// joins (u: the face's outline units per sub-sample).
CImage* MakeBevelImage(CColorApplicator& painter, CPainter& set, CImage* found, CXyR* renderer, double u);
// The soft shadow of slot 16: the coverage of grid rows 0 .. H − 3 inside a margin on every side,
// blurred by the softness.
CImage* MakeSoftShadowImage(CPainter& set, CImage* found);
// Mask image `block` (0..3) of the stack painter in `slot` of the set: kind 5 the Gaussian-blurred
// coverage, kind 7 the box-blurred coverage, kinds 1 to 4 and 6 the outline images; a mask already made
// is kept.
CImage* MakeParameterImage(CStackPainter& painter, CPainter& set, int32_t slot, int32_t block, CImage* found,
                           CXyR* renderer = nullptr, double u = 0.0);

// Clears the bit of the soft shadow's casting painter (index c, id value c + 1) from every id of grid
// rows 0 .. height − 3; c = 0 changes nothing. The grid must be the plan's own, never a cached block.
void MaskCastingIds(uint16_t* grid, int32_t width, int32_t height, uint8_t casting);

} // namespace glyphs
