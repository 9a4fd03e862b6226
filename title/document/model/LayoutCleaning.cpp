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
#include "title/document/model/TextPlacement.h"

namespace restrel {

namespace {

Point2 Moved(Point2 p, double dx, double dy) {
    return Point2{p.x + dx, p.y + dy};
}

uint32_t GrownSide(uint32_t side, double by) {
    const double grown = double(side) + std::trunc(by);
    if (!(grown > 0.0)) return 0;
    return grown >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                 : uint32_t(grown);
}

Area InPixels(const Area& a, double w, double h) {
    return Area{a.left * w, a.top * h, a.right * w, a.bottom * h};
}

bool EmptyChain(const TextChain& chain) {
    if (chain.lines.size() != 1) return chain.lines.empty();
    const TE_RECORD& line = *chain.lines.front();
    if (line.enclosingType == kBoxText || GetLineCharCount(line) > 0) return false;
    return line.enclosingType != kSplineText || line.controlPoints.size() < 2;
}

} // namespace

void ShiftContent(LayoutRecord* layout, double dx, double dy) {
    if (!layout) return;
    ChangeScopes scopes(*layout);
    for (auto& page : layout->pages) {
        for (TextChain& chain : page->chains) {
            if (chain.lines.empty()) continue;
            TE_RECORD& first = *chain.lines.front();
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
    const double w0 = layout->pXPIXELS, h0 = layout->pYLINES;
    Area title = InPixels(layout->defaults.SafeTitleArea, w0, h0);
    Area action = InPixels(layout->defaults.SafeActionArea, w0, h0);
    layout->pXPIXELS = GrownSide(layout->pXPIXELS, left + right);
    layout->pYLINES = GrownSide(layout->pYLINES, top + bottom);
    ShiftContent(layout, left, top);
    if (flags & 1)
        for (Area* a : {&title, &action})
            *a = Area{a->left + left, a->top + top, a->right + left, a->bottom + top};
    const double w = layout->pXPIXELS, h = layout->pYLINES;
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
    const auto kept = [&](uint16_t id) { return first && end && std::find(first, end, id) != end; };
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

} // namespace restrel
