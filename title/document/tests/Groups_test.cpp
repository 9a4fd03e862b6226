// Layers and render groups through the flat interface: creating, inserting, moving and emptying
// groups, their order across layers, the members of a box chain, and moving draw objects between layers.
#include <gtest/gtest.h>

#include "title/document/model/ObjectMap.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using document_test::CollectVisitor;
using restrel::GroupPropertiesData;

class GroupsTest : public document_test::StartedModule {
protected:
    // The base class must start the module before a layout is made. A failed assertion here keeps
    // the test bodies from running with a null layout.
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = NewLayout();
        ASSERT_NE(layout_, nullptr);
        // Layers 0 to 2 exist in these tests; 3 and 7 serve as layers out of range.
        LDSetLayerCount(layout_, 3);
    }
    // A draw object at the end of a layer's draw list.
    uint16_t Graphic(uint32_t layer) {
        // The id is reserved first and the record then made under it. The layer's list holds the
        // same pointer that a look-up by id returns. No group is made here, so tests group the
        // object themselves.
        const uint16_t id = restrel::AllocateObjectId(*layout_, 0);
        restrel::GE_RECORD* record = restrel::CreateGraphicObjectRecord(*layout_, id);
        layout_->pages[layer]->drawObjects.push_back(record);
        return id;
    }
    // A box chain of `count` lines on a layer; the ids of its lines.
    std::vector<uint16_t> BoxChain(uint32_t layer, int count) {
        // Chain and lines are tied together both ways: each line carries the chain's key, and the
        // chain lists the line. The chain pointer is used only while no other chain is added.
        const int32_t key = restrel::CreateChain(*layout_, layer, 1);
        restrel::TextChain* chain = restrel::FindChainOfObject(*layout_, key);
        std::vector<uint16_t> ids;
        for (int i = 0; i < count; ++i) {
            const uint16_t id = restrel::AllocateObjectId(*layout_, 0);
            restrel::TE_RECORD* line = restrel::CreateTextObjectRecord(*layout_, id);
            line->chainKey = key;
            line->enclosingType = restrel::kBoxText;
            chain->lines.push_back(line);
            ids.push_back(id);
        }
        return ids;
    }
    LDLayout layout_ = nullptr;
};

TEST_F(GroupsTest, ANewGroupIsOnTopAndHoldsItsObject) {
    const uint16_t a = Graphic(0), b = Graphic(0);
    const uint32_t first = LDCreateObjectGroup(layout_, 0, a);
    const uint32_t second = LDCreateObjectGroup(layout_, 0, b);
    ASSERT_NE(first, 0u);
    // Indexes count from the bottom, so the later group has 1. Walking with first and next goes
    // upwards and ends with 0, which is never a group's id here.
    EXPECT_EQ(LDGetGroupIndex(layout_, second), 1);
    EXPECT_EQ(LDGetObjectGroup(layout_, b), second);
    EXPECT_EQ(restrel::LookupObject(*layout_, b)->GetGroup(), second);
    EXPECT_EQ(LDGetGroupCount(layout_, 0), 2u);
    EXPECT_EQ(LDGetFirstGroup(layout_, 0), first);
    EXPECT_EQ(LDGetNextGroup(layout_, first), second);
    EXPECT_EQ(LDGetNextGroup(layout_, second), 0u);
    EXPECT_EQ(LDGetGroupCount(layout_, 7), 0u);
    EXPECT_EQ(LDCreateObjectGroup(layout_, 7, a), 0u);
    // The first field is the version of the record. The 9 and 0.0 differ from a new group's
    // values, so reading 0 and 1.0 proves that both fields were written.
    GroupPropertiesData properties{2, 9, 0.0};
    ASSERT_EQ(LDGetGroupPropertiesAt(layout_, 0, 1, &properties), 1);
    EXPECT_EQ(properties.punchThru, 0u);
    EXPECT_EQ(properties.opacity, 1.0);
}

TEST_F(GroupsTest, AnEmptiedGroupIsDeletedAndItsIdGivenAgain) {
    const uint16_t a = Graphic(0), b = Graphic(0);
    const uint32_t ga = LDCreateObjectGroup(layout_, 0, a);
    const uint32_t gb = LDCreateObjectGroup(layout_, 0, b);
    // An object belongs to one group at a time: joining gb takes it out of ga, which has no other
    // member and so disappears.
    ASSERT_EQ(LDAddObjectToGroup(layout_, gb, a), 1);
    EXPECT_EQ(LDGetGroupLayer(layout_, ga), -1);
    EXPECT_EQ(LDGetGroupIndex(layout_, ga), -1);
    // With ga gone, gb has sunk from index 1 to 0.
    EXPECT_EQ(LDGetGroupMemberCount(layout_, 0, 0), 2u);
    // Members are not listed in order of joining: b was in the group first, yet a comes before it.
    EXPECT_EQ(LDGetFirstGroupMember(layout_, gb), a);
    EXPECT_EQ(LDGetNextGroupMember(layout_, a), b);
    EXPECT_EQ(LDGetNextGroupMember(layout_, b), 0u) << "the last member";
    EXPECT_EQ(LDAddObjectToGroup(layout_, gb, a), 1) << "already there";
    const uint16_t c = Graphic(0);
    // An id kept after its group was emptied may thus name a different group later.
    EXPECT_EQ(LDCreateObjectGroup(layout_, 0, c), ga) << "the released id is given out again";
}

TEST_F(GroupsTest, StackingPositions) {
    const uint16_t a = Graphic(0), b = Graphic(0);
    const uint32_t ga = LDCreateObjectGroup(layout_, 0, a);
    const uint32_t gb = LDCreateObjectGroup(layout_, 0, b);
    // The position is the index the group will have afterwards, so with two groups only 0 and 1
    // are valid.
    EXPECT_EQ(LDMoveGroup(layout_, ga, 2), 0) << "position equal to the count";
    ASSERT_EQ(LDMoveGroup(layout_, ga, 1), 1);
    EXPECT_EQ(LDGetGroupIndex(layout_, ga), 1);
    EXPECT_EQ(LDGetGroupIndex(layout_, gb), 0);

    // Object 0 asks for a group without members. Unlike a group that loses its last member, it
    // stays, and the groups above it move up by one.
    const uint32_t inserted = LDInsertGroup(layout_, 0, 0, 0);
    ASSERT_NE(inserted, 0u);
    EXPECT_EQ(LDGetGroupIndex(layout_, inserted), 0);
    EXPECT_EQ(LDGetGroupIndex(layout_, gb), 1);
    EXPECT_EQ(LDGetGroupIndex(layout_, ga), 2);
    EXPECT_EQ(LDInsertGroup(layout_, 0, 4, 0), 0u) << "beyond the count";

    // A group inserted for an object takes that object's group's properties and the object.
    GroupPropertiesData shown{2, 1, 0.25};
    // Both values differ from a new group's 0 and 1.0, so finding them on the inserted group shows
    // they were copied from ga. The copy has to happen before ga loses its only member and goes.
    ASSERT_EQ(LDSetGroupProperties(layout_, ga, &shown), 1);
    const uint32_t taken = LDInsertGroup(layout_, 0, 1, a);
    GroupPropertiesData read{2, 0, 0};
    ASSERT_EQ(LDGetGroupProperties(layout_, taken, &read), 1);
    EXPECT_EQ(read.punchThru, 1u);
    EXPECT_EQ(read.opacity, 0.25);
    EXPECT_EQ(LDGetObjectGroup(layout_, a), taken);
    EXPECT_EQ(LDGetGroupLayer(layout_, ga), -1) << "its only member left";
}

TEST_F(GroupsTest, OrderAcrossLayers) {
    const uint32_t g0 = LDCreateObjectGroup(layout_, 0, Graphic(0));
    const uint32_t g2 = LDCreateObjectGroup(layout_, 2, Graphic(2));
    // Each group is at index 0 of its own layer, so the layers alone decide: 2 - 0 = 2, and -2 the
    // other way round.
    EXPECT_EQ(LDCompareGroupOrder(layout_, g2, g0), 2);
    EXPECT_EQ(LDCompareGroupOrder(layout_, g0, g2), -2);
    EXPECT_EQ(LDCompareGroupOrder(layout_, g0, g0), 0);
    // An unknown id also compares as 0, so a 0 does not prove that the two ids name the same
    // group.
    EXPECT_EQ(LDCompareGroupOrder(layout_, g0, 999), 0);
    EXPECT_EQ(LDGetGroupLayer(layout_, g2), 2);
}

TEST_F(GroupsTest, PropertiesAreGatedByVersion) {
    const uint32_t g = LDCreateObjectGroup(layout_, 0, Graphic(0));
    // The 0.5 must be ignored, because a record of version 1 ends its say at punchThru.
    GroupPropertiesData one{1, 1, 0.5};
    ASSERT_EQ(LDSetGroupProperties(layout_, g, &one), 1);
    GroupPropertiesData read{1, 0, -1.0};
    ASSERT_EQ(LDGetGroupProperties(layout_, g, &read), 1);
    EXPECT_EQ(read.punchThru, 1u);
    EXPECT_EQ(read.opacity, -1.0) << "not in a version-1 record";
    // The stored opacity is read directly, since a version-1 read cannot show whether the set call
    // changed it.
    EXPECT_EQ(layout_->pages[0]->groups[0].opacity, 1.0);
    EXPECT_EQ(LDSetGroupProperties(layout_, 999, &one), 0);
    EXPECT_EQ(LDGetGroupProperties(layout_, g, nullptr), 0);
}

TEST_F(GroupsTest, TheLinesOfABoxChainShareTheGroupOfTheFirst) {
    const std::vector<uint16_t> lines = BoxChain(1, 3);
    const uint32_t g = LDCreateObjectGroup(layout_, 1, lines[0]);
    // Needed before the loop: if creation failed with 0, lines without a group could compare equal
    // to it and pass.
    ASSERT_NE(g, 0u);
    for (uint16_t id : lines) EXPECT_EQ(restrel::LookupObject(*layout_, id)->GetGroup(), g) << id;
    // The 9 is no layer of this layout, so the result must come from the call.
    uint32_t layer = 9;
    ASSERT_EQ(LDGetObjectLayer(layout_, lines[2], &layer), 1);
    EXPECT_EQ(layer, 1u);
    // Repainting the group marks every line of the chain.
    LDClearChangedObjects(layout_);
    GroupPropertiesData properties{2, 0, 0.5};
    ASSERT_EQ(LDSetGroupProperties(layout_, g, &properties), 1);
    CollectVisitor changed;
    LDVisitChangedObjects(layout_, &changed);
    ASSERT_EQ(changed.entries.size(), 3u);
    // The lines come in chain order, each marked with all bits set.
    EXPECT_EQ(changed.entries[2], (std::pair<uint32_t, uint32_t>{lines[2], 0xFFFFFFFFu}));
}

TEST_F(GroupsTest, OnlyDrawObjectsMoveBetweenLayers) {
    const uint16_t a = Graphic(0), b = Graphic(2);
    const uint32_t ga = LDCreateObjectGroup(layout_, 0, a);
    // The object's id stays the same while its list and group change. Getting ga's id back means
    // that the old group is released before the new one takes an id.
    ASSERT_EQ(LDMoveObjectToLayer(layout_, a, 2), 1);
    EXPECT_EQ(layout_->pages[2]->drawObjects.front(), restrel::LookupObject(*layout_, a)) << "at the front";
    EXPECT_EQ(layout_->pages[2]->drawObjects.back(), restrel::LookupObject(*layout_, b));
    EXPECT_TRUE(layout_->pages[0]->drawObjects.empty());
    EXPECT_EQ(LDGetGroupLayer(layout_, LDGetObjectGroup(layout_, a)), 2) << "in a new group of its own";
    EXPECT_EQ(LDGetGroupCount(layout_, 0), 0u) << "its emptied group is gone";
    EXPECT_EQ(LDGetObjectGroup(layout_, a), ga) << "and its id given to the new one";
    EXPECT_EQ(LDMoveObjectToLayer(layout_, a, 2), 1) << "already there";
    // Layer 3 is one past the last, and a failed move is reported with 0.
    EXPECT_EQ(LDMoveObjectToLayer(layout_, a, 3), 0);

    const std::vector<uint16_t> lines = BoxChain(1, 1);
    EXPECT_EQ(LDMoveObjectToLayer(layout_, lines[0], 0), 0) << "a text line";
    uint32_t layer = 9;
    // The refused move must leave the line where it was, on the layer of its chain.
    ASSERT_EQ(LDGetObjectLayer(layout_, lines[0], &layer), 1);
    EXPECT_EQ(layer, 1u);
}

TEST_F(GroupsTest, LayerCounts) {
    EXPECT_EQ(LDGetLayerCount(layout_), 3u);
    // A count of zero is refused and the old count stays, so a layout keeps at least one layer.
    LDSetLayerCount(layout_, 0);
    EXPECT_EQ(LDGetLayerCount(layout_), 3u);
    LDSetLayerCount(layout_, 1);
    EXPECT_EQ(LDGetLayerCount(layout_), 1u);
    uint32_t layer = 9;
    const uint16_t a = Graphic(0);
    ASSERT_EQ(LDGetObjectLayer(layout_, a, &layer), 1);
    EXPECT_EQ(layer, 0u);
    EXPECT_EQ(LDGetObjectLayer(layout_, 999, &layer), 0);
    // There is no result to check; the call only has to return when given a null layout.
    LDSetLayerCount(nullptr, 2);
}

} // namespace
