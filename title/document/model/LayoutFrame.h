// The layout's frame, effect and safe areas as the flat interface changes them, the relayout of its
// chains, the content extent brought up to date with one notification, and the visit of what a region
// of the layout draws.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// A new effect type marks the extent stale and every text object's content changed, in one batch.
void SetEffectType(LayoutRecord& layout, int32_t type);
void SetGrowthDirection(LayoutRecord& layout, int32_t direction);
// A null layout means the module's defaults (under the module mutex).
void GetSafeTitleArea(LayoutRecord* layout, double* area);
void SetSafeTitleArea(LayoutRecord* layout, const double* area);
void GetSafeActionArea(LayoutRecord* layout, double* area);
void SetSafeActionArea(LayoutRecord* layout, const double* area);

// Flows every chain of every layer again.
void RelayoutChains(LayoutRecord& layout);
// Lays the chains out, then recomputes a stale extent; when the extent for the effect moved, notes it
// and calls the change hook at once with a record of kind 3 (plus 4 when the background is drawn as a
// glyph).
void UpdateContentExtent(LayoutRecord& layout);

// What a region of the layout draws: the background (id 0; flag 1 when it is a plain fill, 0 when it is
// drawn as a glyph; a zero rectangle when it is off) and every object whose drawing bounds meet it.
class RenderRectVisitor {
public:
    virtual void Visit(uint16_t id, Bounds rect, uint32_t flag) = 0;

protected:
    ~RenderRectVisitor() = default;
};
void EnumRenderRects(LayoutRecord& layout, RenderRectVisitor& visitor, const Bounds& region);

// Whether the background is drawn as a glyph: on, with a shader (every shader counts as more than a
// plain fill).
bool BackgroundIsGlyph(LayoutRecord& layout);

} // namespace restrel
