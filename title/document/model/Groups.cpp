// Layers and render groups.
#include "title/document/model/Groups.h"

#include <algorithm>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"

namespace restrel {

namespace {

// Keeps the render groups of each layer: looks them up, changes their members, order and
// properties, and moves objects between them. Membership is held twice, as a sorted list of object
// ids in the group and as a group id in the object's record, and the joining and removing helpers
// bring both into line. Groups are found by id through an index in the layout's state that may be
// out of date, so each hit is checked and a miss rebuilds it. Erasing, inserting or moving a group
// shifts its neighbours, so a place or pointer obtained earlier must be looked up again. Edits run
// inside an ObjectBatchScope and use RepaintGroup to record the members as changed.
struct GroupPlace {
    uint32_t layer = 0;
    size_t index = 0;
};

// The place the index gives, when the group there still has the id.
bool IndexedGroup(LayoutRecord& layout, uint32_t group, GroupPlace& place) {
    // Entries are not corrected when groups are erased or moved, so each is checked against the
    // vectors. With groups 7, 8, 9 at 0, 1, 2 and 7 erased, the entry for 8 now points at 9 and
    // the entry for 9 past the end; both are refused.
    const auto found = layout.state->groupIndex.find(group);
    if (found == layout.state->groupIndex.end()) return false;
    const auto [layer, index] = found->second;
    if (layer >= layout.pages.size() || index >= layout.pages[layer]->groups.size() ||
        layout.pages[layer]->groups[index].id != group)
        return false;
    place = {layer, index};
    return true;
}

// The first group with the id, the layers in order; through the layout's index when it knows the group,
// else by a walk that makes the index again.
bool FindGroup(LayoutRecord& layout, uint32_t group, GroupPlace& place) {
    if (layout.state && IndexedGroup(layout, group, place)) return true;
    bool found = false;
    if (layout.state) layout.state->groupIndex.clear();
    // The walk goes on after the group is found, so that the index ends up covering every layer.
    // An id that no group has costs this full walk at each call.
    for (size_t l = 0; l < layout.pages.size(); ++l) {
        const std::vector<RenderGroup>& groups = layout.pages[l]->groups;
        for (size_t i = 0; i < groups.size(); ++i) {
            // emplace keeps an entry that is already there, so for a repeated id the index holds
            // the first group, the same one the found flag picks.
            if (layout.state)
                layout.state->groupIndex.emplace(groups[i].id, std::pair{uint32_t(l), uint32_t(i)});
            if (!found && groups[i].id == group) {
                place = {uint32_t(l), i};
                found = true;
            }
        }
    }
    return found;
}

// The pointer leads into the layer's vector and holds only until a group is added, erased or moved
// there.
RenderGroup* GroupAt(LayoutRecord* layout, uint32_t layer, uint32_t n) {
    if (!layout || layer >= layout->pages.size()) return nullptr;
    std::vector<RenderGroup>& groups = layout->pages[layer]->groups;
    return n < groups.size() ? &groups[n] : nullptr;
}

RenderGroup* GroupById(LayoutRecord* layout, uint32_t group) {
    GroupPlace place;
    if (!layout || !FindGroup(*layout, group, place)) return nullptr;
    return &layout->pages[place.layer]->groups[place.index];
}

// The group of the layer whose members hold the object. An object's record names its group (0: none):
// that group is asked first; only a record that names another group than the one holding it costs a
// walk over the layer's groups.
RenderGroup* GroupHolding(LayoutRecord& layout, uint32_t layer, uint16_t object) {
    if (layer >= layout.pages.size()) return nullptr;
    Page& page = *layout.pages[layer];
    const GenericRenderObject* record = LookupObject(layout, object);
    // Group 0 in the record settles the question without a walk.
    if (record && record->GetGroup() == 0) return nullptr;
    GroupPlace place;
    if (record && FindGroup(layout, record->GetGroup(), place) && place.layer == layer) {
        RenderGroup& named = page.groups[place.index];
        // The name alone is not enough: SetObjectGroup gives all lines of a shared chain the group
        // id, while only the object that joined is put among the members. Such a line falls
        // through to the walk.
        if (std::binary_search(named.members.begin(), named.members.end(), object)) return &named;
    }
    const auto at = FindGroupOfObject(page, object);
    return at == page.groups.end() ? nullptr : &*at;
}

// The layer of an object the layout holds.
bool LayerOf(LayoutRecord& layout, uint16_t object, uint32_t& layer) {
    // On failure the caller's layer is left untouched; a negative index means the object lies in
    // no layer.
    if (!LookupObject(layout, object)) return false;
    const int32_t index = GetObjectLayerIndex(layout, object);
    if (index < 0) return false;
    layer = uint32_t(index);
    return true;
}

// The lines of a box or block chain share the group of its first line.
TextChain* SharedGroupChain(LayoutRecord& layout, const TE_RECORD& line) {
    if (line.enclosingType != kBoxText && line.enclosingType != kBlockText) return nullptr;
    TextChain* chain = FindChainOfObject(layout, line.chainKey);
    // Only the first line answers with the chain; for the other lines the result is null and they
    // are treated singly.
    return chain && !chain->lines.empty() && chain->lines.front() == &line ? chain : nullptr;
}

bool JoinGroup(LayoutRecord& layout, uint32_t layer, uint32_t group, uint16_t object) {
    // The old membership goes first, with the record's reference left for the last step to
    // overwrite. This may delete an emptied group and shift the others, so the target is looked up
    // only afterwards: with A holding just object 5 and B behind it, moving 5 to B brings B from
    // position 1 to 0.
    RemoveObjectFromGroup(layout, layer, object, false);
    GroupPlace place;
    bool joined = false;
    if (FindGroup(layout, group, place) && place.layer == layer) {
        std::vector<uint16_t>& members = layout.pages[layer]->groups[place.index].members;
        // Members stay sorted and free of duplicates, which the binary searches in this code
        // depend on.
        const auto at = std::lower_bound(members.begin(), members.end(), object);
        if (at == members.end() || *at != object) members.insert(at, object);
        joined = true;
    } else {
        // The index knows only the first group of an id over all layers; when that lies in another
        // layer, this layer is searched by itself.
        joined = AddObjectToGroupMembers(*layout.pages[layer], group, object);
    }
    // A failed join leaves the object with group 0, not with the id of a group that does not hold
    // it.
    static_cast<void>(SetObjectGroup(layout, object, joined ? group : 0));
    return joined;
}

void CopyProperties(GroupPropertiesData& to, const RenderGroup& from) {
    to.punchThru = from.punchThrough;
    // The caller sets version before the call; below 2 the opacity field is left alone.
    if (to.version >= 2) to.opacity = from.opacity;
}

} // namespace

std::vector<RenderGroup>::iterator FindGroupOfObject(Page& layer, uint16_t object) {
    return std::find_if(layer.groups.begin(), layer.groups.end(), [&](const RenderGroup& group) {
        return std::binary_search(group.members.begin(), group.members.end(), object);
    });
}

uint32_t GetGroupIdOfObject(Page& layer, uint16_t object) {
    const auto at = FindGroupOfObject(layer, object);
    return at == layer.groups.end() ? 0 : at->id;
}

std::vector<RenderGroup>::iterator FindGroupById(Page& layer, uint32_t group) {
    return std::find_if(layer.groups.begin(), layer.groups.end(),
                        [&](const RenderGroup& g) { return g.id == group; });
}

// Searches this layer alone and leaves the object's own group reference to the caller.
bool AddObjectToGroupMembers(Page& layer, uint32_t group, uint16_t object) {
    const auto target = FindGroupById(layer, group);
    if (target == layer.groups.end()) return false;
    std::vector<uint16_t>& members = target->members;
    const auto at = std::lower_bound(members.begin(), members.end(), object);
    if (at == members.end() || *at != object) members.insert(at, object);
    return true;
}

void MoveLastGroupTo(Page& layer, size_t index) {
    std::vector<RenderGroup>& groups = layer.groups;
    // The empty test comes first because size() - 1 would wrap around to a huge number.
    if (groups.empty() || index >= groups.size() - 1) return;
    // With groups a, b, c, d and index 1 the result is a, d, b, c.
    std::rotate(groups.begin() + ptrdiff_t(index), groups.end() - 1, groups.end());
}

uint32_t GetLayerCount(LayoutRecord* layout) {
    return layout ? uint32_t(layout->pages.size()) : 0;
}

void SetLayerCount(LayoutRecord* layout, uint32_t count) {
    // A count of 0 is ignored, so this call cannot take away the last layer.
    if (!layout || count == 0) return;
    while (layout->pages.size() < count) layout->pages.push_back(std::make_unique<Page>());
    // The chain index is dropped before the pages that own the chains are destroyed; adding empty
    // layers leaves it valid.
    if (layout->pages.size() > count) DropChainIndex(*layout);
    while (layout->pages.size() > count) layout->pages.pop_back();
}

uint8_t GetObjectLayer(LayoutRecord* layout, uint32_t object, uint32_t* layer) {
    uint32_t found = 0;
    if (!layout || !layer || !LayerOf(*layout, uint16_t(object), found)) return 0;
    *layer = found;
    return 1;
}

uint8_t MoveObjectToLayer(LayoutRecord* layout, uint32_t object, uint32_t target) {
    uint32_t from = 0;
    if (!layout || target >= layout->pages.size() || !LayerOf(*layout, uint16_t(object), from)) return 0;
    // An object already in the target layer keeps its group and its place in the draw list.
    if (from == target) return 1;
    GE_RECORD* graphic = LookupGraphicObject(*layout, object);
    std::vector<GE_RECORD*>& list = layout->pages[from]->drawObjects;
    auto at = std::find(list.begin(), list.end(), graphic);
    // Objects that are not in the layer's draw list, such as text, are turned down before anything
    // has changed.
    if (!graphic || at == list.end()) return 0;
    ObjectBatchScope batch(*layout);
    if (RenderGroup* group = GroupHolding(*layout, from, uint16_t(object))) {
        // The repaint has to come before the removal, which may delete the group that the pointer
        // refers to.
        RepaintGroup(*layout, *group);
        RemoveObjectFromGroup(*layout, from, uint16_t(object), true);
    }
    // The position is searched again instead of carrying the earlier iterator across the calls
    // above.
    list.erase(std::find(list.begin(), list.end(), graphic));
    std::vector<GE_RECORD*>& into = layout->pages[target]->drawObjects;
    into.insert(into.begin(), graphic);
    // The result is ignored: the move stands even when no group id could be had.
    static_cast<void>(NewGroup(*layout, target, uint16_t(object)));
    return 1;
}

uint32_t GetGroupCount(LayoutRecord* layout, uint32_t layer) {
    return layout && layer < layout->pages.size() ? uint32_t(layout->pages[layer]->groups.size()) : 0;
}

uint32_t GetGroupId(LayoutRecord* layout, uint32_t layer, uint32_t n) {
    const RenderGroup* group = GroupAt(layout, layer, n);
    return group ? group->id : 0;
}

uint32_t GetGroupMemberCount(LayoutRecord* layout, uint32_t layer, uint32_t n) {
    const RenderGroup* group = GroupAt(layout, layer, n);
    return group ? uint32_t(group->members.size()) : 0;
}

// 0 can serve as the answer for an absent member because it is never handed out as an object id.
uint32_t GetGroupMember(LayoutRecord* layout, uint32_t layer, uint32_t n, uint32_t m) {
    const RenderGroup* group = GroupAt(layout, layer, n);
    return group && m < group->members.size() ? group->members[m] : 0;
}

uint32_t GetFirstGroup(LayoutRecord* layout, uint32_t layer) {
    return GetGroupId(layout, layer, 0);
}

// Stays within one layer: for the last group the next position is out of range and GetGroupId
// answers 0. A loop from GetFirstGroup until 0 thus visits a layer from bottom to top.
uint32_t GetNextGroup(LayoutRecord* layout, uint32_t group) {
    GroupPlace place;
    if (!layout || !FindGroup(*layout, group, place)) return 0;
    return GetGroupId(layout, place.layer, uint32_t(place.index + 1));
}

int32_t GetGroupLayer(LayoutRecord* layout, uint32_t group) {
    GroupPlace place;
    return layout && FindGroup(*layout, group, place) ? int32_t(place.layer) : -1;
}

int32_t GetGroupIndex(LayoutRecord* layout, uint32_t group) {
    GroupPlace place;
    return layout && FindGroup(*layout, group, place) ? int32_t(place.index) : -1;
}

int32_t CompareGroupOrder(LayoutRecord* layout, uint32_t a, uint32_t b) {
    GroupPlace pa, pb;
    if (!layout || a == b || !FindGroup(*layout, a, pa) || !FindGroup(*layout, b, pb)) return 0;
    // The layer outweighs the position: a group at position 3 of layer 0 against one at position 0
    // of layer 2 gives -2.
    if (pa.layer != pb.layer) return int32_t(pa.layer) - int32_t(pb.layer);
    return int32_t(pa.index) - int32_t(pb.index);
}

// Goes by the member lists, not by the record alone, so an object that names a group without being
// listed in any group of its layer gets 0.
uint32_t GetObjectGroup(LayoutRecord* layout, uint32_t object) {
    uint32_t layer = 0;
    if (!layout || !LayerOf(*layout, uint16_t(object), layer)) return 0;
    const RenderGroup* group = GroupHolding(*layout, layer, uint16_t(object));
    return group ? group->id : 0;
}

uint32_t GetFirstGroupMember(LayoutRecord* layout, uint32_t group) {
    const RenderGroup* g = GroupById(layout, group);
    return g && !g->members.empty() ? g->members.front() : 0;
}

uint32_t GetNextGroupMember(LayoutRecord* layout, uint32_t object) {
    uint32_t layer = 0;
    if (!layout || !LayerOf(*layout, uint16_t(object), layer)) return 0;
    const RenderGroup* group = GroupHolding(*layout, layer, uint16_t(object));
    if (!group) return 0;
    // Members are visited in order of id: in a group of 3, 7 and 9, the call for 7 answers 9 and
    // the call for 9 answers 0.
    auto at = std::upper_bound(group->members.begin(), group->members.end(), uint16_t(object));
    return at == group->members.end() ? 0 : *at;
}

uint8_t GetGroupPropertiesAt(LayoutRecord* layout, uint32_t layer, uint32_t n, GroupPropertiesData* record) {
    const RenderGroup* group = GroupAt(layout, layer, n);
    if (!group || !record) return 0;
    CopyProperties(*record, *group);
    return 1;
}

uint8_t GetGroupProperties(LayoutRecord* layout, uint32_t group, GroupPropertiesData* record) {
    const RenderGroup* g = GroupById(layout, group);
    if (!g || !record) return 0;
    CopyProperties(*record, *g);
    return 1;
}

uint8_t SetGroupProperties(LayoutRecord* layout, uint32_t group, const GroupPropertiesData* record) {
    RenderGroup* g = GroupById(layout, group);
    if (!g || !record) return 0;
    ObjectBatchScope batch(*layout);
    g->punchThrough = record->punchThru;
    // A version 1 record changes only the punch-through switch; the group keeps its opacity.
    if (record->version >= 2) g->opacity = record->opacity;
    RepaintGroup(*layout, *g);
    return 1;
}

uint8_t AddObjectToGroup(LayoutRecord* layout, uint32_t group, uint32_t object) {
    if (!layout) return 0;
    ObjectBatchScope batch(*layout);
    GroupPlace place;
    uint32_t objectLayer = 0;
    if (!FindGroup(*layout, group, place) || !LayerOf(*layout, uint16_t(object), objectLayer)) return 0;
    GenericRenderObject* record = LookupObject(*layout, object);
    if (record->GetGroup() != 0) {
        RenderGroup* current = GroupHolding(*layout, objectLayer, uint16_t(object));
        // An object already in the group counts as success, with nothing repainted or moved.
        if (current && current->id == group) return 1;
        if (current) RepaintGroup(*layout, *current);
    }
    // The target is repainted while its place is still valid; the removal below can erase the old
    // group and shift this one.
    if (place.layer == objectLayer) RepaintGroup(*layout, layout->pages[place.layer]->groups[place.index]);
    RemoveObjectFromGroup(*layout, objectLayer, uint16_t(object), true);
    // The group is passed by id, so JoinGroup finds its new place. Its own removal step does
    // nothing here, since the reference was already cleared.
    return JoinGroup(*layout, place.layer, group, uint16_t(object)) ? 1 : 0;
}

uint32_t CreateObjectGroup(LayoutRecord* layout, uint32_t layer, uint32_t object) {
    // No group is made this way while a layout is loading.
    if (!layout || (layout->state && layout->state->loading) || layer >= layout->pages.size()) return 0;
    ObjectBatchScope batch(*layout);
    if (RenderGroup* group = GroupHolding(*layout, layer, uint16_t(object))) {
        RepaintGroup(*layout, *group);
        RemoveObjectFromGroup(*layout, layer, uint16_t(object), true);
    }
    return NewGroup(*layout, layer, uint16_t(object));
}

uint32_t InsertGroup(LayoutRecord* layout, uint32_t layer, uint32_t position, uint32_t object) {
    // A position equal to the number of groups is allowed and puts the new group on top.
    if (!layout || layer >= layout->pages.size() || position > layout->pages[layer]->groups.size()) return 0;
    ObjectBatchScope batch(*layout);
    RenderGroup model;
    model.opacity = 1.0;
    if (RenderGroup* holding = GroupHolding(*layout, layer, uint16_t(object))) {
        RepaintGroup(*layout, *holding);
        // The values are copied out because NewGroup appends to the vector and may move its
        // storage, after which the holding pointer would dangle.
        model.punchThrough = holding->punchThrough;
        model.opacity = holding->opacity;
    }
    // Created empty, so that the group gets its look and position before the object leaves its old
    // group.
    const uint32_t id = NewGroup(*layout, layer, 0);
    if (id == 0) return 0;
    std::vector<RenderGroup>& groups = layout->pages[layer]->groups;
    groups.back().punchThrough = model.punchThrough;
    groups.back().opacity = model.opacity;
    MoveLastGroupTo(*layout->pages[layer], position);
    // If the object was alone in its old group, that group vanishes and the new one may slide
    // down: inserted at 1 above it, it ends at 0. The returned id holds either way.
    if (object != 0) static_cast<void>(JoinGroup(*layout, layer, id, uint16_t(object)));
    return id;
}

uint8_t MoveGroup(LayoutRecord* layout, uint32_t group, uint32_t position) {
    if (!layout) return 0;
    ObjectBatchScope batch(*layout);
    GroupPlace place;
    if (!FindGroup(*layout, group, place)) return 0;
    std::vector<RenderGroup>& groups = layout->pages[place.layer]->groups;
    // The position is the one the group has after the move, so the top is size - 1: in a, b, c, d,
    // moving a to 2 gives b, c, a, d.
    if (position >= groups.size()) return 0;
    // A copy is needed because the erase destroys the original; the index entries are left to the
    // check in IndexedGroup.
    const RenderGroup moved = groups[place.index];
    groups.erase(groups.begin() + ptrdiff_t(place.index));
    groups.insert(groups.begin() + ptrdiff_t(position), moved);
    RepaintGroup(*layout, groups[position]);
    return 1;
}

// Writes only the reference in the records; the member lists are the caller's concern. An unknown
// object answers 0, just like one without a group.
uint32_t SetObjectGroup(LayoutRecord& layout, uint16_t object, uint32_t group) {
    GenericRenderObject* record = LookupObject(layout, object);
    if (!record) return 0;
    const uint32_t previous = record->GetGroup();
    if (auto* text = dynamic_cast<TE_RECORD*>(record)) {
        if (TextChain* chain = SharedGroupChain(layout, *text)) {
            for (TE_RECORD* line : chain->lines) line->SetGroup(group);
            return previous;
        }
    }
    record->SetGroup(group);
    return previous;
}

void RemoveObjectFromGroup(LayoutRecord& layout, uint32_t layer, uint16_t object, bool clear) {
    GenericRenderObject* record = LookupObject(layout, object);
    if (!record || layer >= layout.pages.size()) return;
    // Both ways yield the group the object named until now, which is needed below to find the
    // list. Without clear the reference stays, and the caller must overwrite it.
    const uint32_t previous = clear ? SetObjectGroup(layout, object, 0) : record->GetGroup();
    if (previous == 0) return;
    std::vector<RenderGroup>& groups = layout.pages[layer]->groups;
    // The layer's first group with the id: the indexed one when the index puts the first in this layer.
    GroupPlace place;
    auto at = groups.end();
    if (FindGroup(layout, previous, place) && place.layer == layer)
        at = groups.begin() + ptrdiff_t(place.index);
    else
        at = FindGroupById(*layout.pages[layer], previous);
    if (at == groups.end()) return;
    auto member = std::lower_bound(at->members.begin(), at->members.end(), object);
    if (member != at->members.end() && *member == object) at->members.erase(member);
    if (at->members.empty()) {
        // The id is given back before the erase, while the group can still be read. Pointers and
        // positions into this layer's groups are stale from here on.
        static_cast<void>(ReleaseGroupId(layout, at->id));
        groups.erase(at);
    }
}

// Does not take the object out of an earlier group: callers do that first, or the old group would
// go on listing it. Answers 0 when the layer does not exist or no id is to be had.
uint32_t NewGroup(LayoutRecord& layout, uint32_t layer, uint16_t object) {
    if (layer >= layout.pages.size()) return 0;
    const uint32_t id = AllocateGroupId(layout);
    if (id == 0) return 0;
    RenderGroup group;
    group.id = id;
    group.opacity = 1.0;
    if (object != 0) {
        group.members.push_back(object);
        static_cast<void>(SetObjectGroup(layout, object, id));
    }
    layout.pages[layer]->groups.push_back(group);
    // insert_or_assign, unlike emplace, replaces an entry left behind by an earlier group with the
    // same id.
    if (layout.state)
        layout.state->groupIndex.insert_or_assign(
            id, std::pair{layer, uint32_t(layout.pages[layer]->groups.size() - 1)});
    return id;
}

void RepaintGroup(LayoutRecord& layout, const RenderGroup& group) {
    if (layout.state && layout.state->loading) return;
    const bool hooked = layout.hooks[size_t(kChangeHook)] != nullptr;
    // Works on a copy of the list, so the loop does not depend on the group staying unchanged
    // while the changes are recorded.
    const std::vector<uint16_t> members = group.members;
    for (uint16_t id : members) {
        GenericRenderObject* record = LookupObject(layout, id);
        if (!record) continue;
        if (auto* text = dynamic_cast<TE_RECORD*>(record)) {
            // A shared chain may have only its first line among the members, so every line of the
            // chain is marked as changed here, with all bits set.
            const TextChain* chain = FindChainOfObject(layout, text->chainKey);
            if (chain && (text->enclosingType == kBoxText || text->enclosingType == kBlockText) &&
                layout.state)
                for (const TE_RECORD* line : chain->lines)
                    layout.state->changeSets[size_t(kChangedObjects)][line->GetId()] = 0xFFFFFFFFu;
        }
        ChangeRecord change = MakeChangeRecord(*record);
        // The bounds are worked out only when a change hook is there to receive them.
        if (hooked) {
            const Bounds b = record->GetBounds(layout, 2);
            change.newBox[0] = b.left;
            change.newBox[1] = b.top;
            change.newBox[2] = b.right;
            change.newBox[3] = b.bottom;
        }
        RecordObjectChange(layout, change);
    }
}

} // namespace restrel
