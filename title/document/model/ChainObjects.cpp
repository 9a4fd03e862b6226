// Text objects within chains and layers.
#include "title/document/model/ChainObjects.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/Groups.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/rendering/CharacterMetrics.h"

namespace restrel {

namespace {

bool IsChained(const TE_RECORD& line) {
    return line.enclosingType == kBoxText || line.enclosingType == kBlockText;
}

// The tab position a line's leading tabs reach.
double TabPosition(const TextChain& chain, const TE_RECORD& line) {
    if (chain.tabs.empty()) return 0.0;
    const uint32_t index = CountLeadingTabs(line);
    if (index >= chain.tabs.size()) return chain.tabs.back().tabPos;
    return double(int16_t(std::clamp(std::trunc(chain.tabs[index].tabPos), -32768.0, 32767.0)));
}

bool Vertical(const TE_RECORD& a, const TE_RECORD& b) {
    return a.verticalText || b.verticalText;
}

// Bubble passes over neighbouring lines until one makes no swap. The comparisons are false for a NaN,
// so a NaN never swaps and the passes end.
template <typename Swap> void BubbleSort(std::vector<TE_RECORD*>& lines, Swap swap) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (swap(*lines[i], *lines[i + 1])) {
                std::swap(lines[i], lines[i + 1]);
                swapped = true;
            }
        }
    }
}

} // namespace

TextChain* FindChainOfTextObject(LayoutRecord& layout, uint32_t object, uint32_t* layer) {
    const TE_RECORD* line = LookupTextObject(layout, object);
    if (!line) return nullptr;
    for (size_t l = 0; l < layout.pages.size(); ++l) {
        for (TextChain& chain : layout.pages[l]->chains) {
            if (chain.key != line->chainKey) continue;
            if (layer) *layer = uint32_t(l);
            return &chain;
        }
    }
    return nullptr;
}

size_t FindObjectInChain(TextChain& chain, uint32_t object) {
    auto& cache = chain.positionCache;
    auto entry =
        std::lower_bound(cache.begin(), cache.end(), object,
                         [](const std::pair<uint32_t, uint32_t>& e, uint32_t id) { return e.first < id; });
    const bool cached = entry != cache.end() && entry->first == object;
    if (cached && entry->second < chain.lines.size() &&
        chain.lines[entry->second]->GetId() == uint16_t(object))
        return entry->second;
    size_t index = 0;
    while (index < chain.lines.size() && chain.lines[index]->GetId() != uint16_t(object)) ++index;
    if (cached)
        entry->second = uint32_t(index);
    else
        cache.insert(entry, {object, uint32_t(index)});
    return index;
}

TextChain* FindChainHolding(std::list<TextChain>& chains, uint32_t object) {
    for (TextChain& chain : chains)
        if (FindObjectInChain(chain, object) < chain.lines.size()) return &chain;
    return nullptr;
}

TextChain* FindChainByMember(std::list<TextChain>& chains, uint32_t object) {
    for (TextChain& chain : chains) {
        if (chain.lines.empty()) continue;
        if (IsChained(*chain.lines.front())) {
            if (chain.lines.front()->GetId() == uint16_t(object)) return &chain;
        } else if (FindObjectInChain(chain, object) < chain.lines.size()) {
            return &chain;
        }
    }
    return nullptr;
}

int32_t GetChainKey(LayoutRecord* layout, uint32_t object) {
    if (!layout) return 0;
    for (auto& page : layout->pages)
        if (const TextChain* chain = FindChainByMember(page->chains, object)) return chain->key;
    return 0;
}

int32_t GetObjectLayerIndex(LayoutRecord& layout, uint32_t object) {
    if (layout.pages.size() == 1) return 0;
    for (size_t l = 0; l < layout.pages.size(); ++l) {
        Page& page = *layout.pages[l];
        if (FindChainHolding(page.chains, object)) return int32_t(l);
        for (const GE_RECORD* graphic : page.drawObjects)
            if (graphic->GetId() == uint16_t(object)) return int32_t(l);
    }
    return -1;
}

int32_t GetChainLayerIndex(LayoutRecord& layout, int32_t key) {
    if (layout.pages.size() == 1) return 0;
    for (size_t l = 0; l < layout.pages.size(); ++l)
        for (const TextChain& chain : layout.pages[l]->chains)
            if (chain.key == key) return int32_t(l);
    return -1;
}

bool IsLayerTrivial(const Page& layer) {
    if (!layer.drawObjects.empty() || layer.chains.size() != 1) return false;
    const TextChain& chain = layer.chains.front();
    if (chain.lines.size() != 1) return false;
    const std::vector<TextCharacter>& c = chain.lines.front()->characters;
    return c.size() == 1 || (c.size() == 2 && c[0].code == 9);
}

std::vector<GE_RECORD*>& GetDrawListOf(LayoutRecord& layout, const GE_RECORD& graphic) {
    if (layout.pages.size() > 1) {
        for (auto& page : layout.pages)
            for (const GE_RECORD* g : page->drawObjects)
                if (g->GetId() == graphic.GetId()) return page->drawObjects;
    }
    return layout.pages.front()->drawObjects;
}

ChainOffset ChainOffsetOf(TextChain& chain, uint32_t object, int32_t offset) {
    const size_t index = FindObjectInChain(chain, object);
    int32_t before = 0;
    for (size_t i = 0; i < index && i < chain.lines.size(); ++i) before += GetLineCharCount(*chain.lines[i]);
    return {chain.key, before + offset};
}

ObjectOffset ObjectOffsetOf(TextChain& chain, int32_t n) {
    const TE_RECORD* previous = nullptr;
    size_t i = 0;
    for (; i < chain.lines.size(); ++i) {
        const int32_t count = GetLineCharCount(*chain.lines[i]);
        if (count >= n) break;
        n -= count;
        if (count != 0) previous = chain.lines[i];
    }
    if (i == chain.lines.size()) return {};
    if (n > 0 && n == GetLineCharCount(*chain.lines[i]) && i + 1 < chain.lines.size()) {
        previous = chain.lines[i];
        ++i;
        n = 0;
    }
    const TE_RECORD& current = *chain.lines[i];
    if (GetLineCharCount(current) != 0 || !previous || LineHasHardEnd(*previous)) return {current.GetId(), n};
    return {previous->GetId(), GetLastCharIndex(*previous)};
}

TE_RECORD* AddTextObjectToChain(TextChain& chain, LayoutRecord& layout, size_t insertAt,
                                const TE_RECORD* model, uint32_t requested) {
    const uint16_t id = AllocateObjectId(layout, requested);
    TE_RECORD* line = id ? CreateTextObjectRecord(layout, id) : nullptr;
    if (!line) return nullptr;
    insertAt = std::min(insertAt, chain.lines.size());
    chain.lines.insert(chain.lines.begin() + ptrdiff_t(insertAt), line);
    line->baseId =
        IsChained(*chain.lines.front()) && chain.lines.front() != line ? chain.lines.front()->GetId() : id;
    line->chainKey = chain.key;
    line->characters.clear();
    if (model) {
        line->rotation = model->rotation;
        line->verticalText = model->verticalText;
        line->enclosingType = model->enclosingType;
        line->boxes = model->boxes;
        line->Alignment = model->Alignment;
        line->txBase = model->txBase;
        line->objectLeading = 0.0;
        line->characters.emplace_back(uint16_t(0), 0u, 0u);
    } else {
        line->remeasure = 0;
        line->verticalText = 0;
        line->contentChanged = 0;
        line->cursor = {};
        line->characters.emplace_back(uint16_t(0), layout.tables.defaultStyle,
                                      layout.tables.defaultTextDescription);
    }
    const int32_t layer = GetObjectLayerIndex(layout, id);
    if (layer >= 0) {
        // The lines of a box or block chain join the group of its head; any other line gets its own.
        const TE_RECORD* other = nullptr;
        for (const TE_RECORD* l : chain.lines)
            if (l != line && !other) other = l;
        if (chain.lines.size() >= 2 && other && IsChained(*other))
            line->SetGroup(chain.lines.front() == line ? other->GetGroup() : chain.lines.front()->GetGroup());
        else
            static_cast<void>(CreateObjectGroup(&layout, uint32_t(layer), id));
    }
    for (CachedBox& box : line->boxes) box.valid = 0;
    line->contentChanged = 1;
    return line;
}

TE_RECORD* AddTextObjectAfter(TextChain& chain, LayoutRecord& layout, const TE_RECORD* after,
                              uint32_t requested) {
    const size_t at = after ? FindObjectInChain(chain, after->GetId()) + 1 : chain.lines.size();
    return AddTextObjectToChain(chain, layout, at, after, requested);
}

uint8_t SortChainLines(LayoutRecord* layout, int32_t key) {
    TextChain* chain = layout ? FindChain(*layout, key) : nullptr;
    if (!chain) return 0;
    ChangeScopes scopes(*layout);
    if (chain->lines.size() < 2) return 1;
    BubbleSort(chain->lines, [](const TE_RECORD& a, const TE_RECORD& b) {
        return Vertical(a, b) ? a.GetOrigin().x < b.GetOrigin().x : b.GetOrigin().y < a.GetOrigin().y;
    });
    BubbleSort(chain->lines, [chain](const TE_RECORD& a, const TE_RECORD& b) {
        const Point2 pa = a.GetOrigin(), pb = b.GetOrigin();
        if (!Vertical(a, b)) return pa.y == pb.y && TabPosition(*chain, a) > TabPosition(*chain, b);
        return pa.x == pb.x && pb.y < pa.y;
    });
    return 1;
}

bool SetObjectPosition(LayoutRecord& layout, GenericRenderObject& object, Point2 position, int32_t mode) {
    if (object.GetOrigin() == position && mode != 1) return true;
    const ChangeRecord change = MakeChangeRecord(object);
    if (auto* text = dynamic_cast<TE_RECORD*>(&object)) {
        // Moving a whole box or block chain belongs to the chain flow.
        if (IsChained(*text) && mode == 1) return false;
        text->XPos = position.x;
        text->txBase = position.y;
        text->cursor = position;
        for (CachedBox& box : text->boxes) box.valid = 0;
        text->contentChanged = 1;
    } else if (auto* graphic = dynamic_cast<GE_RECORD*>(&object)) {
        graphic->cursor = position;
    } else {
        return false;
    }
    RecordObjectChange(layout, change);
    return true;
}

} // namespace restrel
