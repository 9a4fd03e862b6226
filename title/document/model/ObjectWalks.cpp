// Walking the objects of a layer, chain or group.
#include "title/document/model/ObjectWalks.h"

#include <algorithm>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/TextPlacement.h"

namespace restrel {

namespace {

// Initial capacity only, not a limit: a longer layer makes the vector grow past it.
constexpr size_t kReservedIds = 256;

// A null layout and an index past the last page both give null, so the callers need only one test
// before they use the layer.
Page* LayerAt(LayoutRecord* layout, uint32_t layer) {
    return layout && layer < layout->pages.size() ? layout->pages[layer].get() : nullptr;
}

// The result tells whether a walk took place, not whether it reached the end: a Visit that returns
// 0 stops the loop and the answer is still true. An empty list also gives true, and only a null
// callback gives false.
bool Walk(const std::vector<uint16_t>& ids, ObjectIdCallback* callback) {
    if (!callback) return false;
    for (uint16_t id : ids)
        if (!callback->Visit(id)) break;
    return true;
}

// The layer order of the layer holding the object; empty when no layer holds it.
std::vector<uint16_t> OrderAround(LayoutRecord& layout, uint32_t id) {
    // An unknown id gives an empty order, which both neighbour functions then report as 0.
    if (!LookupObject(layout, id)) return {};
    const int32_t layer = GetObjectLayerIndex(layout, id);
    if (layer < 0 || size_t(layer) >= layout.pages.size()) return {};
    return LayerOrder(*layout.pages[size_t(layer)], true, true);
}

} // namespace

std::vector<uint16_t> LayerOrder(const Page& layer, bool text, bool graphics) {
    std::vector<uint16_t> ids;
    ids.reserve(kReservedIds);
    if (text)
        for (const TextChain& chain : layer.chains)
            for (const TE_RECORD* line : chain.lines) {
                if (!line) continue;
                ids.push_back(line->GetId());
                // Leaves only the loop over this chain's lines; the next chain is still read.
                if (IsBoxOrBlockLine(*line)) break;
            }
    if (graphics)
        for (const GE_RECORD* graphic : layer.drawObjects)
            if (graphic) ids.push_back(graphic->GetId());
    return ids;
}

// Bit 1 marks a path, bit 2 a path that is open or not a plain two-point line, bit 4 text and bit
// 8 text with content. A closed path of two points whose handles are all (0, 0) gives 1, but an
// open one gives 3 because openness is tested first. Spline text with two control points and some
// characters gives 3 + 4 + 8 = 15. The cast is needed because GetControlPoints is not const;
// nothing is changed through it.
uint32_t OutlineFlags(const GenericRenderObject& object) {
    auto& o = const_cast<GenericRenderObject&>(object);
    const bool text = dynamic_cast<const TE_RECORD*>(&object) != nullptr;
    uint32_t flags = 0;
    if (o.IsPathObject()) {
        const ControlPoints& points = o.GetControlPoints();
        if (points.size() < 2)
            flags = 1;
        else if (o.IsOpenPath())
            flags = 3;
        else if (points.size() == 2 && points[0].in == Point2{} && points[0].out == Point2{} &&
                 points[1].in == Point2{} && points[1].out == Point2{})
            flags = 1;
        else
            flags = 3;
    }
    if (text) {
        flags += 4;
        // The last entry is the terminator, so two entries mean at least one real character.
        if (static_cast<const TE_RECORD&>(object).characters.size() >= 2) flags += 8;
    }
    return flags;
}

uint16_t GetLayerFirstObject(LayoutRecord* layout, uint32_t layer) {
    const Page* page = LayerAt(layout, layer);
    if (!page) return 0;
    if (!page->chains.empty() && !page->chains.front().lines.empty() && page->chains.front().lines.front())
        return page->chains.front().lines.front()->GetId();
    return page->drawObjects.empty() || !page->drawObjects.front() ? 0 : page->drawObjects.front()->GetId();
}

// The result is written only on success. The last object gives 0, and so does a later line of a
// box or block chain, since the order lists just the first line of such a chain.
uint8_t GetNextObjectInLayer(LayoutRecord* layout, uint32_t id, uint16_t* result) {
    if (!layout || !result) return 0;
    const std::vector<uint16_t> ids = OrderAround(*layout, id);
    const auto at = std::find(ids.begin(), ids.end(), uint16_t(id));
    if (at == ids.end() || at + 1 == ids.end()) return 0;
    *result = *(at + 1);
    return 1;
}

// Because the first object answers with itself and 1, a caller stepping backwards must stop when
// the id no longer changes, not wait for 0.
uint8_t GetPreviousObjectInLayer(LayoutRecord* layout, uint32_t id, uint16_t* result) {
    if (!layout || !result) return 0;
    const std::vector<uint16_t> ids = OrderAround(*layout, id);
    const auto at = std::find(ids.begin(), ids.end(), uint16_t(id));
    if (at == ids.end()) return 0;
    // The first object is its own previous one.
    *result = at == ids.begin() ? *at : *(at - 1);
    return 1;
}

uint8_t ForEachObjectInStackOrder(LayoutRecord* layout, uint32_t layer, ObjectIdCallback* callback) {
    const Page* page = LayerAt(layout, layer);
    return page && Walk(LayerOrder(*page, true, true), callback) ? 1 : 0;
}

uint8_t ForEachTextObjectInLayer(LayoutRecord* layout, uint32_t layer, ObjectIdCallback* callback) {
    const Page* page = LayerAt(layout, layer);
    return page && Walk(LayerOrder(*page, true, false), callback) ? 1 : 0;
}

uint8_t ForEachGraphicObjectInLayer(LayoutRecord* layout, uint32_t layer, ObjectIdCallback* callback) {
    const Page* page = LayerAt(layout, layer);
    return page && Walk(LayerOrder(*page, false, true), callback) ? 1 : 0;
}

// The ids are gathered group by group before the first call, so an id held by two groups is
// visited twice. A layer without groups gives 1 with no visits.
uint8_t ForEachGroupedObject(LayoutRecord* layout, uint32_t layer, ObjectIdCallback* callback) {
    const Page* page = LayerAt(layout, layer);
    if (!page || !callback) return 0;
    std::vector<uint16_t> ids;
    for (const RenderGroup& group : page->groups)
        ids.insert(ids.end(), group.members.begin(), group.members.end());
    return Walk(ids, callback) ? 1 : 0;
}

uint8_t ForEachGroupMember(LayoutRecord* layout, uint32_t group, ObjectIdCallback* callback) {
    if (!layout || !callback) return 0;
    // The group is sought on every page and the first match ends the search. Its own member list
    // is walked rather than a copy, so Visit must not alter that list.
    for (const auto& page : layout->pages)
        for (const RenderGroup& g : page->groups)
            if (g.id == group) return Walk(g.members, callback) ? 1 : 0;
    return 0;
}

uint8_t ForEachChainObject(LayoutRecord* layout, uint32_t chain, ObjectIdCallback* callback) {
    const TextChain* found = layout ? FindChainOfObject(*layout, int32_t(chain)) : nullptr;
    if (!found || !callback) return 0;
    std::vector<uint16_t> ids;
    for (const TE_RECORD* line : found->lines) {
        if (!line) continue;
        ids.push_back(line->GetId());
        // As in LayerOrder, a box or block chain yields a single id, while a free chain yields
        // each of its lines.
        if (IsBoxOrBlockLine(*line)) break;
    }
    return Walk(ids, callback) ? 1 : 0;
}

uint8_t ForEachObjectOutline(LayoutRecord* layout, uint32_t layer, ObjectOutlineCallback* callback) {
    const Page* page = LayerAt(layout, layer);
    if (!page || !callback) return 0;
    for (uint16_t id : LayerOrder(*page, true, true)) {
        GenericRenderObject* object = LookupObject(*layout, id);
        // The ids were collected before the loop, so an object that an earlier Visit removed is no
        // longer found here and is skipped.
        if (!object) continue;
        // Zeroed for each object, and valid only during its Visit; a callback that needs the
        // corners later has to copy them.
        double corners[8] = {};
        static_cast<void>(GetObjectCorners(layout, id, corners));
        const auto* line = dynamic_cast<const TE_RECORD*>(object);
        const uint32_t key = line ? uint32_t(line->chainKey) : 0;
        if (!callback->Visit(id, key, OutlineFlags(*object), corners, corners + 8)) break;
    }
    return 1;
}

// Only the first line is examined. A chain that is not found, has no lines or is of another kind
// gives 0, the same answer as a box with text in it.
uint8_t IsEmptyBoxChain(LayoutRecord* layout, uint32_t chain) {
    const TextChain* found = layout ? FindChainOfObject(*layout, int32_t(chain)) : nullptr;
    if (!found || found->lines.empty() || !found->lines.front()) return 0;
    const TE_RECORD& first = *found->lines.front();
    return first.enclosingType == kBoxText && GetLineCharCount(first) == 0 ? 1 : 0;
}

} // namespace restrel
