// What the layout file reader and writer reach of a layout.
#include "title/document/model/LayoutAccess.h"

#include "title/document/model/Objects.h"
#include "title/document/model/TextChains.h"

namespace restrel {

bool GetLayoutDimension(const LayoutRecord* layout, LayoutDimension* record) {
    if (!layout || !record) return false;
    record->pXPIXELS = layout->pXPIXELS;
    record->pYLINES = layout->pYLINES;
    record->pSCREENAR = layout->pSCREENAR;
    record->growthDirection = uint32_t(layout->growthDirection);
    return true;
}

bool SetLayoutDimension(LayoutRecord* layout, const LayoutDimension* record) {
    if (!layout || !record) return false;
    layout->pXPIXELS = record->pXPIXELS;
    layout->pYLINES = record->pYLINES;
    layout->pSCREENAR = record->pSCREENAR;
    layout->growthDirection = int32_t(record->growthDirection);
    return true;
}

std::unique_ptr<ChainIterator> BeginLayerChains(LayoutRecord& layout, uint32_t layer) {
    if (layer >= layout.pages.size() || !layout.pages[layer] || layout.pages[layer]->chains.empty())
        return nullptr;
    std::list<TextChain>& chains = layout.pages[layer]->chains;
    return std::make_unique<ChainIterator>(ChainIterator{chains.begin(), chains.end()});
}

int32_t CurrentChainKey(const ChainIterator* iterator) {
    if (!iterator || iterator->at == iterator->end) return 0;
    return iterator->at->key;
}

void NextChain(ChainIterator* iterator) {
    if (iterator && iterator->at != iterator->end) ++iterator->at;
}

std::vector<GE_RECORD*>* GetLayerDrawList(LayoutRecord& layout, uint32_t layer) {
    if (layer >= layout.pages.size() || !layout.pages[layer]) return nullptr;
    return &layout.pages[layer]->drawObjects;
}

std::unique_ptr<DrawIterator> BeginDrawList(std::vector<GE_RECORD*>* list) {
    if (!list || list->empty()) return nullptr;
    return std::make_unique<DrawIterator>(DrawIterator{list->begin(), list->end()});
}

std::unique_ptr<DrawIterator> NextDraw(std::unique_ptr<DrawIterator> iterator) {
    if (!iterator || iterator->at == iterator->end || ++iterator->at == iterator->end) return nullptr;
    return iterator;
}

uint16_t CurrentDrawId(const DrawIterator* iterator) {
    if (!iterator || iterator->at == iterator->end || !*iterator->at) return 0;
    return (*iterator->at)->GetId();
}

void SwapChangeListeners(LayoutRecord& layout, std::vector<ChangeListener*>& listeners) {
    layout.listeners.swap(listeners);
}

} // namespace restrel
