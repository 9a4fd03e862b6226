// Shifting, extending and cleaning a layout.
#include "title/document/model/LayoutCleaning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/LayoutFrame.h"
#include "title/document/model/ObjectLifetime.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"

namespace restrel {

namespace {

Point2 Moved(Point2 p, double dx, double dy) {
    return Point2{p.x + dx, p.y + dy};
}

// The sum is made in double, so a negative growth cannot wrap: 720 grown by -10.7 truncates to -10
// and gives 710. A zero, negative or NaN sum fails the test for > 0 and gives 0, and a sum too
// large for uint32_t stays at its maximum.
uint32_t GrownSide(uint32_t side, double by) {
    const double grown = double(side) + std::trunc(by);
    if (!(grown > 0.0)) return 0;
    return grown >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                 : uint32_t(grown);
}

Area InPixels(const Area& a, double w, double h) {
    return Area{a.left * w, a.top * h, a.right * w, a.bottom * h};
}

// A chain with no lines is empty and one with several is not. A single line counts as empty when
// it has no characters and is not box text; a spline line must also have fewer than two control
// points, so a usable path without text is kept.
bool EmptyChain(const TextChain& chain) {
    if (chain.lines.size() != 1) return chain.lines.empty();
    const TE_RECORD& line = *chain.lines.front();
    if (line.enclosingType == kBoxText || GetLineCharCount(line) > 0) return false;
    return line.enclosingType != kSplineText || line.controlPoints.size() < 2;
}

inline constexpr uint32_t kLineFaceAndTabs = 0x89;
inline constexpr size_t kBlockDefaultsRow = 4;

// The line becomes the only line of a new block chain of the layer, which takes the old chain's settings.
// False (nothing changed) when no chain can be made.
bool MoveLineToOwnBlockChain(LayoutRecord& layout, uint32_t layer, const TextChain& old, TE_RECORD& line) {
    // The settings in old are still read after this call has added a chain to the layer, so the
    // caller passes a copy that does not live in the layer's chain list.
    const int32_t key = CreateChain(layout, layer, 0);
    TextChain* chain = key ? FindChainOfObject(layout, key) : nullptr;
    if (!chain) return false;
    if (kBlockDefaultsRow < layout.defaults.chainDefaults.size())
        ApplyChainDefaults(*chain, layout.defaults.chainDefaults[kBlockDefaultsRow]);
    // Set after the defaults row, so that the old chain's values win over those of the row.
    chain->wordWrap = old.wordWrap;
    chain->leading = old.leading;
    chain->tabModeStyle = old.tabModeStyle;
    chain->implicitTabSpacing = old.implicitTabSpacing;
    chain->lockedLinesX = chain->lockedLinesY = 1;
    line.chainKey = key;
    line.baseId = line.id;
    line.enclosingType = kBlockText;
    ClearLineHardEnd(line);
    line.remeasure |= 2;
    // Measured as block text without its hard end, so that the bounds taken below belong to the
    // line's new state.
    static_cast<void>(RemeasureTextObject(layout, line));
    chain->lines.push_back(&line);
    const Bounds bounds = GetObjectBoundsByKind(layout, line, kLineFaceAndTabs);
    // The position has to be in place before the first line's origin is asked for, since the
    // anchor is taken from that origin.
    chain->positionX = bounds.left;
    chain->positionY = bounds.top;
    const Point2 origin = ChainFirstLineOrigin(layout, *chain);
    chain->anchorX = origin.x;
    chain->anchorY = origin.y;
    return true;
}

} // namespace

void ShiftContent(LayoutRecord* layout, double dx, double dy) {
    if (!layout) return;
    ChangeScopes scopes(*layout);
    for (auto& page : layout->pages) {
        for (TextChain& chain : page->chains) {
            if (chain.lines.empty()) continue;
            TE_RECORD& first = *chain.lines.front();
            // A box or block chain is moved once, through its first line and from the chain's
            // stored position: positionX 100 with dx 10 gives 110. The lines of other chains have
            // no common box and are moved one by one below.
            if (IsBoxOrBlockLine(first)) {
                static_cast<void>(
                    SetBoxOrigin(*layout, first, Point2{chain.positionX + dx, chain.positionY + dy}));
                continue;
            }
            for (TE_RECORD* line : chain.lines)
                static_cast<void>(SetObjectPosition(*layout, *line, Moved(line->GetOrigin(), dx, dy), 0));
        }
        for (GE_RECORD* graphic : page->drawObjects)
            static_cast<void>(SetObjectPosition(*layout, *graphic, Moved(graphic->GetOrigin(), dx, dy), 0));
    }
}

void ExtendLayout(LayoutRecord* layout, double left, double top, double right, double bottom,
                  uint32_t flags) {
    if (!layout) return;
    ChangeScopes scopes(*layout);
    // The safe areas are stored as fractions of the frame, so the old size is read before it
    // changes and turns them into pixels.
    const double w0 = layout->pXPIXELS, h0 = layout->pYLINES;
    Area title = InPixels(layout->defaults.SafeTitleArea, w0, h0);
    Area action = InPixels(layout->defaults.SafeActionArea, w0, h0);
    layout->pXPIXELS = GrownSide(layout->pXPIXELS, left + right);
    layout->pYLINES = GrownSide(layout->pYLINES, top + bottom);
    ShiftContent(layout, left, top);
    // At width 720 a title left of 0.1 lies at pixel 72. Adding 80 on the left makes the width
    // 800: flag 1 moves the edge to 152, which is stored as 0.19, and flag 2 alone leaves it at
    // 72, stored as 0.09.
    if (flags & 1)
        for (Area* a : {&title, &action})
            *a = Area{a->left + left, a->top + top, a->right + left, a->bottom + top};
    const double w = layout->pXPIXELS, h = layout->pYLINES;
    // A frame shrunk to zero width or height cannot be divided by, so the stored fractions then
    // stay as they were.
    if ((flags & 3) && w > 0.0 && h > 0.0) {
        layout->defaults.SafeTitleArea =
            Area{title.left / w, title.top / h, title.right / w, title.bottom / h};
        layout->defaults.SafeActionArea =
            Area{action.left / w, action.top / h, action.right / w, action.bottom / h};
    }
    UpdateContentExtent(*layout);
}

uint8_t DeleteEmptyObjects(LayoutRecord* layout, const uint16_t* first, const uint16_t* end) {
    if (!layout) return 0;
    ChangeScopes scopes(*layout);
    // With a null first or end no id is kept.
    const auto kept = [&](uint16_t id) { return first && end && std::find(first, end, id) != end; };
    // Ids are gathered first and deleted after the walk, because deleting changes the lists being
    // iterated.
    std::vector<uint16_t> doomed;
    for (auto& page : layout->pages) {
        for (const TextChain& chain : page->chains)
            if (!chain.lines.empty() && EmptyChain(chain) && !kept(chain.lines.front()->id))
                doomed.push_back(chain.lines.front()->id);
        for (const GE_RECORD* graphic : page->drawObjects)
            if (IsControlPointPrimitive(graphic->primitive) && graphic->controlPoints.size() < 2 &&
                !kept(graphic->id))
                doomed.push_back(graphic->id);
    }
    for (uint16_t id : doomed) static_cast<void>(DeleteObject(layout, id));
    return doomed.empty() ? 0 : 1;
}

void SplitPlainChains(LayoutRecord* layout) {
    if (!layout) return;
    ChangeScopes scopes(*layout);
    for (uint32_t layer = 0; layer < layout->pages.size(); ++layer) {
        // The chains the layer holds now, each once; the chains the split makes are appended after them.
        std::vector<int32_t> keys;
        for (const TextChain& chain : layout->pages[layer]->chains) keys.push_back(chain.key);
        for (int32_t key : keys) {
            // Looked up by key each time, since chains added for earlier keys may have moved the
            // layer's chain records.
            TextChain* chain = FindChainOfObject(*layout, key);
            if (!chain || chain->lines.empty()) continue;
            if (chain->lines.front()->enclosingType != kNormalText) {
                if (chain->lines.size() == 1) ClearLineHardEnd(*chain->lines.front());
                continue;
            }
            const std::vector<TE_RECORD*> lines = std::move(chain->lines);
            chain->lines.clear();
            chain->positionCache.clear();
            // A copy, because the pointer may not survive the chains added below.
            const TextChain settings = *chain;
            // A line no new chain can take stays in the old chain.
            std::vector<TE_RECORD*> left;
            for (TE_RECORD* line : lines)
                if (!MoveLineToOwnBlockChain(*layout, layer, settings, *line)) left.push_back(line);
            // A chain of three lines that all move leaves three block chains, and the emptied one
            // is removed.
            if (left.empty()) {
                static_cast<void>(RemoveEmptyChain(*layout, layer, uint32_t(key)));
            } else if (TextChain* old = FindChainOfObject(*layout, key)) {
                old->lines = std::move(left);
            }
        }
    }
}

} // namespace restrel
