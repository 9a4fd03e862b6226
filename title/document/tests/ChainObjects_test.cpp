// Lines within their chains: the position cache, chain and line offsets, the chain a line names, adding
// lines, sorting a chain's lines and moving objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "title/document/model/ObjectMap.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using document_test::CollectVisitor;
using restrel::ObjectOffset;
using restrel::TE_RECORD;
using restrel::TextChain;

// Each test gets one new layout, and every chain a test builds goes into it on layer 0. The tests
// that loop over cases therefore build a fresh chain for each case, so that no positions or tab
// stops carry over from the case before.
class ChainObjectsTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = NewLayout();
        ASSERT_NE(layout_, nullptr);
    }
    // A chain on layer 0 of lines of these texts (a '|' at the end: a hard end).
    TextChain& Chain(const std::vector<std::u16string>& texts, uint32_t type = restrel::kNormalText) {
        // The chain is looked up by its key and handed out by reference. Tests go on using that
        // reference after building further chains, so a chain's address has to stay put while
        // others are created.
        const int32_t key = restrel::CreateChain(*layout_, 0, 1);
        TextChain& chain = *restrel::FindChainOfObject(*layout_, key);
        for (const std::u16string& text : texts) {
            // The mark is cut off and passed on as a flag: "ab|" becomes the text "ab" with a hard
            // end. The check for an empty text comes first because back() on an empty string is
            // undefined.
            const bool hard = !text.empty() && text.back() == u'|';
            const uint16_t id = restrel::AllocateObjectId(*layout_, 0);
            TE_RECORD* line = restrel::CreateTextObjectRecord(*layout_, id);
            line->characters =
                document_test::Line(hard ? text.substr(0, text.size() - 1) : text, hard).characters;
            // The link between line and chain has two sides, the key in the line and the pointer
            // in the chain's list, and both are set by hand here. The lines are neither measured
            // nor placed, so a test that depends on positions sets them itself.
            line->chainKey = key;
            line->enclosingType = type;
            chain.lines.push_back(line);
        }
        return chain;
    }
    LDLayout layout_ = nullptr;
};

TEST_F(ChainObjectsTest, ThePositionCacheIsCheckedAgainstTheLineAtItsIndex) {
    TextChain& chain = Chain({u"a", u"b", u"c"});
    const uint16_t third = chain.lines[2]->GetId();
    // This first lookup is what puts the entry into the cache; without it the insertions below
    // would have no outdated index to expose.
    EXPECT_EQ(restrel::FindObjectInChain(chain, third), 2u);
    EXPECT_EQ(chain.positionCache.at.at(third), 2u);
    // Two lines before it: the cached index 2 names another line now.
    restrel::AddTextObjectToChain(chain, *layout_, 0, nullptr, 0);
    restrel::AddTextObjectToChain(chain, *layout_, 0, nullptr, 0);
    // Index 2 now holds "a", so a cached index taken on trust would give the wrong line. The
    // lookup has to notice the different id, find the line at 2 + 2 = 4 and correct the entry.
    EXPECT_EQ(restrel::FindObjectInChain(chain, third), 4u);
    EXPECT_EQ(chain.positionCache.at.at(third), 4u);
    // The number of lines, one past the last index, stands for "not found", so a caller must
    // compare the result with it before indexing.
    EXPECT_EQ(restrel::FindObjectInChain(chain, 999), chain.lines.size());
    // Lines put into the list directly, and the list reordered: every line is still found where it is,
    // and an id the chain does not hold is not.
    TextChain& other = Chain({u"d", u"e"});
    TE_RECORD* moved = other.lines.back();
    other.lines.pop_back();
    // Only the lists change: the moved line still carries the other chain's key, and no cache is
    // told. A lookup has to go by what the list holds. After the reversal "c", last of the six
    // lines, is at index 0.
    chain.lines.insert(chain.lines.begin() + 1, moved);
    std::reverse(chain.lines.begin(), chain.lines.end());
    for (size_t i = 0; i < chain.lines.size(); ++i)
        EXPECT_EQ(restrel::FindObjectInChain(chain, chain.lines[i]->GetId()), i) << i;
    EXPECT_EQ(restrel::FindObjectInChain(other, moved->GetId()), other.lines.size());
    EXPECT_EQ(restrel::FindObjectInChain(chain, 999), chain.lines.size());
}

TEST_F(ChainObjectsTest, ChainOffsetsToLineOffsets) {
    struct Case {
        std::vector<std::u16string> lines;
        int32_t offset;
        int line; // -1: none
        int32_t expected;
    };
    const Case cases[] = {
        {{u"ab", u"cd"}, 0, 0, 0},
        {{u"ab", u"cd"}, 1, 0, 1},
        {{u"ab", u"cd"}, 2, 1, 0}, // the end of a line is the start of the next
        {{u"ab", u"cd"}, 4, 1, 2}, // the end of the last line stays there
        {{u"ab", u"cd"}, 5, -1, 0},
        {{u"ab", u"", u"cd"}, 2, 0, 2}, // an empty line after a soft end: the end of the line before
        {{u"ab|", u""}, 3, 1, 0},       // after a hard end the empty line itself
        {{u"ab|", u"cd"}, 4, 1, 1},
    };
    for (const Case& c : cases) {
        TextChain& chain = Chain(c.lines);
        const ObjectOffset got = restrel::ObjectOffsetOf(chain, c.offset);
        // An offset past the chain's end, such as 5 in a chain of four characters, is expected to
        // give a default-made ObjectOffset, not the nearest valid place.
        const ObjectOffset expected =
            c.line < 0 ? ObjectOffset{} : ObjectOffset{chain.lines[size_t(c.line)]->GetId(), c.expected};
        EXPECT_EQ(got, expected) << c.offset;
        // The way back is checked only for offsets that stand on a character. A place at a line's
        // end is left out, since one chain offset can be both the end of a line and the start of
        // the next.
        if (c.line >= 0 && c.expected < restrel::GetLineCharCount(*chain.lines[size_t(c.line)])) {
            EXPECT_EQ(restrel::ChainOffsetOf(chain, got.object, got.offset).offset, c.offset);
        }
    }
}

TEST_F(ChainObjectsTest, ABoxChainIsNamedByItsHeadOnly) {
    TextChain& box = Chain({u"a", u"b"}, restrel::kBoxText);
    TextChain& free = Chain({u"c", u"d"});
    EXPECT_EQ(LDGetChainKey(layout_, box.lines[0]->GetId()), box.key);
    // A later line of a box gives 0, the same answer as for no chain, so this call cannot be used
    // to ask whether a line is in a chain. FindChainOfTextObject below does find the box from that
    // same line.
    EXPECT_EQ(LDGetChainKey(layout_, box.lines[1]->GetId()), 0);
    EXPECT_EQ(LDGetChainKey(layout_, free.lines[1]->GetId()), free.key);
    EXPECT_EQ(restrel::GetObjectLayerIndex(*layout_, 4321), 0) << "one layer: 0 for any id";
    // With a second layer the id really has to be found, and one that no layer holds gives -1
    // instead of 0.
    LDSetLayerCount(layout_, 2);
    EXPECT_EQ(restrel::GetObjectLayerIndex(*layout_, 4321), -1);
    EXPECT_EQ(restrel::GetObjectLayerIndex(*layout_, free.lines[1]->GetId()), 0);
    // It starts at a value that cannot be the answer, so the 0 checked below must have been
    // written by the call.
    uint32_t layer = 9;
    EXPECT_EQ(restrel::FindChainOfTextObject(*layout_, box.lines[1]->GetId(), &layer), &box);
    EXPECT_EQ(layer, 0u);
}

TEST_F(ChainObjectsTest, ANewLineAfterATemplate) {
    TextChain& chain = Chain({u"ab", u"cd"}, restrel::kBoxText);
    chain.lines[0]->rotation = 30.0;
    TE_RECORD* added = restrel::AddTextObjectAfter(chain, *layout_, chain.lines[0], 0);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(chain.lines.size(), 3u);
    EXPECT_EQ(chain.lines[1], added);
    EXPECT_EQ(added->rotation, 30.0);
    EXPECT_EQ(added->baseId, chain.lines[0]->GetId()) << "a box line's base is the head";
    // The template's rotation is taken over but not its text "ab": the new line begins with a
    // single character.
    ASSERT_EQ(added->characters.size(), 1u);
    EXPECT_EQ(added->characters[0].style, 0u);
    EXPECT_EQ(added->contentChanged, 1);

    // Without a template in an empty chain there is nothing to copy from, so the description comes
    // from the layout's defaults and the line is its own base.
    TextChain& plain = Chain({});
    TE_RECORD* first = restrel::AddTextObjectAfter(plain, *layout_, nullptr, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->characters[0].textDescription, layout_->tables.defaultTextDescription);
    EXPECT_EQ(first->baseId, first->GetId());
    EXPECT_NE(first->GetGroup(), 0u) << "a line of its own gets a group of its own";
}

TEST_F(ChainObjectsTest, SortingLines) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<restrel::Point2> origins;
        std::vector<int> leadingTabs;
        bool vertical;
        std::vector<int> order; // original indexes after the sort
    };
    // In the NaN case 30 stays ahead of 10 because the line between them compares false with both.
    // Such keys are no strict weak ordering, which std::sort requires, so handing the lines to it
    // with a plain comparison would be undefined.
    const Case cases[] = {
        {"top to bottom", {{0, 30}, {0, 10}, {0, 20}}, {0, 0, 0}, false, {1, 2, 0}},
        {"vertical right to left", {{10, 0}, {30, 0}, {20, 0}}, {0, 0, 0}, true, {1, 2, 0}},
        {"a row by tab position", {{0, 10}, {0, 10}, {0, 5}}, {1, 2, 0}, false, {2, 1, 0}},
        {"a column by y", {{10, 20}, {10, 5}}, {0, 0}, true, {1, 0}},
        {"NaN never swaps", {{0, 30}, {0, nan}, {0, 10}}, {0, 0, 0}, false, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        TextChain& chain = Chain(std::vector<std::u16string>(c.origins.size(), u"x"));
        // The stops are deliberately out of rising order. In the row case the line with two tabs
        // is expected before the line with one, which agrees with 50.0 and 200.2, the stops at
        // indexes 2 and 1; sorting by the number of tabs would give 2, 0, 1.
        chain.tabs = {{0, 100.7}, {0, 200.2}, {0, 50.0}};
        // The sort reorders the chain's own list, so a copy of the pointers is kept to turn the
        // result back into original indexes.
        std::vector<TE_RECORD*> before = chain.lines;
        for (size_t i = 0; i < before.size(); ++i) {
            before[i]->XPos = c.origins[i].x;
            before[i]->txBase = c.origins[i].y;
            before[i]->verticalText = c.vertical ? 1 : 0;
            before[i]->characters.insert(before[i]->characters.begin(), size_t(c.leadingTabs[i]),
                                         restrel::TextCharacter(9, 0, 0));
        }
        ASSERT_EQ(LDSortChainLines(layout_, chain.key), 1) << c.name;
        std::vector<int> order;
        for (TE_RECORD* line : chain.lines)
            order.push_back(int(std::find(before.begin(), before.end(), line) - before.begin()));
        EXPECT_EQ(order, c.order) << c.name;
    }
    EXPECT_EQ(LDSortChainLines(layout_, 31337), 0);
}

TEST_F(ChainObjectsTest, AMoveToTheCurrentPlaceRecordsNothing) {
    TextChain& chain = Chain({u"ab"});
    TE_RECORD& line = *chain.lines[0];
    line.XPos = 5;
    line.txBase = 7;
    // Building the chain may have recorded changes of its own; clearing them leaves only what the
    // moves below record.
    LDClearChangedObjects(layout_);
    // The result is true although nothing moves, so it does not tell a caller whether the line
    // changed place.
    EXPECT_TRUE(restrel::SetObjectPosition(*layout_, line, {5, 7}, 0));
    CollectVisitor none;
    LDVisitChangedObjects(layout_, &none);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_TRUE(restrel::SetObjectPosition(*layout_, line, {50, 70}, 0));
    EXPECT_EQ(line.GetOrigin(), (restrel::Point2{50, 70}));
    EXPECT_EQ(line.cursor, (restrel::Point2{50, 70}));
    CollectVisitor moved;
    LDVisitChangedObjects(layout_, &moved);
    ASSERT_EQ(moved.entries.size(), 1u);
    EXPECT_EQ(moved.entries[0].first, line.GetId());
}

// Lines given the layout's default style and text description, which they hold as characters do.
void Describe(restrel::LayoutRecord& layout, TE_RECORD& line) {
    // A line's end is one of its characters and gets the references too. Lines opened or appended
    // after this one are then checked for the description they took from it.
    for (restrel::TextCharacter& c : line.characters)
        restrel::SetCharacterReferences(layout, c, layout.tables.defaultStyle,
                                        layout.tables.defaultTextDescription);
}

TEST_F(ChainObjectsTest, ALineBreakAtTheEndOpensALineOneStepBelow) {
    TextChain& chain = Chain({u"ab", u"cd"});
    TE_RECORD& first = *chain.lines[0];
    TE_RECORD& second = *chain.lines[1];
    Describe(*layout_, first);
    first.XPos = 10;
    first.txBase = 20;
    second.XPos = 10;
    second.txBase = 40;
    restrel::LinePosition at{&first, 2};
    // The position is passed to be changed: offset 2 is the end of "ab", and after the call it
    // names the start of the line where typing goes on.
    ASSERT_TRUE(restrel::OpenLineAfter(*layout_, at, 30.0));
    ASSERT_EQ(chain.lines.size(), 3u);
    EXPECT_EQ(at.line, chain.lines[1]);
    EXPECT_EQ(at.offset, 0);
    EXPECT_EQ(at.line->GetOrigin(), (restrel::Point2{10, 50})) << "the new line stands one step below";
    // The following line moves by the full step, 40 + 30 = 70, and is not merely pushed clear of
    // the new line at 20 + 30 = 50.
    EXPECT_EQ(second.GetOrigin(), (restrel::Point2{10, 70})) << "the lines after it move down with it";
    ASSERT_EQ(at.line->characters.size(), 1u);
    EXPECT_EQ(at.line->characters[0].textDescription, layout_->tables.defaultTextDescription);
    EXPECT_EQ(at.line->replace, 1) << "it is placed from its frame when next positioned";

    // Only empty lines follow: the break moves on to the next line and adds none.
    TextChain& trailing = Chain({u"ab", u"", u""});
    restrel::LinePosition end{trailing.lines[0], 2};
    ASSERT_TRUE(restrel::OpenLineAfter(*layout_, end, 30.0));
    EXPECT_EQ(trailing.lines.size(), 3u);
    EXPECT_EQ(end.line, trailing.lines[1]);

    // A turned line steps along its own vertical axis.
    TextChain& turned = Chain({u"ab"});
    turned.lines[0]->rotation = 90.0;
    restrel::LinePosition side{turned.lines[0], 2};
    ASSERT_TRUE(restrel::OpenLineAfter(*layout_, side, 30.0));
    // A quarter turn makes the step of 30 downwards a step of 30 to the side, scaled by the
    // aspect, with y unchanged. The comparison has a tolerance because the cosine of 90 degrees
    // does not come out as exactly zero in floating point.
    EXPECT_NEAR(side.line->GetOrigin().x, 30.0 * layout_->pSCREENAR, 1e-4) << "x in units of the aspect";
    EXPECT_NEAR(side.line->GetOrigin().y, 0.0, 1e-4);

    // A line that belongs to no chain has no list to grow: opening reports false and appending
    // gives null, so callers must check both.
    TE_RECORD loose;
    restrel::LinePosition nowhere{&loose, 0};
    EXPECT_FALSE(restrel::OpenLineAfter(*layout_, nowhere, 30.0));
    EXPECT_EQ(restrel::AppendLineAfter(*layout_, loose), nullptr);
}

TEST_F(ChainObjectsTest, AnAppendedLineStepsByTheLineHeightAndTheChainLeading) {
    restrel::TextDescriptionRecord& td =
        *layout_->tables.textDescriptions.Find(layout_->tables.defaultTextDescription);
    td.txHeight = 40.0;
    td.leading = 5.0;
    TextChain& chain = Chain({u"ab"});
    chain.leading = 2.0;
    TE_RECORD& line = *chain.lines[0];
    // The line's characters must name this description first, or its height and leading would not
    // enter the step.
    Describe(*layout_, line);
    line.objectLeading = 3.0;
    line.txBase = 100.0;
    // The count is read after the line took its own references, so the difference below is the new
    // line's alone.
    const uint32_t uses = td.contentUses;
    TE_RECORD* added = restrel::AppendLineAfter(*layout_, line);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(chain.lines.back(), added);
    EXPECT_EQ(added->GetOrigin().y, 150.0) << "40 + 5, the line's own 3 and the chain's 2";
    // The line's own leading widens the step below it but is not handed on, so a line appended
    // after the new one would step by 40 + 5 + 2 = 47.
    EXPECT_EQ(added->objectLeading, 0.0);
    EXPECT_EQ(td.contentUses, uses + 1) << "the new end holds the description it took";
}

TEST_F(ChainObjectsTest, AMoveInTheChainFrameFollowsOnlyTheLockedAxes) {
    struct Case {
        uint8_t lockedX, lockedY;
        restrel::Point2 origin, anchor;
    };
    // The line stands at (10, 20) with its frame point at (12, 22); it is moved to (50, 60), then 5 down.
    const Case cases[] = {
        {0, 0, {10, 20}, {12, 22}},
        {1, 0, {50, 20}, {50, 22}},
        {0, 1, {10, 65}, {12, 65}},
        {1, 1, {50, 65}, {50, 65}},
    };
    for (const Case& c : cases) {
        TextChain& chain = Chain({u"ab"});
        chain.lockedLinesX = c.lockedX;
        chain.lockedLinesY = c.lockedY;
        TE_RECORD& line = *chain.lines[0];
        line.XPos = 10;
        line.txBase = 20;
        line.anchor = {12, 22};
        restrel::MoveLineInChainFrame(*layout_, line, {50, 60}, 5.0);
        EXPECT_EQ(line.GetOrigin(), c.origin) << int(c.lockedX) << int(c.lockedY);
        EXPECT_EQ(line.anchor, c.anchor) << int(c.lockedX) << int(c.lockedY);
    }
}

TEST_F(ChainObjectsTest, NewChainsAndLinesFromTheReader) {
    // The defaults are changed before the chain is made because they are copied at creation: the
    // alignment shows up on the line, the leading and word wrap on the chain.
    restrel::ChainDefaultRow& row = layout_->defaults.chainDefaults[0];
    row.Alignment = 2;
    row.leading = 7.0;
    EXPECT_EQ(restrel::CreateTextObjectInNewChain(*layout_, 1, 0, 0, 0), 0u) << "a layer that is not there";
    const uint32_t id = restrel::CreateTextObjectInNewChain(*layout_, 0, 0, 15, 25);
    ASSERT_NE(id, 0u);
    TE_RECORD* line = restrel::LookupTextObject(*layout_, id);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetOrigin(), (restrel::Point2{15, 25}));
    EXPECT_EQ(line->Alignment, 2);
    const int32_t key = LDGetChainKey(layout_, id);
    TextChain& chain = *restrel::FindChainOfObject(*layout_, key);
    EXPECT_EQ(chain.leading, 7.0);
    EXPECT_EQ(chain.wordWrap, row.wordWrap);

    // Failure is reported as id 0, so 0 is never a usable line id; the last argument of 0 likewise
    // asks for no particular id.
    EXPECT_EQ(restrel::AddChainLine(*layout_, 0, key + 100, 0), 0u) << "no such chain";
    EXPECT_EQ(restrel::AddChainLine(*layout_, 1, key, 0), 0u) << "no such layer";
    const uint32_t next = restrel::AddChainLine(*layout_, 0, key, 900);
    EXPECT_EQ(next, 900u) << "the requested id when it is free";
    ASSERT_EQ(chain.lines.size(), 2u);
    EXPECT_EQ(chain.lines[1]->GetId(), 900);
    EXPECT_EQ(chain.lines[1]->anonymousID, line->anonymousID + 1) << "free lines number on";
}

} // namespace
