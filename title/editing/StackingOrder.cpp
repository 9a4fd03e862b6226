// The editing state's stacking order: moving render groups up and down their layer, moving objects
// group by group (a whole group moves, a part of one goes into a new group beside it), and putting
// objects into new groups.
#include <algorithm>

#include "title/editing/LayoutStateEdit.h"
#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

namespace {

// MoveGroupBy and MoveObjectsBy name three of these in their switches and let default stand for
// kToBack, so a value outside the four would also move to the back, walked from the first element.
enum Direction : int32_t { kForward = 0, kBack = 1, kToFront = 2, kToBack = 3 };

// Lists in stacking order keep their relative order when forward and to-back moves walk them from
// the last element and back and to-front moves from the first.
bool WalksFromLast(int32_t direction) {
    // With A, B, C at 0, 1, 2, moving A and B forward takes B to 2 and then A to 1, giving C, A,
    // B. Starting with A would give B, A, C, and moving B up would then restore A, B, C.
    return direction == kForward || direction == kToBack;
}

template <class List, class Step> void Walk(const List& list, bool fromLast, Step step) {
    if (fromLast)
        std::for_each(list.rbegin(), list.rend(), step);
    else
        std::for_each(list.begin(), list.end(), step);
}

} // namespace

// The lists come by value, so sorting leaves the caller's order alone. Duplicates count: 3, 3 and
// 3 compare as different.
bool SameObjectSet(std::vector<uint16_t> a, std::vector<uint16_t> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Marks the group's members as changed, by way of SetChangedForEach; with flag false nothing is
// marked.
void LayoutStateEdit::ReportGroupChanged(uint32_t group, bool flag) {
    std::vector<uint16_t> members;
    GetGroupMembers(group, &members);
    if (flag) SetChangedForEach(members);
}

// Returns true just when the group really moved: a group already at index gives false and marks
// nothing. The test for a negative index has to come before the cast to uint32_t, which would turn
// -1 into a huge position.
bool LayoutStateEdit::MoveGroupTo(uint32_t group, int32_t index) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr || GetGroupIndex(group) == index || index < 0 ||
        LDMoveGroup(writing.Handle(), group, uint32_t(index)) == 0)
        return false;
    ReportGroupChanged(group, true);
    return true;
}

// Turns a direction into a target index within the group's own layer and leaves the move to
// MoveGroupTo. The result is false when the group already stands at the end it is sent to.
bool LayoutStateEdit::MoveGroupBy(uint32_t group, int32_t direction) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return false;
    const int32_t index = GetGroupIndex(group);
    const int32_t top = GetTopGroupIndex(GetGroupLayer(group));
    switch (direction) {
    case kForward:
        // MoveGroupTo has no upper bound of its own, so the step past the top is stopped here.
        return index != top && MoveGroupTo(group, index + 1);
    case kBack:
        return index != 0 && MoveGroupTo(group, index - 1);
    case kToFront:
        return MoveGroupTo(group, top);
    default:
        return MoveGroupTo(group, 0);
    }
}

bool LayoutStateEdit::MoveGroupForward(uint32_t group) {
    return MoveGroupBy(group, kForward);
}

bool LayoutStateEdit::MoveGroupBack(uint32_t group) {
    return MoveGroupBy(group, kBack);
}

bool LayoutStateEdit::MoveGroupToFront(uint32_t group) {
    return MoveGroupBy(group, kToFront);
}

bool LayoutStateEdit::MoveGroupToBack(uint32_t group) {
    return MoveGroupBy(group, kToBack);
}

// The lock spans the whole walk, while MoveGroupTo does the separate moves. Their results are
// dropped, so a group that cannot move does not stop the rest, and true means that the list was
// not empty.
bool LayoutStateEdit::MoveGroupsBy(const std::vector<uint32_t>& groups, int32_t direction) {
    const WriteLock lock(Document());
    if (!lock.IsLocked()) return false;
    Walk(groups, WalksFromLast(direction), [&](uint32_t group) { MoveGroupBy(group, direction); });
    return !groups.empty();
}

bool LayoutStateEdit::MoveGroupsForward(const std::vector<uint32_t>& groups) {
    return MoveGroupsBy(groups, kForward);
}

bool LayoutStateEdit::MoveGroupsBack(const std::vector<uint32_t>& groups) {
    return MoveGroupsBy(groups, kBack);
}

bool LayoutStateEdit::MoveGroupsToFront(const std::vector<uint32_t>& groups) {
    return MoveGroupsBy(groups, kToFront);
}

bool LayoutStateEdit::MoveGroupsToBack(const std::vector<uint32_t>& groups) {
    return MoveGroupsBy(groups, kToBack);
}

// Moves whole groups even when just some of their objects are selected; MoveSelectionBy is the
// variant that splits them.
bool LayoutStateEdit::MoveSelectedGroupsBy(int32_t direction) {
    const WriteLock lock(Document());
    std::vector<uint16_t> ids;
    std::vector<uint32_t> groups;
    if (!lock.IsLocked() || !CopySelectedObjects(&ids) || !GetGroupsOfObjects(ids, &groups)) return false;
    return MoveGroupsBy(groups, direction);
}

bool LayoutStateEdit::MoveSelectedGroupsForward() {
    return MoveSelectedGroupsBy(kForward);
}

bool LayoutStateEdit::MoveSelectedGroupsBack() {
    return MoveSelectedGroupsBy(kBack);
}

bool LayoutStateEdit::MoveSelectedGroupsToFront() {
    return MoveSelectedGroupsBy(kToFront);
}

bool LayoutStateEdit::MoveSelectedGroupsToBack() {
    return MoveSelectedGroupsBy(kToBack);
}

// Takes the objects group by group, as both the choice between moving and splitting and the target
// index depend on the group. True means that the objects were worked through, not that anything
// moved.
bool LayoutStateEdit::MoveObjectsBy(const std::vector<uint16_t>& ids, int32_t direction) {
    if (ids.empty()) return false;
    const WriteLock lock(Document());
    if (!lock.IsLocked()) return false;
    std::vector<uint32_t> groups;
    GetGroupsOfObjects(ids, &groups);
    Walk(groups, WalksFromLast(direction), [&](uint32_t group) {
        std::vector<uint16_t> members;
        SelectObjectsOfGroup(&members, ids, group);
        if (members.empty()) return;
        std::vector<uint16_t> all;
        GetGroupMembers(group, &all);
        // With all members listed the group itself moves and stays one group; with 2 of its 5
        // members listed, those 2 go into a new group.
        if (SameObjectSet(members, all)) {
            MoveGroupBy(group, direction);
            return;
        }
        switch (direction) {
        case kForward:
            // The index is read inside the walk, since moves made for earlier groups may have
            // shifted this one. From a group at 2 the part goes to 3.
            GroupObjectsAt(members, GetGroupIndex(group) + 1);
            break;
        case kBack:
            // A part of the bottom group stays where it is, because there is no index below 0.
            if (GetGroupIndex(group) > 0) GroupObjectsAt(members, GetGroupIndex(group) - 1);
            break;
        case kToFront:
            GroupObjectsToFront(members);
            break;
        default:
            GroupObjectsToBack(members);
            break;
        }
    });
    return true;
}

bool LayoutStateEdit::MoveObjectsForward(const std::vector<uint16_t>& ids) {
    return MoveObjectsBy(ids, kForward);
}

bool LayoutStateEdit::MoveObjectsBack(const std::vector<uint16_t>& ids) {
    return MoveObjectsBy(ids, kBack);
}

bool LayoutStateEdit::MoveObjectsToFront(const std::vector<uint16_t>& ids) {
    return MoveObjectsBy(ids, kToFront);
}

bool LayoutStateEdit::MoveObjectsToBack(const std::vector<uint16_t>& ids) {
    return MoveObjectsBy(ids, kToBack);
}

bool LayoutStateEdit::MoveSelectionBy(int32_t direction) {
    std::vector<uint16_t> ids;
    return CopySelectedObjects(&ids) && MoveObjectsBy(ids, direction);
}

bool LayoutStateEdit::MoveSelectionForward() {
    return MoveSelectionBy(kForward);
}

bool LayoutStateEdit::MoveSelectionBack() {
    return MoveSelectionBy(kBack);
}

bool LayoutStateEdit::MoveSelectionToFront() {
    return MoveSelectionBy(kToFront);
}

bool LayoutStateEdit::MoveSelectionToBack() {
    return MoveSelectionBy(kToBack);
}

// Makes the group with the first object in it, as LDInsertGroup takes one, and then adds the
// others in list order.
bool LayoutStateEdit::GroupObjectsAt(const std::vector<uint16_t>& ids, int32_t index) {
    if (ids.empty()) return false;
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr || index < 0) return false;
    // The first object alone decides the layer in which the group is made.
    const int32_t layer = GetObjectLayer(ids.front());
    const uint32_t group = LDInsertGroup(writing.Handle(), uint32_t(layer), uint32_t(index), ids.front());
    if (group == 0) return false;
    for (size_t i = 1; i < ids.size(); ++i) {
        SetFirst();
        LDAddObjectToGroup(writing.Handle(), group, ids[i]);
    }
    return true;
}

bool LayoutStateEdit::GroupObjectsToFront(const std::vector<uint16_t>& ids) {
    if (ids.empty()) return false;
    const WriteLock lock(Document());
    // One past the top index: with groups 0 to 3 in the layer the new one goes in at 4. The lock
    // covers both finding that index and using it.
    return lock.IsLocked() && GroupObjectsAt(ids, GetTopGroupIndex(GetObjectLayer(ids.front())) + 1);
}

bool LayoutStateEdit::GroupObjectsToBack(const std::vector<uint16_t>& ids) {
    return GroupObjectsAt(ids, 0);
}

bool LayoutStateEdit::MoveObjectGroupToFront(uint16_t id) {
    const WriteLock lock(Document());
    if (!lock.IsLocked()) return false;
    const uint32_t group = GetObjectGroup(id);
    if (group == 0 || id == 0) return false;
    if (GroupHasMembers(group)) return MoveGroupToFront(group);
    return GroupObjectsToFront({id});
}

} // namespace Lumaret::Implementation
