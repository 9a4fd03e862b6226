// Caret moves through the flat interface over a box chain of three lines ("hello world" ending hard,
// "ab" and "xyz" ending soft): the direction table, character, word, line and chain moves, the text
// between positions and the conversions between the position forms.
#include <gtest/gtest.h>

#include <string>

#include "title/document/model/TextNavigation.h"
#include "title/document/tests/ChainTesting.h"

namespace {

using restrel::TE_RECORD;
using restrel::TextCaret;

TEST(TextDirections, ScreenDirectionsFollowTheOrientation) {
    // left, right, up, down
    const uint32_t horizontal[4] = {5, 4, 7, 6};
    const uint32_t vertical[4] = {6, 7, 5, 4};
    for (uint32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(restrel::TranslateDirection(d, false), horizontal[d]) << d;
        EXPECT_EQ(restrel::TranslateDirection(d, true), vertical[d]) << d;
    }
    for (uint32_t d : {4u, 5u, 6u, 7u, 8u, 200u}) EXPECT_EQ(restrel::TranslateDirection(d, true), d);
}

class TextNavigationTest : public document_test::ChainTest {
protected:
    void SetUp() override {
        ChainTest::SetUp();
        first_ = AddLine(u"hello world|", 40)->id;
        AddLine(u"ab", 70);
        AddLine(u"xyz", 100);
    }
    uint16_t first_ = 0;
};

TEST_F(TextNavigationTest, MovesByKindAndDirection) {
    // Editing offsets over the chain: the first line holds 12 records, the second 3, the third 4.
    struct Case {
        const char* name;
        int32_t from;
        uint32_t direction, kind;
        int32_t to;
    };
    const Case cases[] = {
        {"right is forward in horizontal text", 3, 1, 0, 4},
        {"back at the chain start stays", 0, 5, 0, 0},
        {"back from a line start to the end of the line before", 12, 5, 0, 11},
        {"past a line's records to the next line", 11, 4, 0, 12},
        // Editing offsets 14 and 15 are one chain position (the soft end): the step goes past it.
        {"by chain character", 14, 4, 1, 16},
        {"down into a shorter line lands at its end", 8, 6, 0, 14},
        {"down from offset 0 stays at offset 0", 0, 6, 0, 12},
        {"down from the last line goes to its end", 15, 6, 0, 18},
        {"next line by word stays", 3, 6, 2, 3},
        {"previous line to the line's end stays", 3, 7, 3, 3},
        {"a direction above 7 stays", 3, 8, 0, 3},
        {"next word", 0, 4, 2, 6},
        {"previous word", 8, 5, 2, 6},
        {"line end", 2, 4, 3, 11},
        {"line start", 14, 5, 3, 12},
        {"chain end", 2, 4, 4, 18},
        {"chain start by line", 14, 7, 4, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TextCaret caret{first_, k.from, 0, 0};
        ASSERT_EQ(LDMoveTextPosition(layout_, &caret, k.direction, k.kind), 1);
        EXPECT_EQ(caret.resultId, first_);
        EXPECT_EQ(caret.resultOffset, k.to);
    }
    TextCaret unknown{999, 0, 0, 0};
    EXPECT_EQ(LDMoveTextPosition(layout_, &unknown, 4, 0), 0);
}

TEST_F(TextNavigationTest, VerticalTextMovesForwardDownwards) {
    for (TE_RECORD* line : chain_->lines) line->verticalText = 1;
    TextCaret down{first_, 3, 0, 0}, right{first_, 3, 0, 0};
    ASSERT_EQ(LDMoveTextPosition(layout_, &down, 3, 0), 1);
    EXPECT_EQ(down.resultOffset, 4);
    ASSERT_EQ(LDMoveTextPosition(layout_, &right, 1, 0), 1);
    EXPECT_EQ(right.resultOffset, 0) << "right is the previous line: from the first line, its start";
}

TEST_F(TextNavigationTest, TextBetweenPositions) {
    // The chain's first 14 positions: "hello world", the hard end as LF, "ab".
    EXPECT_EQ(LDGetTextRange(layout_, first_, 0, first_, 14, nullptr, 0), 14);
    std::u16string exact(14, u'#');
    EXPECT_EQ(LDGetTextRange(layout_, first_, 0, first_, 14, exact.data(), 14), 14);
    EXPECT_EQ(exact, u"hello world\nab");
    std::u16string small(14, u'#');
    EXPECT_EQ(LDGetTextRange(layout_, first_, 0, first_, 14, small.data(), 13), 0);
    EXPECT_EQ(small, std::u16string(14, u'#'));
    // Across the soft end nothing stands between the lines.
    std::u16string soft(5, u'#');
    EXPECT_EQ(LDGetTextRange(layout_, first_, 12, first_, 18, soft.data(), 5), 5);
    EXPECT_EQ(soft, u"abxyz");
}

TEST_F(TextNavigationTest, StepsAndForms) {
    TextCaret caret{first_, 0, 0, 0};
    EXPECT_EQ(LDPreviousTextPosition(layout_, &caret), 0);
    EXPECT_EQ(LDNextTextPosition(layout_, &caret), 1);
    EXPECT_EQ(caret.resultOffset, 1);
    caret = TextCaret{first_, 18, 0, 0};
    EXPECT_EQ(LDNextTextPosition(layout_, &caret), 0) << "at the chain's end";
    uint32_t chain = 0;
    int32_t chainOffset = 0;
    ASSERT_EQ(LDResolveTextPosition(layout_, first_, 13, &chain, &chainOffset), 1);
    EXPECT_EQ(chain, uint32_t(key_));
    EXPECT_EQ(chainOffset, 13);
    uint16_t id = 0;
    int32_t offset = 0;
    ASSERT_EQ(LDNormalizeTextPosition(layout_, uint32_t(key_), 99, &id, &offset), 1);
    EXPECT_EQ(id, first_);
    EXPECT_EQ(offset, 18);
    EXPECT_EQ(LDTextPositionsEqual(layout_, uint32_t(key_), 13, first_, 13), 1);
    EXPECT_EQ(LDTextPositionsEqual(layout_, uint32_t(key_), 13, chain_->lines[1]->id, 1), 1);
    EXPECT_EQ(LDTextPositionsEqual(layout_, uint32_t(key_), 12, first_, 13), 0);
    EXPECT_EQ(LDResolveTextPosition(layout_, 999, 0, &chain, nullptr), 0);
}

} // namespace
