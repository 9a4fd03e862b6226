// Styles and text descriptions of characters through the flat interface over a box chain ("abc" ending
// hard, "de" soft): ranges cut at lines, the same style again, a style of no table, line-end flags and
// replacement over the chain.
#include <gtest/gtest.h>

#include <vector>

#include "title/document/model/CharacterStyles.h"
#include "title/document/model/Styles.h"
#include "title/document/tests/ChainTesting.h"

namespace {

using restrel::RangeRun;
using restrel::TE_RECORD;

class CharacterStylesTest : public document_test::ChainTest {
protected:
    void SetUp() override {
        ChainTest::SetUp();
        a_ = AddLine(u"abc|", 40);
        b_ = AddLine(u"de", 70);
        other_ = restrel::CreateStyle(layout_, 0);
        ASSERT_NE(other_, 0u);
    }
    uint32_t Uses(uint32_t style) const {
        const restrel::StyleRecord* record = layout_->tables.styles.Find(style);
        return record ? record->contentUses : 0;
    }
    std::vector<uint32_t> Styles(const TE_RECORD& line) const {
        std::vector<uint32_t> styles;
        for (const restrel::TextCharacter& c : line.characters) styles.push_back(c.style);
        return styles;
    }
    TE_RECORD* a_ = nullptr;
    TE_RECORD* b_ = nullptr;
    uint32_t other_ = 0;
};

TEST_F(CharacterStylesTest, ARangeOverALineEndIsTwoRuns) {
    // From "c": c and the first line's end, then d.
    EXPECT_EQ(restrel::SplitRange(*layout_, a_->id, 2, 3),
              (std::vector<RangeRun>{{a_->id, 2, 2}, {b_->id, 0, 1}}));
    EXPECT_EQ(restrel::SplitRange(*layout_, a_->id, 0, 2), (std::vector<RangeRun>{{a_->id, 0, 2}}));
    EXPECT_TRUE(restrel::SplitRange(*layout_, 999, 0, 2).empty());
    const uint32_t before = Uses(other_);
    ASSERT_EQ(LDSetRangeStyle(layout_, a_->id, other_, 2, 3), 1);
    EXPECT_EQ(Styles(*a_), (std::vector<uint32_t>{style_, style_, other_, other_}));
    EXPECT_EQ(Styles(*b_), (std::vector<uint32_t>{other_, style_, style_}));
    EXPECT_EQ(Uses(other_), before + 3);
}

TEST_F(CharacterStylesTest, TheSameOrAForeignStyleChangesNothing) {
    const uint32_t uses = Uses(style_);
    ASSERT_EQ(LDSetRangeStyle(layout_, a_->id, style_, 0, 3), 1);
    EXPECT_EQ(Uses(style_), uses);
    ASSERT_EQ(LDSetRangeStyle(layout_, a_->id, 77777, 0, 3), 1);
    EXPECT_EQ(Styles(*a_), (std::vector<uint32_t>(4, style_)));
    const uint32_t foreign[2] = {77777, 77777};
    EXPECT_EQ(LDSetCharStyles(layout_, uint32_t(key_), 0, 2, foreign, nullptr), 2);
    EXPECT_EQ(Uses(style_), uses);
}

TEST_F(CharacterStylesTest, ReadingStylesAndLineEnds) {
    restrel::SetCharacterStyle(*layout_, *a_, 0, other_);
    uint32_t style = 0;
    ASSERT_EQ(LDGetCharStyle(layout_, a_->id, &style, 1), 1);
    EXPECT_EQ(style, other_);
    ASSERT_EQ(LDGetCharStyle(layout_, b_->id, &style, 0), 1) << "index 0: the chain's first character";
    EXPECT_EQ(style, other_);
    ASSERT_EQ(LDGetCharStyle(layout_, a_->id, &style, 2), 1);
    EXPECT_EQ(style, style_);
    // a, b, c, the hard end, d, e: the soft end of the second line gives no entry.
    std::vector<int32_t> ends(8, 9);
    std::vector<uint32_t> styles(8, 0);
    EXPECT_EQ(LDGetCharStyles(layout_, uint32_t(key_), 0, 8, styles.data(), nullptr, ends.data()), 6);
    EXPECT_EQ(std::vector<int32_t>(ends.begin(), ends.begin() + 6), (std::vector<int32_t>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(styles[0], other_);
    uint32_t tds[3] = {};
    EXPECT_EQ(LDGetChainCharStyles(layout_, a_->id, 0, 3, nullptr, tds), 3);
    EXPECT_EQ(tds[2], td_);
}

TEST_F(CharacterStylesTest, ReplacingAStyleOverTheChain) {
    ASSERT_EQ(LDReplaceChainStyle(layout_, a_->id, other_, 4), 1);
    EXPECT_EQ(Styles(*a_), (std::vector<uint32_t>(4, other_)));
    EXPECT_EQ(Styles(*b_), (std::vector<uint32_t>(3, other_)));
    EXPECT_EQ(LDReplaceChainStyle(layout_, 999, other_, 0), 0);
}

} // namespace
