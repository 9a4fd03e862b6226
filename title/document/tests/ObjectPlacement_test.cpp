// Object queries and placement through the flat interface: names taken and cleared, moves and turns of
// lines of a linked chain that is not their first, a free line turned back to 0 about its baseline
// middle, and skews of text.
#include <gtest/gtest.h>

#include <cmath>

#include "title/document/model/LayoutBuilding.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/tests/ChainTesting.h"

namespace {

using restrel::ObjectNameData;
using restrel::TE_RECORD;

using ObjectPlacementTest = document_test::ChainTest;

TEST_F(ObjectPlacementTest, NamesTakenAndCleared) {
    TE_RECORD* line = AddLine(u"abc", 40, restrel::kNormalText);
    ObjectNameData record{2, 0, u"T"};
    ASSERT_EQ(LDSetObjectName(layout_, line->id, &record), 1);
    ObjectNameData back{2, 99, nullptr};
    ASSERT_EQ(LDGetObjectName(layout_, line->id, &back), 1);
    EXPECT_EQ(back.anonymousID, 0u);
    ASSERT_NE(back.name, nullptr);
    EXPECT_EQ(std::u16string(back.name), u"T");
    // The name it has already: the search finds the object itself; it takes an anonymous id.
    EXPECT_EQ(LDSetObjectName(layout_, line->id, &record), 0);
    EXPECT_EQ(line->name, u"T");
    EXPECT_NE(line->anonymousID, 0u);
    ObjectNameData empty{2, 0, u""};
    ASSERT_EQ(LDSetObjectName(layout_, line->id, &empty), 1);
    EXPECT_TRUE(line->name.empty());
    EXPECT_EQ(line->anonymousID, 0u);
    EXPECT_EQ(LDSetObjectName(layout_, 999, &record), 0);
    EXPECT_EQ(LDSetObjectName(layout_, line->id, nullptr), 1);
}

TEST_F(ObjectPlacementTest, TheSecondLineOfALinkedChainNeitherMovesNorTurnsTheChain) {
    TE_RECORD* first = AddLine(u"one|", 40);
    TE_RECORD* second = AddLine(u"two", 70);
    const restrel::Point2 at = second->GetOrigin();
    EXPECT_EQ(LDSetObjectX(layout_, second->id, 300.0), 0);
    EXPECT_EQ(second->GetOrigin(), at);
    EXPECT_EQ(chain_->positionX, 10.0);
    ASSERT_EQ(LDSetObjectRotation(layout_, second->id, 25.0), 1);
    EXPECT_EQ(second->rotation, 25.0);
    EXPECT_EQ(second->GetOrigin(), at);
    EXPECT_EQ(first->rotation, 0.0);
    double x = 0.0;
    ASSERT_EQ(LDGetObjectX(layout_, second->id, &x), 1);
    EXPECT_EQ(x, 10.0) << "a linked line stands at its chain box";
    ASSERT_EQ(LDSetObjectX(layout_, first->id, 30.0), 1);
    EXPECT_EQ(chain_->positionX, 30.0);
}

TEST_F(ObjectPlacementTest, TurningAFreeLineKeepsItsBaselineMiddle) {
    TE_RECORD* line = AddLine(u"Middle", 80, restrel::kNormalText);
    line->XPos = 100;
    for (restrel::CachedBox& box : line->boxes) box.valid = 0;
    // The middle of the baseline as the line stands, turned with it about its origin.
    auto middle = [&] {
        const restrel::Bounds b =
            line->GetBounds(*layout_, restrel::kBoundLineAlone | restrel::kBoundUnrotated);
        return restrel::TurnPoint({(b.left + b.right) / 2.0, line->txBase}, line->GetOrigin(),
                                  -line->rotation, layout_->pSCREENAR);
    };
    const restrel::Point2 flat = middle();
    ASSERT_EQ(LDSetObjectRotation(layout_, line->id, 30.0), 1);
    const restrel::Point2 turned = middle();
    EXPECT_NEAR(turned.x, flat.x, 1e-9);
    EXPECT_NEAR(turned.y, flat.y, 1e-9);
    ASSERT_EQ(LDSetObjectRotation(layout_, line->id, 0.0), 1);
    const restrel::Point2 back = middle();
    EXPECT_NEAR(back.x, flat.x, 1e-9);
    EXPECT_NEAR(back.y, flat.y, 1e-9);
    double degrees = 1.0;
    ASSERT_EQ(LDGetObjectRotation(layout_, line->id, &degrees), 1);
    EXPECT_EQ(degrees, 0.0);
}

TEST_F(ObjectPlacementTest, TextTakesNoSkew) {
    TE_RECORD* line = AddLine(u"x", 40, restrel::kNormalText);
    double h = 7.0, v = 8.0;
    EXPECT_EQ(LDGetSkew(layout_, line->id, &h, &v), 1);
    EXPECT_EQ(h, 7.0);
    EXPECT_EQ(v, 8.0);
    EXPECT_EQ(LDGetSkew(layout_, 999, &h, &v), 0);
    EXPECT_EQ(LDIsTextObject(layout_, line->id), 1);
    EXPECT_EQ(LDIsGraphicObject(layout_, line->id), 0);
}

// A legacy top-left x counts from the chain's first tab stop; without tab stops it is the x itself.
TEST_F(ObjectPlacementTest, ATopLeftXCountsFromTheFirstTabStop) {
    TE_RECORD* line = AddLine(u"\tTab", 40);
    EXPECT_EQ(restrel::TopLeftXToBaseX(*layout_, line->id, 100.0), 100.0);
    chain_->tabs = {restrel::TabStop{0, 30.0}, restrel::TabStop{1, 10.0}};
    EXPECT_EQ(restrel::TopLeftXToBaseX(*layout_, line->id, 100.0), 70.0);
    EXPECT_EQ(restrel::TopLeftXToBaseX(*layout_, 999, 100.0), 100.0);
}

} // namespace
