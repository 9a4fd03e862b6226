// Layers and the render groups inside them: a group is drawn as one unit with its opacity and punch-
// through switch, its position in the layer is its stacking position, and every object of a layer lies
// in at most one group (the lines of a box or block chain in the group of the chain's first line).
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

// The caller's group properties (version 2).
struct GroupPropertiesData {
    uint32_t version;
    uint32_t punchThru;
    double opacity; // from version 2
};
static_assert(sizeof(GroupPropertiesData) == 16);

uint32_t GetLayerCount(LayoutRecord* layout);
// Appends empty layers or removes layers from the end; nothing for count 0.
void SetLayerCount(LayoutRecord* layout, uint32_t count);
uint8_t GetObjectLayer(LayoutRecord* layout, uint32_t object, uint32_t* layer);
// Moves a draw object to the front of another layer's draw list, in a new group of its own.
uint8_t MoveObjectToLayer(LayoutRecord* layout, uint32_t object, uint32_t layer);

uint32_t GetGroupCount(LayoutRecord* layout, uint32_t layer);
uint32_t GetGroupId(LayoutRecord* layout, uint32_t layer, uint32_t n);
uint32_t GetGroupMemberCount(LayoutRecord* layout, uint32_t layer, uint32_t n);
uint32_t GetGroupMember(LayoutRecord* layout, uint32_t layer, uint32_t n, uint32_t m);
uint32_t GetFirstGroup(LayoutRecord* layout, uint32_t layer);
uint32_t GetNextGroup(LayoutRecord* layout, uint32_t group);
int32_t GetGroupLayer(LayoutRecord* layout, uint32_t group);
int32_t GetGroupIndex(LayoutRecord* layout, uint32_t group);
// 0 when a = b or either is absent; else the difference of their layers, or of their positions.
int32_t CompareGroupOrder(LayoutRecord* layout, uint32_t a, uint32_t b);
uint32_t GetObjectGroup(LayoutRecord* layout, uint32_t object);
uint32_t GetFirstGroupMember(LayoutRecord* layout, uint32_t group);
uint32_t GetNextGroupMember(LayoutRecord* layout, uint32_t object);
uint8_t GetGroupPropertiesAt(LayoutRecord* layout, uint32_t layer, uint32_t n, GroupPropertiesData* record);
uint8_t GetGroupProperties(LayoutRecord* layout, uint32_t group, GroupPropertiesData* record);
uint8_t SetGroupProperties(LayoutRecord* layout, uint32_t group, const GroupPropertiesData* record);
uint8_t AddObjectToGroup(LayoutRecord* layout, uint32_t group, uint32_t object);
uint32_t CreateObjectGroup(LayoutRecord* layout, uint32_t layer, uint32_t object);
uint32_t InsertGroup(LayoutRecord* layout, uint32_t layer, uint32_t position, uint32_t object);
uint8_t MoveGroup(LayoutRecord* layout, uint32_t group, uint32_t position);

// Group membership within one layer: the first group (in stacking order) whose members hold the object,
// or the end; its id (0 for none); the first group of an id, or the end.
std::vector<RenderGroup>::iterator FindGroupOfObject(Page& layer, uint16_t object);
uint32_t GetGroupIdOfObject(Page& layer, uint16_t object);
std::vector<RenderGroup>::iterator FindGroupById(Page& layer, uint32_t group);
// False when the layer has no such group; else the object is among its sorted members (inserted when it
// was not) and true.
bool AddObjectToGroupMembers(Page& layer, uint32_t group, uint16_t object);
// The last group of the layer moved to the index, the groups from there on one place up; nothing when
// the index is not below the last group's.
void MoveLastGroupTo(Page& layer, size_t index);

// Sets the object's group reference (the whole chain for the first line of a box or block chain);
// answers the previous one.
uint32_t SetObjectGroup(LayoutRecord& layout, uint16_t object, uint32_t group);
// Takes the object out of its group in the layer; an emptied group is deleted and its id released.
void RemoveObjectFromGroup(LayoutRecord& layout, uint32_t layer, uint16_t object, bool clear);
// A new group at the top of the layer, holding the object when it is not 0; its id.
uint32_t NewGroup(LayoutRecord& layout, uint32_t layer, uint16_t object);
void RepaintGroup(LayoutRecord& layout, const RenderGroup& group);

} // namespace restrel
