// Outline clean-up through GLU's polygon tessellator: the boundary run resolves one self-overlapping
// polygon into clean boundary contours, the triangle run covers a shape with independent triangles.
// Both serialise on one process-wide lock, because the tessellator's callbacks reach their state
// through process-wide items.
#pragma once

#include <cstdint>

#include "title/glyphs/outline/Contours.h"

namespace imagecache {
class ReaderWriterLock;
}

namespace glyphs {

// Replaces the list's contents by the boundary contours of its first contour, filled by the non-zero
// rule when the flags hold 0x1000, else by the odd rule; with bit 0 of the options, tiny boundaries are
// emptied. A first contour with a coordinate that is not finite or lies beyond kCoordinateLimit gives
// no boundary. Throws std::bad_alloc when memory runs out (what the list held then is gone).
void ResolveOverlaps(ContourList& list, uint32_t flags, uint32_t options);

// Appends the triangles of the shape (non-zero rule, holes cut out) as vertex indices, and the points
// the tessellator made where edges cross as extra vertices. A shape with an unsafe coordinate gets no
// triangles. Throws std::bad_alloc when memory runs out.
void Tessellate(CShape& shape);
// Tessellate on every shape in set order, taking the lock once per shape.
void TessellateAll(CShapeSet& set);

// The process-wide tessellation lock, for tests of the lock rule.
imagecache::ReaderWriterLock& TessellationLock();

} // namespace glyphs
