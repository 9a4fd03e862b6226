// Placing lines on DejaVu Sans: the three forms of a text position, near-zero and vertical turns, an
// alignment set again, a box made smaller than its lines, and the caret's share of the text size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "title/document/model/TextOrientation.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/tests/ChainTesting.h"

namespace {

using restrel::Point2;
using restrel::TE_RECORD;
using restrel::TextCharacter;
using restrel::TextPosition;

using TextPlacementTest = document_test::ChainTest;

// One position is written three ways: an offset over the chain, an id with an offset inside one
// line, and an editing pair. In a box chain the editing pair hangs on the first line even when the
// character stands on a later one.
TEST_F(TextPlacementTest, PositionFormsOfABoxChain) {
    // "abc" hard (4 records), "de" soft (3 records), "f" soft (2 records): 4 + 2 + 1 chain positions,
    // the hard end counting as one.
    TE_RECORD* a = AddLine(u"abc|", 40);
    TE_RECORD* b = AddLine(u"de", 70);
    TE_RECORD* c = AddLine(u"f", 100);
    const uint32_t key = uint32_t(key_);
    struct Case {
        const char* name;
        TextPosition got;
        // The values stand in the order checked below: chain key and offset, object id and offset,
        // editing id and offset. An empty pair of braces expects the default position, the answer
        // for an id, chain or walk that leads nowhere.
        TextPosition want;
    };
    // Chain offset 7 becomes editing offset 8 because the soft end of "de" is a record but no
    // chain position: 4 + 3 + 1 against 4 + 2 + 1. Chain offsets outside 0 to 7 are clamped.
    // Editing offsets are clamped only below zero: 9 uses up all 4 + 3 + 2 records and fails.
    // Where a line's end and the next line's start share a chain offset, as at 4, the later line
    // is chosen.
    const Case cases[] = {
        {"chain start", TextPosition::FromChain(*layout_, key, 0), {key, 0, a->id, 0, a->id, 0}},
        {"before the start", TextPosition::FromChain(*layout_, key, -5), {key, 0, a->id, 0, a->id, 0}},
        {"chain end", TextPosition::FromChain(*layout_, key, 7), {key, 7, c->id, 1, a->id, 8}},
        {"past the end", TextPosition::FromChain(*layout_, key, 60), {key, 7, c->id, 1, a->id, 8}},
        {"a line's end", TextPosition::FromChain(*layout_, key, 4), {key, 4, b->id, 0, a->id, 4}},
        {"inside the second line", TextPosition::FromChain(*layout_, key, 5), {key, 5, b->id, 1, a->id, 5}},
        // Editing offsets count every record, terminators too.
        {"first line's record count",
         TextPosition::FromId(*layout_, a->id, 4, false),
         {key, 4, b->id, 0, a->id, 4}},
        {"from the second line",
         TextPosition::FromId(*layout_, b->id, 3, false),
         {key, 6, c->id, 0, a->id, 7}},
        {"walk leaves the chain", TextPosition::FromId(*layout_, a->id, 9, false), {}},
        {"negative editing offset",
         TextPosition::FromId(*layout_, a->id, -3, false),
         {key, 0, a->id, 0, a->id, 0}},
        {"object form", TextPosition::FromId(*layout_, c->id, 1, true), {key, 7, c->id, 1, a->id, 8}},
        {"unknown id", TextPosition::FromId(*layout_, 999, 0, true), {}},
        {"unknown chain", TextPosition::FromChain(*layout_, key + 7, 0), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.got.chainKey, k.want.chainKey);
        EXPECT_EQ(k.got.chainOffset, k.want.chainOffset);
        EXPECT_EQ(k.got.objectId, k.want.objectId);
        EXPECT_EQ(k.got.objectOffset, k.want.objectOffset);
        EXPECT_EQ(k.got.editingId, k.want.editingId);
        EXPECT_EQ(k.got.editingOffset, k.want.editingOffset);
    }
    EXPECT_EQ(restrel::ChainCharacterCount(*layout_, key), 7);
    // The line an editing pair lands on, with its offset there; a pair off the chain leaves it alone.
    int32_t offset = 4;
    // The offset goes in as an editing offset and comes back as the offset on the line found, so
    // it is set anew before each call. Here the 4 records of the first line are used up and 0 is
    // left for the second.
    EXPECT_EQ(restrel::LookupTextObjectAt(*layout_, a->id, offset), b);
    EXPECT_EQ(offset, 0);
    offset = 3;
    EXPECT_EQ(restrel::LookupTextObjectAt(*layout_, b->id, offset), c);
    EXPECT_EQ(offset, 0);
    offset = 9;
    EXPECT_EQ(restrel::LookupTextObjectAt(*layout_, a->id, offset), nullptr);
    EXPECT_EQ(offset, 9);
}

// Outside a box the editing pair stays with the line the walk lands on. Offset 4 passes the four
// records of "abc" and gives the second line with 0, where a box chain would answer the first line
// with 4.
TEST_F(TextPlacementTest, FreeLinesEditInTheirOwnPairs) {
    TE_RECORD* a = AddLine(u"abc|", 40, restrel::kNormalText);
    TE_RECORD* b = AddLine(u"de", 70, restrel::kNormalText);
    const TextPosition p = TextPosition::FromId(*layout_, a->id, 4, false);
    EXPECT_EQ(p.objectId, b->id);
    EXPECT_EQ(p.editingId, b->id);
    EXPECT_EQ(p.editingOffset, 0);
}

TEST_F(TextPlacementTest, NearZeroTurnsPlaceAsUnturnedAndVerticalTextTurnsLess90) {
    TE_RECORD* line = AddLine(u"Wave", 60, restrel::kNormalText);
    line->XPos = 100;
    // Fields written directly leave the cached boxes as they were, so they are marked invalid
    // before each anchor is taken; otherwise a box kept from the earlier rotation could stand in
    // for the new one.
    for (restrel::CachedBox& box : line->boxes) box.valid = 0;
    const Point2 flat = restrel::LineAnchor(*layout_, *line, 1);
    line->rotation = 0.0000005;
    for (restrel::CachedBox& box : line->boxes) box.valid = 0;
    const Point2 tiny = restrel::LineAnchor(*layout_, *line, 1);
    // Compared without a tolerance: a turn of 5e-7 degrees has to give the very same point as no
    // turn.
    EXPECT_EQ(tiny, flat);

    line->rotation = 30.0;
    line->verticalText = 1;
    EXPECT_DOUBLE_EQ(restrel::EffectiveAngle(*line), -60.0);
    for (restrel::CachedBox& box : line->boxes) box.valid = 0;
    // The point the unturned anchor gives, turned by -(30 - 90) degrees about the origin.
    const Point2 raw = restrel::LineAnchor(*layout_, *line, 0);
    // For vertical text 90 degrees is the upright case, 90 - 90 = 0, so this anchor is the
    // unturned point that the -60 degree result is checked against.
    line->rotation = 90.0;
    for (restrel::CachedBox& box : line->boxes) box.valid = 0;
    const Point2 unturned = restrel::LineAnchor(*layout_, *line, 0);
    // The factor equals 3.141592 / 180, slightly below pi / 180. Over 60 degrees the difference is
    // about 2.2e-7 radians, which at a distance of one pixel already exceeds the 1e-9 tolerance,
    // so the expected values need this same factor.
    const double t = 60.0 * 0.01745328888888889;
    // The distances are taken from the line's origin at (100, 60), turned, and moved back by the
    // same amounts.
    const double h = unturned.x - 100.0, d = unturned.y - 60.0;
    EXPECT_NEAR(raw.x, h * std::cos(t) - d * std::sin(t) + 100.0, 1e-9);
    EXPECT_NEAR(raw.y, h * std::sin(t) + d * std::cos(t) + 60.0, 1e-9);
}

TEST_F(TextPlacementTest, SettingTheCurrentAlignmentChangesNothing) {
    TE_RECORD* a = AddLine(u"one|", 40);
    AddLine(u"two", 70);
    a->Alignment = 1;
    // Emptied after the setup, so that whatever is counted afterwards comes from the alignment
    // calls alone.
    restrel::ClearChangeSet(*layout_, restrel::kChangedObjects);
    EXPECT_FALSE(restrel::SetChainAlignment(*layout_, *a, 1));
    EXPECT_EQ(ChangeCount(), 0u);
    // Called with the second line, yet the whole chain follows: both lines take the value 2 and
    // both are recorded as changed.
    EXPECT_TRUE(restrel::SetChainAlignment(*layout_, *chain_->lines[1], 2));
    EXPECT_EQ(a->Alignment, 2);
    EXPECT_EQ(chain_->lines[1]->Alignment, 2);
    EXPECT_EQ(ChangeCount(), 2u);
}

TEST_F(TextPlacementTest, ShrinkingABoxRecordsOnlyTheLinesThatLeftIt) {
    AddLine(u"one|", 60);
    AddLine(u"two|", 100);
    TE_RECORD* three = AddLine(u"three|", 140);
    restrel::StackLines(*layout_, *chain_);
    const double y3 = three->txBase;
    ASSERT_GT(y3, chain_->lines[1]->txBase);
    restrel::ClearChangeSet(*layout_, restrel::kChangedObjects);
    restrel::ClearChangeSet(*layout_, restrel::kChangedObjectKeys);
    // Collects ids in the order they are reported. The listener lives on the test's stack while
    // the layout belongs to the fixture, so it must be removed before the test body ends.
    struct Seen : restrel::ChangeListener {
        std::vector<uint16_t> ids;
        void OnObjectChanged(uint16_t id) override { ids.push_back(id); }
    } seen;
    restrel::AddChangeListener(*layout_, &seen);
    std::vector<int32_t> kinds;
    // A box whose bottom lies between the second and third baselines.
    const double bottom = (chain_->lines[1]->txBase + y3) / 2.0 - chain_->positionY;
    // The second value is a height, which is why the box's top was subtracted from the midpoint of
    // the two baselines.
    restrel::ResizeChainBox(*layout_, *three, Point2{600.0, bottom});
    restrel::RemoveChangeListener(*layout_, &seen);
    EXPECT_DOUBLE_EQ(chain_->sizeY, bottom);
    EXPECT_FALSE(restrel::LineFitsInBox(*layout_, *chain_, *three));
    ASSERT_FALSE(seen.ids.empty());
    EXPECT_NE(std::find(seen.ids.begin(), seen.ids.end(), three->id), seen.ids.end());
    // The first line stays inside the box and is not reported as a changed object. The key change
    // set still holds its id with the lowest bit set, so the two sets have to be read separately.
    EXPECT_EQ(std::count(seen.ids.begin(), seen.ids.end(), chain_->lines[0]->id), 0);
    const restrel::ChangeSet& keys = layout_->state->changeSets[restrel::kChangedObjectKeys];
    ASSERT_TRUE(keys.count(chain_->lines[0]->id));
    EXPECT_EQ(keys.at(chain_->lines[0]->id) & 1u, 1u);
    // The same size again changes nothing.
    restrel::ClearChangeSet(*layout_, restrel::kChangedObjectKeys);
    // The height differs by 5e-7 and still counts as the same size, so the comparison has a
    // tolerance. The set was emptied just before, so even one entry would show that this call
    // recorded something.
    restrel::ResizeChainBox(*layout_, *three, Point2{600.0, bottom + 5e-7});
    EXPECT_TRUE(layout_->state->changeSets[restrel::kChangedObjectKeys].empty());
}

// The first line of a box chain sits on the box's first baseline; every later line one step more.
// Moving the box moves them all by as much (the first line once sat a step below the last).
TEST_F(TextPlacementTest, TheFirstLineOfABoxTakesNoStepAndMovesWithItsBox) {
    AddLine(u"one|", 60);
    AddLine(u"two|", 100);
    AddLine(u"three|", 140);
    const double first = restrel::LineOffsetInChain(*layout_, *chain_->lines[0]);
    const double second = restrel::LineOffsetInChain(*layout_, *chain_->lines[1]);
    const double third = restrel::LineOffsetInChain(*layout_, *chain_->lines[2]);
    EXPECT_LT(first, second);
    EXPECT_NEAR(third - second, second - first, 1e-9);
    restrel::StackLines(*layout_, *chain_);
    // Copied by value, since moving the box rewrites the baselines in place.
    const std::array<double, 3> stacked{chain_->lines[0]->txBase, chain_->lines[1]->txBase,
                                        chain_->lines[2]->txBase};
    // Only the vertical origin changes, by 25, so each baseline has to grow by exactly that much.
    ASSERT_TRUE(restrel::SetBoxOrigin(*layout_, *chain_->lines[0],
                                      Point2{chain_->positionX, chain_->positionY + 25.0}));
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(chain_->lines[k]->txBase, stacked[k] + 25.0, 1e-9) << k;
}

TEST_F(TextPlacementTest, TheCaretReachesTheAscentShareOfTheSize) {
    TE_RECORD* line = AddLine(u"Ay", 60, restrel::kNormalText);
    const auto [top, bottom] = restrel::CaretSegment(*layout_, *line, 1, 0);
    const Point2 base = restrel::LocateCharacter(*layout_, *line, 1).first;
    // The font engine's ascent 2989 and ascent plus descent 3472 of DejaVu Sans.
    EXPECT_NEAR(base.y - top.y, 20.0 * 2989.0 / 3472.0, 1e-9);
    // The two shares add up to the text size: of 20, about 17.218 lies above the baseline and
    // 2.782 below. Y grows downwards, hence the order of the subtractions.
    EXPECT_NEAR(bottom.y - base.y, 20.0 * (3472.0 - 2989.0) / 3472.0, 1e-9);
    EXPECT_NEAR(top.x, base.x, 1e-12);
}

} // namespace

namespace {

// Keeps each guide as start x, start y, end x, end y, so indexes 1 and 3 are the heights of its
// two ends.
struct Segments : restrel::SegmentCallback {
    void Segment(const double* start, const double* end) override {
        lines.push_back({start[0], start[1], end[0], end[1]});
    }
    std::vector<std::array<double, 4>> lines;
};

TEST_F(TextPlacementTest, AVerticalBoxChainSwitchedBackStandsWhereItStarted) {
    AddLine(u"one|", 40);
    AddLine(u"two|", 70);
    AddLine(u"three", 100);
    // Only the first line is turned, and before the origins are noted, so the round trip is also
    // checked with a line at an angle.
    chain_->lines[0]->rotation = 15.0;
    std::vector<Point2> before;
    for (const TE_RECORD* line : chain_->lines) before.push_back(line->GetOrigin());
    const Point2 box{chain_->positionX, chain_->positionY};
    ASSERT_EQ(LDSetVerticalText(layout_, chain_->lines[0]->id, 1, 0), 1);
    for (const TE_RECORD* line : chain_->lines) EXPECT_EQ(line->verticalText, 1);
    // The box has to move on the way to vertical text; without this check, a switch that left the
    // box alone would pass the return test too.
    EXPECT_NE(chain_->positionX, box.x);
    ASSERT_EQ(LDSetVerticalText(layout_, chain_->lines[0]->id, 0, 0), 1);
    EXPECT_NEAR(chain_->positionX, box.x, 1e-9);
    EXPECT_NEAR(chain_->positionY, box.y, 1e-9);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(chain_->lines[i]->GetOrigin().x, before[i].x, 1e-9) << i;
        EXPECT_NEAR(chain_->lines[i]->GetOrigin().y, before[i].y, 1e-9) << i;
    }
    // The current value again records nothing.
    restrel::ClearChangeSet(*layout_, restrel::kChangedObjects);
    // The result 1 means the call was accepted, not that something changed: the change set stays
    // empty.
    ASSERT_EQ(LDSetVerticalText(layout_, chain_->lines[0]->id, 0, 0), 1);
    EXPECT_EQ(ChangeCount(), 0u);
    // Only the first line carries the chain's alignment.
    ASSERT_EQ(LDSetLineAlignment(layout_, chain_->lines[1]->id, 2), 1);
    // The call on the second line answers 1 but leaves every line at 0, unlike SetChainAlignment,
    // which sets the whole chain from whichever of its lines it was given in the test above.
    for (const TE_RECORD* line : chain_->lines) EXPECT_EQ(line->Alignment, 0);
}

TEST_F(TextPlacementTest, GuidesOfLinesAndPaths) {
    TE_RECORD* line = AddLine(u"ab\tcd", 60, restrel::kNormalText);
    chain_->tabs = {{0, 1.0}, {0, 5000.0}};
    Segments baselines, tabs;
    ASSERT_EQ(LDEnumBaselines(layout_, line->id, &baselines), 1);
    ASSERT_EQ(baselines.lines.size(), 1u);
    EXPECT_EQ(baselines.lines[0][1], 60.0);
    EXPECT_EQ(baselines.lines[0][3], 60.0);
    ASSERT_EQ(LDEnumTabLines(layout_, line->id, &tabs), 1);
    ASSERT_EQ(tabs.lines.size(), 1u) << "the stop past the line's right edge gives no guide";
    // A stop's position counts from the line's left start, not from the layout's edge.
    EXPECT_EQ(tabs.lines[0][0], line->XPos + 1.0);
    // On a path the baseline call answers 0 and reports no segment; a fresh collector is used
    // because the earlier one already holds a guide.
    line->enclosingType = restrel::kSplineText;
    Segments none;
    EXPECT_EQ(LDEnumBaselines(layout_, line->id, &none), 0);
    EXPECT_TRUE(none.lines.empty());
}

} // namespace
