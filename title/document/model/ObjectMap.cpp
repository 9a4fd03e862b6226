// Object look-ups, object records and the identifier sets of a layout.
#include "title/document/model/ObjectMap.h"

#include "title/document/model/Styles.h"

namespace restrel {

// Keeps a layout's object records and its sets of used object, chain and group ids. The map in the
// layout owns the records, while draw lists and chains hold plain pointers to them, so a pointer
// must leave those lists before its record is deleted. Records and ids are handled separately: a
// caller allocates an id, then creates the record, and on deletion releases the id as well as the
// record. After a load the object and chain sets can be rebuilt from the pages.
GenericRenderObject* LookupObject(LayoutRecord& layout, uint32_t id) {
    // Keys are 16 bits wide, so only the low half of the id counts: 65541 finds object 5.
    const auto found = layout.objects.find(uint16_t(id));
    return found == layout.objects.end() ? nullptr : found->second.get();
}

// Null both for an unknown id and for an object of another type, so callers need one test.
TE_RECORD* LookupTextObject(LayoutRecord& layout, uint32_t id) {
    return dynamic_cast<TE_RECORD*>(LookupObject(layout, id));
}

GE_RECORD* LookupGraphicObject(LayoutRecord& layout, uint32_t id) {
    return dynamic_cast<GE_RECORD*>(LookupObject(layout, id));
}

namespace {

template <typename Record> Record* CreateRecord(LayoutRecord& layout, uint16_t id) {
    auto& slot = layout.objects[id];
    // An id already in use gives back its existing record, or null when that record is of another
    // type; it is never replaced.
    if (slot) return dynamic_cast<Record*>(slot.get());
    auto record = std::make_unique<Record>();
    record->id = id;
    Record* made = record.get();
    slot = std::move(record);
    return made;
}

} // namespace

TE_RECORD* CreateTextObjectRecord(LayoutRecord& layout, uint16_t id) {
    TE_RECORD* record = CreateRecord<TE_RECORD>(layout, id);
    if (record && record->baseId == 0) record->baseId = id;
    return record;
}

GE_RECORD* CreateGraphicObjectRecord(LayoutRecord& layout, uint16_t id) {
    return CreateRecord<GE_RECORD>(layout, id);
}

void DeleteObjectRecord(LayoutRecord& layout, uint16_t id) {
    layout.objects.erase(id);
}

void DeleteAllObjectRecords(LayoutRecord& layout) {
    // Destroys the records while their slots still stand, then drops the slots.
    for (auto& [id, record] : layout.objects) record.reset();
    layout.objects.clear();
}

uint16_t AllocateObjectId(LayoutRecord& layout, uint32_t requested) {
    ObjectIdSet& ids = layout.defaults.objectIds;
    const uint16_t wanted = uint16_t(requested);
    // A request of 0 means no preference. A wanted id that is taken is not an error: the next free
    // one is given, so callers must use the returned id.
    if (wanted != 0 && ids.Reserve(wanted)) return wanted;
    return ids.NextFreeId();
}

bool ReserveObjectId(LayoutRecord& layout, uint16_t id) {
    return layout.defaults.objectIds.Reserve(id);
}

bool ReleaseObjectId(LayoutRecord& layout, uint16_t id) {
    return layout.defaults.objectIds.Release(id);
}

bool ReleaseTextObjectId(LayoutRecord& layout, const TE_RECORD& record) {
    return ReleaseObjectId(layout, record.GetId());
}

bool ReleaseGraphicObjectId(LayoutRecord& layout, const GE_RECORD& record) {
    // Gives back the graphic's one hold on its style; the record itself stays until
    // DeleteObjectRecord.
    if (record.style != 0) static_cast<void>(ReleaseStyle(&layout, record.style, 1));
    return ReleaseObjectId(layout, record.GetId());
}

uint32_t AllocateChainId(LayoutRecord& layout) {
    return layout.defaults.chainIds.NextFreeId();
}

bool ReserveChainId(LayoutRecord& layout, uint32_t id) {
    return layout.defaults.chainIds.Reserve(id);
}

bool ReleaseChainId(LayoutRecord& layout, uint32_t id) {
    return layout.defaults.chainIds.Release(id);
}

bool RemoveEmptyChain(LayoutRecord& layout, uint32_t layer, uint32_t chainId) {
    if (layer >= layout.pages.size()) return false;
    auto& chains = layout.pages[layer]->chains;
    for (auto at = chains.begin(); at != chains.end(); ++at) {
        if (uint32_t(at->key) != chainId) continue;
        if (!at->lines.empty()) return false;
        static_cast<void>(ReleaseChainId(layout, chainId));
        chains.erase(at);
        // The chain index must not outlive the erased chain, and the loop ends here because its
        // iterator is no longer valid.
        DropChainIndex(layout);
        return true;
    }
    return false;
}

bool RemoveEmptyChainAnywhere(LayoutRecord& layout, uint32_t chainId) {
    for (uint32_t layer = 0; layer < layout.pages.size(); ++layer) {
        // Returning at once matters, as the removal changes the container being walked.
        for (const TextChain& chain : layout.pages[layer]->chains)
            if (uint32_t(chain.key) == chainId && chain.lines.empty())
                return RemoveEmptyChain(layout, layer, chainId);
    }
    return false;
}

uint32_t AllocateGroupId(LayoutRecord& layout) {
    return layout.defaults.groupIds.NextFreeId();
}

bool ReleaseGroupId(LayoutRecord& layout, uint32_t id) {
    return layout.defaults.groupIds.Release(id);
}

// Group ids are left untouched, so groups keep their numbers through a rebuild.
void ResetIdentifierSets(LayoutRecord& layout) {
    layout.defaults.objectIds.Reset();
    layout.defaults.chainIds.Reset();
}

void RebuildIdentifierSets(LayoutRecord& layout) {
    ResetIdentifierSets(layout);
    // Only what stands on a page is reserved; a record in the object map that no page refers to
    // does not keep its id.
    for (const auto& page : layout.pages) {
        for (const TextChain& chain : page->chains) {
            static_cast<void>(ReserveChainId(layout, uint32_t(chain.key)));
            for (const TE_RECORD* line : chain.lines)
                if (line) static_cast<void>(ReserveObjectId(layout, line->GetId()));
        }
        for (const GE_RECORD* object : page->drawObjects)
            if (object) static_cast<void>(ReserveObjectId(layout, object->GetId()));
    }
}

} // namespace restrel
