// Where an object lies for a set of bound flags: the cached face and effects boxes of a text line,
// the boxes of box and block chains, the bounds of graphic objects, the margins a style's fragments
// add around a character, and the content extent of a layout for its effect.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"
#include "title/document/rendering/Boxes.h"

namespace restrel {

// Bound flags.
enum BoundFlag : uint32_t {
    kBoundEffects = 0x2,
    kBoundUnrotated = 0x4,
    kBoundTabs = 0x8,
    kBoundNoSnap = 0x10,
    kBoundPathAsLine = 0x20,
    kBoundRelayout = 0x40,
    kBoundLineAlone = 0x80,
    kBoundControlPoints = 0x100,
    kBoundExtendedFace = 0x200,
};

// Indices of a text line's five cached boxes.
enum CachedBoxIndex : uint32_t {
    kFaceBox = 0,
    kEffectsBox = 1,
    kEffectsTabsBox = 2,
    kFaceTabsBox = 3,
    kExtendedFaceBox = 4,
};

// The margins the style's fragments (those not switched off) ask around a character of the text
// description: the face set, joined side by side with the shadow set when the style ends with a soft
// shadow. Zero for a missing style or description.
BoxMargins StyleMargins(const LayoutRecord& layout, uint32_t style, uint32_t textDescription, bool vertical);

// The cell of character i of a line, unturned: from its x to its advance (a tab: to the next
// character) and from its top down by its description's size.
Bounds UnturnedCharacterCell(LayoutRecord& layout, TE_RECORD& line, uint32_t i);
// The extended-face box (cells widened over their ink) of characters [first, end) of a line, unturned.
Bounds ExtendedFaceOfCharacters(LayoutRecord& layout, TE_RECORD& line, uint32_t first, uint32_t end);
// The point a line on a spline turns about: the middle of its path's box, from the line's position.
Point2 PathLinePivot(LayoutRecord& layout, TE_RECORD& line);

// Recomputes all five cached boxes of the line from its character records and marks them valid.
void ComputeLineBoxes(LayoutRecord& layout, TE_RECORD& line);

// The bounds of a text line (or of its chain) and of a graphic object for the flags.
Bounds GetObjectBoundsByKind(LayoutRecord& layout, TE_RECORD& line, uint32_t flags);
Bounds GetGraphicBoundsByKind(LayoutRecord& layout, GE_RECORD* graphic, uint32_t flags);

// The union of every object's effects bounds, grown by the layout's margins; (0, 0, 1, 1) when empty.
// The cached extent is answered while valid unless forced.
Bounds ComputeContentExtent(LayoutRecord& layout, bool force);
// The cached extent combined with the frame as the layout's effect and growth direction ask.
Bounds ContentExtentForEffect(LayoutRecord& layout);

} // namespace restrel
