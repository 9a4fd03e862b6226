// Shifting, extending and cleaning a layout through the exports.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "title/document/Restrel.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextChains.h"
#include "title/document/tests/DocumentTesting.h"

namespace layout_cleaning_test {

// Holds one fresh 720 by 486 layout per test. Tests keep object ids and look the objects up again
// through Object, because the calls under test may delete or replace what an earlier pointer
// referred to.
class LayoutCleaningTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        // The base set-up runs before any layout is created, and Keep registers the new layout
        // with the fixture.
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
    }
    restrel::GenericRenderObject* Object(uint16_t id) { return restrel::LookupObject(*layout_, id); }
    LDLayout layout_ = nullptr;
};

TEST_F(LayoutCleaningTest, ExtendingLeftAddsWholePixelsAndShiftsByTheFraction) {
    const uint16_t graphic = LDCreateObject(layout_, 0, 100, 50, 1);
    const uint16_t line = LDCreateObject(layout_, 0, 40, 300, 13);
    const uint16_t box = LDCreateObject(layout_, 0, 20, 30, 100);
    ASSERT_TRUE(graphic && line && box);
    // The box is followed through its chain: its position is read from the chain's positionX and
    // positionY, not from an object origin as for the other two.
    restrel::TextChain* chain = restrel::FindChainOfObject(*layout_, LDGetChainKey(layout_, box));
    ASSERT_NE(chain, nullptr);
    // Origins, chain position and safe area are copied by value before the call, so the later
    // checks compare against the state before the shift.
    const restrel::Point2 g = Object(graphic)->GetOrigin(), l = Object(line)->GetOrigin();
    const double boxX = chain->positionX, boxY = chain->positionY;
    const restrel::Area title = layout_->defaults.SafeTitleArea;

    // The frame grows by the whole part of 10.7, from 720 to 730 pixels, while the content moves
    // by the full 10.7.
    LDExtendLayout(layout_, 10.7, 0, 0, 0, 0);
    EXPECT_EQ(layout_->pXPIXELS, 730u);
    EXPECT_EQ(layout_->pYLINES, 486u);
    EXPECT_NEAR(Object(graphic)->GetOrigin().x, g.x + 10.7, 1e-9);
    EXPECT_NEAR(Object(line)->GetOrigin().x, l.x + 10.7, 1e-9);
    EXPECT_NEAR(chain->positionX, boxX + 10.7, 1e-9);
    EXPECT_EQ(chain->positionY, boxY);
    EXPECT_EQ(layout_->defaults.SafeTitleArea, title); // fractions kept

    // Flag 1: the safe areas move with the content and keep their pixel size.
    LDExtendLayout(layout_, 10, 4, 10, 4, 1);
    // Ten pixels on both sides take the width from 730 to 750, and four lines on both sides take
    // the height from 486 to 494.
    EXPECT_EQ(layout_->pXPIXELS, 750u);
    EXPECT_EQ(layout_->pYLINES, 494u);
    // The area is stored as a fraction of the frame. The old fraction times 730 gives pixels, the
    // left extension adds 10, and dividing by 750 turns the result back into a fraction of the new
    // width.
    EXPECT_NEAR(layout_->defaults.SafeTitleArea.left, (title.left * 730 + 10) / 750, 1e-12);
    EXPECT_NEAR(layout_->defaults.SafeTitleArea.bottom, (title.bottom * 486 + 4) / 494, 1e-12);
    // Shrinking past the frame leaves it at 0.
    LDExtendLayout(layout_, -1000, 0, 0, 0, 0);
    // The width is unsigned, so 750 - 1000 has to stop at 0 and must not wrap round to a huge
    // value.
    EXPECT_EQ(layout_->pXPIXELS, 0u);
}

TEST_F(LayoutCleaningTest, EmptyObjectsGoUnlessKept) {
    const uint16_t empty = LDCreateObject(layout_, 0, 40, 300, 13);
    const uint16_t path = LDCreateObject(layout_, 0, 100, 50, 17);
    const uint16_t box = LDCreateObject(layout_, 0, 20, 30, 100);
    const uint16_t full = LDCreateObject(layout_, 0, 40, 200, 13);
    ASSERT_TRUE(empty && path && box && full);
    restrel::TextCaret caret{full, 0, 0, 0};
    const std::u16string text = u"kept";
    ASSERT_EQ(LDInsertText(layout_, &caret, text.data(), uint32_t(text.size()), 0), 1);
    // One control point left is what makes this graphic count as empty; the text line above stays
    // because it now has text.
    restrel::LookupGraphicObject(*layout_, path)->controlPoints.resize(1);

    // The kept ids are passed as a half-open range. With path first, keep + 2 protects both
    // objects and keep + 1 protects path alone, so the next calls delete one object at a time.
    const uint16_t keep[] = {path, empty};
    EXPECT_EQ(LDDeleteEmptyObjects(layout_, keep, keep + 2), 0);
    EXPECT_NE(Object(empty), nullptr);
    EXPECT_NE(Object(path), nullptr);
    EXPECT_EQ(LDDeleteEmptyObjects(layout_, keep, keep + 1), 1);
    EXPECT_EQ(Object(empty), nullptr);
    EXPECT_NE(Object(path), nullptr);
    // Two null pointers form an empty range: nothing is protected, and path goes as well.
    EXPECT_EQ(LDDeleteEmptyObjects(layout_, nullptr, nullptr), 1);
    EXPECT_EQ(Object(path), nullptr);
    EXPECT_NE(Object(box), nullptr); // an empty box line is not an empty chain
    EXPECT_NE(Object(full), nullptr);
    EXPECT_EQ(LDDeleteEmptyObjects(layout_, nullptr, nullptr), 0);
}

TEST_F(LayoutCleaningTest, PlainChainsSplitIntoOneBlockChainPerLine) {
    const uint16_t plain = LDCreateObject(layout_, 0, 40, 100, 13);
    ASSERT_NE(plain, 0);
    // Unwrapped: the lines are the three the newlines make.
    restrel::FindChainOfObject(*layout_, LDGetChainKey(layout_, plain))->wordWrap = 0;
    restrel::TextCaret caret{plain, 0, 0, 0};
    const std::u16string text = u"one\ntwo\nthree";
    ASSERT_EQ(LDInsertText(layout_, &caret, text.data(), uint32_t(text.size()), 0), 1);
    // The key is remembered because the split removes the old chain; afterwards its absence can be
    // checked by key, but the old pointer must not be used.
    const int32_t oldKey = LDGetChainKey(layout_, plain);
    restrel::TextChain* old = restrel::FindChainOfObject(*layout_, oldKey);
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->lines.size(), 3u);
    // An unusual leading makes it visible that the new chains take over the old chain's value.
    old->leading = 6.5;
    std::vector<uint16_t> ids;
    // The line ids survive the split and are the way to the new chains, so they are collected
    // while the old chain still exists.
    for (const restrel::TE_RECORD* line : old->lines) ids.push_back(line->id);
    const size_t chainsBefore = layout_->pages[0]->chains.size();

    LDSplitPlainChains(layout_);
    EXPECT_EQ(restrel::FindChainOfObject(*layout_, oldKey), nullptr);
    // The one plain chain goes and three take its place, a net gain of two on the page.
    EXPECT_EQ(layout_->pages[0]->chains.size(), chainsBefore - 1 + 3);
    std::vector<int32_t> keys;
    for (uint16_t id : ids) {
        SCOPED_TRACE(id);
        const int32_t key = LDGetChainKey(layout_, id);
        restrel::TextChain* chain = restrel::FindChainOfObject(*layout_, key);
        ASSERT_NE(chain, nullptr);
        ASSERT_EQ(chain->lines.size(), 1u);
        const restrel::TE_RECORD& line = *chain->lines.front();
        EXPECT_EQ(line.enclosingType, restrel::kBlockText);
        // The newline that ended "one" and "two" is gone, since a line alone in its chain has
        // nothing to be separated from.
        EXPECT_FALSE(restrel::LineHasHardEnd(line));
        EXPECT_EQ(chain->leading, 6.5);
        EXPECT_EQ(chain->lockedLinesX, 1);
        EXPECT_EQ(chain->lockedLinesY, 1);
        keys.push_back(key);
    }
    // A set drops duplicates, so a size of 3 proves that no two lines share a chain.
    EXPECT_EQ(std::set<int32_t>(keys.begin(), keys.end()).size(), 3u);
    // The new block chains are not split again.
    LDSplitPlainChains(layout_);
    EXPECT_EQ(layout_->pages[0]->chains.size(), chainsBefore - 1 + 3);
}

} // namespace layout_cleaning_test
