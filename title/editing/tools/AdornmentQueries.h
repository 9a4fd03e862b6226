// The queries of the editing state that only the adornments make: where a boxed chain's overflow mark
// goes, a path's outline flattened at the view's scale, and the text chain that holds the selection
// with the objects on either side of the selected one.
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/LayoutStateSelection.h"

namespace Lumaret::Implementation {

// The outline of a path is flattened with this tolerance (display pixels).
inline constexpr double kOutlineTolerance = 1.6;
// An outline longer than this many points is refused rather than allocated.
inline constexpr uint32_t kMaximumOutlinePoints = uint32_t(1) << 22;

// Where a new line would start after the last line of the object's boxed text chain (layout units);
// false when the chain does not overflow or is not boxed.
bool GetOverflowPosition(LayoutStateNavigation* state, uint16_t id, Point* out);
// The object's outline at that scale, layout units (replaces the list); false when it has no path,
// a scale is 0 or not finite, or the library refuses.
bool GetOutlinePoints(LayoutStateNavigation* state, uint16_t id, std::vector<Point>* points, double scaleX,
                      double scaleY);
// The chain of the first selected text object, and the objects before and after it in that chain (0
// at an end); false when no selected text object has a chain.
bool GetSelectedChain(LayoutStateSelection* selection, uint32_t* chain, uint16_t* previous, uint16_t* next);

} // namespace Lumaret::Implementation
