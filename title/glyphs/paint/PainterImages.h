// The images that bevels, soft shadows and stack-painter masks read, as finishing asks for them. Each
// attaches the image found in a character cache; without one it makes a new image and returns it, or
// null when none could be made. The image makers (distance images, blurred coverage, masks) are not
// part of the library yet: until they are, nothing is made and such painters paint nothing.
#pragma once

#include <cstdint>

namespace glyphs {

class CColorApplicator;
class CStackPainter;
class CPainter;
class CImage;

// A bevel of slots 0..15.
CImage* MakeBevelImage(CColorApplicator& painter, CPainter& set, CImage* found);
// The soft shadow of slot 16; the mask flag masks the shadow by the character's ids.
CImage* MakeSoftShadowImage(CPainter& set, CImage* found, int32_t mask);
// Mask image `block` of a stack painter.
CImage* MakeParameterImage(CStackPainter& painter, int32_t slot, int32_t block, CImage* found);

} // namespace glyphs
