// The shared model operations: a graphic made on a layer past the last, its default geometry, box
// corners and their turn, the keyed layout tags and file references, group membership and the logo
// table.
#include <gtest/gtest.h>

#include <vector>

#include "title/document/model/Groups.h"
#include "title/document/model/ModelUtilities.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::Point2;

class ModelUtilitiesTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
    }
    LDLayout layout_ = nullptr;
};

TEST_F(ModelUtilitiesTest, AGraphicOnALayerPastTheLastWithItsDefaults) {
    LDSetLayerCount(layout_, 2);
    ASSERT_EQ(LDGetLayerCount(layout_), 2u);
    const uint32_t uses = layout_->tables.styles.Find(layout_->tables.defaultStyle)->contentUses;
    restrel::GE_RECORD* g = restrel::CreateGraphicObject(*layout_, false, 3, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(LDGetLayerCount(layout_), 4u) << "layers 2 and 3 are added";
    uint32_t layer = 99;
    ASSERT_EQ(LDGetObjectLayer(layout_, g->GetId(), &layer), 1);
    EXPECT_EQ(layer, 3u);
    EXPECT_EQ(g->cursor.x, 50.0);
    EXPECT_EQ(g->cursor.y, 50.0);
    EXPECT_EQ(g->size.x, 1.0);
    EXPECT_EQ(g->size.y, 1.0);
    EXPECT_EQ(g->primitive, 1u);
    EXPECT_EQ(g->style, layout_->tables.defaultStyle);
    EXPECT_EQ(layout_->tables.styles.Find(g->style)->contentUses, uses + 1);
    EXPECT_NE(LDGetObjectGroup(layout_, g->GetId()), 0u);
    restrel::GE_RECORD* front = restrel::CreateGraphicObject(*layout_, true, 3, g->GetId());
    ASSERT_NE(front, nullptr);
    EXPECT_NE(front->GetId(), g->GetId()) << "a taken id is not handed out again";
    EXPECT_EQ(layout_->pages[3]->drawObjects.front(), front);
}

TEST_F(ModelUtilitiesTest, CornersAndTheirTurn) {
    restrel::BoxCorners corners = restrel::CornersOfBox({0, 0, 10, 5});
    const restrel::BoxCorners want{Point2{0, 0}, Point2{10, 0}, Point2{10, 5}, Point2{0, 5}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, want[i].x) << i;
        EXPECT_EQ(corners[i].y, want[i].y) << i;
    }
    restrel::RotateCorners(corners, {5, 2.5}, 5e-7, 1.0);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(corners[i].x, want[i].x) << "a turn below 1e-6 changes nothing";
    restrel::RotateCorners(corners, {5, 2.5}, 1.5707963267948966, 1.0);
    EXPECT_NEAR(corners[0].x, 7.5, 1e-12);
    EXPECT_NEAR(corners[0].y, -2.5, 1e-12);
}

TEST_F(ModelUtilitiesTest, TagsFileReferencesGroupsAndLogos) {
    const uint16_t line = LDCreateObject(layout_, 0, 10, 10, 13);
    const auto before = layout_->tables.layoutTags;
    EXPECT_EQ(restrel::AccessObjectTag(*layout_, 5, line, 3), nullptr);
    EXPECT_EQ(layout_->tables.layoutTags, before);
    EXPECT_EQ(restrel::AccessObjectTag(*layout_, 5, line, 0), nullptr);
    restrel::LayoutTag* tag = restrel::AccessObjectTag(*layout_, 5, line, 1);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->seCode, line);
    EXPECT_EQ(tag->seClass, 5);
    EXPECT_TRUE(tag->fileString.empty());
    EXPECT_EQ(restrel::AccessObjectTag(*layout_, 5, line, 0), tag);

    auto& references = layout_->tables.fileReferences;
    EXPECT_EQ(restrel::AccessFileReference(*layout_, 2, 1200, 0), references.end());
    auto made = restrel::AccessFileReference(*layout_, 2, 1200, 2);
    ASSERT_NE(made, references.end());
    EXPECT_EQ(made->first, (1200u << 16) | 2u);
    EXPECT_EQ(made->second.seCode, 1200);
    EXPECT_EQ(made->second.seClass, 2);
    EXPECT_EQ(restrel::FindFileReference(*layout_, 2, 1200), made);
    EXPECT_EQ(restrel::AccessFileReference(*layout_, 2, 1200, 3), references.end());
    EXPECT_EQ(restrel::FindFileReference(*layout_, 2, 1200), references.end());

    const uint16_t box = LDCreateObject(layout_, 0, 10, 10, 1);
    restrel::Page& page = *layout_->pages[0];
    const uint32_t group = restrel::GetGroupIdOfObject(page, box);
    ASSERT_NE(group, 0u);
    const std::vector<uint16_t> members = restrel::FindGroupById(page, group)->members;
    EXPECT_TRUE(restrel::AddObjectToGroupMembers(page, group, box));
    EXPECT_EQ(restrel::FindGroupById(page, group)->members, members);
    EXPECT_FALSE(restrel::AddObjectToGroupMembers(page, 0xFFFF, box));
    EXPECT_EQ(restrel::FindGroupOfObject(page, 999), page.groups.end());

    const uint32_t logo = LDCreateLogo(layout_);
    EXPECT_EQ(restrel::RemoveLogoEntries(*layout_, logo), 1u);
    EXPECT_EQ(restrel::RemoveLogoEntries(*layout_, logo), 0u);
}

} // namespace
