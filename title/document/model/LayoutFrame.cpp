// Frame, effect, safe areas and the content extent.
#include "title/document/model/LayoutFrame.h"

#include <cstring>

#include "title/document/model/ChangeScopes.h"
#include "title/document/model/Module.h"
#include "title/document/rendering/Boxes.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/ObjectBounds.h"

namespace restrel {

namespace {

// Changes the layout's effect, growth direction and safe areas, reflows its chains and reports
// what a region draws. The effect and growth setters only clear contentExtentValid; the extent
// itself is recomputed later, when UpdateContentExtent finds that flag cleared.
// UpdateContentExtent reflows the chains first, then compares the extent before and after and
// calls the change hook only on a difference. The safe area calls work on the module's defaults
// under its mutex when the layout is null.
constexpr int32_t kExtentRecord = 3, kBackgroundGlyphBit = 4;
constexpr uint32_t kSafeTitleSetting = 1, kSafeActionSetting = 2;

void CopyArea(double* to, const Area& from) {
    to[0] = from.left;
    to[1] = from.top;
    to[2] = from.right;
    to[3] = from.bottom;
}

Area AreaOf(const double* from) {
    return Area{from[0], from[1], from[2], from[3]};
}

// Null when the layout has no state, so each caller tests the result before marking a change.
ChangeSet* SetOf(LayoutRecord& layout, ChangeSetKind kind) {
    return layout.state ? &layout.state->changeSets[size_t(kind)] : nullptr;
}

template <typename F> void ForEachLine(LayoutRecord& layout, F body) {
    for (const std::unique_ptr<Page>& page : layout.pages)
        for (TextChain& chain : page->chains)
            for (TE_RECORD* line : chain.lines)
                if (line) body(chain, *line);
}

} // namespace

bool BackgroundIsGlyph(LayoutRecord& layout) {
    return layout.tables.backgroundOn && layout.tables.shaders.Find(layout.tables.backgroundShader);
}

void SetEffectType(LayoutRecord& layout, int32_t type) {
    // Setting the current type again leaves the extent valid and the lines unmarked.
    if (type == layout.EffectType) return;
    ObjectBatchScope batch(layout);
    layout.tables.contentExtentValid = 0;
    layout.EffectType = type;
    ForEachLine(layout, [](TextChain&, TE_RECORD& line) { line.contentChanged = 1; });
    if (ChangeSet* set = SetOf(layout, kChangedLayoutProperties)) (*set)[0] |= 0;
}

// Unlike a new effect type, a new direction marks no line as changed; only the extent goes stale.
void SetGrowthDirection(LayoutRecord& layout, int32_t direction) {
    if (direction == layout.growthDirection) return;
    layout.tables.contentExtentValid = 0;
    layout.growthDirection = direction;
    NoteExtentChange(layout);
    if (ChangeSet* set = SetOf(layout, kChangedLayoutProperties)) (*set)[0] |= 1;
}

void GetSafeTitleArea(LayoutRecord* layout, double* area) {
    if (!area) return;
    if (layout)
        CopyArea(area, layout->defaults.SafeTitleArea);
    else
        WithModuleMutex([&] { CopyArea(area, Module().defaultSafeTitle); });
}

void SetSafeTitleArea(LayoutRecord* layout, const double* area) {
    if (!area) return;
    if (!layout) {
        WithModuleMutex([&] { Module().defaultSafeTitle = AreaOf(area); });
        // Only the module's default changes on this path; no layout's lines are marked.
        return;
    }
    ChangeScopes scopes(*layout);
    layout->defaults.SafeTitleArea = AreaOf(area);
    NoteSettingChange(*layout, kSafeTitleSetting);
    // Word-wrapped chains other than boxes wrap at the safe title area.
    for (const std::unique_ptr<Page>& page : layout->pages)
        for (TextChain& chain : page->chains) {
            if (!chain.wordWrap) continue;
            // The first line's type decides for the whole chain. An empty chain, or one whose
            // first slot is null, falls through to the loop, which skips null slots.
            if (!chain.lines.empty() && chain.lines.front() && chain.lines.front()->enclosingType == kBoxText)
                continue;
            for (TE_RECORD* line : chain.lines)
                if (line) line->contentChanged = 1;
        }
}

void GetSafeActionArea(LayoutRecord* layout, double* area) {
    if (!area) return;
    if (layout)
        CopyArea(area, layout->defaults.SafeActionArea);
    else
        WithModuleMutex([&] { CopyArea(area, Module().defaultSafeAction); });
}

// No line is marked here, in contrast to the safe title area, which word-wrapped chains depend on.
void SetSafeActionArea(LayoutRecord* layout, const double* area) {
    if (!area) return;
    if (!layout) {
        WithModuleMutex([&] { Module().defaultSafeAction = AreaOf(area); });
        return;
    }
    NotificationScope scope(*layout);
    layout->defaults.SafeActionArea = AreaOf(area);
    NoteSettingChange(*layout, kSafeActionSetting);
}

void RelayoutChains(LayoutRecord& layout) {
    ChangeScopes scopes(layout);
    for (const std::unique_ptr<Page>& page : layout.pages)
        for (TextChain& chain : page->chains) static_cast<void>(ReflowChain(layout, chain));
}

void UpdateContentExtent(LayoutRecord& layout) {
    ChangeScopes scopes(layout);
    RelayoutChains(layout);
    // Tested after the relayout, so the chains are flowed even when the extent is valid, and a
    // flag cleared during the flow would still be noticed.
    if (layout.tables.contentExtentValid) return;
    // Has to be read ahead of the recompute, or there would be no old extent to compare with.
    const Bounds before = ContentExtentForEffect(layout);
    static_cast<void>(ComputeContentExtent(layout, true));
    const Bounds after = ContentExtentForEffect(layout);
    if (BoxesEqual(before, after)) return;
    if (ChangeSet* set = SetOf(layout, kChangedExtents)) (*set)[0] |= 1;
    if (ChangeSet* set = SetOf(layout, kChangedObjects)) (*set)[0] |= 1;
    HookRecord* hook = layout.hooks[size_t(kChangeHook)];
    // Without a hook the change sets above are still marked.
    if (!hook || !hook->function) return;
    ChangeRecord record;
    // An extent change gives kind 3, or 3 | 4 = 7 when the background is drawn as a glyph.
    record.kind = kExtentRecord | (BackgroundIsGlyph(layout) ? kBackgroundGlyphBit : 0);
    // The stored pointer is cast back, so it must have been registered with the ChangeHookFn
    // signature. The record is a local; a hook must not keep its address.
    reinterpret_cast<ChangeHookFn>(hook->function)(&layout, &record, hook->context);
}

void EnumRenderRects(LayoutRecord& layout, RenderRectVisitor& visitor, const Bounds& region) {
    if (layout.tables.backgroundOn) {
        const Bounds extent = ContentExtentForEffect(layout);
        if (BoxesMeet(extent, region)) visitor.Visit(0, extent, BackgroundIsGlyph(layout) ? 0 : 1);
    } else {
        // The region is not tested here: with the background off the visitor still gets id 0. With
        // it on, id 0 is left out when the extent misses the region.
        visitor.Visit(0, Bounds{}, 0);
    }
    // Walks layout.objects and not the pages' draw lists, so visits come in that container's
    // order.
    for (auto& [id, object] : layout.objects) {
        if (!object) continue;
        const Bounds bounds = object->GetBounds(layout, kDrawingBounds);
        if (BoxesMeet(bounds, region)) visitor.Visit(id, bounds, 0);
    }
}

} // namespace restrel
