// The editing state's stacking order: groups moved up and down their layer, objects moved group by
// group, new groups, and the layer queries.
#include "title/editing/tests/EditingTesting.h"

namespace editing_tests {
namespace {

using Lumaret::Implementation::SameObjectSet;

// Checks that the editing state changes a layer's stacking order only when a move is possible, and
// that refused calls leave the document as it was. The tests act through state_ and read the
// result from doc_ with Stack(), so the two views have to agree. Groups are remembered by id,
// because an index changes with each successful move, and an object can end up in another group
// when only part of its group moves.
class StackingOrder : public EditingFixture {
protected:
    // The groups of layer 0, bottom first.
    std::vector<uint32_t> Stack() {
        // Index 0 is the bottom of the layer, so comparing two of these lists detects new and
        // removed groups as well as changes of order.
        std::vector<uint32_t> groups;
        for (uint32_t n = 0; n < LDGetGroupCount(doc_, 0); ++n) groups.push_back(LDGetGroupId(doc_, 0, n));
        return groups;
    }
    uint32_t Group(uint16_t id) { return state_->GetObjectGroup(id); }
    // Looks up the object's group anew at each call, so the result follows an object that has been
    // split off into a new group.
    int32_t Index(uint16_t id) { return state_->GetGroupIndex(Group(id)); }
};

TEST_F(StackingOrder, TheEndsOfTheStackAndAGroupsOwnIndexRefuseTheMove) {
    const uint16_t a = Rectangle(10, 10, 20, 20);
    const uint16_t b = Rectangle(40, 10, 20, 20);
    // Each rectangle comes in a group of its own, the later one above: a at index 0, b at the top
    // index.
    ASSERT_NE(Group(a), Group(b));
    ASSERT_EQ(Index(a), 0);
    ASSERT_EQ(Index(b), state_->GetTopGroupIndex(0));
    const std::vector<uint32_t> before = Stack();
    // A refusal has two sides: the call returns false and the marks stay the same, so nothing is
    // recorded as changed.
    EXPECT_FALSE(MarksChange([&] { EXPECT_FALSE(state_->MoveGroupForward(Group(b))); }));
    EXPECT_FALSE(MarksChange([&] { EXPECT_FALSE(state_->MoveGroupBack(Group(a))); }));
    EXPECT_FALSE(MarksChange([&] { EXPECT_FALSE(state_->MoveGroupTo(Group(a), 0)); }));
    EXPECT_EQ(Stack(), before);
    // The move that is allowed swaps the neighbours: a goes from 0 to 1 and b drops from 1 to 0.
    EXPECT_TRUE(MarksChange([&] { EXPECT_TRUE(state_->MoveGroupForward(Group(a))); }));
    EXPECT_EQ(Index(a), 1);
    EXPECT_EQ(Index(b), 0);
}

TEST_F(StackingOrder, MovingTheSelectionByWholeGroupsAndByParts) {
    const uint16_t a = Rectangle(10, 10, 20, 20);
    const uint16_t b = Rectangle(40, 10, 20, 20);
    const uint16_t c = Rectangle(70, 10, 20, 20);
    const uint16_t d = Rectangle(100, 10, 20, 20);
    // Puts the three objects into one group at index 0, which leaves d's group above it as
    // something to pass.
    ASSERT_TRUE(state_->GroupObjectsToBack({a, b, c}));
    const uint32_t abc = Group(a);
    ASSERT_EQ(state_->GetGroupIndex(abc), 0);
    const uint32_t dGroup = Group(d);

    // All members: the group itself moves one step. Some of them: they go into a new group just
    // above their old one. Part of the bottom group moved back: nothing happens.
    ASSERT_TRUE(state_->SelectObjects({c, a, b}));
    // The selection lists the members in another order than they were made, and still counts as
    // the whole group, which therefore keeps its id.
    EXPECT_TRUE(state_->MoveSelectionForward());
    EXPECT_EQ(Group(a), abc);
    EXPECT_GT(state_->GetGroupIndex(abc), state_->GetGroupIndex(dGroup));
    // Returns the group to index 0; the next step needs it at the bottom, where a move back has
    // nowhere to go.
    ASSERT_TRUE(state_->MoveGroupToBack(abc));

    ASSERT_TRUE(state_->SelectObjects({b}));
    const std::vector<uint32_t> before = Stack();
    // The result is true although nothing moves, so it cannot be used to tell whether the stack
    // changed.
    EXPECT_TRUE(state_->MoveSelectionBack());
    EXPECT_EQ(Stack(), before);
    EXPECT_EQ(Group(b), abc);

    EXPECT_TRUE(state_->MoveSelectionForward());
    EXPECT_NE(Group(b), abc);
    EXPECT_EQ(Group(a), abc);
    // With the old group at index 0, b's new group takes index 1, directly above it and not at the
    // top of the layer.
    EXPECT_EQ(state_->GetGroupIndex(Group(b)), state_->GetGroupIndex(abc) + 1);
    std::vector<uint16_t> left;
    ASSERT_TRUE(state_->GetGroupMembers(abc, &left));
    EXPECT_TRUE(SameObjectSet(left, {a, c}));
}

TEST_F(StackingOrder, MovingToTheFrontKeepsTheRelativeOrderOfTheGroups) {
    const uint16_t a = Rectangle(10, 10, 20, 20);
    const uint16_t b = Rectangle(40, 10, 20, 20);
    const uint16_t c = Rectangle(70, 10, 20, 20);
    const uint16_t d = Rectangle(100, 10, 20, 20);
    const uint16_t e = Rectangle(130, 10, 20, 20);
    // Both groups get a member that stays unselected, c below and e above, so the move has to
    // split each of them.
    ASSERT_TRUE(state_->GroupObjectsToBack({a, b, c}));
    ASSERT_TRUE(state_->GroupObjectsAt({d, e}, 1));
    const uint32_t lower = Group(a);
    const uint32_t higher = Group(d);
    ASSERT_LT(state_->GetGroupIndex(lower), state_->GetGroupIndex(higher));
    ASSERT_TRUE(state_->SelectObjects({a, b, d}));
    EXPECT_TRUE(state_->MoveSelectionToFront());
    // a and b left their group for a new one, d left its group for another above it.
    const int32_t top = state_->GetTopGroupIndex(0);
    // Bringing the groups to the front one by one from the top down would reverse them. The group
    // of d was the higher one, so it has to end at top with a and b directly below.
    EXPECT_EQ(Group(a), Group(b));
    EXPECT_NE(Group(a), lower);
    EXPECT_EQ(Index(d), top);
    EXPECT_EQ(Index(a), top - 1);
}

TEST_F(StackingOrder, GroupListsAndNewGroups) {
    const uint16_t a = Rectangle(10, 10, 20, 20);
    const uint16_t b = Rectangle(40, 10, 20, 20);
    const std::vector<uint32_t> before = Stack();
    // An empty list is refused and must not leave an empty group behind, which the comparison of
    // the stacks would show.
    EXPECT_FALSE(state_->GroupObjectsAt({}, 0));
    EXPECT_FALSE(state_->GroupObjectsToFront({}));
    EXPECT_EQ(Stack(), before);
    EXPECT_FALSE(state_->MoveGroupsForward({}));
    EXPECT_TRUE(state_->MoveGroupsForward({Group(b)})); // true although the top group cannot move
    std::vector<uint32_t> groups;
    // The input is out of order and names b twice; the groups come back by stacking order, not by
    // the order asked for.
    ASSERT_TRUE(state_->GetGroupsOfObjects({b, a, b}, &groups));
    EXPECT_EQ(groups, (std::vector<uint32_t>{Group(a), Group(b)})); // each once, bottom first
    std::vector<uint16_t> members;
    // Unlike the list of groups, this filter keeps duplicates: of b, a, b only a is dropped.
    ASSERT_TRUE(state_->SelectObjectsOfGroup(&members, {b, a, b}, Group(b)));
    EXPECT_EQ(members, (std::vector<uint16_t>{b, b}));
    EXPECT_FALSE(state_->MoveObjectGroupToFront(0));
    EXPECT_TRUE(state_->MoveObjectGroupToFront(a));
    EXPECT_EQ(Index(a), state_->GetTopGroupIndex(0));
}

TEST_F(StackingOrder, ObjectKindsAndNeighboursInTheLayer) {
    // The spline is closed before its kind is read; the 16 expected below is that of a closed one.
    const uint16_t spline = Spline(3);
    ASSERT_TRUE(state_->CloseSpline(spline));
    // The last argument is the kind, which GetObjectKind has to give back unchanged for these
    // three objects.
    const uint16_t block = LDCreateObject(doc_, 0, 100, 100, 200);
    const uint16_t box = LDCreateObject(doc_, 0, 100, 200, 100);
    const uint16_t line = LDCreateObject(doc_, 0, 100, 300, 13);
    const uint16_t rectangle = Rectangle(10, 10, 20, 20);
    struct Case {
        uint16_t id;
        int32_t kind;
    };
    // An id that no object has reads as kind 0 instead of failing.
    for (const Case& c : {Case{spline, 16}, Case{block, 200}, Case{box, 100}, Case{line, 13},
                          Case{rectangle, 10}, Case{999, 0}})
        EXPECT_EQ(state_->GetObjectKind(c.id), c.kind) << "object " << c.id;
    // The walk of the layer meets every object once and ends on the last, whose next is itself.
    const uint16_t first = state_->GetLayerFirstObject(0);
    EXPECT_EQ(state_->GetPreviousObjectInLayer(first), first);
    std::vector<uint16_t> walked{first};
    // The size limit lets the list grow to six entries at most, one more than there are objects. A
    // walk that runs in a circle thus ends and fails the comparison below instead of looping
    // forever.
    while (walked.size() <= 5 && state_->GetNextObjectInLayer(walked.back()) != walked.back())
        walked.push_back(state_->GetNextObjectInLayer(walked.back()));
    EXPECT_TRUE(SameObjectSet(walked, {spline, block, box, line, rectangle}));
    // An unknown id is its own next object, which is also the sign for the end of the layer, so a
    // walk started from one stops at once.
    EXPECT_EQ(state_->GetNextObjectInLayer(999), 999);
    EXPECT_EQ(state_->GetObjectLayer(rectangle), 0);
}

TEST(ObjectSets, SameSetsInAnyOrder) {
    EXPECT_TRUE(SameObjectSet({3, 1, 2}, {2, 3, 1}));
    // Repeated ids count: the second list holds 2 twice, so the two differ although they name the
    // same objects.
    EXPECT_FALSE(SameObjectSet({1, 2}, {1, 2, 2}));
    EXPECT_FALSE(SameObjectSet({1, 2}, {1, 3}));
    EXPECT_TRUE(SameObjectSet({}, {}));
}

} // namespace
} // namespace editing_tests
