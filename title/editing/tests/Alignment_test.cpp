// The editing state's alignment and distribution: one coordinate of many boxes, the objects of a text
// chain, sorting by a coordinate, and spreading by coordinate or by gap.
#include "title/editing/tests/EditingTesting.h"

namespace editing_tests {
namespace {

class Alignment : public EditingFixture {
protected:
    std::vector<double> Lefts(const std::vector<uint16_t>& ids) {
        std::vector<double> lefts;
        for (const uint16_t id : ids) lefts.push_back(Bounds(id).x);
        return lefts;
    }
};

TEST_F(Alignment, ThreeGraphicsAlignedLeftAt100) {
    const std::vector<uint16_t> ids = {Rectangle(10, 10, 20, 20), Rectangle(150, 60, 5, 20),
                                       Rectangle(300, 90, 40, 10)};
    EXPECT_TRUE(state_->AlignObjects(100, 0, ids));
    EXPECT_EQ(Lefts(ids), (std::vector<double>{100, 100, 100}));
    // Their tops are where they were.
    EXPECT_EQ(Bounds(ids[1]).y, 60);
}

TEST_F(Alignment, ChainedTextMovesWithItsChainAndAGraphicOnItsOwn) {
    const std::vector<uint16_t> chain = Chain(u"ab\ncd");
    ASSERT_GE(chain.size(), 2u);
    const uint16_t graphic = Rectangle(10, 10, 20, 20);
    // A linked chain moves by its first line (set first, in chain order); the line after it follows
    // the first (the document library does not move it on its own).
    EXPECT_TRUE(state_->AlignObjects(100, 0, {chain[1], graphic, chain[0]}));
    EXPECT_EQ(Bounds(graphic).x, 100);
    EXPECT_NEAR(Bounds(chain[0]).x, 100, 1e-9);
    Point first;
    Point second;
    ASSERT_TRUE(state_->GetObjectPosition(chain[0], &first));
    ASSERT_TRUE(state_->GetObjectPosition(chain[1], &second));
    EXPECT_EQ(second.x, first.x);
}

TEST_F(Alignment, FourObjectsDistributedBetween0And300) {
    std::vector<uint16_t> ids = {Rectangle(300, 10, 10, 10), Rectangle(50, 30, 10, 10),
                                 Rectangle(0, 50, 10, 10), Rectangle(70, 70, 10, 10)};
    ASSERT_TRUE(state_->SortByAlignmentCoordinate(0, &ids));
    EXPECT_TRUE(state_->DistributeObjects(ids.front(), ids.back(), 0, ids));
    EXPECT_EQ(Lefts(ids), (std::vector<double>{0, 100, 200, 300}));
}

TEST_F(Alignment, GapsForWidths10And20And30Between0And100) {
    const std::vector<uint16_t> ids = {Rectangle(0, 10, 10, 10), Rectangle(45, 10, 20, 10),
                                       Rectangle(70, 10, 30, 10)};
    EXPECT_EQ(state_->SumOfWidths(ids), 60);
    EXPECT_TRUE(state_->DistributeGaps(ids.front(), ids.back(), true, ids));
    EXPECT_EQ(Lefts(ids), (std::vector<double>{0, 30, 70}));
    // Vertically the same with heights: 10, 20 and 30 high between top 0 and bottom 100.
    const std::vector<uint16_t> column = {Rectangle(200, 0, 10, 10), Rectangle(200, 12, 10, 20),
                                          Rectangle(200, 70, 10, 30)};
    EXPECT_TRUE(state_->DistributeGaps(column.front(), column.back(), false, column));
    EXPECT_EQ(Bounds(column[1]).y, 30);
}

TEST_F(Alignment, MismatchedListsMoveNothingAndEmptyListsDoNothing) {
    const std::vector<uint16_t> ids = {Rectangle(10, 10, 10, 10), Rectangle(20, 10, 10, 10),
                                       Rectangle(30, 10, 10, 10)};
    EXPECT_FALSE(MarksChange([&] { EXPECT_FALSE(state_->SetAlignmentCoordinates(0, ids, {1, 2})); }));
    EXPECT_EQ(Lefts(ids), (std::vector<double>{10, 20, 30}));
    EXPECT_TRUE(state_->SetAlignmentCoordinates(0, {}, {}));
    EXPECT_FALSE(state_->DistributeObjects(ids[0], ids[2], 0, {}));
    EXPECT_FALSE(state_->DistributeGaps(ids[0], ids[2], true, {}));
    // A single object is set to the start value, its own coordinate.
    EXPECT_TRUE(state_->DistributeObjects(ids[1], ids[1], 0, {ids[1]}));
    EXPECT_EQ(Bounds(ids[1]).x, 20);
}

TEST_F(Alignment, SortingByHorizontalCentres) {
    const uint16_t wide = Rectangle(0, 10, 100, 10);   // centre 50
    const uint16_t narrow = Rectangle(10, 10, 10, 10); // centre 15
    std::vector<uint16_t> ids = {narrow, wide};
    ASSERT_TRUE(state_->SortByAlignmentCoordinate(0, &ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{wide, narrow}));
    ASSERT_TRUE(state_->SortByAlignmentCoordinate(2, &ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{narrow, wide}));
}

} // namespace
} // namespace editing_tests
